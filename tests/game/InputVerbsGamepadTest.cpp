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

// The controller database file: a byte-order mark, CR LF line ends, a
// comment, a blank line, platform entries in every form, two lines of one
// GUID, two of one vendor and product, a mapping line with every kind of
// entry, and two malformed lines.
constexpr const char* kDatabase =
    "\xEF\xBB\xBF# controllers\r\n"
    "\r\n"
    "03000000abcd0000ef01000000000000,Pad One,a:b0,b:b1,platform:Windows,\r\n"
    "03000000abcd0000ef01000000000000,Pad One Again,a:b2,b:b3,platform:windows\r\n"
    "03000000aaaa0000bbbb000000000000,Mac Pad,a:b0,platform:Mac OS X\r\n"
    "03000000cccc0000dddd000000000000,Linux Then Windows,a:b0,platform:linux,platform:Windows\r\n"
    "03000000eeee0000ffff000000000000,Windows Then Android,a:b0,platform:Windows,platform:Android\r\n"
    ",,,\r\n"
    "05000000341200007856000000000000, First Retro,a:b1,b:b0,dpup:h0.1,dpleft:h0.8,-leftx:h0.8,+leftx:h0.2,"
    "-lefty:-a1,+lefty:+a2,righty:a3~,lefttrigger:a2~,-rightx:b4,+rightx:b9,dpdown:-a0,x:b5,x:b6,bogus:b7,y:q-b8,"
    "start:bz,back:,platform:Windows\r\n"
    "onlyguid\r\n"
    "05000000341200007856000000000001,Second Retro,a:b0,platform:Windows\r\n";
// Further lines from the environment: one replaces a file line by GUID, one
// is a Linux line, one is malformed and those after it still load.
constexpr const char* kEnvironment =
    "03000000abcd0000ef01000000000000,Env Pad,a:b5,platform:Linux\n"
    ",,\n"
    "03000000111100002222000000000000,Env Two,a:b0\n";

