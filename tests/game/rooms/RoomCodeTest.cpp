// The creation code of the title, level-select, empty and template rooms, the
// tutorial ghosts' demonstration queues, stages 61 and 62 and the test rooms,
// each room entered through the real start-up: the order of its room start,
// the values its routines store, and 120 frames in it without a runtime
// error.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/RoomCodeFixture.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::ExpectCallerLines;
using roomtest::Hooked;
using roomtest::IsRef;
using roomtest::IsText;
using roomtest::Log;
using roomtest::RoomCode;
using roomtest::Spy;
using roomtest::Upto;

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// ---- the title room ----

class TitleRoom : public RoomCode {};

TEST_F(TitleRoom, TheSplashLeadsInAndTheRoutinesSetTheCardsWarpsAndCannons) {
    Boot(game::BuildPackage(Hooked({{"sTitle", 42}}, {"kwl_Object_oRoomWarp_Create_0", "kwl_Object_pCannon_Create_0",
                                                  "kwl_Object_oWeather_Create_0"})));
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(42));

    for (int n : {0, 5, 6, 13, 14, 18, 22, 23, 24, 31, 32, 33}) {
        SCOPED_TRACE("cannon " + std::to_string(n));
        EXPECT_EQ(V(Placed(n), visible), 1);
        EXPECT_EQ(V(Placed(n), image_alpha), 0);
        EXPECT_EQ(V(Placed(n), removeHold), 1);
    }
    for (int n : {1, 8, 9, 15, 16, 17, 25, 26, 27, 28, 29, 30}) {
        SCOPED_TRACE("warp " + std::to_string(n));
        EXPECT_TRUE(IsRef(Of(Placed(n))[target_Room], REF_ROOM, a::s61));
        EXPECT_EQ(V(Placed(n), target_WarpBack), -4);
        EXPECT_EQ(V(Placed(n), visible), 0);
    }
    // The cards of slots 0 to 11: normal, chaos (1) and randomizer (2) mode;
    // the normal cards keep the mode their create event gives, 0.
    const std::map<int, std::pair<int, int>> cards = {
        {2, {0, -1}},  {3, {1, -1}},  {4, {2, -1}},   {34, {3, -1}}, {35, {4, -1}},  {36, {5, -1}},
        {10, {6, 1}},  {11, {7, 1}},  {12, {8, 1}},   {19, {9, 2}},  {20, {10, 2}},  {21, {11, 2}},
    };
    for (const auto& [n, card] : cards) {
        SCOPED_TRACE("card " + std::to_string(n));
        EXPECT_EQ(V(Placed(n), file), card.first);
        EXPECT_EQ(V(Placed(n), mode), card.second >= 0 ? card.second : 0);
    }
    EXPECT_EQ(V(Placed(7), mute), 1);
    // The prompt's running count starts from the window just stored, not
    // from a default.
    EXPECT_EQ(V(Placed(37), buttonPrompt), 157);
    EXPECT_EQ(V(Placed(37), collisionClear_Window), 120);
    EXPECT_EQ(V(Placed(37), collisionClear), 120);
    EXPECT_TRUE(IsRef(Of(Placed(38))[target_Room], REF_ROOM, a::s61b1));
    EXPECT_TRUE(IsRef(Of(Placed(38))[target_WarpBack], REF_INSTANCE, 100079));
    EXPECT_TRUE(Exists(Of(Placed(38))[target_WarpBack]));
    EXPECT_TRUE(IsRef(Of(Placed(39))[coinObject], REF_OBJECT, a::oCoin));
    EXPECT_EQ(V(Placed(40), newTime), 0.9705882352941176);
    EXPECT_EQ(V(Placed(41), timeOfDay), 0.9411764705882353);
    RunsCleanly();
}

