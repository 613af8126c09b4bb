// The input library's outputs and icons, run in-process on the game's
// stand-in package with an SDL virtual Xbox pad: vibration events and their
// frame-by-frame levels, the player's mixing of them into the motors, the
// vibration routines; adaptive-trigger effects, their storage, pause and
// strength; controller light colours reaching the gamepad records; the
// default icon tables and the icon lookups.
#include <gtest/gtest.h>

#include "tests/io/FileTestArea.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Object.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Main.h"
#include "runner/os/Gamepad.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/ScriptSwap.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/VirtualPads.h"

// Curves built in the tests.
KWL_BUILTIN(animcurve_create);
KWL_BUILTIN(animcurve_channel_new);
KWL_BUILTIN(animcurve_point_new);
KWL_BUILTIN(variable_struct_names_count);
KWL_VAR(channels);
KWL_VAR(points);
KWL_VAR(posx);

namespace {

using game::assets::rmBoot;

constexpr int kFace1 = 32769;
constexpr int kLeftTrigger = 32775;
constexpr int kRightTrigger = 32776;

// What the recorders below saw: the arguments of each call.
std::vector<std::vector<kwl::Val>> g_calls;
// The answer of the trigger-effect recorder.
bool g_applyAnswer = true;
// The trigger value the stand-in of input_gamepad_value answers.
double g_triggerValue = 0;

void Record(int argc, RValue** argv) {
    std::vector<kwl::Val> call;
    for (int i = 0; i < argc; ++i) call.emplace_back(argv[i]);
    g_calls.push_back(std::move(call));
}

// A gamepad record's __trigger_effect_apply or __color_set, recording.
RValue* RecordApply(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Record(argc, argv);
    Value_SetBool(result, g_applyAnswer);
    return result;
}
RValue* RecordColour(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Record(argc, argv);
    return result;
}
RValue* TriggerValue(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Value_SetReal(result, g_triggerValue);
    return result;
}

class InputVerbsOutput : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_calls.clear();
        g_applyAnswer = true;
    }
    void TearDown() override {
        g_calls.clear();
        m_frame.reset();
        for (int pad : m_pads) padtest::VirtualPad_Detach(pad);
        if (m_devices) {
            IO_Shutdown();
            g_InputServices = m_services;
        }
        if (CurrentRoom != nullptr) Room_End(false);
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
        FileTestArea::TearDown();
    }

    // The runner's input layer alone, with an XInput-style pad attached (it
    // takes slot 0) and the further pads given.
    void UsePad(std::initializer_list<padtest::VirtualPadDesc> more = {}) {
        m_services = g_InputServices;
        m_devices = true;
        g_InputServices = InputServices{};
        std::vector<padtest::VirtualPadDesc> pads = {{"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true}};
        pads.insert(pads.end(), more);
        for (const padtest::VirtualPadDesc& d : pads) {
            const int pad = padtest::VirtualPad_Attach(d);
            ASSERT_GE(pad, 0);
            m_pads.push_back(pad);
        }
        XInput_Init();
        IO_Init(nullptr, false, false);
        IO_Poll();
    }

    void Start() {
        m_package = game::BuildPackage();
        Runner_Reset();
        Call_ResetStatics();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        Room_Start(rmBoot, true);
        g_ErrorsThrow = true;
    }

    void Frame() {
        IO_Poll();
        DoAStep();
    }

    // The pad's record appears once the library looks for gamepads; player
    // 0 then takes the pad as its source and counts as connected.
    void StartWithPadOnPlayer0(std::initializer_list<padtest::VirtualPadDesc> more = {}) {
        UsePad(more);
        Start();
        for (int n = 0; n < 20 && Not(f().Call(input_gamepad_is_connected, 0)); ++n) Frame();
        ASSERT_TRUE(IsTrue(f().Call(input_gamepad_is_connected, 0)));
        kwl::Val player = Player(0);
        f().Call(fn::array_push, player[source_array_], State()[source_gamepad_][0]);
        player[connected_] = true;
        ASSERT_EQ(Real(f().Of(player).Call(source_get_gamepad_)), 0.0);
    }

    kwl::Val State() { return f().Call(input_global_); }
    kwl::Val Player(int p) { return State()[players_][p]; }
    kwl::Val Pad() { return State()[gamepads_][0]; }
    kwl::Frame& f() {
        if (!m_frame) m_frame = std::make_unique<kwl::Frame>("InputVerbsOutputTest", nullptr, nullptr);
        return *m_frame;
    }

    static std::string Text(const kwl::Val& v) {
        return Value_Kind(v.get()) == VALUE_STRING ? Value_GetText(v.get()) : "<not a string>";
    }
    static double Real(const kwl::Val& v) { return Value_ToReal(v.get()); }
    static kwl::Val String(const char* text) {
        RValue raw;
        Value_InitString(&raw, text);
        kwl::Val v(&raw);
        Value_Free(&raw);
        return v;
    }

    // The message of the runtime error `run` raises ("" when none).
    template <class F>
    static std::string ErrorOf(F run) {
        try {
            run();
        } catch (ZBKWLException& e) {
            RValue* message = e.GetValue()->obj->FindVarByName("message");
            return message != nullptr && Value_Kind(message) == VALUE_STRING ? Value_GetText(message) : "<no message>";
        }
        return "";
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    std::vector<int> m_pads;
    InputServices m_services;
    bool m_devices = false;
};

// ---- vibration events ----

TEST_F(InputVerbsOutput, VibrationEventsPanTheirStrengthAndEndOnTheirFrameCounts) {
    Start();
    // Constant: the constructor's levels count on every tick; duration 3
    // goes on twice and ends on the third.
    struct Pan {
        double pan, left, right;
    };
    for (const Pan& p : {Pan{0.5, 0.5, 1}, Pan{-1, 1, 0}, Pan{2, 0, 1}, Pan{0, 1, 1}}) {
        kwl::Val event = f().New(input_class_vibration_constant_, 1, p.pan, 3, false);
        EXPECT_EQ(Real(event[output_left_]), p.left) << p.pan;
        EXPECT_EQ(Real(event[output_right_]), p.right) << p.pan;
    }
    kwl::Val constant = f().New(input_class_vibration_constant_, 0.5, 0, 3, false);
    EXPECT_TRUE(IsTrue(f().Of(constant).Call(tick_, 1)));
    EXPECT_TRUE(IsTrue(f().Of(constant).Call(tick_, 1)));
    EXPECT_FALSE(IsTrue(f().Of(constant).Call(tick_, 1)));
    EXPECT_EQ(Real(constant[output_left_]), 0.5);

    // Pulse of one repeat over 4 frames: half, full, back down to half.
    kwl::Val pulse = f().New(input_class_vibration_pulse_, 1, 1, 1, 4, false);
    const double s45 = 0.5 + 0.5 * std::sin(M_PI / 4);
    const double levels[] = {s45, 1, s45, 0.5};
    for (int t = 0; t < 4; ++t) {
        const bool going = IsTrue(f().Of(pulse).Call(tick_, 1));
        EXPECT_EQ(going, t < 3) << t;
        EXPECT_NEAR(Real(pulse[output_right_]), levels[t], 1e-9) << t;
        EXPECT_EQ(Real(pulse[output_left_]), 0.0) << t;  // pan +1: the left motor gets nothing
    }
    // A pulse of no duration ends at once on its closing level.
    kwl::Val instant = f().New(input_class_vibration_pulse_, 0.8, 0, 2, 0, false);
    EXPECT_FALSE(IsTrue(f().Of(instant).Call(tick_, 1)));
    EXPECT_NEAR(Real(instant[output_left_]), 0.4, 1e-9);

    // Envelope 2/2/2/2 at sustain 0.5: nine ticks, a phase ends only once
    // its time is past its length, the ninth tick ends it.
    kwl::Val adsr = f().New(input_class_vibration_adsr_, 1, 0.5, 0, 2, 2, 2, 2, false);
    const double envelope[] = {0.5, 1, 1, 0.5, 0.5, 0.5, 0.5, 0, 0};
    for (int t = 0; t < 9; ++t) {
        const bool going = IsTrue(f().Of(adsr).Call(tick_, 1));
        EXPECT_EQ(going, t < 8) << t;
        EXPECT_DOUBLE_EQ(Real(adsr[output_left_]), envelope[t]) << t;
    }
    // No attack: full strength on the first tick, decaying from the second.
    kwl::Val sharp = f().New(input_class_vibration_adsr_, 0.8, 0.5, 0, 0, 4, 4, 4, false);
    EXPECT_TRUE(IsTrue(f().Of(sharp).Call(tick_, 1)));
    EXPECT_DOUBLE_EQ(Real(sharp[output_left_]), 0.8);
    EXPECT_EQ(Real(sharp[phase_]), 1.0);
    // Past its release an envelope is silent and over.
    adsr[phase_] = 4;
    EXPECT_FALSE(IsTrue(f().Of(adsr).Call(tick_, 1)));
    EXPECT_EQ(Real(adsr[output_left_]), 0.0);
}

TEST_F(InputVerbsOutput, ACurveEventDrivesBothMotorsFromOneChannelOrEachFromItsOwn) {
    Start();
    // A channel rising from 0 to 2 over the curve, and one falling from 1
    // to -1: the values are held to 0 .. 1 before the strengths scale them.
    auto channel = [&](double from, double to) {
        kwl::Val c = f().Call(animcurve_channel_new);
        kwl::Val p0 = f().Call(animcurve_point_new);
        kwl::Val p1 = f().Call(animcurve_point_new);
        p0[posx] = 0;
        p0[value] = from;
        p1[posx] = 1;
        p1[value] = to;
        kwl::Val list = f().Call(fn::array_create, 0);
        f().Call(fn::array_push, list, p0);
        f().Call(fn::array_push, list, p1);
        c[points] = list;
        return c;
    };
    kwl::Val one = f().Call(animcurve_create);
    kwl::Val list = f().Call(fn::array_create, 0);
    f().Call(fn::array_push, list, channel(0, 2));
    one[channels] = list;
    kwl::Val event = f().New(input_class_vibration_curve_, 1, one, -0.5, 4, false);  // left 1, right 0.5
    const double rising[] = {0.5, 1, 1, 1};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(IsTrue(f().Of(event).Call(tick_, 1)), t < 3) << t;
        EXPECT_DOUBLE_EQ(Real(event[output_left_]), rising[t]) << t;
        EXPECT_DOUBLE_EQ(Real(event[output_right_]), 0.5 * rising[t]) << t;
    }

    kwl::Val two = f().Call(animcurve_create);
    list = f().Call(fn::array_create, 0);
    f().Call(fn::array_push, list, channel(0, 2));
    f().Call(fn::array_push, list, channel(1, -1));
    two[channels] = list;
    event = f().New(input_class_vibration_curve_, 1, two, 0, 4, false);
    f().Of(event).Call(tick_, 1);
    EXPECT_DOUBLE_EQ(Real(event[output_left_]), 0.5);
    EXPECT_DOUBLE_EQ(Real(event[output_right_]), 0.5);
    f().Of(event).Call(tick_, 1);
    f().Of(event).Call(tick_, 1);
    EXPECT_DOUBLE_EQ(Real(event[output_left_]), 1.0);
    EXPECT_DOUBLE_EQ(Real(event[output_right_]), 0.0);

    // The routine refuses a curve that does not exist.
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_vibrate_curve, 1, 999, 0, 10); }), "Animation curve doesn't exist (999)"));
}

