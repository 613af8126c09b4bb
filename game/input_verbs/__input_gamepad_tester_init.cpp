// __input_gamepad_tester_init: the gamepad tester's state, off: the gamepad
// it shows, its description line, the input-block box, the raw report, and
// per control of its table a live text of the library's reading and (for
// the engine's own constants) of the engine's, each with the debug
// reference the tester's view shows it through.
#include "game/names/Names.h"

// function __input_gamepad_tester_init()
KWL_ROUTINE(kwl_Script___input_gamepad_tester_init, 0) {
    Val state = Call(input_global_);
    Val data = Struct();
    state[gamepad_tester_data_] = data;
    for (auto t : With(data)) {
        self[enabled_] = false;
        self[view_pointer_] = undefined;
        self[target_gamepad_] = 0;
        self[gamepad_ref_] = Call(fn::ref_create, self, "__target_gamepad"_s);
        self[gamepad_desc_] = ""_s;
        self[gamepad_desc_ref_] = Call(fn::ref_create, self, "__gamepad_desc"_s);
        self[block_input_] = false;
        self[block_input_ref_] = Call(fn::ref_create, self, "__block_input"_s);
        self[raw_input_string_] = ""_s;
        self[raw_input_string_ref_] = Call(fn::ref_create, self, "__raw_input_string"_s);

        Val names = Call(fn::array_create, 0);
        Val constants = Call(fn::array_create, 0);
        auto row = [&](const Str& name, const In& constant) {
            Call(fn::array_push, names, name);
            Call(fn::array_push, constants, constant.ptr());
        };
        row("gp_face1"_s, 32769);
        row("gp_face2"_s, 32770);
        row("gp_face3"_s, 32771);
        row("gp_face4"_s, 32772);
        row("gp_padd"_s, 32782);
        row("gp_padu"_s, 32781);
        row("gp_padl"_s, 32783);
        row("gp_padr"_s, 32784);
        row("gp_axislh"_s, 32785);
        row("gp_axislv"_s, 32786);
        row("gp_axisrh"_s, 32787);
        row("gp_axisrv"_s, 32788);
        row("gp_stickl"_s, 32779);
        row("gp_stickr"_s, 32780);
        row("gp_shoulderl"_s, 32773);
        row("gp_shoulderlb"_s, 32775);
        row("gp_shoulderr"_s, 32774);
        row("gp_shoulderrb"_s, 32776);
        row("gp_select"_s, 32777);
        row("gp_start"_s, 32778);
        row("gp_paddle1"_s, state[gp_paddle1_]);
        row("gp_paddle2"_s, state[gp_paddle2_]);
        row("gp_paddle3"_s, state[gp_paddle3_]);
        row("gp_paddle4"_s, state[gp_paddle4_]);
        row("gp_guide"_s, state[gp_guide_]);
        row("gp_touchpad"_s, state[gp_touchpad_]);
        self[binding_name_array_] = names;

        // The library's readings: every row.
        self[input_values_] = Struct();
        self[input_binding_array_] = constants;
        Val refs = Call(fn::array_create, 0);
        for (Val i = 0; Lt(i, Call(fn::array_length, constants)); i += 1) {
            Call(fn::array_push, refs, Call(fn::ref_create, self[input_values_], names[i]));
        }
        self[input_ref_array_] = refs;

        // The engine's readings: its own 20 constants.
        self[kwl_values_] = Struct();
        Val engine = Call(fn::array_create, 0);
        refs = Call(fn::array_create, 0);
        for (Val i = 0; Lt(i, 20); i += 1) {
            Call(fn::array_push, engine, constants[i]);
            Call(fn::array_push, refs, Call(fn::ref_create, self[kwl_values_], names[i]));
        }
        self[kwl_binding_array_] = engine;
        self[kwl_ref_array_] = refs;
    }
}
