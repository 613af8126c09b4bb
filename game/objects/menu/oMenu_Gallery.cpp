// The menu's action figures gallery (menu type 4): its state and its rules.
// The page menu offers the shop and the collection; both show the 8 x 8
// grid of figures, which wraps within its rows and columns. In the shop a
// figure is bought with the slot's coins (an unboxed one is boxed again at
// twice its price), and the coins are then taken from the counter a little
// at a time while the menu takes no input; the slot is saved once they are
// all taken. In the collection an owned figure is unboxed after three
// confirms, then its poses play, a pose steps frame by frame and the
// figure zooms. What is owned lives in array_ActionFigures: 0 not owned,
// 1 boxed, 2 unboxed. The display of the page is in oMenu_Figures.cpp.
#include "game/objects/menu/oMenu.h"

#include "game/assets/Assets.h"

using game::assets::kSoundGalleryRebox;
using game::assets::kSoundGalleryUnbox;
using game::assets::kSoundMenuEnter;
using game::assets::kSoundRefusal;
using game::assets::kSpriteGalleryShopkeeperHappy;
using game::assets::kSpriteMenuSelector;
using game::assets::oVaduv;
using game::assets::pPlayer;

namespace {

using kwl::Val;

// Gallery depths: the page menu, the shop grid and its purchase prompt, the
// collection grid, the unbox prompt and its confirmation, the pose bar and
// the step-through view.
constexpr int kPageMenu = 0;
constexpr int kShop = 1;
constexpr int kBuy = 2;
constexpr int kCollection = 5;
constexpr int kUnboxPrompt = 6;
constexpr int kUnboxConfirm = 7;
constexpr int kPoses = 8;
constexpr int kStepThrough = 9;

// Figure states.
constexpr int kNotOwned = 0;
constexpr int kBoxed = 1;
constexpr int kUnboxed = 2;

// The grid's first cell and pitch.
constexpr int kStartX = 3;
constexpr int kStartY = 46;
constexpr int kSpacing = 15;
// The jiggle of a move and of unboxing.
constexpr int kJiggle = 3;
constexpr int kUnboxJiggleX = 8;
constexpr int kUnboxJiggleY = 4;
// The zoom: its bounds, the step of a held direction and the way back.
constexpr double kZoomMax = 1.75;
constexpr double kZoomStep = 0.025;
constexpr double kZoomBack = 0.25;
// The box front fully open.
constexpr int kBoxOpen = -360;
// Steps before the page's opening animations.
constexpr int kCountdown = 6;
// The coin counter's squish at the end of a purchase.
constexpr double kPaidSquish = 1.33;
// The achievement of a complete collection.
constexpr int kAllFigures = 21;
// Gains of the re-boxing and unboxing sounds.
constexpr double kReboxGain = 0.3;
constexpr double kUnboxGain = 0.4;
// Colours of a cell by view and state: collection (not owned, owned),
// shop (buyable, boxed).
constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
// The figure whose name key is this one faces right.
constexpr int kFacesRight = 320;
// Figures that stand on a stand, by name key, and its height.
constexpr int kOnStand[] = {299, 281, 300, 293, 301, 302, 294, 305, 286, 292, 308, 303, 315, 316, 289, 320, 291};
constexpr int kStandHeight = 26;

Val Asset(int type, int index) { return kwl::Frame::AssetRef(type, index); }
void Sound(kwl::Frame& f, int sound) { f.Call(sound_Menu, Asset(REF_SOUND, sound), 1); }

Val State(kwl::Frame& f, const Val& figure) { return f.global[g::array_ActionFigures][figure]; }
Val Selected(kwl::Frame& f) { return f.self[actionfiguresValue]; }
// Whether the selected figure's cell carries the locked mark.
bool Hidden(kwl::Frame& f) { return Eq(f.self[coordShift][1][Selected(f)][3], f.self[actionfiguresMax]); }

// The box front follows the selected figure: open for an unboxed figure in
// the collection, closed otherwise.
void BoxStatus(kwl::Frame& f) {
    auto& self = f.self;
    if (Eq(State(f, Selected(f)), kUnboxed) && Not(self[coordShift][0][1][0])) {
        if (Eq(self[menuDepth], kShop)) self[actionfigures_UnboxOffsetY] = 0;
        if (Eq(self[menuDepth], kCollection)) self[actionfigures_UnboxOffsetY] = kBoxOpen;
    } else {
        self[actionfigures_UnboxOffsetY] = 0;
    }
}

bool InRowBound(kwl::Frame& f, const Val& v, int side) {
    for (int r = 0; r < ToInt(f.self[actionfiguresMaxRows]); ++r) {
        if (Eq(v, f.self[actionfiguresColumnBounds][r][side])) return true;
    }
    return false;
}
bool InColumnBound(kwl::Frame& f, const Val& v, int side) {
    for (int c = 0; c < ToInt(f.self[actionfiguresColumns]); ++c) {
        if (Eq(v, f.self[actionfiguresRowBounds][side][c])) return true;
    }
    return false;
}

// Brings a scale of magnitude outside [1, 1.75] back inside, keeping its
// sign; a scale of 0 stays 0.
void Clamp(kwl::Frame& f, const kwl::Var& scale) {
    Val s = f.self[scale];
    Val sign = Sign(s);
    Val size = Abs(s);
    if (Gt(size, kZoomMax)) {
        f.self[scale] = sign * kZoomMax;
    } else if (Lt(size, 1)) {
        f.self[scale] = sign;
    }
}

}  // namespace

