// __input_gamepad_type_swap_ab: whether a controller type has its A and B
// buttons the other way round: every type in a region that swaps them, and
// the Nintendo-layout types when the library is set to swap those.
#include "game/names/Names.h"

namespace {

// Whether Nintendo-layout pads have A and B swapped.
constexpr bool kSwitchSwapAB = false;

}  // namespace

// function __input_gamepad_type_swap_ab(type)
KWL_ROUTINE(kwl_Script___input_gamepad_type_swap_ab, 1) {
    if (IsTrue(Call(input_global_)[ps_region_swap_])) {
        Return(true);
        return;
    }
    Val type = arg(0);
    if (Eq(type, "switch"_s) || Eq(type, "switch joycon left"_s) || Eq(type, "switch joycon right"_s) ||
        Eq(type, "super famicom"_s) || Eq(type, "8bitdo"_s) || Eq(type, "snes"_s)) {
        Return(kSwitchSwapAB);
        return;
    }
    Return(false);
}
