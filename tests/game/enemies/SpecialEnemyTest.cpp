// The enemy kinds that configure themselves at room start, the special
// enemies with events of their own, their contacts with stage gadgets, and
// the markers that configure the enemies they lie on, run on the game's
// stand-in package.
#include <cmath>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/StageFixture.h"

namespace {

// What the sound recorder heard: sound, priority, gain.
struct Heard {
    // All three are doubles because Number turns numbers, asset references and undefined into one
    // type. A gain that was never passed is stored as NaN.
    double sound, priority, gain;
};
// These vectors outlive a single test. SpecialEnemy::SetUp empties them, and a test that counts
// entries after some earlier action has to clear them again itself.
std::vector<Heard> g_heard;
// The collectibles collected, as (collector's base object, collector's id).
std::vector<std::pair<double, double>> g_collected;

// Undefined becomes NaN, which equals nothing, so an unset variable fails EXPECT_EQ instead of
// passing as 0. A reference gives its bare index, so an instance, object or sprite can be compared
// with a plain number.
double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

}  // namespace

// Takes the place of sfx_Play. Argument 2 is not recorded, and the caller gets -1, so code that
// stores the result as a sound handle holds -1.
KWL_ROUTINE_NAMED(specialtest_Sfx, "specialtest_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(1)), Number(arg(3))});
    Return(-1);
}

KWL_ROUTINE_NAMED(specialtest_Collect, "specialtest_Collect", 2) {
    g_collected.push_back({Number(arg(0)), Number(arg(1))});
}

namespace {
// The pillars set off, and the impact effects made (by which instance).
std::vector<double> g_activated;
std::vector<double> g_impacts;
// The bubbles made: horizontal speed and sprite.
std::vector<std::pair<double, double>> g_bubbles;
}  // namespace

// The id is read from self, not from an argument, so it shows which instance the routine was run
// on.
KWL_ROUTINE_NAMED(specialtest_Activate, "specialtest_Activate", 0) { g_activated.push_back(Number(self[id])); }
KWL_ROUTINE_NAMED(specialtest_Impact, "specialtest_Impact", 4) {
    g_impacts.push_back(Number(self[id]));
    // Checked on each call, so a wrong third argument fails whichever test set off the effect.
    // EXPECT lets that test carry on afterwards.
    EXPECT_EQ(Number(arg(2)), 0);
}
KWL_ROUTINE_NAMED(specialtest_Bubble, "specialtest_Bubble", 7) {
    // A horizontal speed passed as undefined is recorded as NaN; the jellibonz test relies on this
    // for the bubble of the spawn-out.
    g_bubbles.push_back({Number(arg(5)), Number(arg(6))});
}

namespace {

// Base fixture of the tests here. It puts the recorder in place of sfx_Play for the whole test and
// adds shorthands for reading variables and running single events, so that most checks need no
// full frame of the game.
class SpecialEnemy : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal failure inside Stage::SetUp leaves only that function, so it has to be asked for
        // here; otherwise the lines below would work on a stage that was not set up.
        if (HasFatalFailure()) return;
        PlainPlayerFrame();
        global[g::Bonus_Enemies] = 0;
        g_heard.clear();
        g_collected.clear();
        g_activated.clear();
        g_impacts.clear();
        g_bubbles.clear();
        sounds = std::make_unique<Swap>(sfx_Play, specialtest_Sfx);
    }
    void TearDown() override {
        // Released by hand because the fixture's members are destroyed only after TearDown
        // returns, when the stage has already been torn down.
        sounds.reset();
        Stage::TearDown();
    }
    // Goes through Number, so an id or sprite variable comes back as its index and an undefined
    // one as NaN.
    double V(const Val& inst, kwl::Var& var) { return Number(Of(inst)[var]); }
    // The touching instance's collision event with the object, run on self
    // as the collision pass runs it.
    void Touch(const Val& self, const Val& touching, int32_t object) {
        // Event 4 is the collision event, and its subtype is the object collided with. The event
        // is dispatched directly, so the two instances need not overlap. The ASSERT returns only
        // from this helper; the calling test goes on.
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(self)), Instance_FindById(ToInt(touching)), 4,
                                            object));
    }
    // One of the instance's own events.
    void Perform(const Val& inst, int kind, int subtype) {
        // event_perform runs on the current self, hence the With loop. The kinds used here are 2
        // for alarms, 3 for steps (0 the normal step, 2 the end step) and 7 for the others: 4 is
        // room start, 5 room end and 7 animation end.
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }

    std::unique_ptr<Swap> sounds;
};

// ---- self-configuration ----

// What an enemy's vulnerabilities end as: the five attack flags (front,
// back, ground pound, jump, turtle), canDie, and the four deflection flags
// (attacks, idle, jumps, turtle).
struct Config {
    int32_t object;
    double region;
    int attack[5];
    // Kept apart from the attack flags because the two do not follow each other: oPipFall can be
    // attacked in all five ways and still has canDie at 0.
    int canDie;
    int deflects[4];
};

// Each row is compared with what creation alone leaves behind. For example, oMinchi ends with all
// five attacks open in region 0, while oMinchi_Lava ends in region 2 with back, ground pound and
// jump closed, leaving only front and turtle at 1.
TEST_F(SpecialEnemy, EachKindEndsWithItsOwnRegionAndVulnerabilities) {
    const Config cases[] = {
        // A variant keeps its base's settings but for its own region and the
        // flags it clears.
        {a::oMinchi, 0, {1, 1, 1, 1, 1}, 1, {0, 0, 0, 0}},
        {a::oMinchi_Lava, 2, {1, 0, 0, 0, 1}, 1, {0, 0, 0, 0}},
        {a::oMinchi_Snow, 1, {1, 1, 0, 0, 1}, 1, {0, 0, 0, 0}},
        {a::oPenGwen_Fred, 3, {1, 1, 1, 1, 1}, 1, {0, 0, 0, 0}},
        {a::oPipWheel_Metal, 1, {0, 0, 1, 1, 0}, 0, {1, 1, 0, 1}},
        {a::oPipFall, 0, {1, 1, 1, 1, 1}, 0, {0, 0, 0, 0}},
        {a::oPipStickSide, 0, {0, 1, 1, 1, 1}, 1, {0, 0, 0, 0}},
        {a::oPipStickUp, 0, {1, 1, 0, 0, 1}, 1, {0, 0, 0, 0}},
        {a::oMonchi, 0, {0, 1, 1, 1, 1}, 1, {1, 0, 0, 1}},
        {a::oPeppastep, 0, {0, 0, 0, 0, 1}, 1, {0, 0, 0, 0}},
        {a::oZudozi, 0, {0, 0, 0, 0, 0}, 0, {0, 0, 0, 0}},
        {a::oThrillHex, 0, {0, 0, 0, 0, 1}, 0, {0, 0, 0, 0}},
        {a::oStaunchinPattern, 0, {0, 0, 0, 0, 0}, 0, {0, 0, 0, 1}},
        {a::oSalamancer, 0, {0, 0, 1, 1, 0}, 0, {1, 1, 0, 1}},
        {a::oBeevy_Indestructible, 3, {1, 1, 1, 1, 1}, 0, {0, 0, 0, 0}},
        {a::oHorumoru_Sky, 3, {1, 1, 0, 0, 1}, 1, {0, 0, 1, 0}},
        {a::oFiranha, 0, {1, 1, 0, 0, 1}, 1, {0, 0, 0, 0}},
        {a::oDeflector, 0, {0, 0, 0, 0, 0}, 0, {1, 1, 1, 1}},
        {a::oFallingBlock, 0, {0, 0, 1, 1, 0}, 0, {0, 0, 0, 0}},
        {a::oBigSaw_Wall, 2, {0, 0, 0, 0, 0}, 0, {0, 0, 0, 1}},
        {a::oPShooterDown, 0, {1, 1, 1, 1, 1}, 1, {0, 0, 0, 0}},
    };
    // The order must match that of Config::attack, as the loop below pairs them by index. Swapping
    // two entries here without swapping the columns of the table would check the wrong flags.
    kwl::Var* attacks[] = {&canBeAttacked_Front, &canBeAttacked_Back, &canBeGroundPounded, &canBeJumped,
                           &canBeTurtled};
    // Paired by index with Config::deflects in the same way.
    kwl::Var* deflections[] = {&deflectsAttacks, &deflectsIdle, &deflectsJumps, &deflectsTurtle};
    for (const Config& c : cases) {
        Val enemy = Create(100, 100, c.object);
        EXPECT_EQ(V(enemy, regionVariant), c.region) << c.object;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(V(enemy, *attacks[i]), c.attack[i]) << c.object << " attack " << i;
        EXPECT_EQ(V(enemy, canDie), c.canDie) << c.object;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(V(enemy, *deflections[i]), c.deflects[i]) << c.object << " deflects " << i;
    }
}

