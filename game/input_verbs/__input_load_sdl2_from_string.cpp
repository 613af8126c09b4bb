// __input_load_sdl2_from_string: controller database lines from a text (the
// environment's further lines) into the library's database.
#include "game/names/Names.h"

// function __input_load_sdl2_from_string(text)
KWL_ROUTINE(kwl_Script___input_load_sdl2_from_string, 1) {
    Call(input_trace_, "Loading SDL2 database from string \""_s, arg(0), "\""_s);
    Return(Call(input_load_sdl2_from_string_internal_, arg(0)));
}
