/*
 * Makes, changes and destroys instances, and records requests for another room, a restart or the
 * end of the game. Each creation form passes CanCreate and ends in CreateInRoom, which runs
 * pre-create, applies the variable struct and then runs create. Destruction gathers its targets,
 * runs their events and marks them destroyed, counting them in g_DestroyedCount; while rollback
 * defers destroys, a managed instance is marked pending instead. The room and game requests switch
 * nothing themselves: they leave a value in RoomChangeCode, and Room_Goto looks there first so
 * that a pending end is not overwritten.
 */
#include "runner/object/Instance_Create.h"

#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/DataPackage.h"

int32_t g_DestroyedCount = 0;
int32_t g_ManagedObjectGuard = 0;
const char* g_ManagedObjectGuardReason = "";
int32_t g_PendingDestroyCount = 0;
bool g_RollbackDeferDestroy = false;
int32_t g_GameExitCode = 0;

namespace {

// The end scripts last handed over. g_endScriptsDone keeps them from running twice until
// Game_SetEndScripts gives a new list; g_endScriptsRunning tells Game_EndDirect that it was called
// from within one of them.
std::vector<int32_t> g_endScripts;
bool g_endScriptsDone = false;
bool g_endScriptsRunning = false;

bool Guarded(const CInstance* inst) {
    return g_ManagedObjectGuard > 0 && (inst->instanceFlags & kInstManaged) != 0;
}

bool RollbackRunning() { return g_RollbackDeferDestroy; }

// A method value bound to `from`, copied and bound to `to`.
CScriptRef* RebindCopy(const CScriptRef* method, ZBObjectBase* to) {
    // Everything but the bound self is taken over from the method, so the copy runs the same code
    // under the same name. The original is not touched here.
    auto* copy = new CScriptRef();
    copy->nativeRoutine = method->nativeRoutine;
    copy->script = method->script;
    copy->compiledRoutine = method->compiledRoutine;
    Value_CopyInto(&copy->first, &method->first);
    copy->statics = method->statics;
    // The copy now refers to the statics object, so the collector is told of the new reference.
    if (copy->statics != nullptr) GC_WriteBarrier(copy, copy->statics);
    copy->name = method->name;
    copy->flags = method->flags;
    copy->className = method->className;
    copy->prototype = method->prototype;
    // The write barrier for this reference is left to Instance_ApplyVariableStruct, which issues
    // it once the copy is stored.
    Value_InitObject(&copy->boundSelf, to);
    return copy;
}

}  // namespace

// Works in two passes: the ids are gathered, then each variable is looked up and set through
// SetVariable. A method bound to the struct goes over as a copy bound to the instance; other
// values go over as they are. A null argument or an empty map does nothing.
void Instance_ApplyVariableStruct(CInstance* inst, ZBObjectBase* variables) {
    if (inst == nullptr || variables == nullptr || variables->varMap == nullptr || variables->varMap->count == 0) {
        return;
    }
    // Ids first: setting variables may run setters that touch the struct.
    std::vector<int32_t> ids;
    VarHashMap* map = variables->varMap;
    // Used slots may lie anywhere in the table, so the walk runs to capacity and not to count:
    // with 3 variables in 8 slots, stopping after slot 2 could miss some.
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i)) ids.push_back(map->entries[i].key);
    }
    RootHold holdStruct(variables);
    RootHold holdInstance(inst);
    for (int32_t id : ids) {
        // Looked up anew because a setter run for an earlier id may have removed the variable or
        // moved its cell. One that is gone or unset is skipped.
        RValue* cell = variables->FindVarById(id);
        if (cell == nullptr || Value_Kind(cell) == VALUE_UNSET) continue;
        auto* method = cell->kind == VALUE_OBJECT && cell->obj != nullptr && cell->obj->kind == OBJECT_KIND_METHOD
                           ? static_cast<CScriptRef*>(cell->obj)
                           : nullptr;
        // A method bound elsewhere, say to another instance, keeps its binding and takes the plain
        // SetVariable below.
        if (method != nullptr && method->boundSelf.kind == VALUE_OBJECT && method->boundSelf.obj == variables) {
            CScriptRef* copy = RebindCopy(method, inst);
            RValue value;
            Value_InitObject(&value, copy);
            value.flags = kPropertyPut;
            inst->SetVariable(id, static_cast<int32_t>(kIndexWholeValue), &value);
            // Instance and copy refer to each other from here on, so the collector is told of both
            // directions.
            GC_WriteBarrier(inst, copy);
            GC_WriteBarrier(copy, inst);
            // The struct's own method now runs on the instance too.
            Value_InitObject(&method->boundSelf, inst);
            GC_WriteBarrier(method, inst);
            continue;
        }
        inst->SetVariable(id, static_cast<int32_t>(kIndexWholeValue), cell);
    }
}

