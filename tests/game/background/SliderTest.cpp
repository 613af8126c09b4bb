// The colour-tuning sliders: the panel builds its tracks and knobs, sets them
// from the day-night key and moves the lighting to key 0; knob positions map
// to the day-night values; tracks keep their knobs; one knob is held at a
// time; the values are listed as texts; the teardown removes everything.
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"

KWL_BUILTIN(ds_list_find_value);

namespace {

constexpr int kAlarm = 2, kStep = 3, kMouse = 6;
constexpr int kOverKnob = 0, kHeldAnywhere = 50, kReleased = 56;

// The eight tracks' variables, in row order.
kwl::Var* const kTracks[] = {&colour_r, &colour_g, &colour_b, &con, &sat, &brt, &popS, &popT};

class Slider : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::dayNight_Time] = 0.4;
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    Val Panel() {
        Val panel = Create(200, 50, a::oSlider_DayNight);
        Of(panel)[sprite_index] = Spr(kBox);
        return panel;
    }
    // A day-night object whose key 3 is the given colour and tones; key 3 is
    // the next key, or the previous one when the time is not at key 0.
    Val DayNight(double newTimeNow, const std::vector<double>& colour, const std::vector<double>& tones) {
        Val lighting = Create(0, 0, a::oDayNight);
        Of(lighting)[newTime] = newTimeNow;
        Of(lighting)[key_next] = Eq(newTimeNow, 1) ? 3 : 9;
        Of(lighting)[key_previous] = Eq(newTimeNow, 1) ? 9 : 3;
        for (int i = 0; i < 3; ++i) Of(lighting)[color][3][i] = colour[i];
        for (int i = 0; i < 5; ++i) Of(lighting)[con_sat_brt][3][i] = tones[i];
        for (int i = 0; i < 3; ++i) Of(lighting)[color][9][i] = 0.25;
        for (int i = 0; i < 5; ++i) Of(lighting)[con_sat_brt][9][i] = 0.25;
        return lighting;
    }
    Val Knob(const Val& panel, int row) {
        Val track = Of(panel)[*kTracks[row]];
        return Of(track)[slider];
    }
    double Values(const Val& inst, int row) { return Real(Of(inst)[*kTracks[row]]); }
    // The texts queued for the draw event: every tenth entry from the third.
    std::vector<std::string> Texts(const Val& panel) {
        std::vector<std::string> texts;
        Val list = Of(panel)[list_Text][0];
        const int count = int(Real(Of(panel)[list_Text_Offset][0]));
        for (int i = 2; i < count; i += 10) {
            Val text = frame->Call(ds_list_find_value, list, i);
            texts.push_back(IsString(text) ? std::string(Value_GetText(text.get())) : "?");
        }
        return texts;
    }
};

TEST_F(Slider, ThePanelSetsItsKnobsFromTheKeyAndWritesTheirValues) {
    Val lighting = DayNight(1, {1, 0.5, 0}, {1, 1, 0, 0.2, 1});
    Val panel = Panel();
    EXPECT_EQ(V(panel, colour_r), -1);
    Perform(panel, kStep, 2);
    const double x0 = 150;
    const double knobs[] = {100, 50, 0, 50, 50, 50, 20, 100};
    const double results[] = {255, 128, 0, 1, 1, 0, 0.2, 1};
    for (int row = 0; row < 8; ++row) {
        Val track = Of(panel)[*kTracks[row]];
        ASSERT_TRUE(Active(track)) << row;
        EXPECT_EQ(V(track, y), 50 + 12 * row);
        EXPECT_EQ(V(track, depth), V(panel, depth) - 1);
        EXPECT_EQ(V(Knob(panel, row), depth), V(panel, depth) - 2);
        EXPECT_NEAR(V(Knob(panel, row), x), x0 + knobs[row], 1e-9) << row;
        EXPECT_NEAR(Values(lighting, row), results[row], 1e-9) << row;
    }
    // The key was already key 0's time: neither time changes.
    EXPECT_EQ(V(lighting, newTime), 1);
    EXPECT_EQ(G(g::dayNight_Time), 0.4);
    EXPECT_EQ(Texts(panel), (std::vector<std::string>{"R", "255", "G", "128", "B", "0", "CON", "1", "SAT", "1", "BRT",
                                                       "0", "POPS", "0.20", "POPT", "1"}));
    // The begin step clears the texts, unless the room has just started.
    global[g::room_JustStarted] = 1;
    Perform(panel, kStep, 1);
    EXPECT_EQ(Texts(panel).size(), 16u);
    global[g::room_JustStarted] = 0;
    Perform(panel, kStep, 1);
    EXPECT_TRUE(Texts(panel).empty());

    // A knob moved by hand is read the next end step.
    Of(Knob(panel, 5))[x] = x0 + 10;
    Perform(panel, kStep, 2);
    EXPECT_NEAR(V(lighting, brt), -0.8, 1e-9);
    EXPECT_EQ(Texts(panel).size(), 16u);
}

