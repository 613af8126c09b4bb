// Value serialisation, the saved-globals block and the global-variable flags.
//
// Reading is done in two passes over the same bytes: a check that walks every
// value without making anything, then the read that builds strings and arrays
// and cannot fail. A block that does not pass the check leaves no trace: no
// value written, no string or array made.
//
// Invariants:
// - g_globalFlags holds exactly g_globalFlagCount bytes (null when 0).
// - Every value this file builds from bytes holds a kind of the value table;
//   object and accessor kinds, whose objects cannot be saved, come back as
//   undefined, so no value with a null object payload ever reaches the runtime.
#include "runner/code/Code_Save.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"

namespace {

const char kFormatChanged[] = "Save game format has changed";
const char kUnknownVariable[] = "<unknown variable>";

// Smallest serialised value: a kind word alone.
constexpr size_t kSmallestValueBytes = 4;
// Smallest map entry: an id and a kind word.
constexpr size_t kSmallestMapEntryBytes = 8;
constexpr size_t kFlagBytes = 4;

uint8_t* g_globalFlags = nullptr;
int32_t g_globalFlagCount = 0;

// ---- value kinds ----

bool IsKnownKind(int64_t kind) {
    return (kind >= VALUE_REAL && kind <= VALUE_REF) || kind == VALUE_UNSET;
}

// Object-like kinds: what they refer to cannot be saved.
bool IsUnrestorable(uint32_t kind) { return kind == VALUE_OBJECT || kind == VALUE_ACCESSOR; }

// Writes a number of an integer or real buffer type.
void WriteNumber(ValueBuffer* buffer, int32_t type, double number) {
    RValue v;
    Value_InitReal(&v, number);
    v.flags = 0;
    buffer->Write(type, &v);
}

void WriteU64(ValueBuffer* buffer, uint64_t bits) {
    RValue v;
    Value_InitInt64(&v, static_cast<int64_t>(bits));
    v.flags = 0;
    buffer->Write(kBufferU64, &v);
}

bool ReadInt32(ValueBuffer* buffer, int32_t* out) {
    RValue v;
    Value_InitUndefined(&v);
    v.flags = 0;
    if (!buffer->Read(kBufferS32, &v)) return false;
    *out = static_cast<int32_t>(v.real);
    return true;
}

size_t Remaining(const ValueBuffer* buffer) { return buffer->Size() - buffer->Tell(); }

// ---- writing ----

bool WriteValue(const RValue* value, ValueBuffer* buffer, int32_t depth) {
    uint32_t kind = Value_Kind(value);
    WriteNumber(buffer, kBufferU32, static_cast<double>(value->kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: WriteNumber(buffer, kBufferF64, value->real); break;
    case VALUE_STRING: buffer->WriteString(Value_GetText(value)); break;
    case VALUE_ARRAY: {
        const ArrayData* array = value->arr;
        if (array == nullptr) {
            // The reader always takes a length after an array's kind: without
            // one, every value after this one would be read out of step.
            WriteNumber(buffer, kBufferS32, 0);
            break;
        }
        if (depth >= kSaveMaxArrayDepth) {
            Error_ReportRuntime("Unable to save an array nested deeper than %d (an array that holds itself?)",
                                kSaveMaxArrayDepth);
            return false;
        }
        WriteNumber(buffer, kBufferS32, array->length);
        for (int32_t i = 0; i < array->length; ++i) {
            if (!WriteValue(&array->elements[i], buffer, depth + 1)) return false;
        }
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: WriteU64(buffer, value->bits); break;
    case VALUE_INT32: WriteNumber(buffer, kBufferS32, static_cast<int32_t>(value->bits & 0xFFFFFFFFu)); break;
    default: break;
    }
    return true;
}

// ---- checking ----

// What a check found wrong, for the report.
struct CheckFailure {
    char text[160];
};

bool Fail(CheckFailure* failure, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Fail(CheckFailure* failure, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(failure->text, sizeof failure->text, format, args);
    va_end(args);
    return false;
}

// Walks one serialised value without making anything.
bool CheckValue(ValueBuffer* buffer, int32_t depth, CheckFailure* failure) {
    int32_t kind;
    if (!ReadInt32(buffer, &kind)) return Fail(failure, "the data ends inside a value");
    if (!IsKnownKind(kind)) return Fail(failure, "unknown value kind %d", kind);
    RValue scratch;
    Value_InitUndefined(&scratch);
    scratch.flags = 0;
    switch (static_cast<uint32_t>(kind)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (!buffer->Read(kBufferF64, &scratch)) return Fail(failure, "the data ends inside a number");
        break;
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        if (text == nullptr) return Fail(failure, "a string runs past the end of the data");
        Memory_Free(text, 0);
        break;
    }
    case VALUE_ARRAY: {
        if (depth >= kSaveMaxArrayDepth) return Fail(failure, "arrays nested deeper than %d", kSaveMaxArrayDepth);
        int32_t length;
        if (!ReadInt32(buffer, &length)) return Fail(failure, "the data ends inside an array");
        if (length < 0 || length > kArrayMaxLength ||
            static_cast<size_t>(length) > Remaining(buffer) / kSmallestValueBytes) {
            return Fail(failure, "array length %d does not fit the data", length);
        }
        for (int32_t i = 0; i < length; ++i) {
            if (!CheckValue(buffer, depth + 1, failure)) return false;
        }
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        if (!buffer->Read(kBufferU64, &scratch)) return Fail(failure, "the data ends inside a number");
        break;
    case VALUE_INT32:
        if (!buffer->Read(kBufferS32, &scratch)) return Fail(failure, "the data ends inside a number");
        break;
    default: break;
    }
    return true;
}

// ---- reading (after a successful check) ----

// Builds one checked value into value (initialised). *unrestorable is set
// when the value was an object or accessor, which reads back as undefined.
void ReadCheckedValue(RValue* value, ValueBuffer* buffer, bool* unrestorable) {
    int32_t kind = 0;
    ReadInt32(buffer, &kind);
    Value_Free(value);
    value->bits = 0;
    value->kind = static_cast<uint32_t>(kind);
    if (unrestorable != nullptr) *unrestorable = IsUnrestorable(value->kind);
    RValue number;
    Value_InitUndefined(&number);
    number.flags = 0;
    switch (value->kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        buffer->Read(kBufferF64, &number);
        value->real = number.real;
        break;
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        value->kind = VALUE_UNDEFINED;
        Value_AssignString(value, text);
        Memory_Free(text, 0);
        break;
    }
    case VALUE_ARRAY: {
        int32_t length = 0;
        ReadInt32(buffer, &length);
        ArrayData* array = Array_Create();
        if (length > 0) {
            array->elements =
                static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * static_cast<size_t>(length), __FILE__, __LINE__, true));
            array->length = length;
        }
        value->arr = array;
        for (int32_t i = 0; i < length; ++i) {
            RValue* element = &array->elements[i];
            ReadCheckedValue(element, buffer, nullptr);
            if (Value_Kind(element) == VALUE_ARRAY) GC_WriteBarrier(array->holder, element->arr->holder);
        }
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        buffer->Read(kBufferU64, &number);
        value->bits = static_cast<uint64_t>(number.i64);
        break;
    case VALUE_INT32:
        buffer->Read(kBufferS32, &number);
        value->i64 = static_cast<int32_t>(number.real);
        break;
    default:
        if (IsUnrestorable(value->kind)) value->kind = VALUE_UNDEFINED;
        break;
    }
}

// ---- saved globals ----

bool IsVariableId(int32_t id) {
    if (id >= 0 && id < kBuiltinVarIdLimit) return true;
    return id >= kFirstScriptVariableId && strcmp(Variable_GetName(id), kUnknownVariable) != 0;
}

// An unset global bearing a built-in routine's name reads as a method value
// for that routine.
bool ReadsAsBuiltinMethod(int32_t id, const RValue* value) {
    if (Value_Kind(value) != VALUE_UNSET) return false;
    int32_t function = -1;
    return Function_FindIdByName(Variable_GetName(id), &function) && function >= 0 && function < Builtin_Count();
}

int32_t DenseCount(const ZBObjectBase* global) {
    return global != nullptr && global->slots != nullptr ? static_cast<int32_t>(global->slotCount) : 0;
}

int32_t MapCount(const ZBObjectBase* global) {
    return global != nullptr && global->varMap != nullptr ? global->varMap->count : 0;
}

void ReportCorrupt(const char* where, const CheckFailure& failure) {
    Error_ReportRuntime("Save game is corrupt: %s: %s", where, failure.text);
}

// Checks a whole block from the buffer's position and gives its map count.
// False after a report.
bool CheckBlock(ValueBuffer* buffer, ZBObjectBase* global, int32_t* mapCount) {
    CheckFailure failure;
    char where[64];
    int32_t n;
    if (!ReadInt32(buffer, &n)) {
        Error_ReportRuntime("Save game is corrupt: the saved globals end before their slot count");
        return false;
    }
    if (n != DenseCount(global)) {
        Error_ReportRuntime(kFormatChanged);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!CheckValue(buffer, 0, &failure)) {
            snprintf(where, sizeof where, "global slot %d", i);
            ReportCorrupt(where, failure);
            return false;
        }
    }
    int32_t m;
    if (!ReadInt32(buffer, &m)) {
        Error_ReportRuntime("Save game is corrupt: the saved globals end before their flag count");
        return false;
    }
    if (m < 0 || static_cast<size_t>(m) > Remaining(buffer) / kFlagBytes) {
        Error_ReportRuntime("Save game is corrupt: %d global flags do not fit the data", m);
        return false;
    }
    buffer->Seek(buffer->Tell() + static_cast<size_t>(m) * kFlagBytes);
    int32_t k;
    if (!ReadInt32(buffer, &k)) {
        Error_ReportRuntime("Save game is corrupt: the saved globals end before their variable count");
        return false;
    }
    if (k < 0 || static_cast<size_t>(k) > Remaining(buffer) / kSmallestMapEntryBytes) {
        Error_ReportRuntime("Save game is corrupt: %d global variables do not fit the data", k);
        return false;
    }
    *mapCount = k;
    if (k > 0 && global == nullptr) {
        Error_ReportRuntime("Unable to load saved globals: the game has no global object");
        return false;
    }
    for (int32_t i = 0; i < k; ++i) {
        int32_t id;
        if (!ReadInt32(buffer, &id)) {
            Error_ReportRuntime("Save game is corrupt: the data ends inside global variable %d", i);
            return false;
        }
        if (!IsVariableId(id)) {
            Error_ReportRuntime("Save game is corrupt: global variable %d has id %d, which names no variable of this game",
                                i, id);
            return false;
        }
        if (!CheckValue(buffer, 0, &failure)) {
            snprintf(where, sizeof where, "global variable %s", Variable_GetName(id));
            ReportCorrupt(where, failure);
            return false;
        }
    }
    return true;
}

// Applies a checked block from the buffer's position.
void ApplyBlock(ValueBuffer* buffer, ZBObjectBase* global) {
    int32_t n = 0;
    ReadInt32(buffer, &n);
    RValue loaded;
    Value_InitUndefined(&loaded);
    loaded.flags = 0;
    for (int32_t i = 0; i < n; ++i) {
        bool unrestorable = false;
        ReadCheckedValue(&loaded, buffer, &unrestorable);
        // A struct or method cannot be saved: the global keeps what it holds.
        if (unrestorable) continue;
        RValue* slot = &global->slots[i];
        uint32_t flags = slot->flags;
        Value_Free(slot);
        *slot = loaded;
        slot->flags = flags;
        if (Value_Kind(slot) == VALUE_ARRAY) GC_WriteBarrier(global, slot->arr->holder);
        Value_InitUndefined(&loaded);
    }

    int32_t m = 0;
    ReadInt32(buffer, &m);
    if (m == 0) {
        Memory_Free(g_globalFlags, 0);
        g_globalFlags = nullptr;
    } else {
        g_globalFlags = static_cast<uint8_t*>(Memory_Realloc(g_globalFlags, static_cast<size_t>(m), __FILE__, __LINE__));
    }
    g_globalFlagCount = m;
    for (int32_t i = 0; i < m; ++i) {
        RValue flag;
        Value_InitUndefined(&flag);
        flag.flags = 0;
        buffer->Read(kBufferS32, &flag);
        g_globalFlags[i] = Arg_GetBool(&flag, 0) ? 1 : 0;
    }

    int32_t k = 0;
    ReadInt32(buffer, &k);
    if (k == 0) return;
    RootHold hold(global);
    for (int32_t i = 0; i < k; ++i) {
        int32_t id = 0;
        ReadInt32(buffer, &id);
        bool unrestorable = false;
        ReadCheckedValue(&loaded, buffer, &unrestorable);
        if (unrestorable) continue;
        // Members the runtime defines on the global object (the container
        // that keeps every managed object alive among them) are not the
        // game's: a block naming one leaves it as it is.
        const RValue* existing = global->FindVarById(id);
        if (existing != nullptr && existing->flags == kPropertyBuiltin) {
            Value_Free(&loaded);
            Value_InitUndefined(&loaded);
            continue;
        }
        RValue* cell = global->GetOrCreateVarSlot(id);
        bool wasUnset = Value_Kind(cell) == VALUE_UNSET;
        uint32_t flags = cell->flags;
        Value_SetArrayElement(cell, &loaded, global, static_cast<int32_t>(kIndexWholeValue));
        cell->flags = wasUnset ? kPropertyPut : flags;
        Value_Free(&loaded);
        Value_InitUndefined(&loaded);
    }
}

}  // namespace

