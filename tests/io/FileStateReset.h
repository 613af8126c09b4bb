// File-layer state put back between tests: the program computes its save-area
// folders once and keeps them until the game ends, and adds allowed paths for
// the life of the process.
#pragma once

#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"

namespace iotest {

// Forgets everything start-up handed over and every computed folder.
inline void ClearSaveArea() { g_SaveArea = SaveAreaState(); }

// Forgets the computed folders and the launch folder; what start-up handed
// over stays.
inline void ForgetSaveAreaFolders() {
    g_SaveArea.prePend.clear();
    g_SaveArea.bundle.clear();
    g_SaveArea.launch.clear();
    g_SaveArea.launchSet = false;
}

// The project name and roaming flag a game header would give.
inline void SetSaveProject(const char* name, bool roaming) {
    const std::string text = name != nullptr ? name : "";
    if (text != g_SaveArea.projectName || roaming != g_SaveArea.roaming) g_SaveArea.prePend.clear();
    g_SaveArea.projectName = text;
    g_SaveArea.roaming = roaming;
}

// Frees every entry of an allowed-path list.
inline void ClearAllowedPaths(AllowedPathEntry** list) {
    while (*list != nullptr) {
        AllowedPathEntry* next = (*list)->next;
        Memory_Free((*list)->path);
        Memory_Free(*list);
        *list = next;
    }
}

}  // namespace iotest
