// The property protocol of the script object layer (see Code_Property.h).
//
// Every routine that stores into an object keeps that object on the GC root
// stack while it does, so the write barrier files the stored value under it;
// a guard object pops it on every exit path, since a runtime error report
// raises a script exception once the game runs.
#include "runner/code/Code_Property.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

namespace {

const char kArrayClass[] = "Array";
const char kArgumentsClass[] = "Arguments";
const char kCppBuiltinMember[] = "[[Call_Cpp_Builtin]]";

// Dense slot of an "Array" or "Arguments" object that holds its element store.
constexpr uint32_t kStoreSlot = 1;
// Dense slots of an accessor pair.
constexpr uint32_t kGetterSlot = 0;
constexpr uint32_t kSetterSlot = 1;
// Mask of the property bits in a member's flags word.
constexpr uint32_t kPropertyBits = kPropertyEnumerable | kPropertyConfigurable | kPropertyWritable;

bool IsAbsent(const RValue* v) {
    uint32_t kind = Value_Kind(v);
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED;
}

bool HasClass(const ZBObjectBase* object, const char* className) {
    return object->className != nullptr && strcmp(object->className, className) == 0;
}

// A name made only of decimal digits whose value fits a non-negative 32-bit
// index. Longer digit strings are ordinary member names.
bool IndexOfName(const char* name, int32_t* index) {
    if (name == nullptr || *name == '\0') return false;
    int64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return false;
    }
    *index = static_cast<int32_t>(value);
    return true;
}

uint32_t StoreLength(const ZBObjectBase* store) { return store->slots != nullptr ? store->slotCount : 0; }

// The getter or setter slot of an accessor pair value, or null.
const RValue* PairSlot(const RValue* pair, uint32_t slot) {
    if (!Property_IsPair(pair)) return nullptr;
    ZBObjectBase* object = pair->obj;
    if (object->slots == nullptr || object->slotCapacity <= slot) return nullptr;
    return &object->slots[slot];
}

// The function a pair slot holds (an accessor or object value), or null.
ZBObjectBase* SlotFunction(const RValue* slot) {
    if (slot == nullptr) return nullptr;
    uint32_t kind = Value_Kind(slot);
    if (kind != VALUE_ACCESSOR && kind != VALUE_OBJECT) return nullptr;
    return slot->obj;
}

// Stores value (references taken before the old contents go: the value may be
// the cell itself or share its string) with property flags into cell.
void StoreInto(ZBObjectBase* owner, RValue* cell, const RValue* value, uint32_t propertyFlags) {
    RootHold hold(owner);
    RValue copy = *value;
    Value_CopyRefs(&copy, value);
    Value_Free(cell);
    *cell = copy;
    cell->flags = propertyFlags;
}

// Runs function on self (as self and other) with argc values in args.
// Functions with a native or compiled routine go through the call runtime, a
// script held as bytecode through the interpreter with the values as they
// are; a function with none of them may hold a native accessor under
// "[[Call_Cpp_Builtin]]", called with io.
int32_t RunPairFunction(ZBObjectBase* self, ZBObjectBase* function, int argc, RValue* args, RValue* result,
                        RValue* io) {
    RootHold hold(self);
    if (function->kind == OBJECT_KIND_METHOD) {
        auto* ref = static_cast<CScriptRef*>(function);
        if (ref->nativeRoutine != nullptr || ref->compiledRoutine != nullptr) {
            return FunctionObject_Call(self, self, result, function, argc, args);
        }
        if (FunctionObject_RunBytecode(self, self, result, function, argc, args)) return 0;
    }
    RValue* native = function->FindVarByName(kCppBuiltinMember);
    if (native != nullptr && Value_Kind(native) == VALUE_PTR && native->ptr != nullptr) {
        reinterpret_cast<CppBuiltinAccessor>(native->ptr)(self, 0, io);
    }
    return 0;
}

}  // namespace

// ---- lookups ----

bool Object_GetOwnProperty(ZBObjectBase* object, RValue* out, const char* name) {
    Value_InitUnset(out);
    out->flags = 0;
    if (object == nullptr || object->varMap == nullptr) return false;
    RValue* cell = object->FindVarById(Variable_GetMemberId(object, name));
    if (cell == nullptr) return false;
    *out = *cell;
    return Value_Kind(out) != VALUE_UNSET;
}

