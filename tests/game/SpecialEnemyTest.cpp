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
std::vector<Heard> g_heard;
// The collectibles collected, as (collector's base object, collector's id).
std::vector<std::pair<double, double>> g_collected;

double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

}  // namespace

KWL_ROUTINE_NAMED(specialtest_Sfx, "specialtest_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(1)), Number(arg(3))});
    Return(-1);
}

KWL_ROUTINE_NAMED(specialtest_Collect, "specialtest_Collect", 2) {
    g_collected.push_back({Number(arg(0)), Number(arg(1))});
}

namespace {

class SpecialEnemy : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        PlainPlayerFrame();
        global[g::Bonus_Enemies] = 0;
        g_heard.clear();
        g_collected.clear();
        sounds = std::make_unique<Swap>(sfx_Play, specialtest_Sfx);
    }
    void TearDown() override {
        sounds.reset();
        Stage::TearDown();
    }
    double V(const Val& inst, kwl::Var& var) { return Number(Of(inst)[var]); }
    // The touching instance's collision event with the object, run on self
    // as the collision pass runs it.
    void Touch(const Val& self, const Val& touching, int32_t object) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(self)), Instance_FindById(ToInt(touching)), 4,
                                            object));
    }
    // One of the instance's own events.
    void Perform(const Val& inst, int kind, int subtype) {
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
    int canDie;
    int deflects[4];
};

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

TEST_F(SpecialEnemy, TheUncountedKindsLeaveTheBonusCountAsItWas) {
    const std::pair<int32_t, double> cases[] = {
        {a::oMinchi, 1}, {a::oLilSaw, 0},  {a::oLilSaw_Floor, 0}, {a::oBigSaw, 0},
        {a::oThrillHex, 0}, {a::oSalamancer, 0}, {a::oGrabba, 0},   {a::oBalloon, 0},
    };
    for (const auto& [object, counted] : cases) {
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
    const Case cases[] = {
        {a::oLilSaw_Floor, -1, 3}, {a::oLilSaw_Floor, 0.5, 3}, {a::oLilSaw_Floor, 1, 0},
        {a::oBigSaw_Floor, -1, 2}, {a::oBigSaw_Floor, 0, 2},   {a::oBigSaw_Floor, 1, 0},
    };
    for (const Case& c : cases) {
        Val saw = Create(100, 100, c.object);
        // Placed turned over: the room start reads the placed scale.
        Of(saw)[image_yscale] = c.yscale;
        Of(saw)[y] = 100;
        Of(saw)[origin_Y] = 100;
        Perform(saw, 7, 4);
        EXPECT_EQ(V(saw, y), 100 + c.drop) << c.object << " " << c.yscale;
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

}  // namespace
