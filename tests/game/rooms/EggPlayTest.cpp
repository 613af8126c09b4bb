// The first stage's eggs met in play, through the real start-up and the
// keyboard: a new game opens with the players inside the intro's egg, which
// hides them and marks the intro under way, and once hatched the room's
// twisters push them along to the first map; on a file that has completed
// the main game the eggs on the floor beyond the step hatch when a player
// attacks them (duck eggs and the other kind, plain and mirrored), pop up
// and land as creatures that hop and wobble, and the next time the room is
// entered the eggs whose flags their hatching set stand there hatched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls: the right arrow walks, Space jumps, Z attacks.
constexpr int kRight = 39, kJump = 32, kAttack = 90;
constexpr int kWalkFrames = 600, kMoveFrames = 90, kSettleFrames = 30;
// The intro's egg and the event it is tied to; the events it and the intro
// set: 8 the intro under way, 10 its egg hatched; 4 the main game completed.
constexpr int32_t kIntroEgg = 152494;
constexpr double kHidingEvent = 10, kIntroEvent = 8, kGameCompleted = 4;
// The twisters stand still until the hatched player has landed (the scene's
// step 270, well after this many frames from the hatching); then they push
// the player they catch by this much a frame, far more than this in the
// frames a move takes.
constexpr int kTwisterStill = 200;
constexpr double kTwisterPush = 2.9, kPushedFarther = 100;
// The step the floor rises by on the way to the eggs: its left edge; the
// first egg beyond it and the gap to the next.
constexpr double kStepLeft = 480;
constexpr double kFirstEggX = 656, kEggGap = 48;
// The eggs on the floor, left to right: the object, the event it sets (-4
// for none), and what hatching makes of it.
struct FloorEgg {
    int32_t object;
    double event;
    bool duck, mirrored;
    int32_t hop, idle, hatchSound;
};
const FloorEgg kFloorEggs[] = {
    {a::kEggDuck, 14, true, false, a::kSpriteEggDuckHop, a::kSpriteEggDuckIdle, a::kSoundEggDuckHatch},
    {a::kEggDuckMirrored, 13, true, true, a::kSpriteEggDuckHop, a::kSpriteEggDuckIdle, a::kSoundEggDuckHatch},
    {a::kEggOther, 12, false, false, a::kSpriteEggOtherHop, a::kSpriteEggOtherIdle, a::kSoundEggOtherHatch},
    {a::kEggOtherMirrored, -4, false, true, a::kSpriteEggOtherHop, a::kSpriteEggOtherIdle, a::kSoundEggOtherHatch},
};

class EggPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() { return PlayAt(m_errors); }
    static Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
    bool Shows(const Val& inst, int32_t sprite) { return Eq(F().Of(inst)[sprite_index], Spr(sprite)); }
    double Event(double n) { return ToReal(F().global[g::array_Events][n]); }
    // The placed instance of the object nearest to x (the eggs of a kind
    // stand apart on the floor).
    Val EggAt(int32_t object, double atX) {
        Val best = -4;
        double gap = 1e9;
        const int count = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < count; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(object), k);
            if (std::abs(V(each, xstart) - atX) < gap) {
                gap = std::abs(V(each, xstart) - atX);
                best = each;
            }
        }
        return best;
    }
    // Walks right along the floor, over the step, until the player's front
    // is just short of the instance; whether it got there on the ground.
    bool WalkUpTo(const Val& target) {
        IO_OnKeyDown(kRight, 0, false);
        int jumping = 0;
        const bool reached = Until([&] {
            if (jumping > 0 && --jumping == 0) IO_OnKeyUp(kJump, 0);
            if (jumping == 0 && Of(bbox_right) >= kStepLeft - 12 && Of(bbox_left) < kStepLeft &&
                IsTrue(F().Of(Player())[onGround])) {
                IO_OnKeyDown(kJump, 0, false);
                jumping = 15;
            }
            return Of(bbox_right) >= V(target, bbox_left) - 6;
        }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        Until([&] { return IsTrue(F().Of(Player())[onGround]); }, kMoveFrames);
        return reached;
    }
    // The pitches of the egg sounds heard now, gathered into `heard`.
    static void HearEggSounds(std::set<float>& heard) {
        const int32_t sounds[] = {a::kSoundEggDuckHatch, a::kSoundEggOtherHatch, a::kSoundEggDuckHop,
                                  a::kSoundEggOtherHop,  a::kSoundEggDuckWobble, a::kSoundEggOtherWobble};
        gametest::ForEachHeard([&](const gametest::HeardVoice& voice) {
            for (int32_t sound : sounds) {
                if (int32_t(voice.assetId) == sound) heard.insert(voice.pitch);
            }
        });
    }
};

