// The enemy parents on the stand-in stage: an enemy's creation and its bound
// methods, the movement-pattern settings, and enemies driven frame by frame
// as the enemy batcher drives them (walking and turning at walls and ledges,
// chasing, dropping, swooping, charging), knock-back, death into the death
// actor, the parent's events and enemies meeting each other.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

KWL_BUILTIN(event_perform_object);

namespace {

// What the sound recorder heard: sound index, gain and pitch (NaN when not
// given).
struct Heard {
    double sound, gain, pitch;
};
std::vector<Heard> g_heard;

double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// The copies the enemy's draw asked for, as (x offset, y offset).
std::vector<std::pair<double, double>> g_drawn;

}  // namespace

KWL_ROUTINE_NAMED(enemytest_Draw, "enemytest_Draw", 7) { g_drawn.push_back({Number(arg(0)), Number(arg(1))}); }

KWL_ROUTINE_NAMED(enemytest_Sfx, "enemytest_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(3)), Number(arg(8))});
    Return(-1);
}

namespace {
// Who the damage script hurt (its caller's id) and the knock direction it
// was given; how many times the minigame score was asked for.
struct Hurt {
    double who, knock;
    bool operator==(const Hurt& o) const { return who == o.who && knock == o.knock; }
};
std::vector<Hurt> g_hurt;
int g_scored = 0;
}  // namespace

KWL_ROUTINE_NAMED(enemytest_Damage, "enemytest_Damage", 6) {
    g_hurt.push_back({ToReal(self[id]), Number(arg(3))});
    Return(0);
}
KWL_ROUTINE_NAMED(enemytest_Score, "enemytest_Score", 4) { ++g_scored; }

namespace {

// The kinds the tests drive, under the pattern parents their moves need.
struct Kind {
    int32_t object, parent;
};
const Kind kKinds[] = {
    {a::kIceWalkerA, a::pEnemy_3_Walking},   {a::kKnockable, a::pEnemy_3_Walking},
    {a::kEnemyNoSplash, a::pEnemy_3_Walking}, {a::kPushedEnemy, a::pEnemy_3_Stalking},
    {a::kDropper, a::pEnemy_3_Dropping},   {a::kEdgeCharger, a::pEnemy_3_Static},
    {a::kHardShellB, a::pEnemy_3_Static},    {a::kStackingJumper, a::pEnemy_3_Jumping},
    {a::kNoBonusA, a::pEnemy_3_Static},      {a::kPathSwooper, a::pEnemy_3_Swooping},
    {a::kHardShellA, a::pEnemy_3_Static},    {a::kHopper, a::pEnemy_3_Static},
    {a::kBreakingShot, a::pEnemy_3_Static},  {a::kEnemyHeavy, a::pEnemy_3_Static},
    {a::kTrackReplacement, a::pEnemy_3_Static}, {a::kAccessoryJumperA, a::pEnemy_3_Static},
    {a::kAccessoryJumperB, a::pEnemy_3_Static}, {a::kStackerA, a::pEnemy_3_Jumping},
};

class Enemies : public Stage {
protected:
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            for (const Kind& k : kKinds) {
                table.Object(k.object).parent = k.parent;
                table.objectSprites.push_back({k.object, kBox});
            }
            // The charger's trail shot, a projectile of the game's package
            // (the actor pass reaches it among the projectiles).
            table.Object(a::kSelfHurting).parent = a::pProjectile;
            table.objectSprites.push_back({a::kSelfHurting, kBox});
            table.Bind();
            pack::Builder builder;
            game::WritePackage(builder, table.table, gametest::BarePlayers());
            return builder.Build();
        }();
        return package;
    }
    void SetUp() override {
        // The package differs from the game's table in the parents above.
        m_check = Runner_SetPackageCheck(nullptr);
        Stage::SetUp();
        if (HasFatalFailure()) return;
        PlainPlayerFrame();
        batcher = Create(0, 0, a::oInstanceBatcher_Enemies);
        Of(batcher)[g_Pause_Enemies] = 0;
        Of(batcher)[g_View_X] = 0;
        Of(batcher)[g_View_X2] = 320;
        g_heard.clear();
        sounds = std::make_unique<Swap>(sfx_Play, enemytest_Sfx);
    }
    void TearDown() override {
        sounds.reset();
        Stage::TearDown();
        Runner_SetPackageCheck(m_check);
    }

    // An enemy made during play, spawned and in view.
    Val Enemy(double px, double py, int32_t object) {
        Val inst = Create(px, py, object);
        Of(inst)[isSpawned] = 1;
        Of(inst)[isInView] = 1;
        return inst;
    }
    // A block of the ground.
    Val Ground(double px, double py, double width, double height) {
        Val block = Create(px, py, a::pSolid);
        Of(block)[image_xscale] = width / 16;
        Of(block)[image_yscale] = height / 16;
        return block;
    }
    // One of the enemy's methods called as the batcher calls it.
    template <class... A>
    Val Method(const Val& enemy, const kwl::VarAt& method, A&&... args) {
        Val result;
        for (auto each : frame->With(batcher)) {
            Val bound = Of(enemy)[method];
            result = frame->CallMethod(bound, std::forward<A>(args)...);
        }
        return result;
    }
    Val Control(const Val& enemy, int action) { return Method(enemy, enemyController, batcher, action); }
    // The batcher's moving sequence for one frame, after the controller's
    // action (when one is given).
    void Move(const Val& enemy, int action = -1) {
        if (!IsTrue(Control(enemy, 0)) || !IsTrue(Control(enemy, 3))) return;
        if (action >= 0) Control(enemy, action);
        const double g = G(g::gravity);
        Method(enemy, applyWaitUntilInView);
        Method(enemy, applyGravity, g * 0.95, 0.03375, 0.0675);
        Method(enemy, applyDeflect);
        Method(enemy, applyTurning);
        Method(enemy, applySpeedH);
        Method(enemy, lockMovement);
        Method(enemy, applyCollisionH, 1);
        Method(enemy, applyCollisionV);
        Method(enemy, applySpeedV);
        Method(enemy, applySprite);
    }
    // The flyers' sequence: the controller's action, then free movement.
    void Fly(const Val& enemy, int action) {
        if (!IsTrue(Control(enemy, 0)) || !IsTrue(Control(enemy, 3))) return;
        Control(enemy, action);
        Method(enemy, applyCollisionH, 1);
        Method(enemy, applyCollisionV);
    }
    // The enemy parent's collision event with `with` of the object given, run
    // on enemy with other the touching instance.
    void Touch(const Val& enemy, const Val& touching, int32_t with) {
        for (auto outer : frame->With(touching)) {
            for (auto each : frame->With(enemy)) {
                frame->Call(event_perform_object, Obj(a::pEnemy_1_Collision), 4, Obj(with));
            }
        }
    }
    std::vector<double> SoundsHeard() {
        std::vector<double> out;
        for (const Heard& h : g_heard) out.push_back(h.sound);
        return out;
    }

    Val batcher;
    std::unique_ptr<Swap> sounds;
    Runner_PackageCheck m_check = nullptr;
};

