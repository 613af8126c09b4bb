// input_accessibility_verb_toggle_set: gives a basic verb (or each verb of an
// array) the momentary toggle, or takes it away.
#include "game/input_verbs/__input_verb_query.h"

// function input_accessibility_verb_toggle_set(verb, state)
KWL_ROUTINE(kwl_Script_input_accessibility_verb_toggle_set, 2) {
    Val verb = arg(0);
    Val on = arg(1);
    InputVerbOptionSet(*this, input_accessibility_verb_toggle_set, toggle_momentary_dict_, verb, on);
}
