// __input_gamepad_set_mapping: a gamepad record's default mapping, by the
// first branch that applies: a blocked device gets none; an XInput slot the
// XInput table; eleven raw types a table of their own; two Xbox One Wireless
// keys their table; a gamepad with a controller database line the mapping
// read from it; any other gamepad the runner's own mapping of its slot.
// Runs with the record as self.
#include "game/input_verbs/__input_gamepad_set_mapping.h"

namespace {

// XInput trigger ranges: Steam Input's full byte, and the narrow range a
// trigger reports until it is seen to go further.
constexpr double kTriggerRangeSteam = 0.99609375;
// This is 63/256, against 255/256 for the full byte. XInput() takes the reciprocal as the trigger
// scale, so the narrow range gives about 4.06 and the full one about 1.004.
constexpr double kTriggerRangeNarrow = 0.24609375;

}  // namespace

KWL_ROUTINE_FRAME(kwl_Script___input_gamepad_set_mapping, InputGamepadSetMapping, 0);

// The order of the tests is the priority. A helper that returns true has set the whole mapping and
// ends the routine; TypeOverride() and XboxOneWireless() make all their tests before they map
// anything, so a false leaves nothing behind for the next branch. Native() comes last because it
// accepts whatever is left.
void InputGamepadSetMapping::Run() {
    state = Call(input_global_);
    // Both ids are text, so this joins them rather than adding: vendor 0x045E and product 0x02E0,
    // low byte first, give "5e04e002". The keys compared below are written in that form.
    key = self[vendor] + self[product];
    // Cleared before any branch, so that a record mapped a second time does not keep the mode of
    // its earlier mapping; Native() relies on it.
    self[custom_mapping_] = false;
    // Tested before the type tables, because a blocked device can still have a raw type or key
    // that one of them would accept. Both mapping containers are emptied together, so neither
    // still lists a control the other has lost.
    if (IsTrue(self[blacklisted])) {
        Of(self).Call(set_custom_mapping_);
        self[mapping_kw_to_raw] = Struct();
        self[mapping_array] = Call(fn::array_create, 0);
        return;
    }
    if (IsTrue(self[names::xinput])) {
        XInput();
        return;
    }
    if (TypeOverride()) return;
    if (XboxOneWireless()) return;
    if (Sdl2()) return;
    Native();
}

// Turns the control's name into the engine constant and hands both to the record. The new mapping
// is returned so that callers can set flags such as reverse or a raw pair on it. An undefined raw
// means there is no single index.
Val InputGamepadSetMapping::Map(const In& name, const In& raw, const In& type) {
    return Of(self).Call(set_mapping, Call(fn::variable_struct_get, state[sdl2_look_up_table_], name.ptr()), raw.ptr(), type.ptr(), name.ptr());
}

// For pads whose four directions arrive on a hat. Tables for pads that report them as separate
// buttons map dpup, dpdown, dpleft and dpright themselves.
void InputGamepadSetMapping::Dpad() { Of(self).Call(set_dpad_hat_mapping); }
// Sets the left stick without any flags. Tables that need a reversed or limited axis map leftx and
// lefty one by one instead, and a right stick is left to the caller.
void InputGamepadSetMapping::LeftStick() { Of(self).Call(set_thumbstick_axis_mapping, true); }

// The runner presents XInput pads in XInput's own layout: the button word's
// bits as buttons, the triggers as the analogue values of buttons 10 and 11.
void InputGamepadSetMapping::XInput() {
    Button("dpup"_s, 0);
    Button("dpdown"_s, 1);
    Button("dpleft"_s, 2);
    Button("dpright"_s, 3);
    Button("start"_s, 4);
    Button("back"_s, 5);
    Button("leftstick"_s, 6);
    Button("rightstick"_s, 7);
    Button("leftshoulder"_s, 8);
    Button("rightshoulder"_s, 9);
    Button("a"_s, 12);
    Button("b"_s, 13);
    Button("x"_s, 14);
    Button("y"_s, 15);
    Axis("leftx"_s, 0);
    Axis("rightx"_s, 2);
    // XInput counts up as positive on both sticks, so the two vertical axes are reversed and the
    // horizontal ones are not.
    Axis("lefty"_s, 1)[names::reverse] = true;
    Axis("righty"_s, 3)[names::reverse] = true;
    // The raw indices are 4096 plus the button number: 4106 for button 10 and 4107 for button 11.
    // That is why 10 and 11 are absent from the buttons above.
    Val left = Axis("lefttrigger"_s, 4106);
    Val right = Axis("righttrigger"_s, 4107);
    // A numeric Steam handle selects the full range. Both scales are computed once from the stored
    // range, so code that changes the range later must set both of them again.
    self[xinput_trigger_range_] = IsTrue(Call(fn::is_numeric, self[steam_handle_])) ? kTriggerRangeSteam : kTriggerRangeNarrow;
    left[scale] = 1 / self[xinput_trigger_range_];
    right[scale] = 1 / self[xinput_trigger_range_];
}

