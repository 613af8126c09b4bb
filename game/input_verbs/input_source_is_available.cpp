// input_source_is_available: whether no player holds a source (any gamepad
// for the list of all gamepads).
#include "game/names/Names.h"

// function input_source_is_available(source)
KWL_ROUTINE(kwl_Script_input_source_is_available, 1) {
    Val players = Call(input_global_)[players_];
    Val p;
    for (p = 0; Lt(p, 2); p += 1) {
        if (IsTrue(Of(players[p]).Call(source_contains_, arg(0)))) {
            Return(false);
            return;
        }
    }
    Return(true);
}
