// The script file script_collision: the game's own movement and collision
// resolution for actors. collision_Actor moves an actor by its speeds, one
// axis at a time, and resolves every contact by the contact's collisionType;
// the small scripts around it apply and take back moves, push actors out of
// floors and slopes, keep the collision lists and play the landings.
//
// Collision classes (collisionType of a collision instance): 0 solid, 1 solid
// slope, 2 slippery slope, 3 one-way top, 4 one-way slope, 5 trapdoor, 6 rope
// bridge, 7 one-way from below, 8 one-way from the left, 9 from the right.
// Every list an actor keeps is empty between calls.
#include "game/names/Names.h"

#include "game/scripts/CollisionActor.h"
#include "game/scripts/CollisionObjects.h"

namespace {

namespace o = game::collision;

// Whether self would overlap `target` at (px, py).
#define MEETS(px, py, target) IsTrue(Call(fn::place_meeting, px, py, target))

// The player's actor kind and the enemy's and mount's (actorType).
constexpr int kEnemy = 2;
constexpr int kMount = 3;
// An actorType outside these three matches none of the kind branches of the actor step: it is
// still moved and stopped, but React does not turn it round and FollowUp gives it no landing
// effects.
constexpr int kPlayer = 5;

// A fall at this speed or faster is a hard landing: sound, rumble, dust.
constexpr double kHardLanding = 3.2;
// A fall at this speed or faster squashes the actor a little.
constexpr double kSoftLanding = 2.0;

}  // namespace

// function collision_RedoMovement(axis): applies one frame's move on an axis.
KWL_ROUTINE(kwl_Script_collision_RedoMovement, 1) {
    // The axis is 1 for horizontal and 0 for vertical, and collisionCheck_H scales the move. With
    // speed_H 3 and a factor of 1, x goes from 100 to 103. The step moves first and looks for
    // contacts afterwards, so each blocking answer has to take this move back.
    if (IsTrue(arg(0))) {
        Val moved = self[x];
        moved += self[speed_H] * self[collisionCheck_H];
        self[x] = moved;
    } else {
        Val moved = self[y];
        moved += self[speed_V] * self[collisionCheck_V];
        self[y] = moved;
    }
}

// function collision_UndoMovement(axis): takes one frame's move on an axis back.
KWL_ROUTINE(kwl_Script_collision_UndoMovement, 1) {
    // The distance is worked out again from the present speed, not remembered. It matches the move
    // only while speed and factor are what they were in collision_RedoMovement, so callers undo
    // first and reverse or damp the speed afterwards: undoing after a turn from 3 to -3 would push
    // the actor 3 pixels further in.
    if (IsTrue(arg(0))) {
        Val moved = self[x];
        moved -= self[speed_H] * self[collisionCheck_H];
        self[x] = moved;
    } else {
        Val moved = self[y];
        moved -= self[speed_V] * self[collisionCheck_V];
        self[y] = moved;
    }
}

// function collision_Decelerate(horizontal = 0, vertical = 0, factorH = 0.9, factorV = 0.9)
KWL_ROUTINE(kwl_Script_collision_Decelerate, 4) {
    Val horizontal = arg(0, 0);
    Val vertical = arg(1, 0);
    Val factorH = arg(2, 0.9);
    Val factorV = arg(3, 0.9);
    if (IsTrue(horizontal)) {
        bool apply = true;
        // For the player the five accel fields shrink together with speed_H, so they keep their
        // proportion to it. In minigame mode 1 the player's horizontal speed and these fields are
        // left as they are; the vertical part below still applies.
        if (Eq(self[actorType], kPlayer)) {
            if (Eq(global[g::mode_Minigame], 1)) {
                apply = false;
            } else {
                self[accel_Attack] *= factorH;
                self[accel_Deflect] *= factorH;
                self[accel_DropDash] *= factorH;
                self[accel_Move] *= factorH;
                self[accel_Run] *= factorH;
            }
        }
        if (apply) self[speed_H] *= factorH;
    }
    if (IsTrue(vertical)) self[speed_V] *= factorV;
}

// function collision_Cooldowns(): the ceiling cooldown counts down per call.
KWL_ROUTINE(kwl_Script_collision_Cooldowns, 0) {
    // Stops at 0. The vertical pass calls this once when nothing was hit, but otherwise from its
    // contact branches, so several floor contacts in one step can each take one off. Resolve sets
    // the cooldown to 1, which the next call clears.
    if (IsTrue(self[cooldown_CeilingCollision])) self[cooldown_CeilingCollision] -= 1;
}

namespace {

// collision_FlatGround: its locals, and the nudge loop the platform runs.
struct FlatGround : kwl::Frame {
    // These are members rather than locals because NudgeOut runs with the platform as self and
    // still needs them. The actor is reached there through me, its own id, taken before self
    // changes.
    Val platform, object, depthLimit, budget, gravityDir;
    Val flag, nudge, bottom, top, me, depth;
    void Run();
    void NudgeOut();
};

}  // namespace

// function collision_FlatGround(platform, object, depthLimit = 7, budget = 24, gravityDir = direction_V):
// pushes self out of the platform along its gravity; 1 when it rests on it.
KWL_ROUTINE_FRAME(kwl_Script_collision_FlatGround, FlatGround, 5);

void FlatGround::Run() {
    platform = arg(0);
    object = arg(1);
    // The depth limit tells a landing from a side contact. With the actor's bottom at 103 and the
    // platform's top at 100 the depth is 3, under 7, and the actor is lifted; with its bottom at
    // 120 the depth is 20 and nothing is pushed.
    depthLimit = arg(2, 7);
    budget = arg(3, 24);
    gravityDir = arg(4, self[direction_V]);
    flag = 0;
    nudge = 0.3;
    // A standing actor needs only a small correction, so it gets a tighter limit and finer nudges.
    // Upside down, direction_V is -1, which counts as false, so Not(gravityDir) means inverted
    // gravity and a grounded inverted actor takes these values at any speed.
    if (IsTrue(self[onGround]) && (Lt(self[speed_V], 1) || Not(gravityDir))) {
        depthLimit = 2;
        budget = 10;
        nudge = 0.2;
    }
    // The sign turns with gravity: NudgeOut subtracts nudge from y, so an upright actor goes up by
    // 0.3 and an inverted one goes down.
    nudge = nudge * gravityDir;
    // The actor's edges are read before the loops, since inside them self is the platform.
    bottom = self[bbox_bottom];
    top = self[bbox_top];
    me = self[id];
    if (Eq(Of(platform)[speed_H], 0) && Eq(Of(platform)[speed_V], 0)) {
        // The loop over the object type is there to make the one wanted platform self; the other
        // instances are skipped and the loop ends after the match. If the platform is not an
        // instance of object, nothing is pushed and flag stays 0.
        for (auto inst : With(object)) {
            if (Ne(self[id], platform)) continue;
            if (IsTrue(gravityDir)) depth = bottom - self[bbox_top];
            else depth = self[bbox_bottom] - top;
            if (Lt(depth, depthLimit)) NudgeOut();
            break;
        }
    } else {
        for (auto inst : With(object)) {
            // A platform with speed of its own also has to be spawned before it can carry
            // anything.
            if (Not(self[isSpawned])) continue;
            if (Ne(self[id], platform)) continue;
            depth = bottom - self[bbox_top];
            if (Lt(depth, depthLimit)) NudgeOut();
            break;
        }
    }
    if (Eq(flag, 1)) {
        // A push is not yet a landing. If the platform's bottom is at 116 and the upright actor's
        // top is at 112, the actor hangs under the platform rather than standing on it, so the
        // result goes back to 0. The second half of the test is the mirror image for inverted
        // gravity.
        if ((IsTrue(gravityDir) && Ge(self[bbox_top], Of(platform)[bbox_bottom] - 5)) ||
            (Not(gravityDir) && Le(self[bbox_bottom], Of(platform)[bbox_top] + 5))) {
            flag = 0;
        } else {
            // Tries exactly -2 and 2. When glide ground lies on one side and the platform leaves
            // room on the other, the actor is moved 2 pixels to the free side and 1 down, and
            // counts as falling again instead of resting on the edge.
            for (int side = -2; side <= 2; side += 4) {
                if (MEETS(self[x] + side, self[y], o::kGlideGround) && !MEETS(self[x] - side, self[y] + self[speed_V], platform)) {
                    self[x] -= side;
                    self[y] += 1;
                    self[onGround] = 0;
                    flag = 0;
                    break;
                }
            }
        }
    }
    Return(flag);
}

// Run with the platform as self: nudges the actor out while they overlap.
void FlatGround::NudgeOut() {
    // The budget is tested after the move, so a budget of n allows n + 1 nudges: 25 of 0.3, or 7.5
    // pixels, with the defaults, and 11 of 0.2, or 2.2 pixels, for a standing actor. flag becomes
    // 1 with the first overlap, even if the budget then runs out before the actor is clear.
    while (MEETS(self[x], self[y], me)) {
        flag = 1;
        Of(me)[y] -= nudge;
        if (!IsTrue(budget)) break;
        budget -= 1;
    }
}

