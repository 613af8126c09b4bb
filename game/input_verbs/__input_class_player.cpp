// __input_class_player: one player slot of the input library: the sources
// it reads, its binding profiles (four alternate bindings per verb), a verb
// state per verb, its verb groups and axis thresholds, its rebinding scan,
// cursor, vibration and connection. The library keeps two slots and a
// default player that holds the configured bindings and is never ticked.
//
// Invariant: every name of the library's verb list has a verb state in
// __verb_state_dict of each slot; every profile holds a binding array for
// every basic verb.
#include <cmath>

#include "game/input_verbs/__input_binding_fallback.h"
#include "game/names/Names.h"

namespace {

// The profile names the library picks by the sources a player holds.
const kwl::Str& kKeyboardProfile = "keyboard"_s;
const kwl::Str& kGamepadProfile = "gamepad"_s;
const kwl::Str& kTouchProfile = "touch"_s;
const kwl::Str& kMixedProfile = "mixed"_s;
const kwl::Str& kMultideviceProfile = "multidevice"_s;

// The codes a failed rebinding scan hands its failure callback: the player
// uses touch or has no source; its sources changed during the scan; it may
// scan no source (or is a ghost); it is disconnected; it is inactive; the
// time ran out.
constexpr int kScanFailedTouch = -10;
constexpr int kScanFailedSourcesChanged = -11;
constexpr int kScanFailedNoSource = -15;
constexpr int kScanFailedDisconnected = -16;
constexpr int kScanFailedInactive = -17;
constexpr int kScanFailedTimeout = -20;

// A scan gives up after this many milliseconds (INPUT_BINDING_SCAN_TIMEOUT).
constexpr double kScanTimeout = 10000;

// Calls a scan callback: a method, or the index of a script; anything else
// but undefined is refused with the callback's kind.
void RunScanCallback(kwl::Frame& f, const kwl::Val& callback, const kwl::Val& argument, const kwl::Str& what) {
    if (IsMethod(callback)) {
        f.CallMethod(callback, argument);
    } else if (IsTrue(f.Call(fn::is_numeric, callback)) && IsTrue(f.Call(fn::script_exists, callback))) {
        f.Call(fn::script_execute, callback, argument);
    } else if (!IsUndefined(callback)) {
        f.Call(input_error_, what, f.Call(fn::typeof, callback), ")"_s);
    }
}

// The mouse stands for touch where touch is allowed, touch for the mouse
// where it is not.
kwl::Val PointerSubstitute(const kwl::Val& state, const kwl::Val& source) {
    if (IsTrue(state[touch_allowed_])) {
        if (Eq(source, state[source_mouse_])) return state[source_touch_];
    } else if (Eq(source, state[source_touch_])) {
        return state[source_mouse_];
    }
    return source;
}

// One pass over the chords or the combos: a satisfied one holds its verb
// fully this frame, then every one ticks.
void TickComplexVerbs(kwl::Frame& f, const kwl::Var& verbArray, const kwl::Var& stateDict) {
    kwl::Val verbs = f.Call(input_global_)[verbArray];
    kwl::Val i;
    for (i = 0; Lt(i, f.Call(fn::array_length, verbs)); i += 1) {
        kwl::Val complex = f.Call(fn::variable_struct_get, f.self[stateDict], verbs[i]);
        kwl::Val verbState = f.Call(fn::variable_struct_get, f.self[verb_state_dict_], verbs[i]);
        if (IsTrue(f.Of(complex).Call(evaluate_, f.self[verb_state_dict_]))) {
            verbState[value] = 1;
            verbState[raw] = 1;
        }
        f.Of(verbState).Call(tick, f.self[verb_group_state_dict_], f.self[active_]);
    }
}

// A chord's or combo's state for the player (arguments: name, definition),
// made by its class into dict; a second one of the same name is refused.
void AddComplexState(kwl::Frame& f, const kwl::Var& dict, const kwl::Script& made, const kwl::Str& what) {
    kwl::Val name = f.arg(0);
    if (IsTrue(f.Call(fn::is_struct, f.Call(fn::variable_struct_get, f.self[dict], name)))) {
        f.Call(input_error_, what, name, "\" has already been added to player "_s, f.self[index_]);
        return;
    }
    f.self[dict][Member(name)] = f.New(made, name, f.arg(1));
}

}  // namespace

// ---- profiles ----

// __profile_create(name): a custom profile with every binding empty.
KWL_METHOD(input_player_profile_create, "__profile_create", 1, "__input_class_player", 1) {
    Val profile_name = arg(0);
    if (IsTrue(Call(fn::variable_struct_exists, self[profiles_dict_], profile_name))) {
        Call(input_error_, "Profile \""_s, profile_name, "\" already exists for player "_s, self[index_]);
        return;
    }
    Val profile = Struct();
    Val verbs = self[global_][basic_verb_array_];
    Val v;
    Val a;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        Val slots = Call(fn::array_create, 0);
        for (a = 0; Lt(a, 4); a += 1) Call(fn::array_push, slots, Call(input_binding_empty));
        profile[Member(verbs[v])] = slots;
    }
    self[profiles_dict_][Member(profile_name)] = profile;
}

// __profile_destroy(name): removes a custom profile; without a current
// profile the player then takes its automatic one.
KWL_METHOD(input_player_profile_destroy, "__profile_destroy", 2, "__input_class_player", 1) {
    Val profile_name = arg(0);
    if (IsTrue(Call(fn::variable_struct_exists, self[global_][default_profile_dict_], profile_name))) {
        Call(input_error_, "Cannot remove profile \""_s, profile_name, "\" as it is a default profile"_s);
        return;
    }
    if (Eq(self[profile_name_], profile_name)) self[profile_name_] = undefined;
    StructRemove(self[profiles_dict_], profile_name);
    if (IsUndefined(self[profile_name_])) Of(self).Call(profile_set_, Of(self).Call(profile_get_auto_));
}

// __profile_try_exists(name): undefined stands for the current profile.
KWL_METHOD(input_player_profile_try_exists, "__profile_try_exists", 3, "__input_class_player", 1) {
    if (IsUndefined(arg(0))) {
        Return(true);
        return;
    }
    Return(Call(fn::variable_struct_exists, self[profiles_dict_], arg(0)));
}

// __profile_get_array(): the player's profile names.
KWL_METHOD(input_player_profile_get_array, "__profile_get_array", 4, "__input_class_player", 0) {
    Return(Call(fn::variable_struct_get_names, self[profiles_dict_]));
}

// __profile_set(name): the current profile; undefined changes nothing.
KWL_METHOD(input_player_profile_set, "__profile_set", 5, "__input_class_player", 1) {
    Val profile_name = arg(0);
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Failed to set profile for player "_s, self[index_], " (was "_s, profile_name, ")"_s);
        return;
    }
    if (Not(Call(fn::variable_struct_exists, self[profiles_dict_], profile_name))) {
        Call(input_error_, "Profile \""_s, profile_name, "\" doesn't exist for player "_s, self[index_]);
        return;
    }
    if (Ne(profile_name, self[profile_name_])) {
        Call(input_trace_, "Setting player "_s, self[index_], " profile to \""_s, profile_name, "\""_s);
    }
    self[profile_name_] = profile_name;
}

// __profile_get(name = undefined): the name itself when the player has it,
// the current profile for undefined.
KWL_METHOD(input_player_profile_get, "__profile_get", 6, "__input_class_player", 1) {
    Val profile_name = arg(0);
    if (IsUndefined(profile_name)) {
        Return(self[profile_name_]);
        return;
    }
    if (Not(Call(fn::variable_struct_exists, self[profiles_dict_], profile_name))) {
        Call(input_error_, "Profile \""_s, profile_name, "\" doesn't exist for player "_s, self[index_]);
        return;
    }
    Return(profile_name);
}

// __profile_get_auto(): the profile the player's sources call for.
KWL_METHOD(input_player_profile_get_auto, "__profile_get_auto", 7, "__input_class_player", 0) {
    if (IsTrue(self[ghost_])) return;
    if (Eq(self[global_][source_mode_], 4) && Eq(self[index_], 0)) {
        Return(kMultideviceProfile);
        return;
    }
    Val count = Call(fn::array_length, self[source_array_]);
    if (Eq(count, 0)) return;
    if (Gt(count, 1)) {
        Return(kMixedProfile);
        return;
    }
    Val kind = self[source_array_][0][source_];
    if (Eq(kind, 0) || Eq(kind, 1)) {
        Return(kKeyboardProfile);
    } else if (Eq(kind, 2)) {
        Return(kGamepadProfile);
    } else if (Eq(kind, 3)) {
        Return(kTouchProfile);
    } else {
        Call(input_error_, "Invalid source ("_s, kind, ")"_s);
    }
}

