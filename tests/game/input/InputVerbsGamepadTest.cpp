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

#include <algorithm>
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
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/debug/DebugView.h"
#include "runner/function/Function_Debug.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Main.h"
#include "runner/os/Gamepad.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/VirtualPads.h"

namespace {

// The debug views in list order, as the "Views" menu walks them.
DBGView* FirstView() { return g_Overlay.viewControl != nullptr ? g_Overlay.viewControl->first : nullptr; }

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
        for (int pad : m_pads) padtest::VirtualPad_Detach(pad);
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
    void UseDevices(std::initializer_list<padtest::VirtualPadDesc> pads) {
        m_services = g_InputServices;
        m_devices = true;
        g_InputServices = InputServices{};
        for (const padtest::VirtualPadDesc& d : pads) {
            const int pad = padtest::VirtualPad_Attach(d);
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
        // The rooms hold what the table places alone: the boot room's
        // player, whose input reads would claim the pad, stays out.
        static const std::vector<uint8_t> package = [] {
            game::PackageOptions bare;
            bare.bareRooms = true;
            return game::BuildPackage(bare);
        }();
        m_package = package;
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
    padtest::VirtualPad_SetButton(m_pads[0], 0, true);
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
    padtest::VirtualPad_SetAxis(m_pads[0], 0, 16384);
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
    padtest::VirtualPad_SetButton(m_pads[0], 0, false);
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check_released, slot, kFace1)));

    // Unplugged: five frames the record stays and reads at rest; in the
    // sixth it goes.
    padtest::VirtualPad_SetButton(m_pads[0], 0, true);
    Frame();
    padtest::VirtualPad_Detach(m_pads[0]);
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
constexpr padtest::VirtualPadDesc kRetroPad{"Retro Pad", 0x1234, 0x5678, 4, 12, 1, false};
constexpr int32_t kRetroSlot = 4;

TEST_F(InputVerbsGamepad, AMappingRecordReadsItsInputsAndTransformsThemInOrder) {
    UseDevices({kRetroPad});
    Start();
    Frame();
    ASSERT_TRUE(IsTrue(f().Call(fn::gamepad_is_connected, kRetroSlot)));
    f().Call(fn::gamepad_set_axis_deadzone, kRetroSlot, 0);
    const int pad = m_pads[0];
    auto axis = [&](int a, double v) { padtest::VirtualPad_SetAxis(pad, a, int16_t(v * 32767)); };
    auto rest = [&] {
        for (int a = 0; a < 4; ++a) padtest::VirtualPad_SetAxis(pad, a, 0);
        for (int b = 0; b < 12; ++b) padtest::VirtualPad_SetButton(pad, b, false);
        padtest::VirtualPad_SetHat(pad, 0, 0);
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
        {"button", 0, 3, [](kwl::Val&) {}, [&] { padtest::VirtualPad_SetButton(pad, 3, true); }, 1, true},
        {"hat up-right on the up mask", 2, 0, [](kwl::Val& m) { m[hat_mask] = 1; }, [&] { padtest::VirtualPad_SetHat(pad, 0, 3); }, 1, true},
        {"hat up-left on the up mask", 2, 0, [](kwl::Val& m) { m[hat_mask] = 1; }, [&] { padtest::VirtualPad_SetHat(pad, 0, 9); }, 1, true},
        {"hat right on the up mask", 2, 0, [](kwl::Val& m) { m[hat_mask] = 1; }, [&] { padtest::VirtualPad_SetHat(pad, 0, 2); }, 0, false},
        {"hat pair, negative half", 3, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 0;
             m[raw_positive] = 0;
             m[hat_mask_negative] = 8;
             m[hat_mask_positive] = 2;
         },
         [&] { padtest::VirtualPad_SetHat(pad, 0, 8); }, -1, true},
        {"button pair, both down", 4, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 1;
             m[raw_positive] = 2;
         },
         [&] {
             padtest::VirtualPad_SetButton(pad, 1, true);
             padtest::VirtualPad_SetButton(pad, 2, true);
         },
         0, false},
        {"button pair, negative down", 4, 0,
         [](kwl::Val& m) {
             m[raw_negative] = 1;
             m[raw_positive] = 2;
         },
         [&] { padtest::VirtualPad_SetButton(pad, 1, true); }, -1, true},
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
        {"inverted button down", 0, 3, [](kwl::Val& m) { m[invert] = true; }, [&] { padtest::VirtualPad_SetButton(pad, 3, true); }, 0, false},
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
    padtest::VirtualPad_SetButton(pad, 3, true);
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
    "start:bz,back:,:b1,@@x:b1,platform:Windows\r\n"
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

    // A file of only the byte-order mark is too short to pass it over; the
    // trim takes it as white space and nothing loads.
    WriteFile(bundle + "/mark.txt", "\xEF\xBB\xBF");
    kwl::Val names = f().Call(fn::variable_struct_get_names, database[by_guid]);
    EXPECT_TRUE(IsTrue(f().Call(input_load_sdl2_from_file_, "mark.txt"_s)));
    EXPECT_TRUE(Eq(f().Call(fn::array_length, f().Call(fn::variable_struct_get_names, database[by_guid])),
                   f().Call(fn::array_length, names)));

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
    // Entries without a name (":b1", "@@x:b1") are not recognised.
    // One record per control mapped, the two halves of a control in one.
    EXPECT_EQ(Real(f().Call(fn::array_length, record[mapping_array])), 12.0);

    // Read through the mapping: face 1 is raw button 1, the stick's x the
    // hat's left and right.
    record[scan_start_time_] = 0;
    padtest::VirtualPad_SetButton(m_pads[0], 1, true);
    padtest::VirtualPad_SetHat(m_pads[0], 0, 8);
    Frame();
    Frame();
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check, kRetroSlot, kFace1)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, kRetroSlot, kFace2)));
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_check, kRetroSlot, kPadL)));
    EXPECT_EQ(Real(f().Call(input_gamepad_value, kRetroSlot, kAxisLH)), -1.0);
}

