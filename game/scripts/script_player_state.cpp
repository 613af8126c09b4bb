// The script file script_player, its state scripts: the player state setter
// and its leaving actions, the resets and clears that put groups of player
// variables back to rest, the player numbering, characters and tag team, the
// control trade and the stat inheritance, the companion trail, the warp to
// the partner, the presence queries and the pause handling.
//
// Every change of a player's `state` goes through set_State. The scripts
// call one another in cycles: the piggyback reset trades control and warps
// the partner, and the trade and the warp reset the players' states.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kZader;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::oVorido;

namespace {

using kwl::Val;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The player parent: a `with` over it visits both player characters.
using game::assets::pPlayer;
// The second player's object; the first is 697.
using game::assets::kPlayerTwo;
// The objects a player may ride; state_MOUNT_ID holds one of them or -4.
constexpr int32_t kMounts[] = {kZader, kZiv, kRirar, kRivaza, oVorido};
// Bodies of water: a hurt player inside one is hurt while swimming.
using game::assets::oWater;
// A partner standing inside it cannot be handed control.
using game::assets::kPlayerBarrier;
// The room-wrap object, placed in rooms that wrap horizontally.
using game::assets::oEvent_ScreenWrap;
// The collision parent whose instances carry a collisionType.
using game::assets::pCollision;
// The warp's start and arrival sounds.
using game::assets::kWarpStartSound;
using game::assets::kWarpArrivalSound;
// The camera, whose magnet may hold the followed height.
using game::assets::oCamera;
// The achievement of picking the partner up in mid-air.
constexpr int32_t kAirPiggybackAchievement = 10;

// PlayerStates whose leaving or entry this file acts on by number.
bool OneOf(const kwl::In& v, std::initializer_list<int> states) {
    for (int s : states) {
        if (kwl::Eq(v, s)) return true;
    }
    return false;
}

}  // namespace

// ---- the player state setter ----

// function set_State(newState = 0): the state, filtered by the mount ridden
// or turned into the variant of the player's present form; then its base,
// its timers, and the leaving actions of the state before.
KWL_ROUTINE(kwl_Script_set_State, 1) {
    Val request = arg(0, 0);
    bool mounted = false;
    for (int32_t mount : kMounts) {
        if (Eq(self[state_MOUNT_ID], Obj(mount))) mounted = true;
    }
    if (mounted) {
        // A rider keeps only the states a mount has; the rest become neutral.
        if (Eq(request, 8)) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) request = 37;
        } else if (Eq(request, 34)) {
            if (Eq(self[baseState], 8)) request = 37;
        } else if (!OneOf(request, {7, 14, 16, 38, 40})) {
            request = 0;
        }
    } else if (Eq(request, 4)) {
        if (Eq(self[baseState], 26)) request = 28;
    } else if (Eq(request, 5)) {
        if (Eq(self[baseState], 26)) request = 29;
    } else if (Eq(request, 8)) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) request = 37;
    } else if (Eq(request, 14)) {
        if (Eq(self[baseState], 5)) request = 15;
    } else if (Eq(request, 18)) {
        if (Eq(self[state], 27)) {
            request = 27;
        } else if (Eq(self[baseState], 26)) {
            request = 30;
        }
    } else if (Eq(request, 24)) {
        if (Eq(self[baseState], 26)) request = 31;
    } else if (Eq(request, 26)) {
        if (Eq(self[baseState], 1)) {
            // Picking the partner up out of an attack: the carrier keeps its
            // momentum, and a drop-dash's push carries over.
            if (Not(self[onGround])) {
                request = 27;
                Call(achievement_Update, kAirPiggybackAchievement, undefined);
            }
            self[accel_Move] = self[object_Direction] * 1.45;
            self[accel_Run] = self[object_Direction] * 0.9;
            if (Ne(self[accel_DropDash], 0)) {
                Val d = Gt(self[state_DROPDASH_REMAINING], 12) ? Val(self[state_DROPDASH_REMAINING]) : Val(12);
                self[accel_Attack] = self[accel_DropDash] * self[state_DROPDASH_REMAINING] / d;
                Val limit = self[accel_Attack_Max] * 4;
                self[accel_Attack] = Clamp(self[accel_Attack], -limit, limit);
            }
        } else if (Eq(self[baseState], 5)) {
            request = 29;
        }
    } else if (Eq(request, 30)) {
        if (Eq(self[state], 27)) request = 27;
    } else if (Eq(request, 33)) {
        self[substate_CANNON_GROUNDLOCK] = 0;
        Call(reset_Walk);
        self[accel_DropDash] = 0;
        self[accel_Deflect] = 0;
    } else if (Eq(request, 34)) {
        if (Eq(self[baseState], 8)) request = 37;
    } else if (Eq(request, 38)) {
        if (Eq(self[baseState], 5)) request = 39;
    }
    self[state] = request;

    if (Eq(request, 0) || Eq(request, 38)) {
        self[baseState] = 0;
    } else if (OneOf(request, {1, 2})) {
        self[baseState] = 1;
    } else if (Eq(request, 3)) {
        if (Eq(self[hold_Attack_Charge], 9999)) {
            self[state_ATTACK_SPIN_REMAINING] = 2;
        } else {
            Call(reset_Walk);
            self[state_ATTACK_SPIN_REMAINING] = 12;
        }
        self[baseState] = 1;
    } else if (OneOf(request, {4, 9})) {
        self[baseState] = 4;
        self[glide_BounceFlag] = 1;
    } else if (Eq(request, 6)) {
        self[state_CALLBACK_REMAINING] = 30;
        self[baseState] = 6;
    } else if (OneOf(request, {8, 37})) {
        self[baseState] = 8;
    } else if (OneOf(request, {11, 12})) {
        self[baseState] = 10;
    } else if (OneOf(request, {15, 39})) {
        self[baseState] = 5;
    } else if (Eq(request, 16)) {
        self[state_DEFLECT_REMAINING] = Eq(global[g::mode_Minigame], 3) ? 21 : 15;
        self[substate_CANNON_GROUNDLOCK] = 0;
        self[baseState] = 16;
    } else if (Eq(request, 17)) {
        self[state_DROPDASH_REMAINING] = IsTrue(self[onGround]) ? 36 : 27;
        self[baseState] = 1;
    } else if (OneOf(request, {26, 27, 28, 29, 30, 31})) {
        self[baseState] = 26;
    } else {
        self[baseState] = request;
    }
    Call(set_LastState);
}

