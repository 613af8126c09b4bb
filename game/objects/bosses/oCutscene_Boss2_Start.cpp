// The opening of the second boss encounter. The director stands invisible in
// the room where the encounter begins; a player's touch starts seven scenes
// from its end step: the guide poses, leaps and hops up; it hovers while the
// weather turns and one lightning strike is forced; the ship drops in,
// crashes at the landing marker and throws the players up; the guide falls
// out of the room while falling pieces are caught by the ship; five switches
// come on one after another; the ship lifts off and, once it has left
// through the top of the room, a screen transition warps to the fight room.
//
// The players keep their control throughout. The director never pauses: its
// counters advance on every end step. Each scene change is made once for
// every instance that meets its condition.
#include <iterator>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/bosses/BossGuide.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;
using stage_events::Placed;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// The room's placed instances: the landing marker, the two weather zones and
// the five switches in the order they come on.
constexpr int32_t kLandingMarker = 152612;
constexpr int32_t kFirstWeather = 152620;
constexpr int32_t kSecondWeather = 152621;
constexpr int32_t kSwitches[] = {152580, 152583, 152584, 152582, 152581};
constexpr double kSwitchAt[] = {60, 90, 150, 180, 210};

// The ship, its pieces, the sound anchors and the room warped to.
constexpr int32_t kShip = a::kStoryShip;
constexpr int32_t kNearAnchor = a::kDamagingShooterA;
constexpr int32_t kSoundAnchor = a::oStage;
constexpr int32_t kFightRoom = a::s18;

constexpr double kPriority = 100;
constexpr double kLast = 9999;
// The runner's event kind and number of an end step.
constexpr double kStepEvent = 3;
constexpr double kEndStep = 2;

// Scene 0: poses at 60, 120 and 240, the leap at 300; the pose from 120 to
// 209 loops without its last two frames.
constexpr double kPose1At = 60;
constexpr double kPose2At = 120;
constexpr double kPose3At = 240;
constexpr double kLeapAt = 300;
constexpr double kLoopFrom = 120;
constexpr double kLoopTo = 210;
constexpr double kLeapSpeedH = 1.16;
constexpr double kLeapSpeedV = -2.8;
constexpr double kLeapGain = 0.6;
constexpr double kLandGain = 0.3;
// Scene 1: the hop at 90 (with no stop of its drift at zero), scene 2 at 180.
constexpr double kHopAt = 90;
constexpr double kHopEnd = 180;
constexpr double kHopSpeedV = -3.08;
constexpr double kHopDrag = 0.1;
constexpr double kHopGain = 0.6;
constexpr double kHopPitch = 1.3;
// Scene 2: the hover from 120 to 269 (its animation speeding up until 209),
// the loop from 360 to 449, the steps of the scene, and the drift from 540.
constexpr double kHoverFrom = 120;
constexpr double kHoverTo = 270;
constexpr double kSpeedUpTo = 210;
constexpr double kSpeedUp = 0.02;
constexpr double kWaitFrom = 360;
constexpr double kWaitTo = 450;
constexpr double kCrouchAt = 1;
constexpr double kStandAt = 60;
constexpr double kSummonAt = 120;
constexpr double kStrikeAt = 210;
constexpr double kWaitAt = 360;
constexpr double kHopAgainAt = 450;
constexpr double kSecondWeatherAt = 510;
constexpr double kDriftFrom = 540;
constexpr double kShipAt = 570;
constexpr double kCrouchPitch = 0.7;
constexpr double kNearGain = 0.5;
constexpr double kFallGain = 0.7;
constexpr double kFallPitch = 0.5;
constexpr double kDriftH = 0.025;
constexpr double kDriftHMin = -0.5;
constexpr double kDriftV = 0.01;
constexpr double kDriftVMax = 0.175;
// Scene 3: the ship's drop, its crash 10 below the marker, and the throw.
constexpr double kShipDrop = 3.2;
constexpr double kLandBelow = 10;
constexpr double kShakeH = 6;
constexpr double kShakeV = 14;
constexpr double kThrownTo = -40;
constexpr double kCrashGain = 0.5;
constexpr double kCrashPitch = 0.5;
constexpr double kOutSpeedH = 1.45;
constexpr double kOutSpeedV = -4.8999999999999995;  // the double result of -7 x 0.7
constexpr double kOutGain = 0.6;
constexpr double kOutFallCap = 2.65;
constexpr double kBelowRoom = 20;
// Scene 4: the pieces fall from 30 on.
constexpr double kPiecesFrom = 30;
constexpr double kPieceFall = 4;
constexpr double kPieceGain = 0.5;
constexpr double kCatchPitch = 1.25;
// Scene 5: the lift-off at 270.
constexpr double kLiftOffAt = 270;
constexpr double kLiftOffFlash = 5;
constexpr double kLiftOffRaise = 20;
constexpr double kChargeGain = 0.8;
// Scene 6: the ship's drift from 30, its climb from 60, the warp once its
// top is past -50.
constexpr double kDriftOffFrom = 30;
constexpr double kClimbFrom = 60;
constexpr double kDriftOff = 0.01;
constexpr double kDriftOffMax = 0.5;
constexpr double kClimb = 0.01;
constexpr double kClimbMax = -2;
constexpr double kHoverFast = -1;
constexpr double kGoneAbove = -50;
constexpr double kClimbGain = 0.6;
constexpr double kClimbPitch = 0.8;
constexpr double kWarpStarted = 9999;
constexpr double kDirIn = 2;
constexpr double kDirOut = 1;
constexpr double kMoveIn = -1;
constexpr double kMoveOut = 1;

