// The enemy and pickup stage scripts run in the runner on the stand-in
// package: the HUD's collectible state, enemy damage and death, the pacifist
// and broke challenges, hovering, distances and an enemy's looks.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"

// The tests place bare instances, run a script with one of them as self, mostly through On or
// Damage, and read back instance variables, globals and what the recorders caught. The recorders
// are free routines, so they reach the running test through g_seen, which SetUp points at the
// fixture's own Seen. SetUp also swaps the recorders in for scripts such as sfx_Play and
// player_Damage; scripts that are not swapped run for real and read the variables that Enemy or
// Looking gave the instance. Frames are not stepped here, so cooldowns, alarms and removal marks
// stay as the script left them until a test changes them.
KWL_BUILTIN(instance_find);

namespace {

struct Sound {
    double sound, gain, pitch;
};

// What the recorders saw.
struct Seen {
    // Entries stand in call order, so comparing the whole list checks the order and the number of
    // sounds as well as which ones were played.
    std::vector<Sound> sounds;             // sfx_Play: sound, gain factor, pitch
    std::vector<double> vibrations;        // gamepad_Vibrate's strength, per call
    std::vector<double> playerHits;        // player_Damage's amount, per call
    std::vector<double> pauses;            // pause_Target's mode, per call
    int saves = 0;                         // collectible_Save calls
    int attacks = 0;                       // action_Attack_Success calls
    int movements = 0;                     // enemy_Movement calls
    // Starts at -1, so a script that did not reach enemy_Movement can be told from one that passed
    // hover 0.
    double movementHover = -1;             // its fifth argument
    // Unlike the other members this is input: a test fills it before the call and the swapped
    // modifier_Check reads it. Assigning a fresh Seen therefore also turns the modifiers off.
    std::set<double> modifiers;            // the chaos modifiers that are on
};
// Valid from SetUp to TearDown. The recorders use it without a null check, so none of them may be
// swapped in outside that span.
Seen* g_seen = nullptr;

}  // namespace

// Returns no value. It takes the place of scripts whose effects these tests do not check but which
// would act on more of the player or the screen than the bare instances provide.
KWL_ROUTINE_NAMED(stagescript2test_Nothing, "stagescript2test_Nothing", 3) {}
// Arguments 3 and 8 are gain and pitch; where the caller leaves them out, 1 is recorded, so a
// plain call reads as unscaled and not as 0. The -1 returned goes to the calling script as the
// sound's handle, so a test cannot find a played sound by that handle.
KWL_ROUTINE_NAMED(stagescript2test_Sfx, "stagescript2test_Sfx", 9) {
    g_seen->sounds.push_back({ToReal(arg(0)), ToReal(arg(3, 1)), ToReal(arg(8, 1))});
    Return(-1);
}
KWL_ROUTINE_NAMED(stagescript2test_Vibrate, "stagescript2test_Vibrate", 4) {
    g_seen->vibrations.push_back(ToReal(arg(0)));
}
KWL_ROUTINE_NAMED(stagescript2test_PlayerDamage, "stagescript2test_PlayerDamage", 2) {
    g_seen->playerHits.push_back(ToReal(arg(0)));
}
KWL_ROUTINE_NAMED(stagescript2test_PauseTarget, "stagescript2test_PauseTarget", 4) {
    g_seen->pauses.push_back(ToReal(arg(0)));
}
KWL_ROUTINE_NAMED(stagescript2test_Save, "stagescript2test_Save", 1) { g_seen->saves += 1; }
KWL_ROUTINE_NAMED(stagescript2test_Attack, "stagescript2test_Attack", 3) { g_seen->attacks += 1; }
KWL_ROUTINE_NAMED(stagescript2test_Movement, "stagescript2test_Movement", 12) {
    g_seen->movements += 1;
    g_seen->movementHover = ToReal(arg(4));
}
// A modifier that is off gives -1, not 0, so a caller that tests for anything but a positive
// result or -1 would go wrong here. Whole-number ids make the exact lookup in a set of doubles
// reliable.
KWL_ROUTINE_NAMED(stagescript2test_Modifier, "stagescript2test_Modifier", 1) {
    Return(g_seen->modifiers.count(ToReal(arg(0))) ? 1 : -1);
}

