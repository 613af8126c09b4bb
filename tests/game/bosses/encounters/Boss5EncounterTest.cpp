// The fifth boss's chase in stage 41, played by key presses alone on the
// stand-in package through the real start-up, on a save of file 0 that
// holds the stages before it cleared: the first card resumes it on the fifth
// map with the token on the stage's marker (the stand-in map is not laid out
// to be walked there), and from there the jump key enters the stage and the
// arrows and the jump key do everything. The player leaps the falling block's trigger on the
// way in, walks into the director's region and is held for the opening; on
// its way to the boss it touches the twister's trigger, and the boss summons
// the twister, which rises below it and crosses the screen; close to the
// boss it waits, and the boss stays while the gate stands and fires its
// shot; it walks back to the trigger (the gate goes), jumps the fallen block
// and comes close to the boss again, which flees (the shots that come its
// way it waits for and jumps); the player waits for its turn beyond the
// arena's end, walks into the stop column that holds everyone for the
// boss's departure, and once the boss has flown off and the stage is handed
// back, walks to the goal and jumps onto its spring, which takes the players
// back to the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps.
constexpr int kRight = 39;
constexpr int kLeft = 37;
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
// Where the walk in leaps the falling block's trigger (at x 576).
constexpr double kTriggerJumpX = 536;
// Frames the room changes may take.
constexpr int kRoomChangeFrames = 400;
// The boss's shot leaves 5 px left of the boss and flies left 1.45 px a
// frame; it hurts twice.
constexpr double kShotOffset = 5;
constexpr double kShotSpeed = 1.45;
constexpr double kShotDamage = 2;
// The twister rises 10 px below the room, grows 0.1 of its width a frame,
// then crosses the screen leftwards 1.45 px a frame; 100 px past the view's
// left edge it goes.
constexpr double kTwisterBelowRoom = 10;
constexpr double kTwisterGrowth = 0.1;
constexpr double kTwisterSpeed = 1.45;
constexpr double kTwisterPastLeft = 100;
// A shot still on its first arc is waited for this far ahead; a jump is
// timed so that a bounced shot passes under its highest part, about this
// many frames after the press.
constexpr double kShotWaitGap = 70;
constexpr double kJumpTop = 23.5;
// The run-up to the fallen block, and the nearest shot's gaps at which the
// run may start: the shot then passes under the leap, or is far enough to be
// jumped after it.
constexpr double kRunUp = 76;
constexpr double kRunFrom = 115;
constexpr double kRunTo = 165;
constexpr double kRunFar = 330;

// One checkpoint of the road: what the player does until it comes, the
// frames it may take, and what holds then.
struct Checkpoint {
    const char* what;
    int limit;                     // frames it may take
    int walk;                      // 1 the right arrow held, -1 the left, 0 none
    std::function<bool()> reached;
    double scene;                  // the director's scene then
    bool cinematic;                // the cinematic state then
    int32_t bossSprite;            // the boss's sprite then, or kAny
    bool bossShown;                // the boss on the screen then
};
constexpr int32_t kAny = -1;
constexpr int kRightward = 1, kLeftward = -1, kStill = 0;
// No arrow set yet.
constexpr int kNoWalk = 2;

