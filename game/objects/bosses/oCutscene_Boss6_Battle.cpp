// The boss 6 director's scene 6: the boss rises again out of the water while
// Capt. Pipt gets ready, the left bar fills, and the middle battle runs until
// the boss is worn down to its second threshold or Capt. Pipt is beaten.
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

// The players' ground below the anchor, the timeline's frames,
// the boss's rise and the bars' return.
constexpr double kGroundAbove = 60 - 6;
constexpr double kBarsReturnFrom = 390;
// A full lift of 100 is undone in 20 steps of 5, on frames 390 to 409, so the bars are back in
// place before the battle starts on frame 420.
constexpr double kBarsReturnSpeed = 5;
constexpr double kCarriersGo = 30;
constexpr double kPiptLooks = 180;
constexpr double kPiptTurns = 186;
constexpr double kPiptTurned = 192;
constexpr double kBossRises = 240;
constexpr double kPiptJumps = 270;
constexpr double kPiptLands = 300;
constexpr double kPiptStrikes = 330;
constexpr double kPiptCalls = 360;
constexpr double kBattleStarts = 420;
constexpr double kRiseEnd = 270;
// Tested only inside the branch of the rise, so it must stay above kBossRises and below kRiseEnd,
// or the boss keeps the water layer's depth.
constexpr double kBossToObjects = 255;
constexpr double kRiseLeft = 20;
constexpr double kRiseBelow = 40;
constexpr double kRiseToX = 70;
constexpr double kRiseToY = 40;
constexpr double kRiseEase = 0.05;
constexpr double kShake = 3;
constexpr double kJumpSpeed = -4.199999999999999;
constexpr double kRoarGain = 1;
constexpr double kRoarPitch = 0.8;
constexpr double kCallPitch = 0.7;
constexpr double kSoundPriority = 100;
// The battle: the boss's fight mode, its patrol lines and its braking.
constexpr double kBattleMode = 3;
constexpr double kPatrolSpeed = 3.63;
// The left turn is measured from the view's left edge, the right turn from its centre line
// view_X1, so the patrol leans to the left part of the view.
constexpr double kPatrolEdge = 60;
constexpr double kPatrolBrake = 0.85;

// Shared with the hover of scene 5: the stop speed, the cruise after a
// turn, the speed-up a frame; and the boss's wait after the phase.
constexpr double kStopSpeed = 0.05;
constexpr double kCruiseFrames = -60;
constexpr double kSpeedUp = 0.1;
constexpr double kBossWait = 120;
constexpr double kBarsLiftMax = 100;
// The two kinds of actor that wear each other down on contact.
constexpr int32_t kStriker = a::kTrackReplacement;
constexpr int32_t kStruck = a::kNoBonusC;

}  // namespace

// The clock moves before the timeline reads it, so a scene entered at 0 first sees frame 1. At
// kHeld the count stops, which keeps the battle branch selected until BossPatrol resets the clock.
void Boss6Step::BossReturns() {
    for (auto anchor : With(Inst(kArenaAnchor))) {
        for (auto runner : With(Obj(a::pPlayer))) {
            // The visits are nested, so `other` is the anchor here and the ground height comes
            // from its lower edge.
            Call(set_LastGroundY, undefined, other[bbox_bottom] - kGroundAbove, other[object_index]);
        }
    }
    if (Lt(self[scene_Time], kHeld)) self[scene_Time] += 1;
    if (Ge(self[scene_Time], kBarsReturnFrom)) {
        self[healthBarOffsetY] = Clamp(self[healthBarOffsetY] - kBarsReturnSpeed, 0, kBarsLiftMax);
    }
    ReturnTimeline();
}

