// The goal pole, oGoal_Pole: the strength tester at the end of a stage. It
// makes its goal spring beside itself and tells it whether this goal is the
// stage's secret exit. A landing on the spring writes the launch strength
// into the pole, which wakes it: the tube animates, then a wheel climbs the
// pole at a speed set by the strength and slowly loses speed. At the top the
// light comes on, the pole bounces and confetti bursts for six steps; short
// of it the wheel rolls back down.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kConfetti;
using game::assets::kGoalMask;
using game::assets::kSoundGoalWheelDrop;
using game::assets::kSpriteGoalLaunchFull;
using game::assets::kSpriteGoalPoleSecret;
using game::assets::kSpriteGoalSpringBase;
using game::assets::kSpriteGoalWheel;
using game::assets::kSpriteGoalWheelCap;
using game::assets::kSpriteGoalWheelFast;
using game::assets::kSpritePuff;
using game::assets::oEffect;
using game::assets::oGoal_Spring;
using game::assets::pPlayer;
using game::assets::sGoal_Tube;

namespace {

// The chaos modifier that hides the goal.
constexpr double kModifierHideGoal = 92;
// A pole out of view is still drawn while a player is this near.
constexpr double kDrawDistance = 320;
// The secret-found jingle plays this many steps after the pole is made.
constexpr double kSecretJingleDelay = 29;
// Confetti pieces in all, spread over the confetti steps.
constexpr double kConfettiPieces = 100;

}  // namespace

KWL_EVENT(kwl_Object_oGoal_Pole_Create_0) {
    EventInherited();
    // Not hidden: the stage manager's in-view marking shows the pole by it.
    self[hide] = 0;
    self[secretExit] = Not(Call(check_SecretRoom));
    if (IsTrue(self[secretExit])) {
        self[sprite_index] = Spr(kSpriteGoalPoleSecret);
        self[alarm][0] = kSecretJingleDelay;
    }
    self[spring] = Call(fn::instance_create_depth, self[x] - 35, self[y] - 20, self[depth] - 10, Obj(oGoal_Spring));
    Val secret = self[secretExit];
    for (auto pad : With(self[spring])) self[secretExit] = secret;
    self[tubeX] = Of(self[spring])[x] + 23;
    self[wheelX] = self[x] - 3;
    self[wheelY] = self[y] - 6;
    self[wheelSprite] = Spr(kSpriteGoalWheel);
    self[wheelFrame] = 0;
    self[wheelFPS] = 20;
    self[wheelFPSLock] = 0;
    self[wheelFPSLock_Max] = 10;
    self[wheelFPSDrop] = 0;
    self[wheelFPSDropTimer] = 8;
    self[wheelDrop] = 0;
    self[wheel_Distance] = 0;
    self[wheel_Distance_Max] = 56;
    for (int i = 2; i >= 0; --i) {
        self[confetti_X][i] = 0;
        self[confetti_Y][i] = 0;
    }
    self[confetti_X][0] = self[x] + 8;
    self[confetti_Y][0] = self[y] - 12;
    self[confetti_X][1] = self[confetti_X][0] + 4;
    self[confetti_Y][1] = self[confetti_Y][0] - 12;
    self[confetti_X][2] = self[confetti_X][0] + 10;
    self[confetti_Y][2] = self[confetti_Y][0] - 4;
    self[countdown_Confetti] = 6;
    self[confettiPerFrame] = Call(fn::ceil, kConfettiPieces / self[countdown_Confetti]);
    self[light] = 0;
    self[lightFrame] = 1;
    self[lightCountdown] = 6;
    self[isActiveTube] = 0;
    self[tubeFrame] = 0;
    self[tubeFrame_Max] = Call(fn::sprite_get_number, Spr(sGoal_Tube));
    self[yScale_Tube] = 1;
    self[isActive] = 0;
    self[strength] = 0;
    self[springY] = 0;
    self[xScale_Pole] = 1;
    self[mask_index] = Spr(kGoalMask);
}

