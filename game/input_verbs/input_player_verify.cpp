// input_player_verify: whether data would import into a player; the player
// is left as it was either way.
#include "game/names/Names.h"

// function input_player_verify(data, player = 0)
KWL_ROUTINE(kwl_Script_input_player_verify, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val backup = Call(input_player_export, player, false);
    Val caught = undefined;
    {
        KWL_TRY {
            Of(Call(input_global_)[players_][player]).Call(import_, arg(0));
        } KWL_CATCH(e) {
            caught = e;
        }
    }
    Call(input_player_import, backup, player);
    Return(IsUndefined(caught));
}