namespace {

// The steps of creation shared by the depth and layer forms; layer null: by depth.
CInstance* CreateInRoom(int32_t object, float x, float y, float depth, CLayer* layer, ZBObjectBase* owner,
                        ZBObjectBase* variables) {
    // Neither the record nor CurrentRoom is tested for null below; the public forms call CanCreate
    // first for that reason.
    CObject* record = Object_FindByIndex(object);
    // Reported before the instance is made: once the game runs the report
    // throws, and an instance made first would be left half-made, holding an
    // id and sitting in its object's lists with no room to hold it.
    if (g_ManagedObjectGuard > 0 && (record->flags & kObjectManaged) != 0) {
        Error_ReportRuntime(
            "Unable to create managed object during draw or destroy event and before the rollback start event. %s",
            g_ManagedObjectGuardReason);
    }
    CInstance* inst = layer != nullptr ? CurrentRoom->CreateInstanceOnLayer(x, y, layer, object)
                                       : CurrentRoom->CreateInstanceAtDepth(x, y, depth, object);
    RootHold hold(inst);
    // Set before the first event, so pre-create and create code already finds the instance tied to
    // its owner.
    if (owner != nullptr) {
        inst->instanceFlags |= kInstOwnedBySequence | kInstInSequence | kInstCreatedBySequence;
        inst->sequenceInstance = owner;
        GC_WriteBarrier(inst, owner);
    }
    const bool ran = inst->PerformEvent(inst, inst->objectIndex, EVENT_PRECREATE, 0, false);
    // On a layer, an instance whose pre-create a pending room change refused
    // gets neither its variables nor its create event.
    if (layer != nullptr && !ran) return inst;
    // Placed between the two events: the struct's values replace what pre-create set, and the
    // create event can read them. If pre-create sets a variable to 10 and the struct holds 25 for
    // it, create reads 25.
    Instance_ApplyVariableStruct(inst, variables);
    inst->instanceFlags |= kInstCleanupAllowed;
    inst->PerformEvent(inst, inst->objectIndex, EVENT_CREATE, 0, false);
    return inst;
}

// A missing room fails silently, a missing object is reported.
bool CanCreate(int32_t object) {
    if (CurrentRoom == nullptr) return false;
    if (!Object_Exists(object)) {
        Error_ReportRuntime("Creating instance for non-existing object: %d", object);
        return false;
    }
    return true;
}

}  // namespace

CInstance* Instance_CreateDepth(int32_t object, float x, float y, float depth, ZBObjectBase* owner,
                                ZBObjectBase* variables) {
    if (!CanCreate(object)) return nullptr;
    return CreateInRoom(object, x, y, depth, nullptr, owner, variables);
}

CInstance* Instance_CreateLayer(int32_t object, float x, float y, int32_t layerId, ZBObjectBase* owner,
                                ZBObjectBase* variables) {
    if (!CanCreate(object)) return nullptr;
    CLayer* layer = CurrentRoom->GetLayer(layerId);
    if (layer == nullptr) {
        Error_ReportRuntime("instance_create_layer :: specified layer (%d) does not exist", layerId);
        return nullptr;
    }
    // The depth of 0 goes unused: with a layer, CreateInRoom calls CreateInstanceOnLayer, which
    // takes no depth.
    return CreateInRoom(object, x, y, 0, layer, owner, variables);
}

