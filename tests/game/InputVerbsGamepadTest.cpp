// The input library's gamepads, run in-process on the game's stand-in
// package with SDL virtual joysticks: a pad gets a record the frame after
// the library starts looking, reads at rest for its first 250 ms, answers
// through its mapping and is dropped in its sixth disconnected frame; the
// mapping records' readings and transforms; the controller database (file
// and environment), type detection, the blocklist and the default mappings;
// the public queries' refusals.
#include <gtest/gtest.h>

#include "tests/io/FileTestArea.h"
#include <stdlib.h>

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

namespace {

using game::assets::rmBoot;

// Engine gamepad constants.
constexpr int kFace1 = 32769;
constexpr int kFace2 = 32770;
constexpr int kShoulderLB = 32775;
constexpr int kPadU = 32781;
constexpr int kPadL = 32783;
constexpr int kAxisLH = 32785;
constexpr int kAxisLV = 32786;

class InputVerbsGamepad : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
    }
    void TearDown() override {
        m_frame.reset();
        for (int pad : m_pads) os::VirtualPad_Detach(pad);
        if (m_devices) {
            IO_Shutdown();
            g_InputServices = m_services;
        }
        if (CurrentRoom != nullptr) Room_End(false);
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        FileTestArea::TearDown();
    }

    // The devices read from the runner's input layer alone, with the pads
    // attached first.
    void UseDevices(std::initializer_list<os::VirtualPadDesc> pads) {
        m_services = g_InputServices;
        m_devices = true;
        g_InputServices = InputServices{};
        for (const os::VirtualPadDesc& d : pads) {
            const int pad = os::VirtualPad_Attach(d);
            ASSERT_GE(pad, 0);
            m_pads.push_back(pad);
        }
        XInput_Init();
        IO_Init(nullptr, false, false);
        IO_Poll();
    }

    // Loads the game's package (the library initialises as it loads) and
    // starts the boot room.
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
    // Runs frames until the library's frame counter reaches n.
    void FramesTo(int n) {
        for (;;) {
            kwl::Val frame = State()[frame_];
            if (Real(frame) >= n) return;
            Frame();
        }
    }

    // The slot of the first pad the runner shows connected, or -1.
    int32_t SlotOf(int pad) {
        (void)pad;
        for (int32_t s = 0; s < 12; ++s) {
            if (IsTrue(f().Call(fn::gamepad_is_connected, s))) return s;
        }
        return -1;
    }

    kwl::Val State() { return f().Call(input_global_); }
    kwl::Val Record(int32_t slot) { return State()[gamepads_][slot]; }
    kwl::Frame& f() {
        if (!m_frame) m_frame = std::make_unique<kwl::Frame>("InputVerbsGamepadTest", nullptr, nullptr);
        return *m_frame;
    }
    // A new gamepad record for a slot, made as the library makes it.
    kwl::Val NewRecord(int32_t slot) { return f().New(input_class_gamepad_, slot); }
    // Runs a routine that works on a record with the record as self.
    template <class S>
    void On(const kwl::Val& record, const S& script) {
        for (auto r : f().With(record)) f().Call(script);
    }

    static std::string Text(const kwl::Val& v) {
        return Value_Kind(v.get()) == VALUE_STRING ? Value_GetText(v.get()) : "<not a string>";
    }
    static double Real(const kwl::Val& v) { return Value_ToReal(v.get()); }
    static kwl::Val String(const std::string& text) {
        RValue raw;
        Value_InitString(&raw, text.c_str());
        kwl::Val v(&raw);
        Value_Free(&raw);
        return v;
    }
    // The mapping record of a constant, or undefined.
    kwl::Val Mapping(const kwl::Val& record, int constant) {
        return f().Call(fn::variable_struct_get, record[mapping_kw_to_raw], constant);
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    std::vector<int> m_pads;
    InputServices m_services;
    bool m_devices = false;
};

