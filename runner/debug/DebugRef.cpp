// Debug references and their evaluation from the root outward.
//
// Invariants:
// - References are never removed: 0 <= index < count always names one.
// - A root reference (no parent) owns a weak reference to its target, kept
//   alive by the object container; a child reference has none.
#include "runner/debug/DebugRef.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

namespace {

struct DebugRef {
    std::string name;
    int32_t parent;        // -1: a root
    int32_t indexRef;      // -1: none
    CWeakRef* holder;      // roots only
    int32_t variableId;    // -1 for elements
    int32_t elementIndex;  // kDebugRefNoIndex: none
};

std::vector<DebugRef> g_refs;

bool Valid(int32_t ref) { return ref >= 0 && ref < static_cast<int32_t>(g_refs.size()); }

// Appends a new reference to the table and gives its index.
int32_t DebugRef_Register(DebugRef ref) {
    g_refs.push_back(std::move(ref));
    return static_cast<int32_t>(g_refs.size()) - 1;
}

CWeakRef* Hold(ZBObjectBase* target) {
    auto* holder = new CWeakRef();
    holder->SetTarget(target);
    target->AddWeakRef(holder);
    ObjectContainer_Add(holder);
    return holder;
}

std::string WithIndex(const std::string& name, int32_t n) {
    if (n < 0) return name;
    return name + "@" + std::to_string(n);
}

// Reads a value, released by the caller.
bool Read(int32_t ref, RValue* out) {
    Value_InitUndefined(out);
    return DebugRef_Get(ref, out);
}

bool ReadIndex(int32_t indexRef, int32_t* index) {
    RValue v;
    bool ok = Read(indexRef, &v);
    if (ok) *index = Value_ToInt32(&v);
    Value_Free(&v);
    return ok;
}

}  // namespace

int32_t DebugRef_Create(const char* memberName, ZBObjectBase* target, int32_t variableId, int32_t elementIndex) {
    std::string name = memberName != nullptr ? memberName : "";
    if (elementIndex != kDebugRefNoIndex) name = WithIndex(name, elementIndex);
    return DebugRef_Register({name, -1, -1, Hold(target), variableId, elementIndex});
}

int32_t DebugRef_CreateIndexedByRef(const char* memberName, ZBObjectBase* target, int32_t variableId, int32_t indexRef) {
    std::string name = memberName != nullptr ? memberName : "";
    if (Valid(indexRef)) name += "@" + g_refs[indexRef].name;
    return DebugRef_Register({name, -1, indexRef, Hold(target), variableId, kDebugRefNoIndex});
}

int32_t DebugRef_CreateElement(int32_t parent, int32_t elementIndex) {
    std::string name = Valid(parent) ? g_refs[parent].name : "";
    return DebugRef_Register({WithIndex(name, elementIndex), parent, -1, nullptr, -1, elementIndex});
}

int32_t DebugRef_CreateMember(int32_t parent, int32_t variableId, int32_t elementIndex) {
    std::string name = Valid(parent) ? g_refs[parent].name : "";
    int32_t shown = elementIndex == kDebugRefNoIndex ? -1 : elementIndex;
    return DebugRef_Register({WithIndex(name, shown), parent, -1, nullptr, variableId, elementIndex});
}

int32_t DebugRef_CreateElementByRef(int32_t parent, int32_t indexRef) {
    std::string name = Valid(parent) ? g_refs[parent].name : "";
    if (Valid(indexRef)) name += "@" + g_refs[indexRef].name;
    return DebugRef_Register({name, parent, indexRef, nullptr, -1, kDebugRefNoIndex});
}

namespace {

// Where a reference points once its chain is evaluated.
struct Place {
    enum Kind { None, Variable, Element } kind = None;
    ZBObjectBase* object = nullptr;  // Variable: the object holding the variable
    int32_t variableId = -1;
    int32_t index = kDebugRefNoIndex;
    RValue array;                    // Element: the parent's array value (released by ~Place)
    Place() { Value_InitUndefined(&array); }
    ~Place() { Value_Free(&array); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
};

// Evaluates the chain of ref from its root outward; place->kind stays None
// when the place cannot be reached.
void Resolve(int32_t ref, Place* place) {
    if (!Valid(ref)) return;
    const DebugRef& r = g_refs[ref];
    if (r.parent < 0) {
        int32_t index = r.elementIndex;
        if (r.indexRef >= 0) ReadIndex(r.indexRef, &index);
        ZBObjectBase* target = r.holder != nullptr ? r.holder->target : nullptr;
        if (target == nullptr) return;
        place->kind = Place::Variable;
        place->object = target;
        place->variableId = r.variableId;
        place->index = index;
        return;
    }
    RValue parent;
    if (Read(r.parent, &parent)) {
        int32_t index = r.elementIndex;
        bool indexed = r.indexRef < 0 || ReadIndex(r.indexRef, &index);
        if (Value_Kind(&parent) == VALUE_ARRAY && indexed) {
            place->kind = Place::Element;
            place->index = index;
            Value_CopyInto(&place->array, &parent);
        } else if (r.indexRef < 0 && r.variableId >= 0 && Value_Kind(&parent) == VALUE_OBJECT &&
                   parent.obj != nullptr) {
            // Only a member reference names a place in a struct: an element
            // reference (variable id -1) whose parent now holds a struct
            // reaches nothing, rather than a member -1 that a write would add.
            place->kind = Place::Variable;
            place->object = parent.obj;
            place->variableId = r.variableId;
            place->index = index;
        }
    }
    Value_Free(&parent);
}

}  // namespace

bool DebugRef_Get(int32_t ref, RValue* out) {
    Place place;
    Resolve(ref, &place);
    switch (place.kind) {
    case Place::Variable: return Variable_GetFromObject(place.object, place.variableId, place.index, out, false, false);
    case Place::Element: return Array_GetElement(out, &place.array, nullptr, place.index, false, false);
    default: return false;
    }
}

bool DebugRef_Set(int32_t ref, RValue* value) {
    Place place;
    Resolve(ref, &place);
    switch (place.kind) {
    case Place::Variable: return place.object->SetVariable(place.variableId, place.index, value);
    case Place::Element: Value_SetArrayElement(&place.array, value, nullptr, place.index); return true;
    default: return false;
    }
}

const char* DebugRef_Name(int32_t ref) { return Valid(ref) ? g_refs[ref].name.c_str() : nullptr; }
int32_t DebugRef_Count() { return static_cast<int32_t>(g_refs.size()); }
bool DebugRef_Valid(int32_t ref) { return Valid(ref); }