// function set_State_Conditionally(newState = 0, byBase = 1, required = 0):
// newState when baseState (byBase) or state is required; 1 when it was set.
KWL_ROUTINE(kwl_Script_set_State_Conditionally, 3) {
    Val request = arg(0, 0);
    Val byBase = arg(1, 1);
    Val required = arg(2, 0);
    bool matches = IsTrue(byBase) ? Eq(self[baseState], required) : Eq(self[state], required);
    if (!matches) return Return(0);
    Call(set_State, request);
    Return(1);
}

// function set_LastState(): the leaving actions of the state left, once.
KWL_ROUTINE(kwl_Script_set_LastState, 0) {
    if (Eq(self[lastState], self[state])) return;
    Val left = self[lastState];
    if (OneOf(left, {1, 2, 3})) {
        self[flag_AttackJump] = 0;
        if (Le(self[state_ATTACK_SPIN_REMAINING], 3)) self[state_ATTACK_SPIN_REMAINING] = 0;
        self[hold_GroundPound_Lock] = 0;
        self[move_Direction_H] = 0;
        self[isSmearing] = 0;
        if (Eq(self[hold_Attack_Charge], 9999)) {
            self[sfx_Action2] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2], undefined, undefined, undefined,
                                     undefined);
        }
    } else if (Eq(left, 6)) {
        self[state_CALLBACK_REMAINING] = 0;
    } else if (Eq(left, 7)) {
        self[state_CANNON_ID] = -4;
    } else if (Eq(left, 16)) {
        // A deflection always ends in the neutral state.
        self[state_DEFLECT_REMAINING] = 0;
        self[lastState] = self[state];
        Call(set_State, 0);
    } else if (Eq(left, 17)) {
        self[state_DROPDASH_REMAINING] = 0;
        self[accel_DropDash] = 0;
    } else if (Eq(left, 19)) {
        self[state_GRABBED_ID] = -4;
    } else if (Eq(left, 20)) {
        if (Ne(self[state_SWIM_ID], -4)) self[cooldown_Waterline] = -30;
        if (IsTrue(self[sfx_Glide])) {
            self[sfx_Glide] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Glide], undefined, undefined, undefined,
                                   undefined);
        }
    } else if (OneOf(left, {34, 37})) {
        self[state_SWIM_ID] = -4;
        self[state_SWIM_DIVING] = 0;
    }
    self[lastState] = self[state];
}

// ---- resets and clears ----

// function reset_Actions(): glide, jump boost, piggyback (keeping the throw
// flag; trading control only in single play), turning and ground pound.
KWL_ROUTINE(kwl_Script_reset_Actions, 0) {
    Call(reset_Glide, undefined);
    self[speed_Jump_Add] = 0;
    Call(reset_Piggyback, undefined, 0, Abs(self[isMultiplayer] - 1));
    self[isTurning] = 0;
    Call(reset_GroundPound, undefined);
}

// function reset_Attack()
KWL_ROUTINE(kwl_Script_reset_Attack, 0) {
    self[hold_Attack] = self[buffer_Attack_Jump_Window];
    self[buffer_Attack] = 0;
    self[hold_Attack_Buffer] = 0;
    self[isSmearing] = 0;
}

// function reset_Climb(horizontal = 1, vertical = 1): ends the climbing
// states, starting the after-climb counters that are not running yet.
KWL_ROUTINE(kwl_Script_reset_Climb, 2) {
    Val horizontal = arg(0, 1);
    Val vertical = arg(1, 1);
    if (IsTrue(horizontal) && IsTrue(Call(set_State_Conditionally, 0, false, 11))) {
        if (Not(self[wasClimbing_H])) self[wasClimbing_H] = self[wasClimbing_H_Window];
    }
    if (IsTrue(vertical) && IsTrue(Call(set_State_Conditionally, 0, false, 12))) {
        if (Not(self[wasClimbing_V])) self[wasClimbing_V] = 15;
    }
}

// function reset_DropDash(newAccel = 0)
KWL_ROUTINE(kwl_Script_reset_DropDash, 1) {
    self[accel_DropDash] = arg(0, 0);
    self[flag_DropDash] = 0;
    Call(set_LastGroundY, undefined, undefined, undefined);
}

