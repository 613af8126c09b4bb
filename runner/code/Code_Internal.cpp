// Engine-internal built-ins and the shared prototypes of the object layer.
//
// Every routine here may be left by a native exception: Error_ReportRuntime
// throws once the game runs. So whatever a routine changes for its own time
// (the GC root stack, the current array owner, the pending-new counter) is
// put back by a guard object, never by a statement after a call.
#include "runner/code/Code_Internal.h"

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"

namespace {

// Class name that marks the function objects made here; they carry the
// has-instance test and, when constructible, the construct hook.
const char kFunctionClass[] = "Function";
const char kMethodClass[] = "[[Method]]";

// Compiled-code names of scripts start with this; the global holding a
// script's method is named without it.
const char kScriptPrefix[] = "kwl_Script_";
constexpr size_t kScriptPrefixLength = 11;

ZBObjectBase* g_functionPrototype = nullptr;

// ---- small helpers ----

void SetUndefined(RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    result->flags = 0;
}

void SetObject(RValue* result, ZBObjectBase* object) {
    Value_Free(result);
    Value_InitObject(result, object);
    result->flags = 0;
}

bool IsObjectValue(const RValue* v) { return Value_Kind(v) == VALUE_OBJECT; }

bool IsMethodValue(const RValue* v) {
    return IsObjectValue(v) && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD;
}

// The script a method runs: its script resource, else the script whose code
// entry's compiled routine it calls.
CScript* ScriptOfMethod(CScriptRef* method) {
    if (method->script != nullptr) return static_cast<CScript*>(method->script);
    return Script_GetForRoutine(method->compiledRoutine);
}

// ---- construct and has-instance hooks of function objects ----

// The construct hook: a new plain struct.
void ConstructPlainStruct(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    SetObject(result, Object_Create());
}

// 0 false, 1 true, 2 failed (reported).
int HasInstance(ZBObjectBase* function, const RValue* v) {
    if (!IsObjectValue(v) || v->obj == nullptr) return 0;
    const RValue* first = function->slots != nullptr && function->slotCapacity > 0 ? &function->slots[0] : nullptr;
    if (first == nullptr || !IsObjectValue(first) || first->obj == nullptr) {
        Error_ReportRuntime("Left-hand side of instanceof is not an object");
        return 2;
    }
    for (ZBObjectBase* p = v->obj->prototype; p != nullptr; p = p->prototype) {
        if (p == first->obj) return 1;
    }
    return 0;
}

// ---- "toString" routines of the prototypes ----

void FunctionToTextRoutine(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    Method_ToStringText(result, self);
}

// Defines "toString" on prototype as a function object over routine.
void AddToString(ZBObjectBase* prototype, BuiltinRoutine routine) {
    ZBObjectBase* function = FunctionObject_Create(routine, 0, false);
    RootHold hold(function);
    prototype->AddObject("toString", function, kPropertyBuiltin);
    GC_WriteBarrier(prototype, function);
}

// ---- rows ----

void F_This(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) { SetObject(result, self); }
void F_Other(RValue* result, ZBObjectBase*, ZBObjectBase* other, int, RValue*) { SetObject(result, other); }
void F_Global(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { SetObject(result, g_GlobalObject); }

void F_Null(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_Free(result);
    result->bits = 0;
    result->flags = 0;
    result->kind = VALUE_NULL;
}

void F_NullObject(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { SetObject(result, nullptr); }

// Test hooks: the text is data, never a format.
void F_Print(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Console_Printf("%s", argc > 0 ? Arg_GetString(args, 0) : "");
}

void F_Fail(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Error_ReportRuntime("%s", argc > 0 ? Arg_GetString(args, 0) : "");
}

void F_Throw(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TempValue undefined;
    Exception_ThrowValue(argc > 0 ? &args[0] : &undefined.v);
}

void F_Typeof(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    const char* name = "undefined";
    if (argc > 0) {
        const RValue* v = &args[0];
        switch (Value_Kind(v)) {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
            case VALUE_REF:
                name = "number";
                break;
            case VALUE_STRING:
                name = "string";
                break;
            case VALUE_UNDEFINED:
            case VALUE_UNSET:
                name = "undefined";
                break;
            case VALUE_OBJECT:
                name = v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD ? "function" : "object";
                break;
            case VALUE_NULL:
                name = "object";
                break;
            case VALUE_BOOL:
                name = "boolean";
                break;
            default:
                name = "[[unknown]]";
                break;
        }
    }
    Value_Free(result);
    Value_InitString(result, name);
    result->flags = 0;
}

void F_New(RValue* result, ZBObjectBase*, ZBObjectBase* other, int argc, RValue* args) {
    if (argc <= 0) {
        Error_ReportRuntime("Trying to construct something which isn't an object");
        return;
    }
    RValue* f = &args[0];
    if (Value_Kind(f) == VALUE_UNSET) Exception_ThrowReferenceError("Trying to find a constructor which does not exist");
    if (!IsObjectValue(f)) {
        Error_ReportRuntime("Trying to construct something which isn't an object");
        return;
    }
    if (!IsMethodValue(f)) {
        Error_ReportRuntime("Trying to construct something that isn't a function");
        return;
    }
    ZBObjectBase* function = f->obj;
    if (!FunctionObject_Is(function) || (function->flags & kObjectFlagConstructor) == 0) {
        Error_ReportRuntime("Trying to construct something that does not have a constructor");
        return;
    }
    RootHold hold(function);
    ConstructPlainStruct(result, function, other, argc - 1, args + 1);
}

// Releases what argument 0 holds: the caller's own slot (the interpreter's
// stack value), which is left undefined.
void F_Delete(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc > 0) {
        Value_Free(&args[0]);
        Value_InitUndefined(&args[0]);
        args[0].flags = 0;
    }
    SetUndefined(result);
}

void F_InstanceOf(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TempValue missing;
    Value_InitUnset(&missing.v);
    const RValue* c = argc > 0 ? &args[0] : &missing.v;
    const RValue* v = argc > 1 ? &args[1] : &missing.v;
    if (Value_Kind(v) == VALUE_UNSET) Exception_ThrowReferenceError("lhs of instanceof does not exist");
    if (Value_Kind(c) == VALUE_UNSET) Exception_ThrowReferenceError("rhs of instanceof does not exist");
    Value_Free(result);
    Value_InitBool(result, 0);
    result->flags = 0;
    if (!IsObjectValue(c)) {
        Error_ReportRuntime("Trying to look for instances of something which isn't an object");
        return;
    }
    if (c->obj == nullptr) return;
    if (c->obj->kind != OBJECT_KIND_METHOD) {
        Error_ReportRuntime("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (!FunctionObject_Is(c->obj)) {
        Error_ReportRuntime("Trying to find instances of something which isn't a function (1)");
        return;
    }
    if (HasInstance(c->obj, v) == 1) result->real = 1;
}

void F_GetInstance(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    ZBObjectBase* instance = argc > 0 ? Instance_FromTarget(self, other, &args[0]) : nullptr;
    SetObject(result, instance);
}

void F_NewObject(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    ZBObjectBase* s = Object_Create();
    SetObject(result, s);
    RootHold hold(s);
    // A trailing name without a value defines nothing.
    for (int i = 0; i + 1 < argc; i += 2) {
        int32_t id = Variable_GetMemberId(s, Arg_GetString(args, i));
        RValue* cell = s->GetOrCreateVarSlot(id);
        if (cell == nullptr) continue;
        Value_Replace(cell, &args[i + 1]);
        cell->flags = kPropertyPut;
    }
}

// Stores a getter or setter in a slot of an accessor pair: kind accessor
// (11) over the method object, or over nothing when the value is no object.
void StoreAccessorSlot(ZBObjectBase* pair, RValue* slot, const RValue* routine) {
    slot->flags = 0;
    slot->kind = VALUE_ACCESSOR;
    slot->obj = IsObjectValue(routine) ? routine->obj : nullptr;
    if (slot->obj != nullptr) GC_WriteBarrier(pair, slot->obj);
}

void F_NewProperty(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    TempValue none;
    ZBObjectBase* pair = ZBObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_PROPERTY_PAIR, true);
    StoreAccessorSlot(pair, &pair->slots[0], argc > 1 ? &args[1] : &none.v);
    StoreAccessorSlot(pair, &pair->slots[1], argc > 0 ? &args[0] : &none.v);
    SetObject(result, pair);
}

// The method a script id stands for in `new`: the global named after the
// script (its compiled-code name without "kwl_Script_"), made as an unbound
// method and stored there when missing. False when id names no script.
bool ScriptConstructorValue(int32_t id, RValue* out) {
    CScript* script = Script_Get(id - kFunctionIdScriptBase);
    if (script == nullptr) return false;
    const char* globalName = script->code != nullptr && script->code->name != nullptr ? script->code->name : script->name;
    if (strncmp(globalName, kScriptPrefix, kScriptPrefixLength) == 0) globalName += kScriptPrefixLength;
    if (g_GlobalObject != nullptr) {
        RValue* cell = g_GlobalObject->FindVarByName(globalName);
        if (cell != nullptr && Value_Kind(cell) != VALUE_UNSET) {
            Value_Free(out);
            Value_CopyInto(out, cell);
            return true;
        }
    }
    if (!Value_MakeFunctionMethod(out, id)) return false;
    if (g_GlobalObject != nullptr) {
        RootHold hold(g_GlobalObject);
        RValue* cell = g_GlobalObject->GetOrCreateVarByName(globalName);
        if (cell != nullptr) {
            Value_Replace(cell, out);
            cell->flags = kPropertyPut;
        }
    }
    return true;
}

// Argument storage of a constructor call: on the native stack for the usual
// few arguments, an engine block beyond that.
constexpr int kInlineArguments = 16;

template <typename T>
class ArgumentBlock {
public:
    explicit ArgumentBlock(int n)
        : m_items(n <= kInlineArguments ? m_inline : static_cast<T*>(MEM_ALLOC(sizeof(T) * static_cast<size_t>(n)))) {}
    ~ArgumentBlock() {
        if (m_items != m_inline) MEM_FREE(m_items);
    }
    ArgumentBlock(const ArgumentBlock&) = delete;
    ArgumentBlock& operator=(const ArgumentBlock&) = delete;
    T* Items() { return m_items; }

private:
    T m_inline[kInlineArguments];
    T* m_items;
};

// Copies of argument values, released on every exit path.
class ValueCopies {
public:
    ValueCopies(const RValue* source, int n) : m_block(n), m_count(n) {
        for (int i = 0; i < n; ++i) Value_CopyInto(&m_block.Items()[i], &source[i]);
    }
    ~ValueCopies() {
        for (int i = 0; i < m_count; ++i) Value_Free(&m_block.Items()[i]);
    }
    ValueCopies(const ValueCopies&) = delete;
    ValueCopies& operator=(const ValueCopies&) = delete;
    RValue* Items() { return m_block.Items(); }

private:
    ArgumentBlock<RValue> m_block;
    int m_count;
};

}  // namespace

void Struct_ToTextRoutine(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    if (self == nullptr) {
        Value_Free(result);
        Value_InitString(result, "{  }");
        return;
    }
    Struct_ToText(result, self);
}

void Prototype_AddToString(ZBObjectBase* prototype, BuiltinRoutine routine) { AddToString(prototype, routine); }

// ---- objects of the object layer ----

ZBObjectBase* Object_Create() {
    ObjectPrototype_Create();
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

ZBObjectBase* ObjectPrototype_Create() {
    ZBObjectBase* root = Object_GetRootPrototype();
    RValue* cell = root->FindVarByName("toString");
    if (cell == nullptr || !IsMethodValue(cell)) {
        root->flags |= kObjectFlagExtensible;
        AddToString(root, Struct_ToTextRoutine);
    }
    return root;
}

ZBObjectBase* FunctionPrototype_Get() {
    if (g_functionPrototype == nullptr) {
        ZBObjectBase* prototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
        prototype->flags |= kObjectFlagExtensible;
        prototype->className = kMethodClass;
        prototype->getOwnProperty = Object_GetOwnProperty;
        ObjectContainer_Add(prototype);
        // Set before its own "toString" function is made: that function's
        // prototype is this object.
        g_functionPrototype = prototype;
        AddToString(prototype, FunctionToTextRoutine);
    }
    return g_functionPrototype;
}

void FunctionPrototype_Forget() {
    // Out of the container, the collector frees it once no method holds it.
    if (g_functionPrototype != nullptr) ObjectContainer_Remove(g_functionPrototype);
    g_functionPrototype = nullptr;
}

ZBObjectBase* FunctionObject_Create(BuiltinRoutine routine, int32_t argumentCount, bool constructible) {
    RValue value;
    Value_InitUndefined(&value);
    value.flags = 0;
    Value_MakeEmptyMethod(&value);
    CScriptRef* function = static_cast<CScriptRef*>(value.obj);
    RootHold hold(function);
    function->prototype = FunctionPrototype_Get();
    GC_WriteBarrier(function, function->prototype);
    function->flags |= kObjectFlagExtensible;
    if (constructible) function->flags |= kObjectFlagConstructor;
    function->className = kFunctionClass;
    function->getOwnProperty = Object_GetOwnProperty;
    function->deleteProperty = Object_DeleteProperty;
    function->defineOwnProperty = Object_DefineOwnProperty;
    function->nativeRoutine = routine;
    // Dense slot 0 holds the function's prototype object for instanceof; it
    // starts unset.
    function->slots = static_cast<RValue*>(MEM_ALLOC(sizeof(RValue)));
    function->slotCapacity = 1;
    function->slotCount = 1;
    Value_InitUnset(&function->slots[0]);
    function->slots[0].flags = 0;
    function->AddInt("length", argumentCount, 0);
    return function;
}

bool FunctionObject_Is(const ZBObjectBase* object) {
    return object != nullptr && object->kind == OBJECT_KIND_METHOD && object->className == kFunctionClass;
}

bool JS_IsCallable(const RValue* value) {
    switch (Value_Kind(value)) {
        case VALUE_OBJECT:
            return value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_REF:
        case VALUE_UNSET:
            return false;
        default:
            Error_ReportRuntime("unhandled type for JS_IsCallable %d", static_cast<int>(Value_Kind(value)));
            return false;
    }
}


namespace {

bool TakeFirst(ZBObjectBase* inst, void* user) {
    *static_cast<ZBObjectBase**>(user) = inst;
    return false;
}

}  // namespace

ZBObjectBase* Instance_FromTarget(ZBObjectBase* self, ZBObjectBase* other, const RValue* target) {
    if (IsObjectValue(target)) return target->obj;
    int32_t t = Value_ToInt32(target);
    ZBObjectBase* found = nullptr;
    switch (t) {
        case kTargetSelf:
            return self;
        case kTargetOther:
            return other;
        case kTargetGlobal:
            return g_GlobalObject;
        case kTargetAll:
            if (g_Instances.hasRoom != nullptr && !g_Instances.hasRoom()) return nullptr;
            if (g_Instances.forEachInRoom != nullptr) g_Instances.forEachInRoom(TakeFirst, &found);
            return found;
        default:
            break;
    }
    if (t >= kFirstInstanceId) return g_Instances.findById != nullptr ? g_Instances.findById(t) : nullptr;
    if (t < 0) return nullptr;
    if (g_Instances.objectExists != nullptr && !g_Instances.objectExists(t)) return nullptr;
    if (g_Instances.forEachOfObject != nullptr) g_Instances.forEachOfObject(t, TakeFirst, &found);
    if (found == nullptr && g_Instances.forEachPendingChange != nullptr) {
        g_Instances.forEachPendingChange(t, TakeFirst, &found);
    }
    if (found == nullptr && g_Instances.forEachPendingActivation != nullptr) {
        g_Instances.forEachPendingActivation(t, TakeFirst, &found);
    }
    return found;
}

// ---- rows compiled code calls ----

void Builtin_NewKWLObject(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    ZBObjectBase* s = Object_Create();
    SetObject(result, s);

    TempValue made;  // a method made here for a script id
    const RValue* f = argc > 0 ? &args[0] : &made.v;
    if (argc > 0 && !IsObjectValue(f)) {
        if (Value_Kind(f) == VALUE_UNSET) Exception_ThrowReferenceError("Trying to find a constructor which does not exist");
        int32_t id = Arg_GetInt32(args, 0);
        if (id >= kFunctionIdScriptBase && ScriptConstructorValue(id, &made.v)) f = &made.v;
    }
    if (!IsMethodValue(f)) {
        Error_ReportRuntime("Trying to construct something that isn't a function");
        return;
    }
    CScriptRef* method = static_cast<CScriptRef*>(f->obj);
    if ((method->flags & kObjectFlagConstructor) == 0) {
        Error_ReportRuntime("target function for 'new' must be a constructor");
    }
    // The constructor's statics become the prototype, whatever they are: a
    // method without statics (one that reached here past the report above)
    // leaves the struct without a prototype.
    s->prototype = method->statics;
    GC_WriteBarrier(s, s->prototype);
    RootHold holdStruct(s);
    RootHold holdMethod(method);
    ZBObjectBase* calleeOther = IsObjectValue(&method->boundSelf) ? method->boundSelf.obj : self;
    if (CScript* script = ScriptOfMethod(method)) {
        s->className = script->name;
        if (s->prototype != nullptr && s->prototype != Object_GetRootPrototype()) s->prototype->className = script->name;
    }

    ScopedAssign armed(g_PendingNew, 1);  // armed for this one constructor call
    TempValue discarded;
    int count = argc > 0 ? argc - 1 : 0;
    RValue* rest = argc > 0 ? args + 1 : args;
    if (method->compiledRoutine != nullptr) {
        ArgumentBlock<RValue*> pointers(count);
        for (int i = 0; i < count; ++i) pointers.Items()[i] = &rest[i];
        reinterpret_cast<KwlRoutine>(method->compiledRoutine)(s, calleeOther, &discarded.v, count, pointers.Items());
    } else {
        // The callee reads the values in place: it gets copies with their own
        // references, so nothing it does reaches the caller's values.
        ValueCopies copies(rest, count);
        FunctionObject_Call(s, calleeOther, &discarded.v, method, count, copies.Items());
    }
}

void Builtin_NewKWLArray(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = Array_Create();
    GC_WriteBarrier(RootStack_Top(), result->arr->holder);
    if (argc <= 0) return;
    ScopedAssign noOwner(g_ArrayOwner, nullptr);
    RootHold hold(self);
    // The last element first, so the element block is sized once.
    for (int i = argc - 1; i >= 0; --i) Value_SetArrayElement(result, &args[i], self, i);
}

void Internal_RegisterBuiltins() {
    Builtin_Register("@@NewKWLObject@@", Builtin_NewKWLObject, 0);
    Builtin_Register("@@NewKWLArray@@", Builtin_NewKWLArray, 0);
    Builtin_Register("@@This@@", F_This, 0);
    Builtin_Register("@@Global@@", F_Global, 0);
    Builtin_Register("@@try_hook@@", VM_TryHook, 2);
    Builtin_Register("@@try_unhook@@", VM_TryUnhook, 0);
    Builtin_Register("@@throw@@", F_Throw, 1);
    Builtin_Register("@@finish_catch@@", VM_FinishCatch, 0);
    Builtin_Register("@@finish_finally@@", VM_FinishFinally, 0);
    Builtin_Register("$PRINT", F_Print, 1);
    Builtin_Register("$FAIL", F_Fail, 1);
    Builtin_Register("$ERROR", F_Fail, 1);
    Builtin_Register("ERROR", F_Fail, 1);
    Builtin_Register("testFailed", F_Fail, 1);
    Builtin_Register("@@typeof@@", F_Typeof, 1);
    Builtin_Register("@@new@@", F_New, 1);
    Builtin_Register("@@delete@@", F_Delete, 1);
    Builtin_Register("exception_unhandled_handler", F_ExceptionUnhandledHandler, 1);
    Builtin_Register("@@instanceof@@", F_InstanceOf, 2);
    Builtin_Register("@@Null@@", F_Null, 0);
    Builtin_Register("@@NullObject@@", F_NullObject, 0);
    Builtin_Register("@@Other@@", F_Other, 0);
    Builtin_Register("@@GetInstance@@", F_GetInstance, 1);
    Builtin_Register("@@GlobalScope@@", F_Global, 0);
    Builtin_Register("@@NewObject@@", F_NewObject, 0);
    Builtin_Register("@@NewProperty@@", F_NewProperty, 0);
    Builtin_Register("@@CopyStatic@@", VM_CopyStatic, 1);
    Builtin_Register("@@SetStatic@@", VM_SetStatic, 1);
}
