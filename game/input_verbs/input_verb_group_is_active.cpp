// input_verb_group_is_active: whether a verb group is on for a player.
#include "game/input_verbs/__input_verb_query.h"

// function input_verb_group_is_active(group, player = 0)
KWL_ROUTINE(kwl_Script_input_verb_group_is_active, 2) {
    Val group = arg(0);
    Val player = arg(1, 0);
    if (!InputVerbGroupChecked(*this, group)) return;
    Return(Of(Call(input_global_)[players_][player]).Call(verb_group_is_active_, group));
}
