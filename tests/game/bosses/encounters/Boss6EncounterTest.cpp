// The storm fight of stage 43 played in the started game by key presses, as
// a person plays it: the room entered by the game's own room change, the
// first player walking right past the director's edge and off the ledge,
// struck dead by the stage's lightning and sunk; the octopus avatar rises
// with the first health bars, which fill with the game held; then the storm
// fires its volleys at it. The octopus's ink shots, fired by attack presses,
// wear the storm down until its twister catches the avatar; the arena changes
// and the middle battle's bar fills.
//
// The game is started once for the program, and the room is entered once: one
// test case per stretch of the fight would replay the stretches before it, so
// the fight is one case that walks tables of checkpoints.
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
    // Enters the room and walks the first player right, into the fight.
    void Enter() {
        // The room is reached from the last map's stage marker, which the
        // stand-in map does not lay out to be walked; the game's own room
        // change enters it.
        ASSERT_TRUE(G().Enter(a::s43, 60));
        ASSERT_TRUE(Exists(a::oCutscene_Boss6));
        IO_OnKeyDown(kRight, 0, false);
    }
    // From the room's start to the octopus avatar's fight.
    std::vector<Checkpoint> ToTheOctopusFight() {
        const Val player = First(a::kPlayerOne);
        return {
            {"the storm flies in", 120, [=, this] { return Scene() == 2; },
             [=, this] {
                 EXPECT_EQ(V(Director(), healthBarOffsetX), 50);
                 EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarEmpty);
                 EXPECT_EQ(Bar(kRowFrame, kStormBar), kBarEmpty);
             }},
            {"the player passes the director's edge", 300, [=, this] { return Scene() == 3; },
             [=, this] { EXPECT_GT(V(player, x), V(Director(), bbox_left)); }},
            {"the lightning strikes the player, who sinks", 300,
             [=, this] { return V(player, isDead) == 1 && V(player, y) > V(player, room_height); },
             [=, this] { EXPECT_EQ(Scene(), 3); }},
            {"the water turns and the octopus rises", 600, [=, this] { return Scene() == 4; },
             [=, this] { EXPECT_NEAR(V(Director(), waterFade), 1, 1e-5); }},
            {"the first bars fill with the game held", 700, [=, this] { return Paused() && SceneTime() == 9999; },
             [=, this] {
                 EXPECT_EQ(Scene(), 4);
                 EXPECT_EQ(V(First(a::oPlayer_Devidoza), isActive), 1);
                 EXPECT_EQ(V(First(a::oVirazStorm), isActive), 2);
             }},
            {"both bars full, the fight on", 200, [=, this] { return Scene() == 5 && !Paused(); },
             [=, this] {
                 EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
                 EXPECT_EQ(Bar(kRowFrame, kStormBar), 0);
                 EXPECT_EQ(V(Director(), healthBarOffsetX), 0);
             }},
            {"the storm's volleys fly", 400, [=, this] { return Exists(a::kNoBonusC); },
             [=, this] {
                 EXPECT_EQ(Scene(), 5);
                 EXPECT_EQ(V(First(a::oVirazStorm), isActive), 2);
             }},
        };
    }
    bool m_attacking = false;
};

TEST_F(Boss6Encounter, FirstArenaToTheMiddleBattle) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_NO_FATAL_FAILURE(Play(ToTheOctopusFight()));
    IO_OnKeyUp(kRight, 0);
    // From here the first player's attack presses fire the octopus's shots.
    m_attacking = true;
    // The storm's hit points at which its twister comes; the bar has lost as
    // many frames as the storm has lost points.
    const double twisterHp = V(First(a::oVirazStorm), hp1);
    ASSERT_LT(twisterHp, kStormStart);
    Play({
        {"the octopus's shots hurt the storm", 1500, [&] { return StormHp() <= twisterHp; },
         [&] {
             EXPECT_EQ(Scene(), 5);
             EXPECT_EQ(StormHp(), twisterHp);
             EXPECT_EQ(Bar(kRowFrame, kStormBar), kStormStart - twisterHp);
             // Each further hit would put the twister off again (Part
             // 48.125): the player stops firing once the storm roars.
             m_attacking = false;
         }},
        {"the twister catches the avatar", 600, [&] { return Scene() == 5 && SceneTime() > 0; },
         [&] { EXPECT_EQ(V(First(a::oPlayer_Devidoza), twister), 2); }},
        {"the arena changes", 400, [&] { return Scene() == 6; },
         [&] {
             EXPECT_FALSE(Exists(a::oPlayer_Devidoza));
             EXPECT_TRUE(Exists(a::oPlayer_CaptPipt));
             EXPECT_EQ(Bar(kRowSprite, kAvatarBar), a::sBoss6Bar_Middle);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarEmpty);
         }},
        {"the middle battle's bar fills with the game held", 800, [&] { return Paused() && SceneTime() == 9999; },
         [&] { EXPECT_EQ(Scene(), 6); }},
        {"the middle battle is on", 200, [&] { return !Paused(); },
         [&] {
             EXPECT_EQ(Scene(), 6);
             EXPECT_EQ(SceneTime(), 9999);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
             EXPECT_EQ(V(Director(), healthBarOffsetY), 0);
         }},
    });
}


}  // namespace
