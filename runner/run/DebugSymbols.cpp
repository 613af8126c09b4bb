#include "runner/run/DebugSymbols.h"

#include <stdio.h>

#include <cstring>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/run/DataPackage.h"

namespace {

struct DebugSymbols {
    std::vector<uint8_t> file;          // the whole file
    const uint8_t* recordOfCode = nullptr;  // DBGI: n record numbers, one per code entry
    uint32_t codeCount = 0;
    const uint8_t* recordOffsets = nullptr;  // DBGI: m offsets of the records from the file start
    uint32_t recordCount = 0;
    const uint8_t* scripts = nullptr;
    uint32_t scriptCount = 0;
    const uint8_t* instances = nullptr;
    uint32_t instanceCount = 0;
};
DebugSymbols g_Symbols;

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Keeps what the debugger link uses of each chunk; counts that do not fit
// the chunk are left out (the file comes from outside the program). The
// chunk lines are the loader's progress lines, silent unless "-debugoutput"
// is given.
void ReadChunk(const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t, void* user) {
    DebugSymbols& s = *static_cast<DebugSymbols*>(user);
    StartupConsole->Output("Process Chunk: %s   %d\n", tag, int(bodySize));
    if (bodySize < 4) return;
    uint32_t count = U32(body);
    if (std::memcmp(tag, "DBGI", 4) == 0) {
        if (count > (bodySize - 4) / 4) return;
        size_t at = 4 + size_t(count) * 4;
        if (bodySize - at < 4) return;
        uint32_t records = U32(body + at);
        if (records > (bodySize - at - 4) / 4) return;
        s.codeCount = count;
        s.recordOfCode = body + 4;
        s.recordCount = records;
        s.recordOffsets = body + at + 4;
    } else if (std::memcmp(tag, "SCPT", 4) == 0) {
        s.scriptCount = count;
        s.scripts = body + 4;
    } else if (std::memcmp(tag, "INST", 4) == 0) {
        // The instance-creation-code name table: one u32 offset per name.
        if (count > (bodySize - 4) / 4) return;
        s.instanceCount = count;
        s.instances = body + 4;
    }
}

}  // namespace

std::string DebugSymbols_PathFor(const std::string& gameFile) {
    size_t slash = gameFile.find_last_of('/');
    size_t dot = gameFile.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return gameFile + ".zbdebug";
    return gameFile.substr(0, dot) + ".zbdebug";
}

bool DebugSymbols_Load(const std::string& path) {
    DebugSymbols_Free();
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    DebugSymbols s;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) s.file.insert(s.file.end(), buffer, buffer + n);
    fclose(f);
    if (!DataPackage_CheckForm(s.file.data(), s.file.size())) return false;
    // The pointers kept point into s.file, whose block moves with it below.
    if (!DataPackage_WalkChunks(s.file.data(), s.file.size(), ReadChunk, &s)) return false;
    g_Symbols = std::move(s);
    return true;
}

const uint8_t* DebugSymbols_GetRecord(int32_t codeIndex) {
    const DebugSymbols& s = g_Symbols;
    if (codeIndex < 0 || uint32_t(codeIndex) >= s.codeCount) return nullptr;
    uint32_t j = U32(s.recordOfCode + size_t(codeIndex) * 4);
    if (j >= s.recordCount) return nullptr;
    uint32_t offset = U32(s.recordOffsets + size_t(j) * 4);
    if (offset == 0 || offset >= s.file.size()) return nullptr;
    return s.file.data() + offset;
}

const char* DebugSymbols_InstanceName(uint32_t index) {
    const DebugSymbols& s = g_Symbols;
    if (s.instances == nullptr || index >= s.instanceCount) return nullptr;
    uint32_t offset = U32(s.instances + size_t(index) * 4);
    if (offset == 0 || offset >= s.file.size()) return nullptr;
    // The name must end inside the file.
    const uint8_t* name = s.file.data() + offset;
    if (std::memchr(name, 0, s.file.size() - offset) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(name);
}

const uint8_t* DebugSymbols_File(size_t* size) {
    *size = g_Symbols.file.size();
    return g_Symbols.file.empty() ? nullptr : g_Symbols.file.data();
}

void DebugSymbols_Free() {
    g_Symbols = DebugSymbols();
}
