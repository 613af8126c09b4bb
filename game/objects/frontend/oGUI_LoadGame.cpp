// The load-game warp, oGUI_LoadGame: placed in a room, it waits for the
// second player's character (which the stage set-up makes), then loads the
// current save slot and enters the room afresh from the loaded state.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kPlayerTwo;

}  // namespace

KWL_EVENT(kwl_Object_oGUI_LoadGame_Step_0) {
    if (IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, kPlayerTwo)))) self[alarm][0] = 1;
}

// The full load (0), whatever it returns, then the warp into this very room.
KWL_EVENT(kwl_Object_oGUI_LoadGame_Alarm_0) {
    Call(game_Load, global[g::saveFile], 0);
    Call(WarpTo, self[room], 0, 0, 0, undefined, undefined);
}