// Picks a table by raw type. Some cases also ask for a certain key, for a type that was not
// guessed or for a desktop; when that second condition fails, the pad falls through to false and
// the later branches of Run() decide.
bool InputGamepadSetMapping::TypeOverride() {
    Val type = self[raw_type];
    if (Eq(type, "CommunityStadia"_s)) {
        Call(input_trace_, "Setting default Stadia controller mapping"_s);
        Button("a"_s, 0);
        Button("b"_s, 1);
        Button("x"_s, 2);
        Button("y"_s, 3);
        Button("leftshoulder"_s, 4);
        Button("rightshoulder"_s, 5);
        Button("leftstick"_s, 6);
        Button("rightstick"_s, 7);
        Button("back"_s, 8);
        Button("start"_s, 9);
        Button("guide"_s, 10);
        Button("misc1"_s, 14);
        Dpad();
        LeftStick();
        self[stadia_trigger_test_] = true;
        // Both triggers are mapped as buttons, right on 11 and left on 12, not as axes like those
        // of the XInput table.
        Button("righttrigger"_s, 11);
        Button("lefttrigger"_s, 12);
        Axis("rightx"_s, 3);
        Axis("righty"_s, 4);
        return true;
    }
    // The key is vendor 0x1234 and product 0xBEAD, low byte first. A GameCube type with other ids
    // does not get this table.
    if (Eq(type, "CommunityGameCube"_s) && Eq(key, "3412adbe"_s)) {
        Call(input_trace_, "Setting GameCube adapter slot to alternate mapping"_s);
        Button("a"_s, 0);
        Button("x"_s, 1);
        Button("b"_s, 2);
        Button("y"_s, 3);
        Button("rightshoulder"_s, 4);
        Button("dpup"_s, 8);
        Button("dpdown"_s, 9);
        Button("dpleft"_s, 10);
        Button("dpright"_s, 11);
        LeftStick();
        Axis("rightx"_s, 3);
        Axis("righty"_s, 4);
        Axis("lefttrigger"_s, 2)[clamp_positive] = true;
        Axis("righttrigger"_s, 5)[clamp_positive] = true;
        return true;
    }
    if (Eq(type, "AppleController"_s) && Eq(self[guessed_type], false)) {
        Call(input_trace_, "Setting MFi controller mapping"_s);
        Button("dpleft"_s, 0);
        Button("dpdown"_s, 1);
        Button("dpright"_s, 2);
        Button("dpup"_s, 3);
        Button("a"_s, 4);
        Button("b"_s, 5);
        Button("x"_s, 6);
        Button("y"_s, 7);
        Button("leftshoulder"_s, 8);
        Button("rightshoulder"_s, 9);
        Button("rightstick"_s, 10);
        Button("leftstick"_s, 11);
        Button("back"_s, 13);
        Button("start"_s, 14);
        Axis("leftx"_s, 0);
        Axis("rightx"_s, 2);
        // The undefined type sets the two triggers apart from dpleft, which has the same raw index
        // 0 but is a real button.
        Map("lefttrigger"_s, 0, undefined);
        Map("righttrigger"_s, 0, undefined);
        Axis("lefty"_s, 1)[names::reverse] = true;
        Axis("righty"_s, 3)[names::reverse] = true;
        Button("guide"_s, 12);
        return true;
    }
    // This guessed_type test is looser than the MFi one: it turns away only true, so a value equal
    // to neither true nor false passes here and fails there.
    if (Eq(type, "CommunityN64"_s) && !Eq(self[guessed_type], true) && Eq(key, "63257505"_s)) {
        Call(input_trace_, "Overriding mapping to N64"_s);
        Button("a"_s, 1);
        Button("b"_s, 2);
        Button("start"_s, 12);
        Button("leftshoulder"_s, 4);
        Button("rightshoulder"_s, 5);
        Button("lefttrigger"_s, 6);
        Button("righttrigger"_s, 7);
        Dpad();
        LeftStick();
        // The pad has no right stick, so each axis is put together from two raw inputs: 3 pushes
        // rightx negative and 8 positive, 9 and 0 do the same for righty. No other control in this
        // table uses those four indices.
        Val mapping = Map("rightx"_s, undefined, 4);
        mapping[raw_negative] = 3;
        mapping[raw_positive] = 8;
        mapping = Map("righty"_s, undefined, 4);
        mapping[raw_negative] = 9;
        mapping[raw_positive] = 0;
        return true;
    }
    if (Eq(type, "CommunityAnnePro"_s) && IsTrue(state[on_desktop_])) {
        Call(input_trace_, "Overriding mapping to Obins Anne Pro 2"_s);
        Axis("lefttrigger"_s, 0)[extended_range] = true;
        Axis("righttrigger"_s, 1)[extended_range] = true;
        Axis("leftx"_s, 3);
        Button("leftshoulder"_s, 0);
        Button("back"_s, 1);
        Button("dpleft"_s, 2);
        Button("dpup"_s, 3);
        Button("dpdown"_s, 4);
        Button("dpright"_s, 5);
        Button("rightshoulder"_s, 6);
        Button("start"_s, 7);
        Button("b"_s, 8);
        Button("y"_s, 9);
        Button("a"_s, 10);
        Button("x"_s, 11);
        return true;
    }
    if (Eq(type, "CommunityNeoGeoMini"_s) && Eq(self[guessed_type], false)) {
        Call(input_trace_, "Overriding mapping to NeoGeo Mini"_s);
        Button("a"_s, 1);
        Button("b"_s, 0);
        Button("x"_s, 2);
        Button("y"_s, 3);
        Button("back"_s, 8);
        Button("start"_s, 9);
        Dpad();
        return true;
    }
    if (Eq(type, "HIDJoyConLeft"_s)) {
        Call(input_trace_, "Overriding mapping to Joy-Con Left"_s);
        Button("a"_s, 9);
        Button("b"_s, 8);
        Button("x"_s, 7);
        Button("y"_s, 10);
        Button("leftshoulder"_s, 2);
        Button("rightshoulder"_s, 4);
        Button("back"_s, 5);
        Button("start"_s, 0);
        Button("leftstick"_s, 6);
        // Held sideways, the left Joy-Con is turned a quarter turn anticlockwise, so its axes
        // swap: raw down (axis 1) becomes right, and raw right (axis 0) becomes up, which is why
        // lefty is reversed.
        Axis("leftx"_s, 1)[limited_range] = true;
        Val mapping = Axis("lefty"_s, 0);
        mapping[limited_range] = true;
        mapping[names::reverse] = true;
        return true;
    }
    if (Eq(type, "HIDJoyConRight"_s)) {
        Call(input_trace_, "Overriding mapping to Joy-Con Right"_s);
        Button("a"_s, 1);
        Button("b"_s, 2);
        Button("x"_s, 0);
        Button("y"_s, 3);
        Button("back"_s, 9);
        Button("start"_s, 8);
        Button("leftshoulder"_s, 4);
        Button("rightshoulder"_s, 6);
        Button("leftstick"_s, 10);
        // The right Joy-Con is turned the other way, so the axes swap again but the reversal moves
        // to leftx: raw down becomes left, while raw right becomes down and needs no flip.
        Val mapping = Axis("leftx"_s, 1);
        mapping[limited_range] = true;
        mapping[names::reverse] = true;
        Axis("lefty"_s, 0)[limited_range] = true;
        return true;
    }
    if (Eq(type, "HIDAtariVCSClassic"_s)) {
        Call(input_trace_, "Overriding mapping to Atari VCS Classic"_s);
        Button("a"_s, 0);
        Button("b"_s, 1);
        Button("back"_s, 2);
        Button("start"_s, 3);
        // No axis is mapped for this pad; its directions come through the hat alone.
        Dpad();
        Button("guide"_s, 4);
        return true;
    }
    if (Eq(type, "HIDWiiRemote"_s)) {
        Call(input_trace_, "Overriding mapping to Wii Remote"_s);
        Button("dpleft"_s, 5);
        Button("dpdown"_s, 6);
        Button("dpup"_s, 7);
        Button("dpright"_s, 8);
        Button("a"_s, 9);
        Button("b"_s, 10);
        Button("leftshoulder"_s, 0);
        // This table holds buttons only, so lefttrigger is one too, and there is no righttrigger.
        Button("lefttrigger"_s, 1);
        Button("back"_s, 4);
        Button("start"_s, 3);
        Button("guide"_s, 2);
        return true;
    }
    if (Eq(type, "HIDWiiClassic"_s)) {
        Call(input_trace_, "Overriding mapping to Wii Classic"_s);
        // The directions run up, left, right, down from 11 to 14, so dpright is 13 and dpdown 14.
        // The face buttons are crossed in pairs as well: a is 1 and b 0, x is 3 and y 2.
        Button("dpup"_s, 11);
        Button("dpleft"_s, 12);
        Button("dpdown"_s, 14);
        Button("dpright"_s, 13);
        Button("a"_s, 1);
        Button("b"_s, 0);
        Button("x"_s, 3);
        Button("y"_s, 2);
        Button("leftshoulder"_s, 4);
        Button("rightshoulder"_s, 5);
        Button("lefttrigger"_s, 6);
        Button("righttrigger"_s, 7);
        Button("back"_s, 10);
        Button("start"_s, 9);
        Button("guide"_s, 8);
        return true;
    }
    return false;
}

