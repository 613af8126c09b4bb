// Datagrams of reliable UDP from peers: checksums, types, sequence numbers
// and acknowledgements. The input is a run of datagrams, each preceded by a
// byte giving its length and a byte naming its sender (one of four addresses,
// four ports each).
#include "runner/net/ReliableUdp.h"
#include "runner/net/SocketTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    // A table of few peers, so that senders beyond it are met too.
    g_ReliableUdpPeerLimit = 6;
    static const char* const kSenders[] = {"10.0.0.1", "10.0.0.2", "::1", "fe80::1%1"};
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = data[at];
        const char* sender = kSenders[data[at + 1] & 3];
        at += 2;
        const size_t n = size - at < length ? size - at : length;
        std::vector<uint8_t> datagram(data + at, data + at + n);
        const int32_t start = ReliableUDP_Receive(0, datagram.data(), int32_t(n), sender, 4000 + (data[at - 1] >> 6));
        if (start >= 0 && size_t(start) > n) __builtin_trap();  // a payload must lie inside its datagram
        at += n;
    }
    ReliableUDP_Process();
    SocketTableHold hold;
    ReliableUDP_Reset();
    return 0;
}
