// The event and alarm built-ins, with the direct-call form that compiled
// event handlers use in place of going through the registry.
#pragma once

#include <stdint.h>

class ZBObjectBase;

// event_perform without a result value: the event (type, subtype) of self's
// own object, on self, with other. False when the dispatch rules refuse it.
bool Event_Perform(ZBObjectBase* self, ZBObjectBase* other, int32_t type, int32_t subtype);

// event_inherited, event_perform, event_perform_async, event_user,
// event_perform_object, alarm_set and alarm_get.
void Event_RegisterBuiltins();
