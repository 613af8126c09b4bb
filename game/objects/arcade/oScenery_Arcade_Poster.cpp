// The arcade hub's posters: the parent pScenery_Arcade_Poster tints its
// posters grey and brings them forward; the achievements poster opens the
// menu on its scoreboard page the way the jukebox opens its own, keeping its
// placed tint and depth.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace {

// The grey of the posters: value 125 without hue or saturation.
constexpr double kGreyValue = 125;
constexpr double kForward = 50;
constexpr double kNoMenu = -1;
// The menu's scoreboard page.
constexpr double kScoreboardPage = 5;

}  // namespace

KWL_EVENT(kwl_Object_pScenery_Arcade_Poster_Create_0) {
    EventInherited();
    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, kGreyValue);
    self[depth] -= kForward;
}

// No inherited create: the achievements poster keeps its placed look.
KWL_EVENT(kwl_Object_oScenery_Arcade_Poster_Achievements_Create_0) {
    Call(object_Variables);
    Call(player_Door_Enter);
    self[menu] = kNoMenu;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Poster_Achievements_Collision_pPlayer) {
    arcade::OpenMenuOnHold(*this, kScoreboardPage, false);
}