TEST_F(Slider, AwayFromKeyZeroThePreviousKeyIsReadAndTheTimeMovesToKeyZero) {
    Val lighting = DayNight(0.5, {0, 1, 1}, {2, 0, -1, 1, 0});
    Val panel = Panel();
    Perform(panel, kStep, 2);
    EXPECT_EQ(V(lighting, newTime), 1);
    EXPECT_EQ(G(g::dayNight_Time), 1);
    const double results[] = {0, 255, 255, 2, 0, -1, 1, 0};
    for (int row = 0; row < 8; ++row) EXPECT_NEAR(Values(lighting, row), results[row], 1e-9) << row;
}

TEST_F(Slider, WithoutADayNightObjectTheKnobsTakeTheDefaults) {
    Val panel = Panel();
    Perform(panel, kStep, 2);
    const double knobs[] = {100, 100, 100, 0, 0, 50, 0, 0};
    for (int row = 0; row < 8; ++row) EXPECT_NEAR(V(Knob(panel, row), x), 150 + knobs[row], 1e-9) << row;
    EXPECT_EQ(V(panel, rResult), 255);
    EXPECT_EQ(V(panel, brtResult), 0);
    EXPECT_EQ(G(g::dayNight_Time), 0.4);
}

TEST_F(Slider, TheTrackKeepsItsKnobWithinItself) {
    Val lighting = DayNight(1, {1, 1, 1}, {0, 0, 0, 1.2, 0});
    Val panel = Panel();
    Perform(panel, kStep, 2);
    // Beyond its track the first frame still writes the key's value.
    EXPECT_NEAR(V(lighting, popS), 1.2, 1e-9);
    // A track sprite spanning the 100 pixels from the zero point.
    for (kwl::Var* track : kTracks) {
        Val t = Of(panel)[*track];
        Of(t)[sprite_index] = Spr(kBox);
        Of(t)[x] = 150;
        Of(t)[image_xscale] = 101.0 / 16;
    }
    Val popSTrack = Of(panel)[popS];
    const double right = V(popSTrack, bbox_right);
    ASSERT_NEAR(right, 250, 1);
    Perform(popSTrack, kStep, 0);
    Perform(panel, kStep, 2);
    EXPECT_NEAR(V(lighting, popS), (right - 150) * 0.01, 1e-9);
    // Dragged past the left end: back at the zero point.
    Of(Knob(panel, 0))[x] = 90;
    Perform(Val(Of(panel)[colour_r]), kStep, 0);
    Perform(panel, kStep, 2);
    EXPECT_EQ(V(lighting, colour_r), 0);
}

TEST_F(Slider, OneKnobIsHeldAtATime) {
    Val first = Create(10, 10, a::oSlider), second = Create(10, 10, a::oSlider);
    EXPECT_EQ(V(first, sliderID), -1);
    auto held = [&]() {
        Perform(first, kMouse, kHeldAnywhere);
        Perform(second, kMouse, kHeldAnywhere);
    };
    const double mouse = Real(Of(first)[mouse_x]);
    // Pressed on empty space: nothing is held.
    held();
    EXPECT_EQ(V(first, sliderID), -1);
    EXPECT_EQ(V(second, sliderID), -1);
    // Both under the mouse: the first processed grabs, the other stays free.
    Perform(first, kMouse, kOverKnob);
    Perform(second, kMouse, kOverKnob);
    Of(first)[x] = 70;
    held();
    EXPECT_EQ(V(first, sliderID), V(first, id));
    EXPECT_EQ(V(first, x), mouse);
    EXPECT_EQ(V(second, sliderID), -1);
    EXPECT_EQ(V(second, skip), 1);
    // Released: both free.
    Perform(first, kMouse, kReleased);
    Perform(second, kMouse, kReleased);
    EXPECT_EQ(V(first, sliderID), -1);
    EXPECT_EQ(V(second, colliding), 0);
    // Moving onto a knob with the button held grabs it.
    held();
    Perform(second, kMouse, kOverKnob);
    Of(second)[x] = 70;
    held();
    EXPECT_EQ(V(second, sliderID), V(second, id));
    EXPECT_EQ(V(second, x), mouse);
    EXPECT_EQ(V(first, sliderID), -1);
}

TEST_F(Slider, TheTeardownRemovesKnobsTracksAndPanel) {
    Val panel = Panel();
    Perform(panel, kStep, 2);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oSlider))), 8);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oSlider_Bar))), 8);
    Perform(panel, kAlarm, 0);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oSlider))), 0);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oSlider_Bar))), 0);
    EXPECT_FALSE(Active(panel));
}

}  // namespace
