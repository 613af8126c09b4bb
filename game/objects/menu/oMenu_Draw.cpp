// The menu's draw-GUI-end event, kwl_Object_oMenu_Draw_75: it paints what
// the end step laid out in the same frame, in GUI coordinates (320 by 180):
// the backdrop, the sprites of the visible rows (pointer, number buttons,
// one value sprite, arrows, description box, the capture panel and the
// binding glyphs of the rebinding pages), the scroll bar, and last the
// queued texts, so every text lies on top. While the menu closes only the
// fading backdrop and the texts are drawn.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/objects/menu/oMenu.h"

using game::assets::kSpriteMenuBackdrop;
using game::assets::kSpriteMenuButton;
using game::assets::kSpriteMenuCapturePanel;
using game::assets::kSpriteMenuCaptureTimeout;
using game::assets::kSpriteMenuDescription;
using game::assets::kSpriteMenuDevice;
using game::assets::kSpriteMenuPercent;
using game::assets::kSpriteMenuPlayerOrder;
using game::assets::kSpriteMenuPointer;
using game::assets::kSpriteMenuScreenSize;
using game::assets::kSpriteMenuScrollBar;
using game::assets::kSpriteMenuToggle;

namespace {

using kwl::Val;

// Menu types that draw their own pages.
constexpr int kJukebox = 3;
constexpr int kGallery = 4;
constexpr int kScoreboard = 5;
// The GUI's centre.
constexpr int kCentreX = 160;
constexpr int kCentreY = 90;
constexpr int kWhite = 0xFFFFFF;
// The scroll bar: its track black and 4 wide, its thumb 2 wide, 10 left of
// the labels.
constexpr int kTrackColour = 0x000000;
constexpr int kThumbColour = 0x613E36;
constexpr int kTrackWidth = 4;
constexpr int kThumbWidth = 2;
constexpr int kBarLeft = 10;
// The capture panel's timeout indicator, bottom right.
constexpr int kTimeoutX = 310;
constexpr int kTimeoutY = 170;
// The clear hint's glyph.
constexpr int kHintX = 308;
constexpr int kHintY = 168;
constexpr int kHintSlot = 99;
constexpr int kSecondColumnX = 50;

// The rebinding rows by label key and the binding array each edits.
struct BindingRow {
    int key;
    const kwl::Global* binding;
};
const BindingRow kBindingRows[] = {
    {155, &g::binding_Left},       {156, &g::binding_Right},      {153, &g::binding_Up},
    {154, &g::binding_Down},       {157, &g::binding_Jump},       {158, &g::binding_Attack},
    {159, &g::binding_TagTeam},    {160, &g::binding_Piggyback},  {161, &g::binding_Glide},
    {162, &g::binding_GroundPound}, {150, &g::binding_Pause},      {151, &g::binding_Confirm},
    {152, &g::binding_Cancel},     {148, &g::binding_Menu_Left},  {149, &g::binding_Menu_Right},
    {146, &g::binding_Menu_Up},    {147, &g::binding_Menu_Down},  {142, &g::binding_Restart},
    {143, &g::binding_Checkpoint}, {144, &g::binding_Heal},
};

struct MenuDraw : kwl::Frame {
    using kwl::Frame::Frame;

    bool TypeIs(int type) { return Eq(self[menuType], type); }
    // Entry i of a row drawing array, or -1.
    Val EntryOf(const kwl::Var& v, int i) {
        Val whole = self[v];
        if (Not(Call(fn::is_array, whole)) || i >= ToInt(Call(fn::array_length, whole))) return -1;
        return whole[i];
    }
    bool Set(const Val& entry) { return IsTrue(Call(fn::is_array, entry)); }

    void Run() {
        if (IsTrue(self[draw])) {
            if (TypeIs(kJukebox)) {
                MenuJukebox_Draw(*this);
            } else if (TypeIs(kScoreboard)) {
                MenuScoreboard_Draw(*this);
            } else if (TypeIs(kGallery)) {
                MenuFigures_Draw(*this);
            } else {
                Backdrop();
                if (Eq(self[menuDepth], self[menuDepth_Last])) Rows();
            }
            ScrollBar();
        } else {
            Backdrop();
        }
        Call(draw_TextSurface, undefined);
    }

