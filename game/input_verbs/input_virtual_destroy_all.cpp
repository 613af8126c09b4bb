// input_virtual_destroy_all: destroys every virtual button but the background
// one; they leave the list at the next system tick.
#include "game/names/Names.h"

// function input_virtual_destroy_all()
KWL_ROUTINE(kwl_Script_input_virtual_destroy_all, 0) {
    Val statics = Call(fn::static_get, input_virtual_destroy_all.id);
    if (!Has(statics, _global)) statics[_global] = Call(input_global_);
    Val count = Call(fn::array_length, statics[_global][virtual_array_]);
    for (Val i = 0; Lt(i, count); i += 1) {
        Val button = statics[_global][virtual_array_][i];
        if (Not(button[background_])) Of(button).Call(destroy);
    }
}
