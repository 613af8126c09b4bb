// __input_initialize, continued: the fixed tables it writes into the library
// global state. The keyboard layout guessed from language and region, the
// names of the keys, the keys binding scans ignore, the SDL control names of
// the gamepad constants and the player-indicator light patterns.
#include "game/input_verbs/__input_initialize.h"

// The layout of the locale text language-region: the first list that holds
// it, "QWERTY" when none does. ("mg-" has no region: it matches a locale
// whose region is empty.)
void InputInitialize::KeyboardLocale() {
    state[keyboard_locale_] = "QWERTY"_s;
    text = Call(fn::os_get_language) + "-"_s + Call(fn::os_get_region);
    made = Call(fn::string_split, "ar-DZ ar-MA ar-TN br-FR co-FR ff-SN fr-BE fr-CD fr-CI fr-CM fr-FR fr-HT fr-MA fr-MC fr-ML fr-RE nl-BE oc-FR wo-SN tzm-DZ mg- gsw-FR"_s, " "_s);
    for (i = 0; Lt(i, Call(fn::array_length, made)); i += 1) {
        if (Eq(text, made[i])) {
            state[keyboard_locale_] = "AZERTY"_s;
            return;
        }
    }
    made = Call(fn::string_split, "cs-CZ de-AT de-CH de-DE de-LI de-LU fr-CH fr-LU sq-AL hr-BA hr-HR hu-HU lb-LU rm-CH sk-SK sl-SI dsb-DE sr-BA hsb-DE"_s, " "_s);
    for (i = 0; Lt(i, Call(fn::array_length, made)); i += 1) {
        if (Eq(text, made[i])) {
            state[keyboard_locale_] = "QWERTZ"_s;
            return;
        }
    }
}

// The names of the keys, by keycode.
void InputInitialize::KeyNames() {
    Call(input_key_name_set_, 192, "`"_s);
    Call(input_key_name_set_, 189, "-"_s);
    Call(input_key_name_set_, 187, "="_s);
    Call(input_key_name_set_, 186, ";"_s);
    Call(input_key_name_set_, 222, "'"_s);
    Call(input_key_name_set_, 188, ","_s);
    Call(input_key_name_set_, 190, "."_s);
    Call(input_key_name_set_, 221, "]"_s);
    Call(input_key_name_set_, 219, "["_s);
    Call(input_key_name_set_, 191, "/"_s);
    Call(input_key_name_set_, 220, "\\"_s);
    Call(input_key_name_set_, 145, "scroll lock"_s);
    Call(input_key_name_set_, 20, "caps lock"_s);
    Call(input_key_name_set_, 144, "num lock"_s);
    Call(input_key_name_set_, 91, "left meta"_s);
    Call(input_key_name_set_, 92, "right meta"_s);
    Call(input_key_name_set_, 12, "clear"_s);
    Call(input_key_name_set_, 93, "menu"_s);
    Call(input_key_name_set_, 44, "print screen"_s);
    Call(input_key_name_set_, 19, "pause break"_s);
    Call(input_key_name_set_, 27, "escape"_s);
    Call(input_key_name_set_, 8, "backspace"_s);
    Call(input_key_name_set_, 32, "space"_s);
    Call(input_key_name_set_, 13, "enter"_s);
    Call(input_key_name_set_, 38, "arrow up"_s);
    Call(input_key_name_set_, 40, "arrow down"_s);
    Call(input_key_name_set_, 37, "arrow left"_s);
    Call(input_key_name_set_, 39, "arrow right"_s);
    Call(input_key_name_set_, 9, "tab"_s);
    Call(input_key_name_set_, 165, "right alt"_s);
    Call(input_key_name_set_, 164, "left alt"_s);
    Call(input_key_name_set_, 18, "alt"_s);
    Call(input_key_name_set_, 161, "right shift"_s);
    Call(input_key_name_set_, 160, "left shift"_s);
    Call(input_key_name_set_, 16, "shift"_s);
    Call(input_key_name_set_, 163, "right ctrl"_s);
    Call(input_key_name_set_, 162, "left ctrl"_s);
    Call(input_key_name_set_, 17, "ctrl"_s);
    for (i = 1; Le(i, 12); i += 1) Call(input_key_name_set_, i + 111, "f"_s + Call(fn::string, i));
    Call(input_key_name_set_, 111, "numpad /"_s);
    Call(input_key_name_set_, 106, "numpad *"_s);
    Call(input_key_name_set_, 109, "numpad -"_s);
    Call(input_key_name_set_, 107, "numpad +"_s);
    Call(input_key_name_set_, 110, "numpad ."_s);
    for (i = 0; Le(i, 9); i += 1) Call(input_key_name_set_, i + 96, "numpad "_s + Call(fn::string, i));
    Call(input_key_name_set_, 46, "delete"_s);
    Call(input_key_name_set_, 45, "insert"_s);
    Call(input_key_name_set_, 36, "home"_s);
    Call(input_key_name_set_, 33, "page up"_s);
    Call(input_key_name_set_, 34, "page down"_s);
    Call(input_key_name_set_, 35, "end"_s);
    Call(input_key_name_set_, 10, Call(fn::variable_struct_get, state[key_name_dict_], Call(fn::string, 13)));
    // Codes 124 to 143 are the function keys F13 to F32: the number is the code minus 111.
    for (i = 124; Le(i, 143); i += 1) Call(input_key_name_set_, i, "f"_s + Call(fn::string, i - 111));
    Call(input_key_name_set_, 226, "<"_s);
    text = Call(input_global_)[keyboard_locale_];
    if (Eq(text, "QWERTY"_s)) {
        Call(input_key_name_set_, 223, "`"_s);
    } else if (Eq(text, "AZERTY"_s)) {
        Call(input_key_name_set_, 223, "!"_s);
    } else if (Eq(text, "QWERTZ"_s)) {
        Call(input_key_name_set_, 223, "$"_s);
    }
}

