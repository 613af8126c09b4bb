// __input_class_combo_state: one player's progress through one combo,
// evaluated once per library frame against the player's verb states. At
// most one phase passes per evaluation; the combo fails (and starts over)
// when a phase times out, when a verb it needs held is let go, or when a
// verb it neither expects nor ignores is held. The evaluation that passes
// the last phase returns true once; the next one starts over.
//
// A directional combo is written for one orientation and may be performed
// in any of four: the first phase on a direction verb settles the rotation
// from the held direction verb, and __direction_mapping renames every
// direction verb by it (a verb without a member stands for itself). The
// direction verbs and the reference direction are the library's combo
// parameters, shared by every state.
//
// A verb the player has no state for counts as not held and never pressed.
#include "game/names/Names.h"

namespace {

// Phase types of the definition's phase records.
enum PhaseType { kPress = 0, kRelease = 1, kPressOrRelease = 2, kHold = 3, kCharge = 4 };
// The direction verbs of the parameters in ring order: each a quarter turn
// counter-clockwise from the one before.
const kwl::Var* const kRing[] = {&forward_verb_, &counterclockwise_verb_, &backward_verb_, &clockwise_verb_};
const kwl::Str* const kUsedAs[] = {&"\" used as forward verb \""_s, &"\" used as counter-clockwise verb \""_s,
                                   &"\" used as backward verb \""_s, &"\" used as clockwise verb \""_s};

// The verb a definition's verb stands for in the settled direction.
kwl::Val Mapped(kwl::Frame& f, const kwl::Val& verb) {
    kwl::Val to = f.Call(fn::variable_struct_get, f.self[direction_mapping_], verb);
    if (IsUndefined(to) || (IsTrue(f.Call(fn::is_ptr, to)) && Not(to))) return verb;
    return to;
}

// The player's state of a verb, or undefined when it has none.
kwl::Val StateOf(kwl::Frame& f, const kwl::Val& states, const kwl::Val& verb) {
    kwl::Val state = f.Call(fn::variable_struct_get, states, verb);
    return IsTrue(f.Call(fn::is_struct, state)) ? state : kwl::Val();
}

bool Flag(const kwl::Val& state, const kwl::Var& flag) { return !IsUndefined(state) && IsTrue(state[flag]); }

struct ComboEvaluate : kwl::Frame {
    Val states;  // the player's verb states
    Val phases;  // the definition's phase records
    Val record;  // the phase waited for
    Val verb;    // its verb, mapped
    Val state;   // the player's state of that verb
    Val now;

