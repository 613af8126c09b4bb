// Stage 38's cannons met in play by key presses alone. A player walks from
// the start into the manual cannon, is held in its seat and fires it with
// jump: the shot carries the player up and to the right along its aim for
// its marker's range and over the salamancers' ground; a jump that carries
// the player in, kept held, fires it only once let go and pressed again.
// Walking on, the player meets the two self-firing cannons: one that spins
// round while it runs along its track and fires right as its aim comes
// round (a jump hurries it), and one that rests until it is loaded, then
// rises with its rider, sweeps its aim up to its finish and fires there by
// itself, the launched player kept from steering until landing. In the
// stage's first bonus room a cannon on a pool's bottom fires its shot under
// water, at half a flight's speed, and a swimmer who comes down onto the
// edge of a block in the pool before it slides off the corner. In stage
// 24's first bonus room two manual cannons swing their aim once loaded: one
// back and forth, which takes a jump only while its aim is on a whole
// degree, the other once along its sweep, which fires only at an end of it;
// a deflector hung over that one's mouth knocks its shot aside and uses up
// the rest of the launch. The swinging one's shot comes down onto a bee,
// and the stomp takes the shot's carry down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the right arrow walks, Space jumps.
constexpr int kLeft = 37, kRight = 39, kJump = 32;
// Frames a walk to the next cannon, or one flight, may take.
constexpr int kWalkFrames = 300;
// The player states of a cannon ride: held, launched; and a push.
constexpr double kHeld = 7, kLaunched = 8, kPushed = 16;

