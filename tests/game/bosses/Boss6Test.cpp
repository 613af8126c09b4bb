// The sixth boss's director, first half: its set-up, the health bars and
// scenes 1 to 6, on the fixture of Boss6Fixture.h.
#include "tests/game/bosses/Boss6Fixture.h"

namespace {

// ---- set-up and the frame ----

TEST_F(Boss6, TheDirectorStartsTheEncounterAtOnceWithEmptyBarsOutOfPlace) {
    // The test has stepped no frame yet, so these are the values the director starts with.
    EXPECT_EQ(V(director, names::scene), 1);
    EXPECT_EQ(V(director, healthBarFrames), 28);
    EXPECT_EQ(V(director, aLength), 12);
    const int32_t enemies[] = {a::kBoss4LeadBee, a::kHopper, a::kRegeneratorB, a::kRegionEnemyB, a::kHopper,
                               a::kRegeneratorB, a::kRegionEnemyB, a::kHopper, a::kBoss6ChaseEnemy, a::kBoss4Bee,
                               a::kRegionEnemyB, a::kRegeneratorB};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Real(Of(director)[enemyType][i]), enemies[i]) << i;
    // The rows of healthBar are the sprite, its frame, x and y; the columns are the left and right
    // bar. Frame 28 is an empty bar and frame 0 a full one, so filling counts down.
    const double bars[4][2] = {{a::sBoss6Bar_First, a::sBoss6Bar_Right}, {28, 28}, {5, 304}, {5, 5}};
    for (int row = 0; row < 4; ++row) {
        for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(Bar(row, slot), bars[row][slot]) << row << "," << slot;
    }
    EXPECT_EQ(V(director, healthBarOffsetX), 50);
    EXPECT_EQ(V(director, transition), -4);
    EXPECT_EQ(V(director, spawnerFlame), -4);
    // Stars placed visible go unseen on the first frame; no player contact
    // is needed for scene 1 to count.
    Val star = Create(10, 10, a::kBonusBackgroundFar);
    Of(star)[image_alpha] = 1;
    Step();
    EXPECT_EQ(V(star, image_alpha), 0);
    EXPECT_EQ(V(director, scene_Time), 1);
}

TEST_F(Boss6, AFrameWithoutASceneOrWithoutAFillOnlySlidesTheBars) {
    struct Case {
        double scene;
        bool paused;
    };
    // 2.5 lies between two scenes, so a scene number must match exactly to run. The paused cases
    // keep the counter at 5, away from the 9999 a fill needs, so their scenes stand still as well.
    for (const Case& c : {Case{0, false}, Case{16, false}, Case{2.5, false}, Case{1, true}, Case{4, true}}) {
        SCOPED_TRACE(c.scene);
        Enter(c.scene, 5);
        global[g::pause_All] = c.paused ? 1 : 0;
        Of(director)[healthBarOffsetX] = 10;
        Of(director)[healthBarOff] = 1;
        Of(boss)[x] = 100;
        Step(3);
        EXPECT_EQ(V(director, names::scene), c.scene) << c.scene;
        EXPECT_EQ(V(director, scene_Time), 5) << c.scene;
        // The slide goes one pixel a frame, from 10 to 13 in three frames, even while the game is
        // paused.
        EXPECT_EQ(V(director, healthBarOffsetX), 13) << c.scene;
        EXPECT_EQ(V(boss, x), 100) << c.scene;
    }
    // The last case left the pause on, and it is a global, not a variable of the director.
    global[g::pause_All] = 0;
}

// ---- the health bars ----