// function reset_Fired(): out of cannon flight, or the aim refilled and a
// hurt player made neutral.
KWL_ROUTINE(kwl_Script_reset_Fired, 0) {
    if (Eq(self[state], 9)) {
        if (IsTrue(self[onIce])) {
            self[accel_Move] = self[accel_Attack];
            self[accel_Attack] = 0;
        }
        self[cannon_Inertia_H] = 0;
        self[cannon_TrailTimer] = 0;
        self[accel_Attack] = self[accel_Attack] * 0.5;
        Call(reset_Actions);
        Call(set_State, 0);
    } else {
        self[fire_Distance] = self[fire_Distance_Max];
        if (Eq(self[state], 8)) Call(set_State, 0);
    }
}

// function reset_Glide(setCooldown = 1)
KWL_ROUTINE(kwl_Script_reset_Glide, 1) {
    Val setCooldown = arg(0, 1);
    if (IsTrue(Call(set_State_Conditionally, 0, true, 20)) && IsTrue(setCooldown)) self[wasGliding] = 15;
    self[flag_Glide] = 0;
    self[glide_BounceFlag] = 0;
}

// function reset_GroundPound(clearBuffer = 1)
KWL_ROUTINE(kwl_Script_reset_GroundPound, 1) {
    Val clearBuffer = arg(0, 1);
    Call(set_State_Conditionally, 0, true, 21);
    if (IsTrue(clearBuffer)) self[buffer_DropDash] = 0;
}

// function reset_Jump(clearBuffer = 1)
KWL_ROUTINE(kwl_Script_reset_Jump, 1) {
    if (IsTrue(arg(0, 1))) self[buffer_Jump] = 0;
    self[hold_Jump_Lock] = 0;
    self[hold_Jump] = 0;
    self[hold_Jump_Buffer] = 0;
}

// function reset_Movement(axis): 1 horizontal only, 2 vertical only, else both.
KWL_ROUTINE(kwl_Script_reset_Movement, 1) {
    Val axis = arg(0);
    if (Ne(axis, 2)) {
        self[speed_H] = 0;
        self[accel_Attack] = 0;
        Call(reset_Walk);
    }
    if (Ne(axis, 1)) self[speed_V] = 0;
}

// function reset_Piggyback(endState = 1, clearThrow = 1, tradeMode = 1): ends
// the piggyback; in free-roam play the partner then takes control (and with
// tradeMode 2 is snapped to this player).
KWL_ROUTINE(kwl_Script_reset_Piggyback, 3) {
    Val endState = arg(0, 1);
    Val clearThrow = arg(1, 1);
    Val tradeMode = arg(2, 1);
    if (IsTrue(endState)) Call(set_State_Conditionally, 0, true, 26);
    if (IsTrue(clearThrow)) self[substate_THROW_PLAYER] = 0;
    if (IsTrue(tradeMode) && Not(self[substate_THROW_PLAYER]) && Ne(self[baseState], 33)) {
        if (IsTrue(self[isMultiplayer_FreeRoam])) {
            Call(tradeControl, 1, undefined, undefined);
            for (auto partner : With(self[otherPlayer])) {
                if (Eq(tradeMode, 2)) Call(player_WarpMovement, 1);
            }
        }
    }
}

// function reset_MountState(): a rider's attack and landing sub-states end.
KWL_ROUTINE(kwl_Script_reset_MountState, 0) {
    for (int32_t mount : kMounts) {
        if (Eq(self[state_MOUNT_ID], Obj(mount))) {
            self[substate_ATTACK] = 0;
            self[substate_GROUNDPOUND_LANDING] = 0;
            return;
        }
    }
}

// function reset_PlayerState(doActions, doAttack, doDropDash, doClimb,
// doFired, doGlide, doJump, doPiggyback, doSquish, doMovement; each 1): the
// chosen resets in this order, then a swimmer becomes neutral.
KWL_ROUTINE(kwl_Script_reset_PlayerState, 10) {
    if (IsTrue(arg(0, 1))) Call(reset_Actions);
    if (IsTrue(arg(1, 1))) Call(reset_Attack);
    if (IsTrue(arg(2, 1))) Call(reset_DropDash, undefined);
    if (IsTrue(arg(3, 1))) Call(reset_Climb, undefined, undefined);
    if (IsTrue(arg(4, 1))) Call(reset_Fired);
    if (IsTrue(arg(5, 1))) Call(reset_Glide, undefined);
    if (IsTrue(arg(6, 1))) Call(reset_Jump, undefined);
    if (IsTrue(arg(7, 1))) Call(reset_Piggyback, undefined, undefined, 0);
    if (IsTrue(arg(8, 1))) Call(reset_Squish);
    if (IsTrue(arg(9, 1))) Call(reset_Movement, 0);
    Call(set_State_Conditionally, 0, undefined, 34);
}

// function reset_PlayerReturn(): no return point; a bonus room keeps its room.
KWL_ROUTINE(kwl_Script_reset_PlayerReturn, 0) {
    if (Not(global[g::isBonus])) global[g::player_Return_Room] = 0;
    global[g::player_Return_X] = 0;
    global[g::player_Return_Y] = 0;
}

// function reset_Squish()
KWL_ROUTINE(kwl_Script_reset_Squish, 0) {
    self[squish_XScale] = 1;
    self[squish_YScale] = 1;
}

// function reset_Walk(): the walking accelerations back to 0.
KWL_ROUTINE(kwl_Script_reset_Walk, 0) {
    self[accel_Move] = 0;
    self[accel_Run] = 0;
    self[accel_Attack] = 0;
}

// function reset_Animation(): no scripted animation drives the player.
KWL_ROUTINE(kwl_Script_reset_Animation, 0) {
    self[isAnimating] = 0;
    self[animation_Heal] = 0;
    self[animation_Piggyback] = 0;
    self[animation_TagTeam] = 0;
}

