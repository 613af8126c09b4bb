// The assists met by their keys, on a settings file that switches them on
// and binds them (V for a checkpoint, H for a heal), on a file whose story
// has opened the heals, both characters playing stage 23. A checkpoint made
// near one made before opens the one before as the new one appears; the
// heal key while both characters are alive makes no heal and is refused
// with the screech.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;
constexpr int kCheckpointKey = 86;  // V
constexpr int kHealKey = 72;        // H
const char* const kSettings =
    R"([{"assist_Checkpoint_Create":1,"controls_Checkpoint":"86|-1|-1|-1","assist_Heal_Create":1,"controls_Heal":"72|-1|-1|-1"}])";

class Assists : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    int Checkpoints() { return int(ToReal(F().Call(fn::instance_number, Obj(a::oCheckpoint)))); }
    // Both characters in stage 23, the one under control standing on its floor.
    Val OnStage23sFloor() {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        EXPECT_FALSE(both.empty());
        if (both.empty()) return Val(-4.0);
        Start({{"Save1.save", WithEntries(both, "game_Events", {{0, "2"}})}, {"Settings.config", kSettings}});
        if (HasFatalFailure()) return Val(-4.0);
        EXPECT_EQ(IntoTheFirstCard(), "") << Where();
        EXPECT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
        EXPECT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
        EXPECT_TRUE(G().Enter(a::s23));
        G().Frames(60);
        const Val player = Controlled();
        EXPECT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(player)[onGround]); }, 120)) << Where();
        return player;
    }
};

// The checkpoint key pressed a second time on the floor, a short walk on from
// the checkpoint it made before: in the frame the new checkpoint appears
// over the player, the one before, within reach, opens with its sound; its
// opening played out, it is gone, and the new one stays.
TEST_F(Assists, ACheckpointMadeNearTheOneBeforeOpensTheOneBefore) {
    const Val player = OnStage23sFloor();
    if (HasFatalFailure()) return;
    const auto alive = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    // Holds the key until a checkpoint more is there, and gives the newest.
    const auto make = [&](const std::string& where) {
        const int before = Checkpoints();
        IO_OnKeyDown(kCheckpointKey, 0, false);
        const bool made = Until([&] { return Checkpoints() > before; }, 4);
        IO_OnKeyUp(kCheckpointKey, 0);
        EXPECT_TRUE(made) << "the key " << where << " made no checkpoint" << Where();
        return F().Call(fn::instance_find, Obj(a::oCheckpoint), Checkpoints() - 1);
    };

    const Val first = make("on the floor");
    if (HasFatalFailure()) return;
    G().Frames(20);
    ASSERT_EQ(V(first, sprite_index), a::sCheckpoint) << "the checkpoint made did not stand";
    // A short walk on, short of the jumper further along the floor.
    IO_OnKeyDown(kRightKey, 0, false);
    G().Frames(20);
    IO_OnKeyUp(kRightKey, 0);
    G().Frames(30);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(player)[onGround]); }, 60)) << Where();
    ASSERT_TRUE(BothAlive()) << "the walk met a hurt" << Where();
    ASSERT_GT(V(player, x) - V(first, x), 20) << "the walk did not go on";
    ASSERT_LT(V(player, x) - V(first, x), 180);
    const Val second = make("near the first");
    if (HasFatalFailure()) return;
    EXPECT_EQ(V(first, sprite_index), a::sCheckpoint_Open) << "the checkpoint before did not open";
    EXPECT_TRUE(gametest::Sounding(a::kSoundCheckpointOpen)) << "the opening made no sound";
    EXPECT_NEAR(V(second, x), V(player, x), 2) << "the new checkpoint is not over the player";
    EXPECT_TRUE(Until([&] { return !alive(first); }, 60)) << "the opened checkpoint stayed" << Where();
    EXPECT_TRUE(alive(second)) << "the new checkpoint went with the one before";
    EXPECT_EQ(V(second, sprite_index), a::sCheckpoint);

    EXPECT_EQ(G().Errors(m_errors), "");
}

// The heal key with both characters alive: nothing to take back, so no
// heal is made, and the refusal's screech sounds.
TEST_F(Assists, TheHealKeyWithBothCharactersAliveIsRefused) {
    OnStage23sFloor();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(BothAlive());
    IO_OnKeyDown(kHealKey, 0, false);
    bool heard = false;
    for (int i = 0; i < 4; ++i) {
        G().Frames(1);
        heard = heard || gametest::Sounding(a::kSoundScreechStartWater);
    }
    IO_OnKeyUp(kHealKey, 0);
    G().Frames(10);
    EXPECT_TRUE(heard) << "the refusal made no screech";
    EXPECT_FALSE(Exists(a::oHeal)) << "a heal was made with both characters alive";
    EXPECT_TRUE(BothAlive());
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
