// The stage-flow objects run in the runner frame by frame: the room warp's
// alarm chain and its title-room game operation, the stage entry zones, the
// markers, the timed spawner, the camera and player stops and the trophy
// exit scene.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"

namespace {

// Calls of the scripts the objects hand their work to, by name, each with
// its arguments as numbers (asset references as their index, undefined as NaN).
struct Call {
    std::string script;
    std::vector<double> args;
};
std::vector<Call> g_calls;

void Record(const char* script, int argc, RValue** argv) {
    Call call{script, {}};
    for (int n = 0; n < argc; ++n) {
        Val v(argv[n]);
        call.args.push_back(IsUndefined(v) ? std::nan("") : ToReal(v));
    }
    while (!call.args.empty() && std::isnan(call.args.back())) call.args.pop_back();
    g_calls.push_back(call);
}
std::vector<Call> Sounds(double sound) {
    std::vector<Call> found;
    for (const Call& c : g_calls) {
        if (c.script == "sfx_Play" && !c.args.empty() && c.args[0] == sound) found.push_back(c);
    }
    return found;
}
std::vector<Call> CallsOf(const std::string& script) {
    std::vector<Call> found;
    for (const Call& c : g_calls) {
        if (c.script == script) found.push_back(c);
    }
    return found;
}

}  // namespace

#define FLOW_RECORDER(name)                                                  \
    KWL_ROUTINE_NAMED(stageflowtest_##name, "stageflowtest_" #name, 9) {               \
        Record(#name, m_argumentCount, m_arguments);                         \
        Return(-1);                                                          \
    }
FLOW_RECORDER(sfx_Play)
FLOW_RECORDER(WarpTo)
FLOW_RECORDER(game_Erase)
FLOW_RECORDER(game_New)
FLOW_RECORDER(game_Save)
FLOW_RECORDER(game_Load)
FLOW_RECORDER(events_Unlock)
FLOW_RECORDER(player_Heal)
FLOW_RECORDER(screenTransition)
FLOW_RECORDER(music_Fade)
FLOW_RECORDER(reset_PlayerState)
FLOW_RECORDER(player_ClearSounds)
FLOW_RECORDER(pause_Target)
FLOW_RECORDER(set_State)
// The moth is sent: 1, as the script gives.
KWL_ROUTINE_NAMED(stageflowtest_moth_Position, "stageflowtest_moth_Position", 2) {
    Record("moth_Position", m_argumentCount, m_arguments);
    Return(1);
}
FLOW_RECORDER(set_Direction)
FLOW_RECORDER(player_Checkpoint_Clear)

namespace {

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

class StageFlow : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_calls.clear();
        global[g::pause_Player] = 0;
        global[g::player_Warping] = 0;
        global[g::pause_All] = 0;
        global[g::cutscene] = 0;
        StageKind(4);
        m_swaps.push_back(std::make_unique<Swap>(reset_PlayerState, stageflowtest_reset_PlayerState));
        m_swaps.push_back(std::make_unique<Swap>(player_ClearSounds, stageflowtest_player_ClearSounds));
        m_swaps.push_back(std::make_unique<Swap>(pause_Target, stageflowtest_pause_Target));
        m_swaps.push_back(std::make_unique<Swap>(set_State, stageflowtest_set_State));
        m_swaps.push_back(std::make_unique<Swap>(moth_Position, stageflowtest_moth_Position));
        m_swaps.push_back(std::make_unique<Swap>(set_Direction, stageflowtest_set_Direction));
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // The player scripts the objects call act on the whole player record,
    // which the fixture's players do not have: recorded instead.
    std::vector<std::unique_ptr<Swap>> m_swaps;
    void StageKind(double type) {
        global[g::stageType] = type;
        global[g::stageType_OnEntry] = type;
    }
    // A placed instance with a 16 x 16 collision box.
    Val Placed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    // Frames until the instance's expression holds, at most limit; the count.
    template <class F>
    int StepUntil(F done, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (done()) return n;
        }
        return -1;
    }
};

// ---- room warp ----