// ---- creation ----

TEST_F(Enemies, CreationGivesTheDefaultsCountsTheEnemyAndBindsTheMethods) {
    const double before = G(g::Bonus_Enemies);
    Val walker = Enemy(100, 100, a::kIceWalkerA);
    // A plain second kind: the saw shells' room start takes them out of the
    // bonus's count, as a free saw's does.
    Enemy(140, 100, a::kKnockable);
    EXPECT_EQ(G(g::Bonus_Enemies), before + 2);
    struct Default {
        const kwl::Var* name;
        double value;
    };
    const Default kDefaults[] = {
        {&hp, 1},          {&isActive, 0},        {&isTurning_Window, 8}, {&isTurning_Window_Half, 4},
        {&canTurn, 1},     {&sprite_Loop, 1},     {&last_X, 100},         {&last_Y, 100},
        {&saved_offset_X, 0}, {&saved_offset_Y, 0}, {&collisionTarget, -1}, {&cork, -1},
        {&cork_ShootSpeed, 2.25}, {&cork_DistanceThreshold, 50}, {&pEmitter, 1}, {&cooldown_LedgeChecks, 15},
        {&swimming_WaterType, -1}, {&canBeAttacked_Front, 0}, {&canDie, 1},
    };
    for (const Default& d : kDefaults) EXPECT_EQ(V(walker, *d.name), d.value) << d.name->text;
    for (const kwl::Var* method : {&enemyController, &applyFacesPlayer, &applyGravity, &applyWaitUntilInView,
                                   &applyCollisionH, &applyCollisionV, &applyDeflect, &applySFX, &applySpeedH,
                                   &applySpeedV, &applySprite, &applyTurning, &lockMovement}) {
        EXPECT_TRUE(IsMethod(Of(walker)[*method])) << method->text;
    }
    // The walker's own room start ran from its creation.
    EXPECT_EQ(V(walker, ledgeChecks), 1);
    EXPECT_EQ(V(walker, move_Speed), 1);
    EXPECT_EQ(V(walker, sound_Timer), 60);
}

TEST_F(Enemies, AnEnemyMadeAsTheRoomStartsLeavesItsRoomStartToTheRoom) {
    global[g::room_JustStarted] = 1;
    Val early = Enemy(100, 100, a::kPathSwooper);
    // Only the creation's own settings, which know the pattern: no distance.
    EXPECT_EQ(V(early, swoop_DropDistance), -10);
    EXPECT_EQ(V(early, canSwoop), 1);
    global[g::room_JustStarted] = 0;
    Val late = Enemy(100, 100, a::kPathSwooper);
    EXPECT_EQ(V(late, swoop_DropDistance), 60);
    EXPECT_EQ(V(late, move_Speed), 3);
    EXPECT_EQ(V(late, canCollide), 0);
    EXPECT_EQ(V(late, waitUntilInView), 5);
    // Flying patterns take their depth five frames after creation.
    EXPECT_EQ(ToReal(Of(late)[names::alarm][10]), 5);
}

// An instance of the bare parent names no base kind: it has no pattern and
// no error comes of it.
TEST_F(Enemies, TheBareParentHasNoPattern) {
    Val bare = Enemy(100, 100, a::pEnemy_1_Collision);
    EXPECT_EQ(V(bare, canFly), 0);
    EXPECT_EQ(V(bare, canSwoop), 0);
    EXPECT_EQ(V(bare, canCollide), 1);
    EXPECT_TRUE(IsMethod(Of(bare)[enemyController]));
}

// ---- pattern settings ----

TEST_F(Enemies, EachPatternWritesItsSettingsAtRoomStart) {
    struct Row {
        int32_t object;
        double window, pattern, power, speed, hovers, dealsDamage, ledges;
    };
    const Row kRows[] = {
        // walker: ledge checks, speed 1, always harmful
        {a::kIceWalkerA, 0, 0, 0, 1, 0, 1, 1},
        // the harmless walker keeps its ledge checks off and deals no damage
        {a::kEnemyNoSplash, 0, 0, 0, 1.5, 0, 0, 0},
        // dropping: window 30, pattern 3, jump power 0.75
        {a::kDropper, 30, 3, 0.75, 0, 0, 1, 0},
        // stalking: pattern 5, speed 2
        {a::kPushedEnemy, 0, 5, 0, 2, 0, 1, 0},
        // the stacking jumper: window 90, jump power -4.5
        {a::kStackingJumper, 90, 0, -4.5, 0, 0, 1, 0},
    };
    for (const Row& r : kRows) {
        Val e = Enemy(100, 100, r.object);
        SCOPED_TRACE(r.object);
        EXPECT_EQ(V(e, pause_Action_Window), r.window);
        EXPECT_EQ(V(e, move_Pattern), r.pattern);
        EXPECT_EQ(V(e, power_Jump), r.power);
        EXPECT_EQ(V(e, move_Speed), r.speed);
        EXPECT_EQ(V(e, canHover), r.hovers);
        EXPECT_EQ(V(e, dealsDamage), r.dealsDamage);
        EXPECT_EQ(V(e, ledgeChecks), r.ledges);
    }
    // The dropping pattern leaves the axis unset: a text that matches no axis.
    Val dropper = Enemy(100, 100, a::kDropper);
    EXPECT_TRUE(IsString(Of(dropper)[move_Direction]));
    EXPECT_EQ(V(dropper, petals), -1);
    EXPECT_EQ(V(Enemy(100, 100, a::kStackingJumper), canJump), 1);
}

// ---- moving ----

TEST_F(Enemies, AWalkerWalksAndTurnsAtAWallAndAtALedge) {
    Ground(0, 160, 320, 16);
    Ground(240, 96, 16, 64);  // a wall on the right
    Val walker = Enemy(200, 140, a::kIceWalkerA);
    Of(walker)[object_Direction] = 1;
    for (int n = 0; n < 10; ++n) Move(walker);
    EXPECT_EQ(V(walker, onGround), 1);
    EXPECT_NEAR(V(walker, y), 144, 1);
    const double x0 = V(walker, x);
    Move(walker);
    EXPECT_EQ(V(walker, x), x0 + 1);  // a pixel a frame toward the wall
    double farthest = x0;
    for (int n = 0; n < 60; ++n) {
        Move(walker);
        farthest = std::max(farthest, V(walker, x));
    }
    EXPECT_LE(farthest + 16, 241);  // never into the wall
    EXPECT_EQ(V(walker, object_Direction), -1);
    EXPECT_LT(V(walker, x), farthest - 20);

    // The ground ends at x 0: walking left it turns back at the ledge.
    Val onLedge = Enemy(60, 144, a::kIceWalkerA);
    Of(onLedge)[object_Direction] = -1;
    double nearest = 60;
    for (int n = 0; n < 120; ++n) {
        Move(onLedge);
        nearest = std::min(nearest, V(onLedge, x));
    }
    EXPECT_NEAR(V(onLedge, y), 144, 1);  // still on the ground
    EXPECT_GE(nearest, -8);
    EXPECT_EQ(V(onLedge, object_Direction), 1);
}

