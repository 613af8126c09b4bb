// The load-game warp, oGUI_LoadGame: placed in a room, it waits for the
// second player's character (which the stage set-up makes), then loads the
// current save slot and enters the room afresh from the loaded state.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kPlayerTwo;

}  // namespace

// The room entered afresh by the warp holds the load-game object again, and
// as it stood, the object would load and warp on every entry, so the game
// would reload the room forever and never be played. The warp therefore
// notes the room it enters afresh; there the object leaves at once, so the
// room plays from the loaded state, and a later arrival loads again.
KWL_EVENT(kwl_Object_oGUI_LoadGame_Step_0) {
    if (IsTrue(Call(fn::variable_global_exists, "loadGame_Room"_s)) && Eq(global[g::loadGame_Room], self[room])) {
        global[g::loadGame_Room] = -1;
        Call(fn::instance_destroy);
        return;
    }
    if (IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, kPlayerTwo)))) self[alarm][0] = 1;
}

// The full load (0), whatever it returns, then the warp into this very room.
KWL_EVENT(kwl_Object_oGUI_LoadGame_Alarm_0) {
    Call(game_Load, global[g::saveFile], 0);
    global[g::loadGame_Room] = self[room];
    Call(WarpTo, self[room], 0, 0, 0, undefined, undefined);
}
