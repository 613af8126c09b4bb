// The event and alarm built-ins, with the direct-call form that compiled
// event handlers use in place of going through the registry.
#pragma once

#include <stdint.h>

class ZBObjectBase;

// event_perform without a result value: the event (type, subtype) of self's
// own object, on self, with other. False when the dispatch rules refuse it.
bool Event_Perform(ZBObjectBase* self, ZBObjectBase* other, int32_t type, int32_t subtype);

// Hands Event_CallInherited and Event_Perform to the game-code layer, whose
// handlers call them directly (g_EventEntries, runner/code/Code_Instances.h).
// Part of installing the instance directory at start-up.
void Event_InstallDirectCalls();

struct RValue;

// The routines of event_inherited, event_perform, event_perform_async,
// event_user, event_perform_object, alarm_set and alarm_get; the misc
// registration (runner/function/Function_Misc.h) appends their rows.
#define EVENT_ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
EVENT_ROUTINE(F_EventInherited);
EVENT_ROUTINE(F_EventPerform);
EVENT_ROUTINE(F_EventPerformAsync);
EVENT_ROUTINE(F_EventUser);
EVENT_ROUTINE(F_EventPerformObject);
EVENT_ROUTINE(F_AlarmSet);
EVENT_ROUTINE(F_AlarmGet);
#undef EVENT_ROUTINE
