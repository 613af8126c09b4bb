// The boss 6 director's closing scenes: the beaten boss falls while the
// ambience rises (scene 13); at the closing place a flame revives the
// players (scene 14); the closing actor hops away and the encounter ends
// (scene 15).
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

// Scene 13: the ambience's fade-in, the boss's drift, sinking and last
// drift, its poses, the closing cover and the closing place.
constexpr double kGainStep = 0.02;
constexpr double kDriftFrom = 90;
constexpr double kDriftUntil = 180;
constexpr double kDriftLeft = 30;
constexpr double kDriftEase = 0.05;
constexpr double kBossToObjects = 120;
constexpr double kShake = 3;
constexpr double kSinkFrom = 210;
constexpr double kSinkUntil = 450;
constexpr double kSinkSpeedUp = 0.01;
constexpr double kSinkMax = 0.4;
constexpr double kSinkBelowCentre = 55;
constexpr double kLastDriftFrom = 840;
constexpr double kLastDriftX = 0.4;
constexpr double kLastDriftRight = 50;
constexpr double kLastDriftUp = 0.015;
constexpr double kSinkDrop = 2;
constexpr double kPosePriority = 100;
constexpr double kRoarPitch = 0.6;
constexpr double kHoldPitch = 0.7;
constexpr double kCoverIn = 180;
constexpr double kCoverOut = 120;
// Keeps the cover closed for as long as needed: ClosingPlace overwrites this wait with kCoverRest
// once the closing place is set up.
constexpr double kCoverHold = 9999;
// Equals kLastDriftFrom + kCoverIn, 840 + 180 = 1020, so the closing place is set up just as the
// cover's way in has run out. Change the three values together.
constexpr double kHandOverFrame = 1020;
constexpr double kCoverRest = 90;
constexpr double kPlayersLeft = 100;
constexpr double kPlayerSpacing = 10;
constexpr double kCloserLeft = 140;
constexpr double kCloserBelow = 17;
constexpr double kClosingTrack = 87;
constexpr double kMusicInMs = 1000;
constexpr int32_t kWeatherZone = 143942;
constexpr int32_t kClosingAnchor = a::oGoal_Spring;

// Scene 13's poses: the frame, the boss's sprite.
struct Pose {
    double frame;
    int32_t sprite;
};
// The frames must differ from those FallTimeline tests by name, because its else-if chain reaches
// this table last. The turn sprite stands at both 720 and 780, and resetting image_index makes it
// play again from its first image.
constexpr Pose kFallPoses[] = {
    {420, a::kSpriteStormSwoopEnd}, {540, a::kSpriteStormTurn},  {630, a::kSpriteStormFloat},
    {720, a::kSpriteStormTurn},     {780, a::kSpriteStormTurn},
};
constexpr double kRoarFrame = 60;
constexpr double kSinkFrame = 210;
constexpr double kHoldFrame = 570;

// Scene 14: the closing actor's float under the flame, its walk, the stars'
// fade, the flame's frames and the revival jump, the fall back down.
constexpr double kFloat = 0.4;
constexpr double kFlameEnd = 21;
constexpr double kJumpSquashX = 0.8;
constexpr double kJumpSquashY = 1.2;
constexpr double kJumpSpeed = -5.6;
constexpr double kAfterFlame = 600;
constexpr double kWalkFrom = 91;
constexpr double kWalkUntil = 149;
constexpr double kWalkSpeed = 0.5;
constexpr double kStarsFrom = 241;
constexpr double kStarsUntil = 419;
constexpr double kStarsStep = 0.0025;
constexpr double kStarsMax = 0.8;
constexpr double kStarsFar = 0.9;
constexpr double kStarsStatic = 0.8;
constexpr double kFallMin = -2.8;
constexpr double kFallMax = 2;
constexpr double kLandSquashX = 1.2;
constexpr double kLandSquashY = 0.8;
constexpr double kRestFrame = 150;
constexpr double kPoseFrame = 240;
constexpr double kFlameFrame = 360;
constexpr double kPosePriorityLow = 80;
constexpr double kRevivePriority = 100;
constexpr double kFlameInFront = 10;