namespace {

// An object with no events of its own, the stand-in enemy.
constexpr int32_t kPlain = 481;
// The object that enemy_Death creates; counting its instances tells a test whether a hit really
// produced a death.
constexpr int32_t kDeathActor = 1196;

// The stage fixture with recorders in place of the scripts these scripts
// call for sounds, rumble, player hits, pauses, saves and chaos modifiers.
class StageScript2 : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal failure in the base set-up only leaves that function, so without this check the
        // lines below would go on with a frame that may not exist.
        if (HasFatalFailure()) return;
        g_seen = &seen;
        // Start with no players: each test places its own.
        for (auto p : frame->With(Obj(a::pPlayer))) frame->Call(fn::instance_destroy);
        // The Swap objects are held by the fixture, not by this function, because a recorder has
        // to stay in place for the whole test.
        swaps.push_back(std::make_unique<Swap>(sfx_Play, stagescript2test_Sfx));
        swaps.push_back(std::make_unique<Swap>(gamepad_Vibrate, stagescript2test_Vibrate));
        swaps.push_back(std::make_unique<Swap>(player_Damage, stagescript2test_PlayerDamage));
        swaps.push_back(std::make_unique<Swap>(pause_Target, stagescript2test_PauseTarget));
        swaps.push_back(std::make_unique<Swap>(collectible_Save, stagescript2test_Save));
        swaps.push_back(std::make_unique<Swap>(action_Attack_Success, stagescript2test_Attack));
        swaps.push_back(std::make_unique<Swap>(effect_Impact_Attack, stagescript2test_Nothing));
        swaps.push_back(std::make_unique<Swap>(reset_PlayerState, stagescript2test_Nothing));
        swaps.push_back(std::make_unique<Swap>(enemy_Movement, stagescript2test_Movement));
        swaps.push_back(std::make_unique<Swap>(modifier_Check, stagescript2test_Modifier));
        global[g::mothMode][0] = 0;
        global[g::option_Assist_Death_Enemy] = 0;
        global[g::option_Assist_Death_Collectible] = 0;
        // Known starting values give the later numbers their meaning: a bonus count of 9 is one
        // counted kill from 10, and a challenge flag still at 2 is intact, while a broken one
        // reads 0.
        global[g::Bonus_Enemies] = 10;
        global[g::isPacifist] = 2;
        global[g::isBroke] = 2;
        // Taken last, so that error reports made while the fixture was being built are not part of
        // the baseline.
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        // The real scripts go back before g_seen is cleared. In the other order, a script run
        // during the base teardown could reach a recorder through a null pointer.
        swaps.clear();
        g_seen = nullptr;
        Stage::TearDown();
    }

    // Takes the object first and lets the position default to the room's corner, the reverse of
    // the base helper's x, y, object. The name hides the base overload, so a call with three
    // numbers compiles in either order and a mix-up shows only as a wrong object or place.
    Val Create(int32_t object, double x = 0, double y = 0) { return Stage::Create(x, y, object); }
    // A player standing at (x, y) with a 16 x 16 box.
    Val Player(double x, double y) {
        // The mask is set along with the sprite so that overlap is judged by the 16 x 16 box. An
        // instance at (92, 92) then covers (100, 100), which the distance tests rely on.
        Val p = Create(a::pPlayer, x, y);
        Of(p)[isPlayer] = 1;
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[mask_index] = Spr(kBox);
        Of(p)[isDying] = 0;
        return p;
    }
    // An enemy in view with one hit point and a sprite table of 2 x 4 x 4
    // sprites numbered 100 + 16 variant + 4 part + pose.
    Val Enemy(double x = 100, double y = 100) {
        Val e = Create(kPlain, x, y);
        Of(e)[sprite_index] = Spr(kBox);
        Of(e)[mask_index] = Spr(kBox);
        Of(e)[destroy] = 0;
        Of(e)[hp] = 1;
        Of(e)[multiplayerBuff] = 1;
        Of(e)[isMultiplayer] = 0;
        // The cooldowns that the tests expect after a hit are multiples of this 5: 10 for a normal
        // hit and 20 for a multiplayer enemy.
        Of(e)[collisionPause_Window] = 5;
        Of(e)[collisionPause] = 0;
        Of(e)[collisionSuccess] = 0;
        Of(e)[canDie] = 1;
        Of(e)[regenerating] = 0;
        Of(e)[regenerates] = 0;
        Of(e)[isProjectile] = 0;
        Of(e)[isBoss] = 0;
        // The scripts choose their per-kind rules from baseObject, not from the object the
        // instance was created with. Tests therefore write another kind here and get its rules
        // without creating that object and running its events.
        Of(e)[baseObject] = Obj(kPlain);
        Of(e)[cork] = -4;
        Of(e)[isActive] = 1;
        // Both flags start at 1 so that a test can see the scripts clear them; at 0 such a check
        // would pass whatever the script did.
        Of(e)[isDiving] = 1;
        Of(e)[isTurning] = 1;
        Of(e)[isSpawnLinked] = -4;
        Of(e)[speed_H] = 0;
        Of(e)[speed_V] = 0;
        Of(e)[accessories] = 0;
        Of(e)[accessoryVariants] = -1;
        Of(e)[accessoryVariants][0] = 0;
        Of(e)[regionVariant] = 1;
        Of(e)[deathPose] = 2;
        Of(e)[object_Direction] = -1;
        Of(e)[image_xscale] = -1;
        Of(e)[image_yscale] = 1;
        // The plain number replaces any earlier value, and the indexed writes below then build a
        // new array. Left as it is, the -1 stands for a kind with no table, which one death test
        // uses.
        Of(e)[spriteArray] = -1;
        // The numbering gives every filled cell its own sprite, so the sprite a script shows tells
        // which cell it read: variant 1, part 0, pose 2 is 100 + 16 + 0 + 2 = 118. Poses 4 to 7
        // exist but hold -1, which is a different case from a pose past the end of the row, such
        // as 9.
        for (int v = 0; v < 2; ++v) {
            for (int part = 0; part < 4; ++part) {
                for (int pose = 0; pose < 4; ++pose) Of(e)[spriteArray][v][part][pose] = Spr(100 + 16 * v + 4 * part + pose);
                for (int pose = 4; pose < 8; ++pose) Of(e)[spriteArray][v][part][pose] = -1;
            }
        }
        return e;
    }
    // An enemy at rest on the ground, as enemy_Sprite reads it.
    Val Looking(int32_t kind) {
        // Region 0 replaces the 1 that Enemy sets, so body pose n shows as sprite 100 + n in the
        // tests built on this helper.
        Val e = Enemy();
        Of(e)[baseObject] = Obj(kind);
        Of(e)[regionVariant] = 0;
        // Puts the listed state variables at rest, among them isTurning, which Enemy leaves at 1.
        // A test then switches on just the state whose pose it checks.
        for (kwl::Var* v : {&isJumping, &isTurning, &isSleeping, &isTakeOff, &isAttacking, &speed_V, &gravity_Strength,
                            &onIce, &pause_Action, &move_Speed, &move_Direction, &isTethered}) {
            Of(e)[*v] = 0;
        }
        Of(e)[canCollide] = 1;
        Of(e)[onGround] = 1;
        Of(e)[baseSprite] = Spr(kBox);
        Of(e)[sfx_Action] = -1;
        Of(e)[image_index] = 0;
        return e;
    }
    // Hits with the script's default arguments and with the enemy as self. The result is the death
    // actor, or -4, GameMaker's noone, when the hit made none.
    Val Damage(const Val& enemy) {
        Val result;
        for (auto e : frame->With(enemy)) result = frame->Call(enemy_Damage);
        return result;
    }
    // Runs a script with inst as self and returns the last result; if inst is gone, the loop does
    // not run and the result is a default Val. Pass a single instance: the arguments are forwarded
    // on every pass, so with several instances the later passes could receive values that were
    // already moved from.
    template <class... A>
    Val On(const Val& inst, const kwl::ScriptAt& script, A&&... args) {
        Val result;
        for (auto e : frame->With(inst)) result = frame->Call(script, std::forward<A>(args)...);
        return result;
    }
    double Count(int32_t object) { return ToReal(frame->Call(instance_number, Obj(object))); }
    bool Exists(const Val& inst) { return Active(inst); }
    std::vector<double> Sounds() {
        std::vector<double> out;
        for (const Sound& s : seen.sounds) out.push_back(s.sound);
        return out;
    }

    // Declared before swaps, so it is destroyed after them and outlives the recorders that write
    // to it.
    Seen seen;
    std::vector<std::unique_ptr<Swap>> swaps;
};

// ---- pacifist and broke ----

TEST_F(StageScript2, TheAssistOptionsKeepTheChallengesUnlessForced) {
    struct {
        kwl::Script* clear;
        kwl::Global* option;
        kwl::Global* flag;
    } families[] = {{&clear_Pacifist, &g::option_Assist_Death_Enemy, &g::isPacifist},
                    {&clear_Broke, &g::option_Assist_Death_Collectible, &g::isBroke}};
    for (const auto& f : families) {
        // With the assist option on, an ordinary clear leaves the flag at 2 and the argument 1
        // forces it to 0. With the option off, the same call without an argument is enough to
        // break the challenge.
        global[*f.option] = 1;
        global[*f.flag] = 2;
        frame->Call(*f.clear);
        EXPECT_EQ(G(*f.flag), 2);
        frame->Call(*f.clear, 1);
        EXPECT_EQ(G(*f.flag), 0);
        global[*f.option] = 0;
        global[*f.flag] = 2;
        frame->Call(*f.clear);
        EXPECT_EQ(G(*f.flag), 0);
    }
    // The loop leaves both flags at 0, so finding 2 afterwards is the work of the resets.
    frame->Call(reset_Pacifist);
    frame->Call(reset_Broke);
    EXPECT_EQ(G(g::isPacifist), 2);
    EXPECT_EQ(G(g::isBroke), 2);
}

// Record entry i goes with clear entries 2i and 2i + 1. A stage counts when at least one of its
// two clears is set and its record is not 0. The same steps run for both challenges, which differ
// in the record array and the counting script.
TEST_F(StageScript2, CountingPairsEachStagesRecordWithItsTwoClears) {
    for (kwl::Global* record : {&g::array_StageClears_Pacifist, &g::array_StageClears_Broke}) {
        kwl::Script& count = record == &g::array_StageClears_Pacifist ? count_Pacifist : count_Broke;
        for (int i = 0; i < 100; ++i) global[*record][i] = 1;
        for (int i = 0; i < 200; ++i) global[g::array_StageClears][i] = 0;
        // A record of 1 does not count by itself: with no clear set, a hundred such records still
        // give 0.
        EXPECT_EQ(ToReal(frame->Call(count)), 0);
        global[*record][0] = 2;                     // stage 1: intact, never cleared
        global[*record][1] = 2;                     // stage 2: only its second clear
        global[g::array_StageClears][3] = 1;
        global[g::array_StageClears][4] = 1;        // stage 3: the initial 1 counts
        global[*record][3] = 0;                     // stage 4: cleared, broken
        global[g::array_StageClears][6] = 1;
        // Stage 2 counts through clear entry 3 and stage 3 through entry 4. Stage 1 has no clear
        // and stage 4 has a record of 0, which leaves 2.
        EXPECT_EQ(ToReal(frame->Call(count)), 2);
        for (int i = 0; i < 200; ++i) global[g::array_StageClears][i] = 1;
        for (int i = 0; i < 100; ++i) global[*record][i] = 2;
        global[g::array_StageClears][120] = 1;      // stage 61 is never read
        // All 100 records are intact and all 200 clears are set, yet the count ends at 60, so it
        // reads record entries 0 to 59 and clear entries 0 to 119.
        EXPECT_EQ(ToReal(frame->Call(count)), 60);
    }
}

