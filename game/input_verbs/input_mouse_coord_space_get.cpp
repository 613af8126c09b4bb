// input_mouse_coord_space_get: the library's mouse coordinate space, as
// stored.
#include "game/names/Names.h"

// function input_mouse_coord_space_get()
KWL_ROUTINE(kwl_Script_input_mouse_coord_space_get, 0) {
    Return(Call(input_global_)[pointer_coord_space_]);
}
