// Engine-internal built-ins and the shared prototypes of the object layer.
//
// Operations of the language that have no callable name (struct and array
// literals, new, typeof, instanceof, delete, the statics of constructors) are
// registry rows under names game code cannot spell ("@@NewKWLObject@@", ...),
// plus the test hooks "$PRINT", "$FAIL", "$ERROR", "ERROR" and "testFailed".
// Compiled code calls "@@NewKWLObject@@" and "@@NewKWLArray@@" by id; the rest
// serve the bytecode interpreter, whose try blocks run through "@@try_hook@@",
// "@@try_unhook@@", "@@finish_catch@@" and "@@finish_finally@@" (VM_Exec.h).
// The statics rows of interpreted constructors are registered so ids stay in
// place, and report that they are not supported when called.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"

struct RValue;
class ZBObjectBase;

// Appends the 28 rows in their fixed order (ids follow the registry's order).
void Internal_RegisterBuiltins();

// ---- objects of the object layer ----

// A new plain struct: root "Object" prototype, extensible, class "Object".
ZBObjectBase* Object_Create();
// The root "Object" prototype with its "toString" function (Struct_ToText);
// the function is added when the prototype has none.
ZBObjectBase* ObjectPrototype_Create();
// The "[[Method]]" function prototype of every function object.
ZBObjectBase* FunctionPrototype_Get();
// A function object: a method object of class "Function" with the function
// prototype, the native routine, the has-instance test, the construct hook
// when constructible, and member "length" = argumentCount.
ZBObjectBase* FunctionObject_Create(BuiltinRoutine routine, int32_t argumentCount, bool constructible);
// Function objects made by FunctionObject_Create: they answer instanceof, and
// the constructible ones construct through "@@new@@".
bool FunctionObject_Is(const ZBObjectBase* object);

// True for an object value holding a method; false for numbers, strings,
// undefined, int32, int64, null, bool, references and unset; other kinds
// report "unhandled type for JS_IsCallable %d" and give false.
bool JS_IsCallable(const RValue* value);

// The first instance target denotes, as instance iteration gives them (no
// liveness test): -1 self, -2 other, -5 the global object, -3 the head of the
// room's active list, an object index (its list with descendants, then the
// pending object-change and activation lists), an instance id (the id map);
// an object value gives its object. Null when there is none.
ZBObjectBase* Instance_FromTarget(ZBObjectBase* self, ZBObjectBase* other, const RValue* target);

// result := "{ name : value, ... }" for struct s: its own members in member
// order, then the property accessors of its prototype chain.
void Struct_ToText(RValue* result, ZBObjectBase* s);
// The same as a "toString" routine: "{  }" for no self.
void Struct_ToTextRoutine(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
// Defines "toString" on prototype as a function object over routine.
void Prototype_AddToString(ZBObjectBase* prototype, BuiltinRoutine routine);

// ---- rows compiled code calls ----

// new F(args): args[0] is F, the constructor's arguments follow.
void Builtin_NewKWLObject(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
// Array literal of the arguments.
void Builtin_NewKWLArray(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