class Boss5Encounter : public gametest::OwnGamePlay {
protected:
    Val Director() { return First(a::oCutscene_Boss5); }
    Val Boss() { return First(a::oViraz); }
    Val P1() { return First(a::kPlayerOne); }
    double Scene() { return V(Director(), names::scene); }
    double SceneTime() { return V(Director(), scene_Time); }
    bool Cutscene() { return IsTrue(F().global[g::cutscene]); }
    double PlayerHp() { return ToReal(F().global[g::player_HP]); }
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
    // Frames until test holds, at most limit, walking as asked and jumping
    // where the road asks for it.
    bool Play(const std::function<bool()>& test, int limit, int walk) {
        m_walking = kNoWalk;
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            const bool wait = Jumps(walk);
            Walk(wait && walk == kRightward ? kStill : walk);
            G().Frames(1);
            ++m_frame;
            if (G().Room() != a::s41) return false;
            Watch();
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
    // The arrow held for a walk, changed only when the walk changes.
    void Walk(int walk) {
        if (walk == m_walking) return;
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kLeft, 0);
        if (walk != kStill) IO_OnKeyDown(walk == kRightward ? kRight : kLeft, 0, false);
        m_walking = walk;
    }
    // A jump held for a while over the falling block's trigger on the way in,
    // whenever the fallen block lies on the floor just ahead, and over the
    // boss's shots; whether a shot ahead asks the player to wait.
    bool Jumps(int walk) {
        if (m_jumpHeld > 0 && --m_jumpHeld == 0) IO_OnKeyUp(kJump, 0);
        if (G().Room() != a::s41) return false;
        bool wait = DodgeShots();
        const double px = V(P1(), x);
        const bool onFloor = IsTrue(F().Of(P1())[onGround]);
        if (Exists(a::kStillSpriteEnemy)) {
            // The fallen block is leapt from a run-up. With shots coming, the
            // run starts only when the nearest comes at the leap's highest
            // part, or is far enough to be jumped after it; until then the
            // player stands and jumps the shots where it is.
            const Val block = First(a::kStillSpriteEnemy);
            const double ahead = V(block, x) - px;
            const bool lying = V(block, y) > 585 && ahead > 0;
            const bool safe = m_shotGap > kRunFar || (m_shotGap >= kRunFrom && m_shotGap <= kRunTo);
            if (lying && ahead >= 40 && walk == kRightward && !m_running) {
                if (safe && onFloor && m_jumpHeld == 0) {
                    m_running = true;
                } else {
                    wait = true;
                }
            }
            if (lying && ahead < 40 && walk == kRightward && m_jumpHeld == 0 && onFloor) {
                IO_OnKeyDown(kJump, 0, false);
                m_jumpHeld = 16;
            }
        }
        if (!m_triggerJumped && px >= kTriggerJumpX && px < kTriggerJumpX + 20 && onFloor && m_jumpHeld == 0) {
            // The falling block's trigger is leapt over on the way in, so
            // that the gate still stands when the encounter starts.
            m_triggerJumped = true;
            IO_OnKeyDown(kJump, 0, false);
            m_jumpHeld = 16;
        }
        return wait;
    }

    // The boss's shots, read off the screen: each shot in view ahead of the
    // player and coming its way. One still on its first high arc, which comes
    // down close to the boss, is waited for; once it has bounced off the
    // floor it keeps low, and it is jumped with the jump's highest part over
    // it, judged by how fast the gap closes.
    bool DodgeShots() {
        bool wait = false;
        m_shotGap = 1e9;
        const double right = V(P1(), bbox_right);
        for (auto& [id, seen] : m_shots) {
            const Val shot(id);
            if (!IsTrue(F().Call(fn::instance_exists, shot)) || !InView(shot) || !IsTrue(F().Of(shot)[visible])) {
                continue;
            }
            // The gap by the boxes; how fast it closes by the positions, which
            // a turn of the player does not move.
            const double gap = V(shot, bbox_left) - right;
            const double closing = (seen.prevX - seen.x) + (m_px - m_prevPx);
            if (seen.frames < 2 || closing <= 0.3 || gap < -32) continue;
            m_shotGap = std::min(m_shotGap, gap);
            if (!seen.bounced) {
                wait = wait || gap < kShotWaitGap;
            } else if (m_jumpHeld == 0 && gap <= kJumpTop * closing - 16 && IsTrue(F().Of(P1())[onGround])) {
                IO_OnKeyDown(kJump, 0, false);
                m_jumpHeld = 16;
            }
        }
        return wait;
    }

