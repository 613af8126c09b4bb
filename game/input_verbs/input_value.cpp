// input_value: a verb's value this frame, 0 to 1 after thresholds; false
// while the verb is inactive; for an array of verbs the sum of their values.
#include "game/input_verbs/__input_verb_query.h"

void InputVerbQuery::Amount(const kwl::Script& routine, const kwl::Var& member) {
    verb = arg(0);
    player = arg(1, 0);
    if (!PlayerChecked()) return;
    if (IsTrue(Call(fn::is_array, verb))) {
        Val sum = 0;
        Val count = Call(fn::array_length, verb);
        for (i = 0; Lt(i, count); i += 1) sum = sum + Call(routine, verb[i], player);
        Return(sum);
        return;
    }
    if (!Lookup()) return;
    if (IsTrue(found[inactive_])) {
        Return(false);
        return;
    }
    Return(found[member]);
}

namespace {
struct InputValue : InputVerbQuery {
    void Run() { Amount(input_value, value); }
};
}  // namespace

// function input_value(verb, player = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_value, InputValue, 2);
