// The bonus countdown, oGUI_Bonus_Countdown: runs a timed bonus room. It
// turns the room's bonus time into frames and counts it down, slides the
// timer and the bonus-collectible counter in, judges the outcome (time up, a
// player hurt or the escort lost fail; the reward collected succeeds) and
// plays it out: success releases the players and warps back; failure freezes
// the scene, shows the time-up banner when time ran out, closes the screen and
// makes the retry prompt. It draws nothing: the stage manager draws its
// sprites from the positions computed here, and its texts go to the stage
// manager's GUI queue.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// Outcomes: running, reward collected, success running, failed, retry due.
enum Outcome { kRunning = 0, kRewarded = 1, kSucceeding = 2, kFailed = 3, kRetryDue = 4 };
constexpr double kWhite = 16777215;
// A time this long never runs out (randomizer runs).
constexpr double kEndless = 9999;
// The pose the frozen players show.
constexpr double kFrozenPose = 14;
// The achievement for a bonus cleared within three seconds.
constexpr double kQuickBonus = 29;
constexpr double kQuickFrames = 180;
// The time-up message's translation key.
constexpr double kTimeUpKey = 445;

}  // namespace

KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Create_0) {
    Call(object_Variables);
    self[drawCounter] = 0;
    self[drawConditionMet] = 0;
    self[bonus_Outcome] = kRunning;
    self[time_Remaining] = 0;
    self[time_Spent] = 0;
    self[offset_Y] = 130;
    self[escortFailed] = 0;
    self[playerDamage] = 0;
    self[countdown_X] = 0;
    self[countdown_Y] = 0;
    self[current_Countdown_Y] = self[countdown_Y];
    self[collectible_X] = 7;
    self[collectible_Y] = 7;
    self[current_Collectible_X] = -48;
    self[current_Collectible_Y] = self[collectible_Y];
    self[condition_X] = self[collectible_X];
    self[conditionMet] = 0;
    self[posX] = 0;
    self[posY] = 0;
    self[sFrame] = 0;
    self[sfx_Action] = -1;
    self[timeBannerXScale] = 320;
    self[timeBannerYScale] = 0.5;
    self[timeBannerYScaleDestination] = 1.5;
    self[drawTimeUpBannerY] = 92.5;
    self[drawTimeUpTextY] = 97;
    self[outcomeShiftY] = 0;
}

// Step: starts the count on the first frame after the room start, then
// counts, slides the display in and judges the outcome.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Step_0) {
    if (IsTrue(global[g::room_JustStarted])) return;
    if (Eq(self[isActive], 0)) {
        self[time_Remaining] *= 60;
        self[drawCounter] = global[g::Bonus_Collectibles];
        self[isActive] = 1;
        return;
    }
    if (!Eq(self[isActive], 1)) return;
    if (IsTrue(self[countdown_X])) {
        self[countdown_Y] = 9;
    } else {
        self[countdown_X] = 160;
        self[current_Countdown_Y] = -100;
    }
    Val outcome = self[bonus_Outcome];
    if (Eq(outcome, kRunning)) {
        // The manager holds the count while it is active. Every bonus room
        // has one; a room without one (a damaged or hand-made room) counts as
        // one whose manager is idle, so the bonus still runs out rather than
        // the step stopping on a read of a missing instance.
        bool managerActive = IsTrue(Call(fn::instance_exists, Obj(a::oStage))) && IsTrue(Of(Obj(a::oStage))[isActive]);
        Val tick = (Not(global[g::pause_All]) &&
                    Ne(Sign(self[time_Remaining]) * (managerActive ? 0 : 1), 0))
                       ? 1
                       : 0;
        self[time_Remaining] -= tick;
        self[time_Spent] += tick;
        if (IsTrue(self[time_Remaining])) {
            if (Ne(self[current_Countdown_Y], self[countdown_Y])) {
                self[current_Countdown_Y] += Sign(self[countdown_Y] - self[current_Countdown_Y]) * 4;
                if (Lt(Abs(self[countdown_Y] - self[current_Countdown_Y]), 4)) {
                    self[current_Countdown_Y] = self[countdown_Y];
                }
                if (IsTrue(global[g::Bonus_Collectibles])) {
                    self[current_Collectible_X] += Sign(self[collectible_X] - self[current_Collectible_X]) * 2;
                }
            }
            if (Eq(self[current_Countdown_Y], self[countdown_Y]) && IsTrue(global[g::Bonus_Collectibles]) &&
                Ne(self[current_Collectible_X], self[collectible_X])) {
                self[current_Collectible_X] = self[collectible_X];
            }
        }
        if (Not(self[time_Remaining]) || IsTrue(self[playerDamage]) || IsTrue(self[escortFailed])) {
            Call(fn::audio_pause_all);
            Call(pause_Target, 1, 0, 0, undefined);
            Call(music_LeaveRoom);
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundBonusFailed), 100, 0, undefined, self[sfx_Action], 1);
            self[alarm][2] =
                (IsTrue(global[g::option_Gameplay_Hasty]) || IsTrue(global[g::isSoulLinked])) ? 81 : 99;
            self[bonus_Outcome] = kFailed;
        }
    } else if (Eq(outcome, kRewarded)) {
        Call(music_LeaveRoom);
        for (auto player : With(Obj(a::pPlayer))) {
            if (IsTrue(self[isPlayer])) Call(set_State, 0);
        }
        if (Le(self[time_Spent], kQuickFrames)) Call(achievement_Update, kQuickBonus, undefined);
        self[alarm][4] = 105;
        self[alarm][3] = 45;
        self[alarm][2] = 189;
        self[alarm][0] = 249;
        self[bonus_Outcome] = kSucceeding;
    } else if (Eq(outcome, kSucceeding)) {
        self[current_Countdown_Y] -= 1;
        self[current_Collectible_Y] -= 1;
    } else if (Eq(outcome, kFailed)) {
        for (auto player : With(Obj(a::pPlayer))) {
            self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
            self[object_Sprite] = kFrozenPose;
        }
        for (auto actor : With(Obj(a::pActor))) self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        Call(pause_Target, 1, 0, 0, undefined);
    }
}

