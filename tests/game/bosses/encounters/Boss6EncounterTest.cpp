// The storm fight of stage 43 played in the started game by key presses, as
// a person plays it: the room entered by the game's own room change, the
// first player walking right past the director's edge and off the ledge,
// struck dead by the stage's lightning and sunk; the octopus avatar rises
// with the first health bars, which fill with the game held; then the storm
// fires its volleys at it.
//
// One test case per stretch of the fight would replay the stretches before
// it, so the fight is one case that walks a table of checkpoints.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runner/run/MainLoop.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Z attacks.
constexpr int kRight = 39;
constexpr int kAttack = 90;
// The director's id in the room, and the health bars' rows and slots.
constexpr int32_t kDirector = 143999;
constexpr int kRowSprite = 0, kRowFrame = 1;
constexpr int kAvatarBar = 0, kStormBar = 1;
// An empty bar's frame; the storm's bar loses one frame a hit point.
constexpr double kBarEmpty = 28;
// The storm's hit points as the fight starts.
constexpr double kStormStart = 28;
// While the octopus avatar fights, an attack press every so many frames.
constexpr int kAttackEvery = 20;
constexpr int kAttackHeld = 8;
// The draw events run on one frame in so many, so that what the fight draws
// runs too (and its errors show) without the cost of drawing every frame.
constexpr int kDrawEvery = 8;

class Boss6Encounter : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        g_DrawEventsEnabled = false;
        OneGamePlay::TearDown();
    }
    Val Director() { return kwl::Frame::AssetRef(REF_INSTANCE, kDirector); }
    double Scene() { return V(Director(), names::scene); }
    double SceneTime() { return V(Director(), scene_Time); }
    double Bar(int row, int slot) { return ToReal(F().Of(Director())[healthBar][row][slot]); }
    double StormHp() { return V(First(a::oVirazStorm), hp); }
    bool Paused() { return IsTrue(F().global[g::pause_All]); }

    // A stretch of the fight: the frames it may take, what ends it, and what
    // holds once it has ended.
    struct Checkpoint {
        const char* name;
        int limit;
        std::function<bool()> reached;
        std::function<void()> holds;
    };
    // Runs the stretches in order; attacking, the first player taps attack
    // as it goes.
    void Play(const std::vector<Checkpoint>& table) {
        int frame = 0;
        for (const Checkpoint& c : table) {
            SCOPED_TRACE(c.name);
            bool reached = false;
            for (int n = 0; n < c.limit && Run_IsRunning() && !reached; ++n, ++frame) {
                if (m_attacking && frame % kAttackEvery == 0) IO_OnKeyDown(kAttack, 0, false);
                if (m_attacking && frame % kAttackEvery == kAttackHeld) IO_OnKeyUp(kAttack, 0);
                g_DrawEventsEnabled = frame % kDrawEvery == 0;
                G().Frames(1);
                reached = c.reached();
            }
            ASSERT_TRUE(reached) << "not reached within " << c.limit << " frames; scene " << Scene() << " at "
                                 << SceneTime() << ", storm hp " << StormHp();
            c.holds();
            ASSERT_EQ(G().Errors(m_errors), "");
        }
    }
    bool m_attacking = false;
};

TEST_F(Boss6Encounter, FirstArenaToTheOctopusFight) {
    // The room is reached from the last map's stage marker, which the stand-
    // in map does not lay out to be walked; the game's own room change
    // enters it.
    ASSERT_TRUE(G().Enter(a::s43, 60));
    ASSERT_TRUE(Exists(a::oCutscene_Boss6));
    const Val player = First(a::kPlayerOne);
    IO_OnKeyDown(kRight, 0, false);
    Play({
        {"the storm flies in", 120, [&] { return Scene() == 2; },
         [&] {
             EXPECT_EQ(V(Director(), healthBarOffsetX), 50);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarEmpty);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kBarEmpty);
         }},
        {"the player passes the director's edge", 300, [&] { return Scene() == 3; },
         [&] { EXPECT_GT(V(player, x), V(Director(), bbox_left)); }},
        {"the lightning strikes the player, who sinks", 300,
         [&] { return V(player, isDead) == 1 && V(player, y) > V(player, room_height); },
         [&] { EXPECT_EQ(Scene(), 3); }},
        {"the water turns and the octopus rises", 600, [&] { return Scene() == 4; },
         [&] { EXPECT_NEAR(V(Director(), waterFade), 1, 1e-5); }},
        {"the first bars fill with the game held", 700, [&] { return Paused() && SceneTime() == 9999; },
         [&] {
             EXPECT_EQ(Scene(), 4);
             EXPECT_EQ(V(First(a::oPlayer_Devidoza), isActive), 1);
             EXPECT_EQ(V(First(a::oVirazStorm), isActive), 2);
         }},
        {"both bars full, the fight on", 200, [&] { return Scene() == 5 && !Paused(); },
         [&] {
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), 0);
             EXPECT_EQ(V(Director(), healthBarOffsetX), 0);
         }},
        {"the storm's volleys fly", 400, [&] { return Exists(a::kNoBonusC); },
         [&] {
             EXPECT_EQ(Scene(), 5);
             EXPECT_EQ(V(First(a::oVirazStorm), isActive), 2);
         }},
    });
    IO_OnKeyUp(kRight, 0);
}

}  // namespace
