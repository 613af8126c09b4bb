// The companion: the character no player drives follows its leader (the
// instance in its otherPlayer) by replaying the leader's recent frames from a
// trail queue, a little behind and a little apart.
//
// The trail holds nine values a frame, always enqueued and dequeued
// together: vertical direction, x, y, pose, facing, loop flag, animation
// speed, horizontal scale, vertical scale. There is no framing inside the
// queue; every removal takes whole records or empties it. A record is
// replayed once the queue holds more values than queue_Companion_Max, so that
// threshold is the delay, counted in values.
//
// Before the trail the companion takes over the leader's state, trades
// control in free roam and hops off a mount; while the leader throws it as a
// shell or dances it moves under its own physics instead.
#include <initializer_list>

#include "game/objects/player/oPlayerBatcher_EndStep.h"
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pCollision;
using game::assets::oWater;
using game::assets::oSticky_H;
using game::assets::oSticky_V;
using game::assets::kHookTrade;
using game::assets::kClimbable;
using game::assets::kRivaza;
using game::assets::kZader;
using game::assets::oCamera;
using game::assets::kParticles;
using game::assets::kClimbBlocker;
using game::assets::kSoundDuckHopOff;
using game::assets::kSoundTurtleHopOff;
using game::assets::kSoundShellStop;

// Values in one trail record.
constexpr int kRecord = 9;
// The fall speed cap of the thrown companion, and half of it, at which a
// companion in water slows its sinking.
constexpr double kMaxFall = 3.65;
constexpr double kCountMax = 9999;

// The shell trail's colours, blue-green-red.
constexpr double kShellTrailColour1 = 6352574;
constexpr double kShellTrailColour2 = 5624706;

// v steps one unit toward 0.
#define TOWARD_ZERO(ref) ref -= Sign(ref)

}  // namespace

bool PlayerBatcherEndStep::Companion() {
    self[substate_STICKY_FLOOR] = 0;
    self[isSpawnedCooldown] = 1;
    leader = self[otherPlayer];
    // A companion without a leader has nothing to follow: the trail below
    // reads the leader's values outside any visit of it, and reading a missing
    // instance would stop the game with a runtime error. In play both players
    // always exist, so this guard changes nothing a player sees.
    if (Not(Call(fn::instance_exists, leader))) return false;
    Snapshot();
    if (HandOffs()) return true;
    if (OwnStates()) return false;
    PoseFlags();
    DelayAndOffset();
    if (IsTrue(self[isCompanion])) {
        if (Not(global[g::pause_All])) {
            ThrownMotion();
            Recording();
            DeflectTimer();
        }
        if (Replay()) OffsetCorrection();
    } else {
        Park();
    }
    PoseOverrides();
    return false;
}

// The leader's values as they stand before anything of this block runs.
void PlayerBatcherEndStep::Snapshot() {
    for (auto each : With(leader)) {
        leader_baseState = self[baseState];
        leader_state = self[state];
        leader_mount = self[state_MOUNT_ID];
        leader_throw = self[substate_THROW_PLAYER];
        leader_dance = self[animation_Dance];
        leader_onGround = self[onGround];
        leader_isTurning = self[isTurning];
        leader_pauseThrow = self[pause_Piggyback_Throw];
        leader_speedH = self[speed_H];
        leader_speedV = self[speed_V];
        leader_onMovingPlatform = self[onMovingPlatform];
        leader_isNotIdle = self[isNotIdle];
        leader_player = self[player];
        leader_moveDirectionH = self[move_Direction_H];
        leader_spriteAlt = self[sprite_Alt];
        leader_pushing = self[substate_PUSHING];
        leader_directionV = self[direction_V];
        // A carrying leader's own position: the rounded one lags the carry.
        bool carrying = Eq(leader_baseState, 26);
        leader_x = carrying ? Val(self[x]) : Val(self[roundX]);
        leader_y = carrying ? Val(self[y]) : Val(self[roundY]);
        leader_sprite = self[object_Sprite];
        leader_direction = self[object_Direction];
        leader_spriteLoop = self[sprite_Loop];
        leader_imageSpeed = self[image_speed];
        leader_xscale = self[image_xscale];
        leader_yscale = self[image_yscale];
        other[drawSlopeOffset_Y] = self[drawSlopeOffset_Y];
        other[fire_Distance] = self[fire_Distance];
        other[fire_Distance_Max] = self[fire_Distance_Max];
    }
}

