// The sixth boss's director, second half: the boss withdraws, the chase with
// its enemy waves, the departure, the fall, the revival and the end of the
// encounter, on the fixture of Boss6Fixture.h. The actors are plain
// instances: each test plays their part by setting what their own code
// would, and checks what the director does in return.
#include "tests/game/bosses/Boss6Fixture.h"

namespace {

// Instances keep their places in single precision.
#define EXPECT_NEAR_F(a, b) EXPECT_NEAR(a, b, 1e-4)

constexpr double kGravity = 0.2;
constexpr double kClosingX = 1000, kClosingY = 400;

class Boss6Finale : public Boss6 {
protected:
    void SetUp() override {
        Boss6::SetUp();
        if (HasFatalFailure()) return;
        global[g::gravity] = kGravity;
        global[g::layer_Player] = 30;
        global[g::layer_Objects_Front] = 15;
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = 0;
        Of(boss)[speed_V] = 0;
        leader = Create(250, 100, a::oPlayer_Ruzova);
        Of(leader)[pause_Action] = 0;
        Of(leader)[image_speed] = 0;
        Of(leader)[sfx_Action] = -1;
        Of(leader)[sfx_Action2] = -1;
        Of(leader)[speed_V] = 0;
        // The chase's wave: beetles and region enemies by turns.
        for (int i = 0; i < 12; ++i) Of(director)[enemyType][i] = Obj(i % 2 == 0 ? kBeetleObject : kRegionObject);
        Of(Inst(143963))[scrollSpeedX] = -0.4;
        Of(Inst(143968))[scrollSpeedX] = -0.3;
    }
    // A controlled player with a height, for the flame's place.
    Val Revivable(double px, int32_t number, bool duck) {
        Val p = Character(px, 200, number, duck);
        Of(p)[object_Height] = 20;
        Of(p)[isDead] = 1;
        return p;
    }
    Val Closer() { return frame->Call(fn::instance_find, Obj(a::oRuzova), 0); }

