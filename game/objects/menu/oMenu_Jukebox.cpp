// The menu's jukebox page (menu type 3): a grid of 40 song cells, ten
// columns by four rows, over two scrolling tiled backgrounds. The cursor
// wraps within its row and column; confirming an unlocked song has the
// music controller play it in place of the room's music. Under the grid
// the page shows the song's name, the count of unlocked songs and the
// progress of the music that plays. Each block runs inside one of the
// menu's events.
#include "game/objects/menu/oMenu.h"

#include "game/assets/Assets.h"

using game::assets::kSpriteJukeboxBack1;
using game::assets::kSpriteJukeboxBack2;
using game::assets::kSpriteJukeboxBarBack;
using game::assets::kSpriteJukeboxBarFill;
using game::assets::kSpriteJukeboxCell;
using game::assets::kSpriteJukeboxCursor;
using game::assets::kSpriteJukeboxCursorPlaying;
using game::assets::kSpriteJukeboxMarker;
using game::assets::kSpriteMenuBackdrop;
using game::assets::kSpriteMenuDescription;
using game::assets::kSoundMenuEnter;
using game::assets::kSoundRefusal;
using game::assets::oMusic;

namespace {

using kwl::Val;

// The opening: steps before the cells grow, the slide of the text box.
constexpr int kOpeningSteps = 15;
// A whole multiple of kSlideStep, so the slide lands on exactly 0 after 100 / 5 = 20 moves. With a
// remainder, the sign-driven step in MenuJukebox_Animate would keep swinging around 0.
constexpr int kOpeningSlide = 100;
constexpr int kSlideStep = 5;
// The backgrounds fade up to half, in twentieths.
constexpr double kBackAlpha = 0.5;
constexpr double kBackAlphaStep = 0.05;
// Frames per second of the backgrounds and of the progress marker.
constexpr int kBackFps = 12;
constexpr int kMarkerFps = 10;
// The backgrounds' scroll per step.
constexpr double kScrollX = 0.4;
constexpr double kScrollY = 0.2;
// The grid: the first cell and the pitch.
constexpr int kStartX = 16;
constexpr int kStartY = 32;
constexpr int kSpacing = 32;
// Taken off jukeboxRows to get the rows in use: 10 - 6 = 4, hence 4 x 10 = 40 cells.
constexpr int kHiddenRows = 6;
// The shake of a move and a confirm, and its decay per step.
constexpr int kJiggle = 3;
constexpr double kJiggleDecay = 0.5;
// The opening growth of the cells.
constexpr double kSquishXStep = 0.1;
constexpr double kSquishYStep = 0.075;
// The progress bar: its left end, length and the fill's full scale.
constexpr int kBarX = 60;
constexpr int kBarLength = 200;
constexpr int kBarScale = 20;
constexpr int kBarY = 172;
// Texts: the counter at the top right, the name under the grid.
constexpr int kCounterX = 317;
constexpr int kNameX = 157;
constexpr int kGuiBottom = 180;
constexpr int kGuiEndEvent = 75;
// GameMaker colours keep blue in the high byte, so this is red 0xF5, green 0xC5, blue 0x57, a warm
// yellow.
constexpr int kHighlight = 0x57C5F5;
constexpr int kWhite = 0xFFFFFF;
constexpr int kCentreX = 160;
constexpr int kCentreY = 90;
// A song's colour when it is unlocked: make_colour_hsv(0, 0, 255).
constexpr int kUnlocked = 0xFFFFFF;

}  // namespace