// __profile_set_auto(): takes the automatic profile when there is one.
KWL_METHOD(input_player_profile_set_auto, "__profile_set_auto", 8, "__input_class_player", 0) {
    Val profile_name = Of(self).Call(profile_get_auto_);
    if (!IsUndefined(profile_name)) Of(self).Call(profile_set_, profile_name);
}

// __profile_ensure(name): a new profile gets every basic verb with empty
// bindings; an existing one is left as it is.
KWL_METHOD(input_player_profile_ensure, "__profile_ensure", 9, "__input_class_player", 1) {
    Val profile_name = arg(0);
    if (Eq(profile_name, ""_s)) {
        Call(input_error_, "Profile name cannot be an empty string"_s);
        return;
    }
    if (IsTrue(Call(fn::is_struct, Call(fn::variable_struct_get, self[profiles_dict_], profile_name)))) return;
    self[profiles_dict_][Member(profile_name)] = Struct();
    Val verbs = self[global_][basic_verb_array_];
    Val v;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) Of(self).Call(verb_ensure_, profile_name, verbs[v]);
}

// __profile_reset_bindings(name): copies of the default player's bindings.
KWL_METHOD(input_player_profile_reset_bindings, "__profile_reset_bindings", 10, "__input_class_player", 1) {
    Val verbs = self[global_][basic_verb_array_];
    Val v;
    Val a;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        for (a = 0; Lt(a, 4); a += 1) Of(self).Call(binding_reset_, arg(0), verbs[v], a);
    }
}

// __profile_export(name, as_text, pretty): the saved form of one profile:
// per basic verb the saved form of its four bindings.
KWL_METHOD(input_player_profile_export, "__profile_export", 45, "__input_class_player", 3) {
    Val profile_name = arg(0);
    if (Not(Call(fn::variable_struct_exists, self[profiles_dict_], profile_name))) {
        Call(input_error_, "Profile \""_s, profile_name, "\" doesn't exist for player "_s, self[index_]);
        return;
    }
    Val out = Struct();
    Val profile = Call(fn::variable_struct_get, self[profiles_dict_], profile_name);
    Val verbs = self[global_][basic_verb_array_];
    Val v;
    Val a;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        Val saved = Call(fn::array_create, 0);
        Val slots = Call(fn::variable_struct_get, profile, verbs[v]);
        for (a = 0; Lt(a, 4); a += 1) Call(fn::array_push, saved, Of(slots[a]).Call(export_));
        out[Member(verbs[v])] = saved;
    }
    if (Not(arg(1))) {
        Return(out);
    } else if (IsTrue(arg(2))) {
        Return(Call(input_snap_to_json_, out, true, true));
    } else {
        Return(Call(fn::json_stringify, out));
    }
}

// __profile_read(data): the bindings of a profile's saved form, as a new
// profile struct: per basic verb four new records. Nothing of the player
// changes, so a malformed document leaves every profile as it was.
KWL_METHOD(input_player_profile_read, "__profile_read", 47, "__input_class_player", 1) {
    Val data = arg(0);
    Val profile = Struct();
    Val verbs = self[global_][basic_verb_array_];
    Val v;
    Val a;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        Val verb_name = verbs[v];
        Val saved = Call(fn::variable_struct_get, data, verb_name);
        if (Not(Call(fn::is_array, saved))) {
            Call(input_error_, "Player "_s, self[index_], " data is missing verb \""_s, verb_name, "\""_s);
            return;
        }
        if (Ne(Call(fn::array_length, saved), 4)) {
            Call(input_error_, "JSON malformed, player "_s, self[index_], " verb \""_s, verb_name, "\" should have "_s, 4,
                 " alternate bindings, but it had "_s, Call(fn::array_length, saved));
            return;
        }
        Val slots = Call(fn::array_create, 0);
        for (a = 0; Lt(a, 4); a += 1) {
            Val binding = Call(input_binding_empty);
            Of(binding).Call(import_, saved[a]);
            Call(fn::array_push, slots, binding);
        }
        profile[Member(verb_name)] = slots;
    }
    Return(profile);
}

// Parses JSON text; anything else is taken as it is. What is neither a struct
// nor an array is refused.
namespace {
bool ParsedDocument(kwl::Frame& f, kwl::Val& data) {
    kwl::Val given = data;
    if (IsTrue(f.Call(fn::is_string, data))) data = f.Call(fn::json_parse, data);
    if (Not(f.Call(fn::is_struct, data)) && Not(f.Call(fn::is_array, data))) {
        f.Call(input_error_, "Input must be valid JSON (typeof="_s, f.Call(fn::typeof, given), ")"_s);
        return false;
    }
    return true;
}

// Stores every verb's new binding array of a read profile into the named one.
void StoreProfile(kwl::Frame& f, const kwl::Val& profile_name, const kwl::Val& bindings) {
    f.Of(f.self).Call(profile_ensure_, profile_name);
    kwl::Val profile = f.Call(fn::variable_struct_get, f.self[profiles_dict_], profile_name);
    kwl::Val verbs = f.self[global_][basic_verb_array_];
    kwl::Val v;
    for (v = 0; Lt(v, f.Call(fn::array_length, verbs)); v += 1) {
        profile[Member(verbs[v])] = f.Call(fn::variable_struct_get, bindings, verbs[v]);
    }
}
}  // namespace

// __profile_import(data, name): new bindings for every basic verb of the
// profile from its saved form; the profile is made when missing. The whole
// document is read and checked before anything changes, and only then is the
// profile made and given its new bindings. Taking the verbs one by one as
// they are read would leave a failed import's profile half replaced, with
// the failing verb emptied (the player's bindings for it lost) and a profile
// made for a document that was refused; a failed import changes nothing.
KWL_METHOD(input_player_profile_import, "__profile_import", 46, "__input_class_player", 2) {
    Val data = arg(0);
    Val profile_name = arg(1);
    if (!ParsedDocument(*this, data)) return;
    if (Eq(profile_name, ""_s)) {
        Call(input_error_, "Profile name cannot be an empty string"_s);
        return;
    }
    Val bindings = Of(self).Call(profile_read_, data);
    StoreProfile(*this, profile_name, bindings);
}

// ---- sources ----

// __sources_clear(): the player reads no device any more.
KWL_METHOD(input_player_sources_clear, "__sources_clear", 11, "__input_class_player", 0) {
    if (Gt(self[rebind_state_], 0) && Gt(Call(fn::array_length, self[source_array_]), 0)) {
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedSourcesChanged));
    }
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        Val source = self[source_array_][i];
        if (Eq(source[source_], 2)) {
            Call(input_gamepad_reset_color_, source[gamepad_]);
            Call(input_gamepad_stop_trigger_effects_, source[gamepad_]);
        }
    }
    if (Eq(self[global_][touch_player_], self.get())) Call(input_virtual_player_set_, undefined);
    Call(fn::array_resize, self[source_array_], 0);
    self[last_input_time_] = self[global_][current_time_];
}

// __source_add(source): the player reads one more device.
KWL_METHOD(input_player_source_add, "__source_add", 12, "__input_class_player", 1) {
    Val source = arg(0);
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        if (Eq(self[source_array_][i], source)) return;
    }
    if (Gt(self[rebind_state_], 0)) Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedSourcesChanged));
    Call(fn::array_push, self[source_array_], source);
    self[last_input_time_] = self[global_][current_time_];
    Of(self).Call(color_set_, self[color_]);
    Call(input_player_apply_trigger_effects_, self[index_]);
    if (Eq(source, self[global_][source_touch_]) || Eq(source, self[global_][source_mouse_])) {
        Call(input_virtual_player_set_, self.get());
    }
}

// __source_remove(source): the player stops reading a device (the mouse
// standing for touch, or touch for the mouse, as PointerSubstitute says).
KWL_METHOD(input_player_source_remove, "__source_remove", 13, "__input_class_player", 1) {
    Val state = self[global_];
    Val source = arg(0);
    source = PointerSubstitute(state, source);
    bool pointer = Eq(source, state[source_touch_]) || Eq(source, state[source_mouse_]);
    Val count = Call(fn::array_length, self[source_array_]);
    Val i = 0;
    Val step;
    for (step = 0; Lt(step, count); step += 1) {
        if (Eq(self[source_array_][i], source)) {
            if (Eq(source[source_], 2)) {
                Call(input_gamepad_reset_color_, source[gamepad_]);
                Call(input_gamepad_stop_trigger_effects_, source[gamepad_]);
            }
            if (pointer && Eq(state[touch_player_], self.get())) Call(input_virtual_player_set_, undefined);
            Call(fn::array_delete, self[source_array_], i, 1);
        } else {
            i += 1;
        }
    }
}

