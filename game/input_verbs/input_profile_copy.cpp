// input_profile_copy: one player's profile copied into a profile of another
// (or the same) player, made when missing.
#include "game/names/Names.h"

// function input_profile_copy(source_player, source_profile, destination_player, destination_profile)
KWL_ROUTINE(kwl_Script_input_profile_copy, 4) {
    Val from = arg(0);
    Val to = arg(2);
    if (Not(Call(input_player_index_check_, from, "Invalid source player index provided ("_s, "Source player index too large ("_s))) return;
    if (Not(Call(input_player_index_check_, to, "Invalid destination player index provided ("_s,
                 "Destination player index too large ("_s))) {
        return;
    }
    Call(input_profile_import, Call(input_profile_export, arg(1), from, false, false), arg(3), to);
}
