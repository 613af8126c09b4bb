// Kwl: values, access proxies, with, calls and the routine frame of game code.
//
// Invariants:
// - A Frame's record is the stack-trace head, and self its array owner, from
//   its construction to its destruction; its destruction restores both, and
//   the argument frame, whatever way the body left.
// - A Ref never holds a value: every read copies out of the runtime and every
//   write goes through it (SetVariable, GlobalVar_Set, the target writes, or
//   the array routines for values of the game code).
// - g_caught holds a value only between TryScope::Catch and TakeCaught.
#include "runner/code/Kwl.h"

#include <alloca.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/VM_Internal.h"

namespace kwl {

namespace {

constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);
constexpr const char* kNewRoutineName = "@@NewKWLObject@@";

RValue g_caught = {{0}, 0, VALUE_UNDEFINED};
bool g_hasCaught = false;

// The scratch value an out-of-range arg(i) hands out.
RValue g_noArgument = {{0}, 0, VALUE_UNDEFINED};

// result := a copy of source, replacing what it held; source may lie inside
// result's own array. Field by field: a whole 16-byte copy of a value just
// written in narrower pieces stalls on store forwarding.
void ReplaceWithCopy(RValue* result, const RValue* source) {
    RValue copy;
    Value_CopyInto(&copy, source);
    Value_Free(result);
    result->bits = copy.bits;
    result->flags = copy.flags;
    result->kind = copy.kind;
}

const char* ObjectNameForMessage(ZBObjectBase* object) {
    RValue value;
    Value_InitObject(&value, object);
    return Target_GetObjectName(&value, nullptr, nullptr);
}

int32_t ObjectIndexOf(ZBObjectBase* object) {
    if (object == nullptr || object->kind != OBJECT_KIND_INSTANCE || g_Instances.objectIndex == nullptr) return -1;
    return g_Instances.objectIndex(object);
}

void ReportRange(int32_t where, int32_t id, int32_t index) {
    Error_ReportRuntime("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", ArrayRange_Index(), ArrayRange_Range(),
                        where, id, id, index);
}

void ReportNotSet(const char* scope, int32_t id, int32_t index) {
    Error_ReportRuntime("Variable %s.%s(%d, %d) not set before reading it.", scope, Variable_GetName(id), id, index);
}

const char* GlobalName(int32_t id, bool slot) {
    const char* name = slot ? Variable_GetGlobalName(id) : Variable_GetName(id);
    return name != nullptr ? name : "<unknown variable>";
}

// Kinds a whole-variable read copies as they are: no array (copy-on-write
// stamps it), object (an accessor runs its getter), accessor, iterator or
// unset (a failed read).
constexpr uint32_t kPlainKinds = (1u << VALUE_REAL) | (1u << VALUE_STRING) | (1u << VALUE_PTR) |
                                 (1u << VALUE_UNDEFINED) | (1u << VALUE_INT32) | (1u << VALUE_INT64) |
                                 (1u << VALUE_NULL) | (1u << VALUE_BOOL) | (1u << VALUE_REF);

// The global rows of the built-in variable table (room, score, mouse_x, ...)
// belong to no object: whichever object names one, the read and the write go
// to the row's getter and setter. The object stores nothing under such an id.
bool IsGlobalBuiltin(int32_t id) {
    return id >= g_BuiltinVarInstanceMark && id < g_BuiltinVarCount && id < kBuiltinVarIdLimit;
}

// A whole script variable of an object that keeps its variables in its map
// is read as compiled code reads it, through the object's slot 1: its own
// cell or the first of its prototype chain's, an unset own cell made when no
// object of the chain has it, an accessor read through its getter. Gives
// false when the cell is unset (nothing read), with the result unset.
bool ReadThroughChain(ZBObjectBase* object, int32_t id, RValue* result) {
    RValue* cell = Object_CallSlot1(object, id);
    const uint32_t kind = Value_Kind(cell);
    if (kind == VALUE_UNSET) {
        Value_Free(result);
        result->flags = 0;
        Value_InitUnset(result);
        return false;
    }
    if (kind < 32 && ((1u << kind) & kPlainKinds) != 0) {
        ReplaceWithCopy(result, cell);
    } else {
        // An array is shared copy-on-write under the reading object.
        Array_GetElement(result, cell, object, kWhole, false, false);
    }
    return true;
}

bool ReadsThroughChain(ZBObjectBase* object, int32_t id, int32_t index) {
    return index == kWhole && id >= kFirstScriptVariableId && object != nullptr && object->slots == nullptr;
}

void ReadObject(ZBObjectBase* object, int32_t id, int32_t index, RValue* result) {
    if (ReadsThroughChain(object, id, index)) {
        if (!ReadThroughChain(object, id, result)) ReportNotSet(ObjectNameForMessage(object), id, index);
        return;
    }
    if (object == nullptr) {
        Error_ReportRuntime("Unable to get variable %s from object %p\n", Variable_GetName(id), static_cast<void*>(object));
        return;
    }
    ArrayRange_Clear();
    bool read = Variable_GetFromObject(object, id, index, result, false, false);
    if (read && Value_Kind(result) != VALUE_UNSET) return;
    if (ArrayRange_Test()) {
        ReportRange(ObjectIndexOf(object), id, index);
    } else {
        ReportNotSet(ObjectNameForMessage(object), id, index);
    }
}

// A variable read through a value that holds the object, as compiled code
// reads it (Variable_GetById, which reports a failed read); a cell that is
// there but unset is reported as never set.
void ReadByValue(ZBObjectBase* object, int32_t id, int32_t index, RValue* result) {
    RValue target;
    Value_InitObject(&target, object);
    if (!Variable_GetById(&target, id, index, result, false, false)) return;
    if (Value_Kind(result) == VALUE_UNSET) ReportNotSet(ObjectNameForMessage(object), id, index);
}

void ReadGlobal(int32_t id, bool slot, int32_t index, RValue* result) {
    ArrayRange_Clear();
    bool read = false;
    if (!slot && ReadsThroughChain(g_GlobalObject, id, index)) {
        read = ReadThroughChain(g_GlobalObject, id, result);
    } else if (slot) {
        read = GlobalVar_Get(id, index, result, false, false);
    } else if (g_GlobalObject != nullptr) {
        read = Variable_GetFromObject(g_GlobalObject, id, index, result, false, false);
    }
    if (read && Value_Kind(result) != VALUE_UNSET) return;
    if (ArrayRange_Test()) {
        ReportRange(-5, id, index);
    } else {
        Error_ReportRuntime("global variable name '%s' index (%d) not set before reading it.", GlobalName(id, slot), id);
    }
}

void ReadTarget(int32_t target, int32_t id, int32_t index, RValue* result) {
    // A target with nothing to read (noone, an object without instances, the
    // id of a destroyed instance) leaves the result as it was, undefined.
    RValue value;
    Value_InitReal(&value, target);
    if (!Variable_GetById(&value, id, index, result, false, false)) return;
    if (Value_Kind(result) != VALUE_UNSET) return;
    ReportNotSet(Target_GetObjectName(&value, nullptr, nullptr), id, index);
}

// A variable read through a reference to an instance or an object, as
// compiled code reads it (Variable_GetOnTarget): an instance or object that
// has no live instance to read is reported, as is a variable that instance
// lacks; a value that is there but unset is reported as never set.
void ReadReference(int32_t target, int32_t id, int32_t index, RValue* result) {
    RValue value;
    Value_InitReal(&value, target);
    // A reference never names self or other, so the read needs neither.
    if (!Variable_GetOnTarget(&value, id, index, result, nullptr, nullptr)) return;
    if (Value_Kind(result) == VALUE_UNSET) ReportNotSet(Target_GetObjectName(&value, nullptr, nullptr), id, index);
}

// How a value that holds no object is read: a reference as a reference, any
// other value by id.
Ref::ReadBy TargetReadOf(const RValue* v) { return Value_Kind(v) == VALUE_REF ? Ref::ReadBy::Reference : Ref::ReadBy::Id; }

// The element slot index of the first level, handed out in write mode (the
// element made an array when it is none, so a deeper index can be written);
// null after a report. *container becomes the array holder the slot lies in.
RValue* HandOutFirst(Ref::Place where, ZBObjectBase* object, RValue* slot, int32_t id, int32_t target, bool globalSlot,
                     int32_t index, RValue* handed) {
    ArrayRange_Clear();
    bool ok = false;
    switch (where) {
    case Ref::Place::Object:
        ok = object != nullptr && Variable_GetFromObject(object, id, index, handed, true, true);
        break;
    case Ref::Place::Global:
        if (globalSlot) {
            ok = GlobalVar_Get(id, index, handed, true, true);
        } else if (g_GlobalObject != nullptr) {
            ok = Variable_GetFromObject(g_GlobalObject, id, index, handed, true, true);
        }
        break;
    case Ref::Place::Target:
        ok = Variable_ReadOnTarget(target, id, index, handed, true, true);
        if (!ok && !ArrayRange_Test()) {
            Error_ReportRuntime("Unable to find any instance for object index '%d'", target);
            return nullptr;
        }
        break;
    case Ref::Place::Slot: ok = Array_GetElement(handed, slot, nullptr, index, true, true); break;
    }
    if (!ok || Value_Kind(handed) != VALUE_PTR) {
        Error_ReportRuntime("index out of bounds request %d maximum size is %d", ArrayRange_Index(), ArrayRange_Range());
        return nullptr;
    }
    return static_cast<RValue*>(handed->ptr);
}

}  // namespace

