// __input_gamepad_set_mapping, continued: the mapping read from a gamepad's
// controller database line. Each entry is "name:value": the name an SDL
// control name, with "-" or "+" before it for one half of an axis; the value
// a raw button ("b3"), axis ("a2") or hat bit ("h0.4"), with "-" or "+"
// before the letter to read one half of an axis, and "~" after it to invert
// (on a stick axis: to reverse). Two entries for the halves of one control
// meet in one record. The line's last field (its platform) is never read.
#include "game/input_verbs/__input_gamepad_set_mapping.h"

namespace {

// Mapping types.
constexpr int kButton = 0;
constexpr int kAxis = 1;
constexpr int kHat = 2;
constexpr int kHatPair = 3;
constexpr int kButtonPair = 4;
constexpr int kSplitAxis = 5;

}  // namespace

bool InputGamepadSetMapping::Sdl2() {
    if (Not(state[on_desktop_])) return false;
    Val definition = self[sdl2_definition];
    if (Not(Call(fn::is_array, definition))) {
        Call(input_trace_, "No SDL2 remapping available, falling back to Kilnworks's mapping ("_s, self[mapping_], ")"_s);
        return false;
    }
    Val last = Call(fn::array_length, definition) - 1;
    for (Val i = 2; Lt(i, last); i += 1) Sdl2Entry(definition[i]);

    // The Ouya's system button is not in its database line.
    if (Eq(self[raw_type], "CommunityOuya"_s)) Of(self).Call(set_mapping, state[gp_guide_], 15, kButton, "guide"_s);

    // The Xbox One Elite's database line has paddles 2 and 3 the wrong way
    // round.
    if (Eq(self[simple_type], "xbox one"_s) && IsTrue(Call(input_string_contains_, self[description], "Elite"_s)) &&
        IsTrue(Call(fn::is_struct, Call(fn::variable_struct_get, self[mapping_kw_to_raw], Call(fn::string, state[gp_paddle2_])))) &&
        IsTrue(Call(fn::is_struct, Call(fn::variable_struct_get, self[mapping_kw_to_raw], Call(fn::string, state[gp_paddle3_]))))) {
        Val paddle2 = Call(fn::variable_struct_get, self[mapping_kw_to_raw], Call(fn::string, state[gp_paddle2_]))[raw];
        Val paddle3 = Call(fn::variable_struct_get, self[mapping_kw_to_raw], Call(fn::string, state[gp_paddle3_]))[raw];
        Of(self).Call(set_mapping, state[gp_paddle2_], paddle3, kButton, "paddle2"_s);
        Of(self).Call(set_mapping, state[gp_paddle3_], paddle2, kButton, "paddle3"_s);
    }
    return true;
}

