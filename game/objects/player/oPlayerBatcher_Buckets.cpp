// The player batcher's bucket passes. Before the players move, the pre-pass
// finds which bucket is ridden and by whom and keeps the rider drawn with it,
// and the float pass drifts, floats and collides every bucket that is not
// held; after the players, the final pass sets the depths of the bucket's
// parts and of the players around it, animates the sail or the tilt, copies
// the drawing values to the parts, chooses and runs the wake, and removes a
// bucket flagged for destruction.
//
// riddenBucket and bucketRider are the event's locals: every bucket scans
// every player, so they end up naming the last rider in the runner's order,
// and every bucket of the frame takes that rider.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oBucket;
using game::assets::pPlayer;
using game::assets::oCamera;
using game::assets::oWater;
using game::assets::kWaterfall;
using game::assets::kMovingWater;
using game::assets::oWaterFountain;
using game::assets::kSolidFamily;
// While an instance of it exists the wake is chosen again every frame.
using game::assets::kWakeRefresh;

using game::assets::kBackSprite;
using game::assets::kSpriteSailFurled;
using game::assets::kSpriteSailSet;
using game::assets::kSpriteBucketSailing;
using game::assets::kSpriteWakeSlow;
using game::assets::kSpriteWakeFast;
using game::assets::kSpriteWakeFirstFrame;

constexpr double kCountMax = 9999;

// The base state of a bucket sinking in water.
constexpr int kSinking = 34;
// The base state of a player ground-pounding: it keeps the buckets moving.
constexpr int kGroundPound = 21;

// Buoyancy: the rise and fall per frame and the fall cap, scaled by what the
// riders hold (up lifts the bucket, down weighs it down).
constexpr double kSinkAccel = 0.03;
constexpr double kFloatAccel = 0.04;
constexpr double kFactorUp = 0.9;
constexpr double kFactorDown = 1.5;
constexpr double kFallCap = 3.6;
// The vertical speed still water imposes, and the extra lift inside a water
// object that pushes.
constexpr double kStillPush = -0.5;
constexpr double kPushLift = 0.08;

// Turning the tilt frames over at this many frames per 60.
constexpr int kTiltRate = 15;

}  // namespace

// ---- the pre-pass ----

void PlayerBatcherStep::BucketPrePass() {
    for (auto bucket : With(Obj(oBucket))) {
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, kCountMax);
        for (auto each : With(Obj(pPlayer))) {
            if (Ne(self[state_BUCKET_ID], -4)) {
                riddenBucket = self[state_BUCKET_ID];
                bucketRider = self[id];
                if (IsTrue(self[isPlayer]) && Not(self[isAnimating]) &&
                    Not(global[g::player_PauseFrames][self[player]])) {
                    RiderDepth();
                }
            }
            if (Not(allPaused) && Eq(self[baseState], kGroundPound)) groundPoundSeen = 1;
        }
        self[state_BUCKET_ID] = bucketRider;
        if (IsTrue(riddenBucket) && Ne(riddenBucket, self[id]) && Ne(waterDriftH, 0) && IsTrue(bucketActive)) {
            self[destroy] = 1;
        }
    }
}

// A settled rider is drawn just behind its bucket, faces the drift and has
// the camera snap to the water level; one who has climbed out is drawn on the
// player layer once it stands; a companion partner stays behind the rider.
void PlayerBatcherStep::RiderDepth() {
    if (IsTrue(Call(check_State_BUCKET))) {
        self[depth] = Of(riddenBucket)[depth] + 1;
        if (Ne(waterDriftH, 0)) {
            Val drift = Sign(waterDriftH);
            Call(set_Direction, drift, drift);
        }
        Val level = Of(riddenBucket)[waterLevel_Y];
        for (auto camera : With(Obj(oCamera))) self[snapY] = level;
    } else if (IsTrue(self[onGround])) {
        self[depth] = playerDepth;
    }
    for (auto partner : With(self[otherPlayer])) {
        if (Not(self[isPlayer])) self[depth] = other[depth] + 2;
    }
}

// ---- the float pass ----

