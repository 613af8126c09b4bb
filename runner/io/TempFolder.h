// Process-level folders: the temporary folder made at start-up and removed at
// shutdown, the cache folder made on first use, the current folder as text,
// and the recorded request of a game change.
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

// A game change: the program to start (empty: this executable), its
// parameters and its working folder (the current folder with the given text
// appended as it is). The main loop starts the program once the frame ends.
struct GameChangeRequest {
    bool pending = false;
    std::string program;
    std::string parameters;
    std::string workingFolder;
};
// Records the request ("Setting workingdir to %s" logged); false when this
// executable's path cannot be found.
bool GameChange_Start(const char* program, const char* parameters, const char* workingFolder);
const GameChangeRequest& GameChange_GetRequest();
void GameChange_Clear();

// Hands the routines of the built-in variables `temp_directory`,
// `cache_directory` and `working_directory` to the table (their rows keep
// their fixed places).
void TempFolder_RegisterVariables();