// function collision_GroundCheck(px = x, py = y, skipSide = 0, skipGround = 0):
// 1 when there is ground at the probe point.
KWL_ROUTINE(kwl_Script_collision_GroundCheck, 4) {
    Val px = arg(0, self[x]);
    Val py = arg(1, self[y]);
    Val skipSide = arg(2, 0);
    Val skipGround = arg(3, 0);
    if (Not(skipGround)) {
        if (MEETS(px, py, o::kGroundFirst) || MEETS(px, py, o::kGroundSecond)) return Return(1);
    }
    if (Not(skipSide)) {
        if (MEETS(px, py, o::kGroundProbe)) return Return(1);
        // The one-way slope probe ignores px and py. It looks from the actor's own position, 2
        // pixels to both sides and 2 pixels along its gravity, so an inverted actor is tested
        // above itself.
        Val dx = self[object_Direction] * 2;
        Val height = self[y] + self[direction_V] * 2;
        if (MEETS(self[x] + dx, height, o::kOneWaySlope) || MEETS(self[x] - dx, height, o::kOneWaySlope)) return Return(1);
    }
    Return(0);
}

// function collision_SnapToSolid(other, horizontal = 0, vertical = 0, nearEdge = 0, offsetX = 0, offsetY = 0):
// places self flush against an edge of other's bounding box.
KWL_ROUTINE(kwl_Script_collision_SnapToSolid, 6) {
    Val target = arg(0);
    Val horizontal = arg(1, 0);
    Val vertical = arg(2, 0);
    Val nearEdge = arg(3, 0);
    Val offsetX = arg(4, 0);
    Val offsetY = arg(5, 0);
    if (IsTrue(horizontal)) {
        // The offset is subtracted at either edge, so its sign depends on the side wanted. A top
        // edge at 200 with offsetY 16 puts y at 184; to stand right of an edge at 64 the caller
        // passes a negative offsetX, and -8 gives 72.
        if (IsTrue(nearEdge)) self[x] = Of(target)[bbox_left] - offsetX;
        else self[x] = Of(target)[bbox_right] - offsetX;
    }
    if (IsTrue(vertical)) {
        if (IsTrue(nearEdge)) self[y] = Of(target)[bbox_top] - offsetY;
        else self[y] = Of(target)[bbox_bottom] - offsetY;
    }
}

// function collision_SetPushDirection(axis, object, heightOffset, enabled = 1, budget = 50, preferred = 0, second = -4):
// pushes self out of the object along one axis in shrinking steps; returns
// the budget left, or -1 after a downward push.
KWL_ROUTINE(kwl_Script_collision_SetPushDirection, 7) {
    Val axis = arg(0);
    Val object = arg(1);
    Val heightOffset = arg(2);
    Val enabled = arg(3, 1);
    Val budget = arg(4, 50);
    Val preferred = arg(5, 0);
    Val second = arg(6, noone);
    // A preferred direction also sets the step size: -8 becomes -0.8, upwards on the vertical
    // axis. With 0 the loops below choose a side and use 0.8.
    Val push = preferred * 0.1;
    Val height = self[y] - heightOffset;
    if (Eq(axis, 1)) {
        if (Eq(preferred, 0)) {
            // Up is tried before down, so where both are free the actor ends on top. A side counts
            // as free only if the place 10 pixels away is clear of object and of second; if
            // neither is, push stays 0 and the budget comes back untouched.
            for (int side = -1; side <= 1; side += 2) {
                if (!MEETS(self[x], height + 10 * side, object) && !MEETS(self[x], height + 10 * side, second)) {
                    push = 0.8 * side;
                    break;
                }
            }
        } else if (MEETS(self[x], height + Sign(preferred) * 7, object)) {
            // With a direction given, an actor still inside the object 7 pixels that way is too
            // deep to be freed, and is left where it is.
            push = 0;
        }
        if (Ne(push, 0) && IsTrue(enabled)) {
            // The step is halved when a full one would already clear the object, so the actor
            // stops close to the surface: 0.8 can shrink to 0.4, 0.2 and 0.1, and no further. y is
            // read afresh each round because the push changes it; height above holds the starting
            // value.
            while (MEETS(self[x], self[y] - heightOffset, object)) {
                if (Gt(Abs(push), 0.1) && !MEETS(self[x], self[y] - heightOffset + push, object)) push *= 0.5;
                self[y] += push;
                if (!IsTrue(budget)) break;
                budget -= 1;
            }
            // Callers read the result. With the default budget, 50 means no push was made, 1 to 49
            // that the actor was pushed up, 0 that the budget was used up, and -1 that the chosen
            // direction was down, even if no step was needed.
            if (Gt(push, 0)) budget = -1;
        }
    } else if (Eq(axis, 0)) {
        if (Eq(preferred, 0)) {
            for (int side = -1; side <= 1; side += 2) {
                // Left is tried before right, at 5 pixels. This axis looks at object alone and
                // never returns -1, so the result does not tell which way the actor went.
                if (!MEETS(self[x] + 5 * side, height, object)) {
                    push = 0.8 * side;
                    break;
                }
            }
        } else if (MEETS(self[x] + Sign(preferred) * 7, height, object)) {
            push = 0;
        }
        if (Ne(push, 0) && IsTrue(enabled)) {
            while (MEETS(self[x], height, object)) {
                if (Gt(Abs(push), 0.1) && !MEETS(self[x] + push, height, object)) push *= 0.5;
                self[x] += push;
                if (!IsTrue(budget)) break;
                budget -= 1;
            }
        }
    }
    Return(budget);
}

// function collision_PositionCorrection(liftCount = 5, stepBack = 2, first = 1241, second = 1133, liftStep = -1):
// frees self from an overlap by a step back against its facing, else by lifting it.
KWL_ROUTINE(kwl_Script_collision_PositionCorrection, 5) {
    Val liftCount = arg(0, 5);
    Val stepBack = arg(1, 2);
    Val first = arg(2, o::kSolidFamily);
    Val second = arg(3, o::kPlayerBarrier);
    Val liftStep = arg(4, -1);
    bool corrected = false;
    Val dx = self[object_Direction] * stepBack;
    // The step back is taken only if it ends the overlap; otherwise x stays and the lift below
    // gets its turn. The two families are tested one after the other, so an actor caught in both
    // can step back twice, 4 pixels with the defaults.
    if (MEETS(self[x], self[y], first) && !MEETS(self[x] - dx, self[y], first)) {
        self[x] -= dx;
        corrected = true;
    }
    if (MEETS(self[x], self[y], second) && !MEETS(self[x] - dx, self[y], second)) {
        self[x] -= dx;
        corrected = true;
    }
    if (corrected) return Return(1);
    // The count is tested after the lift, so liftCount 5 allows six lifts, 6 pixels up with the
    // default step. Only first is looked at here. The result is 1 on every path and does not say
    // whether the actor came free.
    for (Val i = 0;; i += 1) {
        if (!MEETS(self[x], self[y], first)) break;
        self[y] += liftStep;
        if (Ge(i, liftCount)) break;
    }
    Return(1);
}

// function collision_Lists(mode = 0, listerMode = 0): -1 leaves a list alone,
// 0 creates it, any other value empties it. mode acts on list_collisions and
// list_bridges, listerMode on list_collisionLister.
KWL_ROUTINE(kwl_Script_collision_Lists, 2) {
    Val mode = arg(0, 0);
    Val listerMode = arg(1, 0);
    if (Eq(mode, 0)) {
        // The creating mode has to run before any emptying mode or any collision step, since those
        // use the list ids stored here. It also replaces the stored ids, so it belongs to an
        // actor's set-up and not to its steps.
        self[list_collisions] = Call(fn::ds_list_create);
        self[list_bridges] = Call(fn::ds_list_create);
    } else if (Ne(mode, -1)) {
        Call(fn::ds_list_clear, self[list_collisions]);
        Call(fn::ds_list_clear, self[list_bridges]);
    }
    if (Eq(listerMode, 0)) {
        self[list_collisionLister] = Call(fn::ds_list_create);
    } else if (Ne(listerMode, -1)) {
        Call(fn::ds_list_clear, self[list_collisionLister]);
    }
}

// function collision_Lister(target = pCollision, offsetX = 0, offsetY = 0, type1 ... type12 = -1):
// with type1 given, the id of the first instance of target self would
// overlap at the offset whose collisionType is one of the types and which
// does not let self's mount through, else -1; without, 1 when self would
// overlap target there, else -1.
KWL_ROUTINE(kwl_Script_collision_Lister, 15) {
    Val target = arg(0, AssetRef(REF_OBJECT, o::pCollision));
    Val offsetX = arg(1, 0);
    Val offsetY = arg(2, 0);
    Val types[12];
    // The slots for types not given hold -1, and -1 in the first slot selects the plain overlap
    // test.
    for (int t = 0; t < 12; ++t) types[t] = arg(3 + t, -1);
    Val result = -1;
    if (Gt(types[0], -1)) {
        // The call appends to the list, which is why it must be empty on entry and is emptied
        // again below. It is not sorted by distance, so the instance found is the first in list
        // order and not necessarily the nearest.
        Call(fn::instance_place_list, self[x] + offsetX, self[y] + offsetY, target, self[list_collisionLister], false);
        Val count = Call(fn::ds_list_size, self[list_collisionLister]);
        for (Val i = 0; Lt(i, count); i += 1) {
            Val inst = Call(fn::ds_list_find_value, self[list_collisionLister], i);
            Val type = Of(inst)[collisionType];
            bool accepted = false;
            for (const Val& wanted : types) accepted = accepted || Eq(type, wanted);
            if (accepted && Ne(Of(inst)[ignoreMount], self[state_MOUNT_ID])) result = Of(inst)[id];
            if (Ne(result, -1)) break;
        }
    } else if (MEETS(self[x] + offsetX, self[y] + offsetY, target)) {
        result = 1;
    }
    // Mode -1 keeps list_collisions and list_bridges untouched, so a caller that is walking its
    // own contacts can use this function without losing them.
    Call(collision_Lists, -1, 1);
    Return(result);
}

