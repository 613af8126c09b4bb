// The movement markers over the enemies of stage 12's first bonus room, as a
// player walking through it meets them: each marker is taken up by the enemy
// it lies on in the room's first frames, and sets how that enemy moves,
// fires, jumps, drops or grabs, by the enemy's kind and behaviour family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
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

// The key of the default controls.
constexpr int kRight = 39;

// One value an enemy shows once its marker has dressed it.
struct Shows {
    const kwl::Var* name;
    double value;
};

// A marked enemy of the room: its kind, where it is placed, the marker laid
// over it and what the marker makes of it.
struct Marked {
    const char* what;
    int32_t kind;
    double x, y;
    int32_t marker;
    std::vector<Shows> shows;
};

class EnemyMarkers : public gametest::StagePlay {
protected:
    // The enemy of this kind placed here, once it is in play: the nearest
    // within a few steps of its place.
    Val Near(int32_t kind, double px, double py) {
        Val best;
        double gap = 48;
        for (const Val& e : All(kind)) {
            const double d = std::hypot(V(e, x) - px, V(e, y) - py);
            if (d < gap) gap = d, best = e;
        }
        return best;
    }
};

// The player walks from the start to the room's end. On ledges over the
// run: the shooter under the horizontal path marker (2 wide) fires along x
// at its width's speed, facing its way; the one under the vertical path (2
// high) fires along y; the one under the size marker (2 by 2) fires twice
// as often as its fellows (every 60 frames, not 120); the one under the stop
// marker (3 by 1) holds its fire 1.5 of its delays once in view. The side
// corker under the path (3 wide) and the down corker under the vertical
// path (3 high) reach 17 px; the side corker under the size marker shoots
// its cork at 2 px a frame, its size's mean. In the air, the path swooper's upward path sets it off
// along y, upwards, in its second variant; the cawbie's vertical path (2
// high) gives its swoop a drop of 15, and the spawn link laid over it holds
// it as the link's one enemy. On the floor: the no-splash walker
// under the damage marker deals damage and turns a shell aside; the one
// under the pattern marker walks in pattern 5 at 3.5; the hopper on the free
// path (3 by 2) jumps with power -1.8 along x at 3, the one under the
// vertical path with power -1.8; the attack jumper on its free path
// (2.875 by 2) jumps with power -2 at 0.5 along x; the ekkobra copies along
// its path at 2. Hanging: the dropper drops 20 px; the dropping pip under the
// size marker (2 by 2) drops with power 2. Over the end, the grabbers: the
// upright angle marker makes a thrower (variant 2), the upturned one a
// faller (variant 3), the landing-turn marker a dropper (variant 1), the
// regrowth marker a regrowing grabber in variant 4.
TEST_F(EnemyMarkers, EachMarkerDressesTheEnemyItLiesOnByItsKind) {
    EnterAfresh(a::s12b1);
    if (HasFatalFailure()) return;
    const std::vector<Marked> marked = {
        {"the shooter on a path along x", a::oHorumoru, 380, 540, a::kMarkerPathH,
         {{&move_Direction, 1}, {&move_Speed, 2}, {&origin_Direction, 1}, {&fireDelay, 120}}},
        {"the shooter on a path along y", a::oHorumoru, 440, 540, a::kMarkerPathV,
         {{&move_Direction, 2}, {&move_Speed, -2}, {&fireDelay, 120}}},
        {"the shooter under the size marker", a::oHorumoru, 500, 540, a::kMarkerSizeScale,
         {{&fireDelay, 60}, {&speedMultiplied, 1}}},
        {"the shooter under the stop marker", a::oHorumoru, 560, 540, a::kMarkerStop,
         {{&fireDelay, 120}, {&saved_WaitUntilInView, 180}}},
        {"the side corker on a path", a::oPCorkerSide, 620, 540, a::kMarkerPathH,
         {{&cork_DistanceThreshold, 17}, {&move_Direction, 1}, {&origin_Direction, 1}}},
        {"the down corker on a vertical path", a::oPCorkerDown, 680, 520, a::kMarkerPathV,
         {{&cork_DistanceThreshold, 17}, {&move_Direction, 2}}},
        {"the side corker under the size marker", a::oPCorkerSide, 740, 540, a::kMarkerSizeScale,
         {{&cork_ShootSpeed, 2}, {&move_Direction, 1}}},
        {"the path swooper on an upward path", a::kPathSwooper, 700, 300, a::kMarkerPathV,
         {{&move_Direction, 2}, {&move_Distance, 1}, {&regionVariant, 2}}},
        {"the cawbie on a vertical path", a::oCawbie, 760, 460, a::kMarkerPathV, {{&move_Distance, 15}}},
        {"the walker under the damage marker", a::kEnemyNoSplash, 1190, 592, a::kMarkerDamage,
         {{&dealsDamage, 1}, {&deflectsTurtle, 1}}},
        {"the walker under the pattern marker", a::kEnemyNoSplash, 1250, 592, a::kMarkerPattern,
         {{&move_Pattern, 5}, {&move_Speed, 3.5}}},
        {"the hopper on a free path", a::kHopper, 940, 592, a::kMarkerFreePath,
         {{&power_Jump, -1.8}, {&move_Direction, 1}, {&move_Speed, 3}}},
        {"the hopper on a vertical path", a::kHopper, 1000, 592, a::kMarkerPathV, {{&power_Jump, -1.8}}},
        {"the attack jumper on a free path", a::kAttackJumper, 1060, 444, a::kMarkerFreePath,
         {{&power_Jump, -2}, {&move_Speed, 0.5}, {&move_Direction, 1}}},
        {"the ekkobra on a path", a::oEkkobra, 1120, 592, a::kMarkerPathH,
         {{&move_Speed, 2}, {&origin_Direction, 1}}},
        {"the dropper on a vertical path", a::kDropper, 1170, 480, a::kMarkerPathV, {{&move_Distance, 20}}},
        {"the dropping pip under the size marker", a::oPipFall, 1230, 400, a::kMarkerSizeScale,
         {{&power_Jump, 2}}},
        {"the grabber under the upright angle marker", a::oGrabba, 1060, 300, a::kMarkerAngleStart,
         {{&isThrow, 1}, {&isFall, 0}, {&regionVariant, 2}}},
        {"the grabber under the upturned angle marker", a::oGrabba, 1120, 300, a::kMarkerAngleStart,
         {{&isFall, 1}, {&isThrow, 0}, {&regionVariant, 3}}},
        {"the grabber under the landing-turn marker", a::oGrabba, 1180, 300, a::kMarkerInvertOnLanding,
         {{&isDrop, 1}, {&regionVariant, 1}}},
        {"the grabber under the regrowth marker", a::oGrabba, 1240, 300, a::kMarkerRegenerate,
         {{&regenerates, 1}, {&regionVariant, 4}}},
    };
    // Every marker has been taken up in the room's first frames.
    for (int32_t marker : {a::kMarkerPathH, a::kMarkerPathV, a::kMarkerSizeScale, a::kMarkerStop, a::kMarkerDamage,
                           a::kMarkerPattern, a::kMarkerFreePath, a::kMarkerAngleStart, a::kMarkerInvertOnLanding,
                           a::kMarkerRegenerate}) {
        for (const Val& left : All(marker)) {
            ADD_FAILURE() << "the marker " << marker << " at " << V(left, x) << "," << V(left, y) << " was not taken up";
        }
    }

    // The spawn link over the cawbie holds it, as one enemy.
    const std::vector<Val> links = All(a::oMovement_SpawnLink);
    ASSERT_EQ(links.size(), 1u) << "the room holds no spawn link";
    EXPECT_EQ(V(links[0], totalEnemies), 1) << "the link counts no enemy";
    EXPECT_EQ(V(links[0], noEnemyDespawn), 1);

    // Along the room, each enemy read as it comes into play.
    std::vector<bool> seen(marked.size(), false);
    size_t met = 0;
    Down(kRight);
    const bool walked = Until([&] {
        for (size_t k = 0; k < marked.size(); ++k) {
            if (seen[k]) continue;
            const Marked& m = marked[k];
            const Val e = Near(m.kind, m.x, m.y);
            if (kwl::IsUndefined(e)) continue;
            seen[k] = true;
            if (m.kind == a::oCawbie) EXPECT_EQ(V(e, isSpawnLinked), V(links[0], id)) << "the cawbie joined no link";
            ++met;
            for (const Shows& s : m.shows) {
                EXPECT_NEAR(V(e, *s.name), s.value, 1e-9) << m.what << ": " << s.name->text;
            }
        }
        return met == marked.size();
    }, 900);
    Up(kRight);
    for (size_t k = 0; k < marked.size(); ++k) EXPECT_TRUE(seen[k]) << marked[k].what << " never came in play";
    ASSERT_TRUE(walked) << "the walk never met every enemy; the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
