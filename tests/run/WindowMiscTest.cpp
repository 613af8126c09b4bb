// The window code without a window (state, cursor codes, resize requests,
// coordinate mapping) and the misc built-ins: registration, URLs, GUI size, OS queries, the save area and system font names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "runner/code/Code_Array.h"
#include "runner/net/AsyncEvent.h"
#include "runner/os/Os.h"
#include "runner/os/Dialog.h"
#include "runner/room/Room.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Misc.h"
#include "runner/run/MiscStubs.h"
#include "runner/run/OsFiles.h"
#include "runner/run/Window.h"
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// Calls a built-in by name and registers the misc and window rows when they are not there yet. One
// misc name stands for both groups, since registering a group again would append its rows a second
// time.
Val Call(const char* name, std::initializer_list<Val> arguments = {}) {
    int32_t id = -1;
    if (!Function_FindIdByName("analytics_event_ext", &id)) {
        Misc_RegisterBuiltins();
        Window_RegisterBuiltins();
    }
    return CallBuiltin(name, arguments);
}

// Reads one element of an array value as a number. The lookup gets a copy because the Val is
// const, and the copy is freed after the number is taken. Without such an element the answer is
// -12345, which no test expects, so the comparison fails and does not crash.
double Element(const Val& array, int32_t i) {
    RValue copy{};
    Value_CopyInto(&copy, &array.v);
    RValue* e = Value_ArrayElementOrNull(&copy, i);
    double d = e != nullptr ? Value_ToReal(e) : -12345.0;
    Value_Free(&copy);
    return d;
}

// Writes each argument the opener gets on a line of its own into a file.
class UrlOpenerFixture : public FileTestArea {
 protected:
    std::string log;
    void SetUp() override {
        FileTestArea::SetUp();
        log = root + "/opened.txt";
        std::string script = root + "/opener.sh";
        // The quoted "$@" keeps an argument with spaces whole, so the number of lines in the log
        // is the number of arguments passed.
        WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n");
        // The script is started as a program, so it needs its execute bit.
        chmod(script.c_str(), 0755);
        setenv(os::kUrlOpenerVariable, script.c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, and a later test must not find a script
        // whose folder is gone.
        unsetenv(os::kUrlOpenerVariable);
        FileTestArea::TearDown();
    }
    // The opener runs on its own: wait for its lines.
    std::string Opened() {
        // Waits up to 200 times 10 ms, two seconds, for the log to appear. The further 50 ms are
        // for the remaining lines, as the script appends them one by one.
        for (int i = 0; i < 200 && !Exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(log);
    }
};

}  // namespace

TEST(MiscRegistration, EveryNameResolvesAndStubsAnswerTheirConstant) {
    // From an empty registry: earlier cases may have registered single groups
    // (the file or misc rows) that a full registration would append again.
    Builtin_FreeRegistry();
    // This goes past Call's own registration: its marker name now resolves, so the calls below add
    // no rows.
    Builtins_RegisterAll();
    for (const char* name : {"window_set_size", "window_get_visible_rects", "clipboard_set_text", "device_mouse_x",
                             "application_get_position", "url_open", "os_get_info", "video_draw", "virtual_key_add",
                             "debug_input_playback", "extension_stubfunc_string", "Zumbel_IsKeypadOpen"}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    }
    // Every name has one row: a second row of a name would never be called.
    std::set<std::string> names;
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const char* name = nullptr;
        Builtin_GetEntry(i, &name, nullptr, nullptr);
        EXPECT_TRUE(names.insert(name).second) << name << " is registered twice";
    }
    int count = 0;
    const StubRow* rows = MiscStubs_MinusOne(&count);
    // Guards the loop below, which would pass without checking a thing if the table were empty.
    EXPECT_GT(count, 400);
    for (int i = 0; i < count; ++i) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(rows[i].name, &id)) << rows[i].name;
    }
    // Stub answers are fixed by row, as -1, 0 or empty text, and arguments of mixed kinds do not
    // disturb them.
    EXPECT_EQ(Call("psn_tick").Real(), -1.0);
    EXPECT_EQ(Call("switch_controller_acceleration", {1.0, 2.0, "x"}).Real(), -1.0);
    EXPECT_EQ(Call("achievement_login", {}).Real(), 0.0);
    EXPECT_EQ(Call("extension_stubfunc_real", {5.0}).Real(), 0.0);
    EXPECT_EQ(Call("extension_stubfunc_string", {5.0}).Text(), "");
}