void PlayerBatcherStep::BucketFloatPass() {
    for (auto bucket : With(Obj(oBucket))) {
        bool playersPaused = false;
        for (auto first : With(Obj(pPlayer))) {
            // A player without a partner has only its own pause frames.
            playersPaused = IsTrue(global[g::player_PauseFrames][self[player]]);
            for (auto partner : With(self[otherPlayer])) {
                playersPaused = playersPaused || IsTrue(global[g::player_PauseFrames][self[player]]);
            }
            break;
        }
        bool held = IsTrue(allPaused) || (IsTrue(riddenBucket) && Ne(bucketActive, 2) &&
                                          (playersPaused || IsTrue(global[g::pause_Player])));
        self[paused] = Not(groundPoundSeen) && held;
        if (IsTrue(self[paused])) continue;
        if (Not(self[isInView])) {
            self[x] += self[speed_H];
            self[speed_V] = 0;
            if (Eq(global[g::timer_Wave_2], 2)) Call(activate_ActorRegion);
            continue;
        }
        BucketFloat();
    }
}

// One bucket in view: drift, buoyancy, the water's push, the collision step
// and the way out from under a ceiling when the water rises.
void PlayerBatcherStep::BucketFloat() {
    self[x] += waterDriftH;
    Val factor = 1;
    if (Ge(self[speed_V], 0.5)) {
        for (auto each : With(Obj(pPlayer))) {
            if (IsTrue(self[isPlayer])) {
                if (IsTrue(self[act_Up])) factor = kFactorUp;
                if (IsTrue(self[act_Down])) factor = kFactorDown;
            }
            if (Ne(factor, 1)) break;
        }
    }
    if (Eq(self[baseState], kSinking)) {
        self[water_Splash] = 0;
        self[speed_V] -= kSinkAccel;
    } else {
        self[water_Splash] += 1;
        self[speed_V] += kFloatAccel * factor;
    }
    Val push = kStillPush;
    bool touching = false;
    if (Gt(self[speed_V], 0)) {
        int32_t count = ToInt(Call(fn::floor, self[waterObject_ArrayLength]));
        for (int32_t i = 0; i < count; ++i) {
            for (auto water : With(self[waterObject][i])) {
                if (IsTrue(Call(fn::place_meeting, self[x], self[y], other[id]))) {
                    touching = true;
                    if (Gt(other[speed_V], 0)) {
                        push = 1;
                        break;
                    }
                }
            }
        }
    }
    for (auto water : With(Obj(oWater))) {
        if (Eq(self[object_index], Obj(kWaterfall)) || Eq(self[object_index], Obj(kMovingWater))) continue;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], other[id]))) {
            touching = false;
            other[inFountain] = -4;
            if (Eq(self[object_index], Obj(oWaterFountain))) {
                Val lift = self[move_Speed] * 3;
                push = -lift;
                other[speed_V] -= lift;
                other[inFountain] = self[id];
            } else {
                other[waterType] = self[waterType];
                other[returnWaterType] = self[waterType];
                other[waterLevel_Y] = self[bbox_top];
                if (Ne(self[speed_V], 0)) {
                    push = self[speed_V] * 1.25;
                    other[speed_V] += self[speed_V];
                }
            }
        } else {
            // Near a surface below, the fall is damped (once for every body
            // that does not hold the bucket).
            for (auto b : With(other[id])) {
                if (!touching && Gt(self[speed_V], 0.5) &&
                    IsTrue(Call(fn::place_meeting, self[x], self[y] + self[speed_V] * 3, Obj(oWater)))) {
                    self[speed_V] *= Gt(self[speed_V], 3.2) ? 0.65 : 0.8;
                }
            }
        }
    }
    if (Le(self[speed_V], push) || touching) {
        if (touching && Gt(push, 0)) {
            self[speed_V] += kPushLift * factor;
        } else if (Lt(push, 0)) {
            self[speed_V] = push;
        }
    }
    if (Gt(self[speed_V], kFallCap * factor)) self[speed_V] = kFallCap * factor;
    Call(collision_Actor, 0, undefined, undefined, undefined, 1, undefined, undefined, undefined);
    if (Lt(global[g::water_Speed_V], 0)) {
        for (int side : {-1, 1}) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y] - 20, Obj(kSolidFamily))) &&
                Not(Call(fn::place_meeting, self[x] + 2 * side, self[y] - 20, Obj(kSolidFamily)))) {
                self[x] += side;
                for (auto each : With(Obj(pPlayer))) self[x] += side;
                break;
            }
        }
    }
}