void MenuGallery_Create(kwl::Frame& f) {
    auto& self = f.self;
    self[actionfiguresValue] = 0;
    self[actionfiguresActionValue] = 0;
    self[actionfiguresActive] = 0;
    self[actionfiguresActions] = 0;
    self[actionfiguresBuy] = 0;
    self[actionfiguresBuyTint] = -1;
    self[actionfiguresBuyTint][0][0] = kBlack;
    self[actionfiguresBuyTint][0][1] = kWhite;
    self[actionfiguresBuyTint][0][2] = kWhite;
    self[actionfiguresBuyTint][1][0] = kWhite;
    self[actionfiguresBuyTint][1][1] = kBlack;
    self[actionfiguresBuyTint][1][2] = kWhite;
    self[actionfiguresRebox] = 0;
    self[actionfigures_StartX] = kStartX;
    self[actionfigures_StartY] = kStartY;
    self[actionfigures_SpacingX] = kSpacing;
    self[actionfigures_SpacingY] = kSpacing;
    const int rows = ToInt(self[actionfiguresRows]);
    const int columns = ToInt(self[actionfiguresColumns]);
    self[actionfigures_SpacingArray] = -1;
    for (int c = columns - 1; c >= 0; --c) {
        for (int r = rows - 1; r >= 0; --r) {
            Val at = f.Call(fn::array_create, 2, 0);
            at[0] = self[actionfigures_StartX] + self[actionfigures_SpacingX] * c;
            at[1] = self[actionfigures_StartY] + self[actionfigures_SpacingY] * r;
            self[actionfigures_SpacingArray][c + r * rows] = at;
        }
    }
    self[actionfiguresColumnBounds] = -1;
    for (int r = ToInt(self[actionfiguresMaxRows]) - 1; r >= 0; --r) {
        self[actionfiguresColumnBounds][r][0] = self[actionfiguresColumns] * r;
        self[actionfiguresColumnBounds][r][1] = self[actionfiguresColumns] * (r + 1) - 1;
    }
    self[actionfiguresRowBounds] = -1;
    for (int c = columns - 1; c >= 0; --c) {
        self[actionfiguresRowBounds][0][c] = c;
        self[actionfiguresRowBounds][1][c] = self[actionfiguresMax] - 1 - c;
    }
    self[actionfiguresJiggleX] = 0;
    self[actionfiguresJiggleY] = 0;
    self[actionfigures_UnboxJiggleX] = 0;
    self[actionfigures_UnboxJiggleY] = 0;
    self[actionfigures_UnboxOffsetY] = 0;
    self[actionfiguresCharacterScaleX] = -1;
    self[actionfiguresCharacterScaleY] = 1;
    self[actionfiguresBoxScaleX] = 1;
    self[actionfiguresBoxScaleY] = 1;
    self[actionfiguresStand] = 0;
    self[actionfiguresCountdown] = kCountdown;
    self[actionfiguresSquishX] = 1;
    self[actionfiguresSquishY] = 1;
    MenuFigures_Create(f);
}

