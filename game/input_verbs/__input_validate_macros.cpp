// __input_validate_macros: the input library's settings, checked once at
// the end of initialisation. With the settings below nothing is reported.
#include "game/input_verbs/__input_validate_macros.h"

// Runs a fixed list of rule checks over the input library's configuration values, one call for
// each single setting and one for each pair of thresholds. Run hands every helper a literal value;
// the helper tests type first, then range, and on failure passes a finished message to
// input_error_. The helpers return nothing and keep nothing in the frame, so a check does not
// depend on an earlier one, and the order of calls decides only the order of messages.
KWL_ROUTINE_FRAME(kwl_Script___input_validate_macros, InputValidateMacros, 0);

// The name in each call is plain text for the message; the rule sees only the literal beside it. A
// setting is therefore judged by the value written here, and a changed value has to satisfy the
// helper it is passed to.
void InputValidateMacros::Run() {
    Flag("INPUT_PC_KEYBOARD"_s, true);
    Flag("INPUT_PC_MOUSE"_s, true);
    Flag("INPUT_PC_GAMEPAD"_s, true);
    Flag("INPUT_WINDOWS_VIBRATION"_s, true);
    Flag("INPUT_MOBILE_GAMEPAD"_s, true);
    Flag("INPUT_MOBILE_MOUSE"_s, false);
    Flag("INPUT_MOBILE_WEB_KEYBOARD"_s, false);
    Flag("INPUT_ANDROID_KEYBOARD"_s, false);
    Flag("INPUT_SWITCH_KEYBOARD"_s, false);
    Flag("INPUT_SWITCH_MOUSE"_s, false);
    Flag("INPUT_SWITCH_TOUCH"_s, false);
    Flag("INPUT_SWITCH_VIBRATION"_s, true);
    Flag("INPUT_PS4_VIBRATION"_s, true);
    Flag("INPUT_PS5_VIBRATION"_s, true);
    Flag("INPUT_XBOX_VIBRATION"_s, true);
    Flag("INPUT_ALLOW_OUT_OF_FOCUS"_s, false);
    Flag("INPUT_TIMER_MILLISECONDS"_s, false);
    Flag("INPUT_ALLOW_STEAMWORKS"_s, true);
    // The last argument is the lowest value accepted, not a default: 10000 passes against 1000,
    // while 999 would be reported.
    NumberFrom("INPUT_BINDING_SCAN_TIMEOUT"_s, 10000, 1000);
    Count("INPUT_MAX_ALTERNATE_BINDINGS"_s, 4);
    Flag("INPUT_FLEXIBLE_VERB_IMPORT"_s, false);
    Flag("INPUT_FLEXIBLE_ALTERNATE_BINDING_IMPORT"_s, false);
    NumberFrom("INPUT_REPEAT_DEFAULT_DELAY"_s, 10, 1);
    NumberFrom("INPUT_REPEAT_DEFAULT_PREDELAY"_s, 30, 1);
    NumberFrom("INPUT_LONG_DELAY"_s, 10, 1);
    NumberFrom("INPUT_DOUBLE_DELAY"_s, 12, 1);
    NumberFrom("INPUT_QUICK_BUFFER"_s, 3, 1);
    NumberFrom("INPUT_CHORD_DEFAULT_TIME"_s, 4, 1);
    Flag("INPUT_2D_CLAMP"_s, true);
    Flag("INPUT_2D_XY_AXIS_BIAS_DIAGONALS"_s, false);
    OptionalProfile("INPUT_AUTO_PROFILE_FOR_KEYBOARD"_s, "keyboard"_s);
    OptionalProfile("INPUT_AUTO_PROFILE_FOR_KEYBOARD"_s, "keyboard"_s);
    OptionalProfile("INPUT_AUTO_PROFILE_FOR_GAMEPAD"_s, "gamepad"_s);
    OptionalProfile("INPUT_AUTO_PROFILE_FOR_TOUCH"_s, "touch"_s);
    OptionalProfile("INPUT_AUTO_PROFILE_FOR_MIXED"_s, "mixed"_s);
    OptionalProfile("INPUT_AUTO_PROFILE_FOR_MULTIDEVICE"_s, "multidevice"_s);
    Flag("INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER"_s, true);
    Flag("INPUT_ALLOW_ASYMMETRIC_DEFAULT_PROFILES"_s, true);
    NumberFrom("INPUT_HOTSWAP_DELAY"_s, 33, 1);
    Flag("INPUT_HOTSWAP_ON_GAMEPAD_AXIS"_s, true);
    Flag("INPUT_HOTSWAP_ON_MOUSE_BUTTON"_s, true);
    Flag("INPUT_HOTSWAP_ON_MOUSE_MOVEMENT"_s, false);
    Flag("INPUT_HOTSWAP_AUTO_PROFILE"_s, true);
    Count("INPUT_MAX_PLAYERS"_s, 2);
    Flag("INPUT_SDL2_REMAPPING"_s, true);
    Flag("INPUT_SDL2_ALLOW_EXTERNAL"_s, true);
    OptionalName("INPUT_SDL2_DATABASE_PATH"_s, "sdl2.txt"_s);
    OptionalName("INPUT_CONTROLLER_TYPE_PATH"_s, "controllertypes.csv"_s);
    OptionalName("INPUT_BLACKLIST_PATH"_s, "controllerblacklist.csv"_s);
    Flag("INPUT_ANDROID_KEYBOARD_ALLOWED"_s, false);
    Flag("INPUT_SWITCH_KEYBOARD_ALLOWED"_s, false);
    Flag("INPUT_MERGE_CONTROL_KEYS"_s, false);
    Flag("INPUT_MOUSE_ALLOW_SCANNING"_s, true);
    // The bound is 0 here, so a deadzone of zero is accepted.
    NumberFrom("INPUT_MOUSE_MOVE_DEADZONE"_s, 2, 0);
    Flag("INPUT_MOUSE_ALLOW_VIRTUAL_BUTTONS"_s, true);
    Count("INPUT_MAX_TOUCHPOINTS"_s, 11);
    NumberFrom("INPUT_TOUCH_EDGE_DEADZONE"_s, 35, 0);
    Count("INPUT_TOUCH_HISTORY_FRAMES"_s, 10);
    VirtualThresholds(50, 100);
    Flag("INPUT_VIRTUAL_KEYBOARD_PREDICTIVE_TEXT_ENABLED"_s, false);
    AxisThresholds(0.3, 0.95);
    TriggerThresholds(0.02, 1);
    NumberFrom("INPUT_ANDROID_GAMEPAD_ENUMERATION_INTERVAL"_s, 1000, 1);
    Flag("INPUT_SWITCH_SWAP_AB"_s, false);
    Flag("INPUT_PS_REGION_SWAP_CONFIRM"_s, false);
    Flag("INPUT_SWITCH_HORIZONTAL_HOLDTYPE"_s, true);
    Flag("INPUT_SWITCH_JOYCON_MOTION_RIGHT_HAND"_s, true);
    Number("INPUT_GYRO_DEFAULT_SENSITIVITY_X"_s, 2);
    // Number sets no range, which is what lets this negative value through.
    Number("INPUT_GYRO_DEFAULT_SENSITIVITY_Y"_s, -2);
    OptionalName("INPUT_CURSOR_VERB_UP"_s, "aim_up"_s);
    OptionalName("INPUT_CURSOR_VERB_DOWN"_s, "aim_down"_s);
    OptionalName("INPUT_CURSOR_VERB_LEFT"_s, "aim_left"_s);
    OptionalName("INPUT_CURSOR_VERB_RIGHT"_s, "aim_right"_s);
    Positive("INPUT_CURSOR_START_SPEED"_s, 5);
    // The cursor's further speed setting, reported under the start speed's
    // name.
    Number("INPUT_CURSOR_START_SPEED"_s, 1);
    Strength("INPUT_VIBRATION_DEFAULT_STRENGTH"_s, 1);
    Strength("INPUT_VIBRATION_JOYCON_STRENGTH"_s, 0.4);
    Strength("INPUT_TRIGGER_EFFECT_DEFAULT_STRENGTH"_s, 1);
}

