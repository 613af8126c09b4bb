// The bosses' room-start set-up and the Ruzova boss's methods and animation
// chain, run on the game's stand-in package.
#include <cmath>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/StageFixture.h"

namespace {

// Undefined comes back as NAN and a reference as its bare index, so ids, sprites and objects can
// be compared with plain integer constants. Both kinds are tested before ToReal sees the value.
// NAN equals nothing, itself included, so an EXPECT_EQ on a variable that was left undefined
// fails.
double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// What the sound recorder heard: sound, priority, gain, alternating pitch.
struct Heard {
    double sound, priority, gain, alternate;
};
std::vector<Heard> g_heard;
// The deals-damage argument of each movement set-up, and the real set-up.
std::vector<double> g_movementDamage;
// Taken in SetUp, before a test swaps enemy_Movement, so that bosstest_Movement still has the real
// routine to pass its call on to.
KwlRoutine g_realMovement = nullptr;
// The fall speed each collision step saw.
std::vector<double> g_fallSeen;

}  // namespace

KWL_ROUTINE_NAMED(bosstest_Sfx, "bosstest_Sfx", 9) {
    // Arguments 0, 1, 3 and 7 are the ones kept. Nothing is played, and the caller gets -1 back.
    g_heard.push_back({Number(arg(0)), Number(arg(1)), Number(arg(3)), Number(arg(7))});
    Return(-1);
}

// Records argument 10, or NAN when ten or fewer were passed, then hands the whole call on
// unchanged. The boss therefore still gets its real movement set-up, and a test can check the
// boss's final state as well as the recorded values.
RValue* bosstest_Movement(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    g_movementDamage.push_back(argc > 10 ? Number(kwl::In(argv[10])) : NAN);
    return g_realMovement(self, other, result, argc, argv);
}

// Takes the place of the collision step and reads speed_V from the calling instance at that
// moment, so the value recorded is the one in force after the caller's own changes and before any
// movement.
KWL_ROUTINE_NAMED(bosstest_Collision, "bosstest_Collision", 8) { g_fallSeen.push_back(Number(self[speed_V])); }

namespace {

// Event numbers as event_perform takes them: a kind, then a subtype. kOther and kAnimationEnd are
// both 7 but go into different arguments.
constexpr int kOther = 7;
constexpr int kRoomStart = 4;
constexpr int kAnimationEnd = 7;

// The base of all the fixtures here. It swaps sfx_Play for the recorder throughout each test and
// empties the file-level records first, because they outlive the fixture and would carry one
// test's entries into the next.
class BossActors : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal failure only returns from the function it happens in, so the base set-up can
        // fail and still come back here. Stopping now leaves sounds null, which TearDown's reset
        // accepts.
        if (HasFatalFailure()) return;
        g_heard.clear();
        g_movementDamage.clear();
        g_fallSeen.clear();
        g_realMovement = enemy_Movement.routine;
        sounds = std::make_unique<Swap>(sfx_Play, bosstest_Sfx);
    }
    void TearDown() override {
        // The swap is let go before the base takes down the stage, the reverse of the order in
        // SetUp.
        sounds.reset();
        Stage::TearDown();
    }
    double V(const Val& inst, kwl::Var& var) { return Number(Of(inst)[var]); }
    void Perform(const Val& inst, int kind, int subtype) {
        // The loop makes the instance the frame's self, so the event runs as that instance's own.
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // A boss made as its room makes it: creation, then the room-start set-up.
    Val Boss(int32_t object, double x = 100, double y = 100) {
        // Tests that must change a variable between creation and the room start call Create and
        // Perform themselves instead of this helper.
        Val boss = Create(x, y, object);
        Perform(boss, kOther, kRoomStart);
        return boss;
    }
    template <typename... A>
    void CallOn(const Val& inst, kwl::Var& method, A&&... args) {
        // The method is looked up on frame->self inside the loop, so it is the one bound to this
        // instance, and it runs with the instance as self.
        for (auto each : frame->With(inst)) frame->CallMethod(frame->self[method], std::forward<A>(args)...);
    }

    std::unique_ptr<Swap> sounds;
};

// ---- set-up ----

struct SetUpCase {
    int32_t object;
    // The order must match the attacks array in the test below, which is walked with the same
    // index.
    int attack[5];  // ground pound, jump, turtle, front, back
    double hp;
    bool namedById;
    double isEnemy;  // NAN: left as the enemy creation step set it
};

