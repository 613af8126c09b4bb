// Method values and weak references: method binds a function to a struct or an
// instance (or makes an unbound function value), method_call calls one with an
// argument array, method_get_index and method_get_self take one apart, and the
// weak_ref_ built-ins hold a struct or instance without keeping it alive.
//
// Unbound methods made from a function id are cached by id and kept alive in
// the object container, so method(undefined, f) gives the same object every
// time for the same f.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// The function id behind a method value: a script id (100000 + index), a
// registry index, or -1.
int32_t Method_GetFunctionId(const RValue* method);

// Empties the cache of unbound methods, releasing its hold on them (game end,
// tests).
void Method_ClearCache();

void F_Method(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_MethodGetIndex(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_MethodGetSelf(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_MethodCall(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_WeakRefCreate(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_WeakRefAlive(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_WeakRefAnyAlive(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