    // Every frame: the shots and the twister as they fly, checked against
    // what the code gives them.
    void Watch() {
        m_prevPx = m_px;
        m_px = V(P1(), x);
        const double bossX = V(Boss(), x);
        for (auto each : F().With(Obj(a::kNoBonusC))) {
            const double id = ToReal(F().self[names::id]);
            const double sx = ToReal(F().self[x]), sy = ToReal(F().self[y]);
            auto [at, fresh] = m_shots.try_emplace(id);
            Shot& seen = at->second;
            if (fresh) {
                // Made at the boss, already moved by its first step.
                EXPECT_LE(sx, bossX - kShotOffset) << Where();
                EXPECT_GE(sx, bossX - kShotOffset - kShotSpeed - 1e-3) << Where();
                EXPECT_EQ(ToReal(F().self[image_xscale]), -1) << "the shot does not face left" << Where();
                EXPECT_EQ(ToReal(F().self[dealsDamage]), kShotDamage) << Where();
                EXPECT_EQ(ToReal(F().self[canBeJumped]), 0) << Where();
                EXPECT_EQ(ToReal(F().self[canBeGroundPounded]), 0) << Where();
                seen.prevX = sx;
            } else {
                EXPECT_NEAR(sx, seen.x - kShotSpeed, 1e-3) << "the shot does not fly left as made" << Where();
                if (sy > seen.y) seen.falling = true;
                if (sy < seen.y && seen.falling) seen.bounced = true;
            }
            if (!fresh) seen.prevX = seen.x;
            seen.x = sx;
            seen.y = sy;
            ++seen.frames;
        }
        if (Showing(Boss(), a::kSpriteSummonerPassed)) m_summonerPassed = true;
        if (!Exists(a::oTwister)) {
            if (m_twister.frames > 0 && !m_twister.gone) {
                m_twister.gone = true;
                EXPECT_LT(m_twister.x - kTwisterSpeed, ToReal(F().global[g::view_X]) - kTwisterPastLeft) << Where();
            }
            return;
        }
        const Val twister = First(a::oTwister);
        const double tx = V(twister, x), scale = V(twister, image_xscale);
        if (m_twister.frames > 0) {
            if (m_twister.scale < 1) {
                EXPECT_EQ(tx, m_twister.x) << "the twister moved while growing" << Where();
                EXPECT_NEAR(scale, std::min(1.0, m_twister.scale + kTwisterGrowth), 1e-4) << Where();
            } else {
                EXPECT_NEAR(tx, m_twister.x - kTwisterSpeed, 1e-3) << "the twister does not cross leftwards" << Where();
                ++m_twister.moves;
            }
        }
        m_twister.phase = std::max(m_twister.phase, V(twister, isActive));
        m_twister.x = tx;
        m_twister.scale = scale;
        ++m_twister.frames;
    }
    // From the save's fifth map into the stage, the director, the boss, the
    // arena's end and the gate in place and the director at rest.
    void Arrive() {
        // ---- arrival: from the stage's marker on its map into the stage ----
        std::vector<int> before = {61};
        for (int stage = 1; stage < 41; ++stage) before.push_back(stage);
        const std::string save = ProgressSave(before, "0|-1", 5, 41);
        ASSERT_FALSE(save.empty()) << "no save to start on";
        Start({{"Save1.save", save}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w5, kRoomChangeFrames)) << "file 0 did not resume on the fifth map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
        ASSERT_TRUE(OnMarkerTo(a::s41)) << "the token is not on the stage's marker" << Where();
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(a::s41, kRoomChangeFrames)) << "the marker did not enter the stage" << Where();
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
    }
    // The road from the stage's start to the twister's rise: the walk in,
    // the opening, and the touch of the twister's trigger.
    std::vector<Checkpoint> ToTheTwister() {
        return {
            {"the leap over the falling block's trigger", 400, kRightward,
             [&] { return V(P1(), x) > 620 && IsTrue(F().Of(P1())[onGround]); }, 1, false, kAny, false},
            {"the walk reaches the director", 300, kRightward, [&] { return V(Director(), isActive) == 1; }, 1, false,
             kAny, true},
            {"the stop marker holds the player", 60, kRightward, [&] { return Cutscene(); }, 1, true, kAny, true},
            {"the first jolt", 300, kRightward, [&] { return SceneTime() == 120; }, 1, true, a::kSpriteBoss5Jolt,
             true},
            {"the second jolt", 100, kRightward, [&] { return SceneTime() == 180; }, 1, true, a::kSpriteBoss5Pose,
             true},
            {"the ready pose", 100, kRightward, [&] { return SceneTime() == 240; }, 1, true, a::kSpriteBoss5Ready,
             true},
            {"the opening's end", 60, kRightward, [&] { return Scene() == 2; }, 2, false, kAny, true},
            {"the boss music", 5, kRightward, [&] { return V(First(a::oMusic), music_Boss) == 1; }, 2, false, kAny,
             true},
            {"the walk touches the twister's trigger", 200, kRightward,
             [&] { return V(First(a::oEvent_s41_Twister), isActive) != 0; }, 2, false, a::sSummoner_Call, true},
            {"the twister rises below the summoner", 30, kRightward, [&] { return Exists(a::oTwister); }, 2, false,
             a::sSummoner_Call, true},
        };
    }
    bool Showing(const Val& inst, int32_t sprite) { return ToReal(F().Of(inst)[sprite_index]) == sprite; }

    // Whether an instance's box overlaps the camera's view.
    bool InView(const Val& inst) {
        const double left = ToReal(F().global[g::view_X]), top = ToReal(F().global[g::view_Y]);
        return V(inst, bbox_right) > left && V(inst, bbox_left) < left + 320 && V(inst, bbox_bottom) > top &&
               V(inst, bbox_top) < top + 180;
    }

    // A shot as last seen: where, whether it has fallen and bounced back.
    struct Shot {
        double x = 0, y = 0, prevX = 0;
        int frames = 0;
        bool falling = false, bounced = false;
    };
    // The twister as last seen: where, its width, its phase, the frames it
    // moved, and whether it has gone.
    struct Twister {
        double x = 0, scale = 0, phase = 0;
        int frames = 0, moves = 0;
        bool gone = false;
    };
    std::map<double, Shot> m_shots;
    Twister m_twister;
    bool m_summonerPassed = false;
    // The gap to the nearest shot coming the player's way.
    double m_shotGap = 1e9;
    // The run at the fallen block has started.
    bool m_running = false;
    // The player's x in the last two frames.
    double m_px = 0, m_prevPx = 0;
    double m_heldAt = 0;
    bool m_triggerJumped = false;
    int m_frame = 0;
    int m_jumpHeld = 0;
    int m_walking = kNoWalk;
};