// function collision_Landing(unused, justLanded = 0): marks self as standing;
// 1 when it was not standing before.
KWL_ROUTINE(kwl_Script_collision_Landing, 2) {
    Val justLanded = arg(1, 0);
    // Only the change from air to ground reports 1. A second call in the same step finds onGround
    // already set and returns its justLanded argument, normally 0; the actor step therefore
    // remembers an earlier landing in firstLanding.
    if (Not(self[onGround])) {
        justLanded = 1;
        if (Eq(self[actorType], kEnemy) && IsTrue(self[ledgeChecks])) self[cooldown_LedgeChecks] = 15;
    }
    self[flag_DropDash] = 0;
    self[onGround] = 1;
    Return(justLanded);
}

// function collision_LandingOutcome(landed, impact, layer, effects = 1): the
// ground-pound hand-off, the last ground height, and for a hard landing the
// sound, rumble, dust and squash.
KWL_ROUTINE(kwl_Script_collision_LandingOutcome, 4) {
    Val landed = arg(0);
    Val impact = arg(1);
    Val layer = arg(2);
    Val effects = arg(3, 1);
    if (Not(self[onGround])) return;
    // This comes before the test of landed, so a ground pound is handed over whenever the actor is
    // on the ground, and none of the ordinary landing effects follow it.
    if (Eq(self[baseState], 21)) {
        Call(player_GroundPoundLanding);
        return;
    }
    if (Not(landed)) return;
    Call(set_LastGroundY);
    Val mount = self[state_MOUNT_ID];
    // The impact is a speed the caller saved before the step, because speed_V may already have
    // been changed by the contact. At 3.2 the strong squash applies, at 2.5 the light one, and at
    // 1.9 none.
    if (Ge(impact, kHardLanding)) {
        if (IsTrue(effects)) {
            // The sticky surfaces have their own sound and short rumble in place of the landing
            // sound and dust. The test for a vertical one in front applies only to an actor
            // without a mount.
            bool bump = MEETS(self[x], self[y] + self[direction_V] * 5, o::oSticky_H) ||
                        (Eq(mount, noone) && MEETS(self[x] + self[object_Direction] * 5, self[y], o::oSticky_V));
            if (bump) {
                Call(sfx_Play, AssetRef(REF_SOUND, o::kSoundShellStop), 100, 0, 0.8);
                Call(gamepad_Vibrate, 0.1, 0.1, 0.1);
            } else if (Not(self[isDying])) {
                int dustVariant = 0;
                Val dustOffset = 0;
                // These conditions govern sound and rumble only; the dust further down appears
                // even when they fail.
                if (Not(self[substate_STICKY_FLOOR]) && Ne(self[baseState], 33) && Eq(self[state_SWIM_ID], noone)) {
                    Val gain = 0.5;
                    int sound = o::kSoundLanding;
                    if (Eq(global[g::mode_Minigame], 0) || Eq(global[g::mode_Minigame], 5)) {
                        // A sound of -1 silences the landing but keeps the rumble. The empty
                        // branch for kRivaza keeps the default sound and also keeps such a rider
                        // from reaching the isTurtle test. In minigame modes other than 0 and 5
                        // the default sound serves for every mount.
                        if (Eq(mount, AssetRef(REF_OBJECT, o::kZader)) || Eq(mount, AssetRef(REF_OBJECT, o::oVorido))) {
                            sound = -1;
                        } else if (Eq(mount, AssetRef(REF_OBJECT, o::kZiv))) {
                            dustOffset = -self[object_Direction] * 7;
                        } else if (Eq(mount, AssetRef(REF_OBJECT, o::kRivaza))) {
                        } else if (Eq(mount, AssetRef(REF_OBJECT, o::kRirar))) {
                            sound = o::kSoundLandingTurtle;
                            dustVariant = 1;
                        } else if (IsTrue(self[isTurtle])) {
                            if (IsTrue(self[isCompanion])) {
                                sound = o::kSoundLandingCompanion;
                            } else {
                                sound = o::kSoundLandingTurtle;
                                gain = 0.3;
                            }
                        }
                    }
                    if (sound != -1) Call(sfx_Play, AssetRef(REF_SOUND, sound), 100, 0, gain);
                    Call(gamepad_Vibrate, 0.5, 0.5, 0.2);
                }
                Val dust = AssetRef(REF_SPRITE, dustVariant == 0 ? o::kSpriteDust : o::kSpriteDustMount);
                // A smaller depth is drawn in front, so the dust lies just before the actor's
                // layer.
                Val depth = Call(fn::layer_get_depth, layer) - 1;
                Call(effect, AssetRef(REF_OBJECT, o::oEffect), dust, self[x] + dustOffset, self[y] - 2, depth, undefined, undefined, 0);
            }
        }
        // Outside the test of effects: a caller that passes 0 there, as Carry does, still gets the
        // squash. The strong one applies to all mounts, the light one below leaves two of them
        // out.
        Call(squish_Set, 1.2, 0.6);
    } else if (Ne(mount, AssetRef(REF_OBJECT, o::kZader)) && Ne(mount, AssetRef(REF_OBJECT, o::oVorido)) &&
               Ge(impact, kSoftLanding)) {
        Call(squish_Set, 1.1, 0.8);
    }
}

// ---- the actor collision step ----

using game::collision::ActorStep;

// function collision_Actor(axis = -1, stepHeight = 6, nudgeWidth = 6, zonesOnly = 0, keepSpeedV = 0,
//                          edgeSlip = 0, alwaysCheck = flag_Crates, ignoreSideBlocks = 0)
KWL_ROUTINE_FRAME(kwl_Script_collision_Actor, ActorStep, 8);

void ActorStep::Run() {
    axis = arg(0, -1);
    stepHeight = arg(1, 6);
    nudgeWidth = arg(2, 6);
    zonesOnly = arg(3, 0);
    keepSpeedV = arg(4, 0);
    edgeSlip = arg(5, 0);
    alwaysCheck = arg(6, global[g::flag_Crates]);
    ignoreSideBlocks = arg(7, 0);
    hitKind = 0;
    stepNow = 0;
    nudgeNow = 0;
    layerName = "Objects"_s;
    // Kept before anything can alter speed_V. Landing effects are judged by this value, since the
    // floor contact may have stopped the fall by the time they are chosen.
    entrySpeedV = self[speed_V];
    landing = 0;
    onSurface = 0;
    platformContact = 0;
    snapDepth = 7;
    kind = self[actorType];
    if (Not(zonesOnly)) {
        // A very slow fall is brought to one fixed speed, so 0.1 becomes 0.3, or -0.3 for an
        // inverted actor. An enemy with a collision instance one pixel below it is marked as
        // standing at the same time.
        if (Not(keepSpeedV) && Gt(self[speed_V], 0) && Le(self[speed_V], 0.3)) {
            self[speed_V] = self[direction_V] * 0.3;
            if (Eq(kind, kEnemy) && MEETS(self[x], self[y] + 1, o::pCollision)) self[onGround] = 1;
        }
        // Both flags start each step from the global setting, so whatever an earlier step left in
        // them does not last.
        self[onIce] = global[g::everythingIsIce];
        self[isGusting] = global[g::everythingIsGust];
        // A bucket rider leaves here and a flipped player two lines on. Both skip the water, the
        // zones, the distances and the update of last_Y, and no hitKind is returned.
        if (!Setup()) return;
        MovementPasses();
        if (flipped) return;
    }
    splashKind = 0;
    waterKind = 0;
    WaterLine();
    Zones();
    Call(collision_Lists, 1, -1);
    Distances();
    // Stored last, because the next step's Resolve compares it with the new y to see whether a
    // slope has lifted the actor by more than one pixel.
    self[last_Y] = self[y];
    Return(hitKind);
}

