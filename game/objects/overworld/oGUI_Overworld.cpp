// The overworld stage panel's creation, the order of its end step and the
// stage stats: the stage name and best time on the map, and the row of
// collectible flags (with the total of the kind just taken inside a stage).
#include "game/objects/overworld/oGUI_Overworld.h"

#include "game/assets/Assets.h"

namespace {

using game::assets::kSpriteEmpty;           // the counter's icon when no total is shown
using game::assets::kSpriteStatsCloud;      // the counter's icons by kind
using game::assets::kSpriteStatsComet;
using game::assets::kSpriteStatsMoon;
using game::assets::kSpriteStatsSun;
using game::assets::oCloudCoin;             // the collectible kinds of the offer rows
using game::assets::oCometCoin;
using game::assets::oCometShard;
using game::assets::oGUI_BehindTransition;  // owner of the icons' shared frame
using game::assets::oGUI_Overworld;
using game::assets::oMoonCoin;
using game::assets::oStage;
using game::assets::oSunCoin;
using namespace panel;

// Stages whose index reaches this have no stats row.
constexpr double kStageRows = 60;
// The one stage that holds the sun coin.
constexpr double kSunStage = 58;
// The categories counted for a full clear: cleared, cloud, comet, moon coins.
constexpr double kFullClear = 4;
// A progress entry holding this value is taken.
constexpr double kTaken = 2;
// Frames the texts are laid out off-screen before the block shows.
constexpr double kPreRenderFrames = 4;
constexpr double kOffScreen = 9999;
// Prices of the offers in coins, before the randomizer halves them.
constexpr double kPriceCloud = 250;
constexpr double kPriceComet = 50;
constexpr double kPriceShard = 100;
constexpr double kPriceMoon = 150;
constexpr double kPriceSun = 1000;
// Translation key of the best-time label.
constexpr double kKeyBestTime = 468;

void SetTransitions(kwl::Frame& f) {
    f.self[guiTransitions] = -1;
    f.self[guiTransitions][0] = 12;
    f.self[guiTransitions][1] = 0;
    f.self[guiTransitions][2] = 80;
    f.self[guiTransitions][3] = 0;
    f.self[guiTransitions][4] = 80;
    f.self[guiTransitions][5] = 0;
}

}  // namespace

namespace panel {

Val HudIconFrame(kwl::Frame& frame) {
    Val iconFrame = 0;
    for (auto hud : frame.With(Obj(oGUI_BehindTransition))) iconFrame = frame.Call(fn::round, frame.self[gui_Icon_Frame]);
    return iconFrame;
}

}  // namespace panel

KWL_EVENT(kwl_Object_oGUI_Overworld_Create_0) {
    if (Gt(Call(fn::instance_number, Obj(oGUI_Overworld)), 1)) Call(fn::instance_destroy);
    Call(object_Variables);
    Call(text_Variables, undefined, 1);
    self[canDrawText] = 1;
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, kGuiPass);
    self[drawClear] = -1;
    self[stageNameWidth] = 0;
    self[offsetY] = -20;
    self[menuType] = ""_s;
    self[menuPos] = ""_s;
    self[menuReset] = 0;
    self[coinUnits] = ""_s;
    self[fullClear] = 0;
    self[stageName] = ""_s;
    self[preRendered] = 0;
    self[drawStageStats] = 0;
    self[gui_Icon_Frame] = 0;
    self[gui_Icon_Type] = 0;
    self[gui_Icon_Number] = 0;
    self[gui_Icon_Text] = ""_s;
    self[gui_TextIcon_X] = 0;
    self[gui_TextIcon_Y] = 0;
    self[gui_TextIcon_Y_Offset] = 0;
    self[gui_TextIcon_Sprite] = Spr(kSpriteEmpty);
    self[mothMode] = 0;
    self[mothMenu] = 0;
    self[mothMenuAlpha] = 0;
    self[mothSlot] = -1;
    self[mothSlotValue] = 0;
    self[menuDepth] = 0;
    self[menuCooldown] = 0;
    self[menuInputHold] = 0;
    self[menuInputLast] = 0;
    self[menuInputHold_Max] = 30;
    self[menuInputHold_Min] = self[menuInputHold_Max] * 0.2;
    self[menuInputHold_Stage] = 0;
    self[text_PulseValue] = 0.75;
    self[text_Pulse_Direction] = 0.05;
    SetTransitions(*this);
    self[stageUnlock] = 0;
    // The texts' origin, off-screen until the end step places it: a menu box
    // requested with a placement other than top or bottom keeps this y.
    self[textX] = 9999;
    self[textY] = 9999;
    // The purchase pace is the room start's to give; an instance made in the
    // middle of a room has it too, so its end step never reads it unset.
    self[starSteal] = 0;
    self[starPause] = 0;
    self[starPauseMax] = 3;
    self[starSpeed] = 50;
}

