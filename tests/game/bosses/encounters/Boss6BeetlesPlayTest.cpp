// The storm fight of stage 43 played by keys into the chase, in a program of
// its own: the waves' beetles (enemies of base object 193) are watched as
// they enter until one comes in the armoured look.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The armoured look's accessory, in the first of the beetle's accessory
// slots (a beetle's own create leaves it 0).
constexpr double kArmour = 3;

// The chase played on until a beetle enters wearing the armour, the look
// of a roll of 1: the play stops there, before the chase ends or the avatar
// is beaten. That beetle can neither be jumped on nor pounded, and it
// carries the shell too, so that it is struck from behind only; the third
// look's accessory is not on it.
TEST_F(Boss6Encounter, AnArmouredBeetleComesInTheChaseStruckFromBehindOnly) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheChase());
    std::set<double> seen;
    Val armoured;
    bool found = false;
    m_drive = [&, this] {
        ChasePlay();
        ForEach(a::oBeevy, [&](const Val& b) {
            if (found || !seen.insert(ToReal(F().Of(b)[id])).second) return;
            if (ToReal(F().Of(b)[accessoryVariants][0]) == kArmour) {
                armoured = b;
                found = true;
            }
        });
    };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"an armoured beetle comes, or the chase ends", 7000,
         [&] { return found || Scene() == 12 || V(Leader(), hp) <= 0; }, [] {}},
    }));
    StopDriving();
    ASSERT_TRUE(found) << "no beetle of the " << seen.size() << " that came wore the armour";
    const auto variant = [&](int k) { return ToReal(F().Of(armoured)[accessoryVariants][k]); };
    EXPECT_EQ(V(armoured, canBeGroundPounded), 0);
    EXPECT_EQ(V(armoured, canBeJumped), 0);
    EXPECT_EQ(variant(2), 4) << "the armoured beetle carries no shell";
    EXPECT_EQ(V(armoured, canBeAttacked_Front), 0);
    EXPECT_EQ(V(armoured, canBeAttacked_Back), 1);
    EXPECT_EQ(variant(3), 0) << "the armoured beetle wears the third look's accessory";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