class Cannons : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kJump, 0);
        StagePlay::TearDown();
    }
    // While a dead player's room starts again there is no player for a few
    // frames; the reads below then leave it alone rather than read nothing.
    bool Playing() { return Exists(a::kPlayerOne); }
    bool Died() { return !Playing() || IsTrue(F().Of(P())[isDead]); }
    std::string Where() {
        if (!Playing()) return " with no player: the room starts again" + G().Errors(m_errors);
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + (Died() ? ", dead" : "") + G().Errors(m_errors);
    }
    // The one instance of exactly this object.
    Val Only(int32_t object) {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) return inst;
        }
        return Val(-4.0);
    }
    // The cannon of exactly this object whose start is nearest along x.
    Val CannonNear(int32_t object, double at) {
        Val found(-4.0);
        double best = 1e9;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pCannon)))); k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(a::pCannon), k);
            if (V(inst, object_index) == object && std::abs(V(inst, origin_X) - at) < best) {
                best = std::abs(V(inst, origin_X) - at);
                found = inst;
            }
        }
        return found;
    }
    // The id of the cannon the player sits in, or -4.
    double Held() { return Playing() && Of(baseState) == kHeld ? Of(state_CANNON_ID) : -4; }
    // The muzzle flash's two layers, made at the cannon's mouth.
    std::multiset<double> Flash(const Val& cannon) {
        std::multiset<double> sprites;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect)))); k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (V(e, x) == V(cannon, x) && V(e, y) == V(cannon, y) + 1) sprites.insert(V(e, sprite_index));
        }
        return sprites;
    }
    // The puffs of a cannon flight's trail, behind the player.
    std::set<double> Trail() {
        std::set<double> puffs;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect)))); k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (V(e, sprite_index) == a::kSpriteSmokePuff && std::abs(V(e, x) - Of(x)) < 80) puffs.insert(V(e, id));
        }
        return puffs;
    }
    // Right held, with a swim stroke (jump) whenever the player stops, until
    // done holds; the keys let go of. Whether it held.
    bool SwimRightUntil(const std::function<bool()>& done, int limit) {
        Down(kRight);
        double last = Of(x);
        int still = 0, stroke = 0;
        const bool held = Until([&] {
            still = Of(x) == last ? still + 1 : 0;
            last = Of(x);
            // A stroke: jump held for six frames, then let go for six.
            if (stroke > 0 && --stroke == 6) Up(kJump);
            if (still >= 3 && stroke == 0) {
                Down(kJump);
                stroke = 12;
            }
            return done();
        }, limit);
        Up(kRight);
        Up(kJump);
        return held;
    }
    // Right held until the player sits in the cannon; then let go.
    void WalkInto(const Val& cannon) {
        Down(kRight);
        ASSERT_TRUE(Until([&] { return Held() == V(cannon, id); }, kWalkFrames))
            << "the walk never came into the cannon at " << V(cannon, x) << Where();
        Up(kRight);
    }
    // Jump pressed once the seated player's cannon turns its aim to the
    // given one, and kept down: the press finds the cannon there and is
    // refused (no countdown starts, the player stays in the seat); the
    // cannon fires later, by the held jump, at the first aim it allows. The
    // aims seen while jump was down, up to the one fired at.
    std::vector<double> HeldFromAim(const Val& cannon, double refused) {
        std::vector<double> aims;
        EXPECT_TRUE(Until([&] { return V(cannon, angle_Current) == refused; }, kWalkFrames))
            << "the aim never came to " << refused << Where();
        if (V(cannon, lock_Cannon) != 0) ADD_FAILURE() << "the cannon still waits for jump to be let go";
        Down(kJump);
        G().Frames(1);
        EXPECT_EQ(V(cannon, angle_Current), refused) << "the aim moved on before the press was taken";
        EXPECT_EQ(V(cannon, fire_Countdown), 0) << "the press at " << refused << " set the cannon firing";
        EXPECT_EQ(Of(baseState), kHeld) << Where();
        aims.push_back(V(cannon, angle_Current));
        EXPECT_TRUE(Until([&] {
            if (Of(baseState) == kLaunched) return true;
            if (aims.back() != V(cannon, angle_Current)) aims.push_back(V(cannon, angle_Current));
            return false;
        }, 60)) << "the held jump never fired the cannon" << Where();
        Up(kJump);
        return aims;
    }
    // Over the first cannon with a jump, then on into the second.
    void OverTheFirstInto(const Val& first, const Val& cannon) {
        Down(kRight);
        // Aimed by the player's box, which the cannon's seat takes the player by.
        ASSERT_TRUE(Until([&] { return Of(bbox_left) >= V(first, x) - 40; }, kWalkFrames)) << Where();
        Down(kJump);
        // The bee hung short of the first cannon kills a player who jumps
        // into it; the cannon is then gone with the room.
        const double over = V(first, x) + 40;
        ASSERT_TRUE(Until([&] { return Died() || Of(bbox_left) >= over || Held() >= 0; }, kWalkFrames)) << Where();
        Up(kJump);
        ASSERT_FALSE(Died()) << "the jump over the first cannon met the bee" << Where();
        ASSERT_LT(Held(), 0) << "the jump did not clear the first cannon" << Where();
        const bool seated = Until([&] { return Held() == V(cannon, id); }, kWalkFrames);
        Up(kRight);
        ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    }
    // From the start through the manual cannon's shot to its landing.
    void RideTheFirstCannon(const Val& cannon) {
        WalkInto(cannon);
        G().Frames(10);
        Down(kJump);
        ASSERT_TRUE(Until([&] { return Of(baseState) == kLaunched; }, 10)) << "jump did not fire the cannon" << Where();
        Up(kJump);
        ASSERT_TRUE(Until([&] { return OnGround(); }, kWalkFrames)) << "the flight never landed" << Where();
    }
};