TEST(WindowState, CursorCodesMapToTableEntries) {
    // Codes and entries are two separate numberings. Code -1 leads to entry 1, while an answer of
    // -1 means that the code has no entry, as for -20 and 5. Several codes may share an entry, as
    // -12 and -21 do.
    struct Case {
        int32_t code, entry;
    } cases[] = {{0, 0}, {-2, 0}, {-1, 1}, {-5, 1}, {-3, 2}, {-4, 3}, {-9, 7}, {-12, 10}, {-21, 10},
                 {-13, 11}, {-18, 11}, {-19, 12}, {-22, 14}, {-20, -1}, {5, -1}};
    for (const Case& c : cases) EXPECT_EQ(Window_CursorEntry(c.code), c.entry) << c.code;

    Window_SetCursor(-3);
    // ASSERT, because the check after the unlisted code means something only if entry 2 was in
    // force before it.
    ASSERT_EQ(g_WindowCursorEntry, 2);
    // A code outside the list is answered back but changes nothing on screen.
    Window_SetCursor(-20);
    EXPECT_EQ(Window_GetCursor(), -20);
    EXPECT_EQ(g_WindowCursorEntry, 2);
    // Locked: no cursor whatever the code; unlocking restores the code's cursor.
    Window_SetCursor(-4);
    Window_SetMouseLocked(true);
    EXPECT_EQ(g_WindowCursorEntry, 1);
    // A code set during the lock is kept but not shown. Unlocking therefore gives entry 0 for this
    // code, and not entry 3 for the -4 set before the lock.
    Window_SetCursor(0);
    EXPECT_EQ(g_WindowCursorEntry, 1);
    Window_SetMouseLocked(false);
    EXPECT_EQ(g_WindowCursorEntry, 0);
}

TEST(WindowState, SizeRequestsIgnoreBadAndUnchangedSizes) {
    // Stands in for a real window: this is the current size that the requests below are compared
    // with.
    Window_NoteClientSize(640, 480);
    g_DisplayRequest = DisplayResizeRequest();
    // A width of 0 drops the whole request, so the width stays at the -1 of a fresh request.
    Window_SetSize(0, 100);
    EXPECT_EQ(g_DisplayRequest.width, -1);
    // Asking for the size the window already has starts no countdown and marks no change.
    Window_SetSize(640, 480);
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 0);
    EXPECT_FALSE(g_DisplayRequest.windowChanged);
    Window_SetSize(800, 600);
    EXPECT_EQ(g_DisplayRequest.width, 800);
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 10);
    EXPECT_TRUE(g_DisplayRequest.windowChanged);
    // The width answered is the requested one at once, although no new client size has been noted.
    EXPECT_EQ(Call("window_get_width").Real(), 800.0);
    g_DisplayRequest = DisplayResizeRequest();
}

TEST(WindowState, CaptionColourAndPause) {
    Call("window_set_caption", {"Stage 1"});
    EXPECT_EQ(Call("window_get_caption").Text(), "Stage 1");
    // Only the low 24 bits of a colour are kept, so 0x12345678 reads back as 0x345678.
    Call("window_set_colour", {double(0x12345678)});
    EXPECT_EQ(Call("window_get_colour").Real(), double(0x345678));
    // The mouse lock reads back as a bool value.
    const Val locked = Call("window_mouse_get_locked");
    EXPECT_EQ(Value_Kind(&locked.v), uint32_t(VALUE_BOOL));
    EXPECT_EQ(locked.Real(), 0.0);

    EXPECT_EQ(Call("os_is_paused").Real(), 0.0);
    // The request alone is not yet the paused state: the first update turns it on and the next
    // turns it off, so a pause is seen for exactly one update.
    OsPause_Request();
    OsPause_Update();
    EXPECT_EQ(Call("os_is_paused").Real(), 1.0);
    OsPause_Update();
    EXPECT_EQ(Call("os_is_paused").Real(), 0.0);
}

