// input_gamepad_constant_get_name: the name of an engine gamepad constant
// ("gp_face1" ...), "unknown" for anything else. The extended controls are
// read from the library state on every call.
#include "game/names/Names.h"

// function input_gamepad_constant_get_name(constant)
KWL_ROUTINE(kwl_Script_input_gamepad_constant_get_name, 1) {
    // Needed for the last seven comparisons, whose codes are held in state fields instead of being
    // fixed numbers here.
    Val state = Call(input_global_);
    Val c = arg(0);
    // Return only stores the result and does not leave the routine, so the else chain is what
    // keeps the final "unknown" from overwriting a match: 32782 stores "gp_padd" and skips the
    // rest. The first match wins, with fixed codes tested before those from state.
    // input_gamepad_map_contains compares against the exact text "unknown" to reject a constant,
    // so that spelling must change in both places.
    if (Eq(c, 32769)) Return("gp_face1"_s);
    else if (Eq(c, 32770)) Return("gp_face2"_s);
    else if (Eq(c, 32771)) Return("gp_face3"_s);
    else if (Eq(c, 32772)) Return("gp_face4"_s);
    else if (Eq(c, 32782)) Return("gp_padd"_s);
    else if (Eq(c, 32781)) Return("gp_padu"_s);
    else if (Eq(c, 32783)) Return("gp_padl"_s);
    else if (Eq(c, 32784)) Return("gp_padr"_s);
    else if (Eq(c, 32773)) Return("gp_shoulderl"_s);
    else if (Eq(c, 32774)) Return("gp_shoulderr"_s);
    else if (Eq(c, 32775)) Return("gp_shoulderlb"_s);
    else if (Eq(c, 32776)) Return("gp_shoulderrb"_s);
    else if (Eq(c, 32785)) Return("gp_axislh"_s);
    else if (Eq(c, 32786)) Return("gp_axislv"_s);
    else if (Eq(c, 32787)) Return("gp_axisrh"_s);
    else if (Eq(c, 32788)) Return("gp_axisrv"_s);
    else if (Eq(c, 32778)) Return("gp_start"_s);
    else if (Eq(c, 32777)) Return("gp_select"_s);
    else if (Eq(c, 32779)) Return("gp_stickl"_s);
    else if (Eq(c, 32780)) Return("gp_stickr"_s);
    else if (Eq(c, state[gp_guide_])) Return("gp_guide"_s);
    else if (Eq(c, state[gp_misc1_])) Return("gp_misc1"_s);
    else if (Eq(c, state[gp_touchpad_])) Return("gp_touchpad"_s);
    else if (Eq(c, state[gp_paddle1_])) Return("gp_paddle1"_s);
    else if (Eq(c, state[gp_paddle2_])) Return("gp_paddle2"_s);
    else if (Eq(c, state[gp_paddle3_])) Return("gp_paddle3"_s);
    else if (Eq(c, state[gp_paddle4_])) Return("gp_paddle4"_s);
    else Return("unknown"_s);
}
