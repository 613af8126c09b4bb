// The enemy kinds that configure themselves at room start, the special
// enemies with events of their own, their contacts with stage gadgets, and
// the markers that configure the enemies they lie on, run on the game's
// stand-in package.
#include <cmath>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/StageFixture.h"

namespace {

// What the sound recorder heard: sound, priority, gain.
struct Heard {
    double sound, priority, gain;
};
// The recorders keep their lists at file level, since a swapped-in routine is a plain function
// that cannot reach the fixture. Entries stay in call order and outlive a test, so SetUp has to
// empty them.
std::vector<Heard> g_heard;
// The collectibles collected, as (collector's base object, collector's id).
std::vector<std::pair<double, double>> g_collected;

// Turns a script value into a double that the checks can compare. Undefined becomes NaN, which
// equals nothing, so an unset variable fails an EXPECT_EQ instead of passing as 0. An asset or
// instance reference becomes its bare index, so a sprite_index can be compared with an a::kSprite
// constant. Both kinds are sorted out before ToReal sees the value.
double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

}  // namespace

// Takes the place of sfx_Play for every test here. Argument 2 is not recorded, so no test checks
// it.
KWL_ROUTINE_NAMED(specialtest_Sfx, "specialtest_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(1)), Number(arg(3))});
    Return(-1);
}

// Takes the place of collision_Collectible in the gadget tests, so a touch only notes who
// collected and the real collecting does not run.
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

// Notes self, the instance the script was called on, so a test can tell that the pillar itself was
// set off and not the enemy touching it.
KWL_ROUTINE_NAMED(specialtest_Activate, "specialtest_Activate", 0) { g_activated.push_back(Number(self[id])); }
KWL_ROUTINE_NAMED(specialtest_Impact, "specialtest_Impact", 4) {
    g_impacts.push_back(Number(self[id]));
    // Checked inside the recorder, so each impact made during a gadget test must pass 0 as its
    // third argument, whichever test causes it.
    EXPECT_EQ(Number(arg(2)), 0);
}
// Keeps only arguments 5 and 6. An undefined speed is stored as NaN, which the jellibonz test
// relies on.
KWL_ROUTINE_NAMED(specialtest_Bubble, "specialtest_Bubble", 7) {
    g_bubbles.push_back({Number(arg(5)), Number(arg(6))});
}

namespace {

class SpecialEnemy : public Stage {
protected:
    // A failed ASSERT in Stage::SetUp leaves only that function, so the early return is needed:
    // the lines after it use the frame, which may not have been made. The sound swap comes last,
    // once the game has booted and the lists are empty.
    void SetUp() override {
        Stage::SetUp();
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
    // The real sound routine is put back before the base ends the room and resets the runner.
    void TearDown() override {
        sounds.reset();
        Stage::TearDown();
    }
    // Hides the fixture's own V, which goes through ToReal. This one goes through Number, so
    // references read as indices and undefined values as NaN.
    double V(const Val& inst, kwl::Var& var) { return Number(Of(inst)[var]); }
    // The touching instance's collision event with the object, run on self
    // as the collision pass runs it.
    void Touch(const Val& self, const Val& touching, int32_t object) {
        // Event type 4 is the collision event and its subtype is the other object's index, which
        // picks the handler to run. Pass the object the handler is written for, which may be a
        // parent of the touching instance's object. A failed ASSERT leaves only Touch, and the
        // test goes on.
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(self)), Instance_FindById(ToInt(touching)), 4,
                                            object));
    }
    // One of the instance's own events.
    void Perform(const Val& inst, int kind, int subtype) {
        // The loop makes the instance self while the event runs. In the tests below, kind 7 with
        // subtype 4 is the room start and kind 7 with subtype 7 is the animation end.
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }

    // Held by pointer because a Swap lasts exactly as long as its object: it has to start in SetUp
    // and end in TearDown.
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
    int canDie;
    int deflects[4];
};