// __source_contains(source, alias = true): whether the player reads a
// device of that kind (and slot); the whole gamepad list means any gamepad.
KWL_METHOD(input_player_source_contains, "__source_contains", 14, "__input_class_player", 2) {
    Val state = self[global_];
    Val source = arg(0);
    Val i;
    if (IsTrue(Call(fn::is_array, source))) {
        for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
            if (Eq(self[source_array_][i][source_], 2)) {
                Return(true);
                return;
            }
        }
        Return(false);
        return;
    }
    if (IsTrue(arg(1, true))) source = PointerSubstitute(state, source);
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        if (IsTrue(Of(self[source_array_][i]).Call(equal_to_, source))) {
            Return(true);
            return;
        }
    }
    Return(false);
}

// __source_get_gamepad(): the slot of the player's first connected gamepad,
// or -1.
KWL_METHOD(input_player_source_get_gamepad, "__source_get_gamepad", 15, "__input_class_player", 0) {
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        Val slot = self[source_array_][i][gamepad_];
        if (IsTrue(Call(input_gamepad_is_connected, slot))) {
            Return(slot);
            return;
        }
    }
    Return(-1);
}

// __sources_any_rebind_allowed_input(): whether any of the player's devices
// shows an input the running scan would take.
KWL_METHOD(input_player_sources_any_rebind_allowed_input, "__sources_any_rebind_allowed_input", 16, "__input_class_player", 0) {
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        if (IsTrue(Of(self[source_array_][i]).Call(scan_for_binding_, self[index_], true, self[rebind_ignore_struct_], self[rebind_allow_struct_]))) {
            Return(true);
            return;
        }
    }
    Return(false);
}

// __sources_validate_binding(binding): whether one of the player's devices
// can serve the binding.
KWL_METHOD(input_player_sources_validate_binding, "__sources_validate_binding", 17, "__input_class_player", 1) {
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        if (IsTrue(Of(self[source_array_][i]).Call(validate_binding_, arg(0)))) {
            Return(true);
            return;
        }
    }
    Return(false);
}

// ---- bindings ----

kwl::Val InputFallbackProfile(kwl::Frame& f, const kwl::Val& state, const kwl::Val& behavior) {
    bool keyboard = IsTrue(state[keyboard_allowed_]) && IsTrue(state[any_keyboard_binding_defined_]);
    bool mouse = IsTrue(state[mouse_allowed_]) && IsTrue(state[any_mouse_binding_defined_]);
    bool gamepad = IsTrue(state[gamepad_allowed_]) && IsTrue(state[any_gamepad_binding_defined_]);
    bool touch = IsTrue(state[touch_allowed_]);
    if (Eq(behavior, 0)) return undefined;
    if (Eq(behavior, 1)) {
        if (IsTrue(state[on_desktop_]) && (keyboard || mouse) && !(IsTrue(state[on_steam_deck_]) && gamepad)) {
            return kKeyboardProfile;
        }
        if (IsTrue(state[on_mobile_]) && touch) return kTouchProfile;
        if (gamepad) return kGamepadProfile;
        return undefined;
    }
    if (Eq(behavior, 2)) return gamepad ? kwl::Val(kGamepadProfile) : kwl::Val(undefined);
    if (Eq(behavior, 3)) {
        bool desktop = IsTrue(state[on_desktop_]);
        bool mobile = IsTrue(state[on_mobile_]);
        if (!desktop && !mobile) return gamepad ? kwl::Val(kGamepadProfile) : kwl::Val(undefined);
        // On a desktop or a phone the gamepad wins only while one is
        // connected; else the platform's own device.
        if (gamepad && IsTrue(f.Call(input_gamepad_is_any_connected))) return kGamepadProfile;
        if (desktop) return keyboard || mouse ? kwl::Val(kKeyboardProfile) : kwl::Val(undefined);
        return touch ? kwl::Val(kTouchProfile) : kwl::Val(undefined);
    }
    f.Call(input_error_, "Unhandled INPUT_FALLBACK_PROFILE_BEHAVIOR value ("_s, behavior, ")"_s);
    return undefined;
}

// __binding_get(profile, verb, alternate, fallback): the binding record in
// the slot itself. Without a profile the shared empty binding, or with the
// fallback flag the slot of the profile the platform's devices call for.
KWL_METHOD(input_player_binding_get, "__binding_get", 18, "__input_class_player", 4) {
    Val state = self[global_];
    if (Not(Has(g::input_empty_binding_)) || IsUndefined(global[g::input_empty_binding_])) {
        global[g::input_empty_binding_] = Call(input_binding_empty);
    }
    Val profile_name = Of(self).Call(profile_get_, arg(0));
    if (IsUndefined(profile_name)) {
        if (Not(arg(3))) {
            Return(global[g::input_empty_binding_]);
            return;
        }
        profile_name = InputFallbackProfile(*this, state, INPUT_FALLBACK_PROFILE_BEHAVIOR);
        if (IsUndefined(profile_name)) {
            Return(global[g::input_empty_binding_]);
            return;
        }
    }
    Val slots = Call(fn::variable_struct_get, Call(fn::variable_struct_get, self[profiles_dict_], profile_name), arg(1));
    if (Not(Call(fn::is_array, slots))) return;
    Return(slots[ToInt(arg(2))]);
}

// __binding_set(profile, verb, alternate, binding): stores the record itself
// in the slot. The keyboard, gamepad and touch profiles refuse bindings of
// other devices: an error while the default profiles are being built, else
// the slot stays as it was.
KWL_METHOD(input_player_binding_set, "__binding_set", 19, "__input_class_player", 4) {
    Val state = self[global_];
    Val profile_name = Of(self).Call(profile_get_, arg(0));
    Val binding = arg(3);
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot set binding, profile was <undefined>"_s);
        return;
    }
    if (Eq(profile_name, kKeyboardProfile) || Eq(profile_name, kTouchProfile) || Eq(profile_name, kGamepadProfile)) {
        Val kind = Of(binding).Call(get_source_type_);
        Val refused = undefined;
        Val label = Call(input_binding_get_name, binding);
        if (Eq(kind, 0) && Ne(profile_name, kKeyboardProfile)) {
            // A key whose name begins with a gamepad constant's character is
            // that constant given as a key by mistake: the message names it.
            Val constant = Call(input_gamepad_constant_get_name, Call(fn::ord, label));
            if (Ne(constant, "unknown"_s)) {
                refused = "Gamepad constant value "_s + constant + " cannot be used as keyboard binding for verb "_s +
                          arg(1) + " in profile "_s + profile_name;
            } else {
                refused = "Keyboard binding \""_s + label + "\" not supported for profile \""_s + profile_name + "\""_s;
            }
        } else if (Eq(kind, 1) && Ne(profile_name, kKeyboardProfile)) {
            refused = "Mouse binding \""_s + label + "\" not supported for profile \""_s + profile_name + "\""_s;
        } else if (Eq(kind, 3) && Ne(profile_name, kTouchProfile)) {
            refused = "Touchscreen binding \""_s + label + "\" not supported for profile \""_s + profile_name + "\""_s;
        } else if (Eq(kind, 2) && Ne(profile_name, kGamepadProfile)) {
            refused = "Gamepad binding \""_s + label + "\" not supported for profile \""_s + profile_name + "\""_s;
        }
        if (!IsUndefined(refused)) {
            if (IsTrue(state[strict_binding_check_])) {
                Call(input_error_, refused);
            } else {
                Call(input_trace_, "Warning! "_s, refused);
            }
            return;
        }
    }
    self[profiles_dict_][Member(profile_name)][Member(arg(1))][ToInt(Call(fn::floor, Call(fn::real, arg(2))))] = binding;
    Call(input_trace_, "Binding for profile \""_s, profile_name, "\" verb \""_s, arg(1), "\" alternate "_s, arg(2),
         " set to \""_s, Call(input_binding_get_name, binding), "\""_s);
}

