// The script file file_try_exists: whether a save file exists, on the
// desktop (or before the platform is known) in the save area, elsewhere as
// an entry of the save blob.
#include "game/names/Names.h"

// function file_try_exists(name)
KWL_ROUTINE(kwl_Script_file_try_exists, 1) {
    Val name = arg(0);
    if (!Has(g::_platform) || Eq(global[g::_platform], "PC"_s)) {
        Return(Call(fn::file_exists, name));
        return;
    }
    // An entry holding undefined counts as missing.
    Return(!IsUndefined(Call(fn::struct_get, global[g::SAVE_DATA_BLOB], name)));
}

KWL_ROUTINE(kwl_GlobalScript_file_try_exists, 0) {
    global[g::file_try_exists] = Method(kwl_Script_file_try_exists);
}
