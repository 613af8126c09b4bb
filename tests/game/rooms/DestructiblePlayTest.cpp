// Crates and a breakable wall broken in play by key presses alone, with both
// characters in the party (the first stage's turtle brought in by a walk to
// it, once per program). Stage 33 holds a crate on the floor ahead of the
// start, over a coin it takes in, and a moth-hut crate hanging at a jump's
// height before it: a walk into the floor crate is stopped by it and breaks
// nothing, an attack breaks it, and so does the turtle's ground pound onto
// it; a jump under the hanging crate breaks it with the head, and the turtle
// thrown from the lead's back breaks the floor crate and rebounds. Further
// on, a taptap knocked away by two landings on it breaks the crate it slides
// into; the turtle's pound onto that taptap shows the pound's own impact
// and takes it out. A broken crate flashes for a frame with debris at its
// foot, an impact beside what broke it and the break sound, then bursts and is gone; the coin
// it held shows where it lay and is taken by a walk over it. In stage 47 the
// tongue that Ziv's rider shoots breaks a crate, with no impact. Stage 46's
// breakable wall at the water's surface stops the swimming first mount, and
// its dash breaks the wall and runs on through it; the wall then shows its
// broken look for good. Stage 29's trapdoor swings open under the turtle's
// ground pound, which falls on through it to the floor, and rattles under a
// jump that lands on it; stage 35's bonus room's trapdoor, under a sticky
// zone, turns the pounder upside down up onto the ceiling over it. The
// turtle's pound,
// cut by an attack high up, turns into a drop-dash that hangs at its height,
// breaks the hanging crate and starts afresh from the hit; a pound that cuts
// a drop-dash in its turn launches the turtle up on an attack; an attack just
// after a pound has landed drop-dashes along the floor. The turtle takes the
// partner on its back out of an attack, and out of a drop-dash into the air
// carry that keeps the dash's push.
// High over stage 30's floor, an attack turns the turtle's ground pound into
// the drop dash. A pound onto stage 29's moving platform ends on it. With
// flashes switched off in the options, a spent drop-dash shows a steady grey.
// The turtle thrown up from the lead's back into the hanging crate breaks it
// with its head and hands the impact pause that gives it to its lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;     // Space
constexpr int kAttack = 90;   // Z
constexpr int kTagTeam = 67;  // C
constexpr int kPiggyback = 88;  // X
// The carrier's base state with the partner on its back.
constexpr double kCarrying = 26;
// Frames a walk or a move may take.
constexpr int kWalkFrames = 300, kMoveFrames = 90;