// __binding_remove(profile, verb, alternate): a new empty binding in the slot.
KWL_METHOD(input_player_binding_remove, "__binding_remove", 20, "__input_class_player", 3) {
    Val profile_name = Of(self).Call(profile_get_, arg(0));
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot remove binding, profile was <undefined>"_s);
        return;
    }
    self[profiles_dict_][Member(profile_name)][Member(arg(1))][ToInt(Call(fn::floor, Call(fn::real, arg(2))))] =
        Call(input_binding_empty);
}

// __binding_reset(profile, verb, alternate): a copy of the default player's
// binding in the slot.
KWL_METHOD(input_player_binding_reset, "__binding_reset", 21, "__input_class_player", 3) {
    Val profile_name = Of(self).Call(profile_get_, arg(0));
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot reset binding, profile was <undefined>"_s);
        return;
    }
    Val defaults = Call(fn::variable_struct_get, self[global_][default_player_][profiles_dict_], profile_name);
    if (Not(Call(fn::is_struct, defaults))) {
        Call(input_error_, "Profile \""_s, profile_name, "\" doesn't exist as a default profile"_s);
        return;
    }
    Val binding = Call(fn::variable_struct_get, defaults, arg(1))[ToInt(arg(2))];
    if (IsTrue(Call(fn::is_struct, binding))) binding = Of(binding).Call(duplicate_);
    self[profiles_dict_][Member(profile_name)][Member(arg(1))][ToInt(Call(fn::floor, Call(fn::real, arg(2))))] = binding;
}

// ---- verbs, verb groups and thresholds ----

// __verb_group_ensure(group): a group the player has not seen starts on.
KWL_METHOD(input_player_verb_group_ensure, "__verb_group_ensure", 22, "__input_class_player", 1) {
    if (Not(Call(fn::variable_struct_exists, self[verb_group_state_dict_], arg(0)))) {
        self[verb_group_state_dict_][Member(arg(0))] = true;
    }
}

// __verb_group_active(group, state, exclusive): switches a group's verbs on
// or off; exclusive on switches every other group off.
KWL_METHOD(input_player_verb_group_active, "__verb_group_active", 23, "__input_class_player", 3) {
    Val group = arg(0);
    Val active = arg(1);
    Val current = Call(fn::variable_struct_get, self[verb_group_state_dict_], group);
    Val i;
    if (Ne(current, active)) {
        self[verb_group_state_dict_][Member(group)] = active;
        Val verbs = Call(fn::variable_struct_get, self[global_][group_to_verbs_dict_], group);
        for (i = 0; Lt(i, Call(fn::array_length, verbs)); i += 1) {
            Val verbState = Call(fn::variable_struct_get, self[verb_state_dict_], verbs[i]);
            if (IsTrue(active)) {
                verbState[group_inactive_] = false;
            } else {
                verbState[group_inactive_] = true;
                verbState[previous_held] = true;
                verbState[inactive_] = true;
                verbState[toggle_state_] = false;
            }
        }
    }
    if (IsTrue(active) && IsTrue(arg(2))) {
        Val groups = self[global_][verb_group_array_];
        for (i = 0; Lt(i, Call(fn::array_length, groups)); i += 1) {
            if (Ne(groups[i], group)) Of(self).Call(verb_group_active_, groups[i], false, false);
        }
    }
}

// __verb_group_is_active(group): the group's state, undefined when unknown.
KWL_METHOD(input_player_verb_group_is_active, "__verb_group_is_active", 24, "__input_class_player", 1) {
    Return(Call(fn::variable_struct_get, self[verb_group_state_dict_], arg(0)));
}

// __verb_ensure(profile, verb): a verb state for the verb and a binding
// array in the profile, each made only when missing.
KWL_METHOD(input_player_verb_ensure, "__verb_ensure", 25, "__input_class_player", 2) {
    Val verb_name = arg(1);
    if (Eq(verb_name, ""_s)) {
        Call(input_error_, "Verb name cannot be an empty string"_s);
        return;
    }
    Val profile = Call(fn::variable_struct_get, self[profiles_dict_], arg(0));
    if (Not(Call(fn::is_struct, profile))) {
        Call(input_error_, "Profile \""_s, arg(0), "\" does not exist for player "_s, self[index_]);
        return;
    }
    if (Not(Call(fn::is_struct, Call(fn::variable_struct_get, self[verb_state_dict_], verb_name)))) {
        Val verbState = New(input_class_verb_state_);
        verbState[player_] = self.get();
        verbState[name] = verb_name;
        verbState[type] = 0;
        self[verb_state_dict_][Member(verb_name)] = verbState;
    }
    if (Not(Call(fn::is_array, Call(fn::variable_struct_get, profile, verb_name)))) {
        Val slots = Call(fn::array_create, 0);
        Val a;
        for (a = 0; Lt(a, 4); a += 1) Call(fn::array_push, slots, Call(input_binding_empty));
        profile[Member(verb_name)] = slots;
    }
}

// __add_complex_verb(verb, type): the verb state of a chord or combo.
KWL_METHOD(input_player_add_complex_verb, "__add_complex_verb", 26, "__input_class_player", 2) {
    Val verb_name = arg(0);
    if (IsTrue(Call(fn::is_struct, Call(fn::variable_struct_get, self[verb_state_dict_], verb_name)))) {
        Call(input_error_, "Verb \""_s, verb_name, "\" has already been added to player "_s, self[index_]);
        return;
    }
    Val verbState = New(input_class_verb_state_);
    verbState[player_] = self.get();
    verbState[name] = verb_name;
    verbState[type] = arg(1);
    verbState[analogue] = false;
    self[verb_state_dict_][Member(verb_name)] = verbState;
}

// __add_chord_state(name, definition): the player's progress on a chord.
KWL_METHOD(input_player_add_chord_state, "__add_chord_state", 70, "__input_class_player", 2) {
    AddComplexState(*this, chord_state_dict_, input_class_chord_state_, "Chord state with name \""_s);
}

// __add_combo_state(name, definition): the player's progress on a combo.
KWL_METHOD(input_player_add_combo_state, "__add_combo_state", 71, "__input_class_player", 2) {
    AddComplexState(*this, combo_state_dict_, input_class_combo_state_, "Combo state with name \""_s);
}

// __axis_threshold_set(axis, min, max): the player's thresholds for an axis,
// kept in one struct per axis that later calls change in place.
KWL_METHOD(input_player_axis_threshold_set, "__axis_threshold_set", 27, "__input_class_player", 3) {
    Val key = Call(fn::string, arg(0));
    Val threshold = Call(fn::variable_struct_get, self[axis_thresholds_dict_], key);
    if (Not(Call(fn::is_struct, threshold))) {
        threshold = Struct();
        self[axis_thresholds_dict_][Member(key)] = threshold;
    }
    threshold[mini] = arg(1);
    threshold[maxi] = arg(2);
    Return(threshold);
}

// __axis_threshold_get(axis): the player's thresholds for an axis; a first
// read stores the defaults (sticks and d-pad 0.3 to 0.95, triggers 0.02
// to 1).
KWL_METHOD(input_player_axis_threshold_get, "__axis_threshold_get", 28, "__input_class_player", 1) {
    Val threshold = Call(fn::variable_struct_get, self[axis_thresholds_dict_], Call(fn::string, arg(0)));
    if (IsTrue(Call(fn::is_struct, threshold))) {
        Return(threshold);
    } else if (IsTrue(Call(input_axis_is_directional_, arg(0)))) {
        Return(Of(self).Call(axis_threshold_set_, arg(0), 0.3, 0.95));
    } else {
        Return(Of(self).Call(axis_threshold_set_, arg(0), 0.02, 1.0));
    }
}

// __verb_set(verb, value, analogue): a value the next evaluation uses in
// place of the devices.
KWL_METHOD(input_player_verb_set, "__verb_set", 29, "__input_class_player", 3) {
    Val verbState = Call(fn::variable_struct_get, self[verb_state_dict_], arg(0));
    if (Not(Call(fn::is_struct, verbState))) return;
    verbState[force_value] = arg(1);
    verbState[force_analogue] = arg(2);
}

// __verb_set_from_virtual(verb, raw, value, analogue): a virtual button's
// reading; until the next evaluation the greatest value stays.
KWL_METHOD(input_player_verb_set_from_virtual, "__verb_set_from_virtual", 30, "__input_class_player", 4) {
    if (Not(Call(fn::is_string, arg(0)))) return;
    Val verbState = Call(fn::variable_struct_get, self[verb_state_dict_], arg(0));
    if (Not(Call(fn::is_struct, verbState))) return;
    Val stored = verbState[virtual_value_];
    if (!IsNumber(stored)) stored = -HUGE_VAL;
    if (Gt(arg(2), stored)) {
        verbState[virtual_value_] = arg(2);
        verbState[virtual_raw_value_] = arg(1);
        verbState[virtual_analogue_] = arg(3);
    }
}

