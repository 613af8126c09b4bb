// Script values. Every piece of script data is one RValue: a 64-bit payload, a
// 32-bit flags word and a 32-bit kind word whose low 24 bits hold the value kind
// (the upper 8 bits are always 0). Strings, arrays and objects (kinds 1, 2 and 6,
// the mask 0x46) hold something that outlives the value; only they are released
// by the common release path.
#pragma once

#include <stdint.h>

class ZBObjectBase;
struct ArrayData;

enum ValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0xFFFFFF,  // a variable that was never assigned
};

constexpr uint32_t kValueKindMask = 0xFFFFFF;
constexpr uint32_t kValueOwningKinds = 0x46;  // bit n set for kind n: string, array, object

// Flags word: bit 3 on a pointer value means the value owns the pointed native
// object (released only by Value_FreePayload). On variables the word carries the
// property bits (enumerable 1, configurable 2, writable 4).
constexpr uint32_t kValueFlagOwnsPointer = 0x8;

// Reference-counted string record. Bit 31 of length marks static text that is
// never freed. A null text reads as "".
struct RefString {
    const char* text;
    int32_t refCount;
    uint32_t length;
};
constexpr uint32_t kRefStringStatic = 0x80000000u;

struct RValue {
    union {
        double real;
        int32_t i32;
        int64_t i64;
        void* ptr;
        RefString* str;
        ArrayData* arr;
        ZBObjectBase* obj;
        uint64_t bits;
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue is 16 bytes");

// Native objects that a pointer value may own (flags bit 3).
class CNativeObject {
public:
    virtual ~CNativeObject() = default;
};

inline uint32_t Value_Kind(const RValue* v) { return v->kind & kValueKindMask; }
// The release test of every value: one shift and one mask. The unset kind
// 0xFFFFFF shifts by 31 and so tests as not owning.
inline bool Value_KindOwns(uint32_t kind) { return ((1u << (kind & 31)) & kValueOwningKinds) != 0; }

// Names of kinds and reference types.
const char* Value_KindName(const RValue* v);
const char* RefType_GetName(uint32_t code);
int32_t RefType_FindByName(const char* name);  // -1 when no row has the name

// Reference type codes (kind 15 payload: code << 32 | index). The top byte of a
// code is its family: 0x01 assets, 0x02 data structures, 0x04 runtime objects,
// 0x08 resources made at run time.
enum RefType : uint32_t {
    REF_INSTANCE = 0x4000001,
    REF_DS_LIST = 0x2000001,
    REF_DS_MAP = 0x2000002,
    REF_DS_GRID = 0x2000004,
    REF_DS_QUEUE = 0x2000008,
    REF_DS_STACK = 0x2000010,
    REF_DS_PRIORITY = 0x2000020,
    REF_OBJECT = 0x1000000,
    REF_SPRITE = 0x1000001,
    REF_SOUND = 0x1000002,
    REF_ROOM = 0x1000003,
    REF_PATH = 0x1000004,
    REF_SCRIPT = 0x1000005,
    REF_FONT = 0x1000006,
    REF_TIMELINE = 0x1000007,
    REF_SHADER = 0x1000008,
    REF_SEQUENCE = 0x1000009,
    REF_ANIMCURVE = 0x100000A,
    REF_PARTICLE_SYSTEM_RESOURCE = 0x100000B,
    REF_DBGREF = 0x4000002,
    REF_PARTICLE_SYSTEM_INSTANCE = 0x4000004,
    REF_PARTICLE_EMITTER = 0x4000008,
    REF_PARTICLE_TYPE = 0x4000010,
    REF_BUFFER = 0x8000001,
    REF_VERTEX_BUFFER = 0x8000002,
    REF_VERTEX_FORMAT = 0x8000003,
    REF_SURFACE = 0x8000004,
    REF_TIME_SOURCE = 0x8000005,
    REF_LAYER = 0x8000006,
    REF_FLEXPANEL = 0x8000007,
    REF_TILEMAP = 0x100000C,
    REF_TILESET = 0x100000D,
};

inline uint32_t Value_RefType(const RValue* v) { return static_cast<uint32_t>(v->bits >> 32); }
inline int32_t Value_RefIndex(const RValue* v) { return static_cast<int32_t>(v->bits & 0xFFFFFFFFu); }

// Creating: the target's old contents are not released; flags are left alone.
void Value_InitReal(RValue* v, double d);
void Value_InitFromInt(RValue* v, int32_t i);
void Value_InitBool(RValue* v, uint8_t b);
void Value_InitInt64(RValue* v, int64_t i);
void Value_InitObject(RValue* v, ZBObjectBase* object);
void Value_InitRefTyped(RValue* v, uint32_t typeCode, int32_t index);
// A reference from a packed handle: family byte in bits 24-31, index in bits
// 0-23. Family 14 is an instance (type code 0x4000001); any other family b is
// an asset of kind b (type code 0x1000000 | b).
constexpr uint32_t kPackedHandleInstance = 14;
void Value_InitRef(RValue* v, uint32_t handle);
void Value_InitUnset(RValue* v);
void Value_InitUndefined(RValue* v);
void Value_InitString(RValue* v, const char* text);
void Value_InitStaticString(RValue* v, const char* text);

// Setting: the old contents are released first (kinds 1, 2, 6).
void Value_SetReal(RValue* v, double d);
void Value_SetBool(RValue* v, uint8_t b);
void Value_SetInt64(RValue* v, int64_t i);
void Value_SetObject(RValue* v, ZBObjectBase* object);
void Value_AssignString(RValue* v, const char* text);

// Copying.
void Value_CopyPayloadRef(RValue* dst, const RValue* src);
void Value_Copy(RValue* dst, const RValue* src);          // dst already released
void Value_CopyInto(RValue* dst, const RValue* src);      // dst uninitialised
void Value_Assign(RValue* dst, const RValue* src);
// Takes the references of a payload just copied from source into target: a
// string's count +1; an array's share (copy-on-write) and owner, then the write
// barrier on its holder; an object the write barrier. The barrier's container
// is the top of the GC root stack.
void Value_CopyRefs(RValue* target, const RValue* source);
// Frees target's payload and copies source in, references taken; undefined
// over an array, object or accessor notes the dropped generation.
void Value_Replace(RValue* target, const RValue* source);

// Releasing.
void Value_FreePayload(RValue* v);
inline void Value_Free(RValue* v) {
    if (Value_KindOwns(v->kind)) Value_FreePayload(v);
}
inline void Value_Destroy(RValue* v) { Value_Free(v); }

// An undefined value (flags 0) released when it leaves scope.
struct TempValue {
    RValue v;
    TempValue() {
        Value_InitUndefined(&v);
        v.flags = 0;
    }
    ~TempValue() { Value_Free(&v); }
    TempValue(const TempValue&) = delete;
    TempValue& operator=(const TempValue&) = delete;
};
void RefString_Release(RefString* record);

// Reading.
double Value_AsReal(const RValue* v);
int32_t Value_AsInt32(const RValue* v);
bool Value_AsBool(const RValue* v);
const char* Value_GetText(const RValue* v);
inline const char* RefString_GetText(const RefString* record) { return record->text; }