bool Object_GetViaHook(ZBObjectBase* object, RValue* out, const char* name) {
    for (ZBObjectBase* p = object; p != nullptr; p = p->prototype) {
        if (p->getOwnProperty != nullptr) return p->getOwnProperty(object, out, name);
    }
    Value_InitUnset(out);
    out->flags = 0;
    return false;
}

uint32_t Object_GetProperty(ZBObjectBase* object, RValue* out, const char* name) {
    for (ZBObjectBase* p = object; p != nullptr; p = p->prototype) {
        if (Object_GetViaHook(p, out, name)) return Value_Kind(out);
    }
    Value_InitUnset(out);
    out->flags = 0;
    return VALUE_UNSET;
}

int32_t Object_GetWithAccessor(ZBObjectBase* self, RValue* out, const char* name) {
    RValue found;
    Object_GetProperty(self, &found, name);
    Value_Free(out);
    if (Property_IsPair(&found)) {
        const RValue* getter = PairSlot(&found, kGetterSlot);
        if (getter != nullptr && !IsAbsent(getter)) return PropertyPair_CallGetter(self, out, &found);
        Value_InitUndefined(out);
        out->flags = 0;
        return 0;
    }
    Value_CopyInto(out, &found);
    return 0;
}

// ---- writes and deletes ----

bool Object_CanPut(ZBObjectBase* object, const char* name) {
    RValue own;
    Object_GetViaHook(object, &own, name);
    if (IsAbsent(&own)) {
        if (object->prototype == nullptr) return object->IsExtensible();
        RValue inherited;
        Object_GetProperty(object->prototype, &inherited, name);
        if (IsAbsent(&inherited) || Property_IsPair(&inherited)) return object->IsExtensible();
        return (inherited.flags & kPropertyWritable) != 0;
    }
    if (Property_IsPair(&own)) {
        const RValue* setter = PairSlot(&own, kSetterSlot);
        return setter != nullptr && !IsAbsent(setter);
    }
    return (own.flags & kPropertyWritable) != 0;
}

void Object_Put(ZBObjectBase* object, const RValue* value, const char* name, bool throwOnFail) {
    if (!Object_CanPut(object, name)) {
        if (throwOnFail) Error_ReportRuntime("NoMessage");
        return;
    }
    RootHold hold(object);
    RValue own;
    Object_GetViaHook(object, &own, name);
    RValue put = *value;  // the define and element stores take their own references
    if (IsAbsent(&own) || Property_IsPair(&own)) {
        RValue found;
        Object_GetProperty(object, &found, name);
        if (Property_IsPair(&found)) {
            PropertyPair_CallSetter(object, value, &found);
            return;
        }
        put.flags = kPropertyPut;
    } else {
        put.flags = own.flags;
    }
    // Numbered names of element objects are elements. An "Array" object's
    // elements are never own members, so its numbered puts go to the store
    // whether or not the element exists yet. An "Arguments" object's put
    // within its store writes the store even where the element is undefined:
    // a member of that name would never be read, since its get answers from
    // the store.
    int32_t index;
    ZBObjectBase* store = ElementObject_GetStore(object);
    if (store != nullptr && IndexOfName(name, &index)) {
        if (HasClass(object, kArrayClass)) {
            ArrayObject_SetElement(store, index, &put);
            return;
        }
        if (HasClass(object, kArgumentsClass) && static_cast<uint32_t>(index) < StoreLength(store)) {
            StoreInto(store, &store->slots[index], &put, put.flags);
            return;
        }
    }
    Object_DefineViaHook(object, name, &put, throwOnFail);
}