// ---- constant strings ----

namespace {
// The list of constants; constant-initialised, so a constant may join it from
// any static initialiser.
constinit Str* g_strFirst = nullptr;
}  // namespace

void Str::Build() const { Value_InitStaticString(&m_value, m_text); }

StrJoin::StrJoin(const Str& s) {
    Str* constant = const_cast<Str*>(&s);
    if (constant->m_next != nullptr || constant == g_strFirst) return;  // already on the list
    constant->m_next = g_strFirst;
    g_strFirst = constant;
}

void Str::BuildAll() {
    for (Str* s = g_strFirst; s != nullptr; s = s->m_next) s->get();
}

namespace {

// The names Has(g::name) hands variable_global_exists as strings, each made
// once and kept until exit: game code asks for a few globals many times a
// frame, and a string made and released per test cost more than the test.
// The table is direct-mapped by the name's text pointer; an entry whose text
// is not the name's (another name landed on it) is made anew, so a kept
// string always reads as the name it stands for. Each holds its own copy of
// the text, so a name whose text goes away leaves no kept value pointing at
// it.
constexpr size_t kKeptNameStrings = 64;
RValue g_keptNameStrings[kKeptNameStrings];

const RValue* KeptNameString(const char* text) {
    RValue* kept = &g_keptNameStrings[(reinterpret_cast<uintptr_t>(text) >> 3) % kKeptNameStrings];
    if (Value_Kind(kept) == VALUE_STRING && kept->str != nullptr && kept->str->text != nullptr &&
        strcmp(kept->str->text, text) == 0) {
        return kept;
    }
    if (Value_Kind(kept) == VALUE_STRING) Value_Free(kept);
    Value_InitString(kept, text);
    return kept;
}

void ReleaseKeptNameStrings() {
    for (RValue& kept : g_keptNameStrings) {
        if (Value_Kind(&kept) != VALUE_STRING) continue;
        Value_Free(&kept);
        Value_InitUnset(&kept);
    }
}

}  // namespace