// Tests the type, not the truth of the value: a numeric 1 or 0 is no boolean to is_bool and is
// reported.
void InputValidateMacros::Flag(const In& name, const In& value) {
    if (Not(Call(fn::is_bool, value.ptr()))) Call(input_error_, Val(name.ptr()) + " must be either <true> or <false>"_s);
}

// The bound is inclusive and fractions are allowed, so 1.5 passes against 1. The same bound is
// written into the message, which keeps the text in step with the rule.
void InputValidateMacros::NumberFrom(const In& name, const In& value, double bound) {
    if (Not(Call(fn::is_numeric, value.ptr())) || Lt(value, bound)) {
        Call(input_error_, Val(name.ptr()) + " must be a number that is greater than or equal to "_s + Call(fn::string, bound));
    }
}

void InputValidateMacros::Count(const In& name, const In& value) {
    // The numeric test comes first so that floor and the comparisons are reached only with a
    // number. A whole number equals its own floor: 4 passes, 2.5 fails because its floor is 2, and
    // 0 is whole but fails the last test.
    if (Not(Call(fn::is_numeric, value.ptr())) || Ne(Call(fn::floor, value.ptr()), value) || Lt(value, 1)) {
        Call(input_error_, Val(name.ptr()) + " must be an integer that is greater than or equal to 1"_s);
    }
}

