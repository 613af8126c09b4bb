#include "runner/io/TempFolder.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"

TempFolderState g_TempFolders;

namespace {

// Name part of the temporary folder when the game has no usable name.
constexpr const char* kDefaultTempName = "Kilnworks";

// The system's temporary folder without a final '/': $TMPDIR when it is an
// absolute path, else /tmp.
std::string SystemTempFolder() {
    const char* value = getenv("TMPDIR");
    std::string folder = value != nullptr && value[0] == '/' ? value : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The game's name when it can be one folder name; else empty.
std::string FolderName() {
    std::string name = SaveArea_ProjectName();
    if (name == "." || name == ".." || name.find('/') != std::string::npos) return std::string();
    return name;
}

void Grant(const std::string& folder) {
    AllowedPaths_Add(&AllowedPaths_Bundle, folder.c_str(), 1);
    AllowedPaths_Add(&AllowedPaths_Save, folder.c_str(), 1);
}

// The folder, or undefined when there is none.
bool AnswerFolder(const char* folder, RValue* value) {
    if (folder != nullptr) {
        Value_InitString(value, folder);
    } else {
        Value_InitUndefined(value);
    }
    return true;
}

bool GetTempDirectory(ZBObjectBase*, int32_t, RValue* value) { return AnswerFolder(Temp_GetFolder(), value); }

bool GetCacheDirectory(ZBObjectBase*, int32_t, RValue* value) { return AnswerFolder(Cache_GetFolder(), value); }

// The game file's folder as worked out from its path: it ends with the path's
// own separator. A game file named without a folder gives the empty text, not
// a lone backslash: the file layer reads '\\' as '/', so a name joined to a
// lone backslash would point at the file-system root instead of the current
// folder.
bool GetWorkingDirectory(ZBObjectBase*, int32_t, RValue* value) {
    Value_InitString(value, Launch_GetFolder().c_str());
    return true;
}

}  // namespace

bool Temp_CreateFolder() {
    if (g_TempFolders.tempMade) return true;
    std::string name = FolderName();
    if (name.empty()) name = kDefaultTempName;
    std::string pattern = SystemTempFolder() + "/" + name + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Console_Printf("Unable to create temporary directory %s (%u)\n", pattern.c_str(), unsigned(errno));
        return false;
    }
    g_TempFolders.temp = pattern + "/";
    g_TempFolders.tempMade = true;
    Grant(g_TempFolders.temp);
    return true;
}

const char* Temp_GetFolder() { return g_TempFolders.tempMade ? g_TempFolders.temp.c_str() : nullptr; }

void Temp_DeleteFolder() {
    if (!g_TempFolders.tempMade) return;
    Dir_DeleteTree(g_TempFolders.temp.c_str());
    g_TempFolders.tempMade = false;
}

const char* Cache_GetFolder() {
    if (g_TempFolders.cacheMade) return g_TempFolders.cache.c_str();
    std::string name = FolderName();
    if (name.empty()) return nullptr;
    std::string base;
    const char* cacheHome = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    if (cacheHome != nullptr && cacheHome[0] == '/') {
        base = cacheHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.cache";
    } else {
        return nullptr;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = base + "/" + name;
    if (!Dir_CreateRecursive(folder.c_str())) {
        Console_Printf("Unable to create cache directory %s (%u)\n", folder.c_str(), unsigned(errno));
        return nullptr;
    }
    g_TempFolders.cache = folder + "/";
    g_TempFolders.cacheMade = true;
    Grant(g_TempFolders.cache);
    return g_TempFolders.cache.c_str();
}

void Cache_Forget() {
    g_TempFolders.cacheMade = false;
    g_TempFolders.cache.clear();
}

char* Dir_GetCurrentUtf8() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) buffer[0] = '\0';
    size_t length = strlen(buffer);
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    memcpy(copy, buffer, length + 1);
    return copy;
}

void TempFolder_RegisterVariables() {
    BuiltinVar_Provide("temp_directory", GetTempDirectory, nullptr);
    BuiltinVar_Provide("cache_directory", GetCacheDirectory, nullptr);
    BuiltinVar_Provide("working_directory", GetWorkingDirectory, nullptr);
}