// ---- hand-offs ----

bool PlayerBatcherEndStep::HandOffs() {
    // The companion asks to be carried by a leader standing ready.
    if (IsTrue(self[act_Piggyback]) && Eq(leader_baseState, 26) && IsTrue(leader_onGround)) {
        Call(reset_PlayerState);
        Of(leader)[force_Piggyback] = 1;
    }
    if (IsTrue(leader_throw)) {
        Call(companion_ResetOffset);
    } else {
        self[baseState] = leader_baseState;
        self[state] = leader_state;
        Call(set_LastGroundY);
    }
    if (IsTrue(self[isMultiplayer_FreeRoam])) {
        if (Eq(leader_baseState, 19) && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(kHookTrade)))) {
            Call(set_State, 0);
            for (auto each : With(leader)) Call(tradeControl, 1);
        } else if ((Eq(leader_state, 11) || Eq(leader_state, 12)) && Not(leader_throw) &&
                   IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(kClimbable)))) {
            for (auto each : With(leader)) Call(tradeControl, 1);
            self[y] = Of(leader)[y] - 5;
            Call(reset_Climb, 1, 1);
            self[wasClimbing_H] = 0;
            self[wasClimbing_V] = 0;
        }
    }
    if (Not(leader_mount)) return false;
    if (IsTrue(self[isMultiplayer_FreeRoam]) && (IsTrue(self[act_Piggyback]) || IsTrue(self[act_TagTeam]))) {
        Val ownMount = self[state_MOUNT_ID];
        bool bothOnFoot = Eq(ownMount, -4) && Eq(Of(leader)[state_MOUNT_ID], -4);
        if (Not(self[hold_Piggyback_Lock]) && (Not(self[mountTransformation]) || bothOnFoot) && Ne(ownMount, kRivaza) &&
            Ne(ownMount, kZader)) {
            // The companion's player hops off the leader's mount and takes
            // over; this ends the pass for the frame.
            Call(sfx_Play, Snd(IsTrue(self[isDuck]) ? kSoundDuckHopOff : kSoundTurtleHopOff), 100, 0);
            for (auto each : With(leader)) {
                Call(tradeControl, 1, 1);
                other[y] = self[bbox_top] + 5;
            }
            self[object_Sprite] = 42;
            Val inWater = Call(fn::place_meeting, self[x], self[y], Obj(oWater)) * 1.65;
            Call(action_Jump, 2.3 - inWater - 0.6 * Of(leader)[onGround], 1);
            Val facing = Of(leader)[object_Direction];
            Call(set_Direction, facing, facing);
            Call(set_Mount, -4);
            self[hold_Piggyback_Lock] = 1;
            return true;
        }
    } else {
        self[visible] = Of(leader)[substate_THROW_PLAYER];
        self[hold_Piggyback_Lock] = 0;
    }
    return false;
}

// In a cannon or warping to the leader the companion does not follow the
// trail; the trail is dropped.
bool PlayerBatcherEndStep::OwnStates() {
    Val base = self[baseState];
    if (Eq(base, 7)) {
        Call(fn::ds_queue_clear, self[queue_Companion]);
        self[object_Sprite] = Ne(self[state_MOUNT_ID], -4) ? 77 : 59;
    } else if (Eq(base, 40)) {
        Call(fn::ds_queue_clear, self[queue_Companion]);
        Call(player_WarpMovement);
        self[object_Sprite] = 77;
    } else {
        return false;
    }
    self[sprite_Loop] = 1;
    self[image_speed] = Call(imageSpeed_Scale);
    return true;
}

void PlayerBatcherEndStep::PoseFlags() {
    Val pose = self[object_Sprite];
    climbFlag = Eq(leader_state, 11) && Ge(pose, 5) && Le(pose, 8);
    turnFlag = Ge(pose, 9) && Le(pose, 12);
    plainFlag = Eq(pose, 35) || Eq(pose, 13);
}

// ---- the delay and the offsets, retuned from what the leader does ----

