// Effect definitions: the bytes as the package's FEDS chunk (the whole input
// is the package, the chunk's body at offset 0) and as one definition's JSON
// text.
#include "runner/base/PackageRead.h"
#include "runner/gfx/Effects.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size <= 0xFFFFFFFFu) {
        std::vector<uint8_t> package(data, data + size);
        DataPackage_Chunk chunk{package.data(), package.size(), package.data(), 0, uint32_t(size), "FEDS"};
        Effects_ReadChunk(chunk);
    }
    EffectType type;
    Effects_ParseDefinition(fuzz::Text(data, size).c_str(), &type);
    Effects_Clear();
    fuzz::FreeRunState();
    return 0;
}
