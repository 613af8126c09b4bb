// The file cards as the object batcher lays them out each end step, on the
// stand-in stage: which face a card shows, the back face's team and bouncing
// title cards, the selected card's pop-up, and the front face's layout table,
// trophies, numbers and status message as queued texts.
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// One queued text: where, what, in which colour, with which flag and for
// which event.
struct Queued {
    double x, y;
    std::string text;
    double colour, flag, event;
};
std::vector<Queued>* g_texts = nullptr;
std::vector<std::string>* g_cardCalls = nullptr;

std::string TextOf(kwl::Frame& f, const Val& v) {
    if (IsString(v)) return Value_GetText(Val(v).get());
    char text[32];
    snprintf(text, sizeof text, "%g", ToReal(f.Call(fn::real, v)));
    return text;
}

}  // namespace

KWL_ROUTINE_NAMED(cardtest_StoreText, "cardtest_StoreText", 11) {
    if (g_texts == nullptr) return;
    g_texts->push_back({ToReal(arg(0)), ToReal(arg(1)), TextOf(*this, arg(2)), ToReal(arg(4)), ToReal(arg(5)),
                        ToReal(arg(10))});
}
KWL_ROUTINE_NAMED(cardtest_DrawTimer, "cardtest_DrawTimer", 7) {
    if (g_cardCalls != nullptr) g_cardCalls->push_back(gametest::DescribeCall("draw_Timer", *this));
}
// The message key comes back as the text, "key<n>".
KWL_ROUTINE_NAMED(cardtest_Translate, "cardtest_Translate", 3) {
    Val text;
    Value_InitString(text.get(), ("key" + TextOf(*this, arg(0))).c_str());
    Return(text);
}

namespace {

using gametest::ScriptSwap;

constexpr double kWhite = 16777215;
constexpr double kDim = 12295806;
constexpr double kDimAtGoal = 3808542;
constexpr double kGold = 5752309;

class Cards : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_texts = &texts;
        g_cardCalls = &calls;
        swaps.push_back(std::make_unique<ScriptSwap>(store_Text, cardtest_StoreText));
        swaps.push_back(std::make_unique<ScriptSwap>(draw_Timer, cardtest_DrawTimer));
        swaps.push_back(std::make_unique<ScriptSwap>(translate, cardtest_Translate));
        global[g::pause_All] = 0;
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 100;
        global[g::timer_Wave_5] = 1;
        global[g::saveFile] = 11;
        for (int i = 0; i < 12; ++i) global[g::preload_SaveFile][i] = 0;
        global[g::preload_SaveFile][0] = 1;
        global[g::preload_SaveFile][2] = 2;
    }
    void TearDown() override {
        swaps.clear();
        g_texts = nullptr;
        g_cardCalls = nullptr;
        Stage::TearDown();
    }
    // A card for a slot in view; its statistics are taken as already read so
    // that the card's own step leaves the values a test gives it alone.
    Val Card(double cx, double cy, int slot, bool front) {
        Val card = Create(cx, cy, a::oFileSelect);
        Of(card)[file] = slot;
        Of(card)[isFront] = front ? 1 : 0;
        Of(card)[timeFormat] = 1;
        Of(card)[p1] = 0;
        Of(card)[p2] = 1;
        for (kwl::Var* v : {&clears_Wheel, &coins_Cloud, &coins_Comet, &coins_Moon}) Of(card)[*v] = 0;
        return card;
    }
    double Row(const Val& card, int row, int entry) { return ToReal(Of(card)[coordShift][row][entry]); }
    double Left(const Val& card) { return V(card, x) - V(card, fileWidth); }
    double Top(const Val& card) { return V(card, y) - V(card, fileHeight); }
    // The texts queued for the card's numbers: zeros and value, four times.
    std::vector<Queued> Numbers() {
        std::vector<Queued> numbers;
        for (const Queued& q : texts) {
            if (q.flag == 0) numbers.push_back(q);
        }
        return numbers;
    }

    std::vector<Queued> texts;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// Which face: a back with a valid save shows the back; a card shows its