void PlayerBatcherEndStep::DelayAndOffset() {
    Val base = leader_baseState;
    // The delay that lets the companion catch up with a leader moving at its
    // speed: 20 values per pixel a frame.
    auto speedDelay = [&] { return Abs(Call(fn::round, leader_speedH)) * 20 + 1; };
    if (Eq(base, 5) || Eq(base, 7) || Eq(base, 19)) {
        if (IsTrue(leader_throw)) return;
        Call(companion_Offset_X_Max_Decrement, 2);
        TOWARD_ZERO(self[offset_X]);
        TOWARD_ZERO(self[offset_Y]);
        Val requeue = 1;
        if (IsTrue(leader_onMovingPlatform)) requeue = Call(companion_ReQueue);
        if (Eq(global[g::activeBucket], 1)) {
            self[queue_Companion_Max] = Ne(global[g::water_Speed_H], 0) ? Val(10 + 20 * self[isDuck]) : Val(30);
            Call(companion_DeQueue);
        } else if (IsTrue(requeue)) {
            self[queue_Companion_Max] = speedDelay();
            Call(companion_DeQueue);
        }
        if (Eq(base, 5)) {
            self[queue_Companion_Max] = 0;
            Call(companion_DeQueue);
        }
    } else if (Eq(base, 8)) {
        self[queue_Companion_Max] = 35;
        self[offset_X_Max] = 10;
        Call(companion_DeQueue);
    } else if (Eq(base, 21) || Eq(base, 33)) {
        self[queue_Companion_Max] = 7;
        Call(companion_Offset_X_Max_Decrement, 2);
        Call(companion_DeQueue);
    } else if (Eq(base, 26)) {
        // Riding on the leader's back: a seat by character.
        self[offset_X_Max] += Sign(7 - self[offset_X_Max]);
        self[offset_X] = 0;
        if (IsTrue(leader_isTurning)) {
            if (IsTrue(self[isDuck])) self[offset_Y] = 5;
            if (IsTrue(self[isTurtle])) self[offset_Y] = 7;
        } else {
            if (IsTrue(self[isDuck])) {
                self[offset_X] = 4;
                self[offset_Y] = 5;
            }
            if (IsTrue(self[isTurtle])) {
                self[offset_X] = 6;
                self[offset_Y] = 7;
            }
        }
        self[offset_X] *= self[object_Direction];
        self[offset_Y] -= Call(fn::round, (1 - Of(leader)[squish_YScale]) * 10);
    } else if (IsTrue(leader_pushing)) {
        self[queue_Companion_Max] = 7;
        Call(companion_Offset_X_Max_Decrement, 2);
        Call(companion_DeQueue);
        self[offset_X_Max] = 2;
        self[offset_X] = IsTrue(self[isTurtle]) ? 2 : -2;
        self[offset_X] *= self[object_Direction];
    } else if (turnFlag) {
        self[offset_X_Max] = Clamp(self[offset_X_Max] + 1, 0, IsTrue(self[isDuck]) ? 2 : 5);
    } else if (climbFlag) {
        if (IsTrue(self[collision_H]) && Eq(leader_state, 11)) return;
        self[offset_X_Max] = Clamp(self[offset_X_Max] + 1, 0, Eq(leader_speedH, 0) ? 20 : 15);
        self[offset_X] = Clamp(self[offset_X] + self[object_Direction], -12, 12);
    } else if (IsTrue(leader_dance) || IsTrue(leader_mount)) {
        self[queue_Companion_Max] = 1;
        Call(companion_Offset_X_Max_Decrement, 5);
        Call(companion_DeQueue);
    } else if (IsTrue(leader_throw)) {
        // The thrown companion keeps its delay.
    } else if (IsTrue(global[g::player_MagnetID]) || IsTrue(leader_onMovingPlatform) ||
               IsTrue(global[g::player_PauseFrames][leader_player])) {
        Call(companion_Offset_X_Max_Decrement, 2);
        TOWARD_ZERO(self[offset_X]);
        Val requeue = 1;
        if (IsTrue(leader_onMovingPlatform)) requeue = Call(companion_ReQueue);
        if (IsTrue(requeue)) {
            self[queue_Companion_Max] = speedDelay();
            Call(companion_DeQueue);
        }
    } else if (Ne(global[g::activeBucket], 1)) {
        // Walking: the side offset narrows while the leader moves and widens
        // again while it stands; the delay grows back to its full length.
        if (Ne(leader_moveDirectionH, 0) && Ne(leader_baseState, 26)) {
            self[offset_X_Max] = Clamp(self[offset_X_Max] - 1, 0, kCountMax);
        } else {
            self[offset_X_Max] = Clamp(self[offset_X_Max] + 1, 0, 17);
        }
        Call(companion_ReQueue);
    } else {
        Call(companion_ReQueue, 3, 30);
    }
}

