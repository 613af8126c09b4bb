// The script file script_draw: the game's drawing routines. Here so far: the
// character-width cache the boot script fills, in its least form.
#include "game/names/Names.h"

// function store_CharWidths(): the font tables, empty until the fonts'
// measures are filled in.
KWL_ROUTINE(kwl_Script_store_CharWidths, 0) {
    global[g::fontParameters] = Call(fn::array_create, 0);
    global[g::fontSpaces] = Call(fn::array_create, 0);
    global[g::fontMenuOffset] = Call(fn::array_create, 0);
    global[g::keyWidth] = Call(fn::array_create, 0);
}
