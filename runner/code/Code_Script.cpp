// The script table: a growable array of script records in index order.
#include "runner/code/Code_Script.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"

namespace {

// Scripts added per growth of the table.
constexpr int32_t kScriptGrowth = 64;

CScript* g_scripts = nullptr;
int32_t g_scriptCount = 0;
int32_t g_scriptCapacity = 0;

}  // namespace

int32_t Script_Add(const char* name, CCode* code, int32_t codeIndexWord) {
    if (g_scriptCount >= g_scriptCapacity) {
        int32_t capacity = g_scriptCapacity + kScriptGrowth;
        void* grown = Memory_Realloc(g_scripts, static_cast<size_t>(capacity) * sizeof(CScript), __FILE__, __LINE__);
        if (grown == nullptr) return -1;
        g_scripts = static_cast<CScript*>(grown);
        g_scriptCapacity = capacity;
    }
    CScript& script = g_scripts[g_scriptCount];
    script.name = name != nullptr ? name : "";
    script.code = code;
    script.statics = nullptr;
    script.codeIndexWord = codeIndexWord;
    return g_scriptCount++;
}

CScript* Script_Get(int32_t index) {
    if (index < 0 || index >= g_scriptCount) return nullptr;
    return &g_scripts[index];
}

int32_t Script_FindIndexByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int32_t i = 0; i < g_scriptCount; ++i) {
        if (strcmp(g_scripts[i].name, name) == 0) return i;
    }
    return -1;
}

CScript* Script_GetForRoutine(void* compiledRoutine) {
    if (compiledRoutine == nullptr) return nullptr;
    for (int32_t i = 0; i < g_scriptCount; ++i) {
        const CCode* code = g_scripts[i].code;
        if (code != nullptr && code->compiledRow != nullptr && code->compiledRow->routine == compiledRoutine) {
            return &g_scripts[i];
        }
    }
    return nullptr;
}

int32_t Script_Count() { return g_scriptCount; }

void Script_FreeTable() {
    Memory_Free(g_scripts, 0);
    g_scripts = nullptr;
    g_scriptCount = 0;
    g_scriptCapacity = 0;
}
