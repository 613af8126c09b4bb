// The property protocol of the script object layer: reading, writing and
// deleting members by name the way script objects expect, with property flags
// (enumerable 1, configurable 2, writable 4 in a member's flags word), accessor
// pairs whose getter and setter run on access, and the numbered elements of
// objects of the classes "Array" and "Arguments".
//
// Members live in an object's member map only; variables kept in dense slots
// (the element stores, the global object's slots) are not members here. An
// object answers name lookups through the first getOwnProperty hook on its
// prototype chain, and takes new members through the first defineOwnProperty
// hook there (the defaults below when none is set).
//
// Ownership of results: the lookups (Object_GetOwnProperty, Object_GetViaHook,
// Object_GetProperty) give a borrowed 16-byte view of the member (its flags
// included, no reference taken; out's old contents are not released), valid
// until the member changes. Everything else that fills an out value releases
// it first and gives a value with its own references.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// Results of a define.
enum DefineResult : int32_t {
    DEFINE_REJECTED = 0,        // refused, the caller did not ask for a throw
    DEFINE_DONE = 1,
    DEFINE_REJECTED_THROW = 2,  // refused, and the caller asked for a throw
};

// A native accessor a function object may hold as a pointer value under the
// member "[[Call_Cpp_Builtin]]": reads into value (get) or takes value (set).
typedef void (*CppBuiltinAccessor)(ZBObjectBase* self, int32_t index, RValue* value);

// ---- lookups ----

// The default getOwnProperty hook: out := the member named name (borrowed), or
// unset. The name is entered in the name table when new. True when found.
bool Object_GetOwnProperty(ZBObjectBase* object, RValue* out, const char* name);
// Calls the first getOwnProperty hook on object's chain with object itself;
// out unset when no object there has a hook. True when found.
bool Object_GetViaHook(ZBObjectBase* object, RValue* out, const char* name);
// The property from object or the nearest prototype that has it (borrowed);
// gives its value kind, VALUE_UNSET when none has it.
uint32_t Object_GetProperty(ZBObjectBase* object, RValue* out, const char* name);
// Object_GetProperty, with an accessor pair read through its getter (undefined
// without one). out is released first and owns its value.
int32_t Object_GetWithAccessor(ZBObjectBase* self, RValue* out, const char* name);

// ---- writes and deletes ----

// Whether a put of name may change the property.
bool Object_CanPut(ZBObjectBase* object, const char* name);
// The full put: an accessor pair on the chain takes the value through its
// setter; "Array" and "Arguments" objects take numbered names as elements;
// anything else is defined through the defineOwnProperty hook chain (new
// members with flags 7, existing ones keep theirs). A refused put reports
// "NoMessage" when throwOnFail is set.
void Object_Put(ZBObjectBase* object, const RValue* value, const char* name, bool throwOnFail);
// The default defineOwnProperty hook: value->flags carries the wanted property
// flags. Gives a DefineResult; a refusal leaves the object unchanged.
int32_t Object_DefineOwnProperty(ZBObjectBase* object, const char* name, RValue* value, bool throwOnFail);
// The define through the first defineOwnProperty hook on object's chain, else
// Object_DefineOwnProperty.
int32_t Object_DefineViaHook(ZBObjectBase* object, const char* name, RValue* value, bool throwOnFail);
// The default deleteProperty hook: out (released first) := bool result. A
// member without the configurable flag stays and gives false; in strict mode
// that is reported.
bool Object_DeleteProperty(ZBObjectBase* object, RValue* out, const char* name, bool strict);

// The value comparison of the define: same kind, and numbers equal as doubles
// (NaN never), strings byte by byte, the same object; undefined and null equal.
bool Property_SameValue(const RValue* current, const RValue* value);

// ---- accessor pairs ----

// Runs the getter of pair (an object value of object kind 2: slot 0 getter,
// slot 1 setter) on self: out (released first) := its result, undefined without
// a getter. Gives 2 when the call left a script exception pending, else 0.
int32_t PropertyPair_CallGetter(ZBObjectBase* self, RValue* out, const RValue* pair);
// Runs the setter of pair on self with value; with an unset setter slot the
// pair value itself becomes undefined. Gives 2 for a pending exception, else 0.
int32_t PropertyPair_CallSetter(ZBObjectBase* self, const RValue* value, RValue* pair);
// True for an object value holding an accessor pair (object kind 2).
bool Property_IsPair(const RValue* value);

// ---- element objects ----

// The interpreter's member read by key: for an "Array" object the element
// (undefined beyond its length); for other objects the member whose name is
// the string key. out (released first) owns the value. False when object is
// not an object value, or names no such member.
bool Object_GetMember(const RValue* object, const RValue* key, RValue* out);
// Sets element index of an element store (an object whose dense slots are the
// elements): the slots grow by half or to index + 1, those skipped between the
// old length and index become undefined, the length covers index, and the
// element takes value (references taken) with flags 6. A store without a slot
// array gets one. False only for a negative index or no store.
bool ArrayObject_SetElement(ZBObjectBase* store, int32_t index, const RValue* value);
// The element store of an "Array" or "Arguments" object (dense slot 1), or null.
ZBObjectBase* ElementObject_GetStore(ZBObjectBase* object);