TEST_F(Boss6, TheBarsAreDrawnPushedOutwardAndLiftedOnTheGuiLayer) {
    struct Case {
        double offsetX, offsetY;
        int leftX, rightX;  // where the bars' left columns land; -1 off the surface
        int top;
    };
    Of(director)[healthBar][1][0] = 3;
    Of(director)[healthBar][1][1] = 20;
    // The frame number picks the colour, so a bar drawn with the wrong sprite or frame shows up in
    // the pixel checks.
    const uint32_t left = PlaceholderColour(a::sBoss6Bar_First, 3);
    const uint32_t right = PlaceholderColour(a::sBoss6Bar_Right, 20);
    auto red = [](uint32_t colour) { return double(colour >> 16 & 0xFF) / 255; };
    // The pixel checks read the red channel alone; equal reds could not tell the two bars apart.
    ASSERT_NE(red(left), red(right));
    // The x offset moves the bars apart and the y offset lifts both: 50 puts the left one at 5 -
    // 50 = -45 and the right one at 304 + 50 = 354, and a lift of 3 puts the top at 5 - 3 = 2.
    for (const Case& c : {Case{50, 0, -45, 354, 5}, Case{0, 0, 5, 304, 5}, Case{0, 3, 5, 304, 2}}) {
        Of(director)[healthBarOffsetX] = c.offsetX;
        Of(director)[healthBarOffsetY] = c.offsetY;
        const int32_t s = DrawnOn(director, kDrawGui, kGuiEnd, 360, 60);
        const double leftRed = c.leftX >= 0 ? red(left) : 0;
        EXPECT_NEAR(Red(s, 7, c.top + 1), leftRed, 0.01) << c.offsetX;
        EXPECT_NEAR(Red(s, 7, c.top - 1), 0, 0.01) << c.offsetX;
        EXPECT_NEAR(Red(s, c.rightX + 2, c.top + 1), red(right), 0.01) << c.offsetX;
        // Column 306 is inside the right bar at rest, so it must be empty once that bar is pushed
        // out.
        if (c.offsetX > 0) EXPECT_NEAR(Red(s, 306, c.top + 1), 0, 0.01) << c.offsetX;
    }
}

TEST_F(Boss6, AFillRunsWhilePausedTicksEveryThirdFrameAndHandsOverByScene) {
    struct Case {
        double scene;
        double nextScene, nextTime;
        bool rightFollows;
    };
    // Scene 4 fills both bars and moves on, scene 6 fills the left and stays for its battle with
    // the counter still at 9999, and scene 10 fills the left and moves on.
    for (const Case& c : {Case{4, 5, 0, true}, Case{6, 6, 9999, false}, Case{10, 11, 0, false}}) {
        g_calls.clear();
        // The cutscene is switched on first, so that cutscene_Cinematic at 0 after the fill shows
        // the director ended it.
        frame->Call(cutscene, 1, 1);
        Of(director)[healthBar][1][0] = 28;
        Of(director)[healthBar][1][1] = 28;
        Of(director)[healthBarSFX] = 0;
        // A fill takes three things together: the counter at 9999, healthBarFreeze set and the
        // game paused.
        Enter(c.scene, 9999);
        Of(director)[healthBarFreeze] = 1;
        global[g::pause_All] = 1;
        Step(2);
        EXPECT_EQ(Heard("sfx_Play"), 0u) << c.scene;
        Step();
        EXPECT_EQ(Bar(1, 0), 27.25) << c.scene;
        EXPECT_EQ(Bar(1, 1), c.rightFollows ? 27.25 : 28) << c.scene;
        EXPECT_EQ(Heard("sfx_Play(393,100,0,0.5,u,u,u,u,1.25)"), 1u) << c.scene;
        // 28 frames of sprite a quarter a frame: the last step fills the bar
        // and ends the pause.
        EXPECT_EQ(StepWhilePaused(200), 109) << c.scene;
        EXPECT_EQ(Bar(1, 0), 0) << c.scene;
        EXPECT_EQ(Heard("sfx_Play(393"), 37u) << c.scene;
        EXPECT_EQ(V(director, healthBarFreeze), 0) << c.scene;
        EXPECT_EQ(V(director, names::scene), c.nextScene) << c.scene;
        EXPECT_EQ(V(director, scene_Time), c.nextTime) << c.scene;
        EXPECT_EQ(G(g::cutscene_Cinematic), 0) << c.scene;
        // Leaving scene 4 also starts the battle's music and sets seven layers scrolling; the
        // other two fills touch neither.
        EXPECT_EQ(Heard("music_setJukebox(u,1,u)"), c.scene == 4 ? 1u : 0u) << c.scene;
        EXPECT_EQ(Heard("update_Scroll("), c.scene == 4 ? 7u : 0u) << c.scene;
        global[g::pause_All] = 0;
        Enter(0);
    }
    // The speeds were set by the scene 4 case and outlast the later ones.
    EXPECT_EQ(Real(Of(Inst(143650))[scrollSpeedX]), -0.7);
    EXPECT_EQ(Real(Of(Inst(143977))[scrollSpeedX]), -0.05);
}

