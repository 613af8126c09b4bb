// Buffer files: buffer_load, buffer_load_partial and buffer_load_ext on a
// file of the save area holding the bytes.
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("load.bin", data, size);
    fuzz::Call("buffer_load", {fuzz::String("load.bin")});
    const int32_t index = Buffer_Create(8, eBuffer_Grow, 1);
    fuzz::Call("buffer_load_ext", {fuzz::Real(index), fuzz::String("load.bin"), fuzz::Real(3)});
    fuzz::Call("buffer_load_partial",
               {fuzz::Real(index), fuzz::String("load.bin"), fuzz::Real(size / 2), fuzz::Real(5), fuzz::Real(1)});
    fuzz::FreeRunState();
    return 0;
}