TEST_F(Enemies, ATurnFlipsTheFacingHalfWayButMovesTheNewWayAtOnce) {
    Val walker = Enemy(100, 100, a::kIceWalkerA);
    Of(walker)[object_Direction] = 1;
    Of(walker)[speed_H] = -1;  // sent back by a wall
    std::vector<double> facing, speed;
    for (int n = 0; n < 9; ++n) {
        Method(walker, applyTurning);
        Method(walker, applySpeedH);
        facing.push_back(V(walker, object_Direction));
        speed.push_back(V(walker, speed_H));
    }
    EXPECT_EQ(facing, (std::vector<double>{1, 1, 1, 1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(speed, (std::vector<double>(9, -1)));
    // With canTurn 0 no turn ever takes: the knock-back is cleared instead.
    Of(walker)[canTurn] = 0;
    Of(walker)[speed_H] = 1;
    Of(walker)[accel_Deflect] = 2;
    Method(walker, applyTurning);
    EXPECT_EQ(V(walker, object_Direction), -1);
    EXPECT_EQ(V(walker, accel_Deflect), 0);
}

TEST_F(Enemies, AChaserRunsAtTheFirstPlayerAndTurnsBackPastIt) {
    Ground(0, 160, 400, 16);
    Player(250, 144, 0);
    Val chaser = Enemy(100, 144, a::kPushedEnemy);
    Of(chaser)[object_Direction] = -1;
    std::vector<double> speeds;
    for (int n = 0; n < 60; ++n) {
        Move(chaser, 4);
        speeds.push_back(V(chaser, speed_H));
    }
    // 0.035 x its speed of 2 a frame on the ground (three quarters of it
    // while it turns from rest), held just under its speed.
    EXPECT_NEAR(speeds[0], 0.0525, 1e-9);
    EXPECT_NEAR(speeds[1], 0.1225, 1e-9);
    EXPECT_NEAR(speeds.back(), 1.9925, 1e-9);
    for (double s : speeds) EXPECT_LE(s, 2);
    EXPECT_EQ(V(chaser, object_Direction), 1);
    // Past the player it brakes and comes back.
    for (int n = 0; n < 120; ++n) Move(chaser, 4);
    EXPECT_LT(V(chaser, speed_H), 0);
    EXPECT_EQ(V(chaser, object_Direction), -1);
    // Only this kind answers 1.
    EXPECT_EQ(ToReal(Control(chaser, 4)), 1);
    EXPECT_EQ(ToReal(Control(Enemy(50, 144, a::kIceWalkerA), 4)), 0);
}

// A warning enemy that sees a player pass below it ahead pops the target
// it carries: the target dies and is removed, the warning enemy stays.
TEST_F(Enemies, AWarningEnemyPopsItsTargetOverAPlayerBelowItAhead) {
    Val warner = Enemy(100, 40, a::kRegionEnemyB);
    Val target = Enemy(100, 30, a::kDropper);
    Of(warner)[beware] = 1;
    Of(warner)[move_Speed] = 0;
    Of(warner)[trackTarget] = target;
    // Facing right, it has the player ahead of it: 60 px on and 100 px down.
    Of(warner)[object_Direction] = 1;
    Val p = Player(160, 140, 0);
    Of(p)[state_MOUNT_ID] = -4;
    global[g::view_Y] = 0;
    Control(warner, 6);
    EXPECT_EQ(V(target, destroy), 9999);
    EXPECT_NE(V(warner, destroy), 9999);
    EXPECT_TRUE(Active(warner));
}

TEST_F(Enemies, ADropperFallsWaitsAndRisesBack) {
    Val dropper = Enemy(100, 40, a::kDropper);
    Of(dropper)[isDropping] = 0;
    const double top = V(dropper, origin_Y);
    double lowest = top;
    int waitedAtBottom = 0;
    bool rose = false;
    for (int n = 0; n < 400 && !rose; ++n) {
        Control(dropper, 5);
        lowest = std::max(lowest, V(dropper, y));
        if (V(dropper, isDropping) < -1) ++waitedAtBottom;
        if (waitedAtBottom > 0 && V(dropper, isDropping) > 0) rose = true;
    }
    // It falls past its distance (120) less the 10 px lead, waits the window
    // (30 frames) at the bottom and comes back to its origin.
    EXPECT_GT(lowest - top + 10, 120);
    EXPECT_LT(lowest - top, 120);
    EXPECT_EQ(waitedAtBottom, 29);
    EXPECT_TRUE(rose);
    EXPECT_NEAR(V(dropper, y), top, 1);
    EXPECT_EQ(V(dropper, isDropping), 30);
}

TEST_F(Enemies, ASwooperDivesAtAPlayerBelowAndInFrontThenLeaves) {
    Val swooper = Enemy(100, 40, a::kPathSwooper);
    Of(swooper)[object_Direction] = 1;
    Val player = Player(200, 100, 0);
    Fly(swooper, 7);
    EXPECT_EQ(V(swooper, InProximity), 1);
    EXPECT_EQ(V(swooper, pause_Action), 36);
    std::vector<double> phases;
    for (int n = 0; n < 80; ++n) {
        Fly(swooper, 7);
        phases.push_back(V(swooper, InProximity));
    }
    // 36 frames of wind-up, a dive of 60 / 3.6 frames, then away for good.
    EXPECT_EQ(phases[34], 1);
    EXPECT_EQ(phases[35], 2);
    EXPECT_EQ(phases[35 + 16], 2);
    EXPECT_EQ(phases[35 + 17], 3);
    EXPECT_EQ(phases.back(), 3);
    EXPECT_EQ(V(swooper, speed_V), -0.3);  // climbing at the limit
    EXPECT_GT(V(swooper, speed_H), 2);
    EXPECT_EQ(SoundsHeard(), (std::vector<double>{a::kSoundSwoopWindUp, a::kSoundSwoopDive}));
    // A player behind it does not set it off.
    Val other = Enemy(300, 40, a::kPathSwooper);
    Of(other)[object_Direction] = -1;
    Of(player)[x] = 380;
    Fly(other, 7);
    EXPECT_EQ(V(other, InProximity), 0);
}

TEST_F(Enemies, AChargerWindsUpChargesAndLeavesATrail) {
    Ground(0, 160, 320, 16);
    Val charger = Enemy(60, 100, a::kEdgeCharger);
    Of(charger)[move_Direction] = 1;
    Of(charger)[move_Distance] = 1;
    Player(150, 110, 0);
    Fly(charger, 8);
    ASSERT_EQ(V(charger, InProximity), 1);
    // The shots made so far. The stand-in's shot object has no create event
    // to give a shot the life span the charger reads to find its oldest
    // shot: each new one gets 0 (no limit) here.
    std::vector<double> shots;
    auto collect = [&] {
        const double count = ToReal(frame->Call(fn::instance_number, Obj(a::kSelfHurting)));
        for (double i = 0; i < count; ++i) {
            Val shot = frame->Call(fn::instance_find, Obj(a::kSelfHurting), i);
            if (std::find(shots.begin(), shots.end(), ToReal(shot)) != shots.end()) continue;
            shots.push_back(ToReal(shot));
            Of(shot)[lifeSpan] = 0;
        }
    };
    std::vector<double> speeds;
    std::vector<size_t> shotCounts;
    for (int n = 0; n < 64; ++n) {
        const double atX = V(charger, x), atY = V(charger, y);  // where its action runs, before it moves
        Fly(charger, 8);
        collect();
        speeds.push_back(V(charger, speed_H));
        shotCounts.push_back(shots.size());
        if (shots.size() == 1 && (n == 0 || shotCounts[n - 1] == 0)) {
            // The first shot, 2 px under the charger, 10 in front of its depth.
            Val shot = shots[0];
            EXPECT_EQ(V(shot, x), atX);
            EXPECT_EQ(V(shot, y), atY + 2);
            EXPECT_EQ(V(shot, depth), V(charger, depth) + 10);
            EXPECT_EQ(V(shot, trailTimer), 9999);
            EXPECT_EQ(V(shot, upwardPushThreshold), 0);
            EXPECT_EQ(V(shot, tracker), V(charger, id));
            ASSERT_FALSE(g_heard.empty());
            EXPECT_EQ(g_heard.back().sound, a::kSoundSwimJump);
            EXPECT_EQ(g_heard.back().gain, 0.3);
            EXPECT_EQ(g_heard.back().pitch, 1.2);
        }
    }
    EXPECT_EQ(speeds[22], 0);     // 24 frames of wind-up
    EXPECT_EQ(speeds[23], 0.25);  // then a quarter of its step a frame
    EXPECT_EQ(speeds[24], 0.5);
    EXPECT_EQ(speeds[33], 2.65);  // full speed, and so it stays
    EXPECT_EQ(speeds.back(), 2.65);
    EXPECT_EQ(V(charger, InProximity), 3);
    EXPECT_EQ(V(charger, pause_Action), 9999);
    // The trail: a first shot 9 frames after full speed, then one every 21.
    EXPECT_EQ(shotCounts[41], 0u);
    EXPECT_EQ(shotCounts[42], 1u);
    EXPECT_EQ(shotCounts[62], 1u);
    EXPECT_EQ(shotCounts[63], 2u);
    EXPECT_EQ(SoundsHeard(), (std::vector<double>{a::kSoundChargeStart, a::kSoundDash, a::kSoundSwimJump,
                                                  a::kSoundSwimJump}));
    // A player on its other side does not set a second one off.
    Val idle = Enemy(200, 100, a::kEdgeCharger);
    Of(idle)[move_Direction] = 1;
    Of(idle)[move_Distance] = 1;
    Fly(idle, 8);
    EXPECT_EQ(V(idle, InProximity), 0);
}

// The room's bounds are asked only once a shot is due: a charger past the
// room's left edge, facing out of it, keeps its vertical charge between its
// shots (the bounds test stops an actor leaving sideways from falling).
TEST_F(Enemies, AChargerPastTheRoomsEdgeKeepsItsChargeBetweenShots) {
    Val charger = Enemy(-20, 100, a::kEdgeCharger);
    Of(charger)[move_Direction] = 2;
    Of(charger)[move_Distance] = 1;
    Of(charger)[object_Direction] = -1;
    Of(charger)[InProximity] = 3;
    Of(charger)[speed_V] = 2.65;
    Of(charger)[pause_Action2] = 0;
    Control(charger, 8);
    EXPECT_EQ(V(charger, pause_Action2), 1);
    EXPECT_EQ(V(charger, speed_V), 2.65);
    EXPECT_EQ(V(charger, pause_Action), 9999);
}

TEST_F(Enemies, OrbitsAndSwingsFollowTheirAngle) {
    // The orbit's radius is the square of its distance, either sign.
    for (double distance : {6.0, -6.0}) {
        Val e = Enemy(200, 200, a::kIceWalkerA);
        Of(e)[move_Pattern] = 1;
        Of(e)[move_Speed] = 5;
        Of(e)[move_Direction] = 1;
        Of(e)[move_Distance] = distance;
        for (int n = 0; n < 30; ++n) {
            Control(e, 6);
            EXPECT_NEAR(std::hypot(V(e, x) - 200, V(e, y) - 200), 36, 1e-3);
        }
    }
    // A swing from 90 runs to 270 and back.
    Val swing = Enemy(200, 200, a::kIceWalkerA);
    Of(swing)[move_Pattern] = 2;
    Of(swing)[move_Speed] = 10;
    Of(swing)[move_Direction] = 1;
    Of(swing)[move_Distance] = 4;
    Of(swing)[saved_move_Rotation] = 90;
    Of(swing)[move_Rotation] = 90;
    double low = 360, high = 0;
    for (int n = 0; n < 60; ++n) {
        Control(swing, 6);
        low = std::min(low, V(swing, move_Rotation));
        high = std::max(high, V(swing, move_Rotation));
    }
    EXPECT_EQ(low, 90);
    EXPECT_EQ(high, 270);
}

TEST_F(Enemies, ABackAndForthRunSlowsPastItsDistanceAndReverses) {
    Val e = Enemy(200, 200, a::kIceWalkerA);
    Of(e)[move_Pattern] = 0;
    Of(e)[move_Speed] = 1;
    Of(e)[move_Direction] = 2;  // up and down
    Of(e)[move_Distance] = 30;
    double lowest = 200, highest = 200;
    for (int n = 0; n < 200; ++n) {
        Control(e, 6);
        Method(e, applyTurning);  // counts the slow window down
        lowest = std::max(lowest, V(e, y));
        highest = std::min(highest, V(e, y));
    }
    // It passes the distance (less the 10 px lead) a little and comes back
    // past its origin the other way.
    EXPECT_GT(lowest - 200 + 10, 30);
    EXPECT_LT(lowest - 200, 30);
    EXPECT_LT(highest, 200 - 20);
}

// ---- the sprite and sound methods ----

TEST_F(Enemies, APeriodicSoundIsLouderInACrowd) {
    Val lone = Enemy(100, 100, a::kIceWalkerA);
    Of(lone)[sound_Time] = 60;
    Method(lone, applySFX);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundIceWalker);
    EXPECT_EQ(g_heard[0].gain, 0.5);
    EXPECT_EQ(g_heard[0].pitch, 0.6);
    EXPECT_EQ(V(lone, sound_Time), 0);
    for (int n = 0; n < 4; ++n) Enemy(100, 100, a::kIceWalkerA);
    Of(lone)[sound_Time] = 60;
    Method(lone, applySFX);
    EXPECT_EQ(g_heard.back().gain, 0.75);
    // Position only: nothing counts and nothing plays.
    g_heard.clear();
    Of(lone)[sound_Time] = 60;
    EXPECT_EQ(ToReal(Method(lone, applySFX, 1)), 1);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(V(lone, sound_Time), 60);
}

TEST_F(Enemies, AFrameSoundGoesByTheFrameLeft) {
    Val e = Enemy(100, 100, a::kPushedEnemy);
    Of(e)[sound_Timer] = 0;
    Of(e)[isInView] = 0;
    Of(e)[last_Frame] = 3;
    Of(e)[image_index] = 5;
    Method(e, applySFX);
    EXPECT_EQ(SoundsHeard(), (std::vector<double>{a::kSoundPushedStepB}));
    EXPECT_EQ(V(e, last_Frame), 5);
    Method(e, applySFX);
    EXPECT_EQ(g_heard.size(), 1u);
}

// ---- the movement parent ----

TEST_F(Enemies, TheEndOfAnAnimationMeansWhatTheKindSays) {
    struct Row {
        int32_t kind;
        double loops, attacking, active, paused;
        double wantAttacking, wantActive, wantSpeed;
    };
    const Row kRows[] = {
        {a::kEdgeCharger, 1, 40, 0, 0, 2, 0, 1},  // the attack ends with its animation
        {a::kPsychic, 0, 0, 1, 0, 0, 2, 1},       // a one-shot steps the activation
        {a::kPsychic, 0, 0, 3, 0, 0, 0, 1},
        {a::kIceWalkerA, 0, 0, 0, 0, 0, 0, 0},    // a one-shot holds its last frame
        {a::kIceWalkerA, 1, 0, 0, 0, 0, 0, 1},    // a loop goes on
        {a::kEdgeCharger, 1, 40, 0, 1, 40, 0, 0}, // paused: every kind stops
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.kind);
        Val e = Enemy(100, 100, a::kIceWalkerA);
        Of(e)[baseObject] = Obj(r.kind);
        Of(e)[sprite_Loop] = r.loops;
        Of(e)[isAttacking] = r.attacking;
        Of(e)[isActive] = r.active;
        Of(e)[image_speed] = 1;
        global[g::pause_All] = r.paused;
        for (auto each : frame->With(e)) frame->Call(fn::event_perform, 7, 7);
        global[g::pause_All] = 0;
        EXPECT_EQ(V(e, isAttacking), r.wantAttacking);
        EXPECT_EQ(V(e, isActive), r.wantActive);
        EXPECT_EQ(V(e, image_speed), r.wantSpeed);
    }
}

// ---- knock-back and death ----

TEST_F(Enemies, AKnockBackDecaysThenSnapsToZero) {
    Val e = Enemy(100, 100, a::kIceWalkerA);
    struct Row {
        double from, to;
    };
    for (const Row& r : {Row{5, 5 * 0.95 - 0.1}, Row{-5, -5 * 0.95 + 0.1}, Row{3, 2.9}, Row{0.15, 0.05},
                         Row{0.1, 0}, Row{-0.05, 0}}) {
        Of(e)[accel_Deflect] = r.from;
        Method(e, applyDeflect);
        EXPECT_NEAR(V(e, accel_Deflect), r.to, 1e-9) << r.from;
    }
    // Half the knock-back stays out of what the collision pass moves by, and
    // the speed is whole again after it.
    Ground(0, 160, 320, 16);
    Val walker = Enemy(100, 144, a::kIceWalkerA);
    Of(walker)[speed_H] = 3;
    Of(walker)[accel_Deflect] = 2;
    Method(walker, applyCollisionH, 1);
    EXPECT_EQ(V(walker, x), 102);
    EXPECT_EQ(V(walker, speed_H), 3);
    Method(walker, applyCollisionH);  // no flag: nothing at all
    EXPECT_EQ(V(walker, x), 102);
}

TEST_F(Enemies, AKilledEnemyBecomesItsDeathActorWhichIsThrownUpAndFalls) {
    Manager();  // the stage object a body must overlap to play its death
    Of(manager)[x] = 0;
    Of(manager)[y] = 0;
    Of(manager)[image_xscale] = 100;
    Of(manager)[image_yscale] = 100;
    Of(manager)[sprite_index] = Spr(kBox);
    Val walker = Enemy(100, 100, a::kIceWalkerA);
    Of(walker)[speed_H] = -2;
    Val body;
    for (auto each : frame->With(walker)) body = frame->Call(enemy_Damage);
    ASSERT_TRUE(Active(body));
    EXPECT_EQ(V(walker, destroy), 9999);
    EXPECT_EQ(V(body, inheritedObject), a::kIceWalkerA);
    Of(body)[isInView] = 1;
    const double y0 = V(body, y);
    for (auto each : frame->With(body)) frame->Call(fn::event_perform, 3, 0);  // the launch
    EXPECT_EQ(V(body, isActive), 1);
    EXPECT_EQ(V(body, speed_V), -3.5);
    EXPECT_EQ(V(body, speed_H), -1);
    std::vector<double> fall;
    for (int n = 0; n < 40; ++n) {
        for (auto each : frame->With(body)) frame->Call(fn::event_perform, 3, 0);
        fall.push_back(V(body, speed_V));
    }
    for (double v : fall) EXPECT_TRUE(v <= 4 || v == 5) << v;  // past 4 it falls at 5
    EXPECT_EQ(fall.back(), 5);
    EXPECT_GT(V(body, y), y0);
    // Below the view it goes.
    Of(body)[y] = 500;
    for (auto each : frame->With(body)) frame->Call(fn::event_perform, 3, 0);
    EXPECT_FALSE(Active(body));
}

TEST_F(Enemies, DeathActorsLaunchByTheKindThatDied) {
    Manager();
    Of(manager)[sprite_index] = Spr(kBox);
    Of(manager)[image_xscale] = 100;
    Of(manager)[image_yscale] = 100;
    struct Row {
        int32_t kind;
        double region, speedH, speedV, falls;
    };
    const Row kRows[] = {
        {a::kIceWalkerA, 0, 1, -3.5, 1},   // the default throw, along its old motion
        {a::kNoBonusA, 0, 2, 0.5, 0},      // no gravity: goes on as it was
        {a::kNoPacifistA, 0, 0, 0.5, 0},   // no gravity and no sideways motion
        {a::kNoBonusC, 3, 0, 0, 0},        // stays where it died
        {a::oPCorkerDown, 0, -1, -3.5, 1},     // thrown up and backwards
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.kind);
        Val body = Create(100, 100, a::pEnemyDeath);
        Of(body)[sprite_index] = Spr(kBox);
        Of(body)[inheritedObject] = Obj(r.kind);
        Of(body)[regionVariant] = r.region;
        Of(body)[speed_H] = 2;
        Of(body)[speed_V] = 0.5;
        Of(body)[isInView] = 1;
        for (auto each : frame->With(body)) frame->Call(fn::event_perform, 3, 0);
        EXPECT_EQ(V(body, speed_H), r.speedH);
        EXPECT_EQ(V(body, speed_V), r.speedV);
        EXPECT_EQ(V(body, falls), r.falls);
        frame->Call(fn::instance_destroy, body);
    }
    // Outside the stage object a body goes at once.
    Val lost = Create(5000, 5000, a::pEnemyDeath);
    Of(lost)[isInView] = 1;
    for (auto each : frame->With(lost)) frame->Call(fn::event_perform, 3, 0);
    EXPECT_FALSE(Active(lost));
}

