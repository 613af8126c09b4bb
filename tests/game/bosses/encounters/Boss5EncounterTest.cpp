// The fifth boss's chase in stage 41, played by key presses alone on the
// stand-in package through the real start-up: the game enters the stage's
// map and then the stage by its own room change (the map is not laid out to
// be walked to the stage's marker), and from there the arrows and the jump
// key do everything. The player walks into the director's region, is held
// for the opening, walks on past the falling block's trigger (the gate
// goes), jumps the fallen block and comes close to the boss, which flees; the player waits for its turn beyond the arena's end, walks into
// the stop column that holds everyone for the boss's departure, and once the
// boss has flown off and the stage is handed back, walks to the goal and
// jumps onto its spring, which takes the players back to the map.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps.
constexpr int kRight = 39;
constexpr int kJump = 32;
// The gate placed in the room: the falling block's anchor.
constexpr double kGate = 143256;
// The arena's end as placed: 46 widths of its 16 px block from x 400, its
// right edge at x 1136; the retreat takes 41 widths off it.
constexpr double kArenaEndScale = 46;
constexpr double kArenaEndRight = 1136;
constexpr double kArenaShortening = 41;
// Where the boss waits after its flight, and where the stop column stands.
constexpr double kBossWaitX = kArenaEndRight + 30;
constexpr double kStopColumnX = kArenaEndRight - 100;
// The boss's health, which this chase never touches.
constexpr double kBossHp = 999;
// The goal's stage type once the spring has been landed on.
constexpr double kStageCleared = 10;
// Frames the room changes may take.
constexpr int kRoomChangeFrames = 400;

// One checkpoint of the road: what the player does until it comes, the
// frames it may take, and what holds then.
struct Checkpoint {
    const char* what;
    int limit;                     // frames it may take
    bool walk;                     // the right arrow held (else let go)
    std::function<bool()> reached;
    double scene;                  // the director's scene then
    bool cinematic;                // the cinematic state then
    int32_t bossSprite;            // the boss's sprite then, or kAny
};
constexpr int32_t kAny = -1;

class Boss5Encounter : public gametest::OneGamePlay {
protected:
    Val Director() { return First(a::oCutscene_Boss5); }
    Val Boss() { return First(a::oViraz); }
    Val P1() { return First(a::kPlayerOne); }
    double Scene() { return V(Director(), names::scene); }
    double SceneTime() { return V(Director(), scene_Time); }
    bool Cutscene() { return IsTrue(F().global[g::cutscene]); }
    bool GateStands() { return IsTrue(F().Call(fn::instance_exists, kGate)); }
    double Count(int32_t object) { return ToReal(F().Call(fn::instance_number, Obj(object))); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room()) + " at frame " + std::to_string(m_frame);
        if (G().Room() == a::s41 && Exists(a::oCutscene_Boss5) && Exists(a::oViraz)) {
            at += ", scene " + std::to_string(Scene()) + " time " + std::to_string(SceneTime()) + ", player at " +
                  std::to_string(V(P1(), x)) + ", boss at " + std::to_string(V(Boss(), x));
        }
        return at + G().Errors(m_errors);
    }
    // Frames until test holds, at most limit, holding the keys given and
    // jumping over the fallen block when it lies just ahead.
    bool Play(const std::function<bool()>& test, int limit, bool right) {
        if (right) IO_OnKeyDown(kRight, 0, false);
        else IO_OnKeyUp(kRight, 0);
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            JumpTheBlock();
            G().Frames(1);
            ++m_frame;
            if (G().Room() != a::s41) return false;
            if (!Exists(a::oCutscene_Boss5) || !Exists(a::oViraz)) {
                ADD_FAILURE() << "the director or the boss is gone" << Where();
                return false;
            }
            if (IsTrue(F().Of(P1())[isDying])) {
                ADD_FAILURE() << "the player died" << Where() << " hp " << ToReal(F().global[g::player_HP]);
                return false;
            }
            if (test()) return true;
        }
        return false;
    }
    // A jump held for a while when the fallen block lies on the floor just
    // ahead of the walking player.
    void JumpTheBlock() {
        if (m_jumpHeld > 0 && --m_jumpHeld == 0) IO_OnKeyUp(kJump, 0);
        if (m_jumpHeld > 0 || G().Room() != a::s41 || !Exists(a::kStillSpriteEnemy)) return;
        const Val block = First(a::kStillSpriteEnemy);
        const double ahead = V(block, x) - V(P1(), x);
        if (ahead > 0 && ahead < 40 && V(block, y) > 585 && IsTrue(F().Of(P1())[onGround])) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpHeld = 16;
        }
    }

    // Whether an instance's box overlaps the camera's view.
    bool InView(const Val& inst) {
        const double left = ToReal(F().global[g::view_X]), top = ToReal(F().global[g::view_Y]);
        return V(inst, bbox_right) > left && V(inst, bbox_left) < left + 320 && V(inst, bbox_bottom) > top &&
               V(inst, bbox_top) < top + 180;
    }

    double m_heldAt = 0;
    int m_frame = 0;
    int m_jumpHeld = 0;
};

