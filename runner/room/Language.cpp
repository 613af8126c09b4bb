// The language table read from "LANG".
#include "runner/room/Language.h"

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"

LanguageTable g_LanguageTable;

namespace {

// The text at the u32 offset stored at absolute position `at`: true with the
// text (null for offset 0) when both lie inside the package.
bool TextAt(const DataPackage_Chunk& chunk, uint64_t at, const char** out) {
    uint32_t offset = 0;
    if (at > chunk.size || !DataPackage_ReadU32(chunk.data, chunk.size, size_t(at), &offset)) return false;
    *out = offset == 0 ? nullptr : DataPackage_TextAt(chunk.data, chunk.size, offset);
    return offset == 0 || *out != nullptr;
}

bool Refuse(const char* what) {
    Console_Printf("LANG: %s does not lie inside the game file\n", what);
    Language_Reset();
    return false;
}

}  // namespace

void Language_Reset() { g_LanguageTable = LanguageTable(); }

bool Language_ReadChunk(const DataPackage_Chunk& chunk) {
    Language_Reset();
    const uint64_t body = chunk.bodyOffset;
    const uint64_t end = body + chunk.bodySize;
    // A body too short for its counts holds no table.
    if (chunk.bodySize < 12) return true;
    uint32_t languages = 0, entries = 0;
    DataPackage_ReadU32(chunk.data, chunk.size, size_t(body + 4), &languages);
    DataPackage_ReadU32(chunk.data, chunk.size, size_t(body + 8), &entries);
    const int32_t l = static_cast<int32_t>(languages);
    const int32_t e = static_cast<int32_t>(entries);
    if (l <= 0 || e <= 0) return true;  // no table: current language -1
    // Every offset word must lie in the body before anything is allocated.
    const uint64_t recordWords = uint64_t(e) + 2;
    if (body + 12 + 4 * uint64_t(e) + 4 * recordWords * uint64_t(l) > end) return Refuse("a language record");
    g_LanguageTable.entryIds.resize(size_t(e));
    for (int32_t i = 0; i < e; ++i) {
        if (!TextAt(chunk, body + 12 + 4 * uint64_t(i), &g_LanguageTable.entryIds[size_t(i)])) return Refuse("an entry id");
    }
    g_LanguageTable.languages.resize(size_t(l));
    for (int32_t lang = 0; lang < l; ++lang) {
        const uint64_t record = body + 12 + 4 * uint64_t(e) + uint64_t(lang) * recordWords * 4;
        LanguageRecord& r = g_LanguageTable.languages[size_t(lang)];
        if (!TextAt(chunk, record, &r.name) || !TextAt(chunk, record + 4, &r.region)) return Refuse("a language name");
        r.texts.resize(size_t(e));
        for (int32_t i = 0; i < e; ++i) {
            if (!TextAt(chunk, record + 8 + 4 * uint64_t(i), &r.texts[size_t(i)])) return Refuse("a text");
        }
    }
    g_LanguageTable.languageCount = l;
    g_LanguageTable.entryCount = e;
    g_LanguageTable.current = 0;
    return true;
}