// ---- enemy damage ----

TEST_F(StageScript2, AKillingHitMakesTheDeathActorAndMarksTheEnemy) {
    Val e = Enemy();
    Val link = Create(kPlain);
    Of(link)[totalEnemies] = 3;
    Of(e)[isSpawnLinked] = link;
    Val death = Damage(e);
    ASSERT_EQ(Count(kDeathActor), 1);
    EXPECT_EQ(ToReal(death), ToReal(frame->Call(instance_find, Obj(kDeathActor), 0)));
    EXPECT_EQ(V(e, hp), 0);
    EXPECT_EQ(V(e, destroy), 9999);
    EXPECT_EQ(V(e, isTurning), 0);
    // Twice the window of 5 that Enemy sets.
    EXPECT_EQ(V(e, collisionPause), 10);
    EXPECT_EQ(V(e, collisionSuccess), V(e, id));
    EXPECT_EQ(V(link, totalEnemies), 2);
    EXPECT_EQ(G(g::Bonus_Enemies), 9);
    EXPECT_EQ(G(g::isPacifist), 0);
    EXPECT_TRUE(seen.playerHits.empty());
    // A second hit on an enemy being removed changes nothing.
    Of(e)[collisionPause] = 1;
    // The first hit left destroy at 9999, and that ends the script before it touches the cooldown.
    // A refused hit on a living enemy would have set collisionPause to 10; here it keeps the 1
    // written just before.
    EXPECT_EQ(ToReal(Damage(e)), -4);
    EXPECT_EQ(V(e, collisionPause), 1);
    EXPECT_EQ(G(g::Bonus_Enemies), 9);
}

TEST_F(StageScript2, RefusedHitsSetTheCooldownOnly) {
    struct {
        const char* what;
        double canDie, regenerating, projectile, immune;
    } cases[] = {{"cannot die", 0, 0, 0, 0}, {"regrowing", 1, 180, 0, 0}, {"chaos immunity", 1, 0, 0, 1}};
    // A new enemy per row keeps one refusal from affecting the next, while the bonus count carries
    // over, so a kill counted by mistake in any row would show as less than 10.
    for (const auto& c : cases) {
        seen.modifiers.clear();
        if (c.immune) seen.modifiers.insert(81);
        Val e = Enemy();
        Of(e)[canDie] = c.canDie;
        Of(e)[regenerating] = c.regenerating;
        EXPECT_EQ(ToReal(Damage(e)), -4) << c.what;
        EXPECT_EQ(V(e, hp), 1) << c.what;
        EXPECT_EQ(V(e, collisionPause), 10) << c.what;
        EXPECT_EQ(G(g::Bonus_Enemies), 10) << c.what;
    }
    // A projectile is hit even under chaos immunity; its kill is nobody's.
    Val p = Enemy();
    // Immunity is still on here: the last row of the table leaves modifier 81 in the set. Moving
    // that row up, or clearing the set after the loop, would take the point out of this check.
    Of(p)[isProjectile] = 1;
    Of(p)[hp] = 2;
    Damage(p);
    EXPECT_EQ(V(p, hp), 1);
    EXPECT_EQ(G(g::isPacifist), 2);
    // Object 551 forgets its attacker on a refused hit.
    Val guard = Enemy();
    Of(guard)[canDie] = 0;
    Of(guard)[baseObject] = Obj(551);
    Damage(guard);
    // The refused hits otherwise keep the attacker in collisionSuccess. Writing -1 means that the
    // next touch is not taken for a repeat by the same one.
    EXPECT_EQ(V(guard, collisionSuccess), -1);
}

TEST_F(StageScript2, TheMultiplayerBuffHalvesEachHit) {
    Val e = Enemy();
    Of(e)[isMultiplayer] = 1;
    Of(e)[speed_H] = 3;
    Damage(e);
    // With a multiplayerBuff of 1 a hit takes half a point, so hp goes from 1 to 0.5 and the enemy
    // lives. The cooldown is 20, twice that of a normal hit, and the enemy's speed of 3 is
    // stopped.
    EXPECT_EQ(V(e, hp), 0.5);
    EXPECT_EQ(V(e, collisionPause), 20);
    EXPECT_EQ(V(e, speed_H), 0);
    EXPECT_EQ(Count(kDeathActor), 0);
    // The second hit lands although collisionPause still stands at 20: enemy_Damage does not check
    // the cooldown itself, so whoever calls it has to.
    Damage(e);
    EXPECT_EQ(V(e, destroy), 9999);
    EXPECT_EQ(Count(kDeathActor), 1);
}

TEST_F(StageScript2, ABossHandsItsDeathToItsAlarm) {
    Val e = Enemy();
    Of(e)[isBoss] = 1;
    global[g::option_Assist_Death_Enemy] = 1;
    EXPECT_EQ(ToReal(Damage(e)), -4);
    EXPECT_EQ(V(e, hp), 0);
    EXPECT_EQ(V(e, isActive), 0);
    EXPECT_EQ(V(e, isDiving), 0);
    // The hit brings hp to 0 and stops the boss, but the death is left to alarm 11, set to run
    // after one step. That is why the call returns -4, destroy stays 0 and no death actor exists
    // yet.
    EXPECT_EQ(ToReal(Of(e)[names::alarm][11]), 1);
    EXPECT_EQ(V(e, squish_XScale), 1.2);
    EXPECT_EQ(V(e, destroy), 0);
    EXPECT_EQ(Count(kDeathActor), 0);
    EXPECT_EQ(G(g::isPacifist), 2);
    EXPECT_TRUE(seen.playerHits.empty());
}

// For an own kill in view, the assist option decides the price: with it a player is hurt and the
// pacifist flag stays at 2, without it nobody is hurt and the flag drops to 0. Kills out of view
// cost neither. Modifier 75 makes even a projectile's kill hurt, but moth mode still prevents it.
TEST_F(StageScript2, TheKillPenaltyHurtsPlayersOnlyForTheirOwnKillsOrUnderChaos) {
    struct {
        const char* what;
        double x;  // the enemy's position (out of view at 2000)
        double projectile, moth, assist;
        bool chaos;
        size_t hits;  // players hurt
        double pacifist;
    } cases[] = {
        {"own kill in view", 100, 0, 0, 1, false, 1, 2},
        {"own kill, no assist", 100, 0, 0, 0, false, 0, 0},
        {"out of view", 2000, 0, 0, 1, false, 0, 2},
        {"out of view, no assist", 2000, 0, 0, 0, false, 0, 2},
        {"projectile", 100, 1, 0, 0, false, 0, 2},
        {"projectile under chaos", 100, 1, 0, 0, true, 1, 2},
        {"moth mode under chaos", 100, 0, 1, 0, true, 0, 2},
    };
    // One player serves all rows, so the expected number of hits is 0 or 1. Another player placed
    // here could change the count.
    Player(300, 300);
    for (const auto& c : cases) {
        // Must come before the modifier is inserted, because the new Seen empties the modifier set
        // as well as the recordings.
        seen = Seen();
        if (c.chaos) seen.modifiers.insert(75);
        global[g::option_Assist_Death_Enemy] = c.assist;
        global[g::isPacifist] = 2;
        global[g::mothMode][0] = c.moth;
        Val e = Enemy(c.x, 100);
        Of(e)[isProjectile] = c.projectile;
        Damage(e);
        EXPECT_EQ(seen.playerHits.size(), c.hits) << c.what;
        // Rows without a hit may leave the pause list empty, and front() on an empty vector is
        // undefined behaviour.
        if (c.hits > 0) {
            EXPECT_EQ(seen.pauses.front(), 0) << c.what;
        }
        EXPECT_EQ(G(g::isPacifist), c.pacifist) << c.what;
        EXPECT_EQ(V(e, destroy), 9999) << c.what;
    }
}

