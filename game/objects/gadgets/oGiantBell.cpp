// The giant bell: a player's strike switches it to its struck look, plays its
// sound, sends the checkpoint away and marks a room warp. The screen shakes
// while the shake count runs down, the view fades to white, and a screen
// transition warps to the bell's target room.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// Bell states: waiting, struck (shaking, then fading), transition started.
constexpr double kWaiting = 0;
constexpr double kStruck = 1;
constexpr double kDone = 2;
// Frames the screen shakes before the fade.
constexpr double kShakeFrames = 30;
constexpr double kShakeReach = 3;
// The overlay gains this much opacity a frame.
constexpr double kFadeStep = 0.01;
// The struck bell's animation repeats from this frame.
constexpr double kRingLoopFrame = 5;
// The overlay covers the 640 x 360 view and a 2-pixel margin.
constexpr double kViewWidth = 640;
constexpr double kViewHeight = 360;
constexpr double kWhite = 16777215;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_EVENT(kwl_Object_oGiantBell_Create_0) {
    Call(object_Variables);
    Call(object_GloballyLoad, 0, 0);
    Call(emitter_Create);
    self[isActive] = kWaiting;
    self[drawAlpha] = 0;
    self[fade] = kShakeFrames;
    self[target_Room] = self[room];
}

KWL_EVENT(kwl_Object_oGiantBell_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player]) || IsTrue(self[isActive])) return;
    if (Not(Call(object_Attackable, undefined, undefined, other[id], undefined))) return;
    self[isActive] = kStruck;
    self[sprite_index] = Spr(a::kSpriteGiantBellStruck);
    Call(sfx_Play, Snd(a::kSoundGiantBell), 100, 0);
    global[g::player_Checkpoint] = -Abs(global[g::player_Checkpoint]);
    global[g::roomWarp] = 1;
}

KWL_EVENT(kwl_Object_oGiantBell_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], kWaiting)) {
        if (Lt(self[image_index], 1)) self[image_index] = 0;
        return;
    }
    if (!Eq(self[isActive], kStruck)) return;
    Call(screenshake_Impact, IRandomRange(-kShakeReach, kShakeReach),
         IRandomRange(-kShakeReach, kShakeReach));
    if (Gt(self[fade], 1)) {
        self[fade] -= 1;
        if (Eq(self[fade], 1)) self[fade] = 0;
        return;
    }
    if (Eq(self[fade], 0)) {
        for (auto manager : With(AssetRef(REF_OBJECT, a::oStage))) {
            Call(sfx_Play, Snd(a::kSoundGiantBellFade), 100, 0, 1, undefined, undefined, undefined, undefined, 0.8);
        }
    } else if (Eq(self[fade], 1)) {
        self[transition] = Call(screenTransition, 15, undefined, undefined, undefined, Spr(a::kSpriteGiantBellWipe),
                                undefined, undefined, undefined, 6);
        Of(self[transition])[warp] = self[target_Room];
        self[isActive] = kDone;
    }
    self[fade] = Clamp(self[fade] + kFadeStep, 0, 1);
    self[drawAlpha] = self[fade];
}

KWL_EVENT(kwl_Object_oGiantBell_Other_7) { self[image_index] = kRingLoopFrame; }

KWL_EVENT(kwl_Object_oGiantBell_Draw_73) {
    Call(fn::draw_sprite_ext, Spr(a::kSpriteGiantBellOverlay), 0, global[g::view_X] - 2, global[g::view_Y] - 2,
         kViewWidth, kViewHeight, 0, kWhite, self[drawAlpha]);
}
