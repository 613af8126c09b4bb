// The enemy controller, enemyController(caller, action = 0, target = the
// players, stageKind = stageType, actionCode = 0, targetX = 0, doSquishReturn
// = 1): ten small per-frame behaviours of an enemy chosen by action number,
// which the enemy batcher calls in its End Step with self the enemy and other
// the batcher. 0 spawn upkeep, 1 player nearness, 2 facing and the sleeping
// attacker, 3 pause gate, 4 ground chasing and floating, 5 dropping, 6 the
// specials and the pattern movements, 7 swooping, 8 charging, 9 settled.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/objects/enemies/pEnemy_1_Collision.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr int kStateWater = 34;
constexpr int kStateDeflect = 16;
// Frames an enemy counts after spawning before it is settled.
constexpr int kSettledFrames = 30;
// How far a player may be for an enemy of a side-on (5, 6) or upright (7 to
// 10) stage to see it.
constexpr int kNearSideways = 420;
constexpr int kNearUpright = 280;
// The swooper's dive step and its pull-up per frame (the step over 20 frames).
constexpr double kDiveStep = 3.6;
constexpr double kPullUp = 0.18;
// The charger's top speed and the trail shots kept alive at once.
constexpr double kChargeSpeed = 2.65;
constexpr int kTrailShots = 9;

struct EnemyControl : kwl::Frame {
    Val caller, action, target, stageKind, actionCode, targetX, doSquishReturn;
    Val result;
    void Run();
    void SpawnUpkeep();
    void Nearness();
    void Facing();
    void PauseGate();
    void Chase();
    void Float(Val& waterAhead);
    void Drop();
    void Specials();
    void BackAndForth(const Val& motion);
    void Orbit(bool half);
    void Swoop();
    void Charge();
    void ChargeShot();
    Val Play(int32_t sound, const Val& gain = Val(), const Val& pitch = Val()) {
        return Call(sfx_Play, Snd(sound), 100, 0, gain, undefined, undefined, undefined, undefined, pitch);
    }
    // The horizontal and vertical distances between the instance the code
    // runs on and the other one.
    Val DistanceH() { return Call(fn::point_distance, self[x], other[y], other[x], other[y]); }
    Val DistanceV() { return Call(fn::point_distance, other[x], self[y], other[x], other[y]); }
};

}  // namespace

KWL_ROUTINE_WITH_(enemy_Controller, "kwl_Script_enemyController@kwl_Object_pEnemy_1_Collision_Create_0", EnemyControl,
                  7);
void EnemyControl::Run() {
    caller = arg(0);
    action = arg(1, 0);
    target = arg(2, Obj(a::pPlayer));
    stageKind = arg(3, global[g::stageType]);
    actionCode = arg(4, 0);
    targetX = arg(5, 0);
    doSquishReturn = arg(6, 1);
    result = 0;
    // A string or any other number selects nothing.
    if (IsNumber(action)) {
        if (Eq(action, 0)) {
            SpawnUpkeep();
        } else if (Eq(action, 1)) {
            Nearness();
        } else if (Eq(action, 2)) {
            Facing();
        } else if (Eq(action, 3)) {
            PauseGate();
        } else if (Eq(action, 4)) {
            Chase();
        } else if (Eq(action, 5)) {
            Drop();
        } else if (Eq(action, 6)) {
            Specials();
        } else if (Eq(action, 7)) {
            Swoop();
        } else if (Eq(action, 8)) {
            Charge();
        } else if (Eq(action, 9)) {
            result = Ge(self[frameCount_Spawn], kSettledFrames);
        }
    }
    Return(result);
}

// ---- upkeep, nearness, facing, pause ----

