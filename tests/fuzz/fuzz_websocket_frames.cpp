// Bytes a WebSocket client sends to one of the runner's servers: decoded into
// frames and messages as they arrive in reads (the first byte sets the read
// size), and each message cut into packets, as the server reads them.
#include <vector>

#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const unsigned pick = fuzz::TakeSelector(&data, &size, 64);
    static zbServer server(false);
    zbSocket socket(eSocketType_ws);
    socket.m_server = &server;
    socket.m_state = eClient_Connected;
    const size_t piece = size_t(pick) * 5 + 1;
    for (size_t at = 0; at < size && !socket.m_protocolError; at += piece) {
        std::vector<uint8_t> read(data + at, data + at + (size - at < piece ? size - at : piece));
        uint8_t* current = read.data();
        uint8_t* end = current + read.size();
        uint8_t* message;
        int32_t messageLength;
        bool text;
        while (socket.UnpackWebSocketFrames(&current, &end, &message, &messageLength, &text)) {
            uint8_t* mCurrent = message;
            uint8_t* mEnd = message + messageLength;
            uint8_t* packet;
            int32_t length;
            while (socket.UnpackKLN(&mCurrent, &mEnd, &packet, &length)) {
                volatile uint8_t sum = 0;
                for (int32_t i = 0; i < length; ++i) sum = uint8_t(sum + packet[i]);
            }
        }
    }
    return 0;
}