TEST_F(SpecialEnemy, TheUncountedKindsLeaveTheBonusCountAsItWas) {
    const std::pair<int32_t, double> cases[] = {
        {a::oMinchi, 1}, {a::oLilSaw, 0},  {a::oLilSaw_Floor, 0}, {a::oBigSaw, 0},
        {a::oThrillHex, 0}, {a::oSalamancer, 0}, {a::oGrabba, 0},   {a::oBalloon, 0},
    };
    for (const auto& [object, counted] : cases) {
        // Set again for each kind, so that one kind's count does not carry into the next. Starting
        // from 5 also tells adding from overwriting: a counted oMinchi must give 6, and an
        // uncounted oLilSaw must leave 5.
        global[g::Bonus_Enemies] = 5;
        Create(100, 100, object);
        EXPECT_EQ(Real(global[g::Bonus_Enemies]), 5 + counted) << object;
    }
}

// At scale 1 the saw stays where it was placed; each other scale tried here, 0 and 0.5 included,
// lowers it by its kind's fixed amount. A small saw at 100 with scale 0.5 ends at 103, so the drop
// does not grow with the scale.
TEST_F(SpecialEnemy, AFloorSawTurnedOverSitsLower) {
    struct Case {
        int32_t object;
        double yscale, drop;
    };
    const Case cases[] = {
        {a::oLilSaw_Floor, -1, 3}, {a::oLilSaw_Floor, 0.5, 3}, {a::oLilSaw_Floor, 1, 0},
        {a::oBigSaw_Floor, -1, 2}, {a::oBigSaw_Floor, 0, 2},   {a::oBigSaw_Floor, 1, 0},
    };
    for (const Case& c : cases) {
        Val saw = Create(100, 100, c.object);
        // Placed turned over: the room start reads the placed scale.
        Of(saw)[image_yscale] = c.yscale;
        // Both heights go back to 100, so the drop is measured from a known point whatever
        // creation did to them.
        Of(saw)[y] = 100;
        Of(saw)[origin_Y] = 100;
        Perform(saw, 7, 4);
        EXPECT_EQ(V(saw, y), 100 + c.drop) << c.object << " " << c.yscale;
        // The origin moves along with y. Were it left at 100, the saw's home position and its
        // actual position would disagree by the drop.
        EXPECT_EQ(V(saw, origin_Y), 100 + c.drop);
        EXPECT_EQ(V(saw, canRandomize), 0);
    }
}

TEST_F(SpecialEnemy, HoverersHoverWithTheirOwnAmplitudeAndWaitUntilInView) {
    struct Case {
        int32_t object;
        double amplitude, speed;
    };
    const Case cases[] = {
        {a::oLuftish, 0.2, 1}, {a::oVozudiSwim, 0.2, 0.5}, {a::oLilSaw, 0, 1},
        {a::oTarget, 0, 1},    {a::oVizivo, 0.05, 1},      {a::oGrabba, 0.1, 1},
    };
    for (const Case& c : cases) {
        Val enemy = Create(100, 100, c.object);
        // An amplitude of 0 does not switch hovering off: oLilSaw and oTarget have 0 here and must
        // still have canHover and saved_canHover at 1 below.
        EXPECT_DOUBLE_EQ(V(enemy, hover_Timer_Max), c.amplitude) << c.object;
        EXPECT_DOUBLE_EQ(V(enemy, hover_Timer_Speed), c.speed) << c.object;
        EXPECT_EQ(V(enemy, saved_canHover), 1) << c.object;
        EXPECT_EQ(V(enemy, canHover), 1) << c.object;
        EXPECT_EQ(V(enemy, waitUntilInView), 5) << c.object;
    }
}

// The corkers and shooters set their own movement in place of their
// pattern's: speed 2, and direction 2 for the downward ones.
TEST_F(SpecialEnemy, CorkersAndShootersSetTheirOwnMovementAndShotDelay) {
    struct Case {
        int32_t object;
        double direction, delay;
    };
    const Case cases[] = {{a::oPCorkerDown, 2, 30}, {a::oPCorkerSide, 1, 30}, {a::oPShooterDown, 2, 120},
                          {a::oPShooterSide, 1, 120}};
    for (const Case& c : cases) {
        Val enemy = Create(100, 100, c.object);
        // The saved values are checked because they hold the movement the enemy is to use. The
        // sideways kinds have direction 1 where the downward ones have 2, and all four share the
        // speed 2.
        EXPECT_EQ(V(enemy, saved_move_Direction), c.direction) << c.object;
        EXPECT_EQ(V(enemy, saved_move_Speed), 2) << c.object;
        EXPECT_EQ(V(enemy, fireDelay), c.delay) << c.object;
        EXPECT_EQ(Number(Of(enemy)[accessoryVariants][0]), 1) << c.object;
    }
    // Relatives of the kinds above that share only part of these settings: the ice horumoru has
    // the shooters' delay of 120, and the taptap has their first accessory variant.
    Val horumoru = Create(100, 100, a::oHorumoru_Ice);
    EXPECT_EQ(V(horumoru, fireDelay), 120);
    EXPECT_EQ(V(horumoru, regionVariant), 2);
    Val taptap = Create(100, 100, a::oTaptap);
    EXPECT_EQ(Number(Of(taptap)[accessoryVariants][0]), 1);
}

// A target's and a fake goal's alarm 10 is left at 0, which the alarm pass
// counts past without firing the flying depth.
TEST_F(SpecialEnemy, ATargetNeverTakesItsFlyingDepth) {
    for (int32_t object : {a::oTarget, a::oFakeStageGoal}) {
        Val target = Create(100, 100, object);
        EXPECT_EQ(Number(Of(target)[names::alarm][10]), 0);
        // An arbitrary depth written after creation. If alarm 10 went off within the six steps and
        // set the flying depth, 123 would be overwritten.
        Of(target)[depth] = 123;
        Step(6);
        EXPECT_EQ(V(target, depth), 123) << object;
    }
}

TEST_F(SpecialEnemy, TheNuggetHeadAndTheDeflectorSetTheirOwnLook) {
    Val nugget = Create(100, 100, a::oNuggetHead);
    EXPECT_EQ(V(nugget, sprite_index), a::kSpriteNuggetHead);
    EXPECT_EQ(V(nugget, mask_index), a::kSpriteNuggetHeadMask);
    EXPECT_EQ(V(nugget, origin_Sprite), a::kSpriteNuggetHead);
    EXPECT_EQ(V(nugget, dontDestroy), 1);
    // -4 is the engine's value for no instance, so the nugget head starts with nothing in tracker.
    EXPECT_EQ(V(nugget, tracker), -4);
    Val deflector = Create(100, 100, a::oDeflector);
    EXPECT_EQ(V(deflector, visible), 0);
    Val draggawn = Create(100, 100, a::oDraggawn);
    EXPECT_EQ(V(draggawn, regenerates), 1);
}

TEST_F(SpecialEnemy, ShotsConfigureThemselvesAtCreation) {
    Val ink = Create(100, 100, a::oInkBubble);
    EXPECT_DOUBLE_EQ(V(ink, upwardPushIncrement), 0.5);
    EXPECT_EQ(V(ink, lifeSpan), 90);
    // Started from frame 0, so the 2 below can only have come from the animation end event: the
    // bubble goes back to frame 2 and not to its first frame.
    Of(ink)[image_index] = 0;
    Perform(ink, 7, 7);
    EXPECT_EQ(V(ink, image_index), 2);
    Val ball = Create(100, 100, a::oCannonball);
    // A cannonball cannot be struck from the front but can be jumped on, so the two flags are
    // checked as a pair.
    EXPECT_EQ(V(ball, canBeAttacked_Front), 0);
    EXPECT_EQ(V(ball, canBeJumped), 1);
    EXPECT_EQ(V(ball, maxTrailTime), 3);
    Val dirt = Create(100, 100, a::oDirtBall);
    EXPECT_EQ(V(dirt, trailSprite), a::kSpriteTrailDefault);
    EXPECT_EQ(V(dirt, speed_H), 1);
    Val cork = Create(100, 100, a::oCork);
    EXPECT_EQ(V(cork, canDie), 0);
    EXPECT_EQ(V(cork, despawnTimer_Max), 30);
    EXPECT_EQ(V(cork, cork_Direction), 1);
    EXPECT_EQ(V(cork, drawSpotlight), -1);
}