// ---- the controller's gates ----

TEST_F(Enemies, TheControllerKeepsASpawnedEnemyAndRemovesAnUnspawnedOneMarkedSo) {
    Val e = Enemy(100, 100, a::kIceWalkerA);
    Of(e)[image_xscale] = 0;
    Of(e)[image_yscale] = -0.4;
    EXPECT_EQ(ToReal(Control(e, 0)), 1);
    EXPECT_EQ(V(e, frameCount_Spawn), 1);
    EXPECT_EQ(V(e, image_xscale), 1);
    EXPECT_EQ(V(e, image_yscale), -1);
    EXPECT_FALSE(IsTrue(Control(e, 9)));
    for (int n = 0; n < 29; ++n) Control(e, 0);
    EXPECT_TRUE(IsTrue(Control(e, 9)));
    // The pause gate opens the frame after the pause runs out.
    Of(e)[pause_Frames] = 1;
    EXPECT_EQ(ToReal(Control(e, 3)), 0);
    EXPECT_EQ(ToReal(Control(e, 3)), 1);
    Of(batcher)[g_Pause_Enemies] = 1;
    EXPECT_EQ(ToReal(Control(e, 3)), 0);
    // Unknown actions do nothing.
    EXPECT_EQ(ToReal(Method(e, enemyController, batcher, 12)), 0);
    EXPECT_EQ(ToReal(Method(e, enemyController, batcher, "4"_s)), 0);
    Of(e)[isSpawned] = 0;
    Of(e)[destroyOnDespawn] = 1;
    EXPECT_EQ(ToReal(Control(e, 0)), 0);
    EXPECT_EQ(V(e, destroy), 9999);
    EXPECT_EQ(V(e, frameCount_Spawn), 30);
}

