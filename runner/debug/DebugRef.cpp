// Debug references. A reference is a root (a target held weakly, a variable
// id and an optional element index or index reference) or hangs off a parent
// reference (an element, a member, or an element chosen by another
// reference). Evaluation walks from the root outward on every call; nothing
// is cached, so controls always show the game's current values.
#include "runner/debug/DebugRef.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Code_Main.h"

namespace {

struct DebugRef {
    const DebugRef* parent;    // the reference whose value holds this place; may be null
    const DebugRef* indexRef;  // its value, as an integer, is the element index; may be null
    CWeakRef* holder;          // the target; root references only
    int32_t memberId;          // variable or member id; -1 on element references
    int32_t elementIndex;      // kDebugRefNoIndex: the whole variable
    std::string name;          // default label and copy-and-paste key
};

std::vector<DebugRef*>& Table() {
    static auto* table = new std::vector<DebugRef*>();
    return *table;
}

int32_t Register(DebugRef* ref) {
    Table().push_back(ref);
    return int32_t(Table().size() - 1);
}

std::string WithIndex(const std::string& name, int32_t index) {
    return index >= 0 ? name + "@" + std::to_string(index) : name;
}

CWeakRef* Hold(ZBObjectBase* target) {
    auto* holder = new CWeakRef();
    holder->SetTarget(target);
    target->AddWeakRef(holder);
    // The container keeps the weak reference itself alive for the run.
    ObjectContainer_Add(holder);
    return holder;
}

bool Get(const DebugRef* ref, RValue* out);

// A temporary value of an evaluation, released when it leaves scope.
struct Temp {
    RValue v;
    Temp() {
        Value_InitUndefined(&v);
        v.flags = 0;
    }
    ~Temp() { Value_Free(&v); }
};

// The element index of a root: the index reference's value when it reads.
int32_t RootIndex(const DebugRef* ref) {
    if (ref->indexRef != nullptr) {
        Temp index;
        if (Get(ref->indexRef, &index.v)) return Value_ToInt32(&index.v);
    }
    return ref->elementIndex;
}

ZBObjectBase* Target(const DebugRef* ref) { return ref->holder != nullptr ? ref->holder->target : nullptr; }

bool Get(const DebugRef* ref, RValue* out) {
    if (ref->parent == nullptr) {
        ZBObjectBase* target = Target(ref);
        if (target == nullptr) return false;
        return Variable_GetFromObject(target, ref->memberId, RootIndex(ref), out, false, false);
    }
    Temp parent;
    if (!Get(ref->parent, &parent.v)) return false;
    if (ref->indexRef != nullptr) {
        Temp index;
        if (Value_Kind(&parent.v) != VALUE_ARRAY || !Get(ref->indexRef, &index.v)) return false;
        return Array_GetElement(out, &parent.v, nullptr, Value_ToInt32(&index.v), false, false);
    }
    if (Value_Kind(&parent.v) == VALUE_ARRAY)
        return Array_GetElement(out, &parent.v, nullptr, ref->elementIndex, false, false);
    if (Value_Kind(&parent.v) == VALUE_OBJECT && parent.v.obj != nullptr)
        return Variable_GetFromObject(parent.v.obj, ref->memberId, ref->elementIndex, out, false, false);
    return false;
}

bool Set(const DebugRef* ref, RValue* value) {
    if (ref->parent == nullptr) {
        ZBObjectBase* target = Target(ref);
        if (target == nullptr) return false;
        return target->SetVariable(ref->memberId, RootIndex(ref), value);
    }
    Temp parent;
    if (!Get(ref->parent, &parent.v)) return false;
    if (ref->indexRef != nullptr) {
        Temp index;
        if (Value_Kind(&parent.v) != VALUE_ARRAY || !Get(ref->indexRef, &index.v)) return false;
        Value_SetArrayElement(&parent.v, value, nullptr, Value_ToInt32(&index.v));
        return true;
    }
    if (Value_Kind(&parent.v) == VALUE_ARRAY) {
        Value_SetArrayElement(&parent.v, value, nullptr, ref->elementIndex);
        return true;
    }
    if (Value_Kind(&parent.v) == VALUE_OBJECT && parent.v.obj != nullptr)
        return parent.v.obj->SetVariable(ref->memberId, ref->elementIndex, value);
    return false;
}

}  // namespace

int32_t DebugRef_Create(const char* memberName, ZBObjectBase* target, int32_t memberId, int32_t elementIndex) {
    return Register(new DebugRef{nullptr, nullptr, Hold(target), memberId, elementIndex,
                                 WithIndex(memberName != nullptr ? memberName : "", elementIndex)});
}

int32_t DebugRef_CreateIndexedByRef(const char* memberName, ZBObjectBase* target, int32_t memberId,
                                    int32_t indexRef) {
    const DebugRef* index = Table()[size_t(indexRef)];
    return Register(new DebugRef{nullptr, index, Hold(target), memberId, kDebugRefNoIndex,
                                 std::string(memberName != nullptr ? memberName : "") + "@" + index->name});
}

int32_t DebugRef_CreateElement(int32_t parent, int32_t elementIndex) {
    const DebugRef* p = Table()[size_t(parent)];
    return Register(new DebugRef{p, nullptr, nullptr, -1, elementIndex, WithIndex(p->name, elementIndex)});
}

int32_t DebugRef_CreateMember(int32_t parent, int32_t memberId, int32_t elementIndex) {
    const DebugRef* p = Table()[size_t(parent)];
    return Register(new DebugRef{p, nullptr, nullptr, memberId, elementIndex, WithIndex(p->name, elementIndex)});
}

int32_t DebugRef_CreateElementByRef(int32_t parent, int32_t indexRef) {
    const DebugRef* p = Table()[size_t(parent)];
    const DebugRef* index = Table()[size_t(indexRef)];
    return Register(new DebugRef{p, index, nullptr, -1, kDebugRefNoIndex, p->name + "@" + index->name});
}

int32_t DebugRef_Count() { return int32_t(Table().size()); }

bool DebugRef_Valid(int32_t index) { return index >= 0 && index < DebugRef_Count(); }

const char* DebugRef_Name(int32_t index) {
    return DebugRef_Valid(index) ? Table()[size_t(index)]->name.c_str() : "";
}

bool DebugRef_Get(int32_t index, RValue* out) { return DebugRef_Valid(index) && Get(Table()[size_t(index)], out); }

bool DebugRef_Set(int32_t index, RValue* value) {
    return DebugRef_Valid(index) && Set(Table()[size_t(index)], value);
}
