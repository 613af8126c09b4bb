// The second boss's encounter director. One invisible instance stands in the
// boss room; its box is both the trigger and the arena, whose lines it works
// out when it is created. A player's touch starts the scenes of its end
// step: the boss calls out and makes two jumps, the fight is set up and
// fought (oCutscene_Boss2_Fight.cpp), the defeated boss slides to a stop, a
// pause, the carrier slides in, the boss rides it out of the view, and the
// camera and cinematic mode are let go.
//
// Beside the scenes, on every unpaused end step, the travel scenery runs: the
// mountain shows and drifts once the boss has taken its last hit (the hits
// write travelProgress and the mountain's target into the director), and the
// aurora fades in once the mountain is fully shown. Nothing advances while
// the game is paused. Each scene change is made once for every instance that
// meets its condition.
#include "game/objects/bosses/oCutscene_Boss2.h"

#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;
using stage_events::Placed;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The mountain scenery, the aurora and the music controller.
constexpr int32_t kMountain = 123069;
constexpr int32_t kAurora = a::kAuroraBackground;
constexpr int32_t kMusic = a::oMusic;

// The arena's lines, from the director's box.
constexpr double kHoverStop = 60;
constexpr double kHoverSlow = 90;
constexpr double kSwoopStop = 5;
constexpr double kSwoopSlow = 20;
constexpr double kTurnInset = 40;
// The scenery: the hits' progress at the last hit, the fade rates, the
// aurora's shown maximum, and the drifts until the mountain has drifted 50.
constexpr double kLastHit = 3;
constexpr double kFadeRate = 0.001;
constexpr double kFadeRateShown = 0.004;
constexpr double kAuroraRate = 0.005;
constexpr double kAuroraMax = 0.5;
constexpr double kDriftEnd = 50;
constexpr double kMountainDrift = 0.01;
constexpr double kAuroraDrift = 0.001;

constexpr double kPriorityLow = 90;
constexpr double kPriority = 100;
constexpr double kLast = 9999;
// Scene 1: the call at 60, the jumps at 150.
constexpr double kCallAt = 60;
constexpr double kJumpsAt = 150;
// Scene 2: the jump (the double result of -6 x 0.7), the second jump, and
// the landing sound's frame, guard and speed limit; the scene ends from 60
// on, on a frame whose animation is held at its end.
constexpr double kJumpSpeed = -4.199999999999999;
constexpr double kSecondJumpSpeed = -2.8;
constexpr double kSecondJumpHold = 12;
constexpr double kLandFrame = 8;
constexpr double kLandFall = 0.5;
constexpr double kLandGuard = 60;
constexpr double kJumpsEndFrom = 60;
constexpr double kHeldMark = 9999;
// Scene 5: the slide's damping in the air and on the ground, and its stop.
constexpr double kAirDamp = 0.95;
constexpr double kGroundDamp = 0.04;
constexpr double kSlideStop = 0.05;
constexpr double kPauseFrames = 120;
// Scenes 7 and 8: the carrier's speed and sounds, the ride's start, and
// how far left of the view it leaves.
constexpr double kCarrierSpeed = 1.813;
constexpr double kCarrierSounds7[] = {60, 150, 240};
constexpr double kCarrierSounds8[] = {90, 180, 270};
constexpr double kOnCarrier = 3;
constexpr double kRideAt = 75;
constexpr double kLeftOfView = 90;
constexpr double kParked = -9999;
constexpr double kCollisionPauseDrop = 2;
// scene_Action of scene 8.
constexpr double kJump = 1;
constexpr double kInAir = 2;
constexpr double kRiding = 3;

bool AnyOf(const Val& time, const double (&values)[3]) {
    for (double v : values) {
        if (Eq(time, v)) return true;
    }
    return false;
}

}  // namespace

void Boss2Director::NextScene() {
    Of(me)[scene] += 1;
    Of(me)[scene_Time] = 0;
}

void Boss2Director::BossGravity() { CallMethod(Val(self[bossGravity])); }

void Boss2Director::Run() {
    me = self[id];
    if (IsTrue(global[g::pause_All])) return;
    Scenery();
    if (Eq(self[isActive], 0)) return;
    if (Eq(self[isActive], 1)) {
        Call(music_Stop);
        self[isActive] += 1;
        return;
    }
    Val now = self[scene];
    if (Eq(now, 1)) {
        Wait();
    } else if (Eq(now, 2)) {
        Jumps();
    } else if (Eq(now, 3)) {
        SetUpFight();
    } else if (Eq(now, 4)) {
        Fight();
    } else if (Eq(now, 5)) {
        SlideToStop();
    } else if (Eq(now, 6)) {
        Pause();
    } else if (Eq(now, 7)) {
        CarrierIn();
    } else if (Eq(now, 8)) {
        RideAway();
    } else if (Eq(now, 9)) {
        End();
    }
}