TEST_F(InputVerbsOutput, APlayerMixesItsEventsIntoTheMotorsFrameByFrame) {
    StartWithPadOnPlayer0();
    kwl::Val player = Player(0);
    kwl::Val pad = Pad();
    auto tick = [&] { f().Of(player).Call(tick_vibration_); };
    auto queued = [&] { return Real(f().Call(fn::array_length, player[vibration_event_array_])); };

    // Two events add up while both run, and each leaves on its own count.
    f().Call(input_vibrate_constant, 0.25, 0, 3);
    f().Call(input_vibrate_constant, 0.5, -1, 2);
    struct Step {
        double left, right, queued;
    };
    for (const Step& s : {Step{0.75, 0.25, 2}, Step{0.75, 0.25, 1}, Step{0.25, 0.25, 0}, Step{0, 0, 0}}) {
        tick();
        EXPECT_DOUBLE_EQ(Real(pad[vibration_left_]), s.left);
        EXPECT_DOUBLE_EQ(Real(pad[vibration_right_]), s.right);
        EXPECT_EQ(queued(), s.queued);
        EXPECT_TRUE(IsTrue(pad[vibration_received_this_frame_]));
    }

    // The player's strength scales what the motors get, and the gamepad's
    // next tick hands it to the device: the left motor is the low one.
    f().Call(input_vibrate_set_strength, 0.5);
    f().Call(input_vibrate_constant, 1, 0, 10);
    tick();
    Frame();
    IO_Poll();
    uint16_t low = 0, high = 0;
    int changes = 0;
    ASSERT_TRUE(padtest::VirtualPad_Rumble(m_pads[0], &low, &high, &changes));
    EXPECT_NEAR(low, 32767, 2);
    EXPECT_NEAR(high, 32767, 2);

    // Stop drops every event, forced ones too; the motors get nothing.
    f().Call(input_vibrate_constant, 1, 0, 10, 0, true);
    f().Call(input_vibrate_stop);
    EXPECT_EQ(queued(), 0.0);
    tick();
    EXPECT_EQ(Real(pad[vibration_left_]), 0.0);
    Frame();
    IO_Poll();
    padtest::VirtualPad_Rumble(m_pads[0], &low, &high, &changes);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    // A player with no gamepad ticks nothing.
    kwl::Val other = Player(1);
    f().Call(input_vibrate_constant, 1, 0, 10, 1);
    f().Of(other).Call(tick_vibration_);
    EXPECT_EQ(Real(kwl::Val(other[vibration_event_array_])[0][time_]), 0.0);
}

