// zlib streams: buffer_decompress on a buffer holding the bytes.
#include <string.h>

#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const int32_t index = fuzz::NewBuffer(data, size, eBuffer_Fixed);
    fuzz::Call("buffer_decompress", {fuzz::Real(index)});
    fuzz::FreeRunState();
    return 0;
}