// ---- the sprite tables of the salamancer and the grabba ----

// Each is the enemy kind the enemy code names it by (the psychic one, the
// ceiling hook), so its room start builds that kind's sprite table and the
// enemy sprite pass shows cells of it: the body, and the grabba's hand.
TEST_F(SpecialEnemy, TheSalamancerAndTheGrabbaShowTheSpriteTablesOfTheirKinds) {
    struct Case {
        int32_t object;
        int32_t firstBody;
        int poses;
        bool hand;
    };
    const Case cases[] = {{a::oSalamancer, a::kSpritePsychicFirst, 5, false},
                          {a::oGrabba, a::kSpriteHookTradeV0Pose0, 4, true}};
    for (const Case& c : cases) {
        // Adds the object's number to each failure in this round, since the checks below print no
        // message of their own.
        SCOPED_TRACE(c.object);
        Val enemy = Create(100, 100, c.object);
        Perform(enemy, 7, 4);
        EXPECT_EQ(V(enemy, spriteArray_Max), c.poses);
        // The table is indexed by variant, then by layer (0 for the body, 1 for the hand), then by
        // pose. The first cell identifies the whole table, as each kind's table starts at a sprite
        // of its own.
        EXPECT_EQ(Number(Of(enemy)[spriteArray][0][0][0]), c.firstBody);
        for (auto each : frame->With(enemy)) frame->Call(enemy_Sprite);
        // The pose is read back, not assumed. It must lie from 0 to one below the number of poses
        // before it can serve as an index, so the two range checks are ASSERTs and stop the test
        // before the table is read out of bounds.
        const double pose = V(enemy, poseVariant);
        ASSERT_GE(pose, 0);
        ASSERT_LT(pose, c.poses);
        EXPECT_EQ(V(enemy, sprite_index), Number(Of(enemy)[spriteArray][0][0][pose]));
        if (c.hand) {
            Val hand = Of(enemy)[frontHand];
            ASSERT_TRUE(Exists(hand));
            // The hand takes the same pose as the body, from the next layer of the table. A hand
            // that chose its own pose would fail here whenever the two differed.
            EXPECT_EQ(V(hand, sprite_index), Number(Of(enemy)[spriteArray][0][1][pose]));
        }
    }
}

// ---- the salamancer's platform ----

TEST_F(SpecialEnemy, TheSalamancerPlatformRestsOnceItsSwitchHasPlayed) {
    // Two instances carry pSound, to show that a platform which silences the sound reaches both of
    // them and not just the first.
    Val psychicA = Create(0, 0, a::oInstanceBatcher_Objects);
    Val psychicB = Create(0, 0, a::oInstanceBatcher_Objects);
    Of(psychicA)[pSound] = 1;
    Of(psychicB)[pSound] = 1;
    struct Case {
        int32_t before, after;
        bool silences;
    };
    // The silencing case has to stay last. pSound is not set back to 1 between rounds, so a case
    // that expects 1 would fail after it.
    const Case cases[] = {
        {a::kSpritePsychicOff, a::kSpritePsychicOffRest, false},
        {kBox, kBox, false},
        {a::kSpritePsychicSwitchOnB, a::kSpritePsychicRest, true},
    };
    for (const Case& c : cases) {
        Val platform = Create(100, 100, a::oSalamancerPlatform);
        EXPECT_EQ(V(platform, hide), 0);
        Of(platform)[sprite_index] = Spr(c.before);
        // Any frame other than 0 will do. The frame returns to 0 even in the kBox case, where the
        // sprite itself does not change.
        Of(platform)[image_index] = 3;
        Perform(platform, 7, 7);
        EXPECT_EQ(V(platform, sprite_index), c.after) << c.before;
        EXPECT_EQ(V(platform, image_index), 0);
        // The mask follows the sprite in all three cases, so the platform's solid shape matches
        // what it shows.
        EXPECT_EQ(V(platform, mask_index), c.after);
        EXPECT_EQ(V(psychicA, pSound), c.silences ? -1 : 1) << c.before;
        EXPECT_EQ(V(psychicB, pSound), c.silences ? -1 : 1);
    }
    Val salamancer = Create(100, 100, a::oSalamancer);
    EXPECT_EQ(V(salamancer, psychicTimer), 900);
    EXPECT_EQ(V(salamancer, canRandomize), 0);
}

// ---- gadget contacts ----

class GadgetContact : public SpecialEnemy {
protected:
    void SetUp() override {
        SpecialEnemy::SetUp();
        if (HasFatalFailure()) return;
        activate = std::make_unique<Swap>(attackPillar_Activate, specialtest_Activate);
        impact = std::make_unique<Swap>(effect_Impact_Attack, specialtest_Impact);
        collect = std::make_unique<Swap>(collision_Collectible, specialtest_Collect);
    }
    void TearDown() override {
        // Released in the reverse order of SetUp and before the base fixture releases the sound
        // recorder and tears down the stage.
        collect.reset();
        impact.reset();
        activate.reset();
        SpecialEnemy::TearDown();
    }
    // A 64 x 64 pillar with its top-left corner at (100, 100).
    Val Pillar() {
        Val pillar = Create(100, 100, a::pPlatform_AttackPillar);
        Of(pillar)[sprite_index] = Spr(kBox);
        Of(pillar)[image_xscale] = 4;
        Of(pillar)[image_yscale] = 4;
        // A pillar that is pausing refuses strikes, so it has to start at 0 to be ready for the
        // first one.
        Of(pillar)[collisionPause] = 0;
        return pillar;
    }
    // Puts the enemy's centre at x and its bottom edge `below` under the
    // pillar's top.
    void Place(const Val& enemy, const Val& pillar, double atX, double below) {
        Of(enemy)[x] = atX;
        // Moves y by the distance between the wanted and the present bottom edge, which works
        // wherever the sprite's origin lies. With the pillar's top at 100, below at 20 and the
        // enemy's bottom at 8, y goes up by 112 and the bottom ends at 120.
        Of(enemy)[y] = V(enemy, y) + (V(pillar, bbox_top) + below - V(enemy, bbox_bottom));
    }
    std::unique_ptr<Swap> activate, impact, collect;
};

TEST_F(GadgetContact, AnEnemyStrikesAPillarOnlyWellInsideIt) {
    Val pillar = Pillar();
    Val enemy = Create(0, 0, a::oStaunchinFollow);
    const double left = V(pillar, bbox_left), right = V(pillar, bbox_right);
    struct Case {
        double atX, below;
        bool strikes;
    };
    // The limits are strict. With a left edge at 100, an enemy at x 110 is refused and one at 111
    // strikes; a bottom edge 5 under the top is refused and one 6 under it strikes. The right side
    // mirrors the left.
    const Case cases[] = {
        {left + 32, 5, false},  {left + 10, 20, false}, {right - 10, 20, false},
        {left + 11, 6, true},   {right - 11, 20, true},
    };
    for (const Case& c : cases) {
        g_activated.clear();
        g_heard.clear();
        // A strike leaves the pause at 60, which would make the pillar refuse the next case
        // whatever its position.
        Of(pillar)[collisionPause] = 0;
        Place(enemy, pillar, c.atX, c.below);
        Touch(enemy, pillar, a::pPlatform_AttackPillar);
        EXPECT_EQ(g_activated.size(), c.strikes ? 1u : 0u) << c.atX << " " << c.below;
        EXPECT_EQ(V(pillar, collisionPause), c.strikes ? 60 : 0);
        if (!c.strikes) continue;
        EXPECT_EQ(g_activated[0], V(pillar, id));
        // g_impacts is emptied only after a strike, not at the start of each round. An impact
        // effect wrongly made by one of the refused cases would therefore still be there and make
        // this count more than 1.
        ASSERT_EQ(g_impacts.size(), 1u);
        EXPECT_EQ(g_impacts[0], V(enemy, id));
        g_impacts.clear();
        ASSERT_EQ(g_heard.size(), 1u);
        EXPECT_EQ(g_heard[0].sound, a::kSoundPillarRingStaunchin);
        EXPECT_EQ(g_heard[0].priority, 100);
        EXPECT_DOUBLE_EQ(g_heard[0].gain, 0.8);
    }
    // A struck pillar ignores every strike while it pauses.
    g_activated.clear();
    // The position used here is well inside the limits, so the pause alone can be what stops the
    // strike.
    Of(pillar)[collisionPause] = 60;
    Place(enemy, pillar, left + 32, 20);
    Touch(enemy, pillar, a::pPlatform_AttackPillar);
    EXPECT_TRUE(g_activated.empty());
}

