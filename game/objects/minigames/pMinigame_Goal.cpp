// The minigame goal parent: how a minigame ends (a touch wins, the last life
// lost is signalled from outside through alarm 1), the results that follow
// (a fade, then a tally of coins, lives and score with two bonuses), the
// progress and best score stored in array_Minigame, the save, the results
// menu and the warp back to the room the players came from. The children of
// this object run its Create and begin step and inherit the rest.
//
// isActive is the goal's state: 0 play, 1 won and fading in, -1 lost and
// fading in, 2 the results. resultsStep walks the results: 0 wait, 1 the
// rows, 2 the bonuses, 3 the best-score label and the menu, 4 the way out.
#include <utility>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

constexpr double kWhite = 16777215;
constexpr double kBlack = 0;
constexpr double kGold = 5752309;
// The GUI draw event, whose text list the goal's texts go to.
constexpr double kGuiList = 64;
// The bonuses: every coin of the room, and each life left (each multiplier
// step in the timed minigame).
constexpr double kAllCoinsBonus = 50000;
constexpr double kLifeBonus = 10000;
// Progress values of array_Minigame's element 0: won, and won with every
// coin. Above kBeaten a minigame counts as beaten.
constexpr double kWon = 4;
constexpr double kBeaten = 3;
constexpr int kMinigames = 5;
// The timed minigame, whose multiplier stands in for the lives.
constexpr double kTimedMinigame = 5;
// Achievement for beating every minigame.
constexpr double kAllBeatenAchievement = 15;
// The menu's minigame results page.
constexpr double kResultsPage = 73;
// Begin steps of paused waiting after the results menu has closed.
constexpr double kWaitAfterMenu = 5;
// Widest the bonus texts slide to the left over the score.
constexpr double kBonusSlide = 70;
// Text keys of the score label and the best-score label.
constexpr double kScoreLabel = 348;
constexpr double kBestLabel = 349;

// The phases of the figure that stands beside some goals: its first
// animation, and its second.
constexpr double kFigureFirstAnimation = 1;
constexpr double kFigureSecondAnimation = 3;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The figure's events only move it on from a phase at the end of an
// animation; the goal starts its two animations. The first when the goal
// learns its minigame, one step into the room: the figure greets the run
// and then waits on its first frame. The second when the goal is reached:
// it greets the players who made it, during the fade. A lost run leaves it
// waiting.
void StartFigures(kwl::Frame& goal, double phase) {
    for (auto figure : goal.With(Obj(a::oMinigame_Vozudi))) goal.self[isActive] = phase;
}

// The begin step: the fade, and while the results show their animation,
// their tally and their texts.
class GoalBeginStep : public kwl::Frame {
public:
    void Run();

private:
    void Fade();
    void Results();
    void Animate();
    void Rows();
    void Bonuses();
    void EndTally();
    void OpenMenu();
    void WayOut();
    void Texts();
    // Every stage manager plays the sound.
    void StagePlays(int32_t sound, const Val& gain) {
        for (auto manager : With(Obj(a::oStage))) Call(sfx_Play, Snd(sound), 0, 0, gain);
    }
    void StagePlays(int32_t sound) {
        for (auto manager : With(Obj(a::oStage))) Call(sfx_Play, Snd(sound), 0, 0);
    }
    // Character width of a font index.
    Val CharWidth(const Val& font) { return global[g::fontParameters][font][1]; }
    void Queue(const Val& x, const Val& y, const Val& text, const Val& font, double colour, double align) {
        Call(store_Text, x, y, text, font, colour, align, undefined, undefined, undefined, undefined, kGuiList);
    }
    void QueueScaled(const Val& x, const Val& y, const Val& text, const Val& font, double colour, const Val& yScale) {
        Call(store_Text, x, y, text, font, colour, 0, undefined, 2, 1, yScale, kGuiList);
    }

    Val minigameIndex, skipHeld, livesFactor, bonus1Value, bonus2Value;
};

