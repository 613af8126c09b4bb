// The binding glyphs of the text system, in their least form: a slot of the
// caller's glyph cache holds the input's text, its start frame and its
// colour; the label is queued as a text and the glyph drawn as the plain
// button-prompt sprite. The key-cap widths, the controller fonts' designs
// and the press animation come with the button prompts.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSpriteButtonPrompt;
using game::assets::oMenu;

namespace {
// A dimmed glyph on the rebinding pages, and one at rest.
constexpr int kDimmed = 0xBB9E7E;
constexpr int kWhite = 0xFFFFFF;
// The label's place on its glyph, and how far a dimmed label sinks.
constexpr int kLabelX = 4;
constexpr int kLabelY = 1;
constexpr int kDimmedDrop = 2;
// A stick's positive direction shows the design two frames further on.
constexpr int kFractionFrames = 2;
}  // namespace

// function store_Binding(x, y, slot, code, frame, animate = 0, align = 1,
// event = event_number, textX = 0): the slot's text, start frame and colour,
// and its label queued for the event.
KWL_ROUTINE(kwl_Script_store_Binding, 9) {
    Val slot = arg(2);
    Val code = arg(3);
    Val frame = arg(4, 0);
    Val animate = arg(5, 0);
    Val event = arg(7, self[event_number]);
    Val textX = arg(8, 0);
    while (Ge(slot, self[bLength])) {
        Val b = self[bLength];
        self[bDesign][b] = AssetRef(REF_SPRITE, kSpriteButtonPrompt);
        self[bText][b] = ""_s;
        self[bColour][b] = kWhite;
        self[bStartFrame][b] = 0;
        self[buttonFrame][b] = 0;
        self[bLength] += 1;
    }
    if (Ne(Call(fn::frac, code), 0)) frame += kFractionFrames;
    self[bStartFrame][slot] = frame;
    self[bText][slot] = Call(inputs_GetDescription, code);
    bool rebinding = false;
    for (auto menu : With(AssetRef(REF_OBJECT, oMenu))) rebinding = rebinding || Ne(self[rebind], -1);
    Val parity = IsTrue(animate) ? Val(self[buttonFrame][slot]) : frame;
    bool dimmed = rebinding && Eq(Call(fn::floor, parity) % 2, 1);
    self[bColour][slot] = dimmed ? kDimmed : kWhite;
    Val y = arg(1) + kLabelY;
    if (dimmed && Not(animate)) y += kDimmedDrop;
    Call(store_Text, arg(0) + kLabelX + textX, y, self[bText][slot], Call(font_Set, 2, undefined), self[bColour][slot],
         0, undefined, undefined, undefined, undefined, event);
}

// function draw_Binding(x, y, slot, code, frame, animate = 0, align = 1,
// event = event_number, textX = 0): the slot's glyph, for slots below
// bdLength.
KWL_ROUTINE(kwl_Script_draw_Binding, 9) {
    Val slot = arg(2);
    if (!Lt(slot, self[bdLength]) || !Lt(slot, self[bLength])) return;
    Call(fn::draw_sprite, self[bDesign][slot], arg(4, 0), arg(0) + arg(8, 0), arg(1));
}
