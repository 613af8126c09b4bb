// The opening of the first boss encounter. The director stands invisible in
// the boss room; until a player touches it it only asks whether the opening
// is to be skipped, and then removes the opening's props and finishes. Once
// touched it plays six scenes from its end step: the players react, the
// guide leaps in and out of the room, rises beside the boss, hovers and
// raises a twister that turns back, carries the guide off and blows the
// boss's hat away; then the room's weather is switched on and the director
// ends. A skip recorded while it runs freezes the scenes and, once a player
// is near the boss, cuts to the pose the fight begins in.
//
// The director never pauses: its counters advance on every end step. Each
// scene change is made once for every instance that meets its condition.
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

// The room's placed instances: the marker moved in scene 2, the two props a
// skip removes, the weather zone and the spot it takes its position from.
constexpr int32_t kMarker = 104070;
constexpr int32_t kPropA = 104090;
constexpr int32_t kPropB = 104091;
constexpr int32_t kWeatherSpot = 104093;
constexpr int32_t kWeatherZone = 104094;

// The pieces the boss brings into its fight, and the sound anchor.
constexpr int32_t kBossPieces = a::kPoundAsJump2;
constexpr int32_t kSoundAnchor = a::oStage;

// isActive: waiting for a touch, running, finished.
constexpr double kWaiting = 0;
constexpr double kRunning = 1;
constexpr double kFinished = -1;
// The boss's cinematic stages: the hat blown off, and the fight pose a skip
// cuts to.
constexpr double kHatBlown = 11;
constexpr double kFightPose = 15;
// A skip cuts to the fight once a player is this near the boss horizontally.
constexpr double kSkipRange = 280;
constexpr double kFar = 9999;
// The hat height that puts it above the room.
constexpr double kHatGone = -10;
constexpr double kHatRise = 1.4;
// The player state of intro and boss cutscenes, and the reacting pose.
constexpr double kCutsceneState = 6;
constexpr double kReactPose = 4;
constexpr double kPriority = 100;
constexpr double kGuideGain = 0.6;
constexpr double kCaughtPitch = 1.1;
constexpr double kHatPitch = 0.6;

// Scene 0: the reaction, then the leap in.
constexpr double kReactAt = 30;
constexpr double kLeapAt = 51;
constexpr double kLeapSpeedH = 1.16;
constexpr double kLeapSpeedV = -2.8;
// Scene 1: the second leap, out through the bottom of the room.
constexpr double kSecondLeapAt = 90;
constexpr double kSecondLeapSpeedV = -3.5;
constexpr double kSecondFallCap = 2.65;
constexpr double kBelowRoom = 20;
// Scene 2 moves the marker at 30 and keeps the count for scene 3, whose
// guide is put beside the boss 300 frames later and then rises until it is
// this far above the bottom of the room.
constexpr double kMarkerAt = 30;
constexpr double kBesideBossAt = 330;
constexpr double kBesideBoss = 40;
constexpr double kRiseStop = 40;
// Scene 4: hovering from 90, the twister raised at 150, which turns back by
// this much each frame; the guide reacts once it has turned this far.
constexpr double kHoverAt = 90;
constexpr double kTwisterAt = 150;
constexpr double kTwisterDir = 1.5;
constexpr double kTwisterTurn = 0.0135;
constexpr double kTwisterBack = -0.3;
constexpr double kHatReach = 20;
// Scene 5 ends the director at 90.
constexpr double kEndAt = 90;
constexpr double kLast = 9999;
constexpr double kNoInstance = -4;

struct Boss1Opening : kwl::Frame {
    Val me;  // the director, reached from inside blocks for other instances
    void Run();
    void Waiting();
    void SkipToFight();
    void NextScene();
    void ReactAndLeapIn();
    void LeapOut();
    void MoveMarker();
    void RiseBesideBoss();
    void Twister();
    void WeatherAndEnd();
};

// The director goes on to its next scene.
void Boss1Opening::NextScene() {
    Of(me)[scene] += 1;
    Of(me)[scene_Time] = 0;
}

void Boss1Opening::Run() {
    me = self[id];
    if (Eq(self[isActive], kWaiting)) {
        Waiting();
        return;
    }
    if (Ne(self[isActive], kRunning)) return;
    if (IsTrue(global[g::cutscene_Skipped])) {
        SkipToFight();
        return;
    }
    if (Eq(self[hatSFX], 0)) {
        for (auto boss : With(Obj(a::oDevidoza))) {
            if (IsTrue(self[hatY])) self[hatY] = self[y];
        }
    }
    Val now = self[scene];
    if (Eq(now, 0)) {
        ReactAndLeapIn();
    } else if (Eq(now, 1)) {
        LeapOut();
    } else if (Eq(now, 2)) {
        MoveMarker();
    } else if (Eq(now, 3)) {
        RiseBesideBoss();
    } else if (Eq(now, 4)) {
        Twister();
    } else if (Eq(now, 5)) {
        WeatherAndEnd();
    }
}

