// The boss 6 director's scene 5: the tentacle actor lets the held
// characters go and the arena changes behind a screen transition.
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

constexpr double kFarAway = 9999;
// Scene 5: the frames of its steps, the bars' lift, the boss's drift.
constexpr double kLiftFrom = 210;
constexpr double kLiftSpeed = 3;
constexpr double kLiftMax = 100;
constexpr double kQuietFrame = 90;
constexpr double kCoverFrame = 210;
constexpr double kCinematicFrame = 240;
constexpr double kRebuildFrame = 270;
constexpr double kNextSceneFrame = 330;
constexpr double kDriftFrom = 120;
constexpr double kDriftX = 0.75;
constexpr double kDriftY = 1.25;
// The boss's hover between two lines: braking, reversal, cruise, speed-up.
constexpr double kHoverTop = 100;
constexpr double kHoverBottom = 70;
constexpr double kHoverBrake = 0.95;
constexpr double kStopSpeed = 0.05;
constexpr double kCruiseFrames = -60;
constexpr double kSpeedUp = 0.1;
// The release: the tentacle tips, how far above them the characters fly
// out, their speeds and the twister state that lets them go.
constexpr double kReleaseTwister = 2;
constexpr double kReleaseAbove = 30;
constexpr double kReleaseSpeedH = 0.25;
constexpr double kReleaseSpeedV = -2.8;
// The cover: held until the rebuild shortens it.
constexpr double kCoverHold = 9999;
constexpr double kCoverDirection = 2;
constexpr double kCoverMove = -1;
constexpr double kCoverRest = 60;
// The players' and the camera's spot at the anchor.
constexpr double kPlayersRight = 40;
constexpr double kPlayersAbove = 60;
constexpr double kCameraLeft = 213;
constexpr double kBossWait = 120;
// The carriers: spacing, offsets from Capt. Pipt, the wait per player
// number, the flight.
constexpr double kCarrierLeft = 180;
constexpr double kCarrierSpacing = 60;
constexpr double kCarrierAbove = 1;
constexpr double kCarrierWaitPerPlayer = 15;
constexpr double kCarrierRunX = 200;
constexpr double kCarrierRunY = 400;
constexpr double kCarrierLift = 25;
constexpr double kCarrierFrames = 120;

// The first arena's layers leave, the second arena's come back.
constexpr int32_t kFirstArenaLayers[] = {143650, 143964, 143969, 143967, 143971, 143973, 143977};
constexpr int32_t kSecondArenaLayers[] = {143963, 143968, 143976};

}  // namespace

void Boss6Step::SlideCover(double direction) {
    self[transition] = Call(screenTransition, undefined, undefined, kCoverHold, Spr(a::kSpriteTransitionSlide),
                            Spr(a::kSpriteTransitionSlide), undefined, undefined, direction, direction, kCoverMove,
                            kCoverMove, undefined, undefined, undefined, undefined, undefined);
}

void Boss6Step::TentacleRelease() {
    if (Ge(self[scene_Time], kLiftFrom)) {
        self[healthBarOffsetY] = Clamp(self[healthBarOffsetY] + kLiftSpeed, 0, kLiftMax);
    }
    if (Eq(self[scene_Time], 0)) {
        BossHover();
        ReleaseCheck();
        return;
    }
    if (Eq(self[scene_Time], kCoverFrame)) {
        SlideCover(kCoverDirection);
    } else if (Eq(self[scene_Time], kCinematicFrame)) {
        Call(cutscene, 1, 1);
    } else if (Eq(self[scene_Time], kRebuildFrame)) {
        ChangeArena();
    } else if (Eq(self[scene_Time], kNextSceneFrame)) {
        self[scene] += 1;
        self[scene_Time] = 0;
        return;
    } else if (Ne(self[scene_Time], kQuietFrame) && Ge(self[scene_Time], kDriftFrom) &&
               Lt(self[scene_Time], kRebuildFrame)) {
        for (auto boss : With(Obj(kBoss))) {
            self[x] = Clamp(self[x] - kDriftX, global[g::view_X1], global[g::view_X2]);
            self[y] = Clamp(self[y] - kDriftY, 0, global[g::view_Y2]);
        }
    }
    self[scene_Time] += 1;
}

// The boss bobs up and down between two lines of the view while it is still
// healthy or low in the view.
void Boss6Step::BossHover() {
    for (auto boss : With(Obj(kBoss))) {
        if (!(Gt(self[hp], self[hp1]) || Gt(self[y], global[g::view_Y] + kHoverTop))) continue;
        if (IsTrue(self[isSlowing])) {
            self[directionSpeed] *= kHoverBrake;
            if (Lt(Abs(self[directionSpeed]), kStopSpeed)) {
                self[direction_V] = -self[direction_V];
                self[isSlowing] = kCruiseFrames;
            }
        } else {
            self[isSlowing] -= Sign(self[isSlowing]);
            if (Eq(self[isSlowing], 0)) {
                bool goingUp = Lt(self[directionSpeed], 0) && Lt(self[y], global[g::view_Y] + kHoverTop);
                bool goingDown = Ge(self[directionSpeed], 0) && Gt(self[y], global[g::view_Y2] - kHoverBottom);
                self[isSlowing] = (goingUp || goingDown) ? 1 : 0;
            }
            self[directionSpeed] = Clamp(Abs(self[directionSpeed]) + kSpeedUp,
                                        -self[directionSpeed_Max], self[directionSpeed_Max]) *
                                   self[direction_V];
        }
        self[y] += self[directionSpeed];
    }
}