TEST_F(BossActors, EachBossEndsWithItsVulnerabilitiesHitPointsAndName) {
    const SetUpCase cases[] = {
        {a::oBV, {1, 1, -1, 0, 0}, 4, false, 0},
        {a::oCaptPipt, {1, 1, 0, 0, 0}, 3, true, NAN},
        {a::oViraz, {1, 1, 1, 1, 1}, 999, false, 0},
        {a::oRuzova, {1, 1, 1, 1, 1}, 1, false, 0},
        {a::oDevidoza, {1, 1, 1, 1, 1}, 3, true, NAN},
    };
    kwl::Var* attacks[] = {&canBeGroundPounded, &canBeJumped, &canBeTurtled, &canBeAttacked_Front,
                           &canBeAttacked_Back};
    for (const SetUpCase& c : cases) {
        Val boss = Create(100, 100, c.object);
        // Read between creation and the room start, because a case with NAN in isEnemy expects
        // this value to survive the set-up. The choice is made with std::isnan, since comparing
        // against NAN would never match.
        double enemyBefore = V(boss, isEnemy);
        Perform(boss, kOther, kRoomStart);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(V(boss, *attacks[i]), c.attack[i]) << c.object << " attack " << i;
        EXPECT_EQ(V(boss, hp), c.hp) << c.object;
        EXPECT_EQ(V(boss, last_hp), c.hp) << c.object;
        // The global holds one of two things: the instance's id for oCaptPipt and oDevidoza, the
        // object's index for the other three. Number turns either into a plain number.
        EXPECT_EQ(Number(global[g::boss_ID]), c.namedById ? V(boss, id) : c.object) << c.object;
        EXPECT_EQ(V(boss, isEnemy), std::isnan(c.isEnemy) ? enemyBefore : c.isEnemy) << c.object;
        // Every boss waits for its director, although the movement set-up
        // left its pause at 1.
        EXPECT_EQ(V(boss, pause_Action), 60) << c.object;
        EXPECT_EQ(V(boss, isBoss), 1) << c.object;
        EXPECT_EQ(V(boss, isAngry), 0) << c.object;
        EXPECT_EQ(V(boss, globallyLoaded), 1) << c.object;
        EXPECT_EQ(V(boss, canRandomize), 0) << c.object;
        frame->Call(fn::instance_destroy, boss);
    }
}

TEST_F(BossActors, AHoveringEnemyBossTakesItsCollisionFromTheSecondMovementPass) {
    Val bv = Boss(a::oBV);
    EXPECT_EQ(V(bv, saved_canCollide), 1);
    EXPECT_EQ(V(bv, canCollide), 1);
    EXPECT_EQ(V(bv, canHover), 1);
    EXPECT_EQ(V(bv, visualHover), 1);
    EXPECT_EQ(V(bv, soundLoops), 1);
    EXPECT_EQ(V(bv, isFlying), 1);
    // An exact comparison, so the variable must hold the very double that the literal 0.3 gives. A
    // value reached by arithmetic could differ in its last bits and fail.
    EXPECT_EQ(V(bv, hover_Timer_Max), 0.3);
    EXPECT_EQ(V(bv, lastSprite), V(bv, sprite_index));
}

TEST_F(BossActors, CaptPiptDoesNotHover) {
    Val pipt = Create(100, 100, a::oCaptPipt);
    // 7 is a marker written after creation. A hover set-up would replace it, as it does with 0.3
    // for oBV and oDevidoza, so finding 7 afterwards shows that none ran.
    Of(pipt)[hover_Timer_Max] = 7;
    Perform(pipt, kOther, kRoomStart);
    EXPECT_EQ(V(pipt, canHover), 0);
    EXPECT_EQ(V(pipt, hover_Timer_Max), 7);
    EXPECT_EQ(V(pipt, saved_canCollide), 1);
}

TEST_F(BossActors, VirazPassesTheDamageItHadBeforeItsSetUp) {
    Swap movement(enemy_Movement, bosstest_Movement);
    Val viraz = Create(100, 100, a::oViraz);
    // 0 differs from the 1 that the set-up writes later, so the two passes can be told apart: the
    // first must carry the old 0 and the second the new 1.
    Of(viraz)[saved_DealsDamage] = 0;
    // Drops anything that creation itself recorded, so the count of two below covers the room
    // start alone.
    g_movementDamage.clear();
    Perform(viraz, kOther, kRoomStart);
    // The set-up's own pass, then the hover's pass with the 1 set between.
    ASSERT_EQ(g_movementDamage.size(), 2u);
    EXPECT_EQ(g_movementDamage[0], 0);
    EXPECT_EQ(g_movementDamage[1], 1);
    EXPECT_EQ(V(viraz, roar), 0);
    EXPECT_EQ(V(viraz, bowCount), 0);
    EXPECT_EQ(V(viraz, canHover), 1);
}

TEST_F(BossActors, DevidozaStartsItsTravelAndHatFromItsSizeAndPosition) {
    // x and y differ so that hatX and hatY_Destination cannot pass with the coordinates exchanged.
    // The width is set before the room start because the set-up reads it for the travel distance.
    Val octopus = Create(120, 80, a::oDevidoza);
    Of(octopus)[object_Width] = 100;
    Perform(octopus, kOther, kRoomStart);
    EXPECT_EQ(V(octopus, travelDistance), 180);
    EXPECT_EQ(V(octopus, hatX), 120);
    EXPECT_EQ(V(octopus, hatY_Destination), 80);
    // Frames are numbered from 0, so the last one is the count less one: a sprite of 4 frames
    // gives 3.
    EXPECT_EQ(V(octopus, hatFrame_Max), Number(frame->Call(fn::sprite_get_number, Spr(a::kSpriteHatThrown))) - 1);
    EXPECT_EQ(V(octopus, position), 2);
    EXPECT_EQ(V(octopus, isCutscene_Cinematic), 10);
    EXPECT_EQ(V(octopus, hover_Timer_Max), 0.3);
    EXPECT_EQ(V(octopus, shootCount), 0);
}

