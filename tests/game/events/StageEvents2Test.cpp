// Stage events run in the rooms made for them, on the stand-in package, whole
// frames at a time: the grabby-hand reveals, the stage-1 secret exit and
// twister secret, stage 18's pips, camera sway and rain zone, stage 20's
// ride, stage 14's ship and raybow, the spire's layers and stage 21's bonus
// trigger and comet crash (its flash read back from the headless device).
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/rooms/RoomCodeLeftOut.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

KWL_BUILTIN(layer_tilemap_create);
KWL_BUILTIN(layer_get_visible);

namespace {

// The scripts the events call whose effects reach past the room: heard, not run.
std::vector<std::string> g_calls;

int Heard(const std::string& call) {
    int n = 0;
    for (const std::string& c : g_calls) n += c == call ? 1 : 0;
    return n;
}

}  // namespace

// Each answers -1, the "no sound" a sound's caller may keep.
#define EV2_RECORDER(script, parameters)                                  \
    KWL_ROUTINE_NAMED(ev2test_##script, "ev2test_" #script, parameters) { \
        g_calls.push_back(gametest::DescribeCall(#script, *this));        \
        Return(-1);                                                       \
    }
EV2_RECORDER(sfx_Play, 9)
EV2_RECORDER(sound_SecretFound, 1)
EV2_RECORDER(screenTransition, 16)
EV2_RECORDER(music_Fade, 4)
EV2_RECORDER(music_setTrack, 5)
EV2_RECORDER(game_Save, 3)
EV2_RECORDER(WarpTo, 6)
EV2_RECORDER(player_Checkpoint_Clear, 1)
EV2_RECORDER(reset_StageState, 1)
EV2_RECORDER(set_State, 1)

namespace {

using gametest::ScriptSwap;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

class StageEvents : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        g_calls.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, ev2test_sfx_Play));
        m_swaps.push_back(std::make_unique<ScriptSwap>(sound_SecretFound, ev2test_sound_SecretFound));
        m_swaps.push_back(std::make_unique<ScriptSwap>(screenTransition, ev2test_screenTransition));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_Fade, ev2test_music_Fade));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_setTrack, ev2test_music_setTrack));
        m_swaps.push_back(std::make_unique<ScriptSwap>(game_Save, ev2test_game_Save));
        m_swaps.push_back(std::make_unique<ScriptSwap>(WarpTo, ev2test_WarpTo));
        m_swaps.push_back(std::make_unique<ScriptSwap>(player_Checkpoint_Clear, ev2test_player_Checkpoint_Clear));
        m_swaps.push_back(std::make_unique<ScriptSwap>(reset_StageState, ev2test_reset_StageState));
        m_swaps.push_back(std::make_unique<ScriptSwap>(set_State, ev2test_set_State));
        Plain();
    }
    void TearDown() override {
        m_swaps.clear();
        StageDraw::TearDown();
    }
    // Past the room's opening, nothing paused, not in moth mode.
    void Plain() {
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 10;
        global[g::frameCount_WithoutPauses] = 0;
        global[g::pause_All] = 0;
        global[g::mothMode][0] = 0;
    }
    // The room as the package lays it out, its placed instances just created.
    void Go(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        ASSERT_NE(CurrentRoom, nullptr);
        // Without their creation code, the room code's instances stay out.
        gametest::LeaveOutRoomCodeInstances(*frame);
        SetView(0, 0);
        Plain();
    }
    Val Find(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    // A number, or the index an asset or instance reference holds.
    double Num(const Val& v) { return IsNumber(v) ? ToReal(v) : ToReal(frame->Call(fn::real, v)); }
    // Steps until the variable of the instance equals value; false after limit steps.
    bool StepUntil(const Val& inst, const kwl::VarAt& name, double value, int limit) {
        for (int n = 0; n < limit; ++n) {
            if (V(inst, name) == value) return true;
            Step();
        }
        return V(inst, name) == value;
    }

    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
};

// ---- grabby-hand reveals ----

TEST_F(StageEvents, EachGrabbyHandSetsItsTravelOverItsParents) {
    struct Case {
        int32_t event;
        double dirType, dir, handSpeed, distance, coinType, coinNumber;
        int32_t target;  // 0: the hands
    } cases[] = {
        {a::oEvent_s1_GrabbyHand_CometShard_3, 2, 1, 0.075, 220, a::oCometShard, 3, 0},
        {a::oEvent_s11_GrabbyHand_CometShard_1, 2, 1, 0.075, 100, a::oCometShard, 1, 0},
        {a::oEvent_s16_GrabbyHand_CometShard_4, 1, 1, 0.0375, 60, a::oCometShard, 4, 0},
        {a::oEvent_s31_GrabbyHand_Cannon_1, 2, -1, 0.075, 50, -4, -1, 118462},
        {a::oEvent_s31_GrabbyHand_CometShard_4, 2, -1, 0.20625, 30, a::oCometShard, 4, 118542},
        {a::oEvent_s31b2_GrabbyHand_MoonCoin_0, 2, 1, 0.09375, 80, a::oMoonCoin, -1, 118691},
        {a::oEvent_s31b2_GrabbyHand_Targets_1, 2, 1, 0.09375, 80, -4, -1, 118688},
        {a::oEvent_s31b2_GrabbyHand_Targets_2, 2, -1, 0.075, 80, -4, -1, 118690},
        {a::oEvent_s40_GrabbyHand_CometShard_5, 2, -1, 0.075, 160, a::oCometShard, 5, 0},
    };
    for (const Case& c : cases) {
        Val event = Create(0, 0, c.event);
        EXPECT_EQ(V(event, dirType), c.dirType) << c.event;
        EXPECT_EQ(V(event, dir), c.dir) << c.event;
        EXPECT_NEAR(V(event, handSpeed), c.handSpeed, 1e-12) << c.event;
        EXPECT_EQ(V(event, distance), c.distance) << c.event;
        EXPECT_EQ(Num(Of(event)[coinType]), c.coinType) << c.event;
        EXPECT_EQ(V(event, coinNumber), c.coinNumber) << c.event;
        EXPECT_EQ(Num(Of(event)[gTarget]), c.target != 0 ? c.target : a::oGrabbyHand) << c.event;
        EXPECT_EQ(V(event, gForce), 1) << c.event;
        EXPECT_EQ(V(event, isActive), -1) << c.event;
        EXPECT_EQ(Real(Of(event)[names::alarm][0]), 1) << c.event;  // once, though parent and child both set it
        frame->Call(fn::instance_destroy, event);
    }
}