TEST_F(TitleRoom, TheSaveFilesAreLoadedSavedAndPreloadedExceptOnOnePlatform) {
    Boot(game::BuildPackage(Hooked({{"sTitle", 42}}, {})));
    if (HasFatalFailure()) return;
    struct Case {
        const char* platform;
        bool xbox;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // The preload reads the summary of each of the twelve slots, even
        // with no slot chosen.
        {"PC", false, {"room_Enter(0,0)", "game_Load(-1,0)", "game_Save(u,0,u)", "game_Preload()", "game_Load(0,1)",
                       "game_Load(1,1)", "game_Load(2,1)", "game_Load(3,1)", "game_Load(4,1)", "game_Load(5,1)",
                       "game_Load(6,1)", "game_Load(7,1)", "game_Load(8,1)", "game_Load(9,1)", "game_Load(10,1)",
                       "game_Load(11,1)"}},
        {"XBOX", true, {"room_Enter(0,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        // The port controller started on the desktop and never set up the
        // Xbox's services: it goes before the platform is switched under it.
        if (c.xbox) F().Call(fn::instance_destroy, kwl::Frame::AssetRef(REF_OBJECT, a::portController));
        global[g::_platform] = c.xbox ? "XBOX"_s : "PC"_s;
        global[g::saveFile] = -1;
        Spy mount(set_Mount, "set_Mount", true);
        Spy enter(room_Enter, "room_Enter", true);
        Spy load(game_Load, "game_Load", true);
        Spy save(game_Save, "game_Save", true);
        Spy preload(game_Preload, "game_Preload", true);
        Enter(a::sTitle);
        ExpectCreationOrder({});
        // Every player is dismounted first.
        const double players = ToReal(F().Call(fn::instance_number, kwl::Frame::AssetRef(REF_OBJECT, a::pPlayer)));
        std::vector<std::string> calls(size_t(players), "set_Mount(-4,u,u)");
        calls.insert(calls.end(), c.calls.begin(), c.calls.end());
        // The room's placed players dismount in their own set-up and in the
        // room entry too; the routine's own dismounts leave both further
        // arguments out.
        std::vector<std::string> heard;
        for (const std::string& call : Calls()) {
            if (call.rfind("set_Mount(", 0) != 0 || call == "set_Mount(-4,u,u)") heard.push_back(call);
        }
        EXPECT_EQ(heard, calls);
        if (!c.xbox) {
            EXPECT_EQ(ToReal(F().Call(fn::array_length, global[g::preload_SaveFile])), 12);
        }
    }
    RunsCleanly();
}

// ---- the level select ----

// The level select's instance routines as runs of one kind: warps with a
// target (the rooms in routine order), warps without one, and stage entry
// points (the stage numbers in routine order).
enum LevelSelectKind { kTarget, kNoTarget, kEntry };
struct LevelSelectRun {
    int first, last;
    LevelSelectKind kind;
    std::vector<int32_t> values;
};
const std::vector<LevelSelectRun>& LevelSelectRuns() {
    static const std::vector<LevelSelectRun> runs = {
        {0, 19, kTarget, {a::s1, a::s1b1, a::s1b2, a::s1b3, a::s2, a::s2b1, a::s2b2, a::s2b3, a::s3, a::s3b1, a::s3b2,
                          a::s3b3, a::s4, a::s4b1, a::s4b2, a::s5, a::s5b1, a::s5b2, a::s5b3, a::s6}},
        {20, 20, kNoTarget, {}},
        {21, 25, kTarget, {a::s6b2, a::s7, a::s7b1, a::s7b2, a::s11}},
        {26, 26, kNoTarget, {}},
        {27, 45, kTarget, {a::s11b2, a::s9, a::s9b1, a::s10, a::s10b1, a::s10b2, a::s8, a::s12, a::s12b1, a::s12b2,
                           a::s14, a::s14b1, a::s14b2, a::s13, a::s13b1, a::s13b2, a::s15, a::s15b1, a::s15b2}},
        {46, 60, kEntry, {13, 14, 15, 12, 11, 10, 7, 8, 9, 6, 5, 4, 1, 2, 3}},
        {61, 70, kTarget, {a::s14b3, a::s17, a::s17b1, a::s17b2, a::s16, a::s16b1, a::s16b2, a::s18, a::s19, a::s19b1}},
        {71, 74, kEntry, {19, 18, 17, 16}},
        {75, 75, kTarget, {a::s21}},
        {76, 77, kNoTarget, {}},
        {78, 80, kTarget, {a::s20, a::s20b1, a::s22}},
        {81, 82, kNoTarget, {}},
        {83, 83, kTarget, {a::s24}},
        {84, 85, kNoTarget, {}},
        {86, 91, kTarget, {a::s23, a::s23b1, a::s23b2, a::s25, a::s26, a::s26b1}},
        {92, 98, kEntry, {20, 21, 22, 26, 25, 24, 23}},
        {99, 99, kTarget, {a::s20b2}},
        {100, 100, kNoTarget, {}},
        {101, 102, kTarget, {a::s23b3, a::s25b1}},
        {103, 103, kNoTarget, {}},
        {104, 104, kTarget, {a::s25b3}},
        {105, 105, kNoTarget, {}},
        {106, 110, kTarget, {a::s25b4, a::s27, a::s27b1, a::s27b2, a::s28}},
        {111, 112, kNoTarget, {}},
        {113, 119, kTarget, {a::s29, a::s29b1, a::s29b2, a::s28, a::s28b1, a::s28b2, a::s31}},
        {120, 121, kNoTarget, {}},
        {122, 125, kTarget, {a::s31, a::s31b1, a::s31b2, a::s33}},
        {126, 126, kNoTarget, {}},
        {127, 129, kTarget, {a::s33b2, a::s35, a::s35b1}},
        {130, 130, kNoTarget, {}},
        {131, 139, kEntry, {33, 34, 35, 32, 31, 30, 27, 28, 29}},
        {140, 143, kTarget, {a::m1, a::m2, a::m3, a::m4}},
        {144, 145, kNoTarget, {}},
        {146, 146, kTarget, {a::s17}},
        {147, 147, kNoTarget, {}},
        {148, 148, kTarget, {a::s36}},
        {149, 150, kNoTarget, {}},
        {151, 151, kTarget, {a::s37}},
        {152, 159, kNoTarget, {}},
        {160, 162, kTarget, {a::s40, a::s40b1, a::s40b2}},
        {163, 166, kNoTarget, {}},
        {167, 173, kEntry, {42, 41, 40, 39, 36, 37, 38}},
        {174, 174, kNoTarget, {}},
        {175, 192, kEntry, {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60}},
        {193, 208, kNoTarget, {}},
        {209, 210, kTarget, {a::s53, a::s53b1}},
        {211, 214, kNoTarget, {}},
        {215, 216, kTarget, {a::s56, a::s56b1}},
        {217, 222, kNoTarget, {}},
        {223, 229, kTarget, {a::s25, a::s30b2, a::s15b3, a::s28b3, a::s16b3, a::m03, a::s23x}},
    };
    return runs;
}

class LevelSelectRoom : public RoomCode {};

TEST_F(LevelSelectRoom, EveryPlacedInstanceIsAWarpOrAStageEntry) {
    Boot(game::BuildPackage(
        Hooked({{"sLevelSelect", 230}}, {"kwl_Object_oRoomWarp_Create_0", "kwl_Object_oStageType_Create_0"})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::sLevelSelect);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(230));
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front(), "room_Enter(3,0)");

    std::map<int32_t, int> targeted;  // room: warps that lead there
    std::map<double, int> stages;     // stage number: entry points
    int routines = 0;
    for (const LevelSelectRun& run : LevelSelectRuns()) {
        for (int n = run.first; n <= run.last; ++n, ++routines) {
            SCOPED_TRACE("routine " + std::to_string(n));
            EXPECT_EQ(n, routines);
            const Val inst = Placed(n);
            if (run.kind == kEntry) {
                EXPECT_EQ(V(inst, stage), run.values[size_t(n - run.first)]);
                ++stages[V(inst, stage)];
                continue;
            }
            // A warp without a target leads back into the level select.
            const int32_t room = run.kind == kTarget ? run.values[size_t(n - run.first)] : a::sLevelSelect;
            EXPECT_TRUE(IsRef(Of(inst)[target_Room], REF_ROOM, room));
            EXPECT_EQ(V(inst, target_WarpBack), -4);
            EXPECT_FALSE(Has(inst, stage));
            if (run.kind == kTarget) ++targeted[room];
        }
    }
    EXPECT_EQ(routines, 230);
    // Each stage 1 to 60 has one entry point; four rooms have two warps.
    EXPECT_EQ(stages.size(), 60u);
    EXPECT_EQ(stages.begin()->first, 1);
    EXPECT_EQ(stages.rbegin()->first, 60);
    for (const auto& [number, count] : stages) EXPECT_EQ(count, 1) << "stage " << number;
    std::vector<int32_t> twice;
    for (const auto& [room, count] : targeted) {
        if (count > 1) twice.push_back(room);
    }
    EXPECT_EQ(twice, (std::vector<int32_t>{a::s31, a::s17, a::s25, a::s28}));
    RunsCleanly();
}

// ---- the empty room and the stage template room ----

class EmptyRoom : public RoomCode {};

TEST_F(EmptyRoom, SendsThePlayersBackWithoutEnteringAndTheTemplateNumbersItsCoins) {
    Boot(game::BuildPackage(
        Hooked({{"pStage", 5}}, {"kwl_Object_oCloudCoin_Create_0"}, {"kwl_Room_sEmpty_Create"})));
    if (HasFatalFailure()) return;
    global[g::player_Return_Room] = Rm(a::pStage);
    global[g::option_Debug_Collision] = 0;
    Spy enter(room_Enter, "room_Enter", true, &g::option_Debug_Collision);
    Log().clear();
    F().Call(fn::room_goto, Rm(a::sEmpty));
    for (int n = 0; n < 10 && CurrentRoom->index != a::sEmpty; ++n) Frames(1);
    ASSERT_EQ(CurrentRoom->index, a::sEmpty);
    EXPECT_EQ(Log(), std::vector<std::string>{"kwl_Room_sEmpty_Create"});
    EXPECT_TRUE(Calls().empty()) << Calls().front();

    // The next room the players reach is the one they were to return to.
    Log().clear();
    ASSERT_GT(UntilRoom(a::pStage, 600), 0) << Error_LastText();
    ExpectCreationOrder({0, 1, 2, 3, 4});
    for (int n = 0; n < 5; ++n) EXPECT_EQ(V(Placed(n), coinNumber), n + 1) << "routine " << n;
    // The debug view goes on after the room-entry script has run.
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front(), "room_Enter(4,0) option_Debug_Collision=0");
    EXPECT_EQ(ToReal(global[g::option_Debug_Collision]), 1);
    RunsCleanly();
}

