// The file-select card, oFileSelect: one save-slot card of the title room.
// Its step turns the slot's preloaded save into the card's statistics (play
// time, characters, hard-mode variant, cleared stages, coins, whether the
// slot has everything) once per preload, makes the card's back (the second
// instance that shows the slot's characters) and eases the pick squash back.
// Its draw shows the back's portraits, or the card's trophies, its two layers
// and its counter icons, from the layout the object batcher works out.
#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

using kwl::Val;
using frontend::Inst;
using frontend::Obj;
using frontend::Snd;
using frontend::Spr;


using game::assets::oButtonPrompt;
using game::assets::oFileSelect;
using game::assets::oStage_InView;
using game::assets::kTrophySprite;
using game::assets::kSpriteCardPortraits;
using game::assets::kSpriteCardTrophies;
using game::assets::kSpriteCardBack;
using game::assets::kSpriteCardFront;
using game::assets::kSpriteCardClears;
using game::assets::kSpriteCardCloudCoins;
using game::assets::kSpriteCardCometCoins;
using game::assets::kSpriteCardMoonCoins;

// Portrait hops staggered by the card's place and by 8 frames between the two.
constexpr double kBounceStagger = 0.2;
constexpr double kBounceSecond = 8;
constexpr double kSparkleCooldown = 30;
constexpr double kTeamSpeed = -0.25;
// A button prompt in the title room stays this long after a touch.
constexpr double kPromptWindow = 300;
// What the slot needs for everything: stages, cloud, comet and moon coins,
// figures, records, scoreboard entries and minigames.
constexpr double kAllStages = 60;
constexpr double kAllCloudCoins = 60;
constexpr double kAllCometCoins = 55;
constexpr double kAllMoonCoins = 100;
constexpr int kFigures = 64;
constexpr int kRecords = 40;
constexpr int kScores = 30;
constexpr int kMinigames = 5;
constexpr double kScoreCleared = 2;
constexpr double kMinigameBest = 5;
// The preloaded hard-mode value and the card's variant it gives.
constexpr double kVariantHard = 2;
constexpr double kVariantHarder = 4;
constexpr double kVariantEraseOnly = 6;
constexpr double kStateUnreadable = 2;

// Counts the entries of a list that read as true.
double CountTrue(kwl::Frame& f, const kwl::Val& list) {
    double count = 0;
    const double n = ToReal(f.Call(fn::array_length, list));
    Val copy = list;
    for (int i = 0; i < n; ++i) {
        if (IsTrue(copy[i])) count += 1;
    }
    return count;
}

}  // namespace

KWL_EVENT(kwl_Object_oFileSelect_Create_0) {
    Call(object_Variables);
    Call(text_Variables, undefined, 1);
    self[coordShift] = -1;
    self[csCount] = 0;
    self[file] = 0;
    self[mode] = 0;
    self[timeFormat] = -1;
    self[flashToggle] = 0;
    self[isFront] = 1;
    self[hasBack] = -1;
    self[fullClearFlag] = 0;
    Val hops = Call(fn::array_create, 2, 0);
    self[titleCard_Bounce_Y] = hops;
    Val first = Call(fn::floor, self[x] * kBounceStagger);
    Val timers = Call(fn::array_create, 2, 0);
    timers[0] = first;
    timers[1] = first + kBounceSecond;
    self[titleCard_Bounce_Timer] = timers;
    self[fileWidth] = Call(fn::ceil, Call(fn::sprite_get_width, Spr(kSpriteCardFront)) * 0.5);
    self[fileHeight] = Call(fn::ceil, Call(fn::sprite_get_height, Spr(kSpriteCardFront)) * 0.5);
    self[fileSelected] = 0;
    self[squish_XScale] = 1;
    self[squish_YScale] = 1;
    self[teamOffset_Y] = 0;
    self[teamSpeed_Y] = kTeamSpeed;
    self[teamSquish_XScale] = 1;
    self[teamSquish_YScale] = 1;
    self[numbers_BounceX] = 0;
    self[numbers_BounceY] = 0;
    self[hardMode] = 0;
    self[g_SaveFileOK] = 0;
    self[fileFormat] = 0;
    self[sparkleLayer] = 0;
    self[cooldown_Sparkles] = kSparkleCooldown;
    self[drawBack] = 0;
    self[drawTrophies] = 0;
    self[trophyFrame] = 0;
    self[trophyFrames] = Call(fn::sprite_get_number, Spr(kTrophySprite));
    self[trophyFrameRate] = global[g::FPS][10];
    self[trophyOffset_Y] = 0;
}

