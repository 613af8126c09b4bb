// input_check: whether a player holds a verb, this frame or within a number
// of recent frames. Also the argument frame the library's verb queries
// share.
#include "game/input_verbs/__input_verb_query.h"

// Without a buffer the answer comes from the verb record's flag, with one from its time. The
// routine is the calling script itself, run again for each verb of an array; obeysCleared lets
// cleared_ mask the flag.
void InputVerbQuery::Check(const kwl::Script& routine, const kwl::Var& flag, const kwl::Var& time, bool obeysCleared,
                           bool allVerbs) {
    verb = arg(0);
    player = arg(1, 0);
    buffer = arg(2, 0);
    if (!PlayerChecked()) return;
    if (allVerbs && Eq(verb, all)) verb = Call(input_global_)[basic_verb_array_];
    if (IsTrue(Call(fn::is_array, verb))) {
        for (i = 0; Lt(i, Call(fn::array_length, verb)); i += 1) {
            // Each element goes through the whole routine, so nested arrays work too. The first
            // true ends the loop, and an empty array gives false.
            if (IsTrue(Call(routine, verb[i], player, buffer))) {
                Return(true);
                return;
            }
        }
        Return(false);
        return;
    }
    if (!Lookup()) return;
    if (IsTrue(found[inactive_])) {
        Return(false);
        return;
    }
    if (Le(buffer, 0)) {
        Return(IsTrue(found[flag]) && !(obeysCleared && IsTrue(Call(input_global_)[cleared_])));
    } else {
        // A negative time never matches. The window includes its end: with time 97 and buffer 3,
        // the answer is true at 100 and false at 101.
        Return(Ge(found[time], 0) && Le(Call(input_get_time_) - found[time], buffer));
    }
}

bool InputVerbQuery::PlayerChecked() {
    return IsTrue(Call(input_player_index_check_, player));
}

// Leaves the verb's record in found for Check. The player must be checked first, because it
// indexes the player list.
bool InputVerbQuery::Lookup() {
    found = Call(fn::variable_struct_get, Call(input_global_)[players_][player][verb_state_dict_], verb);
    if (Not(Call(fn::is_struct, found))) {
        Call(input_error_, "Verb not recognised ("_s, verb, ")"_s);
        return false;
    }
    return true;
}

// Chord and combo verbs are tested first, so that they get their own message instead of "not
// recognised".
bool InputBasicVerbChecked(kwl::Frame& f, const kwl::Val& name) {
    kwl::Val state = f.Call(input_global_);
    if (IsTrue(f.Call(fn::variable_struct_exists, state[chord_verb_dict_], name))) {
        f.Call(input_error_, "\""_s, name, "\" is a chord verb. Verbs passed to this function must be basic verb"_s);
        return false;
    }
    if (IsTrue(f.Call(fn::variable_struct_exists, state[combo_verb_dict_], name))) {
        f.Call(input_error_, "\""_s, name, "\" is a combo verb. Verbs passed to this function must be basic verb"_s);
        return false;
    }
    if (Not(f.Call(fn::variable_struct_exists, state[basic_verb_dict_], name))) {
        f.Call(input_error_, "Verb \""_s, name, "\" not recognised"_s);
        return false;
    }
    return true;
}

namespace {
struct InputCheck : InputVerbQuery {
    // Being held is not masked by cleared_, and all is accepted as the verb.
    void Run() { Check(input_check, held, held_time, false, true); }
};
}  // namespace

// function input_check(verb, player = 0, buffer = 0)
KWL_ROUTINE_FRAME(kwl_Script_input_check, InputCheck, 3);
