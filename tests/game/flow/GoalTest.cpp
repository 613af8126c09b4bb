// Checkpoints, goals, the stage exit and the bonus warps run in the runner
// frame by frame on the game's stand-in package: the checkpoint record and
// its save, the respawn holder, the goal spring's landing and exit sequence,
// the goal pole's wheel, the stage exit, the bonus warp and warp-back, and
// the bonus room's background, survival marker and escort fail zone.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/io/FileStateReset.h"

KWL_BUILTIN(layer_create);

namespace {

// Calls of the scripts the objects hand their work to, by name, each with
// its arguments as numbers (asset references as their index, undefined as
// NaN, trailing undefined dropped).
struct Heard {
    std::string script;
    std::vector<double> args;
};
std::vector<Heard> g_heard;

void Record(const char* script, int argc, RValue** argv) {
    Heard call{script, {}};
    for (int n = 0; n < argc; ++n) {
        Val v(argv[n]);
        call.args.push_back(IsUndefined(v) || IsString(v) ? std::nan("") : ToReal(v));
    }
    while (!call.args.empty() && std::isnan(call.args.back())) call.args.pop_back();
    g_heard.push_back(call);
}
std::vector<Heard> CallsOf(const std::string& script) {
    std::vector<Heard> found;
    for (const Heard& c : g_heard) {
        if (c.script == script) found.push_back(c);
    }
    return found;
}
size_t Sounds(double sound) {
    size_t n = 0;
    for (const Heard& c : CallsOf("sfx_Play")) n += !c.args.empty() && c.args[0] == sound;
    return n;
}

}  // namespace

#define GOAL_RECORDER(name)                                                 \
    KWL_ROUTINE_NAMED(goaltest_##name, "goaltest_" #name, 16) {             \
        Record(#name, m_argumentCount, m_arguments);                        \
        Return(-1);                                                         \
    }
GOAL_RECORDER(game_Save)
GOAL_RECORDER(sfx_Play)
GOAL_RECORDER(action_Jump)
GOAL_RECORDER(lock_Actions)
GOAL_RECORDER(cancel_Jump_Add)
GOAL_RECORDER(gamepad_Vibrate)
GOAL_RECORDER(set_State)
GOAL_RECORDER(set_Direction)
GOAL_RECORDER(set_LastGroundY)
GOAL_RECORDER(WarpTo)
GOAL_RECORDER(screenTransition)
GOAL_RECORDER(music_Fade)
GOAL_RECORDER(menu_Warp)
GOAL_RECORDER(achievement_Update)
GOAL_RECORDER(clear_CheckpointLockout)
GOAL_RECORDER(player_Checkpoint_Clear)
GOAL_RECORDER(reset_PlayerState)
GOAL_RECORDER(player_ClearSounds)
GOAL_RECORDER(pause_Target)
GOAL_RECORDER(object_Magnet)
GOAL_RECORDER(music_setTrack)
GOAL_RECORDER(screenshake_Impact)

namespace {

using gametest::ScriptSwap;

class Goals : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_heard.clear();
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::cutscene, &g::player_Warping, &g::mode_Randomizer,
                                  &g::option_Assist_Checkpoint_Remove, &g::mode_Solo, &g::isSoulLinked,
                                  &g::isBoss, &g::gameplay_Player_Multi, &g::option_Gameplay_Hasty}) {
            global[*flag] = 0;
        }
        global[g::mothMode][0] = 0;
        global[g::waterLevel_Y] = -1;
        global[g::player_Checkpoint] = 0;
        global[g::room_JustStarted] = 0;
        global[g::achievement_JumpFlag] = 1;
        global[g::layer_Player] = 0;
        global[g::layer_Movements] = 0;
        global[g::layer_Collision] = 0;
        // The scripts the objects call that act on the whole player record,
        // the save and the room switch: recorded instead.
        for (auto [script, recorder] : std::initializer_list<std::pair<kwl::Script*, KwlRoutine>>{
                 {&game_Save, goaltest_game_Save},
                 {&sfx_Play, goaltest_sfx_Play},
                 {&action_Jump, goaltest_action_Jump},
                 {&lock_Actions, goaltest_lock_Actions},
                 {&cancel_Jump_Add, goaltest_cancel_Jump_Add},
                 {&gamepad_Vibrate, goaltest_gamepad_Vibrate},
                 {&set_State, goaltest_set_State},
                 {&set_Direction, goaltest_set_Direction},
                 {&set_LastGroundY, goaltest_set_LastGroundY},
                 {&WarpTo, goaltest_WarpTo},
                 {&screenTransition, goaltest_screenTransition},
                 {&music_Fade, goaltest_music_Fade},
                 {&menu_Warp, goaltest_menu_Warp},
                 {&achievement_Update, goaltest_achievement_Update},
                 {&clear_CheckpointLockout, goaltest_clear_CheckpointLockout},
                 {&player_Checkpoint_Clear, goaltest_player_Checkpoint_Clear},
                 {&reset_PlayerState, goaltest_reset_PlayerState},
                 {&player_ClearSounds, goaltest_player_ClearSounds},
                 {&pause_Target, goaltest_pause_Target},
                 {&object_Magnet, goaltest_object_Magnet},
                 {&music_setTrack, goaltest_music_setTrack},
                 {&screenshake_Impact, goaltest_screenshake_Impact}}) {
            m_swaps.push_back(std::make_unique<ScriptSwap>(*script, recorder));
        }
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;

    // An instance with a 16 x 16 collision box.
    Val Placed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    // Frames until done() holds, at most limit; the count, or -1.
    template <class F>
    int StepUntil(F done, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (done()) return n;
        }
        return -1;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
};