TEST_F(InputVerbsGamepad, APadIsReadThroughItsRecordFromItsFirstQuarterSecondUntilItsSixthFrameGone) {
    UseDevices({{"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true}});
    Start();
    os::VirtualPad_SetButton(m_pads[0], 0, true);
    FramesTo(10);
    const int32_t slot = SlotOf(m_pads[0]);
    ASSERT_EQ(slot, 0);
    EXPECT_TRUE(IsUndefined(Record(slot)));

    // Frame 11: the record is made and discovered, but not yet connected.
    Frame();
    kwl::Val record = Record(slot);
    ASSERT_TRUE(IsStruct(record));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_is_connected, slot)));
    EXPECT_EQ(Text(record[description]), "XInput");
    EXPECT_TRUE(IsTrue(record[names::xinput]));
    EXPECT_EQ(Text(f().Call(input_gamepad_get_type, slot)), "xbox one");
    EXPECT_EQ(Real(record[scan_start_time_]), Real(record[connection_time_]) + 250);

    // Connected from the next frame, but at rest for its first 250 ms
    // although A is held.
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_is_connected, slot)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, slot, kFace1)));
    EXPECT_EQ(Real(f().Call(input_gamepad_value, slot, kFace1)), 0.0);

    // Once the quarter second has passed the pad is read through its
    // mapping: A pressed this frame, the left stick half right.
    record[scan_start_time_] = Real(record[connection_time_]) - 1000;
    os::VirtualPad_SetAxis(m_pads[0], 0, 16384);
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check, slot, kFace1)));
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check_pressed, slot, kFace1)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, slot, kFace2)));
    EXPECT_EQ(Real(f().Call(input_gamepad_value, slot, kFace1)), 1.0);
    EXPECT_NEAR(Real(f().Call(input_gamepad_value, slot, kAxisLH)), 0.5, 0.01);
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_is_axis, slot, kAxisLH)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_is_axis, slot, kFace1)));
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check, slot, kFace1)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check_pressed, slot, kFace1)));
    os::VirtualPad_SetButton(m_pads[0], 0, false);
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check_released, slot, kFace1)));

    // Unplugged: five frames the record stays and reads at rest; in the
    // sixth it goes.
    os::VirtualPad_SetButton(m_pads[0], 0, true);
    Frame();
    os::VirtualPad_Detach(m_pads[0]);
    m_pads.clear();
    for (int i = 1; i <= 5; ++i) {
        Frame();
        EXPECT_TRUE(IsStruct(Record(slot))) << "disconnected frame " << i;
        EXPECT_TRUE(IsTrue(f().Call(input_gamepad_is_connected, slot)));
        EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, slot, kFace1)));
    }
    Frame();
    EXPECT_TRUE(IsUndefined(Record(slot)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_is_connected, slot)));
    EXPECT_EQ(Text(f().Call(input_gamepad_get_description, slot)), "Unknown");
    // An empty slot's value is false, not 0.
    EXPECT_EQ(Value_Kind(f().Call(input_gamepad_value, slot, kFace1).get()), VALUE_BOOL);
}

// A DirectInput pad of 4 axes, 12 buttons and a hat.
constexpr os::VirtualPadDesc kRetroPad{"Retro Pad", 0x1234, 0x5678, 4, 12, 1, false};
constexpr int32_t kRetroSlot = 4;