TEST_F(BossActors, TheLaterBossNamesItselfInBossId) {
    // The first boss writes its object index and the second then writes its instance id over it,
    // so the order of the two room starts decides the result.
    Boss(a::oRuzova);
    Val pipt = Boss(a::oCaptPipt);
    EXPECT_EQ(Number(global[g::boss_ID]), V(pipt, id));
}

// ---- the Ruzova boss ----

TEST_F(BossActors, RuzovaBindsItsMethodsAndGravityAtCreation) {
    // No room start is run here, so the values and methods checked below come from creation alone.
    Val boss = Create(100, 100, a::oRuzova);
    EXPECT_EQ(V(boss, gravity_Strength), 0.135);
    EXPECT_EQ(V(boss, starTimer), 0);
    for (kwl::Var* m : {&bossClear, &bossGravity, &bossJump, &bossFacePlayer}) {
        EXPECT_TRUE(kwl::IsMethod(Of(boss)[*m]));
    }
    // Inherited from the enemy creation step.
    EXPECT_EQ(V(boss, isEnemy), 1);
}

TEST_F(BossActors, RuzovaTurnsOnlyFromRestTowardsATargetBehindIt) {
    struct Case {
        int32_t sprite;
        double direction;
        double targetOffset;
        bool turns;
    };
    // The boss stands at x 100. With direction -1 and offset 10 the target is at 110, behind it,
    // so it turns; with direction 1 the same target is in front and nothing changes. The jump row
    // has its target behind too, but that sprite is not one it may turn from.
    const Case cases[] = {
        {a::kSpriteRuzovaRest, 1, 10, false},
        {a::kSpriteRuzovaRest, -1, 10, true},
        {a::kSpriteRuzovaStand, 1, -10, true},
        {a::kSpriteRuzovaRest, 1, 0, true},  // a target right on it has no side
        {a::kSpriteRuzovaJump, -1, 10, false},
    };
    for (const Case& c : cases) {
        Val boss = Boss(a::oRuzova);
        Of(boss)[sprite_index] = Spr(c.sprite);
        Of(boss)[object_Direction] = c.direction;
        // 3 and 2 are markers: a turn replaces them with 15 and 0, and a call that does not turn
        // must leave both alone.
        Of(boss)[pause_Action] = 3;
        Of(boss)[speed_H] = 2;
        CallOn(boss, bossFacePlayer, 100 + c.targetOffset);
        EXPECT_EQ(V(boss, sprite_index), c.turns ? a::kSpriteRuzovaTurn : c.sprite) << c.sprite << " " << c.direction;
        EXPECT_EQ(V(boss, pause_Action), c.turns ? 15 : 3);
        EXPECT_EQ(V(boss, speed_H), c.turns ? 0 : 2);
        // The direction stays as it was while the turn sprite plays. It flips when that animation
        // ends, which the animation chain test checks.
        EXPECT_EQ(V(boss, object_Direction), c.direction);
        frame->Call(fn::instance_destroy, boss);
    }
}

TEST_F(BossActors, RuzovaGravityClampsTheFallBeforeMoving) {
    Swap collide(collision_Actor, bosstest_Collision);
    Val boss = Boss(a::oRuzova);
    // Gravity adds 0.135 first: 3.1 becomes 3.235 and is cut to the limit of 3.2. The rising -5
    // becomes -4.865, which the limit does not touch. Both are read inside the collision step, so
    // the adding and the cutting must come before it.
    Of(boss)[speed_V] = 3.1;
    CallOn(boss, bossGravity);
    Of(boss)[speed_V] = -5;
    CallOn(boss, bossGravity);
    ASSERT_EQ(g_fallSeen.size(), 2u);
    EXPECT_DOUBLE_EQ(g_fallSeen[0], 3.2);
    EXPECT_DOUBLE_EQ(g_fallSeen[1], -4.865);
}

TEST_F(BossActors, RuzovaJumpShowsItsJumpAndPlaysItsSound) {
    Val boss = Boss(a::oRuzova);
    // Both are moved away from their normal values so that the jump has to write them back for the
    // checks to pass.
    Of(boss)[phasedOut] = 1;
    Of(boss)[image_alpha] = 0.25;
    CallOn(boss, bossJump);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteRuzovaJump);
    EXPECT_EQ(V(boss, image_alpha), 1);
    EXPECT_EQ(V(boss, phasedOut), 0);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundRuzovaJump);
    EXPECT_EQ(g_heard[0].priority, 90);
    EXPECT_DOUBLE_EQ(g_heard[0].gain, 0.9);
}

