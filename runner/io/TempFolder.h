// Process-level folders: the temporary folder made at start-up and removed at
// shutdown, the cache folder made on first use, and the current folder as
// text.
//
// The temporary folder is "<system temporary folder>/<game name>.XXXXXX/"
// with an unpredictable ending (the system's temporary folder is shared with
// other users); the cache folder is "$XDG_CACHE_HOME/<game name>/" (or
// "~/.cache/<game name>/"), which belongs to the user alone. Both are granted
// to every file operation through the allow-lists while they exist.
//
// Main thread only.
#pragma once

#include <string>

// The folders made in this run.
struct TempFolderState {
    bool tempMade = false;
    std::string temp;   // ends with '/'
    bool cacheMade = false;
    std::string cache;  // ends with '/'
};
extern TempFolderState g_TempFolders;

// Makes the temporary folder; false (with a line on the debug console) when
// it cannot be made.
bool Temp_CreateFolder();
// The temporary folder with its final '/', or null when it was not made.
const char* Temp_GetFolder();
// Deletes the temporary folder with its contents, when it was made.
void Temp_DeleteFolder();
// The cache folder with its final '/', made on the first call that succeeds;
// null while the game's name is empty or the folder cannot be made.
const char* Cache_GetFolder();
// The end of a run: the cache folder stays on disk, but a next game in this
// process works out its own from its name on first use.
void Cache_Forget();
// A new engine-allocated copy of the process's current folder (Memory_Free).
char* Dir_GetCurrentUtf8();

// Hands the routines of the built-in variables `temp_directory`,
// `cache_directory` and `working_directory` to the table (their rows keep
// their fixed places).
void TempFolder_RegisterVariables();
