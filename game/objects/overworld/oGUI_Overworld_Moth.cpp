// The overworld panel's moth-hut shop: in moth mode a stage marker opens an
// offer menu that sells the stage's collectibles for coins. The coin counter
// slides in beside the stats row, left and right pick an offer (held, they
// repeat), two confirmations buy it; the price is then taken in ten steps,
// the game is saved, the token starts its stage entry and a transition
// carries the player into the room the marker named.
#include "game/objects/overworld/oGUI_Overworld.h"

#include "game/assets/Assets.h"

namespace {

using game::assets::kSoundMenuBack;    // cancel
using game::assets::kSoundMenuEnter;   // confirm
using game::assets::kSoundMenuLeft;    // selection moved left
using game::assets::kSoundMenuRight;   // selection moved right
using game::assets::kSoundRefusal;     // not enough coins
using game::assets::kSpriteTransition;
using game::assets::oOverworldPlayer;
using game::assets::oStage;
using game::assets::pPlayer;
using namespace panel;

// starSteal once the whole price is paid.
constexpr double kPaid = 9999;
// Hand-over frames after the last payment step: the token's entry
// animation from the first, the save and the transition at the second.
constexpr double kEntryFrame = 18;
constexpr double kWarpFrame = 54;
// The price is taken in ten steps.
constexpr double kStepShare = 0.1;
// Frames the menu stays deaf while a purchase runs, and after it closes.
constexpr double kPayingCooldown = 10;
constexpr double kClosedCooldown = 5;
constexpr double kMaxSheetAlpha = 0.8;
constexpr double kPriceColour = 9079527;
constexpr double kKeyConfirmPrompt = 151;
// Menu depths: choosing, confirming, bought.
constexpr double kDepthConfirming = 1;
constexpr double kDepthBought = 2;

void MenuSound(kwl::Frame& frame, int32_t sound) {
    frame.Call(sound_Menu, Snd(sound), undefined, undefined, Obj(oStage), undefined);
}

}  // namespace