TEST_F(BossActors, RuzovaAnimationsChainAsTheyEnd) {
    struct Case {
        int32_t ended;
        int32_t next;
        // image_index is set to 0 before the event, so a 1 afterwards shows that the loop sprite
        // restarts at its second frame.
        double frame;  // NAN: not checked
        double direction;
        // Every case starts from 1, so a 0 shows that the animation's end cleared it. The end of
        // the spin's start leaves 1 although the spin sprite follows; the clearing comes at the
        // end of the spin itself.
        double attackable;  // front and back after the end
    };
    const Case cases[] = {
        {a::kSpriteRuzovaBow, a::kSpriteRuzovaRest, NAN, 1, 1},
        {a::kSpriteRuzovaLoop, a::kSpriteRuzovaLoop, 1, 1, 1},
        {a::kSpriteRuzovaTurn, a::kSpriteRuzovaRest, NAN, -1, 1},
        {a::kSpriteRuzovaTurnBack, a::kSpriteRuzovaRest, NAN, -1, 1},
        {a::kSpriteRuzovaStartRise, a::kSpriteRuzovaRise, NAN, 1, 1},
        {a::kSpriteRuzovaJump, a::kSpriteRuzovaJump, NAN, 1, 0},
        {a::kSpriteRuzovaSpin, a::kSpriteRuzovaSpin, NAN, 1, 0},
        {a::kSpriteRuzovaLandC, a::kSpriteRuzovaJump, NAN, 1, 0},
        {a::kSpriteRuzovaSpinStart, a::kSpriteRuzovaSpin, NAN, 1, 1},
        {a::kSpriteRuzovaRise, a::kSpriteRuzovaRise, NAN, 1, 1},  // not in the chain
    };
    for (const Case& c : cases) {
        Val boss = Boss(a::oRuzova);
        Of(boss)[sprite_index] = Spr(c.ended);
        Of(boss)[image_index] = 0;
        Of(boss)[object_Direction] = 1;
        Of(boss)[image_xscale] = 1;
        Of(boss)[canBeAttacked_Front] = 1;
        Of(boss)[canBeAttacked_Back] = 1;
        Of(boss)[onGround] = 1;
        Of(boss)[isFlying] = 1;
        Perform(boss, kOther, kAnimationEnd);
        EXPECT_EQ(V(boss, sprite_index), c.next) << c.ended;
        if (!std::isnan(c.frame)) {
            EXPECT_EQ(V(boss, image_index), c.frame) << c.ended;
        }
        EXPECT_EQ(V(boss, object_Direction), c.direction) << c.ended;
        EXPECT_EQ(V(boss, image_xscale), c.direction) << c.ended;
        EXPECT_EQ(V(boss, canBeAttacked_Front), c.attackable) << c.ended;
        EXPECT_EQ(V(boss, canBeAttacked_Back), c.attackable) << c.ended;
        // A landing clears the action state as the director's reset does.
        bool landed = c.ended == a::kSpriteRuzovaLandC;
        EXPECT_EQ(V(boss, onGround), landed ? 0 : 1) << c.ended;
        EXPECT_EQ(V(boss, isFlying), landed ? 0 : 1) << c.ended;
        if (landed) {
            EXPECT_EQ(V(boss, canBeGroundPounded), 1);
        }
        frame->Call(fn::instance_destroy, boss);
    }
    // Only the spin's end is heard: its sound, with alternating pitch.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundRuzovaSpin);
    EXPECT_EQ(g_heard[0].priority, 100);
    EXPECT_DOUBLE_EQ(g_heard[0].gain, 0.7);
    EXPECT_EQ(g_heard[0].alternate, 1);
}

}  // namespace

// ---- the storm boss ----

namespace {

// Adds the storm and its director. The storm is ready after creation alone, so no room start is
// performed for it.
class StormBoss : public BossActors {
protected:
    Val Storm() { return Create(200, 100, a::oVirazStorm); }
    Val Director() {
        Val director = Create(0, 0, a::oCutscene_Boss6);
        // A hit writes into this grid, so all its cells are filled beforehand and a cell that was
        // not marked reads as 0 instead of undefined.
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 2; ++col) Of(director)[healthBar][row][col] = 0;
        }
        return director;
    }
    void Hit(const Val& storm) { CallOn(storm, viraz_Damage); }
};

TEST_F(StormBoss, StartsAtFullHealthWithItsAnchorsOnIt) {
    Val storm = Storm();
    EXPECT_EQ(V(storm, hp), 28);
    EXPECT_EQ(V(storm, hp1), 22);
    EXPECT_EQ(V(storm, hp2), 8);
    EXPECT_EQ(V(storm, pause_Action), 75);
    EXPECT_EQ(V(storm, canHover), 1);
    EXPECT_EQ(V(storm, move_Direction), 0);
    EXPECT_EQ(V(storm, hover_Timer_Max), 0.5);
    EXPECT_EQ(V(storm, bodyX), 200);
    EXPECT_EQ(V(storm, mouthY), 100);
    EXPECT_EQ(V(storm, bodySprite), a::kSpriteStormBody);
    EXPECT_EQ(V(storm, mouthSprite), a::kSpriteStormMouth);
    for (int32_t anchor : {a::kStormBodyAnchor, a::kStormMouthAnchor}) {
        // The count is asserted first, so index 0 below is the only anchor of its kind, made by
        // the storm's own creation.
        ASSERT_EQ(Number(frame->Call(fn::instance_number, Obj(anchor))), 1) << anchor;
        Val made = frame->Call(fn::instance_find, Obj(anchor), 0);
        EXPECT_EQ(V(made, x), 200);
        EXPECT_EQ(V(made, y), 100);
        EXPECT_EQ(V(made, depth), V(storm, depth));
    }
    EXPECT_TRUE(kwl::IsMethod(Of(storm)[viraz_Damage]));
}

