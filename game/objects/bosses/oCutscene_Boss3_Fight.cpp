// The third boss's fight, scene 3 of its director's step, run for each boss
// (self the boss, other the director). The boss's pose decides its rule for
// the frame; on the ground, after its wait, it starts the attack of the
// fight's stage (the warps so far): walk and leap, swoop, dash, vanish and
// glide, or the star shower. A teleported boss hovers and flies until it
// nears the player or the arena's edge. The boss is kept inside the arena,
// whose box is the director's.
#include "game/assets/Assets.h"
#include "game/objects/bosses/oCutscene_Boss3.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;
using stage_events::Placed;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The perch the standing boss rests on, the stars, the warp markers' family,
// the double and the sound manager that plays the twinkle.
constexpr int32_t kPerch = 129105;
constexpr int32_t kStar = a::kAlwaysActiveC;
constexpr int32_t kWarpFamily = a::kBonusWarp;
constexpr int32_t kDouble = a::kRuzovaDouble;
constexpr int32_t kSoundAnchor = a::oStage;

constexpr double kPerchBelowTop = 4;
constexpr double kActionPriority = 80;
// pause_Action2 of an attack whose active part is over.
constexpr double kDone = 9999;
constexpr double kLast = 9999;
// The glide: its speed, its length, the hop that ends it.
constexpr double kGlideAccel = 0.1;
constexpr double kGlideMax = 1.813;
constexpr double kGlideFrames = 180;
constexpr double kHopSpeed = -3;
// The dash: frames of its loop, its speed, the lookahead that ends it.
constexpr double kDashLoopFrom = 20;
constexpr double kDashLoopTo = 10;
constexpr double kDashSoundFrame = 6;
constexpr double kDashCountFrame = 5;
constexpr double kDashAccel = 0.5;
constexpr double kDashMax = 5.8;
constexpr double kDashClimb = 0.27;
constexpr double kDashAhead = 100;
constexpr double kDashLift = -1.5;
// The landing wait: shorter with each counted dodge, short in the last stage.
constexpr double kLandWait = 48;
constexpr double kLandWaitPerDodge = 15;
constexpr double kLandWaitStars = 15;
constexpr double kStarStage = 4;
// The swoop: its loop, speed and rise.
constexpr double kSwoopLoopFrom = 8;
constexpr double kSwoopLoopTo = 5;
constexpr double kSwoopSoundFrame = 4;
constexpr double kSwoopMaskFrom = 4;
constexpr double kSwoopMaskTo = 12;
constexpr double kSwoopAccel = 0.1;
constexpr double kSwoopMax = 1.45;
constexpr double kSwoopRiseAfter = 5;
constexpr double kSwoopRiseMax = -1.75;
// The flight: its acceleration and top speed, lookahead and nearness.
constexpr double kFlyAccel = 0.15;
constexpr double kFlyMax = 2.9;
constexpr double kFlyLookahead = 120;
constexpr double kFlyLookMax = 30;
constexpr double kFlyNear = 60;
constexpr double kFlyDrop = -2;
// The walk and leap: its speed, lengths and leap.
constexpr double kWalkAccel = 0.05;
constexpr double kWalkMax = 0.725;
constexpr double kWalkFrames = 120;
constexpr double kStandFrames = 30;
constexpr double kLeapSpeedV = -4.199999999999999;  // the double result of -6 x 0.7
constexpr double kLeapSpeedFactor = 1.5;
// Braking near the arena's edge.
constexpr double kBrakeAhead = 50;
constexpr double kStopAhead = 30;
constexpr double kBrake = 0.9;
// The star shower: the frames of its pose, the leap out, the count's steps.
constexpr double kShowerMaskTo = 13;
constexpr double kShowerArmored = 7;
constexpr double kShowerSoundFrame = 10;
constexpr double kShowerLeapFrame = 13;
constexpr double kShowerLeap = -7;
constexpr double kFormationAt = 30;
constexpr double kTwinkleUntil = 1050;
constexpr double kTwinkleEvery = 45;
constexpr double kTwinklePriority = 100;
constexpr double kTwinkleGain = 0.8;
constexpr double kTwinklePitch = 0.8;
constexpr double kDoubleAt = 1800;
constexpr double kAllWarps = 5;
// The stars fall at this speed.
constexpr double kStarFall = 0.81;
// The double drops beside the anchor.
constexpr double kDoubleOffsetX = 54;
constexpr double kDoubleOffsetY = -29;
constexpr double kDoubleStart = -100;
constexpr double kDoubleFall = 3.2;

}  // namespace

