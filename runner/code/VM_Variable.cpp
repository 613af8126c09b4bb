// The interpreter's push and pop: constants onto the stack, variables of every
// scope read onto it, and the value on top stored into a variable.
//
// A variable reference (the 4-byte operand) holds the variable id in bits
// 0-26; bit 29 set: the scope is the word's immediate, clear: a 4-byte scope is
// on the stack; bit 30 adds 100000 to the scope; bit 31 clear: a 4-byte array
// index is on the stack (on a push also when bits 31 and 28 are both set).
// From the top the stack holds the index, then the scope, then for scope -9
// the instance value, for -10 the container and the key.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Internal.h"
#include "runner/code/Variable_BuiltIn.h"

namespace {

constexpr int32_t kWholeValue = static_cast<int32_t>(kIndexWholeValue);

bool g_undefinedReads = false;  // VM_SetUndefinedReads

// VM_SetDebugStringTable
const char* const* g_debugStrings = nullptr;
int32_t g_debugStringCount = 0;

uint8_t* PushUndefined(uint8_t* sp) {
    RValue v;
    Value_InitUndefined(&v);
    v.flags = 0;
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

// What a variable instruction names once its stack operands are taken.
struct VarAccess {
    int32_t id;
    int32_t scope;
    int32_t index;
    bool arrayCreate;  // reference bit 28
    RValue first;   // -9: the instance value; -10: the container
    RValue second;  // -10: the key
    uint8_t* sp;    // the stack after the operands
};

// Takes the index, scope and scope values of a variable access off the stack.
// False after raising an error.
bool TakeAccess(uint32_t word, const uint8_t* operand, uint8_t* sp, bool push, VMFrame* f, VarAccess* a) {
    uint32_t ref = VM_Load<uint32_t>(operand);
    a->id = static_cast<int32_t>(ref & 0x7FFFFFF);
    a->index = kWholeValue;
    a->arrayCreate = (ref & 0x10000000u) != 0;
    bool hasIndex = (ref & 0x80000000u) == 0 || (push && (ref & 0x90000000u) == 0x90000000u);
    if (hasIndex) {
        a->index = VM_Load<int32_t>(sp);
        sp += 4;
    }
    if ((ref & 0x20000000u) != 0) {
        a->scope = static_cast<int16_t>(word & 0xFFFF);
    } else {
        a->scope = VM_Load<int32_t>(sp);
        sp += 4;
        if ((a->scope == -9 || a->scope == -10) && f->prepared->insns[f->current].aux == 0) {
            VM_Error("%s :: Execution Error - scope %d taken from the stack was not known before the code ran",
                     push ? "Push" : "Pop", a->scope);
            return false;
        }
    }
    // An instance id: a scope from the stack may be any number, so the sum
    // wraps (a scope past the ids is refused as no object).
    if ((ref & 0x40000000u) != 0) a->scope = static_cast<int32_t>(static_cast<uint32_t>(a->scope) + 100000u);
    if (a->scope == -9) {
        a->first = VM_LoadValue(sp);
        sp += 16;
    } else if (a->scope == -10) {
        a->first = VM_LoadValue(sp);
        a->second = VM_LoadValue(sp + 16);
        sp += 32;
    }
    a->sp = sp;
    return true;
}

void ReleaseAccess(VarAccess* a) {
    if (a->scope == -9) Value_Free(&a->first);
    if (a->scope == -10) {
        Value_Free(&a->first);
        Value_Free(&a->second);
    }
}

const char* ScopeName(int32_t scope) {
    switch (scope) {
    case -1: return "self";
    case -2: return "other";
    case -3: return "all";
    case -4: return "noone";
    case -5: return "global";
    case -6: return "builtin";
    case -7: return "local";
    case -8: return "stacktop";
    case -13:
    case -15: return "argument";
    case -16: return "static";
    default: return "instance";
    }
}

ZBObjectBase* Statics(VMFrame* f) { return VM_EntryStatics(f->code); }

// Slot n of an object: its dense slot when it has them, else its cell of id n.
RValue* SlotOf(ZBObjectBase* object, int32_t n) {
    if (object == nullptr) return nullptr;
    if (object->slots != nullptr && static_cast<uint32_t>(n) < object->slotCount) return &object->slots[n];
    return object->FindVarById(n);
}

RValue* ArgumentCell(VMFrame* f, int32_t id, int32_t* k, int32_t* levels);

// The cell of argument slot k of an enclosing function `levels` steps out: the
// locals object's parent chain is walked that far, and that object's slot 0
// holds an object whose slot 1 holds the arguments. Null when the chain is
// shorter or a link is not an object.
RValue* EnclosingArgument(VMFrame* f, int32_t k, int32_t levels) {
    ZBObjectBase* object = f->locals;
    for (int32_t i = 0; i < levels && object != nullptr; ++i) object = object->prototype;
    RValue* scope = SlotOf(object, 0);
    if (scope == nullptr || Value_Kind(scope) != VALUE_OBJECT) return nullptr;
    RValue* args = SlotOf(scope->obj, 1);
    if (args == nullptr || Value_Kind(args) != VALUE_OBJECT) return nullptr;
    return SlotOf(args->obj, k);
}

// The cell of argument slot k of this frame (levels 0) or an enclosing
// function; null when there is none.
RValue* ArgumentCell(VMFrame* f, int32_t id, int32_t* k, int32_t* levels) {
    *k = id & 0xFF;
    *levels = (id >> 8) & 0xFF;
    if (*levels == 0) return *k < f->argCount ? &f->args[*k] : nullptr;
    return EnclosingArgument(f, *k, *levels);
}

// The argument variables read by id: `argument` (indexed) and argument0 ...
// Gives false for a failed read (out of range: the range state set).
bool ReadArgumentVariable(VMFrame* f, int32_t id, int32_t index, RValue* out) {
    const int32_t mark = g_BuiltinVarInstanceMark;
    int32_t n;
    if (id == mark + 1) {
        if (index == kWholeValue || index < 0 || index >= f->argCount) {
            ArrayRange_Set(index, f->argCount);
            return false;
        }
        n = index;
    } else if (id >= mark + 2) {
        n = id - mark - 2;
        if (n >= f->argCount) {
            Value_Free(out);
            Value_InitUndefined(out);
            return true;
        }
        if (index != kWholeValue) {
            RValue whole = f->args[n];
            return Array_GetElement(out, &whole, f->self, index, false, false);
        }
    } else {
        return false;
    }
    Value_Free(out);
    Value_CopyInto(out, &f->args[n]);
    return true;
}

// The argument variable's cell to store into; null when there is none.
RValue* ArgumentVariableCell(VMFrame* f, int32_t id, int32_t* index) {
    const int32_t mark = g_BuiltinVarInstanceMark;
    int32_t n;
    if (id == mark + 1) {
        n = *index;
        *index = kWholeValue;
    } else if (id >= mark + 2) {
        n = id - mark - 2;
    } else {
        return nullptr;
    }
    if (n < 0 || n >= f->argCount) return nullptr;
    return &f->args[n];
}

// Kinds an instance value names an object or instance by, as a number:
// numbers, texts, int32, int64, bool and references (of any type: the
// reference's index is the number).
bool IsNumberTarget(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return true;
    default: return false;
    }
}

bool FirstActive(ZBObjectBase* inst, void* user) {
    if (g_Instances.isLive != nullptr && !g_Instances.isLive(inst)) return true;
    *static_cast<ZBObjectBase**>(user) = inst;
    return false;
}

// The first active instance (neither deactivated nor destroyed) of object
// index n, or instance n; null when there is none (nothing reported).
ZBObjectBase* FirstActiveInstance(int32_t n) {
    ZBObjectBase* found = nullptr;
    if (n >= 0 && n < 100000) {
        if (g_Instances.objectExists != nullptr && g_Instances.objectExists(n) && g_Instances.forEachOfObject != nullptr) {
            g_Instances.forEachOfObject(n, FirstActive, &found);
        }
        return found;
    }
    if (n >= 100000 && g_Instances.findById != nullptr) {
        ZBObjectBase* inst = g_Instances.findById(n);
        if (inst != nullptr) FirstActive(inst, &found);
    }
    return found;
}

// The object an instance value on the stack names; null when none: a struct
// or instance value itself, a number (or text, int32, int64, bool or
// reference) its first active instance. A pointer value is not read as an
// object: it may hold any native address (a buffer's, a texture's), and
// nothing tells one that is an object from one that is not.
ZBObjectBase* ObjectOfValue(const RValue* v) {
    if (Value_Kind(v) == VALUE_OBJECT) return v->obj;
    if (IsNumberTarget(v)) return FirstActiveInstance(Value_ToInt32(v));
    return nullptr;
}

// The member id a container key names: a text names it; a number, int32,
// int64 or bool by its text form (s[$ 5] is the member "5"). Other kinds name
// none (-1).
int32_t KeyId(const RValue* key) {
    switch (Value_Kind(key)) {
    case VALUE_STRING: return Variable_GetMemberId(nullptr, Value_GetText(key));
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        TextBuffer text = {nullptr, 0, 0};
        TextBuffer_AppendValue(&text, key);
        int32_t id = Variable_GetMemberId(nullptr, text.text != nullptr ? text.text : "");
        TextBuffer_Free(&text);
        return id;
    }
    default: return -1;
    }
}

