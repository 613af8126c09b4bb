// __input_class_chord_definition: a chord, a named group of verbs that
// counts as one verb while all of them are held, provided all came to be
// held within a number of library frames of the first. One definition per
// chord, shared by every player's chord state; nothing changes it.
#include "game/names/Names.h"

// function __input_class_chord_definition(name, max_time_between_presses, verb_array) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_chord_definition, 3) {
    self[name_] = arg(0);
    self[max_time_between_presses_] = arg(1);
    self[verb_array_] = arg(2);
}