TEST_F(InputVerbsGamepad, GuidsGiveVendorAndProductIds) {
    Start();
    struct Case {
        const char* guid;
        bool legacy;
        const char* vendor;
        const char* product;
        const char* description;
    };
    const Case cases[] = {
        {"00000000000000000000000000000000", false, "", "", ""},
        {"03000000abcd0000ef01000000000000", false, "abcd", "ef01", ""},
        {"06000000abcd0000ef01000000000000", false, "abcd", "ef01", ""},   // another driver id: still read
        {"03000000abcd0a0bef01000000000000", false, "", "", "03000000abcd0a0bef01"},
        {"03000000abcd0000ef01000100000000", false, "", "", ""},           // does not fit
        {"abcdef01000000000000504944564944", true, "abcd", "ef01", ""},
        {"none", false, "", "", "none"},
    };
    for (const Case& c : cases) {
        for (bool quiet : {false, true}) {
            kwl::Val ids = f().Call(input_gamepad_guid_parse_, String(c.guid), c.legacy, quiet);
            EXPECT_EQ(Text(ids[vendor]), c.vendor) << c.guid;
            EXPECT_EQ(Text(ids[product]), c.product) << c.guid;
            EXPECT_EQ(Text(ids[description]), c.description) << c.guid;
        }
    }
}

