// input_is_analogue: whether a verb's value comes from an analogue input;
// for an array of verbs, whether any does.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputIsAnalogue : InputVerbQuery {
    void Run() {
        verb = arg(0);
        player = arg(1, 0);
        if (!PlayerChecked()) return;
        if (IsTrue(Call(fn::is_array, verb))) {
            Val count = Call(fn::array_length, verb);
            for (i = 0; Lt(i, count); i += 1) {
                if (IsTrue(Call(input_is_analogue, verb[i], player))) {
                    Return(true);
                    return;
                }
            }
            Return(false);
            return;
        }
        if (!Lookup()) return;
        Return(found[analogue]);
    }
};
}  // namespace

// function input_is_analogue(verb, player = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_is_analogue, InputIsAnalogue, 2);
