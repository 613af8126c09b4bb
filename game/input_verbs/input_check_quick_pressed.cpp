// input_check_quick_pressed: whether a player flicked a verb's analogue input from
// rest to full, this frame or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckQuickPressed : InputVerbQuery {
    void Run() { Check(input_check_quick_pressed, quick_press_, quick_press_time_, true); }
};
}  // namespace

// function input_check_quick_pressed(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_quick_pressed, InputCheckQuickPressed, 3);