class Destructible : public gametest::OneGamePlay {
protected:
    void SetUp() override {
        OneGamePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kAttack, kTagTeam}) IO_OnKeyUp(key, 0);
        OneGamePlay::TearDown();
    }
    Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The first instance of exactly this object (not of a child) that
    // passes the test.
    Val Only(int32_t object, const std::function<bool(const Val&)>& passes = nullptr) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object && (!passes || passes(inst))) return inst;
        }
        return Val(-4.0);
    }
    // An effect with this sprite at (ex, ey), within a pixel.
    bool EffectAt(int32_t sprite, double ex, double ey) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int k = 0; k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (V(e, sprite_index) == sprite && std::abs(V(e, x) - ex) <= 1 && std::abs(V(e, y) - ey) <= 1) {
                return true;
            }
        }
        return false;
    }
    // Whether a burst of debris stands at `bottom` with its box round `middle`,
    // the middle of what broke.
    bool DebrisRound(double middle, double bottom) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int k = 0; k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (V(e, sprite_index) == a::kSpriteDebris && std::abs(V(e, y) - bottom) <= 1 &&
                std::abs((V(e, bbox_left) + V(e, bbox_right)) / 2 - middle) <= 1) {
                return true;
            }
        }
        return false;
    }
    // Starts `room` afresh, walks the other up to the trapdoor, tags the
    // turtle in, which jumps above the trapdoor and ground-pounds, and waits
    // for the trapdoor to swing open under it; the trapdoor.
    Val PoundTheTrapdoor(int32_t room) {
        const Val none(-4.0);
        EnterStage(room);
        if (HasFatalFailure()) return none;
        // The walk is the other's: if the turtle leads, a tag brings the
        // other in and the stage is started again with it.
        if (IsTrue(F().Of(P())[isTurtle])) {
            Press(kTagTeam);
            EnterStage(room);
            if (HasFatalFailure()) return none;
        }
        EXPECT_FALSE(IsTrue(F().Of(P())[isTurtle])) << "the tag team did not bring the walker in" << Where();
        const Val door = Only(a::oTrapdoor);
        EXPECT_TRUE(Alive(door)) << "the stage holds no trapdoor";
        if (HasFailure()) return none;
        const double doorX = V(door, x) + 16, doorTop = V(door, bbox_top);
        EXPECT_GT(V(door, bbox_right), V(door, bbox_left)) << "the trapdoor has no box to meet";
        EXPECT_TRUE(WalkOnTo(doorX - 48)) << "the walk never came near" << Where();
        if (HasFailure()) return none;
        Press(kTagTeam);
        EXPECT_TRUE(IsTrue(F().Of(P())[isTurtle])) << "the tag team did not bring the turtle in" << Where();
        if (HasFailure()) return none;
        IO_OnKeyDown(kRight, 0, false);
        IO_OnKeyDown(kJump, 0, false);
        const bool over = Until([&] { return Of(x) >= doorX - 4 && Of(bbox_bottom) < doorTop; }, kMoveFrames);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        EXPECT_TRUE(over) << "the jump never got above the trapdoor" << Where();
        if (HasFailure()) return none;
        IO_OnKeyDown(kDown, 0, false);
        EXPECT_TRUE(Until([&] { return Of(baseState) == 21; }, 10)) << "no ground pound" << Where();
        EXPECT_TRUE(Until([&] { return V(door, sprite_index) == a::kSpriteTrapdoorOpen; }, kMoveFrames))
            << "the pound did not swing the trapdoor open" << Where();
        IO_OnKeyUp(kDown, 0);
        return HasFailure() ? none : door;
    }
    // Starts stage 33 afresh and lets its players drop onto the floor.
    void EnterStage(int32_t room = a::s33) {
        ASSERT_EQ(EnteredAfresh(room), "");
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
    // Holds right until the player, past `past`, has stood still against
    // what is ahead for five frames, right still held; whether it did.
    bool WalkUpTo(double past) {
        IO_OnKeyDown(kRight, 0, false);
        double last = Of(x);
        int still = 0;
        return Until([&] {
            still = Of(x) > past && Of(x) == last ? still + 1 : 0;
            last = Of(x);
            return still >= 5;
        }, kWalkFrames);
    }
    // On to the right along the floor, jumping whatever stands in the way,
    // until the walk is on the floor at `to` or past it; right let go of.
    bool WalkOnTo(double to) {
        IO_OnKeyDown(kRight, 0, false);
        double last = Of(x);
        int still = 0, held = 0;
        const auto over = OverFloorGrabbas(P(), [&](bool down) { JumpKey(down); });
        const bool near = Until([&] {
            over();
            still = Of(x) == last ? still + 1 : 0;
            last = Of(x);
            if (held > 0 && --held == 0) IO_OnKeyUp(kJump, 0);
            if (still >= 3 && held == 0) {
                IO_OnKeyDown(kJump, 0, false);
                held = 12;
            }
            return held == 0 && Of(x) >= to && IsTrue(F().Of(P())[onGround]);
        }, 2 * kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        return near;
    }
    void JumpKey(bool down) { down ? IO_OnKeyDown(kJump, 0, false) : IO_OnKeyUp(kJump, 0); }
    // Stage 33 started afresh with the duck leading: the turtle is the one
    // thrown, so if it leads, a tag brings the other in and the stage is
    // started again with it.
    void EnterWithTheThrowerLeading() {
        ASSERT_NO_FATAL_FAILURE(EnterStage());
        if (IsTrue(F().Of(P())[isTurtle])) {
            Press(kTagTeam);
            ASSERT_NO_FATAL_FAILURE(EnterStage());
        }
        ASSERT_FALSE(IsTrue(F().Of(P())[isTurtle])) << "the tag team did not bring the thrower in" << Where();
    }
    // The partner taken up on the lead's back, the carry settled; whether so.
    bool TakesTheTurtleUp() {
        Press(kPiggyback);
        return Until([&] {
            return Of(baseState) == kCarrying && !IsTrue(F().Of(P())[animation_Piggyback]) &&
                   Of(buffer_PiggybackAttack) == 0;
        }, kMoveFrames);
    }
    // Frames until the destructible breaks (flashes); whether it did.
    bool Breaks(const Val& d, int limit) {
        return Until([&] { return !Alive(d) || IsTrue(F().Of(d)[drawFlash]); }, limit);
    }
    // What a break shows in its frame: the destructible flashing, its debris
    // at its foot, the impact beside the player on the side it faces, and the
    // break sound. Empty when all are there.
    // The impact is beside the actor that broke it: the player, or another.
    std::string BreakShown(const Val& d, double dx, double bottom) { return BreakShown(d, dx, bottom, P()); }
    std::string BreakShown(const Val& d, double dx, double bottom, const Val& actor) {
        if (!Alive(d) || !IsTrue(F().Of(d)[drawFlash])) return "no flash";
        if (!EffectAt(a::kSpriteDebris, dx, bottom)) return "no debris at its foot";
        const double side =
            IsTrue(F().Of(actor)[object_Direction]) ? V(actor, bbox_right) + 10 : V(actor, bbox_left) - 10;
        const double lower = V(actor, state_MOUNT_ID) != -4 ? 5 : 0;
        if (!EffectAt(a::kSpriteImpact, side, V(actor, y) + 7 + lower)) return "no impact beside the player";
        if (!Sounding(a::kSoundBreak)) return "no break sound";
        return "";
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    // The turtle leads, tagged in if it did not, standing and taking input
    // once the tag has played out. Empty when so.
    // Right over the floor crate with a jump, and on until the taptap ahead
    // comes into play: the taptap, or no instance.
    Val OverTheCrateToTheTaptap() {
        const Val none(-4.0);
        const Val floorCrate = Only(a::pCrate);
        if (!Alive(floorCrate)) {
            ADD_FAILURE() << "no crate on the floor";
            return none;
        }
        IO_OnKeyDown(kRight, 0, false);
        bool on = Until([&] { return Of(bbox_right) >= V(floorCrate, bbox_left) - 24; }, kWalkFrames);
        if (on) {
            IO_OnKeyDown(kJump, 0, false);
            on = Until([&] { return Of(bbox_left) > V(floorCrate, bbox_right); }, kMoveFrames);
            IO_OnKeyUp(kJump, 0);
        }
        if (on) on = Until([&] { return Alive(First(a::oTaptap)) && V(First(a::oTaptap), x) - Of(x) < 100; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        if (!on) {
            ADD_FAILURE() << "no taptap ahead past the crate" << Where();
            return none;
        }
        return First(a::oTaptap);
    }
    std::string TurtleLeads() {
        if (!IsTrue(F().Of(P())[isTurtle])) Press(kTagTeam);
        if (!IsTrue(F().Of(P())[isTurtle])) return "the tag team did not bring the turtle in";
        const bool ready = Until([&] {
            return TakesInput() && IsTrue(F().Of(P())[onGround]) && Of(state) == 0 && Of(pause_Impact) == 0 &&
                   !IsTrue(F().Of(P())[isPaused]);
        }, kMoveFrames);
        return ready ? "" : "the turtle never stood ready";
    }
    // The turtle, led in if it is not leading, jumps from where it stands
    // and ground-pounds at the top of the jump; once the pound has fallen so
    // that its feet are at `feetAt` or below, an attack. Empty when that
    // made a drop-dash, else what went wrong.
    std::string DropDashOutOfAPound(double feetAt) {
        const std::string leads = TurtleLeads();
        if (!leads.empty()) return leads;
        IO_OnKeyDown(kJump, 0, false);
        const bool top = Until([&] { return Of(speed_V) >= 0 && !IsTrue(F().Of(P())[onGround]); }, kMoveFrames);
        IO_OnKeyUp(kJump, 0);
        if (!top) return "the jump never topped out";
        if (Of(bbox_bottom) >= feetAt) return "the jump did not rise above where the pound is cut";
        IO_OnKeyDown(kDown, 0, false);
        const bool pound = Until([&] { return Of(baseState) == 21; }, 10);
        IO_OnKeyUp(kDown, 0);
        if (!pound) return "no ground pound";
        // The pound holds the turtle a moment, then falls.
        if (!Until([&] { return Of(bbox_bottom) >= feetAt; }, 60)) return "the pound never fell";
        IO_OnKeyDown(kAttack, 0, false);
        const bool dash = Until([&] { return Of(state) == 17; }, 4);
        IO_OnKeyUp(kAttack, 0);
        return dash ? "" : "the attack did not turn the pound into a drop-dash";
    }
};

// The floor crate has taken the coin under it: it shows it on its frame and
// hides it. A walk into the crate stops against it and breaks nothing; an
// attack breaks it, the coin shows where it lay, and a walk on takes it.
TEST_F(Destructible, AWalkStopsAtTheCrateAndAnAttackBreaksItForTheCoinInside) {
    EnterStage();
    if (HasFatalFailure()) return;
    const Val crate = Only(a::pCrate);
    ASSERT_TRUE(Alive(crate)) << "stage 33 holds no floor crate";
    const Val coin = F().Of(crate)[tracker];
    ASSERT_TRUE(Alive(coin)) << "the crate holds nothing";
    EXPECT_EQ(V(coin, object_index), a::oCoin);
    EXPECT_EQ(V(crate, image_index), 1) << "the crate does not show its coin";
    EXPECT_FALSE(IsTrue(F().Of(coin)[visible]));
    const double crateX = V(crate, x), crateLeft = V(crate, bbox_left), crateBottom = V(crate, bbox_bottom);
    const double coinX = V(coin, x);
    EXPECT_TRUE(V(coin, bbox_left) >= crateLeft && V(coin, bbox_right) <= V(crate, bbox_right))
        << "the coin does not lie in the crate";

    ASSERT_TRUE(WalkUpTo(crateLeft - 40)) << "the walk never stopped" << Where();
    G().Frames(20);
    EXPECT_TRUE(Alive(crate) && !IsTrue(F().Of(crate)[drawFlash])) << "the walk broke the crate";
    EXPECT_LE(Of(bbox_right), crateLeft + 1) << "the walk went into the crate";

    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Breaks(crate, 20)) << "the attack did not break the crate" << Where();
    IO_OnKeyUp(kAttack, 0);
    EXPECT_EQ(BreakShown(crate, crateX, crateBottom), "");
    EXPECT_TRUE(IsTrue(F().Of(coin)[visible]) && !IsTrue(F().Of(coin)[hide])) << "the coin stayed hidden";
    EXPECT_EQ(V(coin, x), coinX) << "the coin is not where it lay in the crate";
    // It bursts once the break's impact pause is over, and the walk on
    // takes the coin.
    EXPECT_TRUE(Until([&] { return !Alive(crate); }, 8)) << "the broken crate did not burst";
    EXPECT_TRUE(Until([&] { return !Alive(coin); }, kMoveFrames)) << "the walk on did not take the coin" << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle, tagged in, jumps onto the floor crate and ground-pounds: the
// crate breaks under it and the pound goes on down to the floor.
TEST_F(Destructible, TheTurtlesGroundPoundBreaksTheCrateItFallsOnto) {
    EnterStage();
    if (HasFatalFailure()) return;
    // An earlier case may have left the turtle leading.
    if (!IsTrue(F().Of(P())[isTurtle])) Press(kTagTeam);
    ASSERT_TRUE(IsTrue(F().Of(P())[isTurtle])) << "the tag team did not bring the turtle in" << Where();
    const Val crate = Only(a::pCrate);
    ASSERT_TRUE(Alive(crate));
    const double crateX = V(crate, x), crateTop = V(crate, bbox_top), crateBottom = V(crate, bbox_bottom);

    ASSERT_TRUE(WalkUpTo(V(crate, bbox_left) - 40)) << "the walk never stopped" << Where();
    // A jump on over the crate, and the pound once above its middle.
    IO_OnKeyDown(kJump, 0, false);
    const bool over = Until([&] { return Of(x) >= crateX - 2 && Of(bbox_bottom) < crateTop; }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(over) << "the jump never got above the crate" << Where();
    IO_OnKeyDown(kDown, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == 21; }, 10)) << "no ground pound" << Where();
    ASSERT_TRUE(Breaks(crate, kMoveFrames)) << "the pound did not break the crate" << Where();
    IO_OnKeyUp(kDown, 0);
    EXPECT_EQ(BreakShown(crate, crateX, crateBottom), "");
    EXPECT_EQ(Of(baseState), 21) << "the pound stopped at the crate";
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    EXPECT_FALSE(Alive(crate));
    EXPECT_NEAR(Of(bbox_bottom), crateBottom, 1) << "the pound did not reach the floor under the crate";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle jumps from where the stage starts and ground-pounds at the top
// of the jump, short of the hanging crate; an attack pressed once the pound
// has fallen to the crate's height, still high above the floor, turns it
// into a drop-dash: with its sound and its dust the turtle hangs at that
// height and shoots ahead along its facing. It breaks the crate in its way,
// and the hit starts the dash afresh from there; the dash slows, and once
// its frames are spent it ends in an attack. The crate stands round its x,
// and the debris it leaves stands round its middle.
TEST_F(Destructible, ADropDashOutOfTheTurtlesPoundBreaksTheHangingCrate) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TurtleLeads(), "") << Where();
    const Val crate = Only(a::oCrate_MothHut);
    ASSERT_TRUE(Alive(crate)) << "stage 33 holds no hanging crate";
    const double crateX = V(crate, x), crateTop = V(crate, bbox_top), crateBottom = V(crate, bbox_bottom);
    const double crateMiddle = (V(crate, bbox_left) + V(crate, bbox_right)) / 2;
    EXPECT_EQ(crateMiddle, crateX) << "the crate does not stand round its x";
    ASSERT_LT(Of(bbox_right), V(crate, bbox_left) - 16) << "the turtle does not start short of the crate";
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(1);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    const double floor = Of(bbox_bottom), startX = Of(x);

    ASSERT_EQ(DropDashOutOfAPound(crateTop + 4), "") << Where();
    ASSERT_LT(Of(bbox_top), crateBottom - 4) << "the pound fell past the crate at once" << Where();
    ASSERT_LT(Of(bbox_bottom), floor - 20) << "the pound fell too close to the floor" << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[flag_DropDash])) << "a drop-dash high up is not flagged as one";
    EXPECT_TRUE(Sounding(a::kSoundDropDash)) << "the drop-dash is silent";
    bool dust = false;
    const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
    for (int k = 0; k < n; ++k) {
        dust = dust || V(F().Call(fn::instance_find, Obj(a::oEffect), k), sprite_index) == a::kSplashSprite;
    }
    EXPECT_TRUE(dust) << "the drop-dash raised no dust";

    ASSERT_TRUE(Breaks(crate, 30)) << "the drop-dash did not break the crate" << Where();
    EXPECT_TRUE(Sounding(a::kSoundBreak)) << "the crate broke without its sound";
    EXPECT_TRUE(EffectAt(a::kSpriteDebris, crateX, crateBottom)) << "the broken crate left no debris";
    EXPECT_TRUE(DebrisRound(crateMiddle, crateBottom)) << "the crate's debris stands beside its middle";
    EXPECT_EQ(Of(state), 17) << "the break ended the drop-dash";
    EXPECT_GT(Of(state_DROPDASH_REMAINING), 20) << "the break did not start the dash afresh";
    // The dash goes on at the height the break left it at.
    G().Frames(1);
    const double hang = Of(y);
    double fastest = 0, slowest = 1e9;
    int frames = 0;
    const bool ends = Until([&] {
        ++frames;
        if (Of(state) != 17) return true;
        EXPECT_NEAR(Of(y), hang, 1) << "the drop-dash sank in its frame " << frames;
        fastest = std::max(fastest, std::abs(Of(speed_H)));
        slowest = std::min(slowest, std::abs(Of(speed_H)));
        return false;
    }, kMoveFrames);
    ASSERT_TRUE(ends) << "the drop-dash never ended" << Where();
    EXPECT_GT(Of(x) - startX, 60) << "the drop-dash did not carry the turtle ahead" << Where();
    EXPECT_LT(slowest, fastest) << "the drop-dash did not slow";
    EXPECT_EQ(Of(state), 1) << "the drop-dash did not end in an attack" << Where();
    EXPECT_FALSE(Alive(crate) && !IsTrue(F().Of(crate)[drawFlash])) << "the crate stood";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the Flashes row of the options' video page switched off by the
// keys, the turtle whose drop-dash is spent is drawn a steady grey, where
// with flashes on it blinks; the row switched on again, it blinks again.
TEST_F(Destructible, WithFlashesSwitchedOffASpentDropDashShowsASteadyGrey) {
    constexpr int kVideoPageRow = 170, kFlashesRow = 198;
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TurtleLeads(), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Flashes]), 1) << "flashes are switched off before the menu";
    ASSERT_EQ(OptionChosenByKeys(kVideoPageRow, kFlashesRow), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Flashes]), 0) << "the row did not switch flashes off";
    // The greys the turtle is drawn in while its dash is spent, frame by frame.
    const auto greys = [&] {
        std::set<double> seen;
        for (int n = 0; n < 8 && IsTrue(F().Of(P())[flag_DropDash]); ++n) {
            G().Frames(1);
            if (IsTrue(F().Of(P())[flag_DropDash])) seen.insert(Of(image_blend));
        }
        return seen;
    };
    const Val crate = Only(a::oCrate_MothHut);
    ASSERT_TRUE(Alive(crate)) << "stage 33 holds no hanging crate";
    ASSERT_EQ(DropDashOutOfAPound(V(crate, bbox_top) - 4), "") << Where();
    const std::set<double> steady = greys();
    EXPECT_EQ(steady, std::set<double>{ToReal(F().Call(fn::make_colour_hsv, 0, 0, 175))})
        << "the spent drop-dash is not drawn a steady grey";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]) && TakesInput(); }, kWalkFrames)) << Where();

    // Switched on again, the next spent dash blinks.
    ASSERT_EQ(OptionChosenByKeys(kVideoPageRow, kFlashesRow), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Flashes]), 1) << "the row did not switch flashes on again";
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(DropDashOutOfAPound(V(Only(a::oCrate_MothHut), bbox_top) - 4), "") << Where();
    EXPECT_GT(greys().size(), 1u) << "with flashes on the spent drop-dash does not blink";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A drop-dash in the air can be cut by a pound once it has run a while;