// function clear_Checkpoint(): full health, no checkpoint, no impact pauses.
KWL_ROUTINE(kwl_Script_clear_Checkpoint, 0) {
    global[g::player_HP] = 2;
    global[g::player_Checkpoint] = -1;
    for (auto each : With(Obj(pPlayer))) global[g::player_PauseFrames][self[player]] = 0;
}

// function clear_CheckpointLockout(keepQueue = 0): the checkpoint may be
// touched again; unless told otherwise the trail loses an entry over its limit.
KWL_ROUTINE(kwl_Script_clear_CheckpointLockout, 1) {
    Val keepQueue = arg(0, 0);
    self[checkpointLockout] = 0;
    if (Not(keepQueue)) Call(companion_DeQueue);
}

// function clear_PlayerSpeed(): every horizontal acceleration eased to 3/4.
KWL_ROUTINE(kwl_Script_clear_PlayerSpeed, 0) {
    self[accel_Move] = self[accel_Move] * 0.75;
    self[accel_Attack] = self[accel_Attack] * 0.75;
    self[accel_Deflect] = self[accel_Deflect] * 0.75;
    self[accel_DropDash] = self[accel_DropDash] * 0.75;
    self[accel_Run] = self[accel_Run] * 0.75;
}

// function clear_AerialAttack(): an aerial attack becomes a plain attack that
// loops its animation once more.
KWL_ROUTINE(kwl_Script_clear_AerialAttack, 0) {
    if (IsTrue(Call(set_State_Conditionally, 1, false, 2)) && Not(self[attack_Loop])) {
        self[attack_Loop] = Call(fn::ceil, self[image_speed]) + 1;
    }
}

// ---- team order, characters and tag team ----

// function player_SetPlayer(): the player number (true on the second
// player's object) and the partner's object.
KWL_ROUTINE(kwl_Script_player_SetPlayer, 0) {
    self[player] = Eq(self[object_index], Obj(kPlayerTwo));
    self[otherPlayer] = global[g::player_Other][self[player]];
}

// function player_SetCharacter(): this player's character and its flags.
KWL_ROUTINE(kwl_Script_player_SetCharacter, 0) {
    Val character = global[g::player_Character][self[player]];
    self[isDuck] = Eq(character, "Duck"_s) ? 1 : 0;
    self[isTurtle] = Eq(character, "Turtle"_s) ? 1 : 0;
    self[player_Character] = character;
}

// function player_TeamOrder(): the second player's character and the order
// setting follow from the first player's character.
KWL_ROUTINE(kwl_Script_player_TeamOrder, 0) {
    Val second;
    if (Ne(global[g::player_Character][0], global[g::array_Characters][0])) {
        global[g::option_Controls_Multiplayer_Order] = 1;
        second = global[g::array_Characters][0];
    } else {
        global[g::option_Controls_Multiplayer_Order] = 0;
        second = global[g::array_Characters][1];
    }
    global[g::player_Character][1] = second;
}

// function player_TagTeam(): each player takes the first character of the
// list that is not its own, so the two swap.
KWL_ROUTINE(kwl_Script_player_TagTeam, 0) {
    bool ownDone = false;
    bool partnerDone = false;
    Val last = Call(fn::array_length, global[g::array_Characters]) - 1;
    for (Val i = 0; Le(i, last); i += 1) {
        if (!ownDone && Ne(global[g::player_Character][self[player]], global[g::array_Characters][i])) {
            global[g::player_Character][self[player]] = global[g::array_Characters][i];
            ownDone = true;
        }
        if (!partnerDone) {
            Val partner = Of(self[otherPlayer])[player];
            if (Ne(global[g::player_Character][partner], global[g::array_Characters][i])) {
                global[g::player_Character][partner] = global[g::array_Characters][i];
                partnerDone = true;
            }
        }
    }
    for (auto each : With(Obj(pPlayer))) {
        self[buffer_Rebound] = 0;
        Call(player_SetCharacter);
    }
    Call(player_TeamOrder);
}

// function player_CancelRespawn(): no knock-out waits to be revived.
KWL_ROUTINE(kwl_Script_player_CancelRespawn, 0) {
    global[g::player_DiedTogether] = 0;
    global[g::player_LastDamaged][0] = -1;
    global[g::player_LastDamaged][1] = 0;
}

// ---- control trade, tag-team check and stat inheritance ----

// function tradeControl(toPartner, resetState = true, forceInherit = false):
// the partner becomes the controlled character (taking over this one's
// motion, and flown over when out of view), or stops being controlled.
KWL_ROUTINE(kwl_Script_tradeControl, 3) {
    Val toPartner = arg(0);
    Val resetState = arg(1, true);
    Val forceInherit = arg(2, false);
    if (IsTrue(toPartner)) {
        for (auto partner : With(self[otherPlayer])) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(kPlayerBarrier)))) return;
            if (IsTrue(self[hasControl])) continue;
            if (IsTrue(resetState) && Ne(self[baseState], 7) && Ne(self[baseState], 8) && Ne(self[state], 9)) {
                Call(reset_PlayerState, false, undefined, undefined, undefined, undefined, undefined, undefined,
                     undefined, undefined, undefined);
            }
            self[isPlayer] = 1;
            if (IsTrue(forceInherit) || (Not(other[isAnimating]) && Not(global[g::cutscene]))) {
                Call(player_InheritStats, other[id], undefined, undefined);
            }
            Call(lock_Actions, undefined, undefined, undefined);
            Call(action_Jump, false, true);
            if (Not(Call(inView, undefined, undefined, false, undefined))) {
                Call(player_WarpToOtherPlayer, -1, undefined);
            }
        }
    } else {
        for (auto partner : With(self[otherPlayer])) {
            if (IsTrue(resetState)) {
                Call(reset_PlayerState, false, undefined, undefined, undefined, undefined, undefined, undefined,
                     undefined, undefined, undefined);
            }
            if (IsTrue(self[isPlayer])) {
                self[isPlayer] = 0;
                self[isCompanion] = 1;
                // The companion shares the mount of the player it follows.
                Val leader = Of(self[otherPlayer])[player];
                Val records = global[g::player_MountID];
                Val record = records[leader];
                Call(set_Mount, record[0], false, undefined);
            }
        }
    }
    for (auto each : With(Obj(pPlayer))) self[buffer_TagTeam] = self[buffer_TagTeam_Window];
    for (auto partner : With(self[otherPlayer])) self[hasControl] = toPartner;
}