TEST_F(StageScript2, NoDeathActorOrRegrowingStillCountsTheKill) {
    Val link = Create(kPlain);
    Of(link)[totalEnemies] = 2;
    Val e = Enemy();
    Of(e)[isSpawnLinked] = link;
    // The last argument, 1, suppresses the death actor, so the call returns -4. The kill is still
    // booked: the enemy is marked with 9999 and the linked spawner's total falls from 2 to 1.
    for (auto in : frame->With(e)) EXPECT_EQ(ToReal(frame->Call(enemy_Damage, undefined, 1, 1, 0, 0, 1)), -4);
    EXPECT_EQ(Count(kDeathActor), 0);
    EXPECT_EQ(V(e, destroy), 9999);
    EXPECT_EQ(V(link, totalEnemies), 1);
    Val r = Enemy();
    Of(r)[regenerates] = 1;
    Of(r)[baseObject] = Obj(299);
    Of(r)[isSpawnLinked] = link;
    Val death = Damage(r);
    EXPECT_TRUE(Exists(death));
    // A regrowing enemy dies without going away: a death actor is made and the link's total falls
    // again, from 1 to 0, but the enemy gets its hit point back, starts regrowing at 180 and is
    // not marked for removal.
    EXPECT_EQ(V(r, hp), 1);
    EXPECT_EQ(V(r, regenerating), 180);
    EXPECT_EQ(V(r, destroy), 0);
    EXPECT_EQ(V(link, totalEnemies), 0);
}

TEST_F(StageScript2, ACorkTakesAHitWhenItsEnemyDies) {
    Val plug = Enemy(50, 50);
    // With canDie at 0 the plug would refuse a hit, as the refused-hit cases show. The dying enemy
    // therefore has to set canDie to 1 before it passes the hit on, and the test looks for both
    // results.
    Of(plug)[canDie] = 0;
    Of(plug)[speed_H] = -2;
    Val e = Enemy();
    Of(e)[baseObject] = Obj(647);
    Of(e)[subSprite1] = Spr(kBox);
    Of(e)[cork] = plug;
    Damage(e);
    EXPECT_EQ(V(plug, canDie), 1);
    EXPECT_EQ(V(plug, destroy), 9999);
    // The cork's hit credits nobody and leaves the bonus count alone.
    EXPECT_EQ(G(g::Bonus_Enemies), 9);
    // Both death actors face and move the cork's way.
    EXPECT_EQ(Count(kDeathActor), 2);
}

// ---- attackable objects ----

TEST_F(StageScript2, AnAttackCountsOncePerPlayerWithinTheCooldown) {
    Val bell = Create(kPlain, 100, 100);
    Of(bell)[collisionPause] = 0;
    Of(bell)[collisionSuccess] = -1;
    Of(bell)[object_Direction] = 1;
    Val one = Player(100, 100);
    Val two = Player(100, 100);
    for (Val p : {one, two}) {
        Of(p)[baseState] = 1;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[substate_ATTACK] = 0;
        Of(p)[object_Direction] = 1;
        Of(p)[challenge_Dizzy] = 3;
    }
    // self is the bell and other the player, as in the bell's collision event.
    auto hit = [&](const Val& player) {
        Val result;
        for (auto p : frame->With(player)) {
            for (auto b : frame->With(bell)) result = frame->Call(object_Attackable, 0, 0, Of(player)[id]);
        }
        return ToReal(result);
    };
    EXPECT_EQ(hit(one), 1);
    EXPECT_EQ(V(bell, collisionPause), 36);
    EXPECT_EQ(V(bell, collisionSuccess), V(one, id));
    EXPECT_EQ(V(one, challenge_Dizzy), 2);
    EXPECT_EQ(seen.attacks, 1);
    // Half of the cooldown of 36 is written by hand since no frame runs. The bell holds the id of
    // player one in collisionSuccess, so that player is refused, while player two, with another
    // id, counts at once.
    Of(bell)[collisionPause] = 18;
    EXPECT_EQ(hit(one), 0);
    EXPECT_EQ(hit(two), 1);
    // A player not in its base state 1 does not count.
    Of(bell)[collisionPause] = 0;
    // The cooldown was just set to 0, so the base state is the one thing left that can refuse this
    // hit.
    Of(one)[baseState] = 2;
    EXPECT_EQ(hit(one), 0);
}

TEST_F(StageScript2, AThrownPartnerCountsOnlyWhenMovingFast) {
    Val box = Create(kPlain, 100, 100);
    Of(box)[collisionPause] = 0;
    Of(box)[collisionSuccess] = -1;
    Val thrower = Player(0, 0);
    // The throw is marked on the thrower, not on the partner, and is found through the partner's
    // otherPlayer. Without that link the partner would be just a companion touching the box.
    Of(thrower)[substate_THROW_PLAYER] = 1;
    Val partner = Create(kPlain, 100, 100);
    Of(partner)[isPlayer] = 0;
    Of(partner)[isTurtle] = 1;
    Of(partner)[baseState] = 3;
    Of(partner)[isCompanion] = 1;
    Of(partner)[otherPlayer] = thrower;
    Of(partner)[state_MOUNT_ID] = -4;
    Of(partner)[substate_ATTACK] = 0;
    auto hit = [&]() {
        Val result;
        for (auto p : frame->With(partner)) {
            for (auto b : frame->With(box)) result = frame->Call(object_Attackable);
        }
        return ToReal(result);
    };
    // The slow touch comes first on purpose. After an accepted hit the box would be in its
    // cooldown with this partner's id stored, and a refusal could then come from that and not from
    // the speed.
    Of(partner)[speed_H] = 0.5;
    EXPECT_EQ(hit(), 0);
    Of(partner)[speed_H] = 2;
    EXPECT_EQ(hit(), 1);
    // An accepted hit bounces the partner back at the speed it came with, from 2 to -2.
    EXPECT_EQ(V(partner, speed_H), -2);
    EXPECT_EQ(V(partner, throwTrail), -10);
    ASSERT_EQ(seen.sounds.size(), 1u);
    EXPECT_EQ(seen.sounds[0].sound, 341);
    EXPECT_EQ(seen.sounds[0].gain, 0.8);
}

// ---- enemy death ----

TEST_F(StageScript2, TheDeathActorCopiesTheEnemysLookAndMotion) {
    Val e = Enemy();
    Of(e)[baseObject] = Obj(193);
    Of(e)[speed_H] = -2;
    Of(e)[speed_V] = -1;
    // The eighth argument is the facing. The enemy faces -1 and moves at -2, so facing 1 turns the
    // actor round and its horizontal speed becomes 2, while the vertical speed of -1 is copied
    // unchanged.
    Val death = On(e, enemy_Death, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 1);
    ASSERT_TRUE(Exists(death));
    EXPECT_EQ(V(death, speed_H), 2);
    EXPECT_EQ(V(death, speed_V), -1);
    EXPECT_EQ(V(death, object_Direction), 1);
    EXPECT_EQ(V(death, image_xscale), 1);
    EXPECT_EQ(V(death, sprite_index), 100 + 16 + 2);
    EXPECT_EQ(V(death, mask_index), 958);
    EXPECT_EQ(V(death, poseVariant), 2);
    EXPECT_EQ(V(death, inheritedObject), 193);
    EXPECT_EQ(V(death, target_Object), 193);
    // The actor keeps its own object as baseObject, so later scripts treat it as a death actor.
    // The kind that died is found in inheritedObject and target_Object.
    EXPECT_EQ(V(death, baseObject), kDeathActor);
    EXPECT_EQ(V(death, depth), G(g::layer_Water_Front) + 10);
    ASSERT_EQ(seen.sounds.size(), 1u);
    EXPECT_EQ(seen.sounds[0].sound, 239);
    EXPECT_EQ(seen.sounds[0].gain, 1);
    // Silent: the same sound at no gain; facing 0 keeps the enemy's facing.
    seen = Seen();
    Of(e)[baseObject] = Obj(195);
    // Facing 0 leaves direction and speed at the enemy's own -1 and -2. The ninth argument makes
    // the death silent by lowering the gain to 0; the sound is still started, so a recorder sees
    // one entry.
    Val quiet = On(e, enemy_Death, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 0, 1);
    EXPECT_EQ(V(quiet, object_Direction), -1);
    EXPECT_EQ(V(quiet, speed_H), -2);
    ASSERT_EQ(seen.sounds.size(), 1u);
    EXPECT_EQ(seen.sounds[0].gain, 0);
    EXPECT_EQ(seen.sounds[0].pitch, 0.6);
}