// The mountain stays hidden until the last hit, then shows at the level its
// fade has reached and drifts; the aurora fades in once the mountain is
// fully shown, and creeps from the start until the mountain's drift is done.
void Boss2Director::Scenery() {
    if (Not(Call(fn::instance_exists, Placed(kMountain)))) return;
    double last = Eq(self[travelProgress], kLastHit) ? 1 : 0;
    double shown = 0;
    if (Lt(self[currentAlpha_Mountain], self[targetAlpha_Mountain])) {
        self[currentAlpha_Mountain] += kFadeRate + kFadeRateShown * last;
    }
    for (auto mountain : With(Placed(kMountain))) {
        self[image_alpha] = Clamp(other[currentAlpha_Mountain] * last, 0, 1);
        shown = Ge(self[image_alpha], 1) ? 1 : 0;
        if (Gt(self[image_alpha], 0) && Lt(other[travelDistance], kDriftEnd)) {
            self[startX] -= kMountainDrift;
            other[travelDistance] += kMountainDrift;
        }
    }
    self[currentAlpha_Aurora] += kAuroraRate * shown;
    for (auto aurora : With(Obj(kAurora))) {
        self[image_alpha] = Clamp(other[currentAlpha_Aurora] * shown, 0, kAuroraMax);
        if (Lt(other[travelDistance], kDriftEnd)) self[startX] -= kAuroraDrift;
    }
}

// Scene 1: the boss calls at 60 and keeps falling; the jumps start at 150.
void Boss2Director::Wait() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kCallAt)) {
        for (auto boss : With(Obj(a::oCaptPipt))) Call(sfx_Play, Snd(a::kSoundCaptCall), kPriorityLow, 0);
    } else if (Ge(self[scene_Time], kJumpsAt)) {
        NextScene();
    }
    for (auto boss : With(Obj(a::oCaptPipt))) BossGravity();
}

// Scene 2: a jump whose animation holds on its last frame, then a second,
// smaller jump; the scene ends from 60 on, on a frame whose animation is
// held at its end.
void Boss2Director::Jumps() {
    self[scene_Time] += 1;
    lastFrame = undefined;
    for (auto boss : With(Obj(a::oCaptPipt))) {
        if (Eq(other[scene_Time], 1)) {
            self[speed_V] = kJumpSpeed;
            self[sprite_index] = Spr(a::kSpriteCaptJump);
            Call(sfx_Play, Snd(a::kSoundCaptJump), kPriorityLow, 0);
        }
        lastFrame = self[image_number] - 1;
        if (Ge(self[image_index], lastFrame)) {
            self[image_index] = lastFrame;
            lastFrame = kHeldMark;
            if (Ne(self[sprite_index], Spr(a::kSpriteCaptSecondJump))) {
                self[sprite_index] = Spr(a::kSpriteCaptSecondJump);
                self[speed_V] = kSecondJumpSpeed;
                self[pause_Action] = kSecondJumpHold;
                Call(sfx_Play, Snd(a::kSoundCaptJump), kPriorityLow, 0);
            }
        } else if (Ge(self[image_index], kLandFrame) && Le(self[speed_V], kLandFall) && Eq(self[pause_Action2], 0)) {
            Call(sfx_Play, Snd(a::kSoundCaptLand), kPriorityLow, 0);
            self[pause_Action2] = kLandGuard;
        }
        BossGravity();
    }
    if (Ge(self[scene_Time], kJumpsEndFrom) && Eq(lastFrame, kHeldMark)) NextScene();
}