// No frame is stepped and no event is performed by hand, so the values checked are those that
// creation leaves. The enemies of earlier rows stay in the room at the same spot without touching
// one another.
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
    // The order of these two lists must match the order of the flags in Config, because the rows
    // are read by position. For instance oMinchi_Snow's {1, 1, 0, 0, 1} means it can be hit from
    // the front, from the back and by a turtle, but not ground pounded or jumped on.
    kwl::Var* attacks[] = {&canBeAttacked_Front, &canBeAttacked_Back, &canBeGroundPounded, &canBeJumped,
                           &canBeTurtled};
    kwl::Var* deflections[] = {&deflectsAttacks, &deflectsIdle, &deflectsJumps, &deflectsTurtle};
    for (const Config& c : cases) {
        Val enemy = Create(100, 100, c.object);
        EXPECT_EQ(V(enemy, regionVariant), c.region) << c.object;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(V(enemy, *attacks[i]), c.attack[i]) << c.object << " attack " << i;
        EXPECT_EQ(V(enemy, canDie), c.canDie) << c.object;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(V(enemy, *deflections[i]), c.deflects[i]) << c.object << " deflects " << i;
    }
}

// oMinchi is the control, a counted kind that takes the count from 5 to 6. The others must leave
// 5.
TEST_F(SpecialEnemy, TheUncountedKindsLeaveTheBonusCountAsItWas) {
    const std::pair<int32_t, double> cases[] = {
        {a::oMinchi, 1}, {a::oLilSaw, 0},  {a::oLilSaw_Floor, 0}, {a::oBigSaw, 0},
        {a::oThrillHex, 0}, {a::oSalamancer, 0}, {a::oGrabba, 0},   {a::oBalloon, 0},
    };
    for (const auto& [object, counted] : cases) {
        // Starts from 5 and not 0, so a kind that cleared the count would be caught as well as one
        // that added to it.
        global[g::Bonus_Enemies] = 5;
        Create(100, 100, object);
        EXPECT_EQ(Real(global[g::Bonus_Enemies]), 5 + counted) << object;
    }
}

TEST_F(SpecialEnemy, AFloorSawTurnedOverSitsLower) {
    struct Case {
        int32_t object;
        double yscale, drop;
    };
    // Not only a negative scale counts as turned over: 0.5 and 0 lower the saw too, and only the
    // rows at 1 stay put. The small saw ends at y 103 and the big one at 102.
    const Case cases[] = {
        {a::oLilSaw_Floor, -1, 3}, {a::oLilSaw_Floor, 0.5, 3}, {a::oLilSaw_Floor, 1, 0},
        {a::oBigSaw_Floor, -1, 2}, {a::oBigSaw_Floor, 0, 2},   {a::oBigSaw_Floor, 1, 0},
    };
    for (const Case& c : cases) {
        Val saw = Create(100, 100, c.object);
        // Placed turned over: the room start reads the placed scale.
        Of(saw)[image_yscale] = c.yscale;
        // Both positions are put back to 100, so the drop measured is that of the room start
        // performed below, whatever creation did to them.
        Of(saw)[y] = 100;
        Of(saw)[origin_Y] = 100;
        Perform(saw, 7, 4);
        EXPECT_EQ(V(saw, y), 100 + c.drop) << c.object << " " << c.yscale;
        EXPECT_EQ(V(saw, origin_Y), 100 + c.drop);
        // Holds for the upright rows as well, so it does not depend on the saw being lowered.
        EXPECT_EQ(V(saw, canRandomize), 0);
    }
}