// function player_MultiplayerTagCheck(): in tag-team play control stays with
// the player the setting names.
KWL_ROUTINE(kwl_Script_player_MultiplayerTagCheck, 0) {
    if (Not(self[isMultiplayer_Tag])) return;
    self[isMultiplayer_Tag] = global[g::option_Controls_Multiplayer_TagTeam];
    if (Gt(self[activePlayers], 1) || IsTrue(global[g::room_JustStarted])) {
        self[activePlayers] = 1;
        if (Eq(self[isMultiplayer_Tag] - 1, self[player])) {
            if (IsTrue(Of(self[otherPlayer])[hasControl])) Call(tradeControl, false, undefined, undefined);
        } else if (IsTrue(self[hasControl])) {
            for (auto partner : With(self[otherPlayer])) Call(tradeControl, false, undefined, undefined);
        }
    }
}

// function player_InheritStats(sourcePlayer = otherPlayer, inheritMotion =
// true, handTrail = true): this player takes over the source's motion, both
// players' buffers start afresh, and the source takes this player's trail.
KWL_ROUTINE(kwl_Script_player_InheritStats, 3) {
    Val source = arg(0);
    if (IsUndefined(source)) source = self[otherPlayer];
    Val inheritMotion = arg(1, 1);
    Val handTrail = arg(2, 1);
    if (IsTrue(inheritMotion)) {
        self[drawOffset_X] = Of(source)[drawOffset_X];
        self[drawOffset_Y] = Of(source)[drawOffset_Y];
        self[speed_V] = Of(source)[speed_V];
        self[direction_V] = Of(source)[direction_V];
        Call(set_Direction, Of(source)[object_Direction], undefined);
        self[accel_Attack] = Of(source)[accel_Attack];
        self[accel_Deflect] = Of(source)[accel_Deflect];
        self[accel_Move] = Of(source)[accel_Move];
        self[accel_Run] = Of(source)[accel_Run];
        self[state] = Of(source)[state];
        self[baseState] = Of(source)[baseState];
        self[onGround] = Of(source)[onGround];
        self[flag_DropDash] = Of(source)[flag_DropDash];
        self[state_DROPDASH_REMAINING] = Of(source)[state_DROPDASH_REMAINING];
        self[state_ATTACK_SPIN_REMAINING] = Of(source)[state_ATTACK_SPIN_REMAINING];
        for (auto each : With(Obj(pPlayer))) {
            // A running invincibility always has an odd count (the flicker's phase).
            if (IsTrue(self[invincibility]) && IsTrue(Call(isEven, self[invincibility]))) self[invincibility] += 1;
            self[buffer_Attack] = 0;
            self[buffer_Jump] = 0;
            self[buffer_Piggyback] = 0;
            self[substate_GROUNDPOUND_LANDING] = 0;
            Call(clear_CheckpointLockout, undefined);
            global[g::player_PauseFrames][self[player]] = 0;
        }
        self[fire_Distance] = Of(source)[fire_Distance];
        self[fire_Distance_Max] = Of(source)[fire_Distance_Max];
        self[fire_Direction_H] = Of(source)[fire_Direction_H];
        self[fire_Direction_V] = Of(source)[fire_Direction_V];
    }
    if (IsTrue(handTrail)) {
        Call(fn::ds_queue_copy, Of(source)[queue_Companion], self[queue_Companion]);
        Of(source)[queue_Companion_Max] = self[queue_Companion_Max];
        Of(source)[offset_X] = self[offset_X];
        Of(source)[offset_X_Max] = self[offset_X_Max];
        Of(source)[offset_Y] = self[offset_Y];
    }
}

// ---- companion queue ----

// Values per trail entry: direction_V, x, y, object_Sprite, object_Direction,
// sprite_Loop, image_speed, image_xscale, image_yscale.
constexpr int kTrailEntry = 9;

// function companion_DeQueue(): drops the oldest trail entry once the trail
// is past its delay.
KWL_ROUTINE(kwl_Script_companion_DeQueue, 0) {
    if (Gt(Call(fn::ds_queue_size, self[queue_Companion]), self[queue_Companion_Max] + 1)) {
        for (int i = 0; i < kTrailEntry; ++i) Call(fn::ds_queue_dequeue, self[queue_Companion]);
    }
}