// ---- the tutorial ghosts ----

// What a ghost's queue holds: its values in order, read from a copy.
std::vector<Val> QueueOf(kwl::Frame& f, const Val& ghost) {
    Val copy = f.Call(fn::ds_queue_create);
    f.Call(fn::ds_queue_copy, copy, f.Of(ghost)[queue_Action]);
    std::vector<Val> values;
    while (ToReal(f.Call(fn::ds_queue_size, copy)) > 0) values.push_back(f.Call(fn::ds_queue_dequeue, copy));
    f.Call(fn::ds_queue_destroy, copy);
    return values;
}
// A queue read as steps of nine: how many frames one pass lasts.
double PassFrames(const std::vector<Val>& q) {
    double frames = 0;
    for (size_t i = 8; i < q.size(); i += 9) frames += ToReal(q[i]);
    return frames;
}
// Whether a step of the queue carries this exact vertical speed.
bool HasVertical(const std::vector<Val>& q, double vertical) {
    for (size_t i = 6; i < q.size(); i += 9) {
        if (IsNumber(q[i]) && ToReal(q[i]) == vertical) return true;
    }
    return false;
}

// How a ghost routine leaves its ghost.
struct GhostCase {
    int routine;
    size_t values;         // nine per step
    double frames;         // one pass
    int loopScale;         // the loop step's horizontal scale; 0 for no loop step
    double noReset, triggerDistance, promptDirection, promptPosition;
    int32_t linkedWith;    // the partner's id; 0 for none
    double exact;          // a vertical speed stored to the last digit; 0 for none
};

