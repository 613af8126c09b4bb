// What a server sends a connecting client during the handshake: the greeting,
// then the confirmation, read by the client's handshake steps from a local
// socket pair.
#include <sys/socket.h>
#include <unistd.h>

#include "runner/net/Socket.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    if (size > 0 && send(pair[1], data, size, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
        close(pair[0]);
        close(pair[1]);
        return 0;
    }
    shutdown(pair[1], SHUT_WR);
    Network_ConnectTimeout = 0;  // a step waiting for more bytes gives up at once
    zbSocket client(eSocketType_tcp);
    client.m_socket = pair[0];
    client.m_handshakeEnabled = client.m_handshakeWanted = true;
    for (int step = 0; step < 8 && client.ProcessKLNHandshake() == 1; ++step) {
    }
    client.Close();
    close(pair[1]);
    Network_ConnectTimeout = 50000;
    return 0;
}
