// The enemy batcher run frame by frame on the game's stand-in package: the
// order of its family passes and what each pass calls, pausing, the step's
// cool-downs and shots, shooters and their corks, cannon riders, drawing
// values and dust.
#include <math.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

namespace {

// What the recording behaviour methods saw: the instance and the call
// ("c<action>" for the controller).
struct Called {
    double id;
    std::string what;
};
// One log shared by the recorders, filled in the order the batcher calls them, so its order is the
// order of the passes. It outlives a single test, which is why SetUp clears it, and a test that
// looks at one frame clears it again just before that Step.
std::vector<Called> g_calls;
// The controller's answer to each action; actions not listed answer 1.
std::map<int, double> g_answers;

}  // namespace

KWL_BUILTIN(part_system_create);

// Takes the action from the second argument, logs it and gives the scripted answer, so a test
// steers a pass through g_answers alone: with {{4, 0}} action 4 answers 0 while actions 0 to 3
// still answer 1.
KWL_ROUTINE_NAMED(batchertest_Controller, "batchertest_Controller", 7) {
    // A call without an action argument counts as action 0 and shows in the log as "c0".
    int action = IsUndefined(arg(1)) ? 0 : ToInt(arg(1));
    g_calls.push_back({ToReal(self[id]), "c" + std::to_string(action)});
    // Looked up with find, since operator[] would insert a 0 for an unlisted action, and that
    // action would then answer 0 where the default is 1.
    auto found = g_answers.find(action);
    Return(found == g_answers.end() ? 1.0 : found->second);
}

// Only chaos modifier 90 is active.
KWL_ROUTINE_NAMED(batchertest_Chaos90, "batchertest_Chaos90", 1) { Return(Eq(arg(0), 90)); }

