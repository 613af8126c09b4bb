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
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"
#include "tests/game/TableCopy.h"

namespace a = game::assets;
namespace c = game::contact;

namespace {

// The fixture's own objects.
constexpr int32_t kEnemy = 1250;  // a plain enemy
constexpr int32_t kCoin = 1251;   // a collectible whose alarm 0 collects it
constexpr int32_t kCrate = 1252;
constexpr int32_t kHook = 1253;
constexpr int32_t kActor = 1254;  // an enemy actor or a projectile
// Highest object index in the fixture's table. The table gets a row for each index from 0 to this
// one, so an object a test creates has to lie at or below it, and raising the range means raising
// this constant.
constexpr int32_t kLast = 1260;
constexpr int32_t kPlayerParent = 1224;

// Builds the asset tables the test package is made from. The table member holds only pointers and
// sizes into the vectors beside it, so a vector that grows later, or a plain copy of the whole
// struct, would leave the table pointing at the wrong storage.
struct Fixture {
    Fixture() {
        // The position in the vector is the object's index, so the parents below can be set by
        // indexing rows directly.
        for (int32_t i = 0; i <= kLast; ++i) rows.push_back({nullptr, i, a::noParent});
        rows[c::kPlayerOne].parent = kPlayerParent;
        rows[c::kPlayerTwo].parent = kPlayerParent;
        // The coin and the heal share the collectible parent, so both are found as collectibles
        // while they stay separate objects with their own outcome.
        rows[kCoin].parent = c::pCollectible;
        rows[c::oHeal].parent = c::pCollectible;
        // The handler is bound by name. The string has to match the one given to KWL_EVENT_NAMED
        // for the coin below, otherwise alarm 0 would not reach the counter.
        events.push_back({kCoin, a::ev::Alarm, 0, "ct_CoinAlarm"});
        rooms.push_back({"rmContact", 0, 640, 360, false});
        // The views are taken after the last push_back, because growing a vector can move its
        // elements and would leave these pointers behind.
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
    // The plain script name without the ct_ prefix, since the recorder macro passes the unprefixed
    // name to Note. Count and Last compare against this spelling.
    std::string script;
    std::vector<double> args;
};

// What one test observed and what it wants answered. The recorders write calls and coinAlarms and
// read modifiers and heal; the tests do the reverse. Tests that loop over cases clear the parts
// they count at the start of a case, as nothing clears them in between.
struct Seen {
    std::vector<Record> calls;
    std::set<int> modifiers;  // the chaos modifiers modifier_Check finds active
    double heal = 1;          // what player_Heal answers
    // Kept apart from calls because the coin's collection is an event and not a script call, so
    // clearing calls does not reset it.
    int coinAlarms = 0;

    // Compares whole names and adds each match as 0 or 1, so effect does not also count
    // effect_Impact_Attack.
    int Count(const std::string& script) const {
        int n = 0;
        for (const Record& r : calls) n += r.script == script;
        return n;
    }
    // The arguments of the last call of the script; empty when none.
    std::vector<double> Last(const std::string& script) const {
        // Searching from the end gives the latest call, so a test can repeat a contact and look at
        // its newest arguments without clearing the list.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->script == script) return it->args;
        }
        // An empty list compares unequal to an expected list with elements, which turns a missing
        // call into a plain test failure. It must not be indexed, so a test that reads single
        // elements needs to be sure that the call took place.
        return {};
    }
    // The sound numbers in the order they were played, so comparing with a list checks the order
    // and the absence of further sounds as well. It reads the first argument without a check and
    // so needs each sfx_Play call to carry one.
    std::vector<double> Sounds() const {
        std::vector<double> s;
        for (const Record& r : calls) {
            if (r.script == "sfx_Play") s.push_back(r.args[0]);
        }
        return s;
    }
};
// The recorders are routines outside the test class, so this pointer is their way to the running
// test's record. SetUp points it at the fixture's member and TearDown clears it; a recorder that
// runs outside that span would write through null.
Seen* g_seen = nullptr;

// Brings a script value to a double for comparison. References are handled before the ordinary
// conversion so that an object reference equals its index constant. Undefined becomes NaN, which
// is unequal even to itself: a list containing one never matches an expected list and has to be
// compared piece by piece.
double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// Stores the arguments the caller passed, not the declared number. The same player_Damage recorder
// therefore yields two numbers for an enemy's touch and one for a collectible that hurts, and the
// expected lists differ in length accordingly.
void Note(const char* script, kwl::Frame& f) {
    Record r{script, {}};
    for (int i = 0; i < f.argc(); ++i) {
        Val v = f.arg(i);
        r.args.push_back(Number(v));
    }
    g_seen->calls.push_back(r);
}

}  // namespace

// Makes a recorder that notes its call and does nothing else, so a pause, bounce or damage asked
// for through one leaves the player's variables unchanged. The number is an upper limit rather
// than an exact count: gamepad_Vibrate is declared with 4 and is recorded with 3 arguments.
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

// The jump and ground-pound impacts are the player scripts' own; the contacts
// only ask for them.
KWL_ROUTINE_NAMED(ct_effect_Impact_Quiet, "ct_effect_Impact_Quiet", 1) {}

// Answers -1, the same value the makers below give sfx_Action at the start, so a script that
// stores the result keeps the starting value.
KWL_ROUTINE_NAMED(ct_sfx_Play, "ct_sfx_Play", 9) {
    Note("sfx_Play", *this);
    Return(-1);
}
// Records the effect and makes it, for the scripts that set its scale.
KWL_ROUTINE_NAMED(ct_effect, "ct_effect", 9) {
    // Noted before the instance is made. Arguments 0, 2 and 3 are the object and the position; the
    // depth in argument 4 is recorded but the instance itself is made at depth 0, so tests check
    // depth in the record and not on the instance.
    Note("effect", *this);
    Return(Call(fn::instance_create_depth, arg(2), arg(3), 0, arg(0)));
}
// Damage as the stage scripts take it: the attacker recorded on the enemy.
KWL_ROUTINE_NAMED(ct_enemy_Damage, "ct_enemy_Damage", 3) {
    Note("enemy_Damage", *this);
    // The attacker falls back to the enemy's own id when no argument is given. Tests read this
    // variable afterwards to see which player the enemy remembers.
    self[collisionSuccess] = arg(0, self[id]);
    // Takes exactly one hit point whatever strength was passed, and none where the instance has no
    // hp. The boss tests count on this: hp 2 becomes 1 and hp 4 becomes 3 before the rest of the
    // contact script looks at it.
    if (Has(self, hp)) self[hp] -= 1;
}
// The death presentation is the stage scripts' own; here it is only noted.
KWL_ROUTINE_NAMED(ct_enemy_Death, "ct_enemy_Death", 9) { Note("enemy_Death", *this); }
// Answers 1 for a modifier the test has inserted and -1 otherwise. The question is not recorded,
// so a test that expects an empty call list is not disturbed by it.
KWL_ROUTINE_NAMED(ct_modifier_Check, "ct_modifier_Check", 1) {
    Return(g_seen->modifiers.count(ToInt(arg(0))) ? 1 : -1);
}
KWL_ROUTINE_NAMED(ct_player_Heal, "ct_player_Heal", 4) {
    Note("player_Heal", *this);
    Return(g_seen->heal);
}
// A coin's own collection: counted, then the coin is gone.
KWL_EVENT_NAMED(ct_CoinAlarm, "ct_CoinAlarm") {
    // The coin destroys itself here, so its pointer in the test is dead after a collection. Tests
    // keep the id beforehand and clean up only the coins that were not collected.
    g_seen->coinAlarms += 1;
    Call(fn::instance_destroy);
}