TEST_F(SpecialEnemy, HoverersHoverWithTheirOwnAmplitudeAndWaitUntilInView) {
    struct Case {
        int32_t object;
        double amplitude, speed;
    };
    // An amplitude of 0 does not switch hovering off: oLilSaw and oTarget must still have both
    // hover flags set.
    const Case cases[] = {
        {a::oLuftish, 0.2, 1}, {a::oVozudiSwim, 0.2, 0.5}, {a::oLilSaw, 0, 1},
        {a::oTarget, 0, 1},    {a::oVizivo, 0.05, 1},      {a::oGrabba, 0.1, 1},
    };
    for (const Case& c : cases) {
        Val enemy = Create(100, 100, c.object);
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
        EXPECT_EQ(V(enemy, saved_move_Direction), c.direction) << c.object;
        EXPECT_EQ(V(enemy, saved_move_Speed), 2) << c.object;
        EXPECT_EQ(V(enemy, fireDelay), c.delay) << c.object;
        EXPECT_EQ(Number(Of(enemy)[accessoryVariants][0]), 1) << c.object;
    }
    // Kept out of the table because only its delay and region are checked, not its movement or
    // accessory.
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
        // A marker value: if the alarm fired during the six frames and set a depth, 123 would be
        // gone.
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
    // -4 is the engine's "noone", so the tracker starts out pointing at no instance.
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
    // Set to 0 first, so the 2 found afterwards must come from the animation end: the bubble's
    // animation goes back to frame 2 and not to its start.
    Of(ink)[image_index] = 0;
    Perform(ink, 7, 7);
    EXPECT_EQ(V(ink, image_index), 2);
    Val ball = Create(100, 100, a::oCannonball);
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

// ---- the salamancer's platform ----

TEST_F(SpecialEnemy, TheSalamancerPlatformRestsOnceItsSwitchHasPlayed) {
    // Two instances carry a pSound, so the silencing row shows that the platform resets it on both
    // and not just on the first one found.
    Val psychicA = Create(0, 0, a::oInstanceBatcher_Objects);
    Val psychicB = Create(0, 0, a::oInstanceBatcher_Objects);
    Of(psychicA)[pSound] = 1;
    Of(psychicB)[pSound] = 1;
    struct Case {
        int32_t before, after;
        bool silences;
    };
    // The silencing row has to stay last. Both pSound values are set to 1 only once, above the
    // loop, and that row leaves them at -1, so a later row expecting 1 would fail.
    const Case cases[] = {
        {a::kSpritePsychicOff, a::kSpritePsychicOffRest, false},
        {kBox, kBox, false},
        {a::kSpritePsychicSwitchOnB, a::kSpritePsychicRest, true},
    };
    for (const Case& c : cases) {
        Val platform = Create(100, 100, a::oSalamancerPlatform);
        EXPECT_EQ(V(platform, hide), 0);
        Of(platform)[sprite_index] = Spr(c.before);
        // Starts away from 0, so the check below proves that the event rewound the animation, even
        // in the kBox row where the sprite itself stays the same.
        Of(platform)[image_index] = 3;
        Perform(platform, 7, 7);
        EXPECT_EQ(V(platform, sprite_index), c.after) << c.before;
        EXPECT_EQ(V(platform, image_index), 0);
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
    // Adds three swaps to the sound one. With them a contact can be judged by which scripts it
    // called, without running the pillar's, the effect's or the collectible's own code.
    void SetUp() override {
        SpecialEnemy::SetUp();
        if (HasFatalFailure()) return;
        activate = std::make_unique<Swap>(attackPillar_Activate, specialtest_Activate);
        impact = std::make_unique<Swap>(effect_Impact_Attack, specialtest_Impact);
        collect = std::make_unique<Swap>(collision_Collectible, specialtest_Collect);
    }
    // Undone in reverse order of SetUp, and before the base class takes the room down.
    void TearDown() override {
        collect.reset();
        impact.reset();
        activate.reset();
        SpecialEnemy::TearDown();
    }
    // A 64 x 64 pillar with its top-left corner at (100, 100).
    Val Pillar() {
        Val pillar = Create(100, 100, a::pPlatform_AttackPillar);
        Of(pillar)[sprite_index] = Spr(kBox);
        // kBox is 16 x 16, so a scale of 4 each way gives the 64 x 64 pillar.
        Of(pillar)[image_xscale] = 4;
        Of(pillar)[image_yscale] = 4;
        Of(pillar)[collisionPause] = 0;
        return pillar;
    }
    // Puts the enemy's centre at x and its bottom edge `below` under the
    // pillar's top.
    void Place(const Val& enemy, const Val& pillar, double atX, double below) {
        Of(enemy)[x] = atX;
        // Moves the enemy by the gap between the wanted bottom edge and the present one, so its
        // height and sprite origin need not be known and it can be placed again from anywhere.
        // With the pillar's top at 100, `below` at 20 and the enemy's bottom at 50, y grows by 70.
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
    // Each of the first three rows misses by one condition only: 5 under the top is too shallow,
    // and 10 from either side is too near the edge. The last two rows pass, with 6 under the top
    // and 11 from a side as the smallest values that strike.
    const Case cases[] = {
        {left + 32, 5, false},  {left + 10, 20, false}, {right - 10, 20, false},
        {left + 11, 6, true},   {right - 11, 20, true},
    };
    for (const Case& c : cases) {
        g_activated.clear();
        g_heard.clear();
        // A strike leaves the pause at 60, which would make the pillar ignore the next row.
        Of(pillar)[collisionPause] = 0;
        Place(enemy, pillar, c.atX, c.below);
        Touch(enemy, pillar, a::pPlatform_AttackPillar);
        EXPECT_EQ(g_activated.size(), c.strikes ? 1u : 0u) << c.atX << " " << c.below;
        EXPECT_EQ(V(pillar, collisionPause), c.strikes ? 60 : 0);
        if (!c.strikes) continue;
        EXPECT_EQ(g_activated[0], V(pillar, id));
        // g_impacts is not emptied at the top of the loop, so an impact made by one of the earlier
        // rows that must not strike would show here as an extra entry.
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
    Of(pillar)[collisionPause] = 60;
    // The middle of the pillar and 20 deep, a place that would strike if the pause were 0.
    Place(enemy, pillar, left + 32, 20);
    Touch(enemy, pillar, a::pPlatform_AttackPillar);
    EXPECT_TRUE(g_activated.empty());
}

TEST_F(GadgetContact, OnlyALaunchedTaptapStrikesPillarsAndCollects) {
    Val pillar = Pillar();
    Val taptap = Create(0, 0, a::oTaptap);
    // Placed well inside the pillar, so the only thing that can hold the strike back is isActive.
    Place(taptap, pillar, V(pillar, bbox_left) + 32, 20);
    Val coin = Create(0, 0, a::pCollectible);
    Of(coin)[soundPlayed] = 0;
    Of(taptap)[isActive] = 1;
    Touch(taptap, pillar, a::pPlatform_AttackPillar);
    Touch(taptap, coin, a::pCollectible);
    EXPECT_TRUE(g_activated.empty());
    EXPECT_TRUE(g_collected.empty());

    // 9999 marks the launched state; the plain 1 used above is not enough.
    Of(taptap)[isActive] = 9999;
    Touch(taptap, pillar, a::pPlatform_AttackPillar);
    // The list has not been emptied since SetUp, so a count of 1 also shows that the two touches
    // before the launch made no sound.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundPillarRingTaptap);
    EXPECT_EQ(g_activated.size(), 1u);
    Touch(taptap, coin, a::pCollectible);
    ASSERT_EQ(g_collected.size(), 1u);
    EXPECT_EQ(g_collected[0].first, a::oTaptap);
    EXPECT_EQ(g_collected[0].second, V(taptap, id));

    // A collectible already sounding only has its alarm brought on.
    g_collected.clear();
    Of(coin)[soundPlayed] = 1;
    Of(coin)[names::alarm][0] = 30;
    Touch(taptap, coin, a::pCollectible);
    EXPECT_TRUE(g_collected.empty());
    // Brought from 30 down to 1, so the alarm is due at the next alarm pass.
    EXPECT_EQ(Number(Of(coin)[names::alarm][0]), 1);
}

TEST_F(GadgetContact, AThrillNeckCannonEnemyEntersOneCannonOnly) {
    Val enemy = Create(0, 0, a::oThrillNeckCannon);
    Val first = Create(0, 0, a::pCannon);
    Val second = Create(0, 0, a::pCannon);
    // The enemy starts ready to enter, with pause_Action2 at 9999, and in no cannon, with -4 as
    // its id.
    Of(enemy)[pause_Action2] = 9999;
    Of(enemy)[state_CANNON_ID] = -4;
    Touch(enemy, first, a::pCannon);
    EXPECT_EQ(V(enemy, state_CANNON_ID), V(first, id));
    // The wait is one and a half times the cannon's own countdown window, so it is worked out from
    // the cannon and not from a fixed number.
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
    // The timer is checked as a range from 300 to 480, both ends included, and not as one value.
    EXPECT_GE(V(loco, blinkTimer), 300);
    EXPECT_LE(V(loco, blinkTimer), 480);
    // A value of its own, so the checks can tell a pause copied from this window from one left at
    // 0.
    Of(loco)[collisionPause_Window] = 12;
    Val p = Player(100, 90, 0);
    struct Case {
        double playerSpeed, baseState, before, after;
    };
    // The landing must come at a speed of at least 2: 1.99 does nothing. A push adds 0.2, so 0.5
    // becomes 0.7. A rising locodile loses its upward speed first, so -0.3 ends at 0.2 and not at
    // -0.1. With baseState 21 the push is 0.3.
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
        // A row whose speed does not change had no push, and so must not have started the pause
        // either.
        EXPECT_EQ(V(loco, collisionPause), Eq(c.before, c.after) ? 0 : 12);
    }
    // A partner pushes only while its player throws it.
    Val partner = Player(100, 90, 1);
    Of(partner)[isPlayer] = 0;
    Of(partner)[isTurtle] = 1;
    Of(partner)[otherPlayer] = p;
    // Fast enough to push and with a baseState of 0, so only the player's throw flag decides
    // between 0 and 0.2. The pause of 12 left by the last row is not cleared, and the push is
    // still expected.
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
    // Swapped only for this test. Being a local, it is undone when the test body ends, before
    // TearDown runs.
    Swap bubble(effect_Bubble, specialtest_Bubble);
    // The fixture's Create fixes the depth at 0, and here the depth is what is being tested.
    auto make = [&](double d, int32_t object) { return frame->Call(fn::instance_create_depth, 0, 0, d, Obj(object)); };
    global[g::layer_Objects_Front] = -300;
    EXPECT_TRUE(IsTrue(Of(make(-300, a::oJellibonz))[bonzCycle]));
    EXPECT_FALSE(IsTrue(Of(make(-299, a::oJellibonz))[bonzCycle]));
    // The second pair moves the layer, which shows that the flag follows the global and not a
    // fixed depth: -1 now counts as the front layer and 0 does not.
    global[g::layer_Objects_Front] = -1;
    EXPECT_TRUE(IsTrue(Of(make(-1, a::oJellibonz))[bonzCycle]));
    EXPECT_FALSE(IsTrue(Of(make(0, a::oJellibonz))[bonzCycle]));

    Val bonz = make(0, 490);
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
    Of(bonz)[sprite_index] = Of(bonz)[spawnInSprite];
    Perform(bonz, 7, 7);
    EXPECT_EQ(V(bonz, sprite_index), V(bonz, activeSprite));
    EXPECT_EQ(V(bonz, isActive), 1);
    ASSERT_EQ(g_bubbles.size(), 1u);
    // The bubble's sideways speed is only held to the range -1 to 1, not to one value.
    EXPECT_GE(g_bubbles[0].first, -1);
    EXPECT_LE(g_bubbles[0].first, 1);
    EXPECT_EQ(g_bubbles[0].second, a::kSpriteBubble);
    Of(bonz)[sprite_index] = Of(bonz)[spawnOutSprite];
    Perform(bonz, 7, 7);
    EXPECT_EQ(V(bonz, sprite_index), V(bonz, inactiveSprite));
    // Still 1: the end of the spawn-out changes the sprite but does not clear isActive.
    EXPECT_EQ(V(bonz, isActive), 1);
    ASSERT_EQ(g_bubbles.size(), 2u);
    // The second bubble is given no horizontal speed, which Number records as NaN. It has to be
    // tested with isnan, because NaN does not equal even itself.
    EXPECT_TRUE(std::isnan(g_bubbles[1].first));
}

}  // namespace
