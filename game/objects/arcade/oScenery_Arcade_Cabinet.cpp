// The arcade hub's cabinet: one per minigame. It shows whether its minigame
// is locked, waiting for its cartridge or playable, plays the insertion of a
// found cartridge (which unlocks the minigame for good and saves), and opens
// the minigame's title card, from which a confirmation starts a screen
// transition into the minigame's room.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

constexpr double kNoInstance = -4;
constexpr double kWhite = 16777215;
constexpr double kLabelGold = 5752309;
// The text passes: the room layer's and the GUI layer's.
constexpr double kDrawPass = 8;
constexpr double kGuiPass = 64;
// The text key of the play label.
constexpr double kPlayKey = 91;

// Title-card states.
constexpr double kCardClosed = -1;
constexpr double kCardOpening = 1;
constexpr double kCardOpen = 2;
constexpr double kCardConfirmed = 3;
constexpr double kCardLaunching = 4;
constexpr double kCardClosing = 5;

// Cabinet states.
constexpr double kConfigure = 0;
constexpr double kIdle = 1;
constexpr double kInserting = 3;

// Progress of a minigame: cartridge found but not inserted; inserted.
constexpr double kCartridgeFound = 2;
constexpr double kInserted = 3;

// The title card's smallest scale and its opening caps.
constexpr double kCardMinScale = 0.125;
constexpr double kCardMaxXScale = 1.2;
constexpr double kCardMaxYScale = 1.1;

// The player state the closed card gives every player back.
constexpr double kStateFree = 0;

// Per minigame (1 to 5): the playable cabinet, its room and its cartridge.
struct MinigameLook {
    int32_t cabinet;
    int32_t room;
    int32_t cartridge;
};
const MinigameLook kMinigames[] = {
    {a::kSpriteCabinet1, a::s91, a::kSpriteCartridge1}, {a::kSpriteCabinet2, a::s92, a::kSpriteCartridge2},
    {a::kSpriteCabinet3, a::s93, a::kSpriteCartridge3}, {a::kSpriteCabinet4, a::s94, a::kSpriteCartridge4},
    {a::kSpriteCabinet5, a::s95, a::kSpriteCartridge5},
};

// The table row of a minigame number, or null outside 1 to 5.
const MinigameLook* LookOf(const Val& minigame) {
    for (int n = 1; n <= 5; ++n) {
        if (Eq(minigame, n)) return &kMinigames[n - 1];
    }
    return nullptr;
}

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Create_0) {
    EventInherited();
    Call(text_Variables);
    self[canDrawText] = 1;
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, kDrawPass);
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, kGuiPass);
    self[isUnlocked] = 0;
    self[minigame] = -1;
    self[minigameRoom] = Rm(a::m0);
    self[minigameFrame] = 0;
    self[minigameSFX] = -1;
    self[bbox_mid] = self[bbox_top] + (self[bbox_bottom] - self[bbox_top]) * 0.5 + 5;
    Call(player_Door_Enter);
    // The pulse's own defaults, so the play label pulses between gold and
    // white from its first frame.
    Call(text_Pulse, 1);
    self[menu] = kCardClosed;
    self[promptID] = kNoInstance;
    self[playTextY] = 160;
    self[playTextYOffset] = 60;
    self[drawOffset_X] = 0;
    self[drawOffset_Y] = 0;
    self[drawOffset_X2] = -9999;
    self[drawOffset_Y2] = -9999;
    self[sinX] = 0;
    self[sinY] = 0;
    self[screenFade] = 0;
    self[squish_XScale] = kCardMinScale;
    self[squish_YScale] = kCardMinScale;
    self[destX] = 160;
    self[destY] = 90;
    self[drawFlash] = 0;
    self[menuController] = -1;
    self[cutsceneTimer] = 0;
    self[cartridge] = Spr(a::kSpriteCartridgeBlank);
    self[cartridgeFrame] = 0;
    self[cartridgeFrames] = Call(fn::sprite_get_number, self[cartridge]);
    self[cartridgeFrameRate] = global[g::FPS][30];
    self[cartridgeX] = 0;
    self[cartridgeY] = 0;
    self[squish_XScale2] = 1;
    self[squish_YScale2] = 1;
    self[bootGame] = 0;
    self[alarm][0] = 5;
}