// Type detection, the blocklist and the per-type default mappings, run on
// the record of a DirectInput pad whose members each case sets.
TEST_F(InputVerbsGamepad, TypesBlocklistAndDefaultMappingsFollowTheDevice) {
    WriteFile(bundle + "/controllertypes.csv", "PS4Controller,8f0e1330,d62010a7\nXBoxOneController,8f0e1330\n");
    WriteFile(bundle + "/controllerblacklist.csv",
              "WINDOWS,VID+PID,abcdef01,11112222\r\n"
              "windows,guid,deadbeef\n"
              "windows,description contains,xyz\n"
              "windows,description contains,tropa,Retro\n"
              "linux,vid+pid,99998888\n");
    UseDevices({kRetroPad});
    Start();
    FramesTo(11);
    kwl::Val record = Record(kRetroSlot);
    ASSERT_TRUE(IsStruct(record));
    // The runner's description "Retro Pad" holds "tropa" once lower-cased
    // and without spaces.
    EXPECT_TRUE(IsTrue(record[blacklisted]));
    EXPECT_EQ(Real(f().Call(fn::array_length, record[mapping_array])), 0.0);
    EXPECT_TRUE(IsTrue(record[custom_mapping_]));

    // Types: the XInput slot, the dictionary (a later row wins), the
    // description, the suffixes and an override by key and shape.
    struct TypeCase {
        const char* vendor;
        const char* product;
        bool xinput;
        const char* description;
        int buttons, axes, hats;
        const char* raw;
        const char* simple;
        bool guessed;
    };
    const TypeCase types[] = {
        {"8f0e", "1330", true, "whatever", 10, 4, 1, "CommunityLikeXBox", "xbox one", true},
        {"8f0e", "1330", false, "whatever", 10, 4, 1, "XBoxOneController", "xbox one", false},
        {"d620", "10a7", false, "whatever", 10, 4, 1, "PS4Controller", "ps4", false},
        {"", "", false, "8BitDo Zero 2 gamepad", 10, 4, 1, "Community8BitDo", "switch", true},
        {"", "", false, "PS4 Xbox Pad", 10, 4, 1, "CommunityPS4", "ps4", true},
        {"", "", false, "Logitech Gamepad F310", 10, 4, 1, "CommunityXBox360", "xbox 360", true},
        {"", "", false, "Racing Wheel Steering", 10, 4, 1, "SDLWheel", "unknown", true},
        {"", "", false, "Drum Kit", 10, 4, 1, "UnknownDrumkit", "unknown", true},
        {"", "", false, "Hyperkin Dance Mat", 10, 4, 1, "Unknown", "unknown", true},
        {"3412", "adbe", true, "whatever", 12, 6, 0, "CommunityGameCube", "gamecube", false},
        {"3412", "adbe", false, "whatever", 13, 6, 0, "Unknown", "unknown", true},
    };
    for (const TypeCase& c : types) {
        record[vendor] = String(c.vendor);
        record[product] = String(c.product);
        record[names::xinput] = c.xinput;
        record[description] = String(c.description);
        record[button_count] = c.buttons;
        record[axis_count] = c.axes;
        record[hat_count] = c.hats;
        On(record, input_gamepad_set_type_);
        EXPECT_EQ(Text(record[raw_type]), c.raw) << c.description;
        EXPECT_EQ(Text(record[simple_type]), c.simple) << c.description;
        EXPECT_EQ(IsTrue(record[guessed_type]), c.guessed) << c.description;
    }
    EXPECT_EQ(Text(record[description]), "whatever");  // the last case kept its own

    // The blocklist's rules, each on an otherwise harmless device.
    struct BlockCase {
        const char* what;
        const char* vendor;
        const char* product;
        const char* guid;
        const char* raw;
        int buttons, axes, hats;
        bool blocked;
    };
    const BlockCase blocks[] = {
        {"no inputs", "1111", "1111", "g", "Unknown", 0, 0, 0, true},
        {"a wheel", "1111", "1111", "g", "SDLWheel", 10, 4, 1, true},
        {"wheel in lower case", "1111", "1111", "g", "sdlwheel", 10, 4, 1, false},
        {"Switch Pro over USB", "7e05", "0920", "g", "Unknown", 22, 4, 1, true},
        {"Switch Pro over Bluetooth", "7e05", "0920", "g", "Unknown", 21, 4, 1, false},
        {"misconfigured PS3", "4c05", "6802", "g", "Unknown", 19, 4, 1, true},
        {"PS3 without buttons", "4c05", "6802", "g", "Unknown", 0, 4, 1, false},
        {"listed by vendor and product", "abcd", "ef01", "g", "Unknown", 10, 4, 1, true},
        {"listed with a carriage return", "1111", "2222", "g", "Unknown", 10, 4, 1, false},
        {"listed for another system", "9999", "8888", "g", "Unknown", 10, 4, 1, false},
        {"listed by GUID", "1111", "1111", "deadbeef", "Unknown", 10, 4, 1, true},
    };
    for (const BlockCase& c : blocks) {
        record[vendor] = String(c.vendor);
        record[product] = String(c.product);
        record[guid] = String(c.guid);
        record[raw_type] = String(c.raw);
        record[button_count] = c.buttons;
        record[axis_count] = c.axes;
        record[hat_count] = c.hats;
        record[blacklisted] = false;
        State()[blacklist_dictionary_][Member("windows"_s)][Member("description contains"_s)] = f().Call(fn::array_create, 0);
        On(record, input_gamepad_set_blacklist_);
        EXPECT_EQ(IsTrue(record[blacklisted]), c.blocked) << c.what;
    }

    // Default mappings: each case rebuilds the record's mapping as
    // discovery does.
    record[blacklisted] = false;
    record[names::xinput] = false;
    record[vendor] = "1111"_s;
    record[product] = "1111"_s;
    record[sdl2_definition] = undefined;
    auto build = [&](const char* rawType) {
        record[raw_type] = String(rawType);
        record[mapping_kw_to_raw] = f().Struct();
        record[mapping_array] = f().Call(fn::array_create, 0);
        On(record, input_gamepad_set_mapping_);
        return Real(f().Call(fn::array_length, record[mapping_array]));
    };
    // No definition: the runner's own mapping, 20 records by engine constant.
    EXPECT_EQ(build("Unknown"), 20.0);
    EXPECT_FALSE(IsTrue(record[custom_mapping_]));
    EXPECT_TRUE(Eq(Mapping(record, kFace1)[raw], kFace1));
    EXPECT_TRUE(IsUndefined(Mapping(record, 32799)));
    // Joy-Cons: the stick's axes swapped, one of them reversed.
    EXPECT_EQ(build("HIDJoyConLeft"), 11.0);
    EXPECT_TRUE(IsTrue(record[custom_mapping_]));
    EXPECT_TRUE(Eq(Mapping(record, kAxisLV)[raw], 0) && IsTrue(Mapping(record, kAxisLV)[names::reverse]) &&
                IsTrue(Mapping(record, kAxisLV)[limited_range]));
    EXPECT_FALSE(IsTrue(Mapping(record, kAxisLH)[names::reverse]));
    build("HIDJoyConRight");
    EXPECT_TRUE(IsTrue(Mapping(record, kAxisLH)[names::reverse]));
    // The Xbox One Wireless key: triggers without a type.
    record[vendor] = "5e04"_s;
    record[product] = "e002"_s;
    EXPECT_EQ(build("Unknown"), 21.0);
    EXPECT_TRUE(IsUndefined(Mapping(record, kShoulderLB)[names::type]));
    EXPECT_TRUE(Eq(Mapping(record, 32799)[raw], 16));
    // A line of no entries counts as applied: no records, no native ones.
    record[vendor] = "1111"_s;
    record[sdl2_definition] = f().Call(fn::string_split, "guid,Name,platform:Windows"_s, ","_s);
    EXPECT_EQ(build("Unknown"), 0.0);
    // The Xbox One Elite's paddles 2 and 3 change places.
    record[sdl2_definition] = f().Call(fn::string_split, "guid,Elite,paddle2:b17,paddle3:b16,platform:Windows"_s, ","_s);
    record[simple_type] = "xbox one"_s;
    record[description] = "Xbox Elite Controller"_s;
    build("XBoxOneController");
    EXPECT_TRUE(Eq(Mapping(record, 32805)[raw], 16) && Eq(Mapping(record, 32806)[raw], 17));
    // A blocked device has none, in custom mapping mode.
    record[blacklisted] = true;
    record[names::xinput] = true;
    EXPECT_EQ(build("Unknown"), 0.0);
    EXPECT_TRUE(IsTrue(record[custom_mapping_]));
    // An XInput slot: the XInput layout, triggers scaled to their narrow
    // range until a wider reading is seen.
    record[blacklisted] = false;
    EXPECT_EQ(build("CommunityGameCube"), 20.0);
    EXPECT_EQ(Real(record[xinput_trigger_range_]), 0.24609375);
    EXPECT_NEAR(Real(Mapping(record, kShoulderLB)[scale]), 256.0 / 63.0, 1e-9);
    EXPECT_TRUE(Eq(Mapping(record, kFace1)[raw], 12) && IsTrue(Mapping(record, kAxisLV)[names::reverse]));
}

