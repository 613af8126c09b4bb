// __input_error: raises a runtime error headed by the library's name and
// version; the pieces are joined as text in argument order.
#include "game/names/Names.h"

// function __input_error(...)
KWL_ROUTINE(kwl_Script___input_error, 0) {
    Val text = ""_s;
    Val i;
    for (i = 0; Lt(i, argc()); i += 1) text += Call(fn::string, arg(ToInt(i)));
    Call(fn::show_error, "Zurer 6.2.5:\n"_s + text + "\n "_s, false);
}
