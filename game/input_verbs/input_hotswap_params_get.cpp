// input_hotswap_params_get: the hot-swap parameters, in one struct kept for
// the run and refreshed by every call.
#include "game/names/Names.h"

// function input_hotswap_params_get()
KWL_ROUTINE(kwl_Script_input_hotswap_params_get, 0) {
    if (Not(Has(g::input_hotswap_params_)) || IsUndefined(global[g::input_hotswap_params_])) {
        global[g::input_hotswap_params_] = Struct();
    }
    Val params = global[g::input_hotswap_params_];
    params[callback] = Call(input_global_)[hotswap_callback_];
    Return(params);
}