TEST_F(InputVerbsGamepad, TheQueriesRefuseBadIndicesAndNameTheConstants) {
    UseDevices({kRetroPad});
    Start();
    FramesTo(12);
    kwl::Val bad[] = {kwl::Val(), kwl::Val(-1), kwl::Val(12), kwl::Val(3)};
    for (const kwl::Val& index : bad) {
        EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, index, kFace1)));
        EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check_pressed, index, kFace1)));
        EXPECT_FALSE(IsTrue(f().Call(input_gamepad_is_axis, index, kAxisLH)));
        EXPECT_FALSE(IsTrue(f().Call(input_gamepad_is_connected, index)));
        EXPECT_FALSE(IsTrue(f().Call(input_gamepad_map_contains, index, f().Call(fn::array_create, 0))));
        EXPECT_EQ(Text(f().Call(input_gamepad_get_description, index)), "Unknown");
        EXPECT_EQ(Text(f().Call(input_gamepad_get_type, index)), "unknown");
        EXPECT_EQ(Real(f().Call(fn::array_length, f().Call(input_gamepad_get_map, index))), 0.0);
    }
    EXPECT_EQ(Value_Kind(f().Call(input_gamepad_value_internal_, -1, kFace1).get()), VALUE_REAL);
    EXPECT_EQ(Value_Kind(f().Call(input_gamepad_value_internal_, 3, kFace1).get()), VALUE_BOOL);
    // 4.5 reads slot 4.
    EXPECT_EQ(Text(f().Call(input_gamepad_get_description, 4.5)), "Retro Pad");
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_is_any_connected)));
    kwl::Val map = f().Call(input_gamepad_get_map, kRetroSlot);
    EXPECT_EQ(Real(f().Call(fn::array_length, map)), 20.0);
    EXPECT_TRUE(Eq(map[0], kPadU));
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_map_contains, kRetroSlot, kFace1)));
    kwl::Val both = f().Call(fn::array_create, 1, kFace1);
    f().Call(fn::array_push, both, 32799);
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_map_contains, kRetroSlot, both)));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_map_contains, kRetroSlot, 40000)));

    struct Name {
        double constant;
        const char* name;
    };
    for (const Name& n : {Name{32769, "gp_face1"}, Name{32769.000001, "gp_face1"}, Name{32782, "gp_padd"},
                          Name{32788, "gp_axisrv"}, Name{32789, "unknown"}, Name{32799, "gp_guide"},
                          Name{32808, "gp_touchpad"}, Name{32807, "gp_paddle4"}}) {
        EXPECT_EQ(Text(f().Call(input_gamepad_constant_get_name, n.constant)), n.name) << n.constant;
    }
    EXPECT_EQ(Text(f().Call(input_gamepad_constant_get_name, undefined)), "unknown");
    // The status struct is the library's own.
    kwl::Val status = f().Call(input_gamepads_get_status);
    EXPECT_EQ(status.get()->obj, kwl::Val(State()[gamepads_status_]).get()->obj);
    EXPECT_TRUE(Eq(status[names::gamepads][kRetroSlot], 1));

    // Without Steam Input no pad is paired and nothing changes.
    EXPECT_FALSE(IsTrue(f().Call(input_steam_handles_changed_)));
    EXPECT_TRUE(IsUndefined(Record(kRetroSlot)[steam_handle_]));
    EXPECT_TRUE(IsUndefined(Record(kRetroSlot)[led_pattern_]));
}

