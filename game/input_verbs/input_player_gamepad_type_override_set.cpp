// input_player_gamepad_type_override_set: the gamepad type a player's icons
// use in place of its gamepad's own; undefined removes it.
#include <initializer_list>

#include "game/names/Names.h"

// function input_player_gamepad_type_override_set(type, player = 0)
KWL_ROUTINE(kwl_Script_input_player_gamepad_type_override_set, 2) {
    Val gamepad_type = arg(0);
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    if (!IsUndefined(gamepad_type)) {
        bool known = false;
        for (const kwl::Str* name : {&"xbox one"_s, &"xbox 360"_s, &"ps5"_s, &"ps4"_s, &"psx"_s, &"switch"_s,
                                     &"switch joycon left"_s, &"switch joycon right"_s, &"gamecube"_s}) {
            if (Eq(gamepad_type, *name)) known = true;
        }
        if (!known) {
            Call(input_error_, "Gamepad type \""_s, gamepad_type, "\" not supported"_s);
            return;
        }
    }
    Call(input_global_)[players_][player][gamepad_type_override_] = gamepad_type;
}