// A spawned enemy's per-frame reset: speed factors, counters, squash, facing
// and a deflection running out. An unspawned one marked so is removed.
void EnemyControl::SpawnUpkeep() {
    if (Not(self[isSpawned])) {
        if (IsTrue(self[destroyOnDespawn])) self[destroy] = 9999;
        return;
    }
    self[ledgePush] = 5;
    self[nerf_Speed_H] = 1;
    self[nerf_Speed_V] = 1;
    self[frameCount_Spawn] = Clamp(self[frameCount_Spawn] + 1, 0, kSettledFrames);
    self[effect_Cooldown] = Clamp(self[effect_Cooldown] - 1, 0, 9999);
    if (IsTrue(doSquishReturn)) Call(squish_Return);
    Call(set_Direction);
    if (Eq(self[image_xscale], 0)) Call(set_Direction, 1, 1);
    self[image_yscale] = Sign(self[image_yscale]);
    if (IsTrue(self[state_DEFLECT_REMAINING])) {
        --self[state_DEFLECT_REMAINING];
        if (Eq(self[state_DEFLECT_REMAINING], 0)) Call(set_State_Conditionally, 0, undefined, kStateDeflect);
    }
    result = 1;
}

// Whether a player is near: spawn-linked and globally loaded enemies see any
// player the proximity flag lets through, others only within reach along the
// stage's axis. An enemy with no near player shows frame 0.
void EnemyControl::Nearness() {
    for (auto each : With(target)) {
        bool near = false;
        if (IsTrue(Call(player_ProximityFlag))) {
            Val kind = stageKind;
            near = IsTrue(other[isSpawnLinked]) || IsTrue(other[globallyLoaded]) ||
                   ((Eq(kind, 5) || Eq(kind, 6)) && Le(DistanceH(), kNearSideways)) ||
                   ((Eq(kind, 7) || Eq(kind, 8) || Eq(kind, 9) || Eq(kind, 10)) && Le(DistanceV(), kNearUpright));
        }
        result = near;
        if (near) break;
    }
    self[image_index] = self[image_index] * result;
}

// InProximity from the players; the facing toward targetX; and the sleeping
// attacker, which wakes near a player, attacks or jumps on request, and is
// open only from behind while an attack runs.
void EnemyControl::Facing() {
    for (auto each : With(target)) {
        bool near = IsTrue(Call(player_ProximityFlag)) &&
                    (IsTrue(other[facesPlayer]) || Not(other[petals]) || Le(DistanceH(), 150));
        other[InProximity] = near;
        if (near) break;
    }
    if (Ne(self[baseObject], Obj(a::kEnemyHeavy))) {
        CallMethod(Val(self[applyFacesPlayer]), self[facesPlayer], targetX);
        return;
    }
    self[check_LANDING] = Clamp(self[check_LANDING] - 1, 0, 9999);
    if (IsTrue(self[InProximity])) {
        if (IsTrue(self[isSleeping])) {
            --self[isSleeping];
        } else {
            if (IsTrue(self[onGround]) && Ge(self[speed_V], 0)) {
                if (Not(self[facesPlayer])) {
                    if (Eq(actionCode, 1) && Eq(self[isAttacking], 0)) {
                        self[isAttacking] = 60;
                        Play(a::kSoundAttackerAttack);
                    }
                    if (Eq(actionCode, 2) && Not(self[isJumping]) &&
                        (Ne(self[isAttacking], 0) || Eq(self[poseVariant], 0) || Eq(self[poseVariant], 6))) {
                        self[image_index] = 0;
                        self[isJumping] = 1;
                        self[isTurning] = 0;
                        Call(set_Direction, Sign(targetX - self[x]));
                        Play(a::kSoundAttackerJump);
                    }
                    // The jump takes off on the fourth frame of its animation.
                    if (IsTrue(self[isJumping]) && Ge(self[image_index], 4)) {
                        self[isJumping] = 0;
                        self[speed_V] = self[power_Jump];
                    }
                }
            } else {
                self[check_LANDING] = 3;
            }
            CallMethod(Val(self[applyFacesPlayer]), undefined, targetX);
        }
    } else if (IsTrue(self[onGround]) && Eq(self[isAttacking], 0) && Lt(self[isSleeping], 16)) {
        self[isSleeping] += 1;
    }
    if (Ne(self[isAttacking], 0)) {
        self[canBeAttacked_Front] = 0;
        self[canBeAttacked_Back] = 1;
        self[canBeTurtled] = 0;
        self[deflectsAttacks] = 1;
        self[deflectsTurtle] = 1;
        --self[isAttacking];
    }
    bool falling = Gt(self[speed_V], 0) && Not(self[onGround]);
    if (Eq(self[isAttacking], 0) || IsTrue(self[isJumping]) || falling || IsTrue(self[isSleeping])) {
        self[canBeAttacked_Front] = 1;
        self[canBeAttacked_Back] = 1;
        self[canBeTurtled] = 1;
        self[deflectsAttacks] = 0;
        self[deflectsTurtle] = 0;
    }
}

