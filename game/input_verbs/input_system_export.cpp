// input_system_export: a snapshot of the library's user-adjustable state:
// the accessibility switches and their verbs, the mouse capture, and every
// player slot's settings. As a struct, or as JSON text (compact, or pretty
// with sorted keys through the library's own writer).
#include "game/names/Names.h"

// function input_system_export(output_string = true, prettify = false)
KWL_ROUTINE(kwl_Script_input_system_export, 2) {
    Val state = Call(input_global_);
    Val players = Call(fn::array_create, 2, undefined);
    Val accessibility = Struct();
    accessibility[momentary_state] = state[toggle_momentary_state_];
    accessibility[momentary_verbs] = Call(fn::variable_struct_get_names, state[toggle_momentary_dict_]);
    accessibility[cooldown_state] = state[cooldown_state_];
    accessibility[cooldown_verbs] = Call(fn::variable_struct_get_names, state[cooldown_dict_]);
    Val mouse = Struct();
    mouse[capture] = state[mouse_capture_];
    mouse[sensitivity] = state[mouse_capture_sensitivity_];
    Val snapshot = Struct();
    snapshot[names::accessibility] = accessibility;
    snapshot[names::mouse] = mouse;
    snapshot[names::players] = players;
    Val i;
    for (i = 0; Lt(i, 2); i += 1) {
        snapshot[names::players][i] = Of(state[players_][i]).Call(export_);
    }
    if (Not(arg(0, true))) {
        Return(snapshot);
    } else if (IsTrue(arg(1, false))) {
        Return(Call(input_snap_to_json_, snapshot, true, true));
    } else {
        Return(Call(fn::json_stringify, snapshot));
    }
}