// the turtle stays flagged as having dashed, so an attack in that pound's
// fall buffers no new dash but launches the turtle up out of the pound,
// with the launch's sound, on along its facing.
TEST_F(Destructible, APoundCuttingADropDashLaunchesTheTurtleUpOnAnAttack) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TurtleLeads(), "") << Where();
    // Cut high enough to pass over the hanging crate, whose break would
    // start the dash afresh, and pounding once past it.
    const Val crate = Only(a::oCrate_MothHut);
    ASSERT_TRUE(Alive(crate)) << "stage 33 holds no hanging crate";
    ASSERT_EQ(DropDashOutOfAPound(V(crate, bbox_top) - 4), "") << Where();
    const double past = V(crate, bbox_right) + 2;
    ASSERT_TRUE(Until([&] { return Of(state_DROPDASH_REMAINING) <= 18 && Of(bbox_left) > past; }, kMoveFrames))
        << Where();
    ASSERT_TRUE(IsTrue(F().Of(P())[flag_DropDash])) << Where();
    ASSERT_EQ(Of(state), 17) << "the drop-dash ended early" << Where();

    IO_OnKeyDown(kDown, 0, false);
    const bool pound = Until([&] { return Of(baseState) == 21; }, 10);
    IO_OnKeyUp(kDown, 0);
    ASSERT_TRUE(pound) << "no second pound" << Where();
    const double poundY = Of(y);
    ASSERT_TRUE(Until([&] { return Of(y) > poundY; }, 40)) << "the pound never fell" << Where();
    const double facing = IsTrue(F().Of(P())[object_Direction]) ? 1 : -1;
    IO_OnKeyDown(kAttack, 0, false);
    const bool launch = Until([&] { return Of(speed_V) < 0; }, 4);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(launch) << "the attack did not launch the turtle out of the pound" << Where();
    EXPECT_NE(Of(state), 17) << "the second pound dashed again";
    EXPECT_EQ(Of(baseState), 4) << "the launch is not the attack launch";
    EXPECT_TRUE(Sounding(a::kSoundPoundLaunch)) << "the launch is silent";
    EXPECT_DOUBLE_EQ(Of(accel_Move), facing * 1.45) << "the launch does not go on along the facing";
    const double launchedAt = Of(y);
    const double launchedX = Of(x);
    EXPECT_TRUE(Until([&] { return Of(y) < launchedAt - 10; }, kMoveFrames)) << "the launch did not rise" << Where();
    EXPECT_GT((Of(x) - launchedX) * facing, 0) << "the launch did not go on along the facing" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A pound that lands on the floor holds a drop-dash ready for a moment: an