// In stage 31's second bonus room: the placed targets go out to their end,
// snap there, and come back to their start; a target gone from the room
// leaves its event idle.
TEST_F(StageEvents, AGrabbyHandMovesItsPlacedTargetOutAndBack) {
    Go(a::s31b2);
    frame->Call(fn::instance_destroy, Inst(118688));  // Targets_1 has nothing to move
    Step();
    Val up = Find(a::oEvent_s31b2_GrabbyHand_Targets_2);
    Val down = Find(a::oEvent_s31b2_GrabbyHand_MoonCoin_0);
    Val idle = Find(a::oEvent_s31b2_GrabbyHand_Targets_1);
    EXPECT_EQ(V(up, isActive), 0);
    EXPECT_EQ(V(up, startY), 400);
    EXPECT_EQ(V(up, destY), 320);  // dir -1: up the room
    EXPECT_EQ(V(up, maxDistance), 80);
    EXPECT_EQ(V(down, destY), 280);
    EXPECT_EQ(Num(Of(Inst(118690))[tracker]), Num(Of(up)[id]));
    EXPECT_EQ(V(idle, isActive), 0);

    Of(up)[isActive] = 1;
    Step();
    EXPECT_DOUBLE_EQ(V(Inst(118690), y), 400 - 80 * 0.075);
    ASSERT_TRUE(StepUntil(up, isActive, 0, 200));
    EXPECT_EQ(V(Inst(118690), y), 320);  // snapped to the end
    Step();
    EXPECT_GT(V(Inst(118690), y), 320);  // on its way back
    Step(300);
    EXPECT_EQ(V(Inst(118690), y), 400);
    EXPECT_EQ(V(Inst(118690), x), 960);
}

// With several hands, the first one the runner visits fixes the start and
// takes the event as its tracker; every hand moves.
TEST_F(StageEvents, AHandEventTakesItsStartFromTheFirstHand) {
    Go(a::s16);
    Val one = Create(100, 50, a::oGrabbyHand);
    Val two = Create(300, 80, a::oGrabbyHand);
    Val lead;  // the hand a visit of the hands meets first
    for (auto hand : frame->With(Obj(a::oGrabbyHand))) {
        lead = frame->self[id];
        break;
    }
    Val rest = Num(lead) == Num(one) ? two : one;
    Step();
    Val event = Find(a::oEvent_s16_GrabbyHand_CometShard_4);
    EXPECT_EQ(V(event, startX), V(lead, x));
    EXPECT_EQ(V(event, destX), V(lead, x) + 60);
    EXPECT_EQ(Num(Of(lead)[tracker]), Num(Of(event)[id]));
    EXPECT_EQ(V(rest, tracker), -4);
    double leadX = V(lead, x);
    double restX = V(rest, x);
    Of(event)[isActive] = 1;
    Step();
    EXPECT_DOUBLE_EQ(V(lead, x), leadX + 60 * 0.0375);
    EXPECT_DOUBLE_EQ(V(rest, x), restX + (leadX + 60 - restX) * 0.0375);
}

// ---- the stage-1 secret exit ----

class SecretExit : public StageEvents {
protected:
    // The plain stage leaves out stage 1's coded rows; the flyer is one of
    // them (its routine keeps its hold apart), and the flight needs it.
    game::PackageOptions Options() override {
        game::PackageOptions options = StageEvents::Options();
        options.leftOutCode.erase({a::s1, kFlyerCode});
        return options;
    }
    static constexpr int32_t kFlyerCode = 15;
    void SetUp() override {
        StageEvents::SetUp();
        event = Find(a::oEvent_s1_SecretExit);
        flyer = Inst(100612);
        for (auto each : frame->With(flyer)) {
            frame->Call(object_Variables);
            frame->Call(object_GloballyLoad, 0, 0, 0);
        }
        Of(flyer)[isSpawned] = 1;
        Of(flyer)[despawns] = 1;
        Of(flyer)[baseState] = 0;
        Of(flyer)[facesPlayer] = 1;
        p = Player(V(event, x), V(event, y), 0);
    }
    Val event, flyer, p;
};

TEST_F(SecretExit, OnlyAPlayerPastTheOpeningStartsIt) {
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    global[g::room_JustStarted] = 0;
    Of(p)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    Of(p)[isPlayer] = 1;
    Step();
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(Num(Of(event)[activatedBy_Player]), Num(Of(p)[id]));
}

