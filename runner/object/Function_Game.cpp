// The game and room built-ins, and the instance creation and destruction
// built-ins, registered in the "Game.." group.
#include <stdint.h>

#include "runner/base/Timing.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/io/GameSave.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room.h"
#include "runner/run/GameChange.h"
#include "runner/run/Startup.h"
#include "runner/object/Collision.h"
#include "runner/object/Motion.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Instance_Copy.h"

namespace {

// The longest sleep: one wait of the frame timer's plain mode.
constexpr int64_t kMaxSleepMicros = 3000000;

// A target argument: an instance value gives its id, a reference its index,
// anything else its whole number.
int32_t TargetOf(const RValue* v) {
    if (Value_Kind(v) == VALUE_OBJECT) {
        CInstance* inst = Instance_From(v->obj);
        if (inst != nullptr) return inst->id;
    }
    return Value_AsInt32(v);
}

int32_t IndexOf(RValue* args, int i) {
    return Value_Kind(&args[i]) == VALUE_REF ? Value_RefIndex(&args[i]) : Arg_GetInt32(args, i);
}

// The optional fifth argument of the creation built-ins: a struct, else
// reported and ignored.
ZBObjectBase* VariablesArgument(int argc, RValue* args) {
    if (argc < 5) return nullptr;
    if (Value_Kind(&args[4]) == VALUE_OBJECT && args[4].obj != nullptr && args[4].obj->kind == OBJECT_KIND_STRUCT) {
        return args[4].obj;
    }
    Error_ReportRuntime("argument 5 needs to be a struct");
    return nullptr;
}

void F_InstanceCreateDepth(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float depth = Arg_GetFloat(args, 2);
    const int32_t object = IndexOf(args, 3);
    ZBObjectBase* variables = VariablesArgument(argc, args);
    CInstance* inst = Instance_CreateDepth(object, x, y, depth, nullptr, variables);
    Value_InitRefTyped(result, REF_INSTANCE, inst != nullptr ? inst->id : -1);
}

void F_InstanceCreateLayer(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    constexpr int32_t kNoone = -4;
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const int32_t object = IndexOf(args, 3);
    ZBObjectBase* variables = VariablesArgument(argc, args);
    CInstance* inst = Value_Kind(&args[2]) == VALUE_STRING
                          ? Instance_CreateLayerByName(object, x, y, Value_GetText(&args[2]), nullptr, variables)
                          : Instance_CreateLayer(object, x, y, IndexOf(args, 2), nullptr, variables);
    Value_InitRefTyped(result, REF_INSTANCE, inst != nullptr ? inst->id : kNoone);
}

void F_InstanceChange(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const int32_t object = IndexOf(args, 0);
    const bool runEvents = Arg_GetBool(args, 1);
    CInstance* inst = Instance_From(self);
    if (inst != nullptr && g_ManagedObjectGuard > 0 && (inst->instanceFlags & kInstManaged) != 0) {
        Error_ReportRuntime("Unable to change managed object: %s", g_ManagedObjectGuardReason);
    }
    Instance_ChangeObject(self, object, runEvents);
}

void F_InstanceDestroy(RValue*, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    const int32_t target = argc >= 1 ? TargetOf(&args[0]) : -1;
    const bool runEvent = argc >= 2 ? Value_AsBool(&args[1]) : true;
    Instance_Destroy(self, other, target, runEvent, false);
}

// Every instance of the room's active list whose precise shape contains the
// point, in list order, that is neither destroyed nor about to be: one
// deactivated earlier in this step is still on the list and is taken too.
// The next link is read before fn runs, since fn may destroy or change the
// instance. position_change skips the destroyed as well: changing one would
// run its destroy and clean-up events a second time.
template <class Fn>
void ForInstancesAtPoint(float x, float y, Fn fn) {
    if (CurrentRoom == nullptr) return;
    CInstance* inst = CurrentRoom->activeHead;
    while (inst != nullptr) {
        CInstance* next = inst->roomNext;
        const bool gone = (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) != 0;
        if (!gone && inst->CollidePoint(x, y, true)) fn(inst);
        inst = next;
    }
}

void F_PositionDestroy(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    ForInstancesAtPoint(x, y, [](CInstance* inst) { Instance_DestroyWithEvents(inst); });
}

void F_PositionChange(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const int32_t object = IndexOf(args, 2);
    const bool runEvents = Arg_GetBool(args, 3);
    ForInstancesAtPoint(x, y, [&](CInstance* inst) { Instance_ChangeObject(inst, object, runEvents); });
}

int32_t RoomArgument(RValue* args, int i) { return Arg_GetRef(args, i, REF_ROOM, Room_GetCount(), nullptr, false, false); }

void F_RoomGoto(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) { Room_Goto(RoomArgument(args, 0)); }
void F_RoomGotoPrevious(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Room_GotoPrevious(); }
void F_RoomGotoNext(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Room_GotoNext(); }
void F_RoomRestart(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Room_Goto(Room_Current); }

void F_RoomPrevious(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t room = RoomArgument(args, 0);
    Value_InitRefTyped(result, REF_ROOM, Room_Exists(room) ? Room_GetPrevious(room) : -1);
}

void F_RoomNext(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t room = RoomArgument(args, 0);
    Value_InitRefTyped(result, REF_ROOM, Room_Exists(room) ? Room_GetNext(room) : -1);
}

void F_GameEnd(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    RValue* pointers[1] = {argc >= 1 ? &args[0] : nullptr};
    Game_EndDirect(argc >= 1 ? 1 : 0, pointers);
}

void F_GameRestart(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Game_RestartDirect(); }

void F_Sleep(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int64_t millis = Arg_GetInt32(args, 0);
    if (millis <= 0) return;
    const int64_t micros = millis * 1000;
    Timing_WaitMicroseconds(micros < kMaxSleepMicros ? micros : kMaxSleepMicros, false);
}

// Starts this executable with new parameters in a new runner that takes the
// window over, and ends this one without returning; the working folder is
// the current one with the text appended. A program that cannot be started
// leaves the game running.
void F_GameChange(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const char* workingFolder = Arg_GetString(args, 0);
    const char* parameters = Arg_GetString(args, 1);
    GameChange_Start("", parameters, workingFolder);
}

// The game's timer period goes through the same service as the start-up's,
// so setting one releases whichever period is in force, the start-up's
// included, and gives the sleep margin back before the new one lowers it.
void F_SchedulerResolutionSet(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Timer_SetSchedulerResolution(Arg_GetInt32(args, 0), true);
}

// Only a period the game set counts: until it sets one, -1.
void F_SchedulerResolutionGet(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_SetReal(result, Timer_GetSchedulerResolution());
}

}  // namespace