void GoalBeginStep::Run() {
    Call(text_Variables, 9999 + global[g::room_JustStarted]);
    minigameIndex = self[minigame] - 1;
    const Val state = self[isActive];
    if (Eq(state, 1)) {
        // The first step of a won fade, whichever goal's collision won it.
        if (Not(self[win])) StartFigures(*this, kFigureSecondAnimation);
        self[win] = 1;
        Fade();
    } else if (Eq(state, -1)) {
        Fade();
    } else if (Eq(state, 2)) {
        Results();
    }
}

// 20 steps to black after a win, 100 after a loss; then the results.
void GoalBeginStep::Fade() {
    self[depth] = global[g::layer_Screen];
    self[drawAlpha] = Clamp(self[drawAlpha] + 0.01 + 0.04 * self[win], 0, 1);
    if (Eq(self[drawAlpha], 1)) self[isActive] = 2;
    for (auto pickup : With(Obj(a::oGUI_Collectibles_Animation))) self[finishUp] = 1;
}

void GoalBeginStep::Results() {
    skipHeld = IsTrue(Call(cutscene_HoldToSkip)) ? 1 : 0;
    const Val won = self[win];
    livesFactor = (Eq(self[minigame], kTimedMinigame) ? global[g::multiplier_Minigame] : global[g::lives_Minigame]) * won;
    Animate();
    const bool allCoins = Ge(global[g::coins_Minigame_Collected], global[g::coins_Minigame_Total]);
    bonus1Value = self[bonus1Amount] * (allCoins ? 1 : 0);
    bonus2Value = self[bonus2Amount] * livesFactor + bonus1Value * (Eq(self[drawBonus1], -1) ? 1 : 0);
    self[resultsTimer] += (IsTrue(won) ? 1 : 2) + 3 * skipHeld;
    const Val step = self[resultsStep];
    if (Eq(step, 0)) {
        if (Gt(self[resultsTimer], 60)) {
            self[resultsStep] = 1;
            self[resultsTimer] = 0;
        }
    } else if (Eq(step, 1)) {
        Rows();
    } else if (Eq(step, 2)) {
        Bonuses();
    } else if (Eq(step, 3)) {
        OpenMenu();
    } else if (Eq(step, 4)) {
        WayOut();
    }
    Texts();
}

// The background scrolls and animates; the dividers open and the title card
// unfolds; the tally's columns are placed.
void GoalBeginStep::Animate() {
    const Val won = self[win];
    self[drawAlpha2] = Clamp(self[drawAlpha2] + 0.025 + 0.025 * won, 0, 0.2 + 0.1 * won);
    const double scrollSpeed = 0.5;
    const Val game = self[minigame];
    if (Eq(game, 1)) {
        // This background moves only on its middle frames.
        const double moving = Gt(self[drawIndex], 2) && Lt(self[drawIndex], 7) ? 1 : 0;
        self[drawOffset_X] += scrollSpeed * moving;
        self[drawOffset_Y] += scrollSpeed * 0.5 * moving;
        self[drawIndex] += global[g::FPS][12];
        self[drawSprite] = Spr(a::sMinigame_Background1);
    } else if (Eq(game, 2)) {
        self[drawOffset_X] += scrollSpeed * 2;
        self[drawIndex] += global[g::FPS][12];
        self[drawSprite] = Spr(a::sMinigame_Background2);
    } else if (Eq(game, 3)) {
        self[drawOffset_Y] += scrollSpeed * -1;
        self[drawIndex] += global[g::FPS][15];
        self[drawSprite] = Spr(a::sMinigame_Background3);
    } else if (Eq(game, 4)) {
        self[drawOffset_X] += scrollSpeed;
        self[drawIndex] += global[g::FPS][10];
        self[drawSprite] = Spr(a::sMinigame_Background4);
    } else if (Eq(game, 5)) {
        self[drawOffset_X] += scrollSpeed * 2;
        self[drawOffset_Y] += scrollSpeed * -0.5;
        self[drawIndex] += global[g::FPS][15];
        self[drawSprite] = Spr(a::sMinigame_Background5);
    }
    if (Ge(self[drawSprite], 0) && Gt(self[drawIndex], Call(fn::sprite_get_number, self[drawSprite]))) {
        self[drawIndex] = 0;
    }
    self[dividerXScale] = Clamp(self[dividerXScale] + 2, 0, 18);
    self[titleCardYScale] = Clamp(self[titleCardYScale] + 0.1, 0, 1);
    self[tallyX] = 157;
    self[coinsX] = self[tallyX] - self[coinWidth] - 5;
    self[livesX] = self[coinsX] - self[livesWidthDif];
    self[scoreX] = self[tallyX] - 11;
}

