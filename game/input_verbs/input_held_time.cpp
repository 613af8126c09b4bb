// input_held_time: for how many frames a player has held a verb, -1 when it
// is not held.
#include "game/input_verbs/__input_verb_query.h"

namespace {
struct InputHeldTime : InputVerbQuery {
    void Run() {
        verb = arg(0);
        player = arg(1, 0);
        if (!PlayerChecked() || !Lookup()) return;
        if (IsTrue(found[inactive_]) || Not(found[held])) {
            Return(-1);
            return;
        }
        Return(Call(input_get_time_) - found[press_time]);
    }
};
}  // namespace

// function input_held_time(verb, player = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_held_time, InputHeldTime, 2);