TEST_F(Boss6, AFillOfAFullBarEndsOnItsFirstFrameAndAFillNotAskedForWaits) {
    Enter(10, 9999);
    // Frame 0 is a full bar, so there is nothing to count down and no sound is due.
    Of(director)[healthBar][1][0] = 0;
    Of(director)[healthBarFreeze] = 1;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(G(g::pause_All), 0);
    EXPECT_EQ(V(director, names::scene), 11);
    EXPECT_EQ(Heard("sfx_Play"), 0u);
    // Paused with the counter away from 9999: the bar stays as it is.
    Enter(6, 400);
    Of(director)[healthBar][1][0] = 28;
    global[g::pause_All] = 1;
    Of(director)[healthBarFreeze] = 1;
    Step(5);
    EXPECT_EQ(Bar(1, 0), 28);
    EXPECT_EQ(G(g::pause_All), 1);
    global[g::pause_All] = 0;
}

// ---- scene 1 ----

TEST_F(Boss6, TheFlyInTakesNinetyFramesAndMarksOnlyTheFirstPlayerLeftOfTheRoom) {
    Character(-30, 200, 0, true);
    Character(-50, 200, 1, false);
    Val partner = Character(-70, 200, 2, false);
    // Not controlled, so the director must pass over this one when it looks for a player to mark.
    Of(partner)[isPlayer] = 0;
    // The partner is visited first, then the controlled players.
    for (auto each : frame->With(Obj(a::pPlayer))) {
        if (!IsTrue(frame->self[isPlayer])) continue;
        Of(partner)[x] = frame->self[x];
        Of(partner)[y] = frame->self[y];
        frame->self[x] = -70;
        frame->self[isPlayer] = 0;
        break;
    }
    Val outside = -4;
    for (auto each : frame->With(Obj(a::pPlayer))) {
        if (IsTrue(frame->self[isPlayer]) && ToReal(frame->self[x]) < 0) {
            outside = frame->self[id];
            break;
        }
    }
    // Far enough left to need the hold: a plain step of 3.63 would bring the boss to -496.37 only.
    Of(boss)[x] = -500;
    Step();
    // From left of -323.63 the boss is held at -320 on its first frame.
    EXPECT_EQ(V(boss, x), -320);
    // PrepareLayers left startY at 0, so 9999 shows the director moved these two layers away,
    // while 143650 keeps its place until scene 5.
    EXPECT_EQ(V(Inst(143963), startY), 9999);
    EXPECT_EQ(V(Inst(143978), startY), 9999);
    EXPECT_EQ(V(Inst(143650), startY), 0);
    for (int32_t id : kPieces) EXPECT_TRUE(Active(Inst(id)));
    // One frame was stepped above, so scene 1 lasts 90 frames in all.
    EXPECT_EQ(StepWhileScene(1, 200), 89);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(Count(a::kMarkerPathHEndless), 1);
    Val mark = frame->Call(fn::instance_find, Obj(a::kMarkerPathHEndless), 0);
    EXPECT_EQ(V(mark, x), V(outside, x));
}

