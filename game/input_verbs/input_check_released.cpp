// input_check_released: whether a player released a verb this frame, or at
// most a number of frames ago.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckReleased : InputVerbQuery {
    void Run() { Check(input_check_released, release, release_time, true, true); }
};
}  // namespace

// function input_check_released(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_released, InputCheckReleased, 3);
