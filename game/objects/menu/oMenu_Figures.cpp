// The display of the menu's action figures gallery: a tiled background that
// scrolls and fades in, banners and a coin counter that slide in, the 8 x 8
// grid of figure icons (tinted by view and ownership, locked figures
// marked) with its selector, and an information panel with the figure's
// name, status and price, the figure in its box with a front that slides
// open once it is unboxed, extra sprite layers around the figure, the pose
// bar, the zoom slider and the step-through bar. The end step animates and
// lays out every position into coordShift and queues the texts; the
// draw-GUI-end event draws the sprites from those values.
#include "game/objects/menu/oMenu.h"

#include "game/assets/Assets.h"

using game::assets::kSpriteGalleryBack;
using game::assets::kSpriteGalleryBoxBack;
using game::assets::kSpriteGalleryBoxFront;
using game::assets::kSpriteGalleryBoxFrontEdge;
using game::assets::kSpriteGalleryBoxFrontShine;
using game::assets::kSpriteGalleryBoxInside;
using game::assets::kSpriteGalleryBoxLabel;
using game::assets::kSpriteGalleryBoxStand;
using game::assets::kSpriteGalleryCell;
using game::assets::kSpriteGalleryEmpty;
using game::assets::kSpriteGalleryGridBorder;
using game::assets::kSpriteGalleryGridFrame;
using game::assets::kSpriteGalleryGridShade;
using game::assets::kSpriteGalleryPanel;
using game::assets::kSpriteGalleryPanelBorder;
using game::assets::kSpriteGalleryPoseIcon;
using game::assets::kSpriteGalleryPoseSelector;
using game::assets::kSpriteGalleryStepBar;
using game::assets::kSpriteGalleryStepIcon;
using game::assets::kSpriteGalleryStepKnob;
using game::assets::kSpriteGalleryStepKnobActive;
using game::assets::kSpriteGalleryZoomKnob;
using game::assets::kSpriteGalleryZoomTop;
using game::assets::kSpriteGalleryZoomTrack;
using game::assets::kSpriteMenuBackdrop;
using game::assets::kSpriteMenuDescription;
using game::assets::kSpriteMenuSelector;
using game::assets::kSpriteStarCoin;

