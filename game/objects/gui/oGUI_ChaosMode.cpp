// The chaos-mode HUD, oGUI_ChaosMode: the clock of chaos mode's modifier
// changes and the row of icons that shows the active modifiers near the
// bottom of the screen. When a modifier arrives the new icon grows in at the
// left, the others slide one place right and the one pushed out shrinks and
// sinks where the last one rested. The row dips away during cutscenes, warps
// and screen transitions, and a cursor marks the icon the pause menu
// describes. After each arrival textPrompt runs; the stage manager shows the
// newest modifier's name while it does.
//
// modifierIcon holds capacity + 2 icon values: [0] the incoming icon during
// an arrival, [1 .. capacity] the resting row, [capacity + 1] the outgoing
// icon. An icon value v shows frame v - 1 of the icon sprite (0 shows frame
// 0); a negative value is not drawn.
#include <cmath>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The row is laid out on the 320-pixel-wide GUI, centred on its middle.
constexpr double kGuiCentre = 160;
constexpr double kGuiHeight = 180;
// The clock counts only in stages of this type and above.
constexpr double kLastCalmStageType = 3;
// Frames per unit of the frequency option's complement (the first interval
// is half of it).
constexpr double kFramesPerStep = 60;
constexpr double kFrequencyTop = 10;
// How far the row hides: fully below, or only partly while the icons are
// switched off or a deeper menu page is open.
constexpr double kHiddenDrop = 45;
constexpr double kOptionDrop = 15;
// An alert shows for half an interval, and never less than this.
constexpr double kShortestAlert = 120;
constexpr double kChangeGain = 0.4;
constexpr double kChangePriority = 101;

// A capacity's horizontal centring of the row.
double CentreDistance(double size, double capacity) {
    return kGuiCentre - std::floor(size * (capacity - 1) * 0.5) - 10 - (capacity - 1) * 0.5;
}

// The icon sprite's frame for an icon value.
Val IconFrame(const Val& v) { return Gt(v, 0) ? Val(v - 1) : Val(0); }

}  // namespace

KWL_EVENT(kwl_Object_oGUI_ChaosMode_Create_0) {
    Call(draw_Variables);
    Val capacity = global[g::option_Chaos_Capacity];
    self[isActive] = 1;
    self[spriteSize] = Call(fn::sprite_get_height, Spr(a::kSpriteAssistIcons));
    self[spriteOffset] = Call(fn::ceil, self[spriteSize] * 0.5 + 7);
    self[isCentered] = 1;
    self[centerDistance] = CentreDistance(ToReal(self[spriteSize]), ToReal(capacity));
    self[modifierIcon] = -1;
    for (Val j = capacity + 1; Ge(j, 0); j -= 1) self[modifierIcon][j] = 0;
    self[offset_Y] = kHiddenDrop;
    self[refreshTimer] = (kFrequencyTop - global[g::option_Chaos_Frequency]) * kFramesPerStep * 0.5;
    self[menuSlot] = 0;
    self[image_alpha] = 0;
    self[textPrompt] = 0;
}

// Step: the modifier clock, while play runs in a stage that has chaos.
KWL_EVENT(kwl_Object_oGUI_ChaosMode_Step_0) {
    if (Not(global[g::pause_All]) && Gt(global[g::stageType], kLastCalmStageType)) {
        self[refreshTimer] -= 1;
        if (Not(self[refreshTimer])) {
            self[refreshTimer] = (kFrequencyTop - global[g::option_Chaos_Frequency]) * kFramesPerStep;
            Call(chaosMode_ApplyModifier);
            Val gain = IsTrue(global[g::modifier_Chaos_Forced]) ? Val(0) : Val(kChangeGain);
            Call(sfx_Play, Snd(a::kSoundChaosChange), kChangePriority, 0, gain);
        }
    }
    self[image_speed] = Call(imageSpeed_Scale);
}