TEST_F(Boss5Encounter, TheChaseRunsFromTheFirstTouchToTheBossesDepartureAndTheGoal) {
    // ---- arrival: from the map into the stage by the game's room change ----
    ASSERT_TRUE(G().Enter(a::w5)) << Where();
    G().Frames(30);
    ASSERT_TRUE(G().Enter(a::s41)) << Where();
    // What is drawn from here on is drawn with the draw events on, so that a
    // fault in a draw event shows as an error report.
    g_DrawEventsEnabled = true;
    G().Frames(30);
    ASSERT_TRUE(Exists(a::oCutscene_Boss5)) << "the room holds no director" << Where();
    ASSERT_TRUE(Exists(a::oViraz)) << "the room holds no boss" << Where();
    ASSERT_TRUE(Exists(a::kBoss5ArenaEnd)) << "the room holds no arena end" << Where();
    ASSERT_TRUE(GateStands()) << "the room holds no gate" << Where();
    EXPECT_EQ(V(Director(), isActive), 0);
    EXPECT_EQ(V(Director(), visible), 0);
    EXPECT_EQ(V(Boss(), isBoss), 1);
    EXPECT_TRUE(Eq(F().global[g::boss_ID], Obj(a::oViraz)));
    EXPECT_EQ(V(First(a::kBoss5ArenaEnd), bbox_right), kArenaEndRight);
    EXPECT_LT(V(P1(), bbox_right), V(Director(), bbox_left)) << "the players start inside the director";

    // The road, checkpoint by checkpoint: what the player does (walking
    // right or standing), what must come within the frames given, and the
    // director's scene, the cinematic state and the boss's sprite then. The
    // boss keeps its health all along: this chase is won by the road, not by
    // hits.
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    const Checkpoint road[] = {
        {"the walk reaches the director", 300, true, [&] { return V(Director(), isActive) == 1; }, 1, false, kAny},
        {"the stop marker holds the player", 60, true, [&] { return Cutscene(); }, 1, true, kAny},
        {"the first jolt", 300, true, [&] { return SceneTime() == 120; }, 1, true, a::kSpriteBoss5Jolt},
        {"the second jolt", 100, true, [&] { return SceneTime() == 180; }, 1, true, a::kSpriteBoss5Pose},
        {"the ready pose", 100, true, [&] { return SceneTime() == 240; }, 1, true, a::kSpriteBoss5Ready},
        {"the opening's end", 60, true, [&] { return Scene() == 2; }, 2, false, kAny},
        {"the boss music", 5, true, [&] { return V(First(a::oMusic), music_Boss) == 1; }, 2, false, kAny},
        {"the falling block's trigger takes the gate", 400, true, [&] { return !GateStands(); }, 2, false, kAny},
        {"the fallen block comes to lie", 180, false, [&] { return V(First(a::kStillSpriteEnemy), y) > 585; }, 2,
         false, kAny},
        {"a player close to the boss sends it off", 600, true, [&] { return Scene() == 3; }, 3, false,
         a::kSpriteBoss5Flee},
        {"the boss turns beyond the arena's end", 300, false, [&] { return SceneTime() == 1 || Scene() > 3; }, 3, false,
         a::kSpriteBoss5Rest},
        {"the finish line, behind the player", 5, false, [&] { return Scene() == 4; }, 4, false, a::kSpriteBoss5Rest},
        {"the stop column holds the player", 300, true, [&] { return Cutscene(); }, 4, true, a::kSpriteBoss5Rest},
        {"the boss's display", 200, true, [&] { return SceneTime() == 150; }, 4, true, a::kSpriteBoss5Display},
        {"the display's end moves the departure on", 60, true, [&] { return SceneTime() >= 9819; }, 4, true,
         a::kSpriteVirazIdle},
        {"the boss flies out of the room", 400, true, [&] { return Scene() == 5; }, 5, true, kAny},
        {"the hand-back", 5, true, [&] { return Scene() == 6; }, 6, false, kAny},
        {"the walk to the goal", 600, true, [&] { return V(P1(), x) >= springLeft - 24; }, 6, false, kAny},
    };
    for (const Checkpoint& c : road) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Play(c.reached, c.limit, c.walk)) << "never came" << Where();
        EXPECT_EQ(Scene(), c.scene) << Where();
        EXPECT_EQ(Cutscene(), c.cinematic) << Where();
        if (c.bossSprite != kAny) EXPECT_EQ(ToReal(F().Of(Boss())[sprite_index]), c.bossSprite) << Where();
        EXPECT_EQ(V(Boss(), hp), kBossHp) << Where();
        const std::string what = c.what;
        if (what == "the stop marker holds the player") m_heldAt = V(P1(), x);
        if (what == "the ready pose") EXPECT_NEAR(V(P1(), x), m_heldAt, 0.5) << "the held player moved";
        if (what == "the opening's end") {
            EXPECT_EQ(V(Director(), pause_Action), 60);
            EXPECT_EQ(Count(a::kInteraction), 0) << "the opening's clear left a marker";
        }
        if (what == "a player close to the boss sends it off") EXPECT_LT(V(Boss(), x) - V(P1(), x), 90 + 3);
        if (what == "the boss turns beyond the arena's end") {
            EXPECT_EQ(V(Boss(), x), kBossWaitX);
            EXPECT_EQ(V(First(a::kBoss5ArenaEnd), image_xscale), kArenaEndScale - kArenaShortening);
            EXPECT_EQ(V(First(a::kMarkerStop), x), kStopColumnX) << "no stop column at the arena's old end";
            EXPECT_EQ(V(Director(), cameraStop), 1) << "the turn did not release the camera";
        }
        if (what == "the stop column holds the player") EXPECT_LT(V(P1(), x), kStopColumnX);
        if (what == "the boss flies out of the room") EXPECT_GE(V(Boss(), x), 1280 + 100);
        // The boss and the players are on the screen while it matters.
        if (what == "the boss's display") EXPECT_TRUE(InView(Boss())) << "the display is not on the screen";
        EXPECT_TRUE(InView(P1())) << "the player left the screen" << Where();
    }

    // ---- the way out: a jump onto the goal's spring, which takes the
    // players back to the map ----
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::stageType]) == kStageCleared; }, 240))
        << "the jump did not land on the spring" << Where();
    const Val clear = F().Call(convert_ToStageClearIndex, F().global[g::stageNumber]);
    EXPECT_GE(ToReal(F().global[g::array_StageClears][clear]), 1) << "the clear was not recorded";
    // The goal takes the players to the map the game holds as theirs (the
    // first map, since no marker of the stage's own map was stood on).
    const int32_t map = int32_t(ToReal(F().global[g::overworldMode][1]));
    ASSERT_TRUE(InRoom(map, kRoomChangeFrames * 2)) << "the cleared stage did not lead back to the map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