// attack pressed just after the landing is a drop-dash along the floor, with
// its sound and its longer count, not flagged as one from the air; pressed
// once the moment has passed, the attack is a plain one.
TEST_F(Destructible, AnAttackJustAfterAPoundLandsDropDashesAlongTheFloor) {
    for (const int wait : {2, 30}) {
        SCOPED_TRACE("attack " + std::to_string(wait) + " frames after the landing");
        EnterStage();
        if (HasFatalFailure()) return;
        ASSERT_EQ(TurtleLeads(), "") << Where();
        IO_OnKeyDown(kJump, 0, false);
        const bool top = Until([&] { return Of(speed_V) >= 0 && !IsTrue(F().Of(P())[onGround]); }, kMoveFrames);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(top) << Where();
        IO_OnKeyDown(kDown, 0, false);
        const bool pound = Until([&] { return Of(baseState) == 21; }, 10);
        IO_OnKeyUp(kDown, 0);
        ASSERT_TRUE(pound) << "no ground pound" << Where();
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << "the pound never landed";
        G().Frames(wait);
        IO_OnKeyDown(kAttack, 0, false);
        const bool attack = Until([&] { return Of(baseState) == 1; }, 4);
        IO_OnKeyUp(kAttack, 0);
        ASSERT_TRUE(attack) << "no attack" << Where();
        if (wait < 20) {
            EXPECT_EQ(Of(state), 17) << "the attack just after the landing did not drop-dash";
            EXPECT_FALSE(IsTrue(F().Of(P())[flag_DropDash])) << "the dash along the floor is flagged as from the air";
            EXPECT_GE(Of(state_DROPDASH_REMAINING), 34) << "the dash along the floor has the air's count";
            EXPECT_TRUE(Sounding(a::kSoundDropDash)) << "the drop-dash is silent";
        } else {
            EXPECT_EQ(Of(state), 1) << "the attack long after the landing is no plain attack";
        }
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle takes the partner on its back out of its own attack. On the
// floor the carry goes on at the attack's walk and run; out of a drop-dash
// in the air it is the air carry, which counts for its achievement and
// keeps the dash's push, held to four times the attack's cap.
TEST_F(Destructible, TheTurtleTakesThePartnerOnItsBackOutOfAnAttackAndOutOfADropDash) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TurtleLeads(), "") << Where();
    const double facing = IsTrue(F().Of(P())[object_Direction]) ? 1 : -1;
    IO_OnKeyDown(kAttack, 0, false);
    const bool attack = Until([&] { return Of(baseState) == 1; }, 4);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(attack) << "no attack" << Where();
    G().Frames(3);
    ASSERT_EQ(Of(baseState), 1) << "the attack was over at once" << Where();
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool carry = Until([&] { return Of(baseState) == kCarrying; }, 4);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(carry) << "the attack did not take the partner up" << Where();
    EXPECT_EQ(Of(state), kCarrying) << "the carry on the floor is not a standing carry";
    EXPECT_DOUBLE_EQ(Of(accel_Move), facing * 1.45) << "the carry did not keep the attack's walk";
    EXPECT_DOUBLE_EQ(Of(accel_Run), facing * 0.9) << "the carry did not keep the attack's run";

    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(DropDashOutOfAPound(Of(bbox_bottom) - 50), "") << Where();
    G().Frames(2);
    ASSERT_EQ(Of(state), 17) << Where();
    ASSERT_NE(Of(accel_DropDash), 0) << Where();
    const double cap = Of(accel_Attack_Max) * 4;
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool airCarry = Until([&] { return Of(baseState) == kCarrying; }, 4);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(airCarry) << "the drop-dash did not take the partner up" << Where();
    EXPECT_EQ(Of(state), 27) << "the carry out of the drop-dash is not the air carry";
    EXPECT_EQ(ToReal(F().global[g::array_Scoreboard][9]), 2) << "the air carry did not count for its achievement";
    EXPECT_DOUBLE_EQ(std::abs(Of(accel_Attack)), cap) << "the air carry did not keep the dash's push at the cap";
    // The push carries the pair on once the pick-up is over.
    const double from = Of(x);
    EXPECT_TRUE(Until([&] { return (Of(x) - from) * (IsTrue(F().Of(P())[object_Direction]) ? 1 : -1) > 8; }, kMoveFrames))
        << "the air carry went nowhere" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A walk passes under the hanging crate; a jump from under it breaks it
// with the head, and the jump rises on through where it hung.
TEST_F(Destructible, AJumpFromUnderTheHangingCrateBreaksItWithTheHead) {
    EnterStage();
    if (HasFatalFailure()) return;
    const Val crate = Only(a::oCrate_MothHut);
    ASSERT_TRUE(Alive(crate)) << "stage 33 holds no hanging crate";
    const double crateX = V(crate, x), crateBottom = V(crate, bbox_bottom);
    const double crateLeft = V(crate, bbox_left), crateRight = V(crate, bbox_right);

    // Let go a slide short of it, the walk comes to rest under it.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= crateLeft - 4; }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_GT(Of(bbox_right), crateLeft + 4) << "the walk stopped short of the crate" << Where();
    ASSERT_LT(Of(bbox_left), crateRight - 4) << "the walk went on past the crate" << Where();
    G().Frames(10);
    EXPECT_TRUE(Alive(crate) && !IsTrue(F().Of(crate)[drawFlash])) << "the walk under it broke the crate";
    EXPECT_EQ(V(crate, y), 552) << "the hanging crate did not stay where it hangs";

    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Breaks(crate, kMoveFrames)) << "the jump did not break the crate" << Where();
    EXPECT_EQ(BreakShown(crate, crateX, crateBottom), "");
    EXPECT_LT(Of(speed_V), 0);
    EXPECT_TRUE(Until([&] { return Of(bbox_top) < crateBottom - 8; }, 20)) << "the jump stopped at the crate" << Where();
    IO_OnKeyUp(kJump, 0);
    EXPECT_FALSE(Alive(crate));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 46 the first mount swims up to the surface and along it into
// the breakable wall, which stops it; back off a little, a charged dash
// breaks the wall and runs on through it.
TEST_F(Destructible, TheFirstMountsDashBreaksTheWallThatStopsItsSwim) {
    EnterStage(a::s46);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::oVorido; }, 30)) << "no mount" << Where();
    const Val wall = First(a::pBreakableWall);
    ASSERT_TRUE(Alive(wall)) << "stage 46 holds no breakable wall";
    const double wallX = V(wall, x), wallLeft = V(wall, bbox_left), wallRight = V(wall, bbox_right);
    const double wallBottom = V(wall, bbox_bottom);

    IO_OnKeyDown(kUp, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_top) < wallBottom - 4; }, 200)) << "the swim up did not reach the wall" << Where();
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(WalkUpTo(wallLeft - 40)) << "the swim never stopped" << Where();
    IO_OnKeyUp(kRight, 0);
    // Intact, the wall's look loops over its frames but the last.
    const double intact = V(wall, frames);
    ASSERT_GE(intact, 1) << "the wall's image has no intact frames";
    double highest = 0;
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        highest = std::max(highest, V(wall, image_index));
    }
    EXPECT_FALSE(IsTrue(F().Of(wall)[drawFlash])) << "the swim broke the wall";
    EXPECT_LE(Of(bbox_right), wallLeft + 1) << "the swim went into the wall";
    EXPECT_GT(highest, 0) << "the intact wall does not animate";
    EXPECT_LT(highest, intact + 1) << "the intact wall showed its broken look";

    // Back a dash's run-up, turned to the wall again, then a full charge
    // let go.
    IO_OnKeyDown(kLeft, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) < wallLeft - 60; }, kMoveFrames)) << Where();
    IO_OnKeyUp(kLeft, 0);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(object_Direction) == 1 && Of(speed_H) > 0; }, 40)) << Where();
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyDown(kTagTeam, 0, false);
    ASSERT_TRUE(Until([&] { return Of(object_Sprite) == 2; }, 80)) << "the charge never got full" << Where();
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(Breaks(wall, kMoveFrames)) << "the dash did not break the wall" << Where();
    EXPECT_EQ(Of(substate_ATTACK), 36);
    EXPECT_EQ(BreakShown(wall, wallX, wallBottom), "");
    // The step after, the wall shows its broken look for good, takes its
    // broken mask and the front objects' depth, and the secret-found sound
    // plays.
    ASSERT_TRUE(Until([&] { return V(wall, image_index) >= intact + 1; }, 8)) << "the wall never showed broken";
    EXPECT_EQ(V(wall, mask_index), a::kSpriteWallBroken);
    EXPECT_EQ(V(wall, depth), ToReal(F().global[g::layer_Objects_Front]));
    EXPECT_TRUE(Sounding(a::kSoundSecretFound)) << "no secret-found sound";
    EXPECT_TRUE(Until([&] { return Of(bbox_left) > wallRight; }, 40)) << "the dash stopped at the wall" << Where();
    // Its animation runs on past the last frame, and is put back on it.
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        ASSERT_TRUE(Alive(wall)) << "a broken wall stays";
        ASSERT_EQ(std::floor(V(wall, image_index)), intact + 1) << "the broken look did not stay, frame " << n;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The lead takes the turtle on its back and throws it at the floor crate:
