// Extension library files: the inspection that decides, before loading,
// whether a file is a shared library for this machine; from memory and from
// a file in the save area.
#include "runner/debug/DLL_Inspect.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    DLL_InspectHeader(data, size, size);
    const std::string path = fuzz::WriteSaveFile("library.so", data, size);
    DLL_InspectFile(path.c_str());
    return 0;
}
