// The package's language table ("LANG"): texts with one column per language
// and one row per entry id. The runner reads it once and keeps it for the
// whole run; the current language is the first one. Nothing else in the runner
// reads the texts.
//
// Texts stay inside the package (null where an offset is 0). Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

struct DataPackage_Chunk;

struct LanguageRecord {
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts;  // one per entry, in entry order
};

struct LanguageTable {
    int32_t languageCount = 0;
    int32_t entryCount = 0;
    std::vector<const char*> entryIds;
    std::vector<LanguageRecord> languages;
    int32_t current = -1;  // 0 after a read with languages and entries, else -1
};

// Empties the table (before a package is read).
void Language_Reset();
// The dispatcher's reader of "LANG": u32 (not read), u32 L languages, u32 E
// entries, E entry id offsets, then L records {name offset, region offset, E
// text offsets}. L or E of 0 (or below) leaves an empty table with current
// language -1. Counts, offsets and texts that leave the package refuse the
// chunk (false, with a console line) and leave the table empty.
bool Language_ReadChunk(const DataPackage_Chunk& chunk);
// The table the last read left.
extern LanguageTable g_LanguageTable;