// Each constant gives up the value's share of its record: a record no other
// value holds is freed (never its text); one still held lives on, and a
// constant used again is built anew.
void Str::ReleaseAll() {
    for (Str* s = g_strFirst; s != nullptr; s = s->m_next) {
        if (!s->built()) continue;
        Value_Free(&s->m_value);
        Value_InitUnset(&s->m_value);
    }
}

// ---- arguments and values ----

In::In(const Val& v) : m_ptr(const_cast<RValue*>(&v.v)) {}

In::In(Ref&& r) : m_value{{0}, 0, VALUE_UNDEFINED}, m_ptr(&m_value) {
    // A value of the game code (an argument, a Val) is seen in place.
    if (RValue* slot = r.InPlace()) {
        m_ptr = slot;
        return;
    }
    r.Read(&m_value);
}

In::In(const Scope& s) : m_ptr(&m_value) { Value_InitObject(&m_value, s.get()); }

Val::Val(Ref&& r) {
    Value_InitUndefined(&v);
    r.Read(&v);
}

Val::Val(const Scope& s) { Value_InitObject(&v, s.get()); }

Val& Val::operator=(Val&& o) noexcept {
    if (this != &o) {
        Value_Free(&v);
        v = o.v;
        Value_InitUndefined(&o.v);
    }
    return *this;
}

Val& Val::operator=(Ref&& r) {
    Val read(static_cast<Ref&&>(r));
    return *this = static_cast<Val&&>(read);
}

Val& Val::operator+=(const In& r) {
    Value_AddAssign(&v, r.ptr());
    return *this;
}
Val& Val::operator+=(int r) {
    Value_AddAssignInt(&v, r);
    return *this;
}
Val& Val::operator+=(double r) {
    Value_AddAssignReal(&v, r);
    return *this;
}
Val& Val::operator-=(const In& r) {
    Value_SubAssign(&v, r.ptr());
    return *this;
}
Val& Val::operator*=(const In& r) {
    Value_MulAssign(&v, r.ptr());
    return *this;
}

Ref Val::operator[](const In& index) {
    // The element of a local value has no position of its own: what the
    // statement recorded last stays.
    return Ref(Ref::Place::Slot, nullptr, 0, 0, &v, false, Where{})[index];
}

Ref Val::operator[](const VarAt& name) const {
    if (Value_Kind(&v) == VALUE_OBJECT) {
        return Ref(Ref::Place::Object, v.obj, name.id, 0, nullptr, false, name.at, Ref::ReadBy::Id);
    }
    return Ref(Ref::Place::Target, nullptr, name.id, Value_ToInt32(&v), nullptr, false, name.at, TargetReadOf(&v));
}

VarAt Member(const In& text, const Where& where) {
    const RValue* v = text.ptr();
    if (Value_Kind(v) != VALUE_STRING) {
        Mark(where);
        Error_ReportRuntime("member name is not a string (%s)", Value_KindName(v));
        return VarAt(-1, where);
    }
    return VarAt(Variable_GetMemberId(nullptr, Value_GetText(v)), where);
}

bool IsTrue(const In& v) { return Value_ToBool(v.ptr()); }
bool Eq(const In& a, const In& b) { return Value_Equal(a.ptr(), b.ptr()); }
bool Ne(const In& a, const In& b) { return Value_NotEqual(a.ptr(), b.ptr()); }
bool Lt(const In& a, const In& b) { return Value_Less(a.ptr(), b.ptr()); }
bool Le(const In& a, const In& b) { return Value_LessEqual(a.ptr(), b.ptr()); }
bool Gt(const In& a, const In& b) { return Value_Greater(a.ptr(), b.ptr()); }
bool Ge(const In& a, const In& b) { return Value_GreaterEqual(a.ptr(), b.ptr()); }
bool IsUndefined(const In& v) { return Value_Kind(v.ptr()) == VALUE_UNDEFINED; }
bool IsString(const In& v) { return Value_Kind(v.ptr()) == VALUE_STRING; }
bool IsNumber(const In& v) {
    uint32_t kind = Value_Kind(v.ptr());
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}
bool IsStruct(const In& v) {
    const RValue* value = v.ptr();
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind != OBJECT_KIND_METHOD;
}
bool IsMethod(const In& v) {
    const RValue* value = v.ptr();
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
}
double ToReal(const In& v) { return Value_ToReal(v.ptr()); }
int32_t ToInt(const In& v) { return Value_ToInt32(v.ptr()); }
int64_t ToInt64(const In& v) { return Value_ToInt64(v.ptr()); }