void MenuGallery_Transfer(kwl::Frame& f) {
    auto& self = f.self;
    if (Not(self[starSteal])) return;
    self[starPause] -= 1;
    if (Not(self[starPause])) {
        self[starPause] = self[starPauseMax];
        f.global[g::coins] -= self[starSpeed];
        self[starSteal] -= self[starSpeed];
    }
    if (Lt(self[starSteal], self[starSpeed])) {
        int owned = 0;
        const int count = ToInt(self[actionfiguresMax]);
        for (int i = 0; i < count; ++i) owned += Ne(State(f, i), kNotOwned) ? 1 : 0;
        if (owned >= count) f.Call(achievement_Update, kAllFigures, 0);
        self[starSteal] = 0;
        f.Call(game_Save, undefined, undefined, undefined);
        f.Call(sound_Coin);
        self[actionfiguresSquishY] = kPaidSquish;
    }
}

void MenuGallery_ZoomBack(kwl::Frame& f) {
    auto& self = f.self;
    if (!Eq(self[menuDepth], kCollection)) return;
    self[actionfiguresCharacterScaleX] -= Sign(self[actionfiguresCharacterScaleX]) * kZoomBack;
    self[actionfiguresCharacterScaleY] -= Sign(self[actionfiguresCharacterScaleY]) * kZoomBack;
}

void MenuGallery_Move(kwl::Frame& f, Val& left, Val& right, Val& up, Val& down, const Val& codeH,
                      const Val& codeV) {
    auto& self = f.self;
    const int rows = ToInt(self[actionfiguresRows]);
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
    bool block = false;
    bool grid = false;
    Val depth = self[menuDepth];
    Val hold = 0;
    if (Ge(depth, kPoses)) {
        // A held up or down zooms on every step and keeps left and right out.
        for (auto player : f.With(Asset(REF_OBJECT, pPlayer))) {
            if (!f.Has(f.self, isPlayer) || Not(f.self[isPlayer])) continue;
            hold = f.self[act_Down] - f.self[act_Up];
            if (Ne(hold, 0)) {
                f.other[menuInputHold][2] = 0;
                break;
            }
        }
    }
    if (Eq(depth, kPageMenu)) {
        if (d == rows) {
            self[actionfiguresJiggleX] = kJiggle;
            self[actionfiguresValue] = Eq(self[actionfiguresValue], 1) ? 0 : 1;
        } else if (d == -rows) {
            self[actionfiguresJiggleX] = -kJiggle;
            self[actionfiguresValue] = Eq(self[actionfiguresValue], 0) ? 1 : 0;
        }
        self[menuHorizontal] = 0;
    } else if (Eq(depth, kShop) || Eq(depth, kCollection)) {
        self[menuHorizontal] = -1;
        grid = true;
    } else if (Eq(depth, kBuy) || Eq(depth, kUnboxPrompt) || Eq(depth, kUnboxConfirm)) {
        self[menuHorizontal] = 0;
        block = true;
    } else if (Eq(depth, kPoses)) {
        if (Ne(hold, 0)) {
            block = true;
            d = 0;
        }
        self[actionfiguresActionValue] += d;
        if (Lt(self[actionfiguresActionValue], 0)) self[actionfiguresActionValue] = self[actionfiguresActions];
        if (Gt(self[actionfiguresActionValue], self[actionfiguresActions])) self[actionfiguresActionValue] = 0;
    } else if (Eq(depth, kStepThrough)) {
        if (Ne(hold, 0)) {
            block = true;
            d = 0;
        }
        self[coordShift][2][4][3] = f.Call(fn::round, self[coordShift][2][4][3] + d);
        self[menuHorizontal] = 1;
        self[actionfiguresCharacterScaleX] += -hold * kZoomStep * Sign(self[actionfiguresCharacterScaleX]);
        self[actionfiguresCharacterScaleY] += -hold * kZoomStep * Sign(self[actionfiguresCharacterScaleY]);
    }
    if (block) {
        left = right = up = down = 0;
        d = 0;
    }
    if (grid) {
        self[coordShift][2][4][3] = 0;
        Val v = self[actionfiguresValue];
        Val across = self[actionfiguresColumns] - 1;
        Val wrap = self[actionfiguresMax] - self[actionfiguresColumns];
        if (d == -1) {
            self[actionfiguresJiggleX] = kJiggle;
            self[actionfiguresValue] = InRowBound(f, v, 0) ? Val(v + across) : Val(v + d);
        } else if (d == 1) {
            self[actionfiguresJiggleX] = -kJiggle;
            self[actionfiguresValue] = InRowBound(f, v, 1) ? Val(v - across) : Val(v + d);
        } else if (d == rows) {
            self[actionfiguresJiggleY] = -kJiggle;
            self[actionfiguresValue] = InColumnBound(f, v, 1) ? Val(v - wrap) : Val(v + d);
        } else if (d == -rows) {
            self[actionfiguresJiggleY] = kJiggle;
            self[actionfiguresValue] = InColumnBound(f, v, 0) ? Val(v + wrap) : Val(v + d);
        }
        BoxStatus(f);
    }
    self[sprite_index] = Asset(REF_SPRITE, kSpriteMenuSelector);
    self[selectorFrames] = f.Call(fn::sprite_get_number, self[sprite_index]);
}

