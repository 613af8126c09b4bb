// The script file script_objects, the actor scripts of its first half: the
// actor variable set, sprite and hitbox choice, squash and stretch, spawning
// in and out, pause control, room switching, warps and warp-back, position
// rounding, bounds and activation regions, the cutscene flags and the action
// sounds.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/scripts/EnemyReplace.h"
#include "game/assets/Assets.h"

using game::assets::s18;
using game::assets::s21;
using game::assets::s25;
using game::assets::s43;
using game::assets::kStillEnemy;

using game::assets::input_controller_object;
using game::assets::kAlwaysActiveFamily;
using game::assets::kRoomEndFamily;
using game::assets::kHitboxFamily;
using game::assets::oCheckpoint;
using game::assets::kAlwaysActiveF;
using game::assets::oWaterSpout;
using game::assets::oSalamancerPlatform;
using game::assets::kAlwaysActiveA;
using game::assets::kBridgeUnit;
using game::assets::pScenery_Train_Front;
using game::assets::kAlwaysActiveH;
using game::assets::kAlwaysActiveE;
using game::assets::oRaybow;
using game::assets::oBucket;
using game::assets::oWaterFountain;
using game::assets::kAlwaysActiveC;
using game::assets::kAlwaysActiveB;
using game::assets::kZiv;
using game::assets::kRirar;

using game::assets::kBonusWarp;
using game::assets::kHookTrade;
using game::assets::kMovingPlatforms;
using game::assets::kPushedEnemy;
using game::assets::kReturnPoint;
using game::assets::kReturnsToOrigin;
using game::assets::kRivaza;
using game::assets::kSoulLinkLock;
using game::assets::kSpeedFamily;
using game::assets::kSpriteWakeFirstFrame;
using game::assets::kZader;
using game::assets::m0;
using game::assets::oButtonPrompt;
using game::assets::oGoal_Pole;
using game::assets::oGoal_Spring;
using game::assets::oMovement_SpawnLink;
using game::assets::oVorido;
using game::assets::s9b1;
using game::assets::sEmpty;

namespace {

// The player object: a `with` over it visits every player.
using game::assets::pPlayer;
// The screen-transition object and the camera object.
using game::assets::oGUI_ScreenTransition;
using game::assets::oCamera;
// The mounts a rider's state_MOUNT_ID names.
constexpr int32_t kMounts[] = {kZader, kZiv, kRirar, kRivaza, oVorido};
// The default pose, which is also the fallback pose.
constexpr int kDefaultPose = 35;
// Frames both players are held after a warp back.
constexpr int kWarpHoldFrames = 60;

}  // namespace

// ---- object default variables ----

