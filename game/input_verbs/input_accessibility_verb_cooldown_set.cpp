// input_accessibility_verb_cooldown_set: gives a basic verb (or each verb of
// an array) the cooldown, or takes it away. Also the per-verb option code
// the toggle shares.
#include "game/input_verbs/__input_verb_query.h"

kwl::Val InputVerbOptionGet(kwl::Frame& f, const kwl::Var& set, const kwl::Val& verb) {
    if (!InputBasicVerbChecked(f, verb)) return kwl::Val();
    return f.Call(fn::variable_struct_exists, f.Call(input_global_)[set], verb);
}

void InputVerbOptionSet(kwl::Frame& f, const kwl::Script& routine, const kwl::Var& set, const kwl::Val& verb,
                        const kwl::Val& on) {
    if (IsTrue(f.Call(fn::is_array, verb))) {
        kwl::Val verbs = verb;
        kwl::Val i;
        for (i = 0; Lt(i, f.Call(fn::array_length, verbs)); i += 1) f.Call(routine, verbs[i], on);
        return;
    }
    if (!InputBasicVerbChecked(f, verb)) return;
    if (IsTrue(on)) {
        f.Call(input_global_)[set][Member(verb)] = true;
    } else {
        f.StructRemove(f.Call(input_global_)[set], verb);
    }
}

// function input_accessibility_verb_cooldown_set(verb, state)
KWL_ROUTINE(kwl_Script_input_accessibility_verb_cooldown_set, 2) {
    Val verb = arg(0);
    Val on = arg(1);
    InputVerbOptionSet(*this, input_accessibility_verb_cooldown_set, cooldown_dict_, verb, on);
}