TEST_F(Enemies, NearnessFollowsTheStagesAxis) {
    Val e = Enemy(100, 1100, a::kIceWalkerA);
    Of(e)[globallyLoaded] = 0;
    Of(e)[isSpawnLinked] = 0;
    Player(500, 100, 0);  // 400 px to the side, 1000 px above
    struct Row {
        double stageKind;
        bool near;
    };
    for (const Row& r : {Row{5, true}, Row{6, true}, Row{8, false}, Row{1, false}}) {
        EXPECT_EQ(IsTrue(Method(e, enemyController, batcher, 1, undefined, r.stageKind)), r.near) << r.stageKind;
    }
    Of(e)[globallyLoaded] = 1;
    EXPECT_TRUE(IsTrue(Method(e, enemyController, batcher, 1, undefined, 1)));
}

// ---- the parent's events ----

TEST_F(Enemies, HazardsHurtOrRemoveByTheirKindAndTheEnemysFacing) {
    Val right = Enemy(100, 100, a::kIceWalkerA);
    Val left = Enemy(100, 100, a::kIceWalkerA);
    global[g::Bonus_Enemies] = 5;
    Of(right)[object_Direction] = 1;
    Of(left)[object_Direction] = -1;
    Val hazard = Create(100, 100, a::pHazard);
    Of(hazard)[damageEnemies] = 2;
    Of(hazard)[directionCheck] = 1;
    Of(hazard)[damageSound] = -1;
    for (const Val& e : {right, left}) Touch(e, hazard, a::pHazard);
    EXPECT_FALSE(Active(right));
    EXPECT_TRUE(Active(left));
    EXPECT_EQ(G(g::Bonus_Enemies), 4);
}