TEST_F(InputVerbsGamepad, AMappingRecordReadsItsInputsAndTransformsThemInOrder) {
    UseDevices({kRetroPad});
    Start();
    Frame();
    ASSERT_TRUE(IsTrue(f().Call(fn::gamepad_is_connected, kRetroSlot)));
    f().Call(fn::gamepad_set_axis_deadzone, kRetroSlot, 0);
    const int pad = m_pads[0];
    auto axis = [&](int a, double v) { os::VirtualPad_SetAxis(pad, a, int16_t(v * 32767)); };
    auto rest = [&] {
        for (int a = 0; a < 4; ++a) os::VirtualPad_SetAxis(pad, a, 0);
        for (int b = 0; b < 12; ++b) os::VirtualPad_SetButton(pad, b, false);
        os::VirtualPad_SetHat(pad, 0, 0);
    };
    struct Case {
        const char* what;
        int type, raw;
        std::function<void(kwl::Val&)> configure;
        std::function<void()> inputs;
        double value;
        bool held;
    };
    const std::vector<Case> cases = {
        {"axis", 1, 0, [](kwl::Val&) {}, [&] { axis(0, 0.7); }, 0.7, true},
        {"axis inside the held threshold", 1, 0, [](kwl::Val&) {}, [&] { axis(0, 0.19); }, 0.19, false},
        {"negative axis past the threshold", 1, 0, [](kwl::Val&) {}, [&] { axis(0, -0.21); }, -0.21, true},
        {"button", 0, 3, [](kwl::Val&) {}, [&] { os::VirtualPad_SetButton(pad, 3, true); }, 1, true},
        {"hat up-right on the up mask", 2, 0, [](kwl::Val& m) { m[hat_mask] = 1; }, [&] { os::VirtualPad_SetHat(pad, 0, 3); }, 1, true},
        {"hat up-left on the up mask", 2, 0, [](kwl::Val& m) { m[hat_mask] = 1; }, [&] { os::VirtualPad_SetHat(pad, 0, 9); }, 1, true},
        {"hat right on the up mask", 2, 0, [](kwl::Val& m) { m[hat_mask] = 1; }, [&] { os::VirtualPad_SetHat(pad, 0, 2); }, 0, false},
        {"hat pair, negative half", 3, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 0;
             m[raw_positive] = 0;
             m[hat_mask_negative] = 8;
             m[hat_mask_positive] = 2;
         },
         [&] { os::VirtualPad_SetHat(pad, 0, 8); }, -1, true},
        {"button pair, both down", 4, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 1;
             m[raw_positive] = 2;
         },
         [&] {
             os::VirtualPad_SetButton(pad, 1, true);
             os::VirtualPad_SetButton(pad, 2, true);
         },
         0, false},
        {"button pair, negative down", 4, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 1;
             m[raw_positive] = 2;
         },
         [&] { os::VirtualPad_SetButton(pad, 1, true); }, -1, true},
        {"split axis over two triggers", 5, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 1;
             m[raw_positive] = 0;
             m[positive_clamp_positive] = true;
             m[negative_clamp_positive] = true;
         },
         [&] {
             axis(0, 0.8);
             axis(1, 0.3);
         },
         0.5, true},
        {"reverse before the clamp", 1, 0,
         [](kwl::Val& m) {
             m[names::reverse] = true;
             m[clamp_positive] = true;
         },
         [&] { axis(0, -0.5); }, 0.5, true},
        {"inverted button at rest", 0, 3, [](kwl::Val& m) { m[invert] = true; }, [] {}, 1, true},
        {"inverted button down", 0, 3, [](kwl::Val& m) { m[invert] = true; }, [&] { os::VirtualPad_SetButton(pad, 3, true); }, 0, false},
        {"limited range at 0", 1, 0, [](kwl::Val& m) { m[limited_range] = true; }, [] {}, -1, true},
        {"extended range at -1", 1, 0, [](kwl::Val& m) { m[extended_range] = true; }, [&] { axis(0, -1); }, 0, false},
        {"scale clamps", 1, 0, [](kwl::Val& m) { m[scale] = 2; }, [&] { axis(0, 0.7); }, 1, true},
        {"unknown type", 9, 0, [](kwl::Val&) {}, [&] { axis(0, 0.7); }, 0, false},
        {"unknown type inverted", 9, 0, [](kwl::Val& m) { m[invert] = true; }, [] {}, 1, true},
    };
    for (const Case& c : cases) {
        rest();
        c.inputs();
        Frame();
        kwl::Val mapping = f().New(input_class_gamepad_mapping_, kFace1, c.raw, c.type, "a"_s);
        c.configure(mapping);
        f().Of(mapping).Call(tick, kRetroSlot, true);
        EXPECT_NEAR(Real(mapping[value]), c.value, 0.002) << c.what;
        EXPECT_EQ(IsTrue(mapping[held]), c.held) << c.what;
        EXPECT_EQ(IsTrue(mapping[press]), c.held) << c.what;
        EXPECT_EQ(Real(mapping[value_delta_]), 0.0) << c.what;
    }

    // Process off: at rest without an event; on again: pressed again.
    rest();
    os::VirtualPad_SetButton(pad, 3, true);
    Frame();
    kwl::Val button = f().New(input_class_gamepad_mapping_, kFace1, 3, 0, "a"_s);
    f().Of(button).Call(tick, kRetroSlot, true);
    f().Of(button).Call(tick, kRetroSlot, false);
    EXPECT_EQ(Real(button[value]), 0.0);
    EXPECT_FALSE(IsTrue(button[held]) || IsTrue(button[press]) || IsTrue(button[release]));
    f().Of(button).Call(tick, kRetroSlot, true);
    EXPECT_TRUE(IsTrue(button[press]));
    // With game input not allowed the held control reads 0 and is released.
    State()[game_input_allowed_] = false;
    f().Of(button).Call(tick, kRetroSlot, true);
    EXPECT_EQ(Real(button[value]), 0.0);
    EXPECT_TRUE(IsTrue(button[release]));
    State()[game_input_allowed_] = true;

    // The delta is the change since the last reading.
    rest();
    axis(0, 0.2);
    Frame();
    kwl::Val stick = f().New(input_class_gamepad_mapping_, kAxisLH, 0, 1, "leftx"_s);
    f().Of(stick).Call(tick, kRetroSlot, true);
    axis(0, 0.6);
    Frame();
    f().Of(stick).Call(tick, kRetroSlot, true);
    EXPECT_NEAR(Real(stick[value_delta_]), 0.4, 0.002);
}

}  // namespace
