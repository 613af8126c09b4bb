// The in-game menu's begin step, in its least form: what the title room
// needs of it to start play. It keeps the game paused while it is open and,
// on the title screen's root page, takes a player's confirm as the title
// menu's first row, play: the title scene takes over and the menu waits
// for it to close the menu. Navigation, the other rows and the pages come
// with the menu object itself.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oCutscene_Title;
using game::assets::pPlayer;

// The randomizer set-up, where the first row is a plain cancel.
constexpr double kRandomizerSetup = 6;
// The title scene is made at the room's origin, just in front.
constexpr double kTitleSceneDepth = 1;

}  // namespace

KWL_EVENT(kwl_Object_oMenu_Step_1) {
    if (IsTrue(global[g::pause_All])) Call(pauseSet, 1, 0);
    if (Has(self, isExiting) && IsTrue(self[isExiting])) return;
    if (Ne(global[g::stageType], 0) || Eq(self[menuType], kRandomizerSetup)) return;
    bool confirm = false;
    // A player whose input has not been read yet confirms nothing.
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) {
        if (Has(self, act_Confirm) && IsTrue(self[act_Confirm])) confirm = true;
    }
    if (!confirm) return;
    Call(fn::instance_create_depth, 0, 0, kTitleSceneDepth, AssetRef(REF_OBJECT, oCutscene_Title));
    self[isExiting] = 1;
}