// front whatever its save; a back without a valid save shows nothing and
// only gets its visibility, status and icon frame.
TEST_F(Cards, TheFaceFollowsTheCardAndItsSave) {
    struct Case {
        int slot;
        bool front;
        bool saveOK, drawBack, laidOut;
    } cases[] = {
        {0, false, true, true, false},
        {0, true, true, false, true},
        {1, true, false, false, true},
        {1, false, false, false, false},
        {2, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + (c.front ? " front" : " back"));
        Val card = Card(100, 80, c.slot, c.front);
        Step();
        EXPECT_TRUE(IsTrue(Of(card)[visible]));
        EXPECT_EQ(IsTrue(Of(card)[g_SaveFileOK]), c.saveOK);
        EXPECT_EQ(IsTrue(Of(card)[drawBack]), c.drawBack);
        EXPECT_EQ(frame->Has(card, portraitX1), c.drawBack);
        EXPECT_EQ(!Eq(Of(card)[coordShift], -1), c.laidOut);
        frame->Call(fn::instance_destroy, card);
    }
}

// Out of view a card keeps its values; its visibility is tested again only
// on frames of the fifth wave.
TEST_F(Cards, VisibilityIsTestedOnTheWaveAndHidesTheCard) {
    Val card = Card(100, 80, 0, true);
    Step();
    Of(card)[x] = 1000;
    global[g::timer_Wave_5] = 0;
    Step();
    EXPECT_TRUE(IsTrue(Of(card)[visible]));
    EXPECT_EQ(Row(card, 0, 0), 1000);
    global[g::timer_Wave_5] = 1;
    Step();
    EXPECT_FALSE(IsTrue(Of(card)[visible]));
    Of(card)[x] = 1100;
    global[g::timer_Wave_5] = 0;
    Step();
    EXPECT_FALSE(IsTrue(Of(card)[visible]));
    EXPECT_EQ(Row(card, 0, 0), 1000);
}

// The back face: the team's places and frames, the title cards' bounce (a
// jump to -2 when a timer runs out, climbing 0.2 a frame), held while
// paused, and no new bounce from variant 6 on.
TEST_F(Cards, TheBackFacePlacesTheTeamAndBouncesTheTitleCards) {
    Val back = Card(100, 80, 0, false);
    Of(back)[p1] = 1;
    Of(back)[p2] = 0;
    Of(back)[hardMode] = 2;
    Of(back)[titleCard_Bounce_Timer][0] = 3;
    Of(back)[titleCard_Bounce_Timer][1] = 0;
    Step();
    const double left = Left(back), titleTop = Top(back) + 4;
    EXPECT_EQ(V(back, portraitX1), left + 35);
    EXPECT_EQ(V(back, portraitX2), left + 45);
    EXPECT_EQ(V(back, portraitX3), left + 55);
    EXPECT_EQ(V(back, pp1), 3);
    EXPECT_EQ(V(back, pp2), 2);
    EXPECT_EQ(ToReal(Of(back)[titleCard_Bounce_Timer][0]), 2);
    EXPECT_EQ(ToReal(Of(back)[titleCard_Bounce_Timer][1]), 150);
    EXPECT_NEAR(ToReal(Of(back)[titleCard_Bounce_Y][1]), -1.8, 1e-9);
    EXPECT_EQ(ToReal(Of(back)[titleCard_Bounce_Y][0]), 0);
    // The places are taken before the bounce moves: this frame's offset
    // shows in the next frame.
    EXPECT_EQ(V(back, portraitY2), titleTop);
    EXPECT_EQ(V(back, teamSquish_XScale1), -1);  // a first player of 1 faces the other way
    Step();
    EXPECT_NEAR(V(back, portraitY2), titleTop - 1.8, 1e-9);

    global[g::pause_All] = 1;
    Of(back)[x] = 110;
    Step();
    EXPECT_EQ(V(back, portraitX1), left + 45);
    EXPECT_EQ(ToReal(Of(back)[titleCard_Bounce_Timer][0]), 1);
    EXPECT_NEAR(ToReal(Of(back)[titleCard_Bounce_Y][1]), -1.6, 1e-9);
    global[g::pause_All] = 0;

    // Variant 6: a bounce in progress climbs back to 0 and no new one starts.
    Of(back)[hardMode] = 6;
    Of(back)[titleCard_Bounce_Timer][0] = 0;
    Step(10);
    EXPECT_EQ(ToReal(Of(back)[titleCard_Bounce_Timer][0]), 0);
    // The climb stops once the offset is within the runtime's equality of 0.
    EXPECT_NEAR(ToReal(Of(back)[titleCard_Bounce_Y][0]), 0, 1e-5);
    EXPECT_NEAR(ToReal(Of(back)[titleCard_Bounce_Y][1]), 0, 1e-5);
}