namespace panel {

void PanelEnd::CountDown() {
    self[menuCooldown] = kPayingCooldown;
    if (Eq(Abs(self[starSteal]), kPaid)) {
        if (Ge(self[starPause], 1) && Lt(self[starPause], kEntryFrame)) {
            self[starPause] += 2;
        } else if (Ge(self[starPause], kWarpFrame)) {
            self[starPause] = -9999;
            Call(game_Save, undefined, undefined, undefined);
            Val fade = Spr(kSpriteTransition);
            Val transition = Call(screenTransition, 60, undefined, 9999, fade, fade, undefined, undefined, 6, 6, undefined,
                                  undefined, undefined, undefined, undefined, undefined, undefined);
            Val target = global[g::mothMode][1];
            Of(transition)[warp] = target;
        } else {
            for (auto token : With(Obj(oOverworldPlayer))) self[enteringStage] = 1;
            self[starPause] += 2;
        }
    }
    self[starPause] -= Sign(self[starPause]);
    if (Ne(self[starPause], 0)) return;
    self[starPause] = self[starPauseMax];
    global[g::coins] -= self[starSpeed];
    self[starSteal] -= self[starSpeed];
    Call(sound_Coin);
    Call(squish_Set, 1, 1.33);
    if (Lt(self[starSteal], self[starSpeed])) {
        self[starSteal] = kPaid;
        self[starPause] = 1;
        Call(game_Save, undefined, undefined, undefined);
    }
}

// The coin counter, and the offer menu while it is open.
void PanelEnd::MothMenu() {
    Val n = Call(fn::floor, global[g::coins]);
    Val format = "{0}"_s;
    if (Lt(n, 10)) {
        format = "0000{0}"_s;
    } else if (Lt(n, 100)) {
        format = "000{0}"_s;
    } else if (Lt(n, 1000)) {
        format = "00{0}"_s;
    } else if (Lt(n, 10000)) {
        format = "0{0}"_s;
    }
    Val counter = Call(fn::string, format, n);
    Val o2 = self[guiTransitions][3] - self[guiTransitions][2];
    Val f1 = Call(font_Set, 1);
    Call(store_Text, 18 + o2, self[statsY] + 16, counter, f1, kWhite, 0, undefined, 2, self[squish_XScale],
         self[squish_YScale], kGuiPass);
    Val w1 = global[g::fontParameters][f1][1];
    Val counterWidth = Call(fn::string_length, counter) * w1;
    // The menu box of this frame writes in the counter's font.
    f = f1;
    if (Not(self[mothMenu])) {
        self[mothMenuAlpha] = Clamp(self[mothMenuAlpha] - 0.05, 0, kMaxSheetAlpha);
        self[guiTransitions][1] = Clamp(self[guiTransitions][1] - 4, 0, self[guiTransitions][0]);
        self[guiTransitions][3] = Clamp(self[guiTransitions][3] - 10, 0, self[guiTransitions][2]);
        return;
    }
    self[guiTransitions][1] = Clamp(self[guiTransitions][1] + 2, 0, self[guiTransitions][0]);
    self[guiTransitions][3] = Clamp(self[guiTransitions][3] + 5, 0, self[guiTransitions][2]);
    self[text_PulseValue] += self[text_Pulse_Direction];
    if (Le(self[text_PulseValue], 0.5) || Ge(self[text_PulseValue], 1)) {
        self[text_Pulse_Direction] = -self[text_Pulse_Direction];
    }
    Val price = Call(fn::string, "{0}"_s, self[mothSlot][self[mothSlotValue]][3]);
    Val priceX = counterWidth - (Call(fn::string_length, price) + 1) * w1;
    Val o3 = self[guiTransitions][5] - self[guiTransitions][4];
    if (Eq(self[menuDepth], kDepthConfirming)) {
        self[guiTransitions][5] = Clamp(self[guiTransitions][5] + 10, 0, self[guiTransitions][4]);
    } else {
        self[guiTransitions][5] = Clamp(self[guiTransitions][5] - 15, 0, self[guiTransitions][4]);
    }
    if (Le(self[menuDepth], kDepthBought)) {
        const double shifted = Eq(self[menuDepth], kDepthBought) ? 1 : 0;
        Call(store_Text, 18 + priceX + o2 + o3 * shifted, self[statsY] + 28, "-"_s + price, Call(font_Set, 1),
             Call(fn::merge_colour, kWhite, kPriceColour, self[text_PulseValue]), 0, undefined, 2,
             self[squish_XScale], self[squish_YScale], kGuiPass);
    }
    Call(store_Text, 4 + o3, self[statsY] + 40, Call(translate, kKeyConfirmPrompt), Call(font_Set, 2),
         Call(fn::merge_colour, kWhite, kGold, self[text_PulseValue]), 0, undefined, 2, self[squish_XScale],
         self[squish_YScale], kGuiPass);
    self[menuCooldown] -= Sign(self[menuCooldown]);
    const double paid = Eq(Abs(self[starSteal]), kPaid) ? 1 : 0;
    self[mothMenuAlpha] = Clamp(self[mothMenuAlpha] + 0.05 - 0.1 * paid, 0, kMaxSheetAlpha);

    // The first player with any input this frame wins.
    Val v = 0;
    Val confirm = 0;
    Val cancel = 0;
    if (Eq(self[menuCooldown], 0)) {
        int count = 0;
        for (auto player : With(Obj(pPlayer))) {
            self[hold_Menu_Lock] = 1;
            if (Not(self[isPlayer])) continue;
            v = self[act_Menu_Right] - self[act_Menu_Left];
            if (Ne(v, 0)) ++count;
            confirm = self[act_Confirm];
            if (Ne(confirm, 0)) ++count;
            cancel = IsTrue(self[act_Cancel]) || IsTrue(self[act_Pause]) ? 1 : 0;
            if (IsTrue(cancel)) ++count;
            if (count > 0) break;
        }
    }
    if (IsTrue(cancel)) {
        MenuSound(*this, kSoundMenuBack);
        if (Ge(self[menuDepth], 0)) self[menuDepth] -= 1;
        if (Lt(self[menuDepth], 0)) {
            self[mothSlotValue] = 0;
            self[mothMenu] = 0;
            self[menuCooldown] = kClosedCooldown;
            for (auto token : With(Obj(oOverworldPlayer))) self[isActive] = 0;
        }
    } else if (IsTrue(confirm)) {
        Val row = self[mothSlot][self[mothSlotValue]];
        if (Ge(global[g::coins], row[3])) {
            MenuSound(*this, kSoundMenuEnter);
            if (Lt(self[menuDepth], kDepthBought)) self[menuDepth] += 1;
            if (Eq(self[menuDepth], kDepthBought)) {
                global[g::mothMode][2] = row[0];
                global[g::mothMode][3] = row[1];
                self[starSteal] = row[3];
                self[starSpeed] = self[starSteal] * kStepShare;
                self[starPause] = 1;
            }
        } else {
            MenuSound(*this, kSoundRefusal);
        }
    } else if (Eq(self[menuDepth], 0)) {
        v = HoldToRepeat(v);
        if (Ne(v, 0)) {
            Val last = Call(fn::array_length, self[mothSlot]) - 1;
            self[mothSlotValue] += v;
            if (Gt(self[mothSlotValue], last)) {
                self[mothSlotValue] = 0;
            } else if (Lt(self[mothSlotValue], 0)) {
                self[mothSlotValue] = last;
            }
            MenuSound(*this, Eq(v, 1) ? kSoundMenuRight : kSoundMenuLeft);
        }
    }
}

// A held direction passes at once, again after menuInputHold_Max frames
// and then every menuInputHold_Min frames; releasing starts over.
Val PanelEnd::HoldToRepeat(const Val& v) {
    if (Eq(v, 0)) {
        self[menuInputHold_Stage] = 0;
        self[menuInputHold] = 0;
        return v;
    }
    if (Ne(self[menuInputLast], v)) {
        self[menuInputLast] = v;
        self[menuInputHold_Stage] = 0;
        self[menuInputHold] = 0;
    }
    self[menuInputHold] += 1;
    Val wait = 1;
    if (Eq(self[menuInputHold_Stage], 1)) {
        wait = self[menuInputHold_Max];
    } else if (Eq(self[menuInputHold_Stage], 2)) {
        wait = self[menuInputHold_Min];
    }
    if (Lt(self[menuInputHold], wait)) return Val(0);
    self[menuInputHold] = 0;
    if (Lt(self[menuInputHold_Stage], 2)) self[menuInputHold_Stage] += 1;
    return v;
}

}  // namespace panel
