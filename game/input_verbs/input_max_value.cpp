// input_max_value: the largest value a verb has reached in its current
// hold; false while the verb is inactive; for an array of verbs the sum.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputMaxValue : InputVerbQuery {
    void Run() { Amount(input_max_value, max_value_); }
};
}  // namespace

// function input_max_value(verb, player = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_max_value, InputMaxValue, 2);
