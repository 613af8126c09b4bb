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
//   the start of that frame.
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

enum NetPacketType : uint8_t {
    kNetSync = 1,
    kNetSyncReply = 2,
    kNetInput = 3,
    kNetPrefs = 4,
    kNetPrefsReceived = 5,
};

struct NetPacket {
    uint8_t type = 0;
    int32_t sender = -1;
    uint32_t nonce = 0;          // sync, sync reply; preferences: byte count
    int32_t ackFrame = -1;       // input
    int32_t firstFrame = 0;
    int32_t count = 0;
    const uint8_t* inputs = nullptr;  // count x input size bytes inside the datagram; preferences: the bytes
    int32_t checksumFrame = -1;
    uint32_t checksum = 0;
};

// Checks a datagram against the session (players, input size) and fills
// *out; false, with the reason in *why, for anything a session of this shape
// cannot have sent: a short or long datagram, a wrong checksum, magic,
// version, player count or input size, an unknown type, a sender outside the
// session, a count past the limit or negative frames.
bool NetPacket_Parse(const uint8_t* data, size_t size, int32_t players, int32_t inputSize, NetPacket* out,
                     const char** why);

// Datagram writers.
std::vector<uint8_t> NetPacket_Sync(uint8_t type, int32_t sender, int32_t players, int32_t inputSize, uint32_t nonce);
std::vector<uint8_t> NetPacket_Prefs(int32_t sender, int32_t players, int32_t inputSize, const uint8_t* bytes,
                                     uint32_t size);
std::vector<uint8_t> NetPacket_Input(int32_t sender, int32_t players, int32_t inputSize, int32_t ackFrame,
                                     int32_t firstFrame, int32_t count, const uint8_t* inputs,
                                     int32_t checksumFrame, uint32_t checksum);
