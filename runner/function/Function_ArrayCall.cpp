/*
 * Turns a script argument into a held method and invokes it, so a built-in resolves its callable
 * once and can then call it for many elements.
 */
#include "runner/function/Function_ArrayCall.h"

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"

bool Callback_Read(Callback* callback, RValue* args, int i, ZBObjectBase* self, ZBObjectBase* other) {
    callback->self = self;
    callback->other = other;
    RValue* method = Arg_GetMethod(args, i, self, other);
    if (method == nullptr) return false;
    Value_Copy(&callback->method.v, method);
    return true;
}

void Callback_Call(Callback* callback, RValue* result, int argc, RValue* args) {
    Value_Free(result);
    // result is already a valid undefined value when the invoked method starts.
    Value_InitUndefined(result);
    result->flags = 0;
    Method_InvokeBound(callback->self, callback->other, result, &callback->method.v, argc, args);
}