// function object_Variables(): the actor variable set with its defaults and
// the start snapshot. set_State runs once every state link holds its
// default, so a fresh instance is never seen as mounted.
KWL_ROUTINE(kwl_Script_object_Variables, 0) {
    Call(draw_Variables);
    Call(get_DrawType, undefined);
    self[actorType] = 4;
    self[accel_Attack] = 0;
    self[accel_Attack_Max] = 0.4;
    self[accel_Deflect] = 0;
    self[accel_DropDash] = 0;
    self[accel_Run] = 0;
    self[accel_Move] = 0;
    self[buffer_DropDash] = 0;
    self[buffer_GroundPound] = 0;
    self[buffer_Jump] = 0;
    self[buffer_Jump_Window] = 15;
    self[buffer_LedgePush] = 4;
    self[buffer_Rebound] = 0;
    self[buffer_Rebound_Window] = 3;
    self[customSettings] = 0;
    self[canCollide] = 0;
    self[canDrawText] = 0;
    self[canRandomize] = 1;
    self[cannon_IntendedPath_H] = 0;
    self[cannon_IntendedPath_V] = 0;
    self[chaos_VISIBILITY] = 1;
    self[chaos_JIGGLING_X] = 0;
    self[chaos_JIGGLING_Y] = 0;
    self[checkpointLockout] = 0;
    self[collisionSuccess] = -1;
    self[collisionPause] = 0;
    self[collisionPause2] = 0;
    self[collisionPause_Window] = 6;
    self[collision_Rebounds] = 0;
    self[collisionCheck_H] = 1;
    self[collisionCheck_V] = 1;
    self[cooldown_CeilingCollision] = 0;
    self[cooldown_Waterline] = -1;
    self[countdown_Bubble] = 60;
    self[distance_FromGround] = 0;
    self[distance_FromHazard] = 0;
    self[effect_HitFlash] = 0;
    self[effect_Cooldown] = 0;
    self[effect_Honey_H] = 0;
    self[effect_Honey_V] = 0;
    self[effect_Honey_V_StartX] = 0;
    self[effect_Honey_V_Direction] = -9999;
    self[facesPlayer] = 0;
    self[fire_Direction_H] = 0;
    self[fire_Direction_V] = 0;
    self[fire_Distance] = 0;
    self[fire_Distance_Max] = 0;
    self[check_LANDING] = 1;
    self[check_ONGROUND] = 1;
    self[check_OFFGROUND] = 1;
    self[frameCount_Spawn] = 0;
    self[gravity_Direction] = global[g::gravity_Direction];
    self[gravity_Strength] = global[g::gravity];
    self[hover_Timer] = Abs(self[x] - self[y]);
    self[hold_Jump] = 0;
    self[hide] = 0;
    self[ignoresWater] = 0;
    self[ignoreTriggers] = 0;
    self[ignoreOutView] = 0;
    self[isDuck] = 0;
    self[isTurtle] = 0;
    self[isDying] = 0;
    self[isGhost] = 0;
    self[isCompanion] = 0;
    self[isPlayer] = 0;
    self[isEnemy] = 0;
    self[isHelper] = 0;
    self[isMagnetised] = 0;
    self[isProjectile] = 0;
    self[isInView] = 1;
    self[isTethered] = 0;
    self[isSpawnLinked] = -4;
    self[isMultiplayer_FreeRoam] = 0;
    self[isSetUp] = 0;
    self[isAnimating] = 0;
    self[isActive] = 0;
    self[isActive_Timer] = 0;
    self[isAttacking] = 0;
    self[isConveyor] = 0;
    self[isDead] = 0;
    self[isDropping] = 0;
    self[wasClimbing_H] = 0;
    self[wasClimbing_V] = 0;
    self[isDiving] = 0;
    self[isFalling] = 0;
    self[isGroundPounding] = 0;
    self[isGusting] = 0;
    self[isJumping] = 0;
    self[isTakeOff] = 0;
    self[wasHook] = 0;
    self[isPetting] = 0;
    self[isSleeping] = 0;
    self[isSpawned] = 0;
    self[isSpawnedCooldown] = 5;
    self[onMovingPlatform] = -4;
    self[onMovingPlatform_TimeOut] = 0;
    self[isTurning] = 0;
    self[direction_V] = 1;
    self[last_X] = 0;
    self[last_Y] = 0;
    self[last_Frame] = 0;
    self[last_GroundY] = 0;
    self[lock_Pose] = 0;
    self[maxSpeed_Fall] = 4;
    self[maxSpeed_H] = 2.35;
    self[move_Direction_H] = 0;
    self[timer_Particle] = 0;
    self[pause_Impact] = 0;
    self[statue] = -4;
    self[state_ATTACK_SPIN_REMAINING] = 0;
    self[state_BUCKET_ID] = -4;
    self[state_CALLBACK_REMAINING] = 0;
    self[state_CANNON_ID] = -4;
    self[state_DEFLECT_REMAINING] = 0;
    self[state_DROPDASH_REMAINING] = 0;
    self[state_GRABBED_ID] = -4;
    self[state_MOUNT_ID] = -4;
    self[state_SWIM_ID] = -4;
    self[state_SWIM_DIVING] = 0;
    self[substate_ATTACK] = 0;
    self[substate_CANNON_GROUNDLOCK] = 0;
    self[substate_CANNON_POUNDLOCK] = 0;
    self[substate_COYOTETIME] = 0;
    self[substate_GROUNDPOUND_LANDING] = 0;
    self[substate_STICKY_FLOOR] = 0;
    self[substate_PUSHING] = 0;
    self[substate_THROW_PLAYER] = 0;
    self[baseState] = 0;
    self[lastState] = 0;
    Call(set_State, 0);
    self[roundX] = self[x];
    self[roundY] = self[y];
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[speed_Glide] = 0.81;
    self[speed_Swim] = 1.08;
    self[speed_Jump] = -0.5;
    self[splashTimer] = 0;
    self[onGround] = 1;
    self[onIce] = 0;
    self[object_Direction] = Sign(self[image_xscale]);
    self[object_Hitbox] = kDefaultPose;
    self[object_Sprite] = kDefaultPose;
    self[object_Height] = self[bbox_bottom] - self[bbox_top];
    self[object_Width] = self[bbox_right] - self[bbox_left];
    self[origin_X] = self[x];
    self[origin_Y] = self[y];
    self[origin_Direction] = self[image_xscale];
    self[origin_Sprite] = self[sprite_index];
    self[origin_Mask] = self[sprite_index];
    self[visualHover] = 0;
    self[visualOffset_X] = 0;
    self[visualOffset_Y] = 0;
    self[pause_Frames] = 0;
    self[pause_Action] = 0;
    self[pause_Action_Window] = 30;
    self[sfx_Action] = -1;
    self[sfx_Action2] = -1;
    self[sfx_AltPitch] = 0.1;
    self[despawnTimer] = 0;
    self[despawnTimer_Max] = 300 + 9999 * global[g::isBonus];
    self[respawnTimer] = 0;
    self[squish_XScale] = 1;
    self[squish_YScale] = 1;
    self[silhouetteAlpha] = 0;
    self[sprite_Alt] = 0;
    self[sprite_Speed] = 0;
    self[sprite_Loop] = 0;
    self[tracker_HueTongue] = -4;
    self[tracker_NuggetHead] = -4;
    self[tracker_WaterSpout] = -4;
}

// ---- sprite and hitbox selection ----

namespace {

// The frame of setSprite: its locals, one member function per stage of the
// choice.
struct SetSprite : kwl::Frame {
    Val pose;
    Val mask;
    Val factor = 1;
    Val variant = 0;
    Val mounted = 0;
    Val viewLeft;
    Val viewRight;
    Val soulLinked;
    void Run();
    bool MountSpeed();
    void RunningSpeed();
    void PlayerRules();
    bool CompanionRules();
    void ExposedCompanion();
    void Riding();
};

bool IsMount(kwl::Frame& f, const In& object) {
    for (int32_t mount : kMounts) {
        if (Eq(object, f.AssetRef(REF_OBJECT, mount))) return true;
    }
    return false;
}

}  // namespace

// function setSprite(pose = object_Sprite, mask = 0): the sprite of the pose
// from the sprite table, with the animation speed of the character's motion,
// the companion's throw rules and the five layers of a ridden mount.
KWL_ROUTINE_FRAME(kwl_Script_setSprite, SetSprite, 2);

void SetSprite::Run() {
    pose = arg(0, self[object_Sprite]);
    mask = arg(1, 0);
    Val minigame = global[g::mode_Minigame];
    viewLeft = global[g::view_X];
    viewRight = global[g::view_X2];
    soulLinked = global[g::isSoulLinked];
    bool minigameTable = false;
    for (int mode : {1, 2, 3, 4}) minigameTable = minigameTable || Eq(minigame, mode);
    if (!minigameTable) {
        if (!MountSpeed()) {
            RunningSpeed();
            if (IsTrue(self[isPlayer])) {
                PlayerRules();
            } else if (IsTrue(self[isCompanion])) {
                if (!CompanionRules()) return;
            }
        }
        variant = self[isTurtle];
        if (IsTrue(Call(modifier_Check, 87))) variant = Abs(1 - variant);
    }
    bool rebuilt = false;
    while (Gt(pose, self[spriteArray_Max])) {
        if (rebuilt) return;
        Call(player_CreateMatrix);
        rebuilt = true;
    }
    if (IsTrue(mounted)) {
        Riding();
    } else {
        Val chosen = self[spriteArray][0][variant][pose];
        if (Ne(self[sprite_index], chosen)) {
            self[sprite_index] = chosen;
            self[image_index] = 0;
        }
    }
    if (IsTrue(mask)) Call(setHitbox, undefined, undefined, mounted);
    bool heldCompanion = IsTrue(self[isCompanion]) && Not(Of(self[object_index])[substate_THROW_PLAYER]);
    if (!heldCompanion) self[image_speed] = Call(imageSpeed_Scale, factor, self[animation_Heal]);
    if (Not(self[sprite_index])) {
        self[object_Sprite] = 0;
        if (Not(self[isPlayer]) && Not(self[isCompanion])) {
            self[sprite_index] = AssetRef(REF_SPRITE, kSpriteWakeFirstFrame);
        } else if (IsTrue(mounted)) {
            self[sprite_index] = self[spriteArray][3][0][kDefaultPose];
        } else {
            self[sprite_index] = self[spriteArray][0][variant][kDefaultPose];
        }
        self[image_index] = 0;
    }
}