// A boss's action sound: it stops the one before.
void Boss3Director::ActionSound(int32_t sound, double loop, double gain) {
    self[sfx_Action] = Call(sfx_Play, Snd(sound), kActionPriority, loop, gain, self[sfx_Action]);
}

// Whether the boss, at that position, would be inside the arena.
bool Boss3Director::InArena(const Val& atX, const Val& atY) {
    return IsTrue(Call(fn::place_meeting, atX, atY, me));
}

void Boss3Director::FightStep() {
    Call(squish_Return);
    if (IsTrue(Call(fn::instance_exists, Placed(kPerch)))) {
        Val top = Of(Placed(kPerch))[bbox_top] + kPerchBelowTop;
        if (Eq(self[sprite_index], Spr(a::kSpriteRuzovaRest)) && IsTrue(self[onGround]) && Ge(self[speed_V], 0)) {
            self[y] = top;
        }
    }
    Val pdir = Sign(px - self[x]);
    if (Eq(pdir, 0)) pdir = self[object_Direction];
    PoseRule(pdir);
    if (Not(self[collisionSuccess])) Steer();
    KeepInArena();
    self[mask_index] = self[sprite_index];
    Val pose = self[sprite_index];
    Val frameAt = self[image_index];
    if (Eq(pose, Spr(a::kSpriteRuzovaSwoop)) && (Lt(frameAt, kSwoopMaskFrom) || Gt(frameAt, kSwoopMaskTo))) {
        self[mask_index] = Spr(a::kSpriteRuzovaRest);
    }
    if (Eq(pose, Spr(a::kSpriteRuzovaStarLeap)) && Lt(frameAt, kShowerMaskTo)) {
        self[mask_index] = Spr(a::kSpriteRuzovaRest);
    }
}

// Each pose's own rule for the frame.
void Boss3Director::PoseRule(const Val& pdir) {
    Val pose = self[sprite_index];
    if (Eq(pose, Spr(a::kSpriteRuzovaVanish))) {
        if (Gt(self[image_index], 3)) self[phasedOut] = 1;
    } else if (Eq(pose, Spr(a::kSpriteRuzovaGlideStart))) {
        Call(set_Direction, pdir, pdir);
        Glide(pdir);
    } else if (Eq(pose, Spr(a::kSpriteRuzovaGlideEnd))) {
        Glide(pdir);
    } else if (Eq(pose, Spr(a::kSpriteRuzovaDash))) {
        Dash();
    } else if (Eq(pose, Spr(a::kSpriteRuzovaFall))) {
        Fall(pdir);
    } else if (Eq(pose, Spr(a::kSpriteRuzovaHover))) {
        Call(hover_Update);
        self[isFlying] = 1;
        self[onGround] = 0;
    } else if (Eq(pose, Spr(a::kSpriteRuzovaSwoop))) {
        Swoop(pdir);
    } else if (Eq(pose, Spr(a::kSpriteRuzovaStarLeap))) {
        StarShower();
    } else if (Eq(pose, Spr(a::kSpriteRuzovaWalk))) {
        self[x] += self[speed_H];
        self[onGround] = 1;
    }
}

// The glide: it speeds up for 180 frames, then hops into view again.
void Boss3Director::Glide(const Val& pdir) {
    if (Ne(self[pause_Action2], kDone)) {
        self[speed_H] = Clamp(self[speed_H] + self[object_Direction] * kGlideAccel, -kGlideMax, kGlideMax);
        if (Gt(self[pause_Action2], kGlideFrames)) {
            self[speed_H] = 0;
            self[speed_V] = kHopSpeed;
            ActionSound(a::kSoundRuzovaHop, 0, 0.8);
            self[sprite_index] = Spr(a::kSpriteRuzovaGlideEnd);
            self[pause_Action2] = kDone;
            self[phasedOut] = 0;
            Call(enemy_Vulnerabilities, 0);
        } else {
            self[pause_Action2] += 1;
        }
    }
    if (Lt(self[speed_V], 0)) self[y] += self[speed_V];
    self[x] += self[speed_H];
    self[onGround] = 1;
}

