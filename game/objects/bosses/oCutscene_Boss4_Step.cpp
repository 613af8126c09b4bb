// The boss 4 director's step: the frame around the scenes and the entrance.
// Before a player arrives it holds the boss in its waiting pose; once the
// encounter runs it keeps the players' ground line at the arena floor, puffs
// damage smoke off a hurt boss and runs the current scene. Every unpaused
// frame ends with the boss's pose update.
#include "game/objects/bosses/oCutscene_Boss4.h"

using namespace boss4;

namespace {

// The room's snow level once it has started.
constexpr double kSnowLevel = 20.5;
// The players' ground line lies this far below the director's box.
constexpr double kGroundBelowBox = 6;
// The damage smoke: the two ends of the puffs' colour blend, the depth
// offset of a puff from the boss, the boss's hit points from which each
// smoke event makes a second puff, and the pop sound on every second event.
constexpr double kSmokeLight = 12295806;  // RGB 126, 158, 187
constexpr double kSmokeDark = 6372918;    // RGB 54, 62, 97
constexpr double kPuffDepth = 10;
constexpr double kTwoPuffsHp = 2;
constexpr double kPopEvery = 2;
constexpr double kPopGain = 0.7;
constexpr double kPopSpread = 1;

// Scene 1: the opening pause, its shortened start when the intro counts as
// seen, and how far below the box the boss waits unless it was skipped.
constexpr double kOpeningFrames = 180;
constexpr double kSkippedStart = 120;
constexpr double kWaitBelowBox = 40;
// Scene 2: the rise (pixels per frame, and the distance that counts as home),
// the roar's frame, the first frame the fight may begin, the roar's sound.
constexpr double kRiseSpeedX = 0.45;
constexpr double kRiseSpeedY = 0.5;
constexpr double kHomeReach = 1;
constexpr double kRoarFrame = 30;
constexpr double kFightFrame = 90;
constexpr double kRoarGain = 1.25;
constexpr double kRoarPitch = 0.5;
constexpr double kMusicFadeTime = 500;
// The shake of the roar and of the defeat: up to this far each way.
constexpr double kShake = 2;
// The music controller's alarm that starts the boss track.
constexpr int kBossTrackAlarm = 2;

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss4_Step_0, Boss4Step);

void Boss4Step::Run() {
    me = self[id];
    if (Not(global[g::room_JustStarted])) global[g::weather_Snow] = kSnowLevel;
    if (IsTrue(global[g::pause_All])) {
        for (auto boss : With(Obj(kBoss))) self[path_speed] = 0;
        return;
    }
    if (Eq(self[isActive], 0)) {
        Waiting();
    } else {
        if (IsTrue(Call(fn::instance_exists, Obj(kBoss)))) {
            GroundLine();
            Smoke();
        }
        if (Dispatch()) return;
    }
    BossPose();
}

// Before the encounter: the boss faces right on the collision layer's depth,
// phased out, centred on the box (and home, when the intro counts as seen);
// a skipped intro also removes the instances of object 114.
void Boss4Step::Waiting() {
    Call(cutscene_SkipCheck);
    for (auto boss : With(Obj(kBoss))) {
        Call(set_Direction, 1, 1);
        self[depth] = global[g::layer_Collision];
        self[phasedOut] = 1;
        self[sprite_index] = Spr(a::kSpriteBoss4Waiting);
        self[x] = Of(me)[bbox_midx];
        if (IsTrue(global[g::cutscene_Skipped])) self[y] = Of(me)[bbox_midy];
    }
    for (auto each : With(Obj(a::kRemovedBackground))) {
        if (IsTrue(global[g::cutscene_Skipped])) Call(fn::instance_destroy);
    }
}

void Boss4Step::GroundLine() {
    for (auto player : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer])) Call(set_LastGroundY, undefined, Of(me)[bbox_bottom] + kGroundBelowBox, Of(me)[object_index]);
    }
}

// Smoke off a hurt boss: the player's hit sets the threshold, each frame adds
// 1 to 3, and each time the sum passes the threshold a puff appears at a
// random point of the boss (two, mirrored, from kTwoPuffsHp down).
void Boss4Step::Smoke() {
    if (!IsTrue(self[smokeFrames])) return;
    self[smokeFrame] += IRandomRange(1, 3);
    if (!Gt(self[smokeFrame], self[smokeFrames])) return;
    Val boss = Obj(kBoss);
    Val w = Of(boss)[bbox_right] - Of(boss)[bbox_left];
    w = IRandomRange(0, Call(fn::floor, w));
    Val h = Of(boss)[bbox_bottom] - Of(boss)[bbox_top];
    h = IRandomRange(0, Call(fn::floor, h));
    Val blend = IRandomRange(0, 100) * 0.01;
    Val colour = Call(fn::merge_color, kSmokeLight, kSmokeDark, blend);
    Call(effect, Obj(a::oEffect), Spr(a::kSpriteSmokePuff), Of(boss)[bbox_left] + w, Of(boss)[bbox_top] + h,
         Of(boss)[depth] - kPuffDepth, colour);
    if (Le(Of(boss)[hp], kTwoPuffsHp)) {
        blend = IRandomRange(0, 100) * 0.01;
        colour = Call(fn::merge_color, kSmokeLight, kSmokeDark, blend);
        Call(effect, Obj(a::oEffect), Spr(a::kSpriteSmokePuff), Of(boss)[bbox_right] - w, Of(boss)[bbox_bottom] - h,
             Of(boss)[depth] + kPuffDepth, colour);
    }
    self[popFrames] += 1;
    if (Eq(self[popFrames], kPopEvery)) {
        self[popFrames] = 0;
        for (auto each : With(Obj(kBoss))) {
            Call(sfx_Play, Snd(a::kSoundBoss4Pop), 100, 0, kPopGain, undefined, undefined, kPopSpread);
        }
    }
    self[smokeFrame] = 0;
}