// Maps window points without a loaded game. The fixture fills the global surface, port records and
// client size itself, and makes its own room the current one.
class CoordinateMapping : public ::testing::Test {
 protected:
    CRoom room;
    void SetUp() override {
        // Port records are global, so those of an earlier test are cleared first.
        for (int v = 0; v < kViewPortCount; ++v) ViewPort_Clear(v);
        g_AppSurface = ApplicationSurface();
        g_AppSurface.width = 640;
        g_AppSurface.height = 480;
        g_PortScaleX = g_PortScaleY = 1.0f;
        Window_NoteClientSize(640, 480);
        // The room is twice the window in both directions, so without views one window pixel
        // covers two room units.
        room.width = 1280;
        room.height = 960;
        CurrentRoom = &room;
    }
    void TearDown() override {
        for (int v = 0; v < kViewPortCount; ++v) ViewPort_Clear(v);
        // The room is a member of the fixture, so the global pointer must be cleared before the
        // room is destroyed.
        CurrentRoom = nullptr;
        g_AppSurface = ApplicationSurface();
    }
    // Sets up view's port record as the room draw does, with a visible
    // room view drawing to the screen.
    void Port(int view, float x, float y, float w, float h) {
        room.viewsEnabled = true;
        room.views[view]->visible = true;
        ViewPortRecord r;
        r.active = true;
        // The view is as large as its port, so a point keeps its scale and only moves by the
        // port's corner.
        r.viewW = w;
        r.viewH = h;
        r.portX = x;
        r.portY = y;
        r.portW = w;
        r.portH = h;
        ViewPort_Set(view, r);
    }
};

TEST_F(CoordinateMapping, WithoutViewsTheWindowScalesToTheRoom) {
    int32_t x = 0, y = 0;
    Window_ToRoomCoords(320, 120, &x, &y);
    // 320 of 640 pixels across a 1280 wide room is 640, and 120 of 480 down a 960 high one is 240.
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 240);
    EXPECT_EQ(Window_ViewAtPoint(320, 120), -1);
    // Without a current room there is nothing to scale to, and the point comes back unchanged.
    CurrentRoom = nullptr;
    Window_ToRoomCoords(320, 120, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 120);
}

TEST_F(CoordinateMapping, OverlappingPortsMapThroughTheHigherView) {
    Port(0, 0, 0, 400, 400);
    // This port lies wholly inside view 0's, so the point (250, 260) is in both; view 3 wins and
    // answers (50, 60).
    Port(3, 200, 200, 200, 200);
    EXPECT_EQ(g_ViewPortActiveCount, 2);
    int32_t x = 0, y = 0;
    Window_ToRoomCoords(250, 260, &x, &y);
    EXPECT_EQ(Window_ViewAtPoint(250, 260), 3);
    EXPECT_EQ(x, 50);  // relative to view 3's port
    EXPECT_EQ(y, 60);
    Window_ToRoomCoords(100, 50, &x, &y);
    EXPECT_EQ(Window_ViewAtPoint(100, 50), 0);
    EXPECT_EQ(x, 100);
    // Outside every port: the lowest candidate's conversion stands.
    Window_ToRoomCoords(600, 450, &x, &y);
    EXPECT_EQ(Window_ViewAtPoint(600, 450), -1);
    EXPECT_EQ(x, 600);
    // A view whose port is not set up cannot map.
    EXPECT_FALSE(Window_ToViewCoords(5, 10, 10, &x, &y));
    // A view drawing into a surface does not take window points.
    room.views[3]->surfaceId = 5;
    // Point and ports are the same as at first, but view 3 is now passed over. View 0's port
    // starts at 0, so x stays 250.
    Window_ToRoomCoords(250, 260, &x, &y);
    EXPECT_EQ(Window_ViewAtPoint(250, 260), 0);
    EXPECT_EQ(x, 250);
}

// A square surface of 400 in an 800 by 400 window is limited by the height to a scale of 1. The
// 400 spare pixels are shared equally, which puts the left edge at 200 and the right edge at 600.
TEST_F(CoordinateMapping, LetterboxedSurfaceIsCentred) {
    g_AppSurface.keepAspect = true;
    g_AppSurface.width = 400;
    g_AppSurface.height = 400;
    Window_NoteClientSize(800, 400);
    int32_t l, t, r, b;
    Window_GetAppSurfaceRect(&l, &t, &r, &b);
    EXPECT_EQ(l, 200);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 600);
    EXPECT_EQ(b, 400);
    // The built-in answers the same rectangle as an array, with left at element 0 and right at
    // element 2.
    Val position = Call("application_get_position");
    EXPECT_EQ(Element(position, 0), 200.0);
    EXPECT_EQ(Element(position, 2), 600.0);
    g_AppSurface.keepAspect = false;
    Window_GetAppSurfaceRect(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 800);
}