// The intro's egg stands where the new game puts its players: while they
// are inside it they are hidden and the intro is marked under way. Hatched
// by the fourth jump press, the egg goes and the player is seen again; the
// twisters behind it then push the player along until the intro leads on.
TEST_F(EggPlay, TheIntroEggHidesThePlayersInsideItUntilItHatchesAndTheTwistersPushThemOn) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::s61, 400)) << "the new game did not open with the intro" << Where();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, kIntroEgg))) << "the intro has no egg";
    EXPECT_EQ(V(kIntroEgg, event), kHidingEvent) << "the intro's egg is not tied to event 10";
    ASSERT_TRUE(Until([&] { return Event(kIntroEvent) == 1; }, kSettleFrames))
        << "the players in the egg did not mark the intro under way" << Where();
    for (int n = 0; n < 10; ++n) {
        G().Frames(1);
        EXPECT_EQ(Of(visible), 0) << "a player inside the egg is shown, frame " << n << Where();
    }
    // The prompt comes after two seconds; four fresh jump presses hatch.
    G().Frames(120);
    for (int press = 0; press < 4; ++press) Press(kJump);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, kIntroEgg)); }, kMoveFrames))
        << "the egg never hatched" << Where();
    EXPECT_EQ(Event(kHidingEvent), 1);
    G().Frames(2);
    EXPECT_EQ(Of(visible), 1) << "the player stayed hidden out of the egg" << Where();

    // The room's twisters stand still behind the egg while the player glides
    // down and lands; then they drift right, catch the player and push it
    // along the floor, turned to face them, until the transition.
    const int twisters = int(ToReal(F().Call(fn::instance_number, Obj(a::oTwister))));
    ASSERT_EQ(twisters, 2) << "the intro room holds no twisters";
    std::vector<Val> twister;
    std::vector<double> placedX;
    for (int k = 0; k < twisters; ++k) {
        twister.push_back(F().Call(fn::instance_find, Obj(a::oTwister), k));
        placedX.push_back(V(twister.back(), x));
        EXPECT_LT(V(twister.back(), bbox_right), Of(bbox_left)) << "a twister does not stand behind the player";
    }
    G().Frames(kTwisterStill);
    for (int k = 0; k < twisters; ++k) EXPECT_EQ(V(twister[k], x), placedX[k]) << "a twister moved early";
    const double landedX = Of(x);
    ASSERT_TRUE(Until([&] { return V(twister[0], x) > placedX[0]; }, kMoveFrames)) << "the twisters never drift";
    ASSERT_TRUE(Until([&] { return Of(accel_Deflect) == kTwisterPush; }, kWalkFrames))
        << "no twister caught the player" << Where();
    EXPECT_EQ(Of(image_xscale), -1) << "the pushed player does not face the twisters";
    G().Frames(kMoveFrames);
    EXPECT_GT(Of(x), landedX + kPushedFarther) << "the twisters did not push the player along" << Where();
    for (int k = 0; k < twisters; ++k) EXPECT_GT(V(twister[k], x), placedX[k] + kPushedFarther);
    ASSERT_TRUE(InRoom(a::w1, kWalkFrames)) << "the intro never led to the map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file that has completed the main game and played the intro: the room