TEST_F(Boss6, ACheckpointStartRemovesTheArrivalAndEasesTheBossInAtOnce) {
    for (bool checkpoint : {false, true}) {
        Room_End(false);
        Room_Start(a::s41, false);
        SetView(0, 0);
        // Set after the room start and before the first frame: the director reads it when it
        // steps, not when it is created.
        global[g::player_Checkpoint] = checkpoint ? 1 : 0;
        // A new room has new layer instances, so they need their startY and scroll method again
        // before a frame runs.
        PrepareLayers();
        director = Inst(kDirectorId);
        Val flyer = Create(0, 60, a::oVirazStorm);
        Step();
        // Flying in: 3.63 a frame; eased: a fifth of the way to 280.
        EXPECT_NEAR(V(flyer, x), checkpoint ? 56 : 3.63, 1e-4) << checkpoint;
        for (int32_t id : kPieces) EXPECT_EQ(Active(Inst(id)), !checkpoint) << checkpoint;
        // Both starts take the same 90 frames to scene 2. The test makes no player, so no marker
        // is due either way.
        Step(89);
        EXPECT_EQ(V(director, names::scene), 2) << checkpoint;
        EXPECT_EQ(Count(a::kMarkerPathHEndless), 0) << checkpoint;
    }
}

// ---- scenes 2 and 3 ----

TEST_F(Boss6, TheArenaIsEnteredOnlyPastTheDirectorsLeftEdge) {
    // Standing exactly on the director's x does not count as entering; one pixel further, at 401,
    // does.
    Val p = Character(kDirectorX, 200, 0, true);
    Enter(2);
    Step(3);
    EXPECT_EQ(V(director, names::scene), 2);
    EXPECT_EQ(V(boss, isActive), 1);
    EXPECT_EQ(V(boss, object_Direction), 1);
    Of(p)[x] = kDirectorX + 1;
    Step();
    EXPECT_EQ(V(director, names::scene), 3);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(V(boss, isActive), 0);
}

TEST_F(Boss6, TheSinkingCountsOnlyWhileTheFirstDeadPlayerIsBelowTheRoom) {
    Character(100, 0, 0, true);
    Character(120, 0, 1, false);
    // The players in visiting order: the first is slot 0, the duck.
    std::vector<Val> order;
    // The director looks at the first player visited, and creation order need not be visiting
    // order, so the roles are given out only after the order is known.
    for (auto each : frame->With(Obj(a::pPlayer))) order.push_back(frame->self[id]);
    ASSERT_EQ(order.size(), 2u);
    Val first = order[0];
    Val second = order[1];
    Of(first)[player] = 0;
    Of(first)[isDuck] = 1;
    Of(first)[y] = kRoomHeight - 10;
    Of(second)[player] = 1;
    Of(second)[isDuck] = 0;
    Of(second)[y] = kRoomHeight + 50;
    Of(first)[isDead] = 1;
    Of(second)[isDead] = 1;
    // The slot's own flag marks player 0 as dead for good. Slot 1 stays living here although its
    // instance has isDead set, which is why that character still gets a tentacle.
    global[g::player_isDead][0] = 1;
    Enter(3);
    // The second player is below the room at 770, but the first is at 710 of 720, so nothing is
    // counted.
    Step(5);
    EXPECT_EQ(V(director, scene_Time), 0);
    Of(first)[y] = kRoomHeight + 50;
    Step(89);
    EXPECT_EQ(V(director, scene_Time), 89);
    EXPECT_EQ(G(g::cutscene_Cinematic), 0);
    // Frame 90: the dead first player's slot stays empty; the living second
    // character goes to the back tentacle.
    Step();
    EXPECT_EQ(G(g::cutscene_Cinematic), 1);
    EXPECT_EQ(V(tentacles, tentacleSprite_Front), -1);
    EXPECT_EQ(V(tentacles, tentacleSprite_Back), a::kSpriteTentacleTurtle);
    // A frame above the room does not count; then the fade.
    Of(first)[y] = 0;
    Step(3);
    EXPECT_EQ(V(director, scene_Time), 90);
    Of(first)[y] = kRoomHeight + 50;
    // The count goes from 90 to 240 with no change of water; the fade then takes 90 frames, with
    // one water_Colour call in each, and scene 3 ends at 330.
    Step(150);
    EXPECT_EQ(Heard("water_Colour"), 0u);
    EXPECT_EQ(StepWhileScene(3, 200), 90);
    EXPECT_EQ(Heard("water_Colour(1,3.80854e+06,1.57544e+06,6.37292e+06,"), 90u);
    EXPECT_NEAR(V(director, waterFade), 1, 1e-5);
    EXPECT_EQ(V(director, scene_Time), 0);
}

