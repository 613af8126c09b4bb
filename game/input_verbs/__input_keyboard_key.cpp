// __input_keyboard_key: the code of the key held now, 0 when none or while
// the keyboard is not read.
#include "game/names/Names.h"

// function __input_keyboard_key()
KWL_ROUTINE(kwl_Script___input_keyboard_key, 0) {
    Val state = Call(input_global_);
    if (Not(state[keyboard_allowed_]) || Not(Call(fn::keyboard_check, 1))) {
        Return(0);
        return;
    }
    Val key = self[keyboard_key];
    Return(Eq(key, 1) ? Val(0) : key);
}