// Most steps match one exact frame, so the clock must grow by one at a time or a step is skipped.
// The rise is the one range, frames 241 to 269, and is tested last.
void Boss6Step::ReturnTimeline() {
    const double t = ToReal(self[scene_Time]);
    if (Eq(t, kCarriersGo)) {
        for (auto carrier : With(Obj(kCarrier))) self[isActive] = 1;
    } else if (Eq(t, kPiptLooks)) {
        for (auto pipt : With(Obj(kPipt))) self[sprite_index] = Spr(a::kSpritePiptAvatarLook);
    } else if (Eq(t, kPiptTurns)) {
        for (auto pipt : With(Obj(kPipt))) Call(set_Direction, -1, -1);
    } else if (Eq(t, kPiptTurned)) {
        for (auto pipt : With(Obj(kPipt))) self[sprite_index] = Spr(a::kSpritePiptAvatarFaceLeft);
    } else if (Eq(t, kBossRises)) {
        for (auto boss : With(Obj(kBoss))) {
            self[sprite_index] = Spr(a::kSpriteStormRoar);
            // Assigning sprite_index does not rewind the animation, so the frame is reset by hand.
            self[image_index] = 0;
            self[depth] = global[g::layer_Water];
            self[x] = global[g::view_X] + kRiseLeft;
            self[y] = global[g::view_Y2] + kRiseBelow;
            Call(sfx_Play, Snd(a::kSoundStormRoar), kSoundPriority, 0, kRoarGain, undefined, undefined, undefined,
                 undefined, kRoarPitch);
        }
    } else if (Eq(t, kPiptJumps)) {
        for (auto pipt : With(Obj(kPipt))) {
            if (Eq(self[sprite_index], Spr(a::kSpritePiptAvatarDefeat))) continue;
            self[sprite_index] = Spr(a::kSpritePiptAvatarHop);
            self[image_index] = 0;
            self[speed_H] = 0;
            self[speed_V] = kJumpSpeed;
            self[onGround] = 0;
        }
    } else if (Eq(t, kPiptLands)) {
        for (auto pipt : With(Obj(kPipt))) {
            // The clock drops to 299 and BossReturns makes it 300 again on the next frame, so the
            // whole timeline waits here until he is on the ground.
            if (Not(self[onGround])) Of(me)[scene_Time] -= 1;
        }
    } else if (Eq(t, kPiptStrikes)) {
        for (auto pipt : With(Obj(kPipt))) {
            self[sprite_index] = Spr(a::kSpriteAvatarStrikeEnd);
            self[image_index] = 0;
        }
    } else if (Eq(t, kPiptCalls)) {
        for (auto pipt : With(Obj(kPipt))) {
            Call(sfx_Play, Snd(a::kSoundPiptAvatarCall), kSoundPriority, 0, undefined, undefined, undefined, undefined,
                 undefined, kCallPitch);
        }
    } else if (Eq(t, kBattleStarts)) {
        // Jumping to kHeld ends the counted timeline. The left bar was left empty by ChangeArena,
        // and its fill is requested together with the global pause.
        self[scene_Time] = kHeld;
        self[healthBarFreeze] = 1;
        global[g::pause_All] = 1;
        for (auto pipt : With(Obj(kPipt))) self[isActive] = 1;
        for (auto boss : With(Obj(kBoss))) {
            self[isActive] = kBattleMode;
            self[directionSpeed] = 0;
            self[direction_H] = 1;
            self[isSlowing] = 0;
        }
    } else if (Eq(t, kHeld)) {
        MiddleBattle();
    } else if (Gt(t, kBossRises) && Lt(t, kRiseEnd)) {
        for (auto boss : With(Obj(kBoss))) {
            // Each frame closes 5% of the remaining distance: with a still view, the 50 px from 20
            // to 70 begin with a step of 2.5 and shrink from there. The boss is still short of the
            // target when the rise ends.
            self[x] += (global[g::view_X] + kRiseToX - self[x]) * kRiseEase;
            self[y] += (global[g::view_Y] + kRiseToY - self[y]) * kRiseEase;
            self[isActive] = 0;
            Call(set_Direction, -1, -1);
            Val shakeX = IRandomRange(-kShake, kShake);
            Val shakeY = IRandomRange(-kShake, kShake);
            Call(screenshake_Impact, shakeX, shakeY);
            if (Eq(Of(me)[scene_Time], kBossToObjects)) self[depth] = global[g::layer_Objects];
        }
    }
}