bool Boss4Step::Dispatch() {
    Val scene_ = self[scene];
    if (Eq(scene_, 1)) {
        Opening();
    } else if (Eq(scene_, 2)) {
        Rise();
    } else if (Eq(scene_, 3)) {
        Fight();
    } else if (Eq(scene_, 4)) {
        return Defeat();
    } else if (Eq(scene_, kLastScene)) {
        Release();
    }
    return false;
}

void Boss4Step::BossPose() {
    for (auto boss : With(Obj(kBoss))) {
        CallMethod(Val(self[boss_Pose]));
        self[drawSquish_X] = self[squish_XScale] * self[object_Direction];
        self[drawSquish_Y] = self[squish_YScale];
    }
}

// Scene 1: a pause of 180 frames (61 when the intro counts as seen), at whose
// end the boss waits below the box, the heal pickups go and the players stop.
void Boss4Step::Opening() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], 1) && IsTrue(global[g::cutscene_Skipped])) {
        self[scene_Time] = kSkippedStart;
    } else if (Eq(self[scene_Time], kOpeningFrames) && Not(global[g::cutscene_Skipped])) {
        for (auto boss : With(Obj(kBoss))) self[y] = Of(me)[bbox_bottom] + kWaitBelowBox;
    }
    if (Eq(self[scene_Time], kOpeningFrames)) {
        for (auto each : With(Obj(a::oHeal))) Call(object_Destroy);
        for (auto player : With(Obj(a::pPlayer))) {
            Call(reset_Walk);
            self[speed_H] = 0;
        }
        self[scene] += 1;
        self[scene_Time] = 0;
    }
}

// Scene 2: the boss rises to its home point; there it roars at frame 30 and
// the screen shakes until the boss has shown its ready sprite from frame 90
// on, when the fight begins.
void Boss4Step::Rise() {
    for (auto boss : With(Obj(kBoss))) {
        Val dx = Of(me)[bbox_midx] - self[x];
        Val dy = Of(me)[bbox_midy] - self[y];
        bool movingX = Gt(Abs(dx), kHomeReach);
        bool movingY = Gt(Abs(dy), kHomeReach);
        self[x] += Sign(dx) * kRiseSpeedX * (movingX ? 1 : 0);
        self[y] += Sign(dy) * (movingY ? 1 : 0) * kRiseSpeedY;
        if (!movingX && !movingY) {
            self[x] = Of(me)[bbox_midx];
            self[y] = Of(me)[bbox_midy];
            Of(me)[scene_Time] += 1;
            if (Eq(Of(me)[scene_Time], kRoarFrame)) {
                self[depth] = global[g::layer_Enemies];
                self[sprite_index] = Spr(a::kSpriteBoss4Roar);
                for (auto stage : With(Obj(a::oStage))) {
                    Call(sfx_Play, Snd(a::kSoundBoss4Roar), 100, 0, kRoarGain, undefined, undefined, undefined,
                         undefined, kRoarPitch);
                }
                Call(music_Fade, 0, kMusicFadeTime, 1);
            } else if (Ge(Of(me)[scene_Time], kFightFrame) && Eq(self[sprite_index], Spr(a::kSpriteBoss4Ready))) {
                for (auto music : With(Obj(a::oMusic))) self[alarm][kBossTrackAlarm] = 1;
                self[isAngry] = 1;
                self[phasedOut] = 0;
                for (auto director : With(me)) {
                    self[action] = 1;
                    self[scene_Time] = 0;
                    Of(self).Call(event_Clear, 1);
                    self[scene] += 1;
                }
                global[g::cutscene_Skipped] = 1;
            } else if (Gt(Of(me)[scene_Time], kRoarFrame)) {
                Val shakeX = IRandomRange(-kShake, kShake);
                Val shakeY = IRandomRange(-kShake, kShake);
                Call(screenshake_Impact, shakeX, shakeY);
            }
        }
        Of(me)[last_X] = self[x];
        Call(hover_Update, self[visualHover]);
    }
}