// The selected card pops its team up: squish shrinking, the team rising
// faster once the squish is below 0.9, the outer places a pixel in; then it
// rests at 0.65. Only the first selected card keeps the selection.
TEST_F(Cards, TheSelectedCardPopsItsTeamUp) {
    Card(100, 80, 0, false);
    Card(160, 80, 0, false);
    // The batcher visits the cards in the runtime's instance order.
    Val first, second;
    for (auto card : frame->With(Obj(a::oFileSelect))) {
        frame->self[fileSelected] = 1;
        (IsUndefined(first) ? first : second) = frame->self[id];
    }
    Step();
    EXPECT_EQ(V(first, fileSelected), 1);
    EXPECT_EQ(V(second, fileSelected), 9999);
    const double left = Left(first);
    EXPECT_NEAR(V(first, teamSquish_YScale), 1 - 0.0155, 1e-5);
    EXPECT_NEAR(V(first, teamSquish_XScale), 0.98, 1e-5);
    EXPECT_NEAR(V(first, teamOffset_Y), -0.25, 1e-5);
    EXPECT_EQ(V(first, portraitX1), left + 36);
    EXPECT_EQ(V(first, portraitX3), left + 54);
    EXPECT_EQ(V(second, teamSquish_YScale), 1);
    int frames = 1;
    while (V(first, teamSquish_YScale) > 0.72 && frames < 100) {
        Step();
        ++frames;
    }
    // 1 - 0.0155 n <= 0.72 first at n = 19; the rise speeds up from the
    // frame the squish is below 0.9 (n = 8 on).
    EXPECT_EQ(frames, 19);
    double speed = -0.25, offset = 0;
    for (int n = 1; n <= 19; ++n) {
        if (1 - 0.0155 * (n - 1) < 0.9) speed += 0.5;
        offset += speed;
    }
    EXPECT_NEAR(V(first, teamOffset_Y), offset, 1e-4);
    Step();
    EXPECT_EQ(V(first, teamSquish_YScale), 0.65);
    EXPECT_NEAR(V(first, teamOffset_Y), offset, 1e-4);
}