bool ReadOn(ZBObjectBase* object, int32_t id, int32_t index, RValue* out) {
    return object != nullptr && Variable_GetFromObject(object, id, index, out, false, false);
}

// ---- members of the object layer ----
//
// A struct's members named through a struct value (scopes -9 and -10) follow
// the object layer where it differs from a plain variable: a member that holds
// an accessor pair (made by "@@NewProperty@@") runs its getter when read and
// takes a write through the layer's put, which runs its setter. Every other
// member is read and written by id, as a variable is: a put would give a new
// member the flags 7 where a write by id gives 0, and would refuse members
// written by id before (their flags lack the writable bit).

// The accessor pair the member id of object holds, its own or the nearest
// prototype's, or null. Instances and objects outside the object layer (no
// getOwnProperty hook) have none.
const RValue* MemberPair(ZBObjectBase* object, int32_t id) {
    if (object == nullptr || id < 0 || object->kind == OBJECT_KIND_INSTANCE || object->getOwnProperty == nullptr) {
        return nullptr;
    }
    for (ZBObjectBase* p = object; p != nullptr; p = p->prototype) {
        const RValue* cell = p->FindVarById(id);
        if (cell == nullptr || Value_Kind(cell) == VALUE_UNSET) continue;
        return Property_IsPair(cell) ? cell : nullptr;
    }
    return nullptr;
}