// Makes a routine that logs the bare method name and does nothing else:
// BATCHERTEST_RECORDER(applyGravity) defines batchertest_applyGravity, which logs "applyGravity".
// The logged text comes from the macro argument, so the expected call lists must spell the names
// in the same way.
#define BATCHERTEST_RECORDER(method)                                          \
    KWL_ROUTINE_NAMED(batchertest_##method, "batchertest_" #method, 3) {      \
        g_calls.push_back({ToReal(self[id]), #method});                       \
    }
BATCHERTEST_RECORDER(applyWaitUntilInView)
BATCHERTEST_RECORDER(applyGravity)
BATCHERTEST_RECORDER(applyDeflect)
// applyTurning also keeps its arguments: whether to turn, and towards what.
std::vector<std::pair<double, double>> g_turns;
// Written out by hand because the macro's recorder drops its arguments. It fills two logs: the
// name goes to g_calls for the order of the calls, the arguments to g_turns.
KWL_ROUTINE_NAMED(batchertest_applyTurning, "batchertest_applyTurning", 2) {
    g_calls.push_back({ToReal(self[id]), "applyTurning"});
    // An argument left out is kept as NAN, which compares unequal even to itself, so a call with a
    // missing argument cannot pass for an expected pair.
    g_turns.push_back({IsUndefined(arg(0)) ? NAN : ToReal(arg(0)), IsUndefined(arg(1)) ? NAN : ToReal(arg(1))});
}
KWL_ROUTINE_NAMED(batchertest_Hover, "batchertest_Hover", 1) { g_calls.push_back({ToReal(self[id]), "hover"}); }
BATCHERTEST_RECORDER(applySpeedH)
BATCHERTEST_RECORDER(applySpeedV)
BATCHERTEST_RECORDER(applyCollisionH)
BATCHERTEST_RECORDER(applyCollisionV)
BATCHERTEST_RECORDER(applySprite)
BATCHERTEST_RECORDER(applySFX)
BATCHERTEST_RECORDER(lockMovement)

// Scripts swapped for recorders: the sound heard (its index), an enemy hurt,
// a looping sound stopped.
KWL_ROUTINE_NAMED(batchertest_Sfx, "batchertest_Sfx", 9) {
    // The index is written into the text, so one string comparison checks both that a sound was
    // played and which one. The "sound " prefix is what the attack jumper's test picks these
    // entries out by.
    g_calls.push_back({ToReal(self[id]), "sound " + std::to_string(Value_RefIndex(arg(0).InPlace()))});
    Return(-1);
}
// Logs the call and does no damage itself, so the enemy lives on and a second hit would show up as
// a second entry.
KWL_ROUTINE_NAMED(batchertest_Damage, "batchertest_Damage", 6) { g_calls.push_back({ToReal(self[id]), "damage"}); }
KWL_ROUTINE_NAMED(batchertest_SfxStop, "batchertest_SfxStop", 0) { g_calls.push_back({ToReal(self[id]), "stop"}); }

namespace {

// Runs the batcher on enemies whose behaviour methods are replaced by recorders. A test sets an
// enemy's fields, steps whole frames, then reads back the fields and the log. Since the recorders
// move nothing, a changed speed, position or counter on a recorded enemy comes from code outside
// those methods, and exact values can be expected.
class EnemyBatcher : public Stage {
protected:
    // The game's package with a collision box on the enemy parent and on each
    // family, so that the families can stand for their kinds.
    std::vector<uint8_t> Package() override {
        // Built on the first call and kept for the later tests of the run. The callers get a copy,
        // so changing what is returned does not alter the kept bytes.
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            // Relies on the object indices running without a gap from the collision parent to the
            // walking family: each index in between, both ends included, gets the box.
            for (int32_t object = a::pEnemy_1_Collision; object <= a::pEnemy_3_Walking; ++object) {
                table.objectSprites.push_back({object, kBox});
            }
            table.objectSprites.push_back({a::pProjectile, kBox});
            table.objectSprites.push_back({a::oCork, kBox});
            table.Bind();
            pack::Builder builder;
            game::WritePackage(builder, table.table, gametest::BarePlayers());
            return builder.Build();
        }();
        return package;
    }
    void SetUp() override {
        // The package differs from the game's table in the sprites above.
        m_check = Runner_SetPackageCheck(nullptr);
        // The check must be off before this runs, because the base set-up works with the altered
        // package.
        Stage::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before the frame is used.
        if (HasFatalFailure()) return;
        PlainPlayerFrame();
        global[g::timer_Wave_5] = 3;  // neither the cool-downs' nor the dust's frame
        global[g::pause_Enemies] = 0;
        global[g::isBoss] = 0;
        global[g::option_Gameplay_Particles] = 1;
        batcher = Create(0, 0, a::oInstanceBatcher_Enemies);
        // The log and the answers are globals and would otherwise carry over from the test before.
        g_calls.clear();
        // Action 4 answers 0 by default because a true answer ends a walker's pass right after its
        // gravity. With it closed, the walker's whole list of calls can be seen.
        g_answers = {{4, 0}};
    }
    // GoogleTest runs this even after a fatal failure in SetUp. The old check was saved before
    // anything there could fail, so it is put back in that case as well.
    void TearDown() override {
        Stage::TearDown();
        Runner_SetPackageCheck(m_check);
    }

    // An enemy of the object, spawned and in view.
    Val Enemy(double px, double py, int32_t object) {
        // Both flags are set by hand so that a test does not depend on where the view is. Cases
        // about unspawned or unseen enemies clear them again afterwards.
        Val inst = Create(px, py, object);
        Of(inst)[isSpawned] = 1;
        Of(inst)[isInView] = 1;
        return inst;
    }
    // The enemy's behaviour methods swapped for recorders.
    void Record(const Val& enemy) {
        // Inside With the enemy is self, so the assignments land on its own fields and other
        // enemies keep their methods. Call this after the enemy is created and before the Step to
        // be watched.
        for (auto each : frame->With(enemy)) {
            frame->self[enemyController] = frame->Method(batchertest_Controller);
            frame->self[applyWaitUntilInView] = frame->Method(batchertest_applyWaitUntilInView);
            frame->self[applyGravity] = frame->Method(batchertest_applyGravity);
            frame->self[applyDeflect] = frame->Method(batchertest_applyDeflect);
            frame->self[applyTurning] = frame->Method(batchertest_applyTurning);
            frame->self[applySpeedH] = frame->Method(batchertest_applySpeedH);
            frame->self[applySpeedV] = frame->Method(batchertest_applySpeedV);
            frame->self[applyCollisionH] = frame->Method(batchertest_applyCollisionH);
            frame->self[applyCollisionV] = frame->Method(batchertest_applyCollisionV);
            frame->self[applySprite] = frame->Method(batchertest_applySprite);
            frame->self[applySFX] = frame->Method(batchertest_applySFX);
            frame->self[lockMovement] = frame->Method(batchertest_lockMovement);
        }
    }
    // The frames (counted from 1) on which the enemy's value was set to v,
    // clearing it before each frame.
    std::vector<int> FramesSetTo(const Val& enemy, const kwl::VarAt& name, double v, int frames) {
        // Clearing to 0 first means a value left from an earlier frame is not counted twice. The
        // comparison is exact, and v must not be 0, or each frame that leaves the field alone
        // would count.
        std::vector<int> out;
        for (int n = 1; n <= frames; ++n) {
            Of(enemy)[name] = 0;
            Step();
            if (V(enemy, name) == v) out.push_back(n);
        }
        return out;
    }
    // Keeps the order of the log and drops the other instances' entries. It covers whatever has
    // been logged since the last clear, which may be several frames.
    std::vector<std::string> CallsOf(const Val& enemy) {
        std::vector<std::string> out;
        for (const Called& c : g_calls) {
            if (c.id == Real(enemy)) out.push_back(c.what);
        }
        return out;
    }

    Val batcher;
    // The package check that SetUp switched off, held until TearDown puts it back.
    Runner_PackageCheck m_check = nullptr;
};

using Calls = std::vector<std::string>;

// ---- the order of the passes and what each calls ----

TEST_F(EnemyBatcher, EachFamilyRunsItsPassInOrderWithItsMethodsInOrder) {
    // One family's parent object and the full list of calls expected of it in a frame, "c" entries
    // being controller actions.
    struct Family {
        int32_t object;
        Calls calls;
    };
    // Shared by the attack jumpers and the jumpers, whose passes are expected to make the same
    // calls.
    const Calls leap = {"c0", "c3", "applyWaitUntilInView", "applyGravity", "applyDeflect", "applyTurning",
                        "applySpeedH", "lockMovement", "c9", "applyCollisionH", "applyCollisionV", "applySpeedV",
                        "applySprite"};
    // The rows stand in the expected pass order, and enemies[i] belongs to families[i]. A row
    // moved here changes what the test demands of the batcher.
    const std::vector<Family> families = {
        {a::pEnemy_3_AttackJump, leap},
        {a::pEnemy_3_Dropping,
         {"c0", "c2", "c3", "applyWaitUntilInView", "applyGravity", "c5", "applyCollisionH", "applyCollisionV",
          "applySpeedV", "applyTurning", "applySprite"}},
        {a::pEnemy_3_Flying,
         {"c0", "c2", "c3", "applyWaitUntilInView", "c4", "c6", "applyDeflect", "applyTurning", "applySpeedH",
          "lockMovement", "applyCollisionV", "applySprite"}},
        {a::pEnemy_3_Jumping, leap},
        {a::pEnemy_3_Mimic,
         {"c0", "c1", "c2", "c3", "applyWaitUntilInView", "applyGravity", "applyDeflect", "applyTurning",
          "applySpeedH", "lockMovement", "applyCollisionH", "applyCollisionV", "applySpeedV", "applySprite"}},
        {a::pEnemy_3_Shooting,
         {"c0", "c3", "applyWaitUntilInView", "applyGravity", "c9", "applyCollisionH", "applyCollisionV",
          "applySpeedV", "applyTurning", "applySprite"}},
        {a::pEnemy_3_Stalking,
         {"c0", "c1", "c3", "applyWaitUntilInView", "applyGravity", "c4", "applyDeflect", "lockMovement",
          "applyCollisionH", "applyCollisionV", "applySpeedV", "applyTurning", "applySprite"}},
        {a::pEnemy_3_Static, {"c0", "applySprite"}},
        {a::pEnemy_3_Swooping,
         {"c0", "c1", "c3", "applyWaitUntilInView", "c7", "applyDeflect", "applyTurning", "applySpeedH",
          "lockMovement", "applyCollisionH", "applyCollisionV", "applySprite"}},
        {a::pEnemy_3_Walking,
         {"c0", "c2", "c3", "applyWaitUntilInView", "applyGravity", "c4", "applyDeflect", "applyTurning",
          "applySpeedH", "lockMovement", "c9", "applyCollisionH", "applyCollisionV", "applySpeedV",
          "applySprite"}},
    };
    // Made last family first, so that the instance order is not the pass order.
    std::vector<Val> enemies(families.size());
    // The test i-- > 0 compares before it counts down, so the unsigned index runs from 9 to 0 and
    // the loop ends without using a wrapped value. The enemies stand 20 apart, from x 220 down to
    // 40.
    for (size_t i = families.size(); i-- > 0;) {
        enemies[i] = Enemy(40 + 20 * i, 100, families[i].object);
        Record(enemies[i]);
        Of(enemies[i])[pause_Action] = 100;  // the shooter does not fire in this frame
        Of(enemies[i])[isTethered] = 0;
        Of(enemies[i])[move_Pattern] = 1;  // a hoverer that does not wobble
    }
    // A second frame shows that nothing left behind by the first one changes the order or the
    // calls.
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        g_calls.clear();
        Step();
        std::vector<double> order;
        for (const Called& c : g_calls) {
            // Runs of the same id are folded into one entry. Passes that mixed two enemies would
            // log ids such as 7, 7, 8, 7, fold to 7, 8, 7 and fail against 7, 8.
            if (order.empty() || order.back() != c.id) order.push_back(c.id);
        }
        std::vector<double> expected;
        for (const Val& e : enemies) expected.push_back(Real(e));
        EXPECT_EQ(order, expected) << "frame " << frameNumber;
        for (size_t i = 0; i < families.size(); ++i) {
            EXPECT_EQ(CallsOf(enemies[i]), families[i].calls) << "family " << families[i].object;
        }
    }
}

TEST_F(EnemyBatcher, AClosedGateLeavesTheEnemyForTheFrame) {
    const struct {
        int32_t object;
        // A value of 0 or more is the action that answers 0. A negative value is the action, sign
        // dropped, that answers 1: -4 opens action 4, which the default keeps closed.
        int closed;
        Calls calls;
    } cases[] = {
        {a::pEnemy_3_Walking, 0, {"c0"}},
        {a::pEnemy_3_Walking, 3, {"c0", "c2", "c3"}},
        // A walker whose ground step answers true keeps only its gravity.
        {a::pEnemy_3_Walking, -4, {"c0", "c2", "c3", "applyWaitUntilInView", "applyGravity", "c4"}},
        {a::pEnemy_3_Mimic, 1, {"c0", "c1"}},
        {a::pEnemy_3_Static, 0, {"c0"}},
    };
    for (const auto& c : cases) {
        Val enemy = Enemy(100, 100, c.object);
        Record(enemy);
        // Back to the defaults for each case, or an action closed by the case before would stay
        // closed.
        g_answers = {{4, 0}};
        if (c.closed >= 0) {
            g_answers[c.closed] = 0;
        } else {
            g_answers[-c.closed] = 1;
        }
        g_calls.clear();
        Step();
        EXPECT_EQ(CallsOf(enemy), c.calls) << c.object << " closed " << c.closed;
        frame->Call(fn::instance_destroy, enemy);
    }
}

// ---- pausing ----

TEST_F(EnemyBatcher, PausedOrOnTheRoomsFirstFrameOnlyTheDrawingValuesUpdate) {
    // The flags are walked by pointer so that the same checks run for both, and flag->text names
    // the one that failed.
    for (kwl::Global* flag : {&g::pause_All, &g::room_JustStarted}) {
        Val enemy = Enemy(100.4, 80, a::pEnemy_3_Walking);
        Record(enemy);
        Of(enemy)[chaos_JIGGLING_X] = 3;
        // Set to 1 so that the 0 expected below has to be written by the paused frame itself.
        Of(batcher)[image_speed] = 1;
        global[*flag] = 1;
        g_calls.clear();
        Step();
        EXPECT_TRUE(CallsOf(enemy).empty()) << flag->text;
        EXPECT_EQ(V(enemy, draw), 1);
        // 100.4 plus the jiggle of 3 is 103.4, drawn at the whole pixel 103.
        EXPECT_EQ(V(enemy, drawOffset_X), 103);
        EXPECT_EQ(V(batcher, image_speed), 0);
        global[*flag] = 0;
        Step();
        EXPECT_FALSE(CallsOf(enemy).empty()) << flag->text;
        frame->Call(fn::instance_destroy, enemy);
    }
}

// ---- the step: cool-downs and shots ----

TEST_F(EnemyBatcher, CoolDownsRunByFivesOnOneFrameInFive) {
    Val spawned = Enemy(100, 100, a::pEnemy_1_Collision);
    Val unspawned = Enemy(140, 100, a::pEnemy_1_Collision);
    Of(unspawned)[isSpawned] = 0;
    // Both enemies start with equal counters and differ in isSpawned alone, so a difference at the
    // end comes from that flag.
    for (const Val& e : {spawned, unspawned}) {
        Of(e)[collisionPause] = 7;
        Of(e)[collisionSuccess] = 5;
        Of(e)[cooldown_LedgeChecks] = 12;
        Of(e)[isSpawnedCooldown] = 12;
    }
    Step();  // not a five-wave frame
    EXPECT_EQ(V(spawned, collisionPause), 7);
    global[g::timer_Wave_5] = 2;
    Step();
    // The expected values go from 7 to 2 to -3 and then hold: a counter may pass below zero, so
    // code reading it cannot wait for exactly 0.
    EXPECT_EQ(V(spawned, collisionPause), 2);
    EXPECT_EQ(V(spawned, collisionSuccess), 5);
    Step();
    EXPECT_EQ(V(spawned, collisionPause), -3);
    EXPECT_EQ(V(spawned, collisionSuccess), -1);
    Step();
    EXPECT_EQ(V(spawned, collisionPause), -3);
    EXPECT_EQ(V(spawned, cooldown_LedgeChecks), 0);
    EXPECT_EQ(V(spawned, isSpawnedCooldown), 0);
    // An unspawned enemy still counts its collision and ledge counters.
    EXPECT_EQ(V(unspawned, collisionPause), -3);
    EXPECT_EQ(V(unspawned, cooldown_LedgeChecks), 0);
    EXPECT_EQ(V(unspawned, isSpawnedCooldown), 12);
    // Paused, nothing counts.
    global[g::pause_All] = 1;
    // A counter not touched so far, so its 10 can only stay if the paused frame leaves it alone.
    Of(spawned)[collisionPause2] = 10;
    Step();
    EXPECT_EQ(V(spawned, collisionPause2), 10);
}

TEST_F(EnemyBatcher, ShotsFlyEveryFrameAndHoldWhileTheEnemiesArePaused) {
    Val shot = Create(100, 50, a::pProjectile);
    // Direction 1 flies along x and 2 along y, the sign of the speed giving the way: two frames at
    // -2 take x from 100 to 96, two at 3 take y from 50 to 56.
    Of(shot)[shoot_Direction] = 1;
    Of(shot)[shoot_Speed] = -2;
    Of(shot)[canHover] = 0;
    Of(shot)[pause_Frames] = 0;
    Val down = Create(100, 50, a::pProjectile);
    Of(down)[shoot_Direction] = 2;
    Of(down)[shoot_Speed] = 3;
    Of(down)[canHover] = 0;
    Of(down)[pause_Frames] = 0;
    Step(2);
    EXPECT_EQ(V(shot, x), 96);
    EXPECT_EQ(V(shot, y), 50);
    EXPECT_EQ(V(down, y), 56);
    // Even while the whole game is paused they fly; while the enemies are
    // paused they hold and run their own pause down.
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(shot, x), 94);
    global[g::pause_All] = 0;
    global[g::pause_Enemies] = 1;
    // Two held frames take this from 3 to 1. The first frame after the enemies' pause spends the
    // last one and still does not move the shot, so x goes from 94 to 92 one frame later.
    Of(shot)[pause_Frames] = 3;
    Step(2);
    EXPECT_EQ(V(shot, x), 94);
    EXPECT_EQ(V(shot, pause_Frames), 1);
    global[g::pause_Enemies] = 0;
    Step();
    EXPECT_EQ(V(shot, x), 94);  // its own pause still holds it
    EXPECT_EQ(V(shot, pause_Frames), 0);
    Step();
    EXPECT_EQ(V(shot, x), 92);
}

