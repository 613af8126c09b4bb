// The region enemy of the storm fight's chase: the fight's director makes it
// in play beyond the view's left edge, so no room start reaches it. It
// takes, as it is made, the set-up that a placed enemy takes at room start:
// its flying pattern, no tracker yet and no warning sign, a gentle hover,
// its looks and the vulnerabilities of a plain enemy.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

// The runner's event kind and number of a room start.
constexpr double kOtherEvent = 7;
constexpr double kRoomStart = 4;
// The hover's height; the hover's speed and its axes are the script's own.
constexpr double kHoverHeight = 0.1;

void MadeInPlay(kwl::Frame& f) {
    f.EventInherited();
    f.EventPerform(kOtherEvent, kRoomStart);
}

void RoomStart(kwl::Frame& f) {
    f.EventInherited();
    f.self[trackTarget] = -4;
    f.self[beware] = 0;
    f.self[saved_canHover] = 1;
    f.Call(hover_Start, kHoverHeight, undefined, 1);
    f.Call(enemy_SpriteMatrix, undefined);
    f.Call(enemy_Vulnerabilities, 1, undefined);
}

}  // namespace

KWL_EVENT(kwl_Object_kRegionEnemyB_Create_0) { MadeInPlay(*this); }
KWL_EVENT(kwl_Object_kRegionEnemyB_Other_4) { RoomStart(*this); }