// The ridden mount's speed rule; false when no mount is ridden.
bool SetSprite::MountSpeed() {
    Val mount = self[state_MOUNT_ID];
    if (!IsMount(*this, mount)) return false;
    mounted = 1;
    const double kPerSpeed = 0.37735849056603776;
    if (Eq(mount, AssetRef(REF_OBJECT, kZader))) {
        if (Eq(self[baseState], 0) && Not(self[wasGliding])) {
            Val rising = Lt(self[speed_V], -0.5) ? 1 : 0;
            factor = Abs(self[speed_V]) * rising + 1;
        }
    } else if (Eq(mount, AssetRef(REF_OBJECT, kRivaza))) {
        if (IsTrue(self[onGround])) {
            Val h = Abs(self[speed_H]) * kPerSpeed;
            factor += h * 0.5;
        }
    } else if (Eq(mount, AssetRef(REF_OBJECT, oVorido))) {
        Val limit = 45 - self[isHasty] * 15;
        if (IsTrue(self[substate_COYOTETIME]) && Lt(self[substate_COYOTETIME], limit)) {
            factor += (self[substate_COYOTETIME] / (45 - self[isHasty] * 15)) * 2;
        } else if (Eq(self[baseState], 34)) {
            Val h = Abs(self[speed_H]) * kPerSpeed;
            Val falling = Lt(self[speed_V], 3) ? 1 : 0;
            Val v = Abs(self[speed_V]) * kPerSpeed * falling;
            if (Gt(h, v)) v = h;
            if (Gt(v, h)) h = v;
            factor += (h + v) * 0.75;
        }
    }
    return true;
}

void SetSprite::RunningSpeed() {
    if (!Eq(self[baseState], 1) && !Eq(pose, 54)) return;
    factor = Abs(self[speed_H]) / self[maxSpeed_H] + 0.7;
    if (Eq(self[state], 17)) factor *= 1.5;
    if (IsTrue(self[isDuck])) {
        Val charge = 1 + self[hold_Attack_Charge] * 0.05;
        if (IsTrue(self[act_Attack]) && Gt(charge, factor)) factor = charge;
        if (Eq(self[hold_Attack_Charge], 9999)) factor = 2;
    }
}

void SetSprite::PlayerRules() {
    if (IsTrue(self[animation_Heal])) factor = 0;
    if (Eq(self[baseState], 34)) {
        Val rising = Le(self[speed_V], 0) ? 1 : 0;
        factor = Abs(self[speed_V] * rising * 1.5) + 1;
    } else if (Eq(self[baseState], 10) && Ne(self[speed_Climb_Add_Run], 0)) {
        factor = Abs(self[speed_Climb_Add_Run]) + 1;
    }
}

// The companion's throw and pick-up poses; false when the free-roam push
// ends the call.
bool SetSprite::CompanionRules() {
    self[isExposed] = 0;
    if (!Eq(pose, 54)) {
        if (Le(factor, 1)) factor = 1;
    } else {
        if ((Le(factor, 0.7) && IsTrue(self[onGround])) || Eq(self[speed_H], 0)) self[throw_Timer] += 1;
        if (IsTrue(self[throw_Timer])) {
            if (IsTrue(self[isMultiplayer_FreeRoam]) && (Lt(self[x], viewLeft) || Gt(self[x], viewRight))) {
                self[speed_H] = Lt(self[x], viewLeft) ? 4.35 : -4.35;
                self[throw_Timer] = 0;
                self[isExposed] = 0;
                return false;
            }
            Val base = self[baseState];
            if (Eq(base, 34) || Eq(base, 33) || Eq(base, 19)) self[throw_Timer] = 1;
            if (Ge(self[throw_Timer], self[throw_Timer_Window]) && !Eq(base, 19)) {
                ExposedCompanion();
            } else if (Eq(base, 33)) {
                pose = 58;
                self[object_Hitbox] = 58;
            } else {
                pose = 56;
            }
        }
    }
    if (Eq(self[baseState], 19)) {
        pose = 55;
        if (Ne(self[state_GRABBED_ID], -4)) Call(set_Direction, Of(self[state_GRABBED_ID])[object_Direction]);
    }
    return true;
}

// Pose 57, and the partner standing by is shown the piggyback prompt.
void SetSprite::ExposedCompanion() {
    pose = 57;
    self[isExposed] = 1;
    Val inRoom71 = Eq(self[room], AssetRef(REF_ROOM, s9b1));
    for (auto partner : With(self[otherPlayer])) {
        if (Not(self[onGround]) || IsTrue(soulLinked)) continue;
        bool early = Lt(global[g::array_Events][0], 10) && !Eq(self[baseState], 34);
        if (!IsTrue(inRoom71) && !early) continue;
        if (IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, kSoulLinkLock)))) continue;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, oButtonPrompt)))) continue;
        Call(player_ButtonPrompt, 160);
    }
}