// The death actor's body is the table's cell at the death pose: a cell the
// table leaves empty (-1) gives a body with no sprite, which then sizes
// itself with no error report; a kind with no table, or a cell past the
// table's rows, shows the sprite the enemy was shown with.
TEST_F(StageScript2, TheDeathActorsBodyIsTheTablesCellAtTheDeathPose) {
    struct Case {
        const char* name;
        bool table;
        double region, pose, sprite;
    } cases[] = {
        {"a cell the table holds", true, 1, 2, 100 + 16 + 2},
        {"a cell the table leaves empty", true, 1, 5, -1},
        {"a pose past the row", true, 1, 9, kBox},
        {"a region past the table", true, 3, 2, kBox},
        {"no table", false, 1, 2, kBox},
    };
    // Enemy builds two variants of eight poses, so region 3 and pose 9 lie outside the table and
    // pose 5 is a cell holding -1. Cells outside fall back to kBox, the sprite the enemy was shown
    // with, whereas the empty cell is taken as it is.
    for (const Case& c : cases) {
        Val e = Enemy();
        if (!c.table) Of(e)[spriteArray] = -1;
        Of(e)[regionVariant] = c.region;
        Of(e)[deathPose] = c.pose;
        Val death = On(e, enemy_Death);
        ASSERT_TRUE(Exists(death)) << c.name;
        EXPECT_EQ(V(death, sprite_index), c.sprite) << c.name;
        // Counted after the actor was made, so the comparison covers enemy_SpriteSize alone. The
        // last report's text is added to the message to show what went wrong.
        const int reports = Error_ReportCount();
        On(death, enemy_SpriteSize);
        EXPECT_EQ(Error_ReportCount(), reports) << c.name << ": " << Error_LastText();
    }
}

TEST_F(StageScript2, AStandingEnemysActorDrawsASpeed) {
    // The speed is drawn at random from 0, 0.85 and 1.7 in either direction, so one try would
    // prove little. The test checks that no other value turns up, not that each value does.
    for (int n = 0; n < 20; ++n) {
        Val e = Enemy();
        double s = V(On(e, enemy_Death), speed_H);
        EXPECT_TRUE(s == 0 || std::abs(std::abs(s) - 0.85) < 1e-9 || std::abs(std::abs(s) - 1.7) < 1e-9) << s;
    }
}

TEST_F(StageScript2, AccessoriesFlyOffOnTheirOwn) {
    Val e = Enemy();
    Of(e)[accessories] = 2;
    Of(e)[accessoryVariants][0] = 0;
    Of(e)[accessoryVariants][1] = 3;
    // Without the main actor only the accessory is made, and the result is -4.
    EXPECT_EQ(ToReal(On(e, enemy_Death, undefined, undefined, undefined, undefined, undefined, undefined, 0)), -4);
    ASSERT_EQ(Count(kDeathActor), 1);
    Val acc = frame->Call(instance_find, Obj(kDeathActor), 0);
    // Slot 0 holds 0 and is empty; slot 1 holds 3, which picks part 3 of the table: 100 + 16 for
    // region 1, + 12 for the part, + 2 for the death pose makes 130.
    EXPECT_EQ(V(acc, sprite_index), 100 + 16 + 12 + 2);
    // Five less than the depth of an enemy's main actor, and lower depths are drawn in front, so a
    // flying accessory is seen over the body.
    EXPECT_EQ(V(acc, depth), G(g::layer_Water_Front) + 5);
    EXPECT_EQ(V(acc, isActive), 1);
    EXPECT_EQ(V(acc, accessories), 0);
    EXPECT_GE(std::abs(V(acc, speed_H)), 0);
    EXPECT_LE(std::abs(V(acc, speed_H)), 2.9);
    // The upward speed is 3.78 plus 1 to 15 steps of 0.14, so it lies between -3.92 and -5.88; up
    // is negative.
    EXPECT_LE(V(acc, speed_V), -3.78 - 0.14);
    EXPECT_GE(V(acc, speed_V), -3.78 - 15 * 0.14 - 1e-9);
    EXPECT_TRUE(seen.sounds.empty());
    EXPECT_EQ(V(e, accessories), 2);
    // Only empty slots: none is made and the enemy wears none any more.
    Of(e)[accessoryVariants][1] = 0;
    On(e, enemy_Death, undefined, undefined, undefined, undefined, undefined, undefined, 0);
    EXPECT_EQ(Count(kDeathActor), 1);
    EXPECT_EQ(V(e, accessories), 0);
}

TEST_F(StageScript2, SomeKindsDieInTheirOwnWay) {
    // Kind 297: the pose follows its damage, region 3 removes the actor at once.
    for (double region : {3.0, 1.0}) {
        Val e = Enemy();
        Of(e)[baseObject] = Obj(297);
        Of(e)[dealsDamage] = 2;
        Of(e)[regionVariant] = region;
        // The table from Enemy ends at variant 1. Sharing its row gives region 3 real sprites, so
        // the result shows the rule for that region and not the fallback for a missing row.
        Of(e)[spriteArray][3] = Of(e)[spriteArray][1];
        Val death = On(e, enemy_Death);
        // Pose 3 follows from dealsDamage 2 and overrides the deathPose of 2 that Enemy sets.
        EXPECT_EQ(V(death, poseVariant), 3) << region;
        EXPECT_EQ(V(death, destroy), region == 3 ? 1 : 0) << region;
    }
    // Kind 233 turns grey and faces right; during a cinematic it is silent.
    seen = Seen();
    global[g::cutscene_Cinematic] = 1;
    Val grey = Enemy();
    Of(grey)[baseObject] = Obj(233);
    Val actor = On(grey, enemy_Death);
    EXPECT_EQ(V(actor, object_Direction), 1);
    EXPECT_EQ(V(actor, image_blend), ToReal(frame->Call(fn::make_colour_hsv, 0, 0, 140)));
    EXPECT_TRUE(seen.sounds.empty());
    // Has to be reset before the next two kinds, whose sounds are checked and could be silenced by
    // the cinematic.
    global[g::cutscene_Cinematic] = 0;
    // Kind 653 in region 1 and kind 400's delay.
    Val e653 = Enemy();
    Of(e653)[baseObject] = Obj(653);
    On(e653, enemy_Death);
    Val e400 = Enemy();
    Of(e400)[baseObject] = Obj(400);
    EXPECT_EQ(V(On(e400, enemy_Death), destroyDelay), 180);
    // In call order: 245 belongs to kind 653 and 265 to kind 400. The grey enemy before them added
    // nothing.
    EXPECT_EQ(Sounds(), (std::vector<double>{245, 265}));
}

TEST_F(StageScript2, ClearingAnEnemyWithoutSurfaceOrSoundOnlyFreesItsEmitters) {
    Val e = Create(kPlain);
    // There is no EXPECT in this test: it is about the script getting through, first with no
    // sfx_Action variable on the instance at all, then with the -1 that stands for no sound.
    On(e, clear_Enemy);
    Of(e)[sfx_Action] = -1;
    On(e, clear_Enemy);
}

// ---- the HUD's collectible state ----