TEST_F(GadgetContact, OnlyALaunchedTaptapStrikesPillarsAndCollects) {
    Val pillar = Pillar();
    Val taptap = Create(0, 0, a::oTaptap);
    Place(taptap, pillar, V(pillar, bbox_left) + 32, 20);
    Val coin = Create(0, 0, a::pCollectible);
    Of(coin)[soundPlayed] = 0;
    // Active but not launched: for this kind 1 is not enough, and only the 9999 set further down
    // counts as launched.
    Of(taptap)[isActive] = 1;
    Touch(taptap, pillar, a::pPlatform_AttackPillar);
    Touch(taptap, coin, a::pCollectible);
    EXPECT_TRUE(g_activated.empty());
    EXPECT_TRUE(g_collected.empty());

    Of(taptap)[isActive] = 9999;
    Touch(taptap, pillar, a::pPlatform_AttackPillar);
    // The list has not been cleared since the test began, so a count of 1 also proves that the
    // contacts before the launch made no sound.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundPillarRingTaptap);
    EXPECT_EQ(g_activated.size(), 1u);
    Touch(taptap, coin, a::pCollectible);
    ASSERT_EQ(g_collected.size(), 1u);
    // The collector is given by its base object as well as its id, so a collectible can tell the
    // kind of enemy that took it.
    EXPECT_EQ(g_collected[0].first, a::oTaptap);
    EXPECT_EQ(g_collected[0].second, V(taptap, id));

    // A collectible already sounding only has its alarm brought on.
    g_collected.clear();
    Of(coin)[soundPlayed] = 1;
    Of(coin)[names::alarm][0] = 30;
    Touch(taptap, coin, a::pCollectible);
    EXPECT_TRUE(g_collected.empty());
    // Brought from 30 down to 1, the alarm goes off at the next count. The collecting routine must
    // not run again, or the same collectible would be taken twice.
    EXPECT_EQ(Number(Of(coin)[names::alarm][0]), 1);
}

TEST_F(GadgetContact, AThrillNeckCannonEnemyEntersOneCannonOnly) {
    Val enemy = Create(0, 0, a::oThrillNeckCannon);
    Val first = Create(0, 0, a::pCannon);
    Val second = Create(0, 0, a::pCannon);
    // 9999 marks the enemy as ready to enter a cannon, and -4 in state_CANNON_ID means it sits in
    // none. Both are needed for the contact to take effect.
    Of(enemy)[pause_Action2] = 9999;
    Of(enemy)[state_CANNON_ID] = -4;
    Touch(enemy, first, a::pCannon);
    EXPECT_EQ(V(enemy, state_CANNON_ID), V(first, id));
    // The enemy's pause is one and a half times the cannon's own countdown window: a window of 40
    // would give a pause of 60.
    EXPECT_DOUBLE_EQ(V(enemy, pause_Action), V(first, fire_Countdown_Window) * 1.5);
    EXPECT_EQ(V(enemy, pause_Action2), 0);
    EXPECT_DOUBLE_EQ(V(first, squish_XScale), 1.25);
    EXPECT_DOUBLE_EQ(V(first, squish_YScale), 1.25);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundCannonEnter);
    EXPECT_EQ(g_heard[0].priority, 90);
    EXPECT_DOUBLE_EQ(g_heard[0].gain, 0.7);
    // Sitting in the first, even when ready again, it ignores the second.
    Of(enemy)[pause_Action2] = 9999;
    // Readiness has been restored, so only the cannon id already held can make the enemy refuse.
    // The sound count staying at 1 shows that the second contact did nothing audible either.
    Touch(enemy, second, a::pCannon);
    EXPECT_EQ(V(enemy, state_CANNON_ID), V(first, id));
    EXPECT_EQ(g_heard.size(), 1u);
}

// ---- the locodile ----

TEST_F(SpecialEnemy, ALocodileSinksOnlyUnderALanding) {
    Val loco = Create(100, 100, a::oLocodile);
    EXPECT_DOUBLE_EQ(V(loco, vSpeed_Min), -0.125);
    EXPECT_DOUBLE_EQ(V(loco, vSpeed_Max), 1);
    EXPECT_DOUBLE_EQ(V(loco, gravityStrength_Normal), 0.0125);
    EXPECT_DOUBLE_EQ(V(loco, gravityStrength_Swim), -0.0175);
    EXPECT_GE(V(loco, blinkTimer), 300);
    EXPECT_LE(V(loco, blinkTimer), 480);
    // A known window, so the pause that follows a push can be compared with an exact number.
    Of(loco)[collisionPause_Window] = 12;
    Val p = Player(100, 90, 0);
    struct Case {
        double playerSpeed, baseState, before, after;
    };
    // A landing at speed 2 or more pushes, while 1.99 does not. The push adds 0.2 to a sinking
    // speed, so 0.5 becomes 0.7. A rising locodile at -0.3 ends at 0.2 and not at -0.1, so its
    // upward speed does not weaken the push. A player in base state 21 pushes by 0.3.
    const Case cases[] = {
        {2, 0, 0.5, 0.7}, {1.99, 0, 0.5, 0.5}, {3, 0, -0.3, 0.2}, {3, 21, 0, 0.3},
    };
    for (const Case& c : cases) {
        Of(p)[speed_V] = c.playerSpeed;
        Of(p)[baseState] = c.baseState;
        Of(loco)[speed_V] = c.before;
        Of(loco)[collisionPause] = 0;
        Touch(loco, p, a::pPlayer);
        EXPECT_NEAR(V(loco, speed_V), c.after, 1e-9) << c.playerSpeed << " " << c.before;
        // An unchanged speed in the table stands for no push, and then the pause must stay at 0. A
        // case whose push happened to leave the speed as it was could not be expressed this way.
        EXPECT_EQ(V(loco, collisionPause), Eq(c.before, c.after) ? 0 : 12);
    }
    // A partner pushes only while its player throws it.
    Val partner = Player(100, 90, 1);
    // Turns the second player into a partner that belongs to the first. Its falling speed of 3
    // would be enough for a push, so only the first player's throw state decides between the two
    // touches.
    Of(partner)[isPlayer] = 0;
    Of(partner)[isTurtle] = 1;
    Of(partner)[otherPlayer] = p;
    Of(partner)[speed_V] = 3;
    Of(p)[substate_THROW_PLAYER] = 0;
    Of(loco)[speed_V] = 0;
    Touch(loco, partner, a::pPlayer);
    EXPECT_EQ(V(loco, speed_V), 0);
    Of(p)[substate_THROW_PLAYER] = 1;
    Touch(loco, partner, a::pPlayer);
    EXPECT_DOUBLE_EQ(V(loco, speed_V), 0.2);
    // Its animation ends on its own sprite only while inactive.
    Of(loco)[sprite_index] = Spr(a::kSpriteLocodileBlink);
    Of(loco)[isActive] = 1;
    Perform(loco, 7, 7);
    EXPECT_EQ(V(loco, sprite_index), a::kSpriteLocodileBlink);
    Of(loco)[isActive] = 0;
    Perform(loco, 7, 7);
    EXPECT_EQ(V(loco, sprite_index), a::kSpriteLocodile);
}

// ---- the jellibonz ----