namespace {

using kwl::Val;

// Wraps an asset index as a sprite reference. Sprites are stored and compared in this form, so a
// stored sprite is tested against Spr(index) and not against the bare index.
Val Spr(int index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// Frames per step of the background and the coin icon: FPS[15].
constexpr int kAnimFps = 15;
constexpr double kBackAlpha = 0.5;
constexpr double kBackAlphaStep = 0.05;
constexpr double kScroll = 0.5;
// The slides: the grid and panel start 200 pixels out, the banners 50.
constexpr int kSlideX = 200;
constexpr int kSlideY = 50;
constexpr int kSlideInStep = 15;
constexpr int kSlideOutStep = 10;
// The banner slide has no clamp, so kSlideY must stay a multiple of this step: 50 / 5 lands on
// exactly 0 after ten steps, while a remainder would leave the banners swinging around 0.
constexpr int kSlideYStep = 5;
constexpr double kSquishXStep = 0.1;
constexpr double kSquishYStep = 0.05;
constexpr double kJiggleDecay = 0.5;
// The box front slides 8 pixels a step up to fully open.
constexpr int kBoxFrontStep = 8;
// 360 / 8 makes 45 steps from closed to open. The name text treats 0 and anything at or below this
// value as a front at rest.
constexpr int kBoxOpen = -360;
// Box heights by depth.
constexpr int kBoxHeightShop = 22;
constexpr int kBoxHeightCollection = 16;
constexpr int kBoxHeightPrompt = 8;
// Texts and colours.
constexpr int kGuiEndEvent = 75;
constexpr int kWhite = 0xFFFFFF;
constexpr int kHighlight = 0x57C5F5;
// GameMaker colours are ordered blue, green, red, so 0x3CA7F0 is red F0, green A7, blue 3C.
// Written as an RGB value it would come out blue.
constexpr int kOrange = 0x3CA7F0;
constexpr int kDark = 0x180A0F;
constexpr int kGrey = 0xBB9E7E;
constexpr int kRedGrey = 0x8A8AE7;
// Translation keys: the page menu's items, the status lines, the re-box
// note, the confirm prompt, the unbox prompt, the name of a figure not
// owned.
constexpr int kShopItem = 270;
constexpr int kCollectionItem = 273;
constexpr int kStatusBuyable = 271;
constexpr int kStatusOwned = 272;
constexpr int kReboxNote = 275;
constexpr int kConfirmPrompt = 151;
constexpr int kUnboxPrompt = 274;
constexpr int kNotOwnedName = 280;
// Depths of the page.
constexpr int kShop = 1;
constexpr int kBuy = 2;
// The code tests depths as ranges, so their order matters: 1 to 4 is the shop, 5 to 9 the
// collection, and 0 the page menu in front of both. A new depth has to fall inside the range whose
// display it shares.
constexpr int kShopEnd = 4;
constexpr int kCollection = 5;
constexpr int kUnboxPromptDepth = 6;
constexpr int kUnboxConfirm = 7;
constexpr int kPoses = 8;
constexpr int kStepThrough = 9;
// The screen's centre and the banners' frame.
constexpr int kCentreX = 160;
constexpr int kCentreY = 90;
constexpr int kGuiBottom = 180;
constexpr int kBannerFrame = 2;

// State 0 is a figure not owned and 1 an owned one. Above 1 the figure still shows in the
// collection, but the shop offers it again at double price with the re-box note.
Val State(kwl::Frame& f, const Val& figure) { return f.global[g::array_ActionFigures][figure]; }
// Blends the colour toward the highlight by text_FadeIn minus text_PulseValue: a difference of 0
// gives the plain colour and 1 the full highlight, so text pulses as those two values change.
Val Pulsing(kwl::Frame& f, int colour) {
    return f.Call(fn::merge_colour, colour, kHighlight, f.self[text_FadeIn] - f.self[text_PulseValue]);
}
// Tags the text with the draw-GUI-end event, the one that draws the sprites. Callers pass align 1
// for text set on a centre x and 0 for text that starts at x.
void Queue(kwl::Frame& f, const Val& x, const Val& y, const Val& text, int font, const Val& colour, int align) {
    f.Call(store_Text, x, y, text, f.Call(font_Set, font, undefined), colour, align, undefined, undefined, undefined,
           undefined, kGuiEndEvent);
}
void QueueScaled(kwl::Frame& f, const Val& x, const Val& y, const Val& text, int font, const Val& colour,
                 const Val& sx, const Val& sy) {
    f.Call(store_Text, x, y, text, f.Call(font_Set, font, undefined), colour, 0, undefined, 2, sx, sy, kGuiEndEvent);
}
// Reads one value of the layout table shared with the draw event. Group 0 holds the coin position
// and the two panel flags, 1 the grid cells, 2 the grid, panel, figure and step bar, and 3 the
// zoom slider and pose icons. Slot 2,4 is the figure: x, y, sprite, frame, frame limit, speed and
// progress.
Val Pt(kwl::Frame& f, int a, int b, int c) { return f.self[coordShift][a][b][c]; }
// Writes just x and y. Values kept further along in the same slot, such as a cell's tint or the
// figure's sprite and frame, survive the move.
void SetPt(kwl::Frame& f, int a, int b, const Val& x, const Val& y) {
    f.self[coordShift][a][b][0] = x;
    f.self[coordShift][a][b][1] = y;
}

}  // namespace

// Puts the page in its hidden state: background transparent, grid, panel and banners pushed out by
// their slide distances. Sprite sizes are measured once here, and the layout works from the stored
// results.
void MenuFigures_Create(kwl::Frame& f) {
    auto& self = f.self;
    self[actionfiguresBGSprite] = Spr(kSpriteGalleryBack);
    self[actionfiguresBGFrame] = 0;
    self[actionfiguresBGFrames] = f.Call(fn::sprite_get_number, self[actionfiguresBGSprite]);
    self[actionfiguresBGFramerate] = f.global[g::FPS][kAnimFps];
    self[actionfiguresBGX] = 0;
    self[actionfiguresBGY] = 0;
    // The scroll wraps at one tile's width and height. Since the background is drawn tiled, a jump
    // of exactly one tile can't be seen.
    self[actionfiguresBGXDistance] = f.Call(fn::sprite_get_width, self[actionfiguresBGSprite]);
    self[actionfiguresBGYDistance] = f.Call(fn::sprite_get_height, self[actionfiguresBGSprite]);
    self[actionfiguresBGAlpha] = 0;
    self[actionfiguresBGAlphaTarget] = kBackAlpha;
    self[actionfiguresCoinFrame] = 0;
    self[actionfiguresCoinFrames] = f.Call(fn::sprite_get_number, Spr(kSpriteStarCoin));
    self[actionfiguresCoinFramerate] = f.global[g::FPS][kAnimFps];
    self[actionfiguresOffsetX] = kSlideX;
    self[actionfiguresOffsetY] = kSlideY;
    self[actionfiguresBoxOffsetY] = 0;
    Val panel = Spr(kSpriteGalleryPanelBorder);
    self[actionfiguresZoomOffsetY] = f.Call(fn::sprite_get_height, panel) * 0.5 - 19;
    // Half the panel's width: added to the panel's left edge, it gives the centre line on which
    // the figure and its box stand.
    self[actionfiguresPoseWidth] = f.Call(fn::sprite_get_width, panel) * 0.5;
    self[actionfiguresPoseHeight] = f.Call(fn::sprite_get_height, panel) * 0.667 + 20;
    self[actionfiguresPoseIconWidth] = f.Call(fn::sprite_get_width, Spr(kSpriteGalleryPoseIcon)) - 3;
    // With the 3 taken off above, icons end up spaced one pixel wider than their sprite: a 16
    // pixel icon gives a spacing of 17.
    self[actionfiguresPoseIconWidth] += 4;
    self[actionfiguresActionsOffsetX] = 0;
    self[actionfiguresStepThroughBarWidth] = f.Call(fn::sprite_get_width, Spr(kSpriteGalleryStepBar)) * 0.5;
    // Both lists become arrays when the layout fills them, which has to happen before the draw
    // event walks them.
    self[actionfiguresCharacterLayers] = -1;
    self[actionfiguresCharacterRearLayers] = -1;
}

// Advances the page's timers and offsets by one step and places nothing itself. The layout turns
// the resulting offsets into positions, so it should run after this in the same step.
void MenuFigures_Animate(kwl::Frame& f) {
    auto& self = f.self;
    // Kept as a number because the price is multiplied by 1 plus this value: a price of 100 stays
    // 100 at state 0 and becomes 200 at state 2.
    self[actionfiguresRebox] = Gt(State(f, self[actionfiguresValue]), 1) ? 1 : 0;
    self[actionfiguresBGFrame] += self[actionfiguresBGFramerate];
    if (Ge(self[actionfiguresBGFrame], self[actionfiguresBGFrames])) self[actionfiguresBGFrame] = 0;
    self[actionfiguresCoinFrame] += self[actionfiguresCoinFramerate];
    if (Ge(self[actionfiguresCoinFrame], self[actionfiguresCoinFrames])) self[actionfiguresCoinFrame] = 0;
    self[actionfiguresBGX] -= kScroll;
    self[actionfiguresBGY] += kScroll;
    if (Lt(self[actionfiguresBGAlpha], self[actionfiguresBGAlphaTarget])) self[actionfiguresBGAlpha] += kBackAlphaStep;
    MenuPage_Decay(f, actionfiguresJiggleX, kJiggleDecay);
    MenuPage_Decay(f, actionfiguresJiggleY, kJiggleDecay);
    MenuPage_Decay(f, actionfigures_UnboxJiggleX, 1);
    MenuPage_Decay(f, actionfigures_UnboxJiggleY, 1);
    Val front = self[actionfigures_UnboxOffsetY];
    // The pose depths start the opening, and once the front has left 0 it keeps moving even if the
    // player steps back to a lower depth. It stops at -360, and nothing in this function closes it
    // again.
    if ((Ge(self[menuDepth], kPoses) || Ne(front, 0)) && Gt(front, kBoxOpen)) {
        self[actionfigures_UnboxOffsetY] -= kBoxFrontStep;
    }
    // While the countdown runs, the coin counter's squash and both slides hold still. The
    // background, the jiggles and the box front carry on.
    if (IsTrue(self[actionfiguresCountdown])) {
        self[actionfiguresCountdown] -= 1;
    } else {
        if (Lt(self[actionfiguresSquishX], 1)) self[actionfiguresSquishX] += kSquishXStep;
        if (Gt(self[actionfiguresSquishY], 1)) self[actionfiguresSquishY] -= kSquishYStep;
        // Catches the last step of the shrink when it undershoots: 1.02 would drop to 0.97 and is
        // put back to 1.
        if (Lt(self[actionfiguresSquishY], 1)) self[actionfiguresSquishY] = 1;
        if (Gt(self[menuDepth], 0)) {
            self[actionfiguresOffsetX] -= Sign(self[actionfiguresOffsetX]) * kSlideInStep;
            // From 200 the slide reaches 5 after 13 steps and would then go to -10. Without the
            // clamp the sign would flip and the offset would swing between 5 and -10, and the
            // selector, which waits for exactly 0, would not appear.
            if (Lt(self[actionfiguresOffsetX], 0)) self[actionfiguresOffsetX] = 0;
        } else if (Lt(self[actionfiguresOffsetX], kSlideX)) {
            // Back at the page menu, the grid and panel leave again, more slowly than they came:
            // 20 steps from 0 to 200.
            self[actionfiguresOffsetX] += kSlideOutStep;
        }
        // There is no depth test here: the banners slide in once and stay while the player moves
        // between the menu and the views. At 0 the sign is 0 and the offset rests.
        self[actionfiguresOffsetY] -= Sign(self[actionfiguresOffsetY]) * kSlideYStep;
    }
    MenuPage_Wrap(f, actionfiguresBGX, actionfiguresBGXDistance);
    MenuPage_Wrap(f, actionfiguresBGY, actionfiguresBGYDistance);
}

namespace {

}  // namespace

// Declared ahead because Layout calls it before the pose table it reads is defined. It must stay
// outside the unnamed namespace, as its definition is; a declaration inside would name a different
// function.
void MenuFigures_Layers(kwl::Frame& f);

namespace {

// Working values for one layout pass. It holds references to the frame and its scope, so it must
// not outlive the call that creates it. Whatever the draw event needs is written to coordShift or
// to the menu's own fields.
struct Layout {
    kwl::Frame& f;
    const kwl::Scope& self;
    // Filled in as Run proceeds and read by the later steps: v is the selected figure, w a
    // character's width in font 2, jx and jy the panel's softened jiggle, px and py the panel's
    // corner, fx and fy the figure's anchor.
    Val v, state, rowH, w, jx, jy, px, py, fx, fy, status, statusWidth;
    bool shopInfo = false, collectionInfo = false;