    Val leader;
};

// ---- the whole closing half ----

TEST_F(Boss6Finale, ScenesSevenToFifteenRunInOrderWithTheirTimingsToTheEndOfTheEncounter) {
    Val duck = Revivable(100, 0, true);
    Val turtle = Revivable(140, 1, false);
    Val pipt = Create(300, 150, a::oPlayer_CaptPipt);
    Of(pipt)[sprite_index] = Spr(kBox);
    Val prop = Create(600, 300, a::kBoss6ArenaProp);
    Val camera = Create(0, 0, a::oCamera);
    Val music = Count(a::oMusic) == 0 ? Create(0, 0, a::oMusic) : frame->Call(fn::instance_find, Obj(a::oMusic), 0);
    Val anchor = Create(kClosingX, kClosingY, a::oGoal_Spring);
    frame->Call(fn::instance_deactivate_object, anchor);
    Of(Inst(kWeatherId))[weather_Activate] = frame->Method(boss6test_weather_Activate);
    Val front = Create(0, 0, kPieceObject);
    for (int32_t id : kCloudIds) Of(Inst(id))[frontCloud] = front;
    frame->Call(fn::instance_deactivate_object, Inst(kSceneryId));
    Val stars[3] = {Create(0, 0, a::kBonusBackgroundSemiFar), Create(0, 0, a::kBonusBackgroundFar),
                    Create(0, 0, a::kBonusBackgroundStatic)};
    Enter(7);

    // Scene 7: the glide until frame 119, Capt. Pipt's hop on 120, the
    // leader's leap on 150; the leader's readiness is looked at from 151.
    Step();
    EXPECT_NEAR(V(boss, x), -400 + 570 * 0.025, 1e-4);
    EXPECT_NEAR(V(boss, y), 300 - 240 * 0.02, 1e-4);
    Step(119);
    EXPECT_EQ(Real(Of(boss)[names::alarm][0]), 1);
    EXPECT_EQ(V(pipt, sprite_index), a::kSpritePiptAvatarHop);
    EXPECT_EQ(V(pipt, speed_V), -4.199999999999999);
    EXPECT_EQ(V(pipt, object_Direction), -1);
    EXPECT_EQ(V(pipt, isActive), 0);
    Step(29);
    Of(leader)[pause_Action] = 9999;
    Step();
    EXPECT_EQ(V(director, names::scene), 7);
    EXPECT_EQ(V(leader, isActive), 2);
    EXPECT_EQ(V(leader, sprite_index), a::kSpriteRuzovaAvatarRam);
    Step();
    EXPECT_EQ(V(director, names::scene), 8);

    // Scene 8: the boss climbs 6.3 px a frame to -40 and waits for the
    // leader's landing.
    const double climbFrom = V(boss, y);
    Step();
    EXPECT_NEAR(V(boss, y), climbFrom - 6.3, 1e-4);
    Step(40);
    EXPECT_EQ(V(boss, y), -40);
    EXPECT_EQ(V(director, names::scene), 8);
    Of(leader)[sprite_index] = Spr(a::kSpriteRuzovaAvatarLanded);
    Step();
    EXPECT_EQ(V(director, names::scene), 9);
    EXPECT_EQ(V(leader, isActive), 4);
    EXPECT_EQ(V(leader, pause_Action), 0);

    // Scene 9: told on frame 30, gone once past the view's left edge.
    Step(30);
    EXPECT_EQ(V(leader, sprite_index), a::kSpriteRuzovaAvatarRun);
    EXPECT_EQ(Heard("sfx_Play(126,80,0,0.8,-1)"), 1u);
    EXPECT_EQ(V(pipt, object_Direction), -1);
    Of(leader)[x] = -30;
    Step();
    EXPECT_EQ(V(director, names::scene), 9);
    Of(leader)[x] = -30.1;
    Step();
    EXPECT_EQ(V(director, names::scene), 10);

    // Scene 10: the bars leave from 30, the cover holds from 30, the
    // rebuild on 90, the starting points on 150, the frozen refill on 240.
    Step(30);
    EXPECT_EQ(V(director, healthBarOffsetY), 5);
    EXPECT_EQ(Heard("screenTransition(u,u,9999,2304,2304,u,u,1,1,-1,-1,u,u,u,u,u)"), 1u);
    Step(30);
    EXPECT_EQ(G(g::cutscene_Cinematic), 1);
    EXPECT_EQ(V(director, healthBarOffsetY), 100);
    Step(30);
    EXPECT_EQ(Bar(0, 0), a::sBoss6Bar_Chase);
    EXPECT_EQ(Bar(1, 0), 28);
    EXPECT_EQ(V(g_cover, transitionPause), 60);
    EXPECT_EQ(Heard("camera_Unlock"), 1u);
    EXPECT_FALSE(Active(pipt));
    EXPECT_FALSE(Active(prop));
    EXPECT_NEAR_F(V(Inst(143963), scrollSpeedX), 0.8);
    EXPECT_NEAR_F(V(Inst(143968), scrollSpeedX), 0.6);
    EXPECT_EQ(Heard("update_Scroll(0.8"), 1u);
    EXPECT_EQ(V(Inst(143966), startY), -9999);
    EXPECT_EQ(V(Inst(143970), startY), -9999);
    EXPECT_EQ(V(Inst(143976), startY), 9999);
    EXPECT_EQ(G(g::weather_Wind), 50);
    EXPECT_EQ(G(g::weather_Lightning), 1);
    const Val chaseAnchor = Inst(kChaseAnchorId);
    for (const Val& p : {duck, turtle}) {
        EXPECT_EQ(V(p, x), V(chaseAnchor, bbox_right) + 40);
        EXPECT_EQ(V(p, y), V(chaseAnchor, bbox_top) + 10);
        EXPECT_EQ(V(p, last_GroundY), 0);
    }
    EXPECT_EQ(V(camera, x), V(chaseAnchor, bbox_right) - 213);
    EXPECT_EQ(V(camera, y), V(duck, y));
    EXPECT_EQ(V(boss, x), 0);
    EXPECT_EQ(V(boss, y), 0);
    EXPECT_EQ(V(boss, pause_Action), 120);
    EXPECT_EQ(V(boss, isActive), 0);
    Step(60);
    EXPECT_EQ(V(leader, x), 220);
    EXPECT_EQ(V(leader, y), 100);
    EXPECT_EQ(V(leader, isActive), 5);
    EXPECT_EQ(V(leader, depth), 40);
    EXPECT_EQ(V(leader, object_Direction), -1);
    EXPECT_EQ(V(boss, x), 420);
    EXPECT_EQ(V(boss, y), 210);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteStormRest);
    EXPECT_EQ(V(boss, object_Direction), 1);
    Step(79);
    EXPECT_EQ(V(director, healthBarOffsetY), 0);
    Step(10);
    EXPECT_EQ(G(g::pause_All), 0);
    Step();
    EXPECT_EQ(V(leader, isActive), 1);
    EXPECT_EQ(V(director, scene_Time), 9999);
    EXPECT_EQ(StepWhilePaused(200), 112);
    EXPECT_EQ(Bar(1, 0), 0);
    EXPECT_EQ(V(director, names::scene), 11);
    EXPECT_EQ(G(g::cutscene_Cinematic), 0);