// ---- the thrown shell and the dance ----

void PlayerBatcherEndStep::ThrownMotion() {
    bool thrownShell = IsTrue(self[isTurtle]) && IsTrue(leader_throw) && Not(global[g::player_Warping]);
    if (Not(leader_dance) && !thrownShell) return;
    self[collisionPause] = Clamp(self[collisionPause] - 1, 0, kCountMax);
    self[gravity_Direction] = global[g::gravity_Direction];
    self[gravity_Strength] = global[g::gravity];
    if (IsTrue(leader_throw)) {
        // A shell far out of view comes back to its thrower.
        Val magnetised = 0;
        for (auto camera : With(Obj(oCamera))) magnetised = self[isMagnetised];
        Val px = self[x];
        Val py = self[y];
        if (Lt(px, global[g::view_X] - 160) || Gt(px, global[g::view_X2] + 160) ||
            (Not(magnetised) && Lt(0, py) && Lt(py, global[g::view_Y] - 30)) || Gt(py, global[g::view_Y2] + 70)) {
            Call(player_WarpToOtherPlayer, -1);
            for (auto each : With(leader)) Call(reset_Piggyback);
        }
        bool moving = Gt(Abs(self[speed_H]), 1) || Gt(Abs(self[speed_V]), 0.5);
        if (IsTrue(global[g::option_Gameplay_Particles]) && moving && Not(self[throwTrail])) {
            Val type = Le(self[throwTrail], -10) ? Val(Of(Obj(kParticles))[particle_ShellThrow_Ricochet])
                                                 : Val(Of(Obj(kParticles))[particle_ShellThrow]);
            Call(fn::part_type_color2, type, kShellTrailColour1, kShellTrailColour2);
            Call(fn::part_particles_create, Of(Obj(kParticles))[particle_System],
                 self[x] - self[object_Width] * 0.5 * Sign(self[speed_H]), self[y] - self[object_Height], type, 1);
            self[throwTrail] = 3;
        }
    }
    Val base = self[baseState];
    if (Eq(base, 19)) {
        self[speed_H] = 0;
        self[speed_V] = 0;
    } else if (Eq(base, 33)) {
        self[speed_H] = 0;
        self[speed_V] = 0.25;
        if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oSticky_V)))) Call(set_State, 0);
    } else if (Eq(base, 34)) {
        self[gravity_Strength] = 0.03375;
        if (Ge(self[speed_V], kMaxFall * 0.5)) self[speed_V] *= 0.25;
        self[speed_H] -= 0.07 * self[object_Direction];
        self[speed_V] -= 0.07 * self[gravity_Direction];
    } else {
        // The first five frames of a throw fly nearly level.
        if (Lt(self[throw_Duration], 5)) {
            self[gravity_Strength] *= 0.1;
            self[throw_Duration] += 1;
        } else {
            self[throw_Duration] = 5;
        }
        self[speed_H] -= (0.05 - 0.025 * self[onIce]) * self[object_Direction];
        self[speed_V] += self[gravity_Strength] * self[gravity_Direction];
        if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oSticky_V))) || IsTrue(global[g::cutscene])) {
            bool sticks = IsTrue(self[onGround]) && Not(self[isDead]) &&
                          IsTrue(Call(fn::place_meeting, self[x], self[y] + self[direction_V], Obj(oSticky_H)));
            self[substate_STICKY_FLOOR] = sticks ? 1 : 0;
        } else {
            Call(set_State, 33);
            Call(sfx_Play, Snd(kSoundShellStop), 100, 0, 0.8);
            if (IsTrue(Call(fn::place_meeting, self[x] + 5, self[y], Obj(pCollision)))) {
                Call(set_Direction, 1, 1);
            } else {
                Call(set_Direction, -1, -1);
            }
        }
    }
    if (IsTrue(self[onMovingPlatform])) self[speed_H] *= 0.95;
    if (IsTrue(self[substate_STICKY_FLOOR])) self[speed_H] *= 0.85;
    if (Ge(Abs(self[speed_H]), 0.1)) {
        Call(set_Direction, Sign(self[speed_H]));
    } else {
        self[speed_H] = 0;
    }
    if (Not(self[wasHook]) && Lt(self[speed_V], -0.8)) self[speed_V] = -0.8;
    if (Gt(self[speed_V], kMaxFall)) self[speed_V] = kMaxFall;
    if (IsTrue(leader_dance)) {
        // The companion runs along with the dance and hops over steps.
        self[speed_H] = 2.35;
        Call(set_Direction, Sign(self[speed_H]));
        if (IsTrue(Call(fn::place_meeting, self[x] + self[speed_H], self[y] - 1, Obj(pCollision)))) self[speed_V] = -2.8;
    }
    Call(collision_Actor, undefined, undefined, undefined, undefined, 1);
    Call(outOfBounds, wrapH);
}

