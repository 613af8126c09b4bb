// The object batcher's cannon pass: every cannon's squish and timers, its aim
// sweeping between its two angles, its fire direction handed to the players
// inside it, and its movement back and forth along its track.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include <initializer_list>

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// One step of the aim, in degrees.
constexpr double kAimStep = 22.5;
// Frames of a turn at the end of the track; the direction flips halfway.
constexpr int kTurnFrames = 6;
// A player shot from a cannon is in this base state.
constexpr int kInCannon = 7;

}  // namespace

void ObjectBatcherStep::Cannons() {
    for (auto cannon : With(Obj(a::pCannon))) {
        Call(squish_Return);
        for (auto back : With(self[backImage])) {
            self[squish_XScale] = other[squish_XScale];
            self[squish_YScale] = other[squish_YScale];
        }
        for (kwl::Var* timer : {&reFireDelay, &isFiring, &fire_Lock, &angle_Delay}) {
            self[*timer] = Clamp(self[*timer] - 1, 0, 9999);
        }

        // The aim: while active it sweeps in steps with pauses between them;
        // while inactive it waits, then turns back toward its start.
        if (IsTrue(self[isActive])) {
            self[angle_Delay] = self[angle_Delay] * self[angle_ResetRoom_Delay];
            if (Not(self[angle_Delay])) {
                if (IsTrue(self[angle_Alternates])) {
                    if (IsTrue(self[angle_Destination_Cooldown])) {
                        self[angle_Destination_Cooldown] -= 1;
                    } else if (Eq(self[angle_Current], self[angle_Start]) || Eq(self[angle_Current], self[angle_Finish])) {
                        self[angle_Destination] = -self[angle_Destination];
                        self[angle_Delay] = self[angle_Speed] * self[angle_Delay_Node_Amount];
                        self[fire_Lock] = 0;
                        self[angle_Destination_Cooldown] = self[angle_MoveDelay_Speed];
                        self[angle_MoveDelay] = self[angle_Destination_Cooldown];
                    }
                }
                if (IsTrue(self[angle_Continuous])) self[fire_Lock] = 0;
                self[angle_MoveDelay] -= 1;
                if (Not(self[angle_MoveDelay])) {
                    self[angle_MoveDelay] = self[angle_MoveDelay_Speed];
                    if (IsTrue(self[angle_Destination]) || IsTrue(self[angle_Continuous])) {
                        bool atFinish = Eq(self[angle_Current], self[angle_Finish]);
                        if (!(atFinish && Not(self[angle_Continuous]))) {
                            self[angle_Current] -= self[angle_Direction] * kAimStep;
                        }
                    } else if (Ne(self[angle_Current], self[angle_Start])) {
                        self[angle_Current] += self[angle_Direction] * kAimStep;
                    }
                }
                if (IsTrue(self[angle_Delay_Node]) && Eq(Call(fn::frac, self[angle_Current]), 0)) {
                    self[angle_Delay] = self[angle_Speed] * self[angle_Delay_Node_Amount];
                    self[fire_Lock] = 0;
                } else {
                    self[angle_Delay] = self[angle_Speed] * self[angle_Delay_Amount];
                }
            }
        } else if (IsTrue(self[angle_ReturnPause])) {
            self[angle_ReturnPause] -= 1;
        } else if (Ne(self[angle_Current], self[angle_Start])) {
            self[angle_MoveDelay] -= 1;
            if (Not(self[angle_MoveDelay])) {
                self[angle_MoveDelay] = 1;
                self[angle_Current] += self[angle_Direction] * kAimStep;
                if (IsTrue(self[angle_Alternates])) self[angle_Destination] = -1;
            }
        }

        Call(cannon_FireDirection);
        if (Not(self[directionSet])) {
            for (auto character : With(Obj(a::pPlayer))) {
                if (Eq(self[baseState], kInCannon) && Eq(self[state_CANNON_ID], other[id])) {
                    self[cannon_IntendedPath_H] = other[fire_Direction_H];
                    self[cannon_IntendedPath_V] = other[fire_Direction_V];
                }
            }
            self[directionSet] = true;
        }

        if (IsTrue(self[move_WhenActive]) && Not(self[isActive])) continue;
        CannonAxis(x, origin_X, move_Distance_H, move_Speed_H, move_Accel_H, isTurning_H, isTurning_H_Reset);
        CannonAxis(y, origin_Y, move_Distance_V, move_Speed_V, move_Accel_V, isTurning_V, isTurning_V_Reset);
    }
}

// Along one axis the cannon speeds up to its top speed; past the end of its
// track it brakes and, halfway through its turn, heads back.
void ObjectBatcherStep::CannonAxis(const kwl::VarAt& pos, const kwl::VarAt& origin, const kwl::VarAt& distance,
                                   const kwl::VarAt& speed, const kwl::VarAt& accel, const kwl::VarAt& turning,
                                   const kwl::VarAt& turned) {
    if (Eq(self[distance], 0)) return;
    self[accel] += Sign(self[speed]) * 0.1;
    if ((Gt(self[speed], 0) && Gt(self[accel], self[speed])) || (Lt(self[speed], 0) && Lt(self[accel], self[speed]))) {
        self[accel] = self[speed];
    }
    self[pos] += self[accel];
    Val d = Abs(self[pos] - self[origin]);
    if (Eq(self[turning], kTurnFrames * 0.5)) {
        self[speed] = -self[speed];
        self[turned] = true;
    }
    if (Gt(d, self[distance])) {
        if (Not(self[turned])) {
            self[accel] = self[accel] * (Val(0.95) / self[move_Speed_Multiplier]);
            if (Gt(self[move_Speed_Multiplier], 1)) self[accel] = self[accel] * 1.5;
            if (Not(self[turning])) self[turning] = kTurnFrames;
        }
    } else {
        self[turned] = false;
        self[turning] = 0;
    }
    self[turning] = Clamp(self[turning] - 1, 0, 9999);
}