// ---- the player methods ----

TEST_F(EnemyBatcher, ThePlayerActionIsTheFirstQualifyingPlayers) {
    const struct {
        // A mount of -4 means none and is passed as a plain number; other values are turned into
        // object references.
        double baseState, state, speedV, mount;
        double expected;  // -1: undefined
    } cases[] = {
        {1, 0, 0, -4, 1},         // attacking
        {4, 0, -2.52, -4, 2},     // rising in a jump
        {4, 9, -2.52, -4, -1},    // a jump of state 9 does not count
        {4, 0, -2.0, -4, -1},     // not fast enough
        {0, 28, -2.8, -4, -1},    // too fast
        {0, 0, -1.26, a::kZader, 2},  // a rider of the low-jump mount
        {0, 0, -1.26, a::pPlayer, -1},
    };
    for (const auto& c : cases) {
        // Created first and placed at x 10, so an answer taken from it would show: the x asked for
        // below must be the other player's 50.
        Val idle = Player(10, 100, 0);
        Of(idle)[isPlayer] = 0;  // not under control: skipped by both methods
        Val p = Player(50, 100, 1);
        Of(p)[baseState] = c.baseState;
        Of(p)[state] = c.state;
        Of(p)[speed_V] = c.speedV;
        Of(p)[state_MOUNT_ID] = c.mount < 0 ? Val(c.mount) : Obj(static_cast<int32_t>(c.mount));
        Of(p)[substate_THROW_PLAYER] = 0;
        Of(p)[isDuck] = 0;
        for (const Val& q : {idle}) {
            Of(q)[substate_THROW_PLAYER] = 0;
            Of(q)[isDuck] = 0;
        }
        Val answer;
        // The method is read from self, so it has to be called with the batcher as self, hence the
        // With around a single call.
        for (auto each : frame->With(batcher)) answer = frame->CallMethod(frame->self[getAction1]);
        if (c.expected < 0) {
            EXPECT_TRUE(IsUndefined(answer)) << c.baseState << " " << c.state << " " << c.speedV;
        } else {
            EXPECT_EQ(ToReal(answer), c.expected) << c.baseState << " " << c.state << " " << c.speedV;
        }
        Val px;
        for (auto each : frame->With(batcher)) px = frame->CallMethod(frame->self[getXX]);
        EXPECT_EQ(ToReal(px), 50);
        frame->Call(fn::instance_destroy, idle);
        frame->Call(fn::instance_destroy, p);
    }
    // With both players destroyed the x method falls back to 0, so a caller cannot tell "no
    // player" from a player at x 0.
    Val none;
    for (auto each : frame->With(batcher)) none = frame->CallMethod(frame->self[getXX]);
    EXPECT_EQ(ToReal(none), 0);
}