    void Run();
    void PhaseTest();
    void Pass(const kwl::Str& how, bool allow, bool require, bool endsCharge);
    void Charge();
    void Trace(const kwl::Str& what) {
        Call(input_trace_, "Combo \""_s, self[name_], "\" phase "_s, self[phase_], what, verb, "\")"_s);
    }
};

void ComboEvaluate::Run() {
    states = arg(0);
    now = Call(input_get_time_);
    self[new_phase_] = false;
    if (IsTrue(self[success_])) Of(self).Call(reset_);
    phases = self[combo_][phase_array_];
    Val count = Call(fn::array_length, phases);
    if (Le(count, 0)) {
        Return(false);
        return;
    }
    record = phases[self[phase_]];
    verb = record[verb_];
    if (IsUndefined(self[direction_]) && IsTrue(self[combo_][directional_])) {
        Of(self).Call(determine_direction_, states, verb);
    }
    verb = Mapped(*this, verb);
    if (IsTrue(self[charge_measure_])) {
        self[charge_end_time_] = now;
    } else if (Gt(self[phase_], 0) && Gt(now - self[start_time_], self[combo_][phase_timeout_])) {
        Call(input_trace_, "Combo \""_s, self[name_], "\" timeout failed (phase="_s, self[phase_], ")"_s);
        Of(self).Call(reset_);
        Return(false);
        return;
    }
    state = StateOf(*this, states, verb);
    if (!IsUndefined(state) && Not(state[inactive_])) PhaseTest();
    Val valid = Of(self).Call(check_valid_, states);
    if (IsTrue(valid) && Ge(self[phase_], count)) {
        Call(input_trace_, "Combo \""_s, self[name_], "\" success"_s);
        self[success_] = true;
        Return(true);
        return;
    }
    if (Not(valid)) Of(self).Call(reset_);
    Return(false);
}

void ComboEvaluate::PhaseTest() {
    Val type = record[type_];
    if (Eq(type, kPress)) {
        if (Flag(state, press)) Pass(" passed (press \""_s, true, false, true);
    } else if (Eq(type, kRelease)) {
        if (!Flag(state, held)) Pass(" passed (release \""_s, false, false, true);
    } else if (Eq(type, kPressOrRelease)) {
        if (Flag(state, press)) {
            Pass(" passed (PRESS or release \""_s, true, false, true);
        } else if (Flag(state, release)) {
            Pass(" passed (press or RELEASE \""_s, false, false, true);
        }
    } else if (Eq(type, kHold)) {
        if (Flag(state, held)) Pass(" passed (hold \""_s, true, true, true);
    } else if (Eq(type, kCharge)) {
        if (Flag(state, held)) Charge();
    }
}

// A phase passed: a pressed or held verb may stay held (a held one must);
// a released one may not any more.
void ComboEvaluate::Pass(const kwl::Str& how, bool allow, bool require, bool endsCharge) {
    Trace(how);
    if (allow) {
        Of(self).Call(add_to_allow_hold_dict_, verb);
    } else {
        Of(self).Call(remove_from_allow_hold_dict_, verb);
        Of(self).Call(remove_from_require_hold_array_, verb);
    }
    if (require) Of(self).Call(add_to_require_hold_array_, verb);
    Of(self).Call(next_phase_, phases, endsCharge);
}

// The first held evaluation starts the charge; the phase passes once the
// verb has been held for more than the phase's minimum.
void ComboEvaluate::Charge() {
    if (IsTrue(self[charge_trigger_])) {
        self[charge_trigger_] = false;
        self[charge_measure_] = true;
        Call(input_trace_, "Combo \""_s, self[name_], "\" phase "_s, self[phase_], " charge started (verb \""_s, verb,
             "\")"_s);
        Of(self).Call(add_to_allow_hold_dict_, verb);
        Of(self).Call(add_to_require_hold_array_, verb);
        self[charge_start_time_] = now;
        self[charge_end_time_] = now;
    } else if (Gt(now - self[charge_start_time_], record[min_time_])) {
        Call(input_trace_, "Combo \""_s, self[name_], "\" phase "_s, self[phase_], " passed (charge \""_s, verb,
             "\" for over "_s, record[min_time_], " frames"_s, ")"_s);
        Of(self).Call(next_phase_, phases, false);
    }
}

// The held verbs still fit the combo: every required verb is held, and
// every held verb that is active is allowed or ignored.
struct ComboCheckValid : kwl::Frame {
    void Run();
};

void ComboCheckValid::Run() {
    Val states = arg(0);
    Val verbs = self[global_][all_verb_array_];
    Val required = self[require_hold_array_];
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, required)); i += 1) {
        Val verb = required[i];
        if (!Flag(StateOf(*this, states, verb), held)) {
            Call(input_trace_, "Combo \""_s, self[name_], "\" failed, verb \""_s, verb, "\" not held (phase="_s,
                 self[phase_], ")"_s);
            Return(false);
            return;
        }
    }
    Val ignored = self[combo_][ignore_dict_];
    Val count = Call(fn::array_length, verbs);
    for (i = 0; Lt(i, count); i += 1) {
        Val verb = verbs[i];
        Val state = StateOf(*this, states, verb);
        if (IsUndefined(state) || IsTrue(state[inactive_])) continue;
        if (IsTrue(Call(fn::variable_struct_exists, self[allow_hold_dict_], verb))) {
            if (Not(state[held])) StructRemove(self[allow_hold_dict_], verb);
        } else if (Not(Call(fn::variable_struct_exists, ignored, Mapped(*this, verb))) && IsTrue(state[held])) {
            if (Ne(self[phase_], 0)) {
                Call(input_trace_, "Combo \""_s, self[name_], "\" failed, verb \""_s, verb,
                     "\" pressed erroneously (phase="_s, self[phase_], ")"_s);
            }
            Return(false);
            return;
        }
    }
    Return(true);
}

// The rotation from the phase verb's ring position to the first held
// direction verb, tried a quarter turn at a time counter-clockwise.
struct ComboDetermineDirection : kwl::Frame {
    void Run();
};

void ComboDetermineDirection::Run() {
    Val params = self[combo_params_];
    if (IsTrue(params[reset_])) return;
    Val states = arg(0);
    Val phase_verb = arg(1);
    Val ring[4];
    bool ringHeld[4];
    for (int k = 0; k < 4; ++k) {
        ring[k] = params[*kRing[k]];
        Val state = IsUndefined(ring[k]) ? Val() : StateOf(*this, states, ring[k]);
        ringHeld[k] = !IsUndefined(state) && Not(state[inactive_]) && IsTrue(state[held]);
    }
    int p = -1;
    for (int k = 0; k < 4 && p < 0; ++k) {
        if (Eq(phase_verb, ring[k])) p = k;
    }
    if (p < 0) return;
    for (int k = 0; k < 4; ++k) {
        const int at = (p + k) % 4;
        if (ringHeld[at]) {
            Of(self).Call(set_direction_, 90 * k);
            Call(input_trace_, "Combo \""_s, self[name_], "\" direction determined from verb \""_s, ring[at],
                 *kUsedAs[p], phase_verb, "\", direction="_s, self[direction_], " (phase="_s, self[phase_], ")"_s);
            return;
        }
    }
}

}  // namespace

// __reset(): back to the first phase, nothing held, no direction, no charge.
KWL_METHOD(input_combo_state_reset, "__reset", 332, "__input_class_combo_state", 0) {
    self[success_] = false;
    self[direction_] = undefined;
    self[new_phase_] = Ne(self[phase_], 0);
    self[phase_] = 0;
    self[start_time_] = Call(input_get_time_);
    self[charge_trigger_] = true;
    self[charge_measure_] = false;
    self[charge_start_time_] = undefined;
    self[charge_end_time_] = undefined;
    self[allow_hold_dict_] = Struct();
    self[require_hold_array_] = Call(fn::array_create, 0);
    self[direction_mapping_] = Struct();
}