// Coins at 30, lives at 60, the score at 90; the bonuses after 120.
void GoalBeginStep::Rows() {
    const Val timer = self[resultsTimer];
    for (auto [shown, after] : {std::pair{&drawCoins, 30.0}, std::pair{&drawLives, 60.0}, std::pair{&drawScore, 90.0}}) {
        if (Gt(timer, after)) {
            if (Not(self[*shown])) {
                self[*shown] = 1;
                StagePlays(a::kSoundResultsRow);
            }
        } else {
            self[*shown] = 0;
        }
    }
    if (Gt(timer, 120)) {
        self[resultsStep] = 2;
        self[resultsTimer] = 0;
    }
}

// The bonus rows appear, slide down to the score, the all-coins bonus merges
// into the lives bonus, and both slide left into the score.
void GoalBeginStep::Bonuses() {
    if (Gt(self[resultsTimer], 30)) {
        if (Eq(self[drawBonus1], 0)) {
            self[drawBonus1] = 1;
            if (Gt(bonus1Value, 0)) StagePlays(a::kSoundResultsBonus);
        }
    } else {
        self[drawBonus1] = 0;
        self[bonus1_YScale] = 1.3;
    }
    if (Gt(self[resultsTimer], 60)) {
        if (Eq(self[drawBonus2], 0)) {
            self[drawBonus2] = 1;
            if (Gt(bonus2Value, 0)) StagePlays(a::kSoundResultsBonus);
        }
    } else {
        self[drawBonus2] = 0;
        self[bonus2_YScale] = 1.3;
    }
    if (Gt(self[resultsTimer], 90)) {
        // A loss has no bonuses: everything below passes in this step.
        if (Not(self[win])) {
            self[resultsTimer] = 150;
            self[bonusXOffset] = 9999;
        }
        self[bonus1Y] = Clamp(self[bonus1Y] + (self[scoreY] - self[bonus1Y]) * 0.2, self[bonus1Y], self[scoreY]);
        self[bonus2Y] = Clamp(self[bonus2Y] + (self[scoreY] - self[bonus2Y]) * 0.2, self[bonus1Y], self[scoreY]);
    }
    if (Gt(self[resultsTimer], 105) && Eq(self[drawBonus1], 1)) {
        self[drawBonus1] = -1;
        self[bonus2Y] = self[scoreY];
        if (Ne(bonus1Value, 0)) {
            self[bonus2_YScale] = 1.3;
            StagePlays(a::kSoundResultsMerge, 1 - skipHeld);
        }
    }
    if (Gt(self[resultsTimer], 120)) {
        self[bonusXOffset] += 1;
        self[bonusXOffset] = Clamp(self[bonusXOffset] * 1.5, 0, kBonusSlide);
    }
    if (Gt(self[resultsTimer], 120) && Ge(self[bonusXOffset], kBonusSlide)) EndTally();
}