TEST_F(StormBoss, EachHitCostsAPointAndMarksTheBossBar) {
    Val director = Director();
    Val storm = Storm();
    global[g::option_Gameplay_Flashes] = 1;
    Hit(storm);
    EXPECT_EQ(V(storm, hp), 27);
    EXPECT_EQ(V(storm, sprite_index), a::kSpriteStormHurt);
    EXPECT_EQ(V(storm, drawFlashes), 2);
    EXPECT_DOUBLE_EQ(V(storm, squish_XScale), 1.05);
    EXPECT_DOUBLE_EQ(V(storm, squish_YScale), 1.25);
    // The cell holds the points lost, 28 less the hp left: 28 - 27 = 1 here. It is not a count of
    // hits, since after the third hit below it reads 28 with hp at 0.
    EXPECT_EQ(Number(Of(director)[healthBar][1][1]), 1);
    EXPECT_EQ(Number(Of(director)[healthBar][1][0]), 0);

    // Flashes off: no flashing. A hit at 0 keeps hp at 0 and still reacts.
    global[g::option_Gameplay_Flashes] = 0;
    Of(storm)[hp] = 1;
    // The first of these hits takes hp from 1 to 0 and the second finds it at 0. drawFlashes still
    // held 2 from the hit made with flashes on, so a hit with them off has to write the 0.
    Hit(storm);
    Hit(storm);
    EXPECT_EQ(V(storm, hp), 0);
    EXPECT_EQ(V(storm, drawFlashes), 0);
    EXPECT_EQ(Number(Of(director)[healthBar][1][1]), 28);
    ASSERT_EQ(g_heard.size(), 3u);
    for (const Heard& h : g_heard) {
        EXPECT_EQ(h.sound, a::kSoundBossHit);
        EXPECT_EQ(h.priority, 100);
    }
}

TEST_F(StormBoss, AHitWithNoDirectorChangesOnlyTheStorm) {
    Val storm = Storm();
    Hit(storm);
    EXPECT_EQ(V(storm, hp), 27);
}

TEST_F(StormBoss, RoarsFifteenStepsAfterCreation) {
    Val storm = Storm();
    EXPECT_EQ(Number(Of(storm)[names::alarm][0]), 15);
    Of(storm)[sprite_index] = Spr(a::kSpriteStormHurt);
    Of(storm)[image_index] = 3;
    // Kind 2 with subtype 0 is the event of alarm 0. It is performed directly, so the fifteen
    // steps do not have to run.
    Perform(storm, 2, 0);
    EXPECT_EQ(V(storm, sprite_index), a::kSpriteStormRoar);
    EXPECT_EQ(V(storm, image_index), 0);
    // The loop count starts at 1 here, not 0, so the roar plays three times: its ends count 2, 3
    // and 4, and at 4 the rest sprite follows.
    EXPECT_EQ(V(storm, damageLoops), 1);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundStormRoar);
    EXPECT_EQ(g_heard[0].gain, 1);
    EXPECT_EQ(g_heard[0].alternate, 1);
}

}  // namespace

// ---- the storm boss's end step ----

namespace {

// The shots launched: speed, spawn x, spawn y, x-scale.
struct Launched {
    double speed, x, y, xscale;
};
std::vector<Launched> g_launched;

}  // namespace

// Besides recording the launch it makes a real kNoBonusC instance and returns it. The storm sets
// the damage and scale on what it gets back, and its mode three counts the living ones, so a bare
// number would not do.
KWL_ROUTINE_NAMED(bosstest_Shoot, "bosstest_Shoot", 8) {
    g_launched.push_back({Number(arg(2)), Number(arg(3)), Number(arg(4)), Number(arg(6))});
    Return(Call(fn::instance_create_depth, arg(3), arg(4), 0, kwl::Frame::AssetRef(REF_OBJECT, a::kNoBonusC)));
}