TEST_F(StageScript2, ASpecialCollectibleStartsTheHudAnimation) {
    Val holder = Create(a::oStage);
    // The one overworld panel the boot made: a second one goes at once.
    Val icon = frame->Call(fn::instance_find, kwl::Frame::AssetRef(REF_OBJECT, 440), 0);
    // The HUD works in screen coordinates, so the view's corner is subtracted from the pickup's
    // place: (110, 220) less (10, 20) gives the (100, 200) expected below.
    global[g::view_X] = 10;
    global[g::view_Y] = 20;
    Val coin = Create(256, 110, 220);
    Of(coin)[startSprite] = Spr(kBox);
    Of(coin)[image_index] = 0;
    Of(coin)[coinNumber] = 7;
    Of(coin)[sprite_index] = Spr(kBox);
    Player(110, 220);
    Player(500, 300);
    On(coin, setGUI, 1);
    EXPECT_FALSE(Exists(coin));
    EXPECT_EQ(V(holder, guiCollectible_Animation), 1);
    EXPECT_EQ(V(holder, guiCollectible_Type), 256);
    EXPECT_EQ(V(holder, guiCollectible_X), 100);
    EXPECT_EQ(V(holder, guiCollectible_Y), 200);
    EXPECT_EQ(V(holder, guiCollectible_Width), 6);
    EXPECT_EQ(V(holder, guiCollectible_Number), 7);
    EXPECT_EQ(V(holder, lastCollectible_Type), -4);
    EXPECT_EQ(V(holder, drawHUD), 1);
    EXPECT_EQ(V(icon, gui_Icon_Type), 256);
    EXPECT_EQ(G(g::isBroke), 0);
    EXPECT_EQ(Sounds(), (std::vector<double>{150}));
    // Two players are placed but one stands away from the coin, and a single rumble is recorded.
    EXPECT_EQ(seen.vibrations, (std::vector<double>{0.3}));
    // The pickup is not saved while its animation runs. The save comes later, here when a second
    // pickup pushes the first one aside.
    EXPECT_EQ(seen.saves, 0);
    // A second pickup during the animation commits the first and sets it aside.
    seen = Seen();
    Val record = Create(707, 110, 220);
    Of(record)[startSprite] = Spr(kBox);
    Of(record)[image_index] = 0;
    Of(record)[coinNumber] = 3;
    On(record, setGUI, 1);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_EQ(V(holder, lastCollectible_Type), 256);
    EXPECT_EQ(V(holder, lastCollectible_Number), 7);
    EXPECT_EQ(V(holder, guiCollectible_Type), 707);
    // The panel still shows the first pickup, type 256 with number 7, although the animation
    // already belongs to 707.
    EXPECT_EQ(V(icon, gui_Icon_Type), 256);
    EXPECT_EQ(V(icon, gui_Icon_Number), 7);
    EXPECT_EQ(Sounds(), (std::vector<double>{163}));
}

TEST_F(StageScript2, ShardsAndCartridgesTakeTheirOwnSounds) {
    Val holder = Create(a::oStage);
    struct {
        int32_t object;
        double number;
        std::vector<double> sounds;
        double drawHud;
    } cases[] = {{266, 3, {155}, 1}, {266, 6, {}, 1}, {242, 2, {149}, 0}, {242, 6, {149}, 0}};
    Of(holder)[cartridgeSound] = -1;
    global[g::ImageGameSpeedMultiplier] = 1;
    for (const auto& c : cases) {
        seen = Seen();
        // Without this each item after the first would count as a pickup during a running
        // animation and take the path that saves the earlier one.
        Of(holder)[guiCollectible_Animation] = 0;
        Val item = Create(c.object);
        Of(item)[startSprite] = Spr(kBox);
        Of(item)[image_index] = 0;
        Of(item)[coinNumber] = c.number;
        On(item, setGUI, 1);
        EXPECT_EQ(Sounds(), c.sounds) << c.object << " " << c.number;
        EXPECT_EQ(V(holder, drawHUD), c.drawHud) << c.object << " " << c.number;
    }
    // The cartridge's jingle: number 2's, kept when number 6 followed.
    EXPECT_EQ(V(holder, cartridgeSound), 254);
    // The jingle is not played at once but left to alarm 10. Its delay scales with the game speed
    // multiplier: 12 steps at 1, and 12 x 1.5 = 18 further down.
    EXPECT_EQ(ToReal(Of(holder)[names::alarm][10]), 12);
    global[g::ImageGameSpeedMultiplier] = 1.5;
    frame->Call(cartridge_SFX, 4);
    EXPECT_EQ(V(holder, cartridgeSound), 244);
    EXPECT_EQ(ToReal(Of(holder)[names::alarm][10]), 18);
}

TEST_F(StageScript2, WithoutAHudHolderASpecialCollectibleStillGoes) {
    Val coin = Create(525, 50, 50);
    Of(coin)[sprite_index] = Spr(kBox);
    Player(50, 50);
    On(coin, setGUI, 1);
    EXPECT_FALSE(Exists(coin));
    // The rumble and the removal do not need the HUD holder. The sound and the broken challenge
    // do: none is recorded and the flag stays at 2.
    EXPECT_TRUE(seen.sounds.empty());
    EXPECT_EQ(seen.vibrations, (std::vector<double>{0.3}));
    EXPECT_EQ(G(g::isBroke), 2);
}

TEST_F(StageScript2, PlainCoinsFlyToTheHud) {
    Val holder = Create(a::oStage);
    Of(holder)[coin_Star_Timer] = 0;
    Of(holder)[sfx_Coin] = -1;
    // Object 201 has to come first. It leaves coin_Star_Timer at 0, and the timer is not reset
    // between passes, so after 260 has set it to 90 the check for 201 would fail.
    for (int32_t object : {201, 260}) {
        seen = Seen();
        Val coin = Create(object, 40, 30);
        Of(coin)[sprite_index] = Spr(kBox);
        Val near = Player(40, 30);
        Player(400, 300);
        On(coin, setGUI);
        EXPECT_FALSE(Exists(coin)) << object;
        EXPECT_EQ(seen.vibrations, (std::vector<double>{0.1})) << object;
        EXPECT_EQ(V(holder, coin_Star_Timer), object == 260 ? 90 : 0) << object;
        EXPECT_EQ(Sounds(), (std::vector<double>{160})) << object;
        // Otherwise two players would stand on the next coin, and the single rumble expected there
        // could become two.
        frame->Call(fn::instance_destroy, near);
    }
    Val effect = frame->Call(instance_find, Obj(438), 0);
    EXPECT_EQ(V(effect, posX), 40);
    EXPECT_EQ(V(effect, posY), 30);
    EXPECT_EQ(V(effect, isActive), 1);
    EXPECT_EQ(V(effect, depth), G(g::layer_Screen) + 10);
    EXPECT_EQ(G(g::isBroke), 0);
    // Any other object only rumbles and stays.
    seen = Seen();
    // The coins above have broken the challenge, so the flag is put back to show that this object
    // leaves it alone.
    global[g::isBroke] = 2;
    Val other = Create(kPlain, 40, 30);
    Of(other)[sprite_index] = Spr(kBox);
    Player(40, 30);
    On(other, setGUI);
    EXPECT_TRUE(Exists(other));
    EXPECT_EQ(seen.vibrations, (std::vector<double>{0.3}));
    EXPECT_EQ(G(g::isBroke), 2);
}