TEST_F(Enemies, TheDrawListIsDrawnLastEntryFirst) {
    Swap draws(drawEvent_Enemy, enemytest_Draw);
    Val e = Enemy(100, 100, a::kIceWalkerA);
    auto drawNow = [&] {
        g_drawn.clear();
        for (auto each : frame->With(e)) frame->Call(fn::event_perform, 8, 0);
        return g_drawn;
    };
    using Drawn = std::vector<std::pair<double, double>>;
    Of(e)[draw] = 1;
    EXPECT_EQ(drawNow(), Drawn{});  // no list yet
    Of(e)[drawDouble] = frame->Call(fn::array_create, 4, 1);
    Of(e)[drawDouble][1] = 0;
    Of(e)[drawDouble][2] = 2;
    Of(e)[drawDouble][3] = 3;
    Of(e)[drawDoubleLength] = 3;
    Of(e)[drawDouble_X] = 320;
    Of(e)[drawDouble_Y] = -180;
    const Drawn drawn = drawNow();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].second, -180);
    EXPECT_EQ(drawn[1].first, 320);
    EXPECT_TRUE(std::isnan(drawn[2].first) && std::isnan(drawn[2].second));
    Of(e)[draw] = 0;
    EXPECT_EQ(drawNow(), Drawn{});
}

TEST_F(Enemies, TheSleepingAttackerWakesNearAPlayerAndAttacksOnRequest) {
    Val e = Enemy(100, 144, a::kIceWalkerA);
    Of(e)[baseObject] = Obj(a::kEnemyHeavy);
    Of(e)[onGround] = 1;
    Of(e)[speed_V] = 0;
    Of(e)[facesPlayer] = 0;
    for (int n = 0; n < 20; ++n) Method(e, enemyController, batcher, 2, Obj(a::kEnemyHeavy));
    EXPECT_EQ(V(e, isSleeping), 16);  // alone it falls asleep, up to 16
    Player(200, 144, 0);
    for (int n = 0; n < 16; ++n) Method(e, enemyController, batcher, 2, undefined, undefined, 1, 200);
    EXPECT_EQ(V(e, isSleeping), 0);
    EXPECT_EQ(V(e, isAttacking), 0);  // waking takes the frames; no attack yet
    Method(e, enemyController, batcher, 2, undefined, undefined, 1, 200);
    EXPECT_EQ(V(e, isAttacking), 59);
    EXPECT_EQ(SoundsHeard(), (std::vector<double>{a::kSoundAttackerAttack}));
    // While it attacks only its back is open and it deflects.
    EXPECT_EQ(V(e, canBeAttacked_Front), 0);
    EXPECT_EQ(V(e, canBeAttacked_Back), 1);
    EXPECT_EQ(V(e, deflectsAttacks), 1);
}

TEST_F(Enemies, ASolidClosingInOnAnEnemyCrushesIt) {
    // The solid's bottom edge 5 px above the enemy's bottom: not yet; 6 px:
    // crushed.
    for (double gap : {5.0, 6.0}) {
        Val e = Enemy(100, 100, a::kIceWalkerA);
        Of(e)[canCollide] = 1;
        Of(e)[canDie] = 1;
        Val solid = Ground(90, 100 + 16 - gap - 32, 32, 32);
        for (auto outer : frame->With(solid)) {
            for (auto each : frame->With(e)) {
                frame->Call(event_perform_object, Obj(a::pEnemy_1_Collision), 4, Obj(a::pCollision_Solid));
            }
        }
        EXPECT_EQ(V(e, destroy), gap > 5 ? 9999 : 0) << gap;
        frame->Call(fn::instance_destroy, solid);
    }
}