TEST_F(StageFlow, AStageWarpFreezesCoversAndSwitchesTheRoom) {
    Swap sound(sfx_Play, stageflowtest_sfx_Play);
    Swap warpTo(WarpTo, stageflowtest_WarpTo);
    Manager();
    Val back = Placed(500, 300, 1352);
    Val warp = Placed(100, 100, a::oRoomWarp);
    Of(warp)[target_Room] = Rm(7);
    Of(warp)[target_WarpBack] = back;
    Of(warp)[resetTimer] = 0;
    Val one = Player(100, 100, 0);
    Player(104, 100, 1);  // a second player in the same frame does not re-arm
    Step();
    EXPECT_EQ(V(warp, collided), 1);
    EXPECT_EQ(Real(Of(warp)[names::alarm][1]), 1);
    EXPECT_EQ(V(warp, last_GroundY), 100);
    Step();
    // Alarm 1: the players freeze and are pulled in; the camera follows the warp.
    EXPECT_EQ(G(g::player_Warping), 600);
    EXPECT_EQ(G(g::player_MagnetID), V(warp, id));
    EXPECT_EQ(V(one, object_Sprite), 59);
    for (auto camera : frame->With(Obj(227))) EXPECT_EQ(Real(frame->self[target_Object]), V(warp, id));
    ASSERT_EQ(Sounds(399).size(), 1u);
    EXPECT_EQ(Sounds(399)[0].args, (std::vector<double>{399, 90, 0, 0.4}));
    // Alarm 2 covers the screen 44 frames on (armed by a lower alarm in the same pass).
    EXPECT_EQ(StepUntil([&] { return V(warp, transition) != -4; }, 60), 44);
    ASSERT_EQ(Sounds(313).size(), 1u);
    EXPECT_DOUBLE_EQ(Sounds(313)[0].args[8], 1.25);
    // The step keeps the transition's picture of the warp on the warp.
    SetView(40, 30);
    Step();
    EXPECT_EQ(V(Of(warp)[transition], drawOffset_X), 60);
    EXPECT_EQ(V(Of(warp)[transition], drawOffset_Y), 70);
    EXPECT_EQ(Sounds(399).size(), 1u);
    // A stage's cover takes 59 frames (one stepped above); then alarm 0 warps to the marker.
    EXPECT_EQ(StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 80), 58);
    auto warps = CallsOf("WarpTo");
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].args, (std::vector<double>{7, 500, 300, 0}));
    EXPECT_EQ(G(g::roomWarp), 1);
    EXPECT_EQ(G(g::timer_Reset), 0);
}

