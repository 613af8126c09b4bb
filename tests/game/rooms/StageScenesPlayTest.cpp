// Stage scenes played to their ends by key presses, each stage entered by the
// game's own room change: stage 14's ship, brought in by a walker's touch of
// its zone, hovers its while, then sinks away with the sky family under it,
// the raybow's offset falling with it, and the scene ends; and the title's
// pictures, which a pad's right stick leans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kWalkFrames = 600;

class StageScenes : public gametest::StagePlay {
protected:
    void TearDown() override {
        UnplugPad(m_pad);
        StagePlay::TearDown();
    }
    Pad m_pad;
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // A walk right until the test holds, the walk then let go of; whether it
    // held.
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
};

// Stage 14: the ship a walker's touch brought in hovers for 600 frames; then
// it sinks, ever faster, and the family of sky elements with it, while the
// raybow's offset falls back; once the ship is low enough the scene is over
// and its zone goes.
TEST_F(StageScenes, TheShipHoversItsWhileThenSinksAwayAndTheSceneEnds) {
    constexpr double kHovering = 2, kLeaving = 3, kHoverFrames = 600, kGone = 450;
    EnterStage(a::s14);
    ASSERT_TRUE(Exists(a::oEvent_s14_PipShip));
    const Val zone = First(a::oEvent_s14_PipShip);
    const Val ship(103160.0);
    const Val raybow = First(a::oEvent_s14_Raybow);
    ASSERT_TRUE(WalkUntil([&] { return V(zone, isActive) == 1; })) << "no walk touches the zone" << Where();
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == kHovering; }, kWalkFrames)) << "the ship never came in";
    // The hover: the count runs to its end, then the ship leaves.
    int hovered = 0;
    ASSERT_TRUE(Until([&] {
        ++hovered;
        return V(zone, isActive) == kLeaving;
    }, int(kHoverFrames) + 10)) << "the ship never left" << Where();
    EXPECT_NEAR(hovered, kHoverFrames, 2) << "the hover is not 600 frames long";
    const double raised = V(raybow, isActive);
    EXPECT_GT(raised, 0);
    // The sink grows ever faster, over the ship's own bob: each half second
    // takes it deeper than the last.
    double before = V(ship, startY), last = 0;
    for (int n = 0; n < 2; ++n) {
        G().Frames(30);
        const double sunk = V(ship, startY) - before;
        EXPECT_GT(sunk, last) << "the ship's sink does not grow" << Where();
        last = sunk;
        before = V(ship, startY);
    }
    EXPECT_LT(V(raybow, isActive), raised) << "the raybow's offset did not fall";
    // Low enough, the scene is done and its zone goes.
    ASSERT_TRUE(Until([&] { return !Alive(zone); }, 400)) << "the scene never ended" << Where();
    EXPECT_GE(V(ship, startY), kGone);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The title: a pad's right stick leans the title's pictures. Held right
// out of its dead zone, each picture eases over to the right by its own
// displacement, and the stick's other axis, at rest, keeps them at their
// height; held down, they ease down by it and back to their place
// across; inside the dead zone the stick leans nothing.
TEST_F(StageScenes, ThePadsRightStickLeansTheTitlesPicturesOneAxisAtATime) {
    // The right stick's axes as the pad reports them.
    constexpr int kRightStickX = 3, kRightStickY = 4;
    constexpr int kEaseFrames = 120;
    ASSERT_TRUE(G().Enter(a::sTitle)) << "the title was not entered";
    G().Frames(30);
    m_pad = PlugPad(XboxPad());
    ASSERT_TRUE(m_pad) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, 200)) << "the game never saw the pad" << Where();
    ASSERT_TRUE(Exists(a::pPicture_TitleScreen)) << "the title shows no pictures";
    const Val kind = Obj(a::pPicture_TitleScreen);
    std::vector<Val> pictures;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, kind))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, kind, k);
        if (V(each, maxOffset) != 0) pictures.push_back(each);
    }
    ASSERT_FALSE(pictures.empty()) << "no picture moves with the stick";
    // Where each picture rests, shifted by its displacement times the lean
    // (the ease lags its own vertical sway by up to two pixels).
    const auto at = [&](double h, double v) {
        for (const Val& p : pictures) {
            const double wantX = std::round(V(p, startX) + V(p, maxOffset) * h) + V(p, offsetX);
            const double wantY = std::round(V(p, startY) + V(p, maxOffset) * v) + V(p, offsetY);
            if (std::abs(V(p, x) - wantX) > 0.5 || std::abs(V(p, y) - wantY) > 2) return false;
        }
        return true;
    };
    struct Lean {
        const char* name;
        int axis;
        double value, h, v;
    } leans[] = {{"right", kRightStickX, 1, 1, 0}, {"down", kRightStickY, 1, 0, 1}, {"a touch right", kRightStickX, 0.2, 0, 0}};
    for (const Lean& lean : leans) {
        SCOPED_TRACE(lean.name);
        PadAxis(m_pad, lean.axis, lean.value);
        EXPECT_TRUE(Until([&] { return at(lean.h, lean.v); }, kEaseFrames)) << "the pictures did not lean so";
        PadAxis(m_pad, lean.axis, 0);
        EXPECT_TRUE(Until([&] { return at(0, 0); }, kEaseFrames)) << "the pictures did not come back";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