    // Scene 11: the boss drifts toward the leader at its caps; the first
    // enemy enters on frame 150; the boss's defeat ends the chase.
    Step();
    EXPECT_NEAR_F(V(boss, x), 420 - 0.725);
    EXPECT_NEAR_F(V(boss, y), 210 - 0.3625);
    Step(148);
    EXPECT_EQ(Count(kBeetleObject), 0);
    Step();
    ASSERT_EQ(Count(kBeetleObject), 1);
    Val beetle = frame->Call(fn::instance_find, Obj(kBeetleObject), 0);
    EXPECT_NEAR_F(V(beetle, x), -50 + 2.9);
    EXPECT_EQ(V(beetle, y), 100);
    EXPECT_EQ(V(director, enemyCountdown), 150);
    Of(boss)[hp] = 0;
    Step();
    EXPECT_EQ(V(director, names::scene), 12);
    EXPECT_EQ(V(director, enemyCountdown), 1);
    EXPECT_EQ(Heard("enemy_Damage("), 1u);
    EXPECT_EQ(V(leader, isActive), 10);
    EXPECT_EQ(V(leader, sprite_index), a::kSpriteRuzovaAvatarFly);
    EXPECT_EQ(G(g::cutscene_Cinematic), 1);

    // Scene 12: the leader settles beside the centre, changes on 120, rises
    // once its animation is past 13; the cover on 210; the hand-over on 330.
    Of(leader)[x] = 111.5;
    Of(leader)[y] = 119.2;
    Step(3);
    EXPECT_EQ(V(leader, x), 110);
    EXPECT_EQ(V(leader, y), 120);
    Step(117);
    EXPECT_EQ(V(leader, sprite_index), a::kSpriteRuzovaAvatarRam);
    EXPECT_EQ(V(leader, image_index), 8);
    EXPECT_EQ(Real(Of(leader)[duckSprite][1]), a::kSpriteRuzovaAvatarDuckLeave);
    EXPECT_EQ(Real(Of(leader)[turtleSprite][1]), a::kSpriteRuzovaAvatarTurtleLeave);
    EXPECT_EQ(Heard("sfx_Play(127,80,0,0.8"), 1u);
    Step();
    EXPECT_EQ(V(leader, y), 120);
    // A sprite long enough to be past its frame 13.
    Of(leader)[sprite_index] = Spr(a::sBoss6Bar_Right);
    Of(leader)[image_index] = 14;
    Step();
    EXPECT_EQ(V(leader, y), 113);
    EXPECT_EQ(Heard("sfx_Play(389,100,0,u,-1)"), 1u);
    Step(88);
    EXPECT_EQ(Heard("screenTransition(u,u,9999,2304,2304,u,u,2,u,-1,u,u,u,u,u,u)"), 1u);
    EXPECT_EQ(Heard("music_Fade(0,2000)"), 1u);
    EXPECT_EQ(Heard("sound_Ambience(80,u,u,u,0,u)"), 1u);
    Step(20);
    EXPECT_EQ(V(director, healthBarOffsetY), 100);
    Step(99);
    EXPECT_EQ(V(director, names::scene), 12);
    Step();
    EXPECT_EQ(V(director, names::scene), 13);
    EXPECT_FALSE(Active(Inst(kRemovedId)));
    EXPECT_EQ(V(Inst(143963), scrollSpeedX), 0.05);
    EXPECT_EQ(V(Inst(143963), startY), -50);
    EXPECT_EQ(V(Inst(143968), scrollSpeedX), 0.025);
    EXPECT_EQ(V(Inst(143966), startY), 0);
    EXPECT_EQ(V(Inst(143978), startY), -9999);
    EXPECT_EQ(V(Inst(kSceneryId), y), 360);
    EXPECT_EQ(V(Inst(kCloudIds[1]), y), 360);
    EXPECT_EQ(V(front, y), 360);
    EXPECT_EQ(V(boss, x), 150);
    EXPECT_EQ(V(boss, y), 280);
    EXPECT_EQ(V(boss, depth), 15);
    EXPECT_EQ(V(boss, canHover), 0);
    EXPECT_EQ(Heard("camera_Unlock"), 2u);
    EXPECT_EQ(V(g_cover, transitionPause), 30);