// The first button prompt that overlaps the cabinet becomes its prompt.
KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Alarm_0) {
    Val cabinet = self[id];
    for (auto prompt : With(Obj(a::oButtonPrompt))) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], cabinet))) {
            Of(cabinet)[promptID] = self[id];
            break;
        }
    }
}

// The title card: its fade, wobble, movement, scale and flash, the play
// label, and the transition into the minigame once the flash is over.
KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Step_1) {
    Call(text_Variables, 9999 + global[g::room_JustStarted]);
    self[minigameFrame] = self[minigame] - 1;
    if (Eq(self[menu], kCardClosed)) {
        self[screenFade] -= Sign(self[screenFade]) * 0.1;
        return;
    }
    if (Lt(self[screenFade], 0.8)) self[screenFade] += 0.05;
    self[sinX] = Call(fn::sin, global[g::frameCount_WithoutPauses] * 0.02) * 3;
    self[sinY] = Call(fn::sin, global[g::frameCount_WithoutPauses] * 0.05) * 2;
    self[drawOffset_X] += Sign(self[destX] - self[drawOffset_X]) * 3;
    if (Le(Abs(self[destX] - self[drawOffset_X]), 2)) self[drawOffset_X] = self[destX];
    self[drawOffset_Y] += Sign(self[destY] - self[drawOffset_Y]) * 2;
    if (Le(Abs(self[destY] - self[drawOffset_Y]), 3)) self[drawOffset_Y] = self[destY];
    self[drawFlash] = 0;
    Call(text_Pulse);
    Val labelColour = Call(fn::merge_color, kLabelGold, kWhite, self[text_PulseValue]);

    if (Eq(self[menu], kCardOpening)) {
        int capped = 0;
        self[squish_XScale] *= 1.2;
        if (Gt(self[squish_XScale], kCardMaxXScale)) {
            self[squish_XScale] = kCardMaxXScale;
            ++capped;
        }
        self[squish_YScale] *= 1.2;
        if (Gt(self[squish_YScale], kCardMaxYScale)) {
            self[squish_YScale] = kCardMaxYScale;
            ++capped;
        }
        if (capped == 2) self[menu] = kCardOpen;
    } else if (Eq(self[menu], kCardOpen) || Eq(self[menu], kCardConfirmed)) {
        if (Eq(self[menu], kCardOpen)) {
            self[playTextYOffset] *= 0.85;
            if (Lt(self[playTextYOffset], 0.5)) self[playTextYOffset] = 0;
            Call(store_Text, 160, self[playTextY] + self[playTextYOffset], Call(translate, kPlayKey),
                 Call(font_Set, 2), labelColour, 1, undefined, undefined, undefined, undefined, kGuiPass);
            Call(squish_Return);
        }
        // The open card falls through to the confirmed case, which acts only
        // once the card is confirmed.
        if (Eq(self[menu], kCardConfirmed)) {
            if (Gt(self[flashTime], 15) && IsTrue(global[g::option_Gameplay_Flashes]) &&
                IsTrue(Call(isEven, global[g::frameCount_Room] * 0.5))) {
                self[drawFlash] = 1;
            }
            self[flashTime] -= Sign(self[flashTime]);
            if (Eq(self[flashTime], 0)) {
                self[menu] = kCardLaunching;
                Val target = IsTrue(self[menuController]) ? Val(self[menuController]) : Val(self[id]);
                self[transition] = Call(screenTransition);
                Val started = self[transition];
                Of(started)[warp] = self[minigameRoom];
                Of(started)[returnX] = Of(target)[x];
                Of(started)[returnY] = Of(target)[y];
                Call(music_Fade, 0, 60, 1);
            }
        }
    } else if (Eq(self[menu], kCardClosing)) {
        self[drawFlash] = 1;
        int floored = 0;
        self[squish_XScale] *= 0.85;
        if (Lt(self[squish_XScale], kCardMinScale)) {
            self[squish_XScale] = kCardMinScale;
            ++floored;
        }
        self[squish_YScale] *= 0.85;
        if (Lt(self[squish_YScale], kCardMinScale)) {
            self[squish_YScale] = kCardMinScale;
            ++floored;
        }
        if (floored == 2) {
            self[menu] = kCardClosed;
            for (auto player : With(Obj(a::pPlayer))) Call(set_State, kStateFree);
        }
    }
    self[drawOffset_X2] = self[drawOffset_X] + self[sinX];
    self[drawOffset_Y2] = self[drawOffset_Y] + self[sinY];
}