// ---- export, import and reset ----

// __export(output_string = false, prettify = false): the player's settings.
KWL_METHOD(input_player_record_export, "__export", 31, "__input_class_player", 2) {
    Val out = Struct();
    out[profiles] = Struct();
    Val keys = Call(fn::variable_struct_get_names, self[profiles_dict_]);
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, keys)); i += 1) {
        out[profiles][Member(keys[i])] = Of(self).Call(profile_export_, keys[i], false, false);
    }
    out[axis_thresholds] = Struct();
    keys = Call(fn::variable_struct_get_names, self[axis_thresholds_dict_]);
    Val entry;
    for (i = 0; Lt(i, Call(fn::array_length, keys)); i += 1) {
        entry = Struct();
        entry[mini] = Call(fn::variable_struct_get, self[axis_thresholds_dict_], keys[i])[mini];
        entry[maxi] = Call(fn::variable_struct_get, self[axis_thresholds_dict_], keys[i])[maxi];
        out[axis_thresholds][Member(keys[i])] = entry;
    }
    out[gyro] = Struct();
    out[gyro][axis_x] = self[gyro_axis_x_];
    out[gyro][axis_y] = self[gyro_axis_y_];
    out[gyro][sensitivity_x] = self[gyro_sensitivity_x_];
    out[gyro][sensitivity_y] = self[gyro_sensitivity_y_];
    out[gamepad_type_override] = self[gamepad_type_override_];
    out[vibration_strength] = self[vibration_strength_];
    out[trigger_effect_strength] = self[trigger_effect_strength_];
    out[cursor_inverted] = self[cursor_inverted_];
    if (Not(arg(0, false))) {
        Return(out);
    } else if (IsTrue(arg(1, false))) {
        Return(Call(input_snap_to_json_, out, true, true));
    } else {
        Return(Call(fn::json_stringify, out));
    }
}

// __import(data): a struct or JSON text of the player's export. Every part
// is read and checked before the player changes, so a document that fails
// leaves the player as it was: applying the parts as they are read would
// keep the profiles and settings taken before the failing part, with the
// failing verb's bindings emptied, and the player would be left half way
// between its old settings and a document it refused.
KWL_METHOD(input_player_record_import, "__import", 32, "__input_class_player", 1) {
    Val data = arg(0);
    if (!ParsedDocument(*this, data)) return;
    Val part = Call(fn::variable_struct_get, data, "profiles"_s);
    if (Not(Call(fn::is_struct, part))) {
        Call(input_error_, "Player "_s, self[index_], " profiles are corrupted"_s);
        return;
    }
    Val profile_names = Call(fn::variable_struct_get_names, part);
    Val profiles_read = Struct();
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, profile_names)); i += 1) {
        Val saved = Call(fn::variable_struct_get, part, profile_names[i]);
        if (!ParsedDocument(*this, saved)) return;
        if (Eq(profile_names[i], ""_s)) {
            Call(input_error_, "Profile name cannot be an empty string"_s);
            return;
        }
        profiles_read[Member(profile_names[i])] = Of(self).Call(profile_read_, saved);
    }
    // Thresholds: a pair of numbers per axis. The numbers are required: the
    // per-frame evaluation of an axis binding scales the reading between
    // them, and anything else there (text, a struct, a missing member) would
    // raise an operator error on every frame the axis is read.
    part = Call(fn::variable_struct_get, data, "axis_thresholds"_s);
    if (Not(Call(fn::is_struct, part))) {
        Call(input_error_, "Player "_s, self[index_], " gamepad axis thresholds are corrupted"_s);
        return;
    }
    Val axes = Call(fn::variable_struct_get_names, part);
    Val thresholds_read = Struct();
    for (i = 0; Lt(i, Call(fn::array_length, axes)); i += 1) {
        Val entry = Call(fn::variable_struct_get, part, axes[i]);
        if (Not(Call(fn::is_struct, entry)) || Not(Call(fn::is_numeric, Call(fn::variable_struct_get, entry, "mini"_s))) ||
            Not(Call(fn::is_numeric, Call(fn::variable_struct_get, entry, "maxi"_s)))) {
            Call(input_error_, "Player "_s, self[index_], " gamepad axis thresholds are corrupted"_s);
            return;
        }
        Val threshold = Struct();
        threshold[mini] = Call(fn::variable_struct_get, entry, "mini"_s);
        threshold[maxi] = Call(fn::variable_struct_get, entry, "maxi"_s);
        thresholds_read[Member(axes[i])] = threshold;
    }
    // Gyro: the four parameters, or when absent the defaults (the cursor's x
    // follows the rate about y and its y the rate about x, axis codes as
    // integers; sensitivities 2 and -2). The axes are taken as they are: an
    // axis other than 0, 1 or 2 only leaves that axis of the cursor still.
    // The sensitivities must be numbers, because the cursor multiplies by
    // them on every frame the gyro moves it, and anything else would raise
    // an operator error there each frame.
    Val gyro_read = Struct();
    gyro_read[axis_x] = Call(fn::int64, 1);
    gyro_read[axis_y] = Call(fn::int64, 0);
    gyro_read[sensitivity_x] = 2.0;
    gyro_read[sensitivity_y] = -2.0;
    if (IsTrue(Call(fn::variable_struct_exists, data, "gyro"_s))) {
        part = Call(fn::variable_struct_get, data, "gyro"_s);
        if (Not(Call(fn::is_struct, part)) || Not(Call(fn::is_numeric, Call(fn::variable_struct_get, part, "sensitivity_x"_s))) ||
            Not(Call(fn::is_numeric, Call(fn::variable_struct_get, part, "sensitivity_y"_s)))) {
            Call(input_error_, "Player "_s, self[index_], " gyro parameters are corrupted"_s);
            return;
        }
        gyro_read[axis_x] = Call(fn::variable_struct_get, part, "axis_x"_s);
        gyro_read[axis_y] = Call(fn::variable_struct_get, part, "axis_y"_s);
        gyro_read[sensitivity_x] = Call(fn::variable_struct_get, part, "sensitivity_x"_s);
        gyro_read[sensitivity_y] = Call(fn::variable_struct_get, part, "sensitivity_y"_s);
    } else {
        Call(input_trace_, "Warning! Player "_s, self[index_], " gyro parameters not found, using defaults"_s);
    }
    Val type_override = undefined;
    if (IsTrue(Call(fn::variable_struct_exists, data, "gamepad_type_override"_s))) {
        type_override = Call(fn::variable_struct_get, data, "gamepad_type_override"_s);
        // JSON null reads back as undefined; a null pointer counts as none too.
        if (IsTrue(Call(fn::is_ptr, type_override)) && Eq(type_override, self[pointer_null])) type_override = undefined;
        if (Not(Call(fn::is_string, type_override)) && !IsUndefined(type_override)) {
            Call(input_error_, "Player "_s, self[index_], " gamepad type override is corrupted"_s);
            return;
        }
    } else {
        Call(input_trace_, "Warning! Player "_s, self[index_], " gamepad type override not found, defaulting to <undefined>"_s);
    }
    Val vibration = 1;
    if (IsTrue(Call(fn::variable_struct_exists, data, "vibration_strength"_s))) {
        vibration = Call(fn::variable_struct_get, data, "vibration_strength"_s);
        if (Not(Call(fn::is_numeric, vibration))) {
            Call(input_error_, "Player "_s, self[index_], " vibration strength is corrupted"_s);
            return;
        }
    } else {
        Call(input_trace_, "Warning! Player "_s, self[index_], " vibration strength not found, defaulting to "_s, 1);
    }
    Val trigger = 1;
    if (IsTrue(Call(fn::variable_struct_exists, data, "trigger_effect_strength"_s))) {
        trigger = Call(fn::variable_struct_get, data, "trigger_effect_strength"_s);
        if (Not(Call(fn::is_numeric, trigger))) {
            Call(input_error_, "Player "_s, self[index_], " trigger effect strength is corrupted"_s);
            return;
        }
    } else {
        Call(input_trace_, "Warning! Player "_s, self[index_], " trigger effect strength not found, defaulting to "_s, 1);
    }
    Val inverted = false;
    if (IsTrue(Call(fn::variable_struct_exists, data, "cursor_inverted"_s))) {
        inverted = Call(fn::variable_struct_get, data, "cursor_inverted"_s);
        if (Not(Call(fn::is_bool, inverted))) {
            Call(input_error_, "Player "_s, self[index_], " cursor inversion is corrupted"_s);
            return;
        }
    } else {
        Call(input_trace_, "Warning! Player "_s, self[index_], " cursor inversion not found, defaulting to <false>"_s);
    }

    // Everything checked: the player takes it.
    for (i = 0; Lt(i, Call(fn::array_length, profile_names)); i += 1) {
        StoreProfile(*this, profile_names[i], Call(fn::variable_struct_get, profiles_read, profile_names[i]));
    }
    for (i = 0; Lt(i, Call(fn::array_length, axes)); i += 1) {
        self[axis_thresholds_dict_][Member(axes[i])] = Call(fn::variable_struct_get, thresholds_read, axes[i]);
    }
    self[gyro_axis_x_] = gyro_read[axis_x];
    self[gyro_axis_y_] = gyro_read[axis_y];
    self[gyro_sensitivity_x_] = gyro_read[sensitivity_x];
    self[gyro_sensitivity_y_] = gyro_read[sensitivity_y];
    self[gamepad_type_override_] = type_override;
    self[vibration_strength_] = vibration;
    self[trigger_effect_strength_] = trigger;
    self[cursor_inverted_] = inverted;
}