// function companion_ReQueue(step = 5, limit = 75): lengthens the delay
// towards limit (faster while the leader is airborne); 1 when the leader
// stands on the ground.
KWL_ROUTINE(kwl_Script_companion_ReQueue, 2) {
    Val step = arg(0, 5);
    Val limit = arg(1, 75);
    Val grounded = 1;
    if (Not(Of(self[otherPlayer])[onGround])) {
        self[queue_Companion_Max] += 2;
        grounded = 0;
    }
    if (Lt(self[queue_Companion_Max], limit)) {
        self[queue_Companion_Max] += step;
    } else {
        self[queue_Companion_Max] = limit;
    }
    Return(grounded);
}

// function companion_ResetOffset()
KWL_ROUTINE(kwl_Script_companion_ResetOffset, 0) {
    self[offset_X] = 0;
    self[offset_X_Max] = 0;
    self[offset_Y] = 0;
}

// function companion_Offset_X_Max_Decrement(amount): the bound on offset_X
// shrinks, never below 0.
KWL_ROUTINE(kwl_Script_companion_Offset_X_Max_Decrement, 1) {
    self[offset_X_Max] = Clamp(self[offset_X_Max] - arg(0), 0, 9999);
}

// ---- facing and last ground height ----

// function set_Direction(direction = object_Direction, xscale =
// image_xscale): the facing game logic reads and the mirror of the drawn
// sprite, stored as given.
KWL_ROUTINE(kwl_Script_set_Direction, 2) {
    // The defaults are read only when missing: many callers have no facing yet.
    Val direction = arg(0);
    if (IsUndefined(direction)) direction = self[object_Direction];
    Val xscale = arg(1);
    if (IsUndefined(xscale)) xscale = self[image_xscale];
    self[object_Direction] = direction;
    self[image_xscale] = xscale;
}

// function set_LastGroundY(offset = 0, fromY = y, objectIndex =
// object_index): the height the camera follows, unless a camera magnet
// holds the vertical axis (an index other than the caller's own skips that
// test).
KWL_ROUTINE(kwl_Script_set_LastGroundY, 3) {
    Val offset = arg(0, 0);
    Val fromY = arg(1, self[y]);
    Val objectIndex = arg(2, self[object_index]);
    if (Eq(objectIndex, self[object_index])) {
        for (auto camera : With(Obj(oCamera))) {
            if (IsTrue(self[isMagnetised]) && Not(self[ignoreY])) return;
        }
    }
    self[last_GroundY] = fromY - offset;
}

// ---- warp movement ----

// function player_WarpToOtherPlayer(delay = -1, silent = 1): the player
// starts flying back to its partner after the delay (30 frames by default).
KWL_ROUTINE(kwl_Script_player_WarpToOtherPlayer, 2) {
    Val delay = arg(0, -1);
    Val silent = arg(1, 1);
    Val partner = self[otherPlayer];
    if (Eq(self[baseState], 7) || IsTrue(self[wasWarping]) || Eq(self[state], 40)) return;
    if (IsTrue(Of(partner)[wasWarping]) || Eq(Of(partner)[baseState], 40)) return;
    if (IsTrue(self[animation_Dance])) return;
    self[warpDelay] = Ne(delay, -1) ? delay : Val(30);
    Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
         undefined, undefined);
    Call(canNoLonger, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    Call(set_State, 40);
    if (Not(silent)) {
        Call(sfx_Play, Snd(kWarpStartSound), 100, 0, 0.6, undefined, undefined, undefined, undefined, 1.25);
    }
    self[queue_Companion_Max] = 1;
    Call(companion_Offset_X_Max_Decrement, 5);
    Call(companion_DeQueue);
}

namespace {
// A warp's speed on one axis towards a distance d: nothing within 2.9
// pixels, else a fifth of the distance (scaled) held between 2.9 and 5.8.
Val WarpSpeed(kwl::Frame& f, const Val& d, const Val& factor) {
    if (Not(Gt(Abs(d), 2.9))) return 0;
    return Clamp(Abs(d * 0.2 * factor), 2.9, 5.8) * Sign(d);
}
}  // namespace