TEST_F(InputVerbsOutput, APausedPlayerHoldsItsEventsAndTakesOnlyForcedOnes) {
    StartWithPadOnPlayer0();
    kwl::Val player = Player(0);
    kwl::Val pad = Pad();
    auto tick = [&] { f().Of(player).Call(tick_vibration_); };
    auto queued = [&] { return Real(f().Call(fn::array_length, player[vibration_event_array_])); };

    f().Call(input_vibrate_constant, 0.5, 0, 5);
    tick();
    kwl::Val held = kwl::Val(player[vibration_event_array_])[0];
    EXPECT_EQ(Real(held[time_]), 1.0);

    // -3 pauses both players; the value is kept as given.
    f().Call(input_vibrate_set_pause, 1, -3);
    EXPECT_EQ(Value_Kind(kwl::Val(f().Call(input_vibrate_get_pause, 1)).get()), VALUE_REAL);
    EXPECT_TRUE(IsTrue(f().Call(input_vibrate_get_pause, 1)));
    f().Call(input_vibrate_pulse, 1, 0, 2, 10);
    EXPECT_EQ(queued(), 1.0);
    f().Call(input_vibrate_constant, 0.25, 0, 2, 0, true);
    EXPECT_EQ(queued(), 2.0);
    tick();
    EXPECT_EQ(Real(held[time_]), 1.0);
    EXPECT_DOUBLE_EQ(Real(pad[vibration_left_]), 0.25);

    // Resumed, the held event goes on from where it stood.
    f().Call(input_vibrate_set_pause, false);
    tick();
    EXPECT_EQ(Real(held[time_]), 2.0);
    EXPECT_DOUBLE_EQ(Real(pad[vibration_left_]), 0.75);
    EXPECT_EQ(queued(), 1.0);
}

