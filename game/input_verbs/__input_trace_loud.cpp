// __input_trace_loud: a diagnostic that must be seen: written to the debug
// console and shown in a message box.
#include "game/names/Names.h"

// function __input_trace_loud(...)
KWL_ROUTINE(kwl_Script___input_trace_loud, 0) {
    Val text = ""_s;
    Val i;
    for (i = 0; Lt(i, argc()); i += 1) text += Call(fn::string, arg(ToInt(i)));
    Call(fn::show_debug_message, "Input: LOUD "_s + text);
    Call(fn::show_message, text);
}