// Scene 15: the bow, the hop and its fall out of the view.
constexpr double kBowFrame = 120;
constexpr double kHopFrame = 240;
constexpr double kInFrontFrame = 270;
constexpr double kInFrontOf = 200;
constexpr double kHopFallMax = 2;
// So low that the clamp in Farewell never cuts the hop's upward speed; only the fall is capped.
constexpr double kNoRiseLimit = -9999;
constexpr double kGoneBelow = 50;
constexpr double kFarewellGain = 0.6;
constexpr double kHopRight = 0.25;

}  // namespace

// ---- scene 13 ----

void Boss6Step::Fall() {
    // Counts before anything is tested, so the first frame of the scene is 1 when the time starts
    // at 0.
    self[scene_Time] += 1;
    // From 0 the gain reaches 1 after 50 frames. The value stays on the director, and scene 14
    // passes it on to the revival flame's sound.
    self[gain] = Clamp(self[gain] + kGainStep, 0, 1);
    Call(sound_Ambience, undefined, undefined, undefined, undefined, self[gain], undefined);
    FallTimeline();
    // Read after FallTimeline on purpose: on frame 1020 ClosingPlace has set the time back to 0,
    // so t is 0 and none of the movements below touches the boss on that frame.
    const double t = ToReal(self[scene_Time]);
    if (Ge(t, kDriftFrom) && Le(t, kDriftUntil)) {
        for (auto boss : With(Obj(kBoss))) {
            // Covers a twentieth of the remaining distance per frame. Over the 91 frames from 90
            // to 180 that leaves under 1% of the starting gap if the view stands still.
            self[x] += (global[g::view_X1] - kDriftLeft - self[x]) * kDriftEase;
            self[y] += (global[g::view_Y1] - self[y]) * kDriftEase;
            Val shakeX = IRandomRange(-kShake, kShake);
            Val shakeY = IRandomRange(-kShake, kShake);
            Call(screenshake_Impact, shakeX, shakeY);
            // Inside the With loop self is the boss, so the director's clock has to be read
            // through Of(me). Frame 120 must stay within the drift window, or the depth change
            // would not happen.
            if (Eq(Of(me)[scene_Time], kBossToObjects)) self[depth] = global[g::layer_Objects];
        }
    } else if (Ge(t, kSinkFrom) && Le(t, kSinkUntil)) {
        for (auto boss : With(Obj(kBoss))) {
            // Starting from 0, the speed reaches its cap of 0.4 after 40 frames, having moved the
            // boss 8.2 pixels.
            self[speed_V] = Clamp(self[speed_V] + kSinkSpeedUp, 0, kSinkMax);
            // The upper bound, not the end of the window, normally stops the boss. Starting 2
            // pixels below view_Y1 with no speed, it needs 8.2 pixels of speeding up and 112
            // frames at 0.4, so it rests from about frame 361 although the window lasts until 450.
            self[y] = Clamp(self[y] + self[speed_V], 0, global[g::view_Y1] + kSinkBelowCentre);
        }
    } else if (Gt(t, kLastDriftFrom)) {
        for (auto boss : With(Obj(kBoss))) {
            // Runs on frames 841 to 1019, at most 179 × 0.4 = 71.6 pixels to the right. A boss
            // already beyond the bound is pulled back to it at once.
            self[x] = Clamp(self[x] + kLastDriftX, 0, global[g::view_X1] + kLastDriftRight);
            self[y] -= kLastDriftUp;
        }
    }
}