// ---- enemies meeting ----

TEST_F(Enemies, AHardShellHurtsWhatTouchesItAndIsNeverHurtItself) {
    Ground(0, 160, 320, 16);
    Val shell = Enemy(100, 144, a::kHardShellB);
    Val walker = Enemy(104, 144, a::kIceWalkerA);
    Of(shell)[canDie] = 1;
    Step();
    EXPECT_EQ(V(shell, destroy), 0);
    // Marked for destruction, which the enemy batcher's end step carries out.
    EXPECT_FALSE(Active(walker));
    EXPECT_EQ(V(shell, collisionPause2), 0);
}

TEST_F(Enemies, ALaunchedKnockableKnocksOutARowWithARisingSound) {
    Val ball = Enemy(100, 100, a::kKnockable);
    Of(ball)[isActive] = 9999;
    std::vector<Val> row;
    for (int n = 0; n < 10; ++n) row.push_back(Enemy(100, 100, a::kIceWalkerA));
    for (const Val& e : row) Touch(e, ball, a::pEnemy_1_Collision);
    std::vector<double> pitches;
    for (const Heard& h : g_heard) {
        if (h.sound == a::kSoundDeathKnockable) pitches.push_back(h.pitch);
    }
    ASSERT_EQ(pitches.size(), 10u);
    EXPECT_EQ(pitches[0], 1);
    EXPECT_EQ(pitches[1], 1.125);
    EXPECT_EQ(pitches[8], 2);
    EXPECT_EQ(pitches[9], 2);
    for (const Val& e : row) EXPECT_EQ(V(e, destroy), 9999);
}

TEST_F(Enemies, AnInactiveKnockableHitByAWalkerOfItsOwnIsLaunchedAwayFromIt) {
    Val pusher = Enemy(90, 100, a::kEnemyNoSplash);
    Val ball = Enemy(100, 100, a::kKnockable);
    Of(ball)[isActive] = 1;
    Touch(ball, pusher, a::pEnemy_1_Collision);
    EXPECT_EQ(V(ball, isActive), 9999);
    EXPECT_EQ(V(ball, move_Speed), 2.35);
    EXPECT_EQ(V(ball, object_Direction), 1);  // away from the pusher on its left
    EXPECT_EQ(V(ball, speed_V), -2.4);
    EXPECT_EQ(V(ball, collisionPause2), 12);
    EXPECT_TRUE(Active(pusher));
}