// Flying steps: h and v grow by 0.05 and 0.0125 a step; a player in base
// state 19 makes the flyer move 1.25 times as far left and 3 times as high.
// The flyer, once found, is kept: the second run flies from its first step.
TEST_F(SecretExit, TheFlyerClimbsLeftFasterWhenAPlayerCarriesTheFlight) {
    for (double carried : {0.0, 1.0}) {
        Of(event)[isActive] = 0;
        Of(event)[activatedBy_Player] = -1;
        Of(flyer)[x] = 1184;
        Of(flyer)[y] = 672;
        Of(p)[baseState] = carried ? 19 : 0;
        Step(2);  // touched; then the flyer found, or the first flying step
        EXPECT_EQ(Num(Of(event)[target]), 100612);
        Step(10);
        const double n = carried ? 11 : 10;
        const double steps = n * (n + 1) / 2;
        EXPECT_NEAR(V(flyer, x), 1184 - 0.05 * steps * (1 + 0.25 * carried), 1e-3) << carried;
        EXPECT_NEAR(V(flyer, y), 672 - 0.0125 * steps * (1 + 2 * carried), 1e-3) << carried;
        EXPECT_EQ(V(flyer, facesPlayer), 0);
        EXPECT_EQ(V(flyer, object_Direction), -1);
        EXPECT_EQ(V(p, object_Direction), carried ? -1 : 1);
    }
}

// High and fast, the flight ends: the flyer in base state 19 leaves the
// revealed instance where it was and goes home; it is kept home until its
// starter has left the zone.
TEST_F(SecretExit, TheFlightEndsHighUpAndReArmsOnceTheStarterLeaves) {
    Step(2);
    Step(44);  // h is now -2.2
    EXPECT_LT(V(event, move_Accel_H), -2);
    Of(flyer)[baseState] = 19;
    Of(flyer)[y] = 90.5;
    Step();
    double endX = V(Inst(100776), x);
    EXPECT_EQ(V(event, isActive), 2);
    EXPECT_EQ(V(event, move_Accel_H), 0);
    EXPECT_LT(V(Inst(100776), y), 90);
    EXPECT_LT(endX, 1184);
    // Sent home at once, and not spawned.
    EXPECT_EQ(V(flyer, x), V(flyer, origin_X));
    EXPECT_EQ(V(flyer, isSpawned), 0);
    EXPECT_EQ(V(flyer, despawnTimer), V(flyer, despawnTimer_Max));
    Step(3);
    EXPECT_EQ(V(event, isActive), 2);  // the starter is still in the zone
    Of(p)[x] = 200;
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    EXPECT_EQ(V(event, activatedBy_Player), -1);
    EXPECT_EQ(V(flyer, despawnTimer), 9999);
}

// A flyer that despawns mid-flight drops the event back to waiting.
TEST_F(SecretExit, AFlyerThatDespawnsStopsTheFlight) {
    Step(5);
    Of(flyer)[isSpawned] = 0;
    Step();
    EXPECT_EQ(V(event, isActive), 1);  // the starter touches it again at once
    EXPECT_EQ(V(event, move_Accel_H), 0);
    EXPECT_EQ(V(event, move_Accel_V), 0);
}

// A flyer gone from the room is held by nothing and counts as not spawned:
// the event re-arms once its starter leaves, without an error.
TEST_F(SecretExit, AFlyerGoneFromTheRoomLeavesTheEventToReArm) {
    Step(3);
    frame->Call(fn::instance_destroy, flyer);
    Step(2);
    EXPECT_EQ(V(event, isActive), 1);
    Of(p)[x] = 200;
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    Step(2);
    EXPECT_EQ(V(event, isActive), 0);
}

// ---- the stage-1 twister secret ----

class TwisterSecret : public StageEvents {
protected:
    void SetUp() override {
        StageEvents::SetUp();
        // The twister plays its wind loop through the sound manager.
        m_swaps.erase(m_swaps.begin());
        PlainPlayerFrame();
        event = Find(a::oEvent_s1_TwisterSecret);
        p = Player(V(event, x), V(event, y), 0);
        Pose(p, true);
    }
    void Pose(const Val& player, bool holds) {
        Of(player)[hasCompanion] = 1;
        Of(player)[baseState] = holds ? 14 : 0;
        Of(player)[object_Direction] = -1;
    }
    Val event, p;
};

TEST_F(TwisterSecret, OnlyTheHeldPoseWithACompanionCounts) {
    Of(p)[hasCompanion] = 0;
    Step(3);
    EXPECT_EQ(V(event, timer), 0);
    Of(p)[hasCompanion] = 1;
    Step(3);
    EXPECT_EQ(V(event, timer), 3);
    // One player: steps out of the pose keep the count.
    Of(p)[object_Direction] = 1;
    Step(2);
    EXPECT_EQ(V(event, timer), 3);
    Of(p)[object_Direction] = -1;
    Step(2);
    EXPECT_EQ(V(event, timer), 5);
    // Two players, neither posing: the count starts again.
    Val q = Player(0, 0, 1);
    Pose(q, false);
    Of(p)[baseState] = 0;
    Step();
    EXPECT_EQ(V(event, timer), 0);
}

