// The high-score table: the ten best scores with a name each, kept for the
// run and stored in "hiscore.dat" in the save area.
//
// File layout (little-endian): "HISC", u32 total file length, then ten
// records, best first: s32 name length n (0: no name), n name bytes, padding
// bytes 0xF0 up to a multiple of 4, s32 score (0 for an entry without a name).
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <string>

constexpr int kHighscoreEntries = 10;
// The name every entry gets when the table is reset.
constexpr const char* kHighscoreDefaultName = "<nobody>";

struct HighscoreEntry {
    bool hasName = false;
    std::string name;
    int32_t score = 0;
};

// The table of the run, best first.
struct HighscoreTable {
    HighscoreEntry entries[kHighscoreEntries];
    bool changed = false;
    bool loaded = false;    // the file was read in this run
    int lastPosition = -1;  // where the last added entry went in (0-based)
};
extern HighscoreTable g_Highscores;

// Every entry gets the default name and score 0; the table does not count as
// changed.
void Highscore_Reset();

// The table of a new run (the pre-load initialisation of every pass of the
// process): every entry at its default, its file not read yet, nothing to
// save. A next game in this process then reads its own file.
void Highscore_Init();
// highscore_clear: a reset that also counts as loaded, so the stored table
// is not read over it later in the run.
void Highscore_Clear();
// Reads "hiscore.dat" from the save area over the table; a missing, short or
// foreign file leaves the table as it is. The table is unchanged afterwards.
void Highscore_Load();
// Loads the file the first time any high-score operation of the run wants it.
void Highscore_LoadOnce();
// Writes the file when the table changed since it was loaded or saved.
void Highscore_Save();
// Puts the entry in before the first lower score (equal scores stay ahead);
// the last entry drops out. Nothing happens when no entry is lower.
void Highscore_Add(const char* name, int32_t score);
// Position 1 to 10: the entry's name (null when it has none) and score.
// Outside that range: null and 0.
const char* Highscore_GetName(int position);
int32_t Highscore_GetScore(int position);
