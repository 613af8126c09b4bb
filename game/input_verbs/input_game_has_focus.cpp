// input_game_has_focus: input reaches the game and the runner is not paused.
#include "game/names/Names.h"

// function input_game_has_focus()
KWL_ROUTINE(kwl_Script_input_game_has_focus, 0) {
    Val state = Call(input_global_);
    Return(IsTrue(state[game_input_allowed_]) && Not(Call(fn::os_is_paused)));
}