TEST_F(TwisterSecret, TheTwisterSummonedUnlocksEverythingAndWarpsHome) {
    Of(event)[timer] = 178;
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    Step();  // the 180th posing step
    ASSERT_EQ(V(event, isActive), 1);
    Val twister = Of(event)[names::twister];
    EXPECT_EQ(V(twister, x), 400);
    EXPECT_EQ(V(twister, y), 730);
    EXPECT_EQ(V(twister, depth), G(g::layer_Water_Front));
    EXPECT_EQ(Num(Of(twister)[sprite_index]), a::kSpriteSecretTwister);
    EXPECT_EQ(V(twister, rHB), 580);
    EXPECT_EQ(V(twister, rHT), 560);
    EXPECT_EQ(Heard("sound_SecretFound(1)"), 1);
    Step();
    EXPECT_NEAR(V(twister, x), 400 - 1.74, 1e-3);

    // The progress the unlock finds.
    global[g::array_StageClears][0] = 0;
    global[g::array_StageClears][199] = 2;
    global[g::array_MothHut][4][0] = 1;
    global[g::array_MothHut][4][1] = 3;
    global[g::array_Minigame][0][0] = 0;
    global[g::array_Minigame][1][0] = 2;
    global[g::array_StageClears_Pacifist][0] = 1;
    global[g::array_StageClears_Pacifist][1] = 2;
    global[g::array_StageClears_Broke][99] = 1;
    global[g::overworldMode][1] = kwl::Frame::AssetRef(REF_ROOM, a::w1);

    // The twister reaches the zone with the player in it (its own hold on
    // players left out).
    Of(twister)[ignorePlayer] = 1;
    Of(twister)[x] = V(event, x);
    Of(twister)[y] = V(event, y);
    Of(twister)[sprite_index] = Spr(kBox);
    Step();
    EXPECT_EQ(V(event, isActive), 2);
    EXPECT_EQ(G(g::cutscene_Animation), 1);
    EXPECT_EQ(Heard("screenTransition(60,24,6)"), 1);
    EXPECT_EQ(Heard("music_Fade(0,500,1)"), 1);
    EXPECT_EQ(Real(Of(event)[names::alarm][0]), 60);
    EXPECT_EQ(Heard("game_Save()"), 0);
    Step(60);
    EXPECT_EQ(Heard("player_Checkpoint_Clear(1)"), 1);
    EXPECT_EQ(Heard("reset_StageState()"), 1);
    EXPECT_EQ(Heard("game_Save()"), 1);
    EXPECT_EQ(Heard("WarpTo(" + std::to_string(a::w1) + ",0,0,0)"), 1);
    EXPECT_EQ(G(g::cutscene_Cinematic), 0);
    EXPECT_EQ(Real(global[g::array_StageClears][0]), 1);
    EXPECT_EQ(Real(global[g::array_StageClears][199]), 2);
    EXPECT_EQ(Real(global[g::array_MothHut][4][0]), 3);
    EXPECT_EQ(Real(global[g::array_Minigame][0][0]), 3);
    EXPECT_EQ(Real(global[g::array_Minigame][1][0]), 2);
    EXPECT_EQ(Real(global[g::array_StageClears_Pacifist][0]), 0);
    EXPECT_EQ(Real(global[g::array_StageClears_Pacifist][1]), 2);
    EXPECT_EQ(Real(global[g::array_StageClears_Broke][99]), 0);
    EXPECT_EQ(Real(global[g::array_Events][8]), 2);
}

// ---- stage 18 ----

TEST_F(StageEvents, EveryPipIsChosenAtRoomStartOrOnATouch) {
    Go(a::s18);
    EXPECT_EQ(Count(a::oEvent_s18_AllPipsAreChosen), 0);  // chose at room start and went
    auto pip = [&](double px) {
        Val inst = Create(px, 0, a::kTrackReplacement);
        Of(inst)[minigame_ChosenOne] = 0;
        Of(inst)[accessoryVariants] = frame->Call(fn::array_create, 2, 0);
        return inst;
    };
    Val near = pip(0);
    Val far = pip(10);
    frame->Call(fn::instance_deactivate_object, far);
    Val held = Create(600, 600, a::oEvent_s18_AllPipsAreChosen);
    Of(held)[isActive] = 0;  // as a creation code would hold it back
    for (auto each : frame->With(held)) frame->Call(fn::event_perform, 7, 4);
    EXPECT_EQ(V(near, minigame_ChosenOne), 0);
    // Any instance of the player parent touches it off, and every pip is chosen.
    Val walker = Player(600, 600, 0);
    Of(walker)[isPlayer] = 0;
    Step();
    EXPECT_EQ(Count(a::oEvent_s18_AllPipsAreChosen), 0);
    for (const Val& inst : {near, far}) {
        EXPECT_EQ(V(inst, minigame_ChosenOne), 1);
        EXPECT_EQ(Real(Of(inst)[accessoryVariants][0]), 1);
    }
}

TEST_F(StageEvents, TheCameraSwaysWithThePauseFreeCount) {
    global[g::frameCount_WithoutPauses] = 50;
    Go(a::s18);
    EXPECT_EQ(G(g::frameCount_WithoutPauses), 0);  // restarted by the sway's creation
    Val camera = Create(0, 0, a::oCamera);
    for (double count : {0.0, 1.0, 157.0}) {
        global[g::frameCount_WithoutPauses] = count;
        global[g::pause_All] = count == 157 ? 1 : 0;  // it sways while paused as well
        Step();
        EXPECT_NEAR(V(camera, sinY), std::sin(count * 0.02) * -8, 1e-9) << count;
    }
}

