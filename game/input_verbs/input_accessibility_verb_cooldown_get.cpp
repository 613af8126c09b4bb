// input_accessibility_verb_cooldown_get: whether a basic verb ignores its
// input for a while after each release when the cooldown is on.
#include "game/input_verbs/__input_verb_query.h"

// function input_accessibility_verb_cooldown_get(verb)
KWL_ROUTINE(kwl_Script_input_accessibility_verb_cooldown_get, 1) {
    Val verb = arg(0);
    Return(InputVerbOptionGet(*this, cooldown_dict_, verb));
}
