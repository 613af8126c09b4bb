// Base64 texts: the length probe and the decoder (bytes and text modes), and
// the built-ins that decode into strings and buffers.
#include <vector>

#include "runner/base/Base64.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text = fuzz::Text(data, size);
    std::vector<uint8_t> out(Base64_DecodedLength(text.c_str()) + 1);
    Base64_Decode(text.c_str(), out.data(), out.size() - 1, false);
    Base64_Decode(text.c_str(), out.data(), out.size(), true);
    fuzz::Call("base64_decode", {fuzz::String(text)});
    fuzz::Call("buffer_base64_decode", {fuzz::String(text)});
    const int32_t index = Buffer_Create(16, eBuffer_Fixed, 1);
    fuzz::Call("buffer_base64_decode_ext", {fuzz::Real(index), fuzz::String(text), fuzz::Real(size % 24)});
    fuzz::FreeRunState();
    return 0;
}