// The five layers of the rider and its mount, layer 3 the rider's own.
void SetSprite::Riding() {
    Val opposite = IsTrue(variant) ? 0 : 1;
    Val partnerPose = pose;
    Val mount = self[state_MOUNT_ID];
    if (Eq(pose, 49) && !Eq(mount, AssetRef(REF_OBJECT, oVorido)) && !Eq(mount, AssetRef(REF_OBJECT, kRivaza))) {
        partnerPose = kDefaultPose;
    }
    if (Ne(self[mountLayer], -1) && Ne(self[mountLayer][3][0], self[spriteArray][3][0][pose])) self[image_index] = 0;
    Val layer3 = self[isTurtle] * (Eq(self[object_Sprite], 0) ? 1 : 0);
    Val table = self[spriteArray];
    Val layers;
    layers[0][0] = table[0][variant][pose];
    layers[0][1] = table[0][opposite][partnerPose];
    layers[1][0] = table[1][0][pose];
    layers[1][1] = table[1][0][pose];
    layers[2][0] = table[2][variant][pose];
    layers[2][1] = table[2][opposite][partnerPose];
    layers[3][0] = table[3][layer3][pose];
    layers[3][1] = table[3][layer3][pose];
    layers[4][0] = table[4][variant][pose];
    layers[4][1] = table[4][opposite][partnerPose];
    self[mountLayer] = layers;
    self[sprite_index] = self[mountLayer][3][0];
}

// function setHitbox(pose = object_Hitbox, variant = 0, layer = 0): the mask
// of the pose from the sprite table; a rider's comes from its mount layer.
KWL_ROUTINE(kwl_Script_setHitbox, 3) {
    Val pose = arg(0, self[object_Hitbox]);
    Val variant = arg(1, 0);
    Val layer = arg(2, 0);
    if (IsMount(*this, self[state_MOUNT_ID])) {
        layer = 3 - self[mountTransformation] * 2;
    } else if (Eq(global[g::mode_Minigame], 0)) {
        variant = self[isTurtle];
        if (IsTrue(Call(modifier_Check, 87))) variant = Abs(1 - variant);
    }
    self[mask_index] = self[spriteArray][layer][variant][pose];
}

// ---- squash and stretch ----

// function squish_Set(xscale, yscale): the actor deforms at once.
KWL_ROUTINE(kwl_Script_squish_Set, 2) {
    self[squish_XScale] = arg(0);
    self[squish_YScale] = arg(1);
}

namespace {

// One factor a step toward 1, snapped to its target once within a step of it.
void SquishStep(kwl::Frame& f, const kwl::Var& factor, const In& target, const In& rate) {
    if (Eq(f.self[factor], 1)) return;
    if (Gt(f.self[factor], 1)) {
        f.self[factor] -= rate;
    } else {
        f.self[factor] += rate;
    }
    Val off = Abs(f.self[factor] - target);
    if (Le(off - rate, f.Call(fn::math_get_epsilon))) f.self[factor] = target;
}

}  // namespace

// function squish_Return(xTarget = 0, yTarget = 0, rate = 0.05): both factors
// ease back toward 1 by one step.
KWL_ROUTINE(kwl_Script_squish_Return, 3) {
    Val xTarget = arg(0, 0);
    Val yTarget = arg(1, 0);
    Val rate = arg(2, 0.05);
    SquishStep(*this, squish_XScale, xTarget, rate);
    SquishStep(*this, squish_YScale, yTarget, rate);
}

// function setSquish(active, ..., rate = 0.05): kept for the callers the game
// once had; it changes nothing.
KWL_ROUTINE(kwl_Script_setSquish, 4) {}

// ---- spawning in and out ----

// function spawn_TimeIn(frames = 5): the wait before the stage manager
// spawns the caller in again.
KWL_ROUTINE(kwl_Script_spawn_TimeIn, 1) {
    self[respawnTimer] = arg(0, 5);
}

// function spawn_out(forced = 0): unless forced, only an actor whose start
// point and position are both outside the widened view leaves play: it
// goes back to its start point with its start facing and sprite, stopped
// and hidden. An enemy takes its linked instance with it, or is destroyed
// when it was marked so.
KWL_ROUTINE(kwl_Script_spawn_out, 1) {
    Val forced = arg(0, 0);
    if (Not(self[despawns])) return;
    if (Not(forced)) {
        if (IsTrue(Call(inView, self[origin_X], self[origin_Y]))) return;
        if (IsTrue(Call(inView, self[x], self[y]))) return;
    }
    Call(sfxAction_Stop);
    self[isActive] = 0;
    Call(spawn_TimeIn);
    self[isSpawned] = 0;
    self[x] = self[origin_X];
    self[y] = self[origin_Y];
    Call(draw_Variables);
    self[despawnTimer] = self[despawnTimer_Max];
    Call(set_Direction, self[origin_Direction], self[origin_Direction]);
    self[sprite_index] = self[origin_Sprite];
    self[object_Hitbox] = kDefaultPose;
    self[object_Sprite] = kDefaultPose;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    if (IsTrue(global[g::option_Debug_Collision])) {
        self[visible] = 1;
        self[image_alpha] = 0.5;
    } else {
        self[visible] = 0;
    }
    if (Eq(self[actorType], 2)) {
        if (IsTrue(self[cork])) {
            for (auto linked : With(self[cork])) Call(spawn_out, 1);
        } else {
            self[state_CANNON_ID] = -4;
            self[fire_Distance] = 0;
            self[fire_Distance_Max] = 0;
            if (IsTrue(self[destroyOnDespawn])) {
                self[destroyOnDespawn] = 0;
                if (Eq(self[object_index], AssetRef(REF_OBJECT, kPushedEnemy))) {
                    game::enemy::Replace(*this, kStillEnemy);
                }
                Call(object_Destroy);
            }
        }
    }
    if (IsTrue(Call(fn::object_is_ancestor, self[object_index], AssetRef(REF_OBJECT, kReturnsToOrigin)))) {
        Call(movingPlatform_ObjectVariables, 1, 1);
    } else if (Eq(self[object_index], AssetRef(REF_OBJECT, kSpeedFamily))) {
        Call(movingPlatform_ObjectVariables, 1, 1);
        self[collisionType] = -9999;
    } else if (IsTrue(Call(fn::object_is_ancestor, self[object_index], AssetRef(REF_OBJECT, kMovingPlatforms)))) {
        Call(movingPlatform_ObjectVariables, 1);
    }
}

