// input_check_long_pressed: whether a player has held a verb long enough to count as
// a long press, this frame or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckLongPressed : InputVerbQuery {
    void Run() { Check(input_check_long_pressed, long_press, long_press_time, true); }
};
}  // namespace

// function input_check_long_pressed(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_long_pressed, InputCheckLongPressed, 3);