// __reset(): the default profiles back to their configured bindings,
// custom profiles gone, thresholds and settings back to their defaults.
KWL_METHOD(input_player_reset_method, "__reset", 33, "__input_class_player", 0) {
    Val profile_names = Call(fn::variable_struct_get_names, self[profiles_dict_]);
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, profile_names)); i += 1) {
        if (IsTrue(Call(fn::variable_struct_exists, self[global_][default_profile_dict_], profile_names[i]))) {
            Of(self).Call(profile_reset_bindings_, profile_names[i]);
        } else {
            Of(self).Call(profile_destroy_, profile_names[i]);
        }
    }
    self[axis_thresholds_dict_] = Struct();
    self[gamepad_type_override_] = undefined;
    self[vibration_strength_] = 1;
    self[gyro_axis_x_] = 1;
    self[gyro_axis_y_] = 0;
    self[gyro_sensitivity_x_] = 2.0;
    self[gyro_sensitivity_y_] = -2.0;
    self[cursor_inverted_] = false;
}

// ---- the frame ----

// __gyro_enabled_set(state): whether the gyro drives the cursor; turning it
// on takes the size of the space the cursor moves in (the room or view 0's
// camera, the GUI, or the window).
KWL_METHOD(input_player_gyro_enabled_set, "__gyro_enabled_set", 34, "__input_class_player", 1) {
    if (IsTrue(arg(0))) {
        Val width = Call(fn::display_get_width);
        Val height = Call(fn::display_get_height);
        Val space = self[global_][pointer_coord_space_];
        if (Eq(space, 0)) {
            bool views = false;
            {
                KWL_TRY {
                    views = IsTrue(self[view_enabled]) && IsTrue(self[view_visible][0]);
                } KWL_CATCH(e) {
                    Call(input_trace_, "Warning! Failed to determine whether a view is active"_s);
                    views = false;
                }
            }
            if (views) {
                Val camera = self[view_camera][0];
                width = Call(fn::camera_get_view_width, camera);
                height = Call(fn::camera_get_view_height, camera);
            } else {
                width = self[room_width];
                height = self[room_height];
            }
        } else if (Eq(space, 1)) {
            width = Call(fn::display_get_gui_width);
            height = Call(fn::display_get_gui_height);
        } else if (Eq(space, 2)) {
            width = Call(fn::window_get_width);
            height = Call(fn::window_get_height);
        }
        self[gyro_screen_width_] = width;
        self[gyro_screen_height_] = height;
    }
    self[gyro_enabled_] = arg(0);
}

// __mouse_enabled_set(state): whether the cursor follows the mouse.
KWL_METHOD(input_player_mouse_enabled_set, "__mouse_enabled_set", 35, "__input_class_player", 1) {
    self[mouse_enabled_] = arg(0);
}

// tick(): the player's frame: connection, the rebinding scan, the verb
// values from the player's sources, the verb passes, cursor and vibration.
// A player with nothing connected ticks once more, then only checks its
// connection until a source connects.
KWL_METHOD(input_player_tick, "tick", 36, "__input_class_player", 0) {
    if (IsTrue(self[ghost_])) {
        self[connected_] = true;
        self[post_disconnection_tick_] = false;
    } else {
        self[connected_] = false;
        Val i;
        for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
            if (IsTrue(Of(self[source_array_][i]).Call(is_connected_))) {
                self[connected_] = true;
                self[post_disconnection_tick_] = false;
                break;
            }
        }
    }
    if (IsTrue(self[post_disconnection_tick_])) return;
    if (Gt(self[rebind_state_], 0)) Of(self).Call(tick_binding_scan_);
    Val verbs = self[global_][all_verb_array_];
    Val v;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        Of(Call(fn::variable_struct_get, self[verb_state_dict_], verbs[v])).Call(clear_);
    }
    Call(input_player_tick_sources_, self.get());
    Of(self).Call(tick_basic_verbs);
    Of(self).Call(tick_chord_verbs);
    Of(self).Call(tick_combo_verbs);
    Of(self[cursor_]).Call(tick_);
    Of(self).Call(tick_vibration_);
    if (Not(self[connected_])) self[post_disconnection_tick_] = true;
}

// tick_basic_verbs(): every basic verb's state ticks, in definition order.
KWL_METHOD(input_player_tick_basic_verbs, "tick_basic_verbs", 37, "__input_class_player", 0) {
    Val verbs = self[global_][basic_verb_array_];
    Val v;
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        Of(Call(fn::variable_struct_get, self[verb_state_dict_], verbs[v])).Call(tick, self[verb_group_state_dict_], self[active_]);
    }
}

// tick_chord_verbs(): the chords' verb states.
KWL_METHOD(input_player_tick_chord_verbs, "tick_chord_verbs", 38, "__input_class_player", 0) {
    TickComplexVerbs(*this, chord_verb_array_, chord_state_dict_);
}

// tick_combo_verbs(): the combos' verb states.
KWL_METHOD(input_player_tick_combo_verbs, "tick_combo_verbs", 39, "__input_class_player", 0) {
    TickComplexVerbs(*this, combo_verb_array_, combo_state_dict_);
}

// __tick_vibration(): the player's vibration events, mixed: every event that
// plays this frame adds its motor strengths, scaled by the player's
// strength, and the sums go to the player's gamepad. Paused events keep
// their place; forced ones play through a pause. Nothing moves in the mixed
// and multidevice modes, or without a gamepad.
KWL_METHOD(input_player_tick_vibration, "__tick_vibration", 40, "__input_class_player", 0) {
    Val state = self[global_];
    Val gamepad = Of(self).Call(source_get_gamepad_);
    if (Not(self[connected_]) || Eq(state[source_mode_], 3) || Eq(state[source_mode_], 4) || Lt(gamepad, 0)) return;
    bool active = Not(self[vibration_paused_]);
    Val left = 0;
    Val right = 0;
    Val step = Call(input_get_time_) - Call(input_get_previous_time_);
    Val events = self[vibration_event_array_];
    Val i = 0;
    while (Lt(i, Call(fn::array_length, events))) {
        Val event = events[i];
        if (!active && Not(event[force_])) {
            i += 1;
            continue;
        }
        Val alive = Of(event).Call(tick_, step);
        left += event[output_left_];
        right += event[output_right_];
        if (IsTrue(alive)) {
            i += 1;
        } else {
            Call(fn::array_delete, events, i, 1);
        }
    }
    Val record = state[gamepads_][gamepad];
    if (IsTrue(Call(fn::is_struct, record))) {
        Of(record).Call(vibration_set_, self[vibration_strength_] * left, self[vibration_strength_] * right);
    }
}

// __vibration_add_event(event): queues a vibration event; while vibration is
// paused only forced events are taken.
KWL_METHOD(input_player_vibration_add_event, "__vibration_add_event", 48, "__input_class_player", 1) {
    Val event = arg(0);
    if (IsTrue(self[vibration_paused_]) && Not(event[force_])) {
        Call(input_trace_, "Warning! New vibration event ignored, player "_s, self[index_], " vibration is paused"_s);
        return;
    }
    Call(fn::array_push, self[vibration_event_array_], event);
}

