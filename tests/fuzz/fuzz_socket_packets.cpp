// Bytes from a network peer cut into packets as they arrive in reads: the
// first byte picks the socket (framed TCP, raw TCP, UDP, a server's client
// awaiting the handshake reply) and the size of the reads.
#include <vector>

#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const unsigned pick = fuzz::TakeSelector(&data, &size, 16);
    static zbServer server(false);
    zbSocket socket((pick & 3) == 2 ? eSocketType_udp : eSocketType_tcp);
    socket.m_raw = (pick & 3) == 1;
    if ((pick & 3) == 3) {
        socket.m_server = &server;
        socket.m_state = eClient_AwaitReply;
    }
    const size_t piece = size_t(pick >> 2) * 7 + 1;
    for (size_t at = 0; at < size; at += piece) {
        // Each read in a block of its own, so that reading past it shows.
        std::vector<uint8_t> read(data + at, data + at + (size - at < piece ? size - at : piece));
        uint8_t* current = read.data();
        uint8_t* end = current + read.size();
        uint8_t* packet;
        int32_t length;
        int packets = 0;
        while (socket.UnpackKLN(&current, &end, &packet, &length) && ++packets < 1000) {
            volatile uint8_t sum = 0;
            for (int32_t i = 0; i < length; ++i) sum = uint8_t(sum + packet[i]);
        }
    }
    return 0;
}
