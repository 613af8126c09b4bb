// Sequences and animation curves in the data package: every "SEQN" and
// "ACRV" chunk of the input (a package image) handed to its reader, then
// everything they made released. The FORM size is set to the input's length
// so that inputs of any length reach the readers.
#include <string.h>

#include <vector>

#include "runner/base/PackageRead.h"
#include "runner/run/DataPackage.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Walk {
    uint8_t* data;
    size_t size;
};

void ReadChunk(const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
    const Walk& w = *static_cast<Walk*>(user);
    DataPackage_Chunk chunk{w.data, w.size, body, bodyOffset, bodySize, {}};
    memcpy(chunk.tag, tag, 5);
    if (strcmp(tag, "ACRV") == 0) AnimCurve_LoadChunk(chunk);
    if (strcmp(tag, "SEQN") == 0) Sequence_LoadChunk(chunk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 8 && file.size() - 8 <= UINT32_MAX) {
        const uint32_t formSize = uint32_t(file.size() - 8);
        memcpy(&file[4], &formSize, 4);
    }
    Walk w{file.data(), file.size()};
    DataPackage_WalkChunks(file.data(), file.size(), ReadChunk, &w);
    Sequence_FreeAll();
    fuzz::FreeRunState();
    return 0;
}