// ---- scenes 4 to 6, in order ----

TEST_F(Boss6, TheSurfacingReleaseAndReturnRunInOrderWithTheirTimings) {
    Val duck = Character(100, 200, 0, true);
    Val turtle = Character(140, 200, 1, false);
    Val pipt = Create(700, 260, a::oPlayer_CaptPipt);
    Of(pipt)[hp] = 5;
    Of(pipt)[onGround] = 1;
    // Put to sleep here, so that finding him active later shows the arena change of scene 5 woke
    // him.
    frame->Call(fn::instance_deactivate_object, pipt);
    Of(tentacles)[tentacleSprite_Front] = Spr(a::kSpriteTentacleDuck);
    Of(tentacles)[tentacleSprite_Back] = Spr(a::kSpriteTentacleTurtle);
    // Three pixels below the resting height of 720 - 35 = 685, which takes the two frames of
    // rising.
    Of(tentacles)[y] = kRoomHeight - 35 + 3;
    Of(tentacles)[sprite_index] = Spr(kBox);
    global[g::layer_Player] = 30;
    Enter(4);
    // Scene 4: two frames of rising, then the count with one surfacing sound.
    Step();
    EXPECT_EQ(V(director, scene_Time), 0);
    Step();
    EXPECT_EQ(V(director, scene_Time), 1);
    EXPECT_EQ(V(tentacles, y), kRoomHeight - 35);
    EXPECT_EQ(Heard("sfx_Play(309,100,0,1"), 1u);
    Step(60);
    EXPECT_EQ(V(tentacles, sprite_index), a::kSpriteDevidozaPoseB);
    EXPECT_EQ(Heard("sfx_Play(134,100,0,1"), 1u);
    // The count is 61 here. At 180 the bars are still 50 out, and by 205 they are in place, 25
    // frames for 50 pixels.
    Step(119);
    EXPECT_EQ(V(director, healthBarOffsetX), 50);
    Step(25);
    EXPECT_EQ(V(director, healthBarOffsetX), 0);
    Step(35);
    EXPECT_EQ(V(boss, isActive), 0);
    Step();
    EXPECT_EQ(V(boss, isActive), 2);
    // 20 is the layer_Objects depth given in SetUp.
    EXPECT_EQ(V(boss, depth), 20);
    EXPECT_EQ(G(g::pause_All), 0);
    // No actor code runs on the tentacles, so the test moves them to their idle sprite itself; the
    // next frame sets the counter to 9999 and pauses for the fill.
    Of(tentacles)[sprite_index] = Spr(a::kSpriteDevidozaIdle);
    Step();
    EXPECT_EQ(V(director, scene_Time), 9999);
    EXPECT_EQ(V(tentacles, isActive), 1);
    EXPECT_EQ(StepWhilePaused(200), 112);
    EXPECT_EQ(Bar(1, 1), 0);
    EXPECT_EQ(V(director, names::scene), 5);

    // Scene 5: the boss hovers until the twister lets the characters go.
    Of(boss)[y] = 100;
    Of(boss)[isSlowing] = 0;
    Of(boss)[directionSpeed] = 0;
    Of(boss)[directionSpeed_Max] = 2;
    Of(boss)[direction_V] = 1;
    Step(3);
    // The speed grows by 0.1 a frame, so three frames move the boss 0.1 + 0.2 + 0.3 = 0.6.
    EXPECT_NEAR(V(boss, y), 100.6, 1e-4);
    EXPECT_EQ(V(director, scene_Time), 0);
    Of(tentacles)[tFX] = 300;
    Of(tentacles)[tFY] = 500;
    Of(tentacles)[tBX] = 340;
    Of(tentacles)[tBY] = 520;
    // The value 2 is the release; until then the counter stays at 0. The effects start 30 above
    // the tentacle points: 500 - 30 = 470 and 520 - 30 = 490.
    Of(tentacles)[twister] = 2;
    Step();
    EXPECT_EQ(V(director, scene_Time), 1);
    EXPECT_EQ(Heard("effect(304,926,300,470,"), 1u);
    EXPECT_EQ(Heard("effect(304,2362,340,490,"), 1u);
    EXPECT_EQ(V(tentacles, tentacleSprite_Front), a::kSpriteTentacleHurt);
    Step(210);
    EXPECT_EQ(Heard("screenTransition(u,u,9999,2304,2304,u,u,2,2,-1,-1,u,u,u,u,u)"), 1u);
    EXPECT_EQ(V(director, healthBarOffsetY), 3);
    Step(60);
    // Frame 270: the arena changes behind the cover.
    EXPECT_FALSE(Active(tentacles));
    // The director wrote this to the instance the screenTransition recorder returned.
    EXPECT_EQ(V(g_cover, transitionPause), 60);
    EXPECT_EQ(Heard("camera_Unlock"), 1u);
    EXPECT_EQ(Bar(0, 0), a::sBoss6Bar_Middle);
    // The left bar changes its sprite and is emptied again, ready for the fill in scene 6.
    EXPECT_EQ(Bar(1, 0), 28);
    EXPECT_EQ(V(Inst(143650), startY), 9999);
    EXPECT_EQ(V(Inst(143963), startY), -9999);
    EXPECT_EQ(V(duck, x), V(Inst(kAnchorId), bbox_right) + 40);
    EXPECT_EQ(V(turtle, y), V(Inst(kAnchorId), bbox_bottom) - 60);
    EXPECT_EQ(V(duck, last_GroundY), -1);
    EXPECT_EQ(V(boss, x), 0);
    EXPECT_TRUE(Active(pipt));
    // One carrier per living player, 60 pixels apart from 180 left of
    // Capt. Pipt, each waiting 15 frames per player number.
    ASSERT_EQ(Count(a::oScenery_BossBarrel), 2);
    Val carrier = -4;
    double spacing = 0;
    for (int i = 0; i < 2; ++i) {
        Val each = frame->Call(fn::instance_find, Obj(a::oScenery_BossBarrel), i);
        const bool turtleRider = V(each, playerSprite) == a::kSpriteTurtlePose60;
        EXPECT_EQ(V(each, pause_Action), turtleRider ? 15 : 0);
        EXPECT_NEAR(V(each, speed_V), 400.0 / 120, 1e-12);
        EXPECT_EQ(V(each, y), 259);
        // Which carrier instance_find gives first is left open, so the two x are checked by their
        // sum: 700 - 180 = 520 and 520 + 60 = 580.
        spacing += V(each, x);
        carrier = each;
    }
    EXPECT_EQ(spacing, 520 + 580);
    EXPECT_EQ(V(director, healthBarOffsetY), 100);
    EXPECT_EQ(StepWhileScene(5, 100), 60);

    // Scene 6: the timeline holds at 300 while Capt. Pipt is in the air.
    Step(30);
    EXPECT_EQ(V(carrier, isActive), 1);
    EXPECT_EQ(V(duck, last_GroundY), V(Inst(kAnchorId), bbox_bottom) - 54);
    Step(210);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteStormRoar);
    EXPECT_EQ(V(boss, y), 180 + 40);
    EXPECT_EQ(Heard("sfx_Play(112,100,0,1,u,u,u,u,0.8)"), 1u);
    Step(30);
    EXPECT_EQ(V(pipt, speed_V), -4.199999999999999);
    Step(29);
    EXPECT_EQ(V(director, scene_Time), 299);
    Of(pipt)[onGround] = 0;
    Step(5);
    EXPECT_EQ(V(director, scene_Time), 299);
    Of(pipt)[onGround] = 1;
    // The count picks up from 299 once he lands, and 121 frames later, at 420, it jumps to 9999
    // for the fill.
    Step(121);
    EXPECT_EQ(V(director, scene_Time), 9999);
    EXPECT_EQ(V(director, healthBarOffsetY), 0);
    EXPECT_EQ(V(boss, isActive), 3);
    EXPECT_EQ(StepWhilePaused(200), 112);
    EXPECT_EQ(Bar(1, 0), 0);
    // Filled in scene 4 and left alone by this fill, which runs on the left bar.
    EXPECT_EQ(Bar(1, 1), 0);
    EXPECT_EQ(V(director, names::scene), 6);
    // The battle until the boss is worn down to its second threshold.
    Of(boss)[x] = 100;
    Step(10);
    EXPECT_GT(V(boss, x), 100);
    // The counter stays at 9999 through the battle; with healthBarFreeze back at 0 it starts no
    // new fill.
    EXPECT_EQ(V(director, scene_Time), 9999);
    // Equal to the hp2 given in SetUp, so reaching the threshold is enough to end the phase.
    Of(boss)[hp] = 3;
    Step();
    EXPECT_EQ(V(director, names::scene), 7);
    EXPECT_EQ(V(pipt, sprite_index), a::kSpritePiptAvatarStand);
    EXPECT_EQ(V(boss, pause_Action), 120);
}

