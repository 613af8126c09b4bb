// The compiled-code table, code entries and the code table.
//
// Invariants:
// - compiled-code rows live in fixed chunks that never move: a row's address
//   and index stay valid for the whole run, whatever registers after it;
// - every live CCode is on the list of all entries exactly once
//   (g_codeListCount counts them); the code table holds entries or nulls and
//   only grows until Code_FreeTable.
#include "runner/code/Code_Code.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/VM_Exec.h"

// ---- the compiled-code table ----
//
// Filled by static registrars before main, so it uses only constant-initialised
// state and the C heap: nothing here may depend on another file's dynamic
// initialisation having run.

namespace {

// Rows per chunk; a game has some thousands of compiled routines.
constexpr int32_t kCompiledChunkRows = 512;

CompiledCodeRow** g_compiledChunks = nullptr;  // each chunk holds kCompiledChunkRows rows
int32_t g_compiledChunkCount = 0;
int32_t g_compiledCount = 0;

CompiledCodeRow* CompiledRowAt(int32_t i) {
    return &g_compiledChunks[i / kCompiledChunkRows][i % kCompiledChunkRows];
}

// The index of a row of the table, from its address (rows never move), or -1
// for an address that is no row.
int32_t RowIndexOf(const CompiledCodeRow* row) {
    for (int32_t c = 0; c < g_compiledChunkCount; ++c) {
        const CompiledCodeRow* first = g_compiledChunks[c];
        if (row >= first && row < first + kCompiledChunkRows) {
            const int32_t index = c * kCompiledChunkRows + static_cast<int32_t>(row - first);
            return index < g_compiledCount ? index : -1;
        }
    }
    return -1;
}

// The name index: open addressing over a power-of-two table of row index + 1
// (0 marks an empty slot), kept at most half full so that a look-up probes a
// slot or two. A game registers thousands of routines and start-up looks up
// each of them several times, which a scan of the rows made quadratic.
uint32_t* g_nameSlots = nullptr;
uint32_t g_nameSlotCount = 0;  // a power of two, or 0 before the first row

uint32_t NameHash(const char* name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
        h = (h ^ *c) * 16777619u;
    }
    return h;
}

void PlaceInIndex(uint32_t* slots, uint32_t slotCount, int32_t row) {
    uint32_t mask = slotCount - 1;
    uint32_t slot = NameHash(CompiledRowAt(row)->name) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<uint32_t>(row) + 1;
}

// Makes room in the index for one more row; false when memory runs out.
bool GrowIndexFor(int32_t rows) {
    if (static_cast<uint32_t>(rows) * 2 < g_nameSlotCount) return true;
    uint32_t count = g_nameSlotCount == 0 ? 1024 : g_nameSlotCount * 2;
    auto* slots = static_cast<uint32_t*>(calloc(count, sizeof(uint32_t)));
    if (slots == nullptr) return false;
    for (int32_t i = 0; i < g_compiledCount; ++i) PlaceInIndex(slots, count, i);
    free(g_nameSlots);
    g_nameSlots = slots;
    g_nameSlotCount = count;
    return true;
}

}  // namespace

int32_t CompiledCode_FindIndex(const char* name) {
    if (name == nullptr || g_nameSlotCount == 0) return -1;
    uint32_t mask = g_nameSlotCount - 1;
    for (uint32_t slot = NameHash(name) & mask; g_nameSlots[slot] != 0; slot = (slot + 1) & mask) {
        int32_t row = static_cast<int32_t>(g_nameSlots[slot]) - 1;
        if (strcmp(CompiledRowAt(row)->name, name) == 0) return row;
    }
    return -1;
}