CInstance* Instance_CreateLayerByName(int32_t object, float x, float y, const char* layerName, ZBObjectBase* owner,
                                      ZBObjectBase* variables) {
    if (!CanCreate(object)) return nullptr;
    CLayer* layer = CurrentRoom->FindLayerByName(layerName);
    if (layer == nullptr) {
        // A null name is printed as empty text, since %s must not be given a null pointer.
        Error_ReportRuntime("instance_create_layer :: specified layer \"%s\" does not exist",
                            layerName != nullptr ? layerName : "");
        return nullptr;
    }
    return CreateInRoom(object, x, y, 0, layer, owner, variables);
}

// ---- destruction ----

void Instance_DestroyWithEvents(ZBObjectBase* target) {
    CInstance* inst = Instance_From(target);
    if (inst == nullptr) {
        Error_ReportRuntime("not an instance");
        return;
    }
    // The mark goes up before the events and is not taken down here. A destroy event that destroys
    // its own instance therefore comes back to this test and returns at once instead of recursing.
    if ((inst->instanceFlags & kInstDestroyRunning) != 0) return;
    inst->instanceFlags |= kInstDestroyRunning;
    inst->PerformEvent(inst, inst->objectIndex, EVENT_DESTROY, 0, false);
    inst->PerformEvent(inst, inst->objectIndex, EVENT_CLEANUP, 0, false);
    // Marked only after both events, so their code still sees an instance that is not yet
    // destroyed.
    inst->instanceFlags |= kInstDestroyed;
    ++g_DestroyedCount;
}

