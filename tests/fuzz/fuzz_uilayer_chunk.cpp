// UI-layer chunks: the "UILR" reader over a package's bytes. The chunk starts
// at the first "UILR" tag of the input (the whole input when there is none);
// its records are found by absolute offsets into the input, as in a package.
#include <string.h>

#include <vector>

#include "runner/base/PackageRead.h"
#include "runner/font/UILayer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    // The reader writes code-table indexes back into the package.
    std::vector<uint8_t> file(data, data + size);
    file.push_back(0);
    DataPackage_Chunk chunk{};
    chunk.data = file.data();
    chunk.size = size;
    size_t body = 0;
    for (size_t i = 0; i + 8 <= size; ++i) {
        if (memcmp(&file[i], "UILR", 4) == 0) {
            body = i + 8;
            break;
        }
    }
    if (body > UINT32_MAX) body = 0;
    chunk.body = file.data() + body;
    chunk.bodyOffset = uint32_t(body);
    chunk.bodySize = uint32_t(size - body);
    memcpy(chunk.tag, "UILR", 5);
    UILayer_ReadChunk(chunk);
    UILayer_Clear();
    fuzz::FreeRunState();
    return 0;
}
