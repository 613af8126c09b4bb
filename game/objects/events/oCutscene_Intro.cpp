// The opening of a new game, in the first stage's room. The players start in
// an egg; the first player's jump presses squish it, and the fourth hatches
// it: the player is thrown out, glides down and lands; a dark silhouette
// crosses the sky, the weather turns, and the room's twisters push the player
// right until a screen transition carries everyone on. Leaving the room
// marks the intro as played. On later visits the object only clears the egg
// and the twisters, records the stage's completion and keeps the ambience;
// once the main game has been completed it removes itself.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// The room's placed egg and its two weather zones: the first takes effect at
// room start, the second once the silhouette has passed.
constexpr int32_t kEgg = 152494;
constexpr int32_t kStartWeather = 152565;
constexpr int32_t kLaterWeather = 152566;

// The run's events: the intro's state (2 once its room has been left), the
// main game's completions and the hatching.
constexpr int kIntroEvent = 8;
constexpr int kGameCompletedEvent = 4;
constexpr int kHatchedEvent = 10;
constexpr double kIntroLeft = 2;
// The stage whose clear flags the later visits look at, and the overworld
// mode element they set when one is missing.
constexpr double kIntroStage = 61;
constexpr int kOverworldClearsMissing = 3;
// The in-stage timer stands still while this is 2 and runs at 0.
constexpr double kTimerHeld = 2;

// The scenes.
constexpr double kInEgg = 0;
constexpr double kHatched = 1;
// No player chosen yet.
constexpr double kNoPlayer = -4;
// The silhouette waits off the room.
constexpr double kOffRoom = -9999;

// Scene 0: the ambience starts at step 1, the prompt at step 120; the fourth
// press hatches.
constexpr double kPromptStep = 120;
constexpr double kHatchPress = 4;
constexpr double kJumpPrompt = 157;
constexpr double kPressSquish = 0.1;
constexpr double kPressPitch = 1.25;
constexpr double kPressKnockGain = 0.7;
constexpr double kHatchCrackGain = 0.5;
constexpr double kCrackPitchLow = 15;
constexpr double kCrackPitchHigh = 18;
constexpr double kTenth = 0.1;
constexpr double kBurstAbove = 10;
constexpr double kBurstDepth = 50;
constexpr double kCrateDebris = 5;
// The throw out of the egg: the double result of -7 x 0.7.
constexpr double kThrowSpeed = -4.8999999999999995;
constexpr double kCollisionPauseLow = 60;
constexpr double kCollisionPauseHigh = 180;

// Scene 1's steps.
constexpr double kFlashStep = 1;
constexpr double kEggGoneStep = 3;
constexpr double kLandStep = 150;
constexpr double kSilhouetteStep = 240;
constexpr double kTwisterStep = 270;
constexpr double kCameraLockStep = 300;
constexpr double kSecondLandStep = 390;
constexpr double kTransitionStep = 510;
// The player glides while falling before the landing.
constexpr double kGlideState = 20;
constexpr double kLandState = 6;
constexpr double kLandSprite = 4;
constexpr double kHatchSquish = 1.5;
constexpr double kFlyoverGain = 0.8;
constexpr double kCameraLock = 3;
// The twisters: their band above the room's bottom and their push.
constexpr double kTwisterFloor = 100;
constexpr double kTwisterBand = 20;
constexpr double kTwisterPush = 2.9;
constexpr double kTwisterDrift = 1.813;
// The hidden markers made at the player, and the second one's height.
constexpr double kMarkerGap = 25;
constexpr double kMarkerStopGap = 75;
constexpr double kMarkerStopRise = 10;
constexpr double kMarkerHeight = 2.5;
// The transition's first phase and the ambience's fade over 120 steps.
constexpr double kTransitionTime = 180;
constexpr double kFadeSteps = 120;
// The silhouette: where it enters relative to the view, its drift and its
// animation rate (element 20 of FPS is a third).
constexpr double kSilhouetteLeft = 40;
constexpr double kSilhouetteDown = 110;
constexpr double kSilhouetteSpeedX = 5.8;
constexpr double kSilhouetteRise = 0.25;
constexpr int kSilhouetteRate = 20;
// The silhouette's flat colour (red 15, green 10, blue 24) and white.
constexpr double kSilhouetteColour = 1575439;
constexpr double kWhite = 16777215;

struct IntroStep : kwl::Frame {
    void Run();
    void InEgg();
    void Hatch();
    void Hatched();
};

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_Intro_Create_0) {
    self[isActive] = 0;
    self[visible] = true;
    self[scene] = kInEgg;
    self[scene_Time] = 0;
    self[egg] = 0;
    self[p] = kNoPlayer;
    self[gain] = 1;
    self[virazX] = kOffRoom;
    self[virazY] = kOffRoom;
    self[virazFrame] = 0;
    self[alarm][0] = 1;
}