// The manual cannon stands by the start, aimed up and to the right, and its
// range marker gives it a long shot. Walked into, it pulls the player into
// its seat with the entry sound and a squish and holds the player there:
// still, however long right is held. Jump fires it: the shot's flash (the
// manual cannon's layers, diagonal) and sound, and the player flies its
// range in a straight line along its aim, no steering taken, leaving a trail
// of puffs, then falls on and lands beyond the salamancers, the flight's
// values cleared.
TEST_F(Cannons, TheManualCannonHoldsThePlayerUntilJumpThenShootsAlongItsAimForItsRange) {
    EnterStage(a::s38);
    const Val cannon = CannonNear(a::pCannon, 140);
    ASSERT_EQ(V(cannon, x), 140) << "stage 38 has no manual cannon by the start";
    EXPECT_EQ(V(cannon, fire_Distance), 250) << "the range marker did not reach the cannon";
    EXPECT_EQ(V(cannon, fire_Direction_H), 1);
    EXPECT_EQ(V(cannon, fire_Direction_V), -1) << "the cannon is not aimed up and to the right";

    WalkInto(cannon);
    EXPECT_TRUE(gametest::Sounding(a::kSoundCannonEnter)) << "no entry sound";
    EXPECT_GT(V(cannon, squish_XScale), 1.1) << "the cannon did not squish on the entry";
    // Held: walking does not move the player out of the seat.
    Down(kRight);
    G().Frames(40);
    Up(kRight);
    EXPECT_EQ(Of(baseState), kHeld) << "the cannon let go of the player" << Where();
    EXPECT_EQ(Of(x), V(cannon, x) + 1);
    EXPECT_EQ(Of(y), V(cannon, y) + 12);

    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kLaunched; }, 10)) << "jump did not fire the cannon" << Where();
    Up(kJump);
    const std::multiset<double> manualDiagonal{a::kSpriteFlashManual, a::kSpriteFlashManualDiagonal};
    EXPECT_EQ(Flash(cannon), manualDiagonal) << "not the manual cannon's diagonal flash";
    EXPECT_TRUE(gametest::Sounding(a::kSoundShot)) << "no shot sound";
    EXPECT_EQ(Of(fire_Distance_Max), 250);

    // The flight, right held all along: once up to speed, a straight line up
    // and to the right at the shot's speed.
    const double y0 = Of(y);
    Down(kRight);
    G().Frames(5);
    double lastX = Of(x), lastY = Of(y);
    double step = 0;
    std::set<double> puffs;
    ASSERT_TRUE(Until([&] {
        for (const double puff : Trail()) puffs.insert(puff);
        if (Of(baseState) != kLaunched) return true;
        if (step == 0) step = Of(x) - lastX;
        EXPECT_NEAR(Of(x) - lastX, step, 0.05) << "the flight left its aim" << Where();
        EXPECT_NEAR(step, 4.5, 0.3) << "not the shot's speed" << Where();
        EXPECT_NEAR(lastY - Of(y), 4.5, 0.05) << "the flight left its aim" << Where();
        lastX = Of(x);
        lastY = Of(y);
        return false;
    }, kWalkFrames)) << "the flight never ended" << Where();
    EXPECT_GT(y0 - Of(y), 200) << "the flight fell short of the cannon's range";
    EXPECT_GE(puffs.size(), 8u) << "the flight left no trail of puffs";
    EXPECT_GE(Of(fire_Distance), 250);
    ASSERT_TRUE(Until([&] { return OnGround(); }, kWalkFrames)) << "the player never landed" << Where();
    Up(kRight);
    EXPECT_GT(Of(x), 520) << "the shot did not carry the player over the salamancers' ground";
    EXPECT_EQ(Of(cannon_Inertia_H), 0);
    EXPECT_EQ(Of(cannon_TrailTimer), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The jump that carries a player into the manual cannon, still held down
// once the player sits in the seat, does not fire it, however long it is
// held: it must be let go first. A fresh press then fires it.
TEST_F(Cannons, AJumpHeldIntoTheManualCannonDoesNotFireItUntilLetGo) {
    EnterStage(a::s38);
    const Val cannon = CannonNear(a::pCannon, 140);
    ASSERT_EQ(V(cannon, x), 140) << "stage 38 has no manual cannon by the start";
    // Jump pressed just short of the seat, and kept down: the jump's rise
    // meets the cannon.
    ASSERT_TRUE(Until([&] { return OnGround(); }, kWalkFrames)) << Where();
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(cannon, x) - 20; }, kWalkFrames)) << Where();
    Down(kJump);
    bool jumped = false;
    const bool seated = Until([&] {
        jumped = jumped || !OnGround();
        return Held() == V(cannon, id);
    }, 20);
    Up(kRight);
    ASSERT_TRUE(seated) << "the jump did not carry the player into the cannon" << Where();
    ASSERT_TRUE(jumped) << "the player walked in without a jump";
    // Held well past the seat's first moments, when a fresh press fires.
    for (int n = 0; n < 40 && !HasFailure(); ++n) {
        G().Frames(1);
        EXPECT_EQ(Of(baseState), kHeld) << "the held jump fired the cannon, frame " << n << Where();
    }
    Up(kJump);
    G().Frames(2);
    EXPECT_EQ(Of(baseState), kHeld) << "letting go fired the cannon" << Where();
    Down(kJump);
    EXPECT_TRUE(Until([&] { return Of(baseState) == kLaunched; }, 10)) << "a fresh press did not fire it" << Where();
    Up(kJump);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 24's first bonus room, behind its start: a manual cannon whose aim
