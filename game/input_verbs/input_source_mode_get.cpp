// input_source_mode_get: the source-assignment mode in force.
#include "game/names/Names.h"

// function input_source_mode_get()
KWL_ROUTINE(kwl_Script_input_source_mode_get, 0) {
    Return(Call(input_global_)[source_mode_]);
}
