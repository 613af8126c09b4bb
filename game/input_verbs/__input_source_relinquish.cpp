// __input_source_relinquish: takes a source from every player that holds it.
#include "game/names/Names.h"

// function __input_source_relinquish(source)
KWL_ROUTINE(kwl_Script___input_source_relinquish, 1) {
    Val players = Call(input_global_)[players_];
    Val p;
    for (p = 0; Lt(p, 2); p += 1) Of(players[p]).Call(source_remove_, arg(0));
}
