// __input_exception_handler: a handler for uncaught exceptions that shows
// the error and offers to copy it to the clipboard.
#include "game/names/Names.h"

// function __input_exception_handler(error)
KWL_ROUTINE(kwl_Script___input_exception_handler, 1) {
    Call(fn::show_message, arg(0)[longMessage]);
    if (IsTrue(Call(fn::show_question, "Would you like to copy this error to your clipboard?"_s))) {
        Call(fn::clipboard_set_text, Call(fn::string, arg(0)));
    }
}
