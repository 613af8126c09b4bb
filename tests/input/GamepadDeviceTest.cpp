// Gamepads over virtual controllers in a small loaded game: pads fill their
// slots and post "gamepad discovered" and "gamepad lost" through the
// asynchronous channel, XInput-style pads read in the button-word layout and
// receive rumble, other controllers are read raw or through the mapping
// database, and the legacy joystick events fire from the first controllers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/input/Gamepad.h"
#include "runner/input/GamepadMapping.h"
#include "runner/net/AsyncEvent.h"
#include "runner/os/Gamepad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "tests/input/InputReset.h"
#include "tests/input/InputTestSupport.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/VirtualPads.h"

using inputtest::Call;
using objtest::Log;

namespace {

// Text or number under key in the event's map.
std::string MapText(const char* key) {
    CDS_Map* map = DsMap_GetById(AsyncLoadMapId);
    if (map == nullptr) return "-";
    TempValue k;
    Value_InitString(&k.v, key);
    DsMapEntry* e = map->Find(&k.v);
    if (e == nullptr) return "-";
    if (Value_Kind(&e->value) == VALUE_STRING) return e->value.str->text;
    return std::to_string(int(e->value.real));
}

constexpr int16_t kAxisMin = -32768;
constexpr int16_t kAxisMax = 32767;

// An Xbox 360 pad as SDL reads it: 6 axes (triggers at 2 and 5), 11 buttons, the d-pad hat.
const padtest::VirtualPadDesc kXboxPad{"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true};
// A controller of no known type: 4 axes, 12 buttons, one hat.
const padtest::VirtualPadDesc kBoxPad{"Test Box", 0x0F30, 0x010A, 4, 12, 1, false};
// Its database GUID: virtual bus, vendor, product, SDL's driver mark.
constexpr const char* kBoxGuid = "ff000000300f00000a01000000007600";

}  // namespace

KWL_EVENT(kwl_Object_oPad_Other_75) {
    Log().push_back(MapText("event_type") + " " + MapText("pad_index"));
}
KWL_EVENT(kwl_Object_oPad_Mouse_16) { Log().push_back("joy left"); }
KWL_EVENT(kwl_Object_oPad_Mouse_17) { Log().push_back("joy right"); }
KWL_EVENT(kwl_Object_oPad_Mouse_21) { Log().push_back("joy button 1"); }
KWL_EVENT(kwl_Object_oPad_Mouse_22) { Log().push_back("joy button 2"); }

namespace {

class Pads : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        inputtest::EnsureRegistries();
        g_InputServices = InputServices{};
        IO_Init(nullptr, false, false);
        ASSERT_TRUE(Load({{"oPad",
                           -1,
                           {{EVENT_OTHER, kGamepadSystemEvent, "kwl_Object_oPad_Other_75"},
                            {EVENT_MOUSE, 16, "kwl_Object_oPad_Mouse_16"},
                            {EVENT_MOUSE, 17, "kwl_Object_oPad_Mouse_17"},
                            {EVENT_MOUSE, 21, "kwl_Object_oPad_Mouse_21"},
                            {EVENT_MOUSE, 22, "kwl_Object_oPad_Mouse_22"}}}}));
        Create(0);
        XInput_Init();
        Frame();
        Log().clear();
    }
    void TearDown() override {
        for (int pad : m_pads) padtest::VirtualPad_Detach(pad);
        IO_Shutdown();
        AsyncEvent_FreeAll();
        g_CommandLine.noDirectInput = false;
        g_GameHeader.featureMask = ~0ull;
        if (m_databaseChanged) {
            unsetenv("SDL_GAMECONTROLLERCONFIG");
            inputtest::FreeAllMappings();
            GamepadMappings_Fill();
        }
        EXPECT_EQ(padtest::VirtualPad_Count(), 0);
        EXPECT_FALSE(padtest::JoystickLibraryRunning());
        Game::TearDown();
    }

    int Attach(const padtest::VirtualPadDesc& desc) {
        const int pad = padtest::VirtualPad_Attach(desc);
        EXPECT_GE(pad, 0);
        m_pads.push_back(pad);
        // Triggers rest at the bottom of their range.
        if (desc.gamepad) {
            padtest::VirtualPad_SetAxis(pad, 2, kAxisMin);
            padtest::VirtualPad_SetAxis(pad, 5, kAxisMin);
        }
        return pad;
    }
    void Detach(int pad) {
        padtest::VirtualPad_Detach(pad);
        std::erase(m_pads, pad);
    }
    // One frame's input poll and asynchronous dispatch.
    void Frame() {
        IO_Poll();
        Events_HttpResults();
    }
    double Real(const char* name, std::initializer_list<inputtest::Val> args) { return Call(name, args).Real(); }
    std::string Text(const char* name, std::initializer_list<inputtest::Val> args) { return Call(name, args).Text(); }

