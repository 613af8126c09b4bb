// The overworld panel's menu box: a two-line box that slides in at the top
// or the bottom of the screen with the text another object requests through
// HUD_MenuType (a marker, a hut door, an arcade cabinet). In the moth huts it
// adds the moon coins still owed and the player's spendable ones; in the
// arcade room it fills in a minigame's best score.
#include "game/objects/overworld/oGUI_Overworld.h"

#include "game/assets/Assets.h"

namespace {

using game::assets::m0;  // the arcade room
using game::assets::m03;
using game::assets::m1;  // the moth huts, one per hut index
using game::assets::m2;
using game::assets::m3;
using game::assets::m4;
using game::assets::m5;
using game::assets::oMenu;
using game::assets::oStage;
using namespace panel;

constexpr double kRetracted = -20;
constexpr double kShown = 50;
constexpr double kTop = 9;
constexpr double kBottom = 10;
// The request keys whose texts the box translates itself; any other key
// shows two empty lines outside the huts.
constexpr int kTranslatedKeys[] = {400, 406, 407, 408, 409, 420, 421, 422, 423, 424, 425, 426, 427};
// The arcade cabinets' keys, by minigame.
struct Cabinet {
    int key;
    int minigame;
};
constexpr Cabinet kCabinets[] = {{341, 0}, {343, 0}, {401, 0}, {344, 1}, {402, 1}, {345, 2},
                                 {403, 2}, {346, 3}, {404, 3}, {347, 4}, {405, 4}};
// A grade above this earns the "!".
constexpr double kTopGrade = 4;
// Unit words of the hut cost: one coin, several.
constexpr double kKeyCoin = 471;
constexpr double kKeyCoins = 472;
// The language that puts the number first.
constexpr double kNumberFirstLanguage = 10;

struct Hut {
    int32_t room;
    int index;
};
constexpr Hut kHuts[] = {{m1, 0}, {m2, 1}, {m3, 2}, {m03, 2}, {m4, 3}, {m5, 4}};

// The hut index of the current room, or -1.
int HutIndex(kwl::Frame& frame) {
    for (const Hut& hut : kHuts) {
        if (Eq(frame.self[room], Rm(hut.room))) return hut.index;
    }
    return -1;
}

// Element i of a split text; a text without the separator shows an empty
// second line.
Val Line(kwl::Frame& frame, Val& lines, int i) {
    if (Lt(i, frame.Call(fn::array_length, lines))) return Val(lines[i]);
    return Val(""_s);
}

}  // namespace

