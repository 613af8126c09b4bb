// Where the game's files live: the save area (the game's own folder under the
// user's data folder, where everything the game writes goes), the bundle
// folder (the folder of the game file, read-only by convention) and the
// launch folder (the game file's folder as first given at launch).
//
// On this platform the save area is "$XDG_DATA_HOME/<project name>/" (or
// "~/.local/share/<project name>/"); a game whose header asks for the roaming
// folder uses "$XDG_CONFIG_HOME" (or "~/.config") instead. Folder texts end in
// '/'. Start-up hands over the game file, the project name and the option
// flags; the folders are computed from them on first use and kept until the
// game ends (SaveArea_ForgetGame), so that a next game run in the same
// process works out its own.
//
// Main thread only.
#pragma once

#include <string>

// The game file's path as start-up knows it (normally absolute). Gives the
// bundle folder and, the first time in a game only, the launch folder.
void SaveArea_SetGameFile(const char* path);
// Where the project name (the save-area folder name) and whether the header
// asks for the roaming folder come from once the game header is read: asked
// each time the save area is wanted and not yet known.
typedef void (*SaveAreaProjectSource)(std::string* name, bool* roaming);
void SaveArea_SetProjectSource(SaveAreaProjectSource source);
const std::string& SaveArea_ProjectName();
// The sandbox-off switch of the options chunk, already forced off by the
// caller in wallpaper mode.
void SaveArea_SetSandboxOff(bool off);
bool SaveArea_SandboxOff();

// The save-area folder ("SavePrePend = %s" logged when it is first computed);
// empty while the project name is empty or no data folder can be found. When
// it is computed, the temporary files that writes cut short left in it are
// removed.
const std::string& Save_GetPrePend();
// The game file's folder with a final '/'; the current folder for a game file
// named without a folder; empty when no game file was given.
const std::string& Bundle_GetFolder();
// The folder part of the game file's path as first given, with its final
// separator; empty when there was none. Read by `working_directory`.
const std::string& Launch_GetFolder();

// What start-up handed over and the folders computed from it. Once computed,
// the save-area folder stays until the game ends.
struct SaveAreaState {
    std::string gameFile;      // as handed over by start-up
    std::string projectName;   // save-area folder name
    SaveAreaProjectSource source = nullptr;  // refreshes projectName and roaming
    bool roaming = false;      // save area under the configuration folder
    bool sandboxOff = false;
    std::string prePend;       // computed save-area folder; empty: not yet
    std::string bundle;        // computed bundle folder; empty: not yet
    std::string launch;        // launch folder, set once per game
    bool launchSet = false;
};

// The end of a game: forgets what its file and header gave (the game file,
// the project name and the save-area, bundle and launch folders). A game
// that runs next in this process (a game change started here, the "-exit"
// game) then gets the save area of its own name, never the one of the game
// before, whose files its saves would otherwise overwrite.
void SaveArea_ForgetGame();

extern SaveAreaState g_SaveArea;
