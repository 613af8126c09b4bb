// Stage 93's background fade: while a player is inside the zone, one placed
// background's opacity follows the player's height below the zone's top
// edge, transparent at the edge and opaque one zone-height below it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The background the zone fades, as the room places it.
constexpr int32_t kFadedBackground = 116309;

}  // namespace

// The fade length is the zone's height as placed, taken before the marker
// sprite replaces its own.
KWL_EVENT(kwl_Object_oEvent_s93_BackgroundFade_Create_0) {
    self[distance] = self[bbox_bottom] - self[bbox_top];
    self[sprite_index] = Spr(game::assets::kMarkerSprite);
}

// A zone without height has no fade to follow: it leaves the background as
// it is rather than dividing by zero.
KWL_EVENT(kwl_Object_oEvent_s93_BackgroundFade_Collision_pPlayer) {
    if (Not(other[isPlayer])) return;
    if (!Gt(self[distance], 0)) return;
    Val alpha = Abs(self[bbox_top] - other[y]) / self[distance];
    for (auto background : With(stage_events::Placed(kFadedBackground))) self[image_alpha] = alpha;
}