void ExpectGhost(kwl::Frame& f, const Val& ghost, const GhostCase& c) {
    SCOPED_TRACE("routine " + std::to_string(c.routine));
    const std::vector<Val> q = QueueOf(f, ghost);
    ASSERT_EQ(q.size(), c.values);
    EXPECT_EQ(PassFrames(q), c.frames);
    for (size_t i = 0; i < q.size(); i += 9) {
        EXPECT_TRUE(IsString(q[i]) && IsString(q[i + 1])) << "step " << i / 9;
        EXPECT_TRUE(IsNumber(q[i + 3]) && ToReal(q[i + 3]) == 1 && ToReal(q[i + 4]) == 1) << "step " << i / 9;
        EXPECT_TRUE(IsString(q[i + 7]) || (IsNumber(q[i + 7]) && ToReal(q[i + 7]) == -1)) << "step " << i / 9;
    }
    const bool loops = IsText(q[q.size() - 9], "LOOP");
    EXPECT_EQ(loops, c.loopScale != 0);
    if (loops) {
        EXPECT_EQ(ToReal(q[q.size() - 7]), c.loopScale);
    }
    if (c.exact != 0) {
        EXPECT_TRUE(HasVertical(q, c.exact));
    }
    EXPECT_EQ(ToReal(f.Of(ghost)[noReset]), c.noReset);
    EXPECT_EQ(ToReal(f.Of(ghost)[triggerDistance]), c.triggerDistance);
    EXPECT_EQ(ToReal(f.Of(ghost)[promptDirection]), c.promptDirection);
    EXPECT_EQ(ToReal(f.Of(ghost)[promptPosition]), c.promptPosition);
    if (c.linkedWith != 0) {
        EXPECT_TRUE(IsRef(f.Of(ghost)[linkedWith], REF_INSTANCE, c.linkedWith));
    } else {
        EXPECT_EQ(ToReal(f.Of(ghost)[linkedWith]), -4);
    }
}