KWL_EVENT_FRAME(kwl_Object_oGUI_Overworld_Step_2, panel::PanelEnd);

namespace panel {

void PanelEnd::Run() {
    s = global[g::HUD_StageNumber] - 1;
    k = Call(convert_ToStageClearIndex, global[g::HUD_StageNumber]);
    self[iF] = HudIconFrame(*this);
    Call(squish_Return, 1, 1);
    if (IsTrue(self[starSteal])) CountDown();
    Slide();
    self[drawMoonIcon] = 0;
    self[mothMode] = global[g::mothMode][0];
    f = Call(font_Set, 2);
    w = global[g::fontParameters][f][1] - 1;
    a = 0;
    for (auto manager : With(Obj(oStage))) {
        if (!Has(self, guiCollectible_Animation) || Not(self[guiCollectible_Animation])) continue;
        a = self[drawHUD];
        other[gui_Icon_Frame] = self[guiIconsBlink];
    }
    if (Eq(self[menuType], ""_s) || IsTrue(a)) {
        if (!StatsBlock()) return;
    }
    if (Ne(self[menuType], ""_s)) {
        if (!MenuBoxLayout()) return;
    }
    self[visible] = self[draw];
    Call(squish_Return, 1, 1);
}

bool PanelEnd::StatsBlock() {
    if (Not(a) && IsTrue(global[g::cutscene_Cinematic])) {
        self[draw] = 0;
        return false;
    }
    self[draw] = Ge(s, 0) ? 1 : 0;
    if (Le(s, -1)) {
        self[preRendered] = 0;
        self[draw] = 0;
        self[stageName] = ""_s;
    } else if (Eq(self[preRendered], 0)) {
        self[preRendered] = 1;
    }
    p = IsTrue(self[preRendered]) && Lt(self[preRendered], kPreRenderFrames) ? kOffScreen : 0;
    if (Eq(p, kOffScreen)) {
        self[preRendered] += 1;
        self[draw] = 1;
        self[statsY] = -kOffScreen;
        self[textY] = -kOffScreen;
    }
    self[draw] = IsTrue(self[draw]) && Not(global[g::option_Debug_Presentation]) ? 1 : 0;
    if (Not(self[draw]) && Not(a)) {
        for (auto manager : With(Obj(oStage))) {
            if (!Has(self, soulLink_Clamp)) continue;  // a manager without the soul-link display
            self[soulLink_XOffset] = Clamp(self[soulLink_XOffset] - self[soulLink_OffsetSpeed],
                                          self[soulLink_Clamp][0], self[soulLink_Clamp][1]);
        }
    } else {
        if (IsTrue(a)) {
            p = 0;
            self[stageNameWidth] = 0;
            s = global[g::stageNumber] - 1;
            k = Call(convert_ToStageClearIndex, global[g::stageNumber]);
            for (auto manager : With(Obj(oStage))) {
                if (!Has(self, soulLink_Clamp)) continue;
                self[soulLink_XOffset] = Clamp(self[soulLink_XOffset] + self[soulLink_OffsetSpeed],
                                              self[soulLink_Clamp][0], self[soulLink_Clamp][1]);
            }
        } else {
            NameAndTime();
        }
        self[fullClear] = 0;
        self[drawStageStats] = (IsTrue(self[stageNameWidth]) || IsTrue(a)) && Lt(s, kStageRows) ? 1 : 0;
        if (IsTrue(self[drawStageStats])) StatsRow();
    }
    self[draw] = Ge(self[preRendered], kPreRenderFrames) || IsTrue(a) ? 1 : 0;
    return true;
}

// The stage name (gold with a "!" once the stage was complete last frame)
// and, with the per-stage speedrun option, its best time.
void PanelEnd::NameAndTime() {
    self[textX] = 4;
    self[textY] = 11 - p;
    self[stageName] = Call(stage_Name);
    if (Eq(self[fullClear], kFullClear)) {
        self[col] = kGold;
        self[stageName] = self[stageName] + "!"_s;
    } else {
        self[col] = kWhite;
    }
    Val font = Call(font_Set, 3);
    Val width = global[g::fontParameters][font][1] - 1;
    self[stageNameWidth] = Call(fn::string_length, self[stageName]) * width;
    Call(store_Text, self[textX], self[textY], self[stageName], font, self[col], 0, undefined, undefined, undefined,
         undefined, kGuiPass);
    self[drawTimes] = Gt(global[g::stageType], 0) && IsTrue(global[g::option_Gameplay_Speedrun_Stage]) &&
                              IsTrue(global[g::array_SpeedrunTimes][s]) && Not(self[mothMode])
                          ? 1
                          : 0;
    if (Not(self[drawTimes])) return;
    if (Eq(font, 12)) self[textY] += 4;
    self[str] = Call(translate, kKeyBestTime) + " - "_s;
    global[g::array_SpeedrunTimes][s] = Call(timer_Format, 0, 3, 0);
    if (Not(self[timerArray][0][0])) self[timerArray][0][0] = -1;
    font = Call(font_Set, 2);
    width = global[g::fontParameters][font][1];
    self[textY] += 12;
    Call(store_Text, self[textX], self[textY], self[str], font, kWhite, 0, undefined, undefined, undefined, undefined,
         kGuiPass);
    if (Eq(font, 8)) {
        self[textX] += (Call(fn::string_length, self[str]) - 1) * width - 5;
    } else {
        self[textX] += Call(fn::string_length, self[str]) * width;
    }
    Call(draw_Timer, self[textX], self[textY], 1, kWhite, undefined, 0, kGuiPass);
}

Val PanelEnd::PreviousRowX() { return self[mothSlot][r - 1][2]; }

void PanelEnd::AppendRow(const In& object, const In& number, const In& x, const In& price) {
    Val row = Call(fn::array_create, 4, 0);
    row[0] = object;
    row[1] = number;
    row[2] = x;
    row[3] = price;
    self[mothSlot][r] = row;
    r += 1;
}

// The row of flags, rebuilt with its offer rows whenever it is laid out.
void PanelEnd::StatsRow() {
    self[statsX] = self[stageNameWidth] + 14;
    self[statsY] = 8 - p;
    self[iF] = HudIconFrame(*this);
    Val n = s;
    if (Ne(Call(overworld_HutToStage, self[room]), -4)) n += 1;
    if (IsTrue(a) || Eq(global[g::stageType_OnEntry], 3)) n += 1;
    Val b = Sign(Call(isBossStage, n, 1));
    self[gui_TextIcon_Sprite] = Spr(kSpriteEmpty);
    if (IsTrue(a)) InStageCounter();
    if (IsTrue(b) && IsTrue(a)) self[statsX] -= 36;
    r = 0;
    self[mothSlot] = -1;
    Val d = 1 + global[g::mode_Randomizer];

    if (Eq(global[g::array_StageClears][k], kTaken) || Eq(global[g::array_StageClears][k + 1], kTaken)) {
        self[cStage] = 1;
        self[fullClear] += 1;
    } else {
        self[cStage] = 0;
    }
    if (Eq(global[g::array_CloudCoins][s], kTaken)) {
        self[cCloud] = 1;
        self[fullClear] += 1;
    } else {
        self[cCloud] = 0;
    }
    AppendRow(Obj(oCloudCoin), 1, 15, kPriceCloud / d);

    self[drawShards] = b;
    e = 0;
    if (IsTrue(b)) {
        self[statsX] += 81 * a;
        self[fullClear] += 1;
    } else {
        self[c] = 0;
        self[cComet] = -1;
        self[cShards] = -1;
        for (int i = 0; i < 5; ++i) {
            if (Eq(global[g::array_CometShards][s][i], kTaken)) {
                self[cShards][i] = 1;
                self[c] += 1;
            } else {
                self[cShards][i] = 0;
            }
        }
        if (Eq(self[c], 5)) {
            if (IsTrue(a)) self[statsX] += 33;
            if (Eq(global[g::array_CometCoins][s], kTaken)) {
                self[cComet] = 1;
                self[fullClear] += 1;
            } else {
                self[cComet] = 0;
            }
            AppendRow(Obj(oCometCoin), 1, PreviousRowX() + 15, kPriceComet / d);
        } else {
            e = 1;
            for (int shard = 1; shard <= 5; ++shard) {
                AppendRow(Obj(oCometShard), shard, PreviousRowX() + 9 + (shard == 1 ? 4.5 : 0), kPriceShard / d);
            }
        }
    }
    // The moon-coin category counts until a missing moon coin takes it back.
    self[fullClear] += 1;

    self[cMoon] = -1;
    int moons = 0;
    for (int i = 0; i < 5; ++i) {
        if (Eq(global[g::array_IsMoonCoin][s][i], -1)) break;
        self[cMoon][i] = 0;
        ++moons;
    }
    if (IsTrue(a)) self[statsX] += 12 * (3 - moons);
    for (int i = 0; i < 5; ++i) {
        if (Eq(global[g::array_MoonCoins][s][i], kTaken)) {
            self[cMoon][i] = 1;
        } else if (i < moons) {
            self[fullClear] = 0;
        }
        if (i < moons) AppendRow(Obj(oMoonCoin), i + 1, PreviousRowX() + 12 - 1.5 * e * (i == 0 ? 1 : 0), kPriceMoon / d);
    }
    self[aLength] = IsTrue(Call(fn::is_array, self[cMoon])) ? Call(fn::array_length, self[cMoon]) : Val(0);

    self[cSun] = Eq(s, kSunStage) ? 1 : 0;
    if (IsTrue(self[cSun])) {
        self[statsX] -= 12 * a;
        AppendRow(Obj(oSunCoin), 1, PreviousRowX() + 12 - 1.5 * e, kPriceSun / d);
    }
    if (IsTrue(self[mothMode])) MothMenu();
}

// Inside a stage: the game-wide total of the kind just taken, beside the
// row, which moves towards the bottom right.
void PanelEnd::InStageCounter() {
    self[gui_Icon_Text] = ""_s;
    self[statsX] += 199;
    self[statsY] += 164;
    Val q1 = 2;
    Val q2 = 2;
    for (auto manager : With(Obj(oStage))) {
        other[statsY] += self[guiIconsY];
        Val kind = other[gui_Icon_Type];
        if (Eq(kind, Obj(oCloudCoin))) {
            other[gui_Icon_Text] = self[total_CloudCoins];
            other[gui_TextIcon_Sprite] = Spr(kSpriteStatsCloud);
            q2 = 7;
            q1 = 4;
        } else if (Eq(kind, Obj(oCometCoin))) {
            other[gui_Icon_Text] = self[total_CometCoins];
            other[gui_TextIcon_Sprite] = Spr(kSpriteStatsComet);
        } else if (Eq(kind, Obj(oMoonCoin))) {
            other[gui_Icon_Text] = self[total_MoonCoins];
            other[gui_TextIcon_Sprite] = Spr(kSpriteStatsMoon);
        } else if (Eq(kind, Obj(oSunCoin))) {
            other[gui_Icon_Text] = Ne(global[g::collected_SunCoin], 0) ? 1 : 0;
            other[gui_TextIcon_Sprite] = Spr(kSpriteStatsSun);
        } else {
            other[gui_Icon_Text] = ""_s;
            other[gui_TextIcon_Sprite] = Spr(kSpriteEmpty);
        }
    }
    const double slide = Eq(self[menuType], ""_s) ? -2 : 2;
    self[gui_TextIcon_Y_Offset] = Clamp(self[gui_TextIcon_Y_Offset] + slide, 0, 50);
    self[statsY] += self[gui_TextIcon_Y_Offset];
    self[gui_TextIcon_X] = self[statsX] + 93 - q2;
    self[gui_TextIcon_Y] = self[statsY] - 8;
    Call(store_Text, self[gui_TextIcon_X], self[gui_TextIcon_Y], self[gui_Icon_Text], f, kWhite, 2, undefined, 2,
         self[squish_XScale], self[squish_YScale], kGuiPass);
    self[gui_TextIcon_X] += 6 + q1;
    self[gui_TextIcon_Y] -= 3;
}

}  // namespace panel
