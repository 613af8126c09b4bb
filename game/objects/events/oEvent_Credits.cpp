// The end credits, oEvent_Credits: its creation builds the whole roll at
// once, a column of text boxes centred on the GUI that starts just below its
// bottom edge (21 sections of a gold heading over a block of names, then,
// after a large gap, a closing text between two pictures). Every step moves
// the column up half a pixel; either player fast-forwards by holding jump or
// confirm, or leaves by pressing pause or cancel. Once the closing text has
// risen to the middle of the screen the picture holds for 420 steps and the
// roll leaves through the menu's return to the title (or the overworld).
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

using game::assets::kCreditsPicture;      // shows the sprite set on it
using game::assets::kSpriteCreditsMoths;  // the closing pictures, frames 0 and 1
using game::assets::oGUI_BehindTransition;
using game::assets::oStage;
using game::assets::oTextBox;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Layout of the column.
constexpr double kColumnX = 158;
constexpr double kStartY = 195;  // also the line every entry must rise above to be drawn
constexpr double kHeadingLine = 14;
constexpr double kNameLine = 12;
constexpr double kSectionGap = 24;
constexpr double kListLine = 8;
constexpr double kClosingGap = 180;
constexpr double kPictureOffset = 25;
constexpr double kGuiPass = 64;
constexpr double kHeadingColour = 5752309;  // gold
constexpr double kClosingColour = 15789713;
constexpr double kHeadingFont = 3;
constexpr double kClosingFont = 2;
constexpr double kKeyClosing = 590;
// The scroll, per step, and the closing hold.
constexpr double kScroll = -0.5;
constexpr double kFastScroll = -10.5;
constexpr double kPinY = 90;
constexpr double kHoldSteps = 420;
constexpr double kHoldSkipTo = 390;
constexpr double kLeaveDelay = 60;
constexpr double kCloseDelay = 180;
// An entry goes once it is this far, plus its own height, above the top.
constexpr double kGoneAbove = -30;

// The credited names: the stand-in package's content. A section's block
// lists names by their number (from 1) among the name constants.
constexpr int kNameConstants = 45;
struct Section {
    int heading;    // translation key of the heading
    int first;      // the block's names: first, first + 1, ... (wrapping)
    int names;      // 0 for the section of name lists
    bool oneLine;   // the block's breaks stay at the text box's 1
};
constexpr Section kSections[] = {
    {570, 1, 1, true},  {576, 2, 2, false},  {578, 4, 1, false},  {591, 5, 2, false},  {587, 7, 1, false},
    {593, 8, 3, false}, {586, 11, 5, false}, {577, 16, 2, false}, {575, 18, 1, true},  {571, 19, 4, false},
    {572, 23, 3, false}, {573, 26, 4, false}, {574, 30, 4, false}, {585, 34, 7, false}, {592, 41, 2, false},
    {581, 43, 5, false}, {582, 3, 9, false}, {584, 12, 6, false}, {583, 20, 5, false}, {588, 0, 0, false},
    {589, 27, 7, false},
};
// The name lists: 24 of 49 names and a last one of 28.
constexpr int kLists = 25;
constexpr int kListNames = 49;
constexpr int kLastListNames = 28;

Val NameConstant(kwl::Frame& f, int n) {
    const int number = (n - 1) % kNameConstants + 1;
    return f.Call(fn::string, "CREDITED NAME {0}"_s, number);
}

Val NameList(kwl::Frame& f, int list) {
    const int count = list == kLists - 1 ? kLastListNames : kListNames;
    Val text = ""_s;
    for (int i = 0; i < count; ++i) {
        text = text + f.Call(fn::string, "SUPPORTER {0}"_s, list * kListNames + i + 1) + "\n"_s;
    }
    return text;
}

// The roll's creation, one entry after the other down the column.
struct CreditsCreate : kwl::Frame {
    Val runningY;
    void Run();
    Val TextBox();
    void Heading(int key);
    void NameBlock(const Section& section);
    void NameLists();
    void Closing();
};

Val CreditsCreate::TextBox() {
    return Call(fn::instance_create_layer, kColumnX, runningY, "Objects_Front"_s, Obj(oTextBox));
}

void CreditsCreate::Heading(int key) {
    Val box = TextBox();
    for (auto each : With(box)) {
        self[text] = Call(translate, key, undefined, " || "_s);
        self[draw] = 0;
        self[font] = Call(font_Set, kHeadingFont, 1);
        self[colour] = kHeadingColour;
        self[event] = kGuiPass;
        self[distance] = self[breaks] * kHeadingLine;
    }
    runningY += Of(box)[breaks] * kHeadingLine;
}

void CreditsCreate::NameBlock(const Section& section) {
    Val names = NameConstant(*this, section.first);
    for (int i = 1; i < section.names; ++i) names = names + "\n"_s + NameConstant(*this, section.first + i);
    Val box = TextBox();
    for (auto each : With(box)) {
        self[text] = names;
        if (!section.oneLine) self[breaks] = Call(fn::string_count, "\n"_s, self[text]);
        self[draw] = 0;
        self[event] = kGuiPass;
        self[distance] = self[breaks] * kHeadingLine;
    }
    runningY += Of(box)[breaks] * kNameLine;
}