// the thrown turtle breaks it, rebounds the way it came, and the impact
// pause goes to the thrower, not to the turtle.
TEST_F(Destructible, TheThrownTurtleBreaksTheCrateAndRebounds) {
    ASSERT_NO_FATAL_FAILURE(EnterWithTheThrowerLeading());
    const Val lead = P();
    const Val turtle = F().Of(lead)[otherPlayer];
    const Val crate = Only(a::pCrate);
    ASSERT_TRUE(Alive(crate));
    const double crateX = V(crate, x), crateBottom = V(crate, bbox_bottom);

    // Up on the back, and thrown once the carry has settled.
    ASSERT_TRUE(TakesTheTurtleUp()) << "the turtle was not taken up" << Where();
    Press(kAttack);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) > 0; }, 10)) << "the turtle was not thrown" << Where();
    ASSERT_TRUE(Breaks(crate, kMoveFrames)) << "the thrown turtle did not break the crate" << Where();
    EXPECT_EQ(BreakShown(crate, crateX, crateBottom, turtle), "");
    EXPECT_LT(V(turtle, speed_H), 0) << "the turtle did not rebound off the crate";
    EXPECT_GT(V(lead, pause_Impact), 0) << "the thrower got no impact pause";
    EXPECT_EQ(V(turtle, pause_Impact), 0) << "the impact pause went to the turtle";
    EXPECT_TRUE(Until([&] { return !Alive(crate); }, 8)) << "the broken crate did not burst";
    EXPECT_TRUE(Until([&] { return V(turtle, x) < crateX - 40; }, kMoveFrames)) << "the rebound did not carry it back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past the floor crate a taptap walks toward the player, with a crate behind