namespace {

using Swap = gametest::ScriptSwap;

// The room, the recorders and the starting globals for each contact test. SetUp loads the package,
// starts the room, swaps the scripts and then zeroes the globals; TearDown undoes this in a fixed
// order. Because both run around each test, a test may change globals and leave instances behind
// without affecting the next one.
class Contact : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static because the subsystems belong to the process and not to one fixture
        // object: they are set up by the first test that runs and reused by the later ones.
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_seen = &seen;
        // The package check in force is kept in m_check and replaced by none while the fixture's
        // package is loaded. TearDown puts the old one back, since the setting is shared with the
        // rest of the test process.
        m_check = Runner_SetPackageCheck(nullptr);
        m_package = gametest::PackageOnce<Fixture>();
        Runner_Reset();
        // A failed assertion here skips the test body, but TearDown still runs. That is why
        // TearDown has to cope with a missing frame, an empty swap list and no current room.
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        // Starting the game may leave no room current. Room 0, the fixture's one room, is then
        // started directly, because the tests need a room to create instances in.
        if (CurrentRoom == nullptr) Room_Start(0, true);
        ASSERT_NE(CurrentRoom, nullptr);
        // Each swap is kept in a member so that it lasts through the test body; a local object
        // would end with SetUp. A further script that a contact calls outside this area needs its
        // own recorder and a line here.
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
        swaps.emplace_back(std::make_unique<Swap>(effect_Impact_Jump, ct_effect_Impact_Quiet));
        swaps.emplace_back(std::make_unique<Swap>(effect_Impact_Groundpound, ct_effect_Impact_Quiet));
        swaps.emplace_back(std::make_unique<Swap>(sfx_Play, ct_sfx_Play));
        swaps.emplace_back(std::make_unique<Swap>(effect, ct_effect));
        swaps.emplace_back(std::make_unique<Swap>(enemy_Damage, ct_enemy_Damage));
        swaps.emplace_back(std::make_unique<Swap>(enemy_Death, ct_enemy_Death));
        swaps.emplace_back(std::make_unique<Swap>(modifier_Check, ct_modifier_Check));
        swaps.emplace_back(std::make_unique<Swap>(player_Heal, ct_player_Heal));
        // A frame with neither self nor other, for calls the test makes on its own behalf, such as
        // creating, finding or destroying instances. Scripts under test get frames of their own
        // from Run and RunWith.
        frame = std::make_unique<kwl::Frame>("contacttest", nullptr, nullptr);
        // The neutral starting point: nothing paused, no assist option, no soul link, no minigame
        // and layers at depth 0. The values are written again for each test because tests change
        // several of them, for example pause_All and isSoulLinked.
        for (const kwl::Global* g : {&g::pause_All, &g::pause_Player, &g::isSoulLinked,
                                     &g::option_Assist_SoulLink, &g::option_Assist_Death_Collectible,
                                     &g::option_Assist_Heal_Remove, &g::isBonus, &g::gameplay_Player_Multi,
                                     &g::platform_Psychic, &g::player_Warping, &g::mode_Minigame,
                                     &g::layer_Objects, &g::layer_Objects_Front, &g::layer_Water_Front}) {
            global[*g] = 0;
        }
        // Flashes start switched on. The test of the revealed tracker turns them off to reach the
        // other branch, which marks the crate with noFlash.
        global[g::option_Gameplay_Flashes] = 1;
        global[g::gameplay_Player_Solo] = 1;
        global[g::mothMode][0] = 0;
        // Writing slot 1 makes the array long enough for both player slots, 0 for the first player
        // and 1 for the second.
        global[g::player_PauseFrames][1] = 0;
        global[g::player_isDead][1] = 0;
        Error_ClearLast();
        // The report count is taken last, after loading and starting, so Errors counts only what
        // the test body causes.
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        // The frame and the swaps go first, while the room and the runner they refer to still
        // exist; only then is the room ended and the runner reset.
        frame.reset();
        swaps.clear();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        // Cleared only after the room has ended and the runner was reset, so that an event run by
        // those steps still finds a record to write to.
        g_seen = nullptr;
        Runner_SetPackageCheck(m_check);
    }

    // Creates an instance at depth 0 and gives it sprite 0, whose 16 x 16 box the positions in the
    // tests are worked out for. The returned pointer belongs to the runner and is good only until
    // the instance is destroyed.
    CInstance* Make(int32_t object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, object);
        CInstance* made = Instance_FindById(ToInt(inst));
        Set(made, sprite_index, 0);
        return made;
    }

    // A player (or, with isPlayer 0, the companion) with every variable the
    // contact scripts read.
    CInstance* Player(double x, double y, int32_t object = c::kPlayerOne) {
        // Starts from zero for the long list and then overrides single values. A contact script
        // that begins to read another player variable needs it added here, because the tests
        // finish by checking that no error was reported.
        CInstance* p = Make(object, x, y);
        for (const kwl::Var* v :
             {&baseState, &state, &speed_H, &speed_V, &onGround, &invincibility, &checkpointLockout, &isAnimating,
              &isDead, &isDying, &substate_ATTACK, &wasAttacking, &pause_Impact, &state_SWIM_DIVING,
              &isGroundPounding, &cannon_Inertia_H, &move_Direction_H, &accel_Attack, &accel_DropDash, &accel_Move,
              &accel_Run, &isTurtle, &isDuck, &isCompanion, &isExposed, &substate_GROUNDPOUND_LANDING,
              &substate_THROW_PLAYER, &consecutiveHits, &hold_Attack, &hold_Jump, &buffer_Jump, &buffer_Piggyback,
              &buffer_TagTeam, &wasHook, &wasImpacting, &pause_Piggyback_Throw, &hold_Attack_Charge, &isMultiplayer,
              &throwTrail, &isMagnetised, &isMultiplayer_FreeRoam, &hold_Attack_Buffer, &buffer_Attack,
              &isSmearing, &flag_Glide, &glide_BounceFlag, &buffer_DropDash, &isTurning, &flag_DropDash,
              // what the state setter and the resets read
              &lastState, &state_ATTACK_SPIN_REMAINING, &state_DROPDASH_REMAINING, &state_CALLBACK_REMAINING,
              &state_DEFLECT_REMAINING, &substate_CANNON_GROUNDLOCK, &accel_Deflect, &wasClimbing_H, &wasClimbing_V,
              &cannon_TrailTimer, &fire_Distance, &fire_Distance_Max, &onIce, &speed_Jump_Add, &hold_Jump_Lock,
              &hold_Jump_Buffer, &cooldown_Waterline, &hold_GroundPound_Lock, &flag_AttackJump, &wasGliding}) {
            Set(p, *v, 0);
        }
        for (const kwl::Var* v : {&state_MOUNT_ID, &otherPlayer, &state_GRABBED_ID, &player_ID, &state_CANNON_ID,
                                  &state_SWIM_ID}) {
            // These hold instances or objects, so "none" has to be noone. A 0 would name object 0,
            // which exists in the fixture's table.
            Set(p, *v, noone);
        }
        Set(p, squish_XScale, 1);
        Set(p, squish_YScale, 1);
        Set(p, sfx_Action2, -1);
        Set(p, sfx_Glide, -1);
        Set(p, isPlayer, 1);
        // The player's slot in per-player arrays such as player_PauseFrames: 1 for the second
        // player object, 0 for any other object passed in.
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
        // The instance's object and its kind are separate parameters because they can differ. The
        // hard-shelled enemy is a plain object with another baseObject, the bumper is the
        // opposite, and the psychic and the knockable enemies need both to agree.
        CInstance* e = Make(object, x, y);
        for (const kwl::Var* v :
             {&regenerating, &collisionPause, &isAngry, &isBoss, &isUntouchable, &deflectsJumps, &deflectsAttacks,
              &deflectsIdle, &deflectsTurtle, &state_DEFLECT_REMAINING, &pointsAwarded, &isActive, &speed_H,
              &speed_V, &drawSlopeOffset_Y, &isMultiplayer, &isTurning, &move_Speed}) {
            // Zero here means calm, unshielded and standing still. The next loop then switches on
            // what a plain enemy allows, so a test only changes the one or two flags it is about.
            Set(e, *v, 0);
        }
        for (const kwl::Var* v : {&isSpawned, &canBeJumped, &canBeGroundPounded, &canBeAttacked_Front,
                                  &canBeAttacked_Back, &canBeTurtled, &dealsDamage, &isEnemy, &object_Direction}) {
            Set(e, *v, 1);
        }
        // Stored as an object reference rather than a bare number, as an asset value in a script
        // would be. Set could only store the number.
        SetValue(e, baseObject, kwl::Frame::AssetRef(REF_OBJECT, kind));
        // The base for the expected cool-downs: an ordinary contact leaves 12, twice this window,
        // and a deflected turtle leaves 24, twice that again.
        Set(e, collisionPause_Window, 6);
        Set(e, collisionSuccess, -1);
        // A plain -1 and not a list. A contact that is taken up replaces it with a list, so
        // finding -1 afterwards shows that no contact was registered at all.
        Set(e, collisionTarget, -1);
        Set(e, object_Height, 16);
        Set(e, sfx_Action, -1);
        Set(e, hp, 3);
        return e;
    }

    // collision_Enemy as the player parent's collision event calls it.
    void Touch(CInstance* enemy, CInstance* toucher) { Run(enemy, collision_Enemy, toucher->id); }

    // Runs a script with the instance as both self and other and hands back its result. This suits
    // the scripts that receive the toucher as an argument; collision_Hook takes the player from
    // other and goes through RunWith.
    template <class... A>
    Val Run(CInstance* self, const kwl::Script& script, A&&... args) {
        kwl::Frame f("contacttest_run", self, self);
        return f.Call(script, static_cast<A&&>(args)...);
    }
    // A script run with self and other as a collision event has them.
    template <class... A>
    Val RunWith(CInstance* self, CInstance* other, const kwl::Script& script, A&&... args) {
        kwl::Frame f("contacttest_run", self, other);
        return f.Call(script, static_cast<A&&>(args)...);
    }
    // Writes through a short-lived frame, so the value takes the same path as an assignment in a
    // script. Use this form for references and ids that are already script values, and Set for
    // numbers.
    void SetValue(CInstance* inst, const kwl::Var& v, const kwl::In& value) {
        kwl::Frame f("contacttest_set", inst, inst);
        f.self[v] = value;
    }
    void Set(CInstance* inst, const kwl::Var& v, double value) { SetValue(inst, v, value); }
    // Reads through Number, so a reference comes back as its index and can be compared with the
    // object constants, and an undefined variable comes back as NaN and fails an equality check.
    double Get(CInstance* inst, const kwl::Var& v) {
        kwl::Frame f("contacttest_get", inst, inst);
        return Number(f.self[v]);
    }
    double Element(CInstance* inst, const kwl::Var& v, int i) {
        kwl::Frame f("contacttest_get", inst, inst);
        return Number(f.self[v][i]);
    }
    // Takes the id and not the pointer, because the question is mostly asked when the instance may
    // be gone and its pointer can no longer be read.
    bool Exists(int32_t id) { return IsTrue(frame->Call(fn::instance_exists, id)); }
    void Destroy(CInstance* inst) { frame->Call(fn::instance_destroy, inst->id); }
    // Reports since the end of SetUp. The tests close with this being 0, which catches a script
    // that reads a missing variable even where all expected values happen to match.
    int Errors() const { return Error_ReportCount() - m_errors; }

    Seen seen;
    // Collects console output during the test; the load check prints it when the package is
    // refused.
    ConsoleCapture console;
    // The package bytes are held for the whole test rather than in a local of SetUp, so they are
    // still there while the loaded package is in use.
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
    // The player's speed_V, positive downwards: 3 is a fast fall and -2.6 a rise.
    double fall;
    bool onGround;
    double dx;
    double offset;
    // The enemy's speed_V, where a negative value is upward movement.
    double enemyRise;
    bool stomps;
};

