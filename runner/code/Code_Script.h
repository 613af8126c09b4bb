// Script resources: the game's scripts by index, id, name and routine.
//
// The data package's "SCPT" chunk lists the scripts: slot i holds a name and a
// code word (the code-table index of the script's entry, with bit 31 marking a
// constructor); a slot may be empty. Script id 100000 + i names slot i; every
// lookup that takes an id also takes the plain index. Before the game starts
// Script_Prepare binds each script to its code entry and runs the top-level
// code of the script files (the "GLOB" chunk's code indices) on the global
// object.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

class CCode;
class ZBObjectBase;
struct DataPackage_Chunk;
struct RValue;

// Prefix of every compiled script routine's name.
constexpr char kScriptRoutinePrefix[] = "kwl_Script_";
constexpr size_t kScriptRoutinePrefixLength = sizeof kScriptRoutinePrefix - 1;

class CScript {
public:
    CScript() = default;
    virtual ~CScript() = default;
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The interpreter's code object. Every script runs through its compiled
    // routine, so there is none: always null.
    CCode* GetCode() const { return nullptr; }
    // Binds the script to the code-table entry of its code index (the code
    // word without bit 31); an index that names no entry leaves it unbound.
    bool Compile();

    const char* name = nullptr;        // name as the package stores it; lives for the run; null: none
    CCode* code = nullptr;             // its code-table entry; null until bound
    ZBObjectBase* statics = nullptr;   // static struct shared by its method values; null until first made
    int32_t codeIndexWord = 0;         // bits 0-30: code index; bit 31 (a negative word): a constructor
};

// ---- the table ----

// Empties the table left by an earlier load ("Script_Init called with ...").
void Script_Init();
// Builds the table from an "SCPT" body: u32 count N, N u32 record offsets
// (0: empty slot), each record {u32 name offset (0: none), u32 code word}.
// `data`/`size` are the whole package the offsets point into. Every offset,
// record and name must lie inside the package and the offset list inside the
// body: anything else refuses the chunk (false, with a line on the debug
// console naming the fault) and leaves the table empty.
bool Script_LoadChunk(const uint8_t* body, uint32_t bodySize, const uint8_t* data, size_t size);
// The dispatcher's reader of "SCPT": Script_Init, then Script_LoadChunk.
bool Script_ReadChunk(const DataPackage_Chunk& chunk);

// The top-level code of the script files: code indices in run order.
void Script_SetGlobalCode(const uint32_t* codeIndices, uint32_t count);
// The dispatcher's reader of "GLOB": u32 count, then that many u32 code
// indices; a count that runs past the body refuses the chunk.
bool Script_ReadGlobalChunk(const DataPackage_Chunk& chunk);

// Binds every script to its code entry (start-up does this before it resolves
// the names game code uses, so scripts resolve to their routines).
void Script_Bind();
// Binds every script to its code entry and runs the global code, in order, on
// the global object; stops before the next entry once the game has asked to
// end (see Script_SetEndQuery). True.
bool Script_Prepare();
// Start-up installs the query that answers whether the game asked to end
// (room change code -100); null: never.
void Script_SetEndQuery(bool (*endRequested)());
// Frees the table and the global code (shutdown).
void Script_Free();


// ---- lookups ----

int32_t Script_Count();
// Slot index's script; null when index is outside the table or the slot is empty.
CScript* Script_Get(int32_t index);
// True when the slot of id (less 100000 from 100000 on) or index exists and is not empty.
bool Script_Exists(int32_t idOrIndex);
// The stored name less a leading "kwl_Script_"; "<undefined>" for a slot
// outside the table or empty.
const char* Script_GetName(int32_t idOrIndex);
// Index of the script whose stored name equals name exactly, searching from the
// highest index down; -1 when none (also for null or "").
int32_t Script_FindIndexByName(const char* name);
// Id of the script stored as "kwl_Script_" + name or as name itself, searching
// from the highest index down; -1 when none.
int32_t Script_FindIdByName(const char* name);
// Appends the ids 100000 .. 100000 + count - 1, empty slots included.
void Script_CollectIds(std::vector<int32_t>* ids);
// The script whose code entry holds compiledRoutine, or null.
CScript* Script_GetForRoutine(void* compiledRoutine);

// ---- running by id ----

// Runs built-in registry row id (id < 100000) or script id (100000 + index)
// on self and other with argc contiguous values (the caller keeps them; null
// values run it with no arguments). A
// built-in runs as the current built-in under a stack-trace record {its name,
// line -1}; a script's compiled routine gets an array of pointers to the
// values; a script held as bytecode runs through the interpreter. False, with
// nothing run, for an id naming neither. Script
// exceptions pass through to the caller with the runtime's state restored.
bool Script_Perform(int32_t id, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* result, RValue* args);

// An argument list {count, first value}.
struct ScriptArgList {
    int32_t count;
    RValue* values;
};
// Script_Perform with the list's values (null for a null list, which runs the
// callee with no arguments).
bool Script_PerformArgList(int32_t id, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* result,
                           const ScriptArgList* list);
