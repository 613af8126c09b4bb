// Secure map files: ds_map_secure_load on a file of the save area, and
// ds_map_secure_load_buffer on a buffer, holding the bytes.
#include <string.h>

#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("secure.dat", data, size);
    fuzz::Call("ds_map_secure_load", {fuzz::String("secure.dat")});
    const int32_t index = fuzz::NewBuffer(data, size, eBuffer_Fixed);
    fuzz::Call("ds_map_secure_load_buffer", {fuzz::Real(index)});
    fuzz::FreeRunState();
    return 0;
}
