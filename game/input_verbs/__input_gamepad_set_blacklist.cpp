// __input_gamepad_set_blacklist: marks a desktop device that is not to be
// used as a gamepad: one without buttons, axes or hats; wheels, sticks,
// instruments and boards; two controllers known to report themselves
// wrongly; types Steam Input ignores; and whatever the blocklist file names
// for this operating system by GUID, by vendor-and-product key or by a
// substring of the runner's description (lower-cased, spaces removed). The
// first rule that holds decides. Runs with the record as self.
#include "game/names/Names.h"

// function __input_gamepad_set_blacklist()
KWL_ROUTINE(kwl_Script___input_gamepad_set_blacklist, 0) {
    Val state = Call(input_global_);
    if (Not(state[on_desktop_])) return;
    Val index = self[names::index];
    Val key = Call(fn::string, self[vendor]) + Call(fn::string, self[product]);
    Val found = false;
    if (Eq(self[axis_count], 0) && Eq(self[button_count], 0) && Eq(self[hat_count], 0)) {
        Call(input_trace_, "Warning! Controller "_s, index, " (VID+PID \""_s, key, "\") blacklisted: no button or axis"_s);
        found = true;
    } else if (IsTrue(Call(input_string_contains_, self[raw_type], "Wheel"_s, "Flightstick"_s, "Throttle"_s, "Guitar"_s,
                           "Drumkit"_s, "Dancepad"_s, "Skateboard"_s))) {
        Call(input_trace_, "Warning! Device "_s, index, " is blacklisted (Not a gamepad)"_s);
        found = true;
    } else if (Eq(self[vendor], "7e05"_s) && Eq(self[product], "0920"_s) && Gt(self[button_count], 21)) {
        Call(input_trace_, "Warning! Controller "_s, index, " is blacklisted (Switch Pro Controller over USB)"_s);
        found = true;
    } else if (Eq(self[vendor], "4c05"_s) && Eq(self[product], "6802"_s) &&
               ((Eq(self[axis_count], 4) && Eq(self[button_count], 19)) || (Eq(self[axis_count], 8) && Eq(self[button_count], 0)))) {
        Call(input_trace_, "Warning! Controller "_s, index, " is blacklisted (Incorrectly configured PS3 controller)"_s);
        found = true;
    } else if (Ne(self[vendor], "de28"_s) && IsTrue(Call(fn::variable_struct_exists, state[ignore_gamepad_types_], self[simple_type]))) {
        Call(input_trace_, "Warning! Controller type is blacklisted by Steam Input (\""_s, self[simple_type], "\")"_s);
        found = true;
    }
    if (IsTrue(found)) {
        self[blacklisted] = true;
        return;
    }

    Val lists = Call(fn::variable_struct_get, state[blacklist_dictionary_], "windows"_s);
    if (Not(Call(fn::is_struct, lists))) return;
    Val byGuid = Call(fn::variable_struct_get, lists, "guid"_s);
    Val byKey = Call(fn::variable_struct_get, lists, "vid+pid"_s);
    Val substrings = Call(fn::variable_struct_get, lists, "description contains"_s);
    if (IsTrue(Call(fn::is_struct, byGuid)) && IsTrue(Call(fn::variable_struct_exists, byGuid, self[guid]))) {
        Call(input_trace_, "Warning! Controller is blacklisted (found by GUID \""_s, self[guid], "\")"_s);
        self[blacklisted] = true;
        return;
    }
    if (IsTrue(Call(fn::is_struct, byKey)) && IsTrue(Call(fn::variable_struct_exists, byKey, key))) {
        Call(input_trace_, "Warning! Controller is blacklisted (found by VID+PID \""_s, self[vendor], self[product], "\")"_s);
        self[blacklisted] = true;
        return;
    }
    if (Not(Call(fn::is_array, substrings))) return;
    Val cleaned = Call(fn::string_replace_all, Call(fn::string_lower, Call(fn::gamepad_get_description, index)), " "_s, ""_s);
    for (Val i = 0; Lt(i, Call(fn::array_length, substrings)); i += 1) {
        if (Gt(Call(fn::string_pos, substrings[i], cleaned), 0)) {
            Call(input_trace_, "Warning! Controller is blacklisted (banned substring \""_s, substrings[i], "\" found in description)"_s);
            self[blacklisted] = true;
            return;
        }
    }
}
