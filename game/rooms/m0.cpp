// The arcade, m0: entered with the fixed stage type 2, then played as stage
// type 7, outside any minigame (mode 0, which starts the room again when a
// minigame's mode was on). The instance routines number the five cabinets,
// place the button prompts beside the players (two shown only while a vaduv
// is about), unlock one zone, give nine panel zones their panel, and set a
// breakable wall's layer, a record's number, slow leaves, a dark weather zone
// with a spotlight and a day-night start time; the last two set the shelf's
// action figure dropping onto the still contact that knocks it off.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The prompts stand this far to the side of the player and above it.
constexpr double kPromptSide = 20;
constexpr double kPromptAbove = -10;
// The panel every zone of the room shows its page in.
constexpr double kPanel = 9;

void Prompt(kwl::Frame& f, double side) {
    f.self[offset_X] = side;
    f.self[offset_Y] = kPromptAbove;
}

void VaduvPrompt(kwl::Frame& f, double side) {
    Prompt(f, side);
    f.self[condition] = Obj(a::oVaduv);
}

void Panel(kwl::Frame& f, double page) {
    f.self[menuPos] = kPanel;
    f.self[menuType] = page;
}

}  // namespace

KWL_ROOM(kwl_Room_m0_Create) {
    Call(room_Enter, 2, 0);
    global[g::stageType] = 7;
    Call(minigame_Set, 0);
}

// Routines 0 to 4: the cabinets of minigames 1 to 5.
KWL_ROOM_CC(kwl_RoomCC_m0_0_Create) { self[minigame] = 1; }
KWL_ROOM_CC(kwl_RoomCC_m0_1_Create) { self[minigame] = 2; }
KWL_ROOM_CC(kwl_RoomCC_m0_2_Create) { self[minigame] = 3; }
KWL_ROOM_CC(kwl_RoomCC_m0_3_Create) { self[minigame] = 4; }
KWL_ROOM_CC(kwl_RoomCC_m0_4_Create) { self[minigame] = 5; }

KWL_ROOM_CC(kwl_RoomCC_m0_5_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_6_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_7_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_8_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_9_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_10_Create) { self[isUnlocked] = 1; }
KWL_ROOM_CC(kwl_RoomCC_m0_11_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_12_Create) { VaduvPrompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_13_Create) { Prompt(*this, kPromptSide); }
KWL_ROOM_CC(kwl_RoomCC_m0_14_Create) { VaduvPrompt(*this, -kPromptSide); }

// Routines 15 to 23: the panel zones.
KWL_ROOM_CC(kwl_RoomCC_m0_15_Create) { Panel(*this, 409); }
KWL_ROOM_CC(kwl_RoomCC_m0_16_Create) { Panel(*this, 400); }
KWL_ROOM_CC(kwl_RoomCC_m0_17_Create) { Panel(*this, 407); }
KWL_ROOM_CC(kwl_RoomCC_m0_18_Create) { Panel(*this, 406); }
KWL_ROOM_CC(kwl_RoomCC_m0_19_Create) { Panel(*this, 401); }
KWL_ROOM_CC(kwl_RoomCC_m0_20_Create) { Panel(*this, 402); }
KWL_ROOM_CC(kwl_RoomCC_m0_21_Create) { Panel(*this, 403); }
KWL_ROOM_CC(kwl_RoomCC_m0_22_Create) { Panel(*this, 404); }
KWL_ROOM_CC(kwl_RoomCC_m0_23_Create) { Panel(*this, 405); }

KWL_ROOM_CC(kwl_RoomCC_m0_24_Create) { self[endLayerName] = "Enemies"_s; }
KWL_ROOM_CC(kwl_RoomCC_m0_25_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_m0_26_Create) { self[frequency] = 180; }
KWL_ROOM_CC(kwl_RoomCC_m0_27_Create) {
    self[darkness] = 20;
    self[spotlight] = 1;
}
// Routine 28: the day-night cycle starts at 5/17.
KWL_ROOM_CC(kwl_RoomCC_m0_28_Create) { self[timeOfDay] = 5.0 / 17; }
// Routine 29: an action figure on the shelf, dropping (state 1) from rest,
// so the contact under it knocks it off.
KWL_ROOM_CC(kwl_RoomCC_m0_29_Create) {
    self[isActive] = 1;
    self[speed_H] = 0;
    self[speed_V] = 0;
}
// Routine 30: the contact under the figure stands still; the figure's step
// reads its vertical speed.
KWL_ROOM_CC(kwl_RoomCC_m0_30_Create) { self[speed_V] = 0; }
