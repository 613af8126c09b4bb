// The object batcher's end-step pass over the file-select cards: which face
// each card shows, where the pieces of that face go, and the texts it queues.
// The back face holds the slot's player team under two bouncing title cards
// and pops the team up on the selected card; the front face lays out the
// trophies and counter anchors in the card's layout table and queues the
// statistics, the play time or a status message for the draw-end event.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
using frontend::Inst;

// The cloud-coin marker of the title room, lifted towards the current file's
// card while that card has no valid save.
constexpr int32_t kCloudMarker = 100078;
constexpr double kMarkerTop = -1000;
constexpr double kMarkerBottom = 180;

// A save slot's status in the preloaded table: valid, or unreadable.
constexpr double kStatusValid = 1;
constexpr double kStatusUnreadable = 2;
// A title card's bounce: the frames between bounces, the jump and its climb.
constexpr double kBounceWait = 150;
constexpr double kBounceJump = -2;
constexpr double kBounceClimb = 0.2;
// From this variant on the title cards stay still.
constexpr double kStillVariant = 6;
// A card the player stands at keeps this; every other card gets kNotSelected.
constexpr double kSelected = 1;
constexpr double kNotSelected = 9999;
// The team pop-up: runs while the squish is above kPopEnd, rises from below
// kPopRise, and settles at kPopRest.
constexpr double kPopEnd = 0.72;
constexpr double kPopRise = 0.9;
constexpr double kPopRest = 0.65;
constexpr double kPopAccel = 0.5;
constexpr double kPopSquishX = 0.02;
constexpr double kPopSquishY = 0.0155;

// Text colours.
constexpr double kWhite = 16777215;
constexpr double kDim = 12295806;
constexpr double kDimAtGoal = 3808542;
constexpr double kBrightAtGoal = 5752309;
// The event that draws the queued texts (draw end).
constexpr int kTextEvent = 73;
// The status messages: an empty slot by card mode, and an unreadable save.
constexpr int kMessageEmpty = 450;
constexpr int kMessageMode1 = 451;
constexpr int kMessageMode2 = 452;
constexpr int kMessageUnreadable = 453;
// The bottom line blinks with this period.
constexpr double kFlashPeriod = 60;
constexpr double kFlashHalf = 30;
constexpr int kTrophies = 5;
// The trophy result that keeps the plain trophy, and the one that shows the
// gold one at three-quarter alpha.
constexpr double kTrophyPlain = 4;
constexpr double kTrophyGold = 5;
constexpr double kTrophyGoldAlpha = 0.75;

// The four numbers of the front face: the value, its layout row, the anchor
// and text offsets from the card's top left, whether the bounce moves it
// right (+1) or left (-1), whether it rises with the vertical bounce, and the
// value at which it turns gold.
struct Number {
    const kwl::Var& value;
    int row;
    double anchorX, anchorY, textX, textY;
    double bounceXSign;
    bool bounceY;
    double goal;
};

}  // namespace