// Sets up the state that the other blocks share. The grid is built in dependent steps: sizes
// first, then cell positions, then the wrap bounds, which need jukeboxMaxRows and jukeboxMax.
void MenuJukebox_Create(kwl::Frame& f) {
    auto& self = f.self;
    // Stays -1 when there is no music controller to ask.
    self[jukeboxSelected] = -1;
    for (auto music : f.With(kwl::Frame::AssetRef(REF_OBJECT, oMusic))) {
        Val chosen = f.self[jukeboxMode][2];
        // Keeps a chosen song's index and turns -1 into 0: 7 * 1 = 7, but -1 * 0 = 0. The cursor
        // then starts on the first cell.
        f.other[jukeboxSelected] = chosen * (Ne(chosen, -1) ? 1 : 0);
    }
    self[jukeboxValue] = self[jukeboxSelected];
    // GameMaker counts numbers of 0.5 or less as false, so this also catches the -1 left without a
    // controller, which could not index a cell.
    if (Not(self[jukeboxValue])) self[jukeboxValue] = 0;
    self[jukeboxString] = ""_s;
    self[jukeboxTrack] = -1;
    self[jukeboxCountdown] = kOpeningSteps;
    self[sprite_index] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxCursor);
    self[selectorFrames] = f.Call(fn::sprite_get_number, self[sprite_index]);
    self[jukeboxBGAlpha] = 0;
    self[jukeboxBGAlphaTarget] = kBackAlpha;
    self[jukeboxBGSprite1] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxBack1);
    self[jukeboxBGSprite2] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxBack2);
    self[jukeboxBGFrame] = 0;
    self[jukeboxBGFrames] = f.Call(fn::sprite_get_number, self[jukeboxBGSprite1]);
    self[jukeboxBGFramerate] = f.global[g::FPS][kBackFps];
    self[jukeboxBG1X] = 0;
    self[jukeboxBG1Y] = 0;
    self[jukeboxBG2X] = 0;
    self[jukeboxBG2Y] = 0;
    self[jukeboxBG1XDistance] = f.Call(fn::sprite_get_width, self[jukeboxBGSprite1]);
    self[jukeboxBG1YDistance] = f.Call(fn::sprite_get_height, self[jukeboxBGSprite1]);
    // Background 2 tiles at background 1's size.
    self[jukeboxBG2XDistance] = self[jukeboxBG1XDistance];
    self[jukeboxBG2YDistance] = self[jukeboxBG1YDistance];
    self[jukeboxProgressSprite] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxMarker);
    self[jukeboxProgressFrame] = 0;
    self[jukeboxProgressFrames] = f.Call(fn::sprite_get_number, self[jukeboxProgressSprite]);
    self[jukeboxProgressFramerate] = f.global[g::FPS][kMarkerFps];
    self[jukeboxProgressX] = 0;
    self[jukeboxProgressXScale] = 1;
    self[jukeboxSprite] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxCursor);
    // Used as the distance between a cell and the one below it, both in c + r * rows and in the
    // vertical moves, while the wrap bounds count with jukeboxColumns. The two must stay equal,
    // and the position loops below have the same 10 written in.
    self[jukeboxRows] = 10;
    self[jukeboxColumns] = 10;
    self[jukeboxJiggleX] = 0;
    self[jukeboxJiggleY] = 0;
    self[jukeboxSquishX] = 0;
    self[jukeboxSquishY] = 0;
    self[jukeboxOffsetY] = kOpeningSlide;
    self[jukeboxSongs] = 0;
    self[jukeboxSongsTotal] = 0;
    // Called after both counters are zeroed and before the string is built from them, so the
    // string shows whatever the call leaves there. The result is later passed to store_Text in the
    // place of the text's colour.
    self[jukeboxComplete] = f.Call(jukebox_Count);
    self[jukeboxSongsString] = f.Call(fn::string, "{0}/{1}"_s, self[jukeboxSongs], self[jukeboxSongsTotal]);
    self[jukebox_StartX] = kStartX;
    self[jukebox_StartY] = kStartY;
    self[jukebox_SpacingX] = kSpacing;
    self[jukebox_SpacingY] = kSpacing;
    // A plain number until the first indexed write below turns it into an array. The loops run
    // downwards, so that write goes to index 9 + 9 * 10 = 99 and the array has its full length at
    // once.
    self[jukebox_SpacingArray] = -1;
    const int rows = ToInt(self[jukeboxRows]);
    for (int c = 9; c >= 0; --c) {
        for (int r = 9; r >= 0; --r) {
            Val at = f.Call(fn::array_create, 2, 0);
            at[0] = self[jukebox_StartX] + self[jukebox_SpacingX] * c;
            at[1] = self[jukebox_StartY] + self[jukebox_SpacingY] * r;
            // Column 3 of row 2 is index 3 + 2 * 10 = 23, placed at x = 16 + 32 * 3 = 112 and y =
            // 32 + 32 * 2 = 96. Positions exist for 100 cells, but Layout and Draw stop at
            // jukeboxMax.
            self[jukebox_SpacingArray][c + r * rows] = at;
        }
    }
    self[jukeboxMaxRows] = self[jukeboxRows] - kHiddenRows;
    self[jukeboxMax] = self[jukeboxColumns] * self[jukeboxMaxRows];
    self[jukeboxColumnBounds] = -1;
    for (int r = ToInt(self[jukeboxMaxRows]) - 1; r >= 0; --r) {
        // First and last cell of each row: row 2 gets 20 and 29.
        self[jukeboxColumnBounds][r][0] = self[jukeboxColumns] * r;
        self[jukeboxColumnBounds][r][1] = self[jukeboxColumns] * (r + 1) - 1;
    }
    self[jukeboxRowBounds] = -1;
    for (int c = ToInt(self[jukeboxColumns]) - 1; c >= 0; --c) {
        // Top cells 0 to 9 and bottom cells 39 down to 30. The bottom list is mirrored, so entry c
        // is not the cell below top entry c; that does no harm because InColumn only tests
        // membership.
        self[jukeboxRowBounds][0][c] = c;
        self[jukeboxRowBounds][1][c] = self[jukeboxMax] - 1 - c;
    }
    f.Call(menu_Jukebox);
}

