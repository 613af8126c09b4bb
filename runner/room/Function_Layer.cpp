// The layer built-ins' target room.
#include "runner/room/Function_Layer.h"

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Room.h"

int32_t g_LayerTargetRoom = -1;

CRoom* Layer_GetTargetRoom() {
    if (g_LayerTargetRoom == -1) return CurrentRoom;
    CRoom* running = Room_GetRunning(g_LayerTargetRoom);
    if (running != nullptr && running->persistent) return running;
    if (CRoom* tmpl = Room_Get(g_LayerTargetRoom)) return tmpl;
    return CurrentRoom;
}

namespace {

// These three check no argument count; without an argument the setter does nothing.
void F_LayerSetTargetRoom(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 1) return;
    g_LayerTargetRoom = Arg_GetInt32(args, 0);
}

void F_LayerGetTargetRoom(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(r, double(g_LayerTargetRoom));
}

void F_LayerResetTargetRoom(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { g_LayerTargetRoom = -1; }

}  // namespace

void LayerTarget_RegisterBuiltins() {
    Builtin_Register("layer_set_target_room", F_LayerSetTargetRoom, -1);
    Builtin_Register("layer_get_target_room", F_LayerGetTargetRoom, -1);
    Builtin_Register("layer_reset_target_room", F_LayerResetTargetRoom, -1);
}