TEST_F(InputVerbsGamepad, TheTickWidensXInputTriggersRumblesAndReadsWithoutTheDeadZone) {
    UseDevices({{"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true}});
    Start();
    FramesTo(11);
    const int pad = m_pads[0];
    kwl::Val record = Record(0);
    ASSERT_TRUE(IsStruct(record));
    record[scan_start_time_] = 0;
    kwl::Val left = Mapping(record, kShoulderLB);
    EXPECT_EQ(Real(record[xinput_trigger_range_]), 0.24609375);

    // A trigger read past the narrow range widens it partly, a full pull
    // all the way; the trigger's scale follows. (The pad's axis 2 is its
    // left trigger, at rest at its lowest.)
    padtest::VirtualPad_SetAxis(pad, 2, -32768);
    padtest::VirtualPad_SetAxis(pad, 5, -32768);
    Frame();
    EXPECT_EQ(Real(record[xinput_trigger_range_]), 0.24609375);
    padtest::VirtualPad_SetAxis(pad, 2, 0);
    Frame();
    EXPECT_EQ(Real(record[xinput_trigger_range_]), 0.99609375);
    EXPECT_NEAR(Real(left[scale]), 256.0 / 255.0, 1e-9);
    padtest::VirtualPad_SetAxis(pad, 2, 32767);
    Frame();
    EXPECT_EQ(Real(record[xinput_trigger_range_]), 1.0);
    EXPECT_EQ(Real(Mapping(record, 32776)[scale]), 1.0);
    EXPECT_EQ(Real(f().Call(input_gamepad_value, 0, kShoulderLB)), 1.0);
    // A trigger mapped as an axis is no button press.
    EXPECT_FALSE(IsTrue(f().Of(record).Call(get_any_pressed_)));
    padtest::VirtualPad_SetButton(pad, 0, true);
    Frame();
    EXPECT_TRUE(IsTrue(f().Of(record).Call(get_any_pressed_)));
    Frame();
    EXPECT_FALSE(IsTrue(f().Of(record).Call(get_any_pressed_)));

    // The runner's dead zone is off while the mappings read and back after.
    f().Call(fn::gamepad_set_axis_deadzone, 0, 0.2);
    padtest::VirtualPad_SetAxis(pad, 0, 3277);
    Frame();
    EXPECT_NEAR(Real(f().Call(input_gamepad_value, 0, kAxisLH)), 0.1, 0.005);
    EXPECT_EQ(Real(f().Call(fn::gamepad_axis_value, 0, 0)), 0.0);
    EXPECT_NEAR(Real(f().Call(fn::gamepad_get_axis_deadzone, 0)), 0.2, 1e-6);

    // Rumble asked for in one frame runs for one tick (the runner hands
    // the motors their speeds as it polls).
    uint16_t low = 0, high = 0;
    int changes = 0;
    f().Of(record).Call(vibration_set_, 1, 0.5);
    Frame();
    IO_Poll();
    ASSERT_TRUE(padtest::VirtualPad_Rumble(pad, &low, &high, &changes));
    EXPECT_EQ(low, 65535);
    EXPECT_NEAR(high, 32767, 2);
    Frame();
    IO_Poll();
    padtest::VirtualPad_Rumble(pad, &low, &high, &changes);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
}

TEST_F(InputVerbsGamepad, AStadiaControllerTakesItsTriggerAxesOnceTheyShow) {
    UseDevices({{"Google Stadia Controller", 0x18D1, 0x9400, 6, 15, 1, false}});
    Start();
    FramesTo(11);
    kwl::Val record = Record(kRetroSlot);
    ASSERT_TRUE(IsStruct(record));
    EXPECT_EQ(Text(record[raw_type]), "CommunityStadia");
    EXPECT_TRUE(IsTrue(record[stadia_trigger_test_]));
    EXPECT_TRUE(Eq(Mapping(record, 32787)[raw], 3));
    EXPECT_TRUE(Eq(Mapping(record, 32776)[names::type], 0));
    const double before = Real(f().Call(fn::array_length, record[mapping_array]));
    Frame();
    EXPECT_TRUE(IsTrue(record[stadia_trigger_test_]));

    padtest::VirtualPad_SetAxis(m_pads[0], 1, 16384);
    Frame();
    EXPECT_FALSE(IsTrue(record[stadia_trigger_test_]));
    EXPECT_TRUE(Eq(Mapping(record, 32787)[raw], 2));
    EXPECT_TRUE(Eq(Mapping(record, 32788)[raw], 3));
    kwl::Val right = Mapping(record, 32776);
    EXPECT_TRUE(Eq(right[raw], 4) && Eq(right[names::type], 1) && IsTrue(right[extended_range]));
    EXPECT_TRUE(Eq(Mapping(record, kShoulderLB)[raw], 5));
    // The replaced records stay in the list and are still ticked.
    EXPECT_EQ(Real(f().Call(fn::array_length, record[mapping_array])), before + 4);
}

// The message of the library error `run` raises ("" when none).
template <class F>
std::string ErrorOf(F run) {
    try {
        run();
    } catch (ZBKWLException& e) {
        RValue* message = e.GetValue()->obj->FindVarByName("message");
        return message != nullptr && Value_Kind(message) == VALUE_STRING ? Value_GetText(message) : "<no message>";
    }
    return "";
}

int ViewCount() {
    int n = 0;
    for (DBGView* v = FirstView(); v != nullptr; v = static_cast<DBGView*>(v->next)) ++n;
    return n;
}

TEST_F(InputVerbsGamepad, TheTesterShowsAPadsLiveReadingsInTheOverlay) {
    const uint32_t openWindows = DebugOverlay_OpenWindows;
    UseDevices({{"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true}});
    Start();
    kwl::Val state = State();
    ASSERT_TRUE(IsTrue(state[allow_gamepad_tester_]));
    kwl::Val tester = state[gamepad_tester_data_];
    EXPECT_EQ(Real(f().Call(fn::array_length, tester[binding_name_array_])), 26.0);
    EXPECT_EQ(Real(f().Call(fn::array_length, tester[kwl_binding_array_])), 20.0);
    EXPECT_TRUE(Eq(tester[input_binding_array_][24], 32799));  // gp_guide
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_tester_get)));
    f().Call(input_gamepad_tester_set, false);  // off already: nothing
    EXPECT_EQ(ViewCount(), 0);

    // On: one view, centred, 320 wide; on again changes nothing.
    f().Call(input_gamepad_tester_set, true);
    f().Call(input_gamepad_tester_set, true);
    EXPECT_TRUE(IsTrue(f().Call(input_gamepad_tester_get)));
    ASSERT_EQ(ViewCount(), 1);
    DBGView* view = FirstView();
    EXPECT_STREQ(view->name, "Input Gamepad Tester");
    const double windowWidth = Real(f().Call(fn::window_get_width));
    const double windowHeight = Real(f().Call(fn::window_get_height));
    const double height = std::min(windowHeight - 100, 800.0);
    EXPECT_EQ(view->width, 320);
    EXPECT_EQ(view->height, int32_t(height));
    EXPECT_EQ(view->x, int32_t(0.5 * (windowWidth - 320)));
    EXPECT_EQ(view->y, int32_t(0.5 * (windowHeight - height)));
    int sections = 0;
    for (DBGControl* c = view->first; c != nullptr; c = c->next) ++sections;
    EXPECT_EQ(sections, 4);
    EXPECT_TRUE(IsTrue(f().Call(fn::is_debug_overlay_open)));

    // The pad in slot 0, A held and the left stick fully left; game input is
    // blocked while the overlay is open, yet the tester reads live.
    FramesTo(11);
    Record(0)[scan_start_time_] = 0;
    tester[block_input_] = true;
    padtest::VirtualPad_SetButton(m_pads[0], 0, true);
    padtest::VirtualPad_SetAxis(m_pads[0], 0, -32768);
    Frame();
    Frame();
    EXPECT_FALSE(IsTrue(state[game_input_allowed_]));
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_check, 0, kFace1)));
    kwl::Val values = tester[input_values_];
    EXPECT_EQ(Text(tester[gamepad_desc_]), "Description = \"XInput\"");
    EXPECT_EQ(Text(values[Member("gp_face1"_s)]), " 1  ");
    EXPECT_EQ(Text(values[Member("gp_face2"_s)]), " 0  ");
    EXPECT_EQ(Text(values[Member("gp_axislh"_s)]), "-1.00");
    EXPECT_EQ(Text(tester[kwl_values_][Member("gp_face1"_s)]), " 1  ");
    EXPECT_TRUE(IsUndefined(f().Call(fn::variable_struct_get, tester[kwl_values_], "gp_guide"_s)));
    const std::string raw = Text(tester[raw_input_string_]);
    EXPECT_EQ(raw.substr(0, 18), "axis    0 = -1.00\n");
    EXPECT_NE(raw.find("\naxis    2 =  0.00\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find(" (XInput)\nbutton 12\n"), std::string::npos);
    EXPECT_EQ(raw.substr(raw.size() - 20), std::string(20, '\n'));

    // A typed index that is no number shows gamepad 0; one with nothing
    // behind it shows "Unknown" and zeros.
    tester[target_gamepad_] = "pad"_s;
    Frame();
    EXPECT_EQ(Text(tester[gamepad_desc_]), "Description = \"XInput\"");
    tester[target_gamepad_] = "7"_s;
    Frame();
    EXPECT_EQ(Text(tester[gamepad_desc_]), "Description = \"Unknown\"");
    EXPECT_EQ(Text(values[Member("gp_axislh"_s)]), " 0  ");
    EXPECT_EQ(Text(tester[kwl_values_][Member("gp_axislh"_s)]), " 0.00");

    // Off: the view goes; on again makes a new one.
    f().Call(input_gamepad_tester_set, false);
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_tester_get)));
    EXPECT_TRUE(IsUndefined(tester[view_pointer_]));
    EXPECT_EQ(ViewCount(), 0);
    f().Call(input_gamepad_tester_set, true);
    EXPECT_EQ(ViewCount(), 1);
    f().Call(input_gamepad_tester_set, false);

    // Where references are not offered the tester is unavailable.
    state[allow_gamepad_tester_] = false;
    EXPECT_FALSE(IsTrue(f().Call(input_gamepad_tester_get)));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_gamepad_tester_set, true); }),
              "Zurer 6.2.5:\nGamepad tester not available on Kilnworks versions before 2023.8\n ");
    tester[block_input_] = false;
    DebugOverlay_OpenWindows = openWindows;
}

