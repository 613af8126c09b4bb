// input_verb_get_icon: the icon of the binding in one of a verb's alternate
// slots, for a player, in the player's current profile or a named one.
#include "game/names/Names.h"

// function input_verb_get_icon(verb, player_index = 0, alternate = 0, profile_name = undefined)
KWL_ROUTINE(kwl_Script_input_verb_get_icon, 4) {
    Val player = arg(1, 0);
    Val alternate = arg(2, 0);
    Val binding = Call(input_binding_get, arg(0), player, alternate, arg(3));
    Return(Call(input_binding_get_icon, binding, player));
}