// The name of object index n for reports; "(null)" when it has none.
const char* ObjectNameOf(int32_t n) {
    const char* name = g_Instances.objectName != nullptr ? g_Instances.objectName(n) : nullptr;
    return name != nullptr ? name : "(null)";
}

// Reads the variable into out (which starts unset). False for a failed read;
// *reported when the failure has been reported already.
bool Read(VMFrame* f, VarAccess* a, RValue* out, bool* reported) {
    switch (a->scope) {
    case -1: return ReadOn(f->self, a->id, a->index, out);
    case -6:
        // A name a loaded save marked global is read there; a process-wide
        // built-in through its row's getter; anything else on self.
        if (GlobalFlags_Get(a->id) == 1) return ReadOn(g_GlobalObject, a->id, a->index, out);
        if (a->id >= g_BuiltinVarInstanceMark && a->id < kBuiltinVarIdLimit) {
            return BuiltinVar_Get(f->self, a->id, a->index, out);
        }
        return ReadOn(f->self, a->id, a->index, out);
    case -2: return ReadOn(f->other, a->id, a->index, out);
    case -4:
        VM_Error("Unable to find any instance for object index '%d' name '%s'", a->scope, "noone");
        *reported = true;
        return false;
    case -5: return ReadOn(g_GlobalObject, a->id, a->index, out);
    case -7:
        if (f->locals == nullptr) return true;
        if (a->arrayCreate) {
            // The local becomes an (empty) array first when it is not one.
            RValue* cell = f->locals->GetOrCreateVarSlot(a->id);
            if (Value_Kind(cell) != VALUE_ARRAY || cell->arr == nullptr) Array_ResetToEmpty(cell, f->locals);
        }
        return ReadOn(f->locals, a->id, a->index, out);
    case -8:
        if (a->id > 99999 && f->locals != nullptr && f->locals->FindVarById(a->id) != nullptr) {
            if (ReadOn(f->locals, a->id, a->index, out)) return true;
            // A member that fails to read (an index past its end) leaves the
            // name to self.
            Value_Free(out);
            Value_InitUnset(out);
            out->flags = 0;
            ArrayRange_Clear();
        }
        return ReadOn(f->self, a->id, a->index, out);
    case -9:
    case -10: {
        const RValue* target = &a->first;
        if (Value_Kind(target) == VALUE_UNSET) {
            char text[256];
            snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "unset", Variable_GetName(a->id),
                     a->id, a->index);
            ReleaseAccess(a);
            Exception_ThrowReferenceError(text);
        }
        if (Value_Kind(target) == VALUE_UNDEFINED) {
            if (!g_undefinedReads && !(a->scope == -9 && VM_BadRefsIgnore)) {
                Error_ReportRuntime("Variable %s.%s(%d, %d) cannot be resolved.", "undefined",
                                    Variable_GetName(a->id), a->id, a->index);
            }
            Value_InitUndefined(out);
            *reported = true;
            return true;
        }
        if (a->scope == -10 && Value_Kind(target) == VALUE_ARRAY) {
            RValue container = *target;
            ArrayRange_Clear();
            return Array_GetElement(out, &container, f->self, Value_ToInt32(&a->second), false, false);
        }
        ZBObjectBase* object = ObjectOfValue(target);
        if (a->scope == -10 && object != nullptr && Value_Kind(target) == VALUE_OBJECT && object->className != nullptr &&
            strcmp(object->className, "Array") == 0) {
            // An "Array" object answers keys through its elements.
            RValue container = *target;
            return Object_GetMember(&container, &a->second, out);
        }
        if (object == nullptr) {
            // A number names an object or instance whose first active instance
            // is read; anything else was taken for an instance id.
            if (a->scope == -9 && IsNumberTarget(target)) {
                Error_ReportRuntime("Unable to find instance for object index %d", Value_ToInt32(target));
            } else {
                Error_ReportRuntime("Unable to get object for index %d\n", Value_ToInt32(target));
            }
            *reported = true;
            return false;
        }
        int32_t id = a->scope == -10 ? KeyId(&a->second) : a->id;
        if (id < 0) {
            Error_ReportRuntime("could not convert array-style access key to a string");
            *reported = true;
            return false;
        }
        if (const RValue* pair = MemberPair(object, id)) {
            RValue held = *pair;
            PropertyPair_CallGetter(object, out, &held);
            return true;
        }
        return ReadOn(object, id, a->scope == -10 ? kWholeValue : a->index, out);
    }
    case -13: {
        int32_t k = 0, levels = 0;
        RValue* cell = ArgumentCell(f, a->id, &k, &levels);
        if (cell == nullptr) {
            if (levels != 0) {
                VM_Error("Unable to find any instance for argument scope '%d / %d'", k, levels);
                *reported = true;
                return false;
            }
            Value_InitUndefined(out);
            return true;
        }
        Value_Free(out);
        Value_CopyInto(out, cell);
        return true;
    }
    case -14: return true;
    case -15: return ReadArgumentVariable(f, a->id, a->index, out);
    case -16: return ReadOn(Statics(f), a->id, a->index, out);
    default: break;
    }
    if (a->scope == -3 || a->scope >= 0) {
        bool read = Variable_ReadOnTarget(a->scope, a->id, a->index, out, false, false);
        if (!read && g_InstanceNotFound) {
            VM_Error("Unable to find any instance for object index '%d' name '%s'", a->scope, ObjectNameOf(a->scope));
            *reported = true;
        }
        return read;
    }
    VM_Error("Push :: Execution Error - Variable references invalid object (%d).%s", a->scope, Variable_GetName(a->id));
    *reported = true;
    return false;
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    VarAccess a{};
    if (!TakeAccess(word, operand, sp, true, f, &a)) return sp;
    // An empty entry on the root stack while the read runs: writes made by
    // getters it calls are not taken for writes into whatever an outer frame
    // holds there.
    RootHold noContainer(nullptr);
    RValue out;
    Value_InitUnset(&out);
    out.flags = 0;
    bool reported = false;
    ArrayRange_Clear();
    bool read = Read(f, &a, &out, &reported);
    if (f->aborted) return sp;
    if (g_undefinedReads && !reported && !ArrayRange_Test() && Value_Kind(&out) == VALUE_UNSET) {
        Value_InitUndefined(&out);
        read = true;
    }
    if (!read && !reported) {
        if (ArrayRange_Test()) {
            VM_Error("Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", ArrayRange_Index(),
                     ArrayRange_Range(), a.scope, Variable_GetName(a.id), a.id, a.index);
        } else {
            // Self is named by its object index.
            int32_t shown = a.scope;
            if (a.scope == -1 && f->self != nullptr && f->self->kind == OBJECT_KIND_INSTANCE &&
                g_Instances.objectIndex != nullptr) {
                shown = g_Instances.objectIndex(f->self);
            }
            VM_Error("Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown, Variable_GetName(a.id), a.id, a.index);
        }
        Value_Free(&out);
        return sp;
    }
    // A failure reported already lets execution go on with undefined.
    if (!read) Value_InitUndefined(&out);
    if (read && Value_Kind(&out) == VALUE_UNSET) {
        VM_Error("Variable %s.%s(%d, %d) not set before reading it.", ScopeName(a.scope), Variable_GetName(a.id), a.id,
                 a.index);
        return sp;
    }
    if (f->aborted) {
        Value_Free(&out);
        return sp;
    }
    ReleaseAccess(&a);
    out.flags = 0;
    uint8_t* at = a.sp - 16;
    VM_StoreValue(at, out);
    return at;
}

}  // namespace