TEST_F(StageFlow, TouchesThatDoNotTriggerAWarp) {
    struct Case {
        const char* name;
        double pausePlayer, warping, baseState, isPlayer, companion, thrown;
        bool triggers;
    } cases[] = {
        {"plain player", 0, 0, 0, 1, 0, 0, true},
        {"paused players", 1, 0, 0, 1, 0, 0, false},
        {"another warp under way", 0, 600, 0, 1, 0, 0, false},
        {"base state 40", 0, 0, 40, 1, 0, 0, false},
        {"companion walking in", 0, 0, 0, 0, 1, 0, false},
        {"companion thrown", 0, 0, 0, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        Val warp = Placed(100, 100, a::oRoomWarp);
        Val partner = Player(600, 600, 0);
        Of(partner)[substate_THROW_PLAYER] = c.thrown;
        Val toucher = Player(100, 100, 1);
        Of(toucher)[isPlayer] = c.isPlayer;
        Of(toucher)[isCompanion] = c.companion;
        Of(toucher)[otherPlayer] = partner;
        Of(toucher)[baseState] = c.baseState;
        global[g::pause_Player] = c.pausePlayer;
        global[g::player_Warping] = c.warping;
        Step();
        EXPECT_EQ(V(warp, collided), c.triggers ? 1 : 0) << c.name;
        for (const Val& inst : {warp, partner, toucher}) frame->Call(fn::instance_destroy, inst);
        global[g::pause_Player] = 0;
        global[g::player_Warping] = 0;
    }
}

TEST_F(StageFlow, AnOverworldWarpPullsInStepsAndWaitsForTheMenu) {
    StageKind(3);
    Swap sound(sfx_Play, stageflowtest_sfx_Play);
    Swap warpTo(WarpTo, stageflowtest_WarpTo);
    Val warp = Placed(100, 100, a::oRoomWarp);
    Of(warp)[target_X] = 40;
    Val one = Player(90, 100, 0);
    Step(2);
    // Fixed steps of 3 pixels towards the warp; no start sound outside stages.
    EXPECT_EQ(V(one, x), 93);
    EXPECT_TRUE(CallsOf("sfx_Play").empty());
    Val menu = Create(0, 0, 511);
    Of(menu)[openSound] = 0;  // a silent menu: only the warp's own sounds count
    Step(44);
    EXPECT_EQ(V(warp, transition), -4);
    EXPECT_EQ(G(g::player_Warping), 420);
    Step(3);
    EXPECT_EQ(V(warp, transition), -4);
    frame->Call(fn::instance_destroy, menu);
    Step();
    EXPECT_NE(V(warp, transition), -4);
    // The overworld's cover takes 60 frames; only target_X is configured.
    EXPECT_EQ(StepUntil([&] { return !CallsOf("WarpTo").empty(); }, 80), 60);
    EXPECT_EQ(CallsOf("WarpTo")[0].args, (std::vector<double>{5, 40, 0, 0}));
    EXPECT_TRUE(CallsOf("sfx_Play").empty());
}

TEST_F(StageFlow, TitleWarpsStartOrLoadTheChosenSlot) {
    struct Case {
        const char* name;
        double savedFile, gameTime, chaos, randomizer;
        double room;
        size_t erases, saves, unlocks, loads;
    } cases[] = {
        {"empty slot", 0, 100, 0, 0, 204, 1, 0, 0, 0},
        {"no game time", 1, 0, 0, 0, 204, 1, 0, 0, 0},
        {"chaos", 0, 0, 1, 0, 124, 1, 0, 0, 0},
        {"randomizer", 0, 0, 0, 1, 124, 1, 1, 1, 0},
        {"used slot", 1, 100, 0, 0, 57, 0, 0, 0, 1},
    };
    Swap warpTo(WarpTo, stageflowtest_WarpTo);
    Swap erase(game_Erase, stageflowtest_game_Erase);
    Swap save(game_Save, stageflowtest_game_Save);
    Swap load(game_Load, stageflowtest_game_Load);
    Swap unlock(events_Unlock, stageflowtest_events_Unlock);
    Swap checkpoint(player_Checkpoint_Clear, stageflowtest_player_Checkpoint_Clear);
    StageKind(0);
    for (const Case& c : cases) {
        g_calls.clear();
        global[g::saveFile] = 2;
        global[g::preload_SaveFile][2] = c.savedFile;
        global[g::preload_GameTime][2] = c.gameTime;
        global[g::mode_Chaos] = c.chaos;
        global[g::mode_Randomizer] = c.randomizer;
        global[g::overworldMode][1] = Rm(57);
        Val warp = Placed(100, 100, a::oRoomWarp);
        Of(warp)[target_Room] = Rm(9);
        Of(warp)[clearCheckpoint] = c.erases ? 1 : 0;  // also cleared in the title room
        Of(warp)[names::alarm][0] = 1;
        Step();
        EXPECT_EQ(CallsOf("game_Erase").size(), c.erases) << c.name;
        EXPECT_EQ(CallsOf("player_Checkpoint_Clear").size(), c.erases) << c.name;
        if (c.erases) EXPECT_EQ(g_calls[0].script, "player_Checkpoint_Clear") << c.name;
        EXPECT_EQ(CallsOf("game_Save").size(), c.saves) << c.name;
        EXPECT_EQ(CallsOf("events_Unlock").size(), c.unlocks) << c.name;
        ASSERT_EQ(CallsOf("game_Load").size(), c.loads) << c.name;
        if (c.loads) EXPECT_EQ(CallsOf("game_Load")[0].args, (std::vector<double>{2, 0})) << c.name;
        ASSERT_EQ(CallsOf("WarpTo").size(), 1u) << c.name;
        EXPECT_EQ(CallsOf("WarpTo")[0].args[0], c.room) << c.name;
        frame->Call(fn::instance_destroy, warp);
    }
    global[g::mode_Chaos] = 0;
    global[g::mode_Randomizer] = 0;
}

// ---- moth coin search ----

class MothSearch : public StageFlow {
protected:
    static constexpr int32_t kCoin = 260;
    static constexpr int32_t kShard = 266;
    void Hunt(int32_t coin, double number, double room = 5) {
        global[g::mothMode][0] = 1;
        global[g::mothMode][1] = Rm(room);
        global[g::mothMode][2] = Obj(coin);
        global[g::mothMode][3] = number;
    }
    Val Holder(double x, double y, int32_t object, const kwl::Var& kind, int32_t coin, double number) {
        Val inst = Create(x, y, object);
        Of(inst)[kind] = Obj(coin);
        Of(inst)[coinNumber] = number;
        Of(inst)[ignoreMoth] = 0;
        return inst;
    }
    // The moth's points after the opening frames up to the search of frame 6.
    std::vector<std::vector<double>> Search() {
        Manager();
        g_calls.clear();
        Step(7);
        std::vector<std::vector<double>> points;
        for (const Call& c : CallsOf("moth_Position")) points.push_back(c.args);
        global[g::mothMode][0] = 0;
        return points;
    }
    using Points = std::vector<std::vector<double>>;
};

TEST_F(MothSearch, AContainerOfTheCoinIsTakenFirst) {
    Hunt(kCoin, 0);
    Holder(50, 60, kCoin, ignoreMoth, kCoin, 0);  // the coin itself comes second
    Holder(70, 80, 3, coinType, kCoin, 0);
    EXPECT_EQ(Search(), (Points{{70, 80}}));
}

TEST_F(MothSearch, AShardContainerMustHoldTheSoughtNumber) {
    Hunt(kShard, 3);
    Holder(10, 10, 3, coinType, kShard, 2);
    Holder(30, 40, 3, coinType, kShard, 3);
    EXPECT_EQ(Search(), (Points{{30, 40}}));
}

TEST_F(MothSearch, RandomizedPositionsSkipTheContainersAndIgnoredCoinsAreNeverTaken) {
    global[g::mode_Randomizer] = 1;
    global[g::option_Randomizer_Position_Collectibles] = 1;
    Hunt(kCoin, 0);
    Holder(70, 80, 3, coinType, kCoin, 0);
    Val ignored = Holder(10, 20, kCoin, ignoreMoth, kCoin, 0);
    Of(ignored)[ignoreMoth] = 1;
    Holder(50, 60, kCoin, ignoreMoth, kCoin, 0);
    // The randomizer's own frames are not part of this: its search runs at 6.
    Points points = Search();
    global[g::mode_Randomizer] = 0;
    global[g::option_Randomizer_Position_Collectibles] = 0;
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0], (std::vector<double>{50, 60}));
}