// The cabinet's look from its minigame's progress, and the insertion.
KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Step_2) {
    Val progress = global[g::array_Minigame][self[minigame] - 1][0];
    self[squish_XScale2] = Clamp(self[squish_XScale2] - 0.05, 1, 2);
    self[squish_YScale2] = Clamp(self[squish_YScale2] - 0.05, 1, 2);

    if (Eq(self[isActive], kConfigure)) {
        const MinigameLook* look = LookOf(self[minigame]);
        if (Gt(progress, kCartridgeFound)) {
            self[isUnlocked] = 1;
            if (look != nullptr) {
                self[sprite_index] = Spr(look->cabinet);
                self[minigameRoom] = Rm(look->room);
                self[minigameSFX] = Snd(a::kSoundPickupCartridge);
            }
        } else if (Eq(progress, kCartridgeFound)) {
            self[sprite_index] = Spr(a::kSpriteCabinetWaiting);
            if (look != nullptr) self[cartridge] = Spr(look->cartridge);
        } else {
            // A locked cabinet shows no prompt: find it now and remove it.
            self[sprite_index] = Spr(a::kSpriteCabinetLocked);
            EventPerform(2, 0);
            if (Ne(self[promptID], kNoInstance)) {
                for (auto prompt : With(self[promptID])) Call(fn::instance_destroy);
            }
        }
        self[isActive] = kIdle;
    } else if (Eq(self[isActive], kInserting)) {
        self[speed_V] = Clamp(self[speed_V] + global[g::gravity], -9999, 3.2);
        self[cartridgeY] += self[speed_V];
        if (Gt(self[speed_V], 0)) self[cutsceneTimer] += 1;
        self[cartridgeFrame] += self[cartridgeFrameRate];
        if (Gt(self[cartridgeFrame], self[cartridgeFrames])) self[cartridgeFrame] = 0;
        if (Gt(self[cutsceneTimer], 20)) {
            global[g::array_Minigame][self[minigame] - 1][0] = kInserted;
            Call(cutscene, 1, 0);
            self[isActive] = kConfigure;
            self[squish_XScale2] = 1.4;
            self[squish_YScale2] = 0.7;
            for (auto stage : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundCabinetUnlock), 80, 0);
            // The hub's stage entry zones, the cabinets' panels among them,
            // show nothing more, and the panel they fill empties.
            for (auto panel : With(Obj(a::oStageType))) {
                self[menuType] = ""_s;
                global[g::HUD_MenuType][0] = ""_s;
                self[isActive] = 0;
            }
            self[bootGame] = 1;
            self[minigameSFX] = Snd(a::kSoundPickupCartridge);
            Call(cartridge_SFX, self[minigame]);
            Call(game_Save);
            for (auto cannon : With(Obj(a::pCannon))) self[depth] = global[g::layer_Objects_Front];
        }
    }
}

// The end of the bump animation.
KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Other_7) {
    if (IsTrue(self[isActive]) && Lt(self[isActive], kInserting)) self[isActive] = kIdle;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Other_5) {
    Call(clear_Surface_Text);
}