// A new value holding a op b, op writing its result into the new value.
namespace {
template <class Op, class Right>
Val Binary(Op op, const In& a, Right b) {
    Val r;
    op(&r.v, a.ptr(), b);
    return r;
}
}  // namespace

Val operator+(const In& a, const In& b) { return Binary(Value_Add, a, b.ptr()); }
Val operator-(const In& a, const In& b) { return Binary(Value_Sub, a, b.ptr()); }
Val operator*(const In& a, const In& b) { return Binary(Value_Mul, a, b.ptr()); }
Val operator/(const In& a, const In& b) { return Binary(Value_Div, a, b.ptr()); }
Val operator%(const In& a, const In& b) {
    Val r(a.ptr());
    Value_ModAssign(&r.v, b.ptr());
    return r;
}
Val operator+(const In& a, int b) { return Binary(Value_AddInt, a, b); }
Val operator-(const In& a, int b) { return Binary(Value_SubInt, a, b); }
Val operator*(const In& a, int b) { return Binary(Value_MulInt, a, b); }
Val operator+(const In& a, double b) { return Binary(Value_AddReal, a, b); }
Val operator-(const In& a, double b) { return Binary(Value_SubReal, a, b); }
Val operator*(const In& a, double b) { return Binary(Value_MulReal, a, b); }
Val operator-(const In& a) {
    Val r;
    Value_IntSub(&r.v, 0, a.ptr());
    return r;
}

// ---- references ----

Ref Ref::Element(int32_t index) const {
    Ref element(*this);
    if (m_depth >= kMaxDepth) {
        Mark(m_at);
        Error_ReportRuntime("array access nested deeper than %d levels", kMaxDepth);
        return element;
    }
    element.m_index[element.m_depth++] = index;
    return element;
}

RValue* Ref::VariableCell() const {
    bool builtin = m_id >= 0 && m_id < kBuiltinVarIdLimit;
    switch (m_where) {
    case Place::Slot: return m_slot;
    case Place::Object:
        if (m_object == nullptr || builtin) return nullptr;
        // The own cell, as compiled code writes a variable (slot 2), unless the
        // object keeps its variables in a dense array.
        return m_object->slots == nullptr ? Object_CallSlot2(m_object, m_id) : m_object->GetOrCreateVarSlot(m_id);
    case Place::Global:
        if (g_GlobalObject == nullptr) return nullptr;
        if (m_globalSlot) {
            if (g_GlobalObject->slots == nullptr || m_id < 0 ||
                static_cast<uint32_t>(m_id) >= g_GlobalObject->slotCapacity) {
                return nullptr;
            }
            return &g_GlobalObject->slots[m_id];
        }
        if (builtin) return nullptr;
        return g_GlobalObject->slots == nullptr ? Object_CallSlot2(g_GlobalObject, m_id)
                                                : g_GlobalObject->GetOrCreateVarSlot(m_id);
    case Place::Target: return nullptr;
    }
    return nullptr;
}

Ref Ref::operator[](const In& index) const&& { return Element(Value_ToInt32(index.ptr())); }

Ref Ref::operator[](const VarAt& name) const&& {
    Val holder;
    Read(&holder.v);
    return holder[name];
}

void Ref::Read(RValue* result) const {
    Mark(m_at);
    // The read game code makes most, a whole script variable of an object's
    // own map (no built-in has such an id) holding a plain value, with a
    // result that owns nothing to release, is copied straight out of the
    // map's cell; what the path below gives for it is the same.
    if (m_where == Place::Object && m_depth == 0 && m_id >= kFirstScriptVariableId && m_object != nullptr &&
        m_object->slots == nullptr && m_object->varMap != nullptr && !Value_KindOwns(result->kind)) {
        const RValue* cell = m_object->varMap->FindCell(m_id);
        if (cell != nullptr) {
            const uint32_t kind = Value_Kind(cell);
            if (kind < 32 && ((1u << kind) & kPlainKinds & ~kValueOwningKinds) != 0) {
                result->bits = cell->bits;
                result->flags = cell->flags;
                result->kind = cell->kind;
                return;
            }
        }
    }
    int32_t first = m_depth > 0 ? m_index[0] : kWhole;
    if (m_where != Place::Slot && !(m_where == Place::Global && m_globalSlot) && IsGlobalBuiltin(m_id)) {
        Val value;
        BuiltinVar_Get(m_where == Place::Object ? m_object : g_GlobalObject, m_id, first, &value.v);
        ReplaceWithCopy(result, &value.v);
    } else switch (m_where) {
    case Place::Object: (m_by == ReadBy::Id ? ReadByValue : ReadObject)(m_object, m_id, first, result); break;
    case Place::Global: ReadGlobal(m_id, m_globalSlot, first, result); break;
    case Place::Target: (m_by == ReadBy::Reference ? ReadReference : ReadTarget)(m_target, m_id, first, result); break;
    case Place::Slot:
        if (m_depth == 0) {
            ReplaceWithCopy(result, m_slot);
        } else {
            RValue* element = Value_ArrayElementForRead(m_slot, first);
            if (element == nullptr) return;
            ReplaceWithCopy(result, element);
        }
        break;
    }
    for (int k = 1; k < m_depth; ++k) {
        RValue* element = Value_ArrayElementForRead(result, m_index[k]);
        if (element == nullptr) return;
        ReplaceWithCopy(result, element);
    }
}