    std::vector<int> m_pads;
    bool m_databaseChanged = false;
};

TEST_F(Pads, XInputStylePadFillsSlotZeroReadsAndGoes) {
    const int pad = Attach(kXboxPad);
    Frame();
    EXPECT_EQ(Log(), std::vector<std::string>{"gamepad discovered 0"});
    EXPECT_EQ(Real("gamepad_get_device_count", {}), 12);
    EXPECT_EQ(Real("gamepad_is_supported", {}), 1);
    EXPECT_EQ(Real("gamepad_is_connected", {0.0}), 1);
    EXPECT_EQ(Text("gamepad_get_description", {0.0}), "XInput STANDARD GAMEPAD");
    EXPECT_EQ(Text("gamepad_get_guid", {0.0}), "none");
    EXPECT_EQ(Text("gamepad_get_mapping", {0.0}), "no mapping");
    EXPECT_EQ(Real("gamepad_button_count", {0.0}), 16);
    EXPECT_EQ(Real("gamepad_axis_count", {0.0}), 4);
    EXPECT_EQ(Real("gamepad_hat_count", {0.0}), 0);
    // Not an XInput-style pad's place: nothing at 4.
    EXPECT_EQ(Real("gamepad_is_connected", {4}), 0);

    padtest::VirtualPad_SetButton(pad, 0, true);        // A
    padtest::VirtualPad_SetAxis(pad, 2, kAxisMax);      // left trigger fully pressed
    padtest::VirtualPad_SetAxis(pad, 1, kAxisMin);      // left stick fully up
    padtest::VirtualPad_SetHat(pad, 0, 1);              // d-pad up
    Frame();
    EXPECT_EQ(Real("gamepad_button_check", {0.0, gp_face1}), 1);
    EXPECT_EQ(Real("gamepad_button_check_pressed", {0.0, gp_face1}), 1);
    EXPECT_EQ(Real("gamepad_button_value", {0.0, 12}), 1);
    EXPECT_EQ(Real("gamepad_button_value", {0.0, 10}), 1);
    EXPECT_EQ(Real("gamepad_button_value", {0.0, 32775}), 1);  // gp_shoulderlb
    EXPECT_EQ(Real("gamepad_button_check", {0.0, 32781}), 1);  // gp_padu
    EXPECT_EQ(Real("gamepad_axis_value", {0.0, 1}), 1);
    EXPECT_EQ(Real("gamepad_axis_value", {0.0, 32786}), -1);   // gp_axislv
    EXPECT_EQ(Real("gamepad_button_check", {0.0, 32770}), 0);  // gp_face2
    // With a dead zone of 0.5 a stick three quarters out reads half.
    Call("gamepad_set_axis_deadzone", {0.0, 0.5});
    EXPECT_EQ(Real("gamepad_get_axis_deadzone", {0.0}), 0.5);
    padtest::VirtualPad_SetAxis(pad, 0, 24576);
    Frame();
    EXPECT_NEAR(Real("gamepad_axis_value", {0.0, gp_axislh}), 0.5, 1e-3);
    EXPECT_EQ(Real("gamepad_axis_value", {0.0, 32786}), -1);

    padtest::VirtualPad_SetButton(pad, 0, false);
    Frame();
    EXPECT_EQ(Real("gamepad_button_check_released", {0.0, gp_face1}), 1);
    EXPECT_EQ(Real("gamepad_button_check", {0.0, gp_face1}), 0);

    Detach(pad);
    Frame();
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"gamepad discovered 0", "gamepad lost 0"}));
    EXPECT_EQ(Real("gamepad_is_connected", {0.0}), 0);
    EXPECT_EQ(Real("gamepad_button_value", {0.0, 10}), 0);
    EXPECT_EQ(Real("gamepad_axis_value", {0.0, 1}), 0);
    EXPECT_EQ(Text("gamepad_get_description", {0.0}), "");

    // Plugged back in: discovered again at the same index.
    Attach(kXboxPad);
    Frame();
    EXPECT_EQ(Log().back(), "gamepad discovered 0");
}

