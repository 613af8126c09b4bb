// input_combo_create: a combo without phases, a phase timeout (20 frames
// by default) and directional unless told otherwise; every player gets a
// combo state and a verb state under its name. Returns the definition, on
// which game code chains the phases.
#include "game/input_verbs/__input_complex_verb.h"

namespace {
constexpr int kComboDefaultTimeout = 20;
}  // namespace

// function input_combo_create(name, phase_timeout = 20, directional = true)
KWL_ROUTINE(kwl_Script_input_combo_create, 3) {
    Val combo_name = arg(0);
    Val timeout = arg(1, kComboDefaultTimeout);
    Val directional = arg(2, true);
    if (InputComplexVerbNameTaken(*this, combo_name)) return;
    Val definition = New(input_class_combo_definition_, combo_name, timeout, directional);
    InputComplexVerbRegister(*this, combo_name, definition, combo_verb_dict_, combo_verb_array_, add_combo_state_);
    Return(definition);
}