void Ref::Write(const RValue* value) const {
    Mark(m_at);
    auto* source = const_cast<RValue*>(value);
    if (m_depth <= 1) {
        int32_t index = m_depth == 1 ? m_index[0] : kWhole;
        if (m_where != Place::Slot && !(m_where == Place::Global && m_globalSlot) && IsGlobalBuiltin(m_id)) {
            BuiltinVar_Set(m_where == Place::Object ? m_object : g_GlobalObject, m_id, index, source);
            return;
        }
        switch (m_where) {
        case Place::Object:
            // No object to write into: a routine run with no self (a
            // callback that built-ins call so) or a value that holds no
            // object. Writing on would go through a null object, so the
            // write is reported, as a read on it is, and does nothing.
            if (m_object == nullptr) {
                Error_ReportRuntime("Unable to set variable %s on a missing object", Variable_GetName(m_id));
                return;
            }
            m_object->SetVariable(m_id, index, source);
            return;
        case Place::Global:
            if (m_globalSlot) {
                GlobalVar_Set(m_id, index, source);
            } else if (g_GlobalObject != nullptr) {
                g_GlobalObject->SetVariable(m_id, index, source);
            }
            return;
        case Place::Target: {
            RValue target;
            Value_InitReal(&target, m_target);
            Variable_SetOnTarget(&target, m_id, index, source);
            return;
        }
        case Place::Slot:
            if (m_depth == 0) {
                Value_Assign(m_slot, source);
            } else {
                Value_SetArrayElement(m_slot, source, nullptr, index);
            }
            return;
        }
    }
    // Deeper: a[i][j]... = v. When the variable's own cell can be had, each
    // outer level is made writable as compiled code does it: the holder of the
    // variable, then of each array, goes on the root stack, and an array is
    // copied first only when it is shared (count not 1) under another owner.
    if (RValue* cell = VariableCell()) {
        int rootDepth = RootStack_Depth();
        struct PopAll {
            int depth;
            ~PopAll() { RootStack_Pop(RootStack_Depth() - depth); }
        } popAll{rootDepth};
        if (m_where == Place::Object) RootStack_Push(m_object);
        if (m_where == Place::Global) RootStack_Push(g_GlobalObject);
        for (int k = 0; k < m_depth - 1; ++k) {
            ArrayRange_Clear();
            RValue* element = Array_PrepareForWrite(cell, m_index[k]);
            if (element == nullptr) {
                Error_ReportRuntime("index out of bounds request %d maximum size is %d", ArrayRange_Index(),
                                    ArrayRange_Range());
                return;
            }
            RootStack_Push(cell->arr->holder);
            cell = element;
        }
        Value_SetArrayElement(cell, source, m_object, m_index[m_depth - 1]);
        return;
    }
    // A built-in variable or another target: the first level is handed out by
    // the variable access of the runtime, the deeper ones as above.
    RValue handed;
    Value_InitUndefined(&handed);
    RValue* slot = HandOutFirst(m_where, m_object, m_slot, m_id, m_target, m_globalSlot, m_index[0], &handed);
    for (int k = 1; slot != nullptr && k < m_depth - 1; ++k) {
        ArrayRange_Clear();
        ZBObjectBase* holder = g_ElementContainer;
        RootHold hold(holder);
        RValue* element = Array_PrepareForWrite(slot, m_index[k]);
        if (element == nullptr) {
            Error_ReportRuntime("index out of bounds request %d maximum size is %d", ArrayRange_Index(),
                                ArrayRange_Range());
            slot = nullptr;
            break;
        }
        g_ElementContainer = slot->arr->holder;
        slot = element;
    }
    if (slot == nullptr) return;
    int depth = RootStack_Depth();
    RootStack_Push(g_ElementContainer);
    struct Pop {
        int depth;
        ~Pop() { RootStack_Pop(RootStack_Depth() - depth); }
    } pop{depth};
    Value_SetArrayElement(slot, source, m_object, m_index[m_depth - 1]);
}

void Ref::operator=(const In& value) && { Write(value.ptr()); }

void Ref::operator=(Ref&& value) && {
    Val read(static_cast<Ref&&>(value));
    Write(&read.v);
}

// Read, change in place, write back: the compound assignments of a reference.
namespace {
template <class Change>
void Update(const Ref& ref, Change change) {
    Val current;
    ref.Read(&current.v);
    change(&current.v);
    ref.Write(&current.v);
}
}  // namespace

void Ref::operator+=(const In& r) && {
    Update(*this, [&r](RValue* v) { Value_AddAssign(v, r.ptr()); });
}
void Ref::operator+=(int r) && {
    Update(*this, [r](RValue* v) { Value_AddAssignInt(v, r); });
}
void Ref::operator+=(double r) && {
    Update(*this, [r](RValue* v) { Value_AddAssignReal(v, r); });
}
void Ref::operator-=(const In& r) && {
    Update(*this, [&r](RValue* v) { Value_SubAssign(v, r.ptr()); });
}
void Ref::operator*=(const In& r) && {
    Update(*this, [&r](RValue* v) { Value_MulAssign(v, r.ptr()); });
}
void Ref::operator/=(const In& r) && {
    Update(*this, [&r](RValue* v) { Value_DivAssign(v, r.ptr()); });
}
void Ref::operator++() && {
    Update(*this, [](RValue* v) { Value_Increment(v); });
}
void Ref::operator--() && {
    Update(*this, [](RValue* v) { Value_Decrement(v); });
}