TEST_F(StageEvents, TheRainZoneTogglesTheFrontRainOnce) {
    Go(a::s18);
    Val zone = Find(a::oEvent_s18_NoRain);
    Val front1 = Create(0, 0, a::oRain);
    Val front2 = Create(0, 0, a::oRain);
    Val back = Create(0, 0, a::oRain);
    for (const Val& rain : {front1, front2, back}) Of(rain)[noRain] = 0;
    Of(front1)[isFront] = 1;
    Of(front2)[isFront] = 1;
    Of(back)[isFront] = 0;
    global[g::weather_Lightning] = 0;
    Val p = Player(V(zone, x), V(zone, y), 0);
    Step();
    EXPECT_EQ(V(front1, noRain), 1);
    EXPECT_EQ(V(front2, noRain), 1);
    EXPECT_EQ(V(back, noRain), 0);
    EXPECT_EQ(G(g::weather_Lightning), 0);  // rain off leaves it
    EXPECT_FALSE(Active(zone));
    // A second zone brings the rain back, with lightning.
    Val again = Create(V(p, x), V(p, y), a::oEvent_s18_NoRain);
    Step();
    EXPECT_EQ(V(front1, noRain), 0);
    EXPECT_EQ(G(g::weather_Lightning), 1);
    EXPECT_FALSE(Active(again));
    // Without front rain a zone stays and tries again.
    for (const Val& rain : {front1, front2}) frame->Call(fn::instance_destroy, rain);
    Val stays = Create(V(p, x), V(p, y), a::oEvent_s18_NoRain);
    Step(2);
    EXPECT_TRUE(Active(stays));
    EXPECT_EQ(V(back, noRain), 0);
}

// ---- stage 20 ----

TEST_F(StageEvents, TheRideFadesInTheBackgroundsAndBringsTheMusicBack) {
    Go(a::s20);
    Val event = Find(a::oEvent_s20_Mount);
    Val near = Inst(120793);
    Val far = Inst(120794);
    Val controller = Count(a::oMusic) > 0 ? Find(a::oMusic) : Create(0, 0, a::oMusic);
    Of(controller)[music_Restart] = 0;
    Of(near)[image_alpha] = 0.09995;
    Of(near)[scrollSpeedX] = 0.5;
    Of(far)[image_alpha] = 0;
    Of(far)[scrollSpeedX] = -4.2;
    Of(event)[music] = 3;  // the mount script's count, held while waiting
    Val p = Player(0, 0, 0);
    Of(p)[state_MOUNT_ID] = noone;
    Step(2);
    EXPECT_EQ(V(event, isActive), 0);
    EXPECT_EQ(V(event, music), 3);

    Of(p)[state_MOUNT_ID] = Obj(a::kRivaza);
    Step();
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(V(controller, music_Restart), 1);
    EXPECT_EQ(V(near, scrollSpeedX), 0.5);  // the ride starts next step
    Of(controller)[music_Restart] = 0;
    Step();
    EXPECT_NEAR(V(near, image_alpha), 0.1, 1e-6);
    EXPECT_EQ(V(near, scrollSpeedX), 0);  // brought down and clamped at once
    EXPECT_NEAR(V(far, image_alpha), 0.0001, 1e-6);
    EXPECT_DOUBLE_EQ(V(far, scrollSpeedX), -4.201);
    Step();
    EXPECT_NEAR(V(near, image_alpha), 0.1, 1e-6);
    EXPECT_EQ(Heard("music_setTrack(1,1,u,1,u)"), 0);
    Step();  // the third riding step ends the count
    EXPECT_EQ(Heard("music_setTrack(1,1,u,1,u)"), 1);
    EXPECT_EQ(V(controller, music_Restart), 1);
    Step(60);
    EXPECT_DOUBLE_EQ(V(far, scrollSpeedX), -4.25);
    // Paused: the backgrounds hold, the count runs.
    Of(event)[music] = 2;
    global[g::pause_All] = 1;
    double alpha = V(far, image_alpha);
    Step();
    EXPECT_EQ(V(far, image_alpha), alpha);
    EXPECT_EQ(V(event, music), 1);
}

// ---- stage 14 ----

TEST_F(StageEvents, TheRaybowDriftsBobsAndWrapsAroundTheView) {
    Go(a::s14);
    Val raybow = Find(a::oEvent_s14_Raybow);
    Val element = Find(a::kRaybowFamily);
    Val shipElement = Find(a::kShipFamily);
    Val camera = Create(0, 0, a::oCamera);
    Of(camera)[last_PositionX] = 5;
    struct Case {
        double drawX, shift;
    } cases[] = {{100, 0}, {-30, 0}, {-30.5, 380}, {350, 0}, {350.5, -380}};
    for (const Case& c : cases) {
        Of(element)[startX] = 500;
        Of(element)[drawOffset_X] = c.drawX;
        Of(element)[sinOffset] = 10;
        Of(element)[sinHeight] = 4;
        Of(element)[speed_H] = 9;
        Of(raybow)[isActive] = 7;
        double shipStart = V(shipElement, startX);
        global[g::frameCount_WithoutPauses] = 20;
        Step();
        EXPECT_DOUBLE_EQ(V(element, startX), 500 + 0.3 + c.shift) << c.drawX;
        if (c.shift == 0) {
            EXPECT_EQ(V(element, sinHeight), 4) << c.drawX;
            EXPECT_EQ(V(element, speed_H), 9) << c.drawX;
        } else {
            EXPECT_GE(V(element, sinHeight), 25) << c.drawX;
            EXPECT_LE(V(element, sinHeight), 32) << c.drawX;
            EXPECT_GE(V(element, speed_H), 0.2 - 1e-9) << c.drawX;
            EXPECT_LE(V(element, speed_H), 0.4 + 1e-9) << c.drawX;
        }
        double height = V(element, sinHeight);
        EXPECT_NEAR(V(element, scrollY), std::sin(30 * 0.045) * height + 7, 1e-9) << c.drawX;
        EXPECT_EQ(V(shipElement, startX), shipStart) << c.drawX;  // left alone without includeRainbow
    }
    Of(camera)[last_PositionX] = 5;
    Of(raybow)[includeRainbow] = 1;
    Of(shipElement)[drawOffset_X] = 100;
    double shipStart = V(shipElement, startX);
    Step();
    EXPECT_NE(V(camera, last_PositionX), 5);  // -1 at the raybow's step: re-placed by the camera since
    EXPECT_DOUBLE_EQ(V(shipElement, startX), shipStart + 0.3);
}