// 1 when neither the batcher's enemy pause nor the enemy's own pause holds;
// a running pause counts down and keeps the sprite up to date.
void EnemyControl::PauseGate() {
    Val paused = other[g_Pause_Enemies];
    if (Not(paused) && Eq(self[pause_Frames], 0)) {
        result = 1;
        return;
    }
    if (IsTrue(self[pause_Frames])) {
        --self[pause_Frames];
        if (Not(paused) && Not(self[spriteControlled])) Call(enemy_Sprite);
    }
}

// ---- chasing, dropping, the specials and the patterns ----

// The ground chasers follow the first player; two kinds float on water.
void EnemyControl::Chase() {
    Val turn = 1;
    bool chases = true;
    Val waterAhead = false;
    Val base = self[baseObject];
    if (Eq(base, Obj(a::kPushedEnemy))) {
        turn = 0.75;
        result = 1;
    } else if (Eq(base, Obj(a::kEnemyNoSplash))) {
        if (Eq(self[move_Pattern], 5)) {
            turn = 0.5;
        } else {
            chases = false;
        }
        Float(waterAhead);
    } else if (Eq(base, Obj(a::kKnockable))) {
        if (Eq(self[isActive], 9999)) Float(waterAhead);
    } else {
        chases = false;
    }
    Val direction = 0;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        if (Gt(other[x], self[x])) {
            direction = -1;
            break;
        }
        if (Lt(other[x], self[x])) {
            direction = 1;
            break;
        }
    }
    self[buffer_LedgePush] = 3;
    if (Ne(self[isTurning], 0)) turn = 0;
    if (!chases) return;
    bool inWater = Eq(self[baseState], kStateWater);
    if (Not(self[onGround]) && !inWater && Not(waterAhead)) direction = 0;
    if (Eq(direction, 0)) direction = self[speed_H];
    if (Eq(direction, 0)) direction = self[object_Direction];
    Val steer = Sign(direction);
    if (IsTrue(self[onGround])) waterAhead = true;
    Val accel = 0.025 + (Val(IsTrue(waterAhead) ? 1 : 0) - (inWater ? 1 : 0)) * 0.01;
    if (Ne(steer, Sign(self[speed_H]))) accel *= turn;
    if (Eq(self[baseState], kStateDeflect)) {
        self[speed_H] = 0;
    } else {
        self[speed_H] += self[move_Speed] * steer * self[nerf_Speed_H] * accel;
    }
    Val top = Abs(self[move_Speed] * steer * self[nerf_Speed_H]);
    if (Gt(Abs(self[speed_H]), top)) {
        self[speed_H] = (Abs(self[speed_H]) - self[move_Speed] * self[nerf_Speed_H] * accel) *
                        Sign(self[speed_H]);
    }
    self[image_speed] = Clamp(Call(imageSpeed_Scale, Abs(self[speed_H]), 1),
                             Call(imageSpeed_Scale, 0.25, 1), 9999);
    Val moving = Sign(self[speed_H]);
    if (Ne(moving, 0)) Call(enemy_Turn, moving, 1);
}