// The actor's layer and snap depth by kind, and the player's own set-up.
// False when the player rides the bucket: it only moves by its speeds.
bool ActorStep::Setup() {
    if (Eq(kind, kEnemy) || Eq(kind, kMount)) {
        layerName = "Enemies"_s;
        // Enemies and mounts may be twice as deep in a trapdoor, a platform met from below or a
        // carrying platform and still be set on it: 14 pixels against 7. For a standing actor
        // collision_FlatGround overrides either value with 2.
        snapDepth = 14;
        return true;
    }
    if (Ne(kind, kPlayer)) return true;
    if (Eq(global[g::activeBucket], 1) && Ne(global[g::water_Speed_H], 0)) {
        // The current carries the player by its speeds alone, but not on
        // into a wall that a bucket cannot pass (solid or slope) when it is
        // not in one already: the speed the current forces on it each frame
        // would otherwise take it through the wall, its bucket after it, and
        // out of the room for good.
        auto wallAt = [&](const Val& d) { return Ne(Call(collision_Lister, undefined, d, undefined, 0, 1, 2), -1); };
        if (!wallAt(self[speed_H]) || wallAt(0)) self[x] += self[speed_H];
        // The vertical speed is applied without a test, so a rider held at a wall still rises and
        // sinks.
        self[y] += self[speed_V];
        return false;
    }
    layerName = "Player"_s;
    self[distance_FromHazard] = 0;
    self[distance_FromGround] = 0;
    // Adds up the distance flown. One direction alone counts in full, both together count half
    // each, so speeds of 4 and 4 add 4 and not 8. A blocking hit sets fire_Distance straight to
    // its maximum, in React and PlayerFollowUp.
    if (Eq(self[baseState], 8)) {
        bool firedH = Ne(self[fire_Direction_H], 0);
        bool firedV = Ne(self[fire_Direction_V], 0);
        if (firedH && !firedV) self[fire_Distance] += Abs(self[speed_H]);
        if (firedV && !firedH) self[fire_Distance] += Abs(self[speed_V]);
        if (firedH && firedV) self[fire_Distance] += Abs(self[speed_H]) * 0.5 + Abs(self[speed_V]) * 0.5;
    } else if (Le(self[x], 10) || Ge(self[x], self[room_width] - 10)) {
        // Within 10 pixels of the room's sides a sideways nudge could carry the player over the
        // edge, so corner sliding is given no width there.
        nudgeWidth = 0;
    }
    // With the default step height of 6 these give 4.5 or 3, so the player climbs lower ledges in
    // this state.
    if (Eq(self[baseState], 34)) {
        if (Ne(self[speed_V], 0) && Gt(Abs(self[speed_H]), 0.8)) {
            stepHeight = stepHeight * 0.75;
            nudgeWidth = 0;
        } else if (Not(self[act_Left]) && Not(self[act_Right])) {
            stepHeight = stepHeight * 0.5;
        }
    }
    if (IsTrue(Call(check_State_BUCKET))) {
        StopVertical();
        // With the saved speed at 0 as well, touching the floor does not count as a hard or soft
        // landing.
        entrySpeedV = 0;
    }
    return true;
}

// The horizontal pass, then the vertical pass and the platform carry (or
// the one pass the axis names).
void ActorStep::MovementPasses() {
    // Starts one above the first axis. With both passes wanted it runs 2, 1, 0, that is horizontal
    // and then vertical; with an axis given, the single pass replaces it by that axis. The
    // vertical pass works from the x that the horizontal pass has corrected.
    passAxis = Gt(axis, -1) ? Val(1) : Val(2);
    const int passes = ToInt(passAxis);
    for (int pass = 0; pass < passes; ++pass) {
        if (Gt(axis, -1)) passAxis = axis;
        else passAxis = passAxis - 1;
        const bool horizontal = IsTrue(passAxis);
        bool skip;
        if (horizontal) {
            // An actor at rest on this axis skips the contact search, and so keeps its onGround.
            // Riding a platform or passing alwaysCheck forces the search, because then something
            // else may have moved into it.
            skip = IsTrue(self[collisionCheck_H]) && Eq(self[speed_H], 0) && Eq(self[onMovingPlatform], noone) && Not(alwaysCheck);
        } else {
            skip = IsTrue(self[collisionCheck_V]) && Eq(self[speed_V], 0) && Eq(self[onMovingPlatform], noone) && Not(alwaysCheck);
        }
        // Done even for a skipped pass, where a speed of 0 makes it no move at all. It has to come
        // before Gather, which looks for contacts at the new position.
        Call(collision_RedoMovement, passAxis);
        if (!skip) {
            Gather();
            if (horizontal) Horizontal();
            else Vertical();
        }
        // The searches append, so the next pass and Carry would otherwise see this pass's contacts
        // again. It comes before the test of flipped, so the list is also empty when a flip ends
        // the step.
        Call(fn::ds_list_clear, self[list_collisions]);
        if (flipped) return;
        if (!horizontal) {
            Carry();
            break;
        }
    }
}

// The four collision families at the actor's position (one pixel higher for
// the horizontal pass).
void ActorStep::Gather() {
    for (int family : o::kFamilies) {
        // The horizontal pass looks one pixel higher, so a floor the feet barely overlap is not
        // taken for a wall. Families are appended in the order of kFamilies, and that order
        // decides which contact is handled first.
        Call(fn::instance_place_list, self[x], self[y] - passAxis, family, self[list_collisions], false);
    }
    count = Call(fn::ds_list_size, self[list_collisions]);
}

// ---- horizontal pass ----

void ActorStep::Horizontal() {
    if (Gt(count, 0)) {
        // In free roam a player already beyond the view and moving further out is simply put back;
        // the contacts and the edges are then not looked at.
        if (Eq(kind, kPlayer) && IsTrue(self[isMultiplayer_FreeRoam]) &&
            ((Lt(self[x], global[g::view_X]) && Lt(self[speed_H], 0)) || (Gt(self[x], global[g::view_X2]) && Gt(self[speed_H], 0)))) {
            Call(collision_UndoMovement, 1);
            return;
        }
        // The first contact that blocks ends the loop, so React runs at most once here. A contact
        // that was climbed lets the loop go on, with y changed but the list as it was gathered.
        for (Val i = 0; Lt(i, count); i += 1) {
            contact = Call(fn::ds_list_find_value, self[list_collisions], i);
            if (HorizontalContact()) {
                React();
                break;
            }
        }
    }
    Edges();
}

// One contact of the horizontal pass; true when it blocked.
bool ActorStep::HorizontalContact() {
    contactObject = Of(contact)[object_index];
    contactParent = Of(contact)[collisionParent];
    if (Eq(Of(contact)[ignoreMount], self[state_MOUNT_ID])) return false;
    Val type = Of(contact)[collisionType];
    if (Eq(type, 0)) {
        // The lower step stays for the rest of the actor's step: an enemy climbs ledges of up to 2
        // pixels and turns at higher ones.
        if (Eq(kind, kEnemy)) stepHeight = 2;
        hitKind = 1;
    } else if (Eq(type, 1)) {
        hitKind = 1;
    } else if (Eq(type, 2)) {
        if (IsTrue(self[onGround])) {
            hitKind = 1;
            stepHeight = 0;
            nudgeWidth = 0;
        } else {
            hitKind = 3;
        }
    } else if (Eq(type, 4)) {
        // A one-way slope never blocks sideways: kind 2 is turned back to 0 below. What it leaves
        // behind is stepNow, which Resolve reads when it decides whether to press the actor onto a
        // slope.
        hitKind = IsTrue(ignoreSideBlocks) ? 0 : 2;
    } else if (Eq(type, 8)) {
        // A platform that is solid from the left stops movement to the right or standing still and
        // lets movement to the left pass. Type 9 is the mirror image.
        hitKind = Not(ignoreSideBlocks) && Ge(self[speed_H], 0) ? 4 : 0;
    } else if (Eq(type, 9)) {
        hitKind = Not(ignoreSideBlocks) && Le(self[speed_H], 0) ? 4 : 0;
    }
    if (Eq(hitKind, 1)) {
        // From here on the probes test the whole solid family instead of this one instance, so a
        // step does not end inside a neighbouring block.
        contactObject = o::pCollision_Solid;
        stepNow = stepHeight;
    } else if (Eq(hitKind, 2)) {
        contactObject = o::kOneWaySlope;
        if (Ge(self[speed_V], 0)) stepNow = stepHeight;
        hitKind = 0;
    } else if (Eq(hitKind, 3)) {
        // The height offset of 1 matches the raised search of Gather, so the push works on the
        // overlap that was found.
        if (Not(self[onGround]) && Ne(kind, kMount)) Call(collision_SetPushDirection, 0, contactObject, 1);
    } else if (Eq(hitKind, 4)) {
        stepNow = 0;
    }
    if (Eq(hitKind, 0)) return false;
    if (Ne(stepNow, 0)) {
        if (IsTrue(Call(collision_Destructible, contact))) {
            int stepDir = 0;
            Val column = self[x] + Sign(self[speed_H]) * 2;
            // Chooses the direction by looking 2 pixels ahead in the direction of travel and a
            // full step up, then a full step down. If both places are taken, the contact is a
            // wall.
            for (int d = -1; d <= 1; d += 2) {
                Val probeY = self[y] + stepNow * d;
                if (!MEETS(column, probeY, contactObject) && !MEETS(column, probeY, contactParent)) {
                    stepDir = d;
                    break;
                }
            }
            Val stepOffset = 0;
            if (stepDir != 0) {
                // Takes the smallest offset that is free, one pixel at a time. At a ledge 4 pixels
                // high with a step height of 6, offsets 1 to 3 still overlap and 4 is clear, so y
                // drops by 4 and the contact no longer blocks.
                for (Val k = 1; Le(k, stepNow); k += 1) {
                    stepOffset = k * stepDir;
                    Val probeY = self[y] + stepOffset;
                    if (!MEETS(self[x], probeY, contactObject) && !MEETS(self[x], probeY, contactParent)) {
                        self[y] += stepOffset;
                        hitKind = 0;
                        break;
                    }
                }
            }
            // A downward step found while rising is put back, since it would work against the
            // jump. The value 9999 is a mark for Resolve, which then calls StopVertical after
            // taking the vertical move back.
            if (stepDir == 1 && Lt(self[speed_V], 0)) {
                stepNow = 9999;
                self[y] -= stepOffset;
            }
        } else {
            hitKind = 0;
        }
        if (Ne(hitKind, 0)) {
            // The move is taken back while speed_H is still the speed it was made with; React
            // changes that speed only after this function has returned.
            Call(collision_UndoMovement, 1);
            Call(collision_MoveToColliderObject, 1, contactObject);
        }
    } else if (IsTrue(Call(collision_Destructible, contact))) {
        Call(collision_UndoMovement, 1);
        Call(collision_MoveToColliderObject, 1, contactObject);
    }
    return Ne(hitKind, 0);
}

