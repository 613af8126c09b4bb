// input_virtual_debug_draw: draws every virtual button, for debugging.
#include "game/names/Names.h"

// function input_virtual_debug_draw()
KWL_ROUTINE(kwl_Script_input_virtual_debug_draw, 0) {
    Val statics = Call(fn::static_get, input_virtual_debug_draw.id);
    // Only the first call runs input_global_; later ones reuse the result kept in the statics.
    if (!Has(statics, _global)) statics[_global] = Call(input_global_);
    Val buttons = statics[_global][virtual_array_];
    // Read once before the loop, so buttons appended during drawing wait for the next call.
    Val count = Call(fn::array_length, buttons);
    for (Val i = 0; Lt(i, count); i += 1) Of(statics[_global][virtual_array_][i]).Call(debug_draw);
}