TEST_F(InputVerbsGamepad, TheDatabaseLoadsFileThenEnvironmentAndMapsAPadFromItsLine) {
    WriteFile(bundle + "/sdl2.txt", kDatabase);
    setenv("SDL_GAMECONTROLLERCONFIG", kEnvironment, 1);
    UseDevices({kRetroPad});
    Start();
    kwl::Val database = State()[sdl2_database_];
    auto byGuid = [&](const char* guid) { return f().Call(fn::variable_struct_get, database[by_guid], String(guid)); };
    auto byIds = [&](const char* key) { return f().Call(fn::variable_struct_get, database[by_vendor_product], String(key)); };
    // The environment's line replaces the file's by GUID; by vendor and
    // product the first line loaded stays first.
    EXPECT_EQ(Text(byGuid("03000000abcd0000ef01000000000000")[1]), "Env Pad");
    EXPECT_EQ(Text(byIds("abcdef01")[0][1]), "Pad One");
    EXPECT_EQ(Real(f().Call(fn::array_length, byIds("abcdef01"))), 3.0);
    EXPECT_EQ(Text(byGuid("03000000cccc0000dddd000000000000")[1]), "Linux Then Windows");
    EXPECT_TRUE(IsUndefined(byGuid("03000000aaaa0000bbbb000000000000")));
    EXPECT_TRUE(IsUndefined(byGuid("03000000eeee0000ffff000000000000")));
    EXPECT_EQ(Text(byGuid("03000000111100002222000000000000")[1]), "Env Two");
    // The platform field keeps its text; the carriage return is trimmed.
    EXPECT_EQ(Text(byGuid("05000000341200007856000000000001")[3]), "platform:Windows");
    EXPECT_TRUE(console.Has("Input: SDL2 database line 8 has no controller name, skipped")) << console.text;
    EXPECT_TRUE(console.Has("Input: SDL2 database line 10 has no controller name, skipped"));
    EXPECT_TRUE(console.Has("Input: SDL2 database line 2 has no controller name, skipped"));

    // The pad's GUID is in no line: the first line of its vendor and product
    // ids gives its definition and description.
    FramesTo(11);
    kwl::Val record = Record(kRetroSlot);
    ASSERT_TRUE(IsStruct(record));
    EXPECT_EQ(Text(record[vendor]), "3412");
    EXPECT_EQ(Text(record[product]), "7856");
    EXPECT_FALSE(IsTrue(record[names::xinput]));
    EXPECT_EQ(Text(record[description]), " First Retro");
    EXPECT_EQ(Text(record[raw_type]), "Unknown");
    EXPECT_EQ(Text(record[simple_type]), "unknown");
    EXPECT_TRUE(IsTrue(record[custom_mapping_]));
    EXPECT_EQ(Text(f().Call(fn::gamepad_get_mapping, kRetroSlot)), "no mapping");

    auto m = [&](int constant) { return Mapping(record, constant); };
    EXPECT_TRUE(Eq(m(kFace1)[raw], 1) && Eq(m(kFace1)[names::type], 0));
    EXPECT_TRUE(Eq(m(kPadU)[names::type], 2) && Eq(m(kPadU)[hat_mask], 1));
    EXPECT_TRUE(Eq(m(kPadL)[hat_mask], 8));
    kwl::Val leftx = m(kAxisLH);  // a hat pair
    EXPECT_TRUE(Eq(leftx[names::type], 3) && Eq(leftx[raw_negative], 0) && Eq(leftx[hat_mask_negative], 8) &&
                Eq(leftx[raw_positive], 0) && Eq(leftx[hat_mask_positive], 2));
    kwl::Val lefty = m(kAxisLV);  // a split axis
    EXPECT_TRUE(Eq(lefty[names::type], 5) && Eq(lefty[raw_negative], 1) && IsTrue(lefty[negative_clamp_negative]) &&
                Eq(lefty[raw_positive], 2) && IsTrue(lefty[positive_clamp_positive]));
    EXPECT_FALSE(IsTrue(lefty[extended_range]));
    EXPECT_TRUE(IsTrue(m(32788)[names::reverse]));        // righty:a3~
    EXPECT_FALSE(IsTrue(m(32788)[invert]));
    kwl::Val trigger = m(kShoulderLB);                    // lefttrigger:a2~
    EXPECT_TRUE(IsTrue(trigger[invert]) && IsTrue(trigger[extended_range]));
    kwl::Val rightx = m(32787);                           // a button pair
    EXPECT_TRUE(Eq(rightx[names::type], 4) && Eq(rightx[raw_negative], 4) && Eq(rightx[raw_positive], 9));
    kwl::Val dpdown = m(32782);                           // dpdown:-a0
    EXPECT_TRUE(Eq(dpdown[names::type], 1) && IsTrue(dpdown[clamp_negative]) && !IsTrue(dpdown[extended_range]));
    EXPECT_TRUE(Eq(m(32771)[raw], 5));                    // x:b5 then x:b6: the first stays
    EXPECT_TRUE(Eq(m(32772)[raw], 8) && IsTrue(m(32772)[clamp_negative]));  // y:q-b8
    EXPECT_TRUE(IsUndefined(m(32778)));                   // start:bz is no number
    EXPECT_TRUE(IsUndefined(m(32777)));                   // back: has no type letter
    // One record per control mapped, the two halves of a control in one.
    EXPECT_EQ(Real(f().Call(fn::array_length, record[mapping_array])), 12.0);

    // Read through the mapping: face 1 is raw button 1, the stick's x the
    // hat's left and right.
    record[scan_start_time_] = 0;
    os::VirtualPad_SetButton(m_pads[0], 1, true);
    os::VirtualPad_SetHat(m_pads[0], 0, 8);
    Frame();
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check, kRetroSlot, kFace1)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, kRetroSlot, kFace2)));
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check, kRetroSlot, kPadL)));
    EXPECT_EQ(Real(f().Call(input_gamepad_value, kRetroSlot, kAxisLH)), -1.0);
}

}  // namespace