// End step: the display's text, blink, positions and banner, and the three
// texts queued for the stage manager's GUI draw.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Step_2) {
    self[text] = self[time_Remaining] / 60;
    self[drawTimer] = 1;
    if (Not(global[g::room_JustStarted]) && (Not(self[isActive]) || Eq(self[time_Remaining], 0))) {
        self[current_Collectible_Y] -= 1;
        self[current_Countdown_Y] -= 1;
    }
    Val f = Call(fn::frac, self[text]);
    if (Le(self[text], 5)) {
        if (Ge(self[text], 2.5)) {
            if (Gt(f, 0.75) || (Gt(f, 0.25) && Lt(f, 0.5))) self[drawTimer] = 0;
        } else if (Not(Call(isEven, Call(fn::round, f * 10)))) {
            self[drawTimer] = 0;
        }
    }
    if (Eq(self[text], 0)) self[drawTimer] = 1;
    self[text] = Call(fn::round, self[text]);
    if (IsTrue(global[g::mode_Randomizer])) self[time_Remaining] = kEndless;
    self[headerHeight] = Call(fn::sprite_get_height, Spr(a::kSpriteTimerHeader));
    self[drawHeaderY] = self[current_Countdown_Y] - self[headerHeight] + 5;
    if (Not(self[drawConditionMet]) && IsTrue(Call(fn::instance_exists, Obj(a::oMoonCoin)))) {
        for (auto reward : With(Obj(a::oMoonCoin))) {
            if (Ne(self[image_alpha], 0)) Of(other)[drawConditionMet] = 1;
        }
    }
    if (IsTrue(self[drawConditionMet])) {
        self[drawConditionMetX] = 320 - self[condition_X] - 1;
        self[drawConditionMetY] = self[current_Collectible_Y] - 1;
    }
    if (Lt(self[conditionMet], Call(fn::sprite_get_number, Spr(a::kSpriteConditionMet)) - 1)) self[conditionMet] += 1;
    if (IsTrue(self[drawCounter])) {
        self[drawCounterIconY] = self[current_Collectible_Y] - 0.5;
        self[drawCounterText] = global[g::Bonus_Collectibles];
        self[drawCounterTextX] = self[current_Collectible_X] + 9;
        self[drawCounterTextY] = self[current_Collectible_Y] + 2;
        if (Not(self[drawCounterText])) self[current_Collectible_X] -= 2;
        if (Le(self[current_Collectible_X], -50)) self[drawCounter] = 0;
        Call(squish_Return, 1, 1, undefined);
        Call(store_Text, self[drawCounterTextX], self[drawCounterTextY], self[drawCounterText], Call(font_Set, 1), kWhite,
             0, undefined, 2, self[squish_XScale], self[squish_YScale], 64);
    }
    if (Ge(self[bonus_Outcome], kFailed) && Not(self[time_Remaining])) {
        self[drawTimeUp] = Not(Call(fn::instance_exists, Obj(a::oGUI_Bonus_TryAgain)));
        if (Lt(self[timeBannerYScale], self[timeBannerYScaleDestination])) self[timeBannerYScale] += 0.025;
    } else {
        self[drawTimeUp] = false;
    }
    if (IsTrue(self[drawTimer]) && Lt(self[time_Remaining], kEndless)) {
        Call(store_Text, self[countdown_X], self[current_Countdown_Y], self[text], Call(font_Set, 1), kWhite, 1, undefined,
             undefined, undefined, undefined, 64);
    }
    if (IsTrue(self[drawTimeUp])) {
        Call(store_Text, 160, self[drawTimeUpTextY], Call(translate, kTimeUpKey) + "!"_s, Call(font_Set, 4), kWhite, 1, 3,
             undefined, undefined, undefined, 64);
    }
}

// Alarm 0: the success ends with the warp back.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Alarm_0) {
    Call(WarpBack, undefined);
}

// Alarm 1: the retry prompt, once the screen has closed on a failure.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Alarm_1) {
    if (!Eq(self[bonus_Outcome], kRetryDue)) return;
    if (Not(global[g::isBonus_TryAgain])) global[g::isBonus_TryAgain] = 1;
    Call(sfxAction_Stop);
    Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::oGUI_Bonus_TryAgain));
}

// Alarm 2: the screen closes and stays closed; after a failure the retry
// prompt follows.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Alarm_2) {
    Call(screenTransition, 42, undefined, 9999, Spr(a::kSpriteTransitionRetry), Spr(a::kSpriteTransitionSlide),
         undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
         undefined);
    if (Eq(self[bonus_Outcome], kFailed)) {
        self[alarm][1] = 45;
        self[bonus_Outcome] = kRetryDue;
    }
}

// Alarm 3: the success jingle.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Alarm_3) {
    Call(sfx_Play, Snd(a::kSoundBonusCleared), 100, 0, undefined, undefined, 1);
}

// Alarm 4: the players get their pace back and face right.
KWL_EVENT(kwl_Object_oGUI_Bonus_Countdown_Alarm_4) {
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        self[speed_H] = 2.35;
        self[accel_Move] = 1.45;
        self[accel_Run] = 0.9;
        Call(set_Direction, 1, 1);
    }
}