TEST_F(MothSearch, ABonusWarpHoldingTheCoinIsPlacedByItsAnchor) {
    Hunt(kCoin, 0);
    Val anchor = Create(400, 200, 276);
    Of(anchor)[sprite_index] = Spr(kBox);
    Val warp = Create(0, 0, 203);
    Of(warp)[hasCoin] = Obj(kCoin);
    Of(warp)[hasCoinNumber] = 0;
    Of(warp)[coinNumber] = 0;
    EXPECT_EQ(Search(), (Points{{560, 340}}));
}

TEST_F(MothSearch, TheFirstFreeStatueOfTheShardEndsTheSearch) {
    Hunt(kShard, 2);
    for (double x : {10, 20, 5}) {
        Val inst = Actor(x, 10, 1202);
        Of(inst)[coinObject] = Obj(kShard);
        Of(inst)[statue] = -1;
    }
    // In the runner's visiting order: a statue that is not free (passed
    // over), the free one with shard 1 (ends the search), the one with shard 2.
    int visited = 0;
    for (auto each : frame->With(Obj(1202))) {
        frame->self[coinNumber] = visited == 1 ? 1 : 2;
        if (visited == 0) frame->self[statue] = 1;
        ++visited;
    }
    EXPECT_EQ(Search(), Points{});
}

TEST_F(MothSearch, NothingHappensOutsideTheRoomOfTheHunt) {
    Hunt(kCoin, 0, 6);
    Holder(70, 80, 3, coinType, kCoin, 0);
    EXPECT_EQ(Search(), Points{});
}

TEST_F(MothSearch, TheMothRoomEndsTheModeOnItsSecondFrame) {
    Room_End(false);
    Room_Start(a::m0, false);
    global[g::frameCount_Room] = 0;
    global[g::room_JustStarted] = 1;
    global[g::mothMode][0] = 1;
    Val player = Player(100, 100, 0);
    Val camera = Create(300, 300, a::oCamera);
    Manager();
    // The moth room's own second player is not part of this.
    frame->Call(fn::instance_activate_object, Obj(698));
    for (auto placed : frame->With(Obj(698))) frame->Call(fn::instance_destroy);
    g_calls.clear();
    Step(2);
    EXPECT_EQ(Real(global[g::mothMode][0]), 1);
    Step();
    EXPECT_EQ(Real(global[g::mothMode][0]), 0);
    ASSERT_EQ(CallsOf("set_Direction").size(), 1u);
    EXPECT_EQ(CallsOf("set_Direction")[0].args, (std::vector<double>{-1, -1}));
    // The player and the camera stand at the room's spot, 5 above it.
    const Val spot = Val(double(115166));
    ASSERT_TRUE(Active(spot)) << "the moth room holds no spot";
    EXPECT_EQ(V(player, x), V(spot, x));
    EXPECT_EQ(V(player, y), V(spot, y) - 5);
    EXPECT_EQ(V(camera, x), V(spot, x));
    EXPECT_EQ(V(camera, y), V(spot, y) - 5);
}

