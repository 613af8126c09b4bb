// The game as its executable runs it: the stand-in package booted through
// the splash to the title, then a stage entered and played on foot
// with the keyboard, whole frames at a time (step, draw and room change).
#include <gtest/gtest.h>

#include <algorithm>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/GamePlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using Play = gametest::GamePlay;

TEST_F(Play, AStageIsPlayedOnFootWithTheKeyboard) {
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Error_LastText();
    F().Call(fn::room_goto, F().AssetRef(REF_ROOM, a::s5));
    ASSERT_EQ(UntilRoom(a::s5, 5), 1) << Error_LastText();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, F().AssetRef(REF_OBJECT, kFirstPlayer))));
    // The stage manager and the partner come with the player.
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, F().AssetRef(REF_OBJECT, a::oStage))));

    // The player drops onto the floor and stands.
    Frames(90);
    EXPECT_NEAR(Feet(), kFloorTop, 2) << "y " << P(y);
    const double startX = P(x);

    // Right held: it walks right, over the low step, staying on the ground.
    Down(kRightArrow);
    Frames(60);
    EXPECT_GT(P(x), startX + 60);
    EXPECT_EQ(P(object_Direction), 1);
    Up(kRightArrow);
    Frames(40);
    const double restX = P(x);
    Frames(10);
    EXPECT_EQ(P(x), restX);

    // Space: it jumps, rises well clear of the floor and lands again.
    const double floorFeet = Feet();
    Down(kSpace);
    double highest = floorFeet;
    for (int n = 0; n < 20; ++n) {
        Frames(1);
        highest = std::min(highest, Feet());
    }
    Up(kSpace);
    for (int n = 0; n < 60; ++n) {
        Frames(1);
        highest = std::min(highest, Feet());
    }
    EXPECT_LT(highest, floorFeet - 24);
    EXPECT_NEAR(Feet(), floorFeet, 1);

    // Left held: back the way it came.
    const double beforeLeft = P(x);
    Down(kLeftArrow);
    Frames(30);
    EXPECT_LT(P(x), beforeLeft - 20);
    EXPECT_EQ(P(object_Direction), -1);
    Up(kLeftArrow);

    // The frame shows the ground where it lies, and not above it. The light
    // the title leaves (the case waits there for the boot splash to fly
    // off) may tint it a little.
    const uint32_t ground = game::PlaceholderColour(a::sGround, 0) & 0xFFFFFF;
    const auto groundLike = [ground](uint32_t rgb) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int(rgb >> shift & 0xFF) - int(ground >> shift & 0xFF);
            if (d < -0x30 || d > 0x30) return false;
        }
        return true;
    };
    EXPECT_TRUE(groundLike(Pixel(640, 680))) << std::hex << Pixel(640, 680);
    EXPECT_FALSE(groundLike(Pixel(640, 300))) << std::hex << Pixel(640, 300);

    EXPECT_EQ(Errors(), 0) << Error_LastText()
                           << (console.text.size() > 3000 ? console.text.substr(console.text.size() - 3000) : console.text);
}

}  // namespace