class GhostRooms : public RoomCode {};

TEST_F(GhostRooms, StageOneGhostsHoldTheirDemonstrations) {
    Boot(game::BuildPackage(Hooked({{"s1", 30}}, {"kwl_Object_oTutorial_Ghost_Create_0"})));
    if (HasFatalFailure()) return;
    Enter(a::s1);
    if (HasFatalFailure()) return;
    ExpectCreationOrder({10, 11, 12, 13, 26, 27, 28, 29});
    const GhostCase cases[] = {
        {10, 99, 133, -1, 1, 150, 2, 10, 0, 0},
        {11, 153, 247, 1, 1, 150, 2, 10, 0, -5.739999999999999},
        {12, 54, 124, 1, 1, 150, 1, -20, 0, -5.18},
        {13, 27, 93, 0, 1, 100, 1, -20, 0, -5.04},
        {26, 108, 275, 1, 1, 150, 1, 20, 100584, -5.6},
        {27, 108, 275, 1, 1, 167, 1, 20, 100583, -4.199999999999999},
        {28, 117, 451, 1, 1, 150, 1, 20, 100581, -3},
        {29, 180, 453, 1, 1, 150, 1, 20, 100580, -6.86},
    };
    for (const GhostCase& c : cases) ExpectGhost(F(), Placed(c.routine), c);
    EXPECT_TRUE(HasVertical(QueueOf(F(), Placed(27)), -2.0999999999999996));
    // Routine 12 starts with three times the gravity of the moment.
    EXPECT_DOUBLE_EQ(ToReal(QueueOf(F(), Placed(12))[6]), 3 * ToReal(global[g::gravity]));
    // Routine 13 moves its ghost down after the create event took the start.
    EXPECT_EQ(V(Placed(13), y), V(Placed(13), startY) + 10);
    // Routine 29 brings its ghost 100 nearer the front than its partner's.
    EXPECT_EQ(V(Placed(29), depth), V(Placed(26), depth) - 100);
    RunsCleanly();
}

