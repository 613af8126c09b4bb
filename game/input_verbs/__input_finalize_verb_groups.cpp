// __input_finalize_verb_groups: reads the game's verb groups once, at
// initialisation: every player gets each group, switched on, and every
// grouped verb is mapped to its one group.
#include "game/names/Names.h"

// function __input_finalize_verb_groups()
KWL_ROUTINE(kwl_Script___input_finalize_verb_groups, 0) {
    Val state = Call(input_global_);
    state[group_to_verbs_dict_] = Call(input_config_verb_groups_);
    // The value is already stored in the state when it is tested, so a refused configuration stays
    // there; the return below ends the routine before any group name is read from it.
    if (Not(Call(fn::is_struct, state[group_to_verbs_dict_]))) {
        Call(input_error_, "__input_config_verb_groups() must contain a struct (was "_s,
             Call(fn::typeof, state[group_to_verbs_dict_]),
             ")\nDocumentation on __input_config_verb_groups() can be found offline in __input_config_verbs()\n"
             "Online documentation can be found at https://docs.zurer.dev/input/verb-groups"_s);
        return;
    }
    state[verb_group_array_] = Call(fn::variable_struct_get_names, state[group_to_verbs_dict_]);
    Val g;
    Val p;
    Val v;
    for (g = 0; Lt(g, Call(fn::array_length, state[verb_group_array_])); g += 1) {
        Val group = state[verb_group_array_][g];
        Val verbs = Call(fn::variable_struct_get, state[group_to_verbs_dict_], group);
        // The default player gets the group as well as the two numbered players. This happens
        // before the group's verbs are checked, so a group with an empty verb list still exists
        // for all three.
        Of(state[default_player_]).Call(verb_group_ensure_, group);
        for (p = 0; Lt(p, 2); p += 1) Of(state[players_][p]).Call(verb_group_ensure_, group);
        for (v = 0; Lt(v, Call(fn::array_length, verbs)); v += 1) {
            Val verb = verbs[v];
            // This needs basic_verb_dict_ as __input_finalize_default_profiles fills it, so that
            // routine has to run first; before it, the first grouped verb would be refused as
            // unknown.
            if (Not(Call(fn::variable_struct_exists, state[basic_verb_dict_], verb))) {
                Call(input_error_, "Verb \""_s, verb, "\" doesn't exist\nPlease check __input_config_verb_groups() matches __input_config_verbs()"_s);
                return;
            }
            // The map is filled as the loops go, so this catches a verb listed in two groups and
            // one listed twice in the same group: with ["jump", "jump"] the second entry already
            // finds the first.
            if (IsTrue(Call(fn::variable_struct_exists, state[verb_to_group_dict_], verb))) {
                Call(input_error_, "Verb \""_s, verb, "\" already has a group ("_s, group, ")"_s);
                return;
            }
            state[verb_to_group_dict_][Member(verb)] = group;
        }
    }
}
