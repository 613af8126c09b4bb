// Stage 28's magma well and bucket trigger. A living player touching the well
// starts the stage's scripted event: the bonus warps will bring the event
// back on return, the camera locks vertically, a despawn trigger clears the
// room's stage entry zones, the music pauses and a rumble starts; for 1500
// steps the screen shakes and rocks fall from above the view, then the rumble
// and the shaking fade out, and 60 steps after the touch the stage music
// restarts. The bucket trigger clears the extra buckets on its first touch
// and afterwards draws every bucket toward the middle while a player stays in
// it.
#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

using stage_events::Placed;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The instance whose isActive must be on before the well reacts (when it is
// in the room), and the room's buckets.
constexpr int32_t kWellGuard = 133350;
constexpr int32_t kKeptBucket = 133326;
constexpr int32_t kSpareBucket = 133323;
constexpr int32_t kExtraBucketA = 133324;
constexpr int32_t kExtraBucketB = 133327;

// The rumble's length, the steps between new shake amounts, their range;
// the rock cycle's two drops; the ambience's gain and its fade per step.
constexpr double kRumbleSteps = 1500;
constexpr double kShakeEvery = 8;
constexpr double kShakeRange = 3;
constexpr double kFirstRock = 18;
constexpr double kRockCycle = 36;
constexpr double kRumbleGain = 1.5;
constexpr double kGainFade = 0.01;
constexpr double kMusicDelay = 60;
// The rocks: above the view's top edge, a little lower on the front layer,
// drawn in front of their layer; the back rock darker.
constexpr double kRockAbove = 25;
constexpr double kRockLower = 5;
constexpr double kRockDepth = 90;
constexpr double kRockDrift = 0.5;
constexpr double kBackRockValue = 140;
constexpr int32_t kRockSprites[] = {a::kSpriteDebrisSet4Piece0, a::kSpriteDebrisSet4Piece1,
                                    a::kSpriteDebrisSet4Piece2};
// The buckets drift toward this x.
constexpr double kBucketsMeet = 320;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s28_ZudozIell_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[shakeTime] = 0;
    self[shakeWait] = 0;
    self[rockWait] = 0;
    self[music] = 0;
    self[intensity1] = 0;
    self[intensity2] = 0;
    self[gain] = kRumbleGain;
}

KWL_EVENT(kwl_Object_oEvent_s28_ZudozIell_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    if (IsTrue(Call(fn::instance_exists, Placed(kWellGuard))) && Not(Of(Placed(kWellGuard))[isActive])) return;
    if (IsTrue(other[isDead])) return;
    Call(fn::instance_activate_object, Obj(a::kBonusWarp));
    for (auto warp : With(Obj(a::kBonusWarp))) self[returnEvent] = Obj(a::kBonusReturnEvent);
    for (auto camera : With(Obj(a::oCamera))) self[cameraLock_Y] = 1;
    Val zone = Call(fn::instance_create_depth, other[x], other[y], other[depth], Obj(a::oForcedDespawn));
    Of(zone)[visible] = 0;
    Of(zone)[target_Object] = Obj(a::oStageType);
    Of(zone)[target_Destroy] = 1;
    Of(zone)[selfdestruct] = 1;
    self[isActive] = 1;
    for (auto controller : With(Obj(a::oMusic))) Call(music_Pause);
    self[music] = kMusicDelay;
    Call(sound_Ambience, Snd(a::kSoundRumble), undefined, undefined, undefined, self[gain]);
    global[g::stageEvent] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s28_ZudozIell_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    if (IsTrue(self[isActive])) {
        if (Lt(self[shakeTime], kRumbleSteps)) {
            self[shakeTime] += 1;
            if (Ge(self[shakeWait], kShakeEvery)) {
                self[shakeWait] = 0;
                self[intensity1] = IRandomRange(-kShakeRange, kShakeRange);
                self[intensity2] = IRandomRange(-kShakeRange, kShakeRange);
            } else {
                self[shakeWait] += 1;
            }
            int rock = (Eq(self[rockWait], kFirstRock) || Eq(self[rockWait], kRockCycle)) ? 1 : 0;
            if (Ge(self[rockWait], kRockCycle)) {
                self[rockWait] = 0;
                rock += 1;
            } else {
                self[rockWait] += 1;
            }
            if (rock != 0 && IsTrue(global[g::option_Gameplay_Particles])) {
                Val layer = rock == 2 ? Val("Water_Front"_s) : Val("Scenery"_s);
                Val made = Call(fn::instance_create_layer,
                                IRandomRange(global[g::view_X], global[g::view_X2]),
                                global[g::view_Y] - kRockAbove + kRockLower * rock, layer, Obj(a::oEffect));
                const int picture = ToInt(IRandomRange(1, 3));
                Of(made)[sprite_index] = Spr(kRockSprites[picture - 1]);
                Of(made)[falls] = 1;
                Of(made)[speed_V] = 0;
                Of(made)[speed_H] = IRandomRange(-1, 1) * kRockDrift;
                Of(made)[sprite_Loop] = 1;
                Of(made)[depth] -= kRockDepth;
                if (rock == 1) Of(made)[image_blend] = Call(fn::make_colour_hsv, 0, 0, kBackRockValue);
            }
        } else if (Ne(self[gain], 0)) {
            self[gain] = Clamp(self[gain] - kGainFade, 0, kRumbleGain);
            Call(sound_Ambience, undefined, undefined, undefined, undefined, self[gain]);
            self[shakeWait] = 0;
        }
        if (Ne(self[gain], 0) && Eq(self[shakeWait], 0)) {
            Call(screenShake, self[intensity1] * self[gain], 1);
            Call(screenShake, self[intensity2] * self[gain], 2);
        }
    }
    if (Ne(self[music], 0)) {
        self[music] -= 1;
        if (Eq(self[music], 0)) {
            for (auto controller : With(Obj(a::oMusic))) {
                Call(music_setTrack, 1, 1, undefined, 1, undefined);
                self[music_Restart] = 1;
            }
        }
    }
}

KWL_EVENT(kwl_Object_oEvent_s28_MoveBucket_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[startX] = 0;
    self[startY] = 0;
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s28_MoveBucket_Alarm_0) {
    Call(fn::instance_activate_object, Placed(kKeptBucket));
    Val event = self[id];
    for (auto bucket : With(Placed(kKeptBucket))) {
        Of(event)[startX] = self[x];
        Of(event)[startY] = self[y];
    }
}

// The first touch, by any of the player family, keeps one bucket; later
// touches by controlled players draw the buckets in, one pixel per touch.
KWL_EVENT(kwl_Object_oEvent_s28_MoveBucket_Collision_pPlayer) {
    if (Not(self[isActive])) {
        Call(fn::instance_activate_object, Obj(a::oBucket));
        for (auto bucket : With(Placed(kExtraBucketA))) Call(fn::instance_destroy);
        for (auto bucket : With(Placed(kExtraBucketB))) Call(fn::instance_destroy);
        if (IsTrue(Call(fn::instance_exists, Placed(kKeptBucket)))) {
            for (auto bucket : With(Placed(kSpareBucket))) Call(fn::instance_destroy);
        } else {
            Val sx = self[startX], sy = self[startY];
            for (auto bucket : With(Placed(kSpareBucket))) {
                self[x] = sx;
                self[y] = sy;
            }
        }
        self[isActive] = 1;
        return;
    }
    if (!IsTrue(other[isPlayer])) return;
    for (auto bucket : With(Obj(a::oBucket))) self[x] += Sign(kBucketsMeet - self[x]);
}