TEST_F(SpecialEnemy, JellibonzGroupByLayerAndFinishTheirSpawns) {
    Swap bubble(effect_Bubble, specialtest_Bubble);
    // Creates at a chosen depth, because the creation event itself compares the depth with the
    // front layer and a later change would come too late.
    auto make = [&](double d, int32_t object) { return frame->Call(fn::instance_create_depth, 0, 0, d, Obj(object)); };
    // bonzCycle is set when the depth is at or in front of the front layer, smaller depths being
    // nearer: -300 counts and -299 does not. The second layer value, -1, shows that the limit
    // follows the global and is not a fixed number.
    global[g::layer_Objects_Front] = -300;
    EXPECT_TRUE(IsTrue(Of(make(-300, a::oJellibonz))[bonzCycle]));
    EXPECT_FALSE(IsTrue(Of(make(-299, a::oJellibonz))[bonzCycle]));
    global[g::layer_Objects_Front] = -1;
    EXPECT_TRUE(IsTrue(Of(make(-1, a::oJellibonz))[bonzCycle]));
    EXPECT_FALSE(IsTrue(Of(make(0, a::oJellibonz))[bonzCycle]));

    Val bonz = make(0, a::kJellibonzC);
    EXPECT_EQ(V(bonz, isActive), 0);
    EXPECT_EQ(V(bonz, isBonz), 1);
    EXPECT_EQ(V(bonz, hazardSFX), a::kSoundJellibonz);
    EXPECT_EQ(V(bonz, spawnInSprite), a::kSpriteJellibonzC);
    EXPECT_EQ(V(bonz, activeSprite), a::kSpriteJellibonzC + 3);
    // Another sprite's end changes nothing.
    Of(bonz)[sprite_index] = Spr(kBox);
    Perform(bonz, 7, 7);
    EXPECT_EQ(V(bonz, sprite_index), kBox);
    EXPECT_TRUE(g_bubbles.empty());
    // The end of the spawn-in sprite makes the jellibonz active, changes it to its active sprite
    // and lets out one bubble. Its sideways speed varies, so only its range is checked.
    Of(bonz)[sprite_index] = Of(bonz)[spawnInSprite];
    Perform(bonz, 7, 7);
    EXPECT_EQ(V(bonz, sprite_index), V(bonz, activeSprite));
    EXPECT_EQ(V(bonz, isActive), 1);
    ASSERT_EQ(g_bubbles.size(), 1u);
    EXPECT_GE(g_bubbles[0].first, -1);
    EXPECT_LE(g_bubbles[0].first, 1);
    EXPECT_EQ(g_bubbles[0].second, a::kSpriteBubble);
    Of(bonz)[sprite_index] = Of(bonz)[spawnOutSprite];
    Perform(bonz, 7, 7);
    EXPECT_EQ(V(bonz, sprite_index), V(bonz, inactiveSprite));
    // The spawn-out changes the sprite to the inactive one but leaves isActive at 1, so the flag
    // alone does not tell whether the jellibonz is showing.
    EXPECT_EQ(V(bonz, isActive), 1);
    ASSERT_EQ(g_bubbles.size(), 2u);
    // This second bubble gets no sideways speed: NaN is what Number records for undefined.
    EXPECT_TRUE(std::isnan(g_bubbles[1].first));
}

// ---- markers that configure enemies ----

class Markers : public SpecialEnemy {
protected:
    // A marker as placed: its parent's settings, nothing kept or delayed.
    Val Marker(int32_t object, double px, double py) {
        Val inst = Create(px, py, object);
        // These are written after creation and override what it left, so that a marker acts at
        // once, is used up, and ignores no enemy. A test that wants a kept marker sets dontDestroy
        // again.
        Of(inst)[destroyDelay] = 0;
        Of(inst)[dontDestroy] = 0;
        Of(inst)[ignore] = -4;
        return inst;
    }
    // An enemy of the balloon-carrying kind (an enemy object taking that
    // kind as its base).
    Val Mouse(double px, double py) {
        Val inst = Create(px, py, a::oMinchi);
        // Changed only after creation, so the instance has been set up as an oMinchi while the
        // attribute pass sees the balloon-carrying kind in baseObject.
        Of(inst)[baseObject] = Obj(a::kRegionEnemyB);
        // No balloon yet. A marker may serve only an enemy whose trackTarget is empty, so this has
        // to be -4 before a pass.
        Of(inst)[trackTarget] = -4;
        Of(inst)[beware] = 0;
        return inst;
    }
    // One frame of the attribute pass, as the enemy batcher runs it.
    void Pass() {
        // Made at the first pass and used again by later ones, so that repeated passes run on the
        // same instance.
        if (!Exists(passer)) passer = Create(0, 0, a::pObject);
        for (auto each : frame->With(passer)) frame->Call(object_Attributes, undefined);
    }
    Val passer;
};

TEST_F(Markers, MarkersTakeTheirMaskAndColour) {
    struct Case {
        int32_t object, mask;
        double colour;
    };
    const Case cases[] = {
        {a::oAttribute_BalloonMouse_Beware, a::kSpriteBalloonMarkerMask, NAN},
        {a::oAttribute_BalloonMouse_Blue, a::kSpriteBalloonMarkerMask, 0},
        {a::oAttribute_BalloonMouse_Yellow, a::kSpriteBalloonMarkerMask, 4},
        {a::oAttribute_Bee_Lance, a::kSpriteBeeMarkerMask, NAN},
    };
    for (const Case& c : cases) {
        Val marker = Create(0, 0, c.object);
        EXPECT_EQ(V(marker, mask_index), c.mask) << c.object;
        // NaN in the table means that the marker must not have the variable at all, which is asked
        // with Has. It needs isnan because NaN does not compare equal even to itself.
        if (std::isnan(c.colour)) {
            EXPECT_FALSE(frame->Has(marker, regionVariant)) << c.object;
        } else {
            EXPECT_EQ(V(marker, regionVariant), c.colour) << c.object;
        }
    }
}

TEST_F(Markers, ABeeUnderAHelmetAndAShieldWearsBoth) {
    Val bee = Create(100, 100, a::oBeevy);
    Val helmet = Marker(a::oAttribute_Bee_Helmet, 100, 100);
    Val shield = Marker(a::oAttribute_Bee_Shield, 100, 100);
    // One pass more than there are markers, so the result does not depend on both being used in
    // the same pass or on which of them goes first.
    for (int n = 0; n < 3; ++n) Pass();
    // Helmet and shield fill different accessory slots, so neither replaces the other. The flags
    // below are the sum of both markers' changes.
    EXPECT_EQ(Number(Of(bee)[accessoryVariants][0]), 3);
    EXPECT_EQ(Number(Of(bee)[accessoryVariants][1]), 5);
    for (kwl::Var* v : {&canBeJumped, &canBeGroundPounded, &canBeAttacked_Front}) EXPECT_EQ(V(bee, *v), 0);
    for (kwl::Var* v : {&deflectsIdle, &deflectsAttacks, &deflectsTurtle}) EXPECT_EQ(V(bee, *v), 1);
    EXPECT_FALSE(Exists(helmet));
    EXPECT_FALSE(Exists(shield));
}