TEST_F(InputVerbsOutput, TheVibrationRoutinesClampTheirArgumentsAndCheckThePlayer) {
    Start();
    kwl::Val player = Player(0);
    EXPECT_EQ(Real(f().Call(input_vibrate_get_strength)), 1.0);
    EXPECT_FALSE(IsTrue(f().Call(input_vibrate_get_pause)));

    f().Call(input_vibrate_constant, 1.7, 3, -5);
    kwl::Val event = kwl::Val(player[vibration_event_array_])[0];
    EXPECT_EQ(Real(event[output_left_]), 0.0);
    EXPECT_EQ(Real(event[output_right_]), 1.0);
    EXPECT_EQ(Real(event[duration_]), 0.0);
    EXPECT_FALSE(IsTrue(event[force_]));
    f().Call(input_vibrate_adsr, -0.2, 2, 0, -1, 1, 1, 1);
    event = kwl::Val(player[vibration_event_array_])[1];
    EXPECT_EQ(Real(event[strength_left_]), 0.0);
    EXPECT_EQ(Real(event[sustain_level_]), 1.0);
    EXPECT_EQ(Real(event[attack_]), 0.0);
    f().Call(input_vibrate_set_strength, 2);
    EXPECT_EQ(Real(f().Call(input_vibrate_get_strength)), 1.0);
    // A fractional index names the player below it.
    f().Call(input_vibrate_set_strength, 0.25, 1.5);
    EXPECT_EQ(Real(f().Call(input_vibrate_get_strength, 1)), 0.25);

    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_vibrate_constant, 1, 0, 10, 2); }),
                    "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_vibrate_stop, -1); }), "Invalid player index provided (-1)"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_vibrate_set_strength, 1, -3); }), "Invalid player index provided (-3)"));
}

// ---- trigger effects ----

TEST_F(InputVerbsOutput, TriggerEffectsScaleTheirParametersToTheController) {
    Start();
    auto params = [&](const kwl::Val& effect) { return kwl::Val(effect[params_]); };
    auto feedback = [&](double p, double s) { return f().New(input_class_trigger_effect_feedback_, p, s); };
    auto weapon = [&](double s, double e, double k) { return f().New(input_class_trigger_effect_weapon_, kLeftTrigger, s, e, k); };
    EXPECT_EQ(Real(params(feedback(1, 1))[position]), 9.0);
    EXPECT_EQ(Real(params(feedback(1, 1))[strength]), 8.0);
    EXPECT_EQ(Real(params(feedback(-0.2, 2))[position]), 0.0);
    EXPECT_DOUBLE_EQ(Real(params(feedback(0.55, 0.5))[position]), 5.5);
    EXPECT_DOUBLE_EQ(Real(params(feedback(0.55, 0.5))[strength]), 4.0);
    struct Weapon {
        double start, end, strength, startPosition, endPosition, strengthOut;
    };
    for (const Weapon& w : {Weapon{0, 1, 1, 2, 8, 8}, Weapon{0.9, 1, 0.5, 7, 8, 4}, Weapon{0.5, 0.3, 0.5, 5, 5, 4},
                            Weapon{0.1, 0.15, 1, 2, 1.5, 8}}) {
        kwl::Val p = params(weapon(w.start, w.end, w.strength));
        EXPECT_DOUBLE_EQ(Real(p[start_position]), w.startPosition) << w.start << " " << w.end;
        EXPECT_DOUBLE_EQ(Real(p[end_position]), w.endPosition) << w.start << " " << w.end;
        EXPECT_DOUBLE_EQ(Real(p[strength]), w.strengthOut) << w.start << " " << w.end;
    }
    kwl::Val vibration = params(f().New(input_class_trigger_effect_vibration_, 0.3, 0.5, 0.2));
    EXPECT_DOUBLE_EQ(Real(vibration[position]), 3);
    EXPECT_DOUBLE_EQ(Real(vibration[amplitude]), 4);
    EXPECT_DOUBLE_EQ(Real(vibration[frequency]), 51);

    // Two effects of a class share the class's members, not parameters.
    kwl::Val a = feedback(0.5, 1);
    kwl::Val b = feedback(0.5, 1);
    EXPECT_EQ(Text(a[mode_name_]), "feedback");
    EXPECT_EQ(Value_Kind(kwl::Val(a[mode_]).get()), VALUE_INT64);
    EXPECT_NE(kwl::Val(a[params_]).get()->obj, kwl::Val(b[params_]).get()->obj);
    EXPECT_EQ(Text(kwl::Val(f().New(input_class_trigger_effect_off_))[mode_name_]), "off");
    EXPECT_EQ(Real(f().Call(variable_struct_names_count, kwl::Val(f().New(input_class_trigger_effect_off_))[params_])), 0.0);

    // The PS5 path scales the strength for the call only; on this build the
    // built-ins answer -1.
    kwl::Val strong = feedback(0.5, 1);
    EXPECT_EQ(Real(f().Of(strong).Call(apply_ps5_, 0, kLeftTrigger, 0.5)), -1.0);
    EXPECT_EQ(Real(kwl::Val(strong[params_])[strength]), 8.0);
}

TEST_F(InputVerbsOutput, TriggerEffectArgumentsThatAreNoNumberFailInTheScaling) {
    Start();
    using Make = std::function<void(const kwl::Val&)>;
    const std::vector<std::pair<const char*, Make>> slots = {
        {"feedback position", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_feedback_, x, 1); }},
        {"feedback strength", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_feedback_, 0.5, x); }},
        {"weapon start", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_weapon_, kLeftTrigger, x, 1, 1); }},
        {"weapon end", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_weapon_, kLeftTrigger, 0.2, x, 1); }},
        {"weapon strength", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_weapon_, kLeftTrigger, 0.2, 1, x); }},
        {"vibration position", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_vibration_, x, 1, 1); }},
        {"vibration amplitude", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_vibration_, 0.5, x, 1); }},
        {"vibration frequency", [&](const kwl::Val& x) { f().New(input_class_trigger_effect_vibration_, 0.5, 1, x); }},
    };
    // The argument is the left operand of "*=": undefined and a string (even
    // a numeric one, which a number on the left would repeat) are refused.
    struct Case {
        kwl::Val value;
        std::string error;
    };
    const std::vector<Case> cases = {{kwl::Val(), "invalid type for *= lhs=undefined (type=5)"},
                                     {kwl::Val("1"_s), "invalid type for *= lhs=1 (type=1)"},
                                     {kwl::Val(0.5), ""}};
    for (const auto& slot : slots) {
        const auto& name = slot.first;
        const auto& make = slot.second;
        for (const Case& c : cases) {
            const std::string error = ErrorOf([&] { make(c.value); });
            if (c.error.empty()) {
                EXPECT_EQ(error, "") << name;
            } else {
                EXPECT_TRUE(Has(error, c.error)) << name << ": " << error;
            }
        }
    }
}