// Fires one beat per matching frame. The tests are for equality, so they rely on the time growing
// by whole steps of 1; a skipped or fractional frame would lose its beat.
void Boss6Step::FallTimeline() {
    const double t = ToReal(self[scene_Time]);
    if (Eq(t, kRoarFrame)) {
        for (auto boss : With(Obj(kBoss))) {
            self[sprite_index] = Spr(a::kSpriteStormRoar);
            self[image_index] = 0;
            Call(sfx_Play, Snd(a::kSoundStormRoar), kPosePriority, 0, 1, undefined, undefined, undefined, undefined,
                 kRoarPitch);
        }
        for (auto zone : With(Inst(kWeatherZone))) CallMethod(Val(self[weather_Activate]), 1);
    } else if (Eq(t, kSinkFrame)) {
        for (auto boss : With(Obj(kBoss))) {
            self[sprite_index] = Spr(a::kSpriteStormEnter);
            // A single jolt that comes on top of the slow sinking, which Fall begins on this same
            // frame.
            self[y] += kSinkDrop;
            Call(sfx_Play, Snd(a::kSoundStormSink), kPosePriority, 0, 1);
        }
    } else if (Eq(t, kHoldFrame)) {
        for (auto boss : With(Obj(kBoss))) {
            self[sprite_index] = Spr(a::kSpriteStormHold);
            self[image_index] = 0;
            Call(sfx_Play, Snd(a::kSoundStormHoldCry), kPosePriority, 0, undefined, undefined, undefined, undefined,
                 undefined, kHoldPitch);
        }
    } else if (Eq(t, kLastDriftFrom)) {
        for (auto boss : With(Obj(kBoss))) {
            self[sprite_index] = Spr(a::kSpriteStormFallen);
            self[image_index] = 0;
        }
        // The returned handle is kept because ClosingPlace needs it to release the cover.
        self[transition] = Call(screenTransition, kCoverIn, kCoverOut, kCoverHold, undefined, undefined, undefined,
                                undefined, undefined, undefined, undefined, undefined, undefined, undefined,
                                undefined, undefined, undefined);
    } else if (Eq(t, kHandOverFrame)) {
        ClosingPlace();
    } else {
        for (const Pose& pose : kFallPoses) {
            if (!Eq(t, pose.frame)) continue;
            for (auto boss : With(Obj(kBoss))) {
                self[sprite_index] = Spr(pose.sprite);
                self[image_index] = 0;
            }
        }
    }
}

// Under the cover: the players line up left of the closing anchor facing
// left, the camera follows, the closing actor appears, the closing music
// starts and the cover is let go after 90 frames.
void Boss6Step::ClosingPlace() {
    // Moves on to scene 14 with a fresh clock. Fall still has code to run after this call and
    // depends on the time being 0 by then.
    self[scene] += 1;
    self[scene_Time] = 0;
    for (auto cover : With(Val(self[transition]))) self[transitionPause] = kCoverRest;
    // A With loop passes over deactivated instances, so the anchor has to be activated first;
    // otherwise the players and camera would not be moved and the closing actor would not be
    // created.
    Call(fn::instance_activate_object, Obj(kClosingAnchor));
    for (auto anchor : With(Obj(kClosingAnchor))) {
        for (auto runner : With(Obj(a::pPlayer))) {
            Call(set_Direction, -1, -1);
            // Here other is the anchor. A player number of 1 gives the anchor's x - 100 + 10, so
            // the players stand 10 pixels apart instead of on one spot.
            self[x] = other[x] - kPlayersLeft + kPlayerSpacing * self[player];
            self[y] = other[y];
            self[speed_V] = 0;
            Call(set_State, 0);
            // -4 is GameMaker's "no instance" value, so a swim started before the fall does not
            // stay linked.
            self[state_SWIM_ID] = -4;
        }
        for (auto camera : With(Obj(a::oCamera))) self[x] = other[x] - kPlayersLeft;
        Call(fn::instance_create_layer, self[x] - kCloserLeft, self[y] + kCloserBelow, "Enemies"_s, Obj(kCloser));
        for (auto closer : With(Obj(kCloser))) {
            Call(set_Direction, 1, 1);
            // Remembers the ground line. Revival uses it as the floor when the closing actor comes
            // down, so it must be set before the actor starts to float.
            self[startY] = self[y];
        }
    }
    for (auto music : With(Obj(a::oMusic))) {
        Call(music_setTrack, 1, 1, kClosingTrack, 0, 1);
        self[jukeboxMode][0] = kClosingTrack;
        Call(music_Fade, 1, kMusicInMs);
        self[music_Restart] = 0;
    }
}