// A player's touch brings the ship in to hover at 180, holds it for 601
// steps and lets it sink away with its family; the raybow height rises with
// the scene and falls while the ship leaves. The player stays on the zone
// throughout: a touch during the scene changes nothing.
TEST_F(StageEvents, TheShipComesInHoversAndSinksAway) {
    Go(a::s14);
    Val event = Find(a::oEvent_s14_PipShip);
    Val raybow = Find(a::oEvent_s14_Raybow);
    Val ship = Inst(103160);
    Val family = Find(a::kShipFamily);
    Val walker = Player(V(event, x), V(event, y), 0);
    Of(walker)[isPlayer] = 0;
    Step(2);
    EXPECT_EQ(V(event, isActive), 0);
    Of(walker)[isPlayer] = 1;
    Step();
    ASSERT_EQ(V(event, isActive), 1);
    double shipX = V(ship, startX);
    Step();
    EXPECT_DOUBLE_EQ(V(ship, startX), shipX + 0.25);  // t stays 0: no sway
    EXPECT_NEAR(V(raybow, isActive), 0.3, 1e-9);
    ASSERT_TRUE(StepUntil(event, isActive, 2, 400));
    EXPECT_LT(std::fabs(180 - V(ship, startY)), 1);
    EXPECT_GT(V(family, startY), 225);
    Step(600);
    EXPECT_EQ(V(event, isActive), 2);
    EXPECT_EQ(V(raybow, isActive), 60);  // and no higher
    global[g::pause_All] = 1;
    Step(5);
    EXPECT_EQ(V(event, scene_Time), 600);  // no count while paused
    global[g::pause_All] = 0;
    Step();
    ASSERT_EQ(V(event, isActive), 3);
    double shipY = V(ship, startY);
    double familyY = V(family, startY);
    Step();
    EXPECT_DOUBLE_EQ(V(ship, startY), shipY);
    EXPECT_DOUBLE_EQ(V(raybow, isActive), 59.15);
    Step(2);
    EXPECT_DOUBLE_EQ(V(ship, startY), shipY + 0.075);
    EXPECT_DOUBLE_EQ(V(family, startY), familyY + 0.075);
    EXPECT_NEAR(V(raybow, isActive), 58.05, 1e-9);
    ASSERT_TRUE(StepUntil(event, isActive, 4, 400));
    EXPECT_GE(V(ship, startY), 450);
    Step();
    EXPECT_EQ(Count(a::oEvent_s14_PipShip), 0);
}

// ---- the spire ----

class Spire : public StageEvents {
protected:
    void SetUp() override {
        StageEvents::SetUp();
        Go(a::s16);
        global[g::layer_Water_Front] = -400;
        global[g::layer_Objects_Front] = -300;
        zone = Find(a::oEvent_s16_InTheSpire);
        back = Find(a::oEvent_s16_InTheSpire_Back);
        Of(zone)[depth] = -350;
        Of(zone)[sprite_index] = Spr(kBox);
        Of(zone)[image_xscale] = 4;  // 64 pixels wide
        // Tile layers in front of, at, behind and outside the zone's band.
        Val made = frame->Call(fn::array_create, 0);
        double depths[] = {-380, -350, -320, -200};
        for (int i = 0; i < 4; ++i) {
            Val layer = frame->Call(fn::layer_create, depths[i], ""_s);
            frame->Call(layer_tilemap_create, layer, 0, 0, Val(0), 4, 4);
            made[i] = layer;
        }
        layers = made;
        for (auto each : frame->With(zone)) frame->Call(fn::event_perform, 0, 0);
        Of(zone)[names::layers] = made;  // only the test's layers
        for (auto each : frame->With(back)) frame->Call(fn::event_perform, 0, 0);
    }
    bool Shown(int i) { return IsTrue(frame->Call(layer_get_visible, layers[i])); }
    Val zone, back, layers;
};

TEST_F(Spire, FiveStepsInTheBandIsCollectedAndSplitAtTheZone) {
    Step(4);
    EXPECT_EQ(V(zone, aLength), 0);
    EXPECT_EQ(V(zone, visible), 0);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, Of(zone)[surface_IN])));
    Step();
    ASSERT_EQ(V(zone, aLength), 3);
    EXPECT_EQ(V(zone, visible), 1);
    EXPECT_EQ(V(zone, inOutSplit), -350);
    EXPECT_EQ(Real(Of(zone)[tileMapLayerDepth][0]), -320);  // walked from the last layer
    EXPECT_EQ(Real(Of(zone)[tileMapLayerDepth][2]), -380);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));  // at the zone's depth: drawn by the room as before
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(3));
    for (const kwl::VarAt& s : {kwl::VarAt(surface_IN), kwl::VarAt(surface_OUT)}) {
        Val surface = Of(zone)[s];
        ASSERT_TRUE(IsTrue(frame->Call(fn::surface_exists, surface)));
        EXPECT_EQ(Real(frame->Call(fn::surface_get_width, surface)), 340);
    }
    EXPECT_EQ(V(zone, vXb), -10);
    // Both sets draw without fault, and the room end frees the surfaces.
    int32_t target = DrawnOn(zone, 8, 0, 16, 16);
    Surface_Free(target, true);
    target = DrawnOn(back, 8, 0, 16, 16);
    Surface_Free(target, true);
    Val in = Of(zone)[surface_IN];
    for (auto each : frame->With(zone)) frame->Call(fn::event_perform, 7, 5);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, in)));
}

