// The action-figure spot of the arcade hub: a player who stands on it and
// presses up opens the in-game menu on its figure gallery page; once the menu
// has closed the spot is ready again after up has been released on it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The menu this spot has open: none.
constexpr double kNoMenu = -1;
// The menu's figure gallery page.
constexpr double kGalleryPage = 4;
// The menu's held-input counters start unset, the menu active after its
// opening steps.
constexpr double kHoldUnset = -1;
constexpr double kMenuOpening = 6;
// The weights that fold the held directions into one number each.
constexpr double kLeftWeight = 1000;
constexpr double kRightWeight = 100;
constexpr double kUpWeight = 10;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_Arcade_ActionFigures_Create_0) {
    EventInherited();
    self[sprite_index] = Spr(a::kSpriteArcadeSpot);
    self[mask_index] = Spr(a::kSpriteArcadeSpotMask);
    Call(player_Door_Enter);
    self[menu] = kNoMenu;
    self[isUnlocked] = 1;
    self[promptID] = Obj(a::oButtonPrompt);
}

KWL_EVENT(kwl_Object_oEvent_Arcade_ActionFigures_Collision_pPlayer) {
    Val spot = self[id];
    if (!IsTrue(Call(fn::instance_exists, Obj(a::oMenu))) && Ne(self[menu], kNoMenu)) {
        // The menu has closed: up must be let go before it opens again.
        self[menu] = kNoMenu;
        self[holdLock] = 1;
        return;
    }
    if (!Eq(self[menu], kNoMenu) || Not(self[isUnlocked])) return;
    for (auto player : With(other)) {
        if (Not(Call(player_Door_Enter, spot, 1, 0))) return;
        Val controller = self[object_index];
        Val opened = Call(menu_Open);
        Of(spot)[menu] = opened;
        Of(opened)[menuType] = kGalleryPage;
        Of(opened)[currentSelection] = Of(opened)[menu];
        Of(opened)[menuHorizontal] = -1;
        Of(opened)[menuInputHold] = kHoldUnset;
        Of(opened)[menuInputHold][1] = Of(opened)[menuInputHold_Max] - 1;
        Of(opened)[menuInputHold][2] = Of(opened)[menuInputHold_Max] - 1;
        // The held directions of the first instance of the player's object.
        Of(opened)[lastInputH] = Of(controller)[act_Menu_Left] * kLeftWeight + Of(controller)[act_Menu_Right] * kRightWeight;
        Of(opened)[lastInputV] = Of(controller)[act_Menu_Up] * kUpWeight + Of(controller)[act_Menu_Down];
        Of(opened)[menuActive] = kMenuOpening;
    }
}