// The steps build on each other through the global g_Gui. The width comes first from the surface,
// 1280, then from the window divided by the scale, 1920 / 2 = 960, and at last from an explicit
// size.
TEST(GuiSize, FollowsSurfaceWindowAndScale) {
    Gui_Reset();
    g_AppSurface = ApplicationSurface();
    g_AppSurface.id = 1;
    g_AppSurface.width = 1280;
    g_AppSurface.height = 720;
    Window_NoteClientSize(1920, 1080);
    EXPECT_EQ(Call("application_surface_is_enabled").Real(), 1.0);
    EXPECT_EQ(Call("display_get_gui_width").Real(), 1280.0);
    Call("display_set_gui_maximise", {2.0});
    EXPECT_EQ(Call("display_get_gui_width").Real(), 960.0);
    Call("display_set_gui_maximise", {-1.0, -1.0});
    EXPECT_EQ(g_Gui.xScale, 1.0f);
    EXPECT_EQ(g_Gui.xOffset, kGuiCentred);
    // The scale is written straight into the state, since it would be a divisor. With 0 the width
    // falls back to the window's 1920.
    g_Gui.xScale = 0.0f;
    EXPECT_EQ(Call("display_get_gui_width").Real(), 1920.0);
    Call("display_set_gui_size", {300.0, 200.0});
    EXPECT_EQ(Call("display_get_gui_height").Real(), 200.0);
    // Devices outside 0..9: raw positions answer 0, the GUI mapping nothing.
    EXPECT_EQ(Call("device_mouse_raw_x", {10.0}).Real(), 0.0);
    EXPECT_EQ(Call("device_mouse_raw_x", {-1.0}).Real(), 0.0);
    Val unmapped = Call("device_mouse_x_to_gui", {10.0});
    EXPECT_EQ(Value_Kind(&unmapped.v), uint32_t(VALUE_UNDEFINED));
    // Later tests share the GUI and surface state, so both go back to their defaults.
    Gui_Reset();
    g_AppSurface = ApplicationSurface();
}

TEST(MiscBuiltins, ArgumentChecksOfTheServiceRows) {
    // After the event name come pairs of a string and a number. The single "extra" at the end has
    // no partner and is accepted, while "a", "b" below fails because a string stands where the
    // number belongs.
    Call("analytics_event_ext", {"level", "score", 12.0, "extra"});
    EXPECT_EQ(LastError(), "");
    Call("analytics_event_ext", {"level", "a", "b"});
    EXPECT_EQ(LastError(), "malformed analytics parameter must be string, number pair");
    EXPECT_EQ(Call("cloud_string_save", {1.0, "description"}).Real(), double(RequestIdCounter));
    EXPECT_EQ(LastError(), "");
    Call("cloud_string_save", {1.0, 2.0});
    EXPECT_EQ(LastError(), "Illegal argument type");
    // 4 is not an accepted value for the argument: the answer is still a bool, false, and the
    // error names the value.
    Val connected = Call("os_is_network_connected", {4.0});
    EXPECT_EQ(Value_Kind(&connected.v), uint32_t(VALUE_BOOL));
    EXPECT_EQ(connected.Real(), 0.0);
    EXPECT_EQ(LastError(), "os_is_network_connected called with unsupported attempt_connection parameter (4)\n");
    EXPECT_EQ(Call("url_get_domain").Text(), "localhost");
    EXPECT_EQ(Call("code_is_compiled").Real(), 1.0);
    EXPECT_EQ(Call("video_get_volume").Real(), 1.0);
    Val frame = Call("video_draw");
    EXPECT_EQ(Element(frame, 0), -1.0);
    Call("kwl_release_mode", {0.5});
    // A number counts as true from 0.5 upwards, so 0.4999 below is false.
    EXPECT_TRUE(g_ReleaseMode);
    Call("kwl_release_mode", {0.4999});
    EXPECT_FALSE(g_ReleaseMode);
    double t1 = Call("get_timer").Real();
    // Two readings may be equal, but the timer must not run backwards.
    EXPECT_LE(t1, Call("get_timer").Real());
}

TEST_F(UrlOpenerFixture, TheUrlReachesTheOpenerAsOneArgument) {
    // The spaces, quotes, semicolon and $( ) would be split or expanded if a shell read this text.
    // One unbroken line in the log shows that it arrived as a single argument.
    const std::string url = "https://example.org/a b?q=\"x\" --new-window; touch /tmp/pwned $(id)";
    EXPECT_EQ(Call("url_open", {url}).Real(), 0.0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Opened(), url + "\n");
}

