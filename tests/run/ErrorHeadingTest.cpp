// Error reports through the runner's own start-up (the subsystems and the
// reporter installed as the program entry installs them): the report of an
// error raised in an object's event names the event and the object, in the
// dialog and on the console, which has it before the dialog shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Kwl.h"
#include "runner/debug/Debug_StartUp.h"
#include "runner/debug/Error_Report.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/os/Dialog.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/debug/ReporterReset.h"
#include "tests/support/InProcessRunner.h"

namespace {

void RaiseTheError() { Error_ReportRuntime("the lamp has no oil"); }

}  // namespace

KWL_EVENT(kwl_Object_oLamp_Create_0) { RaiseTheError(); }
KWL_EVENT(kwl_Object_oLamp_Alarm_3) { RaiseTheError(); }
KWL_EVENT(kwl_Object_oLamp_Draw_0) { RaiseTheError(); }

namespace {

// What the dialog showed, with the console as it stood when it showed.
struct Shown {
    std::string text;
    std::string console;
};
std::vector<Shown> g_shown;
ConsoleCapture* g_console = nullptr;

int Present(const os::DialogRequest& request) {
    g_shown.push_back({request.text, g_console->text});
    return os::kCodeErrorAbort;
}

class ErrorHeading : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_shown.clear();
        g_console = &console;
        os::g_DialogPresenter = Present;
    }
    void TearDown() override {
        os::g_DialogPresenter = nullptr;
        errtest::UninstallReporter();
        Error_Configure(true, false, nullptr);
        g_console = nullptr;
        Runner_Reset();
        Error_ClearLast();
    }

    // The reporter as start-up installs it, out of the state a report leaves
    // (the reporter aborting, the game asked to end).
    static void StartReporter() {
        errtest::UninstallReporter();
        RoomChangeCode = kRoomChangeNone;
        uint64_t flags = 0;
        Debug_StartUp(CommandLineOptions(), &flags);
    }

    // Object 0 has no events; object 1, oLamp, raises the error in its
    // create, alarm 3 and draw events.
    bool Load() {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Object_oLamp_Create_0", "kwl_Object_oLamp_Alarm_3", "kwl_Object_oLamp_Draw_0"});
        pack::ObjectInfo plain;
        plain.name = "oPlain";
        pack::ObjectInfo lamp;
        lamp.name = "oLamp";
        lamp.events = {{EVENT_CREATE, 0, 0, true}, {EVENT_ALARM, 3, 1, true}, {EVENT_DRAW, 0, 2, true}};
        pack::WriteObjects(b, {plain, lamp});
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        testrooms::Define(0);
        return testrooms::SetCurrent(0);
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
};

TEST_F(ErrorHeading, NamesTheEventAndTheObjectWhoseCodeRaisedTheError) {
    ASSERT_TRUE(Load()) << console.text;
    struct Case {
        const char* event;
        int32_t type, subtype;  // -1: the create event, run by making the instance
    };
    const Case cases[] = {
        {"Create Event", -1, 0},
        {"Alarm Event for alarm 3", EVENT_ALARM, 3},
        {"Draw Event", EVENT_DRAW, 0},
    };
    CInstance* lamp = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        StartReporter();
        g_shown.clear();
        console.text.clear();
        if (c.type < 0) {
            lamp = Instance_CreateDepth(1, 0, 0, 0, nullptr, nullptr);
        } else {
            ASSERT_NE(lamp, nullptr);
            lamp->PerformEvent(lamp, lamp->objectIndex, c.type, c.subtype, false);
        }
        const std::string report =
            std::string("ERROR in action number 1\nof ") + c.event + " for object oLamp:\nthe lamp has no oil\n";
        const std::string line = "ERROR!!! :: " + report + "\n";
        ASSERT_EQ(g_shown.size(), 1u) << console.text;
        EXPECT_NE(g_shown[0].text.find(std::string("\r\nof ") + c.event + " for object oLamp:\r\n"), std::string::npos)
            << g_shown[0].text;
        // The console had the report once the dialog showed, and only once.
        EXPECT_EQ(g_shown[0].console, line);
        EXPECT_EQ(console.text, line);
    }
}

// The error dialog shows after the window had two spells of 100 ms to take
// its pending messages.
TEST_F(ErrorHeading, TheDialogWaitsForTheWindowToSettle) {
    ASSERT_TRUE(Load()) << console.text;
    StartReporter();
    g_shown.clear();
    const auto start = std::chrono::steady_clock::now();
    Instance_CreateDepth(1, 0, 0, 0, nullptr, nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(g_shown.size(), 1u) << console.text;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
}

}  // namespace
