// The script file script_draw, its button prompts: the look of each prompt
// slot worked out from the binding and the controller style, its press
// animation, its label queued to the text system, and the key cap or button
// with its symbol drawn.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr double kWhite = 16777215;
// The label colour of a pressed prompt during a rebind.
constexpr double kPressedColour = 12295806;
// Frames a new slot shows released before its press animation starts, and
// the length of each pressed or released phase after that.
constexpr int kFirstPhase = 12;
constexpr int kPhase = 48;

// The design shapes a label table's buttons take.
enum class Shape { StartSelect, Pad, Stick, Face, Shoulder };

// The controller label tables in the order they are matched, with their
// button's design shape.
struct LabelTable {
    const kwl::Global& table;
    Shape shape;
};
const LabelTable kLabels[] = {
    {g::controllerLabel_Start, Shape::StartSelect},     {g::controllerLabel_Select, Shape::StartSelect},
    {g::controllerLabel_DPadLeft, Shape::Pad},          {g::controllerLabel_DPadDown, Shape::Pad},
    {g::controllerLabel_DPadUp, Shape::Pad},            {g::controllerLabel_DPadRight, Shape::Pad},
    {g::controllerLabel_L3, Shape::Stick},              {g::controllerLabel_LStickLeft, Shape::Stick},
    {g::controllerLabel_LStickDown, Shape::Stick},      {g::controllerLabel_LStickUp, Shape::Stick},
    {g::controllerLabel_LStickRight, Shape::Stick},     {g::controllerLabel_FaceLeft, Shape::Face},
    {g::controllerLabel_FaceDown, Shape::Face},         {g::controllerLabel_FaceUp, Shape::Face},
    {g::controllerLabel_FaceRight, Shape::Face},        {g::controllerLabel_R3, Shape::Stick},
    {g::controllerLabel_RStickLeft, Shape::Stick},      {g::controllerLabel_RStickDown, Shape::Stick},
    {g::controllerLabel_RStickUp, Shape::Stick},        {g::controllerLabel_RStickRight, Shape::Stick},
    {g::controllerLabel_LBumper, Shape::Shoulder},      {g::controllerLabel_RBumper, Shape::Shoulder},
    {g::controllerLabel_LShoulder, Shape::Shoulder},    {g::controllerLabel_RShoulder, Shape::Shoulder},
};

}  // namespace

// A wide key cap's half extra width and its scale, from the label's length
// and the menu font's character width; the position moves by the alignment.
static void WideKeyCap(kwl::Frame& f, const kwl::In& slot, const kwl::In& align, Val& atX) {
    Val w = f.global[g::fontParameters][1][1];
    f.self[bKeyWidth][slot] = (f.self[bStringLength][slot] - 1) * w * 0.5 + 2;
    f.self[bKeyScale][slot] = (f.self[bStringLength][slot] + 1) * w / f.global[g::keyWidth] + 0.15;
    if (Eq(align, 0)) {
        atX += 2 * f.self[bKeyWidth][slot] - 2;
    } else if (Eq(align, 1)) {
        atX += f.self[bKeyWidth][slot];
    } else if (Eq(align, 2)) {
        atX += 1;
    }
}

