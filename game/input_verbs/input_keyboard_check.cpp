// input_keyboard_check: whether a key is held: 0 no key, 1 any key, 2 to 255
// one key of the runner's table, anything else none. Blocked only where the
// platform allows no keyboard; focus plays no part.
#include <cmath>

#include "game/names/Names.h"

namespace {
constexpr double kKeyCount = 256;
}

// function input_keyboard_check(key)
KWL_ROUTINE(kwl_Script_input_keyboard_check, 1) {
    Val state = Call(input_global_);
    if (Not(state[keyboard_allowed_])) {
        Return(false);
        return;
    }
    // A fraction is cut toward zero; a code outside the table names no key.
    const double key = std::trunc(ToReal(arg(0)));
    if (!(key >= 0 && key < kKeyCount)) {
        Return(false);
        return;
    }
    Return(IsTrue(Call(fn::keyboard_check, key)));
}

// The script file's top level: the routine under its global name.
KWL_ROUTINE(kwl_GlobalScript_input_keyboard_check, 0) {
    global[g::input_keyboard_check] = Method(kwl_Script_input_keyboard_check);
}