// An opener that cannot be started answers 1 and tells the debug console.
TEST_F(UrlOpenerFixture, AnOpenerThatCannotStartAnswers1AndSaysSo) {
    // Replaces the script that SetUp named; TearDown unsets the variable either way.
    setenv(os::kUrlOpenerVariable, (root + "/no-such-opener").c_str(), 1);
    ConsoleCapture console;
    EXPECT_EQ(Call("url_open", {"https://example.org/"}).Real(), 1.0);
    EXPECT_TRUE(console.Has("OpenURL: ShellExecute failed.")) << console.text;
}

TEST_F(UrlOpenerFixture, FilesAndRefusedProtocols) {
    // The protocol is compared without regard to case, so FILE: and File: are refused too.
    for (const char* refused : {"javascript:alert(1)", "FILE:/etc/passwd", "File:/x"}) {
        // A refusal answers 0 just as a successful start does, so only the error text tells them
        // apart.
        EXPECT_EQ(Call("url_open", {refused}).Real(), 0.0);
        EXPECT_EQ(LastError(), "Requested URI protocol is not supported.") << refused;
    }
    // A name without a protocol is taken as a file. This one exists nowhere, while manual.html
    // below is found in the save area and opened as a file: URL.
    EXPECT_EQ(Call("url_open", {"missing.html"}).Real(), 0.0);
    EXPECT_NE(LastError().find("Protocol missing from URL."), std::string::npos);
    EXPECT_EQ(Call("url_open", {5.0}).Real(), 0.0);
    EXPECT_EQ(LastError(), "Illegal argument type");
    // url_open takes exactly one argument: a second is refused, not ignored
    // (url_open_ext below is the form that takes more).
    EXPECT_EQ(Call("url_open", {"https://example.org/", "_blank"}).Real(), 0.0);
    EXPECT_EQ(LastError(), "Illegal argument count");
    // This has to come before the accepted URL below, which creates the log.
    EXPECT_FALSE(Exists(log));

    WriteFile(save + "/manual.html", "<p>");
    EXPECT_EQ(Call("url_open_ext", {"manual.html", "_blank"}).Real(), 0.0);
    EXPECT_EQ(Opened(), "file:" + save + "/manual.html\n");
}

// Backslashes become slashes and each run of them shrinks to one, except for the two right after
// the protocol's colon. Without a protocol the leading pair of "//server/share" shrinks as well.
TEST(OpenerUrl, SlashesAreNormalised) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https:\\\\example.org\\a\\\\b", "https://example.org/a/b"},
        {"https://example.org//x///y", "https://example.org/x/y"},
        {"//server/share", "/server/share"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
    };
    for (const Case& c : cases) EXPECT_EQ(os::Os_NormaliseUrl(c.in), c.out) << c.in;
}

// The language is the part before the underscore, cut to 15 characters, and the region follows it
// up to a '.' or '@'. "C" counts as en and US, and a locale without an underscore has an empty
// region.
TEST(OsInfo, LanguageAndRegionComeFromTheLocale) {
    struct Case {
        const char* lang;
        const char* language;
        const char* region;
    } cases[] = {{"de_AT.UTF-8", "de", "AT"}, {"C", "en", "US"}, {"pt_BR@euro", "pt", "BR"}, {"fr", "fr", ""},
                 {"abcdefghijklmnopqrstuvwxyz_XY", "abcdefghijklmno", "XY"}};
    const char* savedAll = getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv. The pointer itself
    // then serves only to tell an unset variable from an empty one.
    std::string saved = savedAll != nullptr ? savedAll : "";
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lang, 1);
        EXPECT_EQ(os::Os_GetLanguage(), c.language) << c.lang;
        EXPECT_EQ(os::Os_GetRegion(), c.region) << c.lang;
    }
    if (savedAll != nullptr) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    EXPECT_FALSE(os::Os_GetMachineId().empty());
}

// The cloud rows answer the id the next asynchronous request will carry; a
// file that is found nowhere answers 0 and says so.
TEST_F(FileTestArea, CloudSavesAnswerTheNextRequestId) {
    const int32_t saved = RequestIdCounter;
    // A known value to compare with. All three successful calls answer 41, which shows that none
    // of them advances the counter.
    RequestIdCounter = 41;
    WriteFile(save + "/cloud.txt", "payload");
    ConsoleCapture console;
    const double file = Call("cloud_file_save", {"cloud.txt", "slot"}).Real();
    const double text = Call("cloud_string_save", {"data", "slot"}).Real();
    const double sync = Call("cloud_synchronise").Real();
    const double missing = Call("cloud_file_save", {"nowhere.txt", "slot"}).Real();
    // The answers are gathered first, and the global counter is put back before they are checked.
    RequestIdCounter = saved;
    EXPECT_EQ(file, 41.0);
    EXPECT_EQ(text, 41.0);
    EXPECT_EQ(sync, 41.0);
    EXPECT_EQ(missing, 0.0);
    EXPECT_TRUE(console.Has("ERROR!!! :: Failed to open file: nowhere.txt\n")) << console.text;
}