// One frame of the battle: Capt. Pipt's defeat is noted, the strikers and
// the struck wear each other down, and the boss patrols or ends the phase.
void Boss6Step::MiddleBattle() {
    bool piptDefeated = false;
    // With no Capt. Pipt in the room the flag stays false, and only the boss's health can end the
    // phase.
    for (auto pipt : With(Obj(kPipt))) piptDefeated = Le(self[hp], 0);
    for (auto striker : With(Obj(kStriker))) {
        bool contact = false;
        for (auto struck : With(Obj(kStruck))) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], other[id]))) contact = true;
            if (contact) {
                Call(enemy_Damage, undefined, 0, 0);
                // A striker wears down at most one struck instance a frame, though one struck
                // instance can meet several strikers.
                break;
            }
        }
        // Back in the striker's own visit, so this call takes its side of the contact.
        if (contact) Call(enemy_Damage, undefined, 0, 0);
    }
    BossPatrol(piptDefeated);
}

// The scene advances from inside the boss's visit, so without a boss instance scene 6 does not
// end.
void Boss6Step::BossPatrol(bool piptDefeated) {
    for (auto boss : With(Obj(kBoss))) {
        if (Le(self[hp], self[hp2]) || piptDefeated) {
            // A beaten Capt. Pipt keeps his current sprite; otherwise he is put back to standing.
            if (!piptDefeated) {
                for (auto pipt : With(Obj(kPipt))) {
                    self[sprite_index] = Spr(a::kSpritePiptAvatarStand);
                    self[isTurning] = 0;
                }
            }
            Call(cutscene, 1, 1);
            self[total_Actions] = 0;
            self[pause_Action] = kBossWait;
            self[isActive] = 0;
            Of(me)[scene] += 1;
            Of(me)[scene_Time] = 0;
            continue;
        }
        // Here hp is above hp2, so the limit grows toward 3.63 as health falls: at twice hp2 it is
        // 1.815.
        self[directionSpeed_Max] = kPatrolSpeed * (self[hp2] / self[hp]);
        if (IsTrue(self[isSlowing])) {
            self[directionSpeed] *= kPatrolBrake;
            if (Lt(Abs(self[directionSpeed]), kStopSpeed)) {
                self[direction_H] = -self[direction_H];
                // isSlowing has three states: 1 brakes, a negative value cruises, 0 watches the
                // edges. Without the cruise the next frame would test the old sign of
                // directionSpeed, still past the line, and brake again.
                self[isSlowing] = kCruiseFrames;
            }
        } else {
            // Counts a negative value up toward 0, so -60 becomes -59 and the edge test returns on
            // the sixtieth frame.
            self[isSlowing] -= Sign(self[isSlowing]);
            if (Eq(self[isSlowing], 0)) {
                bool nearLeft = Lt(self[directionSpeed], 0) && Lt(self[x], global[g::view_X] + kPatrolEdge);
                bool nearRight = Ge(self[directionSpeed], 0) && Gt(self[x], global[g::view_X1] + kPatrolEdge);
                self[isSlowing] = (nearLeft || nearRight) ? 1 : 0;
            }
            // The speed is rebuilt from its size and direction_H, so a turn takes effect here:
            // 0.04 left over from moving right becomes -0.14 after the flip.
            self[directionSpeed] = Clamp(Abs(self[directionSpeed]) + kSpeedUp,
                                        -self[directionSpeed_Max], self[directionSpeed_Max]) *
                                   self[direction_H];
        }
        self[x] += self[directionSpeed];
    }
}
