// A zone of an overworld map that hides the walking player: while the player
// overlaps it, the player fades out a quarter per step and, when the zone's
// placement gave it a depth, the player and its companion are drawn at that
// depth. The player's own end step fades it back in once it has left.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The fade of one step of overlap.
constexpr double kFadeStep = 0.25;

}  // namespace

// No depth of its own until the room's placement gives it one.
KWL_EVENT(kwl_Object_oEvent_Overworld_HidePlayer_Create_0) {
    EventInherited();
    self[setDepth] = kwl::noone;
}

KWL_EVENT(kwl_Object_oEvent_Overworld_HidePlayer_Collision_oOverworldPlayer) {
    Val zoneDepth = self[setDepth];
    for (auto player : With(other)) {
        self[image_alpha] = Clamp(self[image_alpha] - kFadeStep, 0, 1);
        if (Ne(zoneDepth, kwl::noone)) {
            self[depth] = zoneDepth;
            // The companion is drawn just behind the player.
            for (auto companion : With(Obj(a::kMapCompanion))) self[depth] = zoneDepth + 1;
        }
    }
}
