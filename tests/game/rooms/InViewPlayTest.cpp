// The in-view box as the players meet it: the stage's box covers the view a
// player sees and moves with it. In stage 25's first bonus room the ice
// walker walks off and is sent back to its start; while its start lies in
// plain view it waits there out of play, and it comes back once the player
// has walked on so far that its start is out of view but still inside the
// spawn region. On the file strip the cards the view shows count as in
// view and the others do not, before and after a walk along the strip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The right arrow of the default controls.
constexpr int kRight = 39;
// The game view, and how far the spawn region reaches beyond its sides.
constexpr double kViewWidth = 320, kViewHeight = 180, kRegionBeyond = 136;

// Each case plays a game of its own: the file strip is met from the title
// of a game that has entered no stage yet.
class InView : public gametest::OwnGamePlay {
protected:
    double ViewX() { return ToReal(F().global[g::view_X]); }
    double ViewY() { return ToReal(F().global[g::view_Y]); }
    // The point lies in the view the player sees.
    bool Seen(double px, double py) {
        return px >= ViewX() && px < ViewX() + kViewWidth && py >= ViewY() && py < ViewY() + kViewHeight;
    }
    std::string Where() { return " in room " + std::to_string(G().Room()) + PlayAt(m_errors); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    // A new game, the room entered and its first second played.
    void EnterAfresh(int32_t room) {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().EnterAfresh(room)) << Where();
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
};

// The box stands over the view from the room's start and moves with it.
TEST_F(InView, TheBoxCoversTheViewAndFollowsIt) {
    EnterAfresh(a::s25b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oStage_InView)) << "the stage holds no in-view box";
    const Val box = First(a::oStage_InView);
    auto covers = [&] {
        return V(box, bbox_left) == ViewX() && V(box, bbox_right) == ViewX() + kViewWidth &&
               V(box, bbox_top) == ViewY() && V(box, bbox_bottom) == ViewY() + kViewHeight;
    };
    EXPECT_TRUE(covers()) << "the box (" << V(box, bbox_left) << "," << V(box, bbox_top) << ")-(" << V(box, bbox_right)
                          << "," << V(box, bbox_bottom) << ") is not the view at " << ViewX() << "," << ViewY();
    const double from = ViewX();
    Down(kRight);
    const bool moved = Until([&] { return ViewX() >= from + 200; }, 600);
    Up(kRight);
    ASSERT_TRUE(moved) << "the walk never moved the view" << Where();
    G().Frames(2);
    EXPECT_TRUE(covers()) << "the box did not follow the view: (" << V(box, bbox_left) << "," << V(box, bbox_top)
                          << ") for the view at " << ViewX() << "," << ViewY();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The walker's start brought into view, the walker left to walk off until
// it is sent back there, 300 frames of waiting with its start in view, then
// on to the right until it comes back.
TEST_F(InView, AWalkerSentBackToItsStartInPlainViewWaitsUntilItsStartIsOutOfView) {
    EnterAfresh(a::s25b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kIceWalkerB)) << "the room holds no ice walker";
    const Val walker = First(a::kIceWalkerB);
    const double startX = V(walker, origin_X), startY = V(walker, origin_Y);
    auto spawned = [&] { return IsTrue(F().Of(walker)[isSpawned]); };
    // On until the walker's start stands well inside the view.
    Down(kRight);
    const bool there = Until([&] { return ViewX() + kViewWidth * 0.5 >= startX - 40; }, 600);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never brought the walker's start into view" << Where();
    ASSERT_TRUE(Seen(startX, startY)) << "the walker's start is not in view" << Where();
    // The walker walks off and is sent back to its start.
    const bool sentBack = Until([&] { return !spawned(); }, 3000);
    ASSERT_TRUE(sentBack) << "the walker was never sent back to its start; it is at " << V(walker, x) << Where();
    EXPECT_EQ(V(walker, x), startX);
    // While its start lies in plain view it stays out of play.
    for (int n = 0; n < 300; ++n) {
        G().Frames(1);
        ASSERT_TRUE(Seen(startX, startY)) << "the view left the walker's start" << Where();
        ASSERT_FALSE(spawned()) << "the walker came back in plain view, " << n << " frames on" << Where();
    }
    // On until it comes back: its start has left the view but lies inside
    // the spawn region.
    Down(kRight);
    const bool back = Until(spawned, 600);
    Up(kRight);
    ASSERT_TRUE(back) << "the walker never came back" << Where();
    EXPECT_FALSE(Seen(startX, startY)) << "the walker came back in plain view" << Where();
    EXPECT_GE(startX, ViewX() - kRegionBeyond) << "the walker came back outside the spawn region" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The file strip: the cards wholly in the view count as in view and those
// wholly out of it do not, from the strip's first view and again once a walk
// along the strip has moved the view on past the first card.
TEST_F(InView, TheFileCardsInTheViewCountAsInView) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int seen = 0, unseen = 0;
        for (const Val& card : All(a::oFileSelect)) {
            const double left = V(card, bbox_left), right = V(card, bbox_right);
            const double top = V(card, bbox_top), bottom = V(card, bbox_bottom);
            const bool inside = left >= ViewX() && right <= ViewX() + kViewWidth && top >= ViewY() &&
                                bottom <= ViewY() + kViewHeight;
            const bool outside = right < ViewX() || left > ViewX() + kViewWidth || bottom < ViewY() ||
                                 top > ViewY() + kViewHeight;
            if (inside) {
                ++seen;
                EXPECT_EQ(V(card, isInView), 1) << "file " << V(card, file) << "'s card in view is not in view";
            } else if (outside) {
                ++unseen;
                EXPECT_EQ(V(card, isInView), 0) << "file " << V(card, file) << "'s card out of view is in view";
            }
        }
        EXPECT_GT(seen, 0) << "no card in view";
        EXPECT_GT(unseen, 0) << "no card out of view";
    };
    const Val first = Find(a::oFileSelect, [&](const Val& card) { return V(card, file) == 0; });
    ASSERT_GE(ToReal(first), 0) << "the strip holds no card of file 0";
    check("on the strip's first view");
    EXPECT_EQ(V(first, isInView), 1) << "the first card is not in view";
    ASSERT_TRUE(WalkTheStrip(kRight, -1, [&] { return V(first, bbox_right) < ViewX() - 8; }))
        << "the walk never moved the view past the first card" << Where();
    G().Frames(2);
    check("once the view has moved past the first card");
    EXPECT_EQ(V(first, isInView), 0) << "the first card still counts as in view";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
