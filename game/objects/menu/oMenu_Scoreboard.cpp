// The menu's scoreboard page (menu type 5): five minigame cards over a grid
// of thirty stage cards, six columns by five rows, on a scrolling tiled
// background. The minigame row has five cards over the width of six
// columns: its last card stands above the sixth column. Confirming on a
// stage card toggles its mark in the slot's scoreboard record, except for
// three fixed cards and for cards already earned. Each block runs inside
// one of the menu's events.
#include "game/objects/menu/oMenu.h"

#include "game/assets/Assets.h"

using game::assets::kSpriteMenuBackdrop;
using game::assets::kSpriteMenuDescription;
using game::assets::kSpriteScoreboardBack;
using game::assets::kSpriteScoreboardBurst;
using game::assets::kSpriteScoreboardCard;
using game::assets::kSpriteScoreboardCursor;
using game::assets::kSpriteScoreboardCursorMinigame;
using game::assets::kSpriteScoreboardMinigame0;
using game::assets::kSoundMenuLeft;
using game::assets::kSoundMenuRight;
using game::assets::kSoundRefusal;
using game::assets::oEffect;

namespace {

using kwl::Val;

// The opening: steps before the cards grow, the slide of the text box.
constexpr int kOpeningSteps = 15;
// At 5 a step the slide takes 20 steps, counted from the end of the opening countdown.
constexpr int kOpeningSlide = 100;
constexpr int kSlideStep = 5;
// The background fades up to half, in twentieths; its animation and scroll.
constexpr double kBackAlpha = 0.5;
constexpr double kBackAlphaStep = 0.05;
constexpr int kBackFps = 20;
constexpr double kScrollX = 0.5;
constexpr double kScrollY = 0.25;
// The layout: the first minigame card and their pitch, the stage grid's
// offset from it and its pitch; from the fourth column on a card sits one
// pixel further right.
constexpr int kMinigameX = 94;
constexpr int kMinigameY = 16;
constexpr int kMinigameSpacingX = 33;
constexpr int kMinigameSpacingY = 31;
constexpr int kGridOffsetX = 6;
constexpr int kGridOffsetY = 2;
constexpr int kSpacing = 24;
constexpr int kWideColumn = 3;
// Cards: the minigames, the gap, the first stage card; the three fixed
// stage marks (record entries 0, 2 and 8).
constexpr int kMinigames = 5;
// Index 5 is the empty sixth place of the minigame row. It has a position but no card, so stage
// cards run from 6 to 35 and record entry k belongs to card k + 6.
constexpr int kFirstStageCard = 6;
constexpr int kFixedMarks[] = {0, 2, 8};
// The shakes of a move and of a toggle, and their decay per step.
constexpr int kJiggle = 3;
constexpr int kToggleJiggle = -4;
// Both shakes are multiples of this, so they end at exactly zero: 3 after six steps, 4 after
// eight.
constexpr double kJiggleDecay = 0.5;
// The opening growth of the cards.
constexpr double kSquishXStep = 0.1;
constexpr double kSquishYStep = 0.075;
// The burst of a toggle: above the screen layer, animated, half see-through.
constexpr int kBurstDepth = 1000;
constexpr double kBurstSpeed = 2.5;
constexpr double kBurstAlpha = 0.75;
constexpr double kBurstDrift = 0.05;
// The stage cards' frames run down each column: five per column.
constexpr int kFramesPerColumn = 5;
constexpr int kCardFrames = 30;
// Texts and drawing.
constexpr int kTextX = 157;
constexpr int kSecondLineY = 175;
constexpr int kGuiBottom = 180;
constexpr int kGuiEndEvent = 75;
constexpr int kHighlight = 0x57C5F5;
constexpr int kWhite = 0xFFFFFF;
constexpr int kCentreX = 160;
constexpr int kCentreY = 90;

}  // namespace