TEST_F(InputVerbsOutput, TriggerEffectsTellTheirStateFromTheTriggersValue) {
    Start();
    gametest::ScriptSwap value(input_gamepad_value, TriggerValue);
    auto state = [&](const kwl::Val& effect, double v) {
        g_triggerValue = v;
        return Real(f().Of(effect).Call(steam_get_state_, 0, kLeftTrigger));
    };
    kwl::Val feedback = f().New(input_class_trigger_effect_feedback_, 0.5, 1);
    EXPECT_EQ(state(feedback, 0.5), 2);
    EXPECT_EQ(state(feedback, 0.49), 1);
    EXPECT_EQ(state(feedback, 0.499995), 2);  // within the comparison tolerance
    kwl::Val weapon = f().New(input_class_trigger_effect_weapon_, kLeftTrigger, 0, 1, 1);  // 2 .. 8, release 0.99
    EXPECT_EQ(state(weapon, 1), 5);
    EXPECT_EQ(state(weapon, 0.99), 4);
    EXPECT_EQ(state(weapon, 0.2), 4);
    EXPECT_EQ(state(weapon, 0.19), 3);
    kwl::Val early = f().New(input_class_trigger_effect_weapon_, kLeftTrigger, 0.2, 0.3, 1);  // release 0.5
    EXPECT_EQ(state(early, 0.51), 5);
    EXPECT_EQ(state(early, 0.5), 4);
    kwl::Val vibration = f().New(input_class_trigger_effect_vibration_, 0.3, 1, 1);
    EXPECT_EQ(state(vibration, 0.3), 7);
    EXPECT_EQ(state(vibration, 0.2), 6);
    EXPECT_EQ(state(f().New(input_class_trigger_effect_off_), 1), 0);
}

TEST_F(InputVerbsOutput, APlayersTriggerEffectsAreRecordedAndReportedNotAppliedWithoutTheStoreService) {
    StartWithPadOnPlayer0();
    kwl::Val player = Player(0);
    // Without the store client's input service the gamepad cannot apply an
    // effect: the effect is recorded all the same, marked intercepted, and
    // its state reads -1.
    f().Call(input_trigger_effect_feedback, kLeftTrigger, 0.35, 1);
    kwl::Val left = player[trigger_effect_left_];
    ASSERT_TRUE(IsStruct(left));
    EXPECT_DOUBLE_EQ(Real(kwl::Val(left[params_])[position]), 3.5);
    EXPECT_DOUBLE_EQ(Real(kwl::Val(left[params_])[strength]), 8);
    EXPECT_TRUE(IsTrue(player[trigger_intercepted_left_]));
    EXPECT_EQ(Real(f().Call(input_trigger_effect_get_state, kLeftTrigger)), -1.0);
    EXPECT_EQ(Real(f().Call(input_trigger_effect_get_state, kRightTrigger)), 0.0);  // nothing recorded there

    // A player without a gamepad keeps nothing and has no state.
    f().Call(input_trigger_effect_feedback, kLeftTrigger, 0.35, 1, 1);
    EXPECT_TRUE(IsUndefined(Player(1)[trigger_effect_left_]));
    EXPECT_TRUE(IsUndefined(f().Call(input_trigger_effect_get_state, kLeftTrigger, 1)));

    // A value that is no trigger is refused.
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_trigger_effect_off, 5); }), "Value 5 not a gamepad trigger"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_trigger_effect_get_state, 5); }), "Value 5 not a gamepad trigger"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_trigger_effect_get_pause, -3); }), "Invalid player index provided (-3)"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_trigger_effect_off, kLeftTrigger, 2); }), "Player index too large (2"));
}