// ---- checkpoint ----

TEST_F(Goals, ATouchedCheckpointWritesTheWholeRecordAndSaves) {
    global[g::weather_BackgroundColour] = 11;
    global[g::weather_BacklightIntensity] = 12;
    global[g::weather_Darkness] = 13;
    global[g::weather_Fog] = 14;
    global[g::weather_Lightning] = 15;
    global[g::weather_Rain] = 16;
    global[g::weather_Snow] = 17;
    global[g::weather_Spotlight] = 18;
    global[g::weather_Wind] = 19;
    global[g::waterLevel_Y] = 20;
    global[g::dayNight_Time] = 21;
    global[g::isPacifist] = 1;
    global[g::isBroke] = 0;
    global[g::player_HP] = 1;
    Val flag = Create(200, 100, a::oCheckpoint);
    Of(flag)[object_Direction] = -1;
    Val p = Player(200, 100, 0);
    On(flag, collision_Collectible, p);

    EXPECT_EQ(G(g::player_Checkpoint), V(flag, id));
    EXPECT_EQ(G(g::player_Checkpoint_X), 200);
    // The start y plus half the box's height, less half a pixel.
    double half = (V(flag, bbox_bottom) - V(flag, bbox_top)) * 0.5;
    EXPECT_EQ(G(g::player_Checkpoint_Y), 100 + half - 0.5);
    EXPECT_EQ(G(g::player_HP), 2);
    const double expected[] = {200, 100 + half - 0.5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 1, 0, -1};
    EXPECT_EQ(Real(global[g::player_Checkpoint_Stage][0]), a::s1);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(Real(global[g::player_Checkpoint_Stage][i]), expected[i - 1]) << "entry " << i;
    }
    EXPECT_EQ(CallsOf("game_Save").size(), 1u);

    // Later weather does not reach the record; the same checkpoint touched
    // again saves nothing.
    global[g::weather_Rain] = 99;
    On(flag, collision_Collectible, p);
    EXPECT_EQ(G(g::player_Checkpoint_Rain), 16);
    EXPECT_EQ(CallsOf("game_Save").size(), 1u);

    // A second checkpoint overwrites the record and saves again.
    global[g::player_HP] = 1;
    Val next = Create(400, 60, a::oCheckpoint);
    On(next, collision_Collectible, p);
    EXPECT_EQ(G(g::player_Checkpoint), V(next, id));
    EXPECT_EQ(G(g::player_Checkpoint_X), 400);
    EXPECT_EQ(G(g::player_Checkpoint_Rain), 99);
    EXPECT_EQ(Real(global[g::player_Checkpoint_Stage][8]), 99);
    EXPECT_EQ(G(g::player_HP), 2);
    EXPECT_EQ(CallsOf("game_Save").size(), 2u);
}