    // The order matters. Panel reads the cell frame that Grid stored, Shown needs the flag and
    // Offsets the anchor from Panel, and Layers needs both the sprite chosen by Shown and the
    // position worked out by Offsets.
    void Run() {
        v = self[actionfiguresValue];
        state = State(f, v);
        rowH = self[rH];
        // One width is used for every character, so text widths below are the string length times
        // w. Anything placed after a text relies on font 2 having evenly spaced characters.
        w = f.global[g::fontParameters][f.Call(font_Set, 2, undefined)][1];
        Counter();
        Grid();
        Panel();
        Shown();
        Offsets();
        Layers();
        Texts();
        Bars();
    }

    Val Depth() { return self[menuDepth]; }
    // Both ends are included.
    bool DepthIn(int lo, int hi) { return Ge(Depth(), lo) && Le(Depth(), hi); }

    void Counter() {
        // The counter and both page items hang from this point, so one offset moves them together:
        // y starts at 6.5 - 50 = -43.5, above the screen, and settles at 6.5.
        SetPt(f, 0, 0, 7, 6.5 - self[actionfiguresOffsetY]);
        Val x = Pt(f, 0, 0, 0);
        Val y = Pt(f, 0, 0, 1);
        QueueScaled(f, x + 9, y + 2.5, f.Call(fn::floor, f.global[g::coins]), 1, kWhite, self[actionfiguresSquishX],
                    self[actionfiguresSquishY]);
        // At depth 0 the selected value picks a page item, 0 for the shop and 1 for the
        // collection. Deeper in, the same field picks a figure, so without the depth test figures
        // 0 and 1 would make the items jiggle.
        bool s0 = Eq(Depth(), 0) && Eq(v, 0);
        bool s1 = Eq(Depth(), 0) && Eq(v, 1);
        Val c0, c1;
        if (DepthIn(kShop, kShopEnd)) {
            c0 = Pulsing(f, kOrange);
            c1 = kDark;
        } else if (Ge(Depth(), kCollection)) {
            c0 = kDark;
            c1 = Pulsing(f, kOrange);
        } else {
            c0 = s0 ? Pulsing(f, kWhite) : Val(kGrey);
            c1 = s1 ? Pulsing(f, kWhite) : Val(kGrey);
        }
        QueueScaled(f, x + 9 + self[actionfiguresJiggleX] * (s0 ? 1 : 0), y + 4 + rowH,
                    f.Call(translate, kShopItem, undefined), 2, c0, 1, 1);
        QueueScaled(f, x + 9 + self[actionfiguresJiggleX] * (s1 ? 1 : 0), y + 2 + 2 * rowH,
                    f.Call(translate, kCollectionItem, undefined), 2, c1, 1, 1);
    }

