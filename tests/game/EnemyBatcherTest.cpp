// The enemy batcher run frame by frame on the game's stand-in package: the
// order of its family passes and what each pass calls, pausing, the step's
// cool-downs and shots, shooters and their corks, cannon riders, drawing
// values and dust.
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
std::vector<Called> g_calls;
// The controller's answer to each action; actions not listed answer 1.
std::map<int, double> g_answers;

}  // namespace

KWL_ROUTINE_NAMED(batchertest_Controller, "batchertest_Controller", 7) {
    int action = IsUndefined(arg(1)) ? 0 : ToInt(arg(1));
    g_calls.push_back({ToReal(self[id]), "c" + std::to_string(action)});
    auto found = g_answers.find(action);
    Return(found == g_answers.end() ? 1.0 : found->second);
}

#define BATCHERTEST_RECORDER(method)                                          \
    KWL_ROUTINE_NAMED(batchertest_##method, "batchertest_" #method, 3) {      \
        g_calls.push_back({ToReal(self[id]), #method});                       \
    }
BATCHERTEST_RECORDER(applyWaitUntilInView)
BATCHERTEST_RECORDER(applyGravity)
BATCHERTEST_RECORDER(applyDeflect)
BATCHERTEST_RECORDER(applyTurning)
BATCHERTEST_RECORDER(applySpeedH)
BATCHERTEST_RECORDER(applySpeedV)
BATCHERTEST_RECORDER(applyCollisionH)
BATCHERTEST_RECORDER(applyCollisionV)
BATCHERTEST_RECORDER(applySprite)
BATCHERTEST_RECORDER(applySFX)
BATCHERTEST_RECORDER(lockMovement)

namespace {

class EnemyBatcher : public Stage {
protected:
    // The game's package with a collision box on the enemy parent and on each
    // family, so that the families can stand for their kinds.
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            for (int32_t object = a::pEnemy_1_Collision; object <= a::pEnemy_3_Walking; ++object) {
                table.objectSprites.push_back({object, kBox});
            }
            table.objectSprites.push_back({a::pProjectile, kBox});
            table.Bind();
            pack::Builder builder;
            game::WritePackage(builder, table.table, gametest::BarePlayers());
            return builder.Build();
        }();
        return package;
    }
    void SetUp() override {
        // The package differs from the game's table in the sprites above.
        m_check = Runner_GetPackageCheck();
        Runner_SetPackageCheck(nullptr);
        Stage::SetUp();
        if (HasFatalFailure()) return;
        PlainPlayerFrame();
        global[g::timer_Wave_5] = 3;  // neither the cool-downs' nor the dust's frame
        global[g::pause_Enemies] = 0;
        global[g::isBoss] = 0;
        global[g::option_Gameplay_Particles] = 1;
        batcher = Create(0, 0, a::oInstanceBatcher_Enemies);
        g_calls.clear();
        g_answers = {{4, 0}};
    }
    void TearDown() override {
        Stage::TearDown();
        Runner_SetPackageCheck(m_check);
    }

    // An enemy of the object, spawned and in view.
    Val Enemy(double px, double py, int32_t object) {
        Val inst = Create(px, py, object);
        Of(inst)[isSpawned] = 1;
        Of(inst)[isInView] = 1;
        return inst;
    }
    // The enemy's behaviour methods swapped for recorders.
    void Record(const Val& enemy) {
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
    std::vector<std::string> CallsOf(const Val& enemy) {
        std::vector<std::string> out;
        for (const Called& c : g_calls) {
            if (c.id == Real(enemy)) out.push_back(c.what);
        }
        return out;
    }

    Val batcher;
    Runner_PackageCheck m_check = nullptr;
};

using Calls = std::vector<std::string>;

// ---- the order of the passes and what each calls ----

TEST_F(EnemyBatcher, EachFamilyRunsItsPassInOrderWithItsMethodsInOrder) {
    struct Family {
        int32_t object;
        Calls calls;
    };
    const Calls leap = {"c0", "c3", "applyWaitUntilInView", "applyGravity", "applyDeflect", "applyTurning",
                        "applySpeedH", "lockMovement", "c9", "applyCollisionH", "applyCollisionV", "applySpeedV",
                        "applySprite"};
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
    for (size_t i = families.size(); i-- > 0;) {
        enemies[i] = Enemy(40 + 20 * i, 100, families[i].object);
        Record(enemies[i]);
        Of(enemies[i])[pause_Action] = 100;  // the shooter does not fire in this frame
        Of(enemies[i])[isTethered] = 0;
        Of(enemies[i])[move_Pattern] = 1;  // a hoverer that does not wobble
    }
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        g_calls.clear();
        Step();
        std::vector<double> order;
        for (const Called& c : g_calls) {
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
    for (kwl::Global* flag : {&g::pause_All, &g::room_JustStarted}) {
        Val enemy = Enemy(100.4, 80, a::pEnemy_3_Walking);
        Record(enemy);
        Of(enemy)[chaos_JIGGLING_X] = 3;
        Of(batcher)[image_speed] = 1;
        global[*flag] = 1;
        g_calls.clear();
        Step();
        EXPECT_TRUE(CallsOf(enemy).empty()) << flag->text;
        EXPECT_EQ(V(enemy, draw), 1);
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
    Of(spawned)[collisionPause2] = 10;
    Step();
    EXPECT_EQ(V(spawned, collisionPause2), 10);
}

TEST_F(EnemyBatcher, ShotsFlyEveryFrameAndHoldWhileTheEnemiesArePaused) {
    Val shot = Create(100, 50, a::pProjectile);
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
    Val none;
    for (auto each : frame->With(batcher)) none = frame->CallMethod(frame->self[getXX]);
    EXPECT_EQ(ToReal(none), 0);
}

}  // namespace