// Before the touch: a skipped opening removes its props and the guide, and
// lifts the boss's hat out of the room.
void Boss1Opening::Waiting() {
    if (Not(Call(cutscene_SkipCheck))) return;
    Call(fn::instance_destroy, Placed(kPropA));
    Call(fn::instance_destroy, Placed(kPropB));
    Call(fn::instance_destroy, Obj(a::kBossCharacter));
    Call(fn::instance_destroy, Placed(kWeatherSpot));
    Call(fn::instance_destroy, Placed(kWeatherZone));
    for (auto boss : With(Obj(a::oDevidoza))) self[hatY] = kHatGone;
    self[isActive] = kFinished;
}

// A skip during the opening: once any player character is near the boss
// (horizontally), the boss takes its fight pose and the director goes back
// to waiting, whose skip check then finishes it.
void Boss1Opening::SkipToFight() {
    for (auto boss : With(Obj(a::oDevidoza))) {
        if (Ge(self[isCutscene_Cinematic], kFightPose)) continue;
        Val nearest = kFar;
        for (auto player : With(Obj(a::pPlayer))) {
            Val d = Call(fn::point_distance, other[x], other[y], self[x], other[y]);
            if (Lt(d, nearest)) nearest = d;
        }
        if (Ge(nearest, kSkipRange)) continue;
        for (auto piece : With(Obj(kBossPieces))) {
            Call(spawn_in, 0);
            self[poseChange] = 0;
            self[image_index] = 0;
            self[sprite_index] = Spr(a::kSpriteTentacleRest);
        }
        self[hatY] = kHatGone;
        self[isCutscene_Cinematic] = kFightPose;
        self[sprite_index] = Spr(a::kSpriteOctopusFightPose);
        self[image_index] = self[image_number] - 1;
        self[pause_Action] = 1;
        Call(music_Stop);
        Of(me)[isActive] = kWaiting;
    }
}

// Scene 0: the players gasp and are held in the cutscene state; the guide
// leaps in and lands on its resting height.
void Boss1Opening::ReactAndLeapIn() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kReactAt)) {
        for (auto player : With(Obj(a::pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Val gasp = IsTrue(self[isDuck]) ? Snd(a::kSoundDuckGasp) : Snd(a::kSoundPlayerGasp);
            Call(sfx_Play, gasp, kPriority, 0);
            Call(set_State, kCutsceneState);
            self[object_Sprite] = kReactPose;
            self[image_index] = 0;
        }
    } else if (Eq(self[scene_Time], kLeapAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            Call(music_Stop);
            Call(set_Direction, -1, -1);
            self[sprite_index] = Spr(a::kSpriteGuideLeap);
            self[image_index] = 0;
            self[speed_H] = kLeapSpeedH;
            self[speed_V] = kLeapSpeedV;
            Call(sfx_Play, Snd(a::kSoundGuideLeap), kPriority, 0, kGuideGain);
        }
    }
    if (Lt(self[scene_Time], kLeapAt)) return;
    for (auto guide : With(Obj(a::kBossCharacter))) {
        if (boss_guide::FallOntoRest(*this, kGuideGain)) NextScene();
    }
}

// Scene 1: at 90 the guide leaps again and falls out through the bottom of
// the room (until then its speeds are still those of the landing).
void Boss1Opening::LeapOut() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kSecondLeapAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            self[sprite_index] = Spr(a::kSpriteGuideSecondLeap);
            self[speed_H] = kLeapSpeedH;
            self[speed_V] = kSecondLeapSpeedV;
            Call(sfx_Play, Snd(a::kSoundGuideSecondLeap), kPriority, 0, kGuideGain);
        }
    } else if (Gt(self[scene_Time], kSecondLeapAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            self[speed_V] = Clamp(self[speed_V] + global[g::gravity], -kLast, kSecondFallCap);
        }
    }
    for (auto guide : With(Obj(a::kBossCharacter))) {
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        if (Le(self[y], self[room_height] + kBelowRoom)) continue;
        NextScene();
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[sprite_index] = Spr(a::kSpriteGuideFallen);
        self[image_index] = 0;
    }
}

// Scene 2: the marker comes to the director; scene 3 counts on from here.
void Boss1Opening::MoveMarker() {
    self[scene_Time] += 1;
    if (Ne(self[scene_Time], kMarkerAt)) return;
    for (auto marker : With(Placed(kMarker))) {
        self[x] = other[x];
        Of(me)[scene] += 1;
    }
}

// Scene 3: 300 frames on, the guide is put beside the boss and rises from
// below the room to 40 above its bottom.
void Boss1Opening::RiseBesideBoss() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kBesideBossAt)) {
        for (auto boss : With(Obj(a::oDevidoza))) {
            for (auto guide : With(Obj(a::kBossCharacter))) self[x] = other[x] - kBesideBoss;
        }
    } else if (Gt(self[scene_Time], kBesideBossAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            Val top = self[room_height] - kRiseStop;
            self[y] = Clamp(self[y] - 1, top, kLast);
            if (Le(self[y], top)) NextScene();
        }
    }
}

