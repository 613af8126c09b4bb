// game_load, game_save, game_save_buffer and game_load_buffer.
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/GameSave.h"

namespace {

// A buffer argument: a buffer reference or a number naming the slot.
int32_t BufferIndexArg(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_REF) return Value_RefIndex(&args[i]);
    return Arg_GetInt32(args, i);
}

void F_GameLoad(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // Nothing is loaded during this call: the code after it still runs in the old state until
    // GameSave_ApplyQueued takes the queue.
    GameSave_QueueLoad(Arg_GetString(args, 0));
}

void F_GameSave(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    GameSave_ToFile(Arg_GetString(args, 0));
}

void F_GameSaveBuffer(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // An index without a buffer leaves GameSave_ToBuffer with nothing written; its false result is
    // dropped here, so game code gets no sign of it.
    GameSave_ToBuffer(BufferIndexArg(args, 0));
}

void F_GameLoadBuffer(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // The buffer stays the game's own and must live until the load is applied, or that load is
    // refused. A second call before then replaces the first, since only a queued file load blocks
    // new requests.
    GameSave_QueueLoadBuffer(BufferIndexArg(args, 0));
}

}  // namespace

void GameSave_RegisterBuiltins() {
    Builtin_Register("game_load", F_GameLoad, 1);
    Builtin_Register("game_save", F_GameSave, 1);
    Builtin_Register("game_save_buffer", F_GameSaveBuffer, 1);
    Builtin_Register("game_load_buffer", F_GameLoadBuffer, 1);
}