void MenuGallery_FigureSetUp(kwl::Frame& f) {
    auto& self = f.self;
    Val nameKey = self[actionfiguresInfo][self[actionfiguresValue]][1];
    bool stand = false;
    for (int k : kOnStand) stand = stand || Eq(nameKey, k);
    self[actionfiguresStand] = stand ? kStandHeight : 0;
    Val size = Abs(self[actionfiguresCharacterScaleX]);
    self[actionfiguresCharacterScaleX] = Eq(nameKey, kFacesRight) ? size : Val(-size);
    Clamp(f, actionfiguresCharacterScaleX);
    Clamp(f, actionfiguresCharacterScaleY);
    self[actionfiguresBoxScaleX] = Abs(self[actionfiguresCharacterScaleX]);
    self[actionfiguresBoxScaleY] = Abs(self[actionfiguresCharacterScaleY]);
}

namespace {

// The confirm of the step-through view: the chosen icon's pose plays.
void PlayChosen(kwl::Frame& f) { f.self[actionfiguresActive] = f.self[actionfiguresActionValue] - 1; }

void ConfirmByDepth(kwl::Frame& f) {
    auto& self = f.self;
    Val v = Selected(f);
    Val state = State(f, v);
    Val price = self[actionfiguresInfo][v][0] * (1 + self[actionfiguresRebox]);
    Val depth = self[menuDepth];
    if (Eq(depth, kPageMenu)) {
        if (Eq(v, 0)) {
            self[menuDepth] = kShop;
            self[actionfiguresBuy] = 1;
        } else if (Eq(v, 1)) {
            self[menuDepth] = kCollection;
            self[actionfiguresBuy] = 0;
        }
        self[actionfiguresCharacterScaleX] = -1;
        self[actionfiguresCharacterScaleY] = 1;
        self[actionfiguresValue] = 0;
        Sound(f, kSoundMenuEnter);
    } else if (Eq(depth, kShop)) {
        if (Eq(state, kBoxed)) {
            Sound(f, kSoundRefusal);
        } else if (Ge(f.global[g::coins], price)) {
            self[menuDepth] = kBuy;
            Sound(f, kSoundMenuEnter);
        } else {
            Sound(f, kSoundRefusal);
        }
    } else if (Eq(depth, kBuy)) {
        for (auto keeper : f.With(Asset(REF_OBJECT, oVaduv))) {
            f.self[isHappy] = 1;
            f.self[sprite_index] = Asset(REF_SPRITE, kSpriteGalleryShopkeeperHappy);
        }
        self[starSteal] = price;
        self[starSpeed] = self[actionfiguresStarSpeed];
        self[starPause] = 1;
        if (Eq(state, kUnboxed)) {
            f.Call(sound_Menu, Asset(REF_SOUND, kSoundGalleryRebox), 1, 1, undefined, kReboxGain);
        }
        Sound(f, kSoundMenuEnter);
        f.global[g::array_ActionFigures][v] = kBoxed;
        self[menuDepth] = kShop;
    } else if (Eq(depth, kCollection) && Eq(state, kNotOwned)) {
        Sound(f, kSoundRefusal);
    } else if (Eq(depth, kCollection) && Eq(state, kUnboxed)) {
        self[menuDepth] = kPoses;
        self[actionfiguresActionValue] = 1;
        Sound(f, kSoundMenuEnter);
    } else if (Eq(depth, kCollection) || Eq(depth, kUnboxPrompt)) {
        // A boxed figure in the collection goes to the unbox prompt.
        Sound(f, kSoundMenuEnter);
        self[actionfiguresActionValue] = 1;
        self[menuDepth] = depth + 1;
    } else if (Eq(depth, kUnboxConfirm)) {
        f.global[g::array_ActionFigures][v] = kUnboxed;
        self[actionfigures_UnboxJiggleX] = kUnboxJiggleX;
        self[actionfigures_UnboxJiggleY] = kUnboxJiggleY;
        Sound(f, kSoundMenuEnter);
        f.Call(sound_Menu, Asset(REF_SOUND, kSoundGalleryUnbox), 1, 1, undefined, kUnboxGain);
        f.Call(game_Save, undefined, undefined, undefined);
        self[actionfiguresActionValue] = 1;
        self[menuDepth] += 1;
    } else if (Eq(depth, kPoses)) {
        if (Ne(self[actionfiguresActionValue], 0)) {
            self[coordShift][2][4][3] = 0;
            self[coordShift][2][4][6] = 0;
        } else {
            self[menuDepth] = kStepThrough;
        }
        Sound(f, kSoundMenuEnter);
        PlayChosen(f);
    } else if (Eq(depth, kStepThrough)) {
        PlayChosen(f);
    }
}

}  // namespace