// ---- scene 14 ----

void Boss6Step::Revival() {
    self[scene_Time] += 1;
    for (auto closer : With(Obj(kCloser))) Call(squish_Return);
    // Runs before the time is read below, since it may move the clock to 600. The fall needs a
    // time above 600 and so begins one frame after the jump.
    RevivalFlame();
    for (auto runner : With(Obj(a::pPlayer))) Call(set_Direction, -1, -1);
    const double t = ToReal(self[scene_Time]);
    if (Ge(t, kWalkFrom) && Le(t, kWalkUntil)) {
        for (auto closer : With(Obj(kCloser))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaStand);
            // 59 frames at 0.5 move the actor 29.5 pixels to the right. The sprite is set again on
            // each of them, which is why the rest pose waits for frame 150, just past the walk.
            self[x] += kWalkSpeed;
        }
    } else if (Ge(t, kStarsFrom) && Le(t, kStarsUntil)) {
        // The window adds at most 179 × 0.0025 = 0.4475, and less if the flame ends earlier and
        // moves the clock on. The three layers share this value: at 0.4 they get 0.4, 0.36 and
        // 0.32.
        self[starsAlpha] = Clamp(self[starsAlpha] + kStarsStep, 0, kStarsMax);
        for (auto star : With(Obj(a::kBonusBackgroundSemiFar))) self[image_alpha] = Of(me)[starsAlpha];
        for (auto star : With(Obj(a::kBonusBackgroundFar))) self[image_alpha] = Of(me)[starsAlpha] * kStarsFar;
        for (auto star : With(Obj(a::kBonusBackgroundStatic))) {
            self[image_alpha] = Of(me)[starsAlpha] * kStarsStatic;
        }
    } else if (Gt(t, kAfterFlame)) {
        for (auto closer : With(Obj(kCloser))) {
            // The lower limit halves the jump: the speed of -5.6 set by RevivalFlame becomes -2.8
            // on the first frame here, for any gravity below 2.8.
            self[speed_V] = Clamp(self[speed_V] + global[g::gravity], kFallMin, kFallMax);
            self[y] = Clamp(self[y] + self[speed_V], 0, self[startY]);
            // An exact comparison works because the clamp above returns startY itself once the
            // actor would pass it. Landing resets the clock and starts scene 15.
            if (Eq(self[y], self[startY])) {
                self[sprite_index] = Spr(a::kSpriteRuzovaRest);
                Call(squish_Set, kLandSquashX, kLandSquashY);
                Of(me)[scene_Time] = 0;
                Of(me)[scene] += 1;
            }
        }
    }
    // Read again because landing may have just set the time to 0, which matches none of the beats
    // below.
    const double now = ToReal(self[scene_Time]);
    if (Eq(now, kRestFrame)) {
        for (auto closer : With(Obj(kCloser))) self[sprite_index] = Spr(a::kSpriteRuzovaRest);
    } else if (Eq(now, kPoseFrame)) {
        for (auto closer : With(Obj(kCloser))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaLoop);
            Call(sfx_Play, Snd(a::kSoundRuzovaPose), kPosePriorityLow, 0);
        }
    } else if (Eq(now, kFlameFrame)) {
        Call(sfx_Play, Snd(a::kSoundRevivalFlame), kRevivePriority, 0, self[gain]);
        // RevivalFlame has already run on this frame, so the actor starts to float on the next
        // one.
        MakeFlame();
    }
}

