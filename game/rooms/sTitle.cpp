// The title room, sTitle: the front end where the players pick one of twelve
// save files from the file cards and enter the game. The room routine
// dismounts the players, enters the room as the front end and, on every
// platform but one, loads, re-saves and preloads the save files the cards
// show. The instance routines give the placed cannons, warps, file cards,
// button prompt, bonus warp, statue and day-night settings their values.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance whose position the bonus warp hands on as the players'
// return point.
constexpr int32_t kBonusReturnPoint = 100079;

}  // namespace

KWL_ROOM(kwl_Room_sTitle_Create) {
    for (auto player : With(Obj(a::pPlayer))) Call(set_Mount, -4, undefined, undefined);
    Call(room_Enter, 0, 0);
    if (Ne(global[g::_platform], "XBOX"_s)) {
        Call(game_Load, global[g::saveFile], 0);
        Call(game_Save, undefined, 0, undefined);
        Call(game_Preload);
    }
}

// Cannons shown see-through: drawn fully transparent, a jump does not hasten
// their shot.
#define SEE_THROUGH_CANNON(n)                      \
    KWL_ROOM_CC(kwl_RoomCC_sTitle_##n##_Create) {    \
        self[visible] = 1;                         \
        self[image_alpha] = 0;                     \
        self[removeHold] = 1;                      \
    }
// Invisible warps into the first stage, with no return-point instance.
#define FIRST_STAGE_WARP(n)                        \
    KWL_ROOM_CC(kwl_RoomCC_sTitle_##n##_Create) {    \
        self[target_Room] = Rm(a::s61);            \
        self[target_WarpBack] = -4;                \
        self[visible] = 0;                         \
    }
// File cards of the normal game: the slot only.
#define FILE_CARD(n, slot) \
    KWL_ROOM_CC(kwl_RoomCC_sTitle_##n##_Create) { self[file] = slot; }
// File cards of chaos mode (1) and randomizer mode (2).
#define FILE_CARD_MODE(n, slot, cardMode)          \
    KWL_ROOM_CC(kwl_RoomCC_sTitle_##n##_Create) {    \
        self[file] = slot;                         \
        self[mode] = cardMode;                     \
    }

SEE_THROUGH_CANNON(0)
FIRST_STAGE_WARP(1)
FILE_CARD(2, 0)
FILE_CARD(3, 1)
FILE_CARD(4, 2)
SEE_THROUGH_CANNON(5)
SEE_THROUGH_CANNON(6)
KWL_ROOM_CC(kwl_RoomCC_sTitle_7_Create) { self[mute] = 1; }
FIRST_STAGE_WARP(8)
FIRST_STAGE_WARP(9)
FILE_CARD_MODE(10, 6, 1)
FILE_CARD_MODE(11, 7, 1)
FILE_CARD_MODE(12, 8, 1)
SEE_THROUGH_CANNON(13)
SEE_THROUGH_CANNON(14)
FIRST_STAGE_WARP(15)
FIRST_STAGE_WARP(16)
FIRST_STAGE_WARP(17)
SEE_THROUGH_CANNON(18)
FILE_CARD_MODE(19, 9, 2)
FILE_CARD_MODE(20, 10, 2)
FILE_CARD_MODE(21, 11, 2)
SEE_THROUGH_CANNON(22)
SEE_THROUGH_CANNON(23)
SEE_THROUGH_CANNON(24)
FIRST_STAGE_WARP(25)
FIRST_STAGE_WARP(26)
FIRST_STAGE_WARP(27)
FIRST_STAGE_WARP(28)
FIRST_STAGE_WARP(29)
FIRST_STAGE_WARP(30)
SEE_THROUGH_CANNON(31)
SEE_THROUGH_CANNON(32)
SEE_THROUGH_CANNON(33)
FILE_CARD(34, 3)
FILE_CARD(35, 4)
FILE_CARD(36, 5)

// The button prompt: the jump prompt, after a player has stood on it for
// 120 steps.
KWL_ROOM_CC(kwl_RoomCC_sTitle_37_Create) {
    self[buttonPrompt] = 157;
    self[collisionClear_Window] = 120;
    self[collisionClear] = self[collisionClear_Window];
}

// The warp into the bonus room, returning the players beside the placed
// return point.
KWL_ROOM_CC(kwl_RoomCC_sTitle_38_Create) {
    self[target_Room] = Rm(a::s61b1);
    self[target_WarpBack] = Inst(kBonusReturnPoint);
}

// The statue gives out the plain coin.
KWL_ROOM_CC(kwl_RoomCC_sTitle_39_Create) { self[coinObject] = Obj(a::oCoin); }

// The day-night settings: the time the cycle moves to, and the time it is.
KWL_ROOM_CC(kwl_RoomCC_sTitle_40_Create) { self[newTime] = 33.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_sTitle_41_Create) { self[timeOfDay] = 16.0 / 17; }
