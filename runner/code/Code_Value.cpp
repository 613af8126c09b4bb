/*
 * Creates, copies, reads and releases script values, and names their kinds and reference types.
 * The Init functions overwrite blindly, while the Set and Assign functions release first, so a
 * value that holds a string or array must go through the latter or its reference is lost. Copies
 * take references through Value_CopyPayloadRef or Value_CopyRefs, and Value_FreePayload gives them
 * back, except for objects, which take no count. Arrays are counted just while g_ArrayCopyOnWrite
 * is set, so switching it between a copy and the matching release would leave the counts uneven.
 */
#include "runner/code/Code_Value.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"

namespace {

struct RefTypeRow {
    uint32_t code;
    const char* name;
};

// Lookups scan from the top and take the first match.
const RefTypeRow kRefTypes[32] = {
    {REF_INSTANCE, "instance"},
    {REF_DS_LIST, "ds_list"},
    {REF_DS_MAP, "ds_map"},
    {REF_DS_GRID, "ds_grid"},
    {REF_DS_QUEUE, "ds_queue"},
    {REF_DS_STACK, "ds_stack"},
    {REF_DS_PRIORITY, "ds_priority"},
    {REF_OBJECT, "object"},
    {REF_SPRITE, "sprite"},
    {REF_SOUND, "sound"},
    {REF_ROOM, "room"},
    {REF_PATH, "path"},
    {REF_SCRIPT, "script"},
    {REF_FONT, "font"},
    {REF_TIMELINE, "timeline"},
    {REF_SHADER, "shader"},
    {REF_SEQUENCE, "sequence"},
    {REF_ANIMCURVE, "animcurve"},
    {REF_PARTICLE_SYSTEM_RESOURCE, "particle_system_resource"},
    {REF_DBGREF, "dbgref"},
    {REF_PARTICLE_SYSTEM_INSTANCE, "particle_system_instance"},
    {REF_PARTICLE_EMITTER, "particle_emitter"},
    {REF_PARTICLE_TYPE, "particle_type"},
    {REF_BUFFER, "buffer"},
    {REF_VERTEX_BUFFER, "vertex_buffer"},
    {REF_VERTEX_FORMAT, "vertex_format"},
    {REF_SURFACE, "surface"},
    {REF_TIME_SOURCE, "time_source"},
    {REF_LAYER, "layer"},
    {REF_FLEXPANEL, "flexpanel"},
    {REF_TILEMAP, "tilemap"},
    {REF_TILESET, "tileset"},
};

// Indexed by kind number, so the order must follow ValueKind. The unset kind 0xFFFFFF lies past
// the end and is named "unknown" by Value_KindName.
const char* const kKindNames[16] = {
    "number", "string", "array", "ptr", "vec3", "undefined", "struct", "int32",
    "vec4", "vec44", "int64", "accessor", "null", "bool", "iterator", "ref",
};

// Keeps the text pointer as given; a caller that needs its own copy makes it first. The count
// starts at 1 for the value about to hold the record. The length must stay below bit 31, which
// carries the static mark.
RefString* NewRecord(const char* text, uint32_t length, bool isStatic) {
    auto* record = static_cast<RefString*>(Memory_Alloc(sizeof(RefString), __FILE__, __LINE__, false));
    record->text = text;
    record->refCount = 1;
    record->length = isStatic ? (length | kRefStringStatic) : length;
    return record;
}

// A text too long for a string record's 31-bit length is refused: the
// report comes first (it may throw), then the string is empty.
RefString* NewCopiedRecord(const char* text) {
    if (text == nullptr) return NewRecord(nullptr, 0, false);
    size_t n = strlen(text);
    if (n > kStringMaxLength) {
        Error_ReportRuntime("unable to copy string: %llu bytes is too long", static_cast<unsigned long long>(n));
        return NewRecord(nullptr, 0, false);
    }
    char* copy = static_cast<char*>(Memory_Alloc(n + 1, __FILE__, __LINE__, false));
    // The extra byte is the terminator, so the copy can be read as a C string.
    memcpy(copy, text, n + 1);
    return NewRecord(copy, static_cast<uint32_t>(n), false);
}

// Reads through the array without a null test, so callers check the pointer first.
ZBObjectBase* HolderOf(const ArrayData* array) { return array->holder; }

}  // namespace

// ---- names ----

const char* Value_KindName(const RValue* v) {
    uint32_t kind = Value_Kind(v);
    if (kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD) return "method";
    return kind < 16 ? kKindNames[kind] : "unknown";
}

const char* RefType_GetName(uint32_t code) {
    for (const RefTypeRow& row : kRefTypes) {
        if (row.code == code) return row.name;
    }
    return "unknown";
}

// The codes in the table go up to 0x8000007, so each one stays positive as an int32_t and cannot
// be mistaken for -1.
int32_t RefType_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (const RefTypeRow& row : kRefTypes) {
        if (strcmp(row.name, name) == 0) return static_cast<int32_t>(row.code);
    }
    return -1;
}

// ---- creating ----

void Value_InitReal(RValue* v, double d) {
    v->kind = VALUE_REAL;
    v->real = d;
}