    // Scene 13: the ambience fades in, the poses, the drift, the sinking,
    // the last drift under the cover, and the closing place on 1020.
    Step();
    EXPECT_EQ(Heard("sound_Ambience(u,u,u,u,0.02,u)"), 1u);
    Step(59);
    EXPECT_EQ(V(director, gain), 1);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteStormRoar);
    EXPECT_EQ(Heard("sfx_Play(112,100,0,1,u,u,u,u,0.6)"), 1u);
    EXPECT_EQ(Heard("weather_Activate(1)"), 1u);
    Step(60);
    EXPECT_EQ(V(boss, depth), 20);
    Step(60);
    EXPECT_NEAR(V(boss, x), 130, 1);
    EXPECT_NEAR(V(boss, y), 90, 2);
    const double beforeSink = V(boss, y);
    Step(30);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteStormEnter);
    EXPECT_NEAR_F(V(boss, y), beforeSink + 2 + 0.01);
    Step(240);
    EXPECT_EQ(V(boss, speed_V), 0.4);
    EXPECT_EQ(V(boss, y), 145);
    Step(120);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteStormHold);
    EXPECT_EQ(Heard("sfx_Play(111,100,0,u,u,u,u,u,0.7)"), 1u);
    Step(270);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteStormFallen);
    EXPECT_EQ(Heard("screenTransition(180,120,9999,u,u,u,u,u,u,u,u,u,u,u,u,u)"), 1u);
    const double lastX = V(boss, x);
    Step();
    EXPECT_NEAR_F(V(boss, x), lastX + 0.4);
    Step(178);
    EXPECT_EQ(V(director, names::scene), 13);
    const size_t statesBefore = Heard("set_State(0)");
    Step();
    EXPECT_EQ(V(director, names::scene), 14);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(V(g_cover, transitionPause), 90);
    EXPECT_EQ(V(duck, x), kClosingX - 100);
    EXPECT_EQ(V(turtle, x), kClosingX - 90);
    EXPECT_EQ(V(turtle, y), kClosingY);
    EXPECT_EQ(V(duck, state_SWIM_ID), -4);
    EXPECT_EQ(Heard("set_State(0)") - statesBefore, 2u);
    EXPECT_EQ(V(camera, x), kClosingX - 100);
    ASSERT_EQ(Count(a::oRuzova), 1);
    Val closer = Closer();
    EXPECT_EQ(V(closer, x), kClosingX - 140);
    EXPECT_EQ(V(closer, y), kClosingY + 17);
    EXPECT_EQ(V(closer, startY), kClosingY + 17);
    EXPECT_EQ(V(closer, object_Direction), 1);
    EXPECT_EQ(Heard("music_setTrack(1,1,87,0,1)"), 1u);
    EXPECT_EQ(Heard("music_Fade(1,1000)"), 1u);
    EXPECT_EQ(Real(Of(music)[jukeboxMode][0]), 87);
    EXPECT_EQ(V(music, music_Restart), 0);
    SetView(kClosingX - 200, kClosingY - 100);

    // Scene 14: the walk, the poses, the stars, the flame on 360; the
    // revival when the flame reaches its frame 21; the fall to the landing.
    Step(149);
    EXPECT_EQ(V(closer, x), kClosingX - 140 + 29.5);
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaStand);
    Step();
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaRest);
    Step(90);
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaLoop);
    EXPECT_EQ(Heard("sfx_Play(115,80,0)"), 1u);
    Step(120);
    EXPECT_EQ(Heard("sfx_Play(122,100,0,1)"), 1u);
    EXPECT_EQ(Heard("effect(304,2091,"), 2u);
    EXPECT_NEAR(V(stars[0], image_alpha), 0.3, 1e-6);
    EXPECT_NEAR(V(stars[1], image_alpha), 0.27, 1e-6);
    EXPECT_NEAR(V(stars[2], image_alpha), 0.24, 1e-6);
    Val flame = Of(director)[spawnerFlame];
    ASSERT_TRUE(Active(flame));
    Of(flame)[image_speed] = 0;
    Step(5);
    EXPECT_NEAR_F(V(closer, y), kClosingY + 17 - 2);
    Of(flame)[image_index] = 21;
    Step();
    EXPECT_EQ(V(director, scene_Time), 600);
    EXPECT_EQ(V(director, spawnerFlame), -4);
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaJump);
    EXPECT_EQ(Heard("squish_Set(0.8,1.2)"), 1u);
    for (const Val& p : {duck, turtle}) {
        EXPECT_EQ(V(p, isDead), 0);
        EXPECT_EQ(V(p, speed_V), -5.6);
        EXPECT_EQ(V(p, flag_Style), 1);
    }
    EXPECT_EQ(Heard("sfx_Play(191,100,0,1)"), 1u);
    EXPECT_EQ(Heard("sfx_Play(356,100,0,1)"), 1u);
    // The fall: rising no faster than 2.8 and falling no faster than 2 a
    // frame until it is back on its resting height.
    double fallY = V(closer, y), fallSpeed = -5.6;
    int fallFrames = 0;
    do {
        fallSpeed = std::clamp(fallSpeed + kGravity, -2.8, 2.0);
        fallY = std::clamp(fallY + fallSpeed, 0.0, kClosingY + 17);
        ++fallFrames;
    } while (fallY != kClosingY + 17);
    EXPECT_EQ(StepWhileScene(14, 400), fallFrames);
    EXPECT_EQ(V(director, names::scene), 15);
    EXPECT_EQ(V(closer, y), kClosingY + 17);
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaRest);
    EXPECT_EQ(Heard("squish_Set(1.2,0.8)"), 1u);
    // The stars stopped where the flame left them.
    EXPECT_NEAR(V(stars[0], image_alpha), 0.0025 * 125, 1e-6);

    // Scene 15: the bow on 120, the hop on 240, in front from 270, and the
    // end once the closing actor is 50 px below the view.
    Of(closer)[speed_V] = 0;
    Step(120);
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaBow);
    EXPECT_EQ(Heard("sfx_Play(113,80,0,0.6"), 1u);
    Step(120);
    EXPECT_EQ(V(closer, sprite_index), a::kSpriteRuzovaJump);
    EXPECT_EQ(Heard("sfx_Play(185,80,0,0.6"), 1u);
    EXPECT_EQ(V(closer, x), kClosingX - 140 + 29.5);
    Step();
    EXPECT_NEAR_F(V(closer, x), kClosingX - 140 + 29.5 + 0.25);
    EXPECT_NEAR_F(V(closer, y), kClosingY + 17 - 5.4);
    double hopY = V(closer, y), hopSpeed = -5.4;
    int hopFrames = 0;
    while (hopY <= kClosingY + 80 + 50) {
        hopSpeed = std::min(hopSpeed + kGravity, 2.0);
        hopY += hopSpeed;
        ++hopFrames;
    }
    ASSERT_GT(hopFrames, 29);
    Step(hopFrames - 1);
    EXPECT_TRUE(Active(director));
    EXPECT_EQ(V(closer, depth), 15 - 200);
    Step();
    EXPECT_FALSE(Active(director));
    EXPECT_EQ(V(closer, speed_V), 0);
    EXPECT_EQ(G(g::cutscene_Cinematic), 0);
    EXPECT_EQ(Heard("camera_Unlock"), 3u);
    EXPECT_EQ(V(camera, hardLockX), kClosingX - 200);
}

