// input_check_pressed: whether a player pressed a verb this frame, or at
// most a number of frames ago.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckPressed : InputVerbQuery {
    void Run() { Check(input_check_pressed, press, press_time, true, true); }
};
}  // namespace

// function input_check_pressed(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_pressed, InputCheckPressed, 3);
