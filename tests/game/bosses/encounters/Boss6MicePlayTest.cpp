// The storm fight of stage 43 played by keys to the middle battle, in its
// own program beside the whole encounter's: there Capt. Pipt stands at the
// left end of the arena's floor, where the storm's shots, drifting towards
// it, fall off the floor into the mice that Capt. Pipt's spawner lets out
// beside that end.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The frames the middle battle is watched for a strike, and how near (in
// pixels) the two beaten actors start.
constexpr int kWatchFrames = 4000;
constexpr double kStrikeNear = 24;

// A mouse that meets a storm shot in the middle battle hurts it and is hurt
// by it: in the same frame both are beaten, and each leaves its death actor
// where it was.
TEST_F(Boss6Encounter, CaptPiptsMiceAndTheStormsShotsBeatEachOtherWhereTheyMeet) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
    Hold(kAttack, false);
    Hold(kLeft, true);
    // The death actors made this frame of the enemies of an object.
    std::set<double> seen;
    ForEach(a::pEnemyDeath, [&](const Val& d) { seen.insert(ToReal(F().Of(d)[id])); });
    struct Death {
        double x, y;
        int32_t kind;
    };
    const auto newDeaths = [&] {
        std::vector<Death> made;
        ForEach(a::pEnemyDeath, [&](const Val& d) {
            if (!seen.insert(ToReal(F().Of(d)[id])).second) return;
            made.push_back({V(d, x), V(d, y), int32_t(V(d, target_Object))});
        });
        return made;
    };
    int strikes = 0;
    for (int n = 0; n < kWatchFrames && strikes == 0 && Scene() == 6; ++n) {
        G().Frames(1);
        const auto made = newDeaths();
        for (const Death& mouse : made) {
            if (mouse.kind != a::kTrackReplacement) continue;
            for (const Death& shot : made) {
                if (shot.kind == a::kNoBonusC && std::abs(mouse.x - shot.x) < kStrikeNear &&
                    std::abs(mouse.y - shot.y) < kStrikeNear) {
                    ++strikes;
                }
            }
        }
    }
    Hold(kLeft, false);
    EXPECT_EQ(Scene(), 6) << "the middle battle ended first";
    EXPECT_GT(strikes, 0) << "no mouse and shot beat each other";
    // Standing there, Capt. Pipt is out of the shots' way.
    EXPECT_GT(V(First(a::oPlayer_CaptPipt), hp), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