// Water ahead, and, in the water state, floating on the water's top edge with
// a splash now and then.
void EnemyControl::Float(Val& waterAhead) {
    waterAhead = Call(fn::place_meeting, self[x] + self[speed_H], self[y] + self[speed_V] + 20, Obj(a::oWater));
    if (Ne(self[baseState], kStateWater)) return;
    for (auto water : With(Obj(a::oWater))) {
        if (Not(Call(fn::place_meeting, self[x], self[y], other[id]))) continue;
        for (auto enemy : With(other)) {
            bool knockable = Eq(self[baseObject], Obj(a::kKnockable));
            const double floatDepth = knockable ? 9 : 5;
            const double splashOffset = knockable ? -6 : 0;
            self[nerf_Speed_H] = 0.8;
            if (Gt(self[y], other[bbox_top] + floatDepth + 5)) continue;
            self[y] = other[bbox_top] + floatDepth;
            self[swimming_WaterType] = other[waterType];
            self[speed_V] = 0;
            if (Ne(self[effect_Cooldown], 0)) continue;
            Val colour = Call(fn::merge_color, global[g::waterType_Splash][self[swimming_WaterType]], 16777215, 0.1);
            Val splash = Call(effect, Obj(a::oEffect), Spr(a::kSpriteWakeFast), self[x], self[y] + splashOffset,
                              global[g::layer_Objects_Front], colour);
            for (auto each : With(splash)) {
                self[image_xscale] = other[object_Direction];
                self[x] += self[image_xscale] * 5;
            }
            self[effect_Cooldown] = 10;
        }
    }
}

// Dropping down a line and rising back, with waits at both ends. isDropping:
// above 0 the wait at the top, 0 falling, below -1 the wait at the bottom,
// -1 rising.
void EnemyControl::Drop() {
    Val rise = 1;
    Val fallAccel = 0.1;
    Val fallMax = 4;
    Val fallMin = 0.25;
    Val bottomWait = -self[pause_Action_Window];
    Val topWait = self[pause_Action_Window];
    if (Gt(self[isDropping], 0)) --self[isDropping];
    Val base = self[baseObject];
    bool petalled = Eq(base, Obj(a::kDropper));
    bool slow = Eq(base, Obj(a::kChosenDropperA));
    if (petalled) {
        if (Ge(self[isDropping], 0) && Not(self[petals])) {
            self[petals] = Call(fn::instance_create_depth, self[x], self[y], self[depth] + 5, Obj(a::kDropperPetals));
            Of(self[petals])[image_xscale] = self[object_Direction];
            Play(a::kSoundPetalsAppear);
        }
    } else if (slow) {
        rise = 0.3;
        fallAccel = 0.05;
        fallMax = fallMin * 1.5;
        bottomWait = self[pause_Action_Window] * -1.9;
        topWait = 5;
    }
    if (Eq(self[isDropping], 0)) {
        if (Le(self[speed_V], global[g::gravity])) {
            if (petalled) Play(a::kSoundDeathDropper);
            if (slow) {
                Call(sfx_Play, Snd(Le(self[move_Distance], 30) ? a::kSoundShortDrop : a::kDropSound), 100, 0, 0.8);
            }
        }
        Val distance = Abs(self[y] - self[origin_Y]) + 10;
        if (Gt(distance, self[move_Distance] - 30)) {
            self[speed_V] *= 0.85;
        } else {
            self[speed_V] += fallAccel;
        }
        if (Ge(self[speed_V], fallMax)) {
            self[speed_V] = fallMax;
        } else if (Lt(self[speed_V], fallMin)) {
            self[speed_V] = fallMin;
        }
        self[y] += self[speed_V];
        distance = Abs(self[y] - self[origin_Y]) + 10;
        if (Gt(distance, self[move_Distance])) self[isDropping] = bottomWait;
        return;
    }
    self[speed_V] = 0;
    // The bottom wait counts up; the frame it reaches -1 already rises.
    if (Lt(self[isDropping], -1)) self[isDropping] += 1;
    if (Eq(self[isDropping], -1)) {
        self[petals] = -1;
        self[y] -= rise;
        if (Le(Abs(self[y] - self[origin_Y]), 1)) self[isDropping] = topWait;
    }
}