void CreditsCreate::NameLists() {
    for (int list = 0; list < kLists; ++list) {
        Val names = NameList(*this, list);
        Val box = TextBox();
        for (auto each : With(box)) {
            self[text] = names;
            self[breaks] = Call(fn::string_count, "\n"_s, self[text]);
            self[draw] = 0;
            self[event] = kGuiPass;
            self[distance] = self[breaks] * kHeadingLine;
        }
        runningY += Of(box)[breaks] * kListLine;
    }
    runningY += kSectionGap;
}

void CreditsCreate::Closing() {
    Val pictures = Obj(kCreditsPicture);
    for (int side = 0; side < 2; ++side) {
        Val picture = Call(fn::instance_create_layer, kColumnX, runningY, "Objects_Front"_s, pictures);
        for (auto each : With(picture)) {
            self[sprite_index] = AssetRef(REF_SPRITE, kSpriteCreditsMoths);
            self[image_index] = side;
            if (side == 1) self[image_xscale] = -1;
            self[x] = self[x] + (side == 0 ? -kPictureOffset : kPictureOffset);
            self[distance] = kHeadingLine;
        }
        self[farewell][side] = picture;
    }
    Val box = TextBox();
    Val y0 = runningY;
    for (auto each : With(box)) {
        self[text] = Call(translate, kKeyClosing, undefined, " || "_s);
        self[draw] = 0;
        self[font] = Call(font_Set, kClosingFont, undefined);
        self[colour] = kClosingColour;
        self[event] = kGuiPass;
        self[distance] = self[breaks] * kHeadingLine;
        self[y] = y0;
    }
    self[farewell][2] = box;
}

void CreditsCreate::Run() {
    EventInherited();
    self[bottom] = kStartY;
    self[cancelled] = 0;
    self[finishUp] = 0;
    self[farewell] = Call(fn::array_create, 3, -4);
    self[alarm][0] = 30;
    runningY = kStartY;
    for (const Section& section : kSections) {
        Heading(section.heading);
        if (section.names == 0) {
            NameLists();
            continue;
        }
        NameBlock(section);
        runningY += kSectionGap;
    }
    // The closing group follows the last block after a large gap in place of
    // the plain one.
    runningY += kClosingGap;
    Closing();
}

// Moves every entry of one object by speed, drawing it once it is above the
// roll's bottom and removing it once it is well above the top. The column
// reaches thousands of pixels below the room, where the stage manager's pass
// puts the entries out of play; a with over them would skip those, and the
// roll would stall with its closing text never risen. So the entries are
// brought back into play before they move.
void Rise(kwl::Frame& f, int32_t object, const Val& speed) {
    f.Call(fn::instance_activate_object, Obj(object));
    for (auto each : f.With(Obj(object))) {
        f.self[y] += speed;
        if (Lt(f.self[y], kGoneAbove - f.self[distance])) {
            f.Call(fn::instance_destroy);
        } else if (Lt(f.self[y], f.other[bottom])) {
            f.self[draw] = 1;
        }
    }
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oEvent_Credits_Create_0, CreditsCreate);

KWL_EVENT(kwl_Object_oEvent_Credits_Alarm_0) {
    Call(fn::draw_set_valign, 0);
    for (auto manager : With(Obj(oStage))) self[depth] += 100;
}

KWL_EVENT(kwl_Object_oEvent_Credits_Step_0) {
    if (IsTrue(global[g::room_JustStarted])) return;
    for (auto hud : With(Obj(oGUI_BehindTransition))) self[cinematicShift] = 9999;
    Val action = Call(cutscene_HoldToSkip, undefined, Not(self[cancelled]));
    if (IsTrue(self[cancelled])) action = 0;
    if (Eq(action, 2)) {
        self[cancelled] = 1;
        Call(menu_ReturnToTitle, kLeaveDelay);
    }
    Val speed = Eq(action, 1) ? kFastScroll : kScroll;
    if (Ne(self[finishUp], 0)) {
        if (Eq(self[finishUp], kHoldSteps)) {
            self[finishUp] = kHoldSteps + 1;
            self[cancelled] = 1;
            Call(menu_ReturnToTitle, kCloseDelay - 120 * Sign(action));
        } else if (Lt(self[finishUp], kHoldSteps)) {
            self[finishUp] += 1;
            if (Ne(action, 0) && Lt(self[finishUp], kHoldSkipTo)) self[finishUp] = kHoldSkipTo;
        }
        return;
    }
    Rise(*this, oTextBox, speed);
    Rise(*this, kCreditsPicture, speed);
    Val closing = self[farewell][2];
    if (!IsTrue(Call(fn::instance_exists, closing)) || Ge(Of(closing)[y], kPinY)) return;
    Of(closing)[y] = kPinY;
    self[finishUp] = 1;
    for (int side = 0; side < 2; ++side) {
        Val picture = self[farewell][side];
        if (IsTrue(Call(fn::instance_exists, picture))) Of(picture)[y] = kPinY;
    }
}