// ---- the details of single scenes ----

TEST_F(Boss6Finale, TheWithdrawalWaitsForFrame120AndLeavesAFallenCaptPiptAlone) {
    Val fallen = Create(300, 150, a::oPlayer_CaptPipt);
    Of(fallen)[sprite_index] = Spr(a::kSpritePiptAvatarDefeat);
    Of(fallen)[speed_V] = 0;
    Of(fallen)[isActive] = 1;
    Of(leader)[pause_Action] = 9999;
    Enter(7);
    EXPECT_EQ(StepWhileScene(7, 200), 120);
    EXPECT_EQ(V(fallen, speed_V), 0);
    EXPECT_EQ(V(fallen, isActive), 1);
    EXPECT_EQ(V(fallen, sprite_index), a::kSpritePiptAvatarDefeat);
}

TEST_F(Boss6Finale, TheLeaderIsToldWhichKindsOfCharacterLiveOnFrame30) {
    struct Case {
        bool duck0, duck1, dead0, dead1;
        double duckFlag, turtleFlag;
    };
    const Case cases[] = {
        {true, false, false, false, 1, 1},  // one of each
        {true, true, false, false, 1, 0},   // two ducks
        {false, false, false, false, 0, 1}, // two of the other kind
        {true, false, true, false, 0, 1},   // the duck is dead
        {true, false, true, true, 0, 0},    // nobody lives
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duck0 << c.duck1 << c.dead0 << c.dead1);
        Val p0 = Character(100, 200, 0, c.duck0);
        Val p1 = Character(140, 200, 1, c.duck1);
        global[g::player_isDead][0] = c.dead0 ? 1 : 0;
        global[g::player_isDead][1] = c.dead1 ? 1 : 0;
        Of(leader)[x] = 250;
        Enter(9);
        Step(30);
        EXPECT_EQ(Real(Of(leader)[duckSprite][0]), c.duckFlag);
        EXPECT_EQ(Real(Of(leader)[turtleSprite][0]), c.turtleFlag);
        EXPECT_EQ(V(director, names::scene), 9);
        frame->Call(fn::instance_destroy, p0);
        frame->Call(fn::instance_destroy, p1);
    }
    // A leader already past the left edge ends the scene on its first frame,
    // before it is told anything.
    Of(leader)[sprite_index] = Spr(kBox);
    Of(leader)[x] = -31;
    Enter(9);
    Step();
    EXPECT_EQ(V(director, names::scene), 10);
    EXPECT_EQ(V(leader, sprite_index), kBox);
}