// function player_WarpMovement(snap = 0): one frame of the warp: the player
// held still, then flown towards its partner without collisions; arriving
// free of solids it lands with a bounce, or hands control to a mounted
// partner. With snap it is put at the partner at once.
KWL_ROUTINE(kwl_Script_player_WarpMovement, 1) {
    Val snap = arg(0, 0);
    Call(lock_Actions, undefined, undefined, undefined);
    Call(lock_Movements);
    self[speed_H] = 0;
    self[accel_Attack] = 0;
    Call(reset_Walk);
    self[wasWarping] = 15;
    Val partner = self[otherPlayer];
    Val arrival = 10;
    Val factor = 0.25;
    if (IsTrue(Call(check_State_BUCKET, partner))) {
        arrival = 5;
        factor = 1;
    }
    if (IsTrue(self[warpDelay])) self[warpDelay] -= 1;
    if (IsTrue(snap)) {
        self[x] = Of(partner)[x] + Of(partner)[object_Direction] * 5 * self[isDuck];
        self[y] = Of(partner)[y];
        return;
    }
    if (IsTrue(self[warpDelay])) return;
    self[depth] = global[g::layer_Screen];
    self[direction_V] = Of(partner)[direction_V];
    Call(set_Direction, Of(partner)[object_Direction], undefined);
    Val mounted = Ne(Of(partner)[state_MOUNT_ID], -4);
    Val h = WarpSpeed(*this, Of(partner)[x] + Of(partner)[speed_H] * 2 * mounted - self[x], factor);
    // Across the wrap seam the short way round is the other way. That holds
    // only while the two are on opposite halves of the room: on the same half
    // the straight way is the short one, and turning there would send the
    // warper away from a partner standing by the edge, back into the wrap
    // zone, and away again, every frame, held in the warp for as long as the
    // partner stays. So the seam rules are kept for the two halves apart.
    Val half = self[room_width] * 0.5;
    const bool apart = Gt(Of(partner)[x], half) != Gt(self[x], half);
    if (IsTrue(other[g_Room_WrapH]) && apart) {
        for (auto p : With(partner)) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oEvent_ScreenWrap)))) {
                h = Abs(h);
                if (Lt(Of(self[otherPlayer])[x], half)) h = -h;
            }
        }
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oEvent_ScreenWrap)))) {
            h = Abs(h);
            if (Gt(Of(partner)[x], half)) h = -h;
        }
    }
    Val v = WarpSpeed(*this, Of(partner)[y] - self[direction_V] * 3 - self[y], factor);
    if (Lt(Abs(Of(partner)[x] - self[x]), 1.45)) self[x] = Of(partner)[x];
    if (Ge(Abs(h), 1) && Ge(Abs(v), 1)) v = v * (Abs(v) / Abs(h));
    if (IsTrue(mounted)) {
        h = h * 2;
        v = v * 2;
    }
    self[x] += h;
    self[y] += v;
    bool canLand = Not(self[isMultiplayer_FreeRoam]) || IsTrue(Of(partner)[onGround]) ||
                   Eq(Of(partner)[baseState], 34) || Eq(Of(partner)[baseState], 10);
    if (Gt(Call(fn::point_distance, self[x], self[y], Of(partner)[x], Of(partner)[y]), arrival)) return;
    if (Ne(Call(collision_Lister, Obj(pCollision), 0, -5, 0, 1, 2), -1)) return;
    if (Ne(Call(collision_Lister, Obj(pCollision), 0, 0, 0, 1, 2), -1)) return;
    self[depth] = Of(partner)[depth] + 1;
    Call(collision_PositionCorrection, undefined, undefined, Obj(pCollision));
    for (auto p : With(partner)) Call(reset_Piggyback, undefined, undefined, undefined);
    Call(unlock_Movements);
    Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
         undefined, undefined);
    Call(lock_Actions, undefined, undefined, undefined);
    if (IsTrue(mounted)) {
        self[speed_V] = global[g::gravity] * self[direction_V];
        for (auto p : With(partner)) Call(tradeControl, 0);
    } else {
        Call(sfx_Play, Snd(kWarpArrivalSound), 100, 0, 0.8, undefined, undefined, undefined, undefined, 1.25);
        Call(action_Jump, 1.25);
        Call(set_State, 4);
        if (!canLand || IsTrue(global[g::cutscene_Cinematic])) {
            for (auto p : With(partner)) Call(tradeControl, 0);
        }
    }
    Call(set_Direction, Of(partner)[object_Direction], Of(partner)[object_Direction]);
}

// function player_CeilingDrop(): a player rising into a ceiling drops away
// from it as from a jump.
KWL_ROUTINE(kwl_Script_player_CeilingDrop, 0) {
    if (Not(Le(self[speed_V], 0))) return;
    self[direction_V] = 1;
    self[y] += 20;
    self[speed_V] = 0.1;
    self[onGround] = 0;
    Call(set_State, 24);
    self[substate_COYOTETIME] = 0;
    self[isCeilingDrop] = 2;
}

// function canNoLonger(attackFlag = 1, jumpFlag = 1, third = 1, fourth = 1,
// fifth = 1, piggybackFlag = 1, tagTeamFlag = 1): the held or buffered
// presses are put at the end of their windows, so they start nothing more.
// The middle three flags only keep the positions of the last two.
KWL_ROUTINE(kwl_Script_canNoLonger, 7) {
    if (IsTrue(arg(0, 1))) self[hold_Attack] = self[buffer_Attack_Jump_Window];
    if (IsTrue(arg(1, 1))) {
        self[hold_Jump] = self[buffer_Jump_Window];
        self[buffer_Jump] = self[buffer_Jump_Window];
    }
    if (IsTrue(arg(5, 1))) self[buffer_Piggyback] = self[buffer_Piggyback_Window];
    if (IsTrue(arg(6, 1))) self[buffer_TagTeam] = self[buffer_TagTeam_Window];
}

// ---- multiplayer presence ----

// function isSinglePlayer(): 0 when two-player play is on, else 1.
KWL_ROUTINE(kwl_Script_isSinglePlayer, 0) {
    Return(Eq(global[g::option_Controls_Multiplayer], 1) ? 0 : 1);
}

// function player_BothAlive(): neither player is dead.
KWL_ROUTINE(kwl_Script_player_BothAlive, 0) {
    Return(Eq(global[g::player_isDead][0] + global[g::player_isDead][1], 0));
}

// function player_BothDead()
KWL_ROUTINE(kwl_Script_player_BothDead, 0) {
    Return(Ge(global[g::player_isDead][0] + global[g::player_isDead][1], 2));
}

// function player_Solo(): 0 only in a full two-player game (both alive, no
// one carried, both in control); otherwise how alone the player is, 9999
// when one player has no control.
KWL_ROUTINE(kwl_Script_player_Solo, 0) {
    Val answer = Call(isSinglePlayer);
    if (Not(global[g::gameplay_Player_BothAlive])) answer += 1;
    for (auto each : With(Obj(pPlayer))) {
        if (Eq(self[baseState], 26)) {
            answer += 1;
            break;
        }
    }
    if (Eq(answer, 0)) {
        for (auto each : With(Obj(pPlayer))) {
            if (Not(self[hasControl])) {
                answer = 9999;
                break;
            }
        }
    }
    Return(answer);
}