uint8_t* VM_DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    uint32_t type = (word >> 16) & 0xF;
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        sp -= 8;
        memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= 4;
        memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        const int32_t n = VM_Load<int32_t>(operand);
        const char* text = type == VM_TYPE_STRING ? VM_GetString(n) : VM_GetDebugString(n);
        sp -= 8;
        VM_Store<RefString*>(sp, text != nullptr ? VM_NewString(text) : nullptr);
        return sp;
    }
    case VM_TYPE_IMMEDIATE:
        sp -= 4;
        VM_Store<int32_t>(sp, static_cast<int16_t>(word & 0xFFFF));
        return sp;
    case VM_TYPE_VARIABLE: return PushVariable(word, sp, operand, f);
    default: return sp;
    }
}

uint8_t* VM_DoPushLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    int32_t n = VM_Load<int32_t>(operand);
    RValue* cell = f->locals != nullptr ? f->locals->FindVarById(n) : nullptr;
    if (cell == nullptr || Value_Kind(cell) == VALUE_UNSET) {
        if (g_undefinedReads) return PushUndefined(sp);
        VM_Error("local variable %s(%d) not set before reading it.", Variable_GetName(n), n);
        return sp;
    }
    RValue v;
    Value_CopyInto(&v, cell);
    v.flags = 0;
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