// One step after creation, with the room's creation code run.
KWL_EVENT(kwl_Object_oCutscene_Intro_Alarm_0) {
    if (IsTrue(global[g::array_Events][kIntroEvent])) {
        for (auto eggVisit : With(kEgg)) Call(fn::instance_destroy);
        for (auto twister : With(Obj(a::oTwister))) Call(fn::instance_destroy);
        Val clear = Call(convert_ToStageClearIndex, kIntroStage);
        int missing = 0;
        if (Eq(global[g::array_StageClears][clear], 0)) ++missing;
        if (Eq(global[g::array_StageClears][clear + 1], 0)) ++missing;
        if (missing >= 1) global[g::overworldMode][kOverworldClearsMissing] = 1;
        Call(stage_Completion, 0);
    } else {
        Call(cutscene, 1, 1);
        for (auto eggVisit : With(kEgg)) {
            Val eggX = self[x];
            Val eggY = self[y];
            for (auto player : With(Obj(a::pPlayer))) {
                self[x] = eggX - 1;
                self[y] = eggY;
                self[checkpointLockout] = 1;
            }
            for (auto camera : With(Obj(a::oCamera))) self[x] = eggX - 1;
        }
        for (auto prop : With(Obj(a::kIntroRemovedProp))) Call(fn::instance_destroy);
    }
    for (auto weather : With(kStartWeather)) CallMethod(Val(self[weather_Activate]), 1);
}

KWL_EVENT_FRAME(kwl_Object_oCutscene_Intro_Step_2, IntroStep);

void IntroStep::Run() {
    if (IsTrue(global[g::room_JustStarted])) global[g::timer_Stop] = kTimerHeld;
    if (Ge(global[g::array_Events][kIntroEvent], kIntroLeft)) {
        if (IsTrue(global[g::array_Events][kGameCompletedEvent])) {
            Call(fn::instance_destroy);
        } else {
            self[scene_Time] += 1;
            if (Eq(self[scene_Time], 1)) Call(sound_Ambience, Snd(a::kSoundIntroAmbienceA), Snd(a::kSoundIntroAmbienceB));
        }
        global[g::timer_Stop] = 0;
        return;
    }
    if (Eq(self[scene], kInEgg)) {
        InEgg();
    } else if (Eq(self[scene], kHatched)) {
        Hatched();
    }
}

// A press counts once however long it is held: egg is negative while the
// counted press is still down.
void IntroStep::InEgg() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], 1)) Call(sound_Ambience, Snd(a::kSoundIntroAmbienceA), Snd(a::kSoundIntroAmbienceB));
    if (Lt(self[scene_Time], kPromptStep)) return;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        if (Eq(other[p], kNoPlayer)) other[p] = self[id];
        if (Eq(other[scene_Time], kPromptStep)) {
            double promptGain = IsTrue(global[g::option_Debug_Presentation]) ? 0 : 1;
            Call(sfx_Play, Snd(a::kPromptSound), 100, 0, promptGain, undefined, undefined, undefined, undefined,
                 undefined);
        }
        Call(player_ButtonPrompt, kJumpPrompt, undefined, undefined);
        break;
    }
    if (Not(Call(cutscene_HoldToSkip, undefined, undefined))) {
        self[egg] = Abs(self[egg]);
        return;
    }
    if (Le(self[egg], -1)) return;
    self[egg] += 1;
    if (Ge(self[egg], kHatchPress)) {
        Hatch();
    } else {
        for (auto player : With(Obj(a::pPlayer))) self[checkpointLockout] = 1;
        Val t = self[egg] * kPressSquish;
        for (auto eggVisit : With(kEgg)) {
            Call(squish_Set, 1 + t * 2, 1 - t * 2);
            Call(sfx_Play, Snd(a::kSoundSoftKnock), 100, 0, 1, undefined, undefined, undefined, undefined, kPressPitch);
            Call(sfx_Play, Snd(a::kSoundKnocked), 100, 0, kPressKnockGain, undefined, undefined, undefined, undefined,
                 kPressPitch + t);
        }
    }
    // The scenery in front of the players shakes away from the egg.
    for (auto eggVisit : With(kEgg)) {
        Val eggId = self[id];
        Val eggX = self[x];
        for (auto prop : With(Obj(a::kShakingScenery))) {
            if (Ne(self[id], eggId) && Lt(self[depth], global[g::layer_Player]) && Eq(self[selectionShakeX], 0)) {
                self[selectionShakeX] = Sign(self[x] - eggX);
            }
        }
    }
    self[egg] = -self[egg];
}

void IntroStep::Hatch() {
    for (auto player : With(Obj(a::pPlayer))) Call(clear_CheckpointLockout, undefined);
    global[g::timer_Stop] = 0;
    self[scene] = kHatched;
    self[scene_Time] = 0;
    for (auto player : With(self[p])) {
        Call(set_Direction, 1, 1);
        Call(sfx_Play, Snd(a::kActionSound), 100, 0, 1, undefined, undefined, undefined, undefined, undefined);
        Call(sfx_Play, Snd(a::kSoundBreak), 100, 0, kHatchCrackGain, undefined, undefined, undefined, undefined,
             IRandomRange(kCrackPitchLow, kCrackPitchHigh) * kTenth);
        Call(effect, Obj(a::oEffect), Spr(a::kSpriteHatchBurst), self[x], self[y] - kBurstAbove,
             global[g::layer_Objects_Front] - kBurstDepth, undefined, undefined, 0, 0);
        Call(effect_Crate_Explode, undefined, undefined, kCrateDebris, undefined);
        self[speed_V] = kThrowSpeed;
        self[collisionPause] = IRandomRange(kCollisionPauseLow, kCollisionPauseHigh);
        global[g::array_Events][kHatchedEvent] = 1;
    }
}