// function player_CanCollide(collider): 1 when the collider takes part in a
// collision with the players.
KWL_ROUTINE(kwl_Script_player_CanCollide, 1) {
    Val collider = arg(0);
    if (IsTrue(global[g::mothMode][0])) return Return(0);
    if (IsTrue(global[g::player_Warping]) && Not(Of(collider)[isMagnetised])) return Return(0);
    Val answer = 0;
    for (auto each : With(collider)) {
        bool leads = IsTrue(self[isPlayer]) && (Ne(self[baseState], 40) || IsTrue(self[isMultiplayer_FreeRoam]));
        bool thrown = !leads && IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]);
        bool held = !leads && !thrown && Ne(self[state_MOUNT_ID], -4) && Ne(self[player_ID], -4);
        if (leads || thrown || held) answer = 1;
    }
    Return(answer);
}

// ---- pause handling and action buffering ----

// function player_PauseHandler(pauseAll, pausePlayer): 1 while this player is
// paused (an impact pause of its own, the player pause or a room warp),
// counting those pauses down; else 0.
KWL_ROUTINE(kwl_Script_player_PauseHandler, 2) {
    Val pauseAll = arg(0);
    Val pausePlayer = arg(1);
    if (Not(pausePlayer) && Not(global[g::player_PauseFrames][self[player]]) && Not(global[g::player_Warping])) {
        return Return(0);
    }
    self[isPaused] = 1;
    // A paused player's invincibility count stays odd.
    if (IsTrue(Call(isEven, self[invincibility]))) self[invincibility] += 1;
    Val frames = global[g::player_PauseFrames][self[player]];
    if (Not(pauseAll) && (IsTrue(frames) || IsTrue(self[isAnimating]))) {
        if (IsTrue(frames)) {
            global[g::player_PauseFrames][self[player]] -= 1;
            if (Not(global[g::player_PauseFrames][self[player]])) Call(clear_CheckpointLockout, 1);
        }
        if (Eq(self[invincibility], 1)) Call(set_Invincibility, 0, undefined);
    }
    global[g::player_Warping] = Clamp(global[g::player_Warping] - 1, 0, 9999);
    Return(1);
}

// function pause_BufferActions(attackFlag = 1, jumpFlag = 1, piggybackFlag =
// 1, tagTeamFlag = 1): a fresh press counts from zero; a press held through
// the pause is spent and locked until released.
KWL_ROUTINE(kwl_Script_pause_BufferActions, 4) {
    Val attackFlag = arg(0, 1);
    Val jumpFlag = arg(1, 1);
    Val piggybackFlag = arg(2, 1);
    Val tagTeamFlag = arg(3, 1);
    if (IsTrue(self[act_Attack]) && IsTrue(attackFlag) && Not(self[animation_HoldingAttack])) {
        self[buffer_Attack] = 0;
        self[hold_Attack] = 0;
    } else if (IsTrue(self[act_Attack])) {
        if (Ne(self[baseState], 1)) {
            self[buffer_Attack] = self[buffer_Attack_Window];
            self[hold_Attack] = self[buffer_Attack_Jump_Window];
            self[hold_Attack_Lock] = 1;
        }
    }
    if (IsTrue(self[act_Jump]) && IsTrue(jumpFlag) && Not(self[animation_HoldingJump])) {
        self[buffer_Jump] = 0;
        self[hold_Jump] = 0;
    } else if (IsTrue(self[act_Jump])) {
        self[buffer_Jump] = self[buffer_Jump_Window];
        self[hold_Jump] = self[hold_Jump_Window];
        self[hold_Jump_Lock] = 1;
    }
    if (IsTrue(self[act_Piggyback]) && IsTrue(piggybackFlag) && Not(self[animation_HoldingPiggyback])) {
        self[buffer_Piggyback] = 0;
        self[animation_HoldingJump] = 0;
    } else if (IsTrue(self[act_Piggyback])) {
        self[buffer_Piggyback] = 1;
        self[hold_Piggyback_Lock] = 1;
    }
    if (IsTrue(self[act_TagTeam]) && IsTrue(tagTeamFlag) && Not(self[animation_HoldingTagTeam])) {
        self[buffer_TagTeam] = 0;
        self[animation_HoldingJump] = 0;
    } else if (IsTrue(self[act_TagTeam])) {
        self[buffer_TagTeam] = 1;
        self[hold_TagTeam_Lock] = 1;
    }
}

// function pause_LiftActions(hold = 0): the holding poses of released
// buttons end; hold is added to every flag.
KWL_ROUTINE(kwl_Script_pause_LiftActions, 1) {
    Val hold = arg(0, 0);
    self[animation_HoldingAttack] =
        Val(IsTrue(self[animation_HoldingAttack]) && IsTrue(self[act_Attack]) ? 1 : 0) + hold;
    self[animation_HoldingJump] = Val(IsTrue(self[animation_HoldingJump]) && IsTrue(self[act_Jump]) ? 1 : 0) + hold;
    self[animation_HoldingPiggyback] =
        Val(IsTrue(self[animation_HoldingPiggyback]) && IsTrue(self[act_Piggyback]) ? 1 : 0) + hold;
    self[animation_HoldingTagTeam] =
        Val(IsTrue(self[animation_HoldingTagTeam]) && IsTrue(self[act_TagTeam]) ? 1 : 0) + hold;
}