// The Xbox One Wireless pad over Bluetooth reports no trigger data.
bool InputGamepadSetMapping::XboxOneWireless() {
    Val index = self[names::index];
    // The first key is enough by itself. The second also needs 17 buttons and equal readings on
    // axes 1 and 2 and on axes 4 and 5. Those readings are taken live, so the answer depends on
    // the state of the pad at the moment of mapping.
    bool wireless = Eq(key, "5e04e002"_s) ||
                    (Eq(key, "5e04fd02"_s) &&
                     Eq(Call(fn::gamepad_axis_value, index, 1), Call(fn::gamepad_axis_value, index, 2)) &&
                     Eq(Call(fn::gamepad_axis_value, index, 4), Call(fn::gamepad_axis_value, index, 5)) &&
                     Eq(self[button_count], 17));
    if (!wireless) return false;
    Call(input_trace_, "Setting Xbox One Wireless controller to alternate mapping. Trigger data unavailable."_s);
    Button("a"_s, 0);
    Button("b"_s, 1);
    Button("x"_s, 3);
    Button("y"_s, 4);
    Button("leftshoulder"_s, 6);
    Button("rightshoulder"_s, 7);
    Button("back"_s, 15);
    Button("start"_s, 11);
    Button("leftstick"_s, 13);
    Button("rightstick"_s, 14);
    LeftStick();
    Axis("rightx"_s, 3);
    Axis("righty"_s, 4);
    Dpad();
    // The triggers keep an entry but get no type. With type 0 they would follow raw button 0,
    // which is a.
    Map("lefttrigger"_s, 0, undefined);
    Map("righttrigger"_s, 0, undefined);
    Button("guide"_s, 16);
    return true;
}

