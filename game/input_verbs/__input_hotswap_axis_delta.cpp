// __input_hotswap_axis_delta: whether one of a gamepad's triggers or sticks
// is past player 0's dead zone and moved this frame.
#include <initializer_list>

#include "game/names/Names.h"

namespace {
// How far an axis must move in one frame to count as use.
constexpr double kMinimumDelta = 0.1;
}  // namespace

// function __input_hotswap_axis_delta(gamepad)
KWL_ROUTINE(kwl_Script___input_hotswap_axis_delta, 1) {
    Val gamepad = arg(0);
    Val player = Call(input_global_)[players_][0];
    for (int axis : {32775, 32776, 32786, 32785, 32787, 32788}) {
        Val lower = Of(player).Call(axis_threshold_get_, axis)[mini];
        if (Gt(Abs(Of(gamepad).Call(get_value, axis)), lower) &&
            Gt(Abs(Of(gamepad).Call(get_delta, axis)), kMinimumDelta)) {
            Return(true);
            return;
        }
    }
    Return(false);
}