// A colour marker hangs one balloon of its colour on the first enemy that
// takes it and goes, unless it is kept; the balloon hangs over its enemy.
// The markers here are yellow and blue: a new balloon is red until its
// marker colours it.
TEST_F(Markers, AColourMarkerGivesOneBalloonUnlessKept) {
    // Both mice stand on the same spot under the marker. If the marker outlived its first use, the
    // second pass would give the other mouse a balloon too.
    Val first = Mouse(100, 100);
    Val second = Mouse(100, 100);
    Val yellow = Marker(a::oAttribute_BalloonMouse_Yellow, 100, 100);
    Pass();
    Pass();
    EXPECT_FALSE(Exists(yellow));
    // Which mouse is reached first depends on the order in which instances are visited, so the
    // carrier is found out and not assumed.
    const bool firstTook = !Eq(Of(first)[trackTarget], -4);
    Val carrier = firstTook ? first : second;
    Val other_ = firstTook ? second : first;
    EXPECT_EQ(V(other_, trackTarget), -4);
    Val balloon = Of(carrier)[trackTarget];
    ASSERT_TRUE(Exists(balloon));
    EXPECT_EQ(V(balloon, regionVariant), 4) << "the balloon is not the yellow marker's colour";
    // The link runs both ways: the carrier's trackTarget is the balloon, and the balloon's is the
    // carrier. The balloon needs its side of it to follow in the step below.
    EXPECT_EQ(V(balloon, trackTarget), V(carrier, id));
    EXPECT_EQ(V(balloon, dealsDamage), 0);
    EXPECT_EQ(V(balloon, hover_Timer_Max), 0);

    // The carrier is turned to the left and moved, so that the balloon's own step has to work out
    // a new place. The offset goes against the facing: 50 + 4.5 gives 54.5, and 80 - 20 gives 60.
    Of(carrier)[object_Direction] = -1;
    Of(carrier)[image_xscale] = -1;
    Of(carrier)[x] = 50;
    Of(carrier)[y] = 80;
    Of(carrier)[beware] = 1;
    Of(carrier)[isSpawned] = 1;
    Perform(balloon, 3, 0);
    EXPECT_DOUBLE_EQ(V(balloon, x), 54.5);
    EXPECT_EQ(V(balloon, y), 60);
    EXPECT_EQ(V(balloon, image_xscale), -1);
    EXPECT_EQ(V(balloon, beware), 1);
    // Ten less in depth draws the balloon in front of the enemy that carries it.
    EXPECT_EQ(V(balloon, depth), V(carrier, depth) - 10);

    // Kept, the marker serves each enemy in turn.
    Val kept = Marker(a::oAttribute_BalloonMouse_Blue, 100, 100);
    Of(kept)[dontDestroy] = 1;
    // The carrier was moved and turned above. It has to be back under the marker, or the passes
    // would find only one mouse there.
    Of(carrier)[x] = 100;
    Of(carrier)[y] = 100;
    Of(carrier)[image_xscale] = 1;
    // Empties both links, so both mice count as having no balloon. The yellow balloon is not
    // destroyed by this.
    Of(first)[trackTarget] = -4;
    Of(second)[trackTarget] = -4;
    Pass();
    Pass();
    EXPECT_TRUE(Exists(kept));
    for (const Val& mouse : {first, second}) {
        Val blue = Of(mouse)[trackTarget];
        ASSERT_TRUE(Exists(blue)) << "a mouse under the kept marker carries no balloon";
        EXPECT_EQ(V(blue, regionVariant), 0) << "a balloon is not the blue marker's colour";
    }
}

TEST_F(Markers, AReleasedBalloonRisesOrGoes) {
    Val balloon = Create(100, 100, a::oBalloon);
    Of(balloon)[isSpawned] = 1;
    Of(balloon)[speed_V] = 0;
    // Each step adds -0.1, so fifteen steps reach -1.5. The sixteenth must change nothing, which
    // shows that the rising speed is capped there. Repeated sums of 0.1 are not exact, hence the
    // tolerance.
    for (int n = 0; n < 15; ++n) Perform(balloon, 3, 0);
    EXPECT_NEAR(V(balloon, speed_V), -1.5, 1e-9);
    Perform(balloon, 3, 0);
    EXPECT_NEAR(V(balloon, speed_V), -1.5, 1e-9);
    // With the flag off, a balloon that has no enemy removes itself at its next step.
    Of(balloon)[isSpawned] = 0;
    Perform(balloon, 3, 0);
    EXPECT_FALSE(Exists(balloon));
    // A balloon whose enemy has gone without releasing it stays put.
    Val orphan = Create(100, 100, a::oBalloon);
    Val gone = Create(0, 0, a::pObject);
    // The link now names an instance that no longer exists, which is not the same as -4, the mark
    // of a released balloon. The step has to cope with it without moving or destroying the
    // balloon.
    Of(orphan)[trackTarget] = gone;
    frame->Call(fn::instance_destroy, gone);
    Perform(orphan, 3, 0);
    EXPECT_TRUE(Exists(orphan));
    EXPECT_EQ(V(orphan, x), 100);
}

// ---- the alter-enemy marker ----

TEST_F(Markers, AnAlterMarkerActsOnlyOnTheContactItsModeSelects) {
    Val enemy = Create(100, 100, a::oMinchi);
    Val p = Player(0, 0, 0);
    Val alter = Create(0, 0, a::oAlterEnemy);
    EXPECT_EQ(V(alter, target_Object), -4);
    // A coordinate left undefined means that the marker does not move its target along that axis.
    EXPECT_TRUE(std::isnan(V(alter, xx)));
    // Its target gone, a player's touch changes nothing and it stays.
    Touch(alter, p, a::pPlayer);
    EXPECT_TRUE(Exists(alter));
    // An enemy touching a player-mode marker changes nothing.
    Of(alter)[target_Object] = enemy;
    Of(alter)[action] = "SET"_s;
    Of(alter)[move_Speed] = 3;
    // Only xx is given, so the enemy must go to x 40 while its y stays at 100.
    Of(alter)[xx] = 40;
    // The marker is in player mode here, since enemyActivated has not been set, so even the
    // contact of its own target must neither change anything nor use the marker up.
    Touch(alter, enemy, a::pEnemy_1_Collision);
    EXPECT_TRUE(Exists(alter));
    EXPECT_EQ(V(enemy, x), 100);
    Touch(alter, p, a::pPlayer);
    EXPECT_FALSE(Exists(alter));
    EXPECT_EQ(V(enemy, x), 40);
    // The origin moves with the enemy. Otherwise whatever returns it to its origin would undo the
    // move.
    EXPECT_EQ(V(enemy, origin_X), 40);
    EXPECT_EQ(V(enemy, y), 100);
    EXPECT_EQ(V(enemy, move_Speed), 3);

    // Enemy mode, kept: the touching enemy's speed flips at every contact;
    // a player's touch does nothing.
    Val inverter = Create(0, 0, a::oAlterEnemy);
    Of(inverter)[enemyActivated] = 1;
    Of(inverter)[dontDestroy] = 1;
    Of(inverter)[target_Object] = enemy;
    Of(inverter)[action] = "INVERT"_s;
    // In this mode the marker's own speed is not copied to the enemy: 3 becomes -3, not 1 or -1,
    // and the next contact turns it back to 3.
    Of(inverter)[move_Speed] = 1;
    Touch(inverter, p, a::pPlayer);
    EXPECT_EQ(V(enemy, move_Speed), 3);
    Touch(inverter, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(enemy, move_Speed), -3);
    Touch(inverter, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(enemy, move_Speed), 3);
    // dontDestroy keeps the marker after use, which is what lets the second contact above take
    // effect.
    EXPECT_TRUE(Exists(inverter));
}

// ---- the ekkobra ----

TEST_F(Markers, EkkobraMarkersGiveTheirNumberToTheEnemyUnderThem) {
    const std::pair<int32_t, double> heads[] = {{a::kEkkobraHead1, 1}, {a::kEkkobraHead3, 3}, {a::oEkkobra_Head, 3}};
    for (const auto& [object, col_] : heads) EXPECT_EQ(V(Create(0, 0, object), col), col_) << object;
    const std::pair<int32_t, double> petals_[] = {{a::kEkkobraPetals2, 2}, {a::kEkkobraPetals5, 5}, {a::oEkkobra_Petals, 5}};
    for (const auto& [object, col_] : petals_) EXPECT_EQ(V(Create(0, 0, object), col), col_) << object;
    // Given an object and not an instance, instance_destroy removes every instance of that object,
    // so these samples are gone before the enemies below look for markers.
    frame->Call(fn::instance_destroy, Obj(a::oEkkobra_Head));
    frame->Call(fn::instance_destroy, Obj(a::oEkkobra_Petals));

    // Placed: the room start reads the markers over it.
    global[g::room_JustStarted] = 1;
    Val marked = Create(100, 100, a::oEkkobra);
    Val plain = Create(200, 100, a::oEkkobra);
    global[g::room_JustStarted] = 0;
    Val head = Create(100, 100, a::kEkkobraHead2);
    Val petal = Create(100, 100, a::kEkkobraPetals4);
    Val far = Create(300, 100, a::kEkkobraPetals1);
    // The markers are found by overlap, so each needs a sprite with an extent. The third lies at x
    // 300, away from both enemies.
    for (const Val& m : {head, petal, far}) Of(m)[sprite_index] = Spr(kBox);
    Of(plain)[regionVariant] = 0;
    Perform(marked, 7, 4);
    Perform(plain, 7, 4);
    EXPECT_EQ(V(marked, petals), 4);
    // The petal number is taken over as it is, 4 for 4, while head number 2 ends as region variant
    // 1.
    EXPECT_EQ(V(marked, regionVariant), 1);
    EXPECT_EQ(V(marked, canBeAttacked_Front), 0);
    EXPECT_EQ(V(marked, deflectsTurtle), 1);
    EXPECT_EQ(V(plain, petals), 0);
    EXPECT_EQ(V(plain, regionVariant), 0);
    EXPECT_FALSE(Exists(head));
    EXPECT_FALSE(Exists(petal));
    // Only the markers that were used are destroyed; one that lies over no enemy stays.
    EXPECT_TRUE(Exists(far));
}

