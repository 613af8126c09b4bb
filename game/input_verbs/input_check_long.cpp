// input_check_long: whether a player holds a verb since a long press, this frame
// or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckLong : InputVerbQuery {
    void Run() { Check(input_check_long, long_held, long_held_time, false); }
};
}  // namespace

// function input_check_long(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_long, InputCheckLong, 3);
