// The storm fight of stage 43 played by keys with Capt. Pipt beaten in the
// middle battle, in its own program beside the encounter's: the beaten
// avatar is left lying active until the Ruzova avatar's ram comes up
// through the arena's floor and switches it off.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The floor of the middle battle, which the ram rises through.
constexpr int32_t kFloor = 143907;

// Capt. Pipt run into the storm's body until its points are gone: the
// director's withdrawal passes over the beaten avatar, which stays active,
// and the Ruzova avatar's ram switches it off as it comes up through the
// arena's floor, before it bursts the wall in that floor.
TEST_F(Boss6Encounter, TheRamThroughTheArenasFloorSwitchesTheBeatenCaptPiptOff) {
    ASSERT_NO_FATAL_FAILURE(BeatCaptPiptInTheMiddleBattle());
    const Val pipt = First(a::oPlayer_CaptPipt);
    const Val leader = Leader();
    const auto sprite = [&](const Val& inst) { return V(inst, sprite_index); };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the storm withdraws past the frame its glide hands Capt. Pipt over", 900,
         [&] { return Scene() == 7 && V(leader, isActive) == 2; },
         [&] {
             EXPECT_EQ(sprite(pipt), a::kSpritePiptAvatarDefeat);
             EXPECT_EQ(V(pipt, isActive), 1);
             EXPECT_EQ(sprite(leader), a::kSpriteRuzovaAvatarRam);
         }},
        {"the ram meets the arena's floor and switches the beaten avatar off", 200,
         [&] { return V(pipt, isActive) == 0; },
         [&] {
             EXPECT_EQ(V(leader, isActive), 2);
             EXPECT_EQ(sprite(leader), a::kSpriteRuzovaAvatarRam);
             EXPECT_TRUE(IsTrue(F().Call(fn::place_meeting, F().Of(leader)[x], F().Of(leader)[y], Inst(kFloor))));
             EXPECT_EQ(sprite(pipt), a::kSpritePiptAvatarDefeat);
         }},
        {"then it bursts the wall in the floor", 30,
         [&] { return sprite(leader) == a::kSpriteRuzovaAvatarImpact; },
         [&] { EXPECT_EQ(V(First(a::kWallPieceHidden), image_alpha), 1); }},
        {"and meets the storm", 600, [&] { return Scene() == 8; }, [&] { EXPECT_EQ(V(pipt, isActive), 0); }},
    }));
}

}  // namespace
