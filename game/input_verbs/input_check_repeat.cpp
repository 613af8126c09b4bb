// input_check_repeat: the auto-repeat of a held verb: true once the verb has
// been held for the pre-delay after its press, then once every delay frames
// while it stays held.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputCheckRepeat : InputVerbQuery {
    void Run();
};

void InputCheckRepeat::Run() {
    verb = arg(0);
    player = arg(1, 0);
    Val delay = arg(2, 10);
    Val predelay = arg(3, 30);
    if (!PlayerChecked() || !Lookup()) return;
    if (IsTrue(Call(input_global_)[cleared_]) || IsTrue(found[inactive_]) || Not(found[held])) {
        Return(false);
        return;
    }
    Val t = Call(input_get_time_) - found[press_time] - predelay;
    if (Lt(t, 0)) {
        Return(false);
        return;
    }
    // A delay of 0 or less has no repeats to count: the verb repeats on
    // every held frame from the pre-delay on.
    if (Le(delay, 0)) {
        Return(true);
        return;
    }
    Val p = Call(input_get_previous_time_) - found[press_time] - predelay;
    Return(Gt(Call(fn::floor, t / delay), Call(fn::floor, p / delay)));
}
}  // namespace

// function input_check_repeat(verb, player = 0, delay = 10, predelay = 30)
KWL_ROUTINE_FRAME(kwl_Script_input_check_repeat, InputCheckRepeat, 4);