// What a block does to each kind of actor.
void ActorStep::React() {
    if (Eq(kind, kEnemy)) {
        self[speed_H] = -self[speed_H];
    } else if (Eq(kind, kMount)) {
        // While buffer_Rebound is nonzero another block does not turn the mount again, so it
        // cannot flip back and forth against the same wall.
        if (IsTrue(self[collision_Rebounds]) && Not(self[buffer_Rebound])) {
            self[speed_H] = -self[speed_H];
            self[inherit_Speed_H] = -self[inherit_Speed_H];
            self[buffer_Rebound] = self[buffer_Rebound_Window];
            self[isTurning] = 8;
        }
    } else if (Eq(kind, kPlayer)) {
        if (IsTrue(self[onGround])) Call(clear_PlayerSpeed);
        if (Eq(self[baseState], 8) && Ne(self[fire_Direction_H], 0)) self[fire_Distance] = self[fire_Distance_Max];
        if ((IsTrue(self[isCompanion]) || IsTrue(self[collision_Rebounds])) && Not(self[buffer_Rebound])) {
            // Reads speed_H after clear_PlayerSpeed has run for a grounded player. A fast hit
            // bounces, 3 becoming -3, while a slow one only loses a quarter, 1.2 becoming 0.9.
            if (Gt(Abs(self[speed_H]), 1.45)) {
                self[speed_H] = -self[speed_H];
                self[throwTrail] = -10;
            } else {
                self[speed_H] *= 0.75;
            }
            self[buffer_Rebound] = self[buffer_Rebound_Window];
        }
        if (Eq(self[substate_ATTACK], 36)) self[substate_ATTACK] = 0;
    }
}

// The room's horizontal edges, the player barriers and the view.
void ActorStep::Edges() {
    if (Eq(kind, kEnemy) || Eq(kind, kMount)) {
        // The edge is met by half the actor's width and only when moving towards it. With width 16
        // in a room 320 wide, that is x up to 8 going left and x from 312 going right; an actor
        // beyond the edge may therefore walk back in.
        Val margin = self[object_Width] * 0.5;
        bool atEdge = (Lt(self[speed_H], 0) && Le(self[x], margin)) ||
                      (Gt(self[speed_H], 0) && Ge(self[x], self[room_width] - margin));
        if (atEdge && Not(global[g::room_Wrap][1]) && Ne(self[isActive], 9999)) {
            hitKind = 1;
            Call(collision_UndoMovement, 1);
            React();
        }
        return;
    }
    if (Ne(kind, kPlayer)) return;
    // Both the present place and the one 3 pixels ahead must touch the barrier, so a player facing
    // out of it is let go.
    if (IsTrue(self[isPlayer]) && MEETS(self[x], self[y], o::kPlayerBarrier) &&
        MEETS(self[x] + self[object_Direction] * 3, self[y], o::kPlayerBarrier)) {
        Call(collision_UndoMovement, 1);
        hitKind = 1;
    }
    // A camera's hardLockX moves the left limit inwards; with no camera in the room it stays 0.
    // The right limit does not use it.
    Val lock = 0;
    for (auto camera : With(o::oCamera)) lock = self[hardLockX];
    Val leftMargin = self[object_Width] * 0.5 + lock;
    bool atEdge = (Lt(self[speed_H], 0) && Le(self[x], leftMargin)) ||
                  (Gt(self[speed_H], 0) && Ge(self[x], self[room_width] - self[object_Width] * 0.5));
    if (!atEdge) {
        bool viewApplies = IsTrue(self[isMultiplayer_FreeRoam]) || Le(global[g::stageType], 3) ||
                           (IsTrue(Call(fn::instance_exists, o::oCamera)) && IsTrue(Of(o::oCamera)[isMagnetised]));
        atEdge = viewApplies && IsTrue(Call(collision_View, self[speed_H], 0, 0));
    }
    if (atEdge) {
        // During a cinematic cutscene the move is not taken back, so the player can walk out of
        // the room. Once wholly past the right side, speed_V is set against gravity_Strength,
        // except for a mounted player in a bonus stage.
        if (IsTrue(global[g::cutscene_Cinematic])) {
            bool mountedInBonus = Ne(self[state_MOUNT_ID], noone) && IsTrue(global[g::isBonus]);
            if (Ge(self[bbox_left], self[room_width]) && !mountedInBonus) self[speed_V] = -self[gravity_Strength];
        } else if (Not(global[g::room_Wrap][1])) {
            hitKind = 1;
            Call(collision_UndoMovement, 1);
            Call(reset_Walk);
        }
    }
    // Also reached with a hitKind left by a contact earlier in the pass, so a wall and a room edge
    // both end here.
    if (IsTrue(hitKind)) {
        if (IsTrue(self[isPlayer])) {
            Call(clear_PlayerSpeed);
        } else {
            self[speed_H] = -self[speed_H];
            self[speed_V] *= 0.9;
        }
    }
}

// ---- vertical pass ----

void ActorStep::Vertical() {
    // The limits are uneven: rising is stopped 20 pixels inside the top of the view, sinking 10
    // pixels beyond its bottom. The contacts are then not handled for this pass.
    if (Eq(kind, kPlayer) && IsTrue(self[isMultiplayer_FreeRoam]) && Eq(self[state], 34) &&
        (Eq(self[state_MOUNT_ID], noone) || Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, o::oVorido))) &&
        ((Lt(self[y], global[g::view_Y] + 20) && Lt(self[speed_V], 0)) ||
         (Gt(self[y], global[g::view_Y2] + 10) && Gt(self[speed_V], 0)))) {
        Call(collision_UndoMovement, 0);
        return;
    }
    // Moving by speed_V met nothing, so a grounded actor has left its floor. Carry runs after this
    // and can mark it as standing again on a moving platform. A hitKind from the horizontal pass
    // is not cleared here and remains the step's result.
    if (Eq(count, 0)) {
        Call(collision_Cooldowns);
        if (IsTrue(self[onGround])) {
            self[onGround] = 0;
            if (Gt(self[speed_V], 0)) StopVertical();
        }
    } else {
        severalHits = Gt(count, 1);
        firstLanding = 0;
        bool stopped = false;
        // Each contact is first classified by VerticalContact and then acted on by Resolve, which
        // says whether to stop. FollowUp uses the contact that stopped the loop, so it does not
        // run when none did.
        for (Val i = 0; Lt(i, count); i += 1) {
            contact = Call(fn::ds_list_find_value, self[list_collisions], i);
            if (Eq(Of(contact)[ignoreMount], self[state_MOUNT_ID])) continue;
            contactObject = Of(contact)[object_index];
            contactParent = Of(contact)[collisionParent];
            VerticalContact(Of(contact)[collisionType]);
            if (flipped) return;
            if (Resolve()) {
                stopped = true;
                break;
            }
        }
        if (stopped) FollowUp();
    }
    if (Not(hitKind) && Eq(kind, kPlayer) && IsTrue(self[isPlayer]) && MEETS(self[x], self[y], o::kPlayerBarrier)) {
        Call(collision_UndoMovement, 0);
        StopVertical();
    }
}