TEST_F(InputVerbsOutput, StoredTriggerEffectsAreResentOnResumeAndStrengthAndStoppedOnPause) {
    StartWithPadOnPlayer0();
    kwl::Val player = Player(0);
    // The gamepad's application answered by a recorder that applies; the
    // triggers at rest.
    Pad()[trigger_effect_apply_] = f().Unbound(RecordApply);
    gametest::ScriptSwap value(input_gamepad_value, TriggerValue);
    g_triggerValue = 0;

    f().Call(input_trigger_effect_weapon, kRightTrigger, 0.2, 0.6, 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(Real(g_calls[0][0]), kRightTrigger);
    EXPECT_EQ(Real(g_calls[0][2]), 1.0);
    EXPECT_FALSE(IsTrue(player[trigger_intercepted_right_]));
    EXPECT_EQ(Real(f().Call(input_trigger_effect_get_state, kRightTrigger)), 3.0);  // the trigger at rest
    f().Call(input_trigger_effect_off, kLeftTrigger);
    EXPECT_EQ(Real(f().Call(input_trigger_effect_get_state, kLeftTrigger)), 0.0);
    kwl::Val off = player[trigger_effect_left_];
    kwl::Val weapon = player[trigger_effect_right_];

    // The same strength sends nothing; a new one (clamped) sends both, left
    // first, and changes no record.
    g_calls.clear();
    f().Call(input_trigger_effect_set_strength, 1);
    EXPECT_TRUE(g_calls.empty());
    f().Call(input_trigger_effect_set_strength, -0.5);
    EXPECT_EQ(Real(f().Call(input_trigger_effect_get_strength)), 0.0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0][1].get()->obj, off.get()->obj);
    EXPECT_EQ(g_calls[1][1].get()->obj, weapon.get()->obj);
    EXPECT_EQ(Real(g_calls[1][2]), 0.0);

    // Pausing frees both triggers with off effects; an effect set while
    // paused is neither sent nor kept; resuming sends the stored ones.
    g_calls.clear();
    f().Call(input_trigger_effect_set_pause, true, -3);
    EXPECT_TRUE(IsTrue(f().Call(input_trigger_effect_get_pause)));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(Text(kwl::Val(g_calls[0][1][mode_name_])), "off");
    EXPECT_EQ(g_calls[0].size(), 2u);
    EXPECT_EQ(Real(f().Call(input_trigger_effect_get_state, kRightTrigger)), -1.0);
    g_calls.clear();
    f().Call(input_trigger_effect_vibration, kRightTrigger, 0.5, 0.5, 0.5);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(kwl::Val(player[trigger_effect_right_]).get()->obj, weapon.get()->obj);
    f().Call(input_trigger_effect_set_pause, false);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1][1].get()->obj, weapon.get()->obj);

    // Stopping a gamepad leaves the records: applying brings them back.
    g_calls.clear();
    f().Call(input_gamepad_stop_trigger_effects_, -2);
    EXPECT_TRUE(g_calls.empty());
    f().Call(input_gamepad_stop_trigger_effects_, -3);  // slot 0 holds the only record
    EXPECT_EQ(g_calls.size(), 2u);
    f().Call(input_player_apply_trigger_effects_, -3);
    EXPECT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(kwl::Val(player[trigger_effect_right_]).get()->obj, weapon.get()->obj);
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_player_apply_trigger_effects_, 2); }),
                    "Player index too large (2 must be less than 2)"));
}

// ---- light colours ----

TEST_F(InputVerbsOutput, APlayersLightColourIsCheckedKeptAndSentToItsGamepads) {
    StartWithPadOnPlayer0();
    // The gamepad's light method recorded: on this build it reaches a
    // device only through the store client's input service, which is absent.
    Pad()[color_set_] = f().Unbound(RecordColour);
    EXPECT_TRUE(IsUndefined(f().Call(input_color_get)));

    f().Call(input_color_set, 16777215);
    EXPECT_EQ(Real(f().Call(input_color_get)), 16777215.0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(Real(g_calls[0][0]), 16777215.0);
    f().Call(input_color_set, true);
    EXPECT_EQ(Value_Kind(kwl::Val(f().Call(input_color_get)).get()), VALUE_BOOL);
    for (kwl::Val bad : {kwl::Val(16777216), kwl::Val(-1), kwl::Val("123"_s), kwl::Val()}) {
        EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_color_set, bad); }), "Invalid color value "));
    }
    EXPECT_EQ(Value_Kind(kwl::Val(f().Call(input_color_get)).get()), VALUE_BOOL);
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_color_set, 255, 2); }),
                    "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players"));
    EXPECT_TRUE(IsUndefined(f().Call(input_color_get, 1)));

    // Reset tells the gamepads to drop the colour.
    g_calls.clear();
    f().Call(input_color_reset);
    EXPECT_TRUE(IsUndefined(f().Call(input_color_get)));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(IsUndefined(g_calls[0][0]));

    // A gamepad leaving a player has its light reset; the player keeps its
    // colour. A slot below 0 is ignored.
    f().Call(input_color_set, 255);
    g_calls.clear();
    f().Call(input_gamepad_reset_color_, 0);
    f().Call(input_gamepad_reset_color_, -1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(IsUndefined(g_calls[0][0]));
    EXPECT_EQ(Real(f().Call(input_color_get)), 255.0);
    // A gamepad source whose slot holds no gamepad is passed over: the
    // player keeps the colour for when a gamepad comes.
    kwl::Val second = Player(1);
    f().Call(fn::array_push, second[source_array_], State()[source_gamepad_][3]);
    f().Call(input_color_set, 128, 1);
    EXPECT_EQ(Real(f().Call(input_color_get, 1)), 128.0);
    // The gamepad's own method passes a colour on only through the store
    // client's input service, which this build never runs with.
    EXPECT_FALSE(IsTrue(State()[using_steamworks_]));
}

// ---- icons ----

TEST_F(InputVerbsOutput, TheDefaultIconTablesHoldEveryFamilysRows) {
    Start();
    kwl::Val icons = State()[icons_];
    auto rows = [&](const char* name) {
        kwl::Val c = f().Call(fn::variable_struct_get, icons, String(name));
        return IsStruct(c) ? Real(f().Call(variable_struct_names_count, c[dictionary_])) : -1.0;
    };
    struct Count {
        const char* family;
        double rows;
    };
    for (const Count& c : {Count{"xbox one", 29}, Count{"ps5", 28}, Count{"switch", 26}, Count{"switch joycon left", 13},
                           Count{"switch joycon right", 13}, Count{"xbox 360", 24}, Count{"ps4", 25}, Count{"psx", 24},
                           Count{"gamecube", 24}, Count{"keyboard and mouse", 0}, Count{"not a binding", 1},
                           Count{"empty", 1}, Count{"virtual button", 1}}) {
        EXPECT_EQ(rows(c.family), c.rows) << c.family;
    }
    kwl::Val joycon = f().Call(input_icons_gamepad, "switch joycon left"_s);
    EXPECT_TRUE(IsUndefined(f().Call(fn::variable_struct_get, joycon[dictionary_], "gamepad trigger l"_s)));
    EXPECT_TRUE(IsUndefined(f().Call(fn::variable_struct_get, joycon[dictionary_], "gamepad dpad left"_s)));
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, joycon[dictionary_], "gamepad thumbstick l click"_s)), "thumbstick click");
}

