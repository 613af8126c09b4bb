// The contact scripts of script_collision run in the runner on a fixture
// package: players, enemies, crates, hooks and collectibles placed by the
// test as 16 x 16 instances, the contact script called as the game's
// collision events call it. The scripts they call on other areas (damage,
// sounds, effects, pushes, achievements) go to recorders.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "game/scripts/ContactObjects.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Pack.h"

namespace a = game::assets;
namespace c = game::contact;

namespace {

// The fixture's own objects.
constexpr int32_t kEnemy = 1250;  // a plain enemy
constexpr int32_t kCoin = 1251;   // a collectible whose alarm 0 collects it
constexpr int32_t kCrate = 1252;
constexpr int32_t kHook = 1253;
constexpr int32_t kActor = 1254;  // an enemy actor or a projectile
// The highest object index in the fixture's table. An object constant used with rows[] or placed
// by a test must not exceed it.
constexpr int32_t kLast = 1260;
constexpr int32_t kPlayerParent = 1224;

// The smallest package the contact scripts can run on. The table holds pointers into the vectors
// beside it, so the vectors must live as long as the table and must not grow once the constructor
// is done.
struct Fixture {
    Fixture() {
        // One row for each index from 0 to kLast, so that rows[n] is object n and the parents
        // below can be set by index.
        for (int32_t i = 0; i <= kLast; ++i) rows.push_back({nullptr, i, a::noParent});
        rows[c::kPlayerOne].parent = kPlayerParent;
        rows[c::kPlayerTwo].parent = kPlayerParent;
        rows[kCoin].parent = c::kCollectible;
        rows[c::kHeal].parent = c::kCollectible;
        // The routine is bound by its name, so this string has to match the one given to
        // KWL_EVENT_NAMED further down.
        events.push_back({kCoin, a::ev::Alarm, 0, "ct_CoinAlarm"});
        rooms.push_back({"rmContact", 0, 640, 360, false});
        // Taken after the last push_back, since a growing vector may move its elements and leave
        // these pointers dangling.
        table.objects = {rows.data(), rows.size()};
        table.events = {events.data(), events.size()};
        table.rooms = {rooms.data(), rooms.size()};
        table.spriteCount = 2100;  // the effect sprites the scripts name
        table.soundCount = 400;
    }
    std::vector<a::ObjectRow> rows;
    std::vector<a::EventRow> events;
    std::vector<a::RoomRow> rooms;
    a::Table table;
};

// One call a recorder saw: the script and its arguments as numbers (asset
// references as their index, undefined as NaN).
struct Record {
    std::string script;
    std::vector<double> args;
};

// What the recorders write and what they answer with. It is a member of the test fixture, which
// gtest makes anew for each test, so calls need clearing just between the cases inside one test.
struct Seen {
    std::vector<Record> calls;
    std::set<int> modifiers;  // the chaos modifiers modifier_Check finds active
    double heal = 1;          // what player_Heal answers
    int coinAlarms = 0;

    int Count(const std::string& script) const {
        int n = 0;
        for (const Record& r : calls) n += r.script == script;
        return n;
    }
    // The arguments of the last call of the script; empty when none.
    std::vector<double> Last(const std::string& script) const {
        // Searches from the newest call back, so a test with several contacts reads the latest one
        // without clearing the list first.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->script == script) return it->args;
        }
        return {};
    }
    std::vector<double> Sounds() const {
        std::vector<double> s;
        for (const Record& r : calls) {
            if (r.script == "sfx_Play") s.push_back(r.args[0]);
        }
        return s;
    }
};
// The recorders are free routines with no access to the fixture, so they reach the running test's
// Seen through this pointer. SetUp sets it and TearDown clears it; a recorder must not run outside
// that span.
Seen* g_seen = nullptr;

// Reduces a script value to a double that EXPECT_EQ can compare. A reference gives its index, so
// it matches the int32 object constants. Undefined gives NaN, which is unequal even to itself: a
// whole argument list holding one can't be matched with EXPECT_EQ.
double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// Records as many numbers as the call really passed, not as many as the routine declares:
// gamepad_Vibrate declares 4 arguments, yet a call with three is kept as a list of three. Expected
// lists must have the length of the call.
void Note(const char* script, kwl::Frame& f) {
    Record r{script, {}};
    for (int i = 0; i < f.argc(); ++i) {
        Val v = f.arg(i);
        r.args.push_back(Number(v));
    }
    g_seen->calls.push_back(r);
}

}  // namespace