// The numbers: leading zeros dimmed, the value in white, both in the goal
// colours once the value reaches its goal; the value's text follows the
// zeros by their width in the font's cells.
TEST_F(Cards, TheNumbersQueueZerosAndValueInTheirColours) {
    struct Case {
        double value;
        const char* zeros;
        double dim, bright;
    } cases[] = {
        {7, "00", kDim, kWhite}, {42, "0", kDim, kWhite}, {59, "0", kDim, kWhite},
        {60, "0", kDimAtGoal, kGold}, {100, "", kDimAtGoal, kGold}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Val card = Card(100, 80, 0, true);
        Of(card)[clears_Wheel] = c.value;
        texts.clear();
        Step();
        std::vector<Queued> numbers = Numbers();
        ASSERT_EQ(numbers.size(), 8u);
        const double left = Left(card), top = Top(card);
        EXPECT_EQ(numbers[0].text, c.zeros);
        EXPECT_EQ(numbers[0].colour, c.dim);
        EXPECT_EQ(numbers[1].text, std::to_string(int(c.value)));
        EXPECT_EQ(numbers[1].colour, c.bright);
        EXPECT_EQ(numbers[0].event, 73);
        EXPECT_EQ(numbers[0].x, left + 18);
        EXPECT_EQ(numbers[0].y, top + 11);
        const double cell = ToReal(global[g::fontParameters][frame->Call(font_Set, 1)][1]);
        EXPECT_EQ(numbers[1].x, left + 18 + std::string(c.zeros).size() * cell);
        // The other numbers are 0: their colours are back to the plain ones.
        EXPECT_EQ(numbers[7].text, "0");
        EXPECT_EQ(numbers[7].colour, kWhite);
        EXPECT_EQ(Row(card, 1, 0), left + 8);
        EXPECT_EQ(Row(card, 4, 0), left + 55);
        EXPECT_EQ(Row(card, 4, 1), top + 19);
        frame->Call(fn::instance_destroy, card);
    }
}

// The bounce moves the upper numbers and their anchors, decays by 0.5 a
// frame, and the lower row ignores the vertical bounce.
TEST_F(Cards, TheBounceMovesTheNumbersAndDecays) {
    Val card = Card(100, 80, 0, true);
    Of(card)[numbers_BounceX] = 4.5;
    Of(card)[numbers_BounceY] = 2.5;
    Step();
    const double left = Left(card), top = Top(card);
    EXPECT_EQ(V(card, numbers_BounceX), 4);
    EXPECT_EQ(V(card, numbers_BounceY), 2);
    EXPECT_EQ(Row(card, 1, 0), left + 12);
    EXPECT_EQ(Row(card, 1, 1), top + 6);
    EXPECT_EQ(Row(card, 2, 0), left + 51);
    EXPECT_EQ(Row(card, 3, 1), top + 19);
    EXPECT_EQ(Row(card, 0, 0), 100);
    EXPECT_EQ(Row(card, 0, 1), 79);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "draw_Timer(" + std::to_string(int(left + 5)) + "," + std::to_string(int(top + 35)) +
                            ",1,1.67772e+07,u,0,73)");
    Step(10);
    EXPECT_EQ(V(card, numbers_BounceX), 0);
    EXPECT_EQ(V(card, numbers_BounceY), 0);
}

// Trophies: five results lay out five rows, a plain one (4) and a gold one
// (5) shown, anything else hidden; four results show none.
TEST_F(Cards, TrophiesShowOnlyWithFiveResults) {
    Val card = Card(100, 80, 0, true);
    const double results[] = {4, 5, 1, 4, 0};
    Val games = frame->Call(fn::array_create, 5, 0);
    for (int i = 0; i < 5; ++i) games[i] = results[i];
    global[g::preload_Minigames][0] = games;
    Step();
    EXPECT_TRUE(IsTrue(Of(card)[drawTrophies]));
    const double left = Left(card), top = Top(card);
    const double xs[] = {16, 30, 44.5, 59, 73};
    const double frames[] = {0, 3, 4, 6, 8};
    const double flags[] = {1, 1, 0, 1, 0};
    const double fifth[] = {0, 0.75, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(card, 5 + i, 0), left + xs[i]);
        EXPECT_EQ(Row(card, 5 + i, 1), top - 11);
        EXPECT_EQ(Row(card, 5 + i, 2), frames[i]);
        EXPECT_EQ(Row(card, 5 + i, 3), flags[i]);
        EXPECT_EQ(Row(card, 5 + i, 4), fifth[i]);
    }
    Val four = frame->Call(fn::array_create, 4, 5);
    global[g::preload_Minigames][0] = four;
    Step();
    EXPECT_FALSE(IsTrue(Of(card)[drawTrophies]));
    for (int row = 5; row <= 9; ++row) EXPECT_EQ(Row(card, row, 3), 0);
    global[g::preload_Minigames][0] = 0;
    Step();
    EXPECT_FALSE(IsTrue(Of(card)[drawTrophies]));
}

