// The octopus boss's draw end on the headless device: the hat drawn on top
// of everything while the twister carries it away, and nothing otherwise.
#include "tests/game/StageDraw.h"

namespace {

constexpr int kDraw = 8;
constexpr int kDrawEnd = 73;
constexpr double kHatAlpha = 0.7;

class DevidozaDraw : public StageDraw {};

TEST_F(DevidozaDraw, TheHatIsDrawnAtItsOwnPlaceOnlyWhileItFliesAway) {
    Val boss = Create(0, 0, a::oDevidoza);
    Of(boss)[hatX] = 20;
    Of(boss)[hatY] = 30;
    Of(boss)[hatFrame] = 0;
    Of(boss)[drawSquish_X] = 1;
    Of(boss)[drawSquish_Y] = 1;
    Of(boss)[image_angle] = 0;
    Of(boss)[image_blend] = 16777215;
    struct Case {
        double stage;
        bool drawn;
    };
    for (const Case& c : {Case{11, true}, Case{12, false}, Case{10, false}, Case{101, false}}) {
        Of(boss)[isCutscene_Cinematic] = c.stage;
        const int32_t s = DrawnOn(boss, kDraw, kDrawEnd, 64, 64);
        EXPECT_NEAR(Red(s, 28, 38), c.drawn ? FillRed(a::kSpriteHatThrown) * kHatAlpha : 0, 0.02) << c.stage;
        // The hat's corner, not the boss's position, places it.
        EXPECT_EQ(Red(s, 18, 38), 0) << c.stage;
        EXPECT_EQ(Red(s, 28, 26), 0) << c.stage;
    }
}

}  // namespace
