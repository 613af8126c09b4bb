// input_hotswap_params_set: the routine called after every hot-swap.
#include "game/names/Names.h"

// function input_hotswap_params_set(callback)
KWL_ROUTINE(kwl_Script_input_hotswap_params_set, 1) {
    Val callback = arg(0);
    // Accepts a method, a number that names an existing script, or undefined, which is stored too
    // and leaves no callback set; anything else keeps the previous callback.
    if (!IsMethod(callback) && !(IsTrue(Call(fn::is_numeric, callback)) && IsTrue(Call(fn::script_exists, callback))) &&
        !IsUndefined(callback)) {
        Call(input_error_, "Hotswap callback must be a function, a script, or <undefined>"_s);
        return;
    }
    Call(input_global_)[hotswap_callback_] = callback;
}