// The dash: its animation loops while it speeds toward the player's height,
// until the arena's edge is 100 pixels ahead.
void Boss3Director::Dash() {
    Val frameAt = self[image_index];
    if (Eq(self[pause_Action2], kDone)) {
        if (Gt(frameAt, kDashLoopFrom) && Not(self[pause_Action3])) {
            ActionSound(a::kSoundRuzovaDashEnd, 0, 1);
            self[pause_Action3] = 1;
        }
    } else {
        if (Gt(frameAt, kDashSoundFrame)) {
            if (IsTrue(self[canBeJumped])) ActionSound(a::kSoundRuzovaDashLoop, 1, 1);
            Call(enemy_Vulnerabilities, 0);
        }
        if (Gt(frameAt, kDashLoopFrom)) {
            self[image_index] = kDashLoopTo;
            self[pause_Action2] += 1;
        }
        if (Gt(self[pause_Action2], 1)) {
            self[speed_H] = Clamp(self[speed_H] + self[object_Direction] * kDashAccel, -kDashMax, kDashMax);
            self[speed_V] = Sign(py - self[y]) * kDashClimb;
            if (!InArena(self[x] + self[object_Direction] * kDashAhead, self[y])) {
                self[speed_V] = kDashLift;
                self[pause_Action2] = kDone;
            }
        } else if (IsTrue(self[pause_Action2]) && Gt(self[image_index], kDashCountFrame)) {
            self[pause_Action2] += 1;
        }
    }
    if (Lt(self[speed_V], 0)) {
        BossGravity();
    } else {
        self[x] += self[speed_H];
    }
    self[onGround] = 1;
}

// The fall: on landing the boss stands and waits, less after each counted
// dodge, briefly in the star stage.
void Boss3Director::Fall(const Val& pdir) {
    self[isFalling] = 1;
    BossGravity();
    if (IsTrue(self[onGround])) {
        self[isFalling] = 0;
        self[sprite_index] = Spr(a::kSpriteRuzovaRest);
        self[speed_H] = 0;
        if (Eq(Of(me)[warpCount], kStarStage)) {
            self[pause_Action] = kLandWaitStars;
        } else {
            self[pause_Action] = Val(kLandWait) - Of(me)[dodgeCount] * kLandWaitPerDodge;
        }
    }
    Call(set_Direction, pdir, pdir);
}

// The swoop: its animation loops while it glides forward, then it rises.
void Boss3Director::Swoop(const Val& pdir) {
    Val frameAt = self[image_index];
    if (Eq(self[pause_Action2], kDone)) {
        if (Gt(frameAt, kSwoopLoopFrom) && Not(self[pause_Action3])) {
            ActionSound(a::kSoundRuzovaSwoopEnd, 0, 0.8);
            self[pause_Action3] = 1;
        }
    } else {
        if (Gt(frameAt, kSwoopSoundFrame)) {
            if (IsTrue(self[canBeJumped])) ActionSound(a::kSoundRuzovaSwoopLoop, 1, 0.8);
            Call(enemy_Vulnerabilities, 0);
        }
        if (Gt(frameAt, kSwoopLoopFrom)) {
            self[image_index] = kSwoopLoopTo;
            self[pause_Action2] += 1;
        }
        if (Gt(self[pause_Action2], 1)) {
            self[speed_H] = Clamp(self[speed_H] + self[object_Direction] * kSwoopAccel, -kSwoopMax, kSwoopMax);
            if (Gt(self[pause_Action2], kSwoopRiseAfter)) {
                self[speed_V] -= self[gravity_Strength];
                if (Lt(self[speed_V], kSwoopRiseMax)) {
                    self[speed_V] = kSwoopRiseMax;
                    self[pause_Action2] = kDone;
                    Call(set_Direction, pdir, pdir);
                }
            }
        }
    }
    if (Lt(self[speed_V], 0)) self[y] += self[speed_V];
    self[x] += self[speed_H];
    self[onGround] = 1;
}