namespace {
// Whether v is the first (side 0) or last (side 1) cell of a row, where a sideways move has to
// wrap.
bool InRow(kwl::Frame& f, const Val& v, int side) {
    for (int r = 0; r < ToInt(f.self[jukeboxMaxRows]); ++r) {
        if (Eq(v, f.self[jukeboxColumnBounds][r][side])) return true;
    }
    return false;
}
// Whether v lies in the top (side 0) or bottom (side 1) row, where a vertical move has to wrap.
bool InColumn(kwl::Frame& f, const Val& v, int side) {
    for (int c = 0; c < ToInt(f.self[jukeboxColumns]); ++c) {
        if (Eq(v, f.self[jukeboxRowBounds][side][c])) return true;
    }
    return false;
}
}  // namespace

// Moves the cursor by at most one cell per call. Sideways input wins over vertical, so there are
// no diagonal moves.
void MenuJukebox_Move(kwl::Frame& f, const Val& left, const Val& right, const Val& up, const Val& down,
                      const Val& codeH, const Val& codeV) {
    auto& self = f.self;
    int d = 0;
    const int rows = ToInt(self[jukeboxRows]);
    // Left and right held together cancel out and leave the choice to up and down. A direction
    // also needs its code to be nonzero.
    if (IsTrue(left) && Not(right) && Ne(codeH, 0)) {
        d = -1;
    } else if (IsTrue(right) && Not(left) && Ne(codeH, 0)) {
        d = 1;
    } else if (IsTrue(up) && Not(down) && Ne(codeV, 0)) {
        d = -rows;
    } else if (IsTrue(down) && Not(up) && Ne(codeV, 0)) {
        d = rows;
    }
    Val v = self[jukeboxValue];
    Val across = self[jukeboxColumns] - 1;
    // Distance between the top and bottom cell of a column: 40 - 10 = 30.
    Val wrapDown = self[jukeboxMax] - self[jukeboxColumns];
    if (d == -1) {
        // The jiggle is opposite to the move. Layout adds it to the new cell's position, so the
        // cursor appears 3 pixels short of its cell and settles as the jiggle decays.
        self[jukeboxJiggleX] = kJiggle;
        // From cell 20, the start of row 2, left goes to 20 + 9 = 29 instead of 19 in the row
        // above.
        self[jukeboxValue] = InRow(f, v, 0) ? Val(v + across) : Val(v - 1);
    } else if (d == 1) {
        self[jukeboxJiggleX] = -kJiggle;
        self[jukeboxValue] = InRow(f, v, 1) ? Val(v - across) : Val(v + 1);
    } else if (d == rows) {
        self[jukeboxJiggleY] = -kJiggle;
        // From cell 35 in the bottom row, down goes to 35 - 30 = 5, the top of the same column.
        self[jukeboxValue] = InColumn(f, v, 1) ? Val(v - wrapDown) : Val(v + rows);
    } else if (d == -rows) {
        self[jukeboxJiggleY] = kJiggle;
        self[jukeboxValue] = InColumn(f, v, 0) ? Val(v + wrapDown) : Val(v - rows);
    }
    f.Call(menu_Jukebox_String);
    // Layout chooses jukeboxSprite by comparing the cursor with the selected song; the frame count
    // has to follow the sprite.
    self[sprite_index] = self[jukeboxSprite];
    self[selectorFrames] = f.Call(fn::sprite_get_number, self[sprite_index]);
}