// The secret exit's jingle.
KWL_EVENT(kwl_Object_oGoal_Pole_Alarm_0) {
    Call(sound_SecretFound, 0);
    for (auto each : With(Obj(pPlayer))) Call(clear_CheckpointLockout);
}

struct GoalPoleStep : kwl::Frame {
    Val playerLayer;  // layer_Player as it was at the start of the step
    bool full = false;

    void Run();
    void Tube();
    void Wheel();
    void Confetti();
};
KWL_EVENT_FRAME(kwl_Object_oGoal_Pole_Step_0, GoalPoleStep);

void GoalPoleStep::Run() {
    playerLayer = global[g::layer_Player];
    if (Not(self[isActive])) {
        if (Ne(self[strength], 0)) self[isActive] = 1;
    } else {
        // A strength that cannot be compared (not a number) is not full.
        Val strengthNow = self[strength];
        Val fullStrength = Of(self[spring])[strength_Full];
        full = IsTrue(Call(fn::is_real, strengthNow)) && Ge(strengthNow, fullStrength);
        if (Not(self[isActiveTube])) {
            Tube();
        } else {
            Wheel();
        }
    }
    if (IsTrue(self[light])) {
        self[lightFrame] += global[g::FPS][self[wheelFPSLock_Max] + 5];
        if (Ne(self[countdown_Confetti], 0)) Confetti();
    }
    if (Ne(self[xScale_Pole], 1)) self[xScale_Pole] += (1 - self[xScale_Pole]) * 0.2;
}

void GoalPoleStep::Tube() {
    self[tubeFrame] += global[g::FPS][20];
    if (Lt(self[tubeFrame], self[tubeFrame_Max])) return;
    self[tubeFrame] = 0;
    self[isActiveTube] = 1;
    Val effectSprite = Spr(kSpritePuff);
    if (full) {
        effectSprite = Spr(kSpriteGoalLaunchFull);
        self[wheelFPSLock] = self[wheelFPSLock_Max];
    } else {
        self[wheelFPS] = Call(fn::round, self[wheelFPS] * (self[strength] / Of(self[spring])[strength_Full] + 0.5));
    }
    Call(effect, Obj(oEffect), effectSprite, self[x] - 6, self[y] - 12, self[depth] - 10, undefined, undefined,
         undefined, 0);
}

void GoalPoleStep::Wheel() {
    Val speed = Abs(self[wheelFPS]);
    Val turn = Sign(self[wheelFPS]);
    if (Ne(self[wheelFPSLock], 0) && Gt(speed, self[wheelFPSLock])) {
        self[wheelFrame] += global[g::FPS][speed] * turn;
        self[wheelSprite] = Spr(kSpriteGoalWheelFast);
    } else {
        self[wheelFrame] += global[g::FPS][Call(fn::round, speed * 1.5)] * turn;
        self[wheelSprite] = Spr(kSpriteGoalWheel);
    }
    if (Lt(self[wheel_Distance], self[wheel_Distance_Max])) {
        self[wheel_Distance] += self[wheelFPS] * 0.1;
        if (Not(self[wheelDrop]) && Lt(self[wheelFPS], 0)) {
            self[wheelDrop] = 1;
            for (auto pad : With(Obj(oGoal_Spring))) Call(sfx_Play, Snd(kSoundGoalWheelDrop), 100, 0);
        }
    } else {
        if (Not(self[light])) {
            self[light] = 1;
            self[springY] = Of(self[spring])[finishY] + 3;
            self[xScale_Pole] = 1.25;
            Call(goal_GroundMap);
        }
        self[wheel_Distance] = self[wheel_Distance_Max];
        if (Ne(self[lightCountdown], 0)) {
            self[lightCountdown] -= 1;
        } else {
            self[wheelFPS] = self[wheelFPSLock];
        }
    }
    if (Le(self[wheel_Distance], 0) || IsTrue(self[light])) {
        if (IsTrue(self[light])) {
            self[wheelFPSDrop] = 1;
        } else {
            self[wheel_Distance] = 0;
        }
        if (Lt(self[wheelFPS], 0)) {
            self[wheelFPS] += 1;
            if (Gt(self[wheelFPS], 0)) self[wheelFPS] = 0;
        }
    }
    if (IsTrue(self[wheelFPSDrop])) {
        if (!full) self[wheelFPSDrop] -= 3;
        self[wheelFPSDrop] -= 1;
    } else {
        self[wheelFPSDrop] = self[wheelFPSDropTimer];
        self[wheelFPS] -= 1;
        if (Eq(self[wheelFPS], 0)) self[wheelFrame] = Call(fn::floor, self[wheelFrame]);
    }
}

