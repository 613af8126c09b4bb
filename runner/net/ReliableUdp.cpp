// Reliable UDP: numbering, checksums, duplicate detection, acknowledgement
// rounds and resends. Packets awaiting acknowledgement are kept with their
// whole bytes (header included), so that a resend repeats them exactly.
#include "runner/net/ReliableUdp.h"

#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/io/Digest.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"

uint32_t g_ReliableUdpNextSequence = 1;
std::list<ReliableUdpPeer> g_ReliableUdpPeers;
std::list<ReliableUdpPending> g_ReliableUdpPending;

namespace {

constexpr float kAckInterval = 1.0f;     // seconds between acknowledgement rounds of a peer
constexpr float kResendInterval = 3.0f;  // seconds before an unacknowledged packet goes again
constexpr int32_t kHeaderSize = 12;

// Every sender of a numbered datagram gets a peer record, and any host can
// send from as many ports as it likes: the table is bounded, and a peer
// silent for the idle limit is forgotten. A peer still waiting for an
// acknowledgement resends every kResendInterval, so the limit spans many
// resends before a live peer could be taken for gone.
constexpr int32_t kDefaultPeerLimit = 1024;
constexpr int64_t kDefaultPeerIdleMicros = 30 * 1000000LL;

enum PacketType : uint8_t { eUnreliable = 0, eReliable = 1, eAck = 2 };

// What became of a numbered datagram's sequence number.
enum class Recorded { eNew, eDuplicate, eNoRoom };

float Seconds(int64_t from, int64_t to) {
    return float(to - from) / 1000000.0f;
}

// A whole numbered packet of the type around the body.
std::vector<uint8_t> BuildPacket(uint8_t type, uint32_t sequence, const uint8_t* body, size_t size) {
    std::vector<uint8_t> packet(kHeaderSize + size);
    Net_WriteU32(packet.data() + 4, type);
    Net_WriteU32(packet.data() + 8, sequence);
    if (size > 0) std::memcpy(packet.data() + kHeaderSize, body, size);
    Net_WriteU32(packet.data(), Digest_Crc32Continue(kDigestCrc32Start, packet.data() + 4, packet.size() - 4));
    return packet;
}

int32_t SendRaw(int32_t socketId, const std::string& address, int32_t port, const std::vector<uint8_t>& bytes) {
    return Network_SendUDP(socketId, address.c_str(), port, bytes.data(), int32_t(bytes.size()), false);
}

void QueueResend(int32_t socketId, const char* address, int32_t port, std::vector<uint8_t>&& bytes, uint32_t sequence) {
    ReliableUdpPending p;
    p.sequence = sequence;
    p.bytes = std::move(bytes);
    p.address = address;
    char* text = Network_ResolveToText(address);
    p.peerText = text != nullptr ? text : address;
    MEM_FREE(text);
    p.port = port;
    p.socketId = socketId;
    p.lastSend = Timing_Time();
    g_ReliableUdpPending.push_back(std::move(p));
}

void SendAcks(ReliableUdpPeer& peer) {
    const int count = (int(peer.write) - int(peer.read) + kReliableUdpRingSize) % kReliableUdpRingSize;
    if (count == 0) return;
    std::vector<uint8_t> body(size_t(count) * 4);
    for (int i = 0; i < count; ++i) Net_WriteU32(body.data() + 4 * i, peer.ring[(peer.read + i) % kReliableUdpRingSize]);
    const uint32_t sequence = g_ReliableUdpNextSequence++;
    std::vector<uint8_t> packet = BuildPacket(eAck, sequence, body.data(), body.size());
    SendRaw(peer.socketId, peer.address, peer.port, packet);
    QueueResend(peer.socketId, peer.address.c_str(), peer.port, std::move(packet), sequence);
    peer.read = peer.write;
    peer.lastRound = Timing_Time();
}

ReliableUdpPeer* FindPeer(int32_t socketId, const char* address, int32_t port) {
    for (ReliableUdpPeer& p : g_ReliableUdpPeers) {
        if (p.port == port && p.socketId == socketId && p.address == address) return &p;
    }
    return nullptr;
}

// Remembers the sequence number from this sender; a sender not yet known
// gets a peer record while the table has room.
Recorded RecordReceived(int32_t socketId, const char* address, int32_t port, uint32_t sequence) {
    ReliableUdpPeer* peer = FindPeer(socketId, address, port);
    if (peer == nullptr) {
        if (int32_t(g_ReliableUdpPeers.size()) >= g_ReliableUdpPeerLimit) return Recorded::eNoRoom;
        const int64_t now = Timing_Time();
        g_ReliableUdpPeers.push_back(ReliableUdpPeer{address, port, socketId, {}, 0, 0, now, now});
        peer = &g_ReliableUdpPeers.back();
    } else {
        peer->lastHeard = Timing_Time();
        for (uint32_t seen : peer->ring) {
            if (seen == sequence) {
                Console_Printf("Already received packet %u from %s:%d\n", sequence, address, int(port));
                return Recorded::eDuplicate;
            }
        }
    }
    // A ring full of numbers not yet acknowledged is acknowledged now, so
    // that none is overwritten before its sender hears of it.
    if ((peer->write + 1) % kReliableUdpRingSize == peer->read) SendAcks(*peer);
    peer->ring[peer->write] = sequence;
    peer->write = uint8_t((peer->write + 1) % kReliableUdpRingSize);
    return Recorded::eNew;
}

// Forgets a peer that has gone quiet, with the acknowledgements still queued
// for it: they only answer that peer's resends, which have stopped.
void ForgetPeer(std::list<ReliableUdpPeer>::iterator peer) {
    for (auto it = g_ReliableUdpPending.begin(); it != g_ReliableUdpPending.end();) {
        const bool ackToPeer = it->bytes[4] == eAck && it->socketId == peer->socketId && it->port == peer->port &&
                               it->peerText == peer->address;
        it = ackToPeer ? g_ReliableUdpPending.erase(it) : std::next(it);
    }
    g_ReliableUdpPeers.erase(peer);
}

}  // namespace