// ---- the release of scene 5 ----

TEST_F(Boss6, TheReleaseFreesOnlyLivingCharactersThatATentacleHolds) {
    struct Case {
        const char* what;
        bool firstDuck, secondDuck;
        bool secondDead;
        size_t fromFront, fromBack;
    };
    // A duck is freed from the front tentacle and the other character from the back one. The back
    // is unheld in all three cases, so no effect may start there.
    const Case cases[] = {
        {"duck in front, turtle unheld", true, false, false, 1, 0},
        {"two ducks, both from the front", true, true, false, 2, 0},
        {"a dead duck is skipped", true, true, true, 1, 0},
    };
    Val players[] = {Character(100, 200, 0, true), Character(140, 200, 1, true)};
    Of(tentacles)[tFX] = 300;
    Of(tentacles)[tFY] = 500;
    // The back point differs from the front one, so an effect from the wrong tentacle would miss
    // the prefix with 300,470.
    Of(tentacles)[tBX] = 340;
    Of(tentacles)[tBY] = 520;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        Of(players[0])[isDuck] = c.firstDuck ? 1 : 0;
        Of(players[1])[isDuck] = c.secondDuck ? 1 : 0;
        global[g::player_isDead][1] = c.secondDead ? 1 : 0;
        Of(tentacles)[tentacleSprite_Front] = Spr(a::kSpriteTentacleDuck);
        Of(tentacles)[tentacleSprite_Back] = -1;
        Of(tentacles)[twister] = 2;
        Enter(5);
        Step();
        EXPECT_EQ(Heard("effect(304,926,300,470,"), c.fromFront);
        // Counting every effect as well catches one made at any other place.
        EXPECT_EQ(Heard("effect("), c.fromFront + c.fromBack);
        // The count starts whoever was freed, so a dead or unheld character does not hold up the
        // scene.
        EXPECT_EQ(V(director, scene_Time), 1);
        EXPECT_EQ(V(boss, isActive), 0);
        Of(tentacles)[twister] = 0;
    }
}