// Scene 3, one frame: the music controller is told, cinematic mode goes off
// and the players stop walking.
void Boss2Director::SetUpFight() {
    for (auto music : With(Obj(kMusic))) self[alarm][2] = 1;
    Call(cutscene, 1, 0);
    for (auto player : With(Obj(a::pPlayer))) {
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    self[scene] += 1;
}

// Scene 5: the defeated boss's slide is damped until it stops.
void Boss2Director::SlideToStop() {
    for (auto player : With(Obj(a::pPlayer))) {
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    for (auto boss : With(Obj(a::oCaptPipt))) {
        double falling = Ge(self[speed_V], 0) ? 1 : 0;
        Val groundDamp = self[onGround] * (kGroundDamp * falling);
        self[speed_H] *= Val(kAirDamp) - groundDamp;
        if (Lt(Abs(self[speed_H]), kSlideStop)) {
            Of(me)[scene] += 1;
            Of(me)[scene_Time] = kPauseFrames;
            self[speed_H] = 0;
        }
        if (IsTrue(self[onGround])) self[sprite_index] = Spr(a::kSpriteCaptDown);
        if (Ge(self[image_index], self[image_number] - 1)) self[image_index] = self[image_number] - 1;
    }
}

// Scene 6: 120 frames of pause.
void Boss2Director::Pause() {
    self[scene_Time] -= Sign(self[scene_Time]);
    if (Eq(self[scene_Time], 0)) NextScene();
}

// Scene 7: the carrier slides in to the boss.
void Boss2Director::CarrierIn() {
    self[scene_Time] += 1;
    soundCue = AnyOf(self[scene_Time], kCarrierSounds7);
    for (auto boss : With(Obj(a::oCaptPipt))) {
        for (auto carrier : With(Obj(a::kBossCarrier))) {
            self[isActive] = 1;
            if (IsTrue(soundCue)) Call(sfx_Play, Snd(a::kSoundCarrierRoll), kPriority, 0);
            self[x] -= kCarrierSpeed;
            if (Gt(self[x], other[x])) continue;
            self[x] = other[x];
            NextScene();
        }
    }
    for (auto boss : With(Obj(a::oCaptPipt))) {
        self[mask_index] = Spr(a::kSpriteCaptDown);
        Call(squish_Return);
        self[collisionPause] = Clamp(self[collisionPause] - kCollisionPauseDrop, 0, kLast);
    }
}

// Scene 8: the boss jumps onto the carrier, which rides off to the left
// once 75 frames have passed; past the view the ride ends.
void Boss2Director::RideAway() {
    self[scene_Time] += 1;
    firstFrame = Eq(self[scene_Time], 1);
    soundCue = AnyOf(self[scene_Time], kCarrierSounds8);
    if (IsTrue(firstFrame)) self[scene_Action] = kJump;
    for (auto boss : With(Obj(a::oCaptPipt))) {
        for (auto carrier : With(Obj(a::kBossCarrier))) {
            if (IsTrue(firstFrame)) {
                Call(sfx_Play, Snd(a::kSoundCarrierStart), kPriority, 0);
                self[sprite_index] = Spr(a::kSpriteCarrierRide);
                self[image_index] = 0;
            }
            if (IsTrue(soundCue)) Call(sfx_Play, Snd(a::kSoundCarrierRoll), kPriority, 0);
        }
        Val action = Of(me)[scene_Action];
        if (Eq(action, kJump)) {
            self[speed_V] = kJumpSpeed;
            Of(me)[scene_Action] = kInAir;
        } else if (Eq(action, kInAir)) {
            if (Ge(self[speed_V], 0)) {
                for (auto carrier : With(Obj(a::kBossCarrier))) {
                    if (Lt(other[y], self[bbox_top] + kOnCarrier)) continue;
                    other[speed_V] = 0;
                    other[y] = self[bbox_top] + kOnCarrier;
                    if (Eq(Of(me)[scene_Action], kInAir)) {
                        Of(me)[scene_Action] = kRiding;
                        self[image_index] = 0;
                    }
                }
            }
            self[y] += self[speed_V];
            self[speed_V] += global[g::gravity];
        } else if (Eq(action, kRiding)) {
            Val time = Of(me)[scene_Time];
            if (Eq(time, kRideAt)) {
                for (auto carrier : With(Obj(a::kBossCarrier))) {
                    self[sprite_index] = Spr(a::kSpriteCarrierLeave);
                    self[image_index] = 0;
                }
            }
            if (Le(time, kRideAt)) continue;
            for (auto carrier : With(Obj(a::kBossCarrier))) {
                self[x] -= kCarrierSpeed;
                other[x] = self[x];
                other[y] = self[bbox_top] + kOnCarrier;
                if (Ge(self[x], global[g::view_X] - kLeftOfView)) continue;
                NextScene();
                Call(fn::instance_destroy, Obj(a::kBossCarrier));
                other[x] = kParked;
            }
        }
    }
}

// Scene 9, one frame: the camera and cinematic mode are let go and the music
// controller is told; the director then only runs the scenery.
void Boss2Director::End() {
    self[scene] += 1;
    Call(camera_Unlock);
    Call(cutscene, 1, 0);
    for (auto music : With(Obj(kMusic))) self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oCutscene_Boss2_Create_0) {
    self[isActive] = 0;
    self[visible] = 0;
    self[scene] = 1;
    self[scene_Time] = 0;
    self[scene_Action] = 0;
    self[hStop] = self[bbox_top] + kHoverStop;
    self[hSlow] = self[bbox_top] + kHoverSlow;
    self[sStop] = self[bbox_bottom] - kSwoopStop;
    self[sSlow] = self[bbox_bottom] - kSwoopSlow;
    self[hLeft] = self[bbox_left] + kTurnInset;
    self[hRight] = self[bbox_right] - kTurnInset;
    self[midpoint] = self[bbox_left] + (self[bbox_right] - self[bbox_left]) * 0.5;
    self[travelProgress] = 0;
    self[travelDistance] = 0;
    self[targetAlpha_Mountain] = -0.25;
    self[currentAlpha_Mountain] = -0.25;
    self[currentAlpha_Aurora] = -0.1;
    self[mouseSpawner] = 0;
    self[cameraStop] = 0;
}

KWL_EVENT(kwl_Object_oCutscene_Boss2_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = 1;
}

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss2_Step_2, Boss2Director);
