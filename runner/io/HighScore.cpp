/*
 * Keeps the run's score table in g_Highscores, ranked by insertion rather than by sorting, and
 * converts it to and from a binary record format. Highscore_Init comes first, then
 * Highscore_LoadOnce before reading or adding: the getters and Highscore_Add work on the table as
 * it stands, and a later load would write over an added entry. Highscore_Add only marks the table
 * changed; nothing reaches the save area until Highscore_Save runs.
 */
#include "runner/io/HighScore.h"

#include <string.h>

#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/io/FilePath.h"

HighscoreTable g_Highscores;

namespace {

constexpr const char* kHighscoreFile = "hiscore.dat";
// Longer stored names are taken as a damaged file: reading stops there.
constexpr int32_t kMaxStoredName = 256;
constexpr uint8_t kPaddingByte = 0xF0;

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// Widening each byte before its shift keeps a top byte of 0x80 or more from overflowing a signed
// int.
uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace

void Highscore_Reset() {
    for (HighscoreEntry& entry : g_Highscores.entries) {
        entry.hasName = true;
        entry.name = kHighscoreDefaultName;
        entry.score = 0;
    }
}

void Highscore_Init() {
    g_Highscores = HighscoreTable();
    Highscore_Reset();
}

void Highscore_Clear() {
    Highscore_Reset();
    g_Highscores.loaded = true;
}

void Highscore_Load() {
    // Set before the read, so that Highscore_LoadOnce does not try a missing or foreign file
    // again.
    g_Highscores.loaded = true;
    g_Highscores.changed = false;
    uint32_t size = 0;
    uint8_t* data = File_LoadFromSave(kHighscoreFile, &size);
    if (data == nullptr) return;
    // The stored total may not exceed the bytes read, which refuses a file cut short.
    if (size >= 8 && memcmp(data, "HISC", 4) == 0 && GetU32(data + 4) <= size) {
        size_t at = 8;
        for (HighscoreEntry& entry : g_Highscores.entries) {
            if (at + 4 > size) break;
            int32_t length = int32_t(GetU32(data + at));
            if (length < 0 || length > kMaxStoredName) break;
            size_t padded = (size_t(length) + 3) & ~size_t(3);
            // The whole record must fit before the entry is touched, so a break keeps this and the
            // later entries as they were. A 5-byte name pads to 8, which makes a 16-byte record.
            if (at + 4 + padded + 4 > size) break;
            entry.hasName = length > 0;
            entry.name.assign(reinterpret_cast<const char*>(data + at + 4), size_t(length));
            entry.score = int32_t(GetU32(data + at + 4 + padded));
            at += 4 + padded + 4;
        }
    }
    Memory_Free(data);
}

void Highscore_LoadOnce() {
    if (!g_Highscores.loaded) Highscore_Load();
}

void Highscore_Save() {
    if (!g_Highscores.changed) return;
    g_Highscores.changed = false;
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    PutU32(&out, 0);
    for (const HighscoreEntry& entry : g_Highscores.entries) {
        // The reader refuses names over kMaxStoredName bytes, so a longer one
        // is cut there (at a character boundary) rather than spoil the file.
        size_t length = entry.hasName ? entry.name.size() : 0;
        if (length > size_t(kMaxStoredName)) {
            length = size_t(kMaxStoredName);
            while (length > 0 && (uint8_t(entry.name[length]) & 0xC0) == 0x80) --length;
        }
        PutU32(&out, uint32_t(length));
        out.insert(out.end(), entry.name.begin(), entry.name.begin() + length);
        while (out.size() % 4 != 0) out.push_back(kPaddingByte);
        PutU32(&out, entry.hasName ? uint32_t(entry.score) : 0);
    }
    uint32_t total = uint32_t(out.size());
    // The total is known only now; it replaces the zero put in at offset 4.
    memcpy(out.data() + 4, &total, 4);
    File_WriteToSave(kHighscoreFile, out.data(), out.size());
}

void Highscore_Add(const char* name, int32_t score) {
    int position = 0;
    while (position < kHighscoreEntries && g_Highscores.entries[position].score >= score) ++position;
    if (position == kHighscoreEntries) return;
    // Shifts from the bottom up, so that an entry is copied before it is overwritten. With scores
    // 50, 40, 40, 10 a new 40 goes to index 3 and the 10 moves to index 4.
    for (int i = kHighscoreEntries - 1; i > position; --i) g_Highscores.entries[i] = g_Highscores.entries[i - 1];
    HighscoreEntry& entry = g_Highscores.entries[position];
    entry.hasName = name != nullptr;
    entry.name = name != nullptr ? name : "";
    entry.score = score;
    g_Highscores.changed = true;
    g_Highscores.lastPosition = position;
}

const char* Highscore_GetName(int position) {
    if (position < 1 || position > kHighscoreEntries) return nullptr;
    const HighscoreEntry& entry = g_Highscores.entries[position - 1];
    // The pointer leads into the entry's own string and holds only until that entry changes.
    return entry.hasName ? entry.name.c_str() : nullptr;
}

int32_t Highscore_GetScore(int position) {
    if (position < 1 || position > kHighscoreEntries) return 0;
    return g_Highscores.entries[position - 1].score;
}