// The alt and meta keys, 255, 230, num lock and scroll lock, the
// input-method keys, the browser, volume, media and launch keys, and 251.
void InputInitialize::IgnoredKeys() {
    made = Call(fn::string_split, "18 165 164 91 92 255 230 144 145 21 22 23 24 25 26 28 29 30 31 229 166 167 168 169 170 171 172 173 174 175 176 177 178 179 180 181 182 183 251"_s, " "_s);
    for (i = 0; Lt(i, Call(fn::array_length, made)); i += 1) {
        Call(input_ignore_key_add, Call(fn::real, made[i]));
    }
}

// SDL mapping control names -> the runner's gamepad constants.
Val InputInitialize::SdlNameTable() {
    Val table = Struct();
    table[names::a] = 32769;
    table[names::b] = 32770;
    table[names::x] = 32771;
    table[names::y] = 32772;
    table[dpup] = 32781;
    table[dpdown] = 32782;
    table[dpleft] = 32783;
    table[dpright] = 32784;
    table[leftx] = 32785;
    table[lefty] = 32786;
    table[rightx] = 32787;
    table[righty] = 32788;
    table[leftshoulder] = 32773;
    table[rightshoulder] = 32774;
    table[lefttrigger] = 32775;
    table[righttrigger] = 32776;
    table[leftstick] = 32779;
    table[rightstick] = 32780;
    table[start] = 32778;
    table[back] = 32777;
    table[guide] = Call(input_global_)[gp_guide_];
    table[misc1] = Call(input_global_)[gp_misc1_];
    table[touchpad] = Call(input_global_)[gp_touchpad_];
    table[paddle1] = Call(input_global_)[gp_paddle1_];
    table[paddle2] = Call(input_global_)[gp_paddle2_];
    table[paddle3] = Call(input_global_)[gp_paddle3_];
    table[paddle4] = Call(input_global_)[gp_paddle4_];
    return table;
}

// Light patterns per controller family: pattern i lights player i + 1.
Val InputInitialize::LedPatterns() {
    Val table = Struct();
    table[ps5] = LedRows("00100 01010 10101 11011"_s);
    table[switch_] = LedRows("1000 1100 1110 1111 1001 1010 1011 0110"_s);
    table[Member("xbox 360"_s)] = LedRows("1000 0100 0010 0001"_s);
    return table;
}

// Patterns written as rows of 0 and 1 (off and on), one row per player.
Val InputInitialize::LedRows(const In& rows) {
    Val patterns = Call(fn::string_split, rows.ptr(), " "_s);
    Val row;
    Val lights;
    Val k;
    for (i = 0; Lt(i, Call(fn::array_length, patterns)); i += 1) {
        row = patterns[i];
        lights = Call(fn::array_create, Call(fn::string_length, row), false);
        for (k = 0; Lt(k, Call(fn::string_length, row)); k += 1) {
            lights[k] = Eq(Call(fn::string_char_at, row, k + 1), "1"_s);
        }
        patterns[i] = lights;
    }
    return patterns;
}