// ---- the grabbing enemy ----

namespace {
// Records calls as text, in the order they are made, for the grabbing enemy and the twister alike.
// SpecialEnemy::SetUp does not empty it, so each test or fixture that reads it has to clear it
// first.
std::vector<std::string> g_grabCalls;
}  // namespace

}  // namespace

// The unnamed namespace is closed around these routines, so that they are defined at global scope.
// They can still reach g_grabCalls, whose name is visible to the end of this source.
KWL_ROUTINE_NAMED(specialtest_Hook, "specialtest_Hook", 0) { g_grabCalls.push_back("hook"); }
KWL_ROUTINE_NAMED(specialtest_SetState, "specialtest_SetState", 1) {
    g_grabCalls.push_back("state " + std::to_string(static_cast<int>(Number(arg(0)))));
}

namespace {

TEST_F(SpecialEnemy, TheGrabbingEnemyShowsItsHandOnlyWhileHolding) {
    // Holds back the room start during creation, so the enemy can be seen in the state before it
    // has a hand: frontHand is -1.
    global[g::room_JustStarted] = 1;
    Val grabba = Create(100, 100, a::oGrabba);
    global[g::room_JustStarted] = 0;
    EXPECT_EQ(V(grabba, frontHand), -1);
    EXPECT_EQ(V(grabba, canDie), 0);
    EXPECT_EQ(V(grabba, dropTimer), 36);
    // Before its room start the end step leaves every hand alone.
    Val loose = Create(0, 0, a::oGrabba_FrontHand);
    Of(loose)[visible] = 1;
    Perform(grabba, 3, 2);
    EXPECT_EQ(V(loose, visible), 1);

    global[g::layer_Objects_Front] = -300;
    Perform(grabba, 7, 4);
    Val hand = Of(grabba)[frontHand];
    ASSERT_TRUE(Exists(hand));
    // The hand lies 50 behind the front layer: -300 + 50.
    EXPECT_EQ(V(hand, depth), -250);
    EXPECT_EQ(V(hand, parent), V(grabba, id));
    EXPECT_EQ(V(grabba, saved_DealsDamage), 0);
    Of(grabba)[isSpawned] = 1;
    // Base state 19 is the holding state; in state 0, set further down, the enemy's own end step
    // hides the hand again.
    Of(grabba)[baseState] = 19;
    Of(grabba)[x] = 130;
    Of(grabba)[image_index] = 2;
    // The enemy's end step goes first and the hand's second, so the hand sees this frame's
    // position and image and does not trail a frame behind.
    Perform(grabba, 3, 2);
    Perform(hand, 3, 2);
    EXPECT_EQ(V(hand, visible), 1);
    EXPECT_EQ(V(hand, x), 130);
    EXPECT_EQ(V(hand, image_index), 2);
    Of(grabba)[baseState] = 0;
    Perform(grabba, 3, 2);
    EXPECT_EQ(V(hand, visible), 0);
    EXPECT_EQ(V(grabba, last_Y), V(grabba, y));
}

TEST_F(SpecialEnemy, TheGrabbingEnemyCatchesOnlyAPlayerItCan) {
    Swap hook(collision_Hook, specialtest_Hook);
    Swap setState(set_State, specialtest_SetState);
    Val grabba = Create(100, 100, a::oGrabba);
    Val p = Player(100, 100, 0);
    struct Case {
        double spawned, baseState, warping, moth;
        // Null means that neither routine may be called at all.
        const char* call;
    };
    // A free player is hooked. An enemy not spawned, a player in base state 40 or one who is
    // warping gets a call of set_State with 0 instead. In moth mode the contact is ignored and
    // nothing is called.
    const Case cases[] = {
        {1, 0, 0, 0, "hook"},    {0, 0, 0, 0, "state 0"}, {1, 40, 0, 0, "state 0"},
        {1, 0, 1, 0, "state 0"}, {1, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        g_grabCalls.clear();
        Of(grabba)[isSpawned] = c.spawned;
        Of(p)[baseState] = c.baseState;
        global[g::player_Warping] = c.warping;
        global[g::mothMode][0] = c.moth;
        Touch(grabba, p, a::pPlayer);
        if (c.call == nullptr) {
            EXPECT_TRUE(g_grabCalls.empty());
        } else {
            ASSERT_EQ(g_grabCalls.size(), 1u);
            EXPECT_EQ(g_grabCalls[0], c.call);
        }
    }
}

}  // namespace

KWL_ROUTINE_NAMED(specialtest_Record, "specialtest_Record", 2) {
    g_grabCalls.push_back("call " + std::to_string(static_cast<int>(Number(arg(0)))));
}
// The effect's position is taken from the instance it runs on, cut to a whole number.
KWL_ROUTINE_NAMED(specialtest_Burst, "specialtest_Burst", 4) {
    g_grabCalls.push_back("burst at " + std::to_string(static_cast<int>(Number(self[y]))));
}
KWL_ROUTINE_NAMED(specialtest_Hurt, "specialtest_Hurt", 1) {
    g_grabCalls.push_back("hurt " + std::to_string(static_cast<int>(Number(arg(0)))));
}
KWL_ROUTINE_NAMED(specialtest_Damage, "specialtest_Damage", 6) {
    // The first number is 1 when the instance running the routine is also the one named as the
    // target, and 0 otherwise.
    g_grabCalls.push_back("damage " + std::to_string(Number(self[id]) == Number(arg(0))) + " " +
                          std::to_string(static_cast<int>(Number(arg(1)))));
}

namespace {

// ---- the twister ----

class Twister : public SpecialEnemy {
protected:
    void SetUp() override {
        SpecialEnemy::SetUp();
        if (HasFatalFailure()) return;
        g_grabCalls.clear();
        // Creation already plays the wind loop, so g_heard holds one entry when each test starts;
        // tests that count later sounds clear it first.
        twister = Create(100, 100, a::oTwister);
    }
    Val twister;
};

TEST_F(Twister, ItsWindLoopStartsAtCreationAndStopsWithIt) {
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundTwisterWind);
    EXPECT_EQ(g_heard[0].priority, 100);
    EXPECT_DOUBLE_EQ(g_heard[0].gain, 0.9);
    // The band in which a caught player is held is 20 high and ends 55 above the bottom of the
    // room: in a room 300 high it would reach from 225 to 245.
    const double bottom = Real(Of(twister)[room_height]) - 55;
    EXPECT_EQ(V(twister, rHB), bottom);
    EXPECT_EQ(V(twister, rHT), bottom - 20);
    EXPECT_DOUBLE_EQ(V(twister, push_H), -2.9);
    Perform(twister, 7, 5);
    EXPECT_EQ(V(twister, sfx_Action), -1);
}

TEST_F(Twister, ItDrawsInOnlyWhatIsCloseUnlessPaused) {
    // The recorder answered -1 when the twister was created, so an actual playing sound is put
    // there before its step runs.
    Of(twister)[sfx_Action] = frame->Call(fn::audio_play_sound, kwl::Frame::AssetRef(REF_SOUND, a::kSoundTwisterWind), 0, true);
    Val near = Create(120, 100, a::kTwisterDrawnIn);
    // One lies 20 away and the other 100, on the same side, so only the distance sets them apart.
    Val far = Create(200, 100, a::kTwisterDrawnIn);
    for (const Val& v : {near, far}) Of(v)[sprite_index] = Spr(kBox);
    global[g::pause_All] = 1;
    Perform(twister, 3, 0);
    EXPECT_EQ(V(near, x), 120);
    global[g::pause_All] = 0;
    Perform(twister, 3, 0);
    // One step draws it half a pixel towards the twister. The paused step before it must have
    // moved nothing, or the result would be 119.
    EXPECT_DOUBLE_EQ(V(near, x), 119.5);
    EXPECT_EQ(V(far, x), 200);
}

TEST_F(Twister, ACaughtPlayerIsHeldInTheBandAndBlownAlong) {
    Swap hurt(sound_Damage, specialtest_Hurt);
    Swap state(set_State, specialtest_Record);
    Val p = Player(100, 0, 0);
    // At 0 the player is not yet marked as caught; the first contact raises it to 9999, and that
    // mark is what keeps the later ones silent.
    Of(p)[collisionPause2] = 0;
    g_heard.clear();
    g_grabCalls.clear();
    Touch(twister, p, a::pPlayer);
    // The player came from above at y 0 and is put on the top edge of the band. Below, from 10000,
    // it is put on the bottom edge instead.
    EXPECT_EQ(V(p, y), V(twister, rHT));
    EXPECT_EQ(V(p, speed_V), -1);
    EXPECT_DOUBLE_EQ(V(p, accel_Deflect), -2.9);
    EXPECT_EQ(V(p, collisionPause2), 9999);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundTwisterCatch);
    // Only the first and last calls are fixed: the damage sound comes first and state 16 last.
    // Other state calls may lie between them.
    ASSERT_GE(g_grabCalls.size(), 2u);
    EXPECT_EQ(g_grabCalls.front(), "hurt 0");
    EXPECT_EQ(g_grabCalls.back(), "call 16");
    // Caught again while still marked: pushed and held, silently.
    g_heard.clear();
    g_grabCalls.clear();
    Of(p)[y] = 10000;
    Touch(twister, p, a::pPlayer);
    EXPECT_EQ(V(p, y), V(twister, rHB));
    EXPECT_TRUE(g_heard.empty());
    ASSERT_FALSE(g_grabCalls.empty());
    // The state is set again on a repeated contact, but the damage sound must not come first any
    // more.
    EXPECT_NE(g_grabCalls.front(), "hurt 0");
    EXPECT_EQ(g_grabCalls.back(), "call 16");

