// The stage manager run in the runner on the stand-in package, frame by
// frame: its record, the room's clock, in-view marking and activation waves
// around the 320 x 180 view, spawning and despawning, the death and restart
// alarm chain, and the room end.
#include "tests/game/StageFixture.h"

namespace {

// The instances a test watches through the deactivation pass, and whether
// each was active when the pass came to the stage's important objects: after
// its target-actor step, before its closing activation of the kept object.
std::vector<double> g_watched;
std::vector<bool> g_activeAtImportant;

}  // namespace

// Records, then does nothing: the watched instances are all a test needs
// from this step of the pass.
KWL_ROUTINE_NAMED(stagetest_ImportantStuff, "stagetest_ImportantStuff", 0) {
    for (double inst : g_watched) g_activeAtImportant.push_back(IsTrue(Call(fn::instance_exists, inst)));
}

namespace {

TEST_F(Stage, CreateBuildsTheRecord) {
    global[g::weather_Wind] = -3;
    Manager();
    EXPECT_EQ(G(g::leaf_xScale), -1);
    EXPECT_EQ(M(inViewTimer), 15);
    EXPECT_EQ(M(inViewTimerMax), 18);
    EXPECT_EQ(M(coin_Star_X), 7);
    EXPECT_EQ(M(kill_Target), -4);
    EXPECT_EQ(M(transition), -4);
    EXPECT_EQ(M(targetActor_ArrayLength), 2);
    EXPECT_EQ(M(targetObjectIndex_ArrayLength), 3);
    EXPECT_EQ(std::string(Value_GetText(Val(Of(manager)[minigame_ScoreString]).get())), "000000");
    EXPECT_EQ(M(minigame_Checkpoint), -4);
    EXPECT_EQ(Real(Of(manager)[names::alarm][4]), 5);
    struct {
        const kwl::Var& array;
        double length;
    } arrays[] = {{coinArray, 11},    {windArray, 6},        {chaos_JIGGLE, 7},    {frames_Waterfall, 3},
                  {frameRate_Waterfall, 3}, {soulLink_Clamp, 2}, {iLength, 2},      {targetActor, 2},
                  {targetObjectIndex, 3},   {target_Saws, 4},    {colour_MultiplayerBuff, 4},
                  {col_SpawnLink, 4},       {col_ShadowTeam, 4}};
    for (const auto& row : arrays) EXPECT_EQ(Length(Of(manager)[row.array]), row.length) << row.array.text;
    // The set-up made the in-view box, and every wave counter starts at 1.
    EXPECT_TRUE(Active(Obj(1122)));
    EXPECT_EQ(G(g::timer_Wave_4), 1);
    EXPECT_EQ(G(g::timer_DeactivationWave), 0);
}

TEST_F(Stage, CalmWindGivesLeavesAScaleOfOne) {
    global[g::weather_Wind] = 0;
    Manager();
    EXPECT_EQ(G(g::leaf_xScale), 1);
}

TEST_F(Stage, TheOpeningFramesEndOnFrameFifteenAndTheWavesCycle) {
    Manager();
    std::vector<double> justStarted, deactivation, wave4;
    for (int n = 0; n < 17; ++n) {
        justStarted.push_back(G(g::room_JustStarted));
        Step();
        deactivation.push_back(G(g::timer_DeactivationWave));
        wave4.push_back(G(g::timer_Wave_4));
    }
    // Frames 0-14 are the opening frames; frame 15 jumps the counter to 30.
    for (int n = 0; n < 15; ++n) EXPECT_TRUE(justStarted[n] > 0.5) << n;
    EXPECT_FALSE(IsTrue(global[g::room_JustStarted]));
    EXPECT_EQ(G(g::frameCount_Room), 32);
    // The deactivation wave runs once on frame 5, then counts 1..30 from 30 on.
    EXPECT_EQ(deactivation[4], 0);
    EXPECT_EQ(deactivation[5], 1);
    EXPECT_EQ(deactivation[6], 0);
    EXPECT_EQ(deactivation[15], 0);
    EXPECT_EQ(deactivation[16], 1);
    // timer_Wave_4 counts 2, 3, 4, 1, ...
    EXPECT_EQ(std::vector<double>(wave4.begin(), wave4.begin() + 6), (std::vector<double>{2, 3, 4, 1, 2, 3}));
}

TEST_F(Stage, WhilePausedTheCountersAreSetBackAndTheGravityFollowsTheGust) {
    Manager();
    global[g::pause_All] = 1;
    global[g::everythingIsGust] = 1;
    global[g::weather_Darkness] = 10;
    Step(3);
    EXPECT_EQ(G(g::timer_Wave_2), 1);
    EXPECT_EQ(G(g::timer_Wave_5), 1);
    EXPECT_DOUBLE_EQ(G(g::gravity), 0.216);
    EXPECT_DOUBLE_EQ(M(bgDarkness), 0);
    EXPECT_EQ(M(isPaused), 1);
    global[g::pause_All] = 0;
}

TEST_F(Stage, TheDeactivationPassKeepsTheRoomAroundTheView) {
    Manager();
    // An enemy beside the view, one far outside the outer rectangle, a
    // plain instance between the rectangles and one far away.
    Val near = Actor(400, 100, 1184);
    Val far = Actor(3000, 100, 1184);
    Val between = Actor(1100, 100, 1201);
    Val distant = Actor(5000, 3000, 1201);
    Step(6);  // the pass runs on frame 5
    EXPECT_TRUE(Active(near));
    EXPECT_FALSE(Active(far));
    EXPECT_TRUE(Active(between));
    EXPECT_FALSE(Active(distant));
    // An enemy outside the inner rectangle that is not in play is deactivated
    // again even where the region left it active; a spawned one stays.
    PastOpening();
    Val outside = Actor(1000, 100, 1184);
    Val spawned = Actor(1000, 200, 1184);
    Of(spawned)[isSpawned] = 1;
    global[g::timer_DeactivationWave] = 30;  // the next begin step makes it 1
    Step();
    EXPECT_FALSE(Active(outside));
    EXPECT_TRUE(Active(spawned));
    // Once the view moves there, the pass brings them back.
    SetView(2800, 0);
    global[g::timer_DeactivationWave] = 30;
    Step();
    EXPECT_TRUE(Active(far));
}

TEST_F(Stage, TheOpeningFramesSendFarActorsBackToTheirOrigins) {
    Manager();
    Val far = Actor(2000, 100, 1170);
    Val near = Actor(200, 100, 1170);
    for (const Val& inst : {far, near}) Of(inst)[despawns] = 1;
    Of(far)[origin_X] = 2500;
    Of(far)[isSpawned] = 1;
    Of(near)[isSpawned] = 1;
    Step();
    EXPECT_EQ(V(far, isInView), 0);
    EXPECT_EQ(V(far, isSpawned), 0);
    EXPECT_EQ(V(far, x), 2500);
    EXPECT_EQ(V(near, isSpawned), 1);
}

TEST_F(Stage, ResetObjectsOutsideTheInnerRectangleGoHomeAndSleep) {
    Manager();
    // The inner rectangle spans x -320 .. 640 for a view at (0, 0); an
    // instance whose right edge lies on its left edge counts as outside.
    Val edge = Actor(-336, 100, 686);
    Val inside = Actor(100, 100, 686);
    Of(edge)[origin_X] = -400;
    Of(edge)[isInView] = 0;
    Step(6);  // the pass of frame 5
    EXPECT_FALSE(Active(edge));
    EXPECT_TRUE(Active(inside));
    frame->Call(fn::instance_activate_object, edge);
    EXPECT_EQ(V(edge, x), -400);
    EXPECT_EQ(V(edge, isInView), 1);
    EXPECT_EQ(V(edge, despawns), 0);  // put back after the forced despawn
}

// The pass's closing activation revives the kept object in any case, so the
// spare is seen in the middle of the pass: past the target-actor step the
// kept object's far instance is still active, while a far enemy (the other
// target object, not kept) is already asleep.
TEST_F(Stage, KeepActiveSparesItsObjectFromTheTargetActorStep) {
    Manager();
    global[g::keepActive] = Obj(1214);
    Val kept = Actor(1000, 100, 1214);
    Val enemy = Actor(1000, 300, 1184);
    g_watched = {Real(kept), Real(enemy)};
    g_activeAtImportant.clear();
    {
        Swap important(activate_ImportantStuff, stagetest_ImportantStuff);
        Step(6);  // the pass of frame 5
    }
    g_watched.clear();
    global[g::keepActive] = -1;
    ASSERT_EQ(g_activeAtImportant.size(), 2u) << "the deactivation pass did not run once";
    EXPECT_TRUE(g_activeAtImportant[0]) << "the target-actor step put the kept object's instance to sleep";
    EXPECT_FALSE(g_activeAtImportant[1]) << "the target-actor step left the far enemy awake";
    EXPECT_TRUE(Active(kept));
    EXPECT_FALSE(Active(enemy));
}

TEST_F(Stage, TheInViewMarkingShowsWhatLiesInTheRegion) {
    Manager();
    // The in-view mask covers 384 x 244 around the view centre (160, 90).
    Val inside = Actor(300, 150, 1182);
    Val outside = Actor(900, 150, 1182);
    Val enemy = Actor(300, 200, 1184);
    Of(enemy)[isSpawned] = 1;
    Of(enemy)[respawnTimer] = 5;
    global[g::gameplay_Player_BothAlive] = 1;
    Step(9);
    // No wave job before the room is 10 frames old.
    EXPECT_EQ(M(listSize_inView), 0);
    NextWave(3);
    EXPECT_EQ(V(inside, isInView), 1);
    EXPECT_EQ(V(inside, visible), 1);
    EXPECT_EQ(V(outside, isInView), 0);
    EXPECT_EQ(V(outside, visible), 0);
    EXPECT_EQ(V(enemy, isInView), 1);
    EXPECT_EQ(V(enemy, respawnTimer), 0);
    EXPECT_EQ(M(inViewTimer), 0);
    EXPECT_EQ(Real(Of(manager)[mask_index]), 2210);
    // The next wave-3 frames only count towards the next marking (every 16 frames).
    Of(inside)[x] = 900;
    Step(4);
    EXPECT_EQ(V(inside, isInView), 1);
    EXPECT_EQ(M(inViewTimer), 5);
}

TEST_F(Stage, TheObjectLayerListIsSortedDeepestFirst) {
    Manager();
    Val front = Actor(300, 150, 1170);
    Val back = Actor(320, 150, 1170);
    Of(front)[depth] = -10;
    Of(back)[depth] = 50;
    Step(10);
    NextWave(1);
    ASSERT_EQ(M(listSize_instances), 2);
    EXPECT_EQ(Real(frame->Call(fn::ds_list_find_value, Of(manager)[list_instances], 0)), Real(back));
    EXPECT_EQ(Real(frame->Call(fn::ds_list_find_value, Of(manager)[list_instances], 1)), Real(front));
}

TEST_F(Stage, AnActorSpawnsOutOfPlainViewAndDespawnsAfterItsTime) {
    Manager();
    PastOpening();
    // The in-view box covers the in-view region (384 x 244 around the view
    // centre); the actor lies in the spawn region (640 x 400) beyond it.
    for (auto box : frame->With(Obj(1122))) frame->self[mask_index] = Spr(2211);
    Val actor = Actor(400, 100, 1184);
    Of(actor)[despawns] = 1;
    Of(actor)[spawningEffect] = 2;
    Val hidden = Actor(300, 100, 1184);
    Of(hidden)[despawns] = 1;
    std::vector<double> spawned;
    for (int pass = 0; pass < 3; ++pass) {
        NextWave(2);
        spawned.push_back(V(actor, isSpawned));
    }
    // The first pass lowers spawningEffect and times it in, the second counts
    // the respawn wait down, the third spawns it.
    EXPECT_EQ(spawned, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(V(actor, despawnTimer), 0);
    // An actor in plain view does not spawn once the opening frames are over.
    EXPECT_EQ(V(hidden, isSpawned), 0);
    // Out of the region it waits in list_despawnObjects and counts by 5 a pass.
    Of(actor)[despawnTimer_Max] = 15;
    Of(actor)[origin_X] = 2000;
    Of(actor)[x] = 1500;
    NextWave(2);  // joins the list and counts in the same pass
    EXPECT_TRUE(InList(list_despawnObjects, actor));
    EXPECT_EQ(V(actor, despawnTimer), 5);
    NextWave(2);
    EXPECT_EQ(V(actor, despawnTimer), 10);
    NextWave(2);
    // Despawned: back at its origin and hidden, and off the list.
    EXPECT_EQ(V(actor, isSpawned), 0);
    EXPECT_EQ(V(actor, x), 2000);
    EXPECT_EQ(V(actor, visible), 0);
    EXPECT_FALSE(InList(list_despawnObjects, actor));
}

TEST_F(Stage, AnActorThatComesBackIsNotDespawned) {
    Manager();
    PastOpening();
    Val actor = Actor(400, 100, 1184);
    Of(actor)[despawns] = 1;
    Of(actor)[respawnTimer] = 7;  // 7, 2, -3: spawns on the third pass
    NextWave(2);
    EXPECT_EQ(V(actor, respawnTimer), 2);
    NextWave(2);
    EXPECT_EQ(V(actor, respawnTimer), -3);
    NextWave(2);
    ASSERT_EQ(V(actor, isSpawned), 1);
    Of(actor)[x] = 1500;
    NextWave(2);
    NextWave(2);
    EXPECT_EQ(V(actor, despawnTimer), 10);
    Of(actor)[x] = 400;
    NextWave(2);
    EXPECT_EQ(V(actor, despawnTimer), 0);
    EXPECT_EQ(V(actor, isSpawned), 1);
    EXPECT_FALSE(InList(list_despawnObjects, actor));
}

TEST_F(Stage, ALinkAndItsActorsSpawnTogether) {
    Manager();
    PastOpening();
    Val link = Actor(400, 100, 540);
    Val member = Actor(3000, 100, 1184);  // outside every region
    Of(link)[despawns] = 1;
    Of(member)[despawns] = 1;
    for (auto each : frame->With(member)) {
        // What the enemy parent's create event gives every enemy.
        frame->Call(enemy_Variables);
        frame->Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, undefined);
    }
    for (const kwl::Var* saved : {&saved_offset_X, &saved_offset_Y, &saved_Rotation_Offset, &saved_IgnoresWater}) {
        Of(member)[*saved] = 0;
    }
    Of(member)[despawns] = 1;
    Of(member)[isSpawnLinked] = link;
    Of(link)[isSpawnLinked] = link;
    Of(link)[list_actors] = frame->Call(fn::ds_list_create);
    frame->Call(fn::ds_list_add, Of(link)[list_actors], member);
    NextWave(2);
    EXPECT_EQ(V(link, isSpawned), 1);
    EXPECT_EQ(V(member, isSpawned), 1);
}

// ---- the begin step's player pass and the step ----

TEST_F(Stage, ThePauseButtonOpensTheMenuAndWaitsOutItsDelay) {
    Manager();
    PastOpening();
    global[g::stageType] = 4;
    global[g::cutscene] = 0;
    global[g::isBonus_TryAgain] = 0;
    global[g::player_Warping] = 0;
    global[g::menuDelay] = 0;
    Val one = Player(100, 100, 0);
    // On the try-again screen a press waits in the buffer.
    global[g::isBonus_TryAgain] = 1;
    Of(one)[act_Pause] = 1;
    Step();
    EXPECT_FALSE(Active(Obj(511)));
    EXPECT_EQ(V(one, buffer_Pause), 1);
    EXPECT_EQ(V(one, hold_Pause_Lock), 1);
    // Once the screen has gone, the buffered press opens the menu.
    global[g::isBonus_TryAgain] = 0;
    Of(one)[act_Pause] = 0;
    Step();
    EXPECT_TRUE(Active(Obj(511)));
    EXPECT_EQ(V(one, buffer_Pause), 0);
    EXPECT_EQ(G(g::pause_All), 1);
    // The step lowered the delay once already in that frame.
    EXPECT_EQ(G(g::menuDelay), 4);
    // Released, then pressed again within the delay: only the buffer clears.
    Step();
    EXPECT_EQ(V(one, hold_Pause_Lock), 0);
    Of(one)[act_Pause] = 1;
    Step();
    EXPECT_TRUE(Active(Obj(511)));
    EXPECT_EQ(V(one, hold_Pause_Lock), 1);
    global[g::pause_All] = 0;
}

TEST_F(Stage, TheSawLoopIsAsLoudAsTheNearestSawIsClose) {
    Manager();
    PastOpening();
    Val one = Player(100, 100, 0);
    Step();  // starts the loop
    if (!IsTrue(frame->Call(fn::audio_is_playing, Of(manager)[sfx_Saws]))) GTEST_SKIP() << "no sound device";
    while (Real(global[g::timer_Wave_5]) != 1) Step();
    // No saw at all: the gain of a saw 9999 pixels away.
    EXPECT_NEAR(M(sawGain), 0.2 * 50 / 9999, 1e-9);
    Val saw = Actor(1100, 100, 198);
    do Step();
    while (Real(global[g::timer_Wave_5]) != 1);
    EXPECT_NEAR(M(sawGain), 0.04, 1e-9);
    Of(saw)[x] = 150;
    do Step();
    while (Real(global[g::timer_Wave_5]) != 1);
    EXPECT_NEAR(M(sawGain), 0.2, 1e-9);
}

TEST_F(Stage, APlayerFarAboveTheViewIsHeldNinetyPixelsAboveIt) {
    Manager();
    PastOpening();
    global[g::stageType] = 0;  // no pause handling
    SetView(0, 500);
    Val one = Player(100, 300, 0);
    Step();
    EXPECT_EQ(V(one, y), 410);
    // An inactive screen transition ends the pass before the clamp.
    global[g::stageType] = 4;
    global[g::cutscene] = 0;
    Val screen = frame->Call(screenTransition);
    Of(screen)[isActive] = 0;
    Of(one)[y] = 300;
    Step();
    EXPECT_EQ(V(one, y), 300);
}

TEST_F(Stage, EnemiesNearTheManagerSpawnOnFrameFifteen) {
    Manager();
    // The distance counts from the manager's box: by now its mask is the
    // spawn region, 640 x 400 around (160, 90), whose right edge is x = 480.
    Val near = Actor(500, 95, 1184);
    Val away = Actor(600, 95, 1184);
    // They take part in spawning only from frame 15 on, so that the spawn
    // waves of the opening frames leave them alone.
    Step(15);
    Of(near)[despawns] = 1;
    Of(away)[despawns] = 1;
    Step();
    EXPECT_EQ(V(near, isSpawned), 1);
    // The opening frames ended earlier in the same begin step.
    EXPECT_EQ(V(near, despawnTimer), 0);
    EXPECT_EQ(V(away, isSpawned), 0);
}

TEST_F(Stage, TheStepCountsDownAndFreezesTheAnimatedObjectsWhilePaused) {
    Manager();
    Val actor = Actor(100, 100, 1170);
    Of(actor)[image_speed] = 1;
    global[g::isBonus_Countdown] = 2;
    global[g::menuDelay] = 0;
    Step();
    EXPECT_EQ(G(g::isBonus_Countdown), 1);
    EXPECT_EQ(G(g::menuDelay), 0);  // kept within 0..9999
    const double coin = G(g::frame_Coin);
    global[g::pause_All] = 1;
    Step(2);
    EXPECT_EQ(V(actor, image_speed), 0);
    EXPECT_EQ(G(g::frame_Coin), coin);  // shared frames stand still
    global[g::pause_All] = 0;
    Step();
    EXPECT_GT(V(actor, image_speed), 0);
    EXPECT_GT(G(g::frame_Coin), coin);
}

TEST_F(Stage, ADeathInATableRoomRestartsItsPartner) {
    Room_End(false);
    Room_Start(116, false);
    SetView(0, 0);
    Manager();
    PastOpening();
    global[g::isBonus] = 0;
    global[g::mode_Minigame] = 0;
    global[g::mode_Solo] = 0;
    global[g::player_isDead][0] = 1;
    Of(manager)[kill_Target] = Player(100, 100, 0);
    Of(manager)[names::alarm][0] = 1;
    Step(32);
    EXPECT_EQ(RoomChangeCode, 3);
    EXPECT_EQ(G(g::player_Return_Room), 5);
}

TEST_F(Stage, TheCoinSpawnerDealsCoinsFromThePlayerAndSkipsThemWithoutOne) {
    Manager();
    PastOpening();
    global[g::pause_Player] = 0;
    // No player anywhere: the coin is skipped rather than read from nothing.
    Of(manager)[coinSpawn] = 1;
    Of(manager)[coinCountdown] = 1;
    Step();
    EXPECT_FALSE(Active(Obj(260)));
    EXPECT_EQ(M(coinSpawn), 0);
    // With a player, two coins four steps apart, taken from the first player.
    Val one = Player(100, 100, 0);
    Of(one)[object_Height] = 16;
    Of(one)[isPlayer] = 0;  // the coins fly into it but are not taken, so they can be counted
    Of(manager)[coinSpawn] = 2;
    Of(manager)[coinCountdown] = 1;
    Of(manager)[coinPlayer] = -1;
    Step();
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(260))), 1);
    EXPECT_EQ(Real(Of(manager)[coinPlayer]), 697);
    Step(3);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(260))), 1);
    Step();
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(260))), 2);
}

