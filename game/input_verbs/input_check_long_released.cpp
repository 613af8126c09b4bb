// input_check_long_released: whether a player released a verb after a long hold, this
// frame or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckLongReleased : InputVerbQuery {
    void Run() { Check(input_check_long_released, long_release, long_release_time, false); }
};
}  // namespace

// function input_check_long_released(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_long_released, InputCheckLongReleased, 3);