// The rows of this module: instance creation and change, rooms and the game.
static void GameRoom_RegisterBuiltins() {
    Builtin_Register("instance_create_depth", F_InstanceCreateDepth, 4);
    Builtin_Register("instance_create_layer", F_InstanceCreateLayer, 4);
    Builtin_Register("instance_change", F_InstanceChange, 2);
    Builtin_Register("instance_destroy", F_InstanceDestroy, -1);
    Builtin_Register("position_destroy", F_PositionDestroy, 2);
    Builtin_Register("position_change", F_PositionChange, 4);
    Builtin_Register("room_goto", F_RoomGoto, 1);
    Builtin_Register("room_goto_previous", F_RoomGotoPrevious, 0);
    Builtin_Register("room_goto_next", F_RoomGotoNext, 0);
    Builtin_Register("room_previous", F_RoomPrevious, 1);
    Builtin_Register("room_next", F_RoomNext, 1);
    Builtin_Register("room_restart", F_RoomRestart, 0);
    Builtin_Register("game_end", F_GameEnd, -1);
    Builtin_Register("game_restart", F_GameRestart, 0);
    GameSave_RegisterBuiltins();
    Builtin_Register("game_change", F_GameChange, 2);
    Builtin_Register("sleep", F_Sleep, 1);
    Builtin_Register("scheduler_resolution_set", F_SchedulerResolutionSet, 1);
    Builtin_Register("scheduler_resolution_get", F_SchedulerResolutionGet, 0);
}

// The game group's rows come from six modules (motion, collision, queries,
// motion grids, copies, game and room changes); the registry holds them in
// this one order.
void Game_RegisterBuiltins() {
    static const char* const kOrder[] = {
        "move_random", "place_free", "place_empty", "place_meeting", "place_snapped", "move_snap",
        "move_towards_point", "move_contact_solid", "move_contact_all", "move_outside_solid",
        "move_outside_all", "move_and_collide", "move_bounce_solid", "move_bounce_all", "move_wrap",
        "motion_set", "motion_add", "distance_to_point", "distance_to_object", "path_start", "path_end",
        "mp_linear_step", "mp_linear_path", "mp_linear_step_object", "mp_linear_path_object",
        "mp_potential_settings", "mp_potential_step", "mp_potential_path", "mp_potential_step_object",
        "mp_potential_path_object", "mp_grid_create", "mp_grid_destroy", "mp_grid_clear_all",
        "mp_grid_clear_cell", "mp_grid_clear_rectangle", "mp_grid_add_cell", "mp_grid_get_cell",
        "mp_grid_add_rectangle", "mp_grid_add_instances", "mp_grid_path", "mp_grid_draw", "mp_grid_to_ds_grid",
        "collision_point", "collision_point_list", "collision_rectangle", "collision_rectangle_list",
        "collision_circle", "collision_circle_list", "collision_ellipse", "collision_ellipse_list",
        "collision_line", "collision_line_list", "instance_find", "instance_exists", "instance_number",
        "instance_position", "instance_position_list", "instance_nearest", "instance_furthest",
        "instance_place", "instance_place_list", "instance_create_depth", "instance_create_layer",
        "instance_copy", "instance_change", "instance_destroy", "position_empty", "position_meeting",
        "position_destroy", "position_change", "instance_id_get", "instance_deactivate_all",
        "instance_deactivate_object", "instance_deactivate_region", "instance_activate_all",
        "instance_activate_object", "instance_activate_region", "room_goto", "room_goto_previous",
        "room_goto_next", "room_previous", "room_next", "room_restart", "game_end", "game_restart",
        "game_load", "game_save", "game_save_buffer", "game_load_buffer", "game_change", "sleep",
        "scheduler_resolution_set", "scheduler_resolution_get", "point_in_rectangle", "point_in_triangle",
        "point_in_circle", "rectangle_in_rectangle", "rectangle_in_triangle", "rectangle_in_circle"};
    Builtin_RegisterInOrder(
        [] {
            GameRoom_RegisterBuiltins();
            Collision_RegisterBuiltins();
            Motion_RegisterBuiltins();
            MotionGrid_RegisterBuiltins();
            InstanceCopy_RegisterBuiltins();
        },
        kOrder, sizeof kOrder / sizeof kOrder[0]);
}