void ObjectBatcherEndStep::FileCards() {
    const int32_t sparkles[] = {a::kSpriteCardSparkle0, a::kSpriteCardSparkle1, a::kSpriteCardSparkle2,
                                a::kSpriteCardSparkle3};
    const Number numbers[] = {
        {clears_Wheel, 1, 8, 8, 18, 11, 1, true, 60},
        {coins_Cloud, 2, 55, 8, 65, 11, -1, true, 60},
        {coins_Comet, 3, 8, 19, 18, 22, 1, false, 55},
        {coins_Moon, 4, 55, 19, 65, 22, -1, false, 100},
    };
    for (auto card : With(Obj(a::oFileSelect))) {
        if (Eq(global[g::timer_Wave_5], 1)) self[visible] = Call(inView);
        if (Not(self[visible])) continue;
        Val left = self[x] - self[fileWidth];
        Val top = self[y] - self[fileHeight];
        Val titleTop = top + 4;
        Val status = 0;
        if (IsTrue(Call(fn::variable_global_exists, "preload_SaveFile"_s))) {
            status = global[g::preload_SaveFile][self[file]];
        }
        self[g_SaveFileOK] = Eq(status, kStatusValid);
        self[iF] = iconFrame;
        self[drawBack] = IsTrue(self[isFront]) ? Val(false) : Val(self[g_SaveFileOK]);

        if (IsTrue(self[drawBack])) {
            // The back face: the team's three places and the title cards.
            self[portraitX1] = left + 35;
            self[portraitX2] = left + 45;
            self[portraitX3] = left + 55;
            self[portraitY1] = titleTop + self[titleCard_Bounce_Y][0] + self[teamOffset_Y];
            self[portraitY2] = titleTop + self[titleCard_Bounce_Y][1] + self[teamOffset_Y];
            self[pp1] = self[p1] + self[hardMode];
            self[pp2] = self[p2] + self[hardMode];
            if (Not(paused)) {
                for (int i = 1; i >= 0; --i) {
                    if (Lt(self[hardMode], kStillVariant)) {
                        if (IsTrue(self[titleCard_Bounce_Timer][i])) {
                            self[titleCard_Bounce_Timer][i] -= 1;
                        } else {
                            self[titleCard_Bounce_Timer][i] = kBounceWait;
                            self[titleCard_Bounce_Y][i] = kBounceJump;
                        }
                    }
                    if (Lt(self[titleCard_Bounce_Y][i], 0)) self[titleCard_Bounce_Y][i] += kBounceClimb;
                    if (Gt(titleTop + self[titleCard_Bounce_Y][i], titleTop)) self[titleCard_Bounce_Y][i] = 0;
                }
                if (Eq(self[fileSelected], kSelected)) {
                    // The first selected card met this frame keeps the selection.
                    for (auto other : With(Obj(a::oFileSelect))) self[fileSelected] = kNotSelected;
                    self[fileSelected] = kSelected;
                    if (Gt(self[teamSquish_YScale], kPopEnd)) {
                        if (Lt(self[teamSquish_YScale], kPopRise)) self[teamSpeed_Y] += kPopAccel;
                        self[teamOffset_Y] += self[teamSpeed_Y];
                        self[teamSquish_XScale] -= kPopSquishX;
                        self[teamSquish_YScale] -= kPopSquishY;
                        if (Lt(self[portraitX1], self[portraitX2])) self[portraitX1] += 1;
                        if (Gt(self[portraitX3], self[portraitX2])) self[portraitX3] -= 1;
                    } else {
                        self[teamSquish_YScale] = kPopRest;
                    }
                }
            }
            self[teamSquish_XScale1] = self[teamSquish_XScale] * (1 - 2 * self[p1]);
            continue;
        }
        if (Not(self[isFront])) continue;

        // The front face.
        self[numbers_BounceX] = Clamp(self[numbers_BounceX] - 0.5, 0, 9999);
        self[numbers_BounceY] = Clamp(self[numbers_BounceY] - 0.5, 0, 9999);
        self[fileFormat] = status;
        if (IsTrue(Call(fn::instance_exists, Obj(a::oCutscene_Title))) &&
            IsTrue(Of(Obj(a::oCutscene_Title))[erase])) {
            self[fileFormat] = IsTrue(self[g_SaveFileOK]) ? Val(lastCardFrame) : Val(kStatusUnreadable);
        }
        self[coordShift][0][0] = self[x];
        self[coordShift][0][1] = self[y] - 1;
        if (IsTrue(self[g_SaveFileOK])) {
            Val font = Call(font_Set, 1);
            Val charWidth = global[g::fontParameters][font][1];
            Val slot = self[file];
            Val games = global[g::preload_Minigames][slot];
            const int trophies = IsTrue(Call(fn::is_array, games)) ? ToInt(Call(fn::array_length, games)) : 0;
            self[drawTrophies] = trophies == kTrophies;
            if (IsTrue(self[drawTrophies])) {
                if (Not(paused)) self[trophyFrame] += self[trophyFrameRate];
                if (Gt(self[trophyFrame], self[trophyFrames])) self[trophyFrame] = 0;
                for (int i = 0; i < trophies; ++i) {
                    Val result = Call(fn::real, global[g::preload_Minigames][slot][i]);
                    const int row = 5 + i;
                    self[coordShift][row][0] = left + 14 * i + 16 + (i == 2 ? 0.5 : 0) + (i >= 3 ? 1 : 0);
                    self[coordShift][row][1] = top - 11;
                    self[coordShift][row][2] = 2 * i;
                    self[coordShift][row][3] = 1;
                    self[coordShift][row][4] = 0;
                    if (Eq(result, kTrophyGold)) {
                        self[coordShift][row][2] = 2 * i + 1;
                        self[coordShift][row][4] = kTrophyGoldAlpha;
                    } else if (Ne(result, kTrophyPlain)) {
                        self[coordShift][row][3] = 0;
                    }
                }
            } else {
                for (int row = 9; row >= 5; --row) self[coordShift][row][3] = 0;
            }
            Val bx = self[numbers_BounceX];
            Val by = self[numbers_BounceY];
            for (const Number& n : numbers) {
                Val shiftY = n.bounceY ? by : Val(0);
                self[coordShift][n.row][0] = left + n.anchorX + n.bounceXSign * bx;
                self[coordShift][n.row][1] = top + n.anchorY - shiftY;
                Val tx = left + n.textX + n.bounceXSign * bx;
                Val ty = top + n.textY - shiftY;
                Val value = self[n.value];
                Val zeros = Gt(value, 99) ? ""_s : Gt(value, 9) ? "0"_s : "00"_s;
                Val dim = kDim;
                Val bright = kWhite;
                if (Ge(value, n.goal)) {
                    dim = kDimAtGoal;
                    bright = kBrightAtGoal;
                }
                Call(store_Text, tx, ty, zeros, font, dim, 0, undefined, undefined, undefined, undefined, kTextEvent);
                tx += Call(fn::string_length, zeros) * charWidth;
                Call(store_Text, tx, ty, value, font, bright, 0, undefined, undefined, undefined, undefined, kTextEvent);
            }
        } else {
            self[trophyOffset_Y] = Clamp(self[trophyOffset_Y] - 5, -100, 0);
            if (Eq(self[file], global[g::saveFile])) {
                for (auto marker : With(Inst(kCloudMarker))) {
                    self[y] = Clamp(self[y] - 2, kMarkerTop, kMarkerBottom);
                }
            }
        }
        left = self[x] - self[fileWidth];
        top = self[y] - self[fileHeight];
        Val font = Call(font_Set, 2);
        Val bright = kWhite;
        Val pick = IRandomRange(0, 3);
        if (IsTrue(self[fullClearFlag])) {
            bright = kBrightAtGoal;
            Val sparkle = Spr(sparkles[ToInt(pick)]);
            if (Not(paused) && IsTrue(self[cooldown_Sparkles])) {
                self[cooldown_Sparkles] -= 1;
                if (Not(self[cooldown_Sparkles])) {
                    self[cooldown_Sparkles] = IRandomRange(21, 30);
                    // The sparkles alternate between behind and in front of the water.
                    Val layer = global[g::layer_Water_Front];
                    Val colour = Call(fn::make_colour_hsv, 0, 0, 255);
                    if (IsTrue(self[sparkleLayer])) {
                        layer = global[g::layer_Objects];
                        colour = Call(fn::make_colour_hsv, 0, 0, 140);
                    }
                    Val cardX = self[x];
                    Val cardTop = self[bbox_top];
                    Val spark = Call(effect, Obj(a::oEffect), sparkle,
                                     IRandomRange(self[bbox_left], self[bbox_right]), -5, layer, colour,
                                     0.75, 1, undefined);
                    for (auto each : With(spark)) {
                        self[speed_H] = Sign(self[x] - cardX) * 0.05;
                        self[speed_V] = IRandomRange(20, 30) * 0.015;
                        self[destinationX] = 0;
                        self[destinationY] = cardTop - 25;
                        self[sprite_Speed] = 1.5;
                        self[sprite_Loop] = 1;
                    }
                    self[sparkleLayer] += 1;
                    if (Ge(self[sparkleLayer], 2)) self[sparkleLayer] = 0;
                }
            }
        }
        if (Not(paused)) self[flashToggle] += 1;
        if (Ge(self[flashToggle], kFlashPeriod)) self[flashToggle] = 0;
        if (IsTrue(self[g_SaveFileOK])) {
            Call(draw_Timer, left + 5, top + 33 + self[numbers_BounceY], 1, bright, undefined, 0, kTextEvent);
        } else {
            int key = kMessageEmpty;
            if (Eq(self[mode], 1)) key = kMessageMode1;
            if (Eq(self[mode], 2)) key = kMessageMode2;
            if (Eq(status, kStatusUnreadable)) key = kMessageUnreadable;
            Val colour = Gt(self[flashToggle], kFlashHalf) ? Val(kDim) : bright;
            Call(store_Text, left + 45, top + 22, Call(translate, key, undefined, undefined), font, colour, 1, undefined,
                 undefined, undefined, undefined, kTextEvent);
        }
    }
}