TEST_F(Spire, APlayerInsideFadesTheFrontSetOutUntilNoPlayerOverlaps) {
    Step(20);
    EXPECT_NEAR(V(zone, inAlpha), 1, 1e-9);
    Step(3);
    EXPECT_NEAR(V(zone, inAlpha), 1, 1e-9);  // the fade stops at its target
    Val p = Player(V(zone, x) + 8, V(zone, y), 0);
    Step();
    EXPECT_EQ(V(zone, isActive), 1);
    Step();
    EXPECT_EQ(V(zone, isActive), 2);
    EXPECT_EQ(V(zone, inAlphaTarget), 0);
    Step(10);
    EXPECT_NEAR(V(zone, inAlpha) + V(zone, outAlpha), 1, 1e-9);
    Of(p)[x] = 2000;  // gone: the fade runs back from where it was
    Step();
    EXPECT_EQ(V(zone, isActive), 3);
    Step();
    EXPECT_EQ(V(zone, isActive), 0);
    EXPECT_EQ(V(zone, inAlphaTarget), 1);
    double in = V(zone, inAlpha);
    Step();
    EXPECT_NEAR(V(zone, inAlpha), in + 0.05, 1e-9);
}

TEST_F(Spire, TheZoneLightsWhatStandsWithinItsWidth) {
    Step();
    double left = V(zone, bbox_left);
    double right = V(zone, bbox_right);
    Val inside = Player(left + 10, 0, 0);
    Val edge = Player(left, 0, 1);
    Val fixed = Player(left + 20, 0, 1);
    Val outside = Player(right + 5, 0, 1);
    Of(inside)[drawSpotlight] = 0;
    Of(edge)[drawSpotlight] = 1;
    Of(fixed)[drawSpotlight] = -1;
    Of(outside)[drawSpotlight] = 1;
    Step();
    EXPECT_EQ(V(inside, drawSpotlight), 1);
    EXPECT_EQ(V(edge, drawSpotlight), 0);
    EXPECT_EQ(V(fixed, drawSpotlight), -1);
    EXPECT_EQ(V(outside, drawSpotlight), 0);
    // In moth mode the zone leaves them be.
    global[g::mothMode][0] = 1;
    Of(outside)[drawSpotlight] = 1;
    Step();
    EXPECT_EQ(V(outside, drawSpotlight), 1);
}

TEST_F(Spire, TheBackLayerGoesBehindTheZoneWhileACannonIsThere) {
    Step(2);
    EXPECT_EQ(V(back, frontDepth), -250);
    EXPECT_EQ(V(back, depth), V(back, backDepth));
    Val cannon = Create(-500, -500, a::pCannon);
    Of(cannon)[drawSpotlight] = -1;
    Step();
    EXPECT_EQ(V(back, depth), -250);
    frame->Call(fn::instance_destroy, cannon);
    Step();
    EXPECT_EQ(V(back, depth), V(back, backDepth));
}

// ---- stage 21 ----

TEST_F(StageEvents, TheBonusTriggerRidesItsCarrierAndSwitchesTheBonusOn) {
    Go(a::s21);
    Val trigger = Find(a::oEvent_s21_ActivateBonus);
    Val carrier = Inst(131473);
    Val bonus = Inst(131560);
    // The room's opening frames, then the follow state.
    for (double follow : {0.0, 1.0}) {
        global[g::frameCount_Room] = follow ? 70 : 10;
        Of(trigger)[isActive] = follow ? -1 : 0;
        Of(carrier)[x] = 500 + follow;
        Of(carrier)[y] = 300;
        Step();
        EXPECT_EQ(V(trigger, x), 500 + follow);
        EXPECT_EQ(V(trigger, y), 320);
        EXPECT_EQ(V(bonus, x), 500 + follow);
        EXPECT_EQ(V(bonus, y), 300);
    }
    Of(trigger)[isActive] = 0;
    Of(carrier)[x] = 700;
    Step();
    EXPECT_EQ(V(trigger, x), 501);  // past the opening it stays put
    // A follower still answers a player; other instances of the parent not.
    Of(trigger)[isActive] = -1;
    Val walker = Player(V(trigger, x), V(trigger, y), 0);
    Of(walker)[isPlayer] = 0;
    global[g::frameCount_Room] = 70;
    Of(carrier)[x] = V(trigger, x);
    Of(carrier)[y] = V(trigger, y) - 20;
    Step();
    EXPECT_EQ(V(trigger, isActive), -1);
    Of(walker)[isPlayer] = 1;
    Step();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(bonus, isActive), 1);
    EXPECT_EQ(Num(Of(bonus)[sprite_index]), a::kBonusGateSprite);
    EXPECT_FALSE(Active(carrier));
}