TEST_F(Pads, VibrationReachesTheXInputStylePad) {
    const int pad = Attach(kXboxPad);
    Frame();
    Call("gamepad_set_vibration", {0.0, 0.5, 2});
    Frame();
    uint16_t low = 0, high = 0;
    int changes = 0;
    ASSERT_TRUE(padtest::VirtualPad_Rumble(pad, &low, &high, &changes));
    EXPECT_EQ(low, 32767);
    EXPECT_EQ(high, 65535);
    Call("gamepad_set_vibration", {0.0, 0.0, 0.0});
    Frame();
    padtest::VirtualPad_Rumble(pad, &low, &high, &changes);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
}

TEST_F(Pads, OtherControllerReadsRawThenThroughATestMapping) {
    const int pad = Attach(kBoxPad);
    Frame();
    EXPECT_EQ(Log(), std::vector<std::string>{"gamepad discovered 4"});
    EXPECT_EQ(Text("gamepad_get_guid", {4}), kBoxGuid);
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Test Box");
    EXPECT_EQ(Text("gamepad_get_mapping", {4}), "no mapping");
    EXPECT_EQ(Real("gamepad_button_count", {4}), 12);
    EXPECT_EQ(Real("gamepad_axis_count", {4}), 4);
    EXPECT_EQ(Real("gamepad_hat_count", {4}), 1);

    padtest::VirtualPad_SetButton(pad, 2, true);
    padtest::VirtualPad_SetAxis(pad, 3, kAxisMin);
    padtest::VirtualPad_SetHat(pad, 0, 1 | 2);  // up and right
    Frame();
    EXPECT_EQ(Real("gamepad_button_check", {4, 2}), 1);
    EXPECT_EQ(Real("gamepad_button_check", {4, gp_face1}), 0);  // raw button 0
    EXPECT_EQ(Real("gamepad_hat_value", {4, 0.0}), 3);
    EXPECT_EQ(Real("gamepad_axis_value", {4, 3}), -1);

    Call("gamepad_test_mapping", {4, (std::string(kBoxGuid) + ",Mapped Box,a:b2,dpup:h0.1,righty:a3,x:a0,").c_str()});
    Frame();
    EXPECT_EQ(Real("gamepad_button_check", {4, gp_face1}), 1);
    EXPECT_EQ(Real("gamepad_button_check", {4, 32781}), 1);                // gp_padu through the hat
    EXPECT_EQ(Real("gamepad_axis_value", {4, gp_axisrv}), -1);             // righty
    // 28 mapped buttons, then the 11 raw buttons the mapping leaves free;
    // 4 mapped axes, then the 2 raw axes it leaves free.
    EXPECT_EQ(Real("gamepad_button_count", {4}), 28 + 11);
    EXPECT_EQ(Real("gamepad_axis_count", {4}), 4 + 2);
    EXPECT_EQ(Real("gamepad_button_value", {4, 28}), 0);                   // raw button 0
    // A mapped pad keeps its hats as they were.
    EXPECT_EQ(Real("gamepad_hat_value", {4, 0.0}), 3);

    Call("gamepad_remove_mapping", {4});
    Frame();
    EXPECT_EQ(Real("gamepad_button_count", {4}), 12);
    EXPECT_EQ(Real("gamepad_axis_count", {4}), 4);
    EXPECT_EQ(Real("gamepad_button_check", {4, gp_face1}), 0);
}

TEST_F(Pads, DatabaseMappingFollowsPriorityAtConnection) {
    m_databaseChanged = true;
    setenv("SDL_GAMECONTROLLERCONFIG", (std::string(kBoxGuid) + ",Box From Variable,a:b3,platform:Linux,").c_str(), 1);
    inputtest::FreeAllMappings();
    GamepadMappings_Fill();
    const int pad = Attach(kBoxPad);
    Frame();
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Box From Variable");
    padtest::VirtualPad_SetButton(pad, 3, true);
    Frame();
    EXPECT_EQ(Real("gamepad_button_check", {4, gp_face1}), 1);
    EXPECT_EQ(Text("gamepad_get_mapping", {4}),
              std::string(kBoxGuid) + ",Box From Variable,platform:linux,a:b3,");

    // A mapping the game adds wins from the next connection on.
    Call("gamepad_add_hardware_mapping_from_string", {(std::string(kBoxGuid) + ",Box From Game,a:b1,").c_str()});
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Box From Variable");
    Detach(pad);
    Frame();
    Attach(kBoxPad);
    Frame();
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Box From Game");
    EXPECT_EQ(Call("gamepad_get_hardware_mappings").Text().rfind(std::string(kBoxGuid) + ",Box From Game,", 0), 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"gamepad discovered 4", "gamepad lost 4", "gamepad discovered 4"}));
}