namespace {

class StormEndStep : public StormBoss {
protected:
    void SetUp() override {
        StormBoss::SetUp();
        if (HasFatalFailure()) return;
        g_launched.clear();
        shoot = std::make_unique<Swap>(action_Shoot, bosstest_Shoot);
        storm = Storm();
        // No wobble: the tests place the storm themselves.
        Of(storm)[canHover] = 0;
        // The end step does nothing while either of these is set, so both are cleared before each
        // test.
        global[g::mothMode][0] = 0;
        global[g::pause_All] = 0;
    }
    void TearDown() override {
        shoot.reset();
        StormBoss::TearDown();
    }
    void EndStep(int times = 1) {
        // Kind 3 with subtype 2 is the end step. No other step event and no alarm countdown runs
        // between repeats, so only the end step's own work shows.
        for (int i = 0; i < times; ++i) Perform(storm, 3, 2);
    }
    Val Anchor(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    std::unique_ptr<Swap> shoot;
    Val storm;
};

TEST_F(StormEndStep, DragsTheBodyAnchorAndPlacesTheMouthBehindTheStorm) {
    Of(storm)[drawFlashes] = 2;
    Of(storm)[x] = 240;  // 40 right of both anchors
    // One step brings the body anchor 17 of the 40 nearer, to 217, and puts the mouth at 222,
    // between the body and the storm. The flashes fall by one a step and stop at 0: 2, 1, 0, 0
    // over the three steps.
    EndStep();
    EXPECT_DOUBLE_EQ(V(Anchor(a::kStormBodyAnchor), x), 217);
    EXPECT_DOUBLE_EQ(V(Anchor(a::kStormMouthAnchor), x), 222);
    EXPECT_DOUBLE_EQ(V(Anchor(a::kStormBodyAnchor), y), 100);
    EXPECT_EQ(V(storm, drawFlashes), 1);
    EndStep(2);
    EXPECT_EQ(V(storm, drawFlashes), 0);
}

TEST_F(StormEndStep, DoesNothingInTheMothHutOrWhilePaused) {
    for (int which = 0; which < 2; ++which) {
        // Each pass sets one of the two flags and clears the other, so either has to be enough
        // alone. The pause, flashes and position are given values that a running end step would
        // change.
        global[g::mothMode][0] = which == 0;
        global[g::pause_All] = which == 1;
        Of(storm)[isActive] = 2;
        Of(storm)[pause_Action] = 5;
        Of(storm)[drawFlashes] = 2;
        Of(storm)[x] = 240;
        EndStep();
        EXPECT_EQ(V(storm, pause_Action), 5) << which;
        EXPECT_EQ(V(storm, drawFlashes), 2) << which;
        EXPECT_EQ(V(Anchor(a::kStormBodyAnchor), x), 200) << which;
    }
}

TEST_F(StormEndStep, OnlyTheAttackModesCountDownAndShoot) {
    for (double mode : {0.0, 4.0}) {
        Of(storm)[isActive] = mode;
        Of(storm)[pause_Action] = 1;
        // Three steps from a pause of 1 would be enough to shoot in an attack mode, so an
        // unchanged pause shows that the countdown is skipped as well as the shot.
        EndStep(3);
        EXPECT_EQ(V(storm, pause_Action), 1) << mode;
    }
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(StormEndStep, VolleyModeTwoFiresSingleShotsThenATripleVolley) {
    Of(storm)[isActive] = 2;
    // With 1 left, a single end step both finishes the pause and fires. The shot appears 30 left
    // of and 30 above the storm at 200, 100, and its negative speed sends it left.
    Of(storm)[pause_Action] = 1;
    EndStep();
    ASSERT_EQ(g_launched.size(), 1u);
    EXPECT_DOUBLE_EQ(g_launched[0].speed, -2.175);
    EXPECT_EQ(g_launched[0].x, 170);
    EXPECT_EQ(g_launched[0].y, 70);
    EXPECT_EQ(g_launched[0].xscale, -1);
    EXPECT_EQ(V(storm, pause_Action), 150);
    EXPECT_EQ(V(storm, total_Actions), 1);
    Val shot = frame->Call(fn::instance_find, Obj(a::kNoBonusC), 0);
    EXPECT_EQ(V(shot, dealsDamage), 2);
    EXPECT_EQ(V(shot, canBeJumped), 0);
    EXPECT_EQ(V(shot, image_xscale), -1);

    g_launched.clear();
    // With seven actions counted, the next is the triple volley. Its second and third shots go at
    // 1.5 and 2 times the single shot's 2.175, the pause is 225 instead of 150, and the count
    // starts again from 0.
    Of(storm)[total_Actions] = 7;
    Of(storm)[pause_Action] = 1;
    EndStep();
    ASSERT_EQ(g_launched.size(), 3u);
    EXPECT_DOUBLE_EQ(g_launched[1].speed, -3.2625);
    EXPECT_DOUBLE_EQ(g_launched[2].speed, -4.35);
    EXPECT_EQ(V(storm, pause_Action), 225);
    EXPECT_EQ(V(storm, total_Actions), 0);
}

TEST_F(StormEndStep, VolleyModeOneFiresAtHalfSpeedWithoutCounting) {
    Of(storm)[isActive] = 1;
    Of(storm)[pause_Action] = 1;
    EndStep();
    ASSERT_EQ(g_launched.size(), 1u);
    // Half of mode two's 2.175. Since the count stays at 0, this mode never builds up to the
    // triple volley.
    EXPECT_DOUBLE_EQ(g_launched[0].speed, -1.0875);
    EXPECT_EQ(V(storm, total_Actions), 0);
}

TEST_F(StormEndStep, RoarsBeforeTheSpecialAttack) {
    // Creation left this alarm at 15, so it is switched off first; the 1 found afterwards can then
    // only come from the end step. That step takes the pause from 91 to 90, where the roar is due
    // ahead of the special.
    Of(storm)[names::alarm][0] = -1;
    Of(storm)[isActive] = 5;
    Of(storm)[total_Actions] = 7;
    Of(storm)[pause_Action] = 91;
    EndStep();
    EXPECT_EQ(Number(Of(storm)[names::alarm][0]), 1);
}

TEST_F(StormEndStep, ModeFiveSpecialFiresTowardsAndAwayFromRuzova) {
    Create(100, 100, a::oPlayer_Ruzova);  // left of the storm
    Of(storm)[isActive] = 5;
    Of(storm)[total_Actions] = 7;
    Of(storm)[pause_Action] = 1;
    EndStep();
    // Ruzova is at 100 and the storm at 200, so towards him is a negative speed from 30 to the
    // left, and the second shot mirrors it from 30 to the right.
    ASSERT_EQ(g_launched.size(), 2u);
    EXPECT_DOUBLE_EQ(g_launched[0].speed, -2.9);
    EXPECT_EQ(g_launched[0].x, 170);
    EXPECT_DOUBLE_EQ(g_launched[1].speed, 2.9);
    EXPECT_EQ(g_launched[1].x, 230);
    EXPECT_EQ(V(storm, pause_Action), 225);
    EXPECT_EQ(V(storm, total_Actions), 0);
}

TEST_F(StormEndStep, ModeThreeWaitsWhileEightShotsAreAlive) {
    Create(300, 100, a::oPlayer_CaptPipt);  // right of the storm
    std::vector<Val> alive;
    for (int i = 0; i < 8; ++i) alive.push_back(Create(0, 0, a::kNoBonusC));
    Of(storm)[isActive] = 3;
    Of(storm)[pause_Action] = 1;
    // The first step brings the pause to 0 and the second holds it there, since eight shots are
    // alive. The wait is not started again, so once one shot is gone the very next step fires.
    EndStep(2);
    EXPECT_TRUE(g_launched.empty());
    EXPECT_EQ(V(storm, pause_Action), 0);
    frame->Call(fn::instance_destroy, alive.back());
    EndStep();
    ASSERT_EQ(g_launched.size(), 1u);
    EXPECT_DOUBLE_EQ(g_launched[0].speed, 0.25);
    EXPECT_EQ(g_launched[0].y, 60);
    EXPECT_EQ(V(storm, pause_Action), 75);
}

}  // namespace

// ---- the storm boss's contacts and animation end ----

namespace {
// The instances handed to the enemy damage script.
std::vector<double> g_damaged;
}  // namespace

// Only notes which instance ran it, the touched one and not the storm. Nothing is harmed, so the
// same bubble or enemy can be used for a second contact.
KWL_ROUTINE_NAMED(bosstest_EnemyDamage, "bosstest_EnemyDamage", 6) { g_damaged.push_back(Number(self[id])); }

namespace {

class StormContacts : public StormBoss {
protected:
    void SetUp() override {
        StormBoss::SetUp();
        if (HasFatalFailure()) return;
        g_damaged.clear();
        damage = std::make_unique<Swap>(enemy_Damage, bosstest_EnemyDamage);
    }
    void TearDown() override {
        damage.reset();
        StormBoss::TearDown();
    }
    std::unique_ptr<Swap> damage;
    void Touch(const Val& storm, const Val& touched, int32_t object) {
        // Kind 4 is a collision and its subtype is the object collided with. The event is sent
        // straight to the storm with the touched instance as the other, so the two need not
        // overlap.
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(storm)), Instance_FindById(ToInt(touched)), 4,
                                            object));
    }
};