// ---- the death and restart sequence ----

TEST_F(Stage, TheDeathSequenceRunsAlarmZeroThreeAndOneInTurn) {
    Manager();
    PastOpening();
    global[g::option_Gameplay_Hasty] = 0;
    global[g::mode_Solo] = 0;
    global[g::mode_Minigame] = 0;
    global[g::isBonus] = 0;
    global[g::player_DiedTogether] = -5;
    global[g::player_isDead][0] = 1;  // one player left
    Val victim = Player(100, 100, 0);
    Of(manager)[kill_Target] = victim;
    Of(manager)[names::alarm][0] = 3;  // armed outside the alarm pass: fires 3 frames later
    const int32_t room = Room_Current;
    int fired0 = -1, fired3 = -1, fired1 = -1;
    for (int n = 1; n <= 40 && fired1 < 0; ++n) {
        Step();
        if (fired0 < 0 && !Eq(Of(manager)[transition], -4)) fired0 = n;
        if (fired3 < 0 && Eq(global[g::player_LastDamaged][0], victim)) fired3 = n;
        if (fired1 < 0 && RoomChangeCode != -1 && RoomChangeCode != room) fired1 = n;
    }
    EXPECT_EQ(fired0, 3);
    EXPECT_EQ(G(g::player_DiedTogether), -33);
    // Alarm 3 comes D - 1 = 29 frames after alarm 0, alarm 1 the frame after.
    EXPECT_EQ(fired3, 32);
    EXPECT_EQ(fired1, 33);
    // The wipe is still the manager's (it may lie deactivated off the view).
    Val wipe = Of(manager)[transition];
    EXPECT_EQ(Real(Of(wipe)[object_index]), 442);
    EXPECT_EQ(G(g::player_HP), 2);
    // With no position and no door the restart goes through room 3.
    EXPECT_EQ(RoomChangeCode, 3);
    EXPECT_EQ(G(g::player_Return_Room), room);
}