// The bonuses join the score; progress and best score are stored; the save.
void GoalBeginStep::EndTally() {
    self[drawBonus2] = -1;
    self[resultsStep] = 3;
    self[resultsTimer] = 0;
    self[score_YScale] = 1 + self[win];
    Call(minigame_UpdateScore, bonus2Value, 0, undefined, 0);
    const Val completionRank = kWon + (Ne(bonus1Value, 0) ? 1 : 0);
    // Only a minigame's own row is written: a goal outside the five
    // minigames (a room entered without its minigame set) stores nothing.
    const bool hasRow = Ge(minigameIndex, 0) && Lt(minigameIndex, kMinigames);
    if (hasRow && IsTrue(self[win]) && Le(global[g::array_Minigame][minigameIndex][0], completionRank)) {
        global[g::array_Minigame][minigameIndex][0] = completionRank;
    }
    const Val goal = self[id];
    for (auto manager : With(Obj(a::oStage))) {
        if (hasRow && Gt(self[minigame_Score], global[g::array_Minigame][minigameIndex][1])) {
            Of(goal)[highscore] = 1;
            global[g::array_Minigame][minigameIndex][1] = self[minigame_Score];
            Call(sfx_Play, Snd(a::kSoundResultsRecord), 0, 0, 1 - skipHeld);
        } else if (Ne(bonus2Value, 0)) {
            Call(sfx_Play, Snd(a::kSoundResultsNoRecord), 0, 0, 1 - skipHeld);
        }
    }
    int beaten = 0;
    for (int row = 0; row < kMinigames; ++row) {
        if (Gt(global[g::array_Minigame][row][0], kBeaten)) ++beaten;
    }
    if (beaten >= kMinigames) Call(achievement_Update, kAllBeatenAchievement);
    Call(game_Save);
}

void GoalBeginStep::OpenMenu() {
    if (Not(skipHeld) && !Gt(self[resultsTimer], 180)) return;
    self[menu] = Call(menu_Open, Obj(a::pPlayer));
    const Val opened = self[menu];
    for (auto page : With(opened)) {
        self[menu] = kResultsPage;
        self[menuType] = 1;
        self[currentSelection] = self[menu];
    }
    self[activeMenu] = kWaitAfterMenu;
    self[resultsStep] = 4;
}

// Once the menu has gone: a few paused steps, then unpause and warp back.
void GoalBeginStep::WayOut() {
    if (Not(self[activeMenu])) return;
    if (IsTrue(Call(fn::instance_exists, Obj(a::oMenu)))) return;
    Call(pause_Target, 1, 0);
    Call(sound_Pause);
    self[activeMenu] -= 1;
    if (Eq(self[activeMenu], 0)) {
        Call(pause_Target, 0, 0);
        Call(WarpBack);
    }
}

// The texts of this step: the score label, the best-score label, the bonus
// texts, the score, the coins and the lives.
void GoalBeginStep::Texts() {
    const Val won = self[win];
    Val scoreText = ""_s;
    for (auto manager : With(Obj(a::oStage))) scoreText = self[minigame_ScoreString];
    Val bonus2Text = bonus2Value * won;
    const Val bonusPad = Ge(bonus2Text, 100000) ? " "_s : ""_s;
    if (Ne(bonus2Text, 0)) bonus2Text = Call(fn::string, "+{0}"_s, bonus2Text);
    Val bonus1Text = bonus1Value * won;
    bonus1Text = Ne(bonus1Text, 0) ? Call(fn::string, "+{0}{1}"_s, bonusPad, bonus1Text) : ""_s;
    const Val fontMain = Call(font_Set, 1);
    const Val fontLabel = Call(font_Set, 2);
    if (IsTrue(self[drawScore])) {
        Queue(self[scoreX], self[scoreY], Call(translate, kScoreLabel), fontLabel, kWhite, 2);
        if (Ge(self[resultsStep], 3) && IsTrue(self[highscore])) {
            Call(text_Pulse);
            const Val colour = Call(fn::merge_color, kGold, kWhite, self[text_PulseValue]);
            Call(store_Text, 162, 169, Call(translate, kBestLabel), fontLabel, colour, 1, undefined, undefined,
                 undefined, undefined, kGuiList);
        }
        if (IsTrue(won)) {
            const Val bonusTextX = self[tallyX] + 27 + Call(fn::string_length, scoreText) * CharWidth(fontMain) -
                                   Call(fn::string_length, bonusPad) * CharWidth(fontLabel);
            if (IsTrue(self[drawBonus1])) {
                QueueScaled(bonusTextX - self[bonusXOffset], self[bonus1Y], bonus1Text, fontMain, kGold,
                            self[bonus1_YScale]);
            }
            if (IsTrue(self[drawBonus2])) {
                QueueScaled(bonusTextX - self[bonusXOffset], self[bonus2Y], bonus2Text, fontMain, kGold,
                            self[bonus2_YScale]);
            }
        }
        QueueScaled(self[tallyX] + 7, self[scoreY], scoreText, fontMain, kWhite, self[score_YScale]);
    }
    self[score_YScale] = Clamp(self[score_YScale] - 0.05, 1, 2);
    self[bonus1_YScale] = Clamp(self[bonus1_YScale] - 0.05, 1, 2);
    self[bonus2_YScale] = Clamp(self[bonus2_YScale] - 0.05, 1, 2);
    if (IsTrue(self[drawCoins])) {
        self[coinFrame] += self[coinFrameRate];
        if (Gt(self[coinFrame], self[coinFrames])) self[coinFrame] = 0;
        Val coinsCount = global[g::coins_Minigame_Collected];
        // At least three digits: 007, 042, 120.
        if (Lt(coinsCount, 100)) {
            coinsCount = Call(fn::string, Lt(coinsCount, 10) ? "00{0}"_s : "0{0}"_s, coinsCount);
        }
        const Val coinsText = Call(fn::string, "{0}/{1}"_s, coinsCount, self[coinsTotal]);
        Queue(self[tallyX], self[coinsY], coinsText, fontMain, kWhite, 0);
        self[tallyX] += Call(fn::string_length, coinsText) * CharWidth(fontMain);
    }
    if (IsTrue(self[drawLives])) {
        Queue(self[tallyX], self[livesY], Call(fn::string, "x{0}"_s, livesFactor), fontMain, kWhite, 2);
    }
}

}  // namespace

