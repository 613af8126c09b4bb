// Script functions called by built-ins: reading a callable argument and
// calling it once per element or character.
#pragma once

#include "runner/code/Code_Value.h"

class ZBObjectBase;

// A callable argument held for the length of one built-in call.
struct Callback {
    TempValue method;    // the method value (a temporary unbound one for a function id)
    ZBObjectBase* self;  // the caller's self and other, passed to the call
    ZBObjectBase* other;
};

// Reads args[i] into callback through Arg_GetMethod: a method value as it
// is; a number, int32, int64, bool or script reference naming a built-in or a
// script as the unbound method the built-in `method` makes for it. Anything
// else reports "%s :: argument %d is neither a method or a function" and gives
// false.
bool Callback_Read(Callback* callback, RValue* args, int i, ZBObjectBase* self, ZBObjectBase* other);

// Calls the function with argc contiguous argument values; result (released
// first) receives its answer. A bound method runs on its bound self with the
// caller's self as other; an unbound one on the caller's self and other.
void Callback_Call(Callback* callback, RValue* result, int argc, RValue* args);