TEST_F(InputVerbsOutput, BindingIconsComeFromThePlayersDeviceFamilyWithTheirFallbacks) {
    StartWithPadOnPlayer0({{"PS4 Controller", 0x054C, 0x05C4, 6, 15, 0, true}});
    auto binding = [&](const kwl::Str& kind, const kwl::Str& label) {
        kwl::Val b = f().New(input_class_binding_);
        b[type] = kind;
        f().Call(fn::variable_struct_set, b, "__label"_s, label);
        return b;
    };
    auto icon = [&](const kwl::Val& b) { return Text(f().Call(input_binding_get_icon, b)); };
    kwl::Val south = binding("gamepad button"_s, "gamepad face south"_s);
    kwl::Val null;
    null.v.kind = VALUE_PTR;  // what pointer_null reads
    null.v.bits = 0;

    // Keys, mouse buttons and the wheel: the keyboard and mouse table is
    // empty, so each gives its own label.
    EXPECT_EQ(icon(binding("key"_s, "A"_s)), "A");
    EXPECT_EQ(icon(binding("key"_s, "space"_s)), "space");
    EXPECT_EQ(icon(binding("mouse button"_s, "mouse button left"_s)), "mouse button left");
    EXPECT_EQ(icon(binding("mouse button"_s, "mouse button right"_s)), "mouse button right");
    EXPECT_EQ(icon(binding("mouse wheel up"_s, "mouse wheel up"_s)), "mouse wheel up");
    EXPECT_EQ(icon(binding("mouse wheel down"_s, "mouse wheel down"_s)), "mouse wheel down");

    // The player's own pad is an Xbox pad.
    EXPECT_EQ(icon(south), "A");
    EXPECT_EQ(icon(binding("gamepad axis"_s, "gamepad trigger r"_s)), "RT");

    // Each family by the player's override, which wins over the pad.
    struct Family {
        const char* type;
        const char* south;
        const char* select;
    };
    kwl::Val select = binding("gamepad button"_s, "gamepad select"_s);
    for (const Family& fam : {Family{"xbox one", "A", "view"}, Family{"ps5", "cross", "create"}, Family{"switch", "B", "minus"},
                              Family{"switch joycon left", "face south", "capture"},
                              Family{"switch joycon right", "face south", "home"}, Family{"xbox 360", "A", "back"},
                              Family{"ps4", "cross", "share"}, Family{"psx", "cross", "select"},
                              Family{"gamecube", "A", "view"}}) {
        Player(0)[gamepad_type_override_] = String(fam.type);
        EXPECT_EQ(icon(south), fam.south) << fam.type;
        EXPECT_EQ(icon(select), fam.select) << fam.type;  // the GameCube has no select: the Xbox row answers
    }
    // A family without a table uses the "xbox one" table; a label no table
    // has is its own icon.
    Player(0)[gamepad_type_override_] = "snes"_s;
    EXPECT_EQ(icon(south), "A");
    Player(0)[gamepad_type_override_] = "ps4"_s;
    EXPECT_EQ(icon(binding("gamepad button"_s, "gamepad paddle 1"_s)), "P1");
    EXPECT_EQ(icon(binding("gamepad button"_s, "gamepad guide"_s)), "gamepad guide");
    // A keyboard icon filed as a null pointer leaves the label.
    f().Of(f().Call(input_icons_keyboard_and_mouse)).Call(names::add, "space"_s, null);
    EXPECT_EQ(icon(binding("key"_s, "space"_s)), "space");
    // An icon added to the fallback table later is found through it.
    f().Of(f().Call(input_icons_gamepad, "xbox one"_s)).Call(names::add, "gamepad guide"_s, "xbox"_s);
    EXPECT_EQ(icon(binding("gamepad button"_s, "gamepad guide"_s)), "xbox");

    // Player 1 holds no pad: its type is "unknown", which has no table.
    EXPECT_EQ(Text(f().Call(input_binding_get_icon, south, 1)), "A");
    // Given the PS4 pad, an override set to a null pointer is no override:
    // the pad decides.
    int ps4 = -1;
    for (int n = 0; n < 20 && ps4 < 0; ++n) {
        for (int slot = 0; slot < 12 && ps4 < 0; ++slot) {
            if (Text(f().Call(input_gamepad_get_type, slot)) == "ps4") ps4 = slot;
        }
        if (ps4 < 0) Frame();
    }
    ASSERT_GE(ps4, 0);
    f().Call(fn::array_push, Player(1)[source_array_], State()[source_gamepad_][ps4]);
    Player(1)[connected_] = true;
    Player(1)[gamepad_type_override_] = null;
    EXPECT_EQ(Text(f().Call(input_binding_get_icon, south, 1)), "cross");

    // The fallback categories.
    for (kwl::Val notBinding : {kwl::Val(3), kwl::Val("gamepad face south"_s), kwl::Val()}) {
        EXPECT_EQ(icon(notBinding), "Not a binding");
    }
    EXPECT_EQ(Text(f().Call(input_binding_get_icon)), "Not a binding");
    EXPECT_EQ(icon(f().Call(input_binding_empty)), "Empty");
    EXPECT_EQ(icon(binding("virtual button"_s, "virtual button"_s)), "Virtual button");
    kwl::Val unlabelled = f().New(input_class_binding_);
    unlabelled[type] = "virtual button"_s;
    unlabelled[label_] = kwl::Val();  // a new record's label is "empty binding"
    EXPECT_EQ(icon(unlabelled), "Empty");
    f().Call(input_icon_not_a_binding);
    EXPECT_EQ(icon(kwl::Val(3)), "not a binding");
    // Fallback icons set to a null pointer give the categories' names.
    f().Call(input_icon_not_a_binding, null);
    EXPECT_EQ(icon(kwl::Val(3)), "not a binding");
    f().Call(input_icon_empty, null);
    EXPECT_EQ(icon(f().Call(input_binding_empty)), "empty");
    f().Call(input_icon_touch, null);
    EXPECT_EQ(icon(binding("virtual button"_s, "virtual button"_s)), "virtual button");

    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_binding_get_icon, south, -1); }), "Invalid player index provided (-1)"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_binding_get_icon, kwl::Val(3), 2); }), "Player index too large (2"));
    EXPECT_TRUE(Has(ErrorOf([&] { icon(binding("joystick"_s, "x"_s)); }), "\"joystick\" unsupported"));
}

