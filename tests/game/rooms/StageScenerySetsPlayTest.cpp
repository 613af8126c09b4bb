// Background sets that stage events hide and show, played from the room's
// start: stage 60's scenery changes, whose three zones on the floor ahead of
// the start hide their sets as the room starts, and a walker passing each
// brings its set back, the second and third taking away what their lists
// name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kRight = 39;
constexpr int kWalkFrames = 900;

class StageScenerySetsPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The room's instances of exactly that object, in play or not (the
    // stage manager takes what lies out of view out of play), by id.
    static std::vector<double> AllPlaced(int32_t object) {
        std::vector<double> ids;
        for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
            for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
                if (inst->objectIndex == object) ids.push_back(double(inst->id));
            }
        }
        return ids;
    }
    static Val Placed(int32_t object) {
        const std::vector<double> ids = AllPlaced(object);
        return Val(ids.empty() ? -4.0 : ids.front());
    }
    static bool Alive(double id) { return Instance_FindById(int32_t(id)) != nullptr; }
    // The zone whose set is the one given.
    double Zone(int set) {
        for (double id : AllPlaced(a::oEvent_s59_DestroyBackgrounds)) {
            if (V(Val(id), isActive) == set) return id;
        }
        return -4;
    }
    bool WalkUntil(const std::function<bool()>& test) {
        IO_OnKeyDown(kRight, 0, false);
        return Until(test, kWalkFrames);
    }
};

// As the room starts each set's layers are lifted out of sight; walking
// right, the walker meets the three zones in turn: each goes at the touch
// and its set comes back to where it stands; the second takes the aurora
// and its listed object away, the third the second set and its own listed
// object, and it brings the rainbow in and fades the far backgrounds.
TEST_F(StageScenerySetsPlay, TheSceneryChangesBringTheirSetsBackAsAWalkerPassesEach) {
    constexpr double kLift = 9999, kFaded = 0.66;
    const std::vector<int32_t> sets[] = {{a::kSceneryChangeA1, a::kSceneryChangeA2},
                                         {a::kSceneryChangeB1, a::kSceneryChangeB2, a::kSceneryChangeB3,
                                          a::kSceneryChangeB4},
                                         {a::kRaybowFamily, a::kShipFamily}};
    EnterAfresh(a::s60);
    std::vector<std::vector<Val>> layers(3);
    double zones[3];
    for (int set = 0; set < 3; ++set) {
        zones[set] = Zone(set);
        ASSERT_TRUE(Alive(zones[set])) << "no zone for set " << set;
        for (int32_t object : sets[set]) {
            const Val layer = Placed(object);
            ASSERT_TRUE(Alive(ToReal(layer))) << "no layer of set " << set;
            EXPECT_EQ(V(layer, startY), V(layer, ystart) - kLift) << "set " << set << " is not hidden";
            layers[set].push_back(layer);
        }
    }
    const double aurora = ToReal(Placed(a::kAuroraBackground)), second = ToReal(Placed(a::kListedObjectD)),
                 third = ToReal(Placed(a::kListedObjectE));
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE("change " + std::to_string(set));
        ASSERT_TRUE(WalkUntil([&] { return !Alive(zones[set]); })) << "the walk never met it" << Where();
        for (const Val& layer : layers[set]) {
            if (set < 2 || Alive(ToReal(layer))) EXPECT_EQ(V(layer, startY), V(layer, ystart)) << "the set stays hidden";
        }
        if (set == 1) {
            EXPECT_FALSE(Alive(aurora)) << "the aurora stays";
            EXPECT_FALSE(Alive(second));
        }
        if (set == 2) {
            for (const Val& layer : layers[1]) EXPECT_FALSE(Alive(ToReal(layer))) << "the second set stays";
            EXPECT_FALSE(Alive(third));
            ASSERT_TRUE(Exists(a::oEvent_s14_Raybow)) << "no rainbow event";
            EXPECT_EQ(V(First(a::oEvent_s14_Raybow), includeRainbow), 1);
            for (int32_t far : {a::kBonusBackgroundSemiFar, a::kBonusBackgroundFar, a::kBonusBackgroundStatic}) {
                EXPECT_NEAR(V(Placed(far), image_alpha), kFaded, 1e-6) << "a far background is not faded";
            }
        }
    }
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
