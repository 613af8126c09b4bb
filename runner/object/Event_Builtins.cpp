#include "runner/object/Event_Builtins.h"

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/net/AsyncEvent.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Query.h"
#include "runner/object/Object_Class.h"

namespace {

// User event n is other-event subtype 10 + n.
constexpr int32_t kUserEventBase = 10;

}  // namespace

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

KW_BUILTIN(F_EventInherited) {
    (void)result, (void)argc, (void)args;
    Event_CallInherited(self, other);
}

KW_BUILTIN(F_EventPerform) {
    (void)argc;
    const int32_t type = Arg_GetInt32(args, 0);
    const int32_t subtype = Arg_GetInt32(args, 1);
    Value_SetBool(result, Event_Perform(self, other, type, subtype) ? 1 : 0);
}

// Performs the event as the given object has it, on self, under the dispatch
// rules; a script exception of the handler travels on to the caller.
KW_BUILTIN(F_EventPerformObject) {
    (void)argc;
    const int32_t object = Arg_GetInt32(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t subtype = Arg_GetInt32(args, 2);
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime("Attempt to dispatch event on non-instance object");
        Value_SetBool(result, 0);
        return;
    }
    Value_SetBool(result, inst->PerformEvent(Instance_From(other), object, type, subtype, false) ? 1 : 0);
}

KW_BUILTIN(F_EventUser) {
    (void)result, (void)argc;
    const int32_t n = Arg_GetInt32(args, 0);
    Event_PerformOnInstance(self, other, EVENT_OTHER, kUserEventBase + n);
}

// The map belongs to the asynchronous channel from here on.
KW_BUILTIN(F_EventPerformAsync) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t subtype = Arg_GetInt32(args, 0);
    const int32_t map = Arg_GetInt32(args, 1);
    AsyncEvent_Post(map, subtype);
}

// The alarms of self; a self that is not an instance has none.
KW_BUILTIN(F_AlarmSet) {
    (void)result, (void)other, (void)argc;
    const int32_t index = Arg_GetInt32(args, 0);
    const int32_t value = Arg_GetInt32(args, 1);
    if (CInstance* inst = Instance_From(self)) inst->SetAlarm(index, value);
}

KW_BUILTIN(F_AlarmGet) {
    (void)other, (void)argc;
    const int32_t index = Arg_GetInt32(args, 0);
    const CInstance* inst = Instance_From(self);
    Value_SetReal(result, inst != nullptr ? inst->GetAlarm(index) : -1);
}

#undef KW_BUILTIN

bool Event_Perform(ZBObjectBase* self, ZBObjectBase* other, int32_t type, int32_t subtype) {
    return Event_PerformOnInstance(self, other, type, subtype);
}

void Event_InstallDirectCalls() { g_EventEntries = EventEntries{Event_CallInherited, Event_Perform, Instance_Exists}; }