// ---- shooters and corks ----

TEST_F(EnemyBatcher, AStraightShooterFiresEveryFireDelayFramesWhenInView) {
    Val shooter = Enemy(100, 100, a::pEnemy_3_Shooting);
    Record(shooter);
    Of(shooter)[baseObject] = Obj(a::pEnemy_3_Shooting);
    Of(shooter)[shoot_InProximity] = 0;
    Of(shooter)[shoot_Direction] = 1;
    Of(shooter)[shoot_BulletType] = Obj(a::pProjectile);
    Of(shooter)[shoot_OffsetX] = 3;
    Of(shooter)[shoot_OffsetY] = -2;
    Of(shooter)[move_Speed] = 1.5;
    Of(shooter)[object_Direction] = -1;
    // With the count at 1 the first shot comes on the first frame after the wait ends, and the
    // delay of 4 puts the next one four frames later. The running totals over five frames are
    // therefore 1, 1, 1, 1, 2.
    Of(shooter)[fireDelay] = 4;
    Of(shooter)[pause_Action] = 1;
    Of(shooter)[pause_Action3] = 0;
    Of(shooter)[waitUntilInView] = 1;
    Step(3);  // still waiting until in view: no count-down
    EXPECT_EQ(V(shooter, pause_Action), 1);
    Of(shooter)[waitUntilInView] = 0;
    std::vector<double> shots;
    for (int n = 0; n < 5; ++n) {
        Step();
        shots.push_back(Real(frame->Call(fn::instance_number, Obj(a::pProjectile))));
    }
    EXPECT_EQ(shots, (std::vector<double>{1, 1, 1, 1, 2}));
    EXPECT_EQ(V(shooter, pause_Action3), 9999);
    // The speed was set to 1.5 with the shooter facing -1. The turned sign is written back to the
    // shooter, and its shots carry the same -1.5.
    EXPECT_EQ(V(shooter, move_Speed), -1.5);  // pointed the way it faces
    for (auto shot : frame->With(Obj(a::pProjectile))) {
        EXPECT_EQ(ToReal(frame->self[shoot_Speed]), -1.5);
        // The shooter's y of 100 plus its shot offset of -2.
        EXPECT_EQ(ToReal(frame->self[y]), 98);
    }
}