// Defines a routine ct_<script> that notes its arguments and returns nothing. The call is recorded
// under the bare script name, without ct_, which is the name Count and Last look for. The routine
// takes effect once SetUp swaps it in for the script.
#define CT_RECORDER(script, n) \
    KWL_ROUTINE_NAMED(ct_##script, "ct_" #script, n) { Note(#script, *this); }

CT_RECORDER(action_Attack_Success, 3)
CT_RECORDER(action_Bounce, 2)
CT_RECORDER(pause_Target, 4)
CT_RECORDER(player_Damage, 2)
CT_RECORDER(object_Deflected, 4)
CT_RECORDER(gamepad_Vibrate, 4)
CT_RECORDER(achievement_Update, 2)
CT_RECORDER(camera_SnapToPlayer, 6)
CT_RECORDER(screenshake_Impact, 2)
CT_RECORDER(effect_Impact_Attack, 4)
CT_RECORDER(camera_UndoMovement, 0)

KWL_ROUTINE_NAMED(ct_sfx_Play, "ct_sfx_Play", 9) {
    Note("sfx_Play", *this);
    Return(-1);
}
// Records the effect and makes it, for the scripts that set its scale.
KWL_ROUTINE_NAMED(ct_effect, "ct_effect", 9) {
    Note("effect", *this);
    // Arguments 2 and 3 are the position and argument 0 the object. A recorded call of {kEffect,
    // sprite, 100, 85, ...} therefore makes a kEffect instance at (100, 85), at depth 0.
    Return(Call(fn::instance_create_depth, arg(2), arg(3), 0, arg(0)));
}
// Damage as the stage scripts take it: the attacker recorded on the enemy.
KWL_ROUTINE_NAMED(ct_enemy_Damage, "ct_enemy_Damage", 3) {
    Note("enemy_Damage", *this);
    // collisionSuccess gets the attacker passed in, or the enemy's own id when the call passes
    // none. Tests read it back to see who landed the hit.
    self[collisionSuccess] = arg(0, self[id]);
    // One hp per call, whatever the other arguments say, and none for an instance without hp. The
    // boss test relies on this: a boss set to 2 hp has 1 left when the contact script looks at it
    // after the hit.
    if (Has(self, hp)) self[hp] -= 1;
}
KWL_ROUTINE_NAMED(ct_modifier_Check, "ct_modifier_Check", 1) {
    // Answers 1 for a modifier in the test's set and -1, not 0, for one outside it. The check
    // itself isn't recorded, so it doesn't show up in tests that expect no calls.
    Return(g_seen->modifiers.count(ToInt(arg(0))) ? 1 : -1);
}
KWL_ROUTINE_NAMED(ct_player_Heal, "ct_player_Heal", 4) {
    Note("player_Heal", *this);
    Return(g_seen->heal);
}
// A coin's own collection: counted, then the coin is gone.
KWL_EVENT_NAMED(ct_CoinAlarm, "ct_CoinAlarm") {
    g_seen->coinAlarms += 1;
    Call(fn::instance_destroy);
}

namespace {

using Swap = gametest::ScriptSwap;

// Each test runs on a freshly loaded fixture package in its one room. Tests place instances with
// Player and Enemy, call a contact script directly through Touch, then compare the variables it
// wrote and the calls it made. No step of the game runs in between, so cool-downs stay as they are
// until a test resets them.
class Contact : public ::testing::Test {
protected:
    void SetUp() override {
        // The subsystems are set up once per process; what each later test needs is the reset and
        // reload below.
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_seen = &seen;
        // The check is switched off because this package is the fixture's own, and the old one is
        // kept for TearDown. It is saved before the first ASSERT, as gtest runs TearDown even when
        // SetUp fails.
        m_check = Runner_GetPackageCheck();
        Runner_SetPackageCheck(nullptr);
        pack::Builder builder;
        game::WritePackage(builder, fixture.table);
        m_package = builder.Build();
        Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        // Room 0 is rmContact, the one room in the fixture's table; it is started by hand if
        // starting the game did not enter it.
        if (CurrentRoom == nullptr) Room_Start(0, true);
        ASSERT_NE(CurrentRoom, nullptr);
        // A recorder has no effect until it is listed here, so a new one needs both its routine
        // above and a swap. The swaps are kept in the fixture because they must last for the whole
        // test and not just for this function.
        swaps.emplace_back(std::make_unique<Swap>(action_Attack_Success, ct_action_Attack_Success));
        swaps.emplace_back(std::make_unique<Swap>(action_Bounce, ct_action_Bounce));
        swaps.emplace_back(std::make_unique<Swap>(pause_Target, ct_pause_Target));
        swaps.emplace_back(std::make_unique<Swap>(player_Damage, ct_player_Damage));
        swaps.emplace_back(std::make_unique<Swap>(object_Deflected, ct_object_Deflected));
        swaps.emplace_back(std::make_unique<Swap>(gamepad_Vibrate, ct_gamepad_Vibrate));
        swaps.emplace_back(std::make_unique<Swap>(achievement_Update, ct_achievement_Update));
        swaps.emplace_back(std::make_unique<Swap>(camera_SnapToPlayer, ct_camera_SnapToPlayer));
        swaps.emplace_back(std::make_unique<Swap>(screenshake_Impact, ct_screenshake_Impact));
        swaps.emplace_back(std::make_unique<Swap>(effect_Impact_Attack, ct_effect_Impact_Attack));
        swaps.emplace_back(std::make_unique<Swap>(camera_UndoMovement, ct_camera_UndoMovement));
        swaps.emplace_back(std::make_unique<Swap>(sfx_Play, ct_sfx_Play));
        swaps.emplace_back(std::make_unique<Swap>(effect, ct_effect));
        swaps.emplace_back(std::make_unique<Swap>(enemy_Damage, ct_enemy_Damage));
        swaps.emplace_back(std::make_unique<Swap>(modifier_Check, ct_modifier_Check));
        swaps.emplace_back(std::make_unique<Swap>(player_Heal, ct_player_Heal));
        frame = std::make_unique<kwl::Frame>("contacttest", nullptr, nullptr);
        // Globals the scripts read, at the values of plain play: nothing paused, no soul link, no
        // assist option. A test then changes just the ones it is about.
        for (const kwl::Global* g : {&g::pause_All, &g::pause_Player, &g::isSoulLinked,
                                     &g::option_Assist_SoulLink, &g::option_Assist_Death_Collectible,
                                     &g::option_Assist_Heal_Remove, &g::isBonus, &g::gameplay_Player_Multi,
                                     &g::platform_Psychic, &g::player_Warping, &g::mode_Minigame,
                                     &g::layer_Objects, &g::layer_Objects_Front, &g::layer_Water_Front}) {
            global[*g] = 0;
        }
        global[g::option_Gameplay_Flashes] = 1;
        global[g::gameplay_Player_Solo] = 1;
        global[g::mothMode][0] = 0;
        // The slot is the player's number, 0 or 1. Writing slot 1 gives an array long enough for
        // both players.
        global[g::player_PauseFrames][1] = 0;
        global[g::player_isDead][1] = 0;
        Error_ClearLast();
        // The runner's error count is not restarted here, so its present value is kept and
        // Errors() reports the difference, which is what this test caused.
        m_errors = Error_ReportCount();
    }
    // Undoes SetUp in reverse. The frame and the swaps go while the runner still holds the room
    // they were made in; g_seen is cleared after the room's end and the reset, so that a routine
    // still running then finds its list.
    void TearDown() override {
        frame.reset();
        swaps.clear();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        g_seen = nullptr;
        Runner_SetPackageCheck(m_check);
    }

    CInstance* Make(int32_t object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, object);
        CInstance* made = Instance_FindById(ToInt(inst));
        // Sprite 0 gives the instance its bounding box. The tests place players by bbox_top and
        // bbox_bottom, so an instance without a sprite would be of no use to them.
        Set(made, sprite_index, 0);
        return made;
    }

    // A player (or, with isPlayer 0, the companion) with every variable the
    // contact scripts read.
    CInstance* Player(double x, double y, int32_t object = c::kPlayerOne) {
        CInstance* p = Make(object, x, y);
        // Set to 0 so that a script finds each of them present. A script that starts to read
        // another variable needs it added here, or the read may count as a runtime error and fail
        // the Errors() check that ends the tests.
        for (const kwl::Var* v :
             {&baseState, &state, &speed_H, &speed_V, &onGround, &invincibility, &checkpointLockout, &isAnimating,
              &isDead, &isDying, &substate_ATTACK, &wasAttacking, &pause_Impact, &state_SWIM_DIVING,
              &isGroundPounding, &cannon_Inertia_H, &move_Direction_H, &accel_Attack, &accel_DropDash, &accel_Move,
              &accel_Run, &isTurtle, &isDuck, &isCompanion, &isExposed, &substate_GROUNDPOUND_LANDING,
              &substate_THROW_PLAYER, &consecutiveHits, &hold_Attack, &hold_Jump, &buffer_Jump, &buffer_Piggyback,
              &buffer_TagTeam, &wasHook, &wasImpacting, &pause_Piggyback_Throw, &hold_Attack_Charge, &isMultiplayer,
              &throwTrail, &isMagnetised, &isMultiplayer_FreeRoam, &hold_Attack_Buffer, &buffer_Attack,
              &isSmearing, &flag_Glide, &glide_BounceFlag, &buffer_DropDash, &isTurning, &flag_DropDash}) {
            Set(p, *v, 0);
        }
        // These hold instances, so their empty value is noone. Zero would not do, since 0 is
        // itself the index of an object in the table.
        for (const kwl::Var* v : {&state_MOUNT_ID, &otherPlayer, &state_GRABBED_ID, &player_ID}) Set(p, *v, noone);
        Set(p, isPlayer, 1);
        // The player's number, which picks its slot in per-player arrays such as
        // player_PauseFrames: 0 for player one, 1 for player two.
        Set(p, names::player, object == c::kPlayerTwo ? 1 : 0);
        Set(p, invincibility_Window, 60);
        Set(p, object_Direction, 1);
        Set(p, sfx_Action, -1);
        Set(p, accel_Attack_Max, 3);
        Set(p, gravity_Strength, 0.2);
        Set(p, wasClimbing_H_Window, 10);
        Set(p, hold_Jump_Window, 12);
        Set(p, buffer_Jump_Window, 15);
        Set(p, buffer_Attack_Jump_Window, 15);
        Set(p, buffer_Piggyback_Window, 15);
        Set(p, buffer_TagTeam_Window, 15);
        return p;
    }

    // An enemy of a kind (its baseObject) that can be stomped and attacked
    // on both sides and hurts on touch.
    CInstance* Enemy(double x, double y, int32_t kind = kEnemy, int32_t object = kEnemy) {
        // kind and object are separate on purpose. Enemy(100, 100, c::kHardShellC) makes a kEnemy
        // instance whose baseObject says kHardShellC, so the script takes the branches of that
        // kind on a plain instance. The knockable enemy passes its index for both.
        CInstance* e = Make(object, x, y);
        for (const kwl::Var* v :
             {&regenerating, &collisionPause, &isAngry, &isBoss, &isUntouchable, &deflectsJumps, &deflectsAttacks,
              &deflectsIdle, &deflectsTurtle, &state_DEFLECT_REMAINING, &pointsAwarded, &isActive, &speed_H,
              &speed_V, &drawSlopeOffset_Y, &isMultiplayer, &isTurning, &move_Speed}) {
            Set(e, *v, 0);
        }
        for (const kwl::Var* v : {&isSpawned, &canBeJumped, &canBeGroundPounded, &canBeAttacked_Front,
                                  &canBeAttacked_Back, &canBeTurtled, &dealsDamage, &isEnemy, &object_Direction}) {
            Set(e, *v, 1);
        }
        // Stored as an object reference and not as a number, which is why it goes through
        // SetValue; Set takes a double.
        SetValue(e, baseObject, kwl::Frame::AssetRef(REF_OBJECT, kind));
        // The base of the contact cool-down. With 6 here the tests expect 12 after a plain contact
        // and 24 after a deflected turtle, so changing it shifts those expected values.
        Set(e, collisionPause_Window, 6);
        // -1 stands for no attacker yet. Tests that let the same enemy be hit again put it back to
        // -1 together with collisionPause.
        Set(e, collisionSuccess, -1);
        Set(e, collisionTarget, -1);
        Set(e, object_Height, 16);
        Set(e, sfx_Action, -1);
        Set(e, hp, 3);
        return e;
    }

    // collision_Enemy as the player parent's collision event calls it.
    void Touch(CInstance* enemy, CInstance* toucher) { Run(enemy, collision_Enemy, toucher->id); }

    template <class... A>
    Val Run(CInstance* self, const kwl::Script& script, A&&... args) {
        // self and other are both the given instance. collision_Enemy gets the toucher as an
        // argument instead, so Touch can use this; a script that reads other needs RunWith.
        kwl::Frame f("contacttest_run", self, self);
        return f.Call(script, static_cast<A&&>(args)...);
    }
    // A script run with self and other as a collision event has them.
    template <class... A>
    Val RunWith(CInstance* self, CInstance* other, const kwl::Script& script, A&&... args) {
        kwl::Frame f("contacttest_run", self, other);
        return f.Call(script, static_cast<A&&>(args)...);
    }
    void SetValue(CInstance* inst, const kwl::Var& v, const kwl::In& value) {
        // Writes through a frame on the instance, the way a script would, so built-in variables
        // such as x or sprite_index and the game's own are set alike.
        kwl::Frame f("contacttest_set", inst, inst);
        f.self[v] = value;
    }
    void Set(CInstance* inst, const kwl::Var& v, double value) { SetValue(inst, v, value); }
    double Get(CInstance* inst, const kwl::Var& v) {
        kwl::Frame f("contacttest_get", inst, inst);
        // Goes through Number, so a variable holding an object reference reads as its index and
        // can be compared with constants such as c::kPlayerOne.
        return Number(f.self[v]);
    }
    double Element(CInstance* inst, const kwl::Var& v, int i) {
        kwl::Frame f("contacttest_get", inst, inst);
        return Number(f.self[v][i]);
    }
    bool Exists(int32_t id) { return IsTrue(frame->Call(fn::instance_exists, id)); }
    void Destroy(CInstance* inst) { frame->Call(fn::instance_destroy, inst->id); }
    int Errors() const { return Error_ReportCount() - m_errors; }

    Fixture fixture;
    Seen seen;
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    kwl::GlobalScope global;
    int m_errors = 0;
    Runner_PackageCheck m_check = nullptr;
    std::vector<std::unique_ptr<Swap>> swaps;
};

}  // namespace