    void Backdrop() {
        Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kSpriteMenuBackdrop), 0, kCentreX, kCentreY, 1, 1, 0, kWhite,
             self[screenFade]);
    }

    void Rows() {
        MenuStats_Draw(*this);
        const int shift = ToInt(self[optionShift]);
        const int visible = ToInt(self[visibleOptions]);
        const int last = ToInt(self[aLength]);
        for (int i = 0; i < last; ++i) {
            if (i < shift) continue;
            Row(i);
            if (i >= shift + visible) break;
        }
        if (Set(self[drawClear])) {
            Call(draw_Binding, kHintX, kHintY, kHintSlot, self[drawClear][2], self[bStartFrame][kHintSlot], 1, 2,
                 undefined, undefined);
        }
    }

    void Row(int i) {
        Val e = EntryOf(drawPointer, i);
        if (Set(e)) {
            Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kSpriteMenuPointer), self[pF], e[0], e[1], e[2], 1, 0, kWhite,
                 1);
        }
        for (const kwl::Var* v : {&drawButtonL, &drawButtonR}) {
            e = EntryOf(*v, i);
            if (Set(e)) Call(fn::draw_sprite, AssetRef(REF_SPRITE, kSpriteMenuButton), e[2], e[0], e[1]);
        }
        // One value sprite a row: the first kind set.
        const struct {
            const kwl::Var* v;
            int32_t sprite;
        } values[] = {{&drawToggle, kSpriteMenuToggle},
                      {&drawPercent, kSpriteMenuPercent},
                      {&drawScreenSize, kSpriteMenuScreenSize},
                      {&drawDevice, kSpriteMenuDevice},
                      {&drawPlayerOrder, kSpriteMenuPlayerOrder}};
        for (const auto& value : values) {
            e = EntryOf(*value.v, i);
            if (!Set(e)) continue;
            Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, value.sprite), e[2], e[0], e[1], e[3], e[4], 0, kWhite, 1);
            break;
        }
        for (const kwl::Var* v : {&drawControllerFontL, &drawControllerFontR}) {
            e = EntryOf(*v, i);
            if (Set(e)) {
                Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kSpriteMenuButton), e[2], e[0], e[1], 1, 1, 0,
                     self[drawColour], 1);
            }
        }
        Val box = self[drawDescription];
        if (Set(box)) Call(fn::draw_sprite, AssetRef(REF_SPRITE, kSpriteMenuDescription), 0, box[0], box[1]);
        Rebinding(i);
    }

    void Rebinding(int i) {
        if (Ne(self[drawInput], 0)) {
            Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kSpriteMenuCapturePanel), 0, kCentreX, kCentreY, 1, 1, 0,
                 kWhite, self[inputAlpha]);
            Call(fn::draw_sprite, AssetRef(REF_SPRITE, kSpriteMenuCaptureTimeout), self[drawInput_TimeoutFrame],
                 kTimeoutX, kTimeoutY);
        }
        if (IsTrue(self[rebindActive]) || Eq(self[rebind], -1)) return;
        Val e = EntryOf(drawBinding, i);
        if (!Set(e)) return;
        const kwl::Global* bindings = MenuBindingArray(e[2]);
        if (bindings == nullptr) return;
        Val binding = global[*bindings];
        const int k0 = ToInt(self[rebind]) * 2;
        const int a = i;
        const int b = i + ToInt(self[visibleOptions]) + ToInt(self[optionShift]) + 1;
        Call(draw_Binding, e[0], e[1], a, binding[k0], self[bStartFrame][a], undefined, undefined, undefined,
             undefined);
        Call(draw_Binding, e[0], e[1], b, binding[k0 + 1], self[bStartFrame][b], undefined, undefined, undefined,
             kSecondColumnX);
    }

    void ScrollBar() {
        if (Not(self[scrollbar]) || IsTrue(self[rebindActive])) return;
        Val x = self[xx] - kBarLeft;
        Val top = self[scrollBarOffsetY];
        Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kSpriteMenuScrollBar), 0, x, top, kTrackWidth,
             self[scrollBarMaxHeight], 0, kTrackColour, 1);
        Call(fn::draw_sprite_ext, AssetRef(REF_SPRITE, kSpriteMenuScrollBar), 0, x + 1, top + self[scrollBarProgress],
             kThumbWidth, self[scrollBarHeight], 0, kThumbColour, 1);
    }
};

}  // namespace

const kwl::Global* MenuBindingArray(const kwl::In& key) {
    if (!IsNumber(key)) return nullptr;
    for (const BindingRow& row : kBindingRows) {
        if (Eq(key, row.key)) return row.binding;
    }
    return nullptr;
}

KWL_EVENT_FRAME(kwl_Object_oMenu_Draw_75, MenuDraw);