    void Grid() {
        const int count = ToInt(self[actionfiguresMax]);
        for (int i = 0; i < count; ++i) {
            bool selected = Eq(v, i);
            // A figure with no sprite gets the icon frame just past the last figure: with 64
            // figures, frames 0 to 63 are icons and 64 marks a locked one. Panel later recognises
            // a locked figure by this same frame number.
            self[coordShift][1][i][3] = Le(self[actionfiguresInfo][i][3], -1) ? Val(self[actionfiguresMax]) : Val(i);
            // The slide offset is subtracted here and added for the panel, so the grid enters from
            // the left while the panel enters from the right.
            self[coordShift][1][i][0] = self[actionfigures_SpacingArray][i][0] - self[actionfiguresOffsetX] +
                                        self[actionfiguresJiggleX] * (selected ? 1 : 0);
            self[coordShift][1][i][1] =
                self[actionfigures_SpacingArray][i][1] + self[actionfiguresJiggleY] * (selected ? 1 : 0);
            // The tint table is indexed first by the current view and then by the figure's state,
            // so one figure can look different in the shop and in the collection.
            self[coordShift][1][i][2] = self[actionfiguresBuyTint][self[actionfiguresBuy]][State(f, i)];
        }
        SetPt(f, 2, 1, self[actionfigures_StartX] - self[actionfiguresOffsetX] - 1, self[actionfigures_StartY] - 1);
        Val off = self[actionfiguresOffsetX];
        // The selector shows just when the slide rests at one of its ends and the player is
        // choosing a figure. Deeper depths, such as the purchase prompt or the poses, hide it.
        self[drawSelection] = ((Eq(off, 0) || Eq(off, kSlideX)) && (Eq(Depth(), kShop) || Eq(Depth(), kCollection)));
        // Repeats the selected cell's position with its jiggle, so the selector shakes along with
        // the icon, one pixel up and left of it.
        SetPt(f, 2, 0, self[actionfigures_SpacingArray][v][0] - off + self[actionfiguresJiggleX] - 1,
              self[actionfigures_SpacingArray][v][1] + self[actionfiguresJiggleY] - 1);
    }

    void Panel() {
        // The panel follows the selection's shake at a quarter of its strength.
        jx = self[actionfiguresJiggleX] * 0.25;
        jy = self[actionfiguresJiggleY] * 0.25;
        SetPt(f, 2, 2, self[actionfigures_StartX] + 123 + self[actionfiguresOffsetX] + jx,
              self[actionfigures_StartY] - 31 + jy);
        px = Pt(f, 2, 2, 0);
        py = Pt(f, 2, 2, 1);
        status = f.Call(translate, Eq(state, 1) ? kStatusOwned : kStatusBuyable, undefined);
        statusWidth = f.Call(fn::string_length, status) * w;
        // The coin icon sits one character after the status text: a status of 5 characters at 6
        // pixels each puts it at px + 36. The price text follows at px + 16 plus the status width.
        SetPt(f, 2, 3, px + statusWidth + w, py + 5.5 + rowH);
        SetPt(f, 2, 4, px + self[actionfiguresPoseWidth], py + self[actionfiguresPoseHeight] - 4);
        fx = Pt(f, 2, 4, 0);
        fy = Pt(f, 2, 4, 1);
        // Needs a selected value within the grid, since it reads the slot that Grid filled for
        // that figure.
        bool hidden = Eq(Pt(f, 1, ToInt(v), 3), self[actionfiguresMax]);
        shopInfo = DepthIn(kShop, kShopEnd) && !hidden;
        collectionInfo = DepthIn(kCollection, kStepThrough) && !hidden;
        // The flags go into the table because this object is gone by the time the draw event has
        // to decide on the coin icon and the pose controls.
        self[coordShift][0][1][0] = shopInfo ? 1 : 0;
        self[coordShift][0][1][1] = collectionInfo ? 1 : 0;
    }

    void Shown() {
        Val s = self[actionfiguresInfo][v][3];
        Val empty = Spr(kSpriteGalleryEmpty);
        if (Eq(s, -1)) {
            self[coordShift][2][4][2] = empty;
        } else if (collectionInfo) {
            // From the pose depths on, the sprite is left as it is, so a chosen pose isn't
            // overwritten by the standing figure on the next step.
            if (Lt(Depth(), kPoses)) self[coordShift][2][4][2] = Ne(state, 0) ? s : empty;
        } else {
            // In the shop an owned figure leaves the panel empty, while one not yet owned or
            // offered for re-boxing is on display.
            self[coordShift][2][4][2] = Eq(state, 1) ? empty : s;
        }
    }

    void Offsets() {
        // The target stays 0 from the pose depths on, which lifts the box to its highest place.
        int target = 0;
        if (Le(Depth(), kShopEnd)) {
            target = kBoxHeightShop;
        } else if (Eq(Depth(), kCollection)) {
            target = kBoxHeightCollection;
        } else if (Le(Depth(), kUnboxConfirm)) {
            target = kBoxHeightPrompt;
        }
        // Moves two pixels a step and rests when the sign is 0, so the target heights must be
        // even: 22 to 16 takes three steps, but an odd target would be passed back and forth.
        self[actionfiguresBoxOffsetY] += 2 * Sign(target - self[actionfiguresBoxOffsetY]);
        Val r = self[actionfiguresInfo][v];
        Val sx = self[actionfiguresCharacterScaleX];
        Val sy = self[actionfiguresCharacterScaleY];
        self[drawOffset_X] = fx + self[actionfigures_UnboxJiggleX] + jx;
        self[drawOffset_Y] = fy - 14.5 + self[actionfiguresBoxOffsetY] + self[actionfigures_UnboxJiggleY] + jy;
        // The per-figure shift is multiplied by the zoom so the figure keeps its place as it
        // grows. The unbox jiggle is applied with its axes swapped, so the figure moves
        // differently from the box around it.
        self[drawOffset_X2] = fx + r[6] * sx + self[actionfigures_UnboxJiggleY] + jx;
        self[drawOffset_Y2] = fy + r[7] * sy - 13.5 + self[actionfiguresBoxOffsetY] - self[actionfiguresStand] * sy +
                              self[actionfigures_UnboxJiggleX] + jy;
        // The front shares the box's position plus its own opening offset: at 0 it covers the box,
        // and at -360 it has gone up by 360 pixels.
        self[drawOffset_Y3] = self[drawOffset_Y] + self[actionfigures_UnboxOffsetY] + jy;
    }