TEST_F(StormContacts, AnInkBubbleHurtsTheStormAndMayCallTheTwister) {
    struct Case {
        double stormHp, callerHp;
        bool twister;
    };
    // The storm's first threshold is its hp1 of 22. From 23 a hit reaches it and calls the
    // twister; from 24 it stops at 23 and does not. In the last row the storm is far above it, and
    // the caller's own hp of 1 is what decides.
    const Case cases[] = {
        {23, 3, true},   // the hit brings it to its first threshold
        {24, 3, false},
        {28, 1, true},   // the caller itself is nearly spent
    };
    for (const Case& c : cases) {
        Val storm = Storm();
        Val caller = Create(0, 0, a::kStormTwisterCaller);
        Of(caller)[hp] = c.callerHp;
        Of(caller)[twister] = 0;
        Of(storm)[hp] = c.stormHp;
        Val bubble = Create(200, 100, a::oInkBubble);
        Of(bubble)[collisionPause] = 0;
        Touch(storm, bubble, a::oInkBubble);
        EXPECT_EQ(V(storm, hp), c.stormHp - 1);
        EXPECT_EQ(V(storm, attackFrequency), 144);
        EXPECT_EQ(V(bubble, collisionPause), 36);
        EXPECT_EQ(g_damaged, std::vector<double>{V(bubble, id)});
        g_damaged.clear();
        EXPECT_EQ(V(caller, twister), c.twister ? 1 : 0) << c.stormHp;
        // Creation set the pause to 75, so both outcomes write it anew.
        EXPECT_EQ(V(storm, pause_Action), c.twister ? 120 : 81) << c.stormHp;
        // A bubble still pausing does nothing.
        Touch(storm, bubble, a::oInkBubble);
        EXPECT_EQ(V(storm, hp), c.stormHp - 1);
        for (const Val& inst : {storm, caller, bubble}) frame->Call(fn::instance_destroy, inst);
    }
}

