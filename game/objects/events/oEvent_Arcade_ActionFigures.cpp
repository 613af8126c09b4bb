// The action-figure spot of the arcade hub: a player who stands on it and
// presses up opens the in-game menu on its figure gallery page; once the menu
// has closed the spot is ready again after up has been released on it.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace a = game::assets;

using arcade::Obj;
using arcade::Spr;

namespace {

// The menu this spot has open: none.
constexpr double kNoMenu = -1;
// The menu's figure gallery page.
constexpr double kGalleryPage = 4;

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

// The menu is opened in the spot's own scope with the player as other, so
// that its controller is the player's object: opened as the player, it
// would be the spot's, and with a device setting the players' pads would
// neither steer nor close the gallery.
KWL_EVENT(kwl_Object_oEvent_Arcade_ActionFigures_Collision_pPlayer) {
    arcade::OpenMenuOnHold(*this, kGalleryPage, true, true);
}