uint8_t* VM_DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame*) {
    int32_t n = VM_Load<int32_t>(operand);
    RValue v;
    Value_InitUnset(&v);
    v.flags = 0;
    if (!GlobalVar_Get(n, kWholeValue, &v, false, false) || Value_Kind(&v) == VALUE_UNSET) {
        const char* name = Variable_GetGlobalName(n);
        Value_Free(&v);
        if (g_undefinedReads) return PushUndefined(sp);
        VM_Error("global variable name '%s' index (%d) not set before reading it.", name != nullptr ? name : "<unknown>", n);
        return sp;
    }
    v.flags = 0;
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

uint8_t* VM_DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame*) {
    int32_t n = VM_Load<int32_t>(operand);
    if (n < 0 || n >= g_BuiltinVarCount) {
        VM_Error("DoPushBuiltin :: variable index is out of range %d max is %d", n, g_BuiltinVarCount);
        return sp;
    }
    // The row's getter with no instance: a per-instance row answers what it
    // gives without one (undefined), a process-wide row its value.
    RValue v;
    Value_InitUnset(&v);
    BuiltinVar_Get(nullptr, n, kWholeValue, &v);
    v.flags = 0;
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

// ---- stores ----

namespace {

// Takes the value of the second type off the stack as a whole value.
RValue TakeStored(uint32_t firstType, uint32_t type, uint8_t** sp) {
    RValue v = VM_SlotToValue(type, *sp);
    if (type == VM_TYPE_INT) {
        Value_InitReal(&v, VM_Load<int32_t>(*sp));
    } else if (type == VM_TYPE_LONG && firstType == VM_TYPE_INT) {
        Value_InitReal(&v, static_cast<double>(VM_Load<int64_t>(*sp)));
    }
    v.flags = 0;
    *sp += VM_SlotBytes(VM_TypeSlot(type));
    return v;
}

// Stores value; false for a failed write (reported when *reported).
bool Write(VMFrame* f, VarAccess* a, RValue* value, bool* reported) {
    switch (a->scope) {
    case -1: return f->self != nullptr && f->self->SetVariable(a->id, a->index, value);
    case -6:
        if (GlobalFlags_Get(a->id) == 1) return g_GlobalObject != nullptr && g_GlobalObject->SetVariable(a->id, a->index, value);
        if (a->id >= g_BuiltinVarInstanceMark && a->id < kBuiltinVarIdLimit) {
            // A row's setter, and BuiltinVar_Set for a row without one,
            // report before they answer false; an id past the rows is not set.
            if (a->id >= g_BuiltinVarCount) return false;
            if (!BuiltinVar_Set(f->self, a->id, a->index, value)) *reported = true;
            return !*reported;
        }
        return f->self != nullptr && f->self->SetVariable(a->id, a->index, value);
    case -8:
        if (GlobalFlags_Get(a->id) == 1) return g_GlobalObject != nullptr && g_GlobalObject->SetVariable(a->id, a->index, value);
        return f->self != nullptr && f->self->SetVariable(a->id, a->index, value);
    case -2: return f->other != nullptr && f->other->SetVariable(a->id, a->index, value);
    case -5: return g_GlobalObject != nullptr && g_GlobalObject->SetVariable(a->id, a->index, value);
    case -7: {
        if (f->locals == nullptr) {
            // Code that declared no locals stores one anyway: the frame makes them.
            f->locals = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            f->locals->className = "Locals";
            f->localsShared = false;
        }
        RootHold hold(f->locals);
        return f->locals->SetVariable(a->id, a->index, value);
    }
    case -9:
    case -10: {
        const RValue* target = &a->first;
        if (a->scope == -10 && Value_Kind(target) == VALUE_ARRAY) {
            RValue container = *target;
            int32_t key = Value_ToInt32(&a->second);
            if (key < 0) return false;
            Array_EnsureSlot(&container, value, f->self, key);
            return true;
        }
        ZBObjectBase* object = Value_Kind(target) == VALUE_UNDEFINED ? nullptr : ObjectOfValue(target);
        if (object == nullptr) {
            if (!VM_BadRefsIgnore) {
                Error_ReportRuntime("Variable %s[%s](%d, %d) cannot be resolved.", "undefined", Variable_GetName(a->id),
                                    a->id, a->index);
            }
            *reported = true;
            return true;
        }
        int32_t id = a->scope == -10 ? KeyId(&a->second) : a->id;
        if (id >= 0 && MemberPair(object, id) != nullptr) {
            Object_Put(object, value, Variable_GetName(id), false);
            return true;
        }
        if (id < 0) {
            Error_ReportRuntime("could not convert array-style access key to a string");
            *reported = true;
            return true;
        }
        RootHold hold(object);
        return object->SetVariable(id, a->scope == -10 ? kWholeValue : a->index, value);
    }
    case -13: {
        int32_t k = 0, levels = 0;
        RValue* cell = ArgumentCell(f, a->id, &k, &levels);
        if (cell == nullptr) {
            VM_Error("Unable to find any instance for argument scope '%d / %d'", k, levels);
            *reported = true;
            return false;
        }
        Value_Replace(cell, value);
        return true;
    }
    case -15: {
        int32_t index = a->index;
        RValue* cell = ArgumentVariableCell(f, a->id, &index);
        if (cell == nullptr) return false;
        if (index == kWholeValue) {
            Value_Replace(cell, value);
            return true;
        }
        Value_SetArrayElement(cell, value, f->self, index);
        return !ArrayRange_Test();
    }
    case -16: {
        ZBObjectBase* statics = Statics(f);
        RootHold hold(statics);
        return statics->SetVariable(a->id, a->index, value);
    }
    default: break;
    }
    // All instances (-3) are no place to store into, as any other negative
    // scope without a row above.
    if (a->scope >= 0) return Variable_SetOnIndex(a->scope, a->id, a->index, value);
    VM_Error("Pop :: Execution Error - Variable references invalid object (%d).%s", a->scope, Variable_GetName(a->id));
    *reported = true;
    return false;
}

bool CollectLive(ZBObjectBase* inst, void* user) {
    if (g_Instances.isLive == nullptr || g_Instances.isLive(inst)) {
        static_cast<std::vector<ZBObjectBase*>*>(user)->push_back(inst);
    }
    return true;
}

// The live instances a scope of 0 or above names: every instance of object
// index n (its descendants' included), or instance n.
std::vector<ZBObjectBase*> InstancesOfScope(int32_t n) {
    std::vector<ZBObjectBase*> found;
    if (n < 100000) {
        if (g_Instances.objectExists != nullptr && g_Instances.objectExists(n) && g_Instances.forEachOfObject != nullptr) {
            g_Instances.forEachOfObject(n, CollectLive, &found);
        }
    } else if (g_Instances.findById != nullptr) {
        ZBObjectBase* inst = g_Instances.findById(n);
        if (inst != nullptr) CollectLive(inst, &found);
    }
    return found;
}

// Reports a failed store the way a pop does.
void ReportFailedStore(const VarAccess& a) {
    if (ArrayRange_Test()) {
        VM_Error("Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", ArrayRange_Index(),
                 ArrayRange_Range(), a.scope, Variable_GetName(a.id), a.id, a.index);
        return;
    }
    const char* detail = Variable_SetFailDetail();
    if (detail == nullptr) {
        VM_Error("Pop :: Execution Error - Variable set failed %s - read only variable?", Variable_GetName(a.id));
    } else {
        VM_Error("Pop :: Execution Error - Variable set failed %s. %s", Variable_GetName(a.id), detail);
    }
}

// The deleting pop: takes no value. On a local it answers (a bool value)
// whether the local held undefined; on members of objects (self, other, the
// global object, a struct or instance value, the statics, the instances a
// scope names) it removes the member; an argument becomes undefined, as it
// cannot be removed from its call.
uint8_t* DeleteVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    VarAccess a{};
    if (!TakeAccess(word, operand, sp, false, f, &a)) return sp;
    if (a.scope == -7) {
        RValue* cell = f->locals != nullptr ? f->locals->FindVarById(a.id) : nullptr;
        RValue answer;
        Value_InitBool(&answer, cell != nullptr && Value_Kind(cell) == VALUE_UNDEFINED ? 1 : 0);
        answer.flags = 0;
        uint8_t* at = a.sp - 16;
        VM_StoreValue(at, answer);
        return at;
    }
    if (a.scope == -13 || a.scope == -15) {
        RValue undefined;
        Value_InitUndefined(&undefined);
        undefined.flags = 0;
        bool reported = false;
        ArrayRange_Clear();
        if (!Write(f, &a, &undefined, &reported)) {
            if (!reported && !f->aborted) ReportFailedStore(a);
            return sp;
        }
        return a.sp;
    }
    std::vector<ZBObjectBase*> objects;
    const char* name = Variable_GetName(a.id);
    std::string key;
    auto globalOrSelf = [&]() { return GlobalFlags_Get(a.id) == 1 ? g_GlobalObject : f->self; };
    switch (a.scope) {
    case -1: objects.push_back(f->self); break;
    case -8: objects.push_back(globalOrSelf()); break;
    case -2: objects.push_back(f->other); break;
    case -5: objects.push_back(g_GlobalObject); break;
    case -16: objects.push_back(Statics(f)); break;
    case -6:
        if (GlobalFlags_Get(a.id) != 1 && a.id >= g_BuiltinVarInstanceMark && a.id < kBuiltinVarIdLimit) {
            // A process-wide built-in is no member to remove: it keeps its
            // value, and a read-only one says it cannot be changed.
            if (a.id < g_BuiltinVarCount && !g_BuiltinVars[a.id].canSet) {
                Error_ReportRuntime("unable to set built in variable %s\n", BuiltinVar_GetName(a.id));
            }
            return a.sp;
        }
        objects.push_back(globalOrSelf());
        break;
    case -9:
    case -10: {
        if (Value_Kind(&a.first) == VALUE_UNSET) {
            ReleaseAccess(&a);
            Exception_ThrowReferenceError("Cannot find variable to delete");
        }
        ZBObjectBase* object = Value_Kind(&a.first) == VALUE_UNDEFINED ? nullptr : ObjectOfValue(&a.first);
        if (a.scope == -10) {
            const int32_t id = KeyId(&a.second);
            if (id < 0) {
                Error_ReportRuntime("could not convert array-style access key to a string");
                ReleaseAccess(&a);
                return a.sp;
            }
            key = Variable_GetName(id);
            name = key.c_str();
        }
        if (object == nullptr) {
            if (!VM_BadRefsIgnore) {
                Error_ReportRuntime("Variable %s[%s](%d, %d) cannot be resolved.", "undefined", name, a.id, a.index);
            }
            ReleaseAccess(&a);
            return a.sp;
        }
        objects.push_back(object);
        break;
    }
    default:
        if (a.scope >= 0) {
            objects = InstancesOfScope(a.scope);
            break;
        }
        VM_Error("Pop :: Execution Error - Variable references invalid object (%d).%s", a.scope, name);
        return sp;
    }
    for (ZBObjectBase* object : objects) {
        if (object == nullptr || name == nullptr) continue;
        RootHold hold(object);
        RValue answer;
        Value_InitUndefined(&answer);
        Object_DeleteProperty(object, &answer, name, false);
        Value_Free(&answer);
    }
    ReleaseAccess(&a);
    return a.sp;
}

}  // namespace

