// __input_finalize_default_profiles: turns the game's verb configuration
// into the library's default profiles, once, at initialisation. It checks
// the configuration, lists the basic verbs in the order first met, notes
// which devices the bindings use, stores every configured binding in the
// default player, gives both players every profile and verb, and resets
// them so that their profiles hold copies of the configured bindings.
// While it runs, a binding of the wrong device for its profile is an error.
#include "game/names/Names.h"

namespace {

struct FinalizeDefaultProfiles : kwl::Frame {
    Val state;     // the library global state
    Val config;    // the configuration: profile -> verb -> bindings
    Val profile;   // the profile's name
    Val definition;  // its verbs
    Val verbs;     // their names
    Val verb;      // the verb's name
    Val list;      // its alternates
    Val entry;     // one alternate
    Val p;
    Val v;
    Val a;

    void Run();
    bool Profile();
    bool Alternates();
    void Warnings();
};

void FinalizeDefaultProfiles::Run() {
    state = Call(input_global_);
    config = Call(input_config_verbs_);
    state[default_profile_dict_] = config;
    if (Not(Call(fn::is_struct, config))) {
        Call(input_error_, "__input_config_verbs() must contain a struct (was "_s, Call(fn::typeof, config),
             ")\nDocumentation on __input_config_verbs() can be found offline in __input_config_verbs()\n"
             "Online documentation can be found at https://docs.zurer.dev/input/verbs"_s);
        return;
    }
    if (Le(Call(fn::variable_struct_names_count, config), 0)) {
        Call(input_error_, "__input_config_verbs() must contain at least one profile"_s);
        return;
    }
    if (IsTrue(state[touch_allowed_])) {
        Val touch = Call(fn::variable_struct_get, config, "touch"_s);
        config[Member("touch"_s)] = IsUndefined(touch) ? Struct() : touch;
    }
    state[strict_binding_check_] = true;
    state[profile_array_] = Call(fn::variable_struct_get_names, config);
    state[profile_dict_] = Struct();
    for (p = 0; Lt(p, Call(fn::array_length, state[profile_array_])); p += 1) {
        profile = state[profile_array_][p];
        if (!Profile()) return;
    }
    Warnings();

    // Both players get every profile and every basic verb.
    for (p = 0; Lt(p, Call(fn::array_length, state[profile_array_])); p += 1) {
        profile = state[profile_array_][p];
        definition = Call(fn::variable_struct_get, config, profile);
        for (Val slot = 0; Lt(slot, 2); slot += 1) Of(state[players_][slot]).Call(profile_ensure_, profile);
        for (v = 0; Lt(v, Call(fn::array_length, state[basic_verb_array_])); v += 1) {
            verb = state[basic_verb_array_][v];
            if (Not(Call(fn::variable_struct_exists, definition, verb))) {
                Call(input_trace_, "Warning! Default profile \""_s, profile,
                     "\" does not include a definition for basic verb \""_s, verb, "\""_s);
                Of(state[default_player_]).Call(verb_ensure_, profile, verb);
            }
            for (Val slot = 0; Lt(slot, 2); slot += 1) Of(state[players_][slot]).Call(verb_ensure_, profile, verb);
        }
    }
    Call(input_system_reset);
    state[strict_binding_check_] = false;
}

// One profile of the configuration into the default player.
bool FinalizeDefaultProfiles::Profile() {
    definition = Call(fn::variable_struct_get, config, profile);
    if (Not(Call(fn::is_struct, definition))) {
        Call(input_error_, "Profile \""_s, profile, "\" definition must be a struct (was "_s,
             Call(fn::typeof, definition), ")"_s);
        return false;
    }
    state[profile_dict_][Member(profile)] = definition;
    Of(state[default_player_]).Call(profile_ensure_, profile);
    verbs = Call(fn::variable_struct_get_names, definition);
    for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
        verb = verbs[v];
        if (Not(Call(fn::variable_struct_exists, state[basic_verb_dict_], verb))) {
            Call(fn::array_push, state[basic_verb_array_], verb);
            state[basic_verb_dict_][Member(verb)] = true;
            Call(fn::array_push, state[all_verb_array_], verb);
            state[all_verb_dict_][Member(verb)] = true;
        }
        list = Call(fn::variable_struct_get, definition, verb);
        if (Not(Call(fn::is_array, list))) list = Call(fn::array_create, 1, list);
        if (Gt(Call(fn::array_length, list), 4)) {
            Call(input_error_, "Verb \""_s, verb, "\" for default profile \""_s, profile,
                 "\" has too many alternate bindings ("_s, Call(fn::array_length, list), " versus max "_s, 4,
                 ")\nPlease increase INPUT_MAX_ALTERNATE_BINDINGS if you'd like to use more alternate bindings"_s);
            return false;
        }
        Of(state[default_player_]).Call(verb_ensure_, profile, verb);
        if (!Alternates()) return false;
    }
    return true;
}

