// input_accessibility_verb_toggle_get: whether a basic verb is switched on
// and off by its presses when the momentary toggle is on.
#include "game/input_verbs/__input_verb_query.h"

// function input_accessibility_verb_toggle_get(verb)
KWL_ROUTINE(kwl_Script_input_accessibility_verb_toggle_get, 1) {
    Val verb = arg(0);
    Return(InputVerbOptionGet(*this, toggle_momentary_dict_, verb));
}