// With the real save: the touched checkpoint's record is in the slot file
// and a load of that file gives it back.
TEST_F(Goals, ATouchedCheckpointsRecordIsInTheSlotFileAndReadsBack) {
    m_swaps.erase(m_swaps.begin());  // game_Save's recorder
    SaveArea_SetGameFile((m_root + "/data.win").c_str());
    iotest::SetSaveProject("GoalTest", false);
    ASSERT_FALSE(Save_GetPrePend().empty());
    mkdir(Save_GetPrePend().c_str(), 0777);
    global[g::_platform] = "PC"_s;
    global[g::targetPlatform] = 0;
    global[g::isBonus] = 0;
    global[g::saveFile] = 1;
    global[g::settingsLoaded] = 1;
    global[g::player_HP] = 1;
    Val flag = Create(200, 100, a::oCheckpoint);
    Val p = Player(200, 100, 0);
    Of(p)[player_Character] = 0;  // the players text the save writes names it
    On(flag, collision_Collectible, p);
    const double y = G(g::player_Checkpoint_Y);

    std::ifstream in(Save_GetPrePend() + "Save2.save", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    const std::string text = file.str();
    EXPECT_NE(text.find("\"stage_Checkpoint\":\"ref room s1|200|"), std::string::npos) << text.substr(0, 400);

    for (int i = 1; i <= 16; ++i) global[g::player_Checkpoint_Stage][i] = 0;
    EXPECT_EQ(Real(frame->Call(game_Load, 1, 0)), 1);
    EXPECT_TRUE(Eq(global[g::player_Checkpoint_Stage][0], kwl::Frame::AssetRef(REF_ROOM, a::s1)));
    EXPECT_EQ(Real(global[g::player_Checkpoint_Stage][1]), 200);
    EXPECT_EQ(Real(global[g::player_Checkpoint_Stage][2]), std::floor(y));  // read back whole
}

TEST_F(Goals, ACheckpointIsRefusedWhileCheckpointsAreOff) {
    struct Case {
        const char* name;
        double checkpoint, assist;
    } cases[] = {
        {"locked", 9999, 0},
        {"assist removes checkpoints", 0, 1},
    };
    for (const Case& c : cases) {
        global[g::player_Checkpoint] = c.checkpoint;
        global[g::option_Assist_Checkpoint_Remove] = c.assist;
        Val flag = Create(200, 100, a::oCheckpoint);
        Val p = Player(200, 100, 0);
        On(flag, collision_Collectible, p);
        Step(3);
        EXPECT_EQ(G(g::player_Checkpoint), c.checkpoint) << c.name;
        EXPECT_TRUE(CallsOf("game_Save").empty()) << c.name;
        EXPECT_EQ(V(flag, soundPlayed), 0) << c.name;
        EXPECT_EQ(Real(Of(flag)[sprite_index]), a::sCheckpoint) << c.name;
        frame->Call(fn::instance_destroy, flag);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(Goals, AnActivatedCheckpointAnimatesOpensAndGoes) {
    Val flag = Create(200, 100, a::oCheckpoint);
    Val p = Player(200, 100, 0);
    On(flag, collision_Collectible, p);
    Step();
    EXPECT_EQ(Real(Of(flag)[sprite_index]), a::sCheckpoint_Activate);
    EXPECT_EQ(Sounds(a::kSoundCheckpointActivate), 1u);
    int gone = StepUntil([&] { return !Active(flag); }, 200);
    EXPECT_GT(gone, 0);
    EXPECT_EQ(Sounds(a::kSoundCheckpointOpen), 1u);
    EXPECT_EQ(CallsOf("clear_CheckpointLockout").size(), 1u);
    // The activation is not a respawn: nobody is launched.
    EXPECT_TRUE(CallsOf("action_Jump").empty());
}

TEST_F(Goals, TheRecordedCheckpointHoldsTheRespawnedPlayers) {
    struct Case {
        const char* name;
        bool overlapped;
        double randomizer;
        int launchAfter;  // steps after the room's first step; -1 removed at once
    } cases[] = {
        {"players inside", true, 0, 59},
        {"randomizer", true, 1, 89},
        {"nobody inside", false, 0, -1},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        global[g::mode_Randomizer] = c.randomizer;
        Val flag = Create(200, 100, a::oCheckpoint);
        // As the room starts again the recorded checkpoint is made anew.
        global[g::player_Checkpoint] = Of(flag)[id];
        for (auto each : frame->With(flag)) frame->Call(fn::event_perform, 0, 0);
        Val p = Player(c.overlapped ? 200 : 600, 100, 0);
        global[g::room_JustStarted] = 1;
        Step();
        global[g::room_JustStarted] = 0;
        if (c.launchAfter < 0) {
            EXPECT_FALSE(Active(flag)) << c.name;
            EXPECT_EQ(Sounds(a::kSoundCheckpointActivate) + Sounds(a::kSoundCheckpointOpen), 0u) << c.name;
        } else {
            EXPECT_EQ(V(flag, respawning), 1) << c.name;
            EXPECT_EQ(Real(Of(flag)[sprite_index]), a::sCheckpoint_Closed) << c.name;
            // The launch: a quarter-strength hop into the air state.
            EXPECT_EQ(StepUntil([&] { return !CallsOf("action_Jump").empty(); }, 200), c.launchAfter) << c.name;
            EXPECT_EQ(CallsOf("action_Jump")[0].args, std::vector<double>{0.25}) << c.name;
            EXPECT_EQ(CallsOf("set_State").back().args, std::vector<double>{4}) << c.name;
            EXPECT_EQ(Sounds(a::kSoundCheckpointOpen), 1u) << c.name;
            EXPECT_EQ(CallsOf("clear_CheckpointLockout").size(), 1u) << c.name;
            // The holder stays until it has opened, then goes.
            EXPECT_TRUE(Active(flag)) << c.name;
            EXPECT_GT(StepUntil([&] { return !Active(flag); }, 100), 0) << c.name;
        }
        if (Active(flag)) frame->Call(fn::instance_destroy, flag);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(Goals, TheReverseMarkerTurnsTheRecordedFacingNotThePicture) {
    Val flag = Placed(200, 100, a::oCheckpoint);
    Of(flag)[object_Direction] = 1;
    Val marker = Create(200, 100, a::oCheckpoint_Reverse);
    Of(marker)[image_xscale] = 1;
    Step();
    EXPECT_FALSE(Active(marker));
    auto turns = CallsOf("set_Direction");
    ASSERT_EQ(turns.size(), 1u);
    // One argument: the checkpoint's own x scale is kept.
    EXPECT_EQ(turns[0].args, std::vector<double>{-1});
}

TEST_F(Goals, TheStarShowsOnlyWhileCheckpointsAreInUse) {
    Val star = Create(100, 100, a::oCheckpoint_Star);
    for (auto each : frame->With(star)) frame->Call(object_Variables);
    global[g::modifier_Chaos_SIZE_X] = 2;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    Step();
    EXPECT_EQ(V(star, visible), 1);
    EXPECT_EQ(V(star, drawSquish_X), 2);
    global[g::option_Assist_Checkpoint_Remove] = 1;
    Step();
    EXPECT_EQ(V(star, visible), 0);
    global[g::option_Assist_Checkpoint_Remove] = 0;
    Step();
    EXPECT_EQ(V(star, visible), 1);
}

// ---- goal spring and pole ----

// A stage's clear arrays as the landing reads them, every entry cleared:
// stage 3 (clear index 4).
void FreshClears(kwl::Frame& f) {
    f.global[g::stageNumber] = 3;
    for (kwl::Global* perStage : {&g::array_StageClears, &g::array_StageClears_Pacifist, &g::array_StageClears_Broke,
                                  &g::array_SpeedrunTimes}) {
        const int n = int(ToReal(f.Call(fn::array_length, f.global[*perStage])));
        for (int i = 0; i < n; ++i) f.global[*perStage][i] = 0;
    }
    for (int i = 6; i >= 0; --i) f.global[g::overworldMode][i] = 0;
    f.global[g::overworldMode][1] = 77;
    f.global[g::timer_Full] = 500;
    f.global[g::timer_Part] = 300;
    f.global[g::isPacifist] = 1;
    f.global[g::isBroke] = 0;
    f.global[g::option_Debug_Collision] = 0;
}

class Goal : public Goals {
protected:
    void SetUp() override {
        Goals::SetUp();
        FreshClears(*frame);
        // The timer texts' width the clear's time formatting reads.
        global[g::fontParameters][1][1] = 8;
        pole = MakePole(400, 300);
        pad = Of(pole)[names::spring];
    }
    // A goal pole and its spring, in view as the stage manager keeps them.
    Val MakePole(double x, double y) {
        Val made = Create(x, y, a::oGoal_Pole);
        Of(made)[isInView] = 1;
        return made;
    }
    // A player falling onto the pad at speed, from the pad's height or above.
    Val Lander(double speed) {
        Val p = Player(V(pad, x), V(pad, y), 0);
        Of(p)[speed_V] = speed;
        Of(p)[onGround] = 0;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[last_GroundY] = V(pad, y) - 40;
        Of(p)[isDuck] = 0;
        Of(p)[object_Direction] = 1;
        return p;
    }
    double Clear(int exit) { return Real(global[g::array_StageClears][4 + exit]); }
    Val pole, pad;
};

TEST_F(Goal, AFullLandingRecordsTheClearSavesAndWarpsOut) {
    Val p = Lander(4);
    Step();
    EXPECT_EQ(V(pad, isActive), 1);
    EXPECT_EQ(V(pad, outcome), 1);
    EXPECT_EQ(Clear(0), 2);
    EXPECT_EQ(Clear(1), 0);
    EXPECT_EQ(Real(global[g::overworldMode][3]), 1);  // a new exit
    EXPECT_EQ(Real(global[g::overworldMode][4]), 0);
    EXPECT_EQ(Real(global[g::array_StageClears_Pacifist][2]), 1);
    EXPECT_EQ(G(g::stageType), 10);
    EXPECT_EQ(G(g::timer_Stop), 2);
    EXPECT_EQ(V(pole, strength), 4);
    EXPECT_EQ(CallsOf("game_Save").size(), 1u);
    EXPECT_EQ(Sounds(a::kSoundGoalFull), 1u);
    EXPECT_EQ(Sounds(a::kSoundFanfareFull), 1u);
    // Held on the pad: no bounce at the landing.
    EXPECT_TRUE(CallsOf("action_Jump").empty());
    EXPECT_EQ(Count(a::kMarkerStop), 2);
    EXPECT_EQ(Count(a::kGoalLedge), 1);
    // Later touches do nothing more.
    Step();
    EXPECT_EQ(CallsOf("game_Save").size(), 1u);
    // Alarm 3 launches the players 30 frames after the landing.
    EXPECT_EQ(StepUntil([&] { return !CallsOf("action_Jump").empty(); }, 40), 29);
    EXPECT_EQ(CallsOf("action_Jump")[0].args, std::vector<double>{0.8});
    // The warp to the overworld room kept in overworldMode[1]: alarm 0 at
    // 444 frames, then alarms 1 and 2 of 60 frames each, each set by a lower
    // alarm and so counted from its own step: 562 frames after the landing.
    EXPECT_EQ(StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 600), 562 - 30);
    EXPECT_EQ(CallsOf("WarpTo")[0].args, (std::vector<double>{77, 0, 0, 0}));
    EXPECT_EQ(CallsOf("screenTransition")[0].args, (std::vector<double>{60, 24, 6}));
    EXPECT_EQ(CallsOf("player_Checkpoint_Clear")[0].args, std::vector<double>{1});
    EXPECT_EQ(G(g::overworld_Return), 0);
}

// The pad after a full landing's push of 4: down 8 pixels in the first
// frame and stopped at its 15-pixel travel in the second; it holds there
// while the push fades (0.1 a frame) and, once the push has turned, rises
// back twice as fast, at most 2 pixels a frame, to rest at its start.
TEST_F(Goal, ThePadSinksUnderTheLaunchHoldsAndSpringsBackTwiceAsFast) {
    const double start = V(pad, y);
    EXPECT_EQ(V(pad, finishY), start + 15);
    Lander(4);
    Step();
    ASSERT_EQ(V(pad, strength), 4);
    std::vector<double> depth;  // below the start, frame by frame
    double lift = 0;
    for (int n = 0; n < 60; ++n) {
        const double before = V(pad, y);
        Step();
        depth.push_back(V(pad, y) - start);
        lift = std::max(lift, before - V(pad, y));
    }
    EXPECT_NEAR(depth[0], 8, 1e-9);
    EXPECT_EQ(depth[1], 15);
    // Held at the bottom until the push turns: 4 / 0.1 = 40 frames.
    const auto firstUp = std::find_if(depth.begin() + 1, depth.end(), [](double d) { return d < 15; }) - depth.begin();
    EXPECT_EQ(firstUp, 41);
    // Then up at -0.2 a frame on the push, capped at -1: 0.4 + 0.8 + 1.2 +
    // 1.6 + 2 + 2 ... pixels; back at the start ten frames later.
    // (Positions are kept in single precision.)
    EXPECT_NEAR(depth[41], 15 - 0.4, 1e-4);
    EXPECT_NEAR(depth[42], 15 - 1.2, 1e-4);
    EXPECT_NEAR(lift, 2, 1e-4);
    EXPECT_EQ(depth[50], 0);
    EXPECT_EQ(depth[59], 0);
    EXPECT_EQ(V(pad, strength), -1);
}

TEST_F(Goal, LandingsThatCountPartlyOrNotAtAll) {
    struct Case {
        const char* name;
        double speed, onGround, aboveBy, isPlayer, randomizer, dying;
        double active, outcome, exit0, exit1;
        int warpAfter;  // frames from the landing to the warp; -1 none (alarms set by
                        // lower alarms count from their own step)
    } cases[] = {
        {"partial", 2, 0, 40, 1, 0, 0, 1, 0, 1, 0, 148},
        {"from a lower platform", 4, 0, -40, 1, 0, 0, 1, 0, 1, 0, 148},
        {"randomizer", 1, 0, 40, 1, 1, 0, 1, 1, 2, 2, 562},
        {"rising through", -2, 0, 40, 1, 0, 0, 0, 0, 0, 0, -1},
        {"standing", 0, 1, 40, 1, 0, 0, 0, 0, 0, 0, -1},
        {"not a player", 4, 0, 40, 0, 0, 0, 0, 0, 0, 0, -1},
        {"dying", 4, 0, 40, 1, 0, 1, 1, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_heard.clear();
        FreshClears(*frame);
        global[g::mode_Randomizer] = c.randomizer;
        global[g::stageType] = 4;
        Val freshPole = MakePole(800, 300);
        Val freshPad = Of(freshPole)[names::spring];
        Val p = Player(V(freshPad, x), V(freshPad, y), 0);
        Of(p)[speed_V] = c.speed;
        Of(p)[onGround] = c.onGround;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[last_GroundY] = V(freshPad, y) - c.aboveBy;
        Of(p)[isDuck] = 0;
        Of(p)[object_Direction] = 1;
        Of(p)[isPlayer] = c.isPlayer;
        Of(p)[isDying] = c.dying;
        Of(p)[speed_H] = 0;
        Step();
        EXPECT_EQ(V(freshPad, isActive), c.active);
        EXPECT_EQ(V(freshPad, outcome), c.outcome);
        EXPECT_EQ(Clear(0), c.exit0);
        EXPECT_EQ(Clear(1), c.exit1);
        EXPECT_EQ(CallsOf("game_Save").size(), c.exit0 > 0 ? 1u : 0u);
        if (c.isPlayer == 0) {
            EXPECT_DOUBLE_EQ(V(p, speed_H), 0.1);  // pushed along its facing
            EXPECT_EQ(V(p, speed_V), 0);
        }
        if (std::string(c.name) == "partial") {
            ASSERT_FALSE(CallsOf("action_Jump").empty());
            EXPECT_EQ(CallsOf("action_Jump")[0].args, std::vector<double>{0.8});  // bounced off at once
            EXPECT_EQ(Sounds(a::kSoundFanfarePartial), 1u);
        }
        int warp = StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 600);
        EXPECT_EQ(warp, c.warpAfter);
        for (const Val& inst : {freshPole, freshPad, p}) {
            if (Active(inst)) frame->Call(fn::instance_destroy, inst);
        }
        frame->Call(fn::instance_destroy, Obj(a::kMarkerPathH));
        frame->Call(fn::instance_destroy, Obj(a::kMarkerPathHEndless));
        frame->Call(fn::instance_destroy, Obj(a::kMarkerStop));
        frame->Call(fn::instance_destroy, Obj(a::kGoalLedge));
    }
}

TEST_F(Goal, APartialLandingNeverLowersAFullClearAndTheBestTimeKeepsTheLowest) {
    global[g::array_StageClears][4] = 2;
    global[g::array_SpeedrunTimes][2] = 200;
    Val p = Lander(2);
    Step();
    EXPECT_EQ(Clear(0), 2);
    EXPECT_EQ(Real(global[g::overworldMode][3]), 0);  // not a new exit
    EXPECT_EQ(Real(global[g::array_SpeedrunTimes][2]), 200);
}

TEST_F(Goal, TheWheelClimbsToTheLightOnAFullLaunchAndRollsBackOnAWeakOne) {
    // Full: the tube, then the wheel reaches the top, lights up and bursts
    // 17 confetti pieces on each of 6 steps; it keeps turning at the lock speed.
    Of(pole)[strength] = Of(pad)[strength_Full];
    Step(150);
    EXPECT_EQ(V(pole, light), 1);
    EXPECT_EQ(Count(a::kConfetti), 102);
    EXPECT_EQ(V(pole, wheelFPS), 10);
    EXPECT_EQ(CallsOf("gamepad_Vibrate").size(), 0u);  // no players in the room

    // A quarter of full strength gives a wheel speed of 15, short of the
    // top: it rolls back down with one drop sound.
    Val weak = MakePole(800, 300);
    Of(weak)[strength] = ToReal(Of(pad)[strength_Full]) * 0.25;
    EXPECT_GT(StepUntil([&] { return V(weak, isActiveTube) == 1; }, 40), 0);
    EXPECT_EQ(V(weak, wheelFPS), 15);
    Step(300);
    EXPECT_EQ(V(weak, light), 0);
    EXPECT_EQ(V(weak, wheel_Distance), 0);
    // Once, played by every goal spring in the room (two here).
    EXPECT_EQ(Sounds(a::kSoundGoalWheelDrop), 2u);
}

// A pole the stage's in-view marking has left out of view is drawn only
// while a player is near.
TEST_F(Goal, APoleOutOfTheStagesViewIsShownOnlyNearAPlayer) {
    Val p = Player(100, 300, 0);
    Val unmarked = Create(2000, 300, a::oGoal_Pole);
    Of(unmarked)[isInView] = 0;
    const int before = Error_ReportCount();
    Step();
    EXPECT_EQ(Error_ReportCount(), before) << Error_LastText();
    EXPECT_EQ(V(unmarked, visible), 0);
    Of(p)[x] = 2100;
    Step();
    EXPECT_EQ(V(unmarked, visible), 1);
    EXPECT_EQ(Error_ReportCount(), before) << Error_LastText();
}

TEST_F(Goal, InTheCreditsRoomTheFanfareIsSilentTheMusicKeepsPlayingAndTheWarpGoesOn) {
    Of(pad)[credits] = 1;
    Val music = Create(0, 0, a::oMusic);
    Of(music)[jukeboxMode][0] = 0;
    Lander(2);
    Step();
    EXPECT_EQ(Sounds(a::kSoundFanfareCredits), 1u);
    for (const Heard& h : CallsOf("sfx_Play")) {
        if (h.args[0] == a::kSoundFanfareCredits) EXPECT_EQ(h.args[3], 0);  // gain 0
    }
    EXPECT_EQ(CallsOf("music_setTrack")[0].args, (std::vector<double>{1, 1, 62, 0, 1}));
    EXPECT_EQ(Real(Of(music)[jukeboxMode][0]), 62);
    EXPECT_GT(StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 200), 0);
    EXPECT_EQ(CallsOf("WarpTo")[0].args, (std::vector<double>{a::s62, 0, 0, 0}));
    EXPECT_EQ(G(g::overworld_Return), 1);
    // The music controller keeps applying its own fade each frame; the
    // goal's fade-out (to 0 over 500 ms) never comes.
    for (const Heard& h : CallsOf("music_Fade")) EXPECT_NE(h.args, (std::vector<double>{0, 500, 1}));
}

// ---- stage exit ----

TEST_F(Goals, TheStageExitWarpsToTheOverworldRoomSixtyFramesAfterAPlayerTouch) {
    global[g::overworldMode][1] = 40;
    Val exit = Placed(100, 100, a::oExitStage);
    Val companion = Player(100, 100, 1);
    Of(companion)[isPlayer] = 0;
    Step(3);
    EXPECT_EQ(V(exit, isActive), 0);
    Player(100, 100, 0);
    Player(104, 100, 1);
    Step();
    EXPECT_EQ(V(exit, isActive), 1);
    // The target is read when the wait ends.
    global[g::overworldMode][1] = 41;
    EXPECT_EQ(StepUntil([&] { return !CallsOf("menu_Warp").empty(); }, 80), 60);
    Step(70);
    auto warps = CallsOf("menu_Warp");
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].args[0], 41);
    EXPECT_EQ(warps[0].args.back(), 0);
    EXPECT_EQ(warps[0].args.size(), 4u);
    EXPECT_TRUE(CallsOf("game_Save").empty());
}

// ---- bonus warp ----

class Warp : public Goals {
protected:
    void SetUp() override {
        Goals::SetUp();
        global[g::array_MoonCoins][13][2] = 1;
        global[g::frameCount_WithoutPauses] = 0;
        global[g::waterLevel_Y] = 250;
        back = Placed(500, 300, a::kGoalLedge);  // any placed instance marks the return point
    }
    // A warp placed with its creation code's target, seen by the stage manager.
    Val PlaceWarp(int32_t target) {
        Val warp = Placed(100, 100, a::oBonus_Warp);
        Of(warp)[target_Room] = Rm(target);
        Of(warp)[target_WarpBack] = back;
        Of(warp)[isInView] = 1;
        return warp;
    }
    static Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
    Val back;
};

TEST_F(Warp, TheTargetRoomsNameTellsABonusEntranceFromAPlainWarp) {
    Val bonus = PlaceWarp(a::s14b3);
    Val plain = PlaceWarp(a::s14);
    Of(plain)[coinNumber] = 7;
    Step();
    EXPECT_EQ(V(bonus, nonBonus), -1);
    EXPECT_EQ(V(bonus, coinNumber), 3);
    EXPECT_EQ(V(bonus, isCollected), 1);  // array_MoonCoins[13][2]
    EXPECT_EQ(V(plain, nonBonus), 1);
    EXPECT_EQ(V(plain, coinNumber), 7);
}

TEST_F(Warp, ABonusEntranceCapturesCoversAndWarpsWithTheReturnPoint) {
    Val warp = PlaceWarp(a::s14b3);
    Step();
    Of(warp)[condition] = Obj(22);
    Val one = Player(100, 100, 0);
    Player(104, 100, 1);  // a second player in the same step does not touch again
    Step();
    EXPECT_EQ(V(warp, collided), 1);
    EXPECT_EQ(G(g::isBonus), 1);
    EXPECT_EQ(Real(global[g::Bonus_Condition]), 22);
    Step();
    // The capture: the players are carried in, one capture sound.
    EXPECT_EQ(G(g::player_Warping), 600);
    EXPECT_EQ(G(g::player_MagnetID), V(warp, id));
    EXPECT_EQ(V(one, object_Sprite), 59);
    EXPECT_EQ(Sounds(a::kSoundRoomWarpAppear), 1u);
    // The cover 90 steps after the touch, the warp 379 steps after that.
    EXPECT_EQ(StepUntil([&] { return !CallsOf("screenTransition").empty(); }, 100), 89);
    EXPECT_EQ(CallsOf("screenTransition")[0].args[7], 4);  // the entrance's direction
    EXPECT_EQ(StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 400), 379);
    auto warps = CallsOf("WarpTo");
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].args, (std::vector<double>{a::s14b3, 500, 300, 1}));
    EXPECT_EQ(G(g::player_Checkpoint_WaterLevel_Y), 250);
    EXPECT_TRUE(CallsOf("player_Checkpoint_Clear").empty());
}