TEST_F(StormContacts, SceneryRaisesTheStormOnlyWhenItWouldBeHidden) {
    global[g::layer_Objects_Front] = -100;
    struct Case {
        double dynamic, depth, sceneryDepth;
        bool raised;
    };
    // A larger depth is drawn further back, so a storm at 50 is hidden by scenery at 0 and goes 10
    // in front of the front layer: -100 - 10 = -110. Equal depths do not count as hidden. Only a
    // dynamicDepth of 1 allows the move, which leaves it at 2, so a raised storm is not raised
    // again.
    const Case cases[] = {
        {1, 50, 0, true}, {1, 0, 0, false}, {2, 50, 0, false}, {0, 50, 0, false},
    };
    for (const Case& c : cases) {
        Val storm = Storm();
        Of(storm)[dynamicDepth] = c.dynamic;
        Of(storm)[depth] = c.depth;
        Val scenery = Create(200, 100, a::pScenery);
        Of(scenery)[depth] = c.sceneryDepth;
        Touch(storm, scenery, a::pScenery);
        EXPECT_EQ(V(storm, depth), c.raised ? -110 : c.depth) << c.dynamic << " " << c.depth;
        EXPECT_EQ(V(storm, dynamicDepth), c.raised ? 2 : c.dynamic);
        frame->Call(fn::instance_destroy, storm);
        frame->Call(fn::instance_destroy, scenery);
    }
}

TEST_F(StormContacts, EnemiesHurtTheStormOnlyLateInTheFightAndOncePerPause) {
    Val director = Director();
    Val storm = Storm();
    Val enemy = Create(200, 100, a::pEnemy_1_Collision);
    Of(enemy)[dealsDamage] = 1;
    Of(enemy)[baseObject] = Obj(a::pEnemy_1_Collision);
    Of(director)[names::scene] = 10;
    Touch(storm, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(storm, hp), 28);
    Of(director)[names::scene] = 11;
    // The scene is now late enough, so this contact is refused only because the enemy deals no
    // damage.
    Of(enemy)[dealsDamage] = 0;
    Touch(storm, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(storm, hp), 28);
    Of(enemy)[dealsDamage] = 1;
    Touch(storm, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(storm, hp), 27);
    EXPECT_EQ(V(storm, collisionPause), 60);
    Touch(storm, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(storm, hp), 27);
    // The enemy is handed to the damage script on every contact that counts.
    EXPECT_EQ(g_damaged.size(), 2u);
}

TEST_F(StormContacts, AnimationsChainAndTheHurtLoopsEndInRest) {
    struct Case {
        int32_t ended;
        int32_t next;
        double loopsBefore, loopsAfter;
    };
    // Each end of a roar or hurt adds one to the loops, and reaching 4 brings the rest sprite,
    // whose own end puts the count back to 0. The 2 in the swoop rows is a marker that must stay.
    const Case cases[] = {
        {a::kSpriteStormSwoop, a::kSpriteStormFloat, 2, 2},
        {a::kSpriteStormSwoopEnd, a::kSpriteStormFloat, 2, 2},
        {a::kSpriteStormRoar, a::kSpriteStormRoar, 1, 2},
        {a::kSpriteStormHurt, a::kSpriteStormHurt, 0, 1},  // a hurt from 0 plays four times
        {a::kSpriteStormRoar, a::kSpriteStormRest, 3, 4},
        {a::kSpriteStormRest, a::kSpriteStormRest, 3, 0},
    };
    for (const Case& c : cases) {
        Val storm = Storm();
        Of(storm)[sprite_index] = Spr(c.ended);
        Of(storm)[damageLoops] = c.loopsBefore;
        Perform(storm, kOther, kAnimationEnd);
        EXPECT_EQ(V(storm, damageLoops), c.loopsAfter) << c.ended;
        EXPECT_EQ(V(storm, sprite_index), c.next) << c.ended;
        frame->Call(fn::instance_destroy, storm);
    }
    // A turn faces the other way and floats on.
    Val storm = Storm();
    Of(storm)[sprite_index] = Spr(a::kSpriteStormTurn);
    Of(storm)[image_xscale] = 1;
    Perform(storm, kOther, kAnimationEnd);
    EXPECT_EQ(V(storm, image_xscale), -1);
    EXPECT_EQ(V(storm, object_Direction), -1);
    EXPECT_EQ(V(storm, sprite_index), a::kSpriteStormFloat);
}

}  // namespace

namespace {

TEST_F(StormEndStep, ACalledTwisterRoarsThenRisesOnceInsteadOfShots) {
    Val caller = Create(0, 0, a::kStormTwisterCaller);
    Of(caller)[twister] = 1;
    global[g::layer_Movements] = -30;
    Of(storm)[isActive] = 2;
    // The count of actions is still 0, so the roar at 90 comes from the called twister and not
    // from a special attack being due.
    Of(storm)[pause_Action] = 91;
    Of(storm)[names::alarm][0] = -1;
    EndStep();
    EXPECT_EQ(Number(Of(storm)[names::alarm][0]), 1);
    Of(storm)[pause_Action] = 2;
    // The pause goes from 2 to 1, then to 0, where the twister rises. The third step finds it at 0
    // and must neither make a second twister nor shoot.
    EndStep(3);
    EXPECT_TRUE(g_launched.empty());
    EXPECT_EQ(V(storm, pause_Action), 0);
    ASSERT_EQ(Number(frame->Call(fn::instance_number, Obj(a::oEvent_s41_Twister))), 1);
    Val twister = frame->Call(fn::instance_find, Obj(a::oEvent_s41_Twister), 0);
    EXPECT_EQ(V(twister, spawnTarget), a::oVirazStorm);
    EXPECT_EQ(V(twister, twisterSprite), a::kSpriteStormTwister);
    EXPECT_EQ(V(twister, depth), -30);
}

}  // namespace