    void Layers() {
        for (const kwl::Var* layers : {&actionfiguresCharacterLayers, &actionfiguresCharacterRearLayers}) {
            // Drops last step's list before entry 0 is written anew. Otherwise a pose with three
            // layers would leave its extra ones behind when a pose with fewer is shown.
            self[*layers] = -1;
            self[*layers][0][0] = self[drawOffset_X2];
            self[*layers][0][1] = self[drawOffset_Y2];
            // Entry 0 starts as the empty sprite at the figure's position. A pose without extra
            // layers keeps it, and a pose with layers shifts it from there.
            self[*layers][0][2] = Spr(kSpriteGalleryEmpty);
        }
        MenuFigures_Layers(f);
    }

    void Texts() {
        Val name = self[actionfiguresInfo][v][2];
        Val price = self[actionfiguresInfo][v][0] * (1 + self[actionfiguresRebox]);
        Val line = py + 10 + rowH - 2;
        if (shopInfo) {
            Val shown = IsTrue(self[actionfiguresRebox])
                            ? f.Call(fn::string, "{0} ({1})"_s, name, f.Call(translate, kReboxNote, undefined))
                            : name;
            Queue(f, px + 4, py + 10, shown, 2, kWhite, 0);
            Queue(f, px + 4, line, status, 2, kHighlight, 0);
            if (Ne(state, 1)) {
                // The price is made into text first because its length decides where the confirm
                // prompt goes: "150" at 6 pixels a character moves the prompt on by 18, plus one
                // character of space.
                Val text = f.Call(fn::string, "{0}"_s, price);
                Queue(f, px + 16 + statusWidth, line, text, 1,
                      IsTrue(self[actionfiguresRebox]) ? Pulsing(f, kRedGrey) : Val(kWhite), 0);
                if (Eq(Depth(), kBuy)) {
                    Queue(f, px + 16 + statusWidth + f.Call(fn::string_length, text) * w + w, line,
                          f.Call(translate, kConfirmPrompt, undefined), 2, Pulsing(f, kWhite), 0);
                }
            }
        }
        if (collectionInfo) {
            Val front = self[actionfigures_UnboxOffsetY];
            // The name is hidden while the front is moving, for example at -8 or -352, and returns
            // once it is closed or fully open. The box's vertical scale must also have settled to
            // 1.05 or less.
            bool still = Eq(front, 0) || Le(front, kBoxOpen);
            if (Ne(state, 0) && Le(self[actionfiguresBoxScaleY], 1.05) && still) {
                Queue(f, px + 4, py + 10, name, 2, kWhite, 0);
            }
            if (Eq(state, 0)) Queue(f, px + 4, py + 10, f.Call(translate, kNotOwnedName, undefined), 2, kWhite, 0);
        }
        if (Eq(Depth(), kUnboxPromptDepth)) {
            Queue(f, fx, fy + rowH + 2, f.Call(translate, kUnboxPrompt, undefined), 2, Pulsing(f, kWhite), 1);
        }
        if (Eq(Depth(), kUnboxConfirm)) {
            // While the confirm line pulses below it, the question itself turns dark, so that just
            // the line awaiting an answer draws the eye.
            Queue(f, fx, fy + rowH + 2, f.Call(translate, kUnboxPrompt, undefined), 2, kDark, 1);
            Queue(f, fx, fy + 2 * rowH, f.Call(translate, kConfirmPrompt, undefined), 2, Pulsing(f, kWhite), 1);
        }
    }