// While the flame burns the closing actor floats up; when the flame reaches
// its 21st frame the closing actor jumps and every player comes back to
// life, the controlled ones with a jump and their character's sound.
void Boss6Step::RevivalFlame() {
    // With the handle at -4 the loop has no instance to visit, so calling this on frames without a
    // flame does nothing.
    for (auto flame : With(Val(self[spawnerFlame]))) {
        for (auto closer : With(Obj(kCloser))) self[y] -= kFloat;
        if (Lt(self[image_index], kFlameEnd)) continue;
        // Dropping the handle makes the revival happen once, even if the flame's effect goes on
        // playing.
        Of(me)[spawnerFlame] = -4;
        for (auto closer : With(Obj(kCloser))) {
            if (Ne(Of(me)[scene_Time], kAfterFlame)) Call(squish_Set, kJumpSquashX, kJumpSquashY);
            self[sprite_index] = Spr(a::kSpriteRuzovaJump);
            self[speed_V] = kJumpSpeed;
            // Skips whatever is left of the wait, so the fall follows the jump however long the
            // flame took.
            Of(me)[scene_Time] = kAfterFlame;
        }
        for (auto runner : With(Obj(a::pPlayer))) {
            self[isDead] = 0;
            self[isDying] = 0;
        }
        for (auto runner : With(Obj(a::pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Val sound = IsTrue(self[isDuck]) ? Snd(a::kSoundReviveDuck) : Snd(a::kSoundReviveOther);
            Call(sfx_Play, sound, kRevivePriority, 0, 1);
            self[speed_V] = kJumpSpeed;
            self[flag_Style] = 1;
        }
    }
}

// The flame is lit on every controlled player, the last one kept; without
// one, on the first player in view.
void Boss6Step::MakeFlame() {
    for (auto runner : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        // Placed at half the player's height and 10 depth units nearer, as a lower depth is drawn
        // in front. Each pass overwrites the handle, so the last flame alone times the revival.
        Of(me)[spawnerFlame] = Call(effect, Obj(a::oEffect), Spr(a::kSpriteRevivalFlame), self[x],
                                    self[y] - self[object_Height] / 2, self[depth] - kFlameInFront, undefined,
                                    undefined, undefined, 0);
    }
    // Tells whether the loop above lit a flame, which requires the handle to be -4 on entry.
    if (Ne(self[spawnerFlame], -4)) return;
    for (auto runner : With(Obj(a::pPlayer))) {
        if (Not(Call(inView))) continue;
        Of(me)[spawnerFlame] = Call(effect, Obj(a::oEffect), Spr(a::kSpriteRevivalFlame), self[x],
                                    self[y] - self[object_Height] / 2, self[depth] - kFlameInFront, undefined,
                                    undefined, undefined, 0);
        break;
    }
}

// ---- scene 15 ----

void Boss6Step::Farewell() {
    self[scene_Time] += 1;
    for (auto closer : With(Obj(kCloser))) {
        Call(squish_Return);
        if (Eq(Of(me)[scene_Time], kInFrontFrame)) self[depth] = global[g::layer_Objects_Front] - kInFrontOf;
        // The hop's speeds are set further down on frame 240, after this loop, so the movement
        // starts on frame 241.
        if (Lt(Of(me)[scene_Time], kHopFrame + 1)) continue;
        self[speed_V] = Clamp(self[speed_V] + global[g::gravity], kNoRiseLimit, kHopFallMax);
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        if (Gt(self[y], global[g::view_Y2] + kGoneBelow)) {
            self[speed_V] = 0;
            Call(cutscene, 1, 0);
            // self is the closing actor here, so the director has to be entered again through
            // With(me); a bare instance_destroy would remove the actor instead.
            for (auto director : With(me)) Call(camera_Unlock);
            for (auto camera : With(Obj(a::oCamera))) self[hardLockX] = global[g::view_X];
            for (auto director : With(me)) Call(fn::instance_destroy);
        }
    }
    if (Eq(self[scene_Time], kBowFrame)) {
        for (auto closer : With(Obj(kCloser))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaBow);
            Call(sfx_Play, Snd(a::kSoundRuzovaBow), kPosePriorityLow, 0, kFarewellGain);
        }
    } else if (Eq(self[scene_Time], kHopFrame)) {
        for (auto closer : With(Obj(kCloser))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaJump);
            Call(sfx_Play, Snd(a::kSoundRuzovaHopAway), kPosePriorityLow, 0, kFarewellGain);
            self[speed_H] = kHopRight;
            self[speed_V] = kJumpSpeed;
        }
    }
}