TEST_F(InputVerbsGamepad, MotionRestsWithoutSteamInputAndOutputsAskTheStoreClientInVain) {
    UseDevices({kRetroPad, {"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true}});
    Start();
    FramesTo(11);
    kwl::Val record = Record(kRetroSlot);
    ASSERT_TRUE(IsStruct(record));
    EXPECT_TRUE(IsUndefined(record[motion_]));  // no motion support here

    // A motion record at rest; every record hands out one shared struct.
    kwl::Val motion = f().New(input_class_gamepad_motion_, kRetroSlot);
    kwl::Val data = f().Of(motion).Call(get_data_);
    EXPECT_EQ(Real(data[acceleration_x]), 0.0);
    EXPECT_EQ(Real(data[acceleration_y]), -1.0);
    EXPECT_EQ(Real(data[angular_velocity_z]), 0.0);
    kwl::Val other = f().New(input_class_gamepad_motion_, 0);
    EXPECT_EQ(f().Of(other).Call(tick_).get()->obj, data.get()->obj);
    State()[cleared_] = true;
    EXPECT_EQ(Real(f().Of(motion).Call(tick_)[acceleration_y]), -1.0);
    State()[cleared_] = false;

    // Methods are the constructor's statics, found through the record.
    EXPECT_TRUE(IsTrue(f().Call(fn::is_method, f().Call(fn::variable_struct_get, record, "get_held"_s))));
    // A player's motion data: none here; bad player indices are reported.
    EXPECT_TRUE(IsUndefined(f().Call(input_motion_data_get)));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_motion_data_get, -1); }), "Zurer 6.2.5:\nInvalid player index provided (-1)\n ");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_motion_data_get, 2); }),
              "Zurer 6.2.5:\nPlayer index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players\n ");

    // No Steam Input: no handle, no light pattern, no trigger effect.
    EXPECT_TRUE(IsUndefined(record[steam_handle_]));
    kwl::Val unknown = f().Call(input_led_pattern_get, -1);
    EXPECT_EQ(Text(unknown[layout]), "unknown");
    EXPECT_EQ(f().Call(input_led_pattern_get, kRetroSlot).get()->obj, unknown.get()->obj);
    EXPECT_EQ(f().Call(input_led_pattern_get, 12).get()->obj, unknown.get()->obj);
    f().Of(record).Call(color_set_, undefined);
    kwl::Val effect = f().Struct();
    effect[params_] = f().Struct();
    EXPECT_FALSE(IsTrue(f().Of(record).Call(trigger_effect_apply_, kShoulderLB, effect, 1)));
    EXPECT_EQ(ErrorOf([&] { f().Of(record).Call(trigger_effect_apply_, 32777, effect, 1); }),
              "Zurer 6.2.5:\nValue 32777 not a gamepad trigger\n ");
    // Rumble only on XInput pads, softer on Joy-Cons.
    EXPECT_FALSE(IsTrue(record[vibration_support_]));
    kwl::Val xinput = Record(0);
    EXPECT_TRUE(IsTrue(xinput[vibration_support_]));
    EXPECT_EQ(Real(xinput[vibration_scale_]), 1.0);
    xinput[raw_type] = "SwitchJoyConLeft"_s;
    f().Of(xinput).Call(vibration_initialize_);
    EXPECT_EQ(Real(xinput[vibration_scale_]), 0.4);
}

}  // namespace