// ---- the final pass ----

void PlayerBatcherStep::FinalBucketPass() {
    bool waterMoving = Ne(global[g::water_Speed_H], 0);
    Val baseDepth = global[g::layer_Objects] + 20;
    for (auto bucket : With(Obj(oBucket))) {
        Val partDepth = self[startDepth];
        Val push = Gt(Abs(self[move_Accel_H]), 0.45) ? Sign(self[move_Accel_H]) : Val(0);
        self[move_Accel_H] = 0;
        Val riders = 0;
        for (auto each : With(Obj(pPlayer))) riders += Call(check_State_BUCKET);
        for (auto each : With(Obj(pPlayer))) {
            if (IsTrue(self[isPlayer])) BucketNeighbourDepth(riders, partDepth);
        }
        if (waterMoving) {
            SailWithTheDrift();
        } else if (Not(allPaused)) {
            BucketTilt(push);
        }
        self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
        self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
        self[drawSquish_X] = self[image_xscale] * global[g::modifier_Chaos_SIZE_X];
        self[drawSquish_Y] = self[image_yscale] * global[g::modifier_Chaos_SIZE_Y];
        kwl::Var* parts[] = {&backImage, &sailImage};
        for (int index = 0; index < 2; ++index) {
            Val part = self[*parts[index]];
            if (Not(part)) continue;
            Val depthOf = (Eq(waterDriftH, 0) ? baseDepth : partDepth) - index;
            for (auto each : With(part)) {
                self[x] = other[drawOffset_X];
                self[y] = other[drawOffset_Y];
                self[image_xscale] = other[drawSquish_X];
                self[image_yscale] = other[drawSquish_Y];
                self[depth] = depthOf;
            }
        }
        Val facing = self[object_Direction];
        if (Ne(self[state_BUCKET_ID], -4)) {
            for (auto rider : With(self[state_BUCKET_ID])) {
                bool keep = Ne(waterDriftH, 0) || IsTrue(Call(check_State_BUCKET));
                waterDriftH = keep ? Val(self[speed_H]) : Val(0);
                facing = self[object_Direction];
            }
        }
        if (Eq(self[drawIndex], 0) || IsTrue(Call(fn::instance_exists, Obj(kWakeRefresh)))) ChooseWake(facing);
        if (Not(self[paused])) RunWake();
        if (IsTrue(self[destroy])) Call(object_Destroy, undefined, undefined);
    }
}

// One player's depth against the bucket (self is the player, other the
// bucket), and the depth the bucket's parts take behind it.
void PlayerBatcherStep::BucketNeighbourDepth(const Val& riders, Val& partDepth) {
    if (Ne(riders, 0)) {
        self[depth] = other[depth] + 20;
        partDepth = self[depth] + 20;
    } else if (Eq(global[g::activeBucket], 0) || Eq(global[g::activeBucket], 2)) {
        self[depth] = global[g::layer_Player];
        partDepth = other[depth] + 20;
    } else if (Eq(global[g::activeBucket], 1)) {
        if (IsTrue(self[onGround]) && Not(self[isAnimating])) {
            self[depth] = other[startDepth] + 20;
            partDepth = other[startDepth] + 10;
        } else if (Gt(self[speed_V], -2.52) && Not(global[g::player_PauseFrames][self[player]]) &&
                   Not(self[isAnimating])) {
            // Falling towards the bucket: in front of it.
            self[depth] = other[depth] - 10;
            partDepth = self[depth] + 20;
        } else {
            self[depth] = other[depth] + 10;
            partDepth = other[depth] + 20;
        }
    }
    Val own = self[depth];
    for (auto partner : With(self[otherPlayer])) self[depth] = own + 1;
}