// What one contact does by its collision class.
void ActorStep::VerticalContact(const Val& type) {
    // In this state one-way platforms, bridges and trapdoors are ignored, and slopes count as
    // ceilings, so the actor passes through the former and is held by the latter.
    const bool climbing = Eq(self[state], 12);
    if (Eq(type, 0)) {
        if (Ge(self[speed_V], 0)) FloorContact(true);
        else hitKind = 4;
    } else if (Eq(type, 3)) {
        if (climbing) return;
        if (Ge(self[speed_V], 0)) FloorContact(false);
        // Set even while rising. Resolve takes a rising move back only when platformContact is 0,
        // so a one-way top does not act as a ceiling.
        platformContact = 1;
    } else if (Eq(type, 6)) {
        if (climbing) return;
        if (Ge(self[speed_V], 0)) {
            hitKind = Call(collision_FlatGround, contact, contactObject);
            // With several contacts the bridge is noted as a landing and kind 0 is passed on.
            // Resolve still ends the loop if the actor has just landed, and otherwise goes on to
            // the next contact.
            if (IsTrue(hitKind) && IsTrue(severalHits)) {
                landing = Call(collision_Landing, contact);
                hitKind = 0;
            }
            Call(collision_Cooldowns);
        }
        platformContact = 1;
    } else if (Eq(type, 4)) {
        contactObject = o::kOneWaySlope;
        if (climbing) return;
        if (Ge(self[speed_V], 0)) {
            // The preferred value -8 allows only an upward push of 0.8 a step. An actor that would
            // still be inside the slope 7 pixels higher came from below or the side, gets 50 back
            // and passes through.
            Val left = Call(collision_SetPushDirection, 1, contactObject, 0, undefined, undefined, -8);
            if (IsTrue(left) && Lt(left, 50)) {
                hitKind = 2;
            } else if (Eq(left, -1)) {
                hitKind = 4;
                self[speed_V] += 1;
            }
            // The push counts as standing only if the slope is still within 3 pixels below;
            // otherwise the actor has come off its end.
            if (IsTrue(hitKind) && !MEETS(self[x], self[y] + 3, contactObject)) hitKind = 0;
        }
        platformContact = 1;
    } else if (Eq(type, 1)) {
        if (!climbing && Ge(self[speed_V], 0)) {
            Val left = Call(collision_SetPushDirection, 1, contactObject, 0, undefined, undefined, undefined, contactParent);
            // Pushed up means the actor stands on the slope, kind 2. Pushed down means the slope
            // is above it: it is handled as a ceiling, and the fall is made a little faster.
            if (Ne(left, -1) && Lt(left, 50)) {
                hitKind = 2;
            } else if (Eq(left, -1)) {
                hitKind = 4;
                self[speed_V] += 1;
            }
        } else {
            hitKind = 4;
        }
        // A slope that did nothing must not hide a floor set aside earlier in the loop, so the
        // stored kind is brought back and Resolve handles the landing.
        if (Not(hitKind) && IsTrue(firstLanding)) hitKind = firstLanding;
    } else if (Eq(type, 2)) {
        if (!climbing && Ge(self[speed_V], 0)) {
            // A grounded actor loses its step and nudge, so it cannot climb a slippery slope as it
            // would a ledge.
            if (IsTrue(self[onGround])) {
                stepHeight = 0;
                nudgeWidth = 0;
            }
            Call(collision_SetPushDirection, 0, contactObject, 0, undefined, undefined, undefined, contactParent);
            hitKind = 3;
        } else {
            hitKind = 4;
        }
    } else if (Eq(type, 5)) {
        if (!climbing) TrapdoorContact();
    } else if (Eq(type, 7)) {
        if (IsTrue(self[direction_V])) {
            // An upright player reaching the platform from below either flips onto it, if a sticky
            // surface is within 2 pixels above, it has no mount and its state allows it, or meets
            // it as kind 5. Other upright actors pass through.
            if (Eq(kind, kPlayer) && Le(self[speed_V], 0)) {
                if (Eq(self[state_MOUNT_ID], noone) && Ne(self[baseState], 7) && MEETS(self[x], self[y] - 2, o::oSticky_H)) {
                    GravityFlip();
                    return;
                }
                hitKind = 5;
            }
        } else if (!climbing) {
            if (Le(self[speed_V], 0)) {
                // For an inverted actor this platform is the floor, and a negative speed leads
                // towards it. The value -9999 in edgeSlip marks the case: Resolve then uses no
                // nudge instead of the player's usual -2, and since it counts as false, no floor
                // corner slide is tried.
                hitKind = Call(collision_FlatGround, contact, contactObject, snapDepth);
                edgeSlip = -9999;
                Call(collision_Cooldowns);
            }
            platformContact = 1;
        }
    }
}

// A floor met while falling: solids, and one-way tops without the
// moving-platform condition.
void ActorStep::FloorContact(bool movingCondition) {
    hitKind = Call(collision_FlatGround, contact, contactObject);
    // With several contacts the first floor is only noted: the landing is registered, its kind
    // stored, and kind 0 lets the loop reach a slope or second floor next to it. A later floor is
    // handled in full, because firstLanding is then set.
    if (IsTrue(hitKind) && IsTrue(severalHits) && Not(firstLanding)) {
        landing = Call(collision_Landing, contact);
        firstLanding = hitKind;
        hitKind = 0;
    }
    Call(collision_Cooldowns);
    if (movingCondition && IsTrue(self[onMovingPlatform])) platformContact = 1;
}

void ActorStep::TrapdoorContact() {
    if (Gt(self[speed_V], 0) && Eq(self[baseState], 21)) {
        TrapdoorGroundPound();
        // The value -1 is a short-lived mark that the door has been broken through. It becomes 0
        // below, before any landing, so the actor keeps falling.
        hitKind = -1;
    } else if (Lt(self[speed_V], 0)) {
        for (auto door : With(contact)) {
            self[colliding] = self[colliding_Max];
            self[sprite_index] = AssetRef(REF_SPRITE, o::kSpriteTrapdoorHit);
            self[image_index] = 0;
            self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, o::kSoundTrapdoorHit), 90, 0, 0.8, self[sfx_Action]);
        }
    }
    if (Lt(self[speed_V], 0)) return;
    if (Eq(hitKind, -1)) {
        hitKind = 0;
        return;
    }
    if (Ne(self[state_MOUNT_ID], AssetRef(REF_OBJECT, o::oVorido))) {
        bool rattle = false;
        for (auto door : With(contact)) {
            if (Eq(self[collisionType], 5)) {
                self[colliding] = 2;
                // The sound depends on the door still showing frame 0. The frame is set to 1 right
                // after, so standing on the door does not repeat the sound until it has gone back
                // to 0.
                rattle = Eq(self[image_index], 0);
            }
        }
        if (rattle) Call(sfx_Play, AssetRef(REF_SOUND, o::kSoundLand), 80, 0, 0.3);
        Of(contact)[image_index] = 1;
    }
    hitKind = Call(collision_FlatGround, contact, contactObject, snapDepth);
    Call(collision_Cooldowns);
    platformContact = 1;
}

// A ground pound opens the trapdoor and falls on through it.
void ActorStep::TrapdoorGroundPound() {
    Call(reset_DropDash);
    Val partner = self[otherPlayer];
    if (IsTrue(self[isMultiplayer_FreeRoam])) {
        // In free roam a partner standing on the same door falls with the player. Inside the loop
        // self is the partner and other the player; speed_V is copied after reset_PlayerState, so
        // the reset cannot overwrite it.
        for (auto player : With(partner)) {
            if (!MEETS(self[x], self[y] + 2, contact)) continue;
            self[direction_V] = other[direction_V];
            self[gravity_Strength] = other[gravity_Strength];
            Call(reset_PlayerState);
            self[speed_V] = other[speed_V];
            self[isTrapdoor] = other[isTrapdoor];
        }
    }
    Call(pause_Target, 1, 0, 0, 5);
    self[isTrapdoor] = Call(collision_TrapdoorCheck) * 100 + 5;
    // Under a sticky surface the player leaves the door with inverted gravity. Direction and
    // gravity are set before the reset and the speed after it.
    if (MEETS(self[x], self[y], o::oSticky_H)) {
        self[direction_V] = -1;
        self[gravity_Strength] = global[g::gravity];
        Call(reset_PlayerState);
        self[speed_V] = 3.8;
        for (auto door : With(contact)) {
            Call(effect, AssetRef(REF_OBJECT, o::oEffect), AssetRef(REF_SPRITE, o::kSpriteTrapdoorDust), self[x], self[y] + 4,
                 global[g::layer_Player] - 10, undefined, undefined, undefined, 0);
        }
    } else {
        // While the partner is throwing the player, gravity and speed are left as they are;
        // otherwise the fall goes on at 4.
        bool partnerThrowing = IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[substate_THROW_PLAYER]);
        if (!partnerThrowing) {
            self[gravity_Strength] = global[g::gravity];
            self[speed_V] = 4;
        }
    }
    for (auto door : With(contact)) {
        self[colliding] = self[colliding_Max];
        self[sprite_index] = AssetRef(REF_SPRITE, o::kSpriteTrapdoorOpen);
        self[image_index] = 0;
        self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, o::kSoundTrapdoorOpen), 90, 0, 0.8, self[sfx_Action]);
    }
}

// A player jumping up into a one-way-from-below platform under a gravity
// zone turns upside down and stands on it; the call ends here.
void ActorStep::GravityFlip() {
    self[direction_V] = -1;
    self[image_yscale] = self[direction_V];
    // Jumps up by twice the height, 32 pixels for a height of 16, and then comes down pixel by
    // pixel until it is clear of the solids there.
    self[y] -= self[object_Height] * 2;
    while (MEETS(self[x], self[y], o::kFlipSolid)) self[y] += 1;
    // The reset would lose a throw in progress, so that value is kept across it.
    Val throwing = self[substate_THROW_PLAYER];
    Call(reset_PlayerState);
    self[substate_THROW_PLAYER] = throwing;
    Call(canNoLonger);
    Call(set_State, 4);
    Call(sfx_Play, AssetRef(REF_SOUND, o::kSoundShellStop), 100, 0, 0.8);
    Call(gamepad_Vibrate, 0.1, 0.1, 0.1);
    self[speed_V] = 1;
    self[onGround] = 1;
    self[check_ONGROUND] = 3;
    // Each caller returns on this flag: the vertical pass stops handling contacts, the platform
    // carry is skipped, and Run leaves out the water and zones.
    flipped = true;
}

// Both columns of a corner probe free of solids.
bool ActorStep::CornerFree(int dx, int dy) {
    // Testing the actor's own height as well as the diagonal place makes sure the sideways path is
    // open, not just its end.
    return !MEETS(self[x] + dx, self[y], o::pCollision_Solid) && !MEETS(self[x] + dx, self[y] + dy, o::pCollision_Solid);
}