TEST_F(Warp, APlainWarpClearsTheCheckpointAndWarpsSoon) {
    Val warp = PlaceWarp(a::s14);
    Step();
    Player(100, 100, 0);
    Step();
    EXPECT_EQ(G(g::isBonus), 0);
    EXPECT_EQ(StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 200), 120);
    EXPECT_EQ(CallsOf("WarpTo")[0].args, (std::vector<double>{a::s14, 500, 300, 0}));
    EXPECT_EQ(CallsOf("player_Checkpoint_Clear").size(), 1u);
}

TEST_F(Warp, AJumpInTheSkipWindowShortensTheWaitOnce) {
    struct Case {
        const char* name;
        double hasty;
        int jumpAt;    // collided when the jump is pressed
        bool skips;
    } cases[] = {
        {"before the window", 0, 147, false},
        {"window open", 0, 148, true},
        {"hasty window open", 1, 91, true},
        {"after the window", 0, 412, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_heard.clear();
        global[g::option_Gameplay_Hasty] = c.hasty;
        global[g::player_Warping] = 0;
        Val warp = PlaceWarp(a::s14b3);
        Step();
        Val p = Player(100, 100, 0);
        Step();
        ASSERT_EQ(V(warp, collided), 1);
        StepUntil([&] { return V(warp, collided) >= c.jumpAt - 1; }, 500);
        Of(p)[act_Jump] = 1;
        Step();
        Of(p)[act_Jump] = 0;
        if (c.skips) {
            EXPECT_EQ(V(warp, collided), 9999);
            // Alarm 3 a step later, then the warp 60 steps after it.
            int warped = StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 100);
            EXPECT_EQ(warped, 60);
        } else {
            EXPECT_NE(V(warp, collided), 9999);
        }
        frame->Call(fn::instance_destroy, warp);
        frame->Call(fn::instance_destroy, p);
        frame->Call(fn::instance_destroy, Obj(a::oGUI_ScreenTransition));
    }
}

