// input_source_set: a player reads one source only (or every allowed source
// for -3); exclusive takes the source from every other player first. Also the
// source checks the assigning routines share.
#include "game/input_verbs/__input_source_checks.h"

// Assigns input sources to players, and holds the two checks that the add, set and share routines
// run before touching a player. InputIsSource tests the type, InputSourceChecked turns a failed
// test into an error, and InputSourceClaimChecked then asks whether any binding could use the
// source. That order matters, because the claim check reads the source's kind field. Only after
// both pass are other players stripped of the source and the player's own list replaced, so a
// rejected source changes nothing.
bool InputIsSource(kwl::Frame& f, const kwl::Val& value) {
    if (IsTrue(f.Call(input_global_)[use_is_instanceof_])) {
        return IsTrue(f.Call(fn::is_instanceof, value, input_class_source_.id));
    }
    return Eq(f.Call(fn::instanceof, value), "__input_class_source"_s);
}

bool InputSourceChecked(kwl::Frame& f, const kwl::Val& source) {
    if (InputIsSource(f, source)) return true;
    // The list of all gamepads is not itself a source, so it fails the type test and gets a
    // message asking for one slot.
    if (Eq(source, f.Call(input_global_)[source_gamepad_])) {
        f.Call(input_error_, "Cannot use INPUT_GAMEPAD for a source\nPlease use a specific gamepad e.g. INPUT_GAMEPAD[1]"_s);
    } else {
        f.Call(input_error_, "Invalid source provided ("_s, source, ")"_s);
    }
    return false;
}

// Returns true for a source matching no branch, such as touch, which needs no binding.
bool InputSourceClaimChecked(kwl::Frame& f, const kwl::Val& source) {
    kwl::Val state = f.Call(input_global_);
    if (Eq(source, state[source_keyboard_])) {
        // Mouse bindings alone are enough to claim the keyboard, but keyboard bindings alone do
        // not let the mouse be claimed below.
        if (Not(state[any_keyboard_binding_defined_]) && Not(state[any_mouse_binding_defined_])) {
            f.Call(input_error_, "Cannot claim "_s, source,
                   ", no keyboard or mouse bindings have been created in a default profile (see __input_config_verbs())"_s);
            return false;
        }
    } else if (Eq(source, state[source_mouse_])) {
        if (Not(state[any_mouse_binding_defined_])) {
            f.Call(input_error_, "Cannot claim "_s, source,
                   ", no mouse bindings have been created in a default profile (see __input_config_verbs())"_s);
            return false;
        }
    } else if (Eq(source[source_], 2)) {
        // Gamepads are matched by kind 2 rather than by identity, since each slot has its own
        // source.
        if (Not(state[any_gamepad_binding_defined_])) {
            f.Call(input_error_, "Cannot claim "_s, source,
                   ", no gamepad bindings have been created in a default profile (see __input_config_verbs())"_s);
            return false;
        }
    }
    return true;
}

// function input_source_set(source, player = 0, auto_profile = true, exclusive = true)
KWL_ROUTINE(kwl_Script_input_source_set, 4) {
    Val source = arg(0);
    Val player = arg(1, 0);
    Val auto_profile = arg(2, true);
    Val exclusive = arg(3, true);
    Val state = Call(input_global_);
    if (Not(Call(input_player_index_check_, player))) return;
    Val player_struct = state[players_][player];
    // Handled before the checks because -3 is not a source; here the allowed flags decide what is
    // added, not the bindings.
    if (Eq(source, all)) {
        // Empties both players, this one included; without exclusive, the sources are added to
        // those already held.
        if (IsTrue(exclusive)) Call(input_source_clear, all);
        if (IsTrue(state[keyboard_allowed_])) Of(player_struct).Call(source_add_, state[source_keyboard_]);
        if (IsTrue(state[mouse_allowed_])) Of(player_struct).Call(source_add_, state[source_mouse_]);
        if (IsTrue(state[touch_allowed_])) Of(player_struct).Call(source_add_, state[source_touch_]);
        if (IsTrue(state[gamepad_allowed_])) {
            Val i;
            for (i = 0; Lt(i, Call(fn::array_length, state[source_gamepad_])); i += 1) {
                Of(player_struct).Call(source_add_, state[source_gamepad_][i]);
            }
        }
        if (IsTrue(auto_profile)) Of(player_struct).Call(profile_set_auto_);
        return;
    }
    if (!InputSourceChecked(*this, source)) return;
    if (!InputSourceClaimChecked(*this, source)) return;
    if (IsTrue(exclusive)) Call(input_source_relinquish_, source);
    // Runs even when exclusive is false, so the player ends with this source alone.
    Of(player_struct).Call(sources_clear_);
    Of(player_struct).Call(source_add_, source);
    if (IsTrue(auto_profile)) Of(player_struct).Call(profile_set_auto_);
}