// ---- markers ----

TEST_F(StageFlow, MarkersTakeTheirPlaces) {
    Val back = Create(10, 10, 1352);
    EXPECT_EQ(V(back, canRandomize), 1);
    // The stand-in room is 1280 x 720 and the indicator's sprite 16 wide.
    Val pit = Create(300, 40, 1322);
    // The indicator's own sprite is 16 wide.
    EXPECT_EQ(V(pit, x), -16);
    EXPECT_EQ(V(pit, y), 720);
    EXPECT_EQ(V(pit, image_xscale), 1280.0 / 16 + 2);
    EXPECT_EQ(V(pit, image_alpha), 0.25);
}

// ---- timed spawner ----

TEST_F(StageFlow, ASpawnerReleasesMoversOnTimeAndRemovesItsGroup) {
    SetView(200, 0);
    global[g::room_KillPlane] = 760;
    auto spawner = [&](double link) {
        Val s = Create(100, 100, 1118);
        Of(s)[spawn_Layer] = "Objects"_s;
        Of(s)[target_Object] = Obj(706);
        Of(s)[spawn_Count] = 6;
        Of(s)[spawn_TimeOut] = 48;
        Of(s)[spawn_LinkID] = link;
        Of(s)[useSinX] = 1;
        Of(s)[spawnDirection_H] = 1;
        Of(s)[spawnDirection_V] = -1;
        Of(s)[spawnDistance_H] = 1.5;
        Of(s)[spawnDistance_V] = 4.25;
        return s;
    };
    Val first = spawner(1);
    Val linked = Placed(900, 100, 1118);
    Of(linked)[spawn_LinkID] = 1;
    Val other = Placed(900, 300, 1118);
    Of(other)[spawn_LinkID] = 2;
    EXPECT_EQ(V(first, sprite_index), 1382);
    EXPECT_EQ(V(first, mask_index), 1382);  // the sprite the object gives its instances
    Player(100, 100, 0);
    Step();  // frame 0: the touch
    EXPECT_EQ(V(first, collisionPause), 1);
    std::vector<int> spawnFrames;
    std::vector<double> xs;
    std::vector<Val> seen;
    int frames = 0;
    while (frames < 400 && Active(first)) {
        double before = Real(frame->Call(instance_number, Obj(706)));
        Step();
        ++frames;
        if (Real(frame->Call(instance_number, Obj(706))) <= before) continue;
        spawnFrames.push_back(frames);
        // Each mover starts 40 pixels left of the view at the kill plane,
        // shifted by its wave offset, and takes the spawner's movement; from
        // the next frame on the object batcher leaps it.
        for (auto mover : frame->With(Obj(706))) {
            Val moverId = frame->self[id];
            if (std::any_of(seen.begin(), seen.end(), [&](const Val& v) { return Eq(v, moverId); })) continue;
            seen.push_back(moverId);
            xs.push_back(Real(frame->self[x]));
            EXPECT_EQ(Real(frame->self[y]), 760);
            EXPECT_EQ(Real(frame->self[pause_Action]), 1);
            EXPECT_EQ(Real(frame->self[distance_V]), 4.25);
            EXPECT_EQ(Real(frame->self[direction_V]), -1);
            // What the stingray pass reads, where the mover's own events have
            // not given it.
            for (kwl::Var* v : {&isGhost, &waitingRoom, &onLanding_Invert_H, &speed_H, &speed_V, &selfdestruct,
                                &image_Reset, &isGhost_Fade, &depthOffset, &isInView, &lastSpeed_V}) {
                if (!frame->Has(frame->self, *v)) frame->self[*v] = 0;
            }
            for (kwl::Var* v : {&isSpawnLinked, &ear, &wing_front, &wing_back}) {
                if (!frame->Has(frame->self, *v)) frame->self[*v] = -4;
            }
            for (kwl::Var* v : {&origin_X, &origin_Y, &lastY}) {
                if (!frame->Has(frame->self, *v)) frame->self[*v] = frame->self[v == &origin_X ? names::x : names::y];
            }
            frame->self[isSpawned] = 1;
        }
    }
    EXPECT_EQ(spawnFrames, (std::vector<int>{1, 49, 97, 145, 193, 241}));
    EXPECT_EQ(frames, 289);
    EXPECT_FALSE(Active(linked));
    EXPECT_TRUE(Active(other));
    // Each wave is offset by half its sprite's width times the sine of the
    // spawner's remaining count times 0.33 pi.
    const double half = Real(frame->Call(fn::sprite_get_width, Spr(a::kSpriteEnemyStandIn))) * 0.5;
    std::vector<double> waves;
    for (int left = 5; left >= 0; --left) waves.push_back(160 + std::round(std::sin(left * std::numbers::pi * 0.33) * half));
    EXPECT_EQ(xs, waves);
}