// Once the tentacle actor's twister is up, each living character it holds
// flies out above its tentacle's tip and the tentacles hang empty.
void Boss6Step::ReleaseCheck() {
    for (auto tentacles : With(Obj(kTentacles))) {
        if (Ne(self[twister], kReleaseTwister)) continue;
        for (auto boss : With(Obj(kBoss))) self[isActive] = 0;
        Val holder = self[id];
        for (auto runner : With(Obj(a::pPlayer))) {
            if (IsTrue(global[g::player_isDead][self[player]])) continue;
            Val held = IsTrue(self[isDuck]) ? Spr(a::kSpriteTentacleDuck) : Spr(a::kSpriteTentacleTurtle);
            Val releaseX, releaseY, speed;
            bool released = false;
            if (Eq(Of(holder)[tentacleSprite_Front], held)) {
                releaseX = Of(holder)[tFX];
                releaseY = Of(holder)[tFY] - kReleaseAbove;
                speed = kReleaseSpeedH;
                released = true;
            } else if (Eq(Of(holder)[tentacleSprite_Back], held)) {
                releaseX = Of(holder)[tBX];
                releaseY = Of(holder)[tBY] - kReleaseAbove;
                speed = -kReleaseSpeedH;
                released = true;
            }
            if (!released) continue;
            Val character = IsTrue(self[isDuck]) ? Spr(a::kSpriteDuckPose60) : Spr(a::kSpriteTurtlePose60);
            Val flyer = Call(effect, Obj(a::oEffect), character, releaseX, releaseY, self[depth], undefined, undefined,
                             undefined, 0);
            Of(flyer)[speed_H] = speed;
            Of(flyer)[speed_V] = kReleaseSpeedV;
            Of(flyer)[sprite_Loop] = 1;
        }
        Of(me)[scene_Time] += 1;
        self[tentacleSprite_Back] = Spr(a::kSpriteTentacleHurt);
        self[tentacleSprite_Front] = Spr(a::kSpriteTentacleHurt);
    }
}

// Behind the cover: the left bar becomes the middle battle's, empty; the
// tentacle actor goes, the second arena comes in, the players, the camera
// and the boss take their places and a carrier waits for each living player.
void Boss6Step::ChangeArena() {
    self[healthBar][kRowSprite][kLeftBar] = Spr(a::sBoss6Bar_Middle);
    self[healthBar][kRowFrame][kLeftBar] = self[healthBarFrames];
    for (auto cover : With(Val(self[transition]))) self[transitionPause] = kCoverRest;
    Call(camera_Unlock);
    for (auto tentacles : With(Obj(kTentacles))) Call(fn::instance_destroy);
    Call(fn::instance_activate_object, Inst(kArenaAnchor));
    Call(fn::instance_activate_object, Obj(a::pParallax));
    for (auto camera : With(Obj(a::oCamera))) self[forceParallax] = 5;
    for (int32_t id : kFirstArenaLayers) {
        for (auto layer : With(Inst(id))) self[startY] += kFarAway;
    }
    for (int32_t id : kSecondArenaLayers) {
        for (auto layer : With(Inst(id))) self[startY] -= kFarAway;
    }
    for (auto anchor : With(Inst(kArenaAnchor))) {
        for (auto runner : With(Obj(a::pPlayer))) {
            self[x] = other[bbox_right] + kPlayersRight;
            self[y] = other[bbox_bottom] - kPlayersAbove;
            Call(set_LastGroundY, undefined, undefined, undefined);
        }
        for (auto camera : With(Obj(a::oCamera))) {
            self[x] = other[bbox_right] - kCameraLeft;
            self[y] = Of(Call(fn::instance_find, Obj(a::pPlayer), 0))[y];
        }
        for (auto boss : With(Obj(kBoss))) {
            self[x] = 0;
            self[y] = 0;
            self[total_Actions] = 0;
            self[pause_Action] = kBossWait;
            self[isActive] = 0;
        }
        Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::kBoss6ArenaProp));
        Call(fn::instance_activate_object, Obj(kPipt));
        double k = 0;
        for (auto runner : With(Obj(a::pPlayer))) {
            if (IsTrue(global[g::player_isDead][self[player]])) continue;
            Val rider = self[id];
            Val carrier = -4;
            for (auto pipt : With(Obj(kPipt))) {
                carrier = Call(fn::instance_create_depth, self[x] - kCarrierLeft + kCarrierSpacing * k,
                               self[y] - kCarrierAbove, global[g::layer_Objects], Obj(kCarrier));
            }
            for (auto each : With(carrier)) {
                self[playerSprite] = IsTrue(Of(rider)[isDuck]) ? Spr(a::kSpriteDuckPose60) : Spr(a::kSpriteTurtlePose60);
                self[pause_Action] = kCarrierWaitPerPlayer * Of(rider)[player];
                self[drawPlayer] = 1;
                self[speed_H] = kCarrierRunX;
                self[speed_V] = kCarrierRunY;
                self[playerX] = self[x] + self[speed_H];
                self[playerY] = self[y] - self[speed_V] - kCarrierLift;
                self[travelDistance] = kCarrierFrames;
                self[speed_H] /= self[travelDistance];
                self[speed_V] /= self[travelDistance];
            }
            k += 1;
        }
    }
}