KWL_EVENT(kwl_Object_pMinigame_Goal_Create_0) {
    Call(object_Variables);
    Call(text_Variables);
    self[canDrawText] = 1;
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, kGuiList);
    const Val cardHeight = Call(fn::sprite_get_height, Spr(a::sMinigame_TitleCard));
    self[drawAlpha] = 0;
    self[drawAlpha2] = 0;
    self[minigame] = 0;
    self[resultsTimer] = 0;
    self[resultsStep] = 0;
    self[dividerXScale] = 0;
    self[titleCardYScale] = 0;
    self[titleCardYOffset] = 10 + cardHeight / 2;
    self[dividerYOffset] = 15 + cardHeight;
    self[rH] = 15;
    self[drawCoins] = 0;
    self[coinWidth] = Call(fn::sprite_get_width, Spr(a::kSpriteHudCollectible));
    self[coinsY] = self[dividerYOffset] + 16;
    self[coinsIconY] = self[coinsY] - 2.5;
    self[coinFrame] = 0;
    self[coinFrames] = Call(fn::sprite_get_number, Spr(a::kSpriteHudCollectible));
    self[coinFrameRate] = global[g::FPS][15];
    self[drawLives] = 0;
    self[livesWidthDif] = (Call(fn::sprite_get_width, Spr(a::kSpriteMinigameLife1)) - self[coinWidth]) * 0.5;
    self[livesY] = self[coinsY] + self[rH];
    self[livesIconY] = self[livesY] - 2.5;
    self[livesSprite] = Spr(a::kSpriteNoLivesIcon);
    self[drawScore] = 0;
    self[scoreY] = self[livesY] + self[rH];
    self[score_YScale] = 1;
    self[drawBonus1] = 0;
    self[bonus1Amount] = kAllCoinsBonus;
    self[bonus1Y] = self[coinsY];
    self[bonus1_YScale] = 1;
    self[drawBonus2] = 0;
    self[bonus2Amount] = kLifeBonus;
    self[bonusXOffset] = 0;
    self[bonus2Y] = self[livesY];
    self[bonus2_YScale] = 1;
    self[win] = 0;
    self[highscore] = 0;
    // The results background: none until the results pick the minigame's.
    self[drawSprite] = -1;
    self[drawIndex] = 0;
    Call(text_Pulse, 1);
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_pMinigame_Goal_Alarm_0) {
    self[minigame] = global[g::mode_Minigame];
    self[titleCardSprite] = self[minigame] - 1;
    const Val game = self[minigame];
    if (Eq(game, 1)) {
        self[livesSprite] = Spr(a::kSpriteMinigameLife1);
    } else if (Eq(game, 2)) {
        self[livesSprite] = Spr(a::kSpriteMinigameLife2);
    } else if (Eq(game, 3)) {
        self[livesSprite] = Spr(a::kSpriteMinigameLife3);
    } else if (Eq(game, 4)) {
        self[livesSprite] = Spr(a::kSpriteMinigameLife4);
    }
    self[coinsTotal] = global[g::coins_Minigame_Total];
    StartFigures(*this, kFigureFirstAnimation);
}

