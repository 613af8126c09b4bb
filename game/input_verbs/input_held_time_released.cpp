// input_held_time_released: on the frame a verb is released, for how many
// frames it was held; -1 on every other frame.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputHeldTimeReleased : InputVerbQuery {
    void Run() {
        verb = arg(0);
        player = arg(1, 0);
        if (!PlayerChecked() || !Lookup()) return;
        Val state = Call(input_global_);
        if (IsTrue(found[inactive_]) || IsTrue(state[cleared_]) || Not(found[release])) {
            Return(-1);
            return;
        }
        Return(Max(0, state[frame_] - 1 - found[press_time]));
    }
};
}  // namespace

// function input_held_time_released(verb, player = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_held_time_released, InputHeldTimeReleased, 2);