// ---- the trail ----

// Whether the trail stands still this frame: the leader dances, or throws
// the turtle as a shell.
#define TRAIL_HELD() (IsTrue(leader_dance) || (IsTrue(leader_throw) && Not(self[isDuck])))

void PlayerBatcherEndStep::Recording() {
    Val queue = self[queue_Companion];
    if (Not(pausePlayer) && Eq(self[pause_Frames], 0)) {
        if (!TRAIL_HELD()) {
            for (const Val* value : {&leader_directionV, &leader_x, &leader_y, &leader_sprite, &leader_direction,
                                     &leader_spriteLoop, &leader_imageSpeed, &leader_xscale, &leader_yscale}) {
                Call(fn::ds_queue_enqueue, queue, *value);
            }
            self[speed_H] = 0;
            self[speed_V] = 0;
            self[onMovingPlatform] = -4;
        } else {
            Val size = Call(fn::ds_queue_size, queue);
            for (Val i = 0; Lt(i, size); i += 1) Call(fn::ds_queue_dequeue, queue);
        }
    } else {
        if (Not(leader_mount)) self[visible] = 1;
        self[pause_Frames] = Clamp(self[pause_Frames] - 1, 0, kCountMax);
    }
}

void PlayerBatcherEndStep::DeflectTimer() {
    self[state_DEFLECT_REMAINING] = Clamp(self[state_DEFLECT_REMAINING] - 1, 0, kCountMax);
    if (Eq(self[state_DEFLECT_REMAINING], 0)) Call(set_State_Conditionally, 0, undefined, 16);
}

bool PlayerBatcherEndStep::Replay() {
    if (IsTrue(pausePlayer) || TRAIL_HELD()) return false;
    Val queue = self[queue_Companion];
    Val n = Call(fn::ds_queue_size, queue);
    self[speed_H] = leader_speedH;
    self[speed_V] = leader_speedV;
    // A short trail behind an airborne leader: the duck, its flap done,
    // closes in half a pixel a frame.
    if (Lt(n, self[queue_Companion_Max]) && Not(leader_onGround) && IsTrue(self[isDuck]) &&
        Ge(self[image_index], self[image_number] - 1)) {
        if (Lt(self[x], leader_x)) self[x] += 0.5;
        if (Gt(self[x], leader_x)) self[x] -= 0.5;
        Val stepY = leader_directionV * 0.5;
        if (Lt(self[y], leader_y)) self[y] += stepY;
        if (Gt(self[y], leader_y)) self[y] -= stepY;
        if (Lt(Abs(self[x] - leader_x), 0.5)) self[x] = leader_x;
        if (Lt(Abs(self[y] - leader_y), 0.5)) self[y] = leader_y;
    }
    bool due = Ge(n, kRecord) && Not(leader_dance) && (Eq(leader_baseState, 26) || Gt(n, self[queue_Companion_Max]));
    if (!due) return false;
    self[offset_X] = Clamp(self[offset_X], -self[offset_X_Max], self[offset_X_Max]);
    Val vertical = Call(fn::ds_queue_dequeue, queue);
    Val recordX = Call(fn::ds_queue_dequeue, queue);
    Val recordY = Call(fn::ds_queue_dequeue, queue);
    self[direction_V] = vertical;
    if (IsTrue(leader_pauseThrow)) {
        // Held up for a throw: in front of the leader, raised as the throw
        // winds up.
        double windUp = Gt(leader_pauseThrow, 10) ? 1 : 0;
        self[x] = recordX - 6 * self[object_Direction] - 2 * self[object_Direction] * windUp;
        self[y] += 2 * windUp;
    } else {
        self[x] = recordX - self[offset_X];
        if (Eq(leader_baseState, 26)) {
            self[y] = recordY - (self[offset_Y] - 1 + 2 * self[isDuck]) * leader_directionV;
        } else {
            self[y] = recordY - self[offset_Y];
        }
    }
    self[object_Sprite] = Call(fn::ds_queue_dequeue, queue);
    // Still sliding to its side offset: a walking pose.
    Val offsetX = self[offset_X];
    if ((climbFlag || Eq(self[object_Sprite], 35)) && Not(self[collision_H]) && Not(self[collision_V]) && Ne(offsetX, 0) &&
        Ne(Abs(offsetX), Abs(self[offset_X_Max]))) {
        if (IsTrue(leader_onGround)) self[object_Sprite] = 51;
        if (climbFlag) self[object_Sprite] = 7;
    }
    Call(set_Direction, Call(fn::ds_queue_dequeue, queue));
    self[sprite_Loop] = Call(fn::ds_queue_dequeue, queue);
    self[image_speed] = Call(fn::ds_queue_dequeue, queue);
    self[image_xscale] = Call(fn::ds_queue_dequeue, queue);
    if (turnFlag) Call(set_Direction, -self[object_Direction], -self[image_xscale]);
    self[image_yscale] = Call(fn::ds_queue_dequeue, queue);
    return true;
}

