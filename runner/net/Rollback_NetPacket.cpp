// The datagrams of a networked rollback session (see Rollback_NetPacket.h).
#include "runner/net/Rollback_NetPacket.h"

#include <string.h>

#include "runner/io/Digest.h"
#include "runner/net/Socket.h"

namespace {

// Builds and checks the datagrams peers exchange. Each writer lays down the 16-byte header,
// appends its body and seals the result, which fills in the first four bytes left open here.
// NetPacket_Parse goes the other way: it checks length, checksum and session shape first, then the
// rules of the one packet type. Writers do not check their arguments against the limits that the
// parser enforces, so callers must keep to them.
void Header(std::vector<uint8_t>& p, uint8_t type, int32_t sender, int32_t players, int32_t inputSize) {
    p.resize(kNetHeaderBytes);
    Net_WriteU32(&p[4], kNetPacketMagic);
    p[8] = kNetPacketVersion;
    p[9] = type;
    p[10] = uint8_t(sender);
    p[11] = uint8_t(players);
    Net_WriteU32(&p[12], uint32_t(inputSize));
}

// The write address is taken after the resize, because growing the vector can move its storage.
void Put32(std::vector<uint8_t>& p, uint32_t v) {
    const size_t at = p.size();
    p.resize(at + 4);
    Net_WriteU32(&p[at], v);
}

// Has to be the last step of a writer: the CRC covers everything from byte 4 to the end, so any
// later change makes the parser refuse the packet.
void Seal(std::vector<uint8_t>& p) {
    Net_WriteU32(p.data(), Digest_Crc32Continue(kDigestCrc32Start, p.data() + 4, p.size() - 4));
}

// Returns false so that a check can report and leave in one statement. Only the pointer is stored,
// which works because the reasons passed are string literals.
bool Refuse(const char** why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

}  // namespace

// Serves every type whose body is a single u32. For the two confirmations, the nonce carries the
// byte count or the chat sequence instead.
std::vector<uint8_t> NetPacket_Sync(uint8_t type, int32_t sender, int32_t players, int32_t inputSize, uint32_t nonce) {
    std::vector<uint8_t> p;
    Header(p, type, sender, players, inputSize);
    Put32(p, nonce);
    Seal(p);
    return p;
}

std::vector<uint8_t> NetPacket_Prefs(int32_t sender, int32_t players, int32_t inputSize, const uint8_t* bytes,
                                     uint32_t size) {
    std::vector<uint8_t> p;
    Header(p, kNetPrefs, sender, players, inputSize);
    Put32(p, size);
    if (size > 0) p.insert(p.end(), bytes, bytes + size);
    Seal(p);
    return p;
}

// The count travels in one byte and the parser accepts at most 64, so longer runs of frames must
// be split. The inputs must hold count * inputSize bytes.
std::vector<uint8_t> NetPacket_Input(int32_t sender, int32_t players, int32_t inputSize, int32_t ackFrame,
                                     int32_t firstFrame, int32_t count, const uint8_t* inputs,
                                     int32_t checksumFrame, uint32_t checksum, int32_t frame, int32_t advantage) {
    std::vector<uint8_t> p;
    Header(p, kNetInput, sender, players, inputSize);
    Put32(p, uint32_t(ackFrame));
    Put32(p, uint32_t(firstFrame));
    p.push_back(uint8_t(count));
    const size_t bytes = size_t(count) * size_t(inputSize);
    if (bytes > 0) p.insert(p.end(), inputs, inputs + bytes);
    // These 16 bytes follow the variable part, so the parser finds them only through the count.
    // Three inputs of 2 bytes give 16 + 9 + 6 + 16 = 47 bytes in all.
    Put32(p, uint32_t(checksumFrame));
    Put32(p, checksum);
    Put32(p, uint32_t(frame));
    Put32(p, uint32_t(advantage));
    Seal(p);
    return p;
}

std::vector<uint8_t> NetPacket_Disconnect(int32_t sender, int32_t players, int32_t inputSize, int32_t lost,
                                          uint8_t votes, int32_t lastFrame, int32_t count, const uint8_t* inputs) {
    std::vector<uint8_t> p;
    Header(p, kNetDisconnect, sender, players, inputSize);
    p.push_back(uint8_t(lost));
    p.push_back(votes);
    Put32(p, uint32_t(lastFrame));
    p.push_back(uint8_t(count));
    const size_t bytes = size_t(count) * size_t(inputSize);
    if (bytes > 0) p.insert(p.end(), inputs, inputs + bytes);
    Seal(p);
    return p;
}

std::vector<uint8_t> NetPacket_Chat(int32_t sender, int32_t players, int32_t inputSize, uint32_t sequence,
                                    int32_t recipient, const char* text, int32_t length) {
    std::vector<uint8_t> p;
    Header(p, kNetChat, sender, players, inputSize);
    Put32(p, sequence);
    Put32(p, uint32_t(recipient));
    p.push_back(uint8_t(length));
    if (length > 0) p.insert(p.end(), text, text + length);
    Seal(p);
    return p;
}

// The result's inputs point into the given data, so the buffer must outlive the packet. On refusal
// *out is left untouched.
bool NetPacket_Parse(const uint8_t* data, size_t size, int32_t players, int32_t inputSize, NetPacket* out,
                     const char** why) {
    // No type has a body shorter than 4 bytes, so after this check the header and one u32 of the
    // body can be read without further tests.
    if (data == nullptr || size < kNetHeaderBytes + 4) return Refuse(why, "too short");
    if (Digest_Crc32Continue(kDigestCrc32Start, data + 4, size - 4) != Net_ReadU32(data)) {
        return Refuse(why, "checksum does not match");
    }
    if (Net_ReadU32(data + 4) != kNetPacketMagic) return Refuse(why, "not a rollback packet");
    if (data[8] != kNetPacketVersion) return Refuse(why, "unknown version");
    if (data[11] != players || Net_ReadU32(data + 12) != uint32_t(inputSize)) {
        return Refuse(why, "made for another session");
    }
    if (data[10] >= players) return Refuse(why, "sender is not a player of the session");
    NetPacket p;
    p.type = data[9];
    p.sender = data[10];
    const uint8_t* body = data + kNetHeaderBytes;
    const size_t left = size - kNetHeaderBytes;
    switch (p.type) {
        case kNetPrefs:
            p.nonce = Net_ReadU32(body);
            // For preferences the nonce field is the byte count, limited before it takes part in
            // the length check.
            if (p.nonce > kNetMaxPrefsBytes) return Refuse(why, "preferences too large");
            if (left != 4 + size_t(p.nonce)) return Refuse(why, "wrong length");
            p.inputs = body + 4;
            break;
        case kNetSync:
        case kNetSyncReply:
        case kNetPrefsReceived:
        case kNetChatReceived:
            if (left != 4) return Refuse(why, "wrong length");
            p.nonce = Net_ReadU32(body);
            break;
        case kNetInput: {
            // The fixed part alone is 25 bytes; checking it first makes the count byte readable,
            // and only then can the exact length be computed.
            if (left < 4 + 4 + 1 + 16) return Refuse(why, "wrong length");
            p.ackFrame = int32_t(Net_ReadU32(body));
            p.firstFrame = int32_t(Net_ReadU32(body + 4));
            p.count = body[8];
            if (p.count > kNetMaxInputsPerPacket) return Refuse(why, "too many inputs");
            if (left != 4 + 4 + 1 + size_t(p.count) * size_t(inputSize) + 16) return Refuse(why, "wrong length");
            // The upper bound leaves room for a full packet, so adding an index below the count to
            // the first frame cannot overflow.
            if (p.ackFrame < -1 || p.firstFrame < 0 || p.firstFrame > INT32_MAX - kNetMaxInputsPerPacket) {
                return Refuse(why, "frame out of range");
            }
            p.inputs = body + 9;
            const uint8_t* tail = p.inputs + size_t(p.count) * size_t(inputSize);
            p.checksumFrame = int32_t(Net_ReadU32(tail));
            p.checksum = Net_ReadU32(tail + 4);
            p.frame = int32_t(Net_ReadU32(tail + 8));
            p.advantage = int32_t(Net_ReadU32(tail + 12));
            if (p.checksumFrame < -1 || p.frame < 0) return Refuse(why, "frame out of range");
            break;
        }
        case kNetDisconnect: {
            if (left < 1 + 1 + 4 + 1) return Refuse(why, "wrong length");
            p.lost = body[0];
            p.votes = body[1];
            p.lastFrame = int32_t(Net_ReadU32(body + 2));
            p.count = body[6];
            // The sender field is one of the session's players by now, so this also rules out a
            // vote on itself.
            if (p.lost >= players || p.lost == p.sender) return Refuse(why, "vote on a player it cannot lose");
            // With 3 players only bits 0 to 2 may be set: a vote mask of 8 shifted right by 3
            // leaves 1 and is refused.
            if (p.votes >> players != 0) return Refuse(why, "vote from a player outside the session");
            if (p.count > kNetMaxInputsPerPacket) return Refuse(why, "too many inputs");
            if (left != 7 + size_t(p.count) * size_t(inputSize)) return Refuse(why, "wrong length");
            if (p.lastFrame < -1 || p.count > p.lastFrame + 1) return Refuse(why, "frame out of range");
            p.inputs = body + 7;
            break;
        }
        case kNetChat: {
            if (left < 4 + 4 + 1) return Refuse(why, "wrong length");
            p.nonce = Net_ReadU32(body);
            p.recipient = int32_t(Net_ReadU32(body + 4));
            p.count = body[8];
            // Sequences start at 1; a receiver's counter of 0 means that no message has been taken
            // yet.
            if (p.nonce == 0) return Refuse(why, "chat sequence out of range");
            if (p.recipient < -1 || p.recipient >= players) return Refuse(why, "chat recipient is not a player");
            if (p.count > kNetMaxChatBytes) return Refuse(why, "chat text too long");
            if (left != 9 + size_t(p.count)) return Refuse(why, "wrong length");
            p.inputs = body + 9;
            break;
        }
        default:
            return Refuse(why, "unknown type");
    }
    *out = p;
    return true;
}