// The bubble blower, the tracker that drops its target on a passing player,
// then the pattern movements of every enemy with a speed.
void EnemyControl::Specials() {
    Val base = self[baseObject];
    Val facing = self[object_Direction];
    if (Eq(base, Obj(a::kRegionEnemyA))) {
        // Bubbles come out while it shows its blowing pose.
        bool blowing = Eq(self[sprite_index], Spr(a::kSpriteRegionEnemyABlowing)) &&
                       IsTrue(Call(isEven, Call(fn::round, self[image_index] * 20)));
        if (blowing) {
            Val offsetX = IRandomRange(-5, 5) * facing;
            Val offsetY = IRandomRange(-5, 5);
            Call(effect_Bubble, self[x] + facing * 15, self[y] - 22 + self[image_index] * 3, offsetX, offsetY, undefined,
                 facing * 2.175, undefined);
        }
    } else if (Eq(base, Obj(a::kRegionEnemyB))) {
        if (IsTrue(self[beware]) && (Ne(self[move_Speed], 0) || Ge(self[y], global[g::view_Y] + 40))) {
            Val victim = -4;
            for (auto player : With(Obj(a::pPlayer))) {
                if (Not(self[isPlayer])) continue;
                bool ahead = IsTrue(other[object_Direction]) ? Gt(self[x], other[x]) : Lt(self[x], other[x]);
                if (ahead) {
                    victim = self[id];
                    break;
                }
            }
            if (Ne(victim, -4)) {
                bool strikes = false;
                for (auto each : With(victim)) {
                    Val h = Abs(self[x] - other[x]);
                    Val below = self[y] - other[y];
                    const double m = Eq(self[state_MOUNT_ID], Obj(a::kZader)) ? 1 : 0;
                    const double shortReach = 80 + 10 * m;
                    const double longReach = shortReach + 40;
                    const double deep = 60 - 40 * m;
                    strikes = Gt(h, 20) && ((Gt(below, deep) && Lt(h, longReach)) ||
                                            (Gt(below, 10) && Le(below, deep) && Lt(h, shortReach)));
                }
                // The target it carries is popped and removed; its death
                // lets the warning enemy go, which drops as a walker.
                if (strikes && Ne(self[trackTarget], -4)) {
                    for (auto tracked : With(self[trackTarget])) {
                        Call(enemy_Death, victim);
                        self[destroy] = 9999;
                    }
                }
            }
        }
    }
    if (Eq(self[move_Speed], 0)) return;
    Val motion = Sign(self[move_Speed]);
    if (Eq(self[move_Pattern], 0)) {
        BackAndForth(motion);
    } else if (Eq(self[move_Pattern], 1)) {
        Orbit(false);
    } else if (Eq(self[move_Pattern], 2)) {
        Orbit(true);
    }
}

// Back and forth along an axis: past the distance the run slows and, three
// frames into its slow window, reverses.
void EnemyControl::BackAndForth(const Val& motion) {
    constexpr int kSlowWindow = 6;
    self[move_Accel] += motion * 0.1;
    if (Gt(Abs(self[move_Speed]), 0) && Gt(Abs(self[move_Accel]), Abs(self[move_Speed]))) {
        self[move_Accel] = self[move_Speed];
    }
    Val distance = 0;
    if (Eq(self[move_Direction], 1)) {
        self[facesPlayer] = 0;
        if (Not(self[isTurning])) self[x] += self[move_Accel];
        distance = Abs(self[x] - self[origin_X]) + 10;
        Call(enemy_Turn, motion);
    } else if (Eq(self[move_Direction], 2)) {
        self[y] += self[move_Accel];
        distance = Abs(self[y] - self[origin_Y]) + 10;
    }
    if (Eq(self[isSlowing], kSlowWindow / 2)) {
        self[move_Speed] = -self[move_Speed];
        self[isSlowing_Reset] = 1;
    }
    if (Gt(distance, self[move_Distance])) {
        if (Not(self[isSlowing_Reset])) {
            self[move_Accel] *= 0.95;
            if (Eq(self[isSlowing], 0)) self[isSlowing] = kSlowWindow;
        }
    } else {
        self[isSlowing_Reset] = 0;
        self[isSlowing] = 0;
    }
}

