// The player parent's collision with a stage entry point: the entry hands
// its camera centering to the player; in the arcade and the moth huts it
// settles which menu it offers; it activates for the human-driven player
// standing at it (stage type, stage panel number and menu); and the active
// player picks the up or down variant of a two-way entry by holding a
// direction while climbing, or stage type 10 or 5 in minigame mode 3.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::m1;
using game::assets::m2;
using game::assets::m3;
using game::assets::m4;
using game::assets::m5;
using game::assets::kCabinet;
using game::assets::m0;
// Moth-hut rooms and the hut number (1 to 5) each one checks.
struct HutRoom {
    int32_t room;
    int32_t hut;
};
const HutRoom kHutRooms[] = {{m1, 1}, {m2, 2}, {m3, 3}, {m4, 4}, {m5, 5}};
// The special-room check is settled.
constexpr int32_t kSettled = 9999;
constexpr int32_t kClimbState = 12;
// Frames a direction is held at a two-way entry before its variant is taken.
constexpr int32_t kClimbFrames = 21;
constexpr int32_t kStageUp = 7;
constexpr int32_t kStageDown = 8;
constexpr int32_t kArcadeMinigameMode = 3;
constexpr int32_t kArcadeUp = 10;
constexpr int32_t kArcadeDown = 5;

// The menu an arcade cabinet offers for its minigame (1 to 5) by the state
// of the minigame's (state, best score) record: the discovery message once it
// is found, its title with the best score once it is played, else the
// message of a cartridge not yet found.
Val CabinetMenu(const Val& minigame, Val record) {
    Val p = record[0];
    if (Eq(p, 2)) return 341;
    if (Eq(p, 3) || Eq(p, 4) || Eq(p, 5)) return 342 + minigame;
    return 400 + minigame;
}

}  // namespace

struct StageEntryContact : kwl::Frame {
    void Run();
    void SpecialRoomMenu();  // self the entry, other the player
    void Activate();
    void Input();
};

KWL_EVENT_FRAME(kwl_Object_pPlayer_Collision_oStageType, StageEntryContact);

void StageEntryContact::Run() {
    for (auto entry : With(other)) {
        if (IsTrue(self[center])) {
            bool keep = false;
            if (IsTrue(other[isMultiplayer_FreeRoam])) keep = IsTrue(Call(player_BothAlive));
            if (!keep) other[camera_Centering] = self[center];
        }
        if (IsTrue(global[g::mothMode][0]) || IsTrue(global[g::pause_All])) return;
        if (Not(other[isPlayer])) return;
        if (IsTrue(self[isUnlocked])) {
            if (Ne(self[arcadeCheck], kSettled)) SpecialRoomMenu();
            if (Not(self[isActive]) || Ne(self[isActive], other[id])) Activate();
        }
        if (Eq(self[isActive], other[id])) Input();
    }
}

void StageEntryContact::SpecialRoomMenu() {
    Val room = self[names::room];
    if (Eq(room, AssetRef(REF_ROOM, m0))) {
        for (auto cabinet : With(AssetRef(REF_OBJECT, kCabinet))) {
            if (Not(Call(fn::place_meeting, self[x], self[y], other[id]))) continue;
            Val minigame = self[names::minigame];
            if (Ge(minigame, 1) && Le(minigame, 5)) {
                other[menuType] = CabinetMenu(minigame, global[g::array_Minigame][minigame - 1]);
            }
            other[arcadeCheck] = kSettled;
        }
    } else {
        Val check = kSettled;
        for (const HutRoom& hut : kHutRooms) {
            if (Eq(room, AssetRef(REF_ROOM, hut.room))) check = hut.hut;
        }
        self[arcadeCheck] = check;
    }
    if (Ne(self[arcadeCheck], 0) && Ne(self[arcadeCheck], kSettled)) {
        self[arcadeCheck] -= 1;
        Val hut = self[arcadeCheck];
        bool complete = Ge(global[g::array_MothHut][hut][0], global[g::array_MothHut][hut][1]);
        bool noMenu = IsTrue(global[g::mode_Randomizer]) && (IsTrue(global[g::option_Randomizer_Explorer]) ||
                                                            IsTrue(global[g::option_Randomizer_Order_Stages]));
        if (complete || noMenu) {
            self[menuType] = ""_s;
            global[g::HUD_MenuType][0] = ""_s;
            self[arcadeCheck] = kSettled;
        }
    }
}

void StageEntryContact::Activate() {
    self[isActive] = other[id];
    if (Gt(self[type], -1)) global[g::stageType] = self[type];
    global[g::HUD_StageNumber] = self[stage];
    if (Not(global[g::option_Debug_Presentation])) {
        global[g::HUD_MenuType][0] = self[menuType];
        global[g::HUD_MenuType][1] = self[menuPos];
    }
}

void StageEntryContact::Input() {
    if (Eq(global[g::mode_Minigame], kArcadeMinigameMode)) {
        if (IsTrue(other[act_Up])) global[g::stageType] = kArcadeUp;
        if (IsTrue(other[act_Down])) global[g::stageType] = kArcadeDown;
    } else if (Eq(other[state], kClimbState)) {
        if (Ne(global[g::stageType], kStageUp) && Ne(global[g::stageType], kStageDown)) return;
        Val variant = IsTrue(other[act_Up]) ? Val(kStageUp) : IsTrue(other[act_Down]) ? Val(kStageDown) : Val(-1);
        if (Eq(variant, -1)) {
            self[climbDuration] = Clamp(self[climbDuration] - 1, 0, 9999);
        } else if (Gt(self[climbDuration], kClimbFrames)) {
            global[g::stageType] = variant;
            self[override] = 1;
        } else {
            self[climbDuration] += 1;
        }
    } else if (IsTrue(self[override])) {
        if (Gt(self[type], -1)) global[g::stageType] = self[type];
        self[override] = 0;
    }
}