// The star shower: the boss leaps out of the arena; 30 frames out of play
// the stars are laid out, a twinkle plays every 45 frames, a warp marker
// opens once no star is left, and from 1800 on the double drops back.
void Boss3Director::StarShower() {
    self[speed_H] = 0;
    if (Ne(self[pause_Action2], kDone)) {
        Val frameAt = self[image_index];
        if (Gt(frameAt, kShowerArmored)) Call(enemy_Vulnerabilities, 0);
        if (Gt(frameAt, kShowerSoundFrame) && Not(self[pause_Action3])) {
            ActionSound(a::kSoundRuzovaStarLeap, 0, 0.8);
            self[pause_Action3] = 1;
        }
        if (Gt(frameAt, kShowerLeapFrame)) self[speed_V] = kShowerLeap;
        if (Ge(self[pause_Action2], kFormationAt)) {
            if (Le(self[pause_Action2], kTwinkleUntil)) {
                self[starTimer] += 1;
                if (Ge(self[starTimer], kTwinkleEvery)) {
                    self[starTimer] = 0;
                    for (auto anchor : With(Obj(kSoundAnchor))) {
                        Call(sfx_Play, Snd(a::kSoundStarTwinkle), kTwinklePriority, 0, kTwinkleGain, undefined,
                             undefined, 1, undefined, kTwinklePitch);
                    }
                }
            }
            if (Eq(self[pause_Action2], kFormationAt)) {
                Formation();
            } else if (Ge(self[pause_Action2], kDoubleAt)) {
                DoubleDrops();
            } else if (Not(Call(fn::instance_exists, Obj(kStar))) && Ne(Of(me)[warpCount], kAllWarps)) {
                OpenMarker();
                self[pause_Action3] = 1;
            }
            if (Lt(self[pause_Action2], kLast)) self[pause_Action2] += 1;
        } else {
            self[pause_Action2] += self[phasedOut];
        }
    }
    if (Lt(self[speed_V], 0)) self[y] += self[speed_V];
    if (!InArena(self[x], self[y])) {
        self[phasedOut] = 1;
        self[image_alpha] = 0;
        self[speed_V] = 0;
    }
}

// The forty stars in rising rows above the arena, the last two rows beyond
// its sides, all falling at the same speed.
void Boss3Director::Formation() {
    for (auto director : With(me)) {
        Val left = self[bbox_left];
        Val top = self[starTop];
        Val big = self[bigStar];
        Val small = self[smallStar];
        auto place = [&](Val& stars, int i, double ox, double oy, double along) {
            for (auto star : With(Val(stars[i]))) {
                self[x] = left + ox;
                self[y] = top + oy;
                self[speed_H] = along;
                self[speed_V] = kStarFall;
            }
        };
        double ox = 0, oy = 0;
        int i = 0;
        for (int n = 0; n < 4; ++n, ++i) {
            double e = (i % 2 == 0) ? 20 : 0;
            place(big, i, ox, oy, 0.1);
            ox += 40;
            oy -= 20 - e;
            place(small, i, ox, oy - 60, 0.05);
            ox += 40;
            oy -= 20 + e;
        }
        ox = 320;
        oy -= 40;
        for (int n = 0; n < 4; ++n, ++i) {
            double e = (i % 2 == 0) ? 20 : 0;
            place(small, i, ox, oy - 60, -0.1);
            ox -= 40;
            oy -= 30 + e;
            place(big, i, ox, oy, -0.15);
            ox -= 40;
            oy -= 30 - e;
        }
        ox = 320;
        oy += 30;
        for (int n = 0; n < 4; ++n, ++i) {
            double e = (i % 2 == 0) ? 20 : 0;
            place(big, i, ox, oy, -0.1);
            ox -= 40;
            oy -= 20 - e;
            place(small, i, 320 - ox, oy - 40, 0.1);
            ox -= 40;
            oy -= 20 + e;
        }
        double s = 1;
        oy += 80;
        for (int row = 0; row < 2; ++row) {
            ox = s > 0 ? -300 : 620;
            for (int n = 0; n < 4; ++n, ++i) {
                place(small, i, ox, oy - 80, 0.3 * s);
                ox += 40 * s;
                oy -= 15;
                place(big, i, ox, oy, 0.3 * s);
                ox += 40 * s;
                oy -= 15;
            }
            s = -s;
            oy -= 80;
        }
    }
}

// The double drops from above to the anchor's spot beside it.
void Boss3Director::DoubleDrops() {
    Call(fn::instance_activate_object, Obj(kDouble));
    bool first = Eq(self[pause_Action2], kDoubleAt);
    for (auto double_ : With(Obj(kDouble))) {
        self[x] = mx + kDoubleOffsetX;
        if (first) {
            self[y] = kDoubleStart;
            continue;
        }
        self[y] += kDoubleFall;
        Val landing = my + kDoubleOffsetY;
        if (Ge(self[y], landing)) {
            self[y] = landing;
            self[sprite_index] = Spr(a::kSpriteRuzovaDoubleA);
            self[image_xscale] = 1;
        } else {
            self[sprite_index] = Spr(a::kSpriteRuzovaFall);
            self[image_xscale] = -1;
        }
    }
}