struct Boss2Opening : kwl::Frame {
    Val me;  // the director, reached from inside blocks for other instances
    void Run();
    void NextScene();
    void Drift();
    void PoseAndLeap();
    void HopUp();
    void HoverWeatherLightning();
    void GuideStep(const Val& time);
    void ForcedStrike();
    void ShipDrops();
    void GuideLeavesPiecesFall();
    void Switches();
    void LiftOff();
};

void Boss2Opening::NextScene() {
    Of(me)[scene] += 1;
    Of(me)[scene_Time] = 0;
}

void Boss2Opening::Run() {
    me = self[id];
    if (Ne(self[isActive], 1)) return;
    Val now = self[scene];
    if (Eq(now, 0)) {
        PoseAndLeap();
    } else if (Eq(now, 1)) {
        HopUp();
    } else if (Eq(now, 2)) {
        HoverWeatherLightning();
    } else if (Eq(now, 3)) {
        ShipDrops();
    } else if (Eq(now, 4)) {
        GuideLeavesPiecesFall();
    } else if (Eq(now, 5)) {
        Switches();
    } else if (Eq(now, 6)) {
        LiftOff();
    }
}

// Scene 0: three poses, then the leap onto the resting height.
void Boss2Opening::PoseAndLeap() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    if (Ge(time, kLoopFrom) && Lt(time, kLoopTo)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            if (Gt(self[image_index], self[image_number] - 3)) self[image_index] = 2;
        }
    }
    if (Eq(time, kPose1At) || Eq(time, kPose2At) || Eq(time, kPose3At)) {
        int32_t pose = Eq(time, kPose1At)   ? a::kSpriteGuidePose1
                       : Eq(time, kPose2At) ? a::kSpriteGuidePose2
                                            : a::kSpriteGuidePose3;
        for (auto guide : With(Obj(a::kBossCharacter))) {
            self[sprite_index] = Spr(pose);
            self[image_index] = 0;
        }
    } else if (Eq(time, kLeapAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            Call(music_Stop);
            Call(set_Direction, -1, -1);
            self[sprite_index] = Spr(a::kSpriteGuideLeap);
            self[image_index] = 0;
            self[speed_H] = kLeapSpeedH;
            self[speed_V] = kLeapSpeedV;
            Call(sfx_Play, Snd(a::kSoundGuideLeap), kPriority, 0, kLeapGain);
        }
    } else if (Gt(time, kLeapAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            if (boss_guide::FallOntoRest(*this, kLandGain)) NextScene();
        }
    }
}