namespace panel {

void PanelEnd::Slide() {
    if (Le(self[offsetY], kRetracted)) {
        self[offsetY] = kRetracted;
        self[menuType] = global[g::HUD_MenuType][0];
        self[menuPos] = global[g::HUD_MenuType][1];
        self[menuReset] = 0;
        self[coinUnits] = ""_s;
        self[coinRemaining] = 1;
        self[costRemaining] = 1;
        self[costRemainingString] = " "_s;
        return;
    }
    const bool retract = IsTrue(self[menuReset]) || Eq(global[g::HUD_MenuType][0], ""_s) ||
                         IsTrue(Call(fn::instance_exists, Obj(oMenu)));
    if (retract) self[offsetY] -= 4 - 2 * global[g::cutscene_Cinematic];
    if (Ne(self[menuType], global[g::HUD_MenuType][0]) || IsTrue(global[g::cutscene_Cinematic])) self[menuReset] = 1;
}

bool PanelEnd::MenuBoxLayout() {
    self[draw] = 2;
    if (Not(self[menuReset])) {
        if (Lt(self[offsetY], kShown)) self[offsetY] += 3;
        if (Gt(self[offsetY], kShown)) self[offsetY] = kShown;
    }
    if (IsTrue(global[g::option_Gameplay_Speedrun_Game]) || IsTrue(global[g::option_Gameplay_Speedrun_Stage])) {
        self[menuPos] = kTop;
    }
    if (Eq(self[menuPos], kTop)) {
        self[textY] = self[offsetY] - 37;
    } else if (Eq(self[menuPos], kBottom)) {
        self[textY] = 215 - self[offsetY];
    }
    Val text = " || "_s;
    for (int key : kTranslatedKeys) {
        if (Eq(self[menuType], key)) text = Call(translate, self[menuType]);
    }
    Val suffix = ""_s;
    const int hut = HutIndex(*this);
    if (hut >= 0) {
        self[costRemaining] = global[g::array_MothHut][hut][1] - global[g::array_MothHut][hut][0];
        for (auto manager : With(Obj(oStage))) other[coinRemaining] = self[remaining_MoonCoins];
        self[coinUnits] = Call(translate, Eq(self[costRemaining], 1) ? kKeyCoin : kKeyCoins);
        self[costRemainingString] = Call(fn::string, "{0} "_s, self[costRemaining]);
        Val lines = Call(fn::string_split, text, " || "_s);
        Call(store_Text, 4, self[textY] - 2, Line(*this, lines, 0), f, kGold, 0, undefined, undefined, undefined,
             undefined, kGuiPass);
        if (IsTrue(self[costRemaining])) {
            Val lineY = self[textY] + 9;
            Val iconX;
            if (Eq(global[g::option_Language], kNumberFirstLanguage)) {
                Call(store_Text, 4, lineY, self[costRemainingString], f, kWhite, 0, undefined, 2, self[squish_XScale],
                     self[squish_YScale], kGuiPass);
                Val n = Call(fn::string_length, self[costRemainingString]) * w;
                Call(store_Text, 4 + n, lineY, self[coinUnits], f, kWhite, 0, undefined, undefined, undefined, undefined,
                     kGuiPass);
                n += (Call(fn::string_length, self[coinUnits]) + 1) * w;
                Call(store_Text, 4 + n, lineY, Line(*this, lines, 1), f, kWhite, 0, undefined, undefined, undefined,
                     undefined, kGuiPass);
                iconX = 316;
            } else {
                Val second = Line(*this, lines, 1);
                Call(store_Text, 4, lineY, second, f, kWhite, 0, undefined, undefined, undefined, undefined, kGuiPass);
                Val n = (Call(fn::string_length, second) + 1) * w;
                Call(store_Text, 4 + n, lineY, self[costRemainingString], f, kWhite, 0, undefined, 2,
                     self[squish_XScale], self[squish_YScale], kGuiPass);
                n += Call(fn::string_length, self[costRemainingString]) * w;
                Call(store_Text, 4 + n, lineY, self[coinUnits], f, kWhite, 0, undefined, undefined, undefined, undefined,
                     kGuiPass);
                iconX = 312;
            }
            Call(store_Text, 316, self[textY] - 2, self[coinRemaining], f, kGold, 2, undefined, 2, self[squish_XScale],
                 self[squish_YScale], kGuiPass);
            Val m = Call(fn::string_length, self[coinRemaining]) * w;
            self[drawMoonIcon] = 1;
            self[mx] = iconX - m - w;
            self[my] = self[textY] - 4.5;
        }
        self[visible] = self[draw];
        Call(squish_Return, 1, 1);
        return false;
    }
    if (Eq(self[room], Rm(m0))) {
        for (const Cabinet& cabinet : kCabinets) {
            if (Ne(self[menuType], cabinet.key)) continue;
            // An entry is (grade, best score); one that is no such record
            // shows a score of 0 rather than stopping the box.
            Val entry = global[g::array_Minigame][cabinet.minigame];
            const bool record = IsTrue(Call(fn::is_array, entry)) && Ge(Call(fn::array_length, entry), 2);
            Val best = record ? Val(entry[1]) : Val(0);
            Val score = Call(fn::string, "{0}"_s, best);
            text = Call(fn::string_replace, Call(translate, self[menuType]), "XXX"_s, score);
            if (record && Gt(entry[0], kTopGrade)) suffix = "!"_s;
            break;
        }
    }
    Val lines = Call(fn::string_split, text, " || "_s);
    Val second = Line(*this, lines, 1);
    Call(store_Text, 4, self[textY] - 2, Line(*this, lines, 0) + suffix, f, kGold, 0, undefined, undefined, undefined,
         undefined, kGuiPass);
    Call(store_Text, 4, self[textY] + 9 + Call(text_LineBreakShift, second, f), second, f, kWhite, 0, undefined,
         undefined, undefined, undefined, kGuiPass);
    return true;
}

}  // namespace panel
