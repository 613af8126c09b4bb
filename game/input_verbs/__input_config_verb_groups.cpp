// __input_config_verb_groups: the game's verb groups, group name -> verb
// names. The game groups none of its verbs.
#include "game/names/Names.h"

// function __input_config_verb_groups()
KWL_ROUTINE(kwl_Script___input_config_verb_groups, 0) {
    Return(Struct());
}
