// The sticky wall's splat in play, the frames drawn for real and read back,
// played by key presses on stage 30 with both characters in the party: the
// party clinging to the hanging wall's right face shows the wall splat
// beside the leader; struck by the thorn low on the face, the party is
// knocked off the wall with the leader still facing it, and the splat is
// left behind on the wall, where it shows until it has played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/PartyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

// The player's state while it clings to a wall.
constexpr double kClinging = 33;

class StickySplatPlay : public drawtest::DrawnFrames<gametest::PartyPlay> {
protected:
    std::string Where() {
        if (!IsTrue(F().Call(fn::instance_exists, P()))) return " with no player in control" + G().Errors(m_errors);
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " + std::to_string(Of(state)) +
               G().Errors(m_errors);
    }
    static Val Sprite(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
    // The effects of the sprite now in the room.
    std::vector<Val> Effects(int32_t sprite) {
        std::vector<Val> found;
        for (const Val& effect : All(a::oEffect)) {
            if (Eq(F().Of(effect)[sprite_index], Sprite(sprite))) found.push_back(effect);
        }
        return found;
    }
};

}  // namespace

// Past stage 30's hanging wall, the leader turns back and jumps left into
// the wall's right face: it clings there facing the wall, the wall splat
// drawn on its wall side, and the party slides down into the thorn. The
// strike knocks one of them out, and the leader leaves the wall still facing
// it, not turned away as by a jump: the splat is left on the wall as an
// effect facing the way the leader faces, where the leader clung.
TEST_F(StickySplatPlay, AStrikeOnTheWallsRightFaceLeavesTheSplatOnTheWall) {
    EnterStage(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oSticky_V)) << "stage 30 holds no sticky wall";
    ASSERT_TRUE(Exists(a::kPoppingHazardA)) << "stage 30 holds no thorn";
    // The sticky zone over the wall's right face is the rightmost one; the
    // face runs down its middle.
    Val zone = First(a::oSticky_V);
    for (const Val& each : All(a::oSticky_V)) {
        if (V(each, x) > V(zone, x)) zone = each;
    }
    const double face = (V(zone, bbox_left) + V(zone, bbox_right) + 1) / 2;
    // Under the wall and past it, then back into its right face.
    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return Of(x) >= face + 24; }, 900)) << "the walk did not pass the wall" << Where();
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, 90)) << Where();
    ASSERT_LT(Of(x), face + 48) << "the walk went on towards the climbable" << Where();
    IO_OnKeyDown(kLeftKey, 0, false);
    IO_OnKeyDown(kJumpKey, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kClinging; }, 90)) << "no cling to the wall's right face" << Where();
    IO_OnKeyUp(kLeftKey, 0);
    IO_OnKeyUp(kJumpKey, 0);
    G().Frames(6);
    ASSERT_EQ(Of(state), kClinging) << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the clinging leader does not face the wall" << Where();
    EXPECT_NEAR(Of(bbox_left), face, 1.5) << "the leader clings away from the wall" << Where();
    ASSERT_TRUE(Eq(F().Of(P())[drawStickySprite], Sprite(a::kSpriteStickyDraw))) << "no wall splat while clinging" << Where();
    const Shown clinging = DrawnFrame();
    ASSERT_FALSE(clinging.pixels.empty()) << "no frame was read back";
    {
        const double frame = Of(drawStickyFrame), dx = Of(drawOffset_X), dy = Of(drawOffset_Y);
        EXPECT_GT(clinging.Count(Colour(Sprite(a::kSpriteStickyDraw), frame), dx - 24, dy - 24, dx + 8, dy + 8), 0)
            << "the wall splat's frame " << frame << " does not show by the clinging leader" << Where();
    }
    ASSERT_TRUE(Effects(a::kSpriteStickyWallEffect).empty()) << "a splat left before the strike" << Where();
    // The slide down into the thorn, until the leader is off the wall,
    // every frame drawn.
    const Val leader = P();
    bool struck = false;
    double leftX = 0, leftY = 0, leftFacing = 0, clingFrame = 0, leftFrame = -1;
    std::vector<Val> left;
    Shown shown;
    // The splat's place and facing, read on the frame it is left.
    double sx = 0, sy = 0, sFacing = 0;
    for (int n = 0; n < 400 && left.empty(); ++n) {
        leftX = V(leader, drawOffset_X);
        leftY = V(leader, drawOffset_Y);
        clingFrame = V(leader, drawStickyFrame);
        shown = DrawnFrame();
        struck = struck || Exists(a::oPlayer_Damage);
        if (V(leader, state) != kClinging) {
            leftFacing = V(leader, object_Direction);
            leftFrame = V(leader, drawStickyFrame);
            left = Effects(a::kSpriteStickyWallEffect);
            if (left.size() == 1) {
                sx = V(left[0], x);
                sy = V(left[0], y);
                sFacing = V(left[0], object_Direction);
            }
        }
    }
    EXPECT_TRUE(struck) << "the thorn struck no one" << Where();
    ASSERT_EQ(left.size(), 1u) << "leaving the wall left no one splat on it" << Where();
    EXPECT_EQ(leftFacing, -1) << "the leader turned as it left the wall" << Where();
    EXPECT_NEAR(sx, leftX + 1, 3) << "the splat is not left where the leader clung" << Where();
    EXPECT_NEAR(sy, leftY, 3) << Where();
    EXPECT_EQ(sFacing, -1) << "the splat does not face the way the leader faces" << Where();
    // Off the wall, the splat's animation starts over: it had run on while
    // the leader clung.
    EXPECT_GT(clingFrame, 0) << "the wall splat never animated while clinging";
    EXPECT_EQ(leftFrame, 0) << "the sticky frame runs on after the splat" << Where();
    // The splat is left behind the leader, which stays at the wall through
    // the strike's pause and covers it; once the knock-back moves the
    // leader off it, the splat shows on the wall in the frame it has
    // reached, until it has played.
    const Val splat = left[0];
    const auto splatShows = [&](const Shown& frame, double image) {
        return frame.Count(Colour(Sprite(a::kSpriteStickyWallEffect), image), sx - 18, sy - 2, sx + 18, sy + 18);
    };
    int seen = 0;
    for (int n = 0; n < 300 && IsTrue(F().Call(fn::instance_exists, splat)); ++n) {
        shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        if (IsTrue(F().Call(fn::instance_exists, splat)) && splatShows(shown, V(splat, image_index)) > 0) ++seen;
    }
    EXPECT_GT(seen, 0) << "the splat left on the wall never showed there" << Where();
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, splat))) << "the splat stays on the wall";
    shown = DrawnFrame();
    for (int image = 0; image < 4; ++image) {
        EXPECT_EQ(splatShows(shown, image), 0) << "the splat still shows after it has gone, frame " << image << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}