int32_t g_ReliableUdpPeerLimit = kDefaultPeerLimit;
int64_t g_ReliableUdpPeerIdleMicros = kDefaultPeerIdleMicros;

int32_t ReliableUDP_Send(int32_t socketId, const char* address, int32_t port, const uint8_t* payload, int32_t size) {
    const uint32_t sequence = g_ReliableUdpNextSequence++;
    std::vector<uint8_t> packet = BuildPacket(eReliable, sequence, payload, size_t(size));
    const int32_t r = SendRaw(socketId, address, port, packet);
    QueueResend(socketId, address, port, std::move(packet), sequence);
    if (r > kHeaderSize) return r - kHeaderSize;
    return r >= 0 ? -4 : r;
}

int32_t ReliableUDP_Receive(int32_t socketId, const uint8_t* datagram, int32_t length, const char* address,
                            int32_t port) {
    if (length < 8) {
        Console_Printf("RELY: malformed packet from %s:%d (too short).  discarding!\n", address, int(port));
        return -1;
    }
    if (Digest_Crc32Continue(kDigestCrc32Start, datagram + 4, size_t(length - 4)) != Net_ReadU32(datagram)) {
        Console_Printf("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, int(port));
        return -1;
    }
    const uint8_t type = datagram[4];
    if (type == eUnreliable) return 8;
    if (type != eReliable && type != eAck) {
        Console_Printf("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, int(port));
        return -1;
    }
    if (length < kHeaderSize) {
        Console_Printf("RELY: malformed packet from %s:%d (too short).  discarding!\n", address, int(port));
        return -1;
    }
    const Recorded recorded = RecordReceived(socketId, address, port, Net_ReadU32(datagram + 8));
    if (type == eReliable) {
        // Data from a sender the table has no room for is not delivered: with
        // nothing remembered, each resend would deliver it again. The sender
        // resends until there is room.
        if (recorded == Recorded::eNoRoom) {
            Console_Printf("RELY: too many peers, discarding packet from %s:%d\n", address, int(port));
        }
        return recorded == Recorded::eNew ? kHeaderSize : -1;
    }
    // An acknowledgement is applied even without room to remember it;
    // applying one twice changes nothing.
    if (recorded == Recorded::eDuplicate) return -1;
    for (int32_t at = kHeaderSize; at + 4 <= length; at += 4) {
        const uint32_t sequence = Net_ReadU32(datagram + at);
        // Only the peer a packet went to can acknowledge it.
        for (auto it = g_ReliableUdpPending.begin(); it != g_ReliableUdpPending.end(); ++it) {
            if (it->sequence == sequence && it->socketId == socketId && it->port == port && it->peerText == address) {
                g_ReliableUdpPending.erase(it);
                break;
            }
        }
    }
    return -1;
}

void ReliableUDP_Process() {
    const int64_t now = Timing_Time();
    for (auto it = g_ReliableUdpPeers.begin(); it != g_ReliableUdpPeers.end();) {
        if (now - it->lastHeard > g_ReliableUdpPeerIdleMicros) {
            // What it sent is acknowledged once more before it goes.
            SendAcks(*it);
            auto gone = it++;
            ForgetPeer(gone);
            continue;
        }
        if (Seconds(it->lastRound, now) > kAckInterval) SendAcks(*it);
        ++it;
    }
    const int64_t later = Timing_Time();
    while (!g_ReliableUdpPending.empty()) {
        ReliableUdpPending& head = g_ReliableUdpPending.front();
        if (!(Seconds(head.lastSend, later) > kResendInterval)) return;
        if (SendRaw(head.socketId, head.address, head.port, head.bytes) < 0) {
            g_ReliableUdpPending.pop_front();
            continue;
        }
        head.lastSend = later;
        g_ReliableUdpPending.splice(g_ReliableUdpPending.end(), g_ReliableUdpPending, g_ReliableUdpPending.begin());
        return;
    }
}

void ReliableUDP_Reset() {
    g_ReliableUdpNextSequence = 1;
    g_ReliableUdpPeers.clear();
    g_ReliableUdpPending.clear();
}