// End step: the row's height, the arrival's progress and the layout the
// draw event uses.
KWL_EVENT(kwl_Object_oGUI_ChaosMode_Step_2) {
    Val capacity = global[g::option_Chaos_Capacity];
    bool hide = Not(global[g::option_Chaos_Icons]);
    for (auto menu : With(Obj(a::oMenu))) hide = Gt(self[menuDepth], 0);
    if (hide || IsTrue(global[g::cutscene_Cinematic]) || IsTrue(global[g::player_Warping]) ||
        IsTrue(Call(fn::instance_exists, Obj(a::oGUI_ScreenTransition)))) {
        self[offset_Y] += 1;
    } else {
        self[offset_Y] -= Sign(self[offset_Y]);
    }
    self[oY] = hide ? kOptionDrop : kHiddenDrop;
    if (Gt(self[offset_Y], self[oY])) self[offset_Y] = self[oY];
    self[xx] = self[spriteSize] - 4 + self[centerDistance] * self[isCentered];
    self[xx2] = self[xx];
    self[yy] = kGuiHeight - self[spriteSize] + 5 + self[offset_Y];
    self[i] = 0;
    self[i2] = self[i] + 1;
    if (Gt(self[isActive], 0)) {
        Val left = self[isActive];
        self[spriteScale] = left / self[spriteOffset];
        self[spriteScale2] = 1 - self[spriteScale];
        self[shiftDistance] = self[spriteOffset] - left;
        self[chaosInOut] = capacity + 1;
        self[xxShifted] = self[xx] + self[shiftDistance];
        self[yyShifted] = self[yy] + self[shiftDistance];
        self[yyActive] = self[yy] + left;
        self[drawOffset] = Ne(self[i], capacity) ? Val(self[spriteOffset]) : Val(0);
        self[isActive] -= 1;
        if (Not(self[isActive])) {
            for (Val j = capacity + 1; Ge(j, 1); j -= 1) self[modifierIcon][j] = self[modifierIcon][j - 1];
            self[modifierIcon][0] = 0;
            self[textPrompt] = (kFrequencyTop - global[g::option_Chaos_Frequency]) * kFramesPerStep * 0.5;
            if (Lt(self[textPrompt], kShortestAlert)) self[textPrompt] = kShortestAlert;
        }
    }
    if (Eq(self[isActive], 0)) {
        self[i] = 1;
        self[r] = capacity;
        self[drawMenu] = IsTrue(Call(fn::instance_exists, Obj(a::oMenu))) && Ge(self[menuSlot], 0);
        if (IsTrue(self[drawMenu])) self[xxShifted] = self[xx2] + self[menuSlot] * self[spriteOffset];
    }
}

// Draw GUI End: the arriving row, or the resting row and the menu's cursor.
KWL_EVENT(kwl_Object_oGUI_ChaosMode_Draw_75) {
    Val capacity = global[g::option_Chaos_Capacity];
    Val icons = Spr(a::kSpriteAssistIcons);
    if (Gt(self[isActive], 0)) {
        int passes = ToInt(self[chaosInOut]);
        for (int pass = 0; pass < passes; ++pass) {
            if (Eq(self[i], 0)) {
                Val v = self[modifierIcon][0];
                if (Ge(v, 0)) {
                    Call(fn::draw_sprite_ext, icons, IconFrame(v), self[xx], self[yyActive], self[spriteScale2],
                         self[spriteScale2], self[image_angle], self[image_blend], 1);
                }
            } else if (Eq(self[i], capacity)) {
                Val v = self[modifierIcon][self[i2]];
                if (Ge(v, 0)) {
                    Call(fn::draw_sprite_ext, icons, IconFrame(v), self[xx], self[yyShifted], self[spriteScale],
                         self[spriteScale], self[image_angle], self[image_blend], 1);
                }
            } else {
                Val v = self[modifierIcon][self[i]];
                if (Ge(v, 0)) {
                    Call(fn::draw_sprite, icons, IconFrame(v), self[xxShifted], self[yy]);
                    self[xx] += self[drawOffset];
                    self[xxShifted] += self[drawOffset];
                }
            }
            self[i] += 1;
            self[i2] += 1;
        }
        return;
    }
    int rest = ToInt(self[r]);
    for (int n = 0; n < rest; ++n) {
        Val v = self[modifierIcon][self[i]];
        if (Lt(v, 0)) break;
        Call(fn::draw_sprite, icons, IconFrame(v), self[xx], self[yy]);
        self[xx] += self[spriteOffset];
        self[i] += 1;
    }
    if (IsTrue(self[drawMenu])) {
        Call(fn::draw_sprite, Spr(a::kSpriteChaosCursor), self[image_index], self[xxShifted], self[yy]);
    }
}
