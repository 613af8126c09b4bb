#include "runner/io/SaveArea.h"

#include <ctype.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/base/Console.h"
#include "runner/io/FilePath.h"

SaveAreaState g_SaveArea;

namespace {

// An XDG base folder: the variable when it holds an absolute path (relative
// values are ignored, as the XDG rules say), else the fallback below $HOME.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::string();
    std::string folder = home;
    if (folder.back() != '/') folder += '/';
    return folder + fallback;
}

// Where the game file's folder ends: its last '/' (else its last '\'); npos
// when there is neither.
size_t LastSeparator(const std::string& path) {
    size_t at = path.rfind('/');
    if (at == std::string::npos) at = path.rfind('\\');
    return at;
}

// Whether a file name is that of a temporary file the whole-file writer
// makes beside the file it replaces: "." + the file's name + the writer's
// mark + six letters or digits. A file of the player's that merely starts
// with a dot and ends in six letters (".notes.backup") is none.
bool IsWriterTemporary(const char* name) {
    constexpr size_t kSuffix = 6;
    const size_t mark = strlen(kWriterTemporaryMark);
    const size_t length = strlen(name);
    if (name[0] != '.' || length < 2 + mark + kSuffix) return false;
    if (strncmp(name + length - kSuffix - mark, kWriterTemporaryMark, mark) != 0) return false;
    for (size_t i = length - kSuffix; i < length; ++i) {
        if (!isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// Removes the temporary files a write cut short (the game killed or the
// machine off between the temporary file's creation and its rename) left in
// the folder. The file each replaces is still whole, so nothing is lost.
void RemoveWriterTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir)) {
        if (!IsWriterTemporary(entry->d_name)) continue;
        const std::string path = folder + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlink(path.c_str()) == 0) Console_Printf("Removed the unfinished write %s\n", path.c_str());
    }
    closedir(dir);
}

}  // namespace

void SaveArea_SetGameFile(const char* path) {
    g_SaveArea.gameFile = path != nullptr ? path : "";
    g_SaveArea.bundle.clear();
    if (!g_SaveArea.launchSet) {
        size_t at = LastSeparator(g_SaveArea.gameFile);
        g_SaveArea.launch = at == std::string::npos ? std::string() : g_SaveArea.gameFile.substr(0, at + 1);
        g_SaveArea.launchSet = true;
        StartupConsole->Output("#########################################################################\n");
        StartupConsole->Output("####!!!!$$$$$$ pwd - %s\n", g_SaveArea.launch.c_str());
        StartupConsole->Output("#########################################################################\n");
    }
}

void SaveArea_SetProjectSource(SaveAreaProjectSource source) { g_SaveArea.source = source; }

void SaveArea_ForgetGame() {
    // The sandbox switch stays: every package read sets it afresh.
    const bool sandboxOff = g_SaveArea.sandboxOff;
    g_SaveArea = SaveAreaState();
    g_SaveArea.sandboxOff = sandboxOff;
}

const std::string& SaveArea_ProjectName() {
    if (g_SaveArea.prePend.empty() && g_SaveArea.source != nullptr) {
        g_SaveArea.source(&g_SaveArea.projectName, &g_SaveArea.roaming);
    }
    return g_SaveArea.projectName;
}

void SaveArea_SetSandboxOff(bool off) { g_SaveArea.sandboxOff = off; }

bool SaveArea_SandboxOff() { return g_SaveArea.sandboxOff; }

const std::string& Save_GetPrePend() {
    if (!g_SaveArea.prePend.empty() || SaveArea_ProjectName().empty()) return g_SaveArea.prePend;
    // A project name that is not one plain folder name would put the save
    // area somewhere else entirely.
    const std::string& name = g_SaveArea.projectName;
    if (name == "." || name == ".." || name.find('/') != std::string::npos) return g_SaveArea.prePend;
    std::string folder = g_SaveArea.roaming ? XdgFolder("XDG_CONFIG_HOME", ".config")
                                            : XdgFolder("XDG_DATA_HOME", ".local/share");
    if (folder.empty()) return g_SaveArea.prePend;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    g_SaveArea.prePend = folder + name + "/";
    // A progress line of the start-up: silent unless "-debugoutput" is given.
    StartupConsole->Output("SavePrePend = %s\n", g_SaveArea.prePend.c_str());
    RemoveWriterTemporaries(g_SaveArea.prePend);
    return g_SaveArea.prePend;
}

const std::string& Bundle_GetFolder() {
    if (!g_SaveArea.bundle.empty() || g_SaveArea.gameFile.empty()) return g_SaveArea.bundle;
    size_t at = LastSeparator(g_SaveArea.gameFile);
    if (at != std::string::npos) {
        g_SaveArea.bundle = g_SaveArea.gameFile.substr(0, at) + "/";
    } else {
        // A game file named without a folder lies in the current folder (the
        // root folder would open the whole disk to reads).
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return g_SaveArea.bundle;
        g_SaveArea.bundle = cwd;
        if (g_SaveArea.bundle.back() != '/') g_SaveArea.bundle += '/';
    }
    return g_SaveArea.bundle;
}

const std::string& Launch_GetFolder() { return g_SaveArea.launch; }