TEST_F(Contact, TheStompMarginWidensWithTheFallAndNarrowsOnTheGround) {
    // The rows come in pairs around a limit. In those pairs the stomp counts while the offset is
    // below six times the margin: margin 3 accepts 17 and refuses 18, margin 1 accepts 5 and
    // refuses 6, and margin 0.5 accepts 2 and refuses 3. An enemy moving up turns margin 1 into 2,
    // so 11 passes and 12 does not.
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
        seen.calls.clear();
        CInstance* enemy = Enemy(100, 100);
        Set(enemy, speed_V, k.enemyRise);
        CInstance* player = Player(100 + k.dx, 0);
        // The player was made at height 0, so its bbox_bottom is the distance from its origin to
        // its feet. Adding the offset to the enemy's top and subtracting that distance puts the
        // feet exactly there: with a top of 100, a distance of 16 and an offset of 17, y becomes
        // 101 and the feet are at 117. It has to be measured before the player is moved.
        Set(player, y, Get(enemy, bbox_top) + k.offset - Get(player, bbox_bottom));
        Set(player, speed_V, k.fall);
        Set(player, onGround, k.onGround ? 1 : 0);
        Touch(enemy, player);
        // Damage and bounce come together and exclude the hurt player, so a row with both outcomes
        // or with neither fails.
        EXPECT_EQ(seen.Count("enemy_Damage"), k.stomps ? 1 : 0);
        EXPECT_EQ(seen.Count("action_Bounce"), k.stomps ? 1 : 0);
        EXPECT_EQ(seen.Count("player_Damage"), k.stomps ? 0 : 1);
        if (k.stomps) {
            EXPECT_EQ(seen.Last("pause_Target"), (std::vector<double>{1, 0, 0, 3}));
            // The attacker is passed as the player's object index, not as an instance id, which is
            // also what the enemy later remembers.
            EXPECT_EQ(seen.Last("enemy_Damage"), (std::vector<double>{c::kPlayerOne, 1, 1}));
            EXPECT_EQ(Get(enemy, pointsAwarded), 0);  // no minigame running
        }
        // Both are removed before the next row, so a case never overlaps what an earlier one left
        // at the same place.
        Destroy(enemy);
        Destroy(player);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, AShieldingMountBlocksHitsAndAnUntouchableEnemyGivesNoReactions) {
    struct Rider {
        const char* what;
        int32_t mount;
        double untouchable, deflectsJumps;
        int damage, bounce, hurt, deflected;
    };
    // All three riders make the same clean stomp; only the mount or the flag differs. A shielding
    // mount turns it into a touch, or into a deflection where the enemy deflects jumps, while an
    // untouchable enemy still takes the damage but sends the player no bounce or pause.
    const std::vector<Rider> riders = {
        {"on mount 1099 a stomp is a touch", c::kZader, 0, 0, 0, 0, 1, 0},
        {"on mount 476 a stomp is deflected", c::kZiv, 0, 1, 0, 0, 0, 1},
        {"an untouchable enemy is hit without a bounce", noone, 1, 0, 1, 0, 0, 0},
    };
    for (const Rider& k : riders) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        CInstance* enemy = Enemy(100, 100);
        Set(enemy, isUntouchable, k.untouchable);
        Set(enemy, deflectsJumps, k.deflectsJumps);
        CInstance* player = Player(100, 0);
        // Two pixels below the top at a fall of 3 is far inside the limit of 18, so without the
        // rider's special condition this would be an ordinary stomp.
        Set(player, y, Get(enemy, bbox_top) + 2 - Get(player, bbox_bottom));
        Set(player, speed_V, 3);
        // The mount is given as an object reference. Without a mount the variable keeps the noone
        // that Player wrote.
        if (k.mount != noone) SetValue(player, state_MOUNT_ID, kwl::Frame::AssetRef(REF_OBJECT, k.mount));
        Touch(enemy, player);
        EXPECT_EQ(seen.Count("enemy_Damage"), k.damage);
        // Each row expects 0, so the sum shows that neither the bounce nor the pause was
        // requested.
        EXPECT_EQ(seen.Count("action_Bounce") + seen.Count("pause_Target"), k.bounce);
        EXPECT_EQ(seen.Count("player_Damage"), k.hurt);
        EXPECT_EQ(seen.Count("object_Deflected"), k.deflected);
        Destroy(enemy);
        Destroy(player);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// An attacking player beside the enemy: the side it meets and the enemy's
// flags decide between a hit, a deflection and a touch.
struct AttackCase {
    const char* what;
    // The direction the enemy looks, -1 for left and 1 for right. With the player 10 pixels to the
    // left, -1 means the player meets its front.
    double enemyFacing;
    double front, back;
    double deflects;
    // Not a yes or no value: 1 turns the attack into a touch and 2 lets it hit, even though both
    // sides are attackable in the two rows.
    double angry;
    double playerDx;
    double enemySpeed;
    int outcome;       // 1 hit, 2 touch, 3 deflect
    double push;       // the deflection's strength
};

TEST_F(Contact, AnAttackHitsTheSidesTheEnemyOffersAndIsDeflectedOrHurtsOtherwise) {
    // The side is worked out from position and facing. A player at 90 beside an enemy at 100 that
    // looks left meets the front, so canBeAttacked_Front decides; with the enemy looking right the
    // back flag does. At equal x the back flag decides for either facing. A refused attack is
    // deflected if deflectsAttacks is set and hurts the player if not.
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
        // State 1 is an attack. The player stands level with the enemy, so its feet are about 16
        // pixels below the enemy's top, past the stomp limits for a hovering player, and the
        // attack rules alone decide.
        Set(player, baseState, 1);
        Touch(enemy, player);
        // The first three outcomes exclude each other; counting all of them in each row shows that
        // the other two did not happen as well.
        EXPECT_EQ(seen.Count("enemy_Damage"), k.outcome == 1 ? 1 : 0);
        EXPECT_EQ(seen.Count("action_Attack_Success"), k.outcome == 1 ? 1 : 0);
        EXPECT_EQ(seen.Count("player_Damage"), k.outcome == 2 ? 1 : 0);
        EXPECT_EQ(seen.Count("object_Deflected"), k.outcome == 3 ? 1 : 0);
        if (k.outcome == 3) {
            // The push strength is the part that varies: 4 against an enemy standing still and 6
            // against one with speed 2.
            EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerOne, 48, k.push, -3}));
            EXPECT_EQ(Get(enemy, squish_YScale), 1.25);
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
    // Jumps and ground pounds are switched off so that the contact can only be a touch, whatever
    // the player's height.
    Set(enemy, canBeJumped, 0);
    Set(enemy, canBeGroundPounded, 0);
    CInstance* player = Player(90, 100);
    Touch(enemy, player);
    // The first argument is the kill flag, 1 here because the players are soul-linked and this one
    // has no mount.
    EXPECT_EQ(seen.Last("player_Damage"), (std::vector<double>{1, c::kPlayerOne}));
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundHurtA}));
    EXPECT_EQ(seen.Count("object_Deflected"), 0);
    EXPECT_EQ(Get(enemy, collisionPause), 12);
    // An invincible player is still damaged (not to death), with no sound;
    // its invincibility leaves the enemy's cool-down at 2.
    seen.calls.clear();
    // The previous touch left a cool-down of 12, during which the same player object would be
    // ignored.
    Set(enemy, collisionPause, 0);
    Set(player, invincibility, 30);
    Touch(enemy, player);
    // The flag drops to 0 although the soul link is still on, so invincibility takes precedence
    // over it.
    EXPECT_EQ(seen.Last("player_Damage"), (std::vector<double>{0, c::kPlayerOne}));
    EXPECT_TRUE(seen.Sounds().empty());
    EXPECT_EQ(Get(enemy, collisionPause), 2);
    // A harmless enemy pushes the player back with strength 4 and sounds.
    seen.calls.clear();
    CInstance* soft = Enemy(200, 100);
    Set(soft, dealsDamage, 0);
    Set(soft, canBeJumped, 0);
    Set(soft, canBeGroundPounded, 0);
    // The second player object at another place, so neither the cool-down nor the invincibility of
    // the first part can influence this contact.
    CInstance* other = Player(190, 100, c::kPlayerTwo);
    Touch(soft, other);
    EXPECT_EQ(seen.Count("player_Damage"), 0);
    EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerTwo, 48, 4, -3}));
    EXPECT_EQ(seen.Last("gamepad_Vibrate"), (std::vector<double>{0.5, 0.5, 0.1}));
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundDeflect}));
    EXPECT_EQ(Get(soft, collisionSuccess), c::kPlayerTwo);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, TheBumperAndThePsychicEnemyBumpInTheirOwnWays) {
    // The bumper sends a player recoiling away from it, in state 3.
    CInstance* bumper = Enemy(100, 100, kEnemy, c::kBumper);
    // Made harmless and impossible to stomp, so the contact reaches the push-back step, where the
    // bumper takes its own way.
    Set(bumper, dealsDamage, 0);
    Set(bumper, canBeJumped, 0);
    Set(bumper, canBeGroundPounded, 0);
    CInstance* player = Player(90, 100);
    // Moving towards the bumper, so the 0 expected below proves that the recoil replaces the speed
    // instead of adding to it.
    Set(player, speed_H, 2);
    Touch(bumper, player);
    EXPECT_EQ(Get(player, state), 3);
    EXPECT_EQ(Get(player, baseState), 1);  // the spin attack's family
    // The player is at 90 and the bumper at 100, so away from it is to the left.
    EXPECT_EQ(Get(player, object_Direction), -1);
    EXPECT_EQ(Get(player, speed_H), 0);
    EXPECT_EQ(Get(player, accel_Attack), -9);
    EXPECT_EQ(seen.Last("action_Attack_Success"), (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundBumpPlayer, c::kSoundBumpEnemy}));
    EXPECT_EQ(seen.Last("effect")[2], 100 - 15);  // in front of the enemy, towards the player
    // Thirty instead of the 12 an ordinary contact would leave with this window.
    EXPECT_EQ(Get(bumper, collisionPause), 30);
    EXPECT_EQ(Get(bumper, squish_XScale), 1.5);
    // The bumper's recoil takes the place of the ordinary push and does not come on top of it.
    EXPECT_EQ(seen.Count("object_Deflected"), 0);
    // The psychic enemy toggles the psychic platforms and pushes back at 4.
    seen.calls.clear();
    CInstance* platform = Make(c::oInstanceBatcher_Objects, 0, 0);
    // A positive running value different from the enemy's timer of 45. The -45 expected later
    // therefore shows both that the sign was turned and that the size comes from the enemy and not
    // from the old value.
    global[g::platform_Psychic] = 30;
    CInstance* psychic = Enemy(200, 100, c::kPsychic, c::kPsychic);
    Set(psychic, dealsDamage, 0);
    Set(psychic, canBeJumped, 0);
    Set(psychic, canBeGroundPounded, 0);
    Set(psychic, psychicTimer, 45);
    Set(player, x, 190);
    Set(player, image_xscale, 1);  // the bump turned its mask round
    // The bumper left the player in the spin attack's family. Back in state 0 the next contact is
    // a touch and not an attack.
    Set(player, baseState, 0);
    Touch(psychic, player);
    EXPECT_EQ(Get(platform, pStart), 0);
    EXPECT_EQ(Number(frame->global[g::platform_Psychic]), -45);
    EXPECT_EQ(Get(psychic, isActive), 1);
    EXPECT_EQ(Get(psychic, isActive_Timer), 45);
    EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerOne, 48, 4, -3}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, TheCooldownCountsOneContactOncePerPlayerObject) {
    CInstance* enemy = Enemy(100, 100);
    CInstance* player = Player(100, 0);
    Set(player, y, Get(enemy, bbox_top) + 2 - Get(player, bbox_bottom));
    Set(player, speed_V, 3);
    // The first contact fills the list and starts the cool-down. The steps after it reuse the same
    // enemy, so their order matters: each depends on the slots and the pause the previous one
    // left.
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
    // The ignored contact is still written to the list, behind the earlier entry, which stays in
    // its slot.
    EXPECT_EQ(Element(enemy, collisionTarget, 3), c::kPlayerOne);
    EXPECT_EQ(Element(enemy, collisionTarget, 1), c::kPlayerOne);
    // The other player object still counts.
    CInstance* second = Player(100, 0, c::kPlayerTwo);
    // The recorders leave the first player where it was, so its height is again a valid stomp
    // position for the second one.
    Set(second, y, Get(player, y));
    Set(second, speed_V, 3);
    Touch(enemy, second);
    EXPECT_EQ(seen.Count("enemy_Damage"), 2);
    // Once the cool-down has run out the first player counts again.
    Set(enemy, collisionPause, 0);
    // Both are reset, so the enemy has neither a running pause nor a remembered player when the
    // contact is repeated.
    Set(enemy, collisionSuccess, -1);
    Touch(enemy, player);
    EXPECT_EQ(seen.Count("enemy_Damage"), 3);
    // An ignored contact of an invincible player still leaves the pause at 2.
    Set(player, invincibility, 5);
    Set(enemy, collisionSuccess, c::kPlayerOne);
    // The pause starts at 12 so that the 2 found afterwards can be told from an untouched value;
    // the damage count staying at 3 shows that the contact itself was ignored.
    Set(enemy, collisionPause, 12);
    Touch(enemy, player);
    EXPECT_EQ(seen.Count("enemy_Damage"), 3);
    EXPECT_EQ(Get(enemy, collisionPause), 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, NoContactCountsForAnUnspawnedEnemyAPausedPlayerOrAMissingToucher) {
    struct Gate {
        const char* what;
        double spawned, pauseAll, pausePlayer, pauseFrames, lockout;
        bool counts;
    };
    // Each row but one closes a single gate. The exception pauses the players but leaves pause
    // frames for this one, and there the contact counts.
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
        // Slot 0 belongs to the first player object, which is the one that touches.
        global[g::player_PauseFrames][0] = k.pauseFrames;
        CInstance* enemy = Enemy(100, 100);
        Set(enemy, isSpawned, k.spawned);
        // Level with the enemy and not attacking, so a contact that gets past the gates shows up
        // as damage to the player.
        CInstance* player = Player(90, 100);
        Set(player, checkpointLockout, k.lockout);
        Touch(enemy, player);
        EXPECT_EQ(seen.Count("player_Damage"), k.counts ? 1 : 0);
        Destroy(enemy);
        Destroy(player);
    }
    // The part below tests only the missing toucher, so the pause is cleared here and does not
    // depend on which row comes last in the table.
    global[g::pause_Player] = 0;
    CInstance* enemy = Enemy(100, 100);
    // A toucher of 0 and no toucher at all both have to end before anything is written: the list
    // is still the plain -1 and no error is reported.
    Run(enemy, collision_Enemy, 0);
    Run(enemy, collision_Enemy);
    EXPECT_EQ(Get(enemy, collisionTarget), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, ARegeneratingEnemyTakesNoContactAndOnlyKind299Splashes) {
    CInstance* splasher = Enemy(100, 100, c::kRegenerator);
    // A value above 0 means the enemy is still regenerating, and that is checked ahead of damage
    // and push.
    Set(splasher, regenerating, 30);
    CInstance* player = Player(90, 100);
    // A fall of 5 selects the fast splash sprite that the next check expects.
    Set(player, speed_V, 5);
    Touch(splasher, player);
    // The splash sits at the enemy's x and 15 pixels above its y, 85 for an enemy at 100, and not
    // at the player.
    EXPECT_EQ(seen.Last("effect"), (std::vector<double>{c::oEffect, c::kSpriteSplashFast, 100, 85, 0, 3808542}));
    // The splash starts the cool-down like a real contact does, so it is not repeated while the
    // player stays in touch.
    EXPECT_EQ(Get(splasher, collisionPause), 12);
    EXPECT_EQ(seen.Count("player_Damage"), 0);
    seen.calls.clear();
    CInstance* plain = Enemy(200, 100);
    Set(plain, regenerating, 45);
    Set(player, x, 190);
    Touch(plain, player);
    // An empty list is stricter than a zero count for one script: no sound, effect or push was
    // requested either.
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, AThrownTurtleStrikesBouncesBackAndCountsItsStreak) {
    CInstance* thrower = Player(40, 100);
    // The thrown state is kept on the thrower. The turtle refers to it through otherPlayer, so
    // without this flag and that link the companion would not count as thrown.
    Set(thrower, substate_THROW_PLAYER, 1);
    CInstance* turtle = Player(90, 100, c::kPlayerTwo);
    Set(turtle, isPlayer, 0);
    Set(turtle, isTurtle, 1);
    Set(turtle, isCompanion, 1);
    SetValue(turtle, otherPlayer, thrower->id);
    CInstance* enemy = Enemy(100, 100);
    Set(enemy, deflectsTurtle, 0);
    std::vector<double> achievements;
    // The same enemy is struck four times. Position, speed, cool-down and remembered player are
    // restored in each round, while consecutiveHits is deliberately left alone so that the streak
    // can grow from 1 to 4.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        Set(turtle, x, 90);
        Set(turtle, y, 100);
        Set(turtle, speed_H, 2);
        Set(turtle, speed_V, 0);
        Set(enemy, collisionPause, 0);
        Set(enemy, collisionSuccess, -1);
        Touch(enemy, turtle);
        EXPECT_EQ(Get(turtle, consecutiveHits), n);
        // The speed of 2 is reversed, and the turtle is also moved by one step of the new speed,
        // from 90 to 88, which takes it out of the enemy.
        EXPECT_EQ(Get(turtle, speed_H), -2);
        EXPECT_EQ(Get(turtle, x), 88);
        EXPECT_EQ(Get(turtle, throwTrail), -10);
    }
    EXPECT_EQ(seen.Count("enemy_Damage"), 4);
    for (const Record& r : seen.calls) {
        if (r.script == "achievement_Update") achievements.push_back(r.args[0]);
    }
    // The exact list shows that each of the two was sent once within four hits and not again as
    // the streak went on.
    EXPECT_EQ(achievements, (std::vector<double>{12, 17}));
    // An enemy the turtle passes through: it bounces back, nothing follows.
    seen.calls.clear();
    // The enemy no longer accepts turtle hits, but the rebound happens before that is decided, so
    // the speed is still reversed.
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
    // The slow speed separates a deflection from a mere rebound: reversing 0.5 would give -0.5,
    // while the deflection sets 3.
    Set(turtle, speed_H, 0.5);
    Set(turtle, x, 90);
    Set(turtle, consecutiveHits, 0);
    Touch(enemy, turtle);
    EXPECT_EQ(Get(turtle, speed_H), 3);
    EXPECT_EQ(Get(turtle, isExposed), 0);
    EXPECT_EQ(Get(enemy, collisionPause), 24);
    EXPECT_EQ(seen.Last("object_Deflected"), (std::vector<double>{c::kPlayerTwo, 48, 4, -3}));
    // The streak was put to 0 before this contact, and the deflection takes it to -1.
    EXPECT_EQ(Get(turtle, consecutiveHits), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- enemy contact: the outcomes ----

TEST_F(Contact, TheKnockableEnemyIsKnockedAwayOrHopsInsteadOfBeingDamaged) {
    CInstance* enemy = Enemy(100, 100, c::kKnockable, c::kKnockable);
    Set(enemy, isActive, 100);
    // Four pixels left of the enemy, so it is knocked to the right and the expected speed is
    // positive.
    CInstance* player = Player(96, 0);
    Set(player, y, Get(enemy, bbox_top) + 2 - Get(player, bbox_bottom));
    Set(player, speed_V, 3);
    Touch(enemy, player);
    // The counter was 100 and becomes 9999, so a knock on an active enemy replaces the remaining
    // time and does not add to it.
    EXPECT_EQ(Get(enemy, isActive), 9999);
    // The three factors give 3.1255. The comparison allows a tiny difference because the products
    // are not exact in binary.
    EXPECT_NEAR(Get(enemy, speed_H), 2.35 * 1.9 * 0.7, 1e-9);
    EXPECT_NEAR(Get(enemy, move_Speed), 2.35 * 1.9 * 0.7, 1e-9);
    EXPECT_EQ(Get(enemy, collisionPause), 15);
    EXPECT_EQ(Get(enemy, pause_Impact), 10);
    EXPECT_EQ(seen.Count("enemy_Damage"), 0);
    // Inactive, it hops and loses its first accessory.
    seen.calls.clear();
    CInstance* idle = Enemy(200, 100, c::kKnockable, c::kKnockable);
    // The slot starts at 1, so the 0 expected after the hop shows that the accessory was taken
    // off.
    frame->Of(idle->id)[accessoryVariants][0] = 1;
    // Only the player's x changes; its height and falling speed from the first stomp are used
    // again.
    Set(player, x, 200);
    Touch(idle, player);
    EXPECT_EQ(Get(idle, isActive), 300);
    EXPECT_EQ(Get(idle, speed_V), -2.4);
    EXPECT_EQ(Element(idle, accessoryVariants, 0), 0);
    EXPECT_EQ(seen.Count("enemy_Damage"), 0);
    // In the moth-hut mode every hit damages.
    global[g::mothMode][0] = 1;
    // The hop left a cool-down and may have left a remembered player, and either could make the
    // enemy ignore the third stomp.
    Set(idle, collisionPause, 0);
    Set(idle, collisionSuccess, -1);
    Touch(idle, player);
    EXPECT_EQ(seen.Last("enemy_Damage"), (std::vector<double>{c::kPlayerOne, 1, 1}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, BossHitsMoveTheirEncounterDirectorsOn) {
    // The director is a separate instance that the boss contact looks up by object. It has to
    // exist before the hit for its progress to be seen.
    CInstance* director = Make(c::oCutscene_Boss2, 0, 0);
    CInstance* boss = Enemy(100, 100, c::oCaptPipt);
    Set(boss, isBoss, 1);
    // The damage recorder takes one, which leaves the 1 that the first stage of the fight expects.
    Set(boss, hp, 2);
    CInstance* player = Player(100, 0);
    Set(player, y, Get(boss, bbox_top) + 2 - Get(player, bbox_bottom));
    Set(player, speed_V, 3);
    Touch(boss, player);
    EXPECT_EQ(Get(boss, hp), 1);
    EXPECT_EQ(Get(boss, sprite_index), c::kSpriteCaptAngry);
    EXPECT_EQ(Get(boss, speed_V), -3.5);
    EXPECT_EQ(Get(boss, collisionPause), 60);
    EXPECT_EQ(Get(director, travelProgress), 2);
    // The mountain's alpha target follows the progress: 0.66 at progress 2 and 1 at progress 3.
    EXPECT_EQ(Get(director, targetAlpha_Mountain), 0.66);
    // A ground pound sets its hp to 1 before the hit: the fight is over.
    Set(boss, isAngry, 0);
    Set(boss, collisionPause, 0);
    Set(boss, collisionSuccess, -1);
    // Three is more than one ordinary hit could remove. The script lowers it to 1 for the ground
    // pound and the recorder then takes it to 0, so progress 3 shows that the order was kept.
    Set(boss, hp, 3);
    Set(player, baseState, 21);
    Touch(boss, player);
    EXPECT_EQ(Get(director, travelProgress), 3);
    EXPECT_EQ(Get(director, targetAlpha_Mountain), 1);
    // Boss 223 with three hp left after the hit: its sound and smoke.
    seen.calls.clear();
    CInstance* locked = Make(c::oCutscene_Boss4, 0, 0);
    Make(c::oStage, 0, 0);
    CInstance* boss3 = Enemy(300, 100, c::kBossLocked);
    Set(boss3, isBoss, 1);
    // Four before the hit and three after it, which selects the sound for three remaining hit
    // points at the end of the expected list.
    Set(boss3, hp, 4);
    // Leaves the ground pound, so this hit is a plain stomp that takes a single hit point.
    Set(player, baseState, 0);
    Set(player, x, 300);
    Touch(boss3, player);
    EXPECT_EQ(Get(locked, smokeFrames), 60);
    EXPECT_EQ(Get(boss3, y), 115);
    EXPECT_EQ(Get(boss3, phasedOut), 1);
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundBossHit, c::kSoundLockedHit, c::kSoundLockedHp3}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- destructibles ----

// A 16 x 16 crate at (100, 100) touched by an actor: what the contact rules
// make of it.
struct CrateCase {
    const char* what;
    // The rule set: 0 has no contact rules and breaks only by the flag, 1 breaks under pounds,
    // attacks and head hits, and 2 resists those and breaks under the second mounted attack.
    double kind;         // the crate's isDestructible
    double flashing;     // its drawFlash on entry
    double crateFall;    // its speed_V
    // In these rows 5 is a player and 4 a projectile.
    double actor;        // actorType
    double state;        // the player's baseState
    double fall;         // the actor's speed_V
    double px, py;       // the actor's position
    double mount;        // state_MOUNT_ID
    double attack;       // substate_ATTACK
    // NaN stands for "argument left out", as 0 and 1 would both be real flags.
    double flag;         // the break flag passed, NaN for none
    // What the script answers: 1 where the crate still stands and 0 where it breaks or is already
    // breaking. The answer and the breaks column differ for the crate that was flashing on entry,
    // which gives 0 without breaking again.
    double result;
    bool breaks;
    int pauses;          // pause_Target calls
};

TEST_F(Contact, CratesBreakUnderTheContactsTheirKindAllows) {
    const double none = NAN;
    // Boxes are 16 x 16, so x 84 touches the crate's left side and y 116 its bottom. At y 86 the
    // actor's bottom is 86 + 16 = 102, two below the crate's top of 100, which counts as standing
    // on it, so the attack leaves the crate whole. At y 100 the same attack comes from the side
    // and breaks it.
    const std::vector<CrateCase> cases = {
        {"a ground pound from the side", 1, 0, 0, 5, 21, 0, 84, 100, noone, 0, none, 0, true, 1},
        {"a head hit from below", 1, 0, 0, 5, 0, -2, 100, 116, noone, 0, none, 0, true, 1},
        {"falling past its bottom: it stands", 1, 0, 0, 5, 0, 3, 100, 116, noone, 0, none, 1, false, 0},
        {"falling past a falling crate's bottom", 1, 0, 1, 5, 0, 3, 100, 116, noone, 0, none, 0, true, 1},
        {"an attack whose bottom is 2 below its top", 1, 0, 0, 5, 1, 0, 84, 86, noone, 0, none, 1, false, 0},
        {"an attack from the side", 1, 0, 0, 5, 1, 0, 84, 100, noone, 0, none, 0, true, 1},
        {"a drop-dash", 1, 0, 0, 5, 17, 0, 84, 100, noone, 0, none, 0, true, 1},
        {"a mounted attack of the first kind", 1, 0, 0, 5, 0, 0, 84, 100, c::oVorido, 35, none, 0, true, 1},
        {"a player inside a standing crate", 1, 0, 0, 5, 0, 0, 100, 105, noone, 0, none, 0, true, 1},
        {"a player inside a falling crate", 1, 0, 1, 5, 0, 0, 100, 105, noone, 0, none, 1, false, 0},
        {"already breaking, even with the flag", 1, 1, 0, 5, 21, 0, 84, 100, noone, 0, 1, 0, false, 0},
        {"no rules: a touch leaves it", 0, 0, 0, 5, 21, 0, 84, 100, noone, 0, none, 1, false, 0},
        {"no rules: a projectile's flag breaks it", 0, 0, 0, 4, 0, 0, 84, 100, noone, 0, 1, 0, true, 0},
        {"kind 2 ignores a ground pound", 2, 0, 0, 5, 21, 0, 84, 100, noone, 0, none, 1, false, 0},
        {"kind 2 ignores a plain attack", 2, 0, 0, 5, 1, 0, 84, 100, noone, 0, none, 1, false, 0},
        {"kind 2 ignores the first mounted attack", 2, 0, 0, 5, 0, 0, 84, 100, c::oVorido, 35, none, 1, false, 0},
        {"kind 2 breaks under the second", 2, 0, 0, 5, 0, 0, 84, 100, c::oVorido, 36, none, 0, true, 1},
    };
    for (const CrateCase& k : cases) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        CInstance* crate = Make(kCrate, 100, 100);
        Set(crate, isDestructible, k.kind);
        Set(crate, drawFlash, k.flashing);
        // Nothing hidden behind this crate. The reveal of a tracker has its own test.
        Set(crate, tracker, noone);
        Set(crate, speed_V, k.crateFall);
        CInstance* actor = Player(k.px, k.py);
        Set(actor, actorType, k.actor);
        Set(actor, baseState, k.state);
        Set(actor, speed_V, k.fall);
        // A mount has to be an object reference, but noone stays a plain number, since it is no
        // object index to make a reference from.
        SetValue(actor, state_MOUNT_ID, k.mount == noone ? Val(noone) : kwl::Frame::AssetRef(REF_OBJECT, k.mount));
        Set(actor, substate_ATTACK, k.attack);
        // Without a flag the argument is really left out and not passed as undefined, because that
        // is how an ordinary touch calls the script.
        Val result = std::isnan(k.flag) ? Run(actor, collision_Destructible, crate->id)
                                        : Run(actor, collision_Destructible, crate->id, k.flag);
        EXPECT_EQ(Number(result), k.result);
        // The choice applies to both conditions together: the crate flashes afterwards if it broke
        // now or was flashing before.
        EXPECT_EQ(Get(crate, drawFlash), k.breaks || k.flashing ? 1 : 0);
        EXPECT_EQ(seen.Count("pause_Target"), k.pauses);
        EXPECT_EQ(seen.Count("sfx_Play"), k.breaks ? 1 : 0);
        // One effect is the debris and the other the impact. A crate that stands or was already
        // breaking makes neither.
        EXPECT_EQ(seen.Count("effect"), k.breaks ? 2 : 0);
        Destroy(crate);
        Destroy(actor);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, ABreakingCrateRevealsItsTrackerAndTheActorGetsItsReaction) {
    global[g::option_Gameplay_Flashes] = 0;
    // The depths expected below, 111 for the debris and 110 for the impact, lie 11 and 10 above
    // this value, while the other layer globals stay at 0.
    global[g::layer_Water_Front] = 100;
    CInstance* hidden = Make(kActor, 100, 100);
    Set(hidden, visible, 0);
    Set(hidden, hide, 1);
    // A sprite number of its own, so that finding 7 in mask_index later shows the mask was taken
    // from the hidden object's sprite.
    Set(hidden, sprite_index, 7);
    CInstance* crate = Make(kCrate, 100, 100);
    Set(crate, isDestructible, 1);
    Set(crate, drawFlash, 0);
    Set(crate, speed_V, 0);
    SetValue(crate, tracker, hidden->id);
    // The thrown turtle rebounds; its thrower takes the impact pause.
    CInstance* thrower = Player(40, 100);
    // Marks the companion below as thrown. As in the enemy contact, the flag is on the thrower and
    // is reached through otherPlayer.
    Set(thrower, substate_THROW_PLAYER, 1);
    CInstance* turtle = Player(84, 100, c::kPlayerTwo);
    Set(turtle, actorType, 5);
    Set(turtle, isPlayer, 0);
    Set(turtle, isCompanion, 1);
    Set(turtle, isTurtle, 1);
    Set(turtle, speed_H, 2);
    SetValue(turtle, otherPlayer, thrower->id);
    // The mount is there for the impact's height: the expected y of 112 includes the extra 5 for a
    // mounted actor.
    SetValue(turtle, state_MOUNT_ID, kwl::Frame::AssetRef(REF_OBJECT, c::oVorido));
    EXPECT_EQ(Number(Run(turtle, collision_Destructible, crate->id)), 0);
    EXPECT_EQ(Get(turtle, speed_H), -2);
    EXPECT_EQ(seen.Count("pause_Target"), 1);
    EXPECT_EQ(Get(crate, noFlash), 1);
    EXPECT_EQ(Get(crate, drawColour), 16777215);
    // The hidden object becomes visible, loses its hide flag and gets a mask, so from here on it
    // can be both seen and touched.
    EXPECT_EQ(Get(hidden, visible), 1);
    EXPECT_EQ(Get(hidden, hide), 0);
    EXPECT_EQ(Get(hidden, mask_index), 7);
    // Debris at the crate's bottom, the impact beside the actor, 5 lower
    // for a mounted actor.
    ASSERT_EQ(seen.calls.size(), 4u);
    // The order of the calls is fixed: pause, debris, impact, sound. The checks use positions
    // because both effects have the same script name, and Last would find only the impact. The
    // assertion on the size protects this indexing.
    std::vector<double> debris = seen.calls[1].args;
    EXPECT_EQ(std::vector<double>(debris.begin(), debris.begin() + 5),
              (std::vector<double>{c::oEffect, c::kSpriteDebris, 100, Get(crate, bbox_bottom), 111}));
    EXPECT_EQ(debris[6], 0.66);
    std::vector<double> impact = seen.calls[2].args;
    EXPECT_EQ(std::vector<double>(impact.begin(), impact.begin() + 5),
              (std::vector<double>{c::oEffect, c::kSpriteImpact, Get(turtle, bbox_right) + 10, 112, 110}));
    EXPECT_EQ(seen.calls[3].args, (std::vector<double>{c::kSoundBreak, 90, 0, 0.7}));
    // A tongue makes no impact effect; the stage controllers play its sound.
    seen.calls.clear();
    // Two controllers on purpose: the sound is played once by each, so the two sfx_Play calls show
    // that it comes from them and not from the crate.
    Make(c::oStage, 0, 0);
    Make(c::oStage, 0, 0);
    CInstance* crate2 = Make(kCrate, 200, 100);
    // Without contact rules only the flag passed below can break this crate.
    Set(crate2, isDestructible, 0);
    Set(crate2, tracker, noone);
    CInstance* tongue = Make(c::oHueTongue, 190, 100);
    Set(tongue, actorType, 4);
    Set(tongue, object_Direction, 1);
    EXPECT_EQ(Number(Run(tongue, collision_Destructible, crate2->id, 1)), 0);
    // Just the debris; the impact effect is left out for a tongue.
    EXPECT_EQ(seen.Count("effect"), 1);
    EXPECT_EQ(seen.Count("sfx_Play"), 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- ceiling hooks ----

class Hook : public Contact {
protected:
    CInstance* MakeHook(double x, double y) {
        CInstance* h = Make(kHook, x, y);
        for (const kwl::Var* v : {&noSnap, &ceilingGrab, &isDrop, &isDrop_Timer, &isFall, &isThrow, &isThrow_Timer,
                                  &isThrowing, &isTurning, &baseState, &state, &move_Pattern, &move_Direction,
                                  &move_Speed, &lastState}) {
            Set(h, *v, 0);
        }
        Set(h, state_MOUNT_ID, noone);
        // The number of calls a dropping hook holds its player, used in full by the dropping test.
        Set(h, dropTimer, 36);
        // The height at the previous step. Equal to y means the hook is not moving; a larger value
        // means it has risen since.
        Set(h, last_Y, y);
        Set(h, facesPlayer, 1);
        Set(h, state_GRABBED_ID, noone);
        Set(h, origin_X, x);
        Set(h, origin_Y, y);
        Set(h, sfx_Action, -1);
        Set(h, object_Direction, 1);
        return h;
    }
    // The hook's collision event with the player.
    void Meet(CInstance* hook, CInstance* player) { RunWith(hook, player, collision_Hook); }
    // State 19 is the one both sides take during a grab, so reading the player's baseState is
    // enough to tell.
    bool Hanging(CInstance* player) { return Get(player, baseState) == 19; }
};

TEST_F(Hook, AHookCatchesAPlayerLevelWithItAndHoldsIt) {
    CInstance* hook = MakeHook(100, 100);
    CInstance* player = Player(90, 100);
    Meet(hook, player);
    EXPECT_TRUE(Hanging(player));
    EXPECT_EQ(Get(player, x), 100);  // pulled 2 pixels, then held at the hook
    EXPECT_EQ(Get(player, y), 100);
    // Each side stores the other's id. Letting go has to undo the link on the hook as well as on
    // the player, which is why both are checked.
    EXPECT_EQ(Get(player, state_GRABBED_ID), hook->id);
    EXPECT_EQ(Get(hook, baseState), 19);
    EXPECT_EQ(Get(hook, state_GRABBED_ID), player->id);
    EXPECT_EQ(Get(hook, facesPlayer), -1);
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundGrab}));
    EXPECT_EQ(seen.Last("camera_SnapToPlayer"), (std::vector<double>{1, 1, 100, 100}));
    // A player 6 pixels below is lifted level first, caught the next call.
    CInstance* hook2 = MakeHook(200, 100);
    CInstance* low = Player(200, 106, c::kPlayerTwo);
    Meet(hook2, low);
    EXPECT_FALSE(Hanging(low));
    EXPECT_EQ(Get(low, y), 100);
    // Nothing was changed between the two calls: the first one only brought the player to the
    // hook's height, and that makes the second one a catch.
    Meet(hook2, low);
    EXPECT_TRUE(Hanging(low));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Hook, NoGrabForAMountedRisingOrAttackingPlayerOrUnderACeiling) {
    struct NoGrab {
        const char* what;
        double rise, state, charge, alpha;
        bool mounted, grabs;
    };
    // The rows bracket the limits: a rise of 1.5 still grabs and 2 does not, and an attacking
    // player is caught at a fall of 0.5 but not at 0.2 unless the attack is charged.
    const std::vector<NoGrab> cases = {
        {"rising at 2", -2, 0, 0, 1, false, false},
        {"rising at 1.5", -1.5, 0, 0, 1, false, true},
        {"mounted", 0, 0, 0, 1, true, false},
        {"an invisible hook", 0, 0, 0, 0, false, false},
        {"attacking, not falling", 0.2, 1, 0, 1, false, false},
        {"attacking, charged", 0.2, 1, 1, 1, false, true},
        {"attacking, falling faster", 0.5, 1, 0, 1, false, true},
    };
    for (const NoGrab& k : cases) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        CInstance* hook = MakeHook(100, 100);
        Set(hook, image_alpha, k.alpha);
        CInstance* player = Player(100, 100);
        Set(player, speed_V, k.rise);
        Set(player, baseState, k.state);
        Set(player, hold_Attack_Charge, k.charge);
        if (k.mounted) SetValue(player, state_MOUNT_ID, kwl::Frame::AssetRef(REF_OBJECT, c::oVorido));
        Meet(hook, player);
        EXPECT_EQ(Hanging(player), k.grabs);
        // A mounted player is turned away before any sound or camera call, not merely left without
        // a grab.
        if (k.mounted) EXPECT_TRUE(seen.calls.empty());
        Destroy(hook);
        Destroy(player);
    }
    // A ceiling 6 pixels above blocks grabs for ten calls.
    CInstance* hook = MakeHook(100, 100);
    CInstance* player = Player(100, 100);
    CInstance* ceiling = Make(c::kSolidFamily, 100, 80);
    Meet(hook, player);
    // The count is set to 10 while the ceiling is there and goes on blocking after it is gone.
    EXPECT_EQ(Get(hook, ceilingGrab), 10);
    EXPECT_FALSE(Hanging(player));
    Destroy(ceiling);
    // With the ceiling removed the count runs down by one per call: nine calls still refuse, and
    // the tenth reaches 0 and grabs.
    for (int i = 1; i <= 9; ++i) {
        Meet(hook, player);
        EXPECT_FALSE(Hanging(player)) << i;
    }
    Meet(hook, player);
    EXPECT_TRUE(Hanging(player));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Hook, DroppingAndThrowingHooksLetGoOnTime) {
    // A dropping hook lets go 36 calls after the grab; the player hops off.
    CInstance* hook = MakeHook(100, 100);
    Set(hook, isDrop, 1);
    CInstance* player = Player(100, 100);
    Meet(hook, player);
    ASSERT_TRUE(Hanging(player));
    // Calls 1 to 35 after the grab keep the player hanging and the next one, the thirty-sixth,
    // lets go. Testing both sides of the limit catches an error of one step.
    for (int i = 1; i < 36; ++i) Meet(hook, player);
    EXPECT_TRUE(Hanging(player));
    Meet(hook, player);
    EXPECT_FALSE(Hanging(player));
    EXPECT_EQ(Get(player, state), 4);
    EXPECT_EQ(Get(player, speed_V), -2);
    // The time after a release is 20 for a drop and 10 for a throw.
    EXPECT_EQ(Get(player, wasHook), 20);
    EXPECT_EQ(Get(hook, baseState), 0);
    // A throwing hook throws 15 calls after the grab, with no hop.
    CInstance* thrower = MakeHook(200, 100);
    Set(thrower, isThrow, 1);
    CInstance* second = Player(200, 100, c::kPlayerTwo);
    Meet(thrower, second);
    // Fourteen calls hold the player and the fifteenth throws. MakeHook left isThrow_Timer at 0,
    // so the count starts with the grab.
    for (int i = 1; i < 15; ++i) Meet(thrower, second);
    EXPECT_TRUE(Hanging(second));
    Meet(thrower, second);
    EXPECT_EQ(Get(second, state), 4);
    // The throw sends the player up at 7.4, in place of the hop of 2 that a drop gives.
    EXPECT_EQ(Get(second, speed_V), -7.4);
    EXPECT_EQ(Get(second, wasHook), 10);
    EXPECT_EQ(Get(thrower, isThrowing), 1);
    // Ground below a held player lets it go, unless the hook rises.
    CInstance* hook3 = MakeHook(300, 100);
    CInstance* third = Player(300, 100);
    Meet(hook3, third);
    // Serves as ground: its top is at 125, close below a held player whose box ends near 116.
    Make(c::pCannon, 300, 125);
    Set(hook3, last_Y, 101);  // rising
    Meet(hook3, third);
    EXPECT_TRUE(Hanging(third));
    // Now equal to the hook's y, so it no longer counts as rising and the ground below takes
    // effect.
    Set(hook3, last_Y, 100);
    Meet(hook3, third);
    EXPECT_FALSE(Hanging(third));
    EXPECT_EQ(Get(third, speed_V), -2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- collectibles ----

TEST_F(Contact, ACoinIsCollectedOnceAndOnlyByWhoMayCollect) {
    CInstance* player = Player(100, 100);
    // Any value but 0 would do: collecting a coin has to clear it.
    global[g::isBroke] = 2;
    CInstance* coin = Make(kCoin, 100, 100);
    Set(coin, intangible, 0);
    // Kept before the contact, since the coin is destroyed by its own alarm and its pointer must
    // not be read afterwards.
    const int32_t id = coin->id;
    Run(coin, collision_Collectible, player->id);
    EXPECT_EQ(seen.coinAlarms, 1);
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(ToReal(global[g::isBroke]), 0);
    // Gates: paused, locked out, a companion not being thrown.
    struct Gate {
        const char* what;
        double pauseAll, pausePlayer, lockout, isPlayerFlag, thrown;
        bool collects;
    };
    // The last two rows differ only in the thrower's state: a companion may not collect by itself,
    // but it may while its partner is throwing it.
    const std::vector<Gate> gates = {
        {"game paused", 1, 0, 0, 1, 0, false},
        {"players paused", 0, 1, 0, 1, 0, false},
        {"locked out after a checkpoint", 0, 0, 1, 1, 0, false},
        {"a companion not thrown", 0, 0, 0, 0, 0, false},
        {"a thrown companion", 0, 0, 0, 0, 1, true},
    };
    CInstance* partner = Player(0, 0, c::kPlayerTwo);
    for (const Gate& k : gates) {
        SCOPED_TRACE(k.what);
        seen.coinAlarms = 0;
        global[g::pause_All] = k.pauseAll;
        global[g::pause_Player] = k.pausePlayer;
        Set(player, checkpointLockout, k.lockout);
        Set(player, isPlayer, k.isPlayerFlag);
        // The complement of isPlayer, so the instance is either a player or a companion and not
        // both.
        Set(player, isCompanion, 1 - k.isPlayerFlag);
        SetValue(player, otherPlayer, partner->id);
        Set(partner, substate_THROW_PLAYER, k.thrown);
        CInstance* c2 = Make(kCoin, 100, 100);
        Set(c2, intangible, 0);
        Run(c2, collision_Collectible, player->id);
        EXPECT_EQ(seen.coinAlarms, k.collects ? 1 : 0);
        // A collected coin has already destroyed itself; only one that was refused is still there
        // to remove.
        if (!k.collects) Destroy(c2);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, TheAssistAndChaosRulesTurnATouchIntoDamage) {
    struct Rule {
        const char* what;
        double assist;
        int modifier;           // an active chaos modifier, 0 for none
        double invincible, soulLink, intangibleCoin;
        int32_t object;         // the collectible's object
        bool hurts;
        double severity;
    };
    // With the assist on, a coin hurts at severity 1, but an intangible coin and a heal are still
    // taken. Modifier 74 hurts at 1. Modifier 80 spares an invincible player, who collects the
    // coin, and otherwise hurts at 0, raised to 1 by a soul link.
    const std::vector<Rule> rules = {
        {"assist on", 1, 0, 0, 0, 0, kCoin, true, 1},
        {"assist on: an intangible coin is collected", 1, 0, 0, 0, 1, kCoin, false, 0},
        {"assist on: the heal is still taken", 1, 0, 0, 0, 0, c::oHeal, false, 0},
        {"modifier 74", 0, 74, 0, 0, 0, kCoin, true, 1},
        {"modifier 80, invincible", 0, 80, 30, 0, 0, kCoin, false, 0},
        {"modifier 80", 0, 80, 0, 0, 0, kCoin, true, 0},
        {"modifier 80, soul-linked", 0, 80, 0, 1, 0, kCoin, true, 1},
    };
    for (const Rule& k : rules) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        seen.coinAlarms = 0;
        seen.modifiers.clear();
        if (k.modifier != 0) seen.modifiers.insert(k.modifier);
        global[g::option_Assist_Death_Collectible] = k.assist;
        global[g::isSoulLinked] = k.soulLink;
        CInstance* player = Player(100, 100);
        Set(player, invincibility, k.invincible);
        CInstance* item = Make(k.object, 100, 100);
        Set(item, intangible, k.intangibleCoin);
        Set(item, isActive, 0);
        Set(item, regenerates, 0);
        Set(item, save, 1);
        Run(item, collision_Collectible, player->id);
        EXPECT_EQ(seen.Count("player_Damage"), k.hurts ? 1 : 0);
        if (k.hurts) {
            // A single argument, unlike the enemy's touch, which also names the player object.
            EXPECT_EQ(seen.Last("player_Damage"), (std::vector<double>{k.severity}));
            // A coin that hurts is not collected as well.
            EXPECT_EQ(seen.coinAlarms, 0);
        } else if (k.object == kCoin) {
            EXPECT_EQ(seen.coinAlarms, 1);
        } else {
            EXPECT_EQ(seen.Count("player_Heal"), 1);
        }
        Destroy(player);
        // A coin that was collected is gone already, while one that hurt and the heal are still in
        // the room and would be met by the next row.
        if (k.hurts || k.object != kCoin) Destroy(item);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, HealsAreTakenOnceAndBounceADyingPlayer) {
    CInstance* player = Player(100, 110);
    CInstance* heal = Make(c::oHeal, 100, 100);
    Set(heal, isActive, 0);
    Set(heal, regenerates, 1);
    Set(heal, save, 0);
    global[g::player_isDead][0] = 0;
    // The other player is dead and the collector is not, so the heal happens in a two-player
    // situation with one player left.
    global[g::player_isDead][1] = 1;
    Run(heal, collision_Collectible, player->id);
    // Checked first because the lines below index the list, and Last returns an empty one when
    // there was no call.
    ASSERT_EQ(seen.Last("player_Heal").size(), 4u);
    EXPECT_EQ(seen.Last("player_Heal")[0], c::kPlayerOne);
    EXPECT_EQ(seen.Last("player_Heal")[3], 0);  // the heal's save flag
    EXPECT_EQ(Get(heal, isActive), 1);
    // Follows from regenerates being 1: the heal stays in the room as used and starts to come
    // back.
    EXPECT_EQ(Get(heal, regenerating), 1);
    EXPECT_EQ(Get(heal, sprite_index), c::kSpriteHealUsed);
    // isActive is now 1, which marks the heal as used, so the second touch must not heal again.
    Run(heal, collision_Collectible, player->id);
    EXPECT_EQ(seen.Count("player_Heal"), 1);
    // A dying player bounces off a heal: turned, reversed, sent by its
    // height against it, into state 16; a second touch does nothing.
    seen.calls.clear();
    // A new heal, because the used one would refuse the dying player for the wrong reason.
    CInstance* fresh = Make(c::oHeal, 200, 100);
    Set(fresh, isActive, 0);
    Set(player, x, 200);
    Set(player, isDying, 1);
    Set(player, speed_H, 2);
    Run(fresh, collision_Collectible, player->id);
    EXPECT_EQ(Get(player, baseState), 16);
    EXPECT_EQ(Get(player, object_Direction), -1);
    EXPECT_EQ(Get(player, speed_H), -2);
    // The player stands at 110 and the heal at 100, so it is below the heal and is sent downwards,
    // at 1 for these 10 pixels.
    EXPECT_EQ(Get(player, speed_V), 1);
    EXPECT_EQ(Get(player, state_DEFLECT_REMAINING), 9999);
    EXPECT_EQ(seen.Sounds(), (std::vector<double>{c::kSoundDeflect}));
    Run(fresh, collision_Collectible, player->id);
    // Still the one sound from the first bounce, so the second touch neither bounced nor sounded.
    EXPECT_EQ(seen.calls.size(), 1u);
    EXPECT_EQ(seen.Count("player_Heal"), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Contact, ACoinClusterMakesTheStageBurstCoinsForTheCollector) {
    CInstance* stage = Make(c::oStage, 0, 0);
    // Starts at 1 and not at 0, so the 6 expected afterwards shows that the cluster adds five
    // coins to those waiting and does not overwrite them.
    Set(stage, coinSpawn, 1);
    Set(stage, coinCountdown, 0);
    Set(stage, coinPlayer, -1);
    CInstance* player = Player(100, 100);
    CInstance* cluster = Make(c::oCoin_Cluster, 100, 100);
    Set(cluster, intangible, 0);
    const int32_t id = cluster->id;
    Run(cluster, collision_Collectible, player->id);
    EXPECT_EQ(Get(stage, coinSpawn), 6);
    EXPECT_EQ(Get(stage, coinCountdown), 1);
    EXPECT_EQ(Get(stage, coinPlayer), c::kPlayerOne);
    EXPECT_FALSE(Exists(id));
    // Collected through the tongue: the tongue's tracker collects, the
    // tongue's id is the source.
    CInstance* tongue = Make(c::oHueTongue, 0, 0);
    // The tongue is not a player itself; its tracker leads to the player who collects.
    SetValue(tongue, tracker, player->id);
    CInstance* second = Make(c::oCoin_Cluster, 100, 100);
    Set(second, intangible, 0);
    // The first argument is the tongue's object and the second its instance, unlike a direct
    // touch, which passes the player's id alone.
    Run(second, collision_Collectible, c::oHueTongue, tongue->id);
    EXPECT_EQ(Get(stage, coinSpawn), 11);
    // The tongue's instance id, although the player collects, so the stage can tell where the
    // coins were picked up.
    EXPECT_EQ(Get(stage, coinPlayer), tongue->id);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- player projectiles ----

TEST_F(Contact, PlayerProjectilesReactToAHitByTheirObject) {
    // One owner serves all the shots. The values a hit changes on it are set again at the start of
    // each row.
    CInstance* owner = Player(0, 0);
    struct Shot {
        const char* what;
        int32_t object;
        // Up to four arguments. NaN means undefined at that position, and a shorter list is filled
        // up with undefined.
        std::vector<double> args;
        double speedH, speedV, directionV;
        std::vector<double> sounds;
        double ownerPause;  // NaN: the owner is not paused
    };
    const double none = NAN;
    // The first argument scales the owner's pause: left out it gives 10, 0.66 gives 7 from 6.6,
    // and 0 gives none. The fourth makes the hit quiet: the owned shot changes to another sound,
    // while the bouncing shot keeps its sound and changes only an argument. A bounce turns a speed
    // of 3 into -1.98.
    const std::vector<Shot> shots = {
        {"a bouncing shot", c::kBouncingShot, {}, -0.66 * 3, -0.5, 1, {c::kSoundShotBounce}, none},
        {"a bouncing shot, quiet", c::kBouncingShot, {none, none, none, 1}, -0.66 * 3, -0.5, 1, {c::kSoundShotBounce}, none},
        {"an owned shot at a crate", c::kOwnedShot, {0.66}, 3, 1, 1, {c::kSoundThrowStrike}, 7},
        {"an owned shot", c::kOwnedShot, {}, 3, 1, 1, {c::kSoundThrowStrike}, 10},
        {"an owned shot, no impact", c::kOwnedShot, {0}, 3, 1, 1, {c::kSoundThrowStrike}, none},
        {"an owned shot, quiet", c::kOwnedShot, {1, 0, 1, 1}, 3, 1, 1, {c::kSoundShotQuiet}, 10},
        {"a tongue", c::oHueTongue, {}, 3, 1, 0, {c::kSoundScreech}, 10},
        {"a falling shot", c::kFallingShot, {}, 3, 1, 0, {c::kSoundScreech}, none},
        {"anything else", kActor, {}, 3, 1, 1, {}, none},
    };
    for (const Shot& k : shots) {
        SCOPED_TRACE(k.what);
        seen.calls.clear();
        // A start of -1 cannot be mistaken for either of the expected pauses, 7 and 10.
        Set(owner, pause_Impact, -1);
        Set(owner, object_Sprite, 35);
        Set(owner, wasGliding, 0);
        CInstance* shot = Make(k.object, 50, 50);
        Set(shot, speed_H, 3);
        Set(shot, speed_V, 1);
        Set(shot, direction_V, 1);
        // The window is 6 and the pause expected after a hit is 3, so a shot waits half its window
        // where an enemy waits twice its own.
        Set(shot, collisionPause_Window, 6);
        Set(shot, tongueDirection, 1);
        Set(shot, tonguePause, 5);
        Set(shot, object_Direction, 1);
        SetValue(shot, tracker, owner->id);
        kwl::Frame f("contacttest_shot", shot, shot);
        // No arguments at all and four undefined ones are different calls, so the rows with an
        // empty list take the path without arguments.
        if (k.args.empty()) {
            f.Call(collision_Projectile_Player);
        } else {
            std::vector<Val> a;
            // Turns the row's NaN into a real undefined, so the script's default for that argument
            // applies and no NaN enters its arithmetic.
            for (double v : k.args) a.push_back(std::isnan(v) ? Val() : Val(v));
            while (a.size() < 4) a.emplace_back();
            f.Call(collision_Projectile_Player, a[0], a[1], a[2], a[3]);
        }
        EXPECT_EQ(Get(shot, collisionPause), 3);
        // Each of the shots shakes the screen exactly once, including the quiet ones and those
        // that leave the owner unpaused.
        EXPECT_EQ(seen.Count("screenshake_Impact"), 1);
        EXPECT_NEAR(Get(shot, speed_H), k.speedH, 1e-9);
        EXPECT_EQ(Get(shot, speed_V), k.speedV);
        EXPECT_EQ(Get(shot, direction_V), k.directionV);
        EXPECT_EQ(seen.Sounds(), k.sounds);
        if (std::isnan(k.ownerPause)) {
            EXPECT_EQ(seen.Count("pause_Target"), 0);
        } else {
            EXPECT_EQ(Get(owner, pause_Impact), k.ownerPause);
            EXPECT_EQ(seen.Count("camera_UndoMovement"), 1);
        }
        if (k.object == c::kOwnedShot) {
            // Both were set to other values before the hit, 35 and 0, so 1 and 18 can only come
            // from this contact.
            EXPECT_EQ(Get(owner, object_Sprite), 1);
            EXPECT_EQ(Get(owner, wasGliding), 18);
        }
        if (k.object == c::oHueTongue) {
            // The tongue is sent back: its direction turns from 1 to -1 and the remaining pause of
            // 5 is dropped, so it can start its return at once.
            EXPECT_EQ(Get(shot, tongueDirection), -1);
            EXPECT_EQ(Get(shot, tonguePause), 0);
        }
        // The row with four arguments is the quiet one, so the fourth argument of its sound call
        // is 0 where the normal shot has 1.
        if (k.object == c::kBouncingShot) EXPECT_EQ(seen.Last("sfx_Play")[3], k.args.size() == 4 ? 0 : 1);
        Destroy(shot);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}
