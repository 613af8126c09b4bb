// __input_gamepad_tester_build_gui: the gamepad tester's view, centred in
// the game window: the gamepad to show, its description, the input-block
// box and a Close button; then a live row per control as the library reads
// it and as the engine reads it, and the raw report.
#include "game/names/Names.h"

namespace {

constexpr int kWidth = 320;
constexpr int kMaxHeight = 800;
constexpr int kLabelWidth = 13;  // the longest control name

}  // namespace

// The Close button: the tester goes off.
KWL_ROUTINE_NAMED(input_gamepad_tester_close, "kwl_Script_anon@__input_gamepad_tester_build_gui", 0) {
    Call(input_gamepad_tester_set, false);
}

// function __input_gamepad_tester_build_gui()
KWL_ROUTINE(kwl_Script___input_gamepad_tester_build_gui, 0) {
    Val data = Call(input_global_)[gamepad_tester_data_];
    for (auto t : With(data)) {
        Val height = Min(Call(fn::window_get_height) - 100, kMaxHeight);
        self[view_pointer_] = Call(fn::dbg_view, "Input Gamepad Tester"_s, true, 0.5 * (Call(fn::window_get_width) - kWidth),
                                   0.5 * (Call(fn::window_get_height) - height), kWidth, height);
        Call(fn::dbg_section, "Control"_s);
        Call(fn::dbg_text_input, self[gamepad_ref_], "Gamepad"_s);
        Call(fn::dbg_text, self[gamepad_desc_ref_]);
        Call(fn::dbg_checkbox, self[block_input_ref_], "Debug blocks input"_s);
        Call(fn::dbg_button, "Close"_s, Method(input_gamepad_tester_close));

        Val names = self[binding_name_array_];
        Val sections = Call(fn::array_create, 0);
        Call(fn::array_push, sections, "Input (via SDL)"_s);
        Call(fn::array_push, sections, "Kilnworks Native"_s);
        Val refs = Call(fn::array_create, 0);
        Call(fn::array_push, refs, self[input_ref_array_]);
        Call(fn::array_push, refs, self[kwl_ref_array_]);
        for (Val s = 0; Lt(s, 2); s += 1) {
            Call(fn::dbg_section, sections[s]);
            Val rows = refs[s];
            for (Val i = 0; Lt(i, Call(fn::array_length, rows)); i += 1) {
                Val label = names[i];
                while (Lt(Call(fn::string_length, label), kLabelWidth)) label += " "_s;
                Call(fn::dbg_text, label + " = "_s);
                Call(fn::dbg_same_line);
                Call(fn::dbg_text, rows[i]);
            }
        }
        Call(fn::dbg_section, "Raw"_s);
        Call(fn::dbg_text, self[raw_input_string_ref_]);
    }
}