// ---- values ----

bool Value_WriteToBuffer(const RValue* value, ValueBuffer* buffer) { return WriteValue(value, buffer, 0); }

bool Value_ReadFromBuffer(RValue* value, ValueBuffer* buffer) {
    size_t start = buffer->Tell();
    CheckFailure failure;
    if (!CheckValue(buffer, 0, &failure)) {
        buffer->Seek(start);
        Value_Free(value);
        Value_InitUndefined(value);
        return false;
    }
    buffer->Seek(start);
    ReadCheckedValue(value, buffer, nullptr);
    return true;
}

// ---- saved globals ----

bool GlobalVars_Save(ValueBuffer* buffer) {
    ZBObjectBase* global = g_GlobalObject;
    int32_t n = DenseCount(global);
    WriteNumber(buffer, kBufferS32, n);
    for (int32_t i = 0; i < n; ++i) {
        if (!Value_WriteToBuffer(&global->slots[i], buffer)) return false;
    }
    WriteNumber(buffer, kBufferS32, g_globalFlagCount);
    for (int32_t i = 0; i < g_globalFlagCount; ++i) WriteNumber(buffer, kBufferS32, g_globalFlags[i]);
    WriteNumber(buffer, kBufferS32, MapCount(global));
    if (MapCount(global) == 0) return true;
    VarHashMap* map = global->varMap;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (!map->IsUsed(i)) continue;
        int32_t id = map->entries[i].key;
        const RValue* value = map->entries[i].value;
        WriteNumber(buffer, kBufferS32, id);
        if (ReadsAsBuiltinMethod(id, value)) {
            // A method value serialises as its kind alone.
            WriteNumber(buffer, kBufferU32, VALUE_OBJECT);
            continue;
        }
        if (!Value_WriteToBuffer(value, buffer)) return false;
    }
    return true;
}