TEST_F(InputVerbsOutput, IconCategoriesAreDefinedOnceByNameAndFileTheirRows) {
    Start();
    kwl::Val first = f().Call(input_icons_gamepad, "xbox one"_s);
    kwl::Val again = f().Call(input_icons_gamepad, "xbox one"_s);
    EXPECT_EQ(first.get()->obj, again.get()->obj);
    kwl::Val touch = f().Call(input_icons_gamepad, "virtual button"_s);
    EXPECT_EQ(touch.get()->obj, kwl::Val(f().Call(input_icon_touch, "Tap"_s)).get()->obj);
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, touch[dictionary_], "-3"_s)), "Tap");
    EXPECT_EQ(kwl::Val(f().Call(input_icons_keyboard_and_mouse, 1, 2)).get()->obj,
              kwl::Val(f().Call(input_icons_keyboard_and_mouse)).get()->obj);

    // add chains, replaces, files numbers by their text.
    kwl::Val custom = f().Call(input_icons_gamepad, "arcade stick"_s);
    kwl::Val chained = f().Of(f().Of(custom).Call(names::add, "gamepad start"_s, "1"_s)).Call(names::add, 7, "seven"_s);
    EXPECT_EQ(chained.get()->obj, custom.get()->obj);
    f().Of(custom).Call(names::add, "gamepad start"_s, "P"_s);
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, custom[dictionary_], "gamepad start"_s)), "P");
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, custom[dictionary_], "7"_s)), "seven");
    // Where the face buttons sit the other way round, south and east swap.
    custom[swap_ab_] = true;
    f().Of(custom).Call(names::add, "gamepad face south"_s, "S"_s);
    f().Of(custom).Call(names::add, "gamepad face west"_s, "W"_s);
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, custom[dictionary_], "gamepad face east"_s)), "S");
    EXPECT_EQ(Text(f().Call(fn::variable_struct_get, custom[dictionary_], "gamepad face west"_s)), "W");

    // Something else under a category's name is replaced by a new category.
    f().Call(fn::variable_struct_set, State()[icons_], "arcade stick"_s, 5);
    kwl::Val fresh = f().Call(input_icons_gamepad, "arcade stick"_s);
    EXPECT_EQ(Real(f().Call(variable_struct_names_count, fresh[dictionary_])), 0.0);

    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_icons_gamepad, "not a binding"_s); }), "input_icon_not_a_binding()"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_icons_gamepad, "empty"_s); }), "input_icon_empty()"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_icons_gamepad, "keyboard"_s); }), "input_icons_keyboard_and_mouse()"));
    const std::string removed = ErrorOf([&] { f().Call(input_icons, 1); });
    EXPECT_TRUE(Has(removed, "- input_icons_gamepad()\n- input_icons_keyboard_and_mouse()\n- input_icon_not_a_binding()\n- input_icon_empty()"));
}

TEST_F(InputVerbsOutput, AVerbsIconIsTheIconOfTheBindingInItsSlot) {
    Start();
    // Nothing is bound: the slot holds an empty binding.
    EXPECT_EQ(Text(f().Call(input_verb_get_icon, "jump"_s)), "Empty");
    // A named profile's slot.
    kwl::Val south = f().New(input_class_binding_);
    south[type] = "gamepad button"_s;
    f().Call(fn::variable_struct_set, south, "__label"_s, "gamepad face south"_s);
    kwl::Val slots = f().Call(fn::array_create, 4, undefined);
    slots[1] = south;
    kwl::Val profile = f().Call(fn::variable_struct_get, Player(0)[profiles_dict_], "gamepad"_s);
    if (!IsStruct(profile)) {
        profile = f().Struct();
        f().Call(fn::variable_struct_set, Player(0)[profiles_dict_], "gamepad"_s, profile);
    }
    f().Call(fn::variable_struct_set, profile, "jump"_s, slots);
    Player(0)[gamepad_type_override_] = "ps5"_s;
    EXPECT_EQ(Text(f().Call(input_verb_get_icon, "jump"_s, undefined, 1, "gamepad"_s)), "cross");

    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_verb_get_icon, "jump"_s, 0, 4); }), "\"alternate\" argument too large (4"));
    EXPECT_TRUE(Has(ErrorOf([&] { f().Call(input_verb_get_icon, "jump"_s, 2); }), "Player index too large (2"));
}

}  // namespace