TEST_F(GhostRooms, BonusRoomAndStage55GhostsHoldTheirDemonstrations) {
    Boot(game::BuildPackage(Hooked({{"s1b1", 2}, {"s1b2", 2}, {"s55", 17}}, {"kwl_Object_oTutorial_Ghost_Create_0"})));
    if (HasFatalFailure()) return;
    struct Room {
        int32_t room;
        std::vector<GhostCase> ghosts;
    };
    const Room rooms[] = {
        // s1b1's ghost keeps the create event's replay settings but its
        // trigger distance.
        {a::s1b1, {{1, 54, 312, 0, 0, 150, 2, 10, 0, -5.739999999999999}}},
        {a::s1b2, {{1, 126, 246, 0, 1, 100, 1, -20, 0, -5.04}}},
        {a::s55, {{15, 99, 337, 1, 1, 150, 1, 20, 118931, 9999},
                  {16, 81, 337, 1, 1, 150, 1, 30, 118930, -6.4399999999999995}}},
    };
    for (const Room& r : rooms) {
        SCOPED_TRACE("room " + std::to_string(r.room));
        Enter(r.room);
        if (HasFatalFailure()) return;
        std::vector<int> codes;
        for (const GhostCase& c : r.ghosts) codes.push_back(c.routine);
        ExpectCreationOrder(codes);
        for (const GhostCase& c : r.ghosts) ExpectGhost(F(), Placed(c.routine), c);
        if (r.room == a::s1b2) {
            EXPECT_EQ(V(Placed(1), y), V(Placed(1), startY) + 10);
        }
        if (r.room == a::s55) {
            EXPECT_EQ(ToReal(QueueOf(F(), Placed(15))[5 * 9 + 5]), 3.0749999999999997);
            EXPECT_EQ(V(Placed(16), depth), V(Placed(15), depth) - 100);
        }
        RunsCleanly();
    }
}

// ---- stage 61 ----

class StageSixtyOne : public RoomCode {};