// function spawn_in(keepVisibility = 0): the caller back in play at its
// start point; by kind its platform motion, its enemy settings or its whole
// variable set are restored. Its own settings flag survives.
KWL_ROUTINE(kwl_Script_spawn_in, 1) {
    Val keepVisibility = arg(0, 0);
    if (Not(self[despawns])) return;
    self[x] = self[origin_X];
    self[y] = self[origin_Y];
    Call(set_Direction, self[origin_Direction], self[origin_Direction]);
    self[sprite_index] = self[origin_Sprite];
    self[mask_index] = self[origin_Mask];
    self[object_Hitbox] = kDefaultPose;
    self[object_Sprite] = kDefaultPose;
    Val settings = self[customSettings];
    bool keepFrame = false;
    Val kind = self[actorType];
    if (Eq(kind, 6)) {
        self[isActive] = 0;
        self[isActiveFrame] = -1;
        self[isInView] = 1;
        Call(movingPlatform_ObjectVariables, 1, self[isFalling]);
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[isActive_TimeOut] = self[isActive_TimeOut_Window];
        keepFrame = true;
        if (Eq(self[object_index], AssetRef(REF_OBJECT, kSpeedFamily))) self[collisionType] = 0;
    } else if (Eq(kind, 3)) {
        if (Eq(self[object_index], AssetRef(REF_OBJECT, kHookTrade))) {
            Call(spawn_EnemyAttributes);
            self[speed_H] = 0;
            self[speed_V] = 0;
        }
        if (Not(self[isSpawned])) Call(activate_ActorRegion);
    } else if (Eq(kind, 2)) {
        Call(spawn_EnemyAttributes);
        self[speed_H] = 0;
        self[speed_V] = 0;
        if (Not(self[isSpawned])) Call(activate_ActorRegion);
    } else if (!Eq(self[object_index], AssetRef(REF_OBJECT, oMovement_SpawnLink))) {
        Call(object_Variables);
    }
    self[customSettings] = settings;
    self[isSpawned] = 1;
    self[cooldown_LedgeChecks] = 15;
    self[despawnTimer] = IsTrue(global[g::room_JustStarted]) ? 9999 : 0;
    if (Not(keepVisibility)) self[visible] = 1 - self[hide];
    self[image_alpha] = 1;
    self[image_speed] = Call(imageSpeed_Scale);
    if (!keepFrame) {
        if (IsTrue(self[isSpawnLinked])) {
            self[image_index] = 0;
        } else {
            Call(draw_StartFrame);
        }
    }
    self[frameCount_Spawn] = 0;
}

// ---- pause control ----

// function pauseSet(mode, target): mode 1 pauses, 2 toggles, any other
// unpauses; target 0 is every flag, 1 the players', 2 the enemies'. A
// running cutscene holds the flags as they are.
KWL_ROUTINE(kwl_Script_pauseSet, 2) {
    Val mode = arg(0);
    Val target = arg(1);
    if (IsTrue(global[g::cutscene_Animation]) || IsTrue(global[g::cutscene_Cinematic])) return;
    Val value;
    if (Eq(mode, 2)) {
        global[g::pause_Toggle] = -global[g::pause_Toggle];
        value = global[g::pause_Toggle];
    } else {
        value = Eq(mode, 1) ? 1 : -1;
        global[g::pause_Toggle] = value;
        if (Lt(value, 0)) value = 0;
    }
    if (Eq(target, 0)) {
        global[g::pause_All] = value;
        global[g::pause_Player] = value;
        global[g::pause_Enemies] = value;
    } else if (Eq(target, 1)) {
        global[g::pause_Player] = value;
    } else if (Eq(target, 2)) {
        global[g::pause_Enemies] = value;
    }
}

// function pause_Target(mode, target, invincible, frames = 0): mode 1 starts
// an impact pause of the given frames (none while the caller's own runs, nor
// in the frame it ended one), any other mode ends it. The cutscene hold is
// cleared before the flags are written and set after, because pauseSet
// leaves the flags alone while it is set.
KWL_ROUTINE(kwl_Script_pause_Target, 4) {
    Val mode = arg(0);
    Val target = arg(1);
    Val invincible = arg(2);
    Val frames = arg(3, 0);
    if (Eq(mode, 1)) {
        if (Has(self, pauseFrame) && Eq(self[pauseFrame], global[g::frameCount_Room])) return;
        if (Has(self, pause_Impact) && Gt(self[pause_Impact], 0)) return;
        if (IsTrue(frames)) self[pause_Impact] = Call(fn::round, frames - global[g::option_Gameplay_Hasty] * 0.5);
        Call(pauseSet, 1, target);
        Call(cutscene, 0, 1);
    } else {
        Call(cutscene, 0, 0);
        Call(pauseSet, 0, target);
        self[pauseFrame] = global[g::frameCount_Room];
    }
    if (IsTrue(invincible)) Call(set_Invincibility, 1);
}

// function pause_ImpactHandler(): the caller's impact pause counts down; its
// last frame ends the pause for everyone.
KWL_ROUTINE(kwl_Script_pause_ImpactHandler, 0) {
    if (Not(self[pause_Impact])) return;
    self[pause_Impact] -= 1;
    if (IsTrue(self[pause_Impact])) return;
    for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) self[pause_Impact] = 0;
    Call(pause_Target, 0, 0, 0, undefined);
}

// function pause_CausedByPlayer(): 1 while a player is part of the pause:
// everything is paused, or a player on a moving platform is held.
KWL_ROUTINE(kwl_Script_pause_CausedByPlayer, 0) {
    Val all = global[g::pause_All];
    Val players = global[g::pause_Player];
    for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) {
        bool carried = IsTrue(self[onMovingPlatform]);
        if (IsTrue(all) || (carried && (IsTrue(players) || IsTrue(global[g::player_PauseFrames][self[player]])))) {
            Return(1);
            return;
        }
    }
    Return(0);
}