// The verb's alternates into the default player's slots; an undefined one
// is an empty binding.
bool FinalizeDefaultProfiles::Alternates() {
    for (a = 0; Lt(a, Call(fn::array_length, list)); a += 1) {
        entry = list[a];
        if (IsUndefined(entry)) {
            entry = Call(input_binding_empty);
        } else if (Not(Call(input_value_is_binding, entry))) {
            Call(input_error_, "Binding for profile \""_s, profile, "\", verb \""_s, verb, "\", alternate "_s, a,
                 " is not a binding\nPlease use one of the input_binding_*() functions to create bindings"_s);
            return false;
        } else {
            Val kind = Of(entry).Call(get_source_type_);
            if (Eq(kind, 0)) state[any_keyboard_binding_defined_] = true;
            if (Eq(kind, 1)) state[any_mouse_binding_defined_] = true;
            if (Eq(kind, 2)) state[any_gamepad_binding_defined_] = true;
            if (Eq(kind, 3)) state[any_touch_binding_defined_] = true;
        }
        Of(state[default_player_]).Call(binding_set_, profile, verb, a, entry);
    }
    return true;
}

// Trace lines for automatic profiles the game does not define and for
// cursor verbs it does not have.
void FinalizeDefaultProfiles::Warnings() {
    // The automatic profile of each device, as the library names them.
    const kwl::Str* const devices[][2] = {{&"keyboard"_s, &"keyboard"_s}, {&"mouse"_s, &"keyboard"_s},
                                          {&"gamepad"_s, &"gamepad"_s},   {&"mixed"_s, &"mixed"_s},
                                          {&"multidevice"_s, &"multidevice"_s}};
    for (const auto& device : devices) {
        if (IsTrue(Call(fn::variable_struct_exists, state[profile_dict_], *device[1]))) continue;
        Call(input_trace_, "Warning! Default profile for "_s + *device[0] + " "_s, "\""_s + *device[1] + "\""_s,
             " has not been defined in __input_config_verbs()"_s);
    }
    const kwl::Str* const cursor[][2] = {{&"up"_s, &"aim_up"_s}, {&"down"_s, &"aim_down"_s},
                                         {&"left"_s, &"aim_left"_s}, {&"right"_s, &"aim_right"_s}};
    state[cursor_verbs_valid_] = true;
    for (const auto& direction : cursor) {
        if (IsTrue(Call(fn::variable_struct_exists, state[basic_verb_dict_], *direction[1]))) continue;
        Call(input_trace_, "Warning! Default cursor "_s + *direction[0] + " verb "_s, "\""_s + *direction[1] + "\""_s,
             " has not been defined for any profile"_s);
        state[cursor_verbs_valid_] = false;
    }
}

}  // namespace

// function __input_finalize_default_profiles()
KWL_ROUTINE_FRAME(kwl_Script___input_finalize_default_profiles, FinalizeDefaultProfiles, 0);