// InstanceIterator resolves the target against self and other; each instance found is then
// deferred, destroyed with its events, or destroyed with clean-up alone. The flags are read in the
// second pass, so an instance that an earlier one's event has destroyed is passed over.
void Instance_Destroy(ZBObjectBase* self, ZBObjectBase* other, int32_t target, bool runDestroyEvent,
                      bool skipRollbackDeferral) {
    // Gather first: the events of one instance may create or destroy others.
    std::vector<ZBObjectBase*> found;
    for (InstanceIterator it(target, self, other, false); it.Current() != nullptr; it.Advance()) {
        found.push_back(it.Current());
    }
    for (ZBObjectBase* object : found) {
        CInstance* inst = Instance_From(object);
        if (inst == nullptr) {
            // Self or other may be a struct: the destroy reports it.
            if (runDestroyEvent) Instance_DestroyWithEvents(object);
            continue;
        }
        if (Guarded(inst)) {
            Error_ReportRuntime(
                "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
        }
        if ((inst->instanceFlags & (kInstDestroyed | kInstDeactivated)) != 0) continue;
        if (!skipRollbackDeferral && (inst->instanceFlags & kInstManaged) != 0 && RollbackRunning()) {
            // The first request fixes the frame, the count and whether the destroy event is to
            // run; later ones change nothing. A destroy with its event followed by one without
            // leaves kInstPendingRunsDestroy set and raises g_PendingDestroyCount by 1, not 2.
            if ((inst->instanceFlags & kInstDestroyPending) == 0) {
                inst->instanceFlags |= kInstDestroyPending;
                inst->rollbackDestroyFrame = g_RoomRollbackFrame;
                ++g_PendingDestroyCount;
                if (runDestroyEvent) {
                    inst->instanceFlags |= kInstPendingRunsDestroy;
                } else {
                    inst->instanceFlags &= ~kInstPendingRunsDestroy;
                }
            }
            continue;
        }
        if (runDestroyEvent) {
            Instance_DestroyWithEvents(inst);
        } else {
            // Clean-up runs even without runDestroyEvent; only the destroy event is left out.
            inst->PerformEvent(inst, inst->objectIndex, EVENT_CLEANUP, 0, false);
            inst->instanceFlags |= kInstDestroyed;
            ++g_DestroyedCount;
        }
    }
}

// ---- object change ----

void Instance_ChangeObject(ZBObjectBase* target, int32_t object, bool runEvents) {
    if (!Object_Exists(object)) {
        Error_ReportRuntime("Asking to change into non-existing object: %d", object);
        return;
    }
    CInstance* inst = Instance_From(target);
    // Changing into the object it already is runs no events, even with runEvents.
    if (inst != nullptr && inst->objectIndex == object) return;
    if (inst == nullptr) {
        Error_ReportRuntime("not an instance");
        return;
    }
    // Called from the instance's own destroy event, the change must not start destroy and clean-up
    // a second time.
    const bool destroying = (inst->instanceFlags & kInstDestroyRunning) != 0;
    if (runEvents && !destroying) {
        inst->PerformEvent(inst, inst->objectIndex, EVENT_DESTROY, 0, false);
        inst->PerformEvent(inst, inst->objectIndex, EVENT_CLEANUP, 0, false);
    }
    // The calls above run events of the old object, those below events of the new one: changing 3
    // into 7 runs destroy and clean-up of 3, then pre-create and create of 7.
    inst->SetObjectIndex(object);
    if (runEvents) {
        inst->PerformEvent(inst, inst->objectIndex, EVENT_PRECREATE, 0, false);
        inst->PerformEvent(inst, inst->objectIndex, EVENT_CREATE, 0, false);
    }
}

// ---- the game ----

void Game_SetEndScripts(const int32_t* codeIndices, int32_t count) {
    g_endScripts.assign(codeIndices, codeIndices + count);
    g_endScriptsDone = false;
}

void Game_RunEndScripts() {
    // The game ends by the debugger's restart, not by its own end.
    if (Debug_RestartPending()) return;
    g_endScriptsRunning = true;
    if (!g_endScriptsDone) {
        // The destructor settles both flags even when a script throws. Otherwise the scripts could
        // run again, and a g_endScriptsRunning left up would make every later Game_EndDirect
        // return early.
        struct Clear {
            ~Clear() {
                g_endScriptsDone = true;
                g_endScriptsRunning = false;
            }
        } clear;
        for (int32_t index : g_endScripts) {
            CCode* code = Code_GetByIndex(index);
            if (code == nullptr) continue;
            TempValue result;
            CCode_Execute(g_GlobalObject, g_GlobalObject, code, &result.v, 0);
        }
    }
    g_endScriptsRunning = false;
    // Written after the scripts, so it replaces a room change that one of them asked for.
    RoomChangeCode = kRoomChangeEndGame;
}

void Game_EndDirect(int argc, RValue** args) {
    // Stored ahead of the running test, so an end script can still change the code: after
    // game_end(1), a script calling game_end(3) returns here at once and the outer call prints 3.
    if (argc >= 1) g_GameExitCode = Value_AsInt32(args[0]);
    if (g_endScriptsRunning) return;
    Game_RunEndScripts();
    // The game's own output: a tool reading the "-output" file learns the
    // exit code from this line.
    OutputConsole->Output("###game_end###%d\n", g_GameExitCode);
}

void Game_Restart() {
    RoomChangeCode = kRoomChangeRestart;
    if (g_GameHeader.debugDisabled == 0) Debug_QueueMessage(kDebugMessageGameFlow, "Game restarted");
}

void Game_RestartDirect() { Game_Restart(); }

// ---- rooms ----

void Room_Goto(int32_t room) {
    // An end already asked for wins over a room change; the pending value stays as it is.
    if (RoomChangeCode == kRoomChangeEndAfterError || RoomChangeCode == kRoomChangeEndGame) {
        Console_Printf("Unable to change room when exiting the game\n");
        return;
    }
    // The transition kind would go back to 0 here; its setter already keeps 0 only.
    RoomChangeCode = room;
    // The code is replaced before the report, because the report may throw and would otherwise
    // leave the bad room number pending.
    if (!Room_Exists(room)) {
        RoomChangeCode = kRoomChangeEndAfterError;
        Error_ReportRuntime("Unexisting room number: %d", room);
    }
}

void Room_GotoNext() {
    const int32_t next = Room_GetNext(Room_Current);
    // Either sign is enough: the current room is the last one, or the lookup gave a negative
    // number. As in Room_Goto, the code is set before the report.
    if (Room_Current == Room_GetLast() || next < 0) {
        RoomChangeCode = kRoomChangeEndAfterError;
        Error_ReportRuntime("Moving to next room after the last room.");
        return;
    }
    Room_Goto(next);
}

void Room_GotoPrevious() {
    const int32_t previous = Room_GetPrevious(Room_Current);
    if (Room_Current == Room_GetFirst() || previous < 0) {
        RoomChangeCode = kRoomChangeEndAfterError;
        Error_ReportRuntime("Moving to previous room before the first room.");
        return;
    }
    Room_Goto(previous);
}