// function pause_Sprite(paused, apply = !cutscene, speed = 1): the caller's
// animation stops while paused and starts again after; a running animation
// keeps its speed.
KWL_ROUTINE(kwl_Script_pause_Sprite, 3) {
    Val paused = arg(0);
    Val apply = arg(1, Not(global[g::cutscene]));
    Val speed = arg(2, 1);
    if (Not(apply)) return;
    if (IsTrue(paused)) {
        self[image_speed] = Call(imageSpeed_Scale, 0);
    } else if (Not(self[image_speed])) {
        self[image_speed] = Call(imageSpeed_Scale, speed);
    }
}

// ---- room switching ----

// function roomSwitch(room): the one room change of the warps. Leaving for
// anything but a bonus room unloads every texture page and loads the
// players' group again.
KWL_ROUTINE(kwl_Script_roomSwitch, 1) {
    Val target = arg(0);
    global[g::player_Warping] = 0;
    Call(fn::room_goto, target);
    if (IsTrue(global[g::isBonus])) return;
    Call(fn::draw_texture_flush);
    Call(fn::texture_prefetch, "tex_Player"_s);
}

// function roomLookup(from, to, room): the room at the position of the room
// in the from list, taken from the to list with its condition; the room
// itself when it is in no entry.
KWL_ROUTINE(kwl_Script_roomLookup, 3) {
    Val from = arg(0);
    Val to = arg(1);
    Val target = arg(2);
    Val count = IsTrue(Call(fn::is_array, from)) ? Call(fn::array_length, from) : Val(0);
    for (Val i = 0; Lt(i, count); i += 1) {
        if (!Eq(from[i][0], target)) continue;
        target = to[i][0];
        self[condition] = to[i][1];
        break;
    }
    Return(target);
}

namespace {

// A bonus room is one whose name holds a lower-case b.
bool IsBonusRoom(kwl::Frame& f, const In& room) {
    Val pieces = f.Call(fn::string_split, f.Call(fn::room_get_name, room.ptr()) + "b"_s, "b"_s);
    return Ne(pieces[1], ""_s);
}

}  // namespace

// function randomizer_RoomSwitch(room, fromOverworld = 0): in randomizer
// mode, the room the shuffled lists put in place of the room.
KWL_ROUTINE(kwl_Script_randomizer_RoomSwitch, 2) {
    Val target = arg(0);
    Val fromOverworld = arg(1, 0);
    if (Not(global[g::mode_Randomizer])) {
        Return(target);
        return;
    }
    if (IsTrue(global[g::option_Randomizer_Explorer])) {
        if (IsTrue(fromOverworld)) {
            target = Call(roomLookup, global[g::array_StageID], global[g::array_StageID_Shuffled], target);
        } else {
            target = Call(roomLookup, global[g::array_ExplorerID], global[g::array_ExplorerID_Shuffled], target);
            if (!IsBonusRoom(*this, target)) {
                self[target_WarpBack] = -4;
                global[g::returnEvent] = -4;
            }
        }
    } else if (IsTrue(fromOverworld)) {
        if (IsTrue(global[g::option_Randomizer_Order_Stages])) {
            target = Call(roomLookup, global[g::array_StageID], global[g::array_StageID_Shuffled], target);
        }
    } else if (IsBonusRoom(*this, target)) {
        if (IsTrue(global[g::option_Randomizer_Order_Bonuses])) {
            target = Call(roomLookup, global[g::array_BonusID], global[g::array_BonusID_Shuffled], target);
        }
    } else if (IsTrue(global[g::option_Randomizer_Order_Stages])) {
        target = Call(roomLookup, global[g::array_StageID], global[g::array_StageID_Shuffled], target);
    }
    Return(target);
}

// ---- warps and warp-back ----

// function WarpTo(room, x, y, bonus, returnRoom = room, from = object_index):
// the players leave for the room, invincible, with the return point noted.
// With no position and no door the way goes through room 3, whose creation
// code warps back to the noted room.
KWL_ROUTINE(kwl_Script_WarpTo, 6) {
    Val target = arg(0);
    Val toX = arg(1);
    Val toY = arg(2);
    Val bonus = arg(3);
    Val returnRoom = arg(4, self[room]);
    Val from = arg(5, self[object_index]);
    if (IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, pPlayer)))) {
        Call(set_Invincibility, 1, AssetRef(REF_OBJECT, pPlayer));
    }
    global[g::isBonus] = bonus;
    global[g::Bonus_Collectibles] = 0;
    global[g::Bonus_Enemies] = 0;
    bool noPosition = Eq(toX + toY, 0);
    if (IsTrue(bonus) && IsTrue(global[g::mode_Randomizer]) && noPosition) {
        noPosition = false;
        toX = 0;
        toY = 0;
    }
    if (noPosition && Eq(global[g::player_Door][0], -1)) {
        if (Eq(from, AssetRef(REF_OBJECT, kBonusWarp))) global[g::overworldMode][6] = Call(randomizer_GetOverworld, target);
        global[g::player_Return_Room] = target;
        Call(roomSwitch, AssetRef(REF_ROOM, sEmpty));
        return;
    }
    global[g::player_Return_X] = toX;
    global[g::player_Return_Y] = toY;
    global[g::player_Return_Room] = returnRoom;
    Call(roomSwitch, target);
}

// function WarpBack(restart = 0): back to the noted room, or the current
// room again, behind a screen transition; both players are held a moment.
KWL_ROUTINE(kwl_Script_WarpBack, 1) {
    Val restart = arg(0, 0);
    if (IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, oGUI_ScreenTransition)))) {
        for (auto running : With(AssetRef(REF_OBJECT, oGUI_ScreenTransition))) {
            other[transition] = self[id];
            self[transitionPause] = 6;
        }
    } else {
        self[transition] = Call(screenTransition, undefined, undefined, 15, undefined, undefined, undefined, undefined,
                                undefined, undefined, undefined, undefined, 0.5, undefined, undefined, undefined, undefined);
    }
    if (IsTrue(restart)) {
        Call(roomSwitch, self[room]);
    } else {
        if (IsTrue(global[g::isBonus])) global[g::isBonus_Countdown] = 2;
        global[g::isBonus] = 0;
        Call(roomSwitch, global[g::player_Return_Room]);
    }
    if (Not(global[g::mode_Minigame])) {
        global[g::player_PauseFrames][1] = kWarpHoldFrames;
        global[g::player_PauseFrames][0] = kWarpHoldFrames;
    }
}