TEST_F(StageFlow, SpawnerEdgeCases) {
    // No target: never starts.
    Val idle = Placed(100, 100, 1118);
    // Another target: created at the configured position and left alone;
    // an odd time-out waits 1.5 times as long.
    Val plain = Placed(300, 100, 1118);
    Of(plain)[spawn_Layer] = "Objects"_s;
    Of(plain)[target_Object] = Obj(a::oWarpBack);
    Of(plain)[spawnX] = 12;
    Of(plain)[spawnY] = 34;
    Of(plain)[spawn_Count] = 2;
    Of(plain)[spawn_TimeOut] = 45;
    Player(100, 100, 0);
    Player(300, 100, 1);
    Step(2);
    EXPECT_EQ(V(idle, collisionPause), 0);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oWarpBack))), 1);
    EXPECT_EQ(V(Obj(a::oWarpBack), x), 12);
    EXPECT_EQ(V(Obj(a::oWarpBack), y), 34);
    EXPECT_DOUBLE_EQ(V(plain, spawn_Countdown), 67.5 - 1);
    Step(66);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oWarpBack))), 1);
    Step();
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oWarpBack))), 2);
}

// ---- camera and player stops ----

TEST_F(StageFlow, CameraStopsSnapMagnetiseOrRelease) {
    struct Case {
        const char* name;
        double justStarted, magnetised, ignoreX, ignoreY, freeRoam, dead;
        double camX, camY, snapX, snapY, magnetAfter;
        bool destroyed;
    } cases[] = {
        {"opening frames", 1, 0, 0, 0, 0, 0, 312, 290, -1, -1, 1, true},
        {"magnetise", 0, 0, 0, 0, 0, 0, -1, -1, 312, 290, 1, true},
        {"free roam", 0, 0, 0, 0, 1, 0, -1, -1, 264, 290, 1, true},
        {"release", 0, 1, 0, 0, 0, 0, -1, -1, 215, 215, 0, true},
        {"only horizontal", 0, 0, 0, 1, 0, 0, -1, -1, 312, -1, 1, true},
        {"neither axis", 0, 0, 1, 1, 0, 0, -1, -1, -1, -1, 1, true},
        {"dead player", 0, 0, 0, 0, 0, 1, -1, -1, -1, -1, 0, false},
    };
    Val camera = Create(0, 0, 227);
    for (const Case& c : cases) {
        Of(camera)[x] = -1;
        Of(camera)[y] = -1;
        Of(camera)[snapX] = -1;
        Of(camera)[snapY] = -1;
        Of(camera)[isMagnetised] = c.magnetised;
        Of(camera)[ignoreX] = 0;
        Of(camera)[ignoreY] = 0;
        Val stop = Placed(200, 200, a::oStopCamera);
        Of(stop)[ignoreX] = c.ignoreX;
        Of(stop)[ignoreY] = c.ignoreY;
        Val p = Player(200, 200, 0);
        Of(p)[isMultiplayer_FreeRoam] = c.freeRoam;
        global[g::player_isDead][0] = c.dead;
        global[g::room_JustStarted] = c.justStarted;
        Step();
        EXPECT_EQ(V(camera, x), c.camX) << c.name;
        EXPECT_EQ(V(camera, y), c.camY) << c.name;
        EXPECT_EQ(V(camera, snapX), c.snapX) << c.name;
        EXPECT_EQ(V(camera, snapY), c.snapY) << c.name;
        EXPECT_EQ(V(camera, isMagnetised), c.magnetAfter) << c.name;
        EXPECT_EQ(Active(stop), !c.destroyed) << c.name;
        if (Active(stop)) frame->Call(fn::instance_destroy, stop);
        frame->Call(fn::instance_destroy, p);
        global[g::player_isDead][0] = 0;
    }
}