TEST_F(Boss6Finale, TheWavesEnterBesideTheLeaderAndStepThroughTheListWithWraparound) {
    struct Height {
        double leaderY, speedV, enemyY;
    };
    // Moving up puts the enemy 20 above the leader, down 20 below, still
    // level; never outside 20 px inside the view.
    for (const Height& h : {Height{100, -1, 80}, Height{100, 2, 120}, Height{100, 0, 100}, Height{5, 0, 20},
                            Height{170, 1, 160}}) {
        SCOPED_TRACE(h.leaderY);
        Of(leader)[y] = h.leaderY;
        Of(leader)[speed_V] = h.speedV;
        Of(director)[enemyValue] = 10;
        Of(director)[enemyCountdown] = 1;
        Enter(11);
        Step();
        Val made = frame->Call(fn::instance_find, Obj(kBeetleObject), 0);
        ASSERT_TRUE(Active(made));
        EXPECT_EQ(V(made, y), h.enemyY);
        EXPECT_EQ(V(made, baseObject), a::oBeevy);
        // The beetle's set-up matches one of its three looks.
        if (frame->Has(made, canBeJumped)) {
            EXPECT_EQ(V(made, canBeJumped), 0);
            EXPECT_EQ(Real(Of(made)[accessoryVariants][0]), 3);
        }
        if (frame->Has(made, canBeAttacked_Front)) {
            EXPECT_EQ(V(made, canBeAttacked_Front), 0);
            EXPECT_EQ(Real(Of(made)[accessoryVariants][2]), 4);
        } else {
            EXPECT_EQ(Real(Of(made)[accessoryVariants][3]), 2);
        }
        // 10 plus 2 or 3 wraps past the list's 12 entries to 0 or 1.
        const double next = V(director, enemyValue);
        EXPECT_TRUE(next == 0 || next == 1) << next;
        EXPECT_EQ(V(director, enemyCountdown), 150);
        frame->Call(fn::instance_destroy, made);
    }
    // A region enemy gets a tracker that follows it.
    Of(director)[enemyValue] = 1;
    Of(director)[enemyCountdown] = 1;
    Enter(11);
    Step();
    ASSERT_EQ(Count(kRegionObject), 1);
    Val region = frame->Call(fn::instance_find, Obj(kRegionObject), 0);
    Val tracker = Of(region)[trackTarget];
    ASSERT_TRUE(Active(tracker));
    EXPECT_EQ(V(tracker, object_index), a::oBalloon);
    EXPECT_EQ(Real(Of(tracker)[trackTarget]), Real(region));
    EXPECT_GE(V(tracker, regionVariant), 0);
    EXPECT_LE(V(tracker, regionVariant), 4);
    EXPECT_EQ(Heard("spawn_out(1)"), 6u);
    EXPECT_EQ(Heard("spawn_in("), 6u);
}

