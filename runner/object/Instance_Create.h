// Instance creation and destruction, and the requests for another room or
// the end of the game. The room keeps the instances (Room.h); the main loop
// acts on the pending room change after the frame.
//
// Main thread only.
#pragma once

#include <stdint.h>

class ZBObjectBase;
class CInstance;
struct RValue;

// A new instance of object at (x, y) and depth, with its pre-create event,
// the variables of `variables` (a struct or null) and its create event run.
// Null without a room or for an object that does not exist (reported).
// `owner` is a sequence-owned managed object or null.
CInstance* Instance_CreateDepth(int32_t object, float x, float y, float depth, ZBObjectBase* owner,
                                ZBObjectBase* variables);
// The same on the current room's layer with that id, or with that name
// (without regard to case); a missing layer is reported and gives null. The
// layer's depth is the instance's.
CInstance* Instance_CreateLayer(int32_t object, float x, float y, int32_t layerId, ZBObjectBase* owner,
                                ZBObjectBase* variables);
CInstance* Instance_CreateLayerByName(int32_t object, float x, float y, const char* layerName, ZBObjectBase* owner,
                                      ZBObjectBase* variables);
// Sets every variable of the struct on the instance; methods bound to the
// struct are rebound to the instance.
void Instance_ApplyVariableStruct(CInstance* inst, ZBObjectBase* variables);

// Destroys every instance the target denotes (-1 self, -2 other, -3 all, an
// object index, an instance id), with the destroy event when runDestroyEvent.
void Instance_Destroy(ZBObjectBase* self, ZBObjectBase* other, int32_t target, bool runDestroyEvent,
                      bool skipRollbackDeferral);
// Destroy event, clean-up event, destroyed mark; runs once per instance.
void Instance_DestroyWithEvents(ZBObjectBase* inst);
// Instances destroyed so far (the room removes them after the step).
extern int32_t g_DestroyedCount;

// Turns the instance into an instance of object, with the destroy, clean-up,
// pre-create and create events when runEvents (instance_change).
void Instance_ChangeObject(ZBObjectBase* inst, int32_t object, bool runEvents);

// ---- the managed-object guard of rollback play ----

// Raised while managed objects must not change; the reason goes into the reports.
extern int32_t g_ManagedObjectGuard;
extern const char* g_ManagedObjectGuardReason;
// Destroys deferred until their rollback frame is confirmed.
extern int32_t g_PendingDestroyCount;
// While set (a sync-test session runs), destroying a managed instance only
// marks it destroy-pending, stamped with the current rollback frame.
extern bool g_RollbackDeferDestroy;

// ---- the game and its rooms ----

// The code indices run once on the global object when the game ends.
void Game_SetEndScripts(const int32_t* codeIndices, int32_t count);
void Game_RunEndScripts();
// game_end's body: the optional exit code, the end scripts, -100.
void Game_EndDirect(int argc, RValue** args);
void Game_RestartDirect();
void Game_Restart();
// The exit code game_end asked for.
extern int32_t g_GameExitCode;

void Room_Goto(int32_t room);
void Room_GotoNext();
void Room_GotoPrevious();

// Registers the game and room built-ins.
void Game_RegisterBuiltins();
