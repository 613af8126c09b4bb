// input_source_using: whether a player holds a source.
#include "game/names/Names.h"

// function input_source_using(source, player = 0)
KWL_ROUTINE(kwl_Script_input_source_using, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(source_contains_, arg(0)));
}