namespace {

struct FileSelectStep : kwl::Frame {
    using kwl::Frame::Frame;

    Val slot;

    void Run() {
        Call(squish_Return);
        self[isInView] = Call(fn::place_meeting, self[x], self[y], Obj(oStage_InView));
        if (Not(self[isFront])) return;
        slot = self[file];
        if (!IsTrue(Call(fn::variable_global_exists, "preload_SaveFile"_s)) ||
            Eq(global[g::preload_SaveFile][slot], 0)) {
            self[hardMode] = 0;
            if (IsTrue(self[hasBack])) {
                for (auto back : With(self[hasBack])) self[hardMode] = 0;
            }
            return;
        }
        for (auto prompt : With(Obj(oButtonPrompt))) {
            if (Lt(self[collisionClear_Window], kPromptWindow)) {
                self[collisionClear_Window] = kPromptWindow;
                self[collisionClear] = self[collisionClear_Window];
            }
        }
        if (IsTrue(self[timeFormat])) return;
        self[timeFormat] = 1;
        KWL_TRY {
            Statistics();
        }
        KWL_CATCH(e) {
            Call(msgbox, "INVALID JSON STRUCTURE"_s, e);
            global[g::preload_SaveFile][slot] = kStateUnreadable;
        }
    }

    void Statistics() {
        global[g::preload_GameTime][slot] = Call(timer_Format, 0, 2);
        self[p1] = Call(fn::floor, Call(fn::real, global[g::preload_Players][slot][0]));
        self[p2] = Call(fn::floor, Call(fn::real, global[g::preload_Players][slot][1]));
        self[hardMode] = Call(fn::real, global[g::preload_HardMode][slot]);
        if (Eq(self[p1], -1)) self[p1] = self[p2];
        Val variant = self[hardMode];
        if (Eq(variant, 1) || Eq(variant, 2)) {
            self[hardMode] = kVariantHard;
            self[p1] = variant - 1;
        } else if (Eq(variant, 3)) {
            self[hardMode] = kVariantHarder;
        } else if (Eq(variant, 4)) {
            self[hardMode] = kVariantEraseOnly;
        } else {
            self[hardMode] = 0;
        }
        if (Eq(self[p1], -1)) self[p1] = 0;
        Clears();
        self[coins_Cloud] = CountTrue(*this, global[g::preload_CloudCoins][slot]);
        self[coins_Comet] = CountTrue(*this, global[g::preload_CometCoins][slot]);
        MoonCoins();
        if (Not(self[hasBack])) MakeBack();
        double figures = 0;
        for (int i = 0; i < kFigures; ++i) {
            figures += ToReal(Sign(Call(fn::real, global[g::preload_ActionFigures][slot][i])));
        }
        double records = 0;
        for (int i = 0; i < kRecords; ++i) {
            records += ToReal(Sign(Call(fn::real, global[g::preload_Records][slot][i])));
        }
        double scores = 0;
        for (int i = 0; i < kScores; ++i) {
            if (Ge(global[g::preload_Scoreboard][slot][i], kScoreCleared)) scores += 1;
        }
        double games = 0;
        for (int i = 0; i < kMinigames; ++i) {
            if (Ge(global[g::preload_Minigames][slot][i], kMinigameBest)) games += 1;
        }
        self[fullClearFlag] = Ge(self[clears_Wheel], kAllStages) && Ge(self[coins_Cloud], kAllCloudCoins) &&
                              Ge(self[coins_Comet], kAllCometCoins) && Ge(self[coins_Moon], kAllMoonCoins) &&
                              IsTrue(global[g::preload_SunCoin][slot]) && Ge(figures, kFigures) &&
                              Ge(records, kRecords) && Ge(scores, kScores) && Ge(games, kMinigames);
    }