// Stores a real, not VALUE_INT32. A double represents each 32-bit integer exactly, so nothing is
// rounded.
void Value_InitFromInt(RValue* v, int32_t i) {
    v->kind = VALUE_REAL;
    v->real = i;
}

void Value_InitBool(RValue* v, uint8_t b) {
    v->kind = VALUE_BOOL;
    // The byte is kept as it is: 2 is stored as 2.0, where Value_SetBool would store 1.0.
    v->real = b;
}

void Value_InitInt64(RValue* v, int64_t i) {
    v->kind = VALUE_INT64;
    v->i64 = i;
}

void Value_InitObject(RValue* v, ZBObjectBase* object) {
    v->kind = VALUE_OBJECT;
    v->obj = object;
}

void Value_InitRefTyped(RValue* v, uint32_t typeCode, int32_t index) {
    v->kind = VALUE_REF;
    // The index goes through uint32_t so that a negative one does not sign-extend over the type
    // code. With REF_INSTANCE and -1 the payload is 0x04000001FFFFFFFF, and Value_RefIndex reads
    // -1 back.
    v->bits = (static_cast<uint64_t>(typeCode) << 32) | static_cast<uint32_t>(index);
}

// For example, 0x01000003 has family 1 and gives REF_SPRITE with index 3, while 0x0E000005 has
// family 14 and gives REF_INSTANCE with index 5.
void Value_InitRef(RValue* v, uint32_t handle) {
    uint32_t family = handle >> 24;
    uint32_t type = family == kPackedHandleInstance ? static_cast<uint32_t>(REF_INSTANCE) : (REF_OBJECT | family);
    Value_InitRefTyped(v, type, static_cast<int32_t>(handle & 0xFFFFFFu));
}

void Value_InitUnset(RValue* v) {
    v->kind = VALUE_UNSET;
    v->bits = 0;
}

void Value_InitUndefined(RValue* v) {
    v->kind = VALUE_UNDEFINED;
    v->bits = 0;
}

void Value_InitString(RValue* v, const char* text) {
    v->kind = VALUE_STRING;
    v->str = NewCopiedRecord(text);
}

// The text is not copied and must outlive every value that shares the record. The record itself is
// still allocated and counted like any other.
void Value_InitStaticString(RValue* v, const char* text) {
    v->kind = VALUE_STRING;
    v->str = NewRecord(text, text ? static_cast<uint32_t>(strlen(text)) : 0, true);
}

// ---- setting ----

void Value_SetReal(RValue* v, double d) {
    // The release has to come first: once the kind says real, the old string or array would no
    // longer be recognised as something to give back.
    Value_Free(v);
    Value_InitReal(v, d);
}

void Value_SetBool(RValue* v, uint8_t b) {
    Value_Free(v);
    v->kind = VALUE_BOOL;
    v->real = b != 0 ? 1.0 : 0.0;
}

void Value_SetInt64(RValue* v, int64_t i) {
    Value_Free(v);
    Value_InitInt64(v, i);
}

void Value_SetObject(RValue* v, ZBObjectBase* object) {
    Value_Free(v);
    Value_InitObject(v, object);
}

void Value_AssignString(RValue* v, const char* text) {
    // The copy is made before the old contents go: text may be the value's own.
    RefString* record = NewCopiedRecord(text);
    // If the report of an overlong text throws, this point is not reached and the value still has
    // its old contents.
    Value_Free(v);
    v->flags = 0;
    v->kind = VALUE_STRING;
    v->str = record;
}

// ---- copying ----

void Value_CopyPayloadRef(RValue* dst, const RValue* src) {
    switch (Value_Kind(src)) {
    case VALUE_STRING:
        dst->str = src->str;
        if (src->str != nullptr) ++src->str->refCount;
        break;
    case VALUE_ARRAY:
        dst->arr = src->arr;
        if (src->arr != nullptr) {
            if (g_ArrayCopyOnWrite) {
                ++src->arr->refCount;
                // An array without an owner is claimed for the current one when it is first
                // shared.
                if (src->arr->owner == nullptr) src->arr->owner = g_ArrayOwner;
            }
            GC_WriteBarrier(RootStack_Top(), HolderOf(src->arr));
        }
        break;
    case VALUE_OBJECT:
        dst->obj = src->obj;
        if (src->obj != nullptr) GC_WriteBarrier(RootStack_Top(), src->obj);
        break;
    default: break;
    }
}


void Value_Copy(RValue* dst, const RValue* src) {
    // Read before the kind is overwritten. A released array or object still has its kind and
    // pointer here, because Value_FreePayload does not clear them.
    uint32_t previous = Value_Kind(dst);
    dst->kind = src->kind;
    dst->flags = src->flags;
    if (Value_KindOwns(src->kind)) {
        Value_CopyPayloadRef(dst, src);
        return;
    }
    if (Value_Kind(src) == VALUE_UNDEFINED) {
        if (previous == VALUE_ARRAY && dst->arr != nullptr) {
            // Must run before the payload is overwritten below, while the old pointer can still be
            // read.
            GC_NoteDroppedRef(HolderOf(dst->arr));
        } else if (previous == VALUE_OBJECT || previous == VALUE_ACCESSOR) {
            GC_NoteDroppedRef(dst->obj);
        }
    }
    dst->bits = src->bits;
}

