// Stage 20's mounted ride: once a player rides the ride's mount, two placed
// background layers fade in slowly and scroll ever faster to the left, and
// the stage music comes back a set number of steps after the mount script
// paused it (the script sets that count here).
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

using stage_events::Placed;

using game::assets::kRivaza;
using game::assets::oMusic;
using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The two background layers the ride drives.
constexpr int32_t kNearLayer = 120793;
constexpr int32_t kFarLayer = 120794;
// Their fade per step and final alpha; their scroll's change per step and
// limit (the second layer's limit is this plus kExtraScroll times its slot).
constexpr double kFade = 0.0001;
constexpr double kFullAlpha = 0.1;
constexpr double kScrollChange = 0.001;
constexpr double kMaxScroll = -4;
constexpr double kExtraScroll = -0.25;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s20_Mount_Create_0) {
    EventInherited();
    self[target_Object] = noone;
    self[target_Object][0] = Placed(kNearLayer);
    self[target_Object][1] = Placed(kFarLayer);
    self[music] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s20_Mount_Step_1) {
    if (Eq(self[isActive], 0)) {
        // Waiting runs paused too.
        for (auto player : With(Obj(pPlayer))) {
            if (IsTrue(self[isPlayer]) && Eq(self[state_MOUNT_ID], Obj(kRivaza))) {
                other[isActive] = 1;
                for (auto controller : With(Obj(oMusic))) self[music_Restart] = 1;
            }
        }
        return;
    }
    if (Not(global[g::pause_All])) {
        for (int i = 1; i >= 0; --i) {
            for (auto layer : With(self[target_Object][i])) {
                self[image_alpha] = Clamp(self[image_alpha] + kFade, 0, kFullAlpha);
                self[scrollSpeedX] = Clamp(self[scrollSpeedX] - kScrollChange, kMaxScroll + kExtraScroll * i, 0);
            }
        }
    }
    if (IsTrue(self[music])) {
        self[music] -= 1;
        if (Eq(self[music], 0)) {
            for (auto controller : With(Obj(oMusic))) {
                Call(music_setTrack, 1, 1, undefined, 1, undefined);
                self[music_Restart] = 1;
            }
        }
    }
}