    void Bars() {
        Val zoom = self[actionfiguresZoomOffsetY];
        SetPt(f, 3, 0, fx + self[actionfiguresPoseWidth] - 7, py + zoom);
        Val zx = Pt(f, 3, 0, 0);
        Val zy = Pt(f, 3, 0, 1);
        SetPt(f, 3, 1, zx, zy + 61);
        // Maps zoom 1 to 1.75 onto 100 pixels of track: scale 1 puts the knob at zy + 50, 1.375 at
        // zy and 1.75 at zy - 50, so zooming in moves it up.
        SetPt(f, 3, 2, zx, zy + 50 - 100 * (self[actionfiguresCharacterScaleY] - 1) / 0.75);
        Val iconW = self[actionfiguresPoseIconWidth];
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            // Placed before the test for a pose, so slot 4 has a position even when the figure has
            // no poses. The step-through icon below is positioned from it.
            SetPt(f, 3, 4 + k, px + 9.5 + iconW * n, zy + 26 + zoom);
            // The first -1 ends the list, so a figure's poses must fill their three entries
            // without gaps.
            if (Eq(self[actionfiguresInfo][v][3 + k], -1)) break;
            n += 1;
        }
        self[actionfiguresActions] = n;
        // Centres the row of n poses plus the step-through icon in the panel. With a spacing of
        // 20, three poses and a half width of 60 it gives 40 - 60 + 2.5 = -17.5; subtracting that
        // moves the row 17.5 pixels right.
        self[actionfiguresActionsOffsetX] = iconW * (n + 1) * 0.5 - self[actionfiguresPoseWidth] - 1 + 3.5;
        // The step-through icon follows the last pose. Slot 4 still holds its uncentred position
        // here, so the centring is subtracted once; running this after the loop below would apply
        // it twice.
        SetPt(f, 3, 3, Pt(f, 3, 4, 0) + iconW * n - self[actionfiguresActionsOffsetX], Pt(f, 3, 4, 1));
        // The playback and pose controls aren't drawn below the pose depths, so the figure's frame
        // stays where it is there.
        if (Lt(Depth(), kPoses)) return;
        double half = (n == 1 || n == 3) ? 0.5 : 1;
        for (int k = 0; k < n; ++k) {
            bool playing = Eq(self[actionfiguresActive], k);
            self[coordShift][3][4 + k][2] = playing ? 1 : 0;
            Val colour = playing ? kWhite : kGrey;
            self[coordShift][3][4 + k][0] -= self[actionfiguresActionsOffsetX];
            Queue(f, f.Call(fn::floor, Pt(f, 3, 4 + k, 0) + 1), Pt(f, 3, 4 + k, 1) + 3, k + 1, 2, colour, 1);
            // This small nudge comes after the number is queued, so it moves the icon and leaves
            // the text in place.
            self[coordShift][3][4 + k][0] -= half;
        }
        Val speed = Pt(f, 2, 4, 5);
        // An active value of -1 means that no pose is playing; the frame then changes only through
        // stepping.
        if (Gt(self[actionfiguresActive], -1) && Gt(speed, 0)) self[coordShift][2][4][3] += speed;
        Val frames = Pt(f, 2, 4, 4);
        // Stepping moves over one position more than playback, so that the last frame and frame 0
        // both get their turn. With a limit of 7, frame 8 wraps to 0 and -1 to 7, while in
        // playback 7.5 wraps to 0.5.
        int extra = Eq(Depth(), kStepThrough) ? 1 : 0;
        if (Gt(Pt(f, 2, 4, 3), frames)) {
            self[coordShift][2][4][3] -= frames + extra;
        } else if (Lt(Pt(f, 2, 4, 3), 0)) {
            self[coordShift][2][4][3] += frames + extra;
        }
        // Rounded to whole percent: frame 3 of 7 is 42.86, which becomes 0.43.
        Val progress = f.Call(fn::round, Pt(f, 2, 4, 3) / frames * 100) * 0.01;
        self[coordShift][2][4][6] = progress;
        SetPt(f, 2, 5, fx - 0.5, fy + 6.5);
        Val bar = self[actionfiguresStepThroughBarWidth];
        // Starts from the bar's left end and covers its full width: with a half width of 40 and
        // progress 0.43, the knob sits at centre - 40 + 34. Rounding keeps its movement on whole
        // pixels.
        SetPt(f, 2, 6, Pt(f, 2, 5, 0) - bar + f.Call(fn::round, bar * progress * 2), Pt(f, 2, 5, 1));
        self[coordShift][2][6][2] =
            Spr(Eq(Depth(), kStepThrough) ? kSpriteGalleryStepKnobActive : kSpriteGalleryStepKnob);
    }
};

}  // namespace