TEST_F(Warp, ADyingPlayerGetsTheBonusMusicAndCoverButNoWarp) {
    Val stage = Manager();
    for (auto prompt : frame->With(Obj(a::oGUI_ButtonPrompt))) frame->self[promptTimer] = 0;
    Val warp = PlaceWarp(a::s14b3);
    Step();
    Val p = Player(100, 100, 0);
    Of(p)[isDying] = 1;
    Step();
    EXPECT_EQ(V(warp, deathBonus), 1);
    EXPECT_EQ(G(g::isBonus), -1);
    EXPECT_EQ(Real(Of(stage)[names::alarm][0]), 537);
    EXPECT_EQ(StepUntil([&] { return !CallsOf("screenTransition").empty(); }, 100), 90);
    EXPECT_EQ(CallsOf("screenTransition")[0].args[7], 5);  // the death bonus's direction
    // Past the step a bonus entrance would warp in; the stage manager's
    // death alarm ends the death later.
    Step(400);
    EXPECT_TRUE(CallsOf("WarpTo").empty());
}

TEST_F(Warp, TouchesThatDoNotCount) {
    struct Case {
        const char* name;
        double cutscene, warping, isPlayer, lockout;
    } cases[] = {
        {"cutscene", 1, 0, 1, 0},
        {"players already warping", 0, 600, 1, 0},
        {"not a player", 0, 0, 0, 0},
        {"locked out of checkpoints", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val warp = PlaceWarp(a::s14b3);
        Step();
        global[g::cutscene] = c.cutscene;
        global[g::player_Warping] = c.warping;
        Val p = Player(100, 100, 0);
        Of(p)[isPlayer] = c.isPlayer;
        Of(p)[checkpointLockout] = c.lockout;
        Step();
        EXPECT_EQ(V(warp, collided), 0);
        global[g::cutscene] = 0;
        global[g::player_Warping] = 0;
        frame->Call(fn::instance_destroy, warp);
        frame->Call(fn::instance_destroy, p);
    }
}

// ---- warp-back ----

TEST_F(Goals, TheWarpBackLaunchesThePlayersTowardTheGoalAtItsFifteenthFrame) {
    struct Case {
        const char* name;
        double poleX;       // -1: no goal pole
        double reverse;     // x scale of a reverse marker on it; 0: none
        double inWater;
        double direction;   // the facing the players get
        double jump;
    } cases[] = {
        {"pole to the right", 600, 0, 0, 1, 1.25},
        {"pole to the left", 20, 0, 0, -1, 1.25},
        {"no pole", -1, 0, 0, 1, 1.25},
        {"reverse marker", 600, 1, 0, -1, 1.25},
        {"in water", 600, 0, 1, 1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_heard.clear();
        Val pole = c.poleX >= 0 ? Create(c.poleX, 300, a::oGoal_Pole) : Val();
        if (c.poleX >= 0) Of(pole)[isInView] = 1;
        Val back = Create(200, 100, a::oBonus_Warpback);
        Val marker = c.reverse != 0 ? Create(200, 100, a::oCheckpoint_Reverse) : Val();
        if (c.reverse != 0) Of(marker)[image_xscale] = c.reverse;
        Val water = c.inWater != 0 ? Placed(300, 100, a::oWater) : Val();
        if (c.inWater != 0) {
            Of(water)[waterType] = 0;
            Of(water)[speed_H] = 0;
        }
        Val p = Player(300, 100, 0);
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[hold_Jump_Window] = 12;
        Step();
        EXPECT_EQ(V(p, checkpointLockout), 1);  // kept out while the marker opens
        EXPECT_EQ(Sounds(a::kSoundWarpbackStart), 0u);  // no stage object to play it
        EXPECT_EQ(StepUntil([&] { return !CallsOf("action_Jump").empty(); }, 30), 14);
        EXPECT_EQ(CallsOf("action_Jump")[0].args, std::vector<double>{c.jump});
        size_t airborne = 0;
        for (const Heard& h : CallsOf("set_State")) airborne += h.args == std::vector<double>{4};
        EXPECT_EQ(airborne, c.inWater != 0 ? 0u : 1u);  // in water the player keeps its state
        EXPECT_EQ(CallsOf("set_Direction").back().args, (std::vector<double>{c.direction, c.direction}));
        EXPECT_EQ(V(p, hold_Jump), 12);
        EXPECT_EQ(CallsOf("clear_CheckpointLockout").size(), 1u);
        EXPECT_EQ(V(back, isActive), 1);
        Step(10);
        EXPECT_FALSE(Active(back));  // gone when its animation ends
        for (const Val& inst : {pole, water, p}) {
            if (!IsUndefined(inst) && Active(inst)) frame->Call(fn::instance_destroy, inst);
        }
        frame->Call(fn::instance_destroy, Obj(a::oGoal_Spring));
    }
}

TEST_F(Goals, TheWarpBackWaitsWhilePausedAndClearsCoinsOutsideRandomizerMode) {
    Val back = Create(200, 100, a::oBonus_Warpback);
    Val p = Player(300, 100, 0);
    Of(p)[checkpointLockout] = 0;
    global[g::pause_All] = 1;
    Step(5);
    EXPECT_EQ(V(back, isActive), 0);
    EXPECT_EQ(V(p, checkpointLockout), 0);
    global[g::pause_All] = 0;

    Val coin = Placed(200, 100, a::oCoin);
    global[g::mode_Randomizer] = 1;
    Step();
    EXPECT_TRUE(Active(coin));
    global[g::mode_Randomizer] = 0;
    Step();
    EXPECT_FALSE(Active(coin));
}

// ---- bonus room: survival, escort fail, background ----

TEST_F(Goals, TheSurvivalMarkerHandsTheRewardOverWithHalfASecondLeft) {
    Val survive = Create(0, 0, a::oBonus_Survive);
    Val reward = Create(600, 600, a::oMoonCoin);
    Val p = Player(300, 200, 0);
    global[g::frameCount_Room] = 100;
    // No countdown: it waits.
    Step(3);
    EXPECT_TRUE(Active(survive));
    Val countdown = Create(0, 0, a::oGUI_Bonus_Countdown);
    Of(countdown)[time_Remaining] = 31;
    global[g::frameCount_Room] = 100;
    Step();
    EXPECT_TRUE(Active(survive));
    EXPECT_EQ(V(reward, x), 600);
    Of(countdown)[time_Remaining] = 30;
    global[g::frameCount_Room] = 100;
    Step();
    EXPECT_FALSE(Active(survive));
    EXPECT_EQ(V(reward, x), 300);
    EXPECT_EQ(V(reward, y), 200 - V(p, sprite_height) * 0.5);
}

TEST_F(Goals, AnEnemyInTheFailZoneFailsTheEscort) {
    Val zone = Placed(100, 100, a::oBonusFail);
    Val countdown = Create(0, 0, a::oGUI_Bonus_Countdown);
    Of(countdown)[escortFailed] = 0;
    Step();
    EXPECT_EQ(V(countdown, escortFailed), 0);
    Val enemy = Create(100, 100, a::pEnemy_1_Collision);
    Of(enemy)[sprite_index] = Spr(kBox);
    Step();
    EXPECT_EQ(V(countdown, escortFailed), 1);
}

TEST_F(Goals, TheBonusBackgroundLaysThreeFadedLayersCoveringTheRoomAndGoes) {
    // The bonus room's background layers.
    frame->Call(layer_create, 500, "Background_Static_1"_s);
    frame->Call(layer_create, 510, "Background_Far_1"_s);
    frame->Call(layer_create, 520, "Background_SemiFar_1"_s);
    Val builder = Create(0, 0, a::oBonus_Background);
    EXPECT_FALSE(Active(builder));
    for (int32_t object : {a::kBonusBackgroundStatic, a::kBonusBackgroundFar, a::kBonusBackgroundSemiFar}) {
        ASSERT_EQ(Count(object), 1);
        Val layer = Of(Obj(object))[id];
        EXPECT_LE(V(layer, x), 0);
        EXPECT_GE(V(layer, x), -100);
        EXPECT_LE(V(layer, y), 0);
        EXPECT_GE(V(layer, y), -100);
        EXPECT_NEAR(V(layer, image_alpha), 0.3, 1e-6);
        // A 64-pixel square across a 1280 x 720 room, three times over.
        EXPECT_EQ(V(layer, image_xscale), 60);
        EXPECT_EQ(V(layer, image_yscale), 36);
    }
}

}  // namespace