TEST_F(FileTestArea, SaveAreaAndGameFolderFollowTheDataFolder) {
    EXPECT_EQ(Save_GetPrePend(), data + "/TestGame/");
    EXPECT_EQ(Bundle_GetFolder(), bundle + "/");
    // An empty project name gives an empty prefix, not the bare data folder.
    iotest::SetSaveProject("", false);
    EXPECT_EQ(Save_GetPrePend(), "");
}

// Without the data-folder variable the save area lies in the home folder's
// default data folder; a game path with both separators takes its folder up
// to the last '/', even when a '\' follows it.
TEST_F(FileTestArea, SaveAreaWithoutTheVariableAndAGamePathWithBothSeparators) {
    const char* home = getenv("HOME");
    const std::string previousHome = home != nullptr ? home : "";
    setenv("HOME", root.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    // The fixture has already set up a save area, so it is cleared and set again with the changed
    // environment.
    iotest::ClearSaveArea();
    iotest::SetSaveProject("TestGame", false);
    EXPECT_EQ(Save_GetPrePend(), root + "/.local/share/TestGame/");
    setenv("HOME", previousHome.c_str(), 1);

    SaveArea_SetGameFile((root + "/games/level\\pack.win").c_str());
    EXPECT_EQ(Bundle_GetFolder(), root + "/games/");
    // With a backslash alone the cut is made there, and the folder is answered with a '/' at its
    // end.
    SaveArea_SetGameFile("folder\\game.win");
    EXPECT_EQ(Bundle_GetFolder(), "folder/");
}

TEST_F(FileTestArea, SystemFontNamesStayInTheFontFolders) {
    std::filesystem::create_directories(data + "/fonts/family");
    WriteFile(data + "/fonts/family/Test Sans.ttf", "font bytes");
    // The name is given without its extension, and the file lies one folder below the font folder.
    EXPECT_EQ(Font_FindSystemFile("Test Sans"), data + "/fonts/family/Test Sans.ttf");
    uint32_t size = 0;
    uint8_t* bytes = Font_LoadSystemFile("Test Sans.ttf", &size);
    ASSERT_NE(bytes, nullptr);
    // The text "font bytes" is 10 bytes long. The buffer belongs to the caller, who gives it back
    // with Memory_Free.
    EXPECT_EQ(size, 10u);
    Memory_Free(bytes);
    const std::string absolute = data + "/fonts/family/Test Sans.ttf";
    // The last name is the full path of a font that does exist and is still refused, so what
    // decides is the form of the name and not whether there is a file.
    for (const char* refused : {"../fonts/family/Test Sans.ttf", "family/../../TestGame/x", "/etc/passwd",
                                absolute.c_str()}) {
        EXPECT_FALSE(Font_SystemFileExists(refused)) << refused;
    }
    EXPECT_FALSE(Font_SystemFileExists("No Such Font"));
}

TEST(ModalDialogs, HeadlessTakesTheDefaultAndButtonsGiveTheirAnswers) {
    std::string text = "old";
    // No presenter is set, so no one can answer: the question counts as accepted, and the input
    // takes its default text in place of "old".
    EXPECT_TRUE(Question_Show("Kilnworks", "Quit?"));
    EXPECT_TRUE(InputQuery_Show("Kilnworks", "Name?", "Player 1", &text));
    EXPECT_EQ(text, "Player 1");
    // The player chooses the other button.
    os::g_DialogPresenter = [](const os::DialogRequest&) { return 0; };
    EXPECT_FALSE(Question_Show("Kilnworks", "Quit?"));
    // Declining an input also empties the text; it keeps neither the earlier value nor the
    // default.
    EXPECT_FALSE(InputQuery_Show("Kilnworks", "Name?", "Player 1", &text));
    EXPECT_EQ(text, "");
    // The presenter is global, and later tests expect dialogs to answer by themselves.
    os::g_DialogPresenter = nullptr;
}
