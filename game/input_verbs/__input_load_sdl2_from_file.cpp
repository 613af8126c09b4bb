// __input_load_sdl2_from_file: reads an SDL controller database file.
#include "game/names/Names.h"

// function __input_load_sdl2_from_file(path)
KWL_ROUTINE(kwl_Script___input_load_sdl2_from_file, 1) {
    Val buffer = Call(fn::buffer_load, arg(0));
    if (Lt(buffer, 0)) {
        Call(input_error_, "Could not load external SDL2 database \""_s, arg(0), "\""_s);
        return;
    }
    Val text = Call(fn::buffer_read, buffer, 11);
    Call(fn::buffer_delete, buffer);
    Call(input_load_sdl2_from_string_, text);
}