int32_t Object_DefineOwnProperty(ZBObjectBase* object, const char* name, RValue* value, bool throwOnFail) {
    const int32_t rejected = throwOnFail ? DEFINE_REJECTED_THROW : DEFINE_REJECTED;
    RootHold hold(object);
    RValue current;
    Object_GetViaHook(object, &current, name);
    uint32_t wanted = value->flags & kPropertyBits;
    if (IsAbsent(&current)) {
        if (!object->IsExtensible()) return rejected;
        RValue* cell = object->GetOrCreateVarById(Variable_GetMemberId(object, name));
        StoreInto(object, cell, value, wanted);
        return DEFINE_DONE;
    }
    uint32_t have = current.flags & kPropertyBits;
    if (Value_Kind(value) == VALUE_UNSET || (Property_SameValue(&current, value) && wanted == have)) return DEFINE_DONE;
    bool configurable = (have & kPropertyConfigurable) != 0;
    if (!configurable) {
        if ((wanted & kPropertyConfigurable) != 0) return rejected;
        if ((wanted & kPropertyEnumerable) != 0 && (wanted & kPropertyEnumerable) != (have & kPropertyEnumerable)) {
            return rejected;
        }
    }
    bool currentPair = Property_IsPair(&current);
    bool newPair = Property_IsPair(value);
    if (currentPair != newPair) {
        if (!configurable) return rejected;
        wanted = (wanted & kPropertyWritable) | (have & (kPropertyEnumerable | kPropertyConfigurable));
    } else if (currentPair) {
        Error_ReportRuntime("these are both accessors i guess??");
    } else if (!configurable && (have & kPropertyWritable) == 0 &&
               ((wanted & kPropertyWritable) != 0 || !Property_SameValue(&current, value))) {
        return rejected;
    }
    RValue* cell = object->GetOrCreateVarById(Variable_GetMemberId(object, name));
    StoreInto(object, cell, value, wanted);
    return DEFINE_DONE;
}

int32_t Object_DefineViaHook(ZBObjectBase* object, const char* name, RValue* value, bool throwOnFail) {
    for (ZBObjectBase* p = object; p != nullptr; p = p->prototype) {
        if (p->defineOwnProperty != nullptr) return p->defineOwnProperty(object, name, value, throwOnFail);
    }
    return Object_DefineOwnProperty(object, name, value, throwOnFail);
}

bool Object_DeleteProperty(ZBObjectBase* object, RValue* out, const char* name, bool strict) {
    bool deleted = true;
    int32_t index;
    if ((HasClass(object, kArrayClass) || HasClass(object, kArgumentsClass)) && IndexOfName(name, &index)) {
        ZBObjectBase* store = ElementObject_GetStore(object);
        deleted = store != nullptr && static_cast<uint32_t>(index) < StoreLength(store);
        if (deleted) {
            RValue* slot = &store->slots[index];
            Value_Free(slot);
            Value_InitUndefined(slot);
        }
    } else {
        int32_t id = Variable_FindMemberId(object, name);
        RValue* cell = id >= 0 ? object->FindVarById(id) : nullptr;
        if (cell != nullptr && Value_Kind(cell) != VALUE_UNSET) {
            if ((cell->flags & kPropertyConfigurable) == 0) {
                deleted = false;
                if (strict) Error_ReportRuntime("Trying to delete a non-configurable variable in a strict mode script.");
            } else {
                Value_Free(cell);
                Value_InitUnset(cell);
                cell->flags = 0;
            }
        }
    }
    Value_Free(out);
    Value_InitBool(out, deleted ? 1 : 0);
    out->flags = 0;
    return deleted;
}

bool Property_SameValue(const RValue* current, const RValue* value) {
    uint32_t kind = Value_Kind(current);
    if (kind != Value_Kind(value)) return false;
    switch (kind) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF: {
            double a, b;
            memcpy(&a, &current->bits, sizeof a);
            memcpy(&b, &value->bits, sizeof b);
            return a == b;
        }
        case VALUE_STRING:
            return strcmp(Value_GetText(current), Value_GetText(value)) == 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_OBJECT:
            return current->obj == value->obj;
        default:
            return false;
    }
}

// ---- accessor pairs ----

bool Property_IsPair(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == OBJECT_KIND_PROPERTY_PAIR;
}

int32_t PropertyPair_CallGetter(ZBObjectBase* self, RValue* out, const RValue* pair) {
    RValue keep = *pair;  // out may be where the pair was read from
    Value_Free(out);
    Value_InitUndefined(out);
    out->flags = 0;
    ZBObjectBase* getter = SlotFunction(PairSlot(&keep, kGetterSlot));
    if (getter == nullptr) return 0;
    return RunPairFunction(self, getter, 0, nullptr, out, out);
}

