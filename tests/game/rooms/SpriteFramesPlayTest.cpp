// Animations whose later frames the game's steps act on, met in play through
// the real start-up and the keyboard: stage 21's bonus gate, opened where the
// walk touches its trigger, shakes the view while it shows its frames 8 to
// 12; and stage 32's empty statue, given the Hue ridden out of stage 16's
// statue, lets its figure fade out to the spent statue while its burst still
// plays, and only then goes; and stage 25's third boss, whose bow is sent
// back from its frame 8 to 5 twice before it plays to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Code.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;

class SpriteFramesPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        Up(kRightKey);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    bool Live(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool WalkUntil(const std::function<bool()>& test, int limit) {
        Down(kRightKey);
        const bool held = Until(test, limit);
        Up(kRightKey);
        return held;
    }
    // Times the compiled routine has run in this process.
    static uint32_t Runs(const char* routine) {
        const CompiledCodeRow* row = CompiledCode_Find(routine);
        return row != nullptr && row->runs != nullptr ? *row->runs : 0;
    }
};

// Stage 21: the walk from the start touches the bonus's trigger, which opens
// the bonus warp on the floor from the gate's fifth frame. The gate plays on
// through its frames; on those from 8 to 12 the view is shaken (every fourth
// step), and at its end the warp idles.
TEST_F(SpriteFramesPlay, StageTwentyOnesBonusGateShakesTheViewOnItsMiddleFrames) {
    constexpr double kBonus = 131560;
    constexpr int kOpeningFrames = 120;
    EnterAfresh(a::s21);
    if (HasFatalFailure()) return;
    const Val trigger = First(a::kS21FollowTrigger), bonus(kBonus);
    ASSERT_EQ(V(bonus, isActive), 0) << "the bonus is open before its trigger is touched";
    ASSERT_TRUE(WalkUntil([&] { return V(trigger, isActive) == 1; }, 900)) << "no walk touches the trigger" << Where();
    const Val gate = kwl::Frame::AssetRef(REF_SPRITE, a::kBonusGateSprite);
    ASSERT_TRUE(Eq(F().Of(bonus)[sprite_index], gate)) << "the trigger did not open the gate";
    EXPECT_GE(ToReal(F().Call(fn::sprite_get_number, gate)), 13) << "the gate has no frames 8 to 12";
    double highest = -1;
    uint32_t shakesOnMiddleFrames = 0, shakesElsewhere = 0;
    for (int n = 0; n < kOpeningFrames && Eq(F().Of(bonus)[sprite_index], gate); ++n) {
        const uint32_t before = Runs("kwl_Script_screenshake_Impact");
        G().Frames(1);
        const uint32_t shakes = Runs("kwl_Script_screenshake_Impact") - before;
        const double frame = V(bonus, image_index);
        if (!Eq(F().Of(bonus)[sprite_index], gate)) break;
        highest = std::max(highest, std::floor(frame));
        (frame >= 8 && frame <= 12 ? shakesOnMiddleFrames : shakesElsewhere) += shakes;
    }
    EXPECT_GE(highest, 12) << "the gate never showed its frames 8 to 12" << Where();
    EXPECT_GE(shakesOnMiddleFrames, 1u) << "the opening gate did not shake the view" << Where();
    EXPECT_EQ(shakesElsewhere, 0u) << "the view shook on the gate's other frames";
    EXPECT_TRUE(Eq(F().Of(bonus)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteBonusWarpIdle)))
        << "the opened gate did not go on to idle" << Where();
    EXPECT_EQ(V(bonus, isActive), 2);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 16's Hue, ridden out of its statue and carried into stage 32, is
// ridden right onto the empty statue, which takes it in and bursts. The
// figure fades as the burst plays; once it has faded the statue shows its
// spent look at full strength, the figure's offsets back at 0, and the burst
// plays on to its end before the statue goes.
TEST_F(SpriteFramesPlay, StageThirtyTwosStatueFadesItsFigureOutBeforeItsBurstEnds) {
    EnterAfreshOnFoot(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    EnterAfresh(a::s32);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Hue was not carried into the stage" << Where();
    const Val statue = First(a::kStatues);
    ASSERT_TRUE(Live(statue)) << "no empty statue" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    ASSERT_TRUE(WalkUntil([&] { return Of(state_MOUNT_ID) == -4; }, 600)) << "the ride never got off" << Where();
    ASSERT_TRUE(Until([&] { return V(statue, coinSpawned) >= 1; }, 200)) << "the statue never burst" << Where();
    const Val burst = kwl::Frame::AssetRef(REF_SPRITE, a::sHelperStatue_Burst);
    ASSERT_TRUE(Eq(F().Of(statue)[baseSprite], burst));
    const Val spent = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteStatueSpent);
    bool faded = false;
    double lastAlpha = 1;
    ASSERT_TRUE(Until([&] {
        if (!Live(statue)) return true;
        if (Eq(F().Of(statue)[sprite_index], spent) && V(statue, spawnCounter) == 0 && V(statue, drawAlpha) == 1 &&
            V(statue, drawOffset_X3) == 0 && V(statue, drawOffset_Y3) == 0) {
            faded = true;
        }
        if (!faded) lastAlpha = V(statue, drawAlpha);
        return false;
    }, 300)) << "the statue stayed after its burst" << Where();
    EXPECT_TRUE(faded) << "the burst ended the statue before its figure had faded (alpha " << lastAlpha << ")";
    EXPECT_TRUE(Exists(a::oCometCoin)) << "the burst paid out no reward";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25: the walk right comes into the third boss's arena, whose opening
// has the boss bow. The bow plays on to its frame 8 and is sent back to
// frame 5, twice in the visit; then it plays to its end and the boss rests.
TEST_F(SpriteFramesPlay, StageTwentyFivesBossBowsWithItsMiddleFramesPlayedThrice) {
    EnterAfreshOnFoot(a::s25);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    const Val arena = First(a::oCutscene_Boss3), boss = First(a::oRuzova);
    ASSERT_TRUE(Live(arena) && Live(boss)) << "the stage holds no third boss" << Where();
    ASSERT_TRUE(WalkUntil([&] { return V(arena, isActive) >= 1; }, 2400)) << "the walk never came into the arena" << Where();
    const Val bow = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteRuzovaBow);
    ASSERT_TRUE(Until([&] { return Eq(F().Of(boss)[sprite_index], bow); }, 400)) << "the boss never bowed" << Where();
    double highest = V(boss, image_index), last = highest;
    int sentBack = 0;
    ASSERT_TRUE(Until([&] {
        if (!Eq(F().Of(boss)[sprite_index], bow)) return true;
        const double frame = V(boss, image_index);
        if (frame < last) ++sentBack;
        highest = std::max(highest, frame);
        last = frame;
        return false;
    }, 120)) << "the bow never ended" << Where();
    EXPECT_GE(highest, 8) << "the bow never reached its frame 8";
    EXPECT_EQ(sentBack, 2) << "the bow was not sent back twice";
    EXPECT_EQ(V(boss, bowCount), 2);
    EXPECT_TRUE(Eq(F().Of(boss)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteRuzovaRest)))
        << "the boss did not rest after its bow" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
