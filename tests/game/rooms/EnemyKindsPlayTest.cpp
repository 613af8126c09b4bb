// The enemy kinds that configure themselves at room start and do nothing of
// their own afterwards, entered in the stages that hold them: each one's row
// of the sprite table, which of the players' attacks hurt it and whether it
// can die, what it deflects, whether and how it hovers, and the values of
// its own, as its room start left them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// What hurts the enemy: the five attack flags and whether it can die.
struct Hurt {
    double front, back, pound, jump, turtle, die;
};
// What it turns away: attacks, idle touches, jumps, turtles.
struct Deflects {
    double attacks, idle, jumps, turtle;
};
// Its hover: 0 for none, else the timer's maximum and speed.
struct Hovers {
    double on, max, speed;
};

struct Kind {
    const char* name;
    int32_t room;
    int32_t object;
    double variant;
    Hurt hurt;
    Deflects deflects;
    Hovers hovers;
    // Further values its room start sets, by name.
    std::vector<std::pair<const kwl::Var*, double>> own;
};

constexpr Hurt kEveryAttack{1, 1, 1, 1, 1, 1};
constexpr Hurt kNothingNoDeath{0, 0, 0, 0, 0, 0};
constexpr Deflects kNone{0, 0, 0, 0};
constexpr Hovers kStill{0, 0, 0};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        // Nothing hurts the two slow hoverers of stage 19, and the
        // randomizer leaves them be.
        {"Vizivo", a::s19, a::oVizivo, 0, kNothingNoDeath, kNone, {1, 0.05, 1}, {{&canRandomize, 0}}},
        {"Dreadmaw", a::s19, a::oDreadmaw, 0, kNothingNoDeath, kNone, {1, 0.05, 1}, {{&canRandomize, 0}}},
        {"Draggard", a::s43, a::oDraggard, 0, kEveryAttack, kNone, {1, 0.2, 1}, {}},
        {"Draggawn", a::s43, a::oDraggawn, 0, kEveryAttack, kNone, {1, 0.2, 1}, {{&regenerates, 1}}},
        {"Feesh", a::s32, a::oFeesh, 0, kEveryAttack, kNone, {1, 0.2, 1}, {}},
        {"FiranhaSwim", a::s32, a::oFiranhaSwim, 0, kEveryAttack, kNone, {1, 0.2, 1}, {}},
        // Only turtle hits and attacks hurt the firanha, and water does not
        // hold it.
        {"Firanha", a::s32, a::oFiranha, 0, {1, 1, 0, 0, 1, 1}, kNone, kStill, {{&saved_IgnoresWater, 1}}},
        {"Hoppet", a::s23, a::oHoppet, 0, kEveryAttack, kNone, kStill, {}},
        // The big minchi can be neither jumped on nor pounded.
        {"BigMinchi", a::s22b2, a::oBigMinchi, 0, {1, 1, 0, 0, 1, 1}, kNone, kStill, {}},
        // The horumoru turn jumps away and fire every 120 frames; the
        // region's kind picks the sprite row.
        {"Horumoru_Cave", a::s22, a::oHorumoru_Cave, 0, {1, 1, 0, 0, 1, 1}, {0, 0, 1, 0}, kStill,
         {{&fireDelay, 120}}},
        {"Horumoru_Sky", a::s43, a::oHorumoru_Sky, 3, {1, 1, 0, 0, 1, 1}, {0, 0, 1, 0}, kStill, {{&fireDelay, 120}}},
        {"Beevy_Forest", a::s50, a::oBeevy_Forest, 0, kEveryAttack, kNone, {1, 0.2, 1}, {}},
        // Every attack lands on the indestructible bee, and it never dies.
        {"Beevy_Indestructible", a::s91, a::oBeevy_Indestructible, 3, {1, 1, 1, 1, 1, 0}, kNone, {1, 0.2, 1}, {}},
        // The wall saw: hurt by nothing, turning turtles away, hovering in
        // place; the randomizer leaves it be.
        {"BigSaw_Wall", a::s27, a::oBigSaw_Wall, 2, kNothingNoDeath, {0, 0, 0, 1}, {1, 0, 1}, {{&canRandomize, 0}}},
        // The deflector turns every contact away and can never die.
        {"Deflector", a::s27, a::oDeflector, 0, kNothingNoDeath, {1, 1, 1, 1}, {1, 0, 1}, {}},
        {"FakeStageGoal", a::s27, a::oFakeStageGoal, 0, kEveryAttack, kNone, {1, 0, 1}, {}},
    };
    return kinds;
}

class EnemyKinds : public gametest::StagePlay, public ::testing::WithParamInterface<Kind> {};

// The stage is entered as a player comes to it; its room start has
// configured the kind placed in it, and the first second of play has not
// undone it.
TEST_P(EnemyKinds, TheRoomStartConfiguresTheKind) {
    const Kind& k = GetParam();
    EnterAfreshOnFoot(k.room);
    if (HasFatalFailure()) return;
    const std::vector<Val> found = All(k.object);
    ASSERT_EQ(found.size(), 1u) << "the stage holds no " << k.name;
    const Val e = found[0];
    EXPECT_EQ(V(e, regionVariant), k.variant) << "sprite row";
    EXPECT_EQ(V(e, canBeAttacked_Front), k.hurt.front);
    EXPECT_EQ(V(e, canBeAttacked_Back), k.hurt.back);
    EXPECT_EQ(V(e, canBeGroundPounded), k.hurt.pound);
    EXPECT_EQ(V(e, canBeJumped), k.hurt.jump);
    EXPECT_EQ(V(e, canBeTurtled), k.hurt.turtle);
    EXPECT_EQ(V(e, canDie), k.hurt.die);
    EXPECT_EQ(V(e, deflectsAttacks), k.deflects.attacks);
    EXPECT_EQ(V(e, deflectsIdle), k.deflects.idle);
    EXPECT_EQ(V(e, deflectsJumps), k.deflects.jumps);
    EXPECT_EQ(V(e, deflectsTurtle), k.deflects.turtle);
    if (k.hovers.on != 0) {
        EXPECT_EQ(V(e, saved_canHover), 1) << "does not hover";
        EXPECT_EQ(V(e, hover_Timer_Max), k.hovers.max) << "hover amplitude";
        EXPECT_EQ(V(e, hover_Timer_Speed), k.hovers.speed) << "hover speed";
    }
    for (const auto& [name, value] : k.own) EXPECT_EQ(V(e, *name), value) << name->text;
    if (k.object == a::oHorumoru_Cave || k.object == a::oHorumoru_Sky) {
        EXPECT_EQ(ToReal(F().Of(e)[accessoryVariants][0.0]), 1) << "the horumoru's first accessory";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(InTheirStages, EnemyKinds, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