// ---- scene 6's rise ----

TEST_F(Boss6, TheBossRisesOnFrames241To269AndComesInFrontOnFrame255) {
    // Entering at 239 makes the next frame number 240, the one that places the boss.
    Enter(6, 239);
    Step();
    EXPECT_EQ(V(boss, x), 20);
    EXPECT_EQ(V(boss, y), 220);
    // 90 is the layer_Water depth and 20 the layer_Objects depth, so the boss rises behind the
    // water and passes in front of it on frame 255.
    EXPECT_EQ(V(boss, depth), 90);
    int moves = 0;
    for (int t = 241; t <= 270; ++t) {
        const double before = V(boss, y);
        Step();
        moves += V(boss, y) != before;
        EXPECT_EQ(V(boss, depth), t >= 255 ? 20 : 90) << t;
    }
    // Thirty frames were stepped and 29 moved the boss: on frame 270 it has stopped.
    EXPECT_EQ(moves, 29);
    EXPECT_EQ(V(boss, object_Direction), -1);
}

// ---- scene 6's battle ----

TEST_F(Boss6, TheBattleBrakesAtTheEdgesCruisesAfterATurnAndEndsOnCaptPiptsDefeat) {
    Val pipt = Create(700, 260, a::oPlayer_CaptPipt);
    // He must have hp left, since his defeat ends the battle too.
    Of(pipt)[hp] = 5;
    Of(pipt)[sprite_index] = Spr(kBox);
    Enter(6, 9999);
    Of(boss)[x] = 230;
    Of(boss)[hp] = 6;
    Of(boss)[directionSpeed] = 1;
    Of(boss)[direction_H] = 1;
    Of(boss)[isSlowing] = 0;
    // Past the centre plus 60 moving right: braking from the first frame,
    // then a turn and 60 frames of cruise.
    Step();
    EXPECT_EQ(V(boss, isSlowing), 1);
    // The speed still grows by 0.1 on the frame that sets isSlowing.
    EXPECT_NEAR(V(boss, directionSpeed), 1.1, 1e-12);
    int frames = 0;
    // isSlowing is above 0 while braking and counts up from -60 while cruising. The limit of 100
    // keeps a turn that never comes from hanging the test.
    while (V(boss, isSlowing) > 0 && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_EQ(V(boss, isSlowing), -60);
    EXPECT_EQ(V(boss, direction_H), -1);
    Step();
    EXPECT_EQ(V(boss, isSlowing), -59);
    EXPECT_LT(V(boss, directionSpeed), 0);
    // A striker touching two struck instances wears down only the first.
    Val striker = Create(50, 50, a::kTrackReplacement);
    // Both struck instances overlap the striker. One hit takes one hp from the striker, 5 to 4,
    // and one from a single struck instance; which one depends on visiting order, so their sum is
    // checked: 10 - 1 = 9.
    Val struckA = Create(50, 50, a::kNoBonusC);
    Val struckB = Create(52, 52, a::kNoBonusC);
    for (const Val& v : {striker, struckA, struckB}) {
        Of(v)[sprite_index] = Spr(kBox);
        Of(v)[hp] = 5;
    }
    Step();
    EXPECT_EQ(V(striker, hp), 4);
    EXPECT_EQ(V(struckA, hp) + V(struckB, hp), 9);
    // Capt. Pipt beaten: the phase ends without his pose change.
    Of(pipt)[hp] = 0;
    Step();
    EXPECT_EQ(V(director, names::scene), 7);
    // He keeps the sprite the test gave him, whereas wearing the boss down puts him in
    // kSpritePiptAvatarStand.
    EXPECT_EQ(V(pipt, sprite_index), kBox);
}

}  // namespace