TEST_F(Stage, APausedAlarmZeroFiresEveryFrameAndCountsTheSharedDeath) {
    Manager();
    PastOpening();
    global[g::player_DiedTogether] = 2;
    global[g::pause_All] = 1;
    Of(manager)[names::alarm][0] = 1;
    Step(4);
    EXPECT_EQ(G(g::player_DiedTogether), 6);
    EXPECT_EQ(M(transition), -4);
    global[g::pause_All] = 0;
    Step();
    EXPECT_EQ(G(g::player_DiedTogether), 33);
    EXPECT_TRUE(Active(Obj(442)));
}

TEST_F(Stage, TheBonusBranchReopensTheTransitionAndRestartsAFrameLater) {
    Manager();
    PastOpening();
    global[g::isBonus] = -1;
    global[g::mode_Minigame] = 0;
    global[g::option_Controls_Multiplayer] = 0;
    global[g::player_isDead][0] = 0;
    global[g::player_isDead][1] = 0;  // both alive: a shared death
    Val screen = frame->Call(screenTransition);
    Of(screen)[transitionDir][1] = 4;
    Of(manager)[kill_Target] = 100;
    Of(manager)[names::alarm][0] = 1;
    const int32_t room = Room_Current;
    Step();
    EXPECT_EQ(G(g::isBonus), 0);
    EXPECT_EQ(Real(Of(manager)[transition]), Real(screen));
    EXPECT_EQ(Real(Of(screen)[transitionDir][1]), 0);
    // Alarm 3 armed with 1 fires in the same frame.
    EXPECT_EQ(G(g::player_DiedTogether), 3);
    EXPECT_TRUE(RoomChangeCode == -1 || RoomChangeCode == room);
    Step();
    EXPECT_EQ(RoomChangeCode, 3);
}

