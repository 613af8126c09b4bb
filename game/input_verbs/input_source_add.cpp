// input_source_add: a player reads one more source, keeping its others and
// its profile.
#include "game/input_verbs/__input_source_checks.h"

// function input_source_add(source, player = 0, exclusive = true)
KWL_ROUTINE(kwl_Script_input_source_add, 3) {
    Val source = arg(0);
    Val player = arg(1, 0);
    Val exclusive = arg(2, true);
    if (Not(Call(input_player_index_check_, player))) return;
    if (!InputSourceChecked(*this, source)) return;
    if (!InputSourceClaimChecked(*this, source)) return;
    if (IsTrue(exclusive)) Call(input_source_relinquish_, source);
    Of(Call(input_global_)[players_][player]).Call(source_add_, source);
}