void MenuJukebox_Confirm(kwl::Frame& f) {
    auto& self = f.self;
    Val v = self[jukeboxValue];
    // The colour entry of the song's text doubles as its lock flag, and Draw tints the cell with
    // the same entry. Changing the unlocked colour in the data without kUnlocked would make every
    // song refuse.
    if (Eq(self[jukeboxText][v][1], kUnlocked)) {
        // Must come before jukeboxSelected is overwritten, or the comparison could never find a
        // change. Confirming the selected song again leaves the frame alone.
        if (Ne(self[jukeboxSelected], v)) self[selectorFrame] = 1;
        self[jukeboxJiggleY] = kJiggle;
        self[jukeboxSelected] = v;
        for (auto music : f.With(kwl::Frame::AssetRef(REF_OBJECT, oMusic))) f.self[bgm_intro] = 0;
        f.Call(music_setJukebox, self[jukeboxTrack][v][0], self[jukeboxTrack][v][1], self[jukeboxSelected]);
        f.Call(music_setTrack, 1, 0);
        f.Call(music_FocusLayer, self[jukeboxTrack][v][2], 0);
        f.Call(sound_Menu, kwl::Frame::AssetRef(REF_SOUND, kSoundMenuEnter), 1);
    } else {
        // Maps 1 to +3 and 0 to -3, so the side of the refusal shake depends on the room's frame
        // count. A refusal shakes sideways, an accepted confirm vertically.
        self[jukeboxJiggleX] = kJiggle * (2 * f.Call(isEven, f.global[g::frameCount_Room]) - 1);
        f.Call(sound_Menu, kwl::Frame::AssetRef(REF_SOUND, kSoundRefusal), 1);
    }
}

void MenuJukebox_Animate(kwl::Frame& f) {
    auto& self = f.self;
    self[jukeboxProgressFrame] += self[jukeboxProgressFramerate];
    if (Ge(self[jukeboxProgressFrame], self[jukeboxProgressFrames])) self[jukeboxProgressFrame] = 0;
    // Stays 0 without a music controller, which leaves the bar empty and the marker at its left
    // end.
    Val p = 0;
    for (auto music : f.With(kwl::Frame::AssetRef(REF_OBJECT, oMusic))) {
        // Both calls answer in seconds, so p is the played fraction of the music.
        p = f.Call(fn::audio_sound_get_track_position, f.self[bgm_track][0]) /
            f.Call(fn::audio_sound_length, f.self[track][0]);
    }
    // Marker and fill follow the same fraction: at p = 0.5 the marker is at 60 + 100 = 160 and the
    // fill's scale is 10. kBarLength and kBarScale therefore have to change together.
    self[jukeboxProgressX] = kBarX + p * kBarLength;
    self[jukeboxProgressXScale] = p * kBarScale;
    self[jukeboxBGFrame] += self[jukeboxBGFramerate];
    if (Ge(self[jukeboxBGFrame], self[jukeboxBGFrames])) self[jukeboxBGFrame] = 0;
    // The backgrounds drift apart sideways at equal speed while both move down.
    self[jukeboxBG1X] += kScrollX;
    self[jukeboxBG1Y] += kScrollY;
    self[jukeboxBG2X] -= kScrollX;
    self[jukeboxBG2Y] += kScrollY;
    if (Lt(self[jukeboxBGAlpha], self[jukeboxBGAlphaTarget])) self[jukeboxBGAlpha] += kBackAlphaStep;
    MenuPage_Decay(f, jukeboxJiggleX, kJiggleDecay);
    MenuPage_Decay(f, jukeboxJiggleY, kJiggleDecay);
    // The text box slides only on steps where the helper returns true, which ties it to the cells'
    // opening. Sign gives 0 once the offset is 0, so the slide then stops.
    if (MenuPage_Unsquish(f, jukeboxCountdown, jukeboxSquishX, jukeboxSquishY, kSquishXStep, kSquishYStep)) {
        self[jukeboxOffsetY] -= Sign(self[jukeboxOffsetY]) * kSlideStep;
    }
    // Shifting a tiled picture by one whole tile does not change it, so the offsets can wrap
    // without a visible jump. For background 2 this relies on its sprite having background 1's
    // size.
    MenuPage_Wrap(f, jukeboxBG1X, jukeboxBG1XDistance);
    MenuPage_Wrap(f, jukeboxBG1Y, jukeboxBG1YDistance);
    MenuPage_Wrap(f, jukeboxBG2X, jukeboxBG2XDistance);
    MenuPage_Wrap(f, jukeboxBG2Y, jukeboxBG2YDistance);
}