// Drifting water: the sail shows; the bucket and its back follow the sail's
// frame, and its sailing sprites while the sail is set.
void PlayerBatcherStep::SailWithTheDrift() {
    for (auto sail : With(self[sailImage])) {
        self[image_alpha] = 1;
        if (Not(bucketActive)) {
            self[sprite_index] = Spr(kSpriteSailFurled);
            self[image_index] = 0;
        }
        bool sailSet = Eq(self[sprite_index], Spr(kSpriteSailSet));
        Val frameIndex = self[image_index];
        for (auto b : With(other[id])) {
            self[image_index] = frameIndex;
            if (sailSet) self[sprite_index] = Spr(kSpriteBucketSailing);
            for (auto back : With(self[backImage])) {
                self[image_index] = frameIndex;
                if (sailSet) self[sprite_index] = Spr(kBackSprite);
            }
        }
    }
}

// Still water: the sail hides and the bucket tilts towards the side it is
// pushed (frames 4 to 8 lean one way with 6 the full lean, 0 to 4 the other
// with 2), or rocks back to upright (frame 0) without a push.
void PlayerBatcherStep::BucketTilt(const Val& push) {
    for (auto sail : With(self[sailImage])) self[image_alpha] = 0;
    Val step = global[g::FPS][kTiltRate];
    self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
    Val frameIndex = self[image_index];
    if (Eq(push, -1)) {
        if (Ne(Call(fn::floor, frameIndex), 6)) {
            self[image_index] = Clamp(frameIndex + step * Sign(6 - frameIndex), 4, 8);
        }
    } else if (Eq(push, 1)) {
        if (Ne(Call(fn::floor, frameIndex), 2)) {
            self[image_index] = Clamp(frameIndex + step * Sign(2 - frameIndex), 0, 4);
        }
    } else if ((Ge(frameIndex, 2) && Lt(frameIndex, 4)) || (Gt(frameIndex, 5) && Lt(frameIndex, 8))) {
        self[image_index] += step;
    } else {
        self[image_index] = 0;
    }
    Val tilt = self[image_index];
    for (auto back : With(self[backImage])) self[image_index] = tilt;
}

// The wake at the waterline: a long double wake at a fast drift, a short one
// otherwise, and a still one on the room's first frame.
void PlayerBatcherStep::ChooseWake(const Val& facing) {
    Val wakeFacing = Eq(waterDriftH, 0) ? facing : Sign(waterDriftH);
    if (IsTrue(global[g::room_JustStarted])) {
        self[drawSprite] = Spr(kSpriteWakeFirstFrame);
    } else if (Gt(Abs(waterDriftH), 1)) {
        self[drawSprite] = Spr(kSpriteWakeFast);
        Val scale = self[drawSquish_X2];
        self[drawOffset_X3] = self[x] - 14 * scale;
        self[drawOffset_X2] = self[drawOffset_X] + 7 * scale;
        self[drawOffset_Y3] = self[waterLevel_Y] + 3;
        self[drawOffset_Y2] = self[drawOffset_Y3] - 2;
        self[drawSquish_X2] = wakeFacing;
    } else {
        self[drawSprite] = Spr(kSpriteWakeSlow);
        self[drawOffset_X3] = self[x] + wakeFacing * 1.45;
        self[drawOffset_X2] = -9999;
        self[drawOffset_Y3] = self[waterLevel_Y] + 4;
        self[drawOffset_Y2] = -9999;
        self[drawSquish_X2] = 1;
    }
    self[drawColour] = global[g::waterType_Splash][self[waterType]];
}

// The wake plays once through and starts over, the fast one quicker the
// faster the drift.
void PlayerBatcherStep::RunWake() {
    Val frames = Call(fn::sprite_get_number, self[drawSprite]);
    if (Eq(self[drawSprite], Spr(kSpriteWakeSlow))) {
        self[drawIndex] += global[g::FPS][22];
    } else if (Eq(self[drawSprite], Spr(kSpriteWakeFast))) {
        self[drawIndex] += global[g::FPS][12] + global[g::FPS][8] * Abs(waterDriftH);
    }
    if (Gt(self[drawIndex], frames)) {
        self[drawIndex] = 0;
        self[drawAlpha] = 1;
    }
}
