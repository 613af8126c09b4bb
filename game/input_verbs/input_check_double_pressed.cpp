// input_check_double_pressed: whether a player pressed a verb a second time soon after
// the first, this frame or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckDoublePressed : InputVerbQuery {
    void Run() { Check(input_check_double_pressed, double_press, double_press_time, true); }
};
}  // namespace

// function input_check_double_pressed(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_double_pressed, InputCheckDoublePressed, 3);