TEST_F(StageFlow, ACameraStopCanActThroughAnotherInstance) {
    Val camera = Create(0, 0, 227);
    Of(camera)[isMagnetised] = 0;
    global[g::room_JustStarted] = 0;
    Val far = Placed(600, 400, a::oStopCamera);
    Of(far)[ignoreY] = 1;
    Val stop = Placed(200, 200, a::oStopCamera);
    Of(stop)[otherTrigger] = far;
    frame->Call(fn::instance_deactivate_object, far);
    Player(200, 200, 0);
    Step();
    EXPECT_EQ(V(camera, snapX), 712);
    EXPECT_FALSE(frame->Has(camera, snapY));
    EXPECT_TRUE(Active(stop));
    EXPECT_FALSE(Active(far));
    // The other instance is gone: later touches change nothing.
    Of(camera)[isMagnetised] = 0;
    Step();
    EXPECT_EQ(V(camera, isMagnetised), 0);
    EXPECT_TRUE(Active(stop));
}

TEST_F(StageFlow, APlayerStopIsAStillSolidForEveryMount) {
    Val stop = Create(0, 0, a::oStopPlayer);
    EXPECT_EQ(V(stop, collisionType), 0);
    EXPECT_EQ(V(stop, ignoreMount), 9999);
    EXPECT_EQ(V(stop, isDestructible), 0);
    EXPECT_EQ(V(stop, speed_H), 0);
    EXPECT_EQ(V(stop, isInView), 0);
}

// ---- stage entry zones ----

TEST_F(StageFlow, AZoneClearsTheHudWhenItsOccupantLeaves) {
    global[g::HUD_StageNumber] = 7;
    global[g::HUD_MenuType][0] = 420;
    global[g::HUD_MenuType][1] = 3;
    Val zone = Placed(100, 100, a::oStageType);
    EXPECT_EQ(V(zone, isActive), 1);
    // The first step finds no instance of object 1 on the zone and frees it.
    Step();
    EXPECT_EQ(V(zone, isActive), 0);
    EXPECT_EQ(G(g::HUD_StageNumber), -1);
    EXPECT_EQ(std::string(Value_GetText(Val(global[g::HUD_MenuType][0]).get())), "");
    EXPECT_EQ(Real(global[g::HUD_MenuType][1]), 3);
    // An occupant standing in the zone keeps it; one that walks out frees it.
    Val p = Player(100, 100, 0);
    Of(zone)[isActive] = Of(p)[id];
    Of(zone)[arcadeCheck] = 9999;
    global[g::HUD_StageNumber] = 4;
    Step();
    EXPECT_EQ(G(g::HUD_StageNumber), 4);
    Of(p)[x] = 400;
    Step();
    EXPECT_EQ(G(g::HUD_StageNumber), -1);
    EXPECT_EQ(V(zone, isActive), 0);
    EXPECT_EQ(V(zone, arcadeCheck), 0);
}

TEST_F(StageFlow, AStandingPlayerTakesTheZoneOverAndKeepsIt) {
    global[g::option_Debug_Presentation] = 0;
    Val zone = Placed(100, 100, a::oStageType);
    Of(zone)[type] = 7;
    Of(zone)[stage] = 12;
    Of(zone)[menuType] = 420;
    Of(zone)[menuPos] = 9;
    Of(zone)[center] = 2;
    Val locked = Placed(300, 100, a::oStageType);
    Of(locked)[isUnlocked] = 0;
    Of(locked)[stage] = 99;
    Val p = Player(100, 100, 0);
    Val companion = Player(300, 100, 1);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(zone, isActive), V(p, id));
    EXPECT_EQ(G(g::stageType), 7);
    EXPECT_EQ(G(g::HUD_StageNumber), 12);
    EXPECT_EQ(Real(global[g::HUD_MenuType][0]), 420);
    EXPECT_EQ(V(p, camera_Centering), 2);
    EXPECT_EQ(V(locked, isActive), 0);
    // Standing still keeps the zone: the step finds the overlap first.
    Step(3);
    EXPECT_EQ(G(g::HUD_StageNumber), 12);
    Of(p)[x] = 700;
    Step();
    EXPECT_EQ(G(g::HUD_StageNumber), -1);
    // A player who is not the controlled one never takes a zone over.
    Of(companion)[x] = 100;
    Step(2);
    EXPECT_EQ(V(zone, isActive), 0);
}

