// The stage-1 secret exit: a player who walks into the zone sends a placed
// actor flying up and to the left, faster and steeper while any player is in
// base state 19. High in the room and fast enough, the flight ends: an actor
// that is itself in base state 19 leaves the revealed instance where it is,
// and the actor is sent home and kept there until the zone is armed again
// (its starter gone from the zone and the actor not spawned).
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

using stage_events::Placed;

using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The placed actor that flies, and what it reveals.
constexpr int32_t kFlyer = 100612;
constexpr int32_t kRevealed = 100776;
// The base state in which a player (or the flyer) carries the flight on.
constexpr int kCarriedState = 19;
// The flight's accelerations per step and their limits.
constexpr double kAccelH = 0.05;
constexpr double kAccelV = 0.0125;
constexpr double kMaxSpeedH = -2.5;
constexpr double kMaxSpeedV = -5;
// The flight ends above this height once faster than kDoneSpeedH.
constexpr double kDoneHeight = 90;
constexpr double kDoneSpeedH = -2;
// Keeps the flyer from despawning by its own count.
constexpr double kHeld = 9999;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s1_SecretExit_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[activatedBy_Player] = -1;
    self[target] = noone;
    self[move_Accel_H] = 0;
    self[move_Accel_V] = 0;
}

// Only a player, and not in the room's opening steps.
KWL_EVENT(kwl_Object_oEvent_s1_SecretExit_Collision_pPlayer) {
    if (Not(global[g::room_JustStarted]) && Not(self[isActive]) && IsTrue(other[isPlayer])) {
        self[isActive] = 1;
        self[activatedBy_Player] = other[id];
    }
}

KWL_ROUTINE_NAMED(oEvent_s1_SecretExit_resetParameters,
                  "kwl_Script_resetParameters@kwl_Object_oEvent_s1_SecretExit_Step_0", 0) {
    self[move_Accel_H] = 0;
    self[move_Accel_V] = 0;
    self[speed_H] = 0;
    self[speed_V] = 0;
}

namespace {

struct SecretExitStep : kwl::Frame {
    void Run();
    void HoldFlyer();
    bool FlyerSpawned();
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oEvent_s1_SecretExit_Step_0, SecretExitStep);

void SecretExitStep::Run() {
    self[resetParameters] = Method(oEvent_s1_SecretExit_resetParameters);
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], 1)) {
        if (Eq(self[target], noone)) {
            if (IsTrue(Call(fn::instance_exists, Placed(kFlyer)))) self[target] = Placed(kFlyer);
        } else {
            if (Gt(self[move_Accel_H], kMaxSpeedH)) self[move_Accel_H] -= kAccelH;
            if (Gt(self[move_Accel_V], kMaxSpeedV)) self[move_Accel_V] -= kAccelV;
            Val h = self[move_Accel_H];
            Val v = self[move_Accel_V];
            Val carried = 0;
            for (auto player : With(Obj(pPlayer))) {
                if (Eq(self[baseState], kCarriedState)) {
                    Call(set_Direction, -1);
                    carried = 1;
                    break;
                }
            }
            for (auto flyer : With(self[target])) {
                if (Not(self[isSpawned])) {
                    other[isActive] = 0;
                    CallMethod(other[resetParameters]);
                    continue;
                }
                self[facesPlayer] = 0;
                Call(set_Direction, -1, -1);
                self[x] += h * (1 + 0.25 * carried);
                self[y] += v * (1 + 2 * carried);
                if (Lt(self[y], kDoneHeight) && Lt(h, kDoneSpeedH)) {
                    other[isActive] = 2;
                    CallMethod(other[resetParameters]);
                    if (Eq(self[baseState], kCarriedState)) {
                        Call(fn::instance_activate_object, Placed(kRevealed));
                        Val atX = self[x];
                        Val atY = self[y];
                        for (auto revealed : With(Placed(kRevealed))) {
                            self[x] = atX;
                            self[y] = atY;
                        }
                    }
                    self[despawnTimer] = kHeld;
                }
            }
        }
    } else {
        if (!Eq(self[target], noone)) HoldFlyer();
        CallMethod(self[resetParameters]);
    }
    if (Eq(self[isActive], 2) && !Eq(self[target], noone)) {
        for (auto flyer : With(self[target])) Call(spawn_out, 1);
    }
    if (IsTrue(self[activatedBy_Player])) {
        if (Not(Call(fn::place_meeting, self[x], self[y], self[activatedBy_Player])) && IsTrue(self[target]) &&
            !FlyerSpawned()) {
            self[isActive] = 0;
            self[activatedBy_Player] = -1;
            CallMethod(self[resetParameters]);
            if (!Eq(self[target], noone)) HoldFlyer();
        }
    }
}

// The flyer is reached by a visit: a flyer that has left the room is held by
// nothing and counts as not spawned.
void SecretExitStep::HoldFlyer() {
    for (auto flyer : With(self[target])) self[despawnTimer] = kHeld;
}

bool SecretExitStep::FlyerSpawned() {
    bool spawned = false;
    for (auto flyer : With(self[target])) spawned = IsTrue(self[isSpawned]);
    return spawned;
}
