// Scenery eggs: the hatch and what holds it back, the egg that hides players,
// event flags restoring a hatched egg, the pop-up and landing, the standing
// creature's random actions, the selection shake, and the flash drawn as a
// white silhouette (pixels read back).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {

// Drives scenery eggs through their collision, alarm, step, animation-end and draw events, then
// checks the variables, sounds, effects and pixels that result. The fixture sets the globals the
// eggs read and swaps three routines: two write their calls as text into a list, and the third
// returns a number the test chooses. Tests act on an egg only through its events and variables, so
// a typical one creates an egg, touches it with a player or performs steps, and reads back what
// changed. The routines reach the fixture's list through a global pointer, which is valid only
// between SetUp and TearDown.
constexpr int kAlarm = 2, kStep = 3, kCollision = 4, kOther = 7, kDraw = 8;
// A subtype of kOther, not a kind of its own, although both happen to be 7.
constexpr int kAnimationEnd = 7;

// A plain 16 x 16 sprite whose fill has a middling red, so that a read-back
// pixel shows whether and how strongly it was drawn.
int32_t Tinted() {
    // The first sprite strictly between the bounds wins, so its red differs clearly from both an
    // empty pixel (0) and a white one (1). The fallback kBox is returned without that check, so a
    // test that depends on the range has to assert it itself.
    for (int32_t s : {a::kSpriteLeafGreenA, a::kSpriteLeafGreenB, a::kSpriteLeafGreenC, a::kSpriteLeafPinkA,
                      a::kSpriteLeafPinkB, a::kSpriteLeafPinkC, a::kSpriteLampIdle, a::kSpriteLampTurn}) {
        if (FillRed(s) > 0.3 && FillRed(s) < 0.9) return s;
    }
    return kBox;
}

// The swapped routines are free functions and cannot see the fixture, so they append through this
// pointer. While it is null, calls are dropped.
std::vector<std::string>* g_eggCalls = nullptr;
// What the swapped object_Attackable returns: 1 lets a touch count as an attack, 0 rejects it.
double g_attackLands = 1;

KWL_ROUTINE_NAMED(eggtest_sfx_Play, "eggtest_sfx_Play", 9) {
    if (g_eggCalls != nullptr) g_eggCalls->push_back(gametest::DescribeCall("sfx_Play", *this));
}
KWL_ROUTINE_NAMED(eggtest_effect, "eggtest_effect", 9) {
    if (g_eggCalls != nullptr) g_eggCalls->push_back(gametest::DescribeCall("effect", *this));
}
KWL_ROUTINE_NAMED(eggtest_object_Attackable, "eggtest_object_Attackable", 4) { Return(g_attackLands); }

