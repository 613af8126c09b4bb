// input_verb_consume: switches verbs off until the player lets go and
// presses them again, so that one press is seen once. -3 stands for every
// verb and for both players.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputVerbConsume : InputVerbQuery {
    void Run();
};

void InputVerbConsume::Run() {
    verb = arg(0);
    player = arg(1, 0);
    Val state = Call(input_global_);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_verb_consume, verb, p);
        return;
    }
    if (!PlayerChecked()) return;
    if (Eq(verb, all)) verb = Call(fn::variable_struct_get_names, state[players_][player][verb_state_dict_]);
    if (IsTrue(Call(fn::is_array, verb))) {
        Val count = Call(fn::array_length, verb);
        for (i = 0; Lt(i, count); i += 1) Call(input_verb_consume, verb[i], player);
        return;
    }
    if (!Lookup()) return;
    found[consumed_] = true;
    found[previous_held] = true;
    found[inactive_] = true;
    found[toggle_state_] = false;
}
}  // namespace

// function input_verb_consume(verb, player = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_verb_consume, InputVerbConsume, 2);
