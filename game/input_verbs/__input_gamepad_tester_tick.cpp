// __input_gamepad_tester_tick: refreshes the gamepad tester's texts: the
// shown gamepad's description, each control as the library reads it through
// the gamepad's mapping and as the engine reads it, and a raw report of the
// device's axes, held buttons and pushed hats.
#include "game/names/Names.h"

namespace {

constexpr int kRawAxes = 12;
constexpr int kRawButtons = 40;
constexpr int kRawHats = 10;

}  // namespace

// function __input_gamepad_tester_tick()
KWL_ROUTINE(kwl_Script___input_gamepad_tester_tick, 0) {
    Val data = Call(input_global_)[gamepad_tester_data_];
    for (auto t : With(data)) {
        // The typed gamepad index; text that is no number shows gamepad 0.
        Val index = 0;
        KWL_TRY {
            index = Call(fn::real, self[target_gamepad_]);
        } KWL_CATCH(e) {
            index = 0;
        }
        self[gamepad_desc_] = "Description = \""_s + Call(fn::string, Call(input_gamepad_get_description, index)) + "\""_s;

        Val names = self[binding_name_array_];
        Val constants = self[input_binding_array_];
        for (Val i = 0; Lt(i, Call(fn::array_length, constants)); i += 1) {
            Val reading = Call(input_gamepad_value_internal_, index, constants[i]);
            if (IsTrue(Call(input_gamepad_is_axis, index, constants[i]))) {
                self[input_values_][Member(names[i])] = Call(fn::string_format, reading, 2, 2);
            } else {
                self[input_values_][Member(names[i])] = Call(fn::string_format, reading, 2, 0) + "  "_s;
            }
        }
        constants = self[kwl_binding_array_];
        for (Val i = 0; Lt(i, Call(fn::array_length, constants)); i += 1) {
            Val c = constants[i];
            if (Ge(c, 32785) && Le(c, 32788)) {
                self[kwl_values_][Member(names[i])] = Call(fn::string_format, Call(fn::gamepad_axis_value, index, c), 2, 2);
            } else {
                self[kwl_values_][Member(names[i])] = Call(fn::string_format, Call(fn::gamepad_button_check, index, c), 2, 0) + "  "_s;
            }
        }

        Val raw = ""_s;
        for (Val a = 0; Lt(a, kRawAxes); a += 1) {
            raw += "axis "_s + Call(fn::string_format, a, 4, 0) + " = "_s +
                   Call(fn::string_format, Call(fn::gamepad_axis_value, index, a), 2, 2) + "\n"_s;
        }
        raw += "axis 4106 = "_s + Call(fn::string_format, Call(fn::gamepad_axis_value, index, 4106), 2, 2) + " (XInput)\n"_s;
        raw += "axis 4107 = "_s + Call(fn::string_format, Call(fn::gamepad_axis_value, index, 4107), 2, 2) + " (XInput)\n"_s;
        for (Val b = 0; Lt(b, kRawButtons); b += 1) {
            if (IsTrue(Call(fn::gamepad_button_check, index, b))) raw += "button "_s + Call(fn::string, b) + "\n"_s;
        }
        for (Val h = 0; Lt(h, kRawHats); h += 1) {
            if (IsTrue(Call(fn::gamepad_hat_value, index, h))) raw += "hat "_s + Call(fn::string, h) + "\n"_s;
        }
        for (Val n = 0; Lt(n, 20); n += 1) raw += "\n"_s;
        self[raw_input_string_] = raw;
    }
}
