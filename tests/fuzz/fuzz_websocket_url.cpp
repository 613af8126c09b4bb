// WebSocket URLs as game code passes them to a connect: parsed or refused.
#include <stdexcept>

#include "runner/net/WebSocket.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        WebSocketURL url(text, size > 0 && (data[0] & 1) != 0);
        if (url.host.empty() || url.path.empty() || url.path[0] != '/') __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
