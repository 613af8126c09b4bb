#include "runner/function/Function_ArrayCall.h"

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"

bool Callback_Read(Callback* callback, RValue* args, int i, ZBObjectBase* self, ZBObjectBase* other) {
    callback->self = self;
    callback->other = other;
    const RValue* v = &args[i];
    if (Value_IsScriptOrMethod(v)) {
        if (Value_Kind(v) == VALUE_OBJECT) {
            Value_Copy(&callback->method.v, v);
            return true;
        }
        if (Value_MakeFunctionMethod(&callback->method.v, Value_ToInt32(v))) return true;
    }
    Error_ReportRuntime("%s :: argument %d is neither a method or a function", Builtin_GetName(g_CurrentBuiltin), i);
    return false;
}

void Callback_Call(Callback* callback, RValue* result, int argc, RValue* args) {
    Value_Free(result);
    Value_InitUndefined(result);
    result->flags = 0;
    Method_InvokeBound(callback->self, callback->other, result, &callback->method.v, argc, args);
}
