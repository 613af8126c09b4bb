// __input_steam_handles_changed: whether Steam Input's controllers differ
// from the last frame's: another list of handles (order counts), or a
// paired gamepad that Steam Input now presents on another slot. The Steam
// client's input service is not part of this program: its calls answer 0,
// which is no list, so nothing ever changes.
#include "game/names/Names.h"

// function __input_steam_handles_changed()
KWL_ROUTINE(kwl_Script___input_steam_handles_changed, 0) {
    Val state = Call(input_global_);
    Val handles = Call(fn::extension_stubfunc_real);  // SteamInputConnectedHandles
    if (Not(Call(fn::is_array, handles))) {
        Return(false);
        return;
    }
    Val previous = state[steam_handles_];
    Val previousLength = IsTrue(Call(fn::is_array, previous)) ? Call(fn::array_length, previous) : Val(0);
    if (Ne(Call(fn::array_length, handles), previousLength)) {
        Return(true);
        return;
    }
    for (Val i = 0; Lt(i, previousLength); i += 1) {
        if (Ne(handles[i], previous[i])) {
            Return(true);
            return;
        }
    }
    Val gamepads = state[gamepads_];
    for (Val i = 0; Lt(i, Call(fn::array_length, gamepads)); i += 1) {
        Val record = gamepads[i];
        if (IsTrue(Call(fn::is_struct, record)) && !IsUndefined(record[steam_handle_]) &&
            Ne(record[steam_handle_index_], Call(fn::extension_stubfunc_real, record[steam_handle_]))) {  // SteamInputGamepadForHandle
            Return(true);
            return;
        }
    }
    Return(false);
}