// ---- enemy contact: the decision ----

// A player placed so that its box's bottom lies `offset` pixels below the
// enemy's top, `dx` pixels beside it, falling at `fall`: a stomp hits the
// enemy (damage and bounce), anything else is a touch that hurts the player.
struct StompCase {
    const char* what;
    double fall;
    bool onGround;
    // Both boxes are 16 wide and share an origin, so -12 leaves an overlap of 4 pixels at the
    // enemy's left edge, and 0 a full one.
    double dx;
    double offset;
    // The enemy's vertical speed. Negative is upwards, so -1 is an enemy rising at 1.
    double enemyRise;
    bool stomps;
};

// The paired rows sit on both sides of a limit of six pixels per unit of margin, itself excluded:
// margin 3 stomps at 17 but not at 18, margin 1 at 5 but not at 6, margin 0.5 at 2 but not at 3.
// The enemy's rise adds one unit, so a fall of 1 has margin 2 there and stomps at 11 but not at
// 12.
TEST_F(Contact, TheStompMarginWidensWithTheFallAndNarrowsOnTheGround) {
    const std::vector<StompCase> cases = {
        {"falling at 3: margin 3", 3, false, 0, 17, 0, true},
        {"falling at 3: 18 below the top", 3, false, 0, 18, 0, false},
        {"falling at 1: margin 1", 1, false, 0, 5, 0, true},
        {"falling at 1: 6 below the top", 1, false, 0, 6, 0, false},
        {"hovering inside both edges: margin 2", 0, false, 0, 11, 0, true},
        {"hovering inside both edges: 12 below", 0, false, 0, 12, 0, false},
        {"hovering on an edge strip: margin 1", 0.5, false, -12, 5, 0, true},
        {"hovering on an edge strip: 6 below", -0.5, false, -12, 6, 0, false},
        {"on the ground: margin 0.5", 0, true, 0, 2, 0, true},
        {"on the ground: 3 below", 0, true, 0, 3, 0, false},
        {"rising faster than 2.52 never stomps", -2.6, false, 0, 1, 0, false},
        {"rising at 2.52 still stomps", -2.52, false, 0, 5, 0, true},
        {"a rising enemy widens it by one", 1, false, 0, 11, -1, true},
        {"a rising enemy: 12 below", 1, false, 0, 12, -1, false},
    };
    for (const StompCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Count runs over the whole list, so calls of the previous case would be added to this
        // one's.
        seen.calls.clear();
        CInstance* enemy = Enemy(100, 100);
        Set(enemy, speed_V, k.enemyRise);
        CInstance* player = Player(100 + k.dx, 0);
        // The player was made at y 0, so its bbox_bottom is still the distance from its origin
        // down to its feet. With a top of 100, a bottom of 16 and an offset of 17, y becomes 101
        // and the feet are at 117, 17 below the top. Made at any other y, the player would land
        // off by that amount.
        Set(player, y, Get(enemy, bbox_top) + k.offset - Get(player, bbox_bottom));
        Set(player, speed_V, k.fall);
        Set(player, onGround, k.onGround ? 1 : 0);
        Touch(enemy, player);
        EXPECT_EQ(seen.Count("enemy_Damage"), k.stomps ? 1 : 0);
        EXPECT_EQ(seen.Count("action_Bounce"), k.stomps ? 1 : 0);
        EXPECT_EQ(seen.Count("player_Damage"), k.stomps ? 0 : 1);
        if (k.stomps) {
            EXPECT_EQ(seen.Last("pause_Target"), (std::vector<double>{1, 0, 0, 3}));
            // The attacker is passed as its object index, not its instance id. This is also what
            // ends up in collisionSuccess and collisionTarget.
            EXPECT_EQ(seen.Last("enemy_Damage"), (std::vector<double>{c::kPlayerOne, 1, 1}));
            EXPECT_EQ(Get(enemy, pointsAwarded), 0);  // no minigame running
        }
        Destroy(enemy);
        Destroy(player);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// An attacking player beside the enemy: the side it meets and the enemy's
// flags decide between a hit, a deflection and a touch.
struct AttackCase {
    const char* what;
    // The enemy's object_Direction: -1 looks left, 1 looks right. With the player at -10, to the
    // left, -1 means the enemy faces it and 1 means its back is turned.
    double enemyFacing;
    double front, back;
    double deflects;
    double angry;
    double playerDx;
    double enemySpeed;
    int outcome;       // 1 hit, 2 touch, 3 deflect
    // 4 from an enemy standing still and 6 from one moving at 2; 0 in the rows without a
    // deflection, where it isn't compared.
    double push;       // the deflection's strength
};

// Facing is settled first, then the flag for that side. A player at the enemy's own x counts as
// being behind it whichever way it looks: with just the front attackable the attack becomes a
// touch, with the back attackable it hits. Anger 1 overrides open sides, anger 2 does not.
TEST_F(Contact, AnAttackHitsTheSidesTheEnemyOffersAndIsDeflectedOrHurtsOtherwise) {
    const std::vector<AttackCase> cases = {
        {"faced, attackable in front", -1, 1, 0, 0, 0, -10, 0, 1, 0},
        {"faced, only its back is attackable, deflects", -1, 0, 1, 1, 0, -10, 0, 3, 4},
        {"a moving enemy deflects harder", -1, 0, 1, 1, 0, -10, 2, 3, 6},
        {"faced, only its back is attackable", -1, 0, 1, 0, 0, -10, 0, 2, 0},
        {"its back turned, back attackable", 1, 0, 1, 0, 0, -10, 0, 1, 0},
        {"level with the enemy is never faced: front only", -1, 1, 0, 0, 0, 0, 0, 2, 0},
        {"level with the enemy: back attackable", 1, 0, 1, 0, 0, 0, 0, 1, 0},
        {"an angry enemy is a touch", -1, 1, 1, 0, 1, -10, 0, 2, 0},
        {"anger 2 still lets the attack hit", -1, 1, 1, 0, 2, -10, 0, 1, 0},
    };
    for (const AttackCase& k : cases) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        CInstance* enemy = Enemy(100, 100);
        Set(enemy, object_Direction, k.enemyFacing);
        Set(enemy, canBeAttacked_Front, k.front);
        Set(enemy, canBeAttacked_Back, k.back);
        Set(enemy, deflectsAttacks, k.deflects);
        Set(enemy, isAngry, k.angry);
        Set(enemy, speed_H, k.enemySpeed);
        CInstance* player = Player(100 + k.playerDx, 100);
        // baseState 1 makes this an attack; with the 0 Player sets, the same contact would not be
        // judged by the sides.
        Set(player, baseState, 1);
        Touch(enemy, player);
        // The three outcomes exclude each other, so each row checks that the other two calls were
        // not made as well as that its own was.
        EXPECT_EQ(seen.Count("enemy_Damage"), k.outcome == 1 ? 1 : 0);
        EXPECT_EQ(seen.Count("action_Attack_Success"), k.outcome == 1 ? 1 : 0);
        EXPECT_EQ(seen.Count("player_Damage"), k.outcome == 2 ? 1 : 0);
        EXPECT_EQ(seen.Count("object_Deflected"), k.outcome == 3 ? 1 : 0);
        if (k.outcome == 3) {
            EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerOne, 48, k.push, -3}));
            EXPECT_EQ(Get(enemy, squish_YScale), 1.25);
            // Written by the contact script itself: a deflection doesn't call enemy_Damage, whose
            // recorder sets this for a hit.
            EXPECT_EQ(Get(enemy, collisionSuccess), c::kPlayerOne);
        }
        Destroy(enemy);
        Destroy(player);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, ATouchHurtsWhereTheEnemyDealsDamageAndPushesBackWhereItDoesNot) {
    // A harmful enemy of kind 504: the hurt sound, then the damage with the
    // kill flag the player's state gives (soul link on foot kills).
    global[g::isSoulLinked] = 1;
    CInstance* enemy = Enemy(100, 100, c::kHardShellC);
    // With jumping and ground pounding ruled out and the player not attacking, a touch is the one
    // outcome left.
    Set(enemy, canBeJumped, 0);
    Set(enemy, canBeGroundPounded, 0);
    CInstance* player = Player(90, 100);
    Touch(enemy, player);
    // The first number is the kill flag, 1 here because of the soul link, and the second the hurt
    // player's object index.
    EXPECT_EQ(seen.Last("player_Damage"), (std::vector<double>{1, c::kPlayerOne}));
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundHurtA}));
    EXPECT_EQ(seen.Count("object_Deflected"), 0);
    EXPECT_EQ(Get(enemy, collisionPause), 12);
    // An invincible player is still damaged (not to death), with no sound;
    // its invincibility leaves the enemy's cool-down at 2.
    seen.calls.clear();
    // Without this the second touch would fall into the cool-down of 12 left by the first and be
    // ignored.
    Set(enemy, collisionPause, 0);
    Set(player, invincibility, 30);
    Touch(enemy, player);
    EXPECT_EQ(seen.Last("player_Damage"), (std::vector<double>{0, c::kPlayerOne}));
    EXPECT_TRUE(seen.Sounds().empty() || seen.Sounds()[0] != c::kSoundHurtA);
    EXPECT_EQ(Get(enemy, collisionPause), 2);
    // A harmless enemy pushes the player back with strength 4 and sounds.
    seen.calls.clear();
    CInstance* soft = Enemy(200, 100);
    Set(soft, dealsDamage, 0);
    Set(soft, canBeJumped, 0);
    Set(soft, canBeGroundPounded, 0);
    // A new player, since the first one still has the 30 frames of invincibility given above.
    // Being player two, it also shows that the recorded index follows the toucher.
    CInstance* other = Player(190, 100, c::kPlayerTwo);
    Touch(soft, other);
    EXPECT_EQ(seen.Count("player_Damage"), 0);
    EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerTwo, 48, 4, -3}));
    EXPECT_EQ(seen.Last("gamepad_Vibrate"), (std::vector<double>{0.5, 0.5, 0.1}));
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundDeflect}));
    EXPECT_EQ(Get(soft, collisionSuccess), c::kPlayerTwo);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, TheCooldownCountsOneContactOncePerPlayerObject) {
    CInstance* enemy = Enemy(100, 100);
    CInstance* player = Player(100, 0);
    // Feet 2 pixels below the enemy's top at a fall of 3, well inside the 18 that speed allows, so
    // the contact is surely a stomp.
    Set(player, y, Get(enemy, bbox_top) + 2 - Get(player, bbox_bottom));
    Set(player, speed_V, 3);
    Touch(enemy, player);
    ASSERT_EQ(seen.Count("enemy_Damage"), 1);
    // A cleared list: slots 0 and 1 written, the contact in slot 1.
    EXPECT_EQ(Element(enemy, collisionTarget, 0), -1);
    EXPECT_EQ(Element(enemy, collisionTarget, 1), c::kPlayerOne);
    EXPECT_EQ(Get(enemy, collisionPause), 12);
    EXPECT_EQ(Get(enemy, collisionSuccess), c::kPlayerOne);
    // While the cool-down runs the same player object is ignored (slot 3).
    Touch(enemy, player);
    EXPECT_EQ(seen.Count("enemy_Damage"), 1);
    // An ignored contact is still written to the list, here in slot 3, and leaves the earlier
    // entry in slot 1 as it was.
    EXPECT_EQ(Element(enemy, collisionTarget, 3), c::kPlayerOne);
    EXPECT_EQ(Element(enemy, collisionTarget, 1), c::kPlayerOne);
    // The other player object still counts.
    CInstance* second = Player(100, 0, c::kPlayerTwo);
    Set(second, y, Get(player, y));
    Set(second, speed_V, 3);
    Touch(enemy, second);
    // The hit counts although the enemy's cool-down is still running, because the list is compared
    // by player object and player two's earlier contacts are none.
    EXPECT_EQ(seen.Count("enemy_Damage"), 2);
    // Once the cool-down has run out the first player counts again.
    Set(enemy, collisionPause, 0);
    Set(enemy, collisionSuccess, -1);
    Touch(enemy, player);
    EXPECT_EQ(seen.Count("enemy_Damage"), 3);
    // An ignored contact of an invincible player still leaves the pause at 2.
    Set(player, invincibility, 5);
    Set(enemy, collisionSuccess, c::kPlayerOne);
    Set(enemy, collisionPause, 12);
    Touch(enemy, player);
    EXPECT_EQ(seen.Count("enemy_Damage"), 3);
    // The pause drops from 12 to 2 even though the contact did no damage: invincibility shortens
    // it on the ignored path too.
    EXPECT_EQ(Get(enemy, collisionPause), 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, NoContactCountsForAnUnspawnedEnemyAPausedPlayerOrAMissingToucher) {
    struct Gate {
        const char* what;
        double spawned, pauseAll, pausePlayer, pauseFrames, lockout;
        bool counts;
    };
    const std::vector<Gate> gates = {
        {"not spawned", 0, 0, 0, 0, 0, false},
        {"game paused", 1, 1, 0, 0, 0, false},
        {"players paused", 1, 0, 1, 0, 0, false},
        {"players paused, pause frames left", 1, 0, 1, 1, 0, true},
        {"checkpoint lockout", 1, 0, 0, 0, 1, false},
    };
    for (const Gate& k : gates) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        global[g::pause_All] = k.pauseAll;
        global[g::pause_Player] = k.pausePlayer;
        // Slot 0 belongs to player one, the player made below. The fourth row shows its use: with
        // players paused, a contact still counts while that player has pause frames left.
        global[g::player_PauseFrames][0] = k.pauseFrames;
        CInstance* enemy = Enemy(100, 100);
        Set(enemy, isSpawned, k.spawned);
        CInstance* player = Player(90, 100);
        Set(player, checkpointLockout, k.lockout);
        Touch(enemy, player);
        EXPECT_EQ(seen.Count("player_Damage"), k.counts ? 1 : 0);
        Destroy(enemy);
        Destroy(player);
    }
    global[g::pause_Player] = 0;
    CInstance* enemy = Enemy(100, 100);
    // Neither an id of 0 nor a left-out argument names a toucher. collisionTarget is still the
    // plain -1 that Enemy set, so both calls returned before starting a contact list.
    Run(enemy, collision_Enemy, 0);
    Run(enemy, collision_Enemy);
    EXPECT_EQ(Get(enemy, collisionTarget), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, ARegeneratingEnemyTakesNoContactAndOnlyKind299Splashes) {
    CInstance* splasher = Enemy(100, 100, c::kRegenerator);
    Set(splasher, regenerating, 30);
    CInstance* player = Player(90, 100);
    // The fall of 5 is what the fast splash sprite is expected for.
    Set(player, speed_V, 5);
    Touch(splasher, player);
    // The splash is placed at the enemy, not the player: x 100 is the enemy's, and 85 lies 15
    // above its y of 100.
    EXPECT_EQ(seen.Last("effect"), (std::vector<double>{c::kEffect, c::kSpriteSplashFast, 100, 85, 0, 3808542}));
    EXPECT_EQ(Get(splasher, collisionPause), 12);
    EXPECT_EQ(seen.Count("player_Damage"), 0);
    seen.calls.clear();
    CInstance* plain = Enemy(200, 100);
    Set(plain, regenerating, 45);
    Set(player, x, 190);
    Touch(plain, player);
    // The whole list is empty, so a regenerating enemy of another kind neither splashes, sounds,
    // hurts nor pushes back.
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, AThrownTurtleStrikesBouncesBackAndCountsItsStreak) {
    CInstance* thrower = Player(40, 100);
    // The thrower stands 50 pixels away and touches nothing. It is there because the turtle
    // reaches it through otherPlayer, and this substate marks the turtle as thrown by it.
    Set(thrower, substate_THROW_PLAYER, 1);
    CInstance* turtle = Player(90, 100, c::kPlayerTwo);
    Set(turtle, isPlayer, 0);
    Set(turtle, isTurtle, 1);
    Set(turtle, isCompanion, 1);
    SetValue(turtle, otherPlayer, thrower->id);
    CInstance* enemy = Enemy(100, 100);
    Set(enemy, deflectsTurtle, 0);
    std::vector<double> achievements;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        Set(turtle, x, 90);
        Set(turtle, y, 100);
        Set(turtle, speed_H, 2);
        Set(turtle, speed_V, 0);
        // Cool-down and attacker are cleared on each round so that the same turtle counts again,
        // while consecutiveHits is left to build up and therefore equals n.
        Set(enemy, collisionPause, 0);
        Set(enemy, collisionSuccess, -1);
        Touch(enemy, turtle);
        EXPECT_EQ(Get(turtle, consecutiveHits), n);
        EXPECT_EQ(Get(turtle, speed_H), -2);
        // Turned round, the turtle is also moved by its new speed at once: 90 - 2 = 88. That is
        // why x and speed_H are put back at the top of each round.
        EXPECT_EQ(Get(turtle, x), 88);
        EXPECT_EQ(Get(turtle, throwTrail), -10);
    }
    EXPECT_EQ(seen.Count("enemy_Damage"), 4);
    for (const Record& r : seen.calls) {
        if (r.script == "achievement_Update") achievements.push_back(r.args[0]);
    }
    // Four hits give exactly two updates, in this order. Just the first argument is compared, and
    // the test does not pin down which hit sends which.
    EXPECT_EQ(achievements, (std::vector<double>{12, 17}));
    // An enemy the turtle passes through: it bounces back, nothing follows.
    seen.calls.clear();
    Set(enemy, canBeTurtled, 0);
    Set(enemy, collisionPause, 0);
    Set(turtle, x, 90);
    Set(turtle, speed_H, 2);
    Touch(enemy, turtle);
    EXPECT_EQ(Get(turtle, speed_H), -2);
    EXPECT_EQ(seen.Count("enemy_Damage"), 0);
    EXPECT_EQ(seen.Count("object_Deflected"), 0);
    // A slow turtle meeting a deflecting enemy is deflected: no longer
    // exposed, its speed set to 3 (the enemy stands at or right of it), the
    // enemy's cool-down doubled.
    seen.calls.clear();
    Set(enemy, deflectsTurtle, 1);
    Set(enemy, collisionPause, 0);
    Set(turtle, speed_H, 0.5);
    Set(turtle, x, 90);
    // Put back to 0 after the four hits, so that the -1 expected below is the deflection's own
    // doing and not a remainder of the streak.
    Set(turtle, consecutiveHits, 0);
    Touch(enemy, turtle);
    EXPECT_EQ(Get(turtle, speed_H), 3);
    EXPECT_EQ(Get(turtle, isExposed), 0);
    EXPECT_EQ(Get(enemy, collisionPause), 24);
    EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerTwo, 48, 4, -3}));
    EXPECT_EQ(Get(turtle, consecutiveHits), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- enemy contact: the outcomes ----

TEST_F(Contact, TheKnockableEnemyIsKnockedAwayOrHopsInsteadOfBeingDamaged) {
    CInstance* enemy = Enemy(100, 100, c::kKnockable, c::kKnockable);
    Set(enemy, isActive, 100);
    // Four pixels to the left of the enemy, which is why the knock sends it right, with a positive
    // speed.
    CInstance* player = Player(96, 0);
    Set(player, y, Get(enemy, bbox_top) + 2 - Get(player, bbox_bottom));
    Set(player, speed_V, 3);
    Touch(enemy, player);
    EXPECT_EQ(Get(enemy, isActive), 9999);
    // The product is 3.1255; it is compared with a tolerance because the script may round its
    // floating-point steps differently.
    EXPECT_NEAR(Get(enemy, speed_H), 2.35 * 1.9 * 0.7, 1e-9);
    EXPECT_NEAR(Get(enemy, move_Speed), 2.35 * 1.9 * 0.7, 1e-9);
    EXPECT_EQ(Get(enemy, collisionPause), 15);
    EXPECT_EQ(Get(enemy, pause_Impact), 10);
    EXPECT_EQ(seen.Count("enemy_Damage"), 0);
    // Inactive, it hops and loses its first accessory.
    seen.calls.clear();
    CInstance* idle = Enemy(200, 100, c::kKnockable, c::kKnockable);
    frame->Of(idle->id)[accessoryVariants][0] = 1;
    // Moving x is enough for a second stomp: both enemies stand at y 100, and the bounce went to a
    // recorder, so the player keeps its height and its fall of 3.
    Set(player, x, 200);
    Touch(idle, player);
    EXPECT_EQ(Get(idle, isActive), 300);
    EXPECT_EQ(Get(idle, speed_V), -2.4);
    EXPECT_EQ(Element(idle, accessoryVariants, 0), 0);
    EXPECT_EQ(seen.Count("enemy_Damage"), 0);
    // In the moth-hut mode every hit damages.
    global[g::mothMode][0] = 1;
    Set(idle, collisionPause, 0);
    Set(idle, collisionSuccess, -1);
    Touch(idle, player);
    EXPECT_EQ(seen.Last("enemy_Damage"), (std::vector<double>{c::kPlayerOne, 1, 1}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, BossHitsMoveTheirEncounterDirectorsOn) {
    // The hit reports to this director instance, so it has to be in the room before the contact.
    CInstance* director = Make(c::kDirectorCapt, 0, 0);
    CInstance* boss = Enemy(100, 100, c::kBossCapt);
    Set(boss, isBoss, 1);
    Set(boss, hp, 2);
    CInstance* player = Player(100, 0);
    Set(player, y, Get(boss, bbox_top) + 2 - Get(player, bbox_bottom));
    Set(player, speed_V, 3);
    Touch(boss, player);
    // The 2 hp set above less the one the recorder takes. The director values below belong to a
    // boss that is still alive.
    EXPECT_EQ(Get(boss, hp), 1);
    EXPECT_EQ(Get(boss, sprite_index), c::kSpriteCaptAngry);
    EXPECT_EQ(Get(boss, speed_V), -3.5);
    EXPECT_EQ(Get(boss, collisionPause), 60);
    EXPECT_EQ(Get(director, travelProgress), 2);
    EXPECT_EQ(Get(director, targetAlpha_Mountain), 0.66);
    // A ground pound sets its hp to 1 before the hit: the fight is over.
    Set(boss, isAngry, 0);
    // Anger can turn a hit into a touch, as the attack cases show, so it is cleared along with the
    // cool-down to get a second clean hit.
    Set(boss, collisionPause, 0);
    Set(boss, collisionSuccess, -1);
    Set(boss, hp, 3);
    // baseState 21 is the ground pound. The hp of 3 goes to 1 before the hit and to 0 in the
    // recorder, and with none left the director moves on to 3.
    Set(player, baseState, 21);
    Touch(boss, player);
    EXPECT_EQ(Get(director, travelProgress), 3);
    EXPECT_EQ(Get(director, targetAlpha_Mountain), 1);
    // Boss 223 with three hp left after the hit: its sound and smoke.
    seen.calls.clear();
    CInstance* locked = Make(c::kDirectorLocked, 0, 0);
    Make(c::kStage, 0, 0);
    CInstance* boss3 = Enemy(300, 100, c::kBossLocked);
    Set(boss3, isBoss, 1);
    // Four hp less the recorder's one leaves the three that select kSoundLockedHp3.
    Set(boss3, hp, 4);
    // Back to a plain fall, so that this is a stomp and not another ground pound.
    Set(player, baseState, 0);
    Set(player, x, 300);
    Touch(boss3, player);
    EXPECT_EQ(Get(locked, smokeFrames), 60);
    // The hit moves the boss down by 15 from the y of 100 it was made at.
    EXPECT_EQ(Get(boss3, y), 115);
    EXPECT_EQ(Get(boss3, phasedOut), 1);
    // Compares the full list in order, so an extra, missing or swapped sound fails the test.
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundBossHit, c::kSoundLockedHit, c::kSoundLockedHp3}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}
