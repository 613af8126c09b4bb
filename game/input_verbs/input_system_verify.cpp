// input_system_verify: whether a snapshot would import without error. The
// state is exported first and imported again afterwards, so the call leaves
// the settings as they were.
#include "game/names/Names.h"

// function input_system_verify(snapshot, return_error = false)
KWL_ROUTINE(kwl_Script_input_system_verify, 2) {
    Val backup = Call(input_system_export, false);
    Val error;
    KWL_TRY {
        Call(input_system_import, arg(0));
    } KWL_CATCH(e) {
        error = e;
        Call(input_trace_, "input_system_verify() failed with the following error: "_s, e);
    }
    Call(input_system_import, backup);
    if (IsTrue(arg(1, false))) {
        Return(error);
    } else {
        Return(IsUndefined(error));
    }
}