void InputValidateMacros::Number(const In& name, const In& value) {
    if (Not(Call(fn::is_numeric, value.ptr()))) Call(input_error_, Val(name.ptr()) + " must be a number"_s);
}

void InputValidateMacros::Positive(const In& name, const In& value) {
    if (Not(Call(fn::is_numeric, value.ptr())) || Le(value, 0)) {
        Call(input_error_, Val(name.ptr()) + " must be a number that is greater than 0"_s);
    }
}

void InputValidateMacros::Strength(const In& name, const In& value) {
    // Both comparisons are strict, so exactly 0 and exactly 1 pass; 0.4 passes and 1.1 is
    // reported.
    if (Not(Call(fn::is_numeric, value.ptr())) || Lt(value, 0) || Gt(value, 1)) {
        Call(input_error_, Val(name.ptr()) + " must be a number between 0.0 and 1.0 (inclusive)"_s);
    }
}

void InputValidateMacros::OptionalName(const In& name, const In& value) {
    // Both type tests must fail before anything is reported, hence the && where the numeric rules
    // use ||. Only the type matters: no file is opened and no verb is looked up.
    if (Not(Call(fn::is_string, value.ptr())) && Not(Call(fn::is_undefined, value.ptr()))) {
        Call(input_error_, Val(name.ptr()) + " must be a string or <undefined>"_s);
    }
}

// Accepts the same values as OptionalName; only the message differs, telling what undefined means
// for a profile.
void InputValidateMacros::OptionalProfile(const In& name, const In& value) {
    if (Not(Call(fn::is_string, value.ptr())) && Not(Call(fn::is_undefined, value.ptr()))) {
        Call(input_error_, Val(name.ptr()) + " must be a string (or <undefined> if the profile is to be unavailable)"_s);
    }
}

// Each limit is checked in its own step with its own message, so one bad pair can be reported
// twice: with 50 and 50, the minimum is not below the maximum and the maximum is not above the
// minimum. The pair 50 and 100 passes both steps.
void InputValidateMacros::VirtualThresholds(const In& minimum, const In& maximum) {
    if (Not(Call(fn::is_numeric, minimum.ptr())) || Lt(minimum, 0) || Ge(minimum, maximum)) {
        Call(input_error_, "INPUT_VIRTUAL_BUTTON_MIN_THRESHOLD must be a number greater than or equal to 0, and less than INPUT_VIRTUAL_BUTTON_MAX_THRESHOLD"_s);
    }
    if (Not(Call(fn::is_numeric, maximum.ptr())) || Lt(maximum, 0) || Le(maximum, minimum)) {
        Call(input_error_, "INPUT_VIRTUAL_BUTTON_MAX_THRESHOLD must be a number greater than or equal to 0, and greater than INPUT_VIRTUAL_BUTTON_MIN_THRESHOLD"_s);
    }
}

void InputValidateMacros::AxisThresholds(const In& minimum, const In& maximum) {
    if (Not(Call(fn::is_numeric, minimum.ptr())) || Lt(minimum, 0) || Ge(minimum, maximum)) {
        Call(input_error_, "INPUT_DEFAULT_AXIS_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than INPUT_DEFAULT_AXIS_MAX_THRESHOLD"_s);
    }
    // There is no test against 0 here; a maximum above a valid minimum is above 0 already. With
    // 0.3 and 0.95 both steps pass, while 0.3 and 1.2 fails only this one.
    if (Not(Call(fn::is_numeric, maximum.ptr())) || Gt(maximum, 1) || Le(maximum, minimum)) {
        Call(input_error_, "INPUT_DEFAULT_AXIS_MAX_THRESHOLD must be a number less than or equal to 1, and greater than INPUT_DEFAULT_AXIS_MIN_THRESHOLD"_s);
    }
}

void InputValidateMacros::TriggerThresholds(const In& minimum, const In& maximum) {
    if (Not(Call(fn::is_numeric, minimum.ptr())) || Lt(minimum, 0) || Ge(minimum, maximum)) {
        Call(input_error_, "INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD"_s);
    }
    // The upper limit is inclusive, so the pair 0.02 and 1 passes with its maximum exactly at 1.
    if (Not(Call(fn::is_numeric, maximum.ptr())) || Gt(maximum, 1) || Le(maximum, minimum)) {
        Call(input_error_, "INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD must be a number less than or equal to 1, and greater than INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD"_s);
    }
}
