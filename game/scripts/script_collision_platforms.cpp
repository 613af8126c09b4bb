// The script file script_collision, its second half: what collision_Actor
// does after the movement passes (the water line, climbing, gust and ice
// zones, the enemy ledge check and the player's distances to the ground and
// to hazards), the small geometric queries of the file, riding a moving
// platform and the sinking of a rope bridge under an actor.
#include <initializer_list>

#include "game/names/Names.h"

#include "game/scripts/CollisionActor.h"
#include "game/scripts/CollisionObjects.h"

namespace {

namespace o = game::collision;

// Whether self would overlap `target` at (px, py).
#define MEETS(px, py, target) IsTrue(Call(fn::place_meeting, px, py, target))

constexpr int kEnemy = 2;
constexpr int kObject = 4;
constexpr int kPlayer = 5;

// Player states these steps test or set.
constexpr int kStateNormal = 0;
constexpr int kStateLaunched = 8;
constexpr int kStateClimbReset = 10;
constexpr int kStateBar = 11;
constexpr int kStateClimbing = 12;
constexpr int kStateGlide = 20;
constexpr int kStateGroundPound = 21;
constexpr int kStateCarrying = 26;
constexpr int kStateSwimming = 34;
constexpr int kStateWaterLaunch = 37;

// A swimmer surfacing, and anyone entering the water, is held at the line
// this many frames before it can leave again.
constexpr int kWaterlineCooldown = 60;
// Frames between two exit splashes.
constexpr int kSplashFrames = 15;
// An entry this far below the surface makes no splash.
constexpr int kSplashDepth = 15;
// Falls at this speed or faster make the big splash of a waterfall and the
// flat splash elsewhere.
constexpr double kSplashBigFall = 3.2;
constexpr double kSplashFlatFall = 2.65;
// Frames during which the other climbing mode cannot be taken after a switch.
constexpr int kClimbSwitchCooldown = 30;
constexpr int kClimbSwitchBlock = 15;
// The ground-distance probe: from 10 pixels below, in 20-pixel steps, below 120.
constexpr int kProbeFirst = 10;
constexpr int kProbeStep = 20;
constexpr int kProbeEnd = 120;
// An enemy that turned at a ledge checks again after this many frames.
constexpr int kLedgeCooldown = 15;
constexpr int kWhite = 16777215;

Val Object(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Sprite(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Sound(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

using game::collision::ActorStep;

// ---- the water line ----

// A swimmer that has left its water jumps or hops out with a splash and
// stops swimming; one floating at the surface is held there.
void ActorStep::WaterLine() {
    if (Eq(self[state_SWIM_ID], noone)) {
        if (Eq(self[baseState], kStateSwimming) && Not(Call(modifier_Check, 78))) Call(set_State, kStateNormal);
        return;
    }
    if (IsTrue(Call(check_State_BUCKET))) return;
    Val cooldown = self[cooldown_Waterline];
    if (IsTrue(cooldown) || Eq(cooldown, -1) || Eq(self[state], kStateWaterLaunch)) {
        if (!MEETS(self[x], self[y], o::oWater)) LeaveWater();
        return;
    }
    if (Ne(cooldown, 0) || Ne(self[baseState], kStateSwimming) || IsTrue(self[isDying]) || IsTrue(self[isCompanion])) {
        return;
    }
    if (Ne(self[state_MOUNT_ID], noone) || Ne(self[onMovingPlatform], noone)) {
        self[cooldown_Waterline] = kWaterlineCooldown;
    } else if (Le(self[speed_V], 0)) {
        if (!MEETS(self[x], self[y] - 2, o::oWater)) {
            if (Gt(self[speed_V], -0.85)) self[speed_V] = 0;
            self[cooldown_Waterline] = kWaterlineCooldown;
        }
    } else if (Lt(Of(self[state_SWIM_ID])[bbox_bottom], self[bbox_top])) {
        if (Not(Call(set_State_Conditionally, kStateLaunched, 0, kStateWaterLaunch))) Call(set_State, kStateNormal);
    }
}

void ActorStep::LeaveWater() {
    Val mount = self[state_MOUNT_ID];
    if (Not(global[g::cutscene]) && Le(self[speed_V], 0) && IsTrue(self[cooldown_Waterline]) && Eq(mount, noone) &&
        Ne(global[g::mode_Minigame], 4)) {
        if (Ne(self[state], kStateLaunched) && Ne(self[state], kStateWaterLaunch)) Call(action_Jump, 0.75);
        self[cooldown_Waterline] = 0;
    }
    if (Gt(self[state_SWIM_DIVING], 3)) self[state_SWIM_DIVING] = 3;
    Val boost = 0;
    if (Eq(mount, Object(o::kZiv)) || Eq(mount, Object(o::kRirar)) || Eq(mount, Object(o::kRivaza))) boost = 1;
    if (Eq(global[g::mode_Minigame], 0) && Not(self[ignoresWater]) && Not(self[onGround]) && Ne(self[speed_Jump], 0) &&
        Gt(self[speed_V], -1.4 - 1.4 * boost) && Ne(self[state], kStateWaterLaunch) &&
        (Ne(kind, kObject) || Eq(self[object_index], Object(o::oBucket)))) {
        Call(action_Jump, 0.55 + 0.45 * boost);
        Call(set_LastGroundY);
    }
    if (Not(self[splashTimer]) && Not(self[isSpawnedCooldown])) {
        Val water = self[state_SWIM_ID];
        waterKind = Of(water)[waterType];
        self[splashTimer] = kSplashFrames;
        if (Eq(waterKind, 2)) {
            Call(effect, Object(o::kSplashExit), Sprite(o::kSpriteSplashSpecialExit), self[x] + 2 * self[speed_H],
                 Of(water)[bbox_top] + 5, Call(fn::layer_get_depth, layerName) - 3, undefined, undefined, undefined, 0);
            self[sfx_Action] = Call(sfx_Play, Sound(o::kSoundSplashSpecialExit), 80, 0, 0.5, self[sfx_Action]);
        } else {
            Val colour = Call(fn::merge_color, global[g::waterType_Splash][waterKind], kWhite, 0.1);
            Call(effect_Jump, layerName, self[id], colour, undefined, Of(water)[bbox_top] - self[bbox_bottom]);
            self[sfx_Action] = Call(sfx_Play, Sound(o::kSoundWaterExit), 80, 0, 0.5, self[sfx_Action]);
        }
    }
    if (Not(Call(set_State_Conditionally, kStateLaunched, 0, kStateWaterLaunch))) Call(set_State, kStateNormal);
    self[state_SWIM_ID] = noone;
    if (Eq(mount, Object(o::kRirar))) self[flag_Style] = 0;
}

// ---- water entry, climbing, gusts and ice ----

// The water bodies, zones and (for a player on foot) climbables the actor
// overlaps, each handled by its own object.
void ActorStep::Zones() {
    for (int32_t gathered : {o::oWater, o::kIceZone, o::kGustZone}) {
        Call(fn::instance_place_list, self[x], self[y], gathered, self[list_collisions], false);
    }
    if (Eq(kind, kPlayer) && IsTrue(self[isPlayer]) && Not(self[isDying]) && Eq(self[state_MOUNT_ID], noone)) {
        Call(fn::instance_place_list, self[x], self[y], o::kClimbable, self[list_collisions], false);
        if (Eq(self[baseState], kStateClimbReset) && !MEETS(self[x], self[y], o::kClimbable)) Call(reset_Climb);
    }
    Val n = Call(fn::ds_list_size, self[list_collisions]);
    for (Val i = 0; Lt(i, n); i += 1) {
        zone = Call(fn::ds_list_find_value, self[list_collisions], i);
        Val object = Of(zone)[object_index];
        if (Eq(object, Object(o::kMovingWater))) {
            if (Ne(Of(zone)[waterType], 2)) EnterWater();
        } else if (Eq(object, Object(o::oWater))) {
            EnterWater();
        } else if (Eq(object, Object(o::kClimbBlocker))) {
            HangingBar();
        } else if (Eq(object, Object(o::kClimbableVertical))) {
            Climbable();
        } else if (Eq(object, Object(o::kGustZone))) {
            self[isGusting] = 1;
            self[onIce] = 1;
        } else if (Eq(object, Object(o::kIceZone))) {
            self[onIce] = 1;
        }
    }
}

// Touching a water body starts swimming, with a splash by how it fell in.
void ActorStep::EnterWater() {
    if (Ne(self[state_SWIM_ID], noone) || IsTrue(Call(check_State_BUCKET))) return;
    self[state_SWIM_ID] = Of(zone)[id];
    self[splashTimer] = 0;
    splashKind = 1;
    waterKind = Of(zone)[waterType];
    if (Eq(waterKind, 2)) splashKind = 2;
    if (Eq(kind, kPlayer)) {
        if (Ne(self[state], 7)) {
            if (Ge(self[buffer_PebbleTime], self[buffer_PebbleTime_Window])) self[state_SWIM_DIVING] = 12;
            if (Eq(self[baseState], kStateGroundPound)) self[wasGroundPounding] = 15;
            if (Eq(self[baseState], kStateGlide)) self[state_SWIM_DIVING] = self[state_SWIM_DIVING] * 0.5;
            if (Ne(splashKind, 2)) Call(set_State, kStateSwimming);
        }
        if (Ne(self[state_MOUNT_ID], Object(o::kZiv))) self[substate_GROUNDPOUND_LANDING] = 0;
    } else {
        if (Lt(self[speed_V], 0)) self[speed_V] = 0;
        Call(set_State, kStateSwimming);
        if (IsTrue(self[isSpawnedCooldown])) splashKind = 0;
        if (Eq(kind, kEnemy)) {
            if (Eq(self[baseObject], Object(o::kEnemyNoSplash))) splashKind = 0;
        } else if (Eq(self[object_index], Object(o::oBucket)) && Ge(self[water_Splash], 45)) {
            splashKind = Eq(waterKind, 2) ? Val(2) : Val(1);
            layerName = "Objects_Front"_s;
        }
    }
    Val mode = global[g::mode_Minigame];
    if (IsTrue(global[g::room_JustStarted]) || Gt(self[y], Of(zone)[bbox_top] + kSplashDepth) ||
        (Ne(mode, 0) && Ne(mode, 5) && Gt(self[check_LANDING], 1))) {
        splashKind = 0;
    }
    if (Eq(splashKind, 0)) return;
    self[check_LANDING] += 1;
    Val colour = Call(fn::merge_color, global[g::waterType_Splash][waterKind], kWhite, 0.1);
    Val depth = Call(fn::layer_get_depth, layerName) - 1;
    Val speedV = self[speed_V];
    if ((Ne(speedV, 0) && Lt(speedV, kSplashFlatFall) && Ne(splashKind, 2)) || IsTrue(Of(zone)[isWaterfall])) {
        if (Ge(speedV, kSplashBigFall)) {
            Val made = Call(effect, Object(o::kSplash), Sprite(o::kSpriteSplashBig), self[x], Of(zone)[bbox_top], depth, colour);
            Of(made)[splash] = 1;
            Call(sound_Splash);
            Call(gamepad_Vibrate, 0.3, 0.3, 0.3);
        } else if (Not(self[isCompanion])) {
            Val made = Call(effect, Object(o::kSplash), Sprite(o::kSpriteEnemyDust), self[x], Of(zone)[bbox_top], depth, colour);
            Of(made)[splash] = 1;
            Call(sound_Splash);
            Call(gamepad_Vibrate, 0.1, 0.1, 0.2);
        }
        return;
    }
    if (Eq(splashKind, 2)) {
        Val made = Call(effect, Object(o::kSplash), Sprite(o::kSpriteSplashSpecial), self[x] + 2 * self[speed_H],
                        Of(zone)[bbox_top] + 5, depth, undefined, undefined, undefined, 0);
        Of(made)[splash] = 1;
    } else {
        int32_t sprite = Ge(Abs(self[speed_H]), 1) ? o::kSpriteSplashRunning : o::kSpriteSplashStill;
        if (Eq(self[baseState], kStateGroundPound)) {
            sprite = o::kSpriteSplashGroundPound;
            self[state_SWIM_DIVING] = self[state_SWIM_DIVING] * 2;
        }
        Val facing = Sign(self[speed_H]);
        if (Eq(facing, 0)) facing = self[object_Direction];
        Val made = Call(effect, Object(o::kSplash), Sprite(sprite), self[x] + 2 * self[speed_H], Of(zone)[bbox_top] - 14,
                        depth, colour);
        Of(made)[splash] = 1;
        Of(made)[image_xscale] = facing;
    }
    Call(sound_Splash, splashKind);
    splashKind = 0;
}

// The grab sound and rumble, unless a switch between the two climbing modes
// is under way.
void ActorStep::ClimbGrabFeedback() {
    if (IsTrue(self[cooldown_ClimbingSwitch])) return;
    self[sfx_Action] = Call(sfx_Play, Sound(o::kSoundClimbGrab), 90, 0, undefined, self[sfx_Action]);
    Call(gamepad_Vibrate, 0.1, 0.1, 0.2);
}

// A hanging bar: grabbed from the air or from a vertical climb, then held
// hanging below it, 2 pixels inside either end.
void ActorStep::HangingBar() {
    Val input = self[act_Right] - self[act_Left];
    bool allow = Ne(self[state], kStateClimbing);
    if (Not(self[cooldown_ClimbingSwitch]) && Ne(input, 0) && Eq(self[state], kStateClimbing) && Not(self[wasClimbing_H]) &&
        MEETS(self[x] + input * 10, self[y], o::kClimbable)) {
        self[wasClimbing_V] = kClimbSwitchBlock;
        self[cooldown_ClimbingSwitch] = kClimbSwitchCooldown;
        allow = true;
    }
    if (allow && Ne(self[state], kStateBar) && Not(self[wasClimbing_H]) && Ge(self[speed_V], 0)) {
        ClimbGrabFeedback();
        Call(set_State, kStateBar);
    }
    if (Ne(self[state], kStateBar)) return;
    Val left = Of(zone)[bbox_left] + 2;
    Val right = Of(zone)[bbox_right] - 2;
    if (Lt(self[bbox_left], left)) {
        self[x] += left - self[bbox_left];
        Call(reset_Walk);
        self[speed_H] = 0;
    } else if (Gt(self[bbox_right], right)) {
        self[x] += right - self[bbox_right];
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    self[y] = Of(zone)[y] + self[object_Height] + 2;
}

// A vertical climbable: grabbed at any speed, or from the bar, then held
// below its top while the actor creeps to its grip column.
void ActorStep::Climbable() {
    Val input = self[act_Down] - self[act_Up];
    bool allow = Ne(self[state], kStateBar);
    if (Not(self[cooldown_ClimbingSwitch]) && Ne(input, 0) && Eq(self[state], kStateBar) && Not(self[wasClimbing_V]) &&
        MEETS(self[x], self[y] + input * 10, o::kClimbable)) {
        self[wasClimbing_H] = self[wasClimbing_H_Window];
        self[cooldown_ClimbingSwitch] = kClimbSwitchCooldown;
        allow = true;
    }
    if (allow && Ne(self[state], kStateClimbing) && Not(self[wasClimbing_V])) {
        ClimbGrabFeedback();
        Call(reset_Climb);
        if (Eq(self[baseState], kStateCarrying)) Call(reset_Piggyback, undefined, undefined, 2);
        Call(reset_Squish);
        Call(reset_Walk);
        Call(player_AddSmear, 1);
        Call(set_State, kStateClimbing);
        Val bottom = Of(zone)[bbox_bottom] - 4;
        if (Gt(self[bbox_bottom], bottom)) self[y] += bottom - self[bbox_bottom];
        self[speed_H] = 0;
        self[speed_V] = 0;
    }
    if (Ne(self[state], kStateClimbing)) return;
    Val top = Of(zone)[bbox_top] + 2;
    if (Lt(self[bbox_top], top) && Gt(self[speed_V], -2.1)) {
        self[y] += top - self[bbox_top];
        self[speed_V] = 0;
    }
    Val facing = self[object_Direction];
    Val grip = Call(fn::round, self[object_Width] * 0.5 * facing - 0.5 * facing + Sign(facing) * 0.2);
    Val column = Of(zone)[x] + grip;
    Val gap = self[x] - column;
    self[x] += Sign(-gap);
    if (Le(Abs(gap), 2)) {
        self[x] = column;
        Call(camera_SnapToPlayer, 1, 0);
    }
}

// ---- ledges and distances ----

// An enemy turns at a ledge and falls to the randomizer's kill plane; a
// player measures how far the ground and hazards are below it.
void ActorStep::Distances() {
    if (Eq(kind, kEnemy)) {
        if (Not(self[cooldown_LedgeChecks]) && IsTrue(self[ledgeChecks]) && IsTrue(self[onGround]) &&
            !MEETS(self[x] + self[object_Width] * self[object_Direction] * 0.75, self[y] + 15, o::pCollision)) {
            Call(collision_UndoMovement, 1);
            self[speed_H] = -self[speed_H];
            self[cooldown_LedgeChecks] = kLedgeCooldown;
        }
        if (IsTrue(global[g::mode_Randomizer]) && Gt(self[y], global[g::room_KillPlane])) Call(enemy_Damage, undefined, 0);
        return;
    }
    if (Ne(kind, kPlayer)) return;
    if (IsTrue(self[onGround])) {
        self[distance_FromGround] = 9999;
    } else {
        Val d = kProbeFirst;
        while (Lt(d, kProbeEnd)) {
            if (Gt(d, global[g::room_KillPlane])) break;
            Val ground = Call(collision_Lister, Object(o::pCollision), undefined, d, 0, 3, 6, 4, 5, 1);
            if (Ne(ground, -1)) break;
            if (MEETS(self[x], self[y] + d, o::oWater)) break;
            d += kProbeStep;
        }
        self[distance_FromGround] = d;
    }
    if (MEETS(self[x], self[y] + 20, o::kHazard)) {
        self[distance_FromHazard] = 20;
    } else if (MEETS(self[x], self[y] + 30, o::kHazard)) {
        self[distance_FromHazard] = 30;
    } else {
        self[distance_FromHazard] = 0;
    }
}

// ---- trapdoor, view and rectangle tests ----

// function collision_TrapdoorCheck(): 1 when a trapdoor stands within 99
// pixels straight below self, nearest probe first.
KWL_ROUTINE(kwl_Script_collision_TrapdoorCheck, 0) {
    for (int i = 1; i <= 11; ++i) {
        if (MEETS(self[x], self[y] + 9 * i, o::kTrapdoorBelow)) return Return(1);
    }
    Return(0);
}

// function collision_View(offset = 0, unused = 0, invert = 0): whether self,
// shifted by the offset, is at or past the view's edge on the side it moves
// to; inverted, the number 0 for yes and 1 for no.
KWL_ROUTINE(kwl_Script_collision_View, 3) {
    Val offset = arg(0, 0);
    Val invert = arg(2, 0);
    Val moved = self[x] + offset;
    bool past = (Le(offset, 0) && Le(moved, global[g::view_X])) || (Ge(offset, 0) && Ge(moved, global[g::view_X2]));
    if (IsTrue(invert)) return Return(past ? 0 : 1);
    Return(past);
}

// function collision_PointInRectangle(px, py, x1, y1, x2, y2): 1 when the
// point lies in the rectangle or self's bounding box touches it.
KWL_ROUTINE(kwl_Script_collision_PointInRectangle, 6) {
    if (IsTrue(Call(fn::point_in_rectangle, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5)))) return Return(1);
    Val touch = Call(fn::rectangle_in_rectangle, self[bbox_left], self[bbox_top], self[bbox_right], self[bbox_bottom], arg(2),
                     arg(3), arg(4), arg(5));
    Return(Ne(touch, 0) ? 1 : 0);
}

// ---- moving-platform riding ----

// function collision_MovingPlatform(platform, direction = 0): carries self
// with the platform; a first landing from above sets it down on the
// platform's top (unless the platform carries riders by its speed alone);
// records the platform for six frames.
KWL_ROUTINE(kwl_Script_collision_MovingPlatform, 2) {
    Val platform = arg(0);
    Val direction = arg(1, 0);
    Val platformSpeedV = Of(platform)[speed_V];
    if (Lt(self[speed_V], -1) && Ge(platformSpeedV, 0)) return;
    Val mount = self[state_MOUNT_ID];
    bool riding = Lt(self[bbox_bottom], Of(platform)[bbox_bottom]) &&
                  (Eq(platformSpeedV, 0) || Ne(Sign(platformSpeedV), direction));
    // A pillar platform sets its rider down five pixels into its top (the
    // set-down below), and there the rider stands on it. Two of the rules
    // here would lose such a rider:
    // - sinking, the platform moves the way the rider stands on it, which
    //   leaves the rider to fall onto it on its own; but a rider that deep is
    //   past the carry step's landing check (under five pixels in) and past
    //   the landing push, and it would drop through the platform to whatever
    //   lies below;
    // - the platform also moves without a speed, when it stops at the ring
    //   (its height rounded) and when it comes back to its start (put back
    //   up on it after the last step's overshoot); carried by the speed
    //   alone, the rider would be left up to a pixel and a half deeper each
    //   rise, and in time fall out of its bottom.
    // So a rider already on a pillar platform rides it whichever way it
    // moves, and is carried by the platform's whole move since the step
    // began. Other platforms keep the rules above: their riders stand on
    // their tops, where falling onto them lands again.
    Val platformMove = platformSpeedV;
    if (Eq(self[onMovingPlatform], platform)) {
        Val kind = Of(platform)[object_index];
        if (Eq(kind, Object(o::pPlatform_AttackPillar)) ||
            IsTrue(Call(fn::object_is_ancestor, kind, Object(o::pPlatform_AttackPillar)))) {
            riding = Lt(self[bbox_bottom], Of(platform)[bbox_bottom]);
            platformMove = Of(platform)[y] - Of(platform)[yprevious];
        }
    }
    Val carried = riding ? 1 : 0;
    self[x] += Of(platform)[speed_H] * carried;
    if (IsTrue(Of(platform)[noSnap])) {
        self[y] += platformSpeedV * carried;
    } else if (Eq(self[onMovingPlatform], noone) && Ne(mount, Object(o::oVorido)) &&
               Lt(self[bbox_bottom], Of(platform)[bbox_top])) {
        Val target = Call(fn::floor, Of(platform)[bbox_top] + 5 + platformSpeedV);
        self[y] = target;
        while (Gt(self[bbox_bottom], target)) self[y] -= 1;
        if (Eq(mount, noone)) riding = false;
    } else {
        self[y] += platformMove * carried;
    }
    if (riding) {
        Call(collision_UndoMovement, 0);
        self[speed_V] = 0;
    }
    self[onMovingPlatform] = platform;
    self[onMovingPlatform_TimeOut] = 6;
    if (Eq(self[actorType], kPlayer) && IsTrue(self[isPlayer])) {
        Call(set_LastGroundY);
        if (Eq(mount, noone) && IsTrue(self[wasGroundPounding])) {
            self[substate_GROUNDPOUND_LANDING] = 0;
            self[wasGroundPounding] = 0;
            self[speed_V] = 4;
        }
    }
}

// function collision_MoveToColliderObject(axis, object, steps = 20, moveH = speed_H, moveV = speed_V):
// after a take-back, moves self along the axis by the largest part of the
// move, in steps-ths, at which it does not overlap the object.
KWL_ROUTINE(kwl_Script_collision_MoveToColliderObject, 5) {
    Val axis = arg(0);
    Val object = arg(1);
    Val steps = arg(2, 20);
    Val moveH = arg(3, self[speed_H]);
    Val moveV = arg(4, self[speed_V]);
    if (Eq(axis, 1)) {
        Val step = moveH / steps;
        Val i = steps;
        while (Gt(i, 0) && MEETS(self[x] + step * i, self[y], object)) i -= 1;
        self[x] += step * i;
    } else if (Eq(axis, 0)) {
        Val step = moveV / steps;
        Val i = steps;
        while (Gt(i, 0) && MEETS(self[x], self[y] + step * i, object)) i -= 1;
        self[y] += step * i;
    }
}

// ---- rope bridges ----

// function collision_RopeBridge(): run by the plank an actor stands on;
// every plank of every bridge sinks by its distance from it.
KWL_ROUTINE(kwl_Script_collision_RopeBridge, 0) {
    for (auto plank : With(o::kPlank)) Call(ropeBridge_Shift);
    for (auto plank : With(o::kPlankBroken)) Call(ropeBridge_Shift);
}