    // A stage counts when either entry of its pair is at least 2.
    void Clears() {
        self[clears_Wheel] = 0;
        Val list = global[g::preload_StageClears][slot];
        const double n = IsTrue(Call(fn::is_array, list)) ? ToReal(Call(fn::array_length, list)) : 0;
        for (int i = 0; i < n; i += 2) {
            if (Ge(Call(fn::real, list[i]), 2) || Ge(Call(fn::real, list[i + 1]), 2)) self[clears_Wheel] += 1;
        }
    }

    // Each stage's entry holds its five moon-coin flags joined with "-".
    void MoonCoins() {
        self[coins_Moon] = 0;
        Val list = global[g::preload_MoonCoins][slot];
        const double n = ToReal(Call(fn::array_length, list));
        for (int i = 0; i < n; ++i) {
            Val parts = Call(fn::string_split, list[i], "-"_s);
            self[coins_Moon] += CountTrue(*this, parts);
        }
    }

    void MakeBack() {
        Val back = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Objects], Obj(oFileSelect));
        self[hasBack] = back;
        Val cardFile = self[file];
        Val cardP1 = self[p1];
        Val cardP2 = self[p2];
        Val variant = self[hardMode];
        for (auto each : With(back)) {
            self[isFront] = 0;
            self[file] = cardFile;
            self[p1] = cardP1;
            self[p2] = cardP2;
            self[hardMode] = variant;
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oFileSelect_Step_0, FileSelectStep);

KWL_EVENT(kwl_Object_oFileSelect_Other_5) { Call(clear_Surface_Text); }

namespace {

// One row of the card's layout table: its x, y and, on the trophy rows,
// frame and alpha. The card's own row and the icon anchors hold only x and y.
struct Row {
    Val x, y, frame, alpha;
};

struct FileSelectDraw : kwl::Frame {
    using kwl::Frame::Frame;

    Row At(int row) {
        Val r = self[coordShift][row];
        return {r[0], r[1], 0, 1};
    }
    Row Trophy(int row) {
        Val r = self[coordShift][row];
        return {r[0], r[1], r[2], r[3]};
    }

    void Portrait(const Val& frame, const Val& px, const Val& py, const Val& xScale) {
        Call(fn::draw_sprite_ext, Spr(kSpriteCardPortraits), frame, px, py, xScale, self[teamSquish_YScale], 0,
             16777215, 1);
    }

    void Run() {
        if (IsTrue(self[drawBack])) {
            Val squishX = self[teamSquish_XScale];
            if (Eq(self[p2], 0)) {
                Portrait(self[pp2], self[portraitX3], self[portraitY2], -squishX);
                Portrait(self[pp1], self[portraitX1], self[portraitY1], squishX);
            } else if (Eq(self[p2], 1)) {
                Portrait(self[pp1], self[portraitX1], self[portraitY1], squishX);
                Portrait(self[pp2], self[portraitX3], self[portraitY2], -squishX);
            } else {
                Portrait(self[pp1], self[portraitX2], self[portraitY1], self[teamSquish_XScale1]);
            }
            return;
        }
        if (Not(self[isFront]) || Eq(self[coordShift], -1)) return;
        if (IsTrue(self[drawTrophies])) {
            // Back to front: the outer trophies first, the middle one last.
            for (int row : {5, 9, 6, 8, 7}) {
                Row t = Trophy(row);
                double xScale = row <= 6 ? -1 : 1;
                Call(fn::draw_sprite_ext, Spr(kSpriteCardTrophies), t.frame, t.x, t.y + self[trophyOffset_Y], xScale,
                     1, 0, 16777215, t.alpha);
            }
        }
        Row card = At(0);
        for (int32_t layer : {kSpriteCardBack, kSpriteCardFront}) {
            Call(fn::draw_sprite_ext, Spr(layer), self[fileFormat], card.x, card.y, self[squish_XScale],
                 self[squish_YScale], 0, 16777215, 1);
        }
        if (Not(self[g_SaveFileOK])) return;
        const int32_t icons[] = {kSpriteCardClears, kSpriteCardCloudCoins, kSpriteCardCometCoins, kSpriteCardMoonCoins};
        for (int i = 0; i < 4; ++i) {
            Row icon = At(i + 1);
            Call(fn::draw_sprite, Spr(icons[i]), self[iF], icon.x, icon.y);
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oFileSelect_Draw_0, FileSelectDraw);