// __trigger_effect_set(trigger, effect, store): an adaptive trigger effect on
// the player's gamepad; stored, it is applied again when the gamepad
// changes or a pause ends.
KWL_METHOD(input_player_trigger_effect_set, "__trigger_effect_set", 49, "__input_class_player", 3) {
    Val trigger = arg(0);
    Val effect = arg(1);
    Val gamepad = Of(self).Call(source_get_gamepad_);
    if (Lt(gamepad, 0) || Not(Call(fn::is_struct, effect))) return;
    if (IsTrue(self[trigger_effect_paused_])) {
        Call(input_trace_, "Warning! New trigger effect ignored, player "_s, self[index_], " trigger effect is paused"_s);
        return;
    }
    Val applied = Of(self[global_][gamepads_][gamepad]).Call(trigger_effect_apply_, trigger, effect, self[trigger_effect_strength_]);
    bool intercepted = Eq(applied, false);
    if (Not(arg(2))) return;
    if (Eq(trigger, 32775)) {
        self[trigger_intercepted_left_] = intercepted;
        self[trigger_effect_left_] = effect;
    } else if (Eq(trigger, 32776)) {
        self[trigger_intercepted_right_] = intercepted;
        self[trigger_effect_right_] = effect;
    } else {
        Call(input_error_, "Value "_s, trigger, " not a gamepad trigger"_s);
    }
}

// __trigger_effect_pause(paused): pausing turns the triggers off and keeps
// the stored effects; resuming applies them again.
KWL_METHOD(input_player_trigger_effect_pause, "__trigger_effect_pause", 50, "__input_class_player", 1) {
    self[trigger_effect_paused_] = arg(0);
    if (IsTrue(arg(0))) {
        Val gamepad = Of(self).Call(source_get_gamepad_);
        if (Ge(gamepad, 0)) Call(input_gamepad_stop_trigger_effects_, gamepad);
    } else {
        Call(input_player_apply_trigger_effects_, self[index_]);
    }
}

// __motion_data_get(): the motion readings of the player's gamepad; in the
// mixed mode without a chosen gamepad the sum over every gamepad, in one
// struct shared by every player.
KWL_METHOD(input_player_motion_data_get, "__motion_data_get", 51, "__input_class_player", 0) {
    Val state = self[global_];
    if (Not(Has(g::input_mixed_motion_)) || IsUndefined(global[g::input_mixed_motion_])) {
        global[g::input_mixed_motion_] = Struct();
    }
    if (Eq(state[source_mode_], 3) && IsUndefined(self[gyro_gamepad_])) {
        Val mixed = global[g::input_mixed_motion_];
        mixed[acceleration_x] = 0;
        mixed[acceleration_y] = 0;
        mixed[acceleration_z] = 0;
        mixed[angular_velocity_x] = 0;
        mixed[angular_velocity_y] = 0;
        mixed[angular_velocity_z] = 0;
        bool found = false;
        Val i;
        for (i = 0; Lt(i, Call(fn::array_length, state[gamepads_])); i += 1) {
            Val gamepad = state[gamepads_][i];
            if (Not(Call(fn::is_struct, gamepad))) continue;
            found = true;
            // A gamepad has a motion reader only where the library reads its
            // sensors (through Steam Input), so most pads have none: such a
            // pad adds nothing rather than have its missing reader called.
            Val motion = gamepad[motion_];
            if (Not(Call(fn::is_struct, motion))) continue;
            Val reading = Of(motion).Call(tick_);
            mixed[acceleration_x] += reading[acceleration_x];
            mixed[acceleration_y] += reading[acceleration_y];
            mixed[acceleration_z] += reading[acceleration_z];
            mixed[angular_velocity_x] += reading[angular_velocity_x];
            mixed[angular_velocity_y] += reading[angular_velocity_y];
            mixed[angular_velocity_z] += reading[angular_velocity_z];
        }
        if (!found) mixed[acceleration_y] = -1;
        Return(mixed);
        return;
    }
    Val gamepad = Eq(state[source_mode_], 4) && !IsUndefined(self[gyro_gamepad_]) ? Val(self[gyro_gamepad_])
                                                                                   : Of(self).Call(source_get_gamepad_);
    if (Lt(gamepad, 0)) return;
    Val motion = state[gamepads_][gamepad][motion_];
    if (IsTrue(Call(fn::is_struct, motion))) Return(Of(motion).Call(tick_));
}

// __get_invalid_gamepad_bindings(profile): the slots of a profile whose
// binding the player's gamepads do not map, as {verb, alternate, kw}. Each
// of the player's sources is a pass against its own gamepad (a source that
// is no gamepad against the player's first connected one).
KWL_METHOD(input_player_record_get_invalid_gamepad_bindings, "__get_invalid_gamepad_bindings", 52, "__input_class_player", 1) {
    Val output = Call(fn::array_create, 0);
    Val profile_name = Of(self).Call(profile_get_, arg(0));
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot get invaliid bindings, profile was <undefined>"_s);
        Return(output);
        return;
    }
    Val verbs = self[global_][basic_verb_array_];
    Val s;
    Val v;
    Val a;
    Val m;
    for (s = 0; Lt(s, Call(fn::array_length, self[source_array_])); s += 1) {
        Val profile = Call(fn::variable_struct_get, self[profiles_dict_], profile_name);
        if (Not(Call(fn::is_struct, profile))) continue;
        Val source = self[source_array_][s];
        Val slot = Eq(source[source_], 2) ? Val(source[gamepad_]) : Of(self).Call(source_get_gamepad_);
        Val map = Call(input_gamepad_get_map, slot);
        for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
            Val slots = Call(fn::variable_struct_get, profile, verbs[v]);
            for (a = 0; Lt(a, 4); a += 1) {
                Val binding = slots[a];
                if (Not(Call(fn::is_struct, binding))) continue;
                bool mapped = false;
                for (m = 0; Lt(m, Call(fn::array_length, map)); m += 1) {
                    if (Eq(map[m], binding[value])) {
                        mapped = true;
                        break;
                    }
                }
                if (mapped) continue;
                Val entry = Struct();
                entry[verb] = verbs[v];
                entry[alternate] = a;
                entry[kw] = binding[value];
                Call(fn::array_push, output, entry);
            }
        }
    }
    Return(output);
}

// __color_set(color): the light colour of the player's gamepads; undefined
// turns them back to their own. Kept to apply again as gamepads come.
KWL_METHOD(input_player_color_set, "__color_set", 41, "__input_class_player", 1) {
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        Val source = self[source_array_][i];
        if (Ne(source[source_], 2)) continue;
        // A slot whose pad has gone has no record to light.
        Val gamepad = self[global_][gamepads_][source[gamepad_]];
        if (IsTrue(Call(fn::is_struct, gamepad))) Of(gamepad).Call(color_set_, arg(0));
    }
    self[color_] = arg(0);
}

// __tick_binding_scan(): one step of the rebinding scan. The scan ends as a
// failure when the player cannot scan or the time is up; it waits until no
// input it would accept is held (so the press that started it is not taken),
// then takes the next one, the last source of the filter winning a tie.
KWL_METHOD(input_player_tick_binding_scan, "__tick_binding_scan", 42, "__input_class_player", 0) {
    Val state = self[global_];
    Val filter = self[rebind_source_filter_];
    if (IsUndefined(filter) || IsTrue(Call(fn::is_ptr, filter))) filter = self[source_array_];
    if (IsTrue(Of(self).Call(source_contains_, state[source_touch_], false))) {
        Call(input_trace_, "Binding scan failed: Player "_s, self[index_], " is using INPUT_TOUCH which cannot be rebound"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedTouch));
    } else if (Not(Call(fn::is_array, self[source_array_])) || Lt(Call(fn::array_length, self[source_array_]), 1)) {
        Call(input_trace_, "Binding scan failed: Source array for player "_s, self[index_],
             " is empty (the player has no source assigned)"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedTouch));
    } else if (Not(Call(fn::is_array, filter)) || Lt(Call(fn::array_length, filter), 1)) {
        Call(input_trace_, "Binding scan failed: Source filter array for player "_s, self[index_],
             " is empty (no sources are permitted)"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedNoSource));
    } else if (IsTrue(self[ghost_])) {
        Call(input_trace_, "Binding scan failed: Player "_s, self[index_], " is a ghost"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedNoSource));
    } else if (Not(self[active_])) {
        Call(input_trace_, "Binding scan failed: Player "_s, self[index_], " is inactive"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedInactive));
    } else if (Not(self[connected_])) {
        Call(input_trace_, "Binding scan failed: Player "_s, self[index_], " disconnected"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedDisconnected));
    } else if (Gt(state[current_time_] - self[rebind_start_time_], kScanTimeout)) {
        Call(input_trace_, "Binding scan failed: Timed out"_s);
        Of(self).Call(binding_scan_failure_, Call(fn::int64, kScanFailedTimeout));
    } else if (Eq(self[rebind_state_], 1)) {
        if (Not(Of(self).Call(sources_any_rebind_allowed_input_))) {
            Call(input_trace_, "Now scanning for a new binding from player "_s, self[index_]);
            self[rebind_state_] = 2;
        }
    } else if (Eq(self[rebind_state_], 2)) {
        Val found = undefined;
        Val i;
        for (i = 0; Lt(i, Call(fn::array_length, filter)); i += 1) {
            Val source = filter[i];
            bool isSource = IsTrue(state[use_is_instanceof_])
                                ? IsTrue(Call(fn::is_instanceof, source, input_class_source_.id))
                                : Eq(Call(fn::instanceof, source), "__input_class_source"_s);
            if (!isSource) {
                Call(input_error_, "Value in filter array is not a source (index "_s, i, ", "_s, source, ")"_s);
                return;
            }
            Val binding = Of(source).Call(scan_for_binding_, self[index_], false, self[rebind_ignore_struct_],
                                          self[rebind_allow_struct_]);
            if (!IsUndefined(binding)) found = binding;
        }
        if (IsTrue(Call(input_value_is_binding, found))) Of(self).Call(binding_scan_success_, found);
    }
}

