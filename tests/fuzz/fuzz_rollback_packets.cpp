// Datagrams of a networked rollback session from peers: the first byte picks
// the session's number of players (1 to 4), the second its input size (0 to
// 30), the rest is the datagram. A datagram the check accepts must describe
// only bytes that lie inside it.
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_NetPacket.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size < 2) return 0;
    const int32_t players = (data[0] & 3) + 1;
    const int32_t inputSize = data[1] % (kRollbackInputBytes + 1);
    data += 2;
    size -= 2;
    NetPacket p;
    const char* why = nullptr;
    if (!NetPacket_Parse(data, size, players, inputSize, &p, &why)) {
        if (why == nullptr) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (p.sender < 0 || p.sender >= players) __builtin_trap();
    if (p.type == kNetInput) {
        const uint8_t* end = p.inputs + size_t(p.count) * size_t(inputSize);
        if (p.inputs < data || end + 16 != data + size || p.count > kNetMaxInputsPerPacket) __builtin_trap();
        if (p.firstFrame < 0 || p.ackFrame < -1 || p.checksumFrame < -1 || p.frame < 0) __builtin_trap();
    }
    if (p.type == kNetDisconnect) {
        const uint8_t* end = p.inputs + size_t(p.count) * size_t(inputSize);
        if (p.inputs < data || end != data + size || p.count > kNetMaxInputsPerPacket) __builtin_trap();
        if (p.lost < 0 || p.lost >= players || p.lost == p.sender || p.lastFrame < -1 || p.count > p.lastFrame + 1) {
            __builtin_trap();
        }
    }
    if (p.type == kNetChat) {
        if (p.count > kNetMaxChatBytes || p.inputs + p.count != data + size) __builtin_trap();
        if (p.recipient < -1 || p.recipient >= players || p.nonce == 0) __builtin_trap();
    }
    if (p.type == kNetPrefs && (p.nonce > kNetMaxPrefsBytes || p.inputs + p.nonce != data + size)) __builtin_trap();
    return 0;
}