class CometCrash : public StageEvents {
protected:
    void SetUp() override {
        StageEvents::SetUp();
        Go(a::s21);
        Manager();
        event = Find(a::oEvent_s21_CometCrash);
        // The trigger taken up into the room's first screen, where the
        // fixture's view keeps it in play whatever the warp does.
        Of(event)[x] = 800;
        Of(event)[y] = 320;
        comet = Inst(132138);
        for (const Val& inst : {event, comet, Inst(132137), Inst(132139)}) Of(inst)[globallyLoaded] = 1;
        // The comet held on the frames the test gives it, high in the sky
        // near the room's start: in the stage manager's reach while paused,
        // and out of the view, where the manager would set it going again.
        Of(comet)[image_speed] = 0;
        Of(comet)[x] = 900;
        Of(comet)[y] = 40;
        Of(comet)[startX] = 0;
        global[g::layer_Screen] = -900;
        p = Player(V(event, x), V(event, y), 0);
        Of(p)[globallyLoaded] = 1;
    }
    // The x of the crash's marker, where the warp puts the play area.
    double MarkerX() { return V(Inst(132003), x); }
    Val event, comet, p;
};

// The comet falls on scene frame 2, strikes at its frame 15, the flash rises
// from frame 19; under it, on scene frame 135, the play area goes to the
// marker; the flash falls and the scene ends on frame 195.
TEST_F(CometCrash, TheCometStrikesTheFlashCoversTheWarpAndFades) {
    Of(p)[baseState] = 7;
    Step();  // touched after the begin step: the clock starts next step
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(V(event, depth), -900);
    Step();
    EXPECT_EQ(V(event, cComet), 0);
    Step();
    EXPECT_EQ(V(event, scene_Time), 2);
    EXPECT_EQ(V(event, cComet), 1);
    EXPECT_EQ(Heard("sfx_Play(165,100,0)"), 1);
    Of(comet)[image_index] = 15;
    Step();
    EXPECT_EQ(V(event, cComet), 2);
    EXPECT_EQ(Heard("sfx_Play(166,100,0)"), 1);
    EXPECT_EQ(V(comet, bgBacklight), 1);
    EXPECT_EQ(V(Inst(132137), bgBacklight), 1);
    EXPECT_EQ(V(event, drawAlpha), 0);
    Of(comet)[image_index] = 19;
    Step(3);
    EXPECT_NEAR(V(event, drawAlpha), 0.3, 1e-9);
    // Paused: the clock stands, the flash goes on rising.
    global[g::pause_All] = 1;
    double time = V(event, scene_Time);
    Step(2);
    EXPECT_EQ(V(event, scene_Time), time);
    EXPECT_NEAR(V(event, drawAlpha), 0.5, 1e-9);
    global[g::pause_All] = 0;

    Val splash = Create(0, 0, a::kSplash);
    Val effect = Create(5, 5, a::oEffect);
    Of(Inst(132139))[startX] = 10;
    Of(Inst(132139))[startY] = 20;
    ASSERT_TRUE(StepUntil(event, scene_Time, 135, 200));
    EXPECT_EQ(V(event, cComet), 3);
    EXPECT_EQ(V(p, x), MarkerX());
    EXPECT_EQ(V(p, last_PosX), MarkerX());
    EXPECT_EQ(Heard("set_State(8)"), 1);
    for (auto camera : frame->With(Obj(a::oCamera))) {
        EXPECT_EQ(Real(frame->self[x]), MarkerX());
        EXPECT_EQ(Real(frame->self[snapX]), 0);
    }
    EXPECT_EQ(V(effect, x), MarkerX());
    EXPECT_EQ(V(effect, y), 5);
    EXPECT_FALSE(Active(splash));
    EXPECT_EQ(V(comet, startX), -MarkerX());
    EXPECT_EQ(V(Inst(132139), startX), 310);
    EXPECT_EQ(V(Inst(132139), startY), 50);
    EXPECT_EQ(V(Inst(132137), bgBacklight), 0.5);
    EXPECT_EQ(G(g::weather_Wind), -20);
    EXPECT_EQ(V(event, drawAlpha), 1);
    Step(4);
    EXPECT_NEAR(V(event, drawAlpha), 0.9, 1e-9);
    ASSERT_TRUE(StepUntil(event, isActive, 2, 100));
    EXPECT_EQ(V(event, scene_Time), 195);
    // A touch after the end only restarts a clock that no frame matches.
    Of(p)[x] = V(event, x);
    Step(3);
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(V(event, cComet), 3);
}

// With the comet held out of the room, nothing strikes and nothing flashes,
// but the warp still comes and wakes the comet.
TEST_F(CometCrash, WithoutItsCometTheSceneStillWarps) {
    frame->Call(fn::instance_deactivate_object, comet);
    ASSERT_TRUE(StepUntil(event, scene_Time, 135, 200));
    EXPECT_EQ(V(event, cComet), 3);
    EXPECT_EQ(V(event, drawAlpha), 0);
    EXPECT_EQ(Heard("sfx_Play(166,100,0)"), 0);
    EXPECT_TRUE(Active(comet));
    EXPECT_EQ(V(p, x), MarkerX());
}

// The flash covers the GUI in white at its alpha.
TEST_F(CometCrash, TheFlashIsDrawnOverTheWholeScreen) {
    for (double alpha : {0.0, 1.0}) {
        Of(event)[drawAlpha] = alpha;
        int32_t s = DrawnOn(event, 8, 64, 8, 8);
        EXPECT_NEAR(Red(s, 0, 0), alpha, 0.01) << alpha;
        EXPECT_NEAR(Red(s, 7, 7), alpha, 0.01) << alpha;
        Surface_Free(s, true);
    }
}

}  // namespace