// function WarpBack_Clear(): on a stage room's first frame the players (and
// the camera) go to the noted return point, which is then cleared; the
// first stage room after the overworld starts the visit's records afresh.
KWL_ROUTINE(kwl_Script_WarpBack_Clear, 0) {
    bool stageRoom = Gt(global[g::stageType_OnEntry], 3);
    bool returning = IsTrue(global[g::player_Return_X]) || IsTrue(global[g::player_Return_Y]);
    if (Not(global[g::isBonus]) && Eq(global[g::mode_Minigame], 0) && stageRoom && returning) {
        for (auto camera : With(AssetRef(REF_OBJECT, oCamera))) {
            self[x] = global[g::player_Return_X];
            self[y] = global[g::player_Return_Y];
        }
        Val hold = !Eq(self[room], AssetRef(REF_ROOM, m0));
        for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) {
            self[x] = global[g::player_Return_X];
            self[y] = global[g::player_Return_Y];
            Call(player_SpawnDirection);
            global[g::player_PauseFrames][self[player]] = hold * kWarpHoldFrames;
            self[canRandomize] = 0;
            self[substate_GROUNDPOUND_LANDING] = hold * 5;
        }
        if (IsTrue(hold)) {
            Call(fn::instance_create_depth, global[g::player_Return_X], global[g::player_Return_Y] - 5,
                 global[g::layer_Objects] - 50, AssetRef(REF_OBJECT, kReturnPoint));
            for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) self[checkpointLockout] = 1;
        }
        Call(reset_PlayerReturn);
    }
    if (stageRoom && Not(global[g::player_EnteredStage])) {
        global[g::player_EnteredStage] = 1;
        Call(reset_Pacifist);
        Call(reset_Broke);
    }
}

// function camera_Settings(flag = 0): the camera's vertical lock for the
// room's stage type.
KWL_ROUTINE(kwl_Script_camera_Settings, 1) {
    Val flag = arg(0, 0);
    Val lock = 2;
    if (Eq(global[g::stageType], 7)) {
        lock = IsTrue(flag) ? 2 : 3;
    } else if (Eq(global[g::stageType], 8)) {
        lock = IsTrue(flag) ? 2 : 1;
    }
    self[cY_Lock] = lock;
}

// ---- position rounding and view position ----

// function set_Rounding(): where the actor is drawn this frame. It snaps to
// whole pixels only where that cannot make the sprite shiver: sideways only
// once it stands still, up and down by its vertical motion, and not while
// something else carries it.
KWL_ROUTINE(kwl_Script_set_Rounding, 0) {
    Val drawnX = self[x] + self[visualOffset_X];
    Val drawnY = self[y] + self[visualOffset_Y];
    Val roundH = 1;
    Val roundV = 1;
    for (auto platform : With(self[onMovingPlatform])) {
        roundH = Eq(self[speed_H], 0);
        roundV = Eq(self[speed_V], 0);
    }
    Val kind = self[actorType];
    if (Eq(kind, 2)) {
        if (IsTrue(self[isTethered])) {
            roundH = Eq(self[speed_H], 0);
            roundV = Ge(self[speed_V], 0);
        } else if (IsTrue(self[canFly])) {
            roundH = 0;
            roundV = 0;
        }
    } else if (Eq(kind, 5)) {
        auto carried = [&](const In& playerState) {
            for (int held : {5, 11, 15, 29, 39}) {
                if (Eq(playerState, held)) return true;
            }
            return false;
        };
        if (IsTrue(self[isCompanion])) {
            if (Eq(Of(self[otherPlayer])[baseState], 26)) {
                roundH = 0;
                roundV = Of(self[otherPlayer])[onGround];
            }
            if (carried(Of(self[otherPlayer])[state])) {
                roundH = 0;
                roundV = 0;
            }
        } else {
            Val own = self[state];
            if (carried(own)) roundV = 0;
            if (Eq(own, 12)) roundH = 0;
            if (Eq(own, 19)) {
                roundH = 0;
                roundV = 0;
            }
        }
    }
    if (IsTrue(roundH) && Eq(self[last_X], self[x]) && Eq(self[speed_H], 0)) {
        Val f = Call(fn::frac, self[x]);
        Val r = Call(fn::round, drawnX);
        if (Eq(self[object_Direction], -1)) {
            self[roundX] = Lt(f, 0.5) ? Call(fn::floor, drawnX) : r;
        } else if (Eq(self[object_Direction], 1)) {
            self[roundX] = Gt(f, 0.5) ? Call(fn::ceil, drawnX) : r;
        } else {
            self[roundX] = r;
        }
    } else {
        self[roundX] = drawnX;
    }
    if (IsTrue(roundV)) {
        if (Lt(Abs(self[speed_V]), 1)) {
            self[roundY] = IsTrue(self[direction_V]) ? Call(fn::floor, drawnY) : Call(fn::ceil, drawnY);
        } else {
            self[roundY] = Call(fn::round, drawnY);
        }
    } else {
        self[roundY] = drawnY;
    }
    self[last_X] = self[x];
    self[last_Y] = self[y];
}

// function set_Rounding_View(camera, axis = 0): a view that has come to rest
// on an axis (0 both, 1 across, 2 up and down) snaps to whole pixels there,
// and the camera follows.
KWL_ROUTINE(kwl_Script_set_Rounding_View, 2) {
    Val camera = arg(0);
    Val axis = arg(1, 0);
    bool changed = false;
    if ((Eq(axis, 0) || Eq(axis, 1)) && Lt(Abs(self[last_VX] - global[g::view_X]), 0.5)) {
        global[g::view_X] = Call(fn::round, global[g::view_X]);
        self[last_VX] = global[g::view_X];
        self[cW_Position_Final] = self[cW_Position];
        changed = true;
    }
    if ((Eq(axis, 0) || Eq(axis, 2)) && Lt(Abs(self[last_VY] - global[g::view_Y]), 0.5)) {
        global[g::view_Y] = Call(fn::round, global[g::view_Y]);
        self[last_VY] = global[g::view_Y];
        self[cH_Position_Final] = self[cH_Position];
        changed = true;
    }
    if (changed) Call(fn::camera_set_view_pos, camera, global[g::view_X], global[g::view_Y]);
}