// The second half of a contact: corner slides, landing, slope pushes,
// ceilings and nudges. True when the contact ends the contact loop.
bool ActorStep::Resolve() {
    bool cornerSlide = false;
    if (Eq(hitKind, 4)) {
        // A head that clips a block by a few pixels slides past it. If the solid is 5 pixels above
        // and the place 4 pixels to one side is free both here and 5 higher, or 9 aside and 9
        // higher, the contact becomes a nudge instead of a bump.
        cornerSlide = Lt(self[speed_V], 0) && MEETS(self[x], self[y] - 5, o::pCollision_Solid) &&
                      (CornerFree(-4, -5) || CornerFree(4, -5) || CornerFree(-9, -9) || CornerFree(9, -9));
    } else if (Eq(hitKind, 1) || Eq(hitKind, 2) || Eq(hitKind, 3)) {
        // On floors this happens only if the caller asked for edgeSlip, the fall is real or down
        // is held, and the contact has no vertical speed of its own.
        cornerSlide = IsTrue(edgeSlip) &&
                      (Gt(self[speed_V], 0.3) || (Gt(self[speed_V], 0) && IsTrue(self[act_Down]))) &&
                      Eq(Of(contact)[speed_V], 0) && MEETS(self[x], self[y] + 5, o::pCollision_Solid) &&
                      (CornerFree(-4, 5) || CornerFree(4, 5) || CornerFree(-9, 9) || CornerFree(9, 9));
    }
    if (Eq(hitKind, 1)) {
        if (cornerSlide) {
            nudgeNow = nudgeWidth;
        } else if (!IsTrue(self[cooldown_CeilingCollision]) && !(Lt(self[speed_V], 0) && IsTrue(self[direction_V]))) {
            landing = Call(collision_Landing, contact);
            if (Eq(Of(contact)[speed_V], 0)) {
                StopVertical();
                // The player's -2 has two uses below: it can turn into a one-pixel drop test, and
                // otherwise, being neither true nor 0, it keeps the landing from being taken back.
                if (Eq(edgeSlip, -9999)) nudgeNow = 0;
                else nudgeNow = Eq(kind, kPlayer) ? -2 : 0;
            } else {
                // A contact with vertical speed of its own is ridden: the actor keeps a speed of 4
                // towards it, and onMovingPlatform is held for the time-out that Carry counts
                // down.
                self[speed_V] = self[direction_V] * 4;
                self[onMovingPlatform] = contact;
                self[onMovingPlatform_TimeOut] = 6;
                landing = 0;
                nudgeNow = 0;
            }
            onSurface = 1;
        }
    } else if (Eq(hitKind, 2)) {
        if (cornerSlide) {
            nudgeNow = nudgeWidth;
        } else {
            if (Ge(self[speed_V], 0)) {
                nudgeNow = -1;
                // The same slip as in collision_FlatGround: glide ground on one side and room on
                // the other move the actor 2 pixels across and 1 down, and it does not land.
                for (int d = -2; d <= 2; d += 4) {
                    if (MEETS(self[x] + d, self[y], o::kGlideGround) && !MEETS(self[x] - d, self[y] + self[speed_V], contact)) {
                        self[x] -= d;
                        self[y] += 1;
                        hitKind = 0;
                        break;
                    }
                }
            }
            if (Eq(hitKind, 2) && Not(self[cooldown_CeilingCollision])) {
                // An actor lifted by more than a pixel since its last step, say from 100 to 98, is
                // going uphill and is stopped vertically. Otherwise one moving along the slope
                // gets a speed of 3, which keeps it on the surface downhill and stays under the
                // 3.2 of a hard landing.
                if (Gt(self[last_Y] - self[y], 1)) {
                    StopVertical();
                } else if (IsTrue(self[onGround]) && Not(self[isDying]) && Eq(stepNow, 0) &&
                           (Eq(kind, kEnemy) || (Gt(Abs(self[speed_H]), 1) &&
                                                 Ne(self[state_MOUNT_ID], AssetRef(REF_OBJECT, o::oVorido))))) {
                    self[speed_V] = 3;
                    self[isNotIdle] = Abs(self[speed_H]);
                }
                landing = Call(collision_Landing, contact);
                onSurface = 1;
            }
        }
    } else if (Eq(hitKind, 3)) {
        if (cornerSlide) {
            nudgeNow = nudgeWidth;
        } else {
            Call(collision_Decelerate, 1);
            // A slippery slope ends the contact loop without taking the fall
            // back: its sideways push is what frees the actor. Where the push
            // cannot (a shallow face, lower by less than the fall over the
            // push's probe, or an actor wider than the push clears), the
            // actor is left inside the slope, the floor under it is never
            // handled, and it sinks through both and out of the room. Such a
            // fall is taken back onto the face and stopped there instead, so
            // the next, slower fall is pushed and the slide goes on.
            if (MEETS(self[x], self[y], contactObject)) {
                Call(collision_UndoMovement, 0);
                Call(collision_MoveToColliderObject, 0, contactObject);
                StopVertical();
            }
            // Negative counts as false, so the nudge and take-back below are passed over. The
            // absolute value at the end makes it 3 again and ends the loop.
            hitKind = -3;
        }
    } else if (Eq(hitKind, 4)) {
        contactObject = o::pCollision_Solid;
        if (cornerSlide) {
            nudgeNow = nudgeWidth;
            // While this is set, floor and slope contacts do not register a landing, so a head
            // slide is not mistaken for one. The next collision_Cooldowns call clears it.
            self[cooldown_CeilingCollision] = 1;
        }
    } else if (Eq(hitKind, 5)) {
        self[cooldown_CeilingCollision] = 1;
    }
    if (IsTrue(hitKind)) {
        bool drop = false;
        // Tests whether a player landing on an edge has room one pixel to the side and one lower;
        // if so it slips down instead of standing there.
        if (Lt(nudgeNow, -1) && Ne(self[baseState], 34) && IsTrue(self[check_LANDING])) {
            nudgeNow = 1;
            drop = true;
        }
        if (IsTrue(nudgeNow)) {
            Val lift = Sign(self[speed_V]) * edgeSlip + (drop ? 1 : 0);
            int direction = 0;
            for (int d = -1; d <= 1; d += 2) {
                if (!MEETS(self[x] + nudgeNow * d, self[y] + lift, contactObject)) {
                    direction = d;
                    break;
                }
            }
            if (direction != 0) {
                // Moves by the smallest free distance. With a nudge of 6 to the left and overlap
                // up to 3 pixels, x changes by 4, the contact is dismissed and the actor keeps 95
                // percent of its vertical speed.
                for (Val k = 1; Le(k, nudgeNow); k += 1) {
                    if (!MEETS(self[x] + k * direction, self[y], contactObject)) {
                        self[x] += k * direction;
                        hitKind = 0;
                        break;
                    }
                }
            }
            if (Eq(hitKind, 0)) {
                self[speed_V] *= 0.95;
            } else {
                // No way past: the move goes back at the speed it was made with, and only then
                // does TakeBack halve that speed.
                Call(collision_UndoMovement, 0);
                Call(collision_MoveToColliderObject, 0, contactObject);
                if (!drop) TakeBack();
                if (Eq(stepNow, 9999)) StopVertical();
            }
        } else if (Eq(nudgeNow, 0) && Eq(platformContact, 0) && Lt(self[speed_V], 0)) {
            Call(collision_UndoMovement, 0);
            Call(collision_MoveToColliderObject, 0, contactObject);
            TakeBack();
            if (Eq(stepNow, 9999)) StopVertical();
        }
    }
    if (Not(hitKind)) {
        if (IsTrue(platformContact)) {
            onSurface = 1;
            // A landing noted on a platform counts as a flat floor, so the loop ends and FollowUp
            // runs for it.
            if (IsTrue(landing)) hitKind = 1;
        }
        if (IsTrue(firstLanding) && Eq(kind, kEnemy) && Eq(self[baseObject], AssetRef(REF_OBJECT, o::kEnemyHeavy))) {
            hitKind = firstLanding;
            self[speed_V] = 0;
        }
    }
    hitKind = Abs(hitKind);
    if (IsTrue(hitKind)) return true;
    // The loop is about to leave this contact, so a player touching several still has it checked
    // here; for the contact that ends the loop PlayerFollowUp makes the call.
    if (Eq(kind, kPlayer) && IsTrue(severalHits)) Call(collision_Destructible, contact);
    return false;
}

// A bump that is taken back keeps half the speed, all of it while swimming.
void ActorStep::TakeBack() {
    // A rise of -4 goes on at -2, so the actor soon falls after a bump.
    if (Eq(self[state_SWIM_ID], noone)) self[speed_V] *= 0.5;
}

// What the contact that ended the loop does by the actor's kind, then the
// slope drawing offset.
void ActorStep::FollowUp() {
    Val slopeOffsetTarget = 0;
    // A wider slope piece gives a smaller offset. With scale 1 and width 16 this is 4 - 1 + 2 = 5;
    // with scale 2 it is 4.
    Val slopeTarget = 4 - Abs(Of(contact)[image_xscale]) + Call(fn::round, self[object_Width] * 0.1);
    if (Eq(kind, kEnemy)) {
        if (IsTrue(self[onGround])) {
            if (Not(self[canAttackJump]) && IsTrue(self[isJumping]) && Ge(self[speed_V], 0) && Le(self[speed_V], 2) &&
                Gt(self[pause_Action3], 15)) {
                self[isJumping] = 0;
            }
            if (IsTrue(landing)) {
                if (Ge(entrySpeedV, kHardLanding)) {
                    Val depth = Call(fn::layer_get_depth, layerName) - 1;
                    Call(effect, AssetRef(REF_OBJECT, o::kEnemyDust), AssetRef(REF_SPRITE, o::kSpriteEnemyDust), self[x], self[y] - 3,
                         depth, undefined, undefined, 0);
                    Call(squish_Set, 1.2, 0.6);
                } else if (Ge(entrySpeedV, kSoftLanding)) {
                    Call(squish_Set, 1.1, 0.8);
                }
            }
            if (Eq(hitKind, 2) && Eq(platformContact, 0)) slopeOffsetTarget = slopeTarget;
        }
    } else if (Eq(kind, kMount)) {
        if (Eq(hitKind, 2) && Eq(platformContact, 0)) slopeOffsetTarget = slopeTarget;
    } else if (Eq(kind, kPlayer)) {
        PlayerFollowUp(slopeTarget, slopeOffsetTarget);
    }
    // The drawing offset eases to its target, faster for a moving actor. From 0 to 5 at rate 0.5
    // the first step gives 2.5; back from 4 to 0 at 0.05 it gives 3.8. The upper bound is the
    // target, or the present value when returning to 0, so it never overshoots.
    Val rate = Lt(Abs(self[speed_H]), 1.45) ? Val(0.05) : Val(0.5);
    Val upper = Ne(slopeOffsetTarget, 0) ? slopeOffsetTarget : Val(self[drawSlopeOffset_Y]);
    self[drawSlopeOffset_Y] = Clamp(Call(fn::lerp, self[drawSlopeOffset_Y], slopeOffsetTarget, rate), 0, upper);
}

