// The script file script_player: the player's state scripts. Here so far:
// the multiplayer status and hand-over scripts the stage manager calls, in
// their least form.
#include <initializer_list>

#include "game/names/Names.h"

// function player_BothAlive(): neither player is dead.
KWL_ROUTINE(kwl_Script_player_BothAlive, 0) {
    Return(Eq(global[g::player_isDead][0] + global[g::player_isDead][1], 0));
}

// function player_BothDead().
KWL_ROUTINE(kwl_Script_player_BothDead, 0) {
    Return(Ge(global[g::player_isDead][0] + global[g::player_isDead][1], 2));
}

// function isSinglePlayer(): 1 unless two-player play is on.
KWL_ROUTINE(kwl_Script_isSinglePlayer, 0) {
    Return(Eq(global[g::option_Controls_Multiplayer], 1) ? 0 : 1);
}

// function player_Solo(): 0 while both players play.
KWL_ROUTINE(kwl_Script_player_Solo, 0) {
    Val count = Call(isSinglePlayer);
    if (Not(global[g::gameplay_Player_BothAlive])) count += 1;
    for (auto each : With(AssetRef(REF_OBJECT, 1224))) {
        if (Eq(self[baseState], 26)) {
            count += 1;
            break;
        }
    }
    if (Eq(count, 0)) {
        for (auto each : With(AssetRef(REF_OBJECT, 1224))) {
            if (Not(self[hasControl])) {
                count = 9999;
                break;
            }
        }
    }
    Return(count);
}

// function player_Door_Coordinates(door, x = x, y = y): the door record.
KWL_ROUTINE(kwl_Script_player_Door_Coordinates, 3) {
    Val door = arg(0);
    global[g::player_Door] = Call(fn::array_create, 3, 0);
    global[g::player_Door][0] = door;
    global[g::player_Door][1] = arg(1, self[x]);
    global[g::player_Door][2] = arg(2, self[y]);
    Return(door);
}

// function player_TeamOrder(): the second player's character follows from the
// first's.
KWL_ROUTINE(kwl_Script_player_TeamOrder, 0) {
    if (Ne(global[g::player_Character][0], global[g::array_Characters][0])) {
        global[g::option_Controls_Multiplayer_Order] = 1;
        global[g::player_Character][1] = global[g::array_Characters][0];
    } else {
        global[g::option_Controls_Multiplayer_Order] = 0;
        global[g::player_Character][1] = global[g::array_Characters][1];
    }
}

// function tradeControl(...): control passes between the caller and its partner.
KWL_ROUTINE(kwl_Script_tradeControl, 3) {
    Val mine = self[hasControl];
    Val partner = self[otherPlayer];
    self[hasControl] = Of(partner)[hasControl];
    Of(partner)[hasControl] = mine;
}

// function player_ChangePlaces(...): the caller and its partner swap places.
KWL_ROUTINE(kwl_Script_player_ChangePlaces, 1) {
    Val partner = self[otherPlayer];
    Val px = Of(partner)[x];
    Val py = Of(partner)[y];
    Of(partner)[x] = self[x];
    Of(partner)[y] = self[y];
    self[x] = px;
    self[y] = py;
}

// function player_MultiplayerTagCheck(): who leads in tag-team play; it comes
// with the player scripts.
KWL_ROUTINE(kwl_Script_player_MultiplayerTagCheck, 0) {}

// function set_Mount(mount, ...): the caller's mount; it comes with the player
// scripts.
KWL_ROUTINE(kwl_Script_set_Mount, 3) {}

// function player_Checkpoint_Respawn(): back to the checkpoint record; it
// comes with the player scripts.
KWL_ROUTINE(kwl_Script_player_Checkpoint_Respawn, 0) {}

// function player_SetCharacter(): the caller's character flags; they come
// with the player scripts.
KWL_ROUTINE(kwl_Script_player_SetCharacter, 0) {}
