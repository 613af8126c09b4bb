// input_gamepad_delta: how much a control's value moved since the last frame;
// false while input is cleared.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_delta(index, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_delta, 2) {
    if (IsTrue(Call(input_global_)[cleared_])) {
        Return(false);
        return;
    }
    Val record = InputGamepadRecord(*this, arg(0));
    Return(IsUndefined(record) ? Val(false) : Of(record).Call(get_delta, arg(1)));
}
