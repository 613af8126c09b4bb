// __input_class_combo_definition: a combo, a named sequence of verb phases
// (press, release, press or release, hold, charge) performed in order, each
// within the phase timeout of the one before, optionally in any of four
// directions. input_combo_create makes it without phases; game code chains
// the builders on it. One definition per combo, shared by every player's
// combo state, so phases added later apply to all.
//
// Invariant: __ignore_dict and __used_dict never share a verb; every verb a
// phase names is in __used_dict.
#include "game/names/Names.h"

namespace {

// Phase types, stored as 64-bit integers.
enum PhaseType { kPress = 0, kRelease = 1, kPressOrRelease = 2, kHold = 3, kCharge = 4 };
// A charge lasts this many frames unless the builder is told otherwise.
constexpr int kDefaultChargeFrames = 60;

// A builder's work: the verb used, not ignored, and a phase appended.
void AddPhase(kwl::Frame& f, PhaseType type, const kwl::Val& verb, const kwl::Val* min_time = nullptr) {
    f.Of(f.self).Call(remove_ignored_, verb);
    kwl::Val phase = f.Struct();
    phase[type_] = f.Call(fn::int64, static_cast<int>(type));
    phase[verb_] = verb;
    if (min_time != nullptr) phase[min_time_] = *min_time;
    f.Call(fn::array_push, f.self[phase_array_], phase);
    f.Return(f.self);
}

}  // namespace

// ignore(verbs): verbs (an array, or all for every basic verb) whose use
// does not break the combo; verbs a phase names stay used.
KWL_METHOD(input_combo_definition_ignore, "ignore", 374, "__input_class_combo_definition", 1) {
    Val verbs = arg(0);
    if (IsNumber(verbs) && Eq(verbs, all)) verbs = self[global_][basic_verb_array_];
    if (IsTrue(Call(fn::is_array, verbs))) {
        for (Val i = 0; Lt(i, Call(fn::array_length, verbs)); i += 1) {
            if (Not(Call(fn::variable_struct_exists, self[used_dict_], verbs[i]))) {
                self[ignore_dict_][Member(verbs[i])] = true;
            }
        }
    }
    Return(self);
}

// __remove_ignored(verb): the builders' first step.
KWL_METHOD(input_combo_definition_remove_ignored, "__remove_ignored", 918, "__input_class_combo_definition", 1) {
    StructRemove(self[ignore_dict_], arg(0));
    self[used_dict_][Member(arg(0))] = true;
}

// press(verb), release(verb), press_or_release(verb), hold(verb): a phase
// of that kind.
KWL_METHOD(input_combo_definition_press, "press", 1067, "__input_class_combo_definition", 1) {
    AddPhase(*this, kPress, Val(arg(0)));
}
KWL_METHOD(input_combo_definition_release, "release", 1329, "__input_class_combo_definition", 1) {
    AddPhase(*this, kRelease, Val(arg(0)));
}
KWL_METHOD(input_combo_definition_press_or_release, "press_or_release", 1602, "__input_class_combo_definition", 1) {
    AddPhase(*this, kPressOrRelease, Val(arg(0)));
}
KWL_METHOD(input_combo_definition_hold, "hold", 1872, "__input_class_combo_definition", 1) {
    AddPhase(*this, kHold, Val(arg(0)));
}

// charge(verb, min_time = 60): the verb held for more than min_time frames.
KWL_METHOD(input_combo_definition_charge, "charge", 2132, "__input_class_combo_definition", 2) {
    Val min_time = arg(1, kDefaultChargeFrames);
    AddPhase(*this, kCharge, Val(arg(0)), &min_time);
}

// function __input_class_combo_definition(name, phase_timeout, directional) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_combo_definition, 3) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(ignore) = Unbound(input_combo_definition_ignore);
        Static(remove_ignored_) = Unbound(input_combo_definition_remove_ignored);
        Static(press) = Unbound(input_combo_definition_press);
        Static(release) = Unbound(input_combo_definition_release);
        Static(press_or_release) = Unbound(input_combo_definition_press_or_release);
        Static(hold) = Unbound(input_combo_definition_hold);
        Static(charge) = Unbound(input_combo_definition_charge);
    }
    self[name_] = arg(0);
    self[phase_timeout_] = arg(1);
    self[directional_] = arg(2);
    self[ignore_dict_] = Struct();
    self[used_dict_] = Struct();
    self[phase_array_] = Call(fn::array_create, 0);
}