// ---- with ----

WithRange::WithRange(ZBObjectBase** self, ZBObjectBase** other, const RValue* target) : m_self(self), m_other(other) {
    m_it.list = nullptr;
    m_it.cursor = nullptr;
    m_it.savedSelf = *self;
    m_it.savedOther = *other;
    m_count = With_Begin(&m_it, self, other, target);
}

// ---- try/catch ----

TryScope::TryScope() : m_rootDepth(RootStack_Depth()), m_rootEntries(nullptr) {
    if (m_rootDepth == 0) return;
    m_rootEntries = static_cast<ZBObjectBase**>(MEM_ALLOC(sizeof(ZBObjectBase*) * static_cast<size_t>(m_rootDepth)));
    for (int i = 0; i < m_rootDepth; ++i) m_rootEntries[i] = RootStack_At(i);
}

TryScope::~TryScope() {
    if (m_rootEntries != nullptr) MEM_FREE(m_rootEntries);
}

void TryScope::Catch(ZBKWLException& exception) {
    // The code the exception left may have popped entries below the try's
    // depth and pushed others: the stack becomes the copy again, entry by
    // entry, not only its depth.
    RootStack_Pop(RootStack_Depth());
    for (int i = 0; i < m_rootDepth; ++i) RootStack_Push(m_rootEntries[i]);
    Value_Free(&g_caught);
    Value_CopyInto(&g_caught, exception.GetValue());
    g_hasCaught = true;
}

bool TakeCaught(Val* e) {
    if (!g_hasCaught) return false;
    Value_Free(&e->v);
    e->v = g_caught;
    Value_InitUndefined(&g_caught);
    g_hasCaught = false;
    return true;
}

// ---- the frame ----

RoutineLines g_RoutineLines;

void MarkRoutineLine(StackTraceRecord* record, const Where& at) {
    const char* file = g_RoutineLines.file;
    if (file == nullptr || (file != at.file_name() && strcmp(file, at.file_name()) != 0)) return;
    const int32_t line = static_cast<int32_t>(at.line()) - g_RoutineLines.first;
    record->line = line < 1 ? 1 : line;
    record->file = nullptr;
}

void Frame::Begin(const char* name, ZBObjectBase* selfObject, ZBObjectBase* otherObject) {
    m_self = selfObject;
    m_other = otherObject;
    m_savedArguments = g_ArgumentPointers;
    m_savedArgumentCount = g_ArgumentCount;
    m_savedGiven = g_ArgumentGiven;
    ArrayOwner_Save(&m_savedOwner);
    StackTrace_Push(&m_record, name, -1);
    g_ArrayOwner = selfObject;
    m_entered = true;
}

void Frame::EnterEvent(const char* name, ZBObjectBase* selfObject, ZBObjectBase* otherObject) {
    Begin(name, selfObject, otherObject);
    g_ArgumentPointers = nullptr;
    g_ArgumentCount = 0;
    g_ArgumentGiven = 0;
    // Inside interpreted code the debugger's call stack records the routine.
    if (g_VMFrame != nullptr) VM_EnterCompiled(&m_record, name, selfObject, otherObject, 0, nullptr);
}

void Frame::EnterCreation(const char* name, ZBObjectBase* selfObject, ZBObjectBase* otherObject, const char* file,
                          int32_t first, int32_t start) {
    EnterEvent(name, selfObject, otherObject);
    m_record.line = start;
    m_savedLines = g_RoutineLines;
    g_RoutineLines = RoutineLines{&m_record, file, first};
    m_countsLines = true;
}

void Frame::Lines(const Where& at) {
    if (g_RoutineLines.record != &m_record) return;
    g_RoutineLines.file = at.file_name();
    g_RoutineLines.first = static_cast<int32_t>(at.line());
}

void Frame::SetArrayOwner(uint32_t token) {
    g_ArrayOwner = reinterpret_cast<ZBObjectBase*>(static_cast<uintptr_t>(token));
}

void Frame::EnterScript(const char* name, ZBObjectBase* selfObject, ZBObjectBase* otherObject, RValue* result,
                        int argc, RValue** argv, int declared) {
    Begin(name, selfObject, otherObject);
    m_result = result;
    m_arguments = argv;
    m_argumentCount = argc;
    m_given = argc;
    result->bits = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    // The routine gets its own copies even without declared parameters: the
    // caller's pointers may lead to its locals and constant strings, which an
    // assignment to an argument must not reach.
    if (declared > 0 || argc > 0) {
        ArgFrame_BuildIn(&m_frame, argc, declared, argv, m_frameStorage, kInlineArguments);
        m_arguments = ArgFrame_Pointers(&m_frame);
        m_argumentCount = m_frame.count;
    }
    g_ArgumentPointers = m_arguments;
    g_ArgumentCount = m_argumentCount;
    g_ArgumentGiven = argc;
    if (g_VMFrame != nullptr) VM_EnterCompiled(&m_record, name, selfObject, otherObject, m_argumentCount, m_arguments);
}