void InputGamepadSetMapping::Sdl2Entry(const In& entryIn) {
    Val entry(entryIn.ptr());
    Val colon = Call(fn::string_pos, ":"_s, entry);
    Val name = Call(fn::string_copy, entry, 1, colon - 1);
    Val value = Call(fn::string_delete, entry, 1, colon);

    Val half = 0;
    if (Eq(Call(fn::string_char_at, name, 1), "-"_s)) {
        half = -1;
        name = Call(fn::string_delete, name, 1, 1);
    } else if (Eq(Call(fn::string_char_at, name, 1), "+"_s)) {
        half = 1;
        name = Call(fn::string_delete, name, 1, 1);
    }

    // A name the table does not hold (an empty one included) maps nothing.
    Val control = undefined;
    if (Ne(name, ""_s) && Ne(Call(fn::string_copy, name, 1, 2), "@@"_s)) {
        control = Call(fn::variable_struct_get, state[sdl2_look_up_table_], name);
    }
    if (IsUndefined(control)) {
        Call(input_trace_, "Warning! Entry name \""_s, name, "\" not recognised (full string was \""_s, entry, "\")"_s);
        return;
    }

    bool invert = false;
    bool reverse = false;
    bool clampNegative = false;
    bool clampPositive = false;
    Val length = Call(fn::string_length, value);
    if (Eq(Call(fn::string_char_at, value, length), "~"_s)) {
        value = Call(fn::string_delete, value, length, 1);
        if (Ge(control, 32785) && Le(control, 32788)) {
            reverse = true;
        } else {
            invert = true;
        }
    }

    // Signs before the type letter clamp the input to one half; any other
    // character is passed over with a warning. A value without a type letter
    // maps nothing.
    Val type = undefined;
    while (IsUndefined(type)) {
        if (Eq(Call(fn::string_length, value), 0)) {
            Call(input_trace_, "Warning! Mapping entry could not be parsed (full string was \""_s, entry, "\")"_s);
            return;
        }
        Val letter = Call(fn::string_char_at, value, 1);
        value = Call(fn::string_delete, value, 1, 1);
        if (Eq(letter, "-"_s)) {
            clampNegative = true;
        } else if (Eq(letter, "+"_s)) {
            clampPositive = true;
        } else if (Eq(letter, "b"_s)) {
            type = Ne(half, 0) ? kButtonPair : kButton;
        } else if (Eq(letter, "a"_s)) {
            type = Ne(half, 0) ? kSplitAxis : kAxis;
        } else if (Eq(letter, "h"_s)) {
            type = Ne(half, 0) ? kHatPair : kHat;
        } else {
            Call(input_trace_, "Warning! Mapping entry could not be parsed (full string was \""_s, entry, "\")"_s);
        }
    }

    // A number part that is not a number maps nothing; the rest of the line
    // is still read.
    Val number = undefined;
    KWL_TRY {
        number = Call(fn::real, value);
    } KWL_CATCH(e) {
        Call(input_trace_, "Warning! Mapping entry could not be parsed (full string was \""_s, entry, "\")"_s);
        return;
    }
    Val raw = Call(fn::floor, number);

    Val existing = Call(fn::variable_struct_get, self[mapping_kw_to_raw], control);
    Val mapping = existing;
    if (Eq(type, kHatPair) || Eq(type, kSplitAxis) || Eq(type, kButtonPair)) {
        if (IsUndefined(mapping)) mapping = Of(self).Call(set_mapping, control, undefined, type, name);
        if (Lt(half, 0)) {
            mapping[raw_negative] = raw;
        } else {
            mapping[raw_positive] = raw;
        }
        if (Eq(type, kSplitAxis)) {
            if (Lt(half, 0)) {
                if (clampNegative) mapping[negative_clamp_negative] = true;
                if (clampPositive) mapping[negative_clamp_positive] = true;
            } else {
                if (clampNegative) mapping[positive_clamp_negative] = true;
                if (clampPositive) mapping[positive_clamp_positive] = true;
            }
        }
    } else {
        if (IsUndefined(mapping)) {
            mapping = Of(self).Call(set_mapping, control, raw, type, name);
        } else {
            Call(input_trace_, "Warning! Mapping for \""_s, entry, "\" is a redefinition of entry name \""_s, name, "\""_s);
        }
        if (invert) mapping[names::invert] = true;
        if (reverse) mapping[names::reverse] = true;
        if (clampNegative) mapping[clamp_negative] = true;
        if (clampPositive) mapping[clamp_positive] = true;
    }

    if (Eq(type, kHat) || Eq(type, kHatPair)) {
        Val mask = Call(fn::floor, Abs(number % 1) * 10);
        if (Eq(type, kHat)) {
            mapping[hat_mask] = mask;
        } else if (Lt(half, 0)) {
            mapping[hat_mask_negative] = mask;
        } else {
            mapping[hat_mask_positive] = mask;
        }
    }

    if ((Eq(type, kAxis) || Eq(type, kSplitAxis)) && Not(Call(input_axis_is_directional_, control)) &&
        Ge(Call(fn::gamepad_axis_count, self[names::index]), raw)) {
        mapping[extended_range] = true;
    }
}
