// JSON texts: json_parse (structs and arrays) and json_decode (maps and
// lists).
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text = fuzz::Text(data, size);
    fuzz::Call("json_parse", {fuzz::String(text)});
    fuzz::Call("json_decode", {fuzz::String(text)});
    fuzz::FreeRunState();
    return 0;
}