// With no star left the next warp marker opens in the middle of the arena.
void Boss3Director::OpenMarker() {
    Call(fn::instance_activate_object, Obj(kWarpFamily));
    for (auto director : With(me)) {
        Val marker = self[warpID][ToInt(Val(self[warpCount]))];
        for (auto placed : With(marker)) {
            self[x] = other[bbox_midx];
            self[y] = other[bbox_midy];
            self[isActive] = 1;
            self[image_index] = 0;
            self[sprite_index] = Spr(a::kBonusGateSprite);
        }
        self[warpCount] += 1;
    }
}

// The flight after a teleport, or on the ground the wait and the attack.
void Boss3Director::Steer() {
    if (IsTrue(self[isFlying])) {
        if (Lt(Abs(self[speed_H]), kFlyMax)) self[speed_H] += self[object_Direction] * kFlyAccel;
        self[x] += self[speed_H];
        Val ratio = Abs(self[speed_H]) / kFlyMax;
        Val ahead = Clamp(ratio * self[object_Direction] * kFlyLookahead, -kFlyLookMax, kFlyLookMax);
        Val dist = Abs(self[x] - px);
        if (Lt(dist, ratio * kFlyNear) || !InArena(self[x] + ahead, self[y])) {
            self[sprite_index] = Spr(a::kSpriteRuzovaFall);
            self[speed_V] = kFlyDrop;
            self[isFlying] = 0;
        }
        return;
    }
    if (Not(self[onGround])) return;
    CallMethod(Val(self[bossFacePlayer]), px);
    if (IsTrue(self[pause_Action])) {
        self[pause_Action] -= 1;
    } else {
        Attack();
    }
}

// The attack of the fight's stage.
void Boss3Director::Attack() {
    Val stage = Of(me)[warpCount];
    if (Eq(stage, 0)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaWalk);
        if (Lt(Abs(self[speed_H]), kWalkMax)) self[speed_H] += self[object_Direction] * kWalkAccel;
        self[pause_Action2] += 1;
        if (Ge(self[pause_Action2], kWalkFrames)) {
            self[sprite_index] = Spr(a::kSpriteRuzovaRest);
            self[speed_H] = 0;
            self[pause_Action3] += 1;
            if (Ge(self[pause_Action3], kStandFrames)) {
                self[pause_Action2] = 0;
                self[pause_Action3] = 0;
                self[speed_V] = kLeapSpeedV;
                self[speed_H] = self[object_Direction] * (kWalkMax * kLeapSpeedFactor);
                self[sprite_index] = Spr(a::kSpriteRuzovaFall);
                BossJump();
            }
        }
    } else if (Eq(stage, 1) || Eq(stage, 2)) {
        if (Eq(self[pause_Action2], kDone)) return;
        bool swoop = Eq(stage, 1);
        self[sprite_index] = Spr(swoop ? a::kSpriteRuzovaSwoop : a::kSpriteRuzovaDash);
        if (Eq(self[pause_Action2], 0)) {
            if (swoop) {
                ActionSound(a::kSoundRuzovaSwoop, 0, 0.8);
            } else {
                ActionSound(a::kSoundRuzovaDash, 0, 1);
            }
            self[pause_Action2] += 1;
        }
    } else if (Eq(stage, 3) || Eq(stage, kStarStage)) {
        if (Ne(self[pause_Action2], 0)) return;
        bool vanish = Eq(stage, 3);
        self[sprite_index] = Spr(vanish ? a::kSpriteRuzovaVanish : a::kSpriteRuzovaStarLeap);
        ActionSound(vanish ? a::kSoundRuzovaVanish : a::kSoundRuzovaStarShower, 0, 0.8);
        self[pause_Action2] += 1;
    }
}

// Near the arena's edge a moving boss brakes, and stops dead closer in.
void Boss3Director::KeepInArena() {
    Val heading = Sign(self[speed_H]);
    if (InArena(self[x] + heading * kBrakeAhead, self[y])) return;
    if (InArena(self[x] + heading * kStopAhead, self[y])) {
        self[speed_H] *= kBrake;
    } else {
        self[speed_H] = 0;
    }
}
