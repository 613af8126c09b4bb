// input_source_share: several players read the same one source.
#include "game/input_verbs/__input_source_checks.h"

// function input_source_share(source, players, auto_profile = true, exclusive = true)
KWL_ROUTINE(kwl_Script_input_source_share, 4) {
    Val source = arg(0);
    Val players = arg(1);
    Val auto_profile = arg(2, true);
    Val exclusive = arg(3, true);
    if (!InputSourceChecked(*this, source)) return;
    if (!InputSourceClaimChecked(*this, source)) return;
    // Done once, ahead of the loop: inside it, each pass would take the source from the players
    // just given it.
    if (IsTrue(exclusive)) Call(input_source_relinquish_, source);
    Val state = Call(input_global_);
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, players)); i += 1) {
        Val player = players[i];
        // An index that fails the check ends the whole call; with players [0, 5], player 0 would
        // already have the source.
        if (Not(Call(input_player_index_check_, player))) return;
        Val player_struct = state[players_][player];
        // Drops whatever the player held before.
        Of(player_struct).Call(sources_clear_);
        Of(player_struct).Call(source_add_, source);
        if (IsTrue(auto_profile)) Of(player_struct).Call(profile_set_auto_);
    }
}