TEST_F(StageScript2, ResettingTheHudStateByMode) {
    Val holder = Create(a::oStage);
    Of(holder)[guiCollectible_Type] = Obj(256);
    Of(holder)[lastCollectible_Type] = Obj(264);
    Of(holder)[guiComet_Sum] = 3;
    // Mode 2 is tried first because it leaves the comets alone; after mode 1 the sum would be 0 in
    // any case.
    On(holder, gui_ResetCollectible, 2);
    EXPECT_EQ(V(holder, guiComet_Sum), 3);
    Of(holder)[guiComet_X][0] = 5;
    // Mode 1 puts back the comet arrays and their sum but keeps both collectible types, which the
    // call without a mode then resets to -4.
    On(holder, gui_ResetCollectible, 1);
    EXPECT_EQ(V(holder, guiComet_Sum), 0);
    EXPECT_EQ(V(holder, guiCollectible_Type), 256);
    EXPECT_EQ(V(holder, lastCollectible_Type), 264);
    EXPECT_EQ(ToReal(Of(holder)[guiComet_X][0]), -9999);
    EXPECT_EQ(ToReal(Of(holder)[guiComet_Sprite][4]), 657);
    EXPECT_EQ(ToReal(Of(holder)[guiComet_Alpha][2]), 0);
    On(holder, gui_ResetCollectible);
    EXPECT_EQ(V(holder, guiCollectible_Type), -4);
    EXPECT_EQ(V(holder, lastCollectible_Type), -4);
    EXPECT_EQ(V(holder, lastCollectible_CometX), -1);
    EXPECT_EQ(V(holder, guiIconsY), 50);
}

// ---- hovering ----

TEST_F(StageScript2, HoveringBobsOnTheAxesItIsAllowed) {
    Val inst = Create(kPlain, 10, 20);
    Of(inst)[isEnemy] = 0;
    // A speed of -1 switches hovering off, and the range of 4 passed with it is dropped as well,
    // so both values read 0.
    On(inst, hover_Start, 4, -1);
    EXPECT_EQ(V(inst, hover_Timer_Max), 0);
    EXPECT_EQ(V(inst, hover_Timer_Speed), 0);
    On(inst, hover_Start, 2, 3);
    struct {
        double direction, toOffset;
        bool movesX, movesY;
    } cases[] = {{0, 1, true, true}, {1, 1, false, true}, {2, 1, true, false}, {0, 0, true, true}};
    for (const auto& c : cases) {
        // Position, offsets and timer go back before each row. The last row moves the instance
        // itself, and a timer left running would start the next row at another phase.
        Of(inst)[x] = 10;
        Of(inst)[y] = 20;
        Of(inst)[visualOffset_X] = 0;
        Of(inst)[visualOffset_Y] = 0;
        Of(inst)[hover_Timer] = 0;
        Of(inst)[move_Direction] = c.direction;
        On(inst, hover_Update, c.toOffset);
        // One update takes the timer from 0 to the speed, 3. The range is 2, so the bob is
        // sin(0.42) x 2, about 0.82, across and sin(0.45) x 2, about 0.87, down; the two rates
        // differ slightly. Direction 1 holds the horizontal axis still and direction 2 the
        // vertical one.
        double dx = std::sin(3 * 0.14) * 2, dy = std::sin(3 * 0.15) * 2;
        double gotX = c.toOffset ? V(inst, visualOffset_X) : V(inst, x) - 10;
        double gotY = c.toOffset ? V(inst, visualOffset_Y) : V(inst, y) - 20;
        // Positions are kept in single precision.
        EXPECT_NEAR(gotX, c.movesX ? dx : 0, 1e-5) << c.direction << " " << c.toOffset;
        EXPECT_NEAR(gotY, c.movesY ? dy : 0, 1e-5) << c.direction << " " << c.toOffset;
        if (!c.toOffset) {
            EXPECT_EQ(V(inst, visualOffset_X), 0);
        }
    }
    // An enemy has its movement set up again with hovering on.
    Of(inst)[isEnemy] = 1;
    // For an enemy the script passes its stored settings on to enemy_Movement, and a bare instance
    // does not have these variables. Zeros are enough, as the recorder looks at the hover argument
    // alone.
    for (kwl::Var* name : {&customSettings, &globallyLoaded, &saved_pause_Action_Window, &saved_onLanding_Invert_H,
                                   &saved_move_Direction, &saved_move_Distance, &saved_move_Pattern, &saved_power_Jump,
                                   &saved_move_Speed, &saved_DealsDamage}) {
        Of(inst)[*name] = 0;
    }
    On(inst, hover_Start);
    EXPECT_EQ(V(inst, hover_Timer_Max), 0);
    EXPECT_EQ(V(inst, hover_Timer_Speed), 1);
    EXPECT_EQ(seen.movements, 1);
    EXPECT_EQ(seen.movementHover, 1);
}

// ---- distances and base variants ----

TEST_F(StageScript2, TheNearestPlayerByItsBox) {
    Val caller = Create(kPlain, 100, 100);
    // With no player in the room the result is -9999, a value no real distance can take, so
    // callers must test for it before comparing distances.
    EXPECT_EQ(ToReal(On(caller, distance_ToPlayer)), -9999);
    // A player on the caller is the nearest in either visiting order.
    Val onTop = Player(92, 92);  // its box covers the caller's position
    Val far = Player(148, 92);   // its box starts 48 to the right
    EXPECT_EQ(ToReal(On(caller, distance_ToPlayer)), 0);
    frame->Call(fn::instance_destroy, onTop);
    // The distance is to the edge of the box, not to its centre: the box starts at x 148, the
    // caller stands at 100, and their heights overlap.
    EXPECT_EQ(ToReal(On(caller, distance_ToPlayer)), 48);
    // The same spot as before, but now created after the far player, which reverses the order in
    // which the two were made.
    Player(92, 92);
    EXPECT_EQ(ToReal(On(caller, distance_ToPlayer)), 0);
    frame->Call(fn::instance_destroy, far);
}

TEST_F(StageScript2, DistancesFromATargetsInstances) {
    Val caller = Create(kPlain, 0, 0);
    EXPECT_EQ(ToReal(On(caller, distanceFrom, Obj(201))), -1);
    Create(201, 30, 40);
    Create(201, 60, 80);
    // The two instances lie at (30, 40) and (60, 80), so 50 is the nearer one. The last argument 0
    // in the next call asks for the farther one, 100. With the horizontal axis off and an offset
    // of 30, the nearer gives 30 across and 40 down, again 50.
    EXPECT_EQ(ToReal(On(caller, distanceFrom, Obj(201))), 50);
    EXPECT_EQ(ToReal(On(caller, distanceFrom, Obj(201), 1, 1, 0, 0, 0)), 100);
    // Without the horizontal axis only the offset counts across.
    EXPECT_EQ(ToReal(On(caller, distanceFrom, Obj(201), 0, 1, 30, 0)), 50);
}

TEST_F(StageScript2, ABaseVariantIsNamedBeforeTheFirstUnderscore) {
    Val caller = Create(kPlain);
    EXPECT_EQ(ToReal(On(caller, object_BaseVariant, Obj(a::oStage))), a::oStage);
    EXPECT_EQ(ToReal(On(caller, object_BaseVariant, Obj(a::oBeevy_Forest))), a::oBeevy);
    EXPECT_EQ(ToReal(On(caller, object_BaseVariant, Obj(a::oMovement_SpawnLink))), -1);  // no asset "oMovement"
    // The caller's own object (a marker: the enemies need the movement this
    // fixture records).
    Val own = Create(a::oEkkobra_Head);
    // Called without an argument, the script takes the caller's own object and cuts its name in
    // the same way.
    EXPECT_EQ(ToReal(On(own, object_BaseVariant)), a::oEkkobra);
}

// ---- how an enemy looks ----