// Sets up the page's state with the first minigame card selected and works out each card's resting
// position once. Layout later adds the shake to these positions without changing them.
void MenuScoreboard_Create(kwl::Frame& f) {
    auto& self = f.self;
    self[scorecardValue] = 0;
    self[scorecardString] = -1;
    self[scorecardString][1] = ""_s;
    self[scorecardString][0] = ""_s;
    self[scorecardCountdown] = kOpeningSteps;
    self[sprite_index] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteScoreboardCursor);
    self[selectorFrames] = f.Call(fn::sprite_get_number, self[sprite_index]);
    self[scorecardBGAlpha] = 0;
    self[scorecardBGAlphaTarget] = kBackAlpha;
    self[scorecardBGSprite] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteScoreboardBack);
    self[scorecardBGFrame] = 0;
    self[scorecardBGFrames] = f.Call(fn::sprite_get_number, self[scorecardBGSprite]);
    // The entry taken from the FPS table is the amount Animate adds to the background frame on
    // each step.
    self[scorecardBGFramerate] = f.global[g::FPS][kBackFps];
    self[scorecardBGX] = 0;
    self[scorecardBGY] = 0;
    self[scorecardBGXDistance] = f.Call(fn::sprite_get_width, self[scorecardBGSprite]);
    self[scorecardBGYDistance] = f.Call(fn::sprite_get_height, self[scorecardBGSprite]);
    self[scorecardSprite] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteScoreboardCursorMinigame);
    // The count includes the minigame row. Card indexes are built as column + row * rows, which
    // relies on rows and columns being equal, and Move spells out the edge cards as numbers, so a
    // new grid size means changes there too.
    self[scorecardRows] = 6;
    self[scorecardColumns] = 6;
    self[scorecardJiggleX] = 0;
    self[scorecardJiggleY] = 0;
    self[scorecardSquishX] = 0;
    self[scorecardSquishY] = 0;
    self[scorecardOffsetY] = kOpeningSlide;
    self[scorecard_Minigame_StartX] = kMinigameX;
    self[scorecard_Minigame_StartY] = kMinigameY;
    self[scorecard_Minigame_SpacingX] = kMinigameSpacingX;
    self[scorecard_Minigame_SpacingY] = kMinigameSpacingY;
    self[scorecard_StartX] = self[scorecard_Minigame_StartX] + kGridOffsetX;
    self[scorecard_StartY] = self[scorecard_Minigame_StartY] + kGridOffsetY;
    self[scorecard_SpacingX] = kSpacing;
    self[scorecard_SpacingY] = kSpacing;
    self[scorecard_SpacingArray] = -1;
    const int rows = ToInt(self[scorecardRows]);
    // Both loops run downwards, so the first write goes to the highest index, 5 + 5 * 6 = 35, and
    // the later ones fall below it.
    for (int c = ToInt(self[scorecardColumns]) - 1; c >= 0; --c) {
        for (int r = rows - 1; r >= 0; --r) {
            Val at = f.Call(fn::array_create, 2, 0);
            if (r == 0) {
                // Minigame cards stand at 94 + 33 * c. The last one, c = 4, is at 226, close to
                // the sixth stage column at 100 + 24 * 5 + 1 = 221, which is why Move pairs those
                // two.
                at[0] = self[scorecard_Minigame_StartX] + self[scorecard_Minigame_SpacingX] * c;
                at[1] = self[scorecard_Minigame_StartY];
                self[scorecard_SpacingArray][c] = at;
            } else {
                at[0] = self[scorecard_StartX] + self[scorecard_SpacingX] * c + (c >= kWideColumn ? 1 : 0);
                // r starts at 1 here, so the first stage row is at 18 + 24 = 42 and the last at
                // 138.
                at[1] = self[scorecard_StartY] + self[scorecard_SpacingY] * r;
                self[scorecard_SpacingArray][c + r * rows] = at;
            }
        }
    }
    self[scorecardMaxRows] = self[scorecardRows] - 1;
    // 6 * 5 = 30 stage cards. Adding kMinigames gives the last card index, 35, and Move uses the
    // same 30 as the jump between the top and bottom rows.
    self[scorecardMax] = self[scorecardColumns] * self[scorecardMaxRows];
    f.Call(menu_Scoreboard);
}

namespace {
bool OneOf(const Val& v, std::initializer_list<int> values) {
    for (int n : values) {
        if (Eq(v, n)) return true;
    }
    return false;
}
}  // namespace

