// Script resources: the script table. Each script has a name, the code entry
// that runs it and its statics object (made on first use by the call runtime).
// A script's index i is reached by function id 100000 + i.
#pragma once

#include <stdint.h>

class CCode;
class ZBObjectBase;

struct CScript {
    const char* name;       // script name as game code spells it; lives for the run
    CCode* code;            // its code entry, or null for a script without code
    ZBObjectBase* statics;  // its statics object, null until first made
    int32_t codeIndexWord;  // code-table index of its entry; the top bit set (a negative word) marks a constructor
};

// Appends a script; gives its index. The name is kept, not copied.
int32_t Script_Add(const char* name, CCode* code, int32_t codeIndexWord);
// Script `index`, or null outside the table.
CScript* Script_Get(int32_t index);
// Index of the first script named `name` (exact), or -1 (also for null or "").
int32_t Script_FindIndexByName(const char* name);
// The script whose code entry's compiled routine is `compiledRoutine`, or null.
CScript* Script_GetForRoutine(void* compiledRoutine);
int32_t Script_Count();
// Empties the table (game end, tests). Code entries belong to the code table.
void Script_FreeTable();