// Unlike Value_Copy, never looks at what the target held, so no dropped reference is noted.
void Value_CopyInto(RValue* dst, const RValue* src) {
    dst->kind = src->kind;
    dst->flags = src->flags;
    if (Value_KindOwns(src->kind)) {
        Value_CopyPayloadRef(dst, src);
    } else {
        dst->bits = src->bits;
    }
}

void Value_Assign(RValue* dst, const RValue* src) {
    if (dst == src) return;
    RValue local = *src;
    // Hold the source array while the target is released: the target may hold
    // the same record, and its count must not be seen to drop to nothing.
    bool holdArray = Value_Kind(&local) == VALUE_ARRAY && local.arr != nullptr;
    // With copy-on-write on and both values sharing an array of count 2, the count goes to 3 here,
    // 2 after the release, 1 after the hold ends, and back to 2 in Value_Copy.
    if (holdArray) ++local.arr->refCount;
    Value_Free(dst);
    if (holdArray) --local.arr->refCount;
    Value_Copy(dst, &local);
}

// Counts exactly as Value_CopyPayloadRef does but stores nothing; a change to the rules in one
// belongs in the other as well.
void Value_CopyRefs(RValue* target, const RValue* source) {
    (void)target;  // holds the same payload as source
    switch (Value_Kind(source)) {
    case VALUE_STRING:
        if (source->str != nullptr) ++source->str->refCount;
        break;
    case VALUE_ARRAY:
        if (source->arr != nullptr) {
            if (g_ArrayCopyOnWrite) {
                ++source->arr->refCount;
                if (source->arr->owner == nullptr) source->arr->owner = g_ArrayOwner;
            }
            GC_WriteBarrier(RootStack_Top(), HolderOf(source->arr));
        }
        break;
    case VALUE_OBJECT:
        if (source->obj != nullptr) GC_WriteBarrier(RootStack_Top(), source->obj);
        break;
    default: break;
    }
}

void Value_Replace(RValue* target, const RValue* source) {
    if (target == source) return;
    // The source's references are taken before the target lets go: both may
    // share one string or array record.
    RValue copy = *source;
    // With one string of count 2 in both values, this makes 3 and the release below brings it back
    // to 2.
    Value_CopyRefs(&copy, source);
    // The old object is remembered now, since the target is overwritten before the drop is noted.
    ZBObjectBase* dropped = nullptr;
    uint32_t previous = Value_Kind(target);
    if (previous == VALUE_ARRAY && target->arr != nullptr) {
        dropped = HolderOf(target->arr);
    } else if (previous == VALUE_OBJECT || previous == VALUE_ACCESSOR) {
        dropped = target->obj;
    }
    Value_Free(target);
    *target = copy;
    if (Value_Kind(&copy) == VALUE_UNDEFINED && dropped != nullptr) GC_NoteDroppedRef(dropped);
}

// ---- releasing ----

void Value_FreePayload(RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_STRING:
        if (v->str != nullptr) RefString_Release(v->str);
        v->str = nullptr;
        break;
    case VALUE_ARRAY:
        if (g_ArrayCopyOnWrite && v->arr != nullptr) {
            // Lowers the share count only; reaching 0 frees nothing here.
            --v->arr->refCount;
            if (v->arr->owner == nullptr) v->arr->owner = g_ArrayOwner;
        }
        break;
    case VALUE_PTR:
        // Value_Free never gets here for a pointer, as kind 3 is not in the owning mask 0x46; it
        // takes a direct call. Clearing the pointer keeps a second call from deleting the object
        // twice.
        if ((v->flags & kValueFlagOwnsPointer) != 0 && v->ptr != nullptr) {
            delete static_cast<CNativeObject*>(v->ptr);
            v->ptr = nullptr;
        }
        break;
    default: break;  // objects are left to the collector
    }
}

// Gives back one reference; the record must not be null. The last one frees the record, and the
// text too unless it is static.
void RefString_Release(RefString* record) {
    MemoryManagerMutex_Enter();
    if (--record->refCount == 0) {
        // The static bit sits in length, so it has to be tested before length is cleared.
        if ((record->length & kRefStringStatic) == 0) Memory_Free(const_cast<char*>(record->text), 0);
        record->text = nullptr;
        record->length = 0;
        Memory_Free(record, 0);
    }
    MemoryManagerMutex_Leave();
}

// ---- reading ----

double Value_AsReal(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }
int32_t Value_AsInt32(const RValue* v) { return Value_ToInt32(v); }
bool Value_AsBool(const RValue* v) { return Value_ToBool(v); }

// Converts nothing: a value that is not a string reads as "". The text belongs to the string
// record, so the pointer is good only while a reference to that record remains.
const char* Value_GetText(const RValue* v) {
    if (Value_Kind(v) == VALUE_STRING && v->str != nullptr && v->str->text != nullptr) return v->str->text;
    return "";
}