void CompiledCode_Register(const char* name, void* routine, int32_t style, const uint32_t* runs) {
    if (name == nullptr || name[0] == '\0' || routine == nullptr) {
        Console_Printf("CompiledCode_Register: a routine without name or address is not entered\n");
        return;
    }
    if (CompiledCode_FindIndex(name) >= 0) {
        Console_Printf("CompiledCode_Register: %s is registered twice; the first routine stays\n", name);
        return;
    }
    if (!GrowIndexFor(g_compiledCount + 1)) {
        Console_Printf("CompiledCode_Register: no memory for %s\n", name);
        return;
    }
    if (g_compiledCount == g_compiledChunkCount * kCompiledChunkRows) {
        void* chunks = realloc(g_compiledChunks, sizeof(CompiledCodeRow*) * static_cast<size_t>(g_compiledChunkCount + 1));
        void* rows = chunks != nullptr ? calloc(kCompiledChunkRows, sizeof(CompiledCodeRow)) : nullptr;
        if (chunks != nullptr) g_compiledChunks = static_cast<CompiledCodeRow**>(chunks);
        if (rows == nullptr) {
            Console_Printf("CompiledCode_Register: no memory for %s\n", name);
            return;
        }
        g_compiledChunks[g_compiledChunkCount++] = static_cast<CompiledCodeRow*>(rows);
    }
    int32_t index = g_compiledCount++;
    CompiledCodeRow* row = CompiledRowAt(index);
    row->name = name;
    row->routine = routine;
    row->style = style;
    row->runs = runs;
    PlaceInIndex(g_nameSlots, g_nameSlotCount, index);
}

const CompiledCodeRow* CompiledCode_Find(const char* name) {
    int32_t i = CompiledCode_FindIndex(name);
    return i >= 0 ? CompiledRowAt(i) : nullptr;
}

int32_t CompiledCode_Count() { return g_compiledCount; }

const CompiledCodeRow* CompiledCode_Row(int32_t i) {
    if (i < 0 || i >= g_compiledCount) return nullptr;
    return CompiledRowAt(i);
}

namespace {

// Appends the name of each counted routine that ran in this process to
// "<pid>.runs" in the folder KW_ROUTINE_RUNS names (a process id the system
// gives again later adds to the same file, losing nothing).
void WriteRoutineRuns() {
    const char* folder = getenv(kRoutineRunsVariable);
    if (folder == nullptr || folder[0] == '\0') return;
    if (mkdir(folder, 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "%s: cannot make %s: %s\n", kRoutineRunsVariable, folder, strerror(errno));
        return;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/%ld.runs", folder, static_cast<long>(getpid()));
    FILE* file = fopen(path, "a");
    if (file == nullptr) {
        fprintf(stderr, "%s: cannot write %s: %s\n", kRoutineRunsVariable, path, strerror(errno));
        return;
    }
    for (int32_t i = 0; i < g_compiledCount; ++i) {
        const CompiledCodeRow* row = CompiledRowAt(i);
        if (row->runs != nullptr && *row->runs != 0) fprintf(file, "%s\n", row->name);
    }
    fclose(file);
}

// Writes the record as the process exits: after main and after the game's
// own static objects, whose counts and names stay readable to the end.
struct RoutineRunsAtExit {
    ~RoutineRunsAtExit() { WriteRoutineRuns(); }
};
RoutineRunsAtExit g_routineRunsAtExit;

}  // namespace

// ---- code entries ----

namespace {

CodeMode g_codeMode = CODE_MODE_NONE;

CCode* g_codeListHead = nullptr;
int32_t g_codeListCount = 0;

CCode** g_codeTable = nullptr;
int32_t g_codeCount = 0;
int32_t g_codeCapacity = 0;

// Capacity of the table when it first grows without a package telling how
// many entries to expect.
constexpr int32_t kCodeFirstCapacity = 64;

bool HasScriptPrefix(const char* name) {
    return strncmp(name, "kwl_Script", 10) == 0 || strncmp(name, "kwl_GlobalScript", 16) == 0;
}

}  // namespace

bool g_CodeExecEnabled = true;

void Code_SetMode(CodeMode mode) { g_codeMode = mode; }
CodeMode Code_GetMode() { return g_codeMode; }

VMBuffer::~VMBuffer() {
    VMBuffer_Release(this);
    if (ownsCode) Memory_Free(code, 0);
    code = nullptr;
}

CCode::CCode(int32_t indexWord, int32_t creationKind) {
    Value_InitUnset(&constantValue);
    constantValue.flags = 0;
    index = static_cast<int32_t>(static_cast<uint32_t>(indexWord) & ~kCodeIndexTopBit);
    codeFlags = static_cast<int32_t>(static_cast<uint32_t>(indexWord) & kCodeIndexTopBit);
    if (g_codeMode == CODE_MODE_COMPILED) {
        compiledRow = CompiledCode_Row(index);
        if (compiledRow != nullptr) {
            name = compiledRow->name;
            scriptFlag = HasScriptPrefix(name) ? 1 : 0;
        }
    }
    // Bytecode entries get their name, code and counts from the package reader.
    kind = static_cast<uint8_t>(creationKind + 1);
    next = g_codeListHead;
    g_codeListHead = this;
    ++g_codeListCount;
}

CCode::~CCode() {
    if (notListed == 0) {
        for (CCode** link = &g_codeListHead; *link != nullptr; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                --g_codeListCount;
                break;
            }
        }
    }
    delete bytecode;
    delete lineTable;
    bytecode = lineTable = nullptr;
    Value_Free(&constantValue);
    Value_InitUnset(&constantValue);
}

