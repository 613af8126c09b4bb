// __input_class_chord_state: one player's progress on one chord, evaluated
// once per library frame against the player's verb states:
//   0 idle: no attempt runs;
//   1 gathering: a chord verb was seen held at __start_time, the others must
//     follow within the chord's window;
//   2 active: all are held and came to be within the window;
//   3 waiting for release: the window ran out or the active chord broke;
//     nothing counts until no chord verb is held.
// A verb the player has no state for counts as not held.
#include "game/names/Names.h"

namespace {

// The chord's verbs as the player holds them.
struct ChordHeld {
    kwl::Frame& f;
    kwl::Val verbs;   // the definition's verb names
    kwl::Val states;  // the player's verb states by name
    kwl::Val count;

    bool Held(const kwl::Val& i) {
        kwl::Val state = f.Call(fn::variable_struct_get, states, verbs[i]);
        return IsTrue(f.Call(fn::is_struct, state)) && IsTrue(state[held]);
    }
    bool Any() {
        for (kwl::Val i = 0; Lt(i, count); i += 1) {
            if (Held(i)) return true;
        }
        return false;
    }
    bool All() {
        for (kwl::Val i = 0; Lt(i, count); i += 1) {
            if (!Held(i)) return false;
        }
        return true;
    }
};

}  // namespace

// __evaluate(verb_state_dict): true while the chord is active this frame.
KWL_METHOD(input_chord_state_evaluate, "__evaluate", 380, "__input_class_chord_state", 1) {
    Val states = arg(0);
    ChordHeld verbs{*this, self[definition_struct_][verb_array_], states, 0};
    verbs.count = Call(fn::array_length, verbs.verbs);
    Val now = Call(input_get_time_);
    Val at = self[state_];
    if (Eq(at, 0)) {
        if (verbs.Any()) {
            // The attempt starts, and the gathering rules apply at once.
            self[start_time_] = now;
            self[state_] = 1;
            Return(Of(self).Call(evaluate_, states));
            return;
        }
        Return(false);
    } else if (Eq(at, 1)) {
        if (Gt(now - self[start_time_], self[definition_struct_][max_time_between_presses_])) {
            self[state_] = 3;
            Return(false);
        } else if (verbs.All()) {
            self[state_] = 2;
            Return(true);
        } else {
            Return(false);
        }
    } else if (Eq(at, 2)) {
        if (verbs.All()) {
            Return(true);
        } else {
            self[state_] = 3;
            Return(false);
        }
    } else if (Eq(at, 3)) {
        if (!verbs.Any()) {
            self[start_time_] = self[infinity];
            self[state_] = 0;
        }
        Return(false);
    } else {
        Call(input_error_, "State \""_s, at, "\" not recognised"_s);
    }
}

// function __input_class_chord_state(name, definition) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_chord_state, 2) {
    if (StaticsFirst()) {
        Static(evaluate_) = Unbound(input_chord_state_evaluate);
    }
    self[name_] = arg(0);
    self[definition_struct_] = arg(1);
    self[start_time_] = self[infinity];
    self[state_] = 0;
}