// function store_Binding(x, y, slot, binding, frame, animate = 0, align = 1,
// event = event_number, textX = 0): the slot's look, press state and label,
// the label queued for the given draw event.
KWL_ROUTINE(kwl_Script_store_Binding, 9) {
    Val atX = arg(0);
    Val atY = arg(1);
    Val i = arg(2);
    Val binding = arg(3);
    Val frame = arg(4);
    Val animate = arg(5, 0);
    Val align = arg(6, 1);
    Val event = arg(7, self[event_number]);
    Val textX = arg(8, 0);
    Val text = Call(inputs_GetDescription, binding);
    if (Ge(i, self[bLength])) {
        self[yScale][i] = 0.1;
        self[buttonFrame][i] = 0;
        self[buttonFrameCountdown][i] = kFirstPhase;
        self[buttonFrameLast][i] = kFirstPhase;
        self[bLength] = Call(fn::array_length, self[buttonFrame]);
    }
    Val odd = Not(Call(isEven, frame)) ? 1 : 0;
    Val style = 1;
    if (Lt(global[g::option_Controls_ControllerFont], 0)) {
        style = 1;
    } else if (Eq(global[g::option_Controls_ControllerFont], 0)) {
        style = global[g::option_Controls_ControllerFontAuto];
    } else {
        style = global[g::option_Controls_ControllerFont];
    }
    bool rebinding = false;
    for (auto menu : With(kwl::Frame::AssetRef(REF_OBJECT, a::oMenu))) {
        if (Ne(self[rebind], -1)) rebinding = true;
    }
    Val design = Spr(a::kSpriteKeyCap);
    Val code = Call(fn::floor, binding);
    bool matched = false;
    for (const LabelTable& label : kLabels) {
        if (Ne(global[label.table][style][2], code)) continue;
        switch (label.shape) {
            case Shape::StartSelect:
                design = Spr(Eq(style, 2) ? a::kSpritePromptStartSelect : a::kSpritePromptRound);
                break;
            case Shape::Pad:
                design = Spr(rebinding ? a::kSpritePromptPadRebind : a::kSpritePromptPad);
                break;
            case Shape::Stick:
                design = Spr(rebinding ? a::kSpritePromptStickRebind : a::kSpritePromptStick);
                break;
            case Shape::Face:
                design = Spr(a::kSpritePromptRound);
                break;
            case Shape::Shoulder:
                design = Spr(a::kSpritePromptShoulder);
                break;
        }
        frame = global[label.table][style][1] + odd;
        text = global[label.table][style][0];
        matched = true;
        break;
    }
    if (!matched && Not(binding)) design = Spr(a::kSpriteButtonPrompt);
    if (IsTrue(Call(isFrac, Call(fn::frac, binding)))) frame += 2;
    self[bTextOffset_X][i] = 0;
    self[bTextOffset_Y][i] = 0;
    bool pressed;
    if (IsTrue(animate)) {
        if (Ne(self[buttonFrameCountdown][i], 0)) {
            if (Eq(self[buttonFrameCountdown][i], self[buttonFrameLast][i])) self[buttonFrameCountdown][i] -= 1;
        } else {
            self[buttonFrameCountdown][i] = kPhase;
            self[buttonFrame][i] += 1;
        }
        pressed = Not(Call(isEven, self[buttonFrame][i]));
        if (Gt(self[buttonFrame][i], 1)) self[buttonFrame][i] = 0;
        if (pressed) {
            frame += self[buttonFrame][i];
            self[bTextOffset_Y][i] = 2;
        }
    } else {
        pressed = Not(Call(isEven, frame));
    }
    self[bStartFrame][i] = frame;
    self[bColour][i] = kWhite;
    if (rebinding && pressed) {
        self[bColour][i] = kPressedColour;
        if (Not(animate)) self[bTextOffset_Y][i] = 2;
    }
    self[bKeyWidth][i] = 0;
    self[bKeyScale][i] = 1;
    self[bStringLength][i] = Call(fn::string_length, text);
    self[bSymbolFrame][i] = IsTrue(Call(fn::is_numeric, text)) ? text : Val(-1);
    if (Ge(self[bSymbolFrame][i], 0)) {
        text = " "_s;
        if (Eq(self[bColour][i], kPressedColour)) self[bSymbolFrame][i] += 1;
    } else if (Gt(self[bStringLength][i], 1) && Eq(design, Spr(a::kSpriteKeyCap))) {
        WideKeyCap(*this, i, align, atX);
        self[bTextOffset_X][i] -= 2;
    }
    Val textAlign = 2;
    if (!Eq(design, Spr(a::kSpriteKeyCap)) && !Eq(design, Spr(a::kSpritePromptRound))) {
        textAlign = 1;
        self[bTextOffset_X][i] -= 3;
    }
    Call(store_Text, atX + 4 + self[bTextOffset_X][i] + textX, atY + 1 + self[bTextOffset_Y][i], text, style,
         self[bColour][i], textAlign, undefined, undefined, undefined, undefined, event);
    self[bDesign][i] = design;
    self[bText][i] = text;
    self[buttonFrameLast][i] = self[buttonFrameCountdown][i];
}

// function draw_Binding(x, y, slot, binding = 0, frame, animate = 0, align =
// 1, event = event_number, xOffset = 0): the slot's prompt, while the caller
// wants that many slots drawn.
KWL_ROUTINE(kwl_Script_draw_Binding, 9) {
    Val atX = arg(0);
    Val atY = arg(1);
    Val slot = arg(2);
    Val frame = arg(4);
    Val animate = arg(5, 0);
    Val align = arg(6, 1);
    Val event = arg(7, self[event_number]);
    Val xOffset = arg(8, 0);
    if (Not(Lt(slot, self[bdLength]))) return;
    atX += xOffset;
    Call(draw_ButtonPrompt, atX, atY, slot, self[bDesign][slot], ""_s, animate, align, frame, event);
}

// function draw_ButtonPrompt(x, y, slot, sprite, text, animate, align = 1,
// frame = 0, event): the design sprite, stretched for a wide key cap, and a
// symbol label's symbol over it.
KWL_ROUTINE(kwl_Script_draw_ButtonPrompt, 9) {
    Val atX = arg(0);
    Val atY = arg(1);
    Val i = arg(2);
    Val sprite = arg(3);
    Val align = arg(6, 1);
    Val frame = arg(7, 0);
    if (Lt(self[bSymbolFrame][i], 0)) {
        if (Gt(self[bStringLength][i], 1) && Eq(sprite, Spr(a::kSpriteKeyCap))) WideKeyCap(*this, i, align, atX);
        Call(fn::draw_sprite_ext, sprite, frame, atX - self[bKeyWidth][i], atY, self[bKeyScale][i], 1, 0, kWhite, 1);
        return;
    }
    Call(fn::draw_sprite_ext, sprite, frame, atX - self[bKeyWidth][i], atY, self[bKeyScale][i], 1, 0, kWhite, 1);
    Call(fn::draw_sprite_ext, Spr(a::kSpritePromptSymbols), self[bSymbolFrame][i], atX + self[bTextOffset_X][i],
         atY + self[bTextOffset_Y][i], 1, 1, 0, kWhite, 1);
}