CCode* Code_ListHead() { return g_codeListHead; }
int32_t Code_ListCount() { return g_codeListCount; }

int32_t Code_Add(int32_t indexWord, int32_t kind) {
    if (g_codeCapacity < g_codeCount + 1) {
        int32_t capacity = (g_codeCapacity * 3 + 1) / 2;
        if (capacity < g_codeCount + 1) capacity = g_codeCount + kCodeFirstCapacity;
        void* grown = Memory_Realloc(g_codeTable, sizeof(CCode*) * static_cast<size_t>(capacity), __FILE__, __LINE__);
        // A table that cannot grow answers -1, not 0: 0 is the index of the
        // first entry, and a caller given it would take that entry for the
        // one it asked to add.
        if (grown == nullptr) return -1;
        g_codeTable = static_cast<CCode**>(grown);
        g_codeCapacity = capacity;
    }
    CCode* entry = nullptr;
    if ((g_codeMode == CODE_MODE_COMPILED || g_codeMode == CODE_MODE_BYTECODE) && indexWord != -1) {
        entry = new CCode(indexWord, kind);
    }
    g_codeTable[g_codeCount] = entry;
    return g_codeCount++;
}

namespace {

// A compiled entry bound to row, whose code index is codeIndex (the slot's
// own index when -1). The rows are in registration order, which need not be
// the package's: the entry is made with the row and then given the code
// index, which is what every reader of CCode::index (the profiler's names,
// the script of a code index, room creation codes, the debugger) asks for.
int32_t AddCompiledRow(int32_t row, int32_t flags, int32_t codeIndex) {
    ScopedAssign compiled(g_codeMode, CODE_MODE_COMPILED);
    int32_t slot = Code_Add(row | flags, kCodeKindCompiled - 1);
    if (slot >= 0 && g_codeTable[slot] != nullptr) g_codeTable[slot]->index = codeIndex >= 0 ? codeIndex : slot;
    return slot;
}

}  // namespace

int32_t Code_AddCompiled(const char* routineName) {
    int32_t row = CompiledCode_FindIndex(routineName);
    if (row < 0) return -1;
    return AddCompiledRow(row, 0, -1);
}