TEST_F(EnemyBatcher, ACorkShooterWaitsForAPlayerInFrontAndItsCorkFliesOutTurnsAndIsCaught) {
    Val shooter = Enemy(100, 100, a::pEnemy_3_Shooting);
    Record(shooter);
    Of(shooter)[baseObject] = Obj(a::pEnemy_3_Shooting);
    Of(shooter)[shoot_InProximity] = 1;
    Of(shooter)[shoot_Direction] = 1;
    Of(shooter)[shoot_BulletType] = Obj(a::oCork);
    Of(shooter)[shoot_OffsetX] = 0;
    Of(shooter)[shoot_OffsetY] = 0;
    Of(shooter)[move_Speed] = 1;
    Of(shooter)[object_Direction] = 1;
    Of(shooter)[fireDelay] = 10;
    // Without a player ahead this runs from 3 down to 1 and stays there, so the shot comes on the
    // very next frame once one is in range.
    Of(shooter)[pause_Action] = 3;
    Of(shooter)[pause_Action2] = 0;
    Of(shooter)[pause_Action3] = 0;
    Of(shooter)[waitUntilInView] = 0;
    Of(shooter)[InProximity] = 0;
    Of(shooter)[onGround] = 1;
    Of(shooter)[drawAngle] = 0;
    // A player in range but behind it does not count; it waits at 1.
    Val behind = Player(60, 100, 0);
    Step(5);
    EXPECT_EQ(V(shooter, pause_Action), 1);
    EXPECT_EQ(V(shooter, InProximity), 0);
    frame->Call(fn::instance_destroy, behind);
    // In range ahead, beyond the cork's reach: the cork is an enemy, and the
    // bare test player could not take its contact.
    Player(190, 100, 0);
    Step();
    // Fatal, because the lines below read the cork through the shooter and mean nothing unless it
    // was fired.
    ASSERT_EQ(V(shooter, pause_Action2), 1);
    EXPECT_EQ(V(shooter, pause_Action), 10);
    Val theCork = Of(shooter)[cork];
    EXPECT_EQ(V(theCork, cork_Speed), 2.25);
    EXPECT_EQ(V(theCork, cork_Direction), 1);
    EXPECT_EQ(V(theCork, visible), 1);
    double farthest = 0;
    bool turned = false;
    int frames = 0;
    // pause_Action2 stays 1 while the cork is out. The cap of 300 frames ends the test with a
    // failure if the cork does not come back, where it would otherwise loop forever.
    while (V(shooter, pause_Action2) == 1 && frames < 300) {
        Step();
        ++frames;
        farthest = std::max(farthest, V(theCork, x) - 100);
        // The cork's isActive is 1 on its way back and 0 again once caught, so it has to be noted
        // during the flight.
        turned = turned || V(theCork, isActive) == 1;
    }
    EXPECT_TRUE(turned);
    // Out at 2.25 a frame to 50 pixels, then slowing by a fifth a frame.
    EXPECT_GT(farthest, 55);
    EXPECT_LT(farthest, 62);
    EXPECT_LT(frames, 300);
    EXPECT_EQ(V(theCork, cork_Speed), 0);
    EXPECT_EQ(V(theCork, isActive), 0);
    EXPECT_EQ(V(shooter, pause_Action), 10);  // reloading
    Step();
    EXPECT_EQ(V(theCork, x), 100);  // parked at the shooter, hidden
    EXPECT_EQ(V(theCork, visible), 0);
}

// ---- cannon riders ----

TEST_F(EnemyBatcher, ACannonPullsItsRiderInAndFiresItAlongItsDirection) {
    // The rider is drawn to (200, 105), five pixels below the cannon's own position. From (190,
    // 99), x goes 194, 198, 200 and y goes 103, 105, so y arrives a frame before x, and the shot
    // waits for both.
    Val cannon = Create(200, 100, a::kBonusGate);
    Of(cannon)[fire_Direction_H] = -1;
    Of(cannon)[fire_Direction_V] = 0;
    Of(cannon)[fire_Distance] = 20;
    Of(cannon)[squish_XScale] = 1;
    Of(cannon)[squish_YScale] = 1;
    Val rider = Enemy(190, 99, a::pEnemy_3_Static);
    Record(rider);
    Of(rider)[baseObject] = Obj(a::oThrillNeckCannon);
    Of(rider)[state_CANNON_ID] = cannon;
    Of(rider)[pause_Action] = 3;
    Of(rider)[pause_Action2] = 0;
    Of(rider)[speed_H] = 1;
    std::vector<std::pair<double, double>> path;
    for (int n = 0; n < 3; ++n) {
        Step();
        path.push_back({V(rider, x), V(rider, y)});
    }
    // Four pixels a frame, snapping once within four on each axis.
    EXPECT_EQ(path, (std::vector<std::pair<double, double>>{{194, 103}, {198, 105}, {200, 105}}));
    EXPECT_EQ(V(rider, pause_Action2), 1);
    EXPECT_EQ(V(rider, state_CANNON_ID), -4);
    EXPECT_EQ(V(rider, speed_H), -2.65);
    EXPECT_EQ(V(rider, fire_Distance_Max), 20);
    EXPECT_EQ(V(rider, object_Direction), -1);
    int smoke = 0;
    for (auto effect : frame->With(Obj(a::oEffect))) {
        ++smoke;
        EXPECT_EQ(ToReal(frame->self[image_angle]), 90);
    }
    EXPECT_EQ(smoke, 2);
    // It flies straight until it has gone the cannon's range, then falls.
    Step(8);
    // Seven frames at 2.65 cover 18.55, short of the range of 20; the eighth makes 21.2 and ends
    // the straight flight. The tolerance allows for the rounding of a position built up by
    // repeated adding.
    EXPECT_NEAR(V(rider, x), 200 - 8 * 2.65, 1e-3);
    EXPECT_EQ(V(rider, pause_Action2), 9999);
    g_calls.clear();
    Step();
    // A static enemy's usual frame is "c0" and "applySprite" alone; the two calls in between are
    // what makes the fired rider fall.
    EXPECT_EQ(CallsOf(rider), (Calls{"c0", "applyGravity", "applySpeedV", "applySprite"}));
}

// ---- drawing values ----

TEST_F(EnemyBatcher, WrappingRoomsDrawCopiesTowardsTheFarSide) {
    const double w = Real(Of(batcher)[room_width]);
    const double h = Real(Of(batcher)[room_height]);
    const struct {
        bool wrapH, wrapV;
        double x, y;
        // The list starts with 1 for the enemy itself; one wrapped axis adds 2, and both together
        // add 2 and 3.
        std::vector<double> copies;
        double copyX, copyY;
    } cases[] = {
        {false, false, 20, 20, {1}, 0, 0},
        {true, false, 20, 20, {1, 2}, 20 + w, 20},
        {true, true, w - 20, 20, {1, 2, 3}, w - 20 - w, 20 + h},
        {true, false, w / 2, 20, {1}, w / 2, 20},  // at the centre: no copy
    };
    for (const auto& c : cases) {
        global[g::room_Wrap][1] = c.wrapH;
        global[g::room_Wrap][2] = c.wrapV;
        Val enemy = Enemy(c.x, c.y, a::pEnemy_1_Collision);
        Step();
        std::vector<double> copies;
        for (int i = 0; i < Length(Of(enemy)[drawDouble]); ++i) copies.push_back(Real(Of(enemy)[drawDouble][i]));
        EXPECT_EQ(copies, c.copies) << c.x << " " << c.wrapH << c.wrapV;
        // This field holds the last index of the list, one less than its size: 0 when there is no
        // copy.
        EXPECT_EQ(V(enemy, drawDoubleLength), c.copies.size() - 1.0);
        // In a room that does not wrap, the copy's position is not checked, so the zeros in the
        // first case carry no meaning.
        if (c.wrapH || c.wrapV) {
            EXPECT_EQ(V(enemy, drawDouble_X), c.copyX);
            EXPECT_EQ(V(enemy, drawDouble_Y), c.copyY);
        }
        frame->Call(fn::instance_destroy, enemy);
    }
}