TEST_F(Boss6Finale, TheChaseDriftIsProportionalUnderItsCapsAndPushesOnlyNonProjectiles) {
    struct Drift {
        double dx, dy, stepX, stepY;
    };
    Of(director)[enemyCountdown] = 0;
    Val walker = Create(50, 50, kBeetleObject);
    Val shot = Create(50, 60, kBeetleObject);
    Of(walker)[isProjectile] = 0;
    Of(shot)[isProjectile] = 1;
    for (const Drift& d : {Drift{100, 100, 0.725, 0.3625}, Drift{-10, 4, -0.5, 0.2}, Drift{0, -1e-6, 0, 0}}) {
        SCOPED_TRACE(d.dx);
        Of(leader)[x] = 200;
        Of(leader)[y] = 100;
        Of(boss)[x] = 200 - d.dx;
        Of(boss)[y] = 100 - d.dy;
        Enter(11);
        Step();
        EXPECT_NEAR_F(V(boss, x), 200 - d.dx + d.stepX);
        EXPECT_NEAR_F(V(boss, y), 100 - d.dy + d.stepY);
    }
    EXPECT_NEAR_F(V(walker, x), 50 + 3 * 2.9);
    EXPECT_EQ(V(walker, object_Direction), -1);
    EXPECT_EQ(V(shot, x), 50);
    // Without a leader the boss heads for the view's centre.
    frame->Call(fn::instance_destroy, leader);
    Of(boss)[x] = 260;
    Of(boss)[y] = 90;
    Step();
    EXPECT_NEAR_F(V(boss, x), 260 - 0.725);
    EXPECT_EQ(V(director, enemyCountdown), 0);
    EXPECT_EQ(Count(kBeetleObject), 2);
}

TEST_F(Boss6Finale, TheDepartureRestsOnTheSideAwayFromTheBoss) {
    struct Case {
        double bossX, restX;
    };
    for (const Case& c : {Case{161, 110}, Case{160, 210}, Case{0, 210}}) {
        SCOPED_TRACE(c.bossX);
        Of(boss)[x] = c.bossX;
        Of(leader)[x] = c.restX + 0.6;
        Of(leader)[y] = 121;
        Enter(12);
        Step();
        // Under a pixel away it snaps; a pixel or more away it steps half.
        EXPECT_EQ(V(leader, x), c.restX);
        EXPECT_EQ(V(leader, y), 120.5);
        EXPECT_EQ(V(boss, isActive), 0);
    }
}

TEST_F(Boss6Finale, WithoutAControlledPlayerTheFlameGoesToAPlayerInViewOrToNobody) {
    Val bystander = Character(100, 100, 0, true);
    Of(bystander)[isPlayer] = 0;
    Of(bystander)[object_Height] = 20;
    Val closer = Create(200, 150, a::oRuzova);
    Of(closer)[startY] = 150;
    Of(closer)[speed_V] = 0;
    Enter(14, 359);
    Step();
    EXPECT_EQ(Heard("effect(304,2091,100,90,"), 1u);
    frame->Call(fn::instance_destroy, Val(Of(director)[spawnerFlame]));
    // Nobody in view: no flame; the clock runs on and the resting actor
    // lands at once on frame 601.
    Of(bystander)[x] = -500;
    Of(director)[spawnerFlame] = -4;
    Enter(14, 359);
    Step();
    EXPECT_EQ(Heard("effect("), 1u);
    EXPECT_EQ(V(director, spawnerFlame), -4);
    EXPECT_EQ(StepWhileScene(14, 400), 241);
    EXPECT_EQ(V(closer, y), 150);
    EXPECT_EQ(V(bystander, isDead), 0);
}

}  // namespace