void GoalPoleStep::Confetti() {
    for (auto each : With(Obj(pPlayer))) Call(gamepad_Vibrate, 0.7, 0.7, 0.1);
    self[countdown_Confetti] -= 1;
    Val poleId = self[id];
    Val ground = self[springY];
    const int pieces = int(ToReal(self[confettiPerFrame]));
    for (int n = 0; n < pieces; ++n) {
        Val i = IRandomRange(0, 2);
        Val pieceDepth = playerLayer + (i - 1) * 10;
        double groundOffset = Gt(pieceDepth, playerLayer) ? -2 : -1;
        Val pieceX = self[confetti_X][i] + IRandomRange(-1, 1) + self[xScale_Pole];
        Val pieceY = self[confetti_Y][i] + IRandomRange(-1, 1);
        Val piece = Call(fn::instance_create_depth, pieceX, pieceY, pieceDepth, Obj(kConfetti));
        for (auto made : With(piece)) {
            self[tracker] = poleId;
            self[image_index] = IRandomRange(0, self[image_number] - 1);
            self[speed_H] = (IRandomRange(1, 5) + i) * 0.1;
            self[speed_V] = IRandomRange(-3 + i, -5 + i);
            self[groundY] = ground + IRandomRange(groundOffset, 0);
        }
    }
}

KWL_EVENT(kwl_Object_oGoal_Pole_Step_2) {
    // The pole's parent gives it isInView (in view) from its creation, and
    // the stage's in-view marking keeps it; a pole without the flag counts as
    // out of view.
    bool shown = Not(Call(modifier_Check, kModifierHideGoal)) &&
                 ((Has(self, isInView) && IsTrue(self[isInView])) || Le(Call(distance_ToPlayer), kDrawDistance));
    self[draw] = shown;
    self[visible] = self[draw];
    if (!shown) return;
    // The light loops over sub-images 2 to the last; 1 is the unlit pole.
    if (Ge(self[lightFrame], self[image_number])) self[lightFrame] = 2;
    if (Lt(self[tubeFrame], 2)) {
        self[yScale_Tube] = 0;
    } else {
        self[yScale_Tube] = (self[tubeFrame] - 1) * self[tubeFrame] * 0.5;
    }
    self[drawSquish_Y] = self[image_yscale] + self[yScale_Tube] * 0.05;
    self[drawOffset_Y] = self[wheelY] - self[wheel_Distance];
}

KWL_EVENT(kwl_Object_oGoal_Pole_Draw_0) {
    constexpr double kWhite = 0xFFFFFF;
    Call(fn::draw_sprite_ext, self[sprite_index], self[lightFrame], self[x], self[y], self[xScale_Pole], 1, 0, kWhite, 1);
    // The base stands on the pole's line under the spring: of the spring the
    // pole reads only its x, not the pad's height, which moves with every
    // landing.
    Call(fn::draw_sprite, Spr(kSpriteGoalSpringBase), 0, Of(self[spring])[x], self[y]);
    Call(fn::draw_sprite_ext, Spr(sGoal_Tube), self[tubeFrame], self[tubeX], self[y], 1, self[drawSquish_Y], 0, kWhite, 1);
    Call(fn::draw_sprite, self[wheelSprite], self[wheelFrame], self[wheelX], self[drawOffset_Y]);
    Call(fn::draw_sprite, Spr(kSpriteGoalWheelCap), 0, self[wheelX], self[drawOffset_Y]);
}