// it. Standing still, a jump straight up lets it walk in under the player:
// the first landing on it makes it hop, the second knocks it away along the
// floor, and the knocked taptap breaks the crate it slides into and goes on.
TEST_F(Destructible, AKnockedTaptapBreaksTheCrateItSlidesInto) {
    EnterStage();
    if (HasFatalFailure()) return;
    const Val taptap = OverTheCrateToTheTaptap();
    ASSERT_TRUE(Alive(taptap)) << Where();
    const Val crate = Only(a::pCrate, [&](const Val& c) { return V(c, x) > V(taptap, x); });
    ASSERT_TRUE(Alive(crate)) << "no crate behind the taptap";
    EXPECT_FALSE(Alive(F().Of(crate)[tracker])) << "the crate behind the taptap holds something";
    const double crateX = V(crate, x), crateBottom = V(crate, bbox_bottom);

    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && V(taptap, x) - Of(x) < 40; }, kMoveFrames))
        << "the taptap did not walk up" << Where();
    EXPECT_LT(V(taptap, speed_H), 0) << "the taptap does not walk toward the player";
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(8);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) == 9999; }, 120)) << "the landings did not knock it" << Where();
    EXPECT_TRUE(Sounding(a::kSoundKnocked)) << "no knock sound";
    EXPECT_GT(V(taptap, speed_H), 0) << "the taptap was not knocked toward the crate";
    ASSERT_TRUE(Breaks(crate, kWalkFrames)) << "the knocked taptap did not break the crate" << Where();
    EXPECT_EQ(BreakShown(crate, crateX, crateBottom, taptap), "");
    EXPECT_TRUE(Until([&] { return !Alive(crate); }, 8)) << "the broken crate did not burst";
    EXPECT_TRUE(Until([&] { return V(taptap, x) > crateX + 16; }, 20)) << "the taptap stopped at the crate";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same taptap met by the turtle: with it walked up close, a jump straight
// up and a pound at the top of the jump come down on it. The pound's landing
// on it shows the pound's own impact ahead of the turtle, with the pound
// sound, where a jump's landing shows the plain impact, and where two
// landings only knock it, the one pound takes it out.
TEST_F(Destructible, TheTurtlesPoundOntoTheTaptapShowsThePoundsImpact) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TurtleLeads(), "") << Where();
    const Val taptap = OverTheCrateToTheTaptap();
    ASSERT_TRUE(Alive(taptap)) << Where();
    // Near enough that it walks in under the pound as the pound falls: the
    // jump's rise and the pound's hold in the air take the time it needs to
    // come this far.
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && IsTrue(F().Of(P())[onGround]) && V(taptap, x) - Of(x) < 60; },
                      kMoveFrames))
        << "the taptap did not walk up" << Where();

    IO_OnKeyDown(kJump, 0, false);
    const bool top = Until([&] { return Of(speed_V) >= 0 && !IsTrue(F().Of(P())[onGround]); }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(top) << "the jump never topped out" << Where();
    IO_OnKeyDown(kDown, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == 21; }, 10)) << "no ground pound" << Where();
    IO_OnKeyUp(kDown, 0);
    // The impact shows the frame the pound comes down on the taptap.
    bool impact = false, plain = false, sound = false;
    Until([&] {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int k = 0; k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            impact = impact || V(e, sprite_index) == a::kSpriteImpactPound;
            plain = plain || V(e, sprite_index) == a::kSpriteImpact;
        }
        sound = sound || Sounding(a::kSoundGroundPound);
        return impact || IsTrue(F().Of(P())[onGround]);
    }, kMoveFrames);
    EXPECT_TRUE(impact) << "the pound onto the taptap showed no pound impact" << Where();
    EXPECT_FALSE(plain) << "the pound showed a jump's impact";
    EXPECT_TRUE(sound) << "the pound onto the taptap made no pound sound";
    EXPECT_TRUE(Until([&] { return !Alive(taptap); }, 30)) << "the pound did not take the taptap out" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47 is ridden on Ziv. Past the grapple flowers a crate stands on the
// floor; the rider walks up to it and shoots the tongue, which breaks it:
// the crate flashes with its debris at its foot and the break sound, with no
// impact beside the tongue, the tongue draws back, and the crate bursts.
TEST_F(Destructible, ZivsTongueBreaksTheCrateItIsShotAt) {
    EnterStage(a::s47);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    const Val crate = Only(a::pCrate);
    ASSERT_TRUE(Alive(crate)) << "stage 47 holds no crate";
    const double crateX = V(crate, x), crateBottom = V(crate, bbox_bottom);
    // The walk stops with the rider's middle 56 px short of the crate: the
    // tongue comes out ahead of the middle, and reaches it only as it
    // stretches.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(crate, bbox_left) - 56; }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_TRUE(Alive(crate) && !IsTrue(F().Of(crate)[drawFlash])) << "the walk broke the crate";

    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::oHueTongue); }, 10)) << "no tongue" << Where();
    const Val tongue = First(a::oHueTongue);
    ASSERT_TRUE(Breaks(crate, 20)) << "the tongue did not break the crate" << Where();
    IO_OnKeyUp(kAttack, 0);
    EXPECT_TRUE(EffectAt(a::kSpriteDebris, crateX, crateBottom)) << "no debris at its foot";
    EXPECT_FALSE(EffectAt(a::kSpriteImpact, V(tongue, bbox_right) + 10, V(tongue, y) + 7)) << "the tongue made an impact";
    EXPECT_TRUE(Sounding(a::kSoundBreak)) << "no break sound";
    const double reach = V(tongue, x);
    EXPECT_TRUE(Until([&] { return !Alive(crate); }, 20)) << "the broken crate did not burst";
    EXPECT_TRUE(Until([&] { return !Alive(tongue) || V(tongue, x) < reach; }, 20)) << "the tongue did not draw back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's trapdoor hangs over the floor beyond the stage's platforms. The
