// input_player_copy: one player's profiles, thresholds and settings copied
// into another; sources and flags stay with each player.
#include "game/names/Names.h"

// function input_player_copy(source_player, destination_player)
KWL_ROUTINE(kwl_Script_input_player_copy, 2) {
    Val from = arg(0);
    Val to = arg(1);
    if (Not(Call(input_player_index_check_, from, "Invalid source player index provided ("_s, "Source player index too large ("_s))) return;
    if (Not(Call(input_player_index_check_, to, "Invalid destination player index provided ("_s,
                 "Destination player index too large ("_s))) {
        return;
    }
    Call(input_player_import, Call(input_player_export, from, false, false), to);
}