namespace {

// Binds entry to bytecode it does not own.
void BindBytecode(CCode* entry, const char* name, uint8_t* code, int32_t size, int32_t localsCount,
                  int32_t argumentWord, int32_t offsetWord) {
    auto* buffer = new VMBuffer();
    buffer->size = size;
    buffer->code = code;
    buffer->localsCount = localsCount;
    buffer->argumentWord = argumentWord;
    buffer->startOffset = offsetWord;
    entry->bytecode = buffer;
    entry->name = name;
    entry->localsCount = localsCount;
    entry->argumentCount = argumentWord & 0x1FFF;
    entry->scriptFlag = offsetWord;
    entry->codeFlags |= (argumentWord >> 13) & 7;
}

DebugRecordSource g_debugRecords = nullptr;

// Source texts of debug records, kept until the table is freed: entries made
// for the same code share them.
std::vector<char*> g_debugTexts;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool DebugRecord_Read(const uint8_t* record, size_t bytes, DebugRecordView* out) {
    *out = DebugRecordView{nullptr, 0, nullptr, 0};
    if (record == nullptr || bytes < 4) return false;
    uint32_t words = ReadU32(record);
    size_t rest = bytes - 4;
    if (words > rest / 4 || words > 0x7FFFFFFFu / 4) return false;
    out->lines = words >= 2 ? record + 4 : nullptr;
    out->lineBytes = static_cast<int32_t>((words & ~1u) * 4);
    size_t at = 4 + size_t(words) * 4;
    if (bytes - at >= 4) {
        uint32_t length = ReadU32(record + at);
        if (length <= bytes - at - 4 && length <= 0x7FFFFFFFu) {
            out->text = reinterpret_cast<const char*>(record + at + 4);
            out->textBytes = static_cast<int32_t>(length);
        }
    }
    return true;
}

void Code_SetDebugRecordSource(DebugRecordSource source) { g_debugRecords = source; }

void CCode_AttachDebugRecord(CCode* entry, const uint8_t* record, size_t bytes) {
    DebugRecordView view;
    if (entry == nullptr || !DebugRecord_Read(record, bytes, &view)) return;
    if (view.lineBytes > 0) {
        auto* table = new VMBuffer();
        table->code = static_cast<uint8_t*>(Memory_Alloc(static_cast<size_t>(view.lineBytes), __FILE__, __LINE__, false));
        memcpy(table->code, view.lines, static_cast<size_t>(view.lineBytes));
        table->size = view.lineBytes;
        table->ownsCode = true;
        delete entry->lineTable;
        entry->lineTable = table;
    }
    if (view.text != nullptr) {
        // A text with a zero byte inside ends there, as every reader of it
        // stops at the first.
        auto* text = static_cast<char*>(Memory_Alloc(static_cast<size_t>(view.textBytes) + 1, __FILE__, __LINE__, false));
        memcpy(text, view.text, static_cast<size_t>(view.textBytes));
        text[view.textBytes] = '\0';
        g_debugTexts.push_back(text);
        entry->text = entry->source = text;
    }
}

int32_t Code_AddBytecode(const char* name, uint8_t* code, int32_t size, int32_t localsCount, int32_t argumentWord,
                         int32_t offsetWord) {
    ScopedAssign bytecode(g_codeMode, CODE_MODE_BYTECODE);
    int32_t index = Code_Add(g_codeCount, kCodeKindBytecode - 1);
    if (index < 0) return -1;
    BindBytecode(g_codeTable[index], name, code, size, localsCount, argumentWord, offsetWord);
    if (g_debugRecords != nullptr) {
        size_t bytes = 0;
        const uint8_t* record = g_debugRecords(index, &bytes);
        if (record != nullptr) CCode_AttachDebugRecord(g_codeTable[index], record, bytes);
    }
    return index;
}

int32_t Code_AddWithoutCode(const char* name) {
    ScopedAssign bytecode(g_codeMode, CODE_MODE_BYTECODE);
    int32_t index = Code_Add(g_codeCount, kCodeKindBytecode - 1);
    if (index >= 0 && g_codeTable[index] != nullptr) g_codeTable[index]->name = name;
    return index;
}

int32_t Code_AddSameAs(int32_t codeIndex) {
    const CCode* bound = Code_GetByIndex(codeIndex);
    if (bound == nullptr) return Code_Add(-1, 0);
    if (bound->compiledRow != nullptr) {
        // The bound entry's own row: its index from its address, not from a
        // search of its name (a room's code entries are made this way, for
        // every room of a package).
        return AddCompiledRow(RowIndexOf(bound->compiledRow), bound->codeFlags, bound->index);
    }
    if (bound->bytecode == nullptr) return Code_Add(-1, 0);
    ScopedAssign bytecode(g_codeMode, CODE_MODE_BYTECODE);
    int32_t index = Code_Add(bound->index | (bound->codeFlags & static_cast<int32_t>(kCodeIndexTopBit)),
                             kCodeKindBytecode - 1);
    if (index < 0) return -1;
    const VMBuffer* b = bound->bytecode;
    BindBytecode(g_codeTable[index], bound->name, b->code, b->size, b->localsCount, b->argumentWord,
                 bound->scriptFlag);
    g_codeTable[index]->source = g_codeTable[index]->text = bound->text;
    if (const VMBuffer* lines = bound->lineTable) {
        auto* table = new VMBuffer();
        table->code = static_cast<uint8_t*>(Memory_Alloc(static_cast<size_t>(lines->size), __FILE__, __LINE__, false));
        memcpy(table->code, lines->code, static_cast<size_t>(lines->size));
        table->size = lines->size;
        table->ownsCode = true;
        g_codeTable[index]->lineTable = table;
    }
    return index;
}

CCode* Code_GetByIndex(int32_t index) {
    if (index < 0 || index >= g_codeCount) return nullptr;
    return g_codeTable[index];
}

int32_t Code_Count() { return g_codeCount; }

void Code_FreeTable() {
    // Newest first: each entry is then at the head of the list of all entries.
    for (int32_t i = g_codeCount - 1; i >= 0; --i) delete g_codeTable[i];
    Memory_Free(g_codeTable, 0);
    g_codeTable = nullptr;
    for (char* text : g_debugTexts) Memory_Free(text, 0);
    g_debugTexts.clear();
    // The line tables are kept by the address of their text: a next game's
    // text may be given the same block.
    Source_ForgetTables();
    g_codeCount = 0;
    g_codeCapacity = 0;
}

// ---- profiling ----

namespace {
CodeProfiler g_profiler{};
}  // namespace

void Code_SetProfiler(const CodeProfiler* profiler) { g_profiler = profiler != nullptr ? *profiler : CodeProfiler{}; }

bool Code_ProfilingOn() { return g_profiler.on != nullptr && *g_profiler.on; }

void Code_PauseProfiling() {
    if (g_profiler.pause != nullptr) g_profiler.pause();
}

CodeProfileSection::CodeProfileSection(uint32_t kind, uint32_t id) : m_open(Code_ProfilingOn() && g_profiler.begin != nullptr) {
    if (m_open) g_profiler.begin(kind, id);
}

CodeProfileSection::~CodeProfileSection() {
    if (m_open && g_profiler.end != nullptr) g_profiler.end();
}

// ---- running an entry ----

bool CCode_Execute(ZBObjectBase* self, ZBObjectBase* other, CCode* entry, RValue* result, int argc) {
    (void)argc;  // compiled rows run without arguments; bytecode takes the interpreter's own
    if (!g_CodeExecEnabled) return true;
    g_ErrorPending = false;
    if (entry == nullptr) return true;
    switch (entry->kind) {
        case kCodeKindCompiled:
        case kCodeKindBytecode: {
            if (entry->compiledRow != nullptr) {
                const CompiledCodeRow* row = entry->compiledRow;
                if (row->style == kRoutineStyleScript) {
                    RValue scratch;
                    RValue* target = result;
                    if (target == nullptr) {
                        Value_InitUndefined(&scratch);
                        scratch.flags = 0;
                        target = &scratch;
                    }
                    reinterpret_cast<KwlRoutine>(row->routine)(self, other, target, 0, nullptr);
                    if (target == &scratch) Value_Free(&scratch);
                } else {
                    reinterpret_cast<KwlEventRoutine>(row->routine)(self, other);
                }
            } else if (entry->bytecode != nullptr && entry->bytecode->size > 0) {
                // An entry run from inside interpreted code (an event it
                // performs, say) sees the arguments of the code running now.
                VMFrameView running{};
                const bool inFrame = VM_CurrentFrameView(&running);
                CodeProfileSection section(kCodeProfileCode, static_cast<uint32_t>(entry->index));
                VM_ExecCode(entry, self, other, result, nullptr, inFrame ? running.argc : 0,
                            inFrame ? running.args : nullptr);
            }
            break;
        }
        case kCodeKindConstant:
            if (result != nullptr) {
                Value_Free(result);
                Value_Copy(result, &entry->constantValue);
            }
            break;
        default:
            break;
    }
    return true;
}

bool CCode_RunWithArgs(ZBObjectBase* self, ZBObjectBase* other, CCode* entry, RValue* result, int argc) {
    CCode_Execute(self, other, entry, result, argc);
    return true;
}