TEST_F(EnemyBatcher, DrawingValuesFollowViewSpawnChaosAndADestroyEndsTheEndStep) {
    // Walked newest first: shown, forced, hidden.
    Val hidden = Enemy(70, 80, a::pEnemy_1_Collision);
    Of(hidden)[isSpawned] = 0;
    Val forced = Enemy(60, 80, a::pEnemy_1_Collision);
    Of(forced)[isInView] = 0;
    // 9999 asks for the enemy to be drawn even out of view. The request lasts one frame and has to
    // be made again before each Step that needs it.
    Of(forced)[draw] = 9999;
    Val shown = Enemy(50.6, 80.2, a::pEnemy_1_Collision);
    Of(shown)[image_alpha] = 0.5;
    Of(shown)[chaos_VISIBILITY] = 0.5;
    Of(shown)[object_Direction] = -1;
    Of(shown)[squish_XScale] = 1.25;
    Step();
    EXPECT_EQ(V(shown, draw), 1);
    EXPECT_EQ(V(shown, visible), 1);
    // The two alphas are multiplied, 0.5 by 0.5. Below, the position is rounded, 50.6 to 51 and
    // 80.2 to 80, and the facing gives the squish its sign, -1 by 1.25.
    EXPECT_EQ(V(shown, drawAlpha), 0.25);
    EXPECT_EQ(V(shown, drawOffset_X), 51);
    EXPECT_EQ(V(shown, drawOffset_Y), 80);
    EXPECT_EQ(V(shown, drawSquish_X), -1.25);
    EXPECT_EQ(V(hidden, draw), 0);
    EXPECT_EQ(V(hidden, visible), 0);
    EXPECT_EQ(V(forced, visible), 1);
    // The forcing value becomes a plain truth value: once nothing forces the
    // enemy again, it follows its view like the others.
    EXPECT_EQ(V(forced, draw), 1);
    // Chaos modifier 90: only the one forced again this frame is drawn.
    Of(forced)[draw] = 9999;
    {
        // Kept in a block of its own so that the swapped check covers this one Step and not the
        // frames after it.
        Swap chaos(modifier_Check, batchertest_Chaos90);
        Step();
    }
    EXPECT_EQ(V(shown, visible), 0);
    EXPECT_EQ(V(forced, visible), 1);
    EXPECT_EQ(V(forced, draw), 1);
    Step();
    EXPECT_EQ(V(forced, draw), 0) << "a forced enemy stays forced after nothing forces it";
    EXPECT_EQ(V(forced, visible), 0);
    // A destroyed enemy ends the end step: those after it keep last frame's
    // values for one frame.
    Step();
    Of(shown)[x] = 90;
    Of(forced)[destroy] = 9999;
    // Set in the same frame as the destroy on purpose: the hidden enemy comes after the destroyed
    // one in the walk, so it turns visible a frame late, and that delay is what the two steps
    // below measure.
    Of(hidden)[isSpawned] = 1;
    Step();
    EXPECT_FALSE(Active(forced));
    EXPECT_EQ(V(hidden, visible), 0);
    Step();
    EXPECT_EQ(V(hidden, visible), 1);
    EXPECT_EQ(V(shown, drawOffset_X), 90);
}

// ---- dust ----

TEST_F(EnemyBatcher, MovingKindsRaiseDustOnEveryThirdCountedFrame) {
    Val holder = Create(0, 0, a::kParticleHolder);
    // The dust needs a particle system and its part types on the holder, which is filled by hand
    // here before the first Step.
    Of(holder)[particle_System] = frame->Call(part_system_create);
    for (int i = 0; i < 10; ++i) Of(holder)[particle_BugDust][i] = frame->Call(fn::part_type_create);
    Val walker = Enemy(100, 100, a::kHardShellA);
    Val turning = Enemy(140, 100, a::kHardShellA);
    Val still = Enemy(180, 100, a::kHardShellA);
    for (const Val& e : {walker, turning, still}) {
        Of(e)[speed_H] = 1;
        Of(e)[speed_V] = 0;
        Of(e)[isTurning] = 0;
        Of(e)[timer_Particle] = 12;
        Of(e)[baseObject] = Obj(a::kHardShellA);
        // Held to the speeds above: the bee's own methods would steer it.
        Record(e);
    }
    Of(turning)[isTurning] = 5;
    Of(still)[speed_H] = 0;
    std::vector<double> timer;
    // Each round steps one counted and one uncounted frame, so a timer that also ran on the
    // uncounted one would fall twice as fast.
    for (int n = 0; n < 4; ++n) {
        global[g::timer_Wave_5] = 1;
        Step();
        timer.push_back(V(walker, timer_Particle));
        global[g::timer_Wave_5] = 3;  // not counted
        Step();
    }
    // Counted by fives from 12: 7, then 2, then the next count passes zero, raises the dust and
    // starts again at 12. The uncounted frames in between leave no trace.
    EXPECT_EQ(timer, (std::vector<double>{7, 2, 12, 7}));
    EXPECT_EQ(V(turning, timer_Particle), 1);
    EXPECT_EQ(V(still, timer_Particle), 12);
    // Off with the particles option.
    global[g::option_Gameplay_Particles] = 0;
    global[g::timer_Wave_5] = 1;
    Step();
    EXPECT_EQ(V(walker, timer_Particle), 7);
}


// ---- leaping families ----