void Frame::EnterConstructor(const char* name, ZBObjectBase* selfObject, ZBObjectBase* otherObject, RValue* result,
                             int argc, RValue** argv, int declared, KwlRoutine routine) {
    EnterScript(name, selfObject, otherObject, result, argc, argv, declared);
    ZBObjectBase* statics = nullptr;
    if (CScript* script = Script_GetForRoutine(reinterpret_cast<void*>(routine))) {
        for (int32_t i = 0; i < Script_Count(); ++i) {
            if (Script_Get(i) == script) {
                statics = Script_GetStatics(kFunctionIdScriptBase + i);
                break;
            }
        }
    }
    Constructor_CheckNew(m_self, statics);
}

void Frame::Exit() {
    if (m_countsLines) g_RoutineLines = m_savedLines;
    ArgFrame_Free(&m_frame);
    g_ArgumentPointers = m_savedArguments;
    g_ArgumentCount = m_savedArgumentCount;
    g_ArgumentGiven = m_savedGiven;
    StackTrace_Pop(&m_record);
    ArrayOwner_Restore(&m_savedOwner);
    if (g_VMFrame != nullptr) VM_LeaveCompiled(&m_record);
}

Ref Frame::MissingArgument(int32_t i, const Where& at) {
    Mark(at);
    Error_ReportRuntime("argument index %d out of range [%d]", i, m_argumentCount);
    Value_Free(&g_noArgument);
    Value_InitUndefined(&g_noArgument);
    return Ref(Ref::Place::Slot, nullptr, 0, 0, &g_noArgument, false, at);
}

Ref Frame::arg(int32_t i, const In& defaultValue, const Where& at) {
    Ref argument = arg(i, at);
    if (i >= 0 && i < m_argumentCount && Value_Kind(m_arguments[i]) == VALUE_UNDEFINED) {
        Value_Assign(m_arguments[i], defaultValue.ptr());
    }
    return argument;
}

void Frame::Return(const In& v) {
    if (m_result == nullptr) return;
    if (Value_KindOwns(m_result->kind)) {
        Value_Assign(m_result, v.ptr());
    } else {
        Value_CopyInto(m_result, v.ptr());  // nothing to release: the usual single return
    }
}

Target Frame::Of(const In& target) {
    const RValue* v = target.ptr();
    if (Value_Kind(v) == VALUE_OBJECT) return Target(Ref::Place::Object, v->obj, 0, this, Ref::ReadBy::Id);
    int32_t n = Value_ToInt32(v);
    if (Value_Kind(v) == VALUE_REF) return Target(Ref::Place::Target, nullptr, n, this, Ref::ReadBy::Reference);
    if (n == -1) return Target(Ref::Place::Object, m_self, 0, this);
    if (n == -2) return Target(Ref::Place::Object, m_other, 0, this);
    return Target(Ref::Place::Target, nullptr, n, this);
}

Val Target::CallMember(const VarAt& member, int argc, RValue** args) const {
    // The struct or instance first: the method is read from it and runs on it.
    ZBObjectBase* object = m_object;
    if (m_where == Ref::Place::Target) {
        object = Instance_FindForObject(m_target);
        if (object == nullptr) {
            Error_ReportRuntime("Unable to find any instance for object index '%d'", m_target);
            return Val();
        }
    }
    Val method;
    Ref(Ref::Place::Object, object, member.id, 0, nullptr, false, member.at).Read(&method.v);
    Val result;
    Method_Call(object, m_frame->m_self, &result.v, argc, &method.v, args);
    return result;
}

Val Frame::CallScript(const Script& script, int argc, RValue** args) {
    Val result;
    if (script.routine == nullptr) {
        if (script.id < 0) {
            Error_ReportRuntime("script %s was not resolved at start-up", script.text);
            return result;
        }
        // A script held as bytecode: the interpreter takes the values in and
        // hands them back, as the routine would have left them.
        auto* values = static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc > 0 ? argc : 1)));
        for (int i = 0; i < argc; ++i) values[i] = *args[i];
        Script_Perform(script.id, m_self, m_other, argc, &result.v, values);
        for (int i = 0; i < argc; ++i) *args[i] = values[i];
        return result;
    }
    script.routine(m_self, m_other, &result.v, argc, args);
    return result;
}

Val Frame::CallBuiltin(const Builtin& builtin, int argc, RValue** args) {
    Val result;
    if (builtin.id < 0) {
        Error_ReportRuntime("built-in %s was not resolved at start-up", builtin.text);
        return result;
    }
    if (builtin.routine != nullptr) {
        // Its direct form, resolved at start-up.
        builtin.routine(m_self, m_other, &result.v, argc, args);
        return result;
    }
    Builtin_CallByIndex(m_self, m_other, &result.v, argc, builtin.id, args);
    return result;
}

void Frame::EventInherited(const Where& at) {
    Mark(at);
    if (g_EventEntries.callInherited != nullptr) g_EventEntries.callInherited(m_self, m_other);
}

bool Frame::EventPerform(int32_t type, int32_t subtype, const Where& at) {
    Mark(at);
    return g_EventEntries.perform != nullptr && g_EventEntries.perform(m_self, m_other, type, subtype);
}

Val Frame::CallMethodValue(const In& method, int argc, RValue** args) {
    Val result;
    Method_Call(m_self, m_other, &result.v, argc, method.ptr(), args);
    return result;
}

