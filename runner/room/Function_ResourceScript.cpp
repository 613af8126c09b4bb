// The script built-ins: script_exists, script_get_name, script_execute and
// script_execute_ext. A routine is chosen by a method value (its function id)
// or by an id: below 100000 a row of the built-in registry, from 100000 on a
// script.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "runner/base/Scoped.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Method.h"
#include "runner/room/Resource_Internal.h"

namespace {

// The script argument read leniently: no range report; a value of another
// kind is reported as the wrong type and gives -1.
int32_t LenientScript(RValue* args, int i) {
    return Arg_GetRef(args, i, REF_SCRIPT, INT32_MAX, nullptr, true, false);
}

int32_t RoutineId(RValue* args) {
    if (Value_Kind(&args[0]) == VALUE_OBJECT && JS_IsCallable(&args[0])) return Method_GetFunctionId(&args[0]);
    return LenientScript(args, 0);
}

// Runs routine id on self and other with count values. A built-in writes
// straight into result; a script's result is moved into it. False when the id
// names neither.
bool Perform(int32_t id, ZBObjectBase* self, ZBObjectBase* other, RValue* result, int count, RValue* values) {
    if (id >= 0 && id < kFunctionIdScriptBase) {
        if (id >= Builtin_Count()) return false;
        // A row reads its declared arguments by position: fewer values than it
        // declares are padded with undefined, so it never reads past them.
        int32_t declared = 0;
        Builtin_GetEntry(id, nullptr, nullptr, &declared);
        std::vector<RValue> padded;
        if (count < declared) {
            padded.resize(size_t(declared));
            for (int32_t i = 0; i < declared; ++i) {
                if (i < count) {
                    padded[size_t(i)] = values[i];
                } else {
                    Value_InitUndefined(&padded[size_t(i)]);
                }
            }
            values = padded.data();
        }
        Script_Perform(id, self, other, count, result, values);
        return true;
    }
    if (id < kFunctionIdScriptBase || Script_Get(id - kFunctionIdScriptBase) == nullptr) return false;
    TempValue scriptResult;
    Script_Perform(id, self, other, count, &scriptResult.v, count > 0 ? values : nullptr);
    Value_Free(result);
    Value_CopyInto(result, &scriptResult.v);
    return true;
}

KW_RESOURCE_BUILTIN(F_ScriptExists) {
    const int32_t id = Arg_GetRef(args, 0, REF_SCRIPT, INT32_MAX, nullptr, true, true);
    Value_SetReal(result, Script_Exists(id) ? 1 : 0);
}

// The name of a method value: its cached name, else the name of the script
// whose routine it calls (then cached); null when it has none.
const char* MethodName(ZBObjectBase* object) {
    if (object->kind != OBJECT_KIND_METHOD) return nullptr;
    CScriptRef* method = static_cast<CScriptRef*>(object);
    if (method->name != nullptr) return method->name;
    const CScript* script = method->compiledRoutine != nullptr ? Script_GetForRoutine(method->compiledRoutine) : nullptr;
    if (script == nullptr || script->name == nullptr) return nullptr;
    const char* name = script->name;
    if (strncmp(name, kScriptRoutinePrefix, kScriptRoutinePrefixLength) == 0) name += kScriptRoutinePrefixLength;
    method->name = name;
    return name;
}

KW_RESOURCE_BUILTIN(F_ScriptGetName) {
    if (Value_Kind(&args[0]) == VALUE_OBJECT && JS_IsCallable(&args[0])) {
        const char* name = MethodName(args[0].obj);
        if (name != nullptr) {
            Value_Free(result);
            Value_InitString(result, name);
        }
        return;
    }
    const int32_t id = LenientScript(args, 0);
    const char* name = "<undefined>";
    if (id >= kFunctionIdScriptBase) {
        name = Script_GetName(id);
    } else if (id >= 0) {
        name = "<unknown>";
        if (id < Builtin_Count()) Builtin_GetEntry(id, &name, nullptr, nullptr);
    }
    Value_Free(result);
    Value_InitString(result, name);
}

KW_RESOURCE_BUILTIN(F_ScriptExecute) {
    if (argc < 1) {
        Error_ReportRuntime("Trying to execute non-existing script.");
        return;
    }
    // A constructor run this way must not report being called without `new`.
    ScopedAssign armed(g_PendingNew, 1);
    const int32_t id = RoutineId(args);
    if (!Perform(id, self, other, result, argc - 1, args + 1)) {
        Error_ReportRuntime("Trying to execute non-existing script.");
    }
}

// Copies of the array elements handed on; each is released exactly once, when
// the call is over or leaves by an exception.
struct ArgumentCopies {
    std::vector<RValue> values;
    ~ArgumentCopies() {
        for (RValue& v : values) Value_Free(&v);
    }
};

KW_RESOURCE_BUILTIN(F_ScriptExecuteExt) {
    if (argc < 1) {
        Error_ReportRuntime("Trying to execute non-existing script.");
        return;
    }
    const bool arrayGiven = argc >= 2 && Value_Kind(&args[1]) == VALUE_ARRAY;
    const ArrayData* array = arrayGiven ? args[1].arr : nullptr;
    const RValue* elements = array != nullptr ? array->elements : nullptr;
    int32_t n = elements != nullptr ? array->length : 0;
    if (argc >= 3) {
        const int32_t offset = Arg_GetInt32(args, 2);
        if (offset < 0 || offset > n) {
            Error_ReportRuntime("array base offset %d is out of range 0..%d", offset, n);
            return;
        }
        elements = elements != nullptr ? elements + offset : nullptr;
        n -= offset;
    }
    if (argc >= 4) {
        const int32_t count = Arg_GetInt32(args, 3);
        if (count < n) n = count < 0 ? 0 : count;
    }
    if (argc >= 2 && !arrayGiven) {
        Error_ReportRuntime("script_execute_ext : argument 2 is not an array");
        return;
    }
    ScopedAssign armed(g_PendingNew, 1);
    const int32_t id = RoutineId(args);
    ArgumentCopies copies;
    copies.values.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) Value_CopyInto(&copies.values[size_t(i)], &elements[i]);
    if (!Perform(id, self, other, result, n, copies.values.data())) {
        Error_ReportRuntime("Trying to execute non-existing script.");
    }
}

}  // namespace

void ResourceScript_RegisterBuiltins() {
    Builtin_Register("script_exists", F_ScriptExists, 1);
    Builtin_Register("script_get_name", F_ScriptGetName, 1);
    Builtin_Register("script_execute", F_ScriptExecute, -1);
    Builtin_Register("script_execute_ext", F_ScriptExecuteExt, -1);
}