TEST_F(EnemyBatcher, AnAttackJumperHopsTakesOffHangsAndLeaps) {
    Swap sounds(sfx_Play, batchertest_Sfx);
    Val jumper = Enemy(100, 100, a::pEnemy_3_AttackJump);
    Record(jumper);
    Of(jumper)[baseObject] = Obj(a::kAttackJumper);
    Of(jumper)[onGround] = 1;
    Of(jumper)[pause_Action] = 2;
    Of(jumper)[pause_Action_Window] = 20;
    Of(jumper)[pause_Action2] = 0;
    Of(jumper)[isTakeOff] = 0;
    Of(jumper)[isAttacking] = 0;
    Of(jumper)[power_Jump] = -4;
    Of(jumper)[onLanding_Invert_H] = 1;
    Of(jumper)[speed_H] = 1;
    Of(jumper)[waitUntilInView] = 0;
    Of(jumper)[isTurning] = 0;
    std::vector<double> speedV;
    std::vector<std::pair<int, std::string>> heard;
    for (int n = 1; n <= 25; ++n) {
        // Cleared per frame so that a sound is noted under the frame in which it was played.
        g_calls.clear();
        Step();
        speedV.push_back(V(jumper, speed_V));
        for (const std::string& c : CallsOf(jumper)) {
            // rfind with position 0 matches at the start of the text alone, so this is a plain
            // "starts with" test.
            if (c.rfind("sound", 0) == 0) heard.push_back({n, c});
        }
    }
    // The hop on frame 2, eight frames of take-off, fifteen of hanging
    // (counted from the last take-off frame), then the leap.
    EXPECT_EQ(speedV[1], -1);
    EXPECT_EQ(speedV[23], -4);
    EXPECT_EQ(V(jumper, speed_H), -1);
    EXPECT_EQ(V(jumper, pause_Action), 20);  // airborne: the interval waits
    // The last of the eight take-off frames is 10 and counts as the first of the fifteen hanging
    // ones, so the leap comes on 10 + 14 = 24.
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{
                         {10, "sound " + std::to_string(a::kSoundAttackJumpTakeOff)},
                         {24, "sound " + std::to_string(a::kSoundAttackJumpLeap)}}));
}

TEST_F(EnemyBatcher, AJumperWindsUpThenJumpsAndAnOddWindowSkipsTheWindUp) {
    Val jumper = Enemy(100, 100, a::pEnemy_3_Jumping);
    Record(jumper);
    Of(jumper)[baseObject] = Obj(a::pEnemy_3_Jumping);
    Of(jumper)[onGround] = 1;
    Of(jumper)[pause_Action] = 12;
    // Half of this window is the next interval, 22.5. It counts down past 10.5 and 9.5, which
    // misses the value that arms the wind-up, and the second jump comes 22 frames after the first,
    // 41 + 22 = 63. An even window would give a whole number that does meet 10.
    Of(jumper)[pause_Action_Window] = 45;
    Of(jumper)[pause_Action2] = 0;
    Of(jumper)[pause_Action3] = 0;
    Of(jumper)[onLanding_Invert_H] = 0;
    Of(jumper)[power_Jump] = -3;
    Of(jumper)[nerf_Speed_V] = 1;
    Of(jumper)[isTethered] = 0;
    Of(jumper)[waitUntilInView] = 0;
    Of(jumper)[isTurning] = 0;
    // Armed at 10 with 30 frames of wind-up, the first jump comes on frame
    // 41; the next interval of 22.5 never meets 10, so the next jump follows
    // straight after it.
    EXPECT_EQ(FramesSetTo(jumper, speed_V, -3, 70), (std::vector<int>{41, 63}));
    EXPECT_EQ(V(jumper, isJumping), 1);
    // A tethered jumper hangs: no gravity, no interval.
    Of(jumper)[isTethered] = 2;
    g_calls.clear();
    Step();
    EXPECT_EQ(V(jumper, isTethered), 1);
    const Calls calls = CallsOf(jumper);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "applyGravity"), 0);
}

// ---- walkers and hoppers ----

TEST_F(EnemyBatcher, AHopperHopsFromTheGroundUnlessBlockedAhead) {
    Swap sounds(sfx_Play, batchertest_Sfx);
    // The first two cases sit on either side of the limit: 30 frames since spawning allow a hop,
    // 29 do not. The third meets the limit but has a block in its way.
    const struct {
        double spawnFrames;
        bool blocked;
        bool hops;
    } cases[] = {{30, false, true}, {29, false, false}, {30, true, false}};
    for (const auto& c : cases) {
        Val hopper = Enemy(100, 100, a::pEnemy_3_Walking);
        Record(hopper);
        // The instance is of the plain walking family; baseObject is what marks it as the kind
        // that hops.
        Of(hopper)[baseObject] = Obj(a::kTrackReplacement);
        Of(hopper)[pause_Action] = 0;
        Of(hopper)[pause_Action_Window] = 50;
        Of(hopper)[frameCount_Spawn] = c.spawnFrames;
        Of(hopper)[onGround] = 1;
        Of(hopper)[speed_V] = 2;
        Of(hopper)[object_Direction] = 1;
        Of(hopper)[isTurning] = 0;
        Val block;
        if (c.blocked) {
            // Ten pixels ahead on the side the hopper faces, and given a box so that there is
            // something to collide with.
            block = Create(110, 100, a::pCollision);
            Of(block)[sprite_index] = Spr(kBox);
        }
        Step();
        EXPECT_EQ(V(hopper, speed_V) == -3.5, c.hops) << c.spawnFrames << c.blocked;
        if (c.hops) EXPECT_EQ(V(hopper, pause_Action), 40);
        frame->Call(fn::instance_destroy, hopper);
        if (c.blocked) frame->Call(fn::instance_destroy, block);
    }
}

TEST_F(EnemyBatcher, ARollerRollingOutKicksUpOnceAtThirty) {
    Val roller = Enemy(100, 100, a::pEnemy_3_Walking);
    Record(roller);
    Of(roller)[baseObject] = Obj(a::kKnockable);
    Of(roller)[baseState] = 0;
    // Starts two above the threshold, so the kick comes on the second frame: 32, 31, 30.
    Of(roller)[isActive] = 32;
    Of(roller)[onGround] = 1;
    Of(roller)[move_Speed] = 0;
    Of(roller)[saved_move_Speed] = 1.5;
    Of(roller)[isTurning] = 0;
    // Written as a product because the comparison is exact: in doubles, -0.7 * 3 is not the same
    // number as -2.1. The kick must show on one of the five frames and no more.
    EXPECT_EQ(FramesSetTo(roller, speed_V, -0.7 * 3, 5), (std::vector<int>{2}));
    EXPECT_EQ(V(roller, move_Speed), 1.5);
    EXPECT_EQ(V(roller, dealsDamage), 0);
    EXPECT_EQ(V(roller, bowlCount), -1);
    EXPECT_EQ(V(roller, ledgePush), 7);
    // Rolling, it hurts and turns quickly.
    Of(roller)[isActive] = 9999;
    Step();
    EXPECT_EQ(V(roller, dealsDamage), 1);
    EXPECT_EQ(V(roller, isTurning_Window), 2);
}