void ActorStep::PlayerFollowUp(const Val& slopeTarget, Val& slopeOffsetTarget) {
    // A false result means the contact does not hold the player. The landing Resolve has
    // registered is then withdrawn, before any landing effect can run.
    if (Not(Call(collision_Destructible, contact))) {
        landing = 0;
        hitKind = 0;
        self[onGround] = 0;
        self[check_ONGROUND] = 1;
        return;
    }
    // Resolve's landing is 0 when an earlier contact of the loop had already registered it.
    // firstLanding stands in for it then, and counts only if check_ONGROUND is above 2.
    if (IsTrue(landing)) landing = 1;
    else if (IsTrue(firstLanding)) landing = Gt(self[check_ONGROUND], 2);
    else landing = 0;
    Call(collision_LandingOutcome, landing, entrySpeedV, layerName);
    if (Eq(self[baseState], 8) && Ne(self[fire_Direction_V], 0)) self[fire_Distance] = self[fire_Distance_Max];
    if (Eq(hitKind, 1)) {
        self[slipping_Duration] = 0;
    } else if (Eq(hitKind, 2)) {
        if (Eq(platformContact, 0)) slopeOffsetTarget = slopeTarget;
    } else if (Eq(hitKind, 3)) {
        if (IsTrue(self[substate_COYOTETIME])) {
            if (Ge(self[substate_COYOTETIME], 4) && Le(Abs(self[speed_V] - 3), self[gravity_Strength])) StopVertical();
        } else if (Ne(self[baseState], 1) && Gt(self[speed_V], 0)) {
            if (Eq(self[baseState], 20)) Call(reset_Walk);
            if (IsTrue(self[isMultiplayer_FreeRoam])) {
                // In free roam the slide may last 60 counts before the player is taken to the
                // other one; if that player is in state 40 the count runs on until it is not.
                // Landing on a flat floor sets the count back to 0.
                if (Ge(self[slipping_Duration], 60) && Ne(Of(self[otherPlayer])[baseState], 40)) {
                    Call(player_WarpToOtherPlayer, -1);
                    self[slipping_Duration] = 0;
                } else {
                    self[slipping_Duration] += 1;
                }
            } else if (Lt(self[slipping_Duration], 5)) {
                self[slipping_Duration] += 1;
            } else {
                // Outside free roam the sixth count turns the player away from its facing, at
                // speed 1.
                self[speed_H] = -self[object_Direction];
                Call(reset_Walk);
                if (Eq(global[g::mode_Minigame], 1)) self[substate_COYOTETIME] = 0;
            }
        }
    }
}

// ---- moving platform carry ----

void ActorStep::Carry() {
    // Looks 4 pixels below the actor, so a platform that has sunk a little since the last step is
    // still found. The list was emptied just before by the vertical pass.
    Call(fn::instance_place_list, self[x], self[y] + 4, o::kMovingPlatforms, self[list_collisions], false);
    Val n = Call(fn::ds_list_size, self[list_collisions]);
    if (Eq(n, 0)) {
        Val timeOut = self[onMovingPlatform_TimeOut];
        Val platform = self[onMovingPlatform];
        // At the first step after leaving, a player still in the grace time takes over half the
        // platform's speed if both go the same way: a platform speed of 2 adds 1 to accel_Attack.
        if (Eq(timeOut, 6) && IsTrue(self[substate_COYOTETIME]) && IsTrue(Call(fn::instance_exists, platform))) {
            if (Eq(Sign(Of(platform)[speed_H]), Sign(self[speed_H])) &&
                Lt(self[accel_Attack], self[accel_Attack_Max])) {
                self[accel_Attack] += Of(platform)[speed_H] * 0.5;
            }
        }
        // The platform is forgotten only once the count has reached 0. From 6 that is the seventh
        // step in a row without one, so short gaps do not break the ride.
        if (Eq(timeOut, 0)) self[onMovingPlatform] = noone;
        self[onMovingPlatform_TimeOut] = Clamp(timeOut - 1, 0, 9999);
        return;
    }
    for (Val i = 0; Lt(i, n); i += 1) {
        Val platform = Call(fn::ds_list_find_value, self[list_collisions], i);
        // An actor rising faster than this is jumping off and must not be caught again; a mounted
        // one may rise at up to 1.
        Val risingLimit = Eq(self[state_MOUNT_ID], noone) ? Val(-0.5) : Val(-1);
        if (Not(Of(platform)[isSpawned]) || Eq(self[state], 12) || Lt(self[speed_V], risingLimit)) continue;
        Val platformSpeedV = Of(platform)[speed_V];
        // An actor standing on fixed ground is not pulled onto a passing platform. Anyone else is
        // set on it only if its bottom is less than 5 pixels below the platform's top, which
        // leaves out actors beside or under it.
        if (!(IsTrue(self[onGround]) && Eq(self[onMovingPlatform], noone))) {
            if (!(Eq(self[state], 20) && Gt(platformSpeedV, self[speed_V])) && Lt(self[bbox_bottom], Of(platform)[bbox_top] + 5)) {
                Call(collision_FlatGround, platform, Of(platform)[object_index], snapDepth, 20);
                landing = Call(collision_Landing, platform);
            }
        }
        if (Not(self[onGround])) continue;
        if (Eq(kind, kPlayer)) {
            // Effects are off, so boarding a platform makes no sound, rumble or dust.
            Call(collision_LandingOutcome, landing, entrySpeedV, layerName, 0);
            if (Not(Of(platform)[isActive])) {
                // The first player to board wakes the platform: its present frame is kept, and its
                // alarm 11 event runs at once with the platform as self.
                Of(platform)[isActiveFrame] = Of(platform)[image_index];
                Of(platform)[isActive] = 1;
                for (auto woken : With(platform)) EventPerform(2, 11);
            }
        }
        // The platform already ridden moves the actor and the search goes on. A different one
        // takes over only if none is ridden or it is not sinking, and then the loop ends, so the
        // actor is not handed on twice.
        if (Eq(platform, self[onMovingPlatform])) {
            Call(collision_MovingPlatform, platform, onSurface);
            continue;
        }
        if (Eq(self[onMovingPlatform], noone) || Le(platformSpeedV, 0)) {
            Call(collision_MovingPlatform, platform, onSurface);
            break;
        }
    }
}

// ---- the collision scripts the step relies on, in their least form ----


// ---- the file's top-level code ----

namespace {

// The file's functions in the file's order, each bound to the instance that
// runs the top-level code (the global object) under its own name.
struct Binding {
    // Held by reference: the routine is read from the script when the top-level code runs, not
    // when this table is set up.
    const kwl::Global& name;
    const kwl::Script& script;
};
const Binding kBindings[] = {
    {g::collision_Landing, collision_Landing},
    {g::collision_LandingOutcome, collision_LandingOutcome},
    {g::collision_Lists, collision_Lists},
    {g::collision_Lister, collision_Lister},
    {g::collision_Actor, collision_Actor},
    {g::collision_Destructible, collision_Destructible},
    {g::collision_RedoMovement, collision_RedoMovement},
    {g::collision_UndoMovement, collision_UndoMovement},
    {g::collision_MovingPlatform, collision_MovingPlatform},
    {g::collision_MoveToColliderObject, collision_MoveToColliderObject},
    {g::collision_Cooldowns, collision_Cooldowns},
    {g::collision_Decelerate, collision_Decelerate},
    {g::collision_SnapToSolid, collision_SnapToSolid},
    {g::collision_FlatGround, collision_FlatGround},
    {g::collision_SetPushDirection, collision_SetPushDirection},
    {g::collision_Hook, collision_Hook},
    {g::collision_TrapdoorCheck, collision_TrapdoorCheck},
    {g::collision_View, collision_View},
    {g::collision_PointInRectangle, collision_PointInRectangle},
    {g::collision_Collectible, collision_Collectible},
    {g::collision_Enemy, collision_Enemy},
    {g::turtle_Deflect, turtle_Deflect},
    {g::collision_RopeBridge, collision_RopeBridge},
    {g::collision_GroundCheck, collision_GroundCheck},
    {g::collision_Projectile_Player, collision_Projectile_Player},
    {g::collision_PositionCorrection, collision_PositionCorrection},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_collision, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.script.routine);
}