// A card without a valid save: the status message by card mode, the
// unreadable message whatever the mode, blinking with a 60-frame period.
TEST_F(Cards, TheStatusMessageFollowsModeAndStatus) {
    struct Case {
        int slot;
        double mode;
        const char* key;
    } cases[] = {{1, 0, "key450"}, {1, 1, "key451"}, {1, 2, "key452"}, {2, 1, "key453"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Val card = Card(100, 80, c.slot, true);
        Of(card)[mode] = c.mode;
        texts.clear();
        Step();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.key);
        EXPECT_EQ(texts[0].flag, 1);
        EXPECT_EQ(texts[0].x, Left(card) + 45);
        EXPECT_EQ(texts[0].colour, kWhite);
        EXPECT_TRUE(calls.empty());
        frame->Call(fn::instance_destroy, card);
    }
    Val card = Card(100, 80, 1, true);
    Of(card)[flashToggle] = 30;
    texts.clear();
    Step();
    EXPECT_EQ(texts.back().colour, kDim);
    Of(card)[flashToggle] = 59;
    Step();
    EXPECT_EQ(V(card, flashToggle), 0);
    EXPECT_EQ(texts.back().colour, kWhite);
}

// In erase mode the card's frame is the last frame for a valid save and 2
// otherwise; out of it, the slot's status.
TEST_F(Cards, EraseModeChangesTheCardFrame) {
    Val valid = Card(100, 80, 0, true);
    Val empty = Card(160, 80, 1, true);
    Val broken = Card(220, 80, 2, true);
    Step();
    EXPECT_EQ(V(valid, fileFormat), 1);
    EXPECT_EQ(V(empty, fileFormat), 0);
    EXPECT_EQ(V(broken, fileFormat), 2);
    Val scene = Create(0, 0, a::oCutscene_Title);
    Of(scene)[erase] = 1;
    Step();
    const double last = ToReal(frame->Call(fn::sprite_get_number, Spr(a::kSpriteCardFrames))) - 1;
    EXPECT_EQ(V(valid, fileFormat), last);
    EXPECT_EQ(V(empty, fileFormat), 2);
    EXPECT_EQ(V(broken, fileFormat), 2);
}

// A fully cleared card: gold texts and, every 21 to 30 frames while the game
// runs, a sparkle rising from the card, alternating between two depths.
TEST_F(Cards, AFullyClearedCardSparkles) {
    global[g::option_Gameplay_Particles] = 1;
    global[g::layer_Objects] = 100;
    global[g::layer_Water_Front] = 50;
    Val card = Card(100, 80, 0, true);
    Of(card)[fullClearFlag] = 1;
    Of(card)[cooldown_Sparkles] = 1;
    Step();
    EXPECT_NE(calls.at(0).find(",5.75231e+06,"), std::string::npos);  // the play time in gold
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oEffect))), 1);
    Val spark = frame->Call(fn::instance_find, Obj(a::oEffect), 0);
    EXPECT_EQ(V(spark, depth), 50);
    EXPECT_EQ(V(spark, y), -5);
    EXPECT_EQ(V(spark, destinationY), V(card, bbox_top) - 25);
    EXPECT_EQ(V(spark, sprite_Loop), 1);
    const double cooldown = V(card, cooldown_Sparkles);
    EXPECT_GE(cooldown, 21);
    EXPECT_LE(cooldown, 30);
    EXPECT_EQ(V(card, sparkleLayer), 1);
    global[g::pause_All] = 1;
    Step(40);
    EXPECT_EQ(V(card, cooldown_Sparkles), cooldown);
    global[g::pause_All] = 0;
    Step(int(cooldown));
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oEffect))), 2);
    EXPECT_EQ(V(card, sparkleLayer), 0);
    // A cooldown of 0 stays 0.
    Of(card)[cooldown_Sparkles] = 0;
    Step(40);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oEffect))), 2);
}

}  // namespace