// A non-player that is not the companion waits hidden on the leader.
void PlayerBatcherEndStep::Park() {
    self[x] = leader_x;
    self[y] = leader_y;
    self[visible] = 0;
}

// ---- offset correction and poses ----

bool PlayerBatcherEndStep::SolidAt(const Val& dx, const Val& dy, std::initializer_list<int> types) {
    Val t[7];
    size_t i = 0;
    for (int type : types) t[i++] = type;
    return Ne(Call(collision_Lister, undefined, dx, dy, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), -1);
}

// The usual lists of collision types the offset tests read.
#define FULL_LIST {0, 1, 2, 3, 4, 6, 5}
#define WITHOUT_0 {1, 2, 3, 4, 6, 5}

// The offsets hold the companion a little apart from the leader: they are
// corrected so it stands in no wall and floats at no ledge.
void PlayerBatcherEndStep::OffsetCorrection() {
    constexpr double k = 2;  // offset step on a climb
    if (Eq(leader_baseState, 10)) {
        if (climbFlag) {
            self[y] -= 4 - 8 * self[isDuck];
        } else if (Eq(leader_state, 11)) {
            // Like the other climb state: the side offset closes in by k.
            self[offset_X] -= Sign(self[offset_X]) * k;
            if (Lt(Abs(self[offset_X]), k)) self[offset_X] = 0;
        }
        if (turnFlag) {
            self[x] -= 2 * self[image_xscale] + 3 * self[image_xscale] * self[isDuck];
        } else if (Eq(leader_state, 12)) {
            self[offset_X] -= Sign(self[offset_X]) * k;
            if (Lt(Abs(self[offset_X]), k)) self[offset_X] = 0;
        }
    }
    bool free = false;
    if (Eq(leader_baseState, 26)) {
        RidingPoses();
    } else {
        bool clear = !SolidAt(0, 0, {0, 1, 2, 4});
        Val pose = self[object_Sprite];
        bool idleFit = (Eq(leader_isNotIdle, 0) || Eq(leader_baseState, 10)) &&
                       (plainFlag || climbFlag || turnFlag || Eq(pose, 72) || Eq(pose, 51));
        free = clear && (Eq(leader_baseState, 1) || idleFit);
        if (IsTrue(leader_onMovingPlatform)) free = false;
    }
    if (free) {
        Val d = 1.45 * self[object_Direction];
        if (IsTrue(self[collision_H])) {
            if (climbFlag) self[offset_X_Max] = Abs(self[offset_X]);
        } else if (Eq(leader_state, 12)) {
            self[offset_X] -= 1.5 * d;
        } else {
            self[offset_X] += 0.5 * d;
        }
        // Left first, then right.
        for (int i = -1; i <= 1; i += 2) {
            double probe = 2 * i;
            if (climbFlag && Not(Call(fn::place_meeting, self[x] + 5 * probe, self[y], Obj(kClimbBlocker)))) {
                self[collision_H] = 1;
            } else {
                self[collision_H] = Call(fn::place_meeting, self[x] + probe, self[y], Obj(pCollision));
            }
            if (IsTrue(self[collision_H])) break;
        }
    }
    Val facing = self[object_Direction];
    // At a ledge's edge the companion steps back onto it.
    if (SolidAt(0, 1, FULL_LIST) && !SolidAt(0, -2, FULL_LIST) && !SolidAt(-facing, 0, {0, 2})) {
        self[offset_X] += facing;
    }
    if (IsTrue(leader_onGround) || Eq(leader_baseState, 1)) {
        Val behind = -leader_direction;
        if (SolidAt(behind, 1, FULL_LIST)) {
            if (SolidAt(behind, 0, WITHOUT_0)) {
                self[offset_Y] += 1;
            } else if (!SolidAt(behind, 4, FULL_LIST)) {
                self[offset_Y] -= 1;
            }
        } else if (SolidAt(facing, 2, WITHOUT_0)) {
            if (SolidAt(0, 3, WITHOUT_0)) self[offset_Y] -= 1;
        } else {
            TOWARD_ZERO(self[offset_Y]);
            TOWARD_ZERO(self[offset_X]);
        }
        self[offset_Y] = Clamp(self[offset_Y], -10, 10);
    } else if (Ne(Of(leader)[speed_H], 0)) {
        TOWARD_ZERO(self[offset_Y]);
    }
    if (IsTrue(Call(fn::place_meeting, self[x], self[y] - self[direction_V], Obj(pCollision)))) TOWARD_ZERO(self[offset_X]);
    self[offset_X] = Call(fn::round, self[offset_X]);
    self[offset_Y] = Call(fn::round, self[offset_Y]);
}

