// input_check_double: whether a player holds a verb since a double press, this
// frame or within a number of recent frames.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckDouble : InputVerbQuery {
    void Run() { Check(input_check_double, double_held, double_held_time, false); }
};
}  // namespace

// function input_check_double(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check_double, InputCheckDouble, 3);