// __evaluate(verb_state_dict): true in the evaluation that completes it.
KWL_METHOD_FRAME(input_combo_state_evaluate, "__evaluate", 914, "__input_class_combo_state", ComboEvaluate, 1);

// __next_phase(phases, ends_charge = false): the next phase becomes the one
// waited for. A charge measured since an earlier charge phase ends with the
// phase that passes now unless that is the charge phase itself, whose verb
// may then be let go while the measuring goes on.
KWL_METHOD(input_combo_state_next_phase, "__next_phase", 6766, "__input_class_combo_state", 2) {
    Val phases = arg(0);
    if (IsTrue(self[charge_measure_])) {
        if (IsTrue(arg(1, false))) {
            self[charge_measure_] = false;
        } else {
            Of(self).Call(remove_from_require_hold_array_, Mapped(*this, Val(phases[self[phase_]][verb_])));
        }
    }
    if (Lt(self[phase_], Call(fn::array_length, phases)) && Eq(phases[self[phase_]][type_], kCharge)) {
        self[charge_trigger_] = true;
    }
    self[phase_] += 1;
    self[new_phase_] = true;
    self[start_time_] = Call(input_get_time_);
}

// __check_valid(verb_state_dict)
KWL_METHOD_FRAME(input_combo_state_check_valid, "__check_valid", 7778, "__input_class_combo_state", ComboCheckValid,
                 1);

KWL_METHOD(input_combo_state_add_allow, "__add_to_allow_hold_dict", 9727, "__input_class_combo_state", 1) {
    self[allow_hold_dict_][Member(arg(0))] = true;
}

KWL_METHOD(input_combo_state_remove_allow, "__remove_from_allow_hold_dict", 9851, "__input_class_combo_state", 1) {
    StructRemove(self[allow_hold_dict_], arg(0));
}

// A required verb stands in the array once.
KWL_METHOD(input_combo_state_add_require, "__add_to_require_hold_array", 9988, "__input_class_combo_state", 1) {
    Val required = self[require_hold_array_];
    for (Val i = 0; Lt(i, Call(fn::array_length, required)); i += 1) {
        if (Eq(required[i], arg(0))) return;
    }
    Call(fn::array_push, required, arg(0));
}

KWL_METHOD(input_combo_state_remove_require, "__remove_from_require_hold_array", 10317, "__input_class_combo_state", 1) {
    Val required = self[require_hold_array_];
    for (Val i = 0; Lt(i, Call(fn::array_length, required)); i += 1) {
        if (Eq(required[i], arg(0))) {
            Call(fn::array_delete, required, i, 1);
            return;
        }
    }
}

// __determine_direction(verb_state_dict, phase_verb)
KWL_METHOD_FRAME(input_combo_state_determine_direction, "__determine_direction", 10696, "__input_class_combo_state",
                 ComboDetermineDirection, 2);

// __set_direction(rotation): the settled direction, the reference direction
// added, and the direction verbs renamed by the rotation.
KWL_METHOD(input_combo_state_set_direction, "__set_direction", 18521, "__input_class_combo_state", 1) {
    Val params = self[combo_params_];
    Val rotation = arg(0);
    int turns = -1;
    for (int k = 0; k < 4 && turns < 0; ++k) {
        if (Eq(rotation, 90 * k)) turns = k;
    }
    if (turns < 0) {
        Call(input_error_, "Unhandled direction "_s, rotation);
    } else if (turns > 0) {
        for (int i = 0; i < 4; ++i) {
            Val from = params[*kRing[i]];
            if (!IsUndefined(from)) self[direction_mapping_][Member(from)] = params[*kRing[(i + turns) % 4]];
        }
    }
    self[direction_] = (rotation + params[reference_direction_] + 3600) % 360;
}

// function __input_class_combo_state(name, definition) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_combo_state, 2) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(combo_params_) = Static(global_)[combo_params_];
        Static(reset_) = Unbound(input_combo_state_reset);
        Static(evaluate_) = Unbound(input_combo_state_evaluate);
        Static(next_phase_) = Unbound(input_combo_state_next_phase);
        Static(check_valid_) = Unbound(input_combo_state_check_valid);
        Static(add_to_allow_hold_dict_) = Unbound(input_combo_state_add_allow);
        Static(remove_from_allow_hold_dict_) = Unbound(input_combo_state_remove_allow);
        Static(add_to_require_hold_array_) = Unbound(input_combo_state_add_require);
        Static(remove_from_require_hold_array_) = Unbound(input_combo_state_remove_require);
        Static(determine_direction_) = Unbound(input_combo_state_determine_direction);
        Static(set_direction_) = Unbound(input_combo_state_set_direction);
    }
    self[name_] = arg(0);
    self[combo_] = arg(1);
    self[phase_] = 0;
    Of(self).Call(reset_);
}
