// input_binding_get: the binding in one alternate slot of a verb. Least
// form: the slot of a named profile the player holds, else an empty
// binding; profile choice and the default player come with the bindings
// library.
#include "game/names/Names.h"

// function input_binding_get(verb, player_index = 0, alternate = 0, profile_name = undefined)
KWL_ROUTINE(kwl_Script_input_binding_get, 4) {
    Val player = arg(1, 0);
    Val alternate = arg(2, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    if (Lt(alternate, 0)) {
        Call(input_error_, "Invalid \"alternate\" argument ("_s, alternate, ")"_s);
        return;
    }
    if (Ge(alternate, 4)) {
        Call(input_error_, "\"alternate\" argument too large ("_s, alternate, " must be less than "_s, 4,
             ")\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more alternate binding slots"_s);
        return;
    }
    Val profiles = Call(input_global_)[players_][player][profiles_dict_];
    Val profile = IsTrue(Call(fn::is_string, arg(3))) ? Call(fn::variable_struct_get, profiles, arg(3)) : Val();
    Val slots = IsTrue(Call(fn::is_struct, profile)) ? Call(fn::variable_struct_get, profile, arg(0)) : Val();
    if (IsTrue(Call(fn::is_array, slots)) && Lt(alternate, Call(fn::array_length, slots))) {
        Return(slots[alternate]);
    } else {
        Return(Call(input_binding_empty));
    }
}