TEST_F(Boss5Encounter, TheChaseRunsFromTheFirstTouchToTheBossesDepartureAndTheGoal) {
    ASSERT_NO_FATAL_FAILURE(Arrive());

    // The road, checkpoint by checkpoint: what the player does (walking
    // right or standing), what must come within the frames given, and the
    // director's scene, the cinematic state and the boss's sprite then. The
    // boss keeps its health all along: this chase is won by the road, not by
    // hits.
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    const double playerHp = PlayerHp();
    int waited = 0;
    double timerAtTouch = 0;
    std::vector<Checkpoint> road = ToTheTwister();
    road.insert(road.end(), {
        {"close to the boss while the gate stands", 300, kRightward, [&] { return V(Boss(), x) - V(P1(), x) < 90; },
         2, false, kAny, true},
        {"the boss stays while the gate stands, and fires", 400, kStill,
         [&] { return ++waited, Exists(a::kNoBonusC); }, 2, false, a::kSpriteFigure54Pose2, true},
        {"the walk back to the falling block's trigger takes the gate", 400, kLeftward, [&] { return !GateStands(); },
         2, false, kAny, false},
        {"the fallen block comes to lie", 180, kStill, [&] { return V(First(a::kStillSpriteEnemy), y) > 585; }, 2,
         false, kAny, false},
        {"a run-up back from the fallen block", 120, kLeftward,
         [&] { return V(First(a::kStillSpriteEnemy), x) - V(P1(), x) >= kRunUp; }, 2, false, kAny, false},
        {"a player close to the boss sends it off", 600, kRightward, [&] { return Scene() == 3; }, 3, false,
         a::kSpriteBoss5Flee, true},
        {"the boss turns beyond the arena's end", 300, kStill, [&] { return SceneTime() == 1 || Scene() > 3; }, 3,
         false, a::kSpriteBoss5Rest, false},
        {"the finish line, behind the player", 5, kStill, [&] { return Scene() == 4; }, 4, false, a::kSpriteBoss5Rest,
         false},
        {"the stop column holds the player", 300, kRightward, [&] { return Cutscene(); }, 4, true, a::kSpriteBoss5Rest,
         true},
        {"the boss's display", 200, kRightward, [&] { return SceneTime() == 150; }, 4, true, a::kSpriteBoss5Display,
         true},
        {"the display's end moves the departure on", 60, kRightward, [&] { return SceneTime() >= 9819; }, 4, true,
         a::kSpriteVirazIdle, true},
        {"the boss flies out of the room", 400, kRightward, [&] { return Scene() == 5; }, 5, true, kAny, false},
        {"the hand-back", 5, kRightward, [&] { return Scene() == 6; }, 6, false, kAny, false},
        {"the walk to the goal", 600, kRightward, [&] { return V(P1(), x) >= springLeft - 24; }, 6, false, kAny,
         false},
    });
    for (const Checkpoint& c : road) {
        SCOPED_TRACE(c.what);
        // Where the boss acts on the screen, the frames are drawn with the
        // draw events on, so that a fault in a draw event shows as an error
        // report (elsewhere they stay off, as the start-up left them, to
        // keep the run short).
        g_DrawEventsEnabled = c.bossShown;
        ASSERT_TRUE(Play(c.reached, c.limit, c.walk)) << "never came" << Where();
        EXPECT_EQ(Scene(), c.scene) << Where();
        EXPECT_EQ(Cutscene(), c.cinematic) << Where();
        if (c.bossSprite != kAny) EXPECT_EQ(ToReal(F().Of(Boss())[sprite_index]), c.bossSprite) << Where();
        EXPECT_EQ(V(Boss(), hp), kBossHp) << Where();
        const std::string what = c.what;
        if (what == "the leap over the falling block's trigger") {
            EXPECT_TRUE(GateStands()) << "the walk in set the block falling";
            EXPECT_EQ(V(Director(), isActive), 0);
        }
        if (what == "the stop marker holds the player") m_heldAt = V(P1(), x);
        if (what == "the ready pose") EXPECT_NEAR(V(P1(), x), m_heldAt, 0.5) << "the held player moved";
        if (what == "the walk touches the twister's trigger") timerAtTouch = V(Director(), pause_Action);
        if (what == "the twister rises below the summoner") {
            // At the summoner's x, below the room, not yet grown; the release
            // starts the boss's shot timer again.
            const Val twister = First(a::oTwister);
            EXPECT_EQ(V(twister, x), V(Boss(), x));
            EXPECT_EQ(V(twister, y), V(twister, room_height) + kTwisterBelowRoom);
            EXPECT_EQ(V(twister, image_xscale), 0);
            EXPECT_GT(timerAtTouch, 1);
            EXPECT_LE(V(Director(), pause_Action), 1) << "the release did not restart the director's shot timer";
        }
        if (what == "the boss stays while the gate stands, and fires") {
            // The boss waited its count with a player close; the shot left as
            // the shooting pose passed its firing frame.
            EXPECT_GT(waited, 60);
            EXPECT_GE(V(Boss(), image_index), 3.5);
            EXPECT_LE(V(Director(), pause_Action), 1) << "the shot did not restart the director's shot timer";
            EXPECT_TRUE(InView(First(a::kNoBonusC))) << "the shot is not on the screen";
        }
        if (what == "a player close to the boss sends it off") {
            // The twister grew, crossed the screen past its middle and its
            // left edge and went; the summoner took its passed look.
            EXPECT_TRUE(m_twister.gone) << "the twister is still there" << Where();
            EXPECT_EQ(m_twister.scale, 1);
            EXPECT_GT(m_twister.moves, 100);
            EXPECT_EQ(m_twister.phase, 2) << "the twister never passed the view's middle and left edge";
            EXPECT_TRUE(m_summonerPassed);
            EXPECT_GE(m_shots.size(), 2u) << "the boss fired once only";
        }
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
        // The boss is shown on the screen where it acts before the player,
        // and the player always is.
        if (c.bossShown) {
            EXPECT_TRUE(InView(Boss())) << "the boss is not on the screen" << Where();
            EXPECT_TRUE(IsTrue(F().Of(Boss())[visible])) << "the boss is not drawn" << Where();
        }
        EXPECT_TRUE(InView(P1())) << "the player left the screen" << Where();
    }

    g_DrawEventsEnabled = false;
    // ---- the way out: a jump onto the goal's spring, which takes the
    // players back to the map ----
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::stageType]) == kStageCleared; }, 240))
        << "the jump did not land on the spring" << Where();
    EXPECT_GE(StageClear(ToReal(F().global[g::stageNumber])), 1) << "the clear was not recorded";
    // The goal takes the players back to the stage's map, whose marker they
    // came from.
    ASSERT_TRUE(InRoom(a::w5, kRoomChangeFrames * 2)) << "the cleared stage did not lead back to the map" << Where();
    EXPECT_EQ(PlayerHp(), playerHp) << "a shot hit the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The road as far as the twister's rise; then the player walks back left,