uint8_t* VM_DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    uint32_t first = (word >> 16) & 0xF;
    uint32_t second = (word >> 20) & 0xF;
    if (first == VM_TYPE_IMMEDIATE) {
        int32_t size = second == VM_TYPE_DOUBLE || second == VM_TYPE_LONG || second == VM_TYPE_STRING ? 8
                       : second == VM_TYPE_VARIABLE                                                  ? 16
                                                                                                      : 4;
        int32_t below = static_cast<int8_t>(word & 0xFF) * 4;
        uint8_t saved[16];
        memcpy(saved, sp, static_cast<size_t>(size));
        memmove(sp, sp + size, static_cast<size_t>(below));
        memcpy(sp + below, saved, static_cast<size_t>(size));
        // The check counted the slots the move drops (all of one class).
        const VMInsn& in = f->prepared->insns[f->current];
        for (int32_t i = 0; i < in.target; ++i) {
            VM_ReleaseSlot(in.aux, sp);
            sp += VM_SlotBytes(in.aux);
        }
        return sp;
    }
    if (second == VM_TYPE_DELETE) return DeleteVariable(word, sp, operand, f);
    uint8_t* top = sp;
    RValue value;
    VarAccess a{};
    if (first == VM_TYPE_INT) {
        uint8_t* after = top;
        value = TakeStored(first, second, &after);
        if (!TakeAccess(word, operand, after, false, f, &a)) {
            Value_Free(&value);
            return sp;
        }
    } else {
        if (!TakeAccess(word, operand, top, false, f, &a)) return sp;
        value = TakeStored(first, second, &a.sp);
    }
    // With the array-create flag the stored value goes in with flag bit 1
    // clear (not configurable). Stored values carry no flags otherwise
    // either; the flag is cleared here all the same, where the store says so.
    if (a.arrayCreate) value.flags &= ~2u;
    bool reported = false;
    ArrayRange_Clear();
    bool written = Write(f, &a, &value, &reported);
    if (f->aborted) return sp;
    if (!written && !reported) {
        ReportFailedStore(a);
        return sp;
    }
    Value_Free(&value);
    ReleaseAccess(&a);
    return a.sp;
}