void IntroStep::Hatched() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    Val player = self[p];
    if (Lt(time, kLandStep)) {
        for (auto each : With(player)) {
            if (Gt(self[speed_V], 0) && Ne(self[state], kGlideState)) Call(set_State, kGlideState);
        }
    }
    if (Ge(time, kTwisterStep)) {
        for (auto twister : With(Obj(a::oTwister))) {
            self[rHB] = self[room_height] - kTwisterFloor;
            self[rHT] = self[rHB] - kTwisterBand;
            self[push_H] = kTwisterPush;
            self[x] += kTwisterDrift;
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], player))) {
                Val push = self[push_H];
                for (auto each : With(player)) {
                    self[x] += self[accel_Deflect];
                    self[accel_Deflect] = push;
                    Call(set_Direction, -1, -1);
                }
            }
        }
        if (Eq(time, kTransitionStep)) {
            Val made = Call(screenTransition, kTransitionTime, undefined, undefined, undefined, undefined,
                                  undefined, undefined, undefined, undefined, undefined, undefined, undefined,
                                  undefined, undefined, undefined, undefined);
            Of(made)[warp] = Rm(a::w1);
        }
        if (Gt(time, kTransitionStep)) {
            self[gain] = Clamp(self[gain] - 1 / kFadeSteps, 0, 1);
            Call(sound_Ambience, undefined, undefined, undefined, undefined, self[gain], self[gain]);
        }
    }
    if (Eq(time, kSilhouetteStep)) {
        self[virazX] = global[g::view_X] - kSilhouetteLeft;
        self[virazY] = global[g::view_Y] + kSilhouetteDown;
    }
    if (Gt(time, kSilhouetteStep)) {
        self[virazX] += kSilhouetteSpeedX;
        self[virazY] -= kSilhouetteRise;
    }
    self[virazFrame] += global[g::FPS][kSilhouetteRate];
    if (Eq(time, kFlashStep)) {
        for (auto eggVisit : With(kEgg)) {
            self[drawFlash] = 1;
            Call(squish_Set, kHatchSquish, kHatchSquish);
        }
    } else if (Eq(time, kEggGoneStep)) {
        for (auto eggVisit : With(kEgg)) Call(fn::instance_destroy);
    } else if (Eq(time, kLandStep) || Eq(time, kSecondLandStep)) {
        for (auto each : With(player)) {
            Call(sfx_Play, Snd(a::kSoundIntroLanding), 100, 0, undefined, undefined, undefined, undefined, undefined,
                 undefined);
            Call(set_State, kLandState);
            self[object_Sprite] = kLandSprite;
            self[image_index] = 0;
        }
    } else if (Eq(time, kSilhouetteStep)) {
        for (auto manager : With(Obj(a::oStage))) {
            Call(sfx_Play, Snd(a::kSoundIntroFlyover), 100, 0, kFlyoverGain, undefined, undefined, undefined,
                 undefined, undefined);
        }
    } else if (Eq(time, kTwisterStep)) {
        for (auto weather : With(kLaterWeather)) CallMethod(Val(self[weather_Activate]), 1);
        Val movements = global[g::layer_Movements];
        for (auto each : With(player)) {
            Val path = Call(fn::instance_create_depth, self[x], self[y], movements, Obj(a::kMarkerPathH));
            Of(path)[visible] = false;
            Val endless = Call(fn::instance_create_depth, self[x] + kMarkerGap, self[y], movements,
                               Obj(a::kMarkerPathVEndless));
            Of(endless)[visible] = false;
            Of(endless)[image_yscale] = kMarkerHeight;
            Val stop = Call(fn::instance_create_depth, self[x] + kMarkerStopGap, self[y] - kMarkerStopRise,
                            movements, Obj(a::kMarkerStop));
            Of(stop)[visible] = false;
        }
    } else if (Eq(time, kCameraLockStep)) {
        for (auto camera : With(Obj(a::oCamera))) self[cY_Lock] = kCameraLock;
    }
}

// However the room is left, the intro counts as played.
KWL_EVENT(kwl_Object_oCutscene_Intro_Other_5) { global[g::array_Events][kIntroEvent] = kIntroLeft; }

// The silhouette: the sprite drawn in one flat dark colour, mirrored.
KWL_EVENT(kwl_Object_oCutscene_Intro_Draw_73) {
    Call(fn::gpu_set_fog, true, kSilhouetteColour, 0, 1);
    Call(fn::draw_sprite_ext, Spr(a::kSpriteSilhouetteFlyer), self[virazFrame], self[virazX], self[virazY], -1, 1, 0,
         kWhite, 1);
    Call(fn::gpu_set_fog, false, kWhite, 0, 0);
}