// and the view goes left ahead of the twister, so the boss goes on calling
// it: when its shot count comes round while it still calls, the shot is
// skipped and the count starts again, no shot made.
TEST_F(Boss5Encounter, AWalkBackLeftKeepsTheBossCallingTheTwisterAndItsShotIsSkipped) {
    constexpr double kShotWait = 120;
    constexpr double kTriggerClearX = 640;
    ASSERT_NO_FATAL_FAILURE(Arrive());
    for (const Checkpoint& c : ToTheTwister()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Play(c.reached, c.limit, c.walk)) << "never came" << Where();
    }
    double count = V(Director(), pause_Action);
    bool skipped = false, shot = false, called = true;
    const auto watch = [&] {
        const double now = V(Director(), pause_Action);
        called = called && Showing(Boss(), a::sSummoner_Call);
        shot = shot || Exists(a::kNoBonusC);
        skipped = count == kShotWait && now == 0;
        count = now;
        return skipped || !called || shot;
    };
    // Back left as far as the falling block's trigger allows, then standing.
    ASSERT_TRUE(Play([&] { return watch() || V(P1(), x) < kTriggerClearX; }, 400, kLeftward)) << Where();
    if (!skipped && called && !shot) ASSERT_TRUE(Play(watch, 200, kStill)) << Where();
    EXPECT_TRUE(called) << "the boss stopped calling before its count came round" << Where();
    EXPECT_FALSE(shot) << "the boss fired while it called the twister" << Where();
    EXPECT_TRUE(skipped) << "the count did not start again" << Where();
    G().Frames(2);
    EXPECT_EQ(V(Director(), pause_Action), 2) << "the count did not go on from 0";
    EXPECT_EQ(V(Boss(), hp), kBossHp);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