// __binding_scan_success(binding): the scan ends and hands its binding on.
KWL_METHOD(input_player_binding_scan_success, "__binding_scan_success", 43, "__input_class_player", 1) {
    self[rebind_state_] = 0;
    Val callback = self[rebind_success_callback_];
    Val binding = arg(0);
    RunScanCallback(*this, callback, binding, "Binding scan success callback set to an illegal value (typeof="_s);
}

// __binding_scan_failure(reason): the scan ends and reports why.
KWL_METHOD(input_player_binding_scan_failure, "__binding_scan_failure", 44, "__input_class_player", 1) {
    self[rebind_state_] = 0;
    Val callback = self[rebind_failure_callback_];
    Val reason = arg(0);
    RunScanCallback(*this, callback, reason, "Binding scan failure callback set to an illegal value (typeof="_s);
}

// function __input_class_player() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_player, 0) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(profile_create_) = Unbound(input_player_profile_create);
        Static(profile_destroy_) = Unbound(input_player_profile_destroy);
        Static(profile_try_exists_) = Unbound(input_player_profile_try_exists);
        Static(profile_get_array_) = Unbound(input_player_profile_get_array);
        Static(profile_set_) = Unbound(input_player_profile_set);
        Static(profile_get_) = Unbound(input_player_profile_get);
        Static(profile_get_auto_) = Unbound(input_player_profile_get_auto);
        Static(profile_set_auto_) = Unbound(input_player_profile_set_auto);
        Static(profile_ensure_) = Unbound(input_player_profile_ensure);
        Static(profile_reset_bindings_) = Unbound(input_player_profile_reset_bindings);
        Static(profile_export_) = Unbound(input_player_profile_export);
        Static(profile_import_) = Unbound(input_player_profile_import);
        Static(profile_read_) = Unbound(input_player_profile_read);
        Static(sources_clear_) = Unbound(input_player_sources_clear);
        Static(source_add_) = Unbound(input_player_source_add);
        Static(source_remove_) = Unbound(input_player_source_remove);
        Static(source_contains_) = Unbound(input_player_source_contains);
        Static(source_get_gamepad_) = Unbound(input_player_source_get_gamepad);
        Static(sources_any_rebind_allowed_input_) = Unbound(input_player_sources_any_rebind_allowed_input);
        Static(sources_validate_binding_) = Unbound(input_player_sources_validate_binding);
        Static(binding_get_) = Unbound(input_player_binding_get);
        Static(binding_set_) = Unbound(input_player_binding_set);
        Static(binding_remove_) = Unbound(input_player_binding_remove);
        Static(binding_reset_) = Unbound(input_player_binding_reset);
        Static(verb_group_ensure_) = Unbound(input_player_verb_group_ensure);
        Static(verb_group_active_) = Unbound(input_player_verb_group_active);
        Static(verb_group_is_active_) = Unbound(input_player_verb_group_is_active);
        Static(verb_ensure_) = Unbound(input_player_verb_ensure);
        Static(add_complex_verb_) = Unbound(input_player_add_complex_verb);
        Static(add_chord_state_) = Unbound(input_player_add_chord_state);
        Static(add_combo_state_) = Unbound(input_player_add_combo_state);
        Static(axis_threshold_set_) = Unbound(input_player_axis_threshold_set);
        Static(axis_threshold_get_) = Unbound(input_player_axis_threshold_get);
        Static(verb_set_) = Unbound(input_player_verb_set);
        Static(verb_set_from_virtual_) = Unbound(input_player_verb_set_from_virtual);
        Static(export_) = Unbound(input_player_record_export);
        Static(import_) = Unbound(input_player_record_import);
        Static(reset_) = Unbound(input_player_reset_method);
        Static(gyro_enabled_set_) = Unbound(input_player_gyro_enabled_set);
        Static(mouse_enabled_set_) = Unbound(input_player_mouse_enabled_set);
        Static(tick) = Unbound(input_player_tick);
        Static(tick_basic_verbs) = Unbound(input_player_tick_basic_verbs);
        Static(tick_chord_verbs) = Unbound(input_player_tick_chord_verbs);
        Static(tick_combo_verbs) = Unbound(input_player_tick_combo_verbs);
        Static(tick_vibration_) = Unbound(input_player_tick_vibration);
        Static(color_set_) = Unbound(input_player_color_set);
        Static(vibration_add_event_) = Unbound(input_player_vibration_add_event);
        Static(trigger_effect_set_) = Unbound(input_player_trigger_effect_set);
        Static(trigger_effect_pause_) = Unbound(input_player_trigger_effect_pause);
        Static(motion_data_get_) = Unbound(input_player_motion_data_get);
        Static(get_invalid_gamepad_bindings_) = Unbound(input_player_record_get_invalid_gamepad_bindings);
        Static(tick_binding_scan_) = Unbound(input_player_tick_binding_scan);
        Static(binding_scan_success_) = Unbound(input_player_binding_scan_success);
        Static(binding_scan_failure_) = Unbound(input_player_binding_scan_failure);
    }
    self[index_] = undefined;
    self[source_array_] = Call(fn::array_create, 0);
    self[verb_state_dict_] = Struct();
    self[chord_state_dict_] = Struct();
    self[combo_state_dict_] = Struct();
    self[last_input_time_] = -HUGE_VAL;
    self[verb_group_state_dict_] = Struct();
    self[vibration_paused_] = false;
    self[vibration_strength_] = 1.0;
    self[vibration_event_array_] = Call(fn::array_create, 0);
    self[trigger_effect_paused_] = false;
    self[trigger_effect_strength_] = 1.0;
    self[trigger_intercepted_left_] = false;
    self[trigger_intercepted_right_] = false;
    self[trigger_effect_left_] = undefined;
    self[trigger_effect_right_] = undefined;
    self[color_] = undefined;
    self[rebind_state_] = 0;
    self[rebind_start_time_] = self[global_][current_time_];
    self[rebind_success_callback_] = undefined;
    self[rebind_failure_callback_] = undefined;
    self[rebind_source_filter_] = undefined;
    self[rebind_ignore_struct_] = undefined;
    self[rebind_allow_struct_] = undefined;
    self[axis_thresholds_dict_] = Struct();
    self[profiles_dict_] = Struct();
    self[profile_name_] = undefined;
    self[active_] = true;
    self[ghost_] = false;
    self[gamepad_type_override_] = undefined;
    self[connected_] = false;
    self[post_disconnection_tick_] = false;
    Val cursor = New(input_class_cursor_);
    cursor[player_] = self.get();
    self[cursor_] = cursor;
    self[cursor_inverted_] = false;
    self[mouse_enabled_] = true;
    self[gyro_gamepad_] = undefined;
    self[gyro_axis_x_] = 1;
    self[gyro_axis_y_] = 0;
    self[gyro_sensitivity_x_] = 2.0;
    self[gyro_sensitivity_y_] = -2.0;
    Of(self).Call(gyro_enabled_set_, true);
    self[gyro_enabled_] = false;
}
