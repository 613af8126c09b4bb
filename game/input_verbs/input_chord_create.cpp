// input_chord_create: a chord of verbs that counts as a verb of its own
// while all of them are held, provided they came to be held within a window
// of library frames (4 by default). Every player gets a chord state and a
// verb state under the chord's name.
#include "game/input_verbs/__input_complex_verb.h"

namespace {
// The window between the first and the last press of a chord by default.
constexpr int kChordDefaultTime = 4;
}  // namespace

bool InputComplexVerbNameTaken(kwl::Frame& f, const kwl::Val& name) {
    f.Call(input_ensure_unique_verb_name_, name);
    kwl::Val state = f.Call(input_global_);
    return IsTrue(f.Call(fn::variable_struct_exists, state[basic_verb_dict_], name)) ||
           IsTrue(f.Call(fn::variable_struct_exists, state[chord_verb_dict_], name)) ||
           IsTrue(f.Call(fn::variable_struct_exists, state[combo_verb_dict_], name));
}

void InputComplexVerbRegister(kwl::Frame& f, const kwl::Val& name, const kwl::Val& definition, const kwl::Var& dict,
                              const kwl::Var& array, const kwl::Var& addState) {
    kwl::Val state = f.Call(input_global_);
    state[all_verb_dict_][Member(name)] = true;
    f.Call(fn::array_push, state[all_verb_array_], name);
    state[dict][Member(name)] = definition;
    f.Call(fn::array_push, state[array], name);
    for (kwl::Val p = 0; Lt(p, 2); p += 1) {
        kwl::Val slot = state[players_][p];
        f.Of(slot).Call(addState, name, definition);
        f.Of(slot).Call(add_complex_verb_, name, 1);
    }
}

// function input_chord_create(name, max_time_between_presses = 4, verb, verb, ...)
KWL_ROUTINE(kwl_Script_input_chord_create, 2) {
    Val chord_name = arg(0);
    Val max_time = arg(1, kChordDefaultTime);
    // A taken name would make a second verb of the same name: refused.
    if (InputComplexVerbNameTaken(*this, chord_name)) return;
    Val verbs = Call(fn::array_create, 0);
    for (int32_t i = 2; i < argc(); ++i) Call(fn::array_push, verbs, arg(i));
    Val definition = New(input_class_chord_definition_, chord_name, max_time, verbs);
    InputComplexVerbRegister(*this, chord_name, definition, chord_verb_dict_, chord_verb_array_, add_chord_state_);
}
