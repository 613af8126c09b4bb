// file_try_exists: whether a file exists: on a PC (or before the platform is
// known) in the game's files, elsewhere in the save-data blob.
#include "game/names/Names.h"

// function file_try_exists(name)
KWL_ROUTINE(kwl_Script_file_try_exists, 1) {
    if (!Has(g::_platform) || Eq(global[g::_platform], "PC"_s)) {
        Return(Call(fn::file_exists, arg(0)));
        return;
    }
    Return(Call(fn::variable_struct_exists, global[g::SAVE_DATA_BLOB], arg(0)));
}