// On the leader's back the companion takes the carried poses of what the
// leader does.
void PlayerBatcherEndStep::RidingPoses() {
    self[sprite_Loop] = 0;
    self[object_Sprite] = 37;
    for (auto each : With(leader)) {
        bool windUp = IsTrue(self[isTurtle]) && IsTrue(self[pause_Piggyback_Throw]);
        if (windUp) {
            other[object_Sprite] = 66;
        } else {
            if (Ne(self[move_Direction_H], 0) && Not(Call(check_State_BUCKET))) {
                other[sprite_Loop] = 1;
                other[object_Sprite] = 73;
                other[image_index] = self[image_index];
                if (Gt(Abs(self[accel_Run]), 0.315)) other[object_Sprite] = 52;
            }
            if (Eq(self[state], 30)) other[object_Sprite] = 25;
            if (Eq(self[state], 31)) other[object_Sprite] = 44;
        }
        if (IsTrue(self[isTurning])) other[object_Sprite] = 39;
    }
}

void PlayerBatcherEndStep::PoseOverrides() {
    if (Eq(leader_baseState, 26)) {
        // The carry's alternate frame shows the rider at rest.
        if (IsTrue(leader_spriteAlt)) {
            Val pose = self[object_Sprite];
            for (int riding : {25, 37, 39, 44, 52, 66, 73}) {
                if (Eq(pose, riding)) {
                    self[object_Sprite] = 35;
                    self[object_Hitbox] = 35;
                    break;
                }
            }
        }
        return;
    }
    if (Eq(self[object_Sprite], 60)) {
        self[sprite_Loop] = 1;
        self[image_speed] = Call(imageSpeed_Scale);
    }
    if (IsTrue(leader_dance)) {
        self[sprite_Loop] = 1;
        self[image_speed] = Call(imageSpeed_Scale);
        self[object_Sprite] = 51;
    }
    if (IsTrue(leader_throw) && Eq(self[object_Sprite], 54)) {
        // The thrown shell hits with its own box and kicks up dust when it
        // skids fast along the ground.
        self[object_Hitbox] = 54;
        if (IsTrue(self[effect_Cooldown])) {
            self[effect_Cooldown] -= 1;
        } else if (IsTrue(self[onGround]) && Not(self[substate_STICKY_FLOOR]) &&
                   Gt(Abs(self[speed_H]), self[maxSpeed_H] * 0.5)) {
            Call(effect_DirectionChange, "Player"_s, 0);
        }
    } else {
        self[object_Hitbox] = 35;
        self[consecutiveHits] = 0;
    }
}