class Egg : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // code below would run on a stage that was not set up.
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::layer_Player] = 0;
        global[g::layer_Objects_Front] = -200;
        global[g::gravity] = 0.27;
        // The tests set flags of their own, such as 6, 8 and 12, so all sixteen start from 0. Flag
        // 4 is then set because no egg hatches without it.
        for (int i = 0; i < 16; ++i) global[g::array_Events][i] = 0;
        global[g::array_Events][4] = 1;
        g_attackLands = 1;
        g_eggCalls = &calls;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sfx_Play, eggtest_sfx_Play));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(effect, eggtest_effect));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(object_Attackable, eggtest_object_Attackable));
    }
    void TearDown() override {
        // The list dies with the fixture but the pointer is global, so it is cleared first and
        // nothing called during the rest of the teardown is recorded.
        g_eggCalls = nullptr;
        swaps.clear();
        StageDraw::TearDown();
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    void Touch(const Val& egg, const Val& player) {
        // The nesting order matters: the inner With makes the egg the instance that runs the
        // event, and the outer one makes the player its "other".
        for (auto p : frame->With(player)) {
            for (auto each : frame->With(egg)) frame->Call(fn::event_perform, kCollision, a::pPlayer);
        }
    }
    // An egg at (50, 100), tied to an event flag as a room's creation code ties it.
    Val Egg_(int32_t object, double flag = -4, double z = 0) {
        Val egg = frame->Call(fn::instance_create_depth, 50, 100, z, Obj(object));
        // The flag arrives only after the create event has run, so creation cannot act on it.
        // Alarm 0 is what reads it later.
        Of(egg)[event] = flag;
        return egg;
    }
    bool Is(const Val& inst, int32_t sprite) { return Eq(Of(inst)[sprite_index], Spr(sprite)); }

    std::vector<std::string> calls;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

TEST_F(Egg, AnAttackHatchesTheEggAndSetsItsFlag) {
    Val egg = Egg_(a::kEggDuckMirrored, 12);
    EXPECT_EQ(V(egg, isActive), 0);
    EXPECT_EQ(V(egg, startY), 100);
    EXPECT_EQ(Real(Of(egg)[names::alarm][0]), 1);
    Touch(egg, Player(50, 100, 0));
    EXPECT_EQ(V(egg, isActive), 1);
    EXPECT_EQ(V(egg, isDuck), 1);
    EXPECT_EQ(V(egg, image_xscale), -1);
    EXPECT_TRUE(Is(egg, a::kSpriteEggDuckHop));
    // The ground lies two pixels below the placed height of 100, so a hatched creature comes to
    // rest lower than its egg stood.
    EXPECT_EQ(V(egg, groundY), 102);
    EXPECT_EQ(V(egg, speed_V), -4.199999999999999);
    EXPECT_NEAR(V(egg, y), 100 - 4.2, 1e-4);  // positions are stored in single precision
    const double pause = V(egg, collisionPause);
    // The rest is random, so only its range can be checked.
    EXPECT_TRUE(pause >= 60 && pause <= 180) << pause;
    EXPECT_EQ(Real(global[g::array_Events][12]), 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "sfx_Play(183,100,0,0.3,u,u,1)");
    // The last argument is picked at random from four values, and any of them is accepted.
    EXPECT_TRUE(calls[1] == "sfx_Play(167,100,0,0.5,u,u,u,u,1.5)" || calls[1] == "sfx_Play(167,100,0,0.5,u,u,u,u,1.6)" ||
                calls[1] == "sfx_Play(167,100,0,0.5,u,u,u,u,1.7)" || calls[1] == "sfx_Play(167,100,0,0.5,u,u,u,u,1.8)")
        << calls[1];
    EXPECT_EQ(calls[2], "effect(304,950,50,100,-200,u,u,0,0)");

    // Hatched: another attack does nothing.
    calls.clear();
    Touch(egg, Player(50, 100, 1));
    EXPECT_TRUE(calls.empty());

    // The other kind, not mirrored, with no flag of its own.
    Val other = Egg_(a::kEggOther);
    // The list was cleared after the first hatch, so calls[0] below belongs to this egg.
    Touch(other, Player(50, 100, 0));
    EXPECT_EQ(V(other, isDuck), 0);
    EXPECT_EQ(V(other, image_xscale), 1);
    EXPECT_TRUE(Is(other, a::kSpriteEggOtherHop));
    EXPECT_EQ(calls[0], "sfx_Play(350,100,0,0.3,u,u,1)");
}

TEST_F(Egg, NothingHatchesWhileHeldBack) {
    struct Case {
        const char* why;
        double awake, pausePlayer, lands;
    };
    // Each row breaks exactly one condition and leaves the other two favourable, so a failure
    // points at a single check.
    const Case cases[] = {
        {"flag 4 unset", 0, 0, 1},
        {"players paused", 1, 1, 1},
        {"attack rejected", 1, 0, 0},
    };
    for (const Case& c : cases) {
        global[g::array_Events][4] = c.awake;
        global[g::pause_Player] = c.pausePlayer;
        g_attackLands = c.lands;
        calls.clear();
        Val egg = Egg_(a::kEggDuck, 12);
        Touch(egg, Player(50, 100, 0));
        EXPECT_EQ(V(egg, isActive), 0) << c.why;
        EXPECT_EQ(V(egg, collisionPause), 0) << c.why;
        EXPECT_EQ(V(egg, y), 100) << c.why;
        EXPECT_TRUE(calls.empty()) << c.why;
        EXPECT_EQ(Real(global[g::array_Events][12]), 0) << c.why;
    }
}

TEST_F(Egg, TheEggOfEventTenHidesThePlayerInsteadOfHatching) {
    global[g::pause_Player] = 1;
    Val egg = Egg_(a::kEggDuck, 10);
    Val player = Player(50, 100, 0);
    Touch(egg, player);
    EXPECT_EQ(V(player, visible), 0);
    EXPECT_EQ(Real(global[g::array_Events][8]), 1);
    EXPECT_EQ(V(egg, isActive), 0);
    // With the pause lifted, flag 4 set and the attack landing, any other egg would hatch here.
    // Flag 8 is cleared so that the second touch has to set it again.
    global[g::pause_Player] = 0;
    global[g::array_Events][8] = 0;
    Touch(egg, player);
    EXPECT_EQ(Real(global[g::array_Events][8]), 1);
    EXPECT_EQ(V(egg, isActive), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Egg, AFlaggedEggStartsTheRoomHatchedAndEggsBehindThePlayersAreGrey) {
    struct Case {
        int32_t object;
        double duck, xscale;
        int32_t sprite;
    };
    const Case cases[] = {
        {a::kEggDuck, 1, 1, a::kSpriteEggDuckIdle},
        {a::kEggDuckMirrored, 1, -1, a::kSpriteEggDuckIdle},
        {a::kEggOther, 0, 1, a::kSpriteEggOtherIdle},
        {a::kEggOtherMirrored, 0, -1, a::kSpriteEggOtherIdle},
    };
    global[g::array_Events][6] = 1;
    for (const Case& c : cases) {
        // Depth 10 is greater than the player layer's 0, which puts the egg behind the players and
        // earns it the grey tint checked below.
        Val egg = Egg_(c.object, 6, 10);
        Perform(egg, kAlarm, 0);
        EXPECT_EQ(V(egg, isActive), 1) << c.object;
        EXPECT_EQ(V(egg, isDuck), c.duck) << c.object;
        EXPECT_EQ(V(egg, image_xscale), c.xscale) << c.object;
        EXPECT_TRUE(Is(egg, c.sprite)) << c.object;
        // An egg restored from its flag keeps the placed height as its ground, unlike one hatched
        // by an attack, which gets 102.
        EXPECT_EQ(V(egg, groundY), 100);
        const double pause = V(egg, collisionPause);
        EXPECT_TRUE(pause >= 60 && pause <= 180) << pause;
        EXPECT_EQ(V(egg, image_blend), 175 * 65536 + 175 * 256 + 175);
    }
    // Unflagged, or tied to no event: dormant; at the player layer: not tinted.
    Val unflagged = Egg_(a::kEggDuck, 7, 0);
    Val none = Egg_(a::kEggDuck, -4, 0);
    for (const Val& egg : {unflagged, none}) {
        Perform(egg, kAlarm, 0);
        EXPECT_EQ(V(egg, isActive), 0);
        EXPECT_EQ(V(egg, image_blend), 16777215);
    }
}

TEST_F(Egg, TheHatchedCreaturePopsUpFallsNoFasterThanFourAndLandsTwoPixelsLower) {
    Val egg = Egg_(a::kEggDuck);
    Touch(egg, Player(50, 100, 0));
    bool fellBelow = false;
    for (int n = 0; n < 40 && !fellBelow; ++n) {
        Perform(egg, kStep, 0);
        const double vy = V(egg, speed_V);
        EXPECT_LE(vy, 4);
        EXPECT_TRUE(Is(egg, vy >= 0.5 ? a::kSpriteEggDuckFall : a::kSpriteEggDuckHop)) << n;
        EXPECT_EQ(V(egg, drawOffset_Y), V(egg, y));
        fellBelow = V(egg, y) > 102;
    }
    // Drawn below its ground for that one frame.
    ASSERT_TRUE(fellBelow);
    // The next step puts it back on its ground with its idle sprite.
    Of(egg)[collisionPause] = 50;
    Perform(egg, kStep, 0);
    EXPECT_EQ(V(egg, y), 102);
    EXPECT_TRUE(Is(egg, a::kSpriteEggDuckIdle));
    EXPECT_EQ(V(egg, collisionPause), 49);
}

TEST_F(Egg, AStandingCreatureHopsTurnsOrWobbles) {
    Val egg = Egg_(a::kEggOther);
    Touch(egg, Player(50, 100, 0));
    Of(egg)[y] = 102;
    int hops = 0, wobbles = 0, turns = 0;
    for (int n = 0; n < 80; ++n) {
        // Each round starts standing on the ground, idle and one step from acting, so whatever the
        // step changes is the action it chose.
        Of(egg)[y] = 102;
        Of(egg)[collisionPause] = 1;  // reaches 0 in this step
        Of(egg)[sprite_index] = Spr(a::kSpriteEggOtherIdle);
        const double facing = V(egg, image_xscale);
        calls.clear();
        Perform(egg, kStep, 0);
        ASSERT_EQ(calls.size(), 1u);
        if (Is(egg, a::kSpriteEggOtherHop)) {
            ++hops;
            if (V(egg, image_xscale) != facing) ++turns;
            EXPECT_NEAR(V(egg, y), 102 - 2.8, 1e-4);
            EXPECT_EQ(V(egg, image_index), 0);
            const double pause = V(egg, collisionPause);
            EXPECT_TRUE(pause >= 60 && pause <= 180) << pause;
            EXPECT_EQ(calls[0], "sfx_Play(352,100,0,0.3,u,u,1)");
        } else {
            ++wobbles;
            EXPECT_TRUE(Is(egg, a::kSpriteEggOtherWobble));
            EXPECT_EQ(V(egg, y), 102);
            // The large value parks the countdown while the wobble plays; the animation-end event
            // then replaces it with a real rest.
            EXPECT_EQ(V(egg, collisionPause), 9999);
            EXPECT_EQ(calls[0], "sfx_Play(343,100,0,0.5,u,u,1)");
            // The wobble ends in the idle pose with a shorter rest.
            Perform(egg, kOther, kAnimationEnd);
            EXPECT_TRUE(Is(egg, a::kSpriteEggOtherIdle));
            const double pause = V(egg, collisionPause);
            EXPECT_TRUE(pause >= 60 && pause <= 120) << pause;
        }
    }
    // The choice is random, so 80 rounds are judged by tendency: both actions occur, some hops
    // turn and some do not, and wobbles outnumber hops.
    EXPECT_GT(hops, 0);
    EXPECT_GT(turns, 0);
    EXPECT_LT(turns, hops);
    EXPECT_GT(wobbles, hops);
    // A hop's animation end holds its last frame.
    Of(egg)[sprite_index] = Spr(a::kSpriteEggOtherHop);
    Of(egg)[image_index] = 0;
    Perform(egg, kOther, kAnimationEnd);
    EXPECT_EQ(V(egg, image_index), V(egg, image_number) - 1);
}

TEST_F(Egg, TheSelectionShakeDecaysAndHoldsWhilePaused) {
    Val egg = Egg_(a::kEggDuck);
    Of(egg)[selectionShakeX] = 1;
    // Each step draws the current shake, then flips its sign and takes 0.25 off its size. From 1
    // the egg is drawn at x 51, 49.25, 50.5, 49.75 and then stays at 50.
    const double expected[] = {1, -0.75, 0.5, -0.25, 0, 0};
    for (double offset : expected) {
        Perform(egg, kStep, 0);
        EXPECT_EQ(V(egg, drawOffset_X), 50 + offset);
    }
    Of(egg)[selectionShakeY] = 1;
    global[g::pause_All] = 1;
    // Moving the egg shows that a paused step leaves the draw offset alone: it stays at the 100 of
    // the earlier steps, although y is now 120 and a shake is waiting.
    Of(egg)[y] = 120;
    Perform(egg, kStep, 0);
    EXPECT_EQ(V(egg, selectionShakeY), 1);
    EXPECT_EQ(V(egg, drawOffset_Y), 100);
}

TEST_F(Egg, AFlashingEggIsDrawnAsAWhiteSilhouette) {
    Val egg = Egg_(a::kEggDuck);
    Of(egg)[sprite_index] = Spr(Tinted());
    // Drawing follows the draw offset and not the egg's position, which at (50, 100) would miss
    // the 40 x 40 surface.
    Of(egg)[drawOffset_X] = 10;
    Of(egg)[drawOffset_Y] = 10;
    const double fill = FillRed(Tinted());
    // Guards against the unchecked fallback sprite: with a fill near 1, the plain and the flashed
    // drawing could not be told apart.
    ASSERT_TRUE(fill > 0.3 && fill < 0.9) << fill;
    int32_t plain = DrawnOn(egg, kDraw, 0, 40, 40);
    EXPECT_NEAR(Red(plain, 15, 15), fill, 0.01);
    Of(egg)[drawFlash] = 1;
    int32_t flashed = DrawnOn(egg, kDraw, 0, 40, 40);
    EXPECT_NEAR(Red(flashed, 15, 15), 1, 0.01);
    // A point off the sprite stays empty, so the flash whitens the sprite's shape and not the
    // whole surface.
    EXPECT_EQ(Red(flashed, 35, 35), 0);
    // The fog is off again for whatever draws next.
    Of(egg)[drawFlash] = 0;
    int32_t after = DrawnOn(egg, kDraw, 0, 40, 40);
    EXPECT_NEAR(Red(after, 15, 15), fill, 0.01);
}

}  // namespace