// opens without the intro's egg, and each egg on the floor hatches when
// the player attacks it, as its kind says.
TEST_F(EggPlay, AttackedEggsHatchIntoCreaturesAndStandHatchedOnTheNextVisit) {
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    const std::string save =
        WithEntries(progress, "game_Events", {{int(kGameCompleted), "1"}, {int(kIntroEvent), "2"}, {10, "1"}});
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    ASSERT_TRUE(G().Enter(a::s61)) << Where();
    G().Frames(kSettleFrames);
    ASSERT_EQ(Event(kGameCompleted), 1) << "the file's events did not load";
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, kIntroEgg))) << "a later visit kept the intro's egg";
    EXPECT_FALSE(Exists(a::oTwister)) << "a later visit kept the intro's twisters";

    std::vector<Val> eggs;
    std::vector<double> placedY;
    for (const FloorEgg& kind : kFloorEggs) {
        SCOPED_TRACE(std::to_string(kind.object));
        const Val egg = EggAt(kind.object, kFirstEggX + kEggGap * double(eggs.size()));
        ASSERT_TRUE(Exists(kind.object)) << "the floor holds no such egg";
        EXPECT_EQ(V(egg, event), kind.event);
        EXPECT_EQ(V(egg, isActive), 0) << "an egg stood hatched before its flag was set";
        eggs.push_back(egg);
        placedY.push_back(V(egg, y));

        ASSERT_TRUE(WalkUpTo(egg)) << "no walk along the floor meets the egg" << Where();
        EXPECT_EQ(V(egg, isActive), 0) << "walking up hatched it";
        IO_OnKeyDown(kAttack, 0, false);
        const bool hatched = Until([&] { return V(egg, isActive) == 1; }, kMoveFrames);
        IO_OnKeyUp(kAttack, 0);
        ASSERT_TRUE(hatched) << "the attack never hatched the egg" << Where();
        // It pops up in its hop pose, with its hatch sound, the hit sound and
        // the hatch effect.
        EXPECT_TRUE(Shows(egg, kind.hop)) << "not in the hop pose";
        EXPECT_EQ(V(egg, isDuck), kind.duck ? 1 : 0);
        EXPECT_EQ(V(egg, image_xscale), kind.mirrored ? -1 : 1);
        EXPECT_LT(V(egg, y), placedY.back()) << "it did not pop up";
        EXPECT_TRUE(gametest::Sounding(kind.hatchSound)) << "no hatch sound";
        EXPECT_TRUE(gametest::Sounding(a::kSoundEggHit)) << "no hit sound";
        bool burst = false;
        const int effects = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int e = 0; e < effects; ++e) burst = burst || Shows(F().Call(fn::instance_find, Obj(a::oEffect), e), a::kSpriteEggHatch);
        EXPECT_TRUE(burst) << "no hatch effect";
        if (kind.event >= 0) EXPECT_EQ(Event(kind.event), 1) << "the hatching set no flag";
        // It lands two pixels below where it stood, in its idle pose.
        ASSERT_TRUE(Until([&] { return V(egg, y) == placedY.back() + 2 && Shows(egg, kind.idle); }, kMoveFrames))
            << "it never landed, at " << V(egg, y);
    }

    // The creatures wait, then hop or wobble, each with its sound, whose
    // pitch spreads over tenths around 1.
    std::set<float> pitches;
    std::vector<bool> acted(eggs.size(), false);
    for (int n = 0; n < 200; ++n) {
        G().Frames(1);
        HearEggSounds(pitches);
        for (size_t k = 0; k < eggs.size(); ++k) {
            const FloorEgg& kind = kFloorEggs[k];
            const bool hop = Shows(eggs[k], kind.hop) || V(eggs[k], y) < placedY[k] + 2;
            const bool wobble = V(eggs[k], collisionPause) > 180 ||
                                Shows(eggs[k], kind.duck ? a::kSpriteEggDuckWobble : a::kSpriteEggOtherWobble);
            acted[k] = acted[k] || hop || wobble;
        }
    }
    for (size_t k = 0; k < eggs.size(); ++k) EXPECT_TRUE(acted[k]) << "creature " << k << " never hopped or wobbled";
    for (float pitch : pitches) EXPECT_NEAR(pitch, 1, 0.1001) << "an egg sound out of its pitch spread";
    EXPECT_GT(pitches.size(), 1u) << "every egg sound played at one pitch";

    // Entered again, the eggs whose flags are set stand hatched where they
    // were placed; the egg tied to no event is an egg again.
    ASSERT_TRUE(G().EnterAfresh(a::s61)) << Where();
    G().Frames(2);
    for (size_t k = 0; k < eggs.size(); ++k) {
        const FloorEgg& kind = kFloorEggs[k];
        SCOPED_TRACE(std::to_string(kind.object));
        const Val egg = EggAt(kind.object, kFirstEggX + kEggGap * double(k));
        const bool flagged = kind.event >= 0;
        EXPECT_EQ(V(egg, isActive), flagged ? 1 : 0);
        EXPECT_EQ(V(egg, y), placedY[k]);
        if (flagged) {
            EXPECT_TRUE(Shows(egg, kind.idle)) << "not in the idle pose";
            EXPECT_EQ(V(egg, image_xscale), kind.mirrored ? -1 : 1);
            EXPECT_EQ(V(egg, isDuck), kind.duck ? 1 : 0);
        }
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
