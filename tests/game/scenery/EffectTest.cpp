// The effect instance: playback modes and loop counts, following, falling,
// destinations, fading, pausing, the cloud-coin flight and its platform, the
// alarm that drops what players carry, and the second drawing in GUI space
// (pixels read back).
#include <algorithm>
#include <vector>

#include "tests/game/StageDraw.h"

namespace {

constexpr int kAlarm = 2, kOther = 7, kDraw = 8, kAnimationEnd = 7, kDrawGuiEnd = 75;

int piggybackResets = 0;
RValue* CountReset(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    ++piggybackResets;
    return result;
}

class Effect : public StageDraw {
protected:
    // The effect's own events, which the bare package leaves out.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        for (auto it = options.standIns.begin(); it != options.standIns.end();) {
            it = it->first.rfind("kwl_Object_oEffect_", 0) == 0 ? options.standIns.erase(it) : std::next(it);
        }
        return options;
    }
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        global[g::gravity] = 0.25;
        piggybackResets = 0;
    }
    Val Make(double x, double y) {
        Val e = Create(x, y, a::oEffect);
        Of(e)[sprite_index] = Spr(kBox);
        return e;
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    void BeginStep(const Val& inst) { Perform(inst, 3, 1); }
};

TEST_F(Effect, AFreshEffectPlaysOnceAndGoes) {
    Val e = Make(40, 40);
    EXPECT_EQ(V(e, tracker), -4);
    EXPECT_EQ(V(e, sprite_Loop), 0);
    EXPECT_EQ(V(e, isDestructible), 1);
    EXPECT_EQ(V(e, pauses), 1);
    EXPECT_EQ(V(e, speed_H), 0);
    EXPECT_EQ(V(e, isInView), 1);
    int frames = 0;
    while (Active(e) && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(Active(e));
    EXPECT_LT(frames, 200);

    // Out of view it goes at once, unless it is never to be removed.
    Val gone = Make(40, 40), kept = Make(40, 40);
    Of(gone)[isInView] = 0;
    Of(kept)[isInView] = 0;
    Of(kept)[isDestructible] = 0;
    BeginStep(gone);
    BeginStep(kept);
    EXPECT_FALSE(Active(gone));
    EXPECT_TRUE(Active(kept));
}

TEST_F(Effect, AnimationEndsByPlaybackMode) {
    // Looping with a countdown of 3: the second end removes it.
    Val looped = Make(0, 0);
    Of(looped)[sprite_Loop] = 1;
    Of(looped)[isDestructible] = 3;
    Perform(looped, kOther, kAnimationEnd);
    EXPECT_TRUE(Active(looped));
    EXPECT_EQ(V(looped, loops), 1);
    Perform(looped, kOther, kAnimationEnd);
    EXPECT_FALSE(Active(looped));

    // Never removed: loops on and counts.
    Val forever = Make(0, 0);
    Of(forever)[sprite_Loop] = 1;
    Of(forever)[isDestructible] = 0;
    for (int i = 0; i < 5; ++i) Perform(forever, kOther, kAnimationEnd);
    EXPECT_TRUE(Active(forever));
    EXPECT_EQ(V(forever, loops), 5);

    // Play to the end, then hold the last frame without animating.
    Val held = Make(0, 0);
    Of(held)[sprite_Loop] = 2;
    Perform(held, kOther, kAnimationEnd);
    EXPECT_EQ(V(held, sprite_Loop), 3);
    BeginStep(held);
    EXPECT_EQ(V(held, image_speed), 0);
    EXPECT_EQ(V(held, image_index), V(held, image_number) - 1);
    EXPECT_TRUE(Active(held));
}

TEST_F(Effect, FollowsItsTrackerOnlyWhileLooping) {
    Val leader = Actor(100, 50, a::oDrawTest);
    Of(leader)[speed_H] = 3;
    Of(leader)[speed_V] = -1;
    Val e = Make(0, 0);
    Of(e)[tracker] = leader;
    Of(e)[sprite_Loop] = 1;
    Of(e)[offsetX] = 5;
    Of(e)[offsetY] = -7;
    BeginStep(e);
    EXPECT_EQ(V(e, x), 105);
    EXPECT_EQ(V(e, y), 43);
    EXPECT_EQ(V(e, speed_H), 3);
    // The tracker gone: it drifts on with the last speeds and ends at the
    // next animation end.
    frame->Call(fn::instance_destroy, leader);
    BeginStep(e);
    EXPECT_EQ(V(e, x), 108);
    EXPECT_EQ(V(e, y), 42);
    EXPECT_EQ(V(e, sprite_Loop), 0);
    Perform(e, kOther, kAnimationEnd);
    EXPECT_FALSE(Active(e));

    // A one-shot effect with a tracker drifts with its own speeds.
    Val other = Actor(100, 50, a::oDrawTest);
    Val shot = Make(10, 10);
    Of(shot)[tracker] = other;
    Of(shot)[speed_H] = 2;
    BeginStep(shot);
    EXPECT_EQ(V(shot, x), 12);
    EXPECT_EQ(V(shot, y), 10);
}

TEST_F(Effect, FallsOrFliesToItsDestination) {
    // Falling: gravity only while the fall is slower than 4; no destination test.
    Val faller = Make(0, 0);
    Of(faller)[falls] = 1;
    Of(faller)[speed_V] = 3.9;
    Of(faller)[destinationY] = 1;
    BeginStep(faller);
    EXPECT_NEAR(V(faller, speed_V), 4.15, 1e-9);
    EXPECT_NEAR(V(faller, y), 4.15, 1e-5);
    BeginStep(faller);
    EXPECT_NEAR(V(faller, speed_V), 4.15, 1e-9);
    EXPECT_TRUE(Active(faller));

    struct Case {
        double x, y, h, v, destX, destY;
        bool removed;
    };
    const Case cases[] = {
        {50, 50, 2, 0, 50, 0, true},      // reached on x
        {49, 50, 2, 0, 50, 0, false},     // not yet
        {50, 50, -2, 0, 60, 0, true},     // passed while moving left
        {50, 50, 0, 2, 40, 60, false},    // no speed along x: only y counts
        {50, 61, 0, 2, 40, 60, true},     // passed on y
        {50, 50, 5, 0, 0, 40, false},     // no destination on x, no speed on y
    };
    for (const Case& c : cases) {
        Val e = Make(c.x, c.y);
        Of(e)[speed_H] = c.h;
        Of(e)[speed_V] = c.v;
        Of(e)[destinationX] = c.destX;
        Of(e)[destinationY] = c.destY;
        BeginStep(e);
        EXPECT_EQ(!Active(e), c.removed) << c.x << " " << c.y << " " << c.h << " " << c.v;
    }
}

TEST_F(Effect, FadesOutOrIn) {
    Val out = Make(0, 0);
    Of(out)[image_alpha] = 0.5;
    Of(out)[deAlpha] = 0.25;
    BeginStep(out);
    EXPECT_NEAR(V(out, image_alpha), 0.25, 1e-9);
    BeginStep(out);
    EXPECT_FALSE(Active(out));

    Val in = Make(0, 0);
    Of(in)[image_alpha] = 0.5;
    Of(in)[deAlpha] = -0.3;
    for (int i = 0; i < 4; ++i) BeginStep(in);
    EXPECT_EQ(V(in, image_alpha), 1);
    EXPECT_TRUE(Active(in));
}

TEST_F(Effect, PauseFreezesOnlyPausingEffects) {
    global[g::pause_All] = 1;
    Val frozen = Make(10, 10), moving = Make(10, 10);
    for (const Val& e : {frozen, moving}) {
        Of(e)[speed_H] = 1;
        Of(e)[image_speed] = 1;
    }
    Of(moving)[pauses] = 0;
    BeginStep(frozen);
    BeginStep(moving);
    EXPECT_EQ(V(frozen, x), 10);
    EXPECT_EQ(V(frozen, image_speed), 0);
    EXPECT_EQ(V(moving, x), 11);
    EXPECT_GT(V(moving, image_speed), 0);
    // Frozen, but still removed out of view.
    Of(frozen)[isInView] = 0;
    BeginStep(frozen);
    EXPECT_FALSE(Active(frozen));
}

TEST_F(Effect, TheCloudCoinFlightLeavesAPlatformWhereItArrives) {
    // A flight that has arrived, within its first frame and a half.
    auto arrived = [&]() {
        Val e = Make(140, 60);
        Of(e)[sprite_index] = Spr(a::kSpriteCoinSlot2);
        Of(e)[destinationX] = 140;
        Of(e)[destinationY] = 60;
        Of(e)[speed_H] = 0;
        Of(e)[sprite_Loop] = 1;
        Of(e)[image_index] = 0;
        return e;
    };
    auto platforms = [&]() { return Real(frame->Call(instance_number, Obj(a::oCloudCoinPlatform))); };
    // A room without the cloud-coin event gets no platform, whatever else it
    // holds: the object batcher is no stand-in for the event.
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oEvent_s44_CloudCoinsToPlatforms))), 0);
    if (Real(frame->Call(instance_number, Obj(a::oInstanceBatcher_Objects))) == 0) {
        Create(0, 0, a::oInstanceBatcher_Objects);
    }
    const double before = platforms();
    Val lone = arrived();
    BeginStep(lone);
    EXPECT_FALSE(Active(lone));
    EXPECT_EQ(platforms(), before);

    // One platform for each event, on that event's layer, 25 below the target.
    Val nearLayer = frame->Call(fn::layer_create, -50), farLayer = frame->Call(fn::layer_create, 70);
    Val events[] = {frame->Call(fn::instance_create_layer, 0, 0, nearLayer, Obj(a::oEvent_s44_CloudCoinsToPlatforms)),
                    frame->Call(fn::instance_create_layer, 0, 0, farLayer, Obj(a::oEvent_s44_CloudCoinsToPlatforms))};
    (void)events;
    Val e = Make(100, 100);
    Of(e)[sprite_index] = Spr(a::kSpriteCoinSlot2);
    Of(e)[destinationX] = 140;
    Of(e)[destinationY] = 60;
    Of(e)[speed_H] = (140 - 100) * 0.025;
    Of(e)[speed_V] = (60 - 100) * 0.025;
    Of(e)[sprite_Loop] = 1;
    // Paused: it neither moves nor changes speed.
    global[g::pause_All] = 1;
    Of(e)[image_speed] = 0.5;
    BeginStep(e);
    EXPECT_EQ(V(e, x), 100);
    EXPECT_EQ(V(e, image_speed), 0.5);
    global[g::pause_All] = 0;
    BeginStep(e);
    EXPECT_EQ(V(e, x), 101);
    EXPECT_EQ(V(e, y), 99);
    EXPECT_GT(V(e, image_speed), 0.5);
    // Still flying after 38 more steps; on arrival it stops, and while its
    // animation is past its first frame and a half it waits.
    for (int i = 0; i < 39; ++i) BeginStep(e);
    EXPECT_NEAR(V(e, x), 140, 1e-9);
    Of(e)[image_index] = 3;
    BeginStep(e);
    EXPECT_TRUE(Active(e));
    EXPECT_EQ(V(e, speed_H), 0);
    EXPECT_NEAR(V(e, x), 140, 1e-9);
    Of(e)[image_index] = 0;
    BeginStep(e);
    EXPECT_FALSE(Active(e));
    ASSERT_EQ(platforms(), before + 2);
    std::vector<double> layers;
    for (int i = 0; i < 2; ++i) {
        Val platform = frame->Call(fn::instance_find, Obj(a::oCloudCoinPlatform), int(before) + i);
        EXPECT_NEAR(V(platform, x), 140, 1e-5);
        EXPECT_NEAR(V(platform, y), 85, 1e-5);
        layers.push_back(V(platform, layer));
    }
    std::sort(layers.begin(), layers.end());
    std::vector<double> expected = {Real(nearLayer), Real(farLayer)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(layers, expected);
}

TEST_F(Effect, TheJumpAlarmDropsWhatPlayersCarryUnlessRoaming) {
    Swap reset(reset_Piggyback, CountReset);
    Val one = Player(0, 0, 0), two = Player(0, 0, 1);
    Of(two)[isMultiplayer_FreeRoam] = 1;
    (void)one;
    Val e = Make(0, 0);
    Perform(e, kAlarm, 0);
    EXPECT_EQ(piggybackResets, 1);
}

TEST_F(Effect, DrawsAgainInGuiSpaceOnlyWhenAsked) {
    Val e = Make(20, 20);
    const int32_t plain = DrawnOn(e, kDraw, kDrawGuiEnd, 40, 40);
    EXPECT_EQ(Red(plain, 20, 20), 0);
    Of(e)[drawGUI] = 1;
    const int32_t drawn = DrawnOn(e, kDraw, kDrawGuiEnd, 40, 40);
    EXPECT_NEAR(Red(drawn, 22, 22), FillRed(kBox), 0.02);
}

}  // namespace
