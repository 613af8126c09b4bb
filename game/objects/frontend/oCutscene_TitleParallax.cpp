// The title background's parallax, oCutscene_TitleParallax: every end step
// it works out how far the mouse pointer (on a desktop or a Steam Deck) or
// the right stick of a connected gamepad deflects the view, and eases every
// title picture towards its resting place shifted by that deflection times
// the picture's own displacement. In the first room it hides the cursor and
// centres the mouse; elsewhere it dresses the pictures once, 5 steps after
// it is made, by the current file's progress.
#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

using kwl::Val;
using frontend::Inst;
using frontend::Obj;
using frontend::Snd;
using frontend::Spr;
namespace a = game::assets;


// The title room's weather, which applies its weather once stage 25 is
// cleared.
constexpr int32_t kTitleWeather = 100147;
constexpr double kDressDelay = 5;
constexpr double kNoCursor = -1;
// The right stick's axes, its dead zone and the factor that makes half way
// a full deflection.
constexpr double kStickH = 32787;
constexpr double kStickV = 32788;
constexpr double kDeadZone = 0.25;
constexpr double kStickScale = 4;
constexpr double kEase = 15;
// The boss stages whose clears dress the pictures.
constexpr double kStageA = 18;
constexpr double kStageB = 25;
constexpr double kStageC = 34;

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_TitleParallax_Create_0) {
    EventInherited();
    if (Eq(self[room], 0)) {
        Call(fn::window_set_cursor, kNoCursor);
        if (IsTrue(Call(fn::window_has_focus))) {
            Call(fn::window_mouse_set, Call(fn::window_get_width) * 0.5, Call(fn::window_get_height) * 0.5);
        }
    } else {
        self[alarm][0] = kDressDelay;
    }
    self[lastWW] = Call(fn::window_get_width) * 0.5;
    self[lastWH] = Call(fn::window_get_height) * 0.5;
    self[lastMX] = Call(fn::window_mouse_get_x);
    self[lastMY] = Call(fn::window_mouse_get_y);
}

namespace {

struct ParallaxEndStep : kwl::Frame {
    using kwl::Frame::Frame;

    Val hw, hh, mx, my, h, v;

    // A value of 0 keeps the remembered one; any other is remembered.
    void Remember(Val& value, const kwl::VarAt& last) {
        if (Eq(value, 0)) {
            value = self[last];
        } else {
            self[last] = value;
        }
    }

    void Run() {
        hw = Call(fn::window_get_width) * 0.5;
        hh = Call(fn::window_get_height) * 0.5;
        mx = Call(fn::window_mouse_get_x);
        my = Call(fn::window_mouse_get_y);
        Remember(hw, lastWW);
        Remember(hh, lastWH);
        Remember(mx, lastMX);
        Remember(my, lastMY);
        h = 0;
        v = 0;
        // A window that has never reported a size gives no pointer deflection.
        if (Eq(global[g::targetPlatform], 0) || IsTrue(Call(input_global_)[on_steam_deck_])) {
            if (Ne(hw, 0)) h = (mx - hw) / hw;
            if (Ne(hh, 0)) v = (my - hh) / hh;
        }
        Stick();
        h = Clamp(h, -1, 1);
        v = Clamp(v, -1, 1);
        const double dh = ToReal(h);
        const double dv = ToReal(v);
        for (auto picture : With(Obj(a::pPicture_TitleScreen))) {
            self[x] += (Call(fn::round, self[startX] + self[maxOffset] * dh) - self[x] + self[offsetX]) / kEase;
            self[y] += (Call(fn::round, self[startY] + self[maxOffset] * dv) - self[y] + self[offsetY]) / kEase;
        }
        for (auto snapped : With(Obj(a::kTitleSnapped))) {
            self[x] = Call(fn::round, self[x]);
            self[y] = Call(fn::round, self[y]);
        }
    }

    // The first connected gamepad whose right stick leaves the dead zone
    // takes both axes over from the pointer.
    void Stick() {
        bool foundH = false, foundV = false, done = false;
        const double count = ToReal(Call(fn::gamepad_get_device_count));
        for (int pad = 0; pad < count && !done; ++pad) {
            if (!IsTrue(Call(fn::gamepad_is_connected, pad))) continue;
            if (!foundH) {
                Val axis = Call(fn::gamepad_axis_value, pad, kStickH);
                if (Gt(Abs(axis) - kDeadZone, 0)) {
                    h = (axis - Sign(axis) * kDeadZone) * kStickScale;
                    foundH = true;
                }
            }
            if (!foundV) {
                Val axis = Call(fn::gamepad_axis_value, pad, kStickV);
                if (Gt(Abs(axis) - kDeadZone, 0)) {
                    v = (axis - Sign(axis) * kDeadZone) * kStickScale;
                    foundV = true;
                }
            }
            if (foundV && !foundH) {
                h = 0;
                done = true;
            }
            if (foundH && !foundV) {
                v = 0;
                done = true;
            }
        }
    }
};

struct ParallaxDressing : kwl::Frame {
    using kwl::Frame::Frame;

    bool Cleared(double stage) {
        return IsTrue(global[g::array_StageClears][Call(convert_ToStageClearIndex, stage)]);
    }
    void SetSprite(int32_t object, int32_t sprite) {
        for (auto each : With(Obj(object))) self[sprite_index] = Spr(sprite);
    }
    void Hide(int32_t object) {
        for (auto each : With(Obj(object))) self[visible] = false;
    }

    void Run() {
        const bool hutShort = Lt(global[g::array_MothHut][0][0], global[g::array_MothHut][0][1]);
        const bool clearedB = Cleared(kStageB);
        if (!Cleared(kStageA)) Hide(a::kTitlePicture664);
        if (clearedB) {
            SetSprite(a::kTitlePicture660, a::kSpriteTitle660Cleared);
            SetSprite(a::kTitlePicture661, a::kSpriteTitle661Cleared);
            SetSprite(a::kTitlePicture663, a::kSpriteTitle663Cleared);
            SetSprite(a::kTitlePicture665, hutShort ? a::kSpriteTitleHutShortCleared : a::kSpriteTitleHutPaidCleared);
            SetSprite(a::kTitlePicture664, a::kSpriteTitle664Cleared);
            SetSprite(a::kTitlePicture667, a::kSpriteTitle667Cleared);
            SetSprite(a::kTitlePicture666, a::kSpriteTitle666Cleared);
            SetSprite(a::kTitlePicture668, a::kSpriteTitle668Cleared);
            SetSprite(a::kTitlePicture670, a::kSpriteTitle670Cleared);
            if (Cleared(kStageC)) SetSprite(a::kTitlePicture668, a::kSpriteTitle668AllCleared);
            if (!SlotFullyCleared()) Hide(a::kTitlePicture669);
            // The weather object's own activation, when it has one.
            for (auto weather : With(Inst(kTitleWeather))) {
                if (Has(self, weather_Activate)) CallMethod(self[weather_Activate], 1);
            }
        } else {
            SetSprite(a::kTitlePicture665, hutShort ? a::kSpriteTitleHutShort : a::kSpriteTitleHutPaid);
            Hide(a::kTitlePicture669);
        }
    }

    bool SlotFullyCleared() {
        Val slot = global[g::saveFile];
        for (auto card : With(Obj(a::oFileSelect))) {
            if (IsTrue(self[fullClearFlag]) && Eq(self[file], slot)) return true;
        }
        return false;
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oCutscene_TitleParallax_Step_2, ParallaxEndStep);
KWL_EVENT_FRAME(kwl_Object_oCutscene_TitleParallax_Alarm_0, ParallaxDressing);