// The win: stop the stage, pause, start the win music, close any menu.
KWL_EVENT(kwl_Object_pMinigame_Goal_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    global[g::timer_Stop] = 1;
    self[isActive] = 1;
    Call(pauseSet, 1, 0);
    Call(sound_Pause);
    for (auto music : With(Obj(a::oMusic))) self[alarm][4] = 1;
    for (auto open : With(Obj(a::oMenu))) Call(menu_Close);
    if (Eq(self[object_index], Obj(a::oMinigame_Goal_READY_AIM_FIRANHA))) {
        self[sprite_index] = Spr(a::kSpriteNoLivesIcon);
        for (auto player : With(other)) Call(sfx_Play, Snd(a::kSoundGoalVoice), 100, 0, 0.4);
    }
}

// The loss, once the last life's death delay has run out.
KWL_EVENT(kwl_Object_pMinigame_Goal_Alarm_1) {
    Call(pauseSet, 1, 0);
    Call(sound_Pause);
    for (auto music : With(Obj(a::oMusic))) self[alarm][5] = 1;
    for (auto open : With(Obj(a::oMenu))) Call(menu_Close);
    global[g::timer_Stop] = 1;
}

KWL_EVENT_FRAME(kwl_Object_pMinigame_Goal_Step_1, GoalBeginStep);

KWL_EVENT(kwl_Object_pMinigame_Goal_Other_5) { Call(clear_Surface_Text, undefined); }

// The results screen in GUI pixels: the fade, the tiled background, the
// dividers around the title card, the coin and lives icons, then the texts.
KWL_EVENT(kwl_Object_pMinigame_Goal_Draw_64) {
    if (IsTrue(self[isActive])) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteResultsFade), 0, -10, -10, 350, 200, 0, kBlack, self[drawAlpha]);
        if (Ge(self[drawSprite], 0)) {
            Call(fn::draw_sprite_tiled_ext, self[drawSprite], self[drawIndex], self[drawOffset_X], self[drawOffset_Y], 1,
                 1, kWhite, self[drawAlpha2]);
        }
        Call(fn::draw_sprite_ext, Spr(a::kSpriteResultsDivider), 0, 160, 5, self[dividerXScale], 1, 0, kWhite, 1);
        Call(fn::draw_sprite_ext, Spr(a::sMinigame_TitleCard), self[titleCardSprite], 160, self[titleCardYOffset], 1,
             self[titleCardYScale], 0, kWhite, 1);
        Call(fn::draw_sprite_ext, Spr(a::kSpriteResultsDivider), 0, 160, self[dividerYOffset], self[dividerXScale], 1,
             0, kWhite, 1);
        if (IsTrue(self[drawCoins])) {
            Call(fn::draw_sprite, Spr(a::kSpriteHudCollectible), self[coinFrame], self[coinsX], self[coinsIconY]);
        }
        if (IsTrue(self[drawLives])) Call(fn::draw_sprite, self[livesSprite], 0, self[livesX], self[livesIconY]);
    } else if (Lt(self[isActive], 0)) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteResultsFade), 0, -10, -10, 350, 200, 0, kBlack, self[drawAlpha]);
    }
    Call(draw_TextSurface, undefined);
}