// Scene 1: a hop at 90 that rises, slows and hangs; its sideways drag has no
// stop at zero, so the guide ends up creeping left.
void Boss2Opening::HopUp() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    if (Eq(time, kHopEnd)) {
        NextScene();
    } else if (Eq(time, kHopAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            self[sprite_index] = Spr(a::kSpriteGuideHop);
            self[speed_H] = 1;
            self[speed_V] = kHopSpeedV;
            Call(sfx_Play, Snd(a::kSoundGuideHover), kPriority, 0, kHopGain, undefined, undefined, undefined, undefined,
                 kHopPitch);
        }
    } else if (Gt(time, kHopAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            self[speed_H] -= Sign(self[speed_H]) * kHopDrag;
            self[speed_V] = Clamp(self[speed_V] + global[g::gravity], -kLast, 0);
        }
    }
    for (auto guide : With(Obj(a::kBossCharacter))) {
        self[x] += self[speed_H];
        self[y] += self[speed_V];
    }
}

// The guide's slow drift down and to the left, in scenes 2 and 3.
void Boss2Opening::Drift() {
    self[speed_H] = Clamp(self[speed_H] - kDriftH, kDriftHMin, 0);
    self[speed_V] = Clamp(self[speed_V] + kDriftV, 0, kDriftVMax);
    self[x] += self[speed_H];
    self[y] += self[speed_V];
}

// The forced lightning strike: the lighting's end step runs at once with
// lightning on and its countdown run out; lightning is off afterwards.
void Boss2Opening::ForcedStrike() {
    for (auto lighting : With(Obj(a::oDayNight))) {
        global[g::weather_Lightning] = 1;
        self[countdown] = 0;
        EventPerform(kStepEvent, kEndStep);
        global[g::weather_Lightning] = 0;
    }
}

// One of scene 2's steps, run for each guide.
void Boss2Opening::GuideStep(const Val& time) {
    if (Eq(time, kCrouchAt)) {
        Call(squish_Set, 1.3, 0.8);
        self[sprite_index] = Spr(a::kSpriteGuideCrouch);
        self[image_index] = 0;
        Call(sfx_Play, Snd(a::kSoundGuideLeap), kPriority, 0, undefined, undefined, undefined, undefined, undefined,
             kCrouchPitch);
        self[canFly] = 1;
    } else if (Eq(time, kStandAt)) {
        Call(squish_Set, 0.9, 1.2);
        self[sprite_index] = Spr(a::kSpriteGuideHop);
        self[image_index] = 0;
    } else if (Eq(time, kSummonAt)) {
        self[sprite_index] = Spr(a::kSpriteGuideSummon);
        self[image_index] = 0;
        Call(sfx_Play, Snd(a::kSoundGuideHover), kPriority, 0);
        for (auto zone : With(Placed(kFirstWeather))) CallMethod(Val(self[weather_Activate]), 1);
    } else if (Eq(time, kStrikeAt)) {
        self[sprite_index] = Spr(a::kSpriteGuideStrike);
        self[image_speed] = Call(imageSpeed_Scale);
        self[image_index] = 0;
        Call(squish_Set, 1.1, 1.3);
        Call(sfx_Play, Snd(a::kSoundGuideStrike), kPriority, 0);
        Call(sfx_Play, Snd(a::kSoundGuideThunder), kPriority, 0);
        ForcedStrike();
        for (auto ship : With(Obj(kShip))) {
            Call(effect_Crate_Explode, -1, 1, undefined, "Water_Front"_s);
            Call(effect_Crate_Explode, 1, -1, undefined, "Water_Front"_s);
            Call(effect_Crate_Explode, 0, 0, undefined, "Water_Front"_s);
        }
    } else if (Eq(time, kWaitAt)) {
        self[sprite_index] = Spr(a::kSpriteGuideWait);
        self[image_index] = 0;
    } else if (Eq(time, kHopAgainAt)) {
        self[sprite_index] = Spr(a::kSpriteGuideHop);
        self[image_index] = 0;
    }
}