// The meetings whose rules hurt without a cool-down: the stinging kinds
// hurt kind 187, a breaking shot hurts kind 187, and two breaking shots
// break each other, thrown apart along the first one's shot direction for no
// points. With no cool-down each frame of contact hurts again.
TEST_F(Enemies, StingsAndBreakingShotsHurtTheirKindsOnEveryFrameOfContact) {
    Swap damage(enemy_Damage, enemytest_Damage);
    Swap score(minigame_UpdateScore, enemytest_Score);
    // Who is hurt: 0 self, 1 other; with the knock direction.
    struct Case {
        int32_t self, other;
        double shot;
        std::vector<std::pair<int, double>> hurt;
        int scored;
    };
    const Case cases[] = {
        {a::kNoBonusA, a::kHardShellA, 0, {{0, 0}}, 1},
        {a::kNoBonusA, a::kHopper, 0, {{0, 0}}, 1},
        {a::kIceWalkerA, a::kHardShellA, 0, {}, 0},
        {a::kIceWalkerA, a::kHopper, 0, {}, 0},
        {a::kNoBonusA, a::kBreakingShot, 0, {{0, 0}}, 1},
        {a::kBreakingShot, a::kBreakingShot, 3, {{1, 1}, {0, -1}}, 0},
        {a::kBreakingShot, a::kBreakingShot, -2, {{1, -1}, {0, 1}}, 0},
        {a::kIceWalkerA, a::kBreakingShot, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Val self = Enemy(100, 100, c.self);
        Val other = Enemy(104, 100, c.other);
        ASSERT_EQ(Number(Of(self)[baseObject]), c.self);
        Of(self)[shoot_Speed] = c.shot;
        std::vector<Hurt> expected;
        for (const auto& h : c.hurt) expected.push_back({ToReal(Of(h.first == 0 ? self : other)[id]), h.second});
        for (int frameOfContact = 0; frameOfContact < 2; ++frameOfContact) {
            g_hurt.clear();
            g_scored = 0;
            Touch(self, other, a::pEnemy_1_Collision);
            EXPECT_EQ(g_hurt, expected) << c.self << " meets " << c.other << ", contact " << frameOfContact;
            EXPECT_EQ(g_scored, c.scored) << c.self << " meets " << c.other;
            EXPECT_EQ(V(self, collisionPause2), 0) << c.self << " meets " << c.other;
        }
        frame->Call(fn::instance_destroy, self);
        frame->Call(fn::instance_destroy, other);
    }
}

// Strikes of the touched enemy on the one touching it, with no cool-down.
// The sleeping attacker (kind 315) strikes a track walker (673, or 677 on
// the ground) that it faces from more than 10 pixels while a player is near.
// An accessory jumper strikes a 315 that touches it: a 676 always, a 677
// only when the 315 falls onto it through the air. A strike sets the striker
// attacking for 60 frames, plays its sound and hurts the one struck.
TEST_F(Enemies, StrikesHitOnlyWhatTheStrikerFacesFromAfarOrWhatFallsOntoIt) {
    Swap damage(enemy_Damage, enemytest_Damage);
    struct Case {
        const char* name;
        int32_t self, other;
        double otherX, otherFacing, near, selfOnGround, selfSpeedV;
        // Whether other strikes self, and its sound.
        bool strikes;
        double sound;
    };
    const double kNone = -1;
    const Case cases[] = {
        {"faced from its right", a::kTrackReplacement, a::kEnemyHeavy, 111, -1, 1, 1, 0, true, a::kSoundAttackerAttack},
        {"faced from its left", a::kTrackReplacement, a::kEnemyHeavy, 89, 1, 1, 1, 0, true, a::kSoundAttackerAttack},
        {"exactly 10 away", a::kTrackReplacement, a::kEnemyHeavy, 110, -1, 1, 1, 0, false, kNone},
        {"facing away", a::kTrackReplacement, a::kEnemyHeavy, 120, 1, 1, 1, 0, false, kNone},
        {"no player near", a::kTrackReplacement, a::kEnemyHeavy, 120, -1, 0, 1, 0, false, kNone},
        {"677 on the ground", a::kAccessoryJumperB, a::kEnemyHeavy, 120, -1, 1, 1, 0, true, a::kSoundAttackerAttack},
        {"677 in the air", a::kAccessoryJumperB, a::kEnemyHeavy, 120, -1, 1, 0, 0, false, kNone},
        {"another kind", a::kIceWalkerA, a::kEnemyHeavy, 120, -1, 1, 1, 0, false, kNone},
        {"676 touches it", a::kEnemyHeavy, a::kAccessoryJumperA, 104, 1, 0, 1, 0, true, a::kSoundScreech},
        {"falling onto 677", a::kEnemyHeavy, a::kAccessoryJumperB, 104, 1, 0, 0, 1, true, a::kSoundScreech},
        {"standing by 677", a::kEnemyHeavy, a::kAccessoryJumperB, 104, 1, 0, 1, 1, false, kNone},
        {"rising past 677", a::kEnemyHeavy, a::kAccessoryJumperB, 104, 1, 0, 0, -1, false, kNone},
        {"not the attacker", a::kIceWalkerA, a::kAccessoryJumperA, 104, 1, 0, 1, 0, false, kNone},
    };
    for (const Case& c : cases) {
        Val self = Enemy(100, 100, c.self);
        Val other = Enemy(c.otherX, 100, c.other);
        Of(self)[onGround] = c.selfOnGround;
        Of(self)[speed_V] = c.selfSpeedV;
        Of(other)[object_Direction] = c.otherFacing;
        Of(other)[InProximity] = c.near;
        Of(other)[isAttacking] = 0;
        g_heard.clear();
        g_hurt.clear();
        Touch(self, other, a::pEnemy_1_Collision);
        const bool strikes = c.strikes;
        EXPECT_EQ(V(other, isAttacking), strikes ? 60 : 0) << c.name;
        const std::vector<double> sounds = strikes ? std::vector<double>{c.sound} : std::vector<double>{};
        const std::vector<Hurt> hurt = strikes ? std::vector<Hurt>{{ToReal(Of(self)[id]), 0}} : std::vector<Hurt>{};
        EXPECT_EQ(SoundsHeard(), sounds) << c.name;
        EXPECT_EQ(g_hurt, hurt) << c.name;
        EXPECT_EQ(V(self, collisionPause2), 0) << c.name;
        frame->Call(fn::instance_destroy, self);
        frame->Call(fn::instance_destroy, other);
    }
}

// A stacking jumper on top of another rides it: it sits on the carrier's
// rounded height less its own body, plus 2, raised by the carrier's rise and
// twice the carrier's jump frame (frames past the jump's last three count
// as none), closes on the carrier's x and is drawn just behind it. When the
// carrier falls through the air it lets go once: back to the enemies' depth
// and into its own jump.
TEST_F(Enemies, AStackingJumperRidesItsCarrierAndJumpsOffWhenTheCarrierFalls) {
    global[g::layer_Enemies] = 250;
    struct Case {
        double carrierSpeedV, jumping, frame;
        double y, x;
    };
    // Carrier at (100, 100), roundY 100, on a sprite of 8 frames; the
    // rider's body is 16 high.
    const Case rides[] = {
        {0, 0, 0, 100 - 16 + 2, 99},             // at rest: one pixel behind the carrier's x
        {-1, 1, 2, 100 - 16 - 1 + 2 + 4, 100},   // rising 1 a frame, jump frame 2: lifted 4
        {-1, 1, 6, 100 - 16 - 1 + 2, 99},        // frame 6 > 8 - 3 counts as none
    };
    for (const Case& c : rides) {
        Val carrier = Enemy(100, 100, a::kStackingJumper);
        Val rider = Enemy(100, 92, a::kStackingJumper);
        Of(carrier)[speed_V] = c.carrierSpeedV;
        Of(carrier)[onGround] = 0;
        Of(carrier)[isJumping] = c.jumping;
        Of(carrier)[image_index] = c.frame;
        Of(carrier)[roundY] = 100;
        Of(carrier)[object_Direction] = -1;
        Of(carrier)[depth] = 40;
        Of(rider)[object_Height] = 16;
        Of(rider)[object_Direction] = 1;
        Of(rider)[isTethered] = 0;
        Of(rider)[onGround] = 0;
        Of(rider)[speed_V] = 3;
        Of(carrier)[sprite_index] = Spr(a::sCheckpoint_Open);
        ASSERT_EQ(V(carrier, image_number), 8);
        Of(carrier)[image_index] = c.frame;
        Touch(rider, carrier, a::pEnemy_1_Collision);
        EXPECT_DOUBLE_EQ(V(rider, y), c.y) << c.frame;
        EXPECT_DOUBLE_EQ(V(rider, roundY), c.y);
        EXPECT_DOUBLE_EQ(V(rider, x), c.x) << c.frame;
        EXPECT_EQ(V(rider, onGround), 1);
        EXPECT_EQ(V(rider, isTethered), 4);
        EXPECT_EQ(V(rider, speed_V), 0);
        EXPECT_EQ(V(rider, pause_Action3), 2);
        EXPECT_EQ(V(rider, object_Direction), -1);  // the carrier's facing
        EXPECT_EQ(V(rider, depth), 41);
        EXPECT_EQ(V(rider, collisionPause2), 0);
        frame->Call(fn::instance_destroy, carrier);
        frame->Call(fn::instance_destroy, rider);
    }

    // Beside the carrier, not on it: nothing.
    Val carrier = Enemy(100, 100, a::kStackingJumper);
    Val beside = Enemy(104, 100, a::kStackingJumper);
    Of(beside)[isTethered] = 0;
    Of(beside)[onGround] = 0;
    Touch(beside, carrier, a::pEnemy_1_Collision);
    EXPECT_EQ(V(beside, isTethered), 0);
    EXPECT_EQ(V(beside, onGround), 0);

    // The carrier falls in the air: the rider lets go, once.
    Val rider = Enemy(100, 92, a::kStackerA);
    // A variant of the stacking jumper riding as that kind; the stand-in
    // package's name for the variant does not give its kind, so it is set.
    Of(rider)[baseObject] = Obj(a::kStackingJumper);
    Of(rider)[depth] = 41;
    Of(rider)[pause_Action3] = 2;
    Of(rider)[pause_Action2] = 2;
    Of(rider)[isJumping] = 0;
    Of(rider)[object_Height] = 16;
    Of(carrier)[speed_V] = 2;
    Of(carrier)[onGround] = 0;
    Of(carrier)[isJumping] = 0;
    Of(carrier)[roundY] = 100;
    Touch(rider, carrier, a::pEnemy_1_Collision);
    EXPECT_EQ(V(rider, depth), 250);
    EXPECT_EQ(V(rider, y), 92);  // not carried
    EXPECT_EQ(V(rider, isTethered), 4);
    EXPECT_EQ(V(rider, isJumping), 1);
    EXPECT_EQ(V(rider, pause_Action3), 0);
    EXPECT_EQ(V(rider, pause_Action2), 0);
    EXPECT_EQ(Number(Of(rider)[sprite_index]), a::kSpriteStackerAJump);
    EXPECT_EQ(V(rider, image_index), V(rider, image_number) - 4);
    // Its jump already begun, the next frame of contact changes no more.
    Of(rider)[image_index] = 1;
    Touch(rider, carrier, a::pEnemy_1_Collision);
    EXPECT_EQ(V(rider, image_index), 1);
}

}  // namespace