// ---- special actors and looping sounds ----

TEST_F(EnemyBatcher, ARiserRisesToItsThresholdAndDiesWhenItsLifeRunsOut) {
    Swap damage(enemy_Damage, batchertest_Damage);
    Val riser = Create(100, 100, a::pProjectile);
    Record(riser);
    Of(riser)[baseObject] = Obj(a::kSelfHurting);
    Of(riser)[shoot_Direction] = 1;
    Of(riser)[shoot_Speed] = 0;
    Of(riser)[lifeSpan] = 3;
    Of(riser)[upwardPush] = 0;
    Of(riser)[upwardPushThreshold] = 5;
    // The push grows 2, 4, 6 and stops once it has passed the threshold of 5, so the riser climbs
    // three times, from 100 to 94, and stays there on the fourth frame.
    Of(riser)[upwardPushIncrement] = 2;
    Of(riser)[trailTimer] = 0;
    std::vector<double> ys;
    for (int n = 0; n < 4; ++n) {
        Step();
        ys.push_back(V(riser, y));
    }
    EXPECT_EQ(ys, (std::vector<double>{98, 96, 94, 94}));
    const Calls calls = CallsOf(riser);
    // Four frames are run on a life of 3, so this also shows that the death is not repeated on a
    // later frame.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "damage"), 1);
}

TEST_F(EnemyBatcher, ATrackedActorDiesOnceWhenWhatItTracksIsGone) {
    Swap damage(enemy_Damage, batchertest_Damage);
    Val tracked = Create(100, 100, a::pProjectile);
    Record(tracked);
    Of(tracked)[baseObject] = Obj(a::oCork);
    Of(tracked)[shoot_Direction] = 1;
    Of(tracked)[shoot_Speed] = 0;
    Of(tracked)[collisionPause] = 0;
    Of(tracked)[speed_H] = 1;
    Of(tracked)[canDie] = 1;
    Val target = Create(0, 0, a::kBonusGate);
    Of(tracked)[tracker] = target;
    global[g::timer_Wave_5] = 1;
    Step(2);
    // Makes sure the actor's pass really ran while its target lived; otherwise the unchanged
    // canDie would prove nothing.
    EXPECT_TRUE(CallsOf(tracked).size() > 0);
    EXPECT_EQ(V(tracked, canDie), 1);
    frame->Call(fn::instance_destroy, target);
    Step(3);
    const Calls calls = CallsOf(tracked);
    // The log is not cleared in this test, so the single hit is counted over all five frames.
    // canDie goes to 9999 with it and keeps the later frames from hurting the actor again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "damage"), 1);
    EXPECT_EQ(V(tracked, canDie), 9999);
}

TEST_F(EnemyBatcher, LoopingSoundsFollowTheTwoFrameWaveAndBossRooms) {
    Swap stop(sfxAction_Stop, batchertest_SfxStop);
    Val spawned = Enemy(100, 100, a::pEnemy_1_Collision);
    Val unspawned = Enemy(140, 100, a::pEnemy_1_Collision);
    Of(unspawned)[isSpawned] = 0;
    Val boss = Create(200, 100, a::oDevidoza);
    Record(spawned);
    Record(unspawned);
    Record(boss);
    // Cleared so that the last check can tell whether the batcher puts the boss back in view.
    Of(boss)[isInView] = 0;
    const struct {
        double wave;
        bool bossRoom;
        Calls spawnedCalls, unspawnedCalls, bossCalls;
    } cases[] = {
        // The boss is an enemy too: outside a boss room the enemy pass plays it.
        {2, false, {"applySFX"}, {"stop"}, {"applySFX"}},
        {2, true, {}, {}, {}},
        {1, true, {}, {}, {"applySFX"}},
        {1, false, {}, {}, {}},
        {3, false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        global[g::timer_Wave_2] = c.wave;
        global[g::isBoss] = c.bossRoom;
        g_calls.clear();
        Step();
        // Keeps the two sound entries and drops the rest, since the other recorders write to the
        // same log in the same frame.
        auto sounds = [&](const Val& inst) {
            Calls out;
            for (const std::string& call : CallsOf(inst)) {
                if (call == "applySFX" || call == "stop") out.push_back(call);
            }
            return out;
        };
        EXPECT_EQ(sounds(spawned), c.spawnedCalls) << c.wave << c.bossRoom;
        EXPECT_EQ(sounds(unspawned), c.unspawnedCalls) << c.wave << c.bossRoom;
        EXPECT_EQ(sounds(boss), c.bossCalls) << c.wave << c.bossRoom;
    }
    EXPECT_EQ(V(boss, isInView), 1);
}


// ---- hoverers ----

TEST_F(EnemyBatcher, AHovererTurnsByItsPatternUnlessItFacesThePlayer) {
    Swap hover(hover_Update, batchertest_Hover);
    const struct {
        double pattern, direction, facesPlayer;
        bool wobbles;
        // First whether to turn, then towards what: with the speed of -2 and the facing of 1 set
        // below, a second value of -2 means the speed was passed and 1 the facing.
        std::pair<double, double> turn;
    } cases[] = {
        {0, 1, 0, true, {1, -2}},   // towards its speed
        {3, 2, 0, true, {1, 1}},    // direction 2: towards its facing
        {1, 1, 0, false, {1, 1}},   // other patterns: towards its facing
        {0, 1, 1, true, {0, -2}},   // facing the player: no turn
    };
    for (const auto& c : cases) {
        Val hoverer = Enemy(100, 100, a::pEnemy_3_Flying);
        Record(hoverer);
        Of(hoverer)[move_Pattern] = c.pattern;
        Of(hoverer)[move_Direction] = c.direction;
        Of(hoverer)[facesPlayer] = c.facesPlayer;
        Of(hoverer)[move_Speed] = -2;
        Of(hoverer)[object_Direction] = 1;
        g_calls.clear();
        // SetUp does not clear this log, so it has to be emptied here for the count of one call to
        // hold.
        g_turns.clear();
        Step();
        const Calls calls = CallsOf(hoverer);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "hover"), c.wobbles ? 1 : 0) << c.pattern;
        // Fatal, so that the first entry is not read from an empty list.
        ASSERT_EQ(g_turns.size(), 1u);
        EXPECT_EQ(g_turns[0], c.turn) << c.pattern << " " << c.direction << " " << c.facesPlayer;
        frame->Call(fn::instance_destroy, hoverer);
    }
}

}  // namespace
