// input_check_double_released: whether a player released a verb held since a double
// press, this frame or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckDoubleReleased : InputVerbQuery {
    void Run() { Check(input_check_double_released, double_release, double_release_time, true); }
};
}  // namespace

// function input_check_double_released(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_double_released, InputCheckDoubleReleased, 3);