// Every control read through the runner's own mapping of the slot: the raw
// index is the engine constant itself, and the gamepad stays out of custom
// mapping mode.
void InputGamepadSetMapping::Native() {
    // Two parallel arrays, filled only through row, which pushes to both so that one index fits
    // both. Type 0 is a button and 1 an axis; the triggers are listed as axes, and guide and misc1
    // are not listed.
    Val controls = Call(fn::array_create, 0);
    Val types = Call(fn::array_create, 0);
    auto row = [&](const In& name, int type) {
        Call(fn::array_push, controls, name.ptr());
        Call(fn::array_push, types, type);
    };
    row("dpup"_s, 0);
    row("dpdown"_s, 0);
    row("dpleft"_s, 0);
    row("dpright"_s, 0);
    row("start"_s, 0);
    row("leftshoulder"_s, 0);
    row("rightshoulder"_s, 0);
    row("a"_s, 0);
    row("b"_s, 0);
    row("x"_s, 0);
    row("y"_s, 0);
    row("leftx"_s, 1);
    row("lefty"_s, 1);
    row("leftstick"_s, 0);
    row("rightx"_s, 1);
    row("righty"_s, 1);
    row("rightstick"_s, 0);
    row("lefttrigger"_s, 1);
    row("righttrigger"_s, 1);
    row("back"_s, 0);
    for (Val i = 0; Lt(i, Call(fn::array_length, controls)); i += 1) {
        Val constant = Call(fn::variable_struct_get, state[sdl2_look_up_table_], controls[i]);
        // Calls set_mapping directly instead of through Map(), because the constant has to serve
        // as raw index too and the final false is an argument Map() does not pass.
        Of(self).Call(set_mapping, constant, constant, types[i], controls[i], false);
    }
}