TEST_F(Pads, SdlsOwnMappingServesAPadTheDatabaseLacksAndTheDatabaseStillWins) {
    // A pad no database line names; SDL's table is given a line for it.
    const padtest::VirtualPadDesc stick{"Test Stick", 0x1235, 0x0042, 6, 14, 1, false};
    const std::string guid = "ff000000351200004200000000007600";
    ASSERT_TRUE(padtest::SystemMapping_Add((guid + ",Stick SDL Knows,a:b5,x:b4,rightx:a4,dpup:h0.1,").c_str()));
    const int pad = Attach(stick);
    Frame();
    EXPECT_EQ(Text("gamepad_get_guid", {4}), guid);
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Stick SDL Knows");
    padtest::VirtualPad_SetButton(pad, 4, true);
    padtest::VirtualPad_SetAxis(pad, 4, kAxisMax);
    padtest::VirtualPad_SetHat(pad, 0, 1);
    Frame();
    EXPECT_EQ(Real("gamepad_button_check", {4, 32771}), 1);  // gp_face3 from raw button 4
    EXPECT_EQ(Real("gamepad_button_check", {4, gp_face1}), 0);
    EXPECT_EQ(Real("gamepad_button_check", {4, 32781}), 1);  // gp_padu from the hat
    EXPECT_EQ(Real("gamepad_axis_value", {4, 32787}), 1);    // gp_axisrh from raw axis 4
    EXPECT_EQ(Real("gamepad_button_count", {4}), 28 + 12);
    // SDL's line is the pad's own, not one of the database's.
    EXPECT_EQ(Call("gamepad_get_hardware_mappings").Text().find(guid), std::string::npos);

    // A database line for the same GUID is taken first from the next connection on.
    m_databaseChanged = true;
    Call("gamepad_add_hardware_mapping_from_string", {(guid + ",Stick From Game,a:b4,").c_str()});
    Detach(pad);
    Frame();
    Attach(stick);
    Frame();
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Stick From Game");
    EXPECT_EQ(Text("gamepad_get_mapping", {4}), guid + ",Stick From Game,platform:Windows,a:b4,");
}

TEST_F(Pads, SwitchProAndChargingGripAreLeftOutByVendorAndProduct) {
    Attach({"Test Switch Pro", 0x057E, 0x2009, 6, 16, 1, false});
    Attach({"Test Charging Grip", 0x057E, 0x200E, 6, 16, 1, false});
    Attach({"Test Other Nintendo", 0x057E, 0x2007, 6, 16, 1, false});
    Frame();
    EXPECT_EQ(Log(), std::vector<std::string>{"gamepad discovered 4"});
    EXPECT_EQ(Text("gamepad_get_description", {4}), "Test Other Nintendo");
    EXPECT_EQ(Real("gamepad_is_connected", {5}), 0);
}

TEST_F(Pads, EachHatReadsItsOwnPointOfView) {
    const padtest::VirtualPadDesc twoHats{"Two Hats", 0x1234, 0x0002, 2, 4, 2, false};
    const int pad = Attach(twoHats);
    padtest::VirtualPad_SetHat(pad, 0, 1);
    padtest::VirtualPad_SetHat(pad, 1, 8 | 4);  // down-left
    Frame();
    EXPECT_EQ(Real("gamepad_hat_count", {4}), 2);
    EXPECT_EQ(Real("gamepad_hat_value", {4, 0.0}), 1);
    EXPECT_EQ(Real("gamepad_hat_value", {4, 1}), 12);
    EXPECT_EQ(Real("gamepad_hat_value", {4, 2}), 0);
}

