// The debugger's end of the link in tests: the socket layer's handshake over a
// connected TCP socket, and requests padded to the smallest debugger packet
// the socket layer takes (44 bytes). The link is ticked while the test waits.
#pragma once

#include <poll.h>
#include <string.h>
#include <sys/socket.h>

#include <stdint.h>
#include <vector>

#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/net/Socket.h"

namespace debugpeer {

// Reads exactly n bytes, ticking the link between waits; false when the
// connection ends or they do not come.
inline bool ReadExact(int socket, uint8_t* out, size_t n) {
    size_t have = 0;
    for (int turn = 0; turn < 200 && have < n; ++turn) {
        Debug_Tick();
        pollfd p{socket, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        const ssize_t got = recv(socket, out + have, n - have, 0);
        if (got <= 0) return false;
        have += size_t(got);
    }
    return have == n;
}

inline std::vector<uint8_t> Reply(uint32_t word1 = kHandshakeReply1, uint32_t word2 = kHandshakeReply2) {
    std::vector<uint8_t> reply(16, 0);
    Net_WriteU32(reply.data(), word1);
    Net_WriteU32(reply.data() + 4, word2);
    Net_WriteU32(reply.data() + 8, 16);
    return reply;
}

// Greeting, reply, confirmation: true when all three passed.
inline bool Handshake(int socket) {
    uint8_t greeting[kGreetingSize];
    if (!ReadExact(socket, greeting, sizeof greeting) || memcmp(greeting, kHandshakeGreeting, kGreetingSize) != 0) {
        return false;
    }
    const std::vector<uint8_t> reply = Reply();
    if (send(socket, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size())) return false;
    uint8_t confirmation[12];
    return ReadExact(socket, confirmation, sizeof confirmation) && Net_ReadU32(confirmation) == kHandshakeConfirm1 &&
           Net_ReadU32(confirmation + 4) == kHandshakeConfirm2 && Net_ReadU32(confirmation + 8) == 12;
}

// A request of fewer than 44 bytes grows to 44 with zero bytes, its size word
// counting them.
inline void Pad(std::vector<uint8_t>* packet) {
    if (packet->size() >= kDebugPacketHeaderSize) return;
    packet->resize(kDebugPacketHeaderSize, 0);
    Net_WriteU32(packet->data() + 8, kDebugPacketHeaderSize);
}

}  // namespace debugpeer