void MenuGallery_Confirm(kwl::Frame& f) {
    auto& self = f.self;
    self[actionfiguresActive] = -9999;
    if (Ne(self[menuDepth], kPageMenu) && Hidden(f)) {
        Sound(f, kSoundRefusal);
        BoxStatus(f);
        return;
    }
    ConfirmByDepth(f);
    if (Lt(self[menuDepth], kPoses)) {
        self[coordShift][2][4][4] = 0;
        self[coordShift][2][4][5] = 0;
        self[coordShift][2][4][6] = 0;
    } else {
        Val s = Gt(self[actionfiguresActive], -1)
                    ? Val(self[actionfiguresInfo][Selected(f)][self[actionfiguresActive] + 3])
                    : Val(self[coordShift][2][4][2]);
        self[coordShift][2][4][2] = s;
        self[coordShift][2][4][4] = f.Call(fn::sprite_get_number, s);
        self[coordShift][2][4][5] = f.Call(fn::sprite_get_speed, s) / 60;
    }
    BoxStatus(f);
}

void MenuGallery_Cancelled(kwl::Frame& f) {
    auto& self = f.self;
    Val depth = self[menuDepth];
    if (Eq(depth, kPageMenu)) {
        self[actionfiguresValue] = 0;
    } else if (Eq(depth, 3) || Eq(depth, 4)) {
        self[menuDepth] = kPageMenu;
        self[actionfiguresValue] = 1;
    } else if (Eq(depth, kUnboxConfirm)) {
        self[menuDepth] = kCollection;
    }
}
