// __input_string_contains: whether any of the pieces, as text, occurs in the
// text; the pieces are tried in order.
#include "game/names/Names.h"

// function __input_string_contains(text, ...)
KWL_ROUTINE(kwl_Script___input_string_contains, 1) {
    Val i;
    for (i = 1; Lt(i, argc()); i += 1) {
        if (Gt(Call(fn::string_pos, Call(fn::string, arg(ToInt(i))), arg(0)), 0)) {
            Return(true);
            return;
        }
    }
    Return(false);
}