// A full orbit, or a half-orbit swing that reverses at its ends. The radius
// is move_Distance squared, as the game has it.
void EnemyControl::Orbit(bool half) {
    self[facesPlayer] = 0;
    Val low = half ? Val(self[saved_move_Rotation]) : Val(0);
    Val high = half ? Val(self[saved_move_Rotation] + 180) : Val(360);
    self[move_Rotation] += self[move_Speed] * self[move_Direction];
    bool reached = false;
    if (Lt(self[move_Rotation], low)) {
        self[move_Rotation] = half ? low : Val(self[move_Rotation] + 360);
        reached = true;
    } else if (Gt(self[move_Rotation], high)) {
        self[move_Rotation] = half ? high : Val(self[move_Rotation] - 360);
        reached = true;
    }
    if (half && reached) {
        self[move_Distance] = -self[move_Distance];
        self[move_Direction] = -self[move_Direction];
    }
    self[x] = self[origin_X] + self[move_Distance] * LengthDirX(self[move_Distance], self[move_Rotation]);
    self[y] = self[origin_Y] + self[move_Distance] * LengthDirY(self[move_Distance], self[move_Rotation]);
    Val d = Sign(self[x] - self[last_X]);
    if (Ne(self[object_Direction], d) && Eq(self[isTurning], 0)) {
        self[isTurning] = self[isTurning_Window] * self[canTurn];
    } else if (Eq(self[isTurning], self[isTurning_Window_Half])) {
        if (Gt(d, 0)) {
            Call(set_Direction, 1);
        } else if (Lt(d, 0)) {
            Call(set_Direction, -1);
        }
    }
    self[last_X] = self[x];
    self[last_Y] = self[y];
}

// ---- swooping and charging ----

// InProximity is the phase: 0 watching, 1 wind-up, 2 dive, 3 leaving.
void EnemyControl::Swoop() {
    result = 1;
    double mounted = 0;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Eq(self[state_MOUNT_ID], Obj(a::kRivaza))) {
            mounted = 1;
            break;
        }
    }
    bool diving = IsTrue(self[InProximity]) && Gt(self[speed_V], -0.3);
    if (diving || IsTrue(Call(inView, self[x], self[y], -20 + 40 * mounted))) {
        Val facing = self[object_Direction];
        if (Eq(self[InProximity], 1)) {
            if (Eq(self[pause_Action], 36)) Play(a::kSoundSwoopWindUp, 1);
            self[pause_Action] -= 1;
            if (Not(self[pause_Action])) {
                self[pause_Action] = self[swoop_DropDistance];
                self[speed_V] = kDiveStep;
                self[InProximity] = 2;
                Play(a::kSoundSwoopDive, 1);
            }
        } else if (Eq(self[InProximity], 2)) {
            self[pause_Action] -= kDiveStep;
            self[speed_H] += facing * 0.25;
            if (Le(self[pause_Action], 20)) self[speed_V] -= kPullUp;
            if (Le(self[pause_Action], 15)) self[speed_H] += facing * 0.25;
            if (Not(self[pause_Action])) self[InProximity] = 3;
        } else if (Eq(self[InProximity], 3)) {
            self[pause_Action] = 9999;
            self[speed_V] -= kPullUp;
            self[speed_H] += facing * 0.25;
            self[canBeAttacked_Front] = 0;
            self[image_speed] = Call(imageSpeed_Scale, 2, 1);
        } else {
            self[speed_H] = 0;
            self[speed_V] = 0;
            const double reach = 160 + 160 * mounted;
            for (auto each : With(target)) {
                Val h = Abs(self[x] - other[x]);
                Val v = Abs(self[y] - other[y]);
                bool below = Gt(self[y], other[y]);
                bool ahead = Eq(Sign(self[x] - other[x]), other[object_Direction]);
                if (below && ahead && Gt(h, 30) && Lt(h, reach) && Lt(v, 80)) {
                    other[InProximity] = 1;
                    other[pause_Action] = 36;
                    break;
                }
            }
            self[canBeAttacked_Front] = 1;
            result = 0;
        }
    } else if (Not(self[isInView]) && IsTrue(self[InProximity]) && Eq(self[pause_Action], 9999)) {
        // One that has flown out of the view sideways despawns.
        Val s = Sign(self[speed_H]);
        if ((Lt(s, 0) && Lt(self[bbox_right], Of(caller)[g_View_X])) ||
            (Gt(s, 0) && Gt(self[bbox_left], Of(caller)[g_View_X2]))) {
            Call(spawn_out, undefined);
        }
    }
    if (Lt(self[speed_V], -0.3)) self[speed_V] = -0.3;
}