// ---- fast paths for locals ----
//
// A local read or stored whole, with its scope in the word: the cell of the
// locals object is used directly when it holds a plain value (for a store, a
// value that owns nothing, over a cell that owns nothing, so no reference or
// barrier is involved). Everything else takes the general handlers.

namespace {

bool PlainCell(const RValue* cell) {
    uint32_t kind = cell->kind & kValueKindMask;
    return kind != VALUE_UNSET && !Value_KindOwns(kind) && kind != VALUE_ACCESSOR;
}

uint8_t* PushLocalWhole(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    RValue* cell = f->locals != nullptr ? f->locals->FindVarById(static_cast<int32_t>(VM_Load<uint32_t>(operand) & 0x7FFFFFF)) : nullptr;
    if (cell == nullptr || !PlainCell(cell)) return VM_DoPush(word, sp, operand, f);
    RValue v = *cell;
    v.flags = 0;
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

uint8_t* PopLocalWhole(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    RValue* cell = f->locals != nullptr ? f->locals->FindVarById(static_cast<int32_t>(VM_Load<uint32_t>(operand) & 0x7FFFFFF)) : nullptr;
    if (cell == nullptr || !PlainCell(cell)) return VM_DoPop(word, sp, operand, f);
    RValue v = VM_LoadValue(sp);
    uint32_t kind = v.kind & kValueKindMask;
    if (Value_KindOwns(kind) || kind == VALUE_UNSET || kind == VALUE_ACCESSOR) return VM_DoPop(word, sp, operand, f);
    cell->bits = v.bits;
    cell->kind = v.kind;
    return sp + 16;
}

}  // namespace

VMHandler VM_LocalFastHandler(uint32_t word, const uint8_t* operand) {
    if (static_cast<int16_t>(word & 0xFFFF) != -7 || (word & 0x40000000u) == 0) return nullptr;
    uint32_t op = (word >> 24) & 0x1F;
    uint32_t t1 = (word >> 16) & 0xF;
    uint32_t t2 = (word >> 20) & 0xF;
    VMHandler handler = nullptr;
    if (op == 0 && t1 == VM_TYPE_VARIABLE) handler = PushLocalWhole;
    if (op == 5 && t1 == VM_TYPE_VARIABLE && t2 == VM_TYPE_VARIABLE) handler = PopLocalWhole;
    // Only a variable's word carries the 4-byte reference the decoder made
    // room for; any other type may end the code right after its word.
    if (handler == nullptr) return nullptr;
    // Bits 31 and 28 together take an index on a push: only a reference with
    // bit 28 clear names the whole local.
    if ((VM_Load<uint32_t>(operand) & 0xF0000000u) != 0xA0000000u) return nullptr;
    return handler;
}

void VM_SetDebugStringTable(const char* const* texts, int32_t count) {
    g_debugStrings = texts;
    g_debugStringCount = count;
}

void VM_GetDebugStringTable(const char* const** texts, int32_t* count) {
    *texts = g_debugStrings;
    *count = g_debugStringCount;
}

const char* VM_GetDebugString(int32_t index) {
    if (index < 0 || index >= g_debugStringCount || g_debugStrings == nullptr) return nullptr;
    return g_debugStrings[index];
}

void VM_SetUndefinedReads(bool on) { g_undefinedReads = on; }
bool VM_UndefinedReads() { return g_undefinedReads; }
