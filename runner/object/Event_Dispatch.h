// Event dispatch and the per-frame event passes. Every event handler of game
// code runs through CInstance::PerformEvent (Instance.h) or the entries here:
// they find the object's CEvent for (type, subtype), enforce the nesting
// limit and the rules for clean-up events and pending room changes, and keep
// the current-event context that game code reads back (event_type,
// event_number, event_object).
//
// Passes visit the objects listed for their event in ascending index and each
// object's own instances in creation order; they read the next list link
// before delivering an event, skip instances that are not live, and skip
// instances made during the pass (a pass stamp newer than the counter value
// the pass started with).
//
// Main thread only.
#pragma once

#include <stdint.h>

class ZBObjectBase;
class CInstance;

// The current-event context.
extern int32_t g_EventType;     // 0 until the first event
extern int32_t g_EventSubtype;
extern int32_t g_EventObject;   // the object defining the running event; -1 none
extern int32_t g_EventDepth;    // events running inside each other
// At most this many events run inside each other; the next is refused.
constexpr int32_t kEventMaxDepth = 32;

// Runs the instance's own event with force off; a script exception that
// escapes the event ends the game through the unhandled-exception path.
// False for a null instance and when the rules refuse the event.
bool Event_PerformOnInstance(ZBObjectBase* inst, ZBObjectBase* other, int32_t type, int32_t subtype);
// Runs the event on every live instance of the current room's active list,
// each with itself as other; nothing while a room change is pending.
void Event_PerformAll(int32_t type, int32_t subtype);
// Runs object objectIndex's event on the instance without the instance-kind,
// room-change and clean-up rules.
bool Event_PerformForObject(ZBObjectBase* inst, ZBObjectBase* other, int32_t objectIndex, int32_t type,
                            int32_t subtype);
// event_inherited: the running event of the parent of the current event
// object, on the instance.
bool Event_CallInherited(ZBObjectBase* inst, ZBObjectBase* other);

// ---- the per-frame passes ----

// Step passes: subtype 1 begin step, 0 step, 2 end step.
void Events_Step(int32_t subtype);
// Counts every alarm down and fires those that reach 0.
void Events_Alarms();
// Outside-room and intersect-boundary events of the current room.
void Events_OutsideAndBoundary();
// Asynchronous and other events delivered to every instance that has them
// (subtypes 60-64, 66-75 and 80; anything else does nothing).
void Events_OtherForAll(int32_t subtype);

// ---- names ----

// The event's name for error reports and the debugger; the text lives until
// the next call.
const char* Event_GetName(int32_t type, int32_t subtype);
// A keyboard subtype's name; the text lives until the next call.
const char* Key_GetName(int32_t key);