// ---- bounds, activation regions and the cutscene flags ----

// function outOfBounds(wrap = 0, vertical = 0): 1 when the actor is more
// than 5 pixels past an edge of the room (the top and bottom only when
// asked). One that leaves sideways the way it faces stops falling, unless
// the room wraps or is a bonus room.
KWL_ROUTINE(kwl_Script_outOfBounds, 2) {
    Val wrap = arg(0);
    Val vertical = arg(1, 0);
    Val out = 0;
    Val side = 0;
    if (Lt(self[x], -5)) {
        side += Not(self[object_Direction]) ? 1 : 0;
        out += 1;
    } else if (Gt(self[x], self[room_width] + 5)) {
        side += self[object_Direction];
        out += 1;
    } else if (IsTrue(vertical) && Lt(self[y], -5)) {
        out += 1;
    } else if (IsTrue(vertical) && Gt(self[y], self[room_height] + 5)) {
        out += 1;
    }
    if (IsTrue(side) && Not(wrap) && Not(global[g::isBonus])) {
        self[gravity_Strength] = 0;
        self[speed_V] = 0;
        if (Eq(global[g::timer_Wave_2], 1)) Call(activate_ActorRegion);
    }
    Return(out);
}

// function activate_ActorRegion(): whatever lies within 20 pixels of the
// actor's box is active again; the box's size is the one of its creation.
KWL_ROUTINE(kwl_Script_activate_ActorRegion, 0) {
    Call(fn::instance_activate_region, self[bbox_left] - 20, self[bbox_top] - 20, self[object_Width] + 40,
         self[object_Height] + 40, true);
}

// function activate_ImportantStuff(): the stage's always-needed objects are
// active, the goal's during a cutscene, and a few placed instances of four
// rooms.
KWL_ROUTINE(kwl_Script_activate_ImportantStuff, 0) {
    const int32_t important[] = {input_controller_object, kAlwaysActiveFamily, kRoomEndFamily, kHitboxFamily, pPlayer,
                                 oCheckpoint, kAlwaysActiveF, kReturnPoint, oWaterSpout, oSalamancerPlatform,
                                 kAlwaysActiveA, kBridgeUnit, pScenery_Train_Front, kAlwaysActiveH, kAlwaysActiveE,
                                 oRaybow, oBucket, oWaterFountain, kAlwaysActiveC, kAlwaysActiveB};
    for (int32_t object : important) Call(fn::instance_activate_object, AssetRef(REF_OBJECT, object));
    if (IsTrue(global[g::cutscene])) {
        Call(fn::instance_activate_object, AssetRef(REF_OBJECT, oGoal_Spring));
        Call(fn::instance_activate_object, AssetRef(REF_OBJECT, oGoal_Pole));
    }
    struct Placed {
        int32_t room;
        std::initializer_list<int32_t> instances;
    };
    const Placed placed[] = {
        {s18, {122606, 122934, 122935, 122810, 122809}},
        {s21, {131560, 131559, 131660, 131473}},
        {s25, {129105, 129150}},
        {s43, {143907}},
    };
    for (const Placed& p : placed) {
        if (!Eq(self[room], AssetRef(REF_ROOM, p.room))) continue;
        for (int32_t instance : p.instances) Call(fn::instance_activate_object, instance);
    }
}

// function cutscene(type, value): type 0 the animation hold, type 1 a
// cinematic; the global flag follows both. A cinematic runs at normal speed
// with the pads quiet; its end gives the assist speed back.
KWL_ROUTINE(kwl_Script_cutscene, 2) {
    Val type = arg(0);
    Val value = arg(1);
    if (Eq(type, 0)) global[g::cutscene_Animation] = value;
    if (Eq(type, 1)) {
        global[g::cutscene_Cinematic] = value;
        if (IsTrue(value)) {
            Call(gameSpeed);
            for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) Call(gamepad_Vibrate, 0, 0, 0.1);
        } else {
            Call(gameSpeed, global[g::option_Assist_GameSpeedMultiplier]);
        }
    }
    global[g::cutscene] = Sign(global[g::cutscene_Animation] + global[g::cutscene_Cinematic]);
}

// function setAlpha(alpha): the caller's opacity.
KWL_ROUTINE(kwl_Script_setAlpha, 1) {
    self[image_alpha] = arg(0);
}

// ---- action sounds ----

// function sfxAction_Stop(): the actor's action sound stops.
KWL_ROUTINE(kwl_Script_sfxAction_Stop, 0) {
    if (Eq(self[sfx_Action], -1)) return;
    self[sfx_Action] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action], undefined, undefined, undefined, undefined);
}

// function sfxAction2_Stop(): the actor's second action sound stops.
KWL_ROUTINE(kwl_Script_sfxAction2_Stop, 0) {
    if (Eq(self[sfx_Action2], -1)) return;
    self[sfx_Action2] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2], undefined, undefined, undefined, undefined);
}

// function sfxMasterVolume(): the sound effects' share of the volume, each
// setting scaled to 0..1 first.
KWL_ROUTINE(kwl_Script_sfxMasterVolume, 0) {
    Return((global[g::option_Audio_Sound] * 0.1) * (global[g::option_Audio_Master] * 0.1));
}

Val game::enemy::Replace(kwl::Frame& f, int32_t object) {
    Val fresh = f.Call(fn::instance_create_layer, f.self[x], f.self[y], "Enemies"_s, kwl::Frame::AssetRef(REF_OBJECT, object));
    for (auto each : f.With(fresh)) {
        f.EventPerform(7, 4);
        f.self[depth] = f.other[depth];
        f.self[origin_X] = f.other[origin_X];
        f.self[origin_Y] = f.other[origin_Y];
        f.self[origin_Direction] = f.other[origin_Direction];
        f.self[origin_Sprite] = f.other[origin_Sprite];
        f.self[isSpawned] = f.other[isSpawned];
    }
    return fresh;
}