namespace {

// The registry row of a runner routine game code reaches by name, looked up
// again when the registry changed; -1 after a report when it is missing.
int32_t RowOf(const char* name, int32_t* cached) {
    int32_t row = *cached;
    if (row < 0 || row >= Builtin_Count() || strcmp(Builtin_Row(row)->name, name) != 0) {
        if (!Function_FindIdByName(name, &row) || row >= Builtin_Count()) row = -1;
        *cached = row;
    }
    if (row < 0) Error_ReportRuntime("built-in %s is not registered", name);
    return row;
}

}  // namespace

Val Frame::NewStruct(int argc, RValue** args) {
    static int32_t s_newRow = -1;
    Val result;
    int32_t row = RowOf(kNewRoutineName, &s_newRow);
    if (row >= 0) Builtin_CallByIndex(m_self, m_other, &result.v, argc, row, args);
    return result;
}

Val Frame::AssetRef(uint32_t refType, int32_t index) {
    Val v;
    // Asset and instance constants are packed handles, as compiled code holds
    // them; a type or index that no handle can carry is made typed.
    uint32_t family = 0xFF;
    if (refType == REF_INSTANCE) {
        family = kPackedHandleInstance;
    } else if ((refType & 0xFF000000u) == REF_OBJECT && (refType & 0xFFFFFFu) < kPackedHandleInstance) {
        family = refType & 0xFFu;
    }
    if (family != 0xFF && index >= 0 && index <= 0xFFFFFF) {
        Value_InitRef(v.get(), (family << 24) | static_cast<uint32_t>(index));
    } else {
        Value_InitRefTyped(v.get(), refType, index);
    }
    return v;
}

namespace {

// What a name given to CallExtensionByName resolved to, while the tables it
// was looked up in stay as they were. Kept by the text's address (game code
// names extensions by literals) and checked against the text itself.
struct ExtensionName {
    std::string text;
    uint64_t version = 0;
    int32_t id = -1;
};

int32_t ExtensionIdOf(const char* name) {
    static std::unordered_map<const char*, ExtensionName> s_names;
    ExtensionName& entry = s_names[name];
    const uint64_t version = Function_NamesVersion();
    if (entry.version != version || entry.text != name) {
        int32_t id = -1;
        if (!Function_FindIdByName(name, &id)) id = -1;
        entry.text = name;
        entry.version = version;
        entry.id = id;
    }
    return entry.id;
}

}  // namespace

Val Frame::CallExtensionByName(const char* name, int argc, RValue** args) {
    Val result;
    if (name == nullptr) return result;
    const int32_t id = ExtensionIdOf(name);
    if (id < kFunctionIdExtensionBase) return result;
    Extension_CallFromCode(m_self, m_other, result.get(), argc, id, args);
    return result;
}

Val Frame::Struct() const {
    Val result;
    Value_MakeStruct(&result.v);
    return result;
}

Val Frame::Method(KwlRoutine routine) const {
    Val result;
    Value_MakeMethod(&result.v, routine, m_self);
    return result;
}

Val Frame::Unbound(KwlRoutine routine) const {
    Val result;
    Value_MakeMethod(&result.v, routine, nullptr);
    return result;
}

void Frame::Throw(const In& v, const Where& at) const {
    Mark(at);
    Exception_ThrowValue(v.ptr());
}

bool Frame::Has(const In& target, const VarAt& name) const {
    // The runtime's own test, as struct_exists_from_hash gives it to scripts.
    static int32_t s_existsRow = -1;
    Mark(name.at);
    int32_t row = RowOf("struct_exists_from_hash", &s_existsRow);
    if (row < 0) return false;
    Val id = name.id;
    RValue* args[] = {target.ptr(), &id.v};
    Val result;
    Builtin_CallByIndex(m_self, m_other, &result.v, 2, row, args);
    return Value_ToBool(&result.v);
}

bool Frame::Has(const GlobalAt& name) const {
    static int32_t s_globalRow = -1;
    Mark(name.at);
    int32_t row = RowOf("variable_global_exists", &s_globalRow);
    if (row < 0) return false;
    RValue* args[] = {const_cast<RValue*>(KeptNameString(name.global.text))};
    Val result;
    Builtin_CallByIndex(m_self, m_other, &result.v, 1, row, args);
    return Value_ToBool(&result.v);
}

Ref Frame::Static(const VarAt& name) const {
    ZBObjectBase* statics = m_self != nullptr ? m_self->prototype : nullptr;
    return Ref(Ref::Place::Object, statics, name.id, 0, nullptr, false, name.at);
}

bool Frame::StaticsFirst() {
    ZBObjectBase* statics = m_self != nullptr ? m_self->prototype : nullptr;
    if (statics == nullptr) {
        Error_ReportRuntime("static variables outside a constructor");
        return false;
    }
    if (statics->FindVarById(kStaticsInitialisedId) != nullptr) return false;
    RValue one;
    Value_InitReal(&one, 1.0);
    statics->SetVariable(kStaticsInitialisedId, static_cast<int32_t>(kIndexWholeValue), &one);
    return true;
}

}  // namespace kwl

void Kwl_InitRuntime() {
    Call_InitRuntime();
    kwl::Str::BuildAll();
    static bool s_releaseAtExit = false;
    if (!s_releaseAtExit) {
        s_releaseAtExit = true;
        atexit([] {
            kwl::Str::ReleaseAll();
            kwl::ReleaseKeptNameStrings();
        });
    }
}
