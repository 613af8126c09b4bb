// The script file script_player: the player's state scripts. Here so far:
// the state setters and resets the collision scripts call and leaving a
// minigame, in their least forms.
#include "game/names/Names.h"

#include "game/scripts/CollisionObjects.h"

// function set_State(n): requests player state n; carrying the partner
// turns the airborne requests into their carrying forms.
KWL_ROUTINE(kwl_Script_set_State, 1) {
    Val request = arg(0, 0);
    if (Eq(self[baseState], 26)) {
        if (Eq(request, 4)) request = 28;
        else if (Eq(request, 5)) request = 29;
        else if (Eq(request, 18)) request = 30;
        else if (Eq(request, 24)) request = 31;
    } else if (Eq(self[baseState], 5) && Eq(request, 14)) {
        request = 15;
    }
    self[state] = request;
    self[baseState] = request;
}

// function set_State_Conditionally(new = 0, useBase = 1, from = 0): the new
// state when baseState (or state) is from; 1 when it was set.
KWL_ROUTINE(kwl_Script_set_State_Conditionally, 3) {
    Val request = arg(0, 0);
    Val useBase = arg(1, 1);
    Val from = arg(2, 0);
    bool matches = IsTrue(useBase) ? Eq(self[baseState], from) : Eq(self[state], from);
    if (!matches) return Return(0);
    Call(set_State, request);
    Return(1);
}

// function check_State_BUCKET(target = self): how many of the target's
// instances are in the bucket states.
KWL_ROUTINE(kwl_Script_check_State_BUCKET, 1) {
    Val target = arg(0, Val(self));
    Val count = 0;
    for (auto inst : With(target)) {
        if (Eq(self[baseState], 5) || Eq(self[state], 29)) count += 1;
    }
    Return(count);
}

// function reset_Walk(): the walking accelerations back to 0.
KWL_ROUTINE(kwl_Script_reset_Walk, 0) {
    self[accel_Move] = 0;
    self[accel_Run] = 0;
    self[accel_Attack] = 0;
}

// function clear_PlayerSpeed(): every horizontal acceleration back to 0.
KWL_ROUTINE(kwl_Script_clear_PlayerSpeed, 0) {
    self[accel_Move] = 0;
    self[accel_Attack] = 0;
    self[accel_Deflect] = 0;
    self[accel_DropDash] = 0;
    self[accel_Run] = 0;
}

// function set_LastGroundY(offset = 0, height = y, object = object_index):
// records the last ground height, unless the camera holds the player's
// height while magnetised.
KWL_ROUTINE(kwl_Script_set_LastGroundY, 3) {
    Val offset = arg(0, 0);
    Val height = arg(1, self[y]);
    Val object = arg(2, self[object_index]);
    if (Eq(object, self[object_index])) {
        for (auto camera : With(game::collision::kCamera)) {
            if (IsTrue(self[isMagnetised]) && Not(self[ignoreY])) return;
        }
    }
    self[last_GroundY] = height - offset;
}

// function reset_DropDash(speed = 0)
KWL_ROUTINE(kwl_Script_reset_DropDash, 1) {
    self[accel_DropDash] = arg(0, 0);
    self[flag_DropDash] = 0;
    Call(set_LastGroundY);
}

// function reset_PlayerState(...): ends the drop-dash and swimming states.
KWL_ROUTINE(kwl_Script_reset_PlayerState, 10) {
    if (IsTrue(arg(2, 1))) Call(reset_DropDash);
    Call(set_State_Conditionally, 0, undefined, 34);
}

// function canNoLonger(attack = 1, jump = 1, third = 1, fourth = 1, fifth = 1, piggyback = 1, tagTeam = 1):
// the present presses can no longer start their actions.
KWL_ROUTINE(kwl_Script_canNoLonger, 7) {
    if (IsTrue(arg(0, 1))) self[hold_Attack] = self[buffer_Attack_Jump_Window];
    if (IsTrue(arg(1, 1))) {
        self[hold_Jump] = self[buffer_Jump_Window];
        self[buffer_Jump] = self[buffer_Jump_Window];
    }
    if (IsTrue(arg(5, 1))) self[buffer_Piggyback] = self[buffer_Piggyback_Window];
    if (IsTrue(arg(6, 1))) self[buffer_TagTeam] = self[buffer_TagTeam_Window];
}

// function player_GroundPoundLanding(): the ground pound ends on touch-down.
KWL_ROUTINE(kwl_Script_player_GroundPoundLanding, 0) {
    Call(reset_DropDash);
    Call(set_State_Conditionally, 0, 1, 21);
}

// function player_WarpToOtherPlayer(...): the player joins its partner.
KWL_ROUTINE(kwl_Script_player_WarpToOtherPlayer, 2) {
    Val partner = self[otherPlayer];
    if (Not(Call(fn::instance_exists, partner))) return;
    self[x] = Of(partner)[x];
    self[y] = Of(partner)[y];
}

// function reset_Minigame(): no minigame runs any more. The players' sprite
// tables are rebuilt once the player scripts are here.
KWL_ROUTINE(kwl_Script_reset_Minigame, 0) {
    global[g::mode_Minigame] = 0;
}