// Scene 4: the guide hovers and raises a twister event; its twister slows,
// turns back, catches the guide and blows the boss's hat off. The scene
// ends once no twister is left.
void Boss1Opening::Twister() {
    self[scene_Time] += 1;
    if (Gt(self[scene_Time], kHoverAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) Call(hover_Update, 0);
    }
    if (Eq(self[scene_Time], kHoverAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            self[sprite_index] = Spr(a::kSpriteGuideHover);
            self[image_index] = 0;
        }
        for (auto anchor : With(Obj(kSoundAnchor))) Call(sfx_Play, Snd(a::kSoundGuideHover), kPriority, 0);
        return;
    }
    if (Eq(self[scene_Time], kTwisterAt)) {
        for (auto guide : With(Obj(a::kBossCharacter))) {
            Val made = Call(fn::instance_create_layer, self[x], self[y], "Objects_Front"_s, Obj(a::oEvent_s41_Twister));
            Of(me)[eTwister] = made;
            for (auto event : With(made)) {
                self[spawnTarget] = Obj(a::kBossCharacter);
                self[dir] = kTwisterDir;
                self[twisterSprite] = Spr(a::kSpriteGuideTwister);
                self[isActive] = 1;
            }
        }
        return;
    }
    if (Le(self[scene_Time], kTwisterAt)) return;
    for (auto event : With(self[eTwister])) {
        Val twister_ = self[twister];
        if (Eq(twister_, kNoInstance)) continue;
        // The twister is reached through a block, so one already removed
        // by its event is simply not there.
        for (auto spinning : With(twister_)) {
            self[dir] = Clamp(self[dir] - kTwisterTurn, -kTwisterDir, kTwisterDir);
            if (Ge(self[dir], kTwisterBack)) continue;
            Val twisterX = self[x];
            for (auto guide : With(Obj(a::kBossCharacter))) {
                if (Ne(self[sprite_index], Spr(a::kSpriteGuideLeap))) {
                    self[sprite_index] = Spr(a::kSpriteGuideLeap);
                    self[image_index] = 0;
                    Call(sfx_Play, Snd(a::kSoundGuideLeap), kPriority, 0, kGuideGain, undefined, undefined, undefined,
                         undefined, kCaughtPitch);
                }
                if (Gt(twisterX, self[x])) {
                    for (auto boss : With(Obj(a::oDevidoza))) {
                        Call(sfx_Play, Snd(a::kSoundGuideCarried), kPriority, 0, kGuideGain);
                    }
                    Call(fn::instance_destroy);
                }
            }
            for (auto boss : With(Obj(a::oDevidoza))) {
                if (Le(twisterX, self[x] - kHatReach)) continue;
                if (Eq(Of(me)[hatSFX], 0)) {
                    Call(sfx_Play, Snd(a::kSoundHatBlown), kPriority, 0, undefined, undefined, undefined, undefined,
                         undefined, kHatPitch);
                    Of(me)[hatSFX] = 1;
                    self[isCutscene_Cinematic] = kHatBlown;
                }
                self[hatY] = Clamp(self[hatY] - kHatRise, kHatGone, kLast);
            }
        }
    }
    if (Not(Call(fn::instance_exists, Obj(a::kTwisterActor)))) NextScene();
}

// Scene 5: the weather zone takes the spot's position and is switched on
// (the spot is removed, so this happens once); at 90 the director ends and
// the music stops.
void Boss1Opening::WeatherAndEnd() {
    self[scene_Time] += 1;
    Call(fn::instance_activate_object, Placed(kWeatherSpot));
    Call(fn::instance_activate_object, Placed(kWeatherZone));
    for (auto spot : With(Placed(kWeatherSpot))) {
        for (auto zone : With(Placed(kWeatherZone))) {
            self[x] = other[x];
            self[y] = other[y];
            CallMethod(Val(self[weather_Activate]), 1);
        }
        Call(fn::instance_destroy);
    }
    if (Ne(self[scene_Time], kEndAt)) return;
    for (auto boss : With(Obj(a::oDevidoza))) {
        Of(me)[isActive] = kFinished;
        Of(me)[scene] += 1;
        Of(me)[scene_Time] = 0;
        Call(music_Stop);
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_Boss1_Start_Create_0) {
    self[isActive] = kWaiting;
    self[visible] = 0;
    self[scene] = 0;
    self[scene_Time] = 0;
    self[eTwister] = kNoInstance;
    self[hatSFX] = 0;
}

// A player's touch starts the opening; -1 counts as false, so a touch after
// the end raises it again.
KWL_EVENT(kwl_Object_oCutscene_Boss1_Start_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = kRunning;
}

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss1_Start_Step_2, Boss1Opening);