int32_t PropertyPair_CallSetter(ZBObjectBase* self, const RValue* value, RValue* pair) {
    if (!Property_IsPair(pair)) return 0;
    // An unset setter slot makes the pair value undefined; one that holds
    // undefined names no function, and nothing runs.
    const RValue* slot = PairSlot(pair, kSetterSlot);
    if (slot == nullptr || Value_Kind(slot) == VALUE_UNSET) {
        Value_InitUndefined(pair);
        pair->flags = 0;
        return 0;
    }
    ZBObjectBase* setter = SlotFunction(slot);
    if (setter == nullptr) return 0;
    // The setter gets its own copy: nothing it does to its argument reaches
    // the caller's value.
    TempValue argument;
    Value_Free(&argument.v);
    Value_CopyInto(&argument.v, value);
    TempValue discarded;
    return RunPairFunction(self, setter, 1, &argument.v, &discarded.v, &argument.v);
}

// ---- element objects ----

ZBObjectBase* ElementObject_GetStore(ZBObjectBase* object) {
    if (object == nullptr || object->slots == nullptr || object->slotCapacity <= kStoreSlot) return nullptr;
    const RValue* slot = &object->slots[kStoreSlot];
    return Value_Kind(slot) == VALUE_OBJECT ? slot->obj : nullptr;
}

bool Object_GetMember(const RValue* object, const RValue* key, RValue* out) {
    if (Value_Kind(object) != VALUE_OBJECT || object->obj == nullptr) return false;
    ZBObjectBase* o = object->obj;
    if (HasClass(o, kArrayClass)) {
        Value_Free(out);
        Value_InitUndefined(out);
        out->flags = 0;
        if (Value_Kind(key) == VALUE_UNDEFINED) return true;
        int64_t index = Value_Kind(key) == VALUE_REAL ? static_cast<int64_t>(key->real) : Value_ToInt64(key);
        ZBObjectBase* store = ElementObject_GetStore(o);
        if (store != nullptr && index >= 0 && static_cast<uint64_t>(index) < StoreLength(store)) {
            Value_CopyInto(out, &store->slots[index]);
        }
        return true;
    }
    if (Value_Kind(key) != VALUE_STRING) return false;
    RValue* cell = o->FindVarByName(Value_GetText(key));
    if (cell == nullptr) return false;
    Value_Free(out);
    Value_CopyInto(out, cell);
    return true;
}

bool ArrayObject_SetElement(ZBObjectBase* store, int32_t index, const RValue* value) {
    if (store == nullptr || index < 0) return false;
    RootHold hold(store);
    // The references are taken before the slots move: value may be an element.
    RValue copy = *value;
    Value_CopyRefs(&copy, value);
    uint32_t at = static_cast<uint32_t>(index);
    if (store->slots == nullptr) {
        // Made with a nominal slot count only: no element exists yet.
        store->slotCapacity = 0;
        store->slotCount = 0;
    }
    if (at >= store->slotCapacity) {
        uint64_t grown = static_cast<uint64_t>(store->slotCapacity) * 3 / 2;
        if (grown < static_cast<uint64_t>(at) + 1) grown = static_cast<uint64_t>(at) + 1;
        size_t bytes = sizeof(RValue) * static_cast<size_t>(grown);
        store->slots = static_cast<RValue*>(store->slots == nullptr ? Memory_Alloc(bytes, __FILE__, __LINE__, false)
                                                                    : Memory_Realloc(store->slots, bytes, __FILE__, __LINE__));
        for (uint64_t i = store->slotCapacity; i < grown; ++i) {
            Value_InitUnset(&store->slots[i]);
            store->slots[i].flags = 0;
        }
        store->slotCapacity = static_cast<uint32_t>(grown);
    }
    if (at >= store->slotCount) {
        for (uint32_t i = store->slotCount; i < at; ++i) {
            Value_Free(&store->slots[i]);
            Value_InitUndefined(&store->slots[i]);
            store->slots[i].flags = 0;
        }
        store->slotCount = at + 1;
    }
    RValue* slot = &store->slots[at];
    Value_Free(slot);
    *slot = copy;
    slot->flags = kPropertyBuiltin;
    return true;
}