// lead walks up to it, jumping what stands in the way, and tags the turtle
// in, which jumps above the trapdoor and ground-pounds: the trapdoor swings open with its sound, the pound goes
// on through it down to the floor, and once the swing has run its count the
// trapdoor rests closed again.
TEST_F(Destructible, TheTurtlesGroundPoundSwingsTheTrapdoorOpenAndFallsThrough) {
    const Val door = PoundTheTrapdoor(a::s29);
    if (HasFailure()) return;
    const double doorTop = V(door, bbox_top);
    EXPECT_TRUE(Sounding(a::kSoundTrapdoorOpen)) << "the trapdoor opened without its sound";
    EXPECT_EQ(V(door, colliding), V(door, colliding_Max));
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    EXPECT_GT(Of(bbox_top), doorTop) << "the pound stopped on the trapdoor" << Where();
    EXPECT_NEAR(Of(bbox_bottom), 608, 1) << "the pound did not reach the floor under it" << Where();
    ASSERT_TRUE(Until([&] { return V(door, colliding) == 0; }, kMoveFrames)) << "the swing never ended";
    EXPECT_EQ(V(door, sprite_index), a::sTrapdoor_Rest);
    EXPECT_EQ(V(door, image_index), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's bonus room holds a trapdoor with a sticky zone over it up to a
// one-way ceiling. The turtle's pound onto it there swings it open with its
// dust under the pounder, and turns the pounder upside down: it goes up, not
// down through the trapdoor, and stands upside down under the ceiling. A
// walk right along the ceiling off the zone turns it the right way up and it
// comes down onto the floor.
TEST_F(Destructible, APoundOntoATrapdoorInAStickyZoneTurnsThePounderUpOntoTheCeiling) {
    const Val door = PoundTheTrapdoor(a::s35b1);
    if (HasFailure()) return;
    const double doorTop = V(door, bbox_top);
    EXPECT_EQ(Of(direction_V), -1) << "the pound in the zone did not turn the pounder upside down" << Where();
    const Val dust = Only(a::oEffect, [&](const Val& e) { return V(e, sprite_index) == a::kSpriteTrapdoorDust; });
    ASSERT_TRUE(Alive(dust)) << "the trapdoor shows no dust" << Where();
    EXPECT_NEAR(V(dust, y), doorTop + 4, 1) << "the dust is not at the trapdoor's top" << Where();
    EXPECT_GE(V(dust, x), V(door, bbox_left)) << "the dust is not over the trapdoor" << Where();
    EXPECT_LE(V(dust, x), V(door, bbox_right)) << "the dust is not over the trapdoor" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    const Val ceiling = Only(a::oOneWay_B, [&](const Val& c) {
        return V(c, bbox_left) <= V(door, x) + 16 && V(c, bbox_right) >= V(door, x) + 16 && V(c, bbox_bottom) < doorTop;
    });
    ASSERT_TRUE(Alive(ceiling)) << "the room holds no ceiling over the trapdoor";
    EXPECT_NEAR(Of(bbox_top), V(ceiling, bbox_bottom), 1.5) << "the pounder did not go up to the ceiling" << Where();
    EXPECT_EQ(Of(direction_V), -1) << "the pounder is not upside down on the ceiling" << Where();
    // Off the zone along the ceiling and back down onto the floor.
    IO_OnKeyDown(kRight, 0, false);
    const bool down = Until([&] { return Of(direction_V) == 1 && IsTrue(F().Of(P())[onGround]); }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(down) << "the walk off the zone never came back down the right way up" << Where();
    EXPECT_NEAR(Of(bbox_bottom), 608, 1) << "the walk did not come down onto the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's moving platform, its top in a jump's reach over the floor: the
// turtle stands under the platform's left end, jumps up through it as it
// comes to rest there and ground-pounds at the top of the jump. The pound
// lands on the platform, which ends the landing at once (the pound's
// landing marks are cleared in the frame it rides, where on the floor they
// run out over their frames), and the platform carries the turtle on.
TEST_F(Destructible, TheTurtlesGroundPoundOntoTheMovingPlatformEndsItsLandingThere) {
    EnterStage(a::s29);
    if (HasFatalFailure()) return;
    ASSERT_EQ(TurtleLeads(), "") << Where();
    const Val platform = Only(a::oPlatform_Move);
    ASSERT_TRUE(Alive(platform)) << "the stage holds no moving platform";
    // The platform's path: 40 px each side of where it was placed.
    const double low = V(platform, origin_X) - 40;
    const double width = V(platform, bbox_right) - V(platform, bbox_left);
    IO_OnKeyDown(kRight, 0, false);
    const auto over = OverFloorGrabbas(P(), [&](bool down) { JumpKey(down); });
    const bool under = Until([&] {
        over();
        return IsTrue(F().Of(P())[onGround]) && (Of(bbox_left) + Of(bbox_right)) / 2 >= low + width / 2 - 6;
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(under) << "the walk never came under the platform's left end" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_TRUE(Until([&] { return V(platform, x) == low && V(platform, speed_H) == 0; }, 400))
        << "the platform never came to rest at its left end: at " << V(platform, x);

    IO_OnKeyDown(kJump, 0, false);
    const bool top = Until([&] { return Of(speed_V) >= 0 && !IsTrue(F().Of(P())[onGround]); }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(top) << "the jump never topped out" << Where();
    ASSERT_LT(Of(bbox_bottom), V(platform, bbox_top) - 8) << "the jump did not rise above the platform" << Where();
    IO_OnKeyDown(kDown, 0, false);
    const bool pound = Until([&] { return Of(baseState) == 21; }, 10);
    IO_OnKeyUp(kDown, 0);
    ASSERT_TRUE(pound) << "no ground pound" << Where();
    ASSERT_TRUE(Until([&] { return Eq(F().Of(P())[onMovingPlatform], platform); }, kMoveFrames))
        << "the pound did not land on the platform" << Where();
    // The landing marks the pound's end, and the platform, taking the
    // rider in the same frame, clears the marks (on the floor they run out
    // over their frames) and sends the rider down onto its top.
    EXPECT_NE(Of(baseState), 21) << "the pound goes on on the platform" << Where();
    EXPECT_EQ(Of(wasGroundPounding), 0) << "the platform did not end the pound's landing" << Where();
    EXPECT_EQ(Of(substate_GROUNDPOUND_LANDING), 0) << "the platform did not end the pound's landing" << Where();
    EXPECT_EQ(Of(speed_V), 4) << "the platform did not send the rider down onto it" << Where();
    EXPECT_TRUE(Until([&] { return std::abs(Of(bbox_bottom) - V(platform, bbox_top)) < 1; }, 3))
        << "the rider did not come down onto the platform's top" << Where();
    EXPECT_TRUE(Eq(F().Of(P())[onMovingPlatform], platform)) << "the turtle left the platform" << Where();

    // It rides on: the platform sets off right with the turtle on it.
    const double offset = Of(x) - V(platform, x);
    ASSERT_TRUE(Until([&] { return V(platform, x) > low + 20; }, 120)) << "the platform never set off again";
    EXPECT_TRUE(IsTrue(F().Of(P())[onGround])) << Where();
    EXPECT_NEAR(Of(bbox_bottom), V(platform, bbox_top), 2) << "the rider left the platform" << Where();
    EXPECT_NEAR(Of(x) - V(platform, x), offset, 1) << "the platform does not carry the turtle" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump from the floor beside stage 29's trapdoor lands on it: the
// trapdoor holds the player up, rattles (a short swing with the landing
// sound), and lies still again once the player has walked off it.
TEST_F(Destructible, AJumpOntoTheTrapdoorLandsOnItAndRattlesIt) {
    EnterStage(a::s29);
    if (HasFatalFailure()) return;
    const Val door = Only(a::oTrapdoor);
    ASSERT_TRUE(Alive(door)) << "the stage holds no trapdoor";
    const double doorLeft = V(door, bbox_left), doorTop = V(door, bbox_top);
    ASSERT_TRUE(WalkOnTo(doorLeft - 40)) << "the walk never came near" << Where();
    ASSERT_LT(Of(bbox_right), doorLeft) << "the walk went under the trapdoor" << Where();
    ASSERT_EQ(V(door, colliding), 0) << "the trapdoor swings before the landing";

    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    const bool over = Until([&] { return Of(bbox_left) >= doorLeft + 4 && Of(bbox_bottom) < doorTop; }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(over) << "the jump never got above the trapdoor" << Where();
    const bool landed = Until([&] { return IsTrue(F().Of(P())[onGround]); }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(landed) << Where();
    EXPECT_NEAR(Of(bbox_bottom), doorTop, 1) << "the player does not stand on the trapdoor" << Where();
    EXPECT_GT(V(door, colliding), 0) << "the landing did not rattle the trapdoor";
    EXPECT_TRUE(Sounding(a::kSoundLand)) << "the trapdoor rattled without its sound";
    G().Frames(20);
    EXPECT_NEAR(Of(bbox_bottom), doorTop, 1) << "the trapdoor let the player through" << Where();
    EXPECT_EQ(V(door, sprite_index), a::sTrapdoor_Rest) << "a landing swung the trapdoor open";

    ASSERT_TRUE(WalkOnTo(V(door, bbox_right) + 24)) << "the walk never came off the trapdoor" << Where();
    EXPECT_TRUE(Until([&] { return V(door, colliding) == 0; }, kMoveFrames)) << "the trapdoor never lay still";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle's ground pound, high over stage 30's floor, and the attack
// pressed while it hangs before the fall: far from the ground, the pound
// turns into the drop dash, which shoots the turtle ahead level through the
// air with the dash's sound, and it comes down on the floor further on.
TEST_F(Destructible, AnAttackOutOfTheTurtlesGroundPoundHighUpIsADropDash) {
    EnterStage(a::s30);
    if (HasFatalFailure()) return;
    if (!IsTrue(F().Of(P())[isTurtle])) Press(kTagTeam);
    ASSERT_TRUE(IsTrue(F().Of(P())[isTurtle])) << "the tag team did not bring the turtle in" << Where();
    G().Frames(30);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(3);
    ASSERT_TRUE(Until([&] { return Of(speed_V) > -1; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kDown, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == 21; }, 10)) << "no ground pound" << Where();
    const double poundX = Of(x), poundY = Of(y);
    G().Frames(5);
    IO_OnKeyUp(kDown, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_EQ(Of(y), poundY) << "the pound did not hang before its fall" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    const bool dashed = Until([&] { return Of(baseState) == 1; }, 40);
    ASSERT_TRUE(dashed) << "the attack did not start a dash out of the pound" << Where();
    EXPECT_EQ(Of(flag_DropDash), 1) << "the dash high up is not the drop dash" << Where();
    EXPECT_TRUE(Sounding(a::kSoundDropDash)) << "the drop dash started without its sound";
    G().Frames(6);
    IO_OnKeyUp(kAttack, 0);
    EXPECT_GT(Of(x), poundX + 15) << "the drop dash did not shoot the turtle ahead" << Where();
    EXPECT_NEAR(Of(y), poundY, 2) << "the drop dash did not fly level" << Where();
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]); }, 2 * kMoveFrames)) << Where();
    EXPECT_GT(Of(x), poundX + 40) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
// The lead stands under the hanging crate with the turtle on its back, jumps
// and throws it on the way up: the turtle, still the companion, rises into
// the crate's underside and breaks it with its head, which gives the turtle
// itself the impact pause. With the game held, the companion hands that
// pause to its lead, whose own count then ends it for everyone.
TEST_F(Destructible, TheTurtleThrownUpIntoTheHangingCrateHandsItsImpactPauseToTheLead) {
    ASSERT_NO_FATAL_FAILURE(EnterWithTheThrowerLeading());
    const Val lead = P();
    const Val turtle = F().Of(lead)[otherPlayer];
    const Val crate = Only(a::oCrate_MothHut);
    ASSERT_TRUE(Alive(crate)) << "stage 33 holds no hanging crate";
    const auto held = [&] { return IsTrue(F().global[g::pause_All]); };
    // Right until the lead's front reaches the crate's left edge, then still.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(lead, bbox_right) >= V(crate, bbox_left); }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_TRUE(TakesTheTurtleUp()) << "the turtle was not taken up" << Where();
    // The jump, and the throw a few frames into its rise.
    constexpr int kThrowIntoRise = 7;
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(kThrowIntoRise);
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return V(turtle, pause_Impact) > 0; }, 30)) << "the thrown turtle took no impact pause" << Where();
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kJump, 0);
    EXPECT_TRUE(IsTrue(F().Of(turtle)[isCompanion]));
    EXPECT_TRUE(!Alive(crate) || IsTrue(F().Of(crate)[drawFlash])) << "the turtle's head did not break the crate";
    EXPECT_TRUE(held());
    // Held, the companion hands its pause over; the lead counts it down.
    EXPECT_TRUE(Until([&] { return V(turtle, pause_Impact) == 0 && V(lead, pause_Impact) > 0; }, 2))
        << "the companion kept its impact pause" << Where();
    EXPECT_TRUE(held());
    EXPECT_TRUE(Until([&] { return !held(); }, 10)) << "the impact pause never ended" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44's bonus room: a moth-hut crate hangs over the top of the first
// platform's vertical path. A walker carried up on the platform is lifted
// into it, its head well inside before the crate is met: neither a head hit
// nor an attack, the overlap from inside breaks it, with its impact pause.
TEST_F(Destructible, ARiderCarriedUpIntoTheHangingCrateBreaksItFromInside) {
    EnterStage(a::s44b1);
    if (HasFatalFailure()) return;
    const Val platform = PlacedAt(a::oPlatform_Move, 300);
    ASSERT_GE(ToReal(platform), 0) << "the room holds no platform on a vertical path";
    const Val crate = Only(a::oCrate_MothHut);
    ASSERT_TRUE(Alive(crate)) << "no crate hangs over the platform's path";
    const double crateX = V(crate, x), crateTop = V(crate, bbox_top), crateBottom = V(crate, bbox_bottom);
    const double crateLeft = V(crate, bbox_left), crateRight = V(crate, bbox_right);

    IO_OnKeyDown(kRight, 0, false);
    const bool near = Until([&] { return Of(bbox_right) >= V(platform, bbox_left) - 40; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the walk never came up to the platform" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && IsTrue(F().Of(P())[onGround]); }, kMoveFrames)) << Where();
    // Onto it as it comes down, the walk let go of short of it so that the
    // jump's drift ends over its middle.
    ASSERT_TRUE(Until([&] { return V(platform, speed_V) > 0; }, 200)) << "the platform never came down";
    IO_OnKeyDown(kJump, 0, false);
    IO_OnKeyDown(kRight, 0, false);
    bool over = false;
    const bool landed = Until([&] {
        if (!over && Of(bbox_left) >= crateLeft - 24) {
            IO_OnKeyUp(kRight, 0);
            over = true;
        }
        return IsTrue(F().Of(P())[onGround]) && Eq(F().Of(P())[onMovingPlatform], platform);
    }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(landed) << "the jump never landed on the platform" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_GT(Of(bbox_right), crateLeft + 5) << "the rider stands off the crate's span" << Where();
    ASSERT_LT(Of(bbox_left), crateRight - 5) << "the rider stands off the crate's span" << Where();
    EXPECT_TRUE(Alive(crate) && !IsTrue(F().Of(crate)[drawFlash])) << "the crate broke before the ride";

    ASSERT_TRUE(Breaks(crate, 300)) << "the ride up did not break the crate" << Where();
    EXPECT_EQ(BreakShown(crate, crateX, crateBottom), "");
    // Deeper in than a head hit reaches, and no attack.
    EXPECT_GT(Of(bbox_top), crateTop);
    EXPECT_LE(Of(bbox_top), crateBottom - 2) << "the head only touched the crate's bottom" << Where();
    EXPECT_NE(Of(baseState), 1);
    EXPECT_NE(Of(baseState), 17);
    EXPECT_GT(Of(pause_Impact), 0) << "the break gave the rider no impact pause" << Where();
    G().Frames(10);
    EXPECT_FALSE(Alive(crate));
    EXPECT_EQ(G().Errors(m_errors), "");
}