// Turns the held direction into one signed step d, then picks the target card with the wraps at
// each edge. Opposite directions held together cancel out. Starting from card 0, no branch leads
// to the empty index 5. The begin step calls this when a hold reaches a repeat point, and drops
// left and right when a vertical direction is held.
void MenuScoreboard_Move(kwl::Frame& f, const Val& left, const Val& right, const Val& up, const Val& down,
                         const Val& codeH, const Val& codeV) {
    auto& self = f.self;
    // Doubles as the vertical step: one row down is 6 indexes further.
    const int rows = ToInt(self[scorecardRows]);
    int d = 0;
    if (IsTrue(left) && Not(right) && Ne(codeH, 0)) {
        d = -1;
    } else if (IsTrue(right) && Not(left) && Ne(codeH, 0)) {
        d = 1;
    } else if (IsTrue(up) && Not(down) && Ne(codeV, 0)) {
        d = -rows;
    } else if (IsTrue(down) && Not(up) && Ne(codeV, 0)) {
        d = rows;
    }
    Val v = self[scorecardValue];
    Val columns = self[scorecardColumns];
    Val most = self[scorecardMax];
    Val to = v;
    if (d == -1) {
        self[scorecardJiggleX] = kJiggle;
        if (Eq(v, 0)) {
            // The minigame row has five cards, so its wrap is one shorter than a stage row's: 0
            // goes to 4, while 6 goes to 11.
            to = v + (columns - 2);
        } else if (OneOf(v, {6, 12, 18, 24, 30})) {
            to = v + (columns - 1);
        } else {
            to = v - 1;
        }
    } else if (d == 1) {
        self[scorecardJiggleX] = -kJiggle;
        if (Eq(v, kMinigames - 1)) {
            to = v - (columns - 2);
        } else if (OneOf(v, {11, 17, 23, 29, 35})) {
            to = v - (columns - 1);
        } else {
            to = v + 1;
        }
    } else if (d == rows) {
        self[scorecardJiggleY] = -kJiggle;
        if (Eq(v, kMinigames - 1)) {
            // Goes to the sixth column, 4 + 6 + 1 = 11, because the last minigame card stands
            // above it.
            to = v + d + 1;
        } else if (OneOf(v, {30, 31, 32, 33, 34})) {
            // Cards 30 to 34 return to 0 to 4. Card 35 has no minigame card of its own index
            // column and takes one more off, so it lands on 4 as well.
            to = v - most;
        } else if (Eq(v, 35)) {
            to = v - (most + 1);
        } else {
            to = v + d;
        }
    } else if (d == -rows) {
        self[scorecardJiggleY] = kJiggle;
        if (OneOf(v, {0, 1, 2, 3})) {
            to = v + most;
        } else if (Eq(v, kMinigames - 1)) {
            // The reverse of the wrap from 35: 4 + 30 + 1 = 35.
            to = v + most + 1;
        } else if (Eq(v, 11)) {
            // Without the extra 1, card 11 would land on the empty index 5. Card 10 reaches 4
            // through the plain step, so both right-hand columns lead up to the last minigame
            // card.
            to = v + d - 1;
        } else {
            to = v + d;
        }
    }
    self[scorecardValue] = to;
    self[scorecardSprite] = kwl::Frame::AssetRef(
        REF_SPRITE, Lt(self[scorecardValue], kMinigames) ? kSpriteScoreboardCursorMinigame : kSpriteScoreboardCursor);
    // Called after the new value is stored and also when d is 0, in which case the selection stays
    // as it was.
    f.Call(menu_Scoreboard_String);
    self[sprite_index] = self[scorecardSprite];
    // The two cursor sprites can differ in length, so the frame count is taken again after each
    // change of sprite.
    self[selectorFrames] = f.Call(fn::sprite_get_number, self[sprite_index]);
}

