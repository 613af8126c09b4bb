// The script file file_try_delete: deletes a save file, on the desktop from
// the save area, elsewhere as an entry of the save blob (which reaches
// storage with the blob's next write).
#include "game/names/Names.h"

// function file_try_delete(name)
KWL_ROUTINE(kwl_Script_file_try_delete, 1) {
    Val name = arg(0);
    if (Eq(global[g::_platform], "PC"_s)) {
        Call(fn::file_delete, name);
        return;
    }
    if (IsTrue(Call(fn::struct_exists, global[g::SAVE_DATA_BLOB], name))) {
        StructRemove(global[g::SAVE_DATA_BLOB], name);
    }
}

KWL_ROUTINE(kwl_GlobalScript_file_try_delete, 0) {
    global[g::file_try_delete] = Method(kwl_Script_file_try_delete);
}