// The return to the title leaves through the first room, behind a screen
// transition of its own.
TEST_F(Stage, TheOneLifeRunEndsByWarpingToTheFirstRoom) {
    Manager();
    PastOpening();
    global[g::mode_Solo] = 3;
    global[g::isBonus] = 0;
    global[g::mode_Minigame] = 0;
    global[g::option_Gameplay_Hasty] = 1;
    global[g::player_isDead][0] = 1;
    Of(manager)[kill_Target] = Player(100, 100, 1);
    Of(manager)[names::alarm][0] = 1;
    Step(26);
    EXPECT_EQ(G(g::mode_Solo), 4);
    Val wipe = frame->Call(fn::instance_find, Obj(442), 0);
    ASSERT_TRUE(Active(wipe));
    EXPECT_EQ(ToInt(Of(wipe)[warp]), a::rmBoot);
}

// ---- room end ----

// The manager destroys the room-end families through the game's destroy,
// which in the room end first frees the lists an instance holds. The room's
// own end would drop the instances and leave their lists behind, so a list
// still there after the room end is a family the manager did not destroy.
// The collectible is one the deactivation pass had put to sleep.
TEST_F(Stage, TheRoomEndReadiesTheNextRoomAndDestroysTheFamilies) {
    Manager();
    Step(3);
    std::vector<std::pair<int32_t, Val>> held = {{1179, Actor(3000, 3000, 1179)}};
    for (int32_t family : {a::oEffect, a::kRoomEndFamily, a::kBridgeUnit}) held.push_back({family, Create(100, 100, family)});
    std::vector<Val> lists;
    for (const auto& [family, inst] : held) {
        lists.push_back(frame->Call(fn::ds_list_create));
        Of(inst)[list_actors] = lists.back();
    }
    global[g::timer_DeactivationWave] = 0;
    Step(3);  // frame 5 deactivates the collectible
    ASSERT_FALSE(Active(held[0].second));
    ASSERT_GT(G(g::frameCount_Room), 0);
    Room_End(false);
    EXPECT_EQ(G(g::frameCount_Room), 0);
    EXPECT_TRUE(IsTrue(global[g::room_JustStarted]));
    for (size_t n = 0; n < lists.size(); ++n) {
        const bool left = IsTrue(frame->Call(fn::ds_exists, lists[n], 2));
        EXPECT_FALSE(left) << "an instance of family " << held[n].first << " left its list behind at the room end";
        if (left) frame->Call(fn::ds_list_destroy, lists[n]);
    }
    Room_Start(a::s2, false);
    EXPECT_EQ(G(g::frameCount_Room), 0);
}

TEST_F(Stage, APersistentInstanceOfAFamilySurvivesTheRoomEnd) {
    Manager();
    Val kept = Actor(100, 100, 1179);
    Val gone = Actor(120, 100, 1179);
    Of(kept)[persistent] = 1;
    Step();
    Room_End(false);
    Room_Start(a::s2, false);
    EXPECT_TRUE(Active(kept));
    EXPECT_FALSE(Active(gone));
}

}  // namespace