namespace {

// Extra layers of a shown pose: up to three front layers, the first moved
// by (frontX, frontY) and each further one at the first's place, and a rear
// layer moved by (rearX, rearY) where the pose has one; offsets are in
// unscaled pixels.
namespace ga = game::assets;
constexpr int kNoRear = -1;
// Entries of front that a row leaves out are zero, which is still a number that could be taken for
// a sprite. Readers must therefore stop at fronts, and fronts must match the sprites listed.
struct PoseLayers {
    int shown;
    int front[3];
    int fronts;
    double frontX = 0, frontY = 0;
    int rear = kNoRear;
    double rearX = 0, rearY = 0;
};
// Searched from the top by the shown sprite, and the first match is used, so a sprite should have
// one row. A row may borrow layers from another pose, as the one for kSpriteFigure12Pose2 does.
const PoseLayers kPoseLayers[] = {
    {.shown = ga::kSpriteFigure17Pose1,
     .front = {ga::kSpriteFigure17Pose1Layer1},
     .fronts = 1, .frontX = -4.5, .frontY = -21},
    {.shown = ga::kSpriteFigure23Pose1, .front = {ga::kSpriteFigure23Pose1Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure23Pose2, .front = {ga::kSpriteFigure23Pose2Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure23Pose3, .front = {ga::kSpriteFigure23Pose3Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure2Pose1,
     .front = {ga::kSpriteFigure2Pose1Layer1, ga::kSpriteFigure2Pose1Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure31Pose1,
     .front = {ga::kSpriteFigure31Pose1Layer1, ga::kSpriteFigure31Pose1Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure43Pose1,
     .front = {ga::kSpriteFigure43Pose1Layer1, ga::kSpriteFigure43Pose1Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure40Pose1, .front = {ga::kSpriteFigure40Pose1Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure40Pose2, .front = {ga::kSpriteFigure40Pose2Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure40Pose3, .front = {ga::kSpriteFigure40Pose3Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure5Pose1, .front = {ga::kSpriteFigure5Pose1Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure39Pose1, .front = {ga::kSpriteFigure39Pose1Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure39Pose2, .front = {ga::kSpriteFigure39Pose2Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure39Pose3, .front = {ga::kSpriteFigure39Pose3Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure44Pose1,
     .front = {ga::kSpriteFigure44Pose1Layer1, ga::kSpriteFigure44Pose1Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure44Pose2,
     .front = {ga::kSpriteFigure44Pose2Layer1, ga::kSpriteFigure44Pose2Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure44Pose3,
     .front = {ga::kSpriteFigure44Pose3Layer1, ga::kSpriteFigure44Pose3Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure22Pose1,
     .front = {ga::kSpriteFigure22Pose1Layer1, ga::kSpriteFigure22Pose1Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure22Pose2,
     .front = {ga::kSpriteFigure22Pose2Layer1, ga::kSpriteFigure22Pose2Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure22Pose3,
     .front = {ga::kSpriteFigure22Pose3Layer1, ga::kSpriteFigure22Pose3Layer2},
     .fronts = 2},
    {.shown = ga::kSpriteFigure25Pose1,
     .front = {ga::kSpriteFigure25Pose1Layer1, ga::kSpriteFigure25Pose1Layer2, ga::kSpriteFigure25Pose1Layer3},
     .fronts = 3},
    {.shown = ga::kSpriteFigure41Pose1,
     .front = {ga::kSpriteFigure41Pose1Layer1, ga::kSpriteFigure41Pose1Layer2, ga::kSpriteFigure41Pose1Layer3},
     .fronts = 3},
    {.shown = ga::kSpriteFigure20Pose1, .front = {ga::kSpriteFigure20Pose1Layer1}, .fronts = 1},
    {.shown = ga::kSpriteFigure12Pose3,
     .front = {ga::kSpriteFigure12Pose3Layer1},
     .fronts = 1,
     .frontX = -20,
     .frontY = 2,
     .rear = ga::kSpriteFigure12Pose3Layer1,
     .rearX = 26,
     .rearY = -2},
    {.shown = ga::kSpriteFigure12Pose1,
     .front = {ga::kSpriteFigure12Pose1Layer1},
     .fronts = 1,
     .frontX = -20,
     .frontY = 2,
     .rear = ga::kSpriteFigure12Pose1Layer1,
     .rearX = 26,
     .rearY = -2},
    {.shown = ga::kSpriteFigure12Pose2,
     .front = {ga::kSpriteFigure12Pose1Layer1},
     .fronts = 1,
     .frontX = -20,
     .frontY = 2,
     .rear = ga::kSpriteFigure12Pose1Layer1,
     .rearX = 26,
     .rearY = -2},
};

}  // namespace

// Expects entry 0 of both lists to hold the figure's position already, since it adds to those
// values. Calling it twice without the reset in Layout::Layers would shift the layers twice.
void MenuFigures_Layers(kwl::Frame& f) {
    auto& self = f.self;
    Val shown = self[coordShift][2][4][2];
    Val sx = self[actionfiguresCharacterScaleX];
    Val sy = self[actionfiguresCharacterScaleY];
    for (const PoseLayers& p : kPoseLayers) {
        if (!Eq(shown, Spr(p.shown))) continue;
        if (p.rear != kNoRear) {
            self[actionfiguresCharacterRearLayers][0][0] += p.rearX * sx;
            self[actionfiguresCharacterRearLayers][0][1] += p.rearY * sy;
            self[actionfiguresCharacterRearLayers][0][2] = Spr(p.rear);
        }
        // Offsets grow with the zoom: -20 at scale 1.75 becomes -35, which keeps the layer
        // attached to the same spot on the figure.
        self[actionfiguresCharacterLayers][0][0] += p.frontX * sx;
        self[actionfiguresCharacterLayers][0][1] += p.frontY * sy;
        self[actionfiguresCharacterLayers][0][2] = Spr(p.front[0]);
        for (int k = 1; k < p.fronts; ++k) {
            // Copied after entry 0 has been shifted, so further layers share the shift. Writing
            // entry k also lengthens the array, and that length tells the draw event how many
            // layers to draw.
            self[actionfiguresCharacterLayers][k][0] = self[actionfiguresCharacterLayers][0][0];
            self[actionfiguresCharacterLayers][k][1] = self[actionfiguresCharacterLayers][0][1];
            self[actionfiguresCharacterLayers][k][2] = Spr(p.front[k]);
        }
        return;
    }
}

void MenuFigures_Layout(kwl::Frame& f) {
    // A fresh object for each call, so no working value carries over from an earlier step.
    Layout layout{f, f.self};
    layout.Run();
}

// Draws from back to front, so the order of the calls decides what covers what. It changes no
// layout value and relies on the layout having run beforehand.
void MenuFigures_Draw(kwl::Frame& f) {
    auto& self = f.self;
    f.Call(fn::draw_sprite_tiled_ext, self[actionfiguresBGSprite], self[actionfiguresBGFrame], self[actionfiguresBGX],
           self[actionfiguresBGY], 1, 1, kWhite, self[actionfiguresBGAlpha]);
    f.Call(fn::draw_sprite_ext, Spr(kSpriteMenuBackdrop), 0, kCentreX, kCentreY, 1, 1, 0, kWhite, self[screenFade]);
    Val rowH = self[rH];
    Val slide = self[actionfiguresOffsetY];
    // The two banners mirror each other around the screen's centre: with a row height of 10 they
    // rest at y -8 and 188, and a slide of 50 puts them at -58 and 238.
    f.Call(fn::draw_sprite_ext, Spr(kSpriteMenuDescription), kBannerFrame, kCentreX, rowH - 18 - slide, 1, 2, 0, kWhite,
           1);
    f.Call(fn::draw_sprite_ext, Spr(kSpriteMenuDescription), kBannerFrame, kCentreX, kGuiBottom - rowH + 18 + slide,
           1, 2, 0, kWhite, 1);
    f.Call(fn::draw_sprite, Spr(kSpriteStarCoin), self[actionfiguresCoinFrame], Pt(f, 0, 0, 0), Pt(f, 0, 0, 1));
    Val gx = Pt(f, 2, 1, 0);
    Val gy = Pt(f, 2, 1, 1);
    f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryGridFrame), 0, gx, gy, 1, 1, 0, kWhite, self[screenFade]);
    const int count = ToInt(self[actionfiguresMax]);
    for (int i = 0; i < count; ++i) {
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryCell), Pt(f, 1, i, 3), Pt(f, 1, i, 0), Pt(f, 1, i, 1), 1, 1, 0,
               Pt(f, 1, i, 2), 1);
    }
    f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryGridShade), 0, gx, gy, 1, 1, 0, kWhite, 0.2);
    f.Call(fn::draw_sprite, Spr(kSpriteGalleryGridBorder), 0, gx, gy);
    if (IsTrue(self[drawSelection])) {
        f.Call(fn::draw_sprite, Spr(kSpriteMenuSelector), self[selectorFrame], Pt(f, 2, 0, 0), Pt(f, 2, 0, 1));
    }
    f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryPanel), 0, Pt(f, 2, 2, 0), Pt(f, 2, 2, 1), 1, 1, 0, kWhite,
           self[screenFade]);
    f.Call(fn::draw_sprite, Spr(kSpriteGalleryPanelBorder), 0, Pt(f, 2, 2, 0), Pt(f, 2, 2, 1));
    Val v = self[actionfiguresValue];
    Val shown = Pt(f, 2, 4, 2);
    // An empty sprite removes the whole box along with the figure, which covers owned figures in
    // the shop, unowned ones in the collection and locked ones in either.
    if (Gt(self[menuDepth], 0) && Ne(shown, Spr(kSpriteGalleryEmpty))) {
        Val style = self[actionfiguresInfo][v][9];
        // The stand layer is fully opaque until the pose depths, where the figure's own table
        // entry sets its opacity.
        Val overlay = Lt(self[menuDepth], kPoses) ? Val(1) : Val(self[actionfiguresInfo][v][8]);
        Val bx = self[actionfiguresBoxScaleX];
        Val by = self[actionfiguresBoxScaleY];
        Val x = self[drawOffset_X];
        Val y = self[drawOffset_Y];
        Val y3 = self[drawOffset_Y3];
        Val sx = self[actionfiguresCharacterScaleX];
        Val sy = self[actionfiguresCharacterScaleY];
        Val frame = Pt(f, 2, 4, 3);
        // Draws the extra layers with the figure's own frame number and scale, so they stay in
        // step with its animation and zoom.
        auto layers = [&](const kwl::Var& list) {
            const int n = ToInt(f.Call(fn::array_length, self[list]));
            for (int i = 0; i < n; ++i) {
                Val e = self[list][i];
                f.Call(fn::draw_sprite_ext, e[2], frame, e[0], e[1], sx, sy, 0, kWhite, 1);
            }
        };
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxBack), style, x, y, bx, by, 0, kWhite, 1);
        // The front's panel goes behind the box's inside and the figure, while its edge and shine
        // come after them. These parts and the label share y3, so they slide up as one piece.
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxFront), style, x, y3, bx, by, 0, kWhite, 1);
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxInside), style, x, y, bx, by, 0, kWhite, 1);
        layers(actionfiguresCharacterRearLayers);
        f.Call(fn::draw_sprite_ext, shown, frame, self[drawOffset_X2], self[drawOffset_Y2], sx, sy, 0, kWhite, 1);
        layers(actionfiguresCharacterLayers);
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxStand), style, x, y, bx, by, 0, kWhite, overlay);
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxFrontEdge), style, x, y3, bx, by, 0, kWhite, 1);
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxFrontShine), style, x, y3, bx, by, 0, kWhite, 1);
        // The label reuses the frame number of the figure's grid icon, at half opacity.
        f.Call(fn::draw_sprite_ext, Spr(kSpriteGalleryBoxLabel), Pt(f, 1, ToInt(v), 3), x, y3, bx, by, 0, kWhite,
               0.5);
    }
    Val state = State(f, v);
    // Same condition as the price text, so coin and price appear together.
    if (IsTrue(self[coordShift][0][1][0]) && Ne(state, 1)) {
        f.Call(fn::draw_sprite, Spr(kSpriteStarCoin), self[actionfiguresCoinFrame], Pt(f, 2, 3, 0), Pt(f, 2, 3, 1));
    }
    if (IsTrue(self[coordShift][0][1][1]) && Ge(self[menuDepth], kPoses)) {
        f.Call(fn::draw_sprite, Spr(kSpriteGalleryZoomTop), 0, Pt(f, 3, 0, 0), Pt(f, 3, 0, 1));
        f.Call(fn::draw_sprite, Spr(kSpriteGalleryZoomTrack), 0, Pt(f, 3, 1, 0), Pt(f, 3, 1, 1));
        f.Call(fn::draw_sprite, Spr(kSpriteGalleryZoomKnob), self[selectorFrame], Pt(f, 3, 2, 0), Pt(f, 3, 2, 1));
        // The icon's second frame lights up when no pose is playing, which is when the figure can
        // be stepped through.
        f.Call(fn::draw_sprite, Spr(kSpriteGalleryStepIcon), Eq(self[actionfiguresActive], -1) ? 1 : 0,
               Pt(f, 3, 3, 0), Pt(f, 3, 3, 1));
        const int n = ToInt(self[actionfiguresActions]);
        for (int k = 0; k < n; ++k) {
            f.Call(fn::draw_sprite, Spr(kSpriteGalleryPoseIcon), Pt(f, 3, 4 + k, 2), Pt(f, 3, 4 + k, 0),
                   Pt(f, 3, 4 + k, 1));
        }
        if (Eq(self[menuDepth], kPoses)) {
            // Slot 3 is the step-through icon and slot 4 the first pose, so an action value of 0
            // selects stepping and 1 the first pose.
            const int at = ToInt(self[actionfiguresActionValue]) + 3;
            f.Call(fn::draw_sprite, Spr(kSpriteGalleryPoseSelector), self[selectorFrame], Pt(f, 3, at, 0),
                   Pt(f, 3, at, 1));
        }
        f.Call(fn::draw_sprite, Spr(kSpriteGalleryStepBar), 0, Pt(f, 2, 5, 0), Pt(f, 2, 5, 1));
        f.Call(fn::draw_sprite, Pt(f, 2, 6, 2), self[selectorFrame], Pt(f, 2, 6, 0), Pt(f, 2, 6, 1));
    }
}