TEST_F(Pads, NinthControllerGetsNoSlot) {
    for (int i = 0; i < 9; ++i) Attach(kBoxPad);
    Frame();
    EXPECT_EQ(Log().size(), 8u);
    int connected = 0;
    for (int32_t i = 4; i < 12; ++i) connected += int(Real("gamepad_is_connected", {i}));
    EXPECT_EQ(connected, 8);
    // A slot freed by a pad that goes serves the next pad that comes.
    Detach(m_pads.front());
    Frame();
    Attach(kBoxPad);
    Frame();
    connected = 0;
    for (int32_t i = 4; i < 12; ++i) connected += int(Real("gamepad_is_connected", {i}));
    EXPECT_EQ(connected, 8);
}

TEST_F(Pads, OptionValuesAreSharedAndOutliveACollection) {
    inputtest::AddOption(Gamepad_Slot(0), "effect");
    inputtest::AddOption(Gamepad_Slot(0), "pattern");
    ZBObjectBase* effect = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(effect);
    effect->AddReal("strength", 0.75, kPropertyPut);
    ArrayData* array = nullptr;
    {
        inputtest::Val object, pattern;
        Value_InitObject(&object.v, effect);
        EXPECT_EQ(Real("gamepad_set_option", {0.0, "effect", object}), 1);
        RValue* element = Array_PrepareForWrite(&pattern.v, 2);
        ASSERT_NE(element, nullptr);
        Value_SetReal(element, 9);
        array = pattern.v.arr;
        EXPECT_EQ(Real("gamepad_set_option", {0.0, "pattern", pattern}), 1);
    }
    // Only the options hold the struct and the array now; weak references
    // (kept by the object container) clear when the collector frees them.
    std::vector<CWeakRef*> watches;
    for (ZBObjectBase* target : {effect, static_cast<ZBObjectBase*>(array->holder)}) {
        auto* weak = new CWeakRef();
        weak->SetTarget(target);
        target->AddWeakRef(weak);
        ObjectContainer_Add(weak);
        watches.push_back(weak);
    }
    GC_CollectNow();
    for (CWeakRef* weak : watches) {
        EXPECT_NE(weak->target, nullptr);
        ObjectContainer_Remove(weak);
    }

    const inputtest::Val gotEffect = Call("gamepad_get_option", {0.0, "effect"});
    ASSERT_EQ(Value_Kind(&gotEffect.v), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(gotEffect.v.obj, effect);
    EXPECT_EQ(Value_AsReal(effect->FindVarByName("strength")), 0.75);
    const inputtest::Val gotPattern = Call("gamepad_get_option", {0.0, "pattern"});
    ASSERT_EQ(Value_Kind(&gotPattern.v), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(gotPattern.v.arr, array);
    ASSERT_EQ(array->length, 3);
    EXPECT_EQ(Value_AsReal(&array->elements[2]), 9);
}

TEST_F(Pads, RestartReportsPadsAlreadyPresent) {
    Attach(kXboxPad);
    Attach(kBoxPad);
    Frame();
    Log().clear();
    Gamepad_PostDiscoveredAll();
    Events_HttpResults();
    EXPECT_EQ(Log(), (std::vector<std::string>{"gamepad discovered 0", "gamepad discovered 4"}));
}

TEST_F(Pads, FeatureBitAndSwitchesKeepPadsAway) {
    // Feature bit 2 clear: XInput-style pads never connect.
    g_GameHeader.featureMask &= ~(1ull << 2);
    XInput_Init();
    Attach(kXboxPad);
    Frame();
    EXPECT_EQ(Real("gamepad_is_connected", {0.0}), 0);
    // "-nodirectinput": four slots only, and no joystick events.
    g_CommandLine.noDirectInput = true;
    XInput_Init();
    Attach(kBoxPad);
    Frame();
    EXPECT_EQ(Real("gamepad_get_device_count", {}), 4);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Pads, LegacyJoystickEventsFollowStickAndEachButton) {
    const int pad = Attach(kBoxPad);
    Frame();
    Log().clear();
    padtest::VirtualPad_SetAxis(pad, 0, kAxisMin);
    padtest::VirtualPad_SetButton(pad, 1, true);
    Frame();
    Joystick_EventPass();
    EXPECT_EQ(Log(), (std::vector<std::string>{"joy left", "joy button 2"}));
    Log().clear();
    // x = 20000 on the 0..65535 scale is neither left nor right.
    padtest::VirtualPad_SetAxis(pad, 0, int16_t(20000 - 32768));
    padtest::VirtualPad_SetButton(pad, 1, false);
    Frame();
    Joystick_EventPass();
    EXPECT_TRUE(Log().empty());
}

}  // namespace