TEST_F(StageSixtyOne, TheEventStateChoosesTheAchievementAndTheWeather) {
    // The eggs' create is a hook, so their other events, which read what it
    // sets, are hooks too.
    Boot(game::BuildPackage(Hooked({{"s61", 14}}, {"kwl_Object_oWeather_Create_0", "kwl_Object_pScenery_Egg_Create_0"},
                                   {"kwl_Object_pScenery_Egg_Alarm_0", "kwl_Object_pScenery_Egg_Step_0",
                                    "kwl_Object_pScenery_Egg_Draw_0"})));
    if (HasFatalFailure()) return;
    struct Case {
        double event8, event4, mode;
        const char* achievement;  // the call the room routine makes, or null
        bool weather;             // routines 10 and 12 set their weather
        bool propStays;           // routine 11's prop is still there
        int line;                 // the line of the room routine the call stands on
    };
    const Case cases[] = {
        {0, 0, -1, nullptr, true, true, 0},  // the boot values
        {0, 1, -1, nullptr, true, true, 0},
        {1, 0, -1, nullptr, true, false, 0},
        {1, 1, -1, nullptr, false, false, 0},
        {2, 0, -1, "achievement_Update(1,u)", true, false, 6},
        {2, 1, 1, "achievement_Update(32,u)", false, false, 4},
        {2, 0, 2, "achievement_Update(33,u)", true, false, 5},
        {3, 0, 1 + 1e-7, "achievement_Update(32,u)", true, false, 4},  // within the epsilon of 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("events " + std::to_string(c.event8) + ", " + std::to_string(c.event4) + ", mode " +
                     std::to_string(c.mode));
        // Leaving the stage would mark its intro as played: the previous
        // visit's intro goes first, so the case's event state holds.
        for (auto intro : F().With(F().AssetRef(REF_OBJECT, a::oCutscene_Intro))) F().Call(fn::instance_destroy);
        global[g::array_Events][8] = c.event8;
        global[g::array_Events][4] = c.event4;
        global[g::mode_Solo] = c.mode;
        Spy achievement(achievement_Update, "achievement_Update", false);
        roomtest::CallerRecord achievementCaller(achievement_Update);
        roomtest::CallerRecord enterCaller(room_Enter);
        Enter(a::s61);
        if (HasFatalFailure()) return;
        ExpectCreationOrder({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        EXPECT_EQ(Calls(), c.achievement != nullptr ? std::vector<std::string>{c.achievement}
                                                    : std::vector<std::string>{});
        // The routine's record counts its own lines: the entry call on line 1,
        // each case of the mode on a line of its own.
        ExpectCallerLines(enterCaller, "kwl_Room_s61_Create", {1});
        ExpectCallerLines(achievementCaller, "kwl_Room_s61_Create",
                          c.line > 0 ? std::vector<int32_t>{c.line} : std::vector<int32_t>{});
        EXPECT_EQ(V(Placed(0), timeOfDay), 0.23529411764705882);
        const std::map<int, double> events = {{1, 14}, {2, 13}, {3, 12}, {4, 10}, {5, 15},
                                              {6, 16}, {7, 17}, {8, 18}, {9, 19}, {13, 11}};
        for (const auto& [n, number] : events) EXPECT_EQ(V(Placed(n), event), number) << "routine " << n;
        const Val storm = Placed(10);
        const Val windy = Placed(12);
        if (c.weather) {
            EXPECT_EQ(V(storm, newTime), 0.058823529411764705);
            EXPECT_EQ(V(storm, darkness), 40);
            EXPECT_EQ(V(storm, spotlight), 0);
            EXPECT_EQ(V(storm, lightning), 2);
            EXPECT_EQ(V(storm, wind), -50);
            EXPECT_EQ(V(storm, rain), 80);
            EXPECT_EQ(V(windy, wind), 50);
            EXPECT_DOUBLE_EQ(V(windy, speed_Wind), 1);  // the create event's 0.1, times 10
        } else {
            EXPECT_EQ(V(storm, newTime), -1);
            EXPECT_EQ(V(storm, darkness), -1);
            EXPECT_EQ(V(storm, wind), -1);
            EXPECT_EQ(V(windy, wind), -1);
            EXPECT_DOUBLE_EQ(V(windy, speed_Wind), 0.1);
        }
        EXPECT_EQ(Exists(Placed(11)), c.propStays);
        if (c.propStays) {
            EXPECT_TRUE(IsRef(Of(Placed(11))[sprite_index], REF_SPRITE, a::kSpriteS61Prop));
        }
    }
    RunsCleanly();
    // Routine 12 tests the events on its line 1 and scales the wind's speed
    // on its line 3 (the last case's events let it write).
    const Val windy = Placed(12);
    Of(windy)[speed_Wind] = "fast"_s;
    EXPECT_EQ(RunForError("kwl_RoomCC_s61_12_Create", windy), "kwl_RoomCC_s61_12_Create (line 3)");
}

// ---- stage 62 and the test rooms ----

class LastRooms : public RoomCode {};

TEST_F(LastRooms, StageSixtyTwoEntersAsACinematicCutscene) {
    Boot(game::BuildPackage(Hooked({{"s62", 0}}, {})));
    if (HasFatalFailure()) return;
    global[g::cutscene_Cinematic] = 0;
    Spy enter(room_Enter, "room_Enter", true);
    Spy cinematic(scripts::cutscene, "cutscene", true);
    roomtest::CallerRecord enterCaller(room_Enter);
    roomtest::CallerRecord cinematicCaller(scripts::cutscene);
    Enter(a::s62);
    if (HasFatalFailure()) return;
    ExpectCallerLines(enterCaller, "kwl_Room_s62_Create", {1});
    // The entry script calls the cutscene script too; the room routine's own
    // call comes last, from its line 2.
    ASSERT_FALSE(cinematicCaller.seen().empty());
    EXPECT_EQ(cinematicCaller.seen().back().name, "kwl_Room_s62_Create");
    EXPECT_EQ(cinematicCaller.seen().back().line, 2);
    EXPECT_TRUE(cinematicCaller.seen().back().file == nullptr);
    ExpectCreationOrder({});
    ASSERT_GE(Calls().size(), 2u);
    EXPECT_EQ(Calls().front(), "room_Enter(4,0)");
    EXPECT_EQ(Calls().back(), "cutscene(1,1)");
    EXPECT_EQ(ToReal(global[g::cutscene_Cinematic]), 1);
    RunsCleanly();
}

TEST_F(LastRooms, TheTestRoomsSetTheirWarpWaterZoneAndStatues) {
    Boot(game::BuildPackage(Hooked({{"xTest_Effects", 5}, {"xTest_Interactions", 2}},
                                   {"kwl_Object_oRoomWarp_Create_0", "kwl_Object_oStageType_Create_0"})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true, &g::option_Debug_Collision);
    global[g::option_Debug_Collision] = 0;
    std::optional<roomtest::CallerRecord> enterCaller(std::in_place, room_Enter);
    Enter(a::xTest_Effects);
    if (HasFatalFailure()) return;
    ExpectCallerLines(*enterCaller, "kwl_Room_xTest_Effects_Create", {1});
    enterCaller.emplace(room_Enter);
    ExpectCreationOrder({0, 1, 2, 3, 4});
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front(), "room_Enter(4,0) option_Debug_Collision=0");
    EXPECT_TRUE(IsRef(Of(Placed(0))[target_Room], REF_ROOM, a::s1b1));
    // The return point is an instance reference, not a number.
    EXPECT_TRUE(IsRef(Of(Placed(0))[target_WarpBack], REF_INSTANCE, 152372));
    EXPECT_TRUE(Exists(Of(Placed(0))[target_WarpBack]));
    for (int n : {1, 2, 3}) EXPECT_EQ(V(Placed(n), waterType), n - 1);
    EXPECT_EQ(V(Placed(4), type), 7);
    EXPECT_EQ(ToReal(global[g::option_Debug_Collision]), 0);
    RunsCleanly();

    Enter(a::xTest_Interactions);
    if (HasFatalFailure()) return;
    ExpectCallerLines(*enterCaller, "kwl_Room_xTest_Interactions_Create", {1});
    ExpectCreationOrder({0, 1});
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front(), "room_Enter(4,0) option_Debug_Collision=0");
    for (int n : {0, 1}) EXPECT_TRUE(IsRef(Of(Placed(n))[coinObject], REF_OBJECT, a::oCoin_Cluster));
    EXPECT_EQ(ToReal(global[g::option_Debug_Collision]), 1);
    RunsCleanly();
}

