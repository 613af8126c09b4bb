// The script file portSave: stores the console save blob. Off the desktop the
// settings and every save slot live as Base64 entries of SAVE_DATA_BLOB,
// which is written whole as "blob.sav" through an asynchronous buffer group;
// a store asked for while one is in flight waits in file_queue, which the
// port controller works off once the completion arrives.
#include "game/names/Names.h"
#include "game/scripts/SaveBlob.h"

// function portSave()
KWL_ROUTINE(kwl_Script_portSave, 0) {
    if (IsTrue(global[g::is_doing_save])) {
        Val action = Call(fn::array_create, 0);
        Call(fn::array_push, action, "Save"_s, -1);
        Call(fn::ds_list_add, global[g::file_queue], action);
        return;
    }
    global[g::is_doing_save] = true;
    Val buffer = Call(fn::buffer_create, 1, game::blob::kBufferGrow, 1);
    // The blob's content is taken here: later changes wait for the next store.
    BufferWrite(buffer, game::blob::kBufferString, Call(fn::json_stringify, global[g::SAVE_DATA_BLOB]));
    game::blob::BeginGroup(*this);
    Call(fn::buffer_save_async, buffer, "blob.sav"_s, 0, Call(fn::buffer_get_size, buffer));
    Call(fn::ds_map_set, global[g::saveload_requests], Call(fn::buffer_async_group_end),
         game::blob::Request(*this, "save"_s, buffer));
}

KWL_ROUTINE(kwl_GlobalScript_portSave, 0) {
    global[g::portSave] = Method(kwl_Script_portSave);
}