// Scene 2: the guide crouches, stands and hovers while the first weather
// comes, strikes with a forced lightning flash, waits, and the second
// weather comes before the ship.
void Boss2Opening::HoverWeatherLightning() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    if (Ge(time, kHoverFrom) && Lt(time, kHoverTo)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            Call(hover_Update, 0);
            if (Lt(time, kSpeedUpTo)) self[image_speed] += kSpeedUp;
        }
    }
    if (Ge(time, kWaitFrom) && Lt(time, kWaitTo)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            if (Gt(self[image_index], self[image_number] - 2)) self[image_index] = 1;
        }
    }
    if (Eq(time, kSecondWeatherAt)) {
        for (auto zone : With(Placed(kSecondWeather))) CallMethod(Val(self[weather_Activate]), 1);
        for (auto anchor : With(Obj(kNearAnchor))) {
            Call(sfx_Play, Snd(a::kSoundGuideHover), kPriority, 0, kNearGain, undefined, undefined, undefined,
                 undefined, 1);
        }
    } else if (Eq(time, kShipAt)) {
        NextScene();
        for (auto anchor : With(Obj(kSoundAnchor))) {
            Call(sfx_Play, Snd(a::kSoundGuideSecondLeap), kPriority, 0, kFallGain, undefined, undefined, undefined,
                 undefined, kFallPitch);
        }
    } else {
        for (auto guide : With(Obj(a::kBossCharacter))) GuideStep(time);
    }
    if (Lt(self[scene_Time], kDriftFrom)) return;
    for (auto guide : With(Obj(a::kBossCharacter))) {
        Drift();
        self[depth] = global[g::layer_Water_Front];
    }
}

// Scene 3: the ship drops and crashes at the marker, throwing every player
// (and each one's partner) up out of the room; the guide is knocked out.
void Boss2Opening::ShipDrops() {
    for (auto guide : With(Obj(a::kBossCharacter))) Drift();
    for (auto ship : With(Obj(kShip))) {
        self[y] += kShipDrop;
        for (auto marker : With(Placed(kLandingMarker))) {
            Val landing = self[y] + kLandBelow;
            Val shipY = other[y];
            if (Le(shipY, landing)) continue;
            Call(screenshake_Impact, kShakeH, kShakeV);
            other[y] = landing;
            other[sprite_index] = Spr(a::kSpriteShipLanded);
            NextScene();
            for (auto player : With(Obj(a::pPlayer))) {
                if (Not(self[isPlayer])) continue;
                self[y] = kThrownTo;
                Val partner = self[otherPlayer];
                for (auto each : With(partner)) self[y] = kThrownTo;
                Call(sound_Damage);
                Call(sfx_Play, Snd(a::kSoundCrashThud), kPriority, 0);
                Call(sfx_Play, Snd(a::kSoundCrashShout), kPriority, 0);
                Call(sfx_Play, Snd(a::kSoundCrashBreak), kPriority, 0, kCrashGain, undefined, undefined, undefined,
                     undefined, kCrashPitch);
            }
            for (auto guide : With(Obj(a::kBossCharacter))) {
                self[sprite_index] = Spr(a::kSpriteGuideSecondLeap);
                self[speed_H] = kOutSpeedH;
                self[speed_V] = kOutSpeedV;
                Call(sfx_Play, Snd(a::kSoundGuideCarried), kPriority, 0, kOutGain);
            }
        }
    }
}