// Every room routine numbers its own statement lines, the overworld maps and
// stages among them: the entry call of line 1 is made from line 1, and the
// record names no C++ file.
TEST_F(LastRooms, RoomRoutinesNumberTheirOwnLines) {
    Boot(game::BuildPackage(Hooked({{"w3", 0}, {"s20", 0}}, {})));
    if (HasFatalFailure()) return;
    for (const int32_t room : {int32_t(a::w3), int32_t(a::s20)}) {
        SCOPED_TRACE(Room_GetName(room));
        roomtest::CallerRecord enterCaller(room_Enter);
        Enter(room);
        if (HasFatalFailure()) return;
        ExpectCallerLines(enterCaller, "kwl_Room_" + std::string(Room_GetName(room)) + "_Create", {1});
    }
}

// Instance routines that share one body count its lines too: stage 41's
// three shots turn on line 2 of theirs.
TEST_F(LastRooms, SharedInstanceRoutinesNumberTheirOwnLines) {
    Boot(game::BuildPackage(Hooked({{"s41", 0}}, {})));
    if (HasFatalFailure()) return;
    roomtest::CallerRecord turnCaller(set_Direction);
    Enter(a::s41);
    if (HasFatalFailure()) return;
    std::vector<std::string> shots;
    for (const roomtest::CallerRecord::Seen& s : turnCaller.seen()) {
        if (s.name.rfind("kwl_RoomCC_s41_", 0) != 0) continue;
        shots.push_back(s.name);
        EXPECT_EQ(s.line, 2) << s.name;
        EXPECT_TRUE(s.file == nullptr) << s.name << " " << s.file;
    }
    EXPECT_EQ(shots, (std::vector<std::string>{"kwl_RoomCC_s41_6_Create", "kwl_RoomCC_s41_7_Create",
                                               "kwl_RoomCC_s41_8_Create"}));
}

}  // namespace
