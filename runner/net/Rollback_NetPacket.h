// The datagrams of a networked rollback session, and the check every
// datagram from a peer passes before anything of it is used.
//
// Header (16 bytes, little-endian): u32 CRC-32 of every byte after it, u32
// magic, u8 version, u8 type, u8 sender (0-based player), u8 number of
// players of the session, u32 session input size (bytes per player).
//
// Types:
// - sync: u32 nonce. A peer proves it is there; the answer echoes the nonce.
// - sync reply: u32 nonce.
// - preferences: u32 byte count (at most 800), the bytes (one value in the
//   rollback value format; not read here).
// - preferences received: u32 the byte count taken.
// - input: s32 acknowledged frame (the last frame of the receiver's inputs
//   the sender holds, -1 none), s32 first frame, u8 frame count (at most
//   kNetMaxInputsPerPacket), the inputs (count x input size bytes), s32
//   checksum frame (-1 none) and u32 the sender's checksum of its state at
//   the start of that frame, s32 the sender's current frame and s32 its
//   frame advantage over the receiver (how many frames it sees itself ahead,
//   before latency is taken out).
// - disconnect vote: u8 the player the sender lost, u8 the players whose
//   votes on that player the sender holds (bit per player, its own included),
//   s32 the last frame of the lost player's inputs the sender holds (-1
//   none), u8 count (at most kNetMaxInputsPerPacket and no more than that
//   frame + 1), the lost player's inputs of the `count` frames ending there.
// - chat: u32 sequence (from 1), s32 recipient (-1 everyone), u8 text length
//   (at most kNetMaxChatBytes), the text bytes.
// - chat received: u32 the last sequence taken.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

constexpr uint32_t kNetPacketMagic = 0x4B57524E;
constexpr uint8_t kNetPacketVersion = 1;
constexpr size_t kNetHeaderBytes = 16;
constexpr int32_t kNetMaxInputsPerPacket = 64;
constexpr int32_t kNetMaxPlayers = 4;
constexpr uint32_t kNetMaxPrefsBytes = 800;
// Chat text bytes per message (the event's field holds them and the end).
constexpr int32_t kNetMaxChatBytes = 127;

enum NetPacketType : uint8_t {
    kNetSync = 1,
    kNetSyncReply = 2,
    kNetInput = 3,
    kNetPrefs = 4,
    kNetPrefsReceived = 5,
    kNetDisconnect = 6,
    kNetChat = 7,
    kNetChatReceived = 8,
};

struct NetPacket {
    uint8_t type = 0;
    int32_t sender = -1;
    uint32_t nonce = 0;          // sync, sync reply; preferences: byte count; chat: sequence
    int32_t ackFrame = -1;       // input
    int32_t firstFrame = 0;
    int32_t count = 0;           // input, disconnect vote: frames; chat: text bytes
    // count x input size bytes inside the datagram; preferences: the bytes; chat: the text
    const uint8_t* inputs = nullptr;
    int32_t checksumFrame = -1;
    uint32_t checksum = 0;
    int32_t frame = 0;           // input: the sender's frame
    int32_t advantage = 0;       // input: the sender's advantage over the receiver
    int32_t lost = -1;           // disconnect vote
    uint8_t votes = 0;
    int32_t lastFrame = -1;
    int32_t recipient = -1;      // chat
};

// Checks a datagram against the session (players, input size) and fills
// *out; false, with the reason in *why, for anything a session of this shape
// cannot have sent: a short or long datagram, a wrong checksum, magic,
// version, player count or input size, an unknown type, a sender outside the
// session, a count past the limit, negative frames, a vote on the sender
// itself or on a player outside the session, a chat recipient outside it or
// a chat text past the limit.
bool NetPacket_Parse(const uint8_t* data, size_t size, int32_t players, int32_t inputSize, NetPacket* out,
                     const char** why);

// Datagram writers.
std::vector<uint8_t> NetPacket_Sync(uint8_t type, int32_t sender, int32_t players, int32_t inputSize, uint32_t nonce);
std::vector<uint8_t> NetPacket_Prefs(int32_t sender, int32_t players, int32_t inputSize, const uint8_t* bytes,
                                     uint32_t size);
std::vector<uint8_t> NetPacket_Input(int32_t sender, int32_t players, int32_t inputSize, int32_t ackFrame,
                                     int32_t firstFrame, int32_t count, const uint8_t* inputs,
                                     int32_t checksumFrame, uint32_t checksum, int32_t frame, int32_t advantage);
std::vector<uint8_t> NetPacket_Disconnect(int32_t sender, int32_t players, int32_t inputSize, int32_t lost,
                                          uint8_t votes, int32_t lastFrame, int32_t count, const uint8_t* inputs);
std::vector<uint8_t> NetPacket_Chat(int32_t sender, int32_t players, int32_t inputSize, uint32_t sequence,
                                    int32_t recipient, const char* text, int32_t length);