// Scene 4: the guide falls out of the room; from 30 on the pieces fall and
// are caught by the ship; catching the last piece goes on to scene 5.
void Boss2Opening::GuideLeavesPiecesFall() {
    for (auto guide : With(Obj(a::kBossCharacter))) {
        if (Ge(self[y], self[room_height] + kBelowRoom)) continue;
        boss_guide::FallAndMove(*this, kOutFallCap);
    }
    self[scene_Time] += 1;
    if (Lt(self[scene_Time], kPiecesFrom)) return;
    for (auto piece : With(Obj(a::kFallingPiece))) {
        self[y] += kPieceFall;
        Val pieceSprite = self[sprite_index];
        for (auto ship : With(Obj(kShip))) {
            if (Le(other[bbox_top], self[bbox_bottom])) continue;
            Call(squish_Set, 1.2, 0.8);
            for (auto caught : With(other)) {
                Call(effect_Crate_Explode);
                Call(fn::instance_destroy);
            }
            for (auto anchor : With(Obj(kSoundAnchor))) {
                if (Eq(pieceSprite, Spr(a::kSpriteLastPiece))) {
                    Call(sfx_Play, Snd(a::kSoundPieceLast), kPriority, 0, kPieceGain, undefined, undefined, 1, 1);
                    NextScene();
                } else {
                    Call(sfx_Play, Snd(a::kSoundPieceCatch), kPriority, 0, kPieceGain, undefined, undefined, 1,
                         undefined, kCatchPitch);
                    Call(sfx_Play, Snd(a::kSoundPieceRattle), kPriority, 0, 1, undefined, undefined, 1, 1);
                }
            }
        }
    }
}

// Scene 5: the switches come on one after another, each switching the one
// before off; at 270 the last goes off and the ship readies its lift-off.
void Boss2Opening::Switches() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
        if (Ne(time, kSwitchAt[i])) continue;
        if (i > 0) {
            for (auto before : With(Placed(kSwitches[i - 1]))) self[isActive] = 0;
        }
        for (auto now : With(Placed(kSwitches[i]))) self[isActive] = 1;
    }
    if (Ne(time, kLiftOffAt)) return;
    for (auto last : With(Placed(kSwitches[std::size(kSwitches) - 1]))) self[isActive] = 0;
    for (auto ship : With(Obj(kShip))) {
        self[sprite_index] = Spr(a::kSpriteShipLiftOff);
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[drawFlash] = kLiftOffFlash;
        Call(squish_Set, 0.8, 1.2);
        self[y] -= kLiftOffRaise;
        for (auto anchor : With(Obj(kSoundAnchor))) Call(sfx_Play, Snd(a::kSoundShipCharge), kPriority, 0, kChargeGain);
    }
    NextScene();
}

// Scene 6: the ship drifts, climbs and hovers away; once it is out of the
// top of the room the warp to the fight room starts, once.
void Boss2Opening::LiftOff() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    for (auto ship : With(Obj(kShip))) {
        if (Ge(time, kDriftOffFrom)) self[speed_H] = Clamp(self[speed_H] + kDriftOff, 0, kDriftOffMax);
        if (Eq(time, kClimbFrom)) {
            Call(sfx_Play, Snd(a::kSoundGuideHover), kPriority, 0, kClimbGain, undefined, undefined, undefined,
                 undefined, kClimbPitch);
        }
        if (Lt(time, kClimbFrom)) continue;
        self[speed_V] = Clamp(self[speed_V] - kClimb, kClimbMax, 0);
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        if (Lt(self[speed_V], kHoverFast)) Call(hover_Update, 0);
        if (Lt(self[bbox_top], kGoneAbove) && Lt(Of(me)[scene_Time], kWarpStarted)) {
            Val transition_ = Call(screenTransition, undefined, undefined, undefined, Spr(a::kSpriteWarpSlide),
                                   Spr(a::kSpriteWarpSlide), undefined, undefined, kDirIn, kDirOut, kMoveIn, kMoveOut);
            Of(transition_)[warp] = Rm(kFightRoom);
            Of(me)[scene_Time] = kWarpStarted;
        }
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_Boss2_Start_Create_0) {
    self[isActive] = 0;
    self[visible] = 0;
    self[scene] = 0;
    self[scene_Time] = 0;
}

KWL_EVENT(kwl_Object_oCutscene_Boss2_Start_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = 1;
}

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss2_Start_Step_2, Boss2Opening);