TEST_F(StageFlow, AZoneFollowsTheBonusWarpOverItOnlyInHubs) {
    Val zone = Placed(100, 100, a::oStageType);
    Val bonus = Placed(100, 100, a::oBonus_Warp);
    Of(bonus)[isActive] = 0;
    StageKind(3);
    Step();
    EXPECT_EQ(V(zone, isUnlocked), 0);
    Of(bonus)[isActive] = 1;
    Step();
    EXPECT_EQ(V(zone, isUnlocked), 1);
    StageKind(4);
    Of(bonus)[isActive] = 0;
    Step();
    EXPECT_EQ(V(zone, isUnlocked), 1);
}

// ---- trophy exit scene ----

TEST_F(StageFlow, TheTrophyStartsOnlyOnAnUpwardJump) {
    struct Case {
        const char* name;
        double pauseAll, cutscene, targetRoom, speedV;
        double state;
    } cases[] = {
        {"jump", 0, 0, 9, -3, 2},
        {"falling", 0, 0, 9, 2, 0},
        {"standing", 0, 0, 9, -1, 0},
        {"paused", 1, 0, 9, -3, 0},
        {"cutscene", 0, 1, 9, -3, 0},
        {"no target", 0, 0, -4, -3, 0},
    };
    Swap sound(sfx_Play, stageflowtest_sfx_Play);
    for (const Case& c : cases) {
        Val trophy = Placed(100, 100, a::pBackground_3_Helper);
        if (c.targetRoom != -4) Of(trophy)[target_Room] = Rm(c.targetRoom);
        Val p = Player(100, 100, 0);
        Of(p)[speed_V] = c.speedV;
        Of(p)[challenge_StarSpeed] = 0;
        global[g::pause_All] = c.pauseAll;
        global[g::cutscene] = c.cutscene;
        Step();
        EXPECT_EQ(V(trophy, isActive), c.state) << c.name;
        EXPECT_EQ(G(g::cutscene), c.state == 2 ? 1 : c.cutscene) << c.name;
        global[g::cutscene] = 0;
        global[g::cutscene_Animation] = 0;
        global[g::pause_All] = 0;
        frame->Call(fn::instance_destroy, trophy);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(StageFlow, TheTrophySceneLiftsThePlayersAndWarpsWhenWhite) {
    Swap sound(sfx_Play, stageflowtest_sfx_Play);
    Swap fadeMusic(music_Fade, stageflowtest_music_Fade);
    Manager();
    Val trophy = Placed(100, -30, a::pBackground_3_Helper);
    Of(trophy)[target_Room] = Rm(9);
    Val toucher = Player(100, -30, 0);
    Of(toucher)[speed_V] = -3;
    Of(toucher)[speed_H] = 2;
    Of(toucher)[challenge_StarSpeed] = 0;
    Val below = Player(600, 100, 1);  // not above the top: a star trail, no whitening
    Of(below)[challenge_StarSpeed] = 0;
    g_calls.clear();
    Step();
    // The touch's frame starts the scene and runs the first rising step.
    EXPECT_EQ(V(trophy, isActive), 2);
    auto states = CallsOf("set_State");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].args, std::vector<double>{24});
    EXPECT_EQ(CallsOf("reset_PlayerState").size(), 2u);
    EXPECT_DOUBLE_EQ(V(toucher, x), 102);
    EXPECT_DOUBLE_EQ(V(toucher, speed_V), -4);
    EXPECT_EQ(V(below, x), 600);
    EXPECT_DOUBLE_EQ(V(trophy, fade), 0.02);
    EXPECT_EQ(V(below, challenge_StarSpeed), 1);
    EXPECT_EQ(Sounds(325).size(), 1u);
    ASSERT_EQ(Sounds(313).size(), 1u);
    EXPECT_EQ(Sounds(313)[0].args, (std::vector<double>{313, 100, 0, 0.5}));
    EXPECT_EQ(CallsOf("music_Fade")[0].args, (std::vector<double>{0, 1000, 1}));
    Step(2);
    EXPECT_DOUBLE_EQ(V(toucher, speed_V), -5.6);
    // One player above the top whitens the screen in fifty frames; five
    // frames later the transition takes the game to the target room.
    Step(47);
    EXPECT_DOUBLE_EQ(V(trophy, fade), 1);
    Step(4);
    EXPECT_EQ(V(trophy, isActive), 2);
    EXPECT_FALSE(Active(Obj(a::oGUI_ScreenTransition)));
    Step();
    EXPECT_EQ(V(trophy, isActive), 3);
    ASSERT_TRUE(Active(Of(trophy)[transition]));
    EXPECT_EQ(V(Of(trophy)[transition], warp), 9);
    global[g::cutscene] = 0;
    global[g::cutscene_Animation] = 0;
}

}  // namespace