    // A partner only while thrown, and then without sound or state.
    Val partner = Player(100, 0, 1);
    // Makes the second player a companion of the first, whose throw state then decides whether the
    // twister may take it.
    Of(partner)[isPlayer] = 0;
    Of(partner)[isCompanion] = 1;
    Of(partner)[otherPlayer] = p;
    Of(partner)[speed_H] = 0;
    Of(p)[substate_THROW_PLAYER] = 0;
    g_grabCalls.clear();
    Touch(twister, partner, a::pPlayer);
    EXPECT_EQ(V(partner, y), 0);
    Of(p)[substate_THROW_PLAYER] = 1;
    Touch(twister, partner, a::pPlayer);
    // A thrown partner gets the push straight in its speed, where a player gets it in
    // accel_Deflect.
    EXPECT_DOUBLE_EQ(V(partner, speed_H), -2.9);
    EXPECT_EQ(V(partner, y), V(twister, rHT));
    EXPECT_TRUE(g_grabCalls.empty());
    EXPECT_TRUE(g_heard.empty());
    // Ignoring players, it leaves them be.
    Of(twister)[ignorePlayer] = 1;
    Of(p)[y] = 0;
    Touch(twister, p, a::pPlayer);
    EXPECT_EQ(V(p, y), 0);
}

TEST_F(Twister, ItBurstsRopeBridgesAndHitsEnemyShots) {
    Swap damage(enemy_Damage, specialtest_Damage);
    Swap burst(effect_Crate_Explode, specialtest_Burst);
    Val bridge = Create(100, 100, a::oOneWay_T_RopeBridge);
    Of(bridge)[sprite_index] = Spr(kBox);
    // Read before the contact, because the bridge can no longer be asked for its child once it is
    // destroyed.
    Val rope = Of(bridge)[child];
    Touch(twister, bridge, a::oOneWay_T_RopeBridge);
    EXPECT_FALSE(Exists(bridge));
    EXPECT_FALSE(Exists(rope));
    Val shot = Create(100, 100, a::oCannonball);
    Touch(twister, shot, a::pProjectile);
    // The order matters as well as the content. The burst runs at y 90, ten above the bridge
    // placed at 100, and the 1 shows that the damage routine runs on the shot itself.
    EXPECT_EQ(g_grabCalls, (std::vector<std::string>{"burst at 90", "damage 1 0"}));
}

// ---- the raybow ----

TEST_F(SpecialEnemy, TheRaybowMakesItsPartsOneStepLater) {
    global[g::layer_Objects] = -1;
    global[g::layer_Enemies] = -1;
    Val raybow = Create(100, 100, a::oRaybow);
    // The body is drawn 90 in front of the enemy layer: -1 - 90.
    EXPECT_EQ(V(raybow, depth), -91);
    EXPECT_EQ(V(raybow, wing_back), -4);
    EXPECT_EQ(V(raybow, despawns), 1);
    EXPECT_EQ(V(raybow, pEmitter), 1);
    // Alarm 0 makes the parts. Until then the links hold -4, so anything that reads them earlier
    // has to allow for that.
    Perform(raybow, 2, 0);
    EXPECT_EQ(V(Of(raybow)[wing_back], depth), 9);
    // The ear lies one deeper than the two wings, and so is drawn behind them.
    EXPECT_EQ(V(Of(raybow)[ear], depth), 10);
    EXPECT_EQ(V(Of(raybow)[wing_front], depth), 9);
    // A plain raybow's parts keep their objects' own sprite.
    EXPECT_EQ(V(Of(raybow)[ear], sprite_index), a::kSpriteEnemyStandIn);

    Val ghost = Create(100, 100, a::oRaybow);
    // Set before the alarm runs, because the alarm chooses the sprites of the body and parts from
    // it.
    Of(ghost)[isGhost] = 1;
    Perform(ghost, 2, 0);
    EXPECT_EQ(V(ghost, sprite_index), a::kSpriteRaybowGhostBody);
    EXPECT_EQ(V(Of(ghost)[wing_back], sprite_index), a::kSpriteRaybowGhostWingBack);
    EXPECT_EQ(V(Of(ghost)[ear], sprite_index), a::kSpriteRaybowGhostEar);
    EXPECT_EQ(V(Of(ghost)[wing_front], sprite_index), a::kSpriteRaybowGhostWingFront);

    // The ghost form marks itself before its parts exist and never despawns.
    Val dead = Create(100, 100, a::oRaybow_Dead);
    EXPECT_EQ(V(dead, isGhost), 1);
    EXPECT_EQ(V(dead, despawns), 0);
    EXPECT_EQ(V(dead, pause_Action), 1);
    Perform(dead, 2, 0);
    EXPECT_EQ(V(dead, sprite_index), a::kSpriteRaybowGhostBody);
    EXPECT_EQ(V(Of(dead)[ear], sprite_index), a::kSpriteRaybowGhostEar);
}

// The dropper whose first variant has an empty overlay row shows the blank
// sprite in all four of its overlay cells; its second variant keeps its own.
TEST_F(SpecialEnemy, TheDroppersFirstOverlayRowIsBlank) {
    Val dropper = Create(100, 100, a::pObject);
    // A plain object is given the dropper only as its base, so the table is built for that kind
    // without running the kind's own events.
    Of(dropper)[baseObject] = Obj(a::kChosenDropperA);
    for (auto each : frame->With(dropper)) frame->Call(enemy_SpriteMatrix, undefined);
    for (int p = 0; p < 4; ++p) {
        // The blank row belongs to the first variant's overlay alone: the second variant's overlay
        // and the first variant's body, checked next, must both differ from it in each of the four
        // cells.
        EXPECT_EQ(Number(Of(dropper)[spriteArray][0][1][p]), a::kSpriteWakeFirstFrame) << p;
        EXPECT_NE(Number(Of(dropper)[spriteArray][1][1][p]), a::kSpriteWakeFirstFrame) << p;
        EXPECT_NE(Number(Of(dropper)[spriteArray][0][0][p]), a::kSpriteWakeFirstFrame) << p;
    }
    EXPECT_EQ(V(dropper, spriteArray_Max), 4);
}

}  // namespace