// swings between up and to the right and straight up. Jump pressed while
// the aim is on the half step between them is refused; kept down, it fires
// the cannon as soon as the aim comes onto a whole degree.
TEST_F(Cannons, ASwingingManualCannonRefusesAJumpWhileItsAimIsBetweenWholeDegrees) {
    EnterStage(a::s24b1);
    const Val cannon = CannonNear(a::pCannon, 32);
    ASSERT_EQ(V(cannon, x), 32) << "the bonus room has no cannon behind the start";
    ASSERT_EQ(V(cannon, angle_Alternates), 1) << "the invert marker did not reach the cannon";
    ASSERT_EQ(V(cannon, angle_Start), 315) << "the start-angle marker did not reach the cannon";
    ASSERT_EQ(V(cannon, angle_Finish), 360);
    Down(kLeft);
    const bool seated = Until([&] { return Held() == V(cannon, id); }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    const std::vector<double> aims = HeldFromAim(cannon, 337.5);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(aims, (std::vector<double>{337.5, aims.back()}));
    EXPECT_TRUE(aims.back() == 315 || aims.back() == 360) << "it fired at " << aims.back();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same swinging cannon with its rider sitting in it, jump never pressed:
// the aim sweeps up to its finish, straight up, turns there and steps back
// down through the half step to its start, and turns again, the rider held
// in the seat the whole time.
TEST_F(Cannons, ASwingingCannonsAimTurnsAtItsFinishAndStepsBackToItsStart) {
    EnterStage(a::s24b1);
    const Val cannon = CannonNear(a::pCannon, 32);
    ASSERT_EQ(V(cannon, x), 32) << "the bonus room has no cannon behind the start";
    Down(kLeft);
    const bool seated = Until([&] { return Held() == V(cannon, id); }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    std::vector<double> aims{V(cannon, angle_Current)};
    bool held = true;
    const bool back = Until([&] {
        held = held && Of(baseState) == kHeld;
        if (aims.back() != V(cannon, angle_Current)) aims.push_back(V(cannon, angle_Current));
        // From the finish back to the start.
        const auto finish = std::find(aims.begin(), aims.end(), 360.0);
        return finish != aims.end() && aims.back() == 315 && finish < aims.end() - 1;
    }, 2 * kWalkFrames);
    std::string seen;
    for (double aim : aims) seen += " " + std::to_string(aim);
    ASSERT_TRUE(back) << "the aim never went from its finish back to its start:" << seen << Where();
    EXPECT_TRUE(held) << "the rider left the seat" << Where();
    const auto finish = std::find(aims.begin(), aims.end(), 360.0);
    EXPECT_EQ(std::vector<double>(finish, aims.end()), (std::vector<double>{360, 337.5, 315})) << seen;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Further on in that room, past its first cannon, a manual cannon that
// sweeps its aim once, from down and to the right up to straight up. It
// fires only at the ends of its sweep: jump pressed while the aim passes up
// and to the right, a whole degree, is refused, and held down it fires the
// cannon once the aim has come up to straight up.
TEST_F(Cannons, ASweepingManualCannonFiresOnlyAtAnEndOfItsSweep) {
    EnterStage(a::s24b1);
    const Val first = CannonNear(a::pCannon, 240), cannon = CannonNear(a::pCannon, 560);
    ASSERT_EQ(V(cannon, x), 560) << "the bonus room has no cannon past its first";
    ASSERT_EQ(V(cannon, angle_Start), 225) << "the start-angle marker did not reach the cannon";
    ASSERT_EQ(V(cannon, angle_Finish), 360);
    ASSERT_EQ(V(cannon, angle_Alternates) + V(cannon, angle_Continuous), 0);
    OverTheFirstInto(first, cannon);
    if (HasFatalFailure()) return;
    const std::vector<double> aims = HeldFromAim(cannon, 315);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(aims, (std::vector<double>{315, 337.5, 360})) << "not fired at the sweep's end";
    EXPECT_EQ(Of(fire_Direction_H), 0);
    EXPECT_EQ(Of(fire_Direction_V), -1) << "the shot did not go straight up";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past the landing the two self-firing cannons stand on the floor. The
// first runs along its track and spins round once loaded; a jump cuts its
// countdown, and it fires right (the automatic cannon's straight flash) as
// its aim comes round, leaving the player free to steer. The second rests
// until loaded, then rises with its rider, sweeps its aim from right to up
// and right and fires there by itself; its launch holds the player's
// steering until the landing clears it.
TEST_F(Cannons, TheSelfFiringCannonsSpinOrSweepWithTheirRiderAndFireAtTheirAim) {
    EnterStage(a::s38);
    ASSERT_NO_FATAL_FAILURE(RideTheFirstCannon(CannonNear(a::pCannon, 140)));
    const Val spinning = CannonNear(a::oCannon_Auto_Unlocked, 880);
    ASSERT_EQ(V(spinning, object_index), a::oCannon_Auto_Unlocked) << "stage 38 has no unlocked self-firing cannon";
    EXPECT_EQ(V(spinning, angle_Continuous), 1) << "the rotation marker did not reach the cannon";

    // The spinning cannon: it runs along its track before anyone is in it.
    const double runFrom = V(spinning, x);
    G().Frames(5);
    EXPECT_NE(V(spinning, x), runFrom) << "the cannon does not run along its track";
    WalkInto(spinning);
    std::set<double> aims;
    double xMin = 1e9, xMax = -1e9;
    ASSERT_TRUE(Until([&] {
        aims.insert(V(spinning, angle_Current));
        xMin = std::min(xMin, V(spinning, x));
        xMax = std::max(xMax, V(spinning, x));
        if (Of(baseState) == kHeld) EXPECT_EQ(Of(x), V(spinning, x) + 1) << "the rider left the seat";
        return IsTrue(F().Of(spinning)[isAutofiring]) && aims.size() > 4;
    }, kWalkFrames)) << "the cannon did not spin with its rider" << Where();
    Down(kJump);
    G().Frames(2);
    Up(kJump);
    EXPECT_LE(V(spinning, fire_Countdown), 2) << "jump did not hurry the countdown";
    ASSERT_TRUE(Until([&] {
        aims.insert(V(spinning, angle_Current));
        xMin = std::min(xMin, V(spinning, x));
        xMax = std::max(xMax, V(spinning, x));
        return Of(baseState) == kLaunched;
    }, kWalkFrames)) << "the spinning cannon never fired" << Where();
    EXPECT_GT(xMax - xMin, 10) << "the loaded cannon stood still";
    EXPECT_GE(aims.size(), 8u) << "the aim did not come round";
    EXPECT_EQ(V(spinning, angle_Current), 270) << "it fired off its aim";
    EXPECT_EQ(Of(fire_Direction_H), 1);
    EXPECT_EQ(Of(fire_Direction_V), 0);
    EXPECT_EQ(Of(substate_CANNON_GROUNDLOCK), 0) << "the unlocked cannon locked the steering";
    const std::multiset<double> autoStraight{a::kSpriteFlashAuto, a::kSpriteFlashAutoStraight};
    EXPECT_EQ(Flash(spinning), autoStraight) << "not the automatic cannon's straight flash";
    ASSERT_TRUE(Until([&] { return OnGround(); }, kWalkFrames)) << "the player never landed" << Where();

    // The sweeping cannon rests on the floor, aimed right, until loaded.
    const Val sweeping = CannonNear(a::oCannon_Auto_Locked, 1080);
    ASSERT_EQ(V(sweeping, object_index), a::oCannon_Auto_Locked) << "stage 38 has no locked self-firing cannon";
    const double rest = V(sweeping, y);
    G().Frames(5);
    EXPECT_EQ(V(sweeping, y), rest) << "the cannon moves before it is loaded";
    EXPECT_EQ(V(sweeping, angle_Current), 270);
    WalkInto(sweeping);
    double top = 1e9;
    std::set<double> swept;
    ASSERT_TRUE(Until([&] {
        top = std::min(top, V(sweeping, y));
        swept.insert(V(sweeping, angle_Current));
        return Of(baseState) == kLaunched;
    }, kWalkFrames)) << "the sweeping cannon never fired by itself" << Where();
    EXPECT_LT(top, 560) << "the loaded cannon did not rise with its rider";
    EXPECT_EQ(swept, (std::set<double>{270, 292.5, 315})) << "the aim did not sweep from right to up and right";
    EXPECT_EQ(V(sweeping, angle_Current), 315);
    EXPECT_EQ(Of(fire_Direction_H), 1);
    EXPECT_EQ(Of(fire_Direction_V), -1);
    const std::multiset<double> autoDiagonal{a::kSpriteFlashAuto, a::kSpriteFlashAutoDiagonal};
    EXPECT_EQ(Flash(sweeping), autoDiagonal) << "not the automatic cannon's diagonal flash";
    EXPECT_EQ(Of(substate_CANNON_GROUNDLOCK), 1) << "the locked cannon left the steering free";
    ASSERT_TRUE(Until([&] { return Died() || OnGround(); }, kWalkFrames)) << "the player never landed" << Where();
    // The saw hung up and to the right of its mouth is met only by a shot
    // hurried from high in the rise; a dead body is not cleaned up.
    ASSERT_FALSE(Died()) << "the shot the cannon fired by itself met the saw" << Where();
    // The landing's clean-up runs on the step after the one that landed.
    G().Frames(1);
    EXPECT_EQ(Of(substate_CANNON_GROUNDLOCK), 0) << "the landing did not free the steering";
    EXPECT_GT(Of(x), V(sweeping, x) + 60) << "the shot did not carry the player on";
    EXPECT_EQ(G().Errors(m_errors), "");
}


}  // namespace

// Stage 38's first bonus room: far past the current, a manual cannon stands
// on the bottom of a second pool. A swimmer who comes to it is held in its
// seat under the water; jump fires it, and the shot, started in the water,
// is the flight in water: it rises at half a flight's speed, 2.25 a step,
// until the shot ends, leaving the player swimming.
TEST_F(Cannons, AShotFiredUnderWaterFliesAtHalfSpeed) {
    constexpr double kFlightInWater = 37, kSwimming = 34, kHalfSpeed = 2.25;
    EnterStage(a::s38b1);
    Val pool(-4.0);
    for (const Val& body : All(a::oWater)) {
        if (V(body, x) == 800) pool = body;
    }
    ASSERT_GE(ToReal(pool), 0) << "the room holds no pool with a cannon";
    const bool seated = SwimRightUntil([&] { return Of(baseState) == kHeld; }, 3 * kWalkFrames);
    ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    ASSERT_GT(Of(bbox_top), V(pool, bbox_top)) << "the cannon does not hold the player under water" << Where();
    G().Frames(10);
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kLaunched; }, 10)) << "jump did not fire the cannon" << Where();
    Up(kJump);
    EXPECT_EQ(Of(state), kFlightInWater) << "the shot under water is not the flight in water" << Where();
    // Every step of the flight after its first rises by half a flight's
    // speed.
    double lastY = Of(y);
    int steps = 0;
    const bool ended = Until([&] {
        if (Of(baseState) != kLaunched) return true;
        EXPECT_EQ(Of(state), kFlightInWater) << Where();
        EXPECT_NEAR(Of(speed_V), -kHalfSpeed, 1e-9) << Where();
        if (++steps > 1) EXPECT_NEAR(lastY - Of(y), kHalfSpeed, 1e-3) << "the step " << steps << Where();
        lastY = Of(y);
        return false;
    }, kWalkFrames);
    ASSERT_TRUE(ended) << "the shot never ended" << Where();
    EXPECT_GE(steps, 4) << "the flight was too short to judge" << Where();
    EXPECT_EQ(Of(baseState), kSwimming) << "the shot's end did not leave the player swimming" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's first bonus room: past the current, a pool with two blocks on
// its bottom, a plain one and then a slope block. A swimmer who swims over
// each and lets go comes down with its box just over the block's far edge:
// it does not stand on the corner but slides off it, and sinks on down
// beside the block to the pool's bottom.
TEST_F(Cannons, ASwimmerComingDownOntoALedgesEdgeSlidesOffIt) {
    constexpr int kDown = 40;
    constexpr double kSwimming = 34, kSlideWidth = 6;
    EnterStage(a::s38b1);
    // Each block by its kind and the place the room gives it.
    const std::pair<int32_t, double> blocks[] = {{a::pSolid, 672}, {a::pSolid_Slope, 736}};
    for (const auto& [kind, at] : blocks) {
        SCOPED_TRACE(kind == a::pSolid ? "the plain block" : "the slope block");
        const Val block = F().Call(fn::instance_nearest, at, 584, Obj(kind));
        const double left = V(block, bbox_left), right = V(block, bbox_right), top = V(block, bbox_top);
        ASSERT_EQ(V(block, object_index), kind) << "the pool holds no such block on its bottom";
        ASSERT_EQ(left, at) << "the pool holds no such block on its bottom";
        // Over the block, let go where the drift ends just over its right
        // edge, and sink.
        const bool over = SwimRightUntil([&] { return Of(bbox_left) > right - 16; }, 3 * kWalkFrames);
        ASSERT_TRUE(over) << "the swim never came over the block" << Where();
        ASSERT_EQ(Of(baseState), kSwimming) << Where();
        Down(kDown);
        double overlap = -1;
        bool stood = false;
        // Down to rest on the pool's bottom, or held on the block's top.
        const bool down = Until([&] {
            if (overlap < 0 && Of(bbox_bottom) >= top - 1) overlap = right - Of(bbox_left);
            stood = stood || (OnGround() && Of(bbox_bottom) <= top + 1);
            return OnGround() && Of(speed_V) == 0 && Of(bbox_bottom) > top + 16;
        }, kWalkFrames);
        Up(kDown);
        ASSERT_GT(overlap, 0) << "the swimmer came down clear of the block" << Where();
        ASSERT_LT(overlap, kSlideWidth) << "the swimmer came down too far over the block" << Where();
        EXPECT_FALSE(stood) << "the swimmer stood on the block's corner" << Where();
        ASSERT_TRUE(down) << "the swimmer was held on the block, not slid off its corner to the pool's bottom"
                          << Where();
        EXPECT_GT(Of(bbox_left), right - 1) << "the swimmer was not slid off the block" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A deflector hangs just above that sweeping cannon's mouth. Fired straight
// up, the player flies into it short of the shot's range: it knocks the
// player aside in the push state, and the push uses up what was left of the
// launch.
TEST_F(Cannons, AShotPlayerPushedByADeflectorHasTheRestOfItsLaunchUsedUp) {
    EnterStage(a::s24b1);
    const Val first = CannonNear(a::pCannon, 240), cannon = CannonNear(a::pCannon, 560);
    ASSERT_EQ(V(cannon, x), 560) << "the bonus room has no cannon past its first";
    const Val deflector = Only(a::oDeflector);
    ASSERT_GE(ToReal(deflector), 0) << "the bonus room holds no deflector";
    ASSERT_LT(std::abs(V(deflector, x) - V(cannon, x)), 16) << "the deflector does not hang over the cannon";
    OverTheFirstInto(first, cannon);
    if (HasFatalFailure()) return;
    HeldFromAim(cannon, 315);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Of(fire_Direction_V), -1) << "the shot did not go straight up";
    const double range = Of(fire_Distance_Max);
    double flown = 0, base = kLaunched;
    const bool pushed = Until([&] {
        if (Of(baseState) == kPushed) return true;
        base = Of(baseState);
        flown = Of(fire_Distance);
        return false;
    }, kWalkFrames);
    ASSERT_TRUE(pushed) << "the shot never met the deflector" << Where();
    ASSERT_EQ(base, kLaunched) << "the shot had ended before the deflector" << Where();
    ASSERT_GT(range, 0);
    EXPECT_LT(flown, range) << "the shot had flown its range before the deflector" << Where();
    EXPECT_EQ(Of(fire_Distance), range) << "the push left the launch unfinished" << Where();
    EXPECT_EQ(Of(fire_Distance_Max), range);
    EXPECT_NE(Of(speed_H), 0) << "the push did not knock the player aside" << Where();
    EXPECT_TRUE(Until([&] { return OnGround() && Of(baseState) != kPushed; }, kWalkFrames))
        << "the pushed player never landed" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 24's first bonus room: the swinging cannon behind the start, fired
// as its aim comes onto up and to the right, shoots the player over the
// start; the fall at the shot's end comes down onto the bee hung ahead of
// it, the shot's carry still on. The stomp takes the carry down: to a
// quarter with no way held, to a half with the way held (right pressed
// just before the player meets the bee). The values seen on the frames
// either side of the stomp.
namespace {

struct Stomped {
    double before = 0, after = 0;
    bool inertia = false;
};
class CannonStomps : public Cannons, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr double kUpRight = 315;
    Stomped ShotOntoTheBee(bool wayHeld) {
        Stomped seen;
        EnterStage(a::s24b1);
        const Val cannon = CannonNear(a::pCannon, 32);
        Down(kLeft);
        const bool seated = Until([&] { return Held() == V(cannon, id); }, kWalkFrames);
        Up(kLeft);
        EXPECT_TRUE(seated) << "the walk never came into the cannon" << Where();
        if (HasFailure()) return seen;
        // Jump pressed as the aim comes round onto up and to the right.
        G().Frames(20);
        Until([&] { return V(cannon, angle_Current) != kUpRight; }, kWalkFrames);
        EXPECT_TRUE(Until([&] { return V(cannon, angle_Current) == kUpRight; }, kWalkFrames)) << Where();
        Down(kJump);
        EXPECT_TRUE(Until([&] { return Of(baseState) == kLaunched; }, 10)) << "jump did not fire the cannon" << Where();
        EXPECT_EQ(Of(fire_Direction_H), 1) << "the shot is not aimed to the right";
        Up(kJump);
        EXPECT_TRUE(Until([&] { return Of(baseState) != kLaunched; }, kWalkFrames)) << "the shot never ended" << Where();
        // The bee is made as the view comes near it.
        Val bee(-4.0);
        bool found = false, falling = false;
        const bool met = Until([&] {
            if (!found) {
                found = Exists(a::oBeevy);
                if (found) bee = Only(a::oBeevy);
            }
            falling = falling || Of(speed_V) > 0;
            if (falling && Of(speed_V) < 0) return true;
            if (found && wayHeld && Of(bbox_bottom) > V(bee, bbox_top) - 12) Down(kRight);
            seen.before = Of(accel_Attack);
            seen.inertia = Of(cannon_Inertia_H) != 0;
            return OnGround();
        }, kWalkFrames);
        seen.after = Of(accel_Attack);
        Up(kRight);
        EXPECT_TRUE(found) << "no bee under the shot's fall";
        EXPECT_TRUE(met && !OnGround()) << "the fall never bounced off the bee" << Where();
        return seen;
    }
};

TEST_P(CannonStomps, AStompAtTheEndOfACannonShotTakesDownItsCarry) {
    const bool wayHeld = GetParam();
    const Stomped seen = ShotOntoTheBee(wayHeld);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(seen.inertia) << "the shot's carry was gone before the stomp";
    ASSERT_GT(seen.before, 1) << "no carry left to take down";
    EXPECT_NEAR(seen.after / seen.before, wayHeld ? 0.5 : 0.25, 0.02)
        << "carry " << seen.before << " became " << seen.after << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
INSTANTIATE_TEST_SUITE_P(WayHeldOrNot, CannonStomps, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WayHeld" : "NoWayHeld"; });

}  // namespace