// Refuses with a sound and changes nothing unless the card is a stage card, is not one of the
// fixed three and has a mark of 0 or 1. Otherwise it flips the mark, starts a burst on the card
// and shakes it.
void MenuScoreboard_Confirm(kwl::Frame& f) {
    auto& self = f.self;
    Val refused = kwl::Frame::AssetRef(REF_SOUND, kSoundRefusal);
    if (!Gt(self[scorecardValue], kMinigames)) {
        f.Call(sound_Menu, refused, 1);
        return;
    }
    Val k = self[scorecardValue] - kFirstStageCard;
    Val s = f.global[g::array_Scoreboard][k];
    // The fixed entries 0, 2 and 8 are cards 6, 8 and 14.
    for (int fixed : kFixedMarks) {
        if (Eq(k, fixed)) {
            f.Call(sound_Menu, refused, 1);
            return;
        }
    }
    // A value above 1 is an earned card; toggling it would overwrite that record with 0 or 1.
    if (Gt(s, 1)) {
        f.Call(sound_Menu, refused, 1);
        return;
    }
    if (IsTrue(s)) {
        f.Call(sound_Menu, kwl::Frame::AssetRef(REF_SOUND, kSoundMenuLeft), 1);
        f.global[g::array_Scoreboard][k] = 0;
    } else {
        f.Call(sound_Menu, kwl::Frame::AssetRef(REF_SOUND, kSoundMenuRight), 1);
        f.global[g::array_Scoreboard][k] = 1;
    }
    Val v = self[scorecardValue];
    // The burst takes its place from coordShift, so Layout must have run at least once before a
    // confirm.
    Val burst = f.Call(effect, kwl::Frame::AssetRef(REF_OBJECT, oEffect),
                       kwl::Frame::AssetRef(REF_SPRITE, kSpriteScoreboardBurst), self[coordShift][1][v][0],
                       self[coordShift][1][v][1], f.global[g::layer_Screen] - kBurstDepth, undefined, undefined, 0, 0);
    // Inside this loop f.self is the burst, and so is the reference self. The menu's own fields
    // are therefore read before the loop and written after it.
    for (auto each : f.With(burst)) {
        f.self[drawGUI] = 1;
        f.self[image_speed] = kBurstSpeed;
        f.self[image_alpha] = kBurstAlpha;
        f.self[x] -= f.global[g::view_X];
        f.self[y] -= f.global[g::view_Y];
        f.self[speed_H] = kBurstDrift;
        f.self[speed_V] = kBurstDrift;
    }
    // Clears any sideways shake left from a move, so that the toggle shakes the card only up and
    // down.
    self[scorecardJiggleX] = 0;
    self[scorecardJiggleY] = kToggleJiggle;
    // Run again once the record holds the new mark, as at the end of Create.
    f.Call(menu_Scoreboard);
}


void MenuScoreboard_Animate(kwl::Frame& f) {
    auto& self = f.self;
    self[scorecardBGFrame] += self[scorecardBGFramerate];
    // Starts again from 0 and drops any fraction beyond the last frame.
    if (Ge(self[scorecardBGFrame], self[scorecardBGFrames])) self[scorecardBGFrame] = 0;
    self[scorecardBGX] += kScrollX;
    self[scorecardBGY] += kScrollY;
    if (Lt(self[scorecardBGAlpha], self[scorecardBGAlphaTarget])) self[scorecardBGAlpha] += kBackAlphaStep;
    MenuPage_Decay(f, scorecardJiggleX, kJiggleDecay);
    MenuPage_Decay(f, scorecardJiggleY, kJiggleDecay);
    // Cards and text box share the countdown: nothing opens for the first 15 steps, then both
    // start on the same step. The slide runs 100, 95 and so on down to 0, where Sign gives 0 and
    // holds it.
    if (MenuPage_Unsquish(f, scorecardCountdown, scorecardSquishX, scorecardSquishY, kSquishXStep, kSquishYStep)) {
        self[scorecardOffsetY] -= Sign(self[scorecardOffsetY]) * kSlideStep;
    }
    // Going back by one sprite width or height leaves the tiled picture unchanged, so the scroll
    // shows no jump and the offsets stay small.
    MenuPage_Wrap(f, scorecardBGX, scorecardBGXDistance);
    MenuPage_Wrap(f, scorecardBGY, scorecardBGYDistance);
}