bool GlobalVars_Load(ValueBuffer* buffer) {
    ZBObjectBase* global = g_GlobalObject;
    size_t start = buffer->Tell();
    int32_t savedMapCount = 0;
    if (!CheckBlock(buffer, global, &savedMapCount)) {
        buffer->Seek(start);
        return false;
    }
    buffer->Seek(start);
    int32_t mapCountBefore = MapCount(global);
    ApplyBlock(buffer, global);
    // Reported last: a report may unwind, and by then the block is applied whole.
    if (savedMapCount != mapCountBefore) Error_ReportRuntime(kFormatChanged);
    return true;
}

bool GlobalVars_Check(ValueBuffer* buffer) {
    const size_t start = buffer->Tell();
    int32_t savedMapCount = 0;
    if (CheckBlock(buffer, g_GlobalObject, &savedMapCount)) return true;
    buffer->Seek(start);
    return false;
}

// ---- global-variable flags ----

void GlobalFlags_Init() {
    g_globalFlags = static_cast<uint8_t*>(Memory_Realloc(g_globalFlags, kGlobalFlagsStartCount, __FILE__, __LINE__));
    memset(g_globalFlags, 0, kGlobalFlagsStartCount);
    g_globalFlagCount = kGlobalFlagsStartCount;
}

uint8_t GlobalFlags_Get(int32_t id) {
    int64_t index = static_cast<int64_t>(id) - kFirstScriptVariableId;
    if (index < 0 || index >= g_globalFlagCount) return 0;
    return g_globalFlags[index];
}

void Variables_Reset() {
    BuiltinVar_ClearTable();
    Memory_Free(g_globalFlags, 0);
    g_globalFlags = nullptr;
    g_globalFlagCount = 0;
}

void SaveField_Put(ValueBuffer* b, int32_t type, double v) {
    RValue value;
    Value_InitReal(&value, v);
    b->Write(type, &value);
}

double SaveFieldReader::Next(int32_t type) {
    RValue v;
    Value_InitReal(&v, 0);
    if (ok && !b->Read(type, &v)) ok = false;
    return ok ? v.real : 0;
}

char* SaveFieldReader::Text() {
    if (!ok) return nullptr;
    char* text = b->ReadString();
    if (text == nullptr) ok = false;
    return text;
}