TEST_F(StageScript2, TheDrawingBoxDepthAndRotation) {
    Val e = Enemy();
    On(e, enemy_SpriteSize);
    EXPECT_EQ(V(e, w), 32);
    EXPECT_EQ(V(e, h), 32);
    EXPECT_EQ(V(e, hh), 32);
    // The box sprite is 16 pixels wide and the drawing box twice that, 32; this value is a quarter
    // of the 32.
    EXPECT_EQ(V(e, w_025), 8);
    Of(e)[baseObject] = Obj(674);
    On(e, enemy_SpriteSize);
    EXPECT_EQ(V(e, drawOffset_Y3), 16);
    EXPECT_EQ(V(e, hh), 16);
    // Flying depth: limited to 10 behind the front objects; 198 goes behind the players.
    global[g::layer_Objects_Front] = 100;
    global[g::layer_Player] = 200;
    Of(e)[baseObject] = Obj(kPlain);
    Of(e)[depth] = 500;
    On(e, enemy_FlyingDepth);
    // A depth of 500 is pulled forward to 100 + 10. The 50 tried next is already in front of that
    // limit and stays as it is.
    EXPECT_EQ(V(e, depth), 110);
    Of(e)[depth] = 50;
    On(e, enemy_FlyingDepth);
    EXPECT_EQ(V(e, depth), 50);
    Of(e)[baseObject] = Obj(198);
    On(e, enemy_FlyingDepth);
    // Fifty behind layer_Player at 200, and so beyond the limit of 110 that held the other kind.
    EXPECT_EQ(V(e, depth), 250);
    // Rotation about the origin.
    Of(e)[origin_X] = 10;
    Of(e)[origin_Y] = 20;
    // An angle of 90 points up and y grows downwards, so radius 5 moves the enemy from y 20 to y
    // 15. The tolerance covers the cosine of 90 degrees, which does not come out as exactly 0.
    On(e, enemy_RotationOffset, 5, 90);
    EXPECT_NEAR(V(e, x), 10, 1e-9);
    EXPECT_NEAR(V(e, y), 15, 1e-9);
}

TEST_F(StageScript2, AnEnemyOfNoSpecialKindShowsItsFirstPose) {
    Val e = Looking(kPlain);
    Of(e)[isJumping] = 1;
    Of(e)[image_index] = 2;
    EXPECT_EQ(ToReal(On(e, enemy_Sprite)), 100);
    EXPECT_EQ(V(e, sprite_index), 100);
    // The animation starts over because the sprite changed from the box to 100. When the script
    // later picks 100 again it must not touch the frame, or an enemy updated every step would be
    // stuck on frame 0.
    EXPECT_EQ(V(e, image_index), 0);
    EXPECT_EQ(V(e, mask_index), kBox);
    EXPECT_EQ(V(e, poseVariant), 0);
    EXPECT_EQ(V(e, isJumping), 0);
    EXPECT_EQ(V(e, sprite_Loop), 1);
    // The same sprite again leaves the frame alone.
    Of(e)[image_index] = 2;
    On(e, enemy_Sprite);
    EXPECT_EQ(V(e, image_index), 2);
    // A pose without a sprite keeps what is shown.
    Of(e)[baseObject] = Obj(1141);
    Of(e)[isTakeOff] = 1;
    EXPECT_EQ(ToReal(On(e, enemy_Sprite)), 100);
    EXPECT_EQ(V(e, poseVariant), 0);
}

TEST_F(StageScript2, JumpingAndFallingPoses) {
    // Object 244 standing still between actions jumps: pose 3.
    Val hopper = Looking(244);
    Of(hopper)[pause_Action] = 5;
    EXPECT_EQ(ToReal(On(hopper, enemy_Sprite)), 103);
    EXPECT_EQ(V(hopper, isJumping), 1);
    EXPECT_EQ(V(hopper, sprite_Loop), 0);
    // Object 673 falling: pose 2, and its fall loops all the same.
    Val faller = Looking(673);
    Of(faller)[onGround] = 0;
    Of(faller)[speed_V] = 1;
    EXPECT_EQ(ToReal(On(faller, enemy_Sprite)), 102);
    EXPECT_EQ(V(faller, sprite_Loop), 1);
    // Object 405 plays its falling sound only when its sprite changes.
    Val bird = Looking(405);
    Of(bird)[onGround] = 0;
    Of(bird)[speed_V] = 1;
    On(bird, enemy_Sprite);
    // The second call picks sprite 102 again, so nothing changes and the sound is not repeated:
    // one 201 is recorded for two calls.
    On(bird, enemy_Sprite);
    EXPECT_EQ(V(bird, sprite_index), 102);
    EXPECT_EQ(Sounds(), (std::vector<double>{201}));
}

TEST_F(StageScript2, Object507ChangesItsVariantWithASound) {
    Val e = Looking(507);
    Of(e)[regionVariant] = 1;
    Of(e)[regionTransition] = 0;
    Of(e)[move_Speed] = 1;  // moving: variant 0
    On(e, enemy_Sprite);
    EXPECT_EQ(V(e, regionVariant), 0);
    EXPECT_EQ(V(e, regionTransition), 1);
    EXPECT_EQ(V(e, sprite_index), 103);  // variant 0, pose 3
    EXPECT_EQ(Sounds(), (std::vector<double>{213}));
    Of(e)[isTurning] = 1;
    On(e, enemy_Sprite);
    EXPECT_EQ(V(e, poseVariant), 2);
    // Turning changes the pose but not the variant, so no second 213 is played.
    EXPECT_EQ(seen.sounds.size(), 1u);
}

TEST_F(StageScript2, StateRulesPickThePose) {
    global[g::layer_Objects_Front] = 77;
    struct Setting {
        kwl::Var* name;
        double value;
    };
    // At region 0 the expected sprite is 100 plus the pose the rule picks, for example 102 for
    // pose 2. The collision mask stays the base sprite except in two rows: kind 1168 collides with
    // the sprite it shows, and the death actor has a mask of its own.
    struct {
        int32_t kind;
        std::vector<Setting> settings;
        double sprite;
        double mask;  // -1: the base sprite
    } cases[] = {
        {297, {{&dealsDamage, 2}}, 102, -1},
        {680, {{&dealsDamage, 1}, {&isTurning, 1}}, 103, -1},
        {299, {{&regenerating, 100}}, 101, -1},
        {1136, {{&isActive, 9999}}, 102, -1},
        {1125, {{&isTurning, 1}}, 101, -1},
        {647, {{&pause_Action3, 1}, {&pause_Action2, 0}}, 102, -1},
        {1168, {{&speed_H, 1}, {&InProximity, 0}}, 103, 103},
        {kDeathActor, {}, 100, 958},
    };
    for (const auto& c : cases) {
        // Looking has to run first, as it zeroes several of the variables that the rows set.
        Val e = Looking(c.kind);
        for (const Setting& setting : c.settings) Of(e)[*setting.name] = setting.value;
        On(e, enemy_Sprite);
        EXPECT_EQ(V(e, sprite_index), c.sprite) << c.kind;
        EXPECT_EQ(V(e, mask_index), c.mask < 0 ? kBox : c.mask) << c.kind;
    }
    // The regrowing enemy is drawn in front while it regrows.
    Val e = Looking(299);
    Of(e)[regenerating] = 100;
    On(e, enemy_Sprite);
    EXPECT_EQ(V(e, depth), 77);
}

TEST_F(StageScript2, EffectsAreDressedUnlessParticlesAreOff) {
    global[g::option_Debug_NoPlayer] = 0;
    struct {
        double particles;
        bool passParticle;
        bool dressed;
    } cases[] = {{1, false, true}, {0, false, false}, {0, true, true}};
    // The effect is created and placed in every row; the option decides whether it also gets its
    // sprite and the other settings. The last row has particles off as well, but the longer call
    // overrides the option.
    for (const auto& c : cases) {
        global[g::option_Gameplay_Particles] = c.particles;
        Val made = c.passParticle ? frame->Call(effect, Obj(kPlain), Spr(7), 5, 6, 10, 255, 0.5, 0, 0)
                                  : frame->Call(effect, Obj(kPlain), Spr(7), 5, 6, 10);
        ASSERT_TRUE(Exists(made));
        EXPECT_EQ(V(made, x), 5);
        EXPECT_EQ(V(made, sprite_index) == 7, c.dressed) << c.particles;
        if (c.dressed) {
            // The short call leaves alpha and pauses at their defaults of 1; the long one passes
            // 0.5 and 0, so the arguments are seen to arrive.
            EXPECT_EQ(V(made, image_alpha), c.passParticle ? 0.5 : 1);
            EXPECT_EQ(V(made, pauses), c.passParticle ? 0 : 1);
        }
    }
}

}  // namespace
