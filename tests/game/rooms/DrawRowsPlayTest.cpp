// Drawing met in play and read back from the frames drawn: the Hue ridden by
// the turtle curls up with the turtle's canvas layers.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kJump = 32;     // Space
constexpr int kTagTeam = 67;  // C
constexpr int kWalkFrames = 600, kMoveFrames = 120, kOutFrames = 400;

// The one game's stages, entered afresh, the turtle brought into the party
// once per program.
class DrawRows : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    void SetUp() override {
        StagePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        IO_OnKeyUp(kTagTeam, 0);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // The player under control.
    Val Lead() { return Controlled(); }
    double Lead(const kwl::VarAt& name) { return V(Lead(), name); }
};

// Stage 37's secret exit, the turtle leading: it runs into the Hue statue past
// the start, jumps onto the Hue it lets out and rides it; held curled on the
// tag-team button, the ridden Hue is drawn with the canvas layers of a rider
// that is no duck: the turtle's canvas over the Hue's two, the duck's behind
// it while both characters play.
TEST_F(DrawRows, TheHueRiddenByTheTurtleCurlsWithTheTurtlesCanvas) {
    EnterAfreshOnFoot(a::s37x);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMoveFrames)) << Where();
    if (!IsTrue(F().Of(Lead())[isTurtle])) Press(kTagTeam);
    ASSERT_TRUE(IsTrue(F().Of(Lead())[isTurtle])) << "the tag team did not bring the turtle in" << Where();
    const Val turtle = Lead();
    Down(kRight);
    const bool bumped = Until([&] {
        return Exists(a::oHelperStatue_Hue) && V(First(a::oHelperStatue_Hue), collisionSuccess) != -4;
    }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(bumped) << "the turtle never bumped the Hue statue" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, kOutFrames))
        << "the statue let no creature out" << Where();
    Down(kJump);
    const bool mounted = Until([&] { return Eq(F().Of(turtle)[state_MOUNT_ID], Obj(a::kZiv)); }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(mounted) << "the turtle's jump never landed on the creature" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(turtle)[onGround]) && TakesInput(); }, kMoveFrames)) << Where();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isTurtle]) && !IsTrue(F().Of(turtle)[isDuck]));
    ASSERT_EQ(V(turtle, mountTransformation), 0);
    Down(kTagTeam);
    ASSERT_TRUE(Until([&] { return V(turtle, substate_GROUNDPOUND_LANDING) == 2; }, 30))
        << "the Hue never curled up" << Where();
    G().Frames(2);
    const Shown shown = DrawnFrame();
    Up(kTagTeam);
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    Val canvas = F().Of(turtle)[drawCanvas];
    EXPECT_TRUE(IsTrue(canvas[0.0])) << "the curl draws no canvas" << Where();
    const bool both = IsTrue(F().global[g::gameplay_Player_BothAlive]);
    EXPECT_TRUE(Eq(canvas[1.0], kwl::Frame::AssetRef(REF_SPRITE, a::kCanvasSprite)));
    EXPECT_TRUE(Eq(canvas[2.0], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCanvasB)));
    EXPECT_TRUE(Eq(canvas[3.0], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCanvasD))) << "not the turtle's canvas";
    EXPECT_TRUE(Eq(canvas[4.0], kwl::Frame::AssetRef(REF_SPRITE, both ? a::kSpriteCanvasC : a::kSpriteEmpty)))
        << "not the partner's canvas";
    EXPECT_GE(V(turtle, canvasFrame), 0) << "no canvas frame was chosen";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
