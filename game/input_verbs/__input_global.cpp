// The script file __input_global: the input library's global state. Here so
// far in its least form: the state struct with the handheld flag, false on
// the desktop.
#include "game/names/Names.h"

// function __input_global()
KWL_ROUTINE(kwl_Script___input_global, 0) {
    if (!Has(g::input_state_)) {
        Val state = Struct();
        state[on_steam_deck_] = false;
        global[g::input_state_] = state;
    }
    Return(global[g::input_state_]);
}