// Fills coordShift for Draw and Confirm and queues the two text lines. Group 1 holds the cards by
// index, and group 0 holds the cursor.
void MenuScoreboard_Layout(kwl::Frame& f) {
    auto& self = f.self;
    const int last = ToInt(self[scorecardMax]) + kMinigames;
    for (int i = 0; i <= last; ++i) {
        if (i == kMinigames) continue;
        // Only the selected card takes the shake. The cursor below gets the same amounts, so the
        // two move together.
        bool cursor = Eq(self[scorecardValue], i);
        self[coordShift][1][i][0] = self[scorecard_SpacingArray][i][0] + self[scorecardJiggleX] * (cursor ? 1 : 0);
        self[coordShift][1][i][1] = self[scorecard_SpacingArray][i][1] + self[scorecardJiggleY] * (cursor ? 1 : 0);
    }
    Val v = self[scorecardValue];
    self[coordShift][0][0][0] = self[scorecard_SpacingArray][v][0] + self[scorecardJiggleX];
    self[coordShift][0][0][1] = self[scorecard_SpacingArray][v][1] + self[scorecardJiggleY];
    Val font = f.Call(font_Set, 2, undefined);
    Val title = self[scorecardString][0];
    Val second = self[scorecardString][1];
    f.Call(store_Text, kTextX,
           kGuiBottom - self[rH] - 2 + self[scorecardOffsetY] + f.Call(text_LineBreakShift, title, font), title, font,
           kHighlight, 1, undefined, undefined, undefined, undefined, kGuiEndEvent);
    // Uses the same offset as the title and the box in Draw. This line starts at 275, below the
    // bottom edge at 180, and comes to rest at 175.
    f.Call(store_Text, kTextX, kSecondLineY + self[scorecardOffsetY] + f.Call(text_LineBreakShift, second, font),
           second, font, kWhite, 1, undefined, undefined, undefined, undefined, kGuiEndEvent);
}

// Draws from back to front: background, backdrop, cards, cursor, then the text box. The positions
// come from coordShift, so Layout has to run first.
void MenuScoreboard_Draw(kwl::Frame& f) {
    auto& self = f.self;
    f.Call(fn::draw_sprite_tiled_ext, self[scorecardBGSprite], self[scorecardBGFrame], self[scorecardBGX],
           self[scorecardBGY], 1, 1, kWhite, self[scorecardBGAlpha]);
    f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteMenuBackdrop), 0, kCentreX, kCentreY, 1, 1, 0,
           kWhite, self[screenFade]);
    for (int i = 0; i < kMinigames; ++i) {
        // Adding i to the first sprite's index needs the five minigame sprites to be consecutive
        // in the asset list.
        f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteScoreboardMinigame0 + i), 0,
               self[coordShift][1][i][0], self[coordShift][1][i][1], self[scorecardSquishX], self[scorecardSquishY], 0,
               f.Call(fn::floor, self[scorecardText][i][1]), 1);
    }
    int frame = 0;
    const int last = ToInt(self[scorecardMax]) + kMinigames;
    for (int i = kFirstStageCard; i <= last; ++i) {
        f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteScoreboardCard), frame,
               self[coordShift][1][i][0], self[coordShift][1][i][1], self[scorecardSquishX], self[scorecardSquishY], 0,
               f.Call(fn::floor, self[scorecardText][i][1]), 1);
        frame += kFramesPerColumn;
        // Cards are drawn row by row while frames run down the columns. The first row takes 0, 5,
        // 10, 15, 20, 25; the next sum, 30, becomes 1 and starts the second row. The last card
        // gets 29.
        if (frame >= kCardFrames) frame -= kCardFrames - 1;
    }
    f.Call(fn::draw_sprite_ext, self[scorecardSprite], self[selectorFrame], self[coordShift][0][0][0],
           self[coordShift][0][0][1], self[scorecardSquishX], self[scorecardSquishY], 0, kWhite, 1);
    f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteMenuDescription), 2, kCentreX,
           kGuiBottom - self[rH] + 1 + self[scorecardOffsetY], 1, 2, 0, kWhite, 1);
}
