// __input_finalize_verb_groups: the game's verb groups. Least form: the game
// configures no verb groups yet, so the registries stay empty.
#include "game/names/Names.h"

// function __input_finalize_verb_groups()
KWL_ROUTINE(kwl_Script___input_finalize_verb_groups, 0) {}