// Computes the positions and frames that Draw reads from coordShift, cells under [1] and the
// cursor under [0][0], so it has to run before Draw.
void MenuJukebox_Layout(kwl::Frame& f) {
    auto& self = f.self;
    const int count = ToInt(self[jukeboxMax]);
    for (int i = 0; i < count; ++i) {
        bool cursor = Eq(self[jukeboxValue], i);
        // Only the cell under the cursor takes the jiggle, and the cursor below takes the same
        // one, so the two shake together.
        self[coordShift][1][i][0] = self[jukebox_SpacingArray][i][0] + self[jukeboxJiggleX] * (cursor ? 1 : 0);
        self[coordShift][1][i][1] = self[jukebox_SpacingArray][i][1] + self[jukeboxJiggleY] * (cursor ? 1 : 0);
        // The selected song's cell shares the menu's selectorFrame; the others stay on frame 0.
        self[coordShift][1][i][2] = self[selectorFrame] * (Eq(self[jukeboxSelected], i) ? 1 : 0);
    }
    Val v = self[jukeboxValue];
    self[coordShift][0][0][0] = self[jukebox_SpacingArray][v][0] + self[jukeboxJiggleX];
    self[coordShift][0][0][1] = self[jukebox_SpacingArray][v][1] + self[jukeboxJiggleY];
    f.Call(store_Text, kCounterX, self[rH] - 5, self[jukeboxSongsString], f.Call(font_Set, 1, undefined),
           self[jukeboxComplete], 2, undefined, undefined, undefined, undefined, kGuiEndEvent);
    Val colour = kWhite;
    if (Eq(self[jukeboxValue], self[jukeboxSelected])) {
        colour = kHighlight;
        self[jukeboxSprite] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxCursorPlaying);
    } else {
        self[jukeboxSprite] = kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxCursor);
    }
    // The name adds the same jukeboxOffsetY as the box and bar in Draw, so they slide in as one.
    f.Call(store_Text, kNameX, kGuiBottom - self[rH] - 2 + self[jukeboxOffsetY], self[jukeboxString],
           f.Call(font_Set, 2, undefined), colour, 1, undefined, undefined, undefined, undefined, kGuiEndEvent);
}

// Later calls cover earlier ones: backgrounds, backdrop, cells, cursor, text box, then the bar
// with its marker on top.
void MenuJukebox_Draw(kwl::Frame& f) {
    auto& self = f.self;
    for (int n = 1; n <= 2; ++n) {
        f.Call(fn::draw_sprite_tiled_ext, n == 1 ? Val(self[jukeboxBGSprite1]) : Val(self[jukeboxBGSprite2]),
               self[jukeboxBGFrame], n == 1 ? Val(self[jukeboxBG1X]) : Val(self[jukeboxBG2X]),
               n == 1 ? Val(self[jukeboxBG1Y]) : Val(self[jukeboxBG2Y]), 1, 1, kWhite, self[jukeboxBGAlpha]);
    }
    // Drawn between backgrounds and cells, so its fade covers the former and leaves the grid
    // clear.
    f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteMenuBackdrop), 0, kCentreX, kCentreY, 1, 1, 0,
           kWhite, self[screenFade]);
    const int count = ToInt(self[jukeboxMax]);
    for (int i = 0; i < count; ++i) {
        // The squish scales start at 0, so cells and cursor cannot be seen until the opening
        // growth begins.
        f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxCell), self[coordShift][1][i][2],
               self[coordShift][1][i][0], self[coordShift][1][i][1], self[jukeboxSquishX], self[jukeboxSquishY], 0,
               f.Call(fn::floor, self[jukeboxText][i][1]), 1);
    }
    f.Call(fn::draw_sprite_ext, self[jukeboxSprite], self[selectorFrame], self[coordShift][0][0][0],
           self[coordShift][0][0][1], self[jukeboxSquishX], self[jukeboxSquishY], 0, kWhite, 1);
    Val offset = self[jukeboxOffsetY];
    f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteMenuDescription), 2, kCentreX,
           kGuiBottom - self[rH] + 1 + offset, 1, 2, 0, kWhite, 1);
    f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxBarBack), 0, kBarX, kBarY + offset,
           kBarScale, 1, 0, kWhite, 1);
    // Starts at the same left end as the bar's back, whose scale is fixed at 20; the fill reaches
    // that scale when p is 1.
    f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteJukeboxBarFill), 0, kBarX, kBarY + offset,
           self[jukeboxProgressXScale], 1, 0, kWhite, 1);
    f.Call(fn::draw_sprite, self[jukeboxProgressSprite], self[jukeboxProgressFrame], self[jukeboxProgressX],
           kBarY + offset);
}