// InProximity is the phase: 0 watching, 1 wind-up, 2 accelerating, 3
// charging with a trail of shots. move_Direction 2 is the vertical axis and
// 1 the horizontal one; a path swooper with no path marker keeps the
// swooping pattern's direction 0, which charges along the horizontal axis
// too.
void EnemyControl::Charge() {
    result = 1;
    if (Not(self[InProximity]) && Not(Call(inView, self[x], self[y], -20))) return;
    bool vertical = Eq(self[move_Direction], 2);
    const kwl::Var& axis = vertical ? speed_V : speed_H;
    Val step = self[move_Distance] * 0.25;
    if (Eq(self[InProximity], 1)) {
        if (Eq(self[pause_Action], 24)) Play(a::kSoundChargeStart, 0.6, 1.2);
        self[pause_Action] -= 1;
        if (Not(self[pause_Action])) {
            self[axis] = step;
            self[InProximity] = 2;
            Play(a::kSoundDash, 0.6, 1.2);
        }
    } else if (Eq(self[InProximity], 2)) {
        self[axis] += step;
        if (Ge(Abs(self[axis]), kChargeSpeed)) {
            self[axis] = Sign(self[axis]) * kChargeSpeed;
            self[InProximity] = 3;
            self[pause_Action2] = 12;
        }
        if (vertical && Lt(self[speed_V], 0)) {
            self[canBeJumped] = 0;
            self[canBeGroundPounded] = 0;
        }
    } else if (Eq(self[InProximity], 3)) {
        self[pause_Action2] += 1;
        // The room's bounds are asked only once a shot is due: the bounds
        // test stops an actor that leaves sideways from falling, which must
        // not hold a charger between its shots.
        if (Ge(self[pause_Action2], 21) && Not(Call(outOfBounds, 0, 1)) &&
            Not(Call(fn::place_meeting, self[x], self[y], Obj(a::kSolidFamily))) &&
            Not(Call(fn::place_meeting, self[x], self[y] + 2, Obj(a::kSolidFamily)))) {
            ChargeShot();
        }
        self[pause_Action] = 9999;
    } else {
        self[speed_H] = 0;
        self[speed_V] = 0;
        Val c = Sign(self[move_Distance]);
        for (auto each : With(target)) {
            Val h = Abs(self[x] - other[x]);
            Val v = Abs(self[y] - other[y]);
            bool triggered;
            if (vertical) {
                bool side = Eq(c, 1) ? Gt(self[y], other[y]) : Lt(self[y], other[y]);
                triggered = Lt(h, 70) && Lt(v, 140) && side;
            } else {
                bool side = Eq(c, 1) ? Gt(self[x], other[x]) : Lt(self[x], other[x]);
                triggered = Lt(h, 140) && Lt(v, 70) && side;
            }
            if (triggered) {
                other[InProximity] = 1;
                other[pause_Action] = 24;
                break;
            }
        }
        self[canBeAttacked_Front] = 1;
        self[canBeJumped] = 1;
        self[canBeGroundPounded] = 1;
        result = 0;
    }
}

// A trail shot; with more than nine alive, the oldest goes first.
void EnemyControl::ChargeShot() {
    Val oldest = -4;
    Val least = 9999;
    int count = 0;
    for (auto shot : With(Obj(a::kSelfHurting))) {
        ++count;
        if (Lt(self[lifeSpan], least)) {
            least = self[lifeSpan];
            oldest = self[id];
        }
    }
    if (count > kTrailShots && Ne(oldest, -4)) {
        for (auto shot : With(oldest)) Call(enemy_Damage);
    }
    Val made = Call(action_Shoot, Obj(a::kSelfHurting), 0, 0, self[x], self[y] + 2, self[depth] + 10, undefined, 0);
    for (auto shot : With(made)) {
        self[trailTimer] = 9999;
        self[upwardPushThreshold] = 0;
        Call(sfx_Play, Snd(a::kSoundSwimJump), 100, 0, 0.3, undefined, undefined, undefined, undefined, 1.2);
    }
    self[pause_Action2] = 0;
}
