// The debug overlay on the headless device: shown and hidden, its windows
// and debug views drawn over the frame (pixels read back), its scale, the
// frame timeline and the real frame rate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <json-c/json.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include <imgui/imgui_internal.h>
#include "runner/debug/DebugView.h"
#include "runner/font/FlexLayout.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/io/SaveArea.h"
#include "runner/os/Device.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/Surface.h"
#include "runner/gfx/Texture.h"
#include "tests/code/ValueFixtures.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/BuiltinCall.h"

namespace {

// The debug views in list order, as the "Views" menu walks them.
DBGView* FirstView() { return g_Overlay.viewControl != nullptr ? g_Overlay.viewControl->first : nullptr; }

// The log window's text, read under its lock as the window does.
std::string OverlayLog() {
    DebugOverlay_LockLog();
    std::string text = DebugOverlay_LogText();
    DebugOverlay_UnlockLog();
    return text;
}

// The bytes of a font file every test machine has; none when it is missing.
std::vector<uint8_t> DejaVuSans() {
    std::vector<uint8_t> bytes;
    FILE* f = fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    if (f == nullptr) return bytes;
    bytes.resize(1 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    return bytes;
}

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kBackground = 0xff000000u;  // opaque black

class OverlayDraw : public vt::ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
        DebugOverlay_Init();
        DebugOverlay_OpenWindows = 0;
        DebugOverlay_CollapsedWindows = 0;
        DebugOverlay_Scale = 1;
        DebugOverlay_Alpha = 1;
        while (DBGView* v = FirstView()) DebugView_DeleteView(v);
    }
    void TearDown() override {
        while (DBGView* v = FirstView()) DebugView_DeleteView(v);
        DebugOverlay_OpenWindows = 0;
        // Leave no GUI frame begun on this device for the next test's device.
        Frame();
        GR_SetOverlayHooks(nullptr, nullptr);
        DebugOverlay_Shutdown();
        GR_Shutdown();
        ValueFixture::TearDown();
    }

    // One frame: a black screen with the overlay over it.
    void Frame() {
        GR_BeginFrame();
        GR_Clear(kBackground, 1.0f, 0, kClearColour | kClearDepth);
        GR_EndFrame(false);
    }
    std::vector<uint32_t> Screen() { return gfxtest::ReadScreen(kWidth, kHeight); }
    // Pixels of a rectangle whose colour differs from the background's.
    int Drawn(int x0, int y0, int x1, int y1) {
        const std::vector<uint32_t> px = Screen();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (px[size_t(y) * kWidth + size_t(x)] & 0xffffffu) != 0;
        return n;
    }
    std::vector<uint32_t> Area(int x0, int y0, int x1, int y1) {
        const std::vector<uint32_t> px = Screen();
        std::vector<uint32_t> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(px[size_t(y) * kWidth + size_t(x)]);
        return out;
    }
};

// The bounds of the plot area's grey on the screen; all -1 when there is none.
void PlotBounds(const std::vector<uint32_t>& px, int* left, int* top, int* right, int* bottom) {
    *left = *top = *right = *bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (px[size_t(y) * kWidth + size_t(x)] != 0xff333333u) continue;
            *left = *left < 0 ? x : std::min(*left, x);
            *right = std::max(*right, x);
            *top = *top < 0 ? y : *top;
            *bottom = y;
        }
}

// The GUI library keeps its own window settings file, under its own name.
TEST_F(OverlayDraw, TheGuiLibraryKeepsItsSettingsFile) {
    Frame();
    ASSERT_NE(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_STREQ(ImGui::GetIO().IniFilename, "imgui.ini");
}

TEST_F(OverlayDraw, OpensAndClosesOverTheFrame) {
    Frame();
    EXPECT_EQ(Drawn(0, 0, kWidth, kHeight), 0);
    // Shown: the main menu bar spans the top of the window.
    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    Frame();
    EXPECT_GT(Drawn(0, 0, kWidth, 16), kWidth * 8);
    EXPECT_EQ(Drawn(0, 40, kWidth, kHeight), 0);
    // Hidden again: nothing is drawn and the GUI wants no input.
    DebugOverlay_OpenWindows &= ~kOverlayShown;
    Frame();
    EXPECT_EQ(Drawn(0, 0, kWidth, kHeight), 0);
    EXPECT_FALSE(DebugOverlay_WantsKeyboard());
    EXPECT_FALSE(DebugOverlay_WantsMouse());
}

TEST_F(OverlayDraw, WindowsDrawWhileTheirBitsAreSetAndTheCloseButtonClearsThem) {
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayLog;
    for (int i = 0; i < 3; ++i) Frame();
    // The console window stands at the GUI's first window position.
    EXPECT_GT(Drawn(70, 70, 200, 200), 100 * 100);
    EXPECT_NE(DebugOverlay_OpenWindows & kOverlayLog, 0u);
    // A window whose open flag went (as its close button does) leaves the open word.
    for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next)
        if (w->bit == kOverlayLog) {
            w->LoadOpenState();
            w->open = false;
            w->StoreOpenState();
        }
    EXPECT_EQ(DebugOverlay_OpenWindows & kOverlayLog, 0u);
    EXPECT_NE(DebugOverlay_OpenWindows & kOverlayShown, 0u);
    Frame();
    EXPECT_EQ(Drawn(70, 70, 200, 200), 0);
    // The FPS window draws nothing for its first five frames, then its title bar.
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayFps;
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_GT(Drawn(70, 62, 200, 75), 100);
}

TEST_F(OverlayDraw, TheFpsTitleCountsTheTexturesBoundInItsFrame) {
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayFps;
    for (int i = 0; i < 8; ++i) Frame();
    // The overlay's frame starts the count again, after the back end has set
    // every stage back to no texture; each binding counts, none included.
    GR_BeginFrame();
    EXPECT_EQ(GR_TextureSwapCount(), 0);
    GR_SetTexture(0, nullptr);
    GR_SetTexture(1, nullptr);
    GR_SetTexture(0, nullptr);
    EXPECT_EQ(GR_TextureSwapCount(), 3);
    GR_Clear(kBackground, 1.0f, 0, kClearColour | kClearDepth);
    GR_EndFrame(false);
    // Frames alike count alike: nothing is carried from the frame before.
    Frame();
    const int oneFrame = GR_TextureSwapCount();
    Frame();
    EXPECT_EQ(GR_TextureSwapCount(), oneFrame);
}

TEST_F(OverlayDraw, DebugViewsDrawTheirControls) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    ZBObjectBase* s = NewStruct();
    RValue hp = vt::Real(12);
    s->SetVariable(Variable_GetMemberId(s, "hp"), int32_t(0x80000000u), &hp);
    DBGView* view = DebugView_AddView("Stats", true, 20, 40, 200, 150);
    DebugView_AddSection("Player", true);
    std::vector<RValue> args = {vt::Object(s), vt::Text("hp")};
    int32_t refId = -1;
    ASSERT_TRUE(Function_FindIdByName("ref_create", &refId));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(refId, nullptr, &routine, nullptr);
    RValue ref = vt::Undefined();
    routine(&ref, nullptr, nullptr, 2, args.data());
    Value_Free(&args[1]);
    DebugView_AddWatch(nullptr, Value_RefIndex(&ref));
    DebugView_AddSlider("HP", Value_RefIndex(&ref), 0, 100, -1);
    // Adding a view shows the overlay and its debug-view window.
    EXPECT_EQ(DebugOverlay_OpenWindows, kOverlayShown | kOverlayDebugView);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_GT(Drawn(25, 45, 215, 185), 150 * 100);

    EXPECT_EQ(Drawn(240, 60, kWidth, kHeight), 0);
    // A hidden view draws nothing; the menu's item brings it back.
    view->visible = false;
    Frame();
    EXPECT_EQ(Drawn(25, 45, 215, 185), 0);
}

TEST_F(OverlayDraw, SlidersWithTheDefaultBoundsDrawAndLeaveTheValueAlone) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    auto call = testcall::CallValue;
    ZBObjectBase* s = NewStruct();
    const int32_t hpId = Variable_GetMemberId(s, "hp");
    // Only a reference: from the smallest positive to the largest double, or
    // the integer slider's conversion of them; then the same with a step.
    struct Case {
        const char* builtin;
        double step;  // 0: none given
    };
    const Case cases[] = {{"dbg_slider", 0}, {"dbg_slider_int", 0}, {"dbg_slider", 1}, {"dbg_slider_int", 1}};
    for (const Case& c : cases) {
        while (DBGView* v = FirstView()) DebugView_DeleteView(v);
        RValue hp = vt::Real(12);
        s->SetVariable(hpId, int32_t(0x80000000u), &hp);
        call("dbg_view", {vt::Text("Tuning"), vt::Real(1), vt::Real(20), vt::Real(40), vt::Real(300), vt::Real(150)});
        RValue ref = call("ref_create", {vt::Object(s), vt::Text("hp")});
        std::vector<RValue> args = {ref};
        if (c.step > 0) args = {ref, vt::Undefined(), vt::Undefined(), vt::Undefined(), vt::Real(c.step)};
        call(c.builtin, args);
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_GT(Drawn(25, 45, 315, 185), 200 * 100) << c.builtin << " " << c.step;
        TempValue now;
        ASSERT_TRUE(Variable_GetFromObject(s, hpId, int32_t(0x80000000u), &now.v, false, false));
        EXPECT_EQ(Value_ToReal(&now.v), 12) << c.builtin << " " << c.step;
    }
}

TEST_F(OverlayDraw, InspectionWindowsDrawAndTheFlexPanelReportsItsSource) {
    DebugOverlay_OpenWindows = kOverlayShown | 0x10 | 0x200 | 0x400 | 0x1000;
    for (int i = 0; i < 3; ++i) Frame();
    KWFlexPanelView* flex = nullptr;
    for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next) {
        EXPECT_EQ(w->open, (w->bit & DebugOverlay_OpenWindows) != 0) << w->name;
        if (w->bit == 0x1000) flex = static_cast<KWFlexPanelView*>(w);
    }
    ASSERT_NE(flex, nullptr);
    // The default source: leaf nodes on one line each, CRLF line ends.
    EXPECT_EQ(strlen(flex->source), 744u);
    EXPECT_NE(strstr(flex->source, "            {\"width\" : 40, \"height\" : 40},\r\n"), nullptr) << flex->source;
    EXPECT_EQ(flex->error, "");
    ASSERT_NE(flex->root, nullptr);
    EXPECT_EQ(flex->root->children.size(), 1u);
    // The default panel is 250 by 475 with its nodes inside.
    EXPECT_FLOAT_EQ(flex->root->layout.width, 250);
    EXPECT_FLOAT_EQ(flex->root->layout.height, 475);
    // Its nodes are filled from the palette, the root in grey.
    const std::vector<uint32_t> px = Screen();
    EXPECT_NE(std::count(px.begin(), px.end(), 0xff808080u), 0);
    // An edit that is no JSON shows json-c's description; fixing it shows "ok".
    strcpy(flex->source, "{ \"width\": ");
    flex->parseNeeded = true;
    Frame();
    EXPECT_EQ(flex->error, json_tokener_error_desc(json_tokener_error_parse_eof));
    strcpy(flex->source, "{ \"width\": 100, \"height\": 50 }");
    flex->parseNeeded = true;
    Frame();
    EXPECT_EQ(flex->error, "");
    EXPECT_FLOAT_EQ(flex->root->layout.width, 100);
}

// The memory window's plot names its axes: "MB" beside it, "frames" under it.
TEST_F(OverlayDraw, TheMemoryPlotNamesItsAxes) {
    DebugOverlay_OpenWindows = kOverlayShown | 0x200;
    for (int i = 0; i < 3; ++i) Frame();
    const std::vector<uint32_t> px = Screen();
    auto at = [&](int x, int y) { return px[size_t(y) * kWidth + size_t(x)]; };
    auto textWhite = [&](int x, int y) {
        const uint32_t p = at(x, y);
        return (p & 0xff) > 0xc0 && ((p >> 8) & 0xff) > 0xc0 && ((p >> 16) & 0xff) > 0xc0;
    };
    // The plot: the bounds of its grey (its lines may run along any edge).
    int top = -1, left = -1, right = -1, bottom = -1;
    PlotBounds(px, &left, &top, &right, &bottom);
    ASSERT_GE(top, 0) << "no plot drawn";
    int beside = 0, under = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = std::max(0, left - 40); x < left; ++x) beside += textWhite(x, y);
    const int centre = (left + right) / 2;
    for (int y = bottom + 1; y < std::min(kHeight, bottom + 16); ++y)
        for (int x = centre - 30; x < centre + 30; ++x) under += textWhite(x, y);
    EXPECT_GT(beside, 0) << "no label beside the plot";
    EXPECT_GT(under, 0) << "no label under the plot";
}

// The FPS window's "vbatches" counts the draw calls since the overlay's frame
// began: what is drawn after a frame has ended (a room change's drawing, say)
// is not carried into the next frame's figure.
TEST_F(OverlayDraw, TheFpsTitleCountsTheBatchesDrawnInItsFrame) {
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayFps;
    for (int i = 0; i < 8; ++i) Frame();
    auto draw = [](int batches) {
        for (int b = 0; b < batches; ++b) {
            void* vertices = VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, 3);
            std::memset(vertices, 0, 3 * kVertexFormatColour);
            VertexBuilder_Flush();
        }
    };
    draw(3);
    GR_BeginFrame();
    EXPECT_EQ(VertexBuilder_DrawCount(), 0);
    draw(2);
    // The figure the window's title takes when the overlay ends the frame.
    EXPECT_EQ(VertexBuilder_DrawCount(), 2);
    GR_Clear(kBackground, 1.0f, 0, kClearColour | kClearDepth);
    GR_EndFrame(false);
}

// A button's call waits for the step's asynchronous-event pass and gets one
// argument, the number 0.
TEST_F(OverlayDraw, AButtonPressQueuesItsCallForTheEventPass) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    int32_t printId = -1;
    ASSERT_TRUE(Function_FindIdByName("show_debug_message", &printId));
    DebugView_AddView("Buttons", true, 20, 40, 200, 150);
    std::vector<RValue> args = {vt::Text("Press"), vt::Real(printId)};
    BuiltinRoutine button = nullptr;
    ASSERT_TRUE(Function_FindIdByName("dbg_button", &id));
    Builtin_GetEntry(id, nullptr, &button, nullptr);
    RValue result = vt::Undefined();
    button(&result, nullptr, nullptr, 2, args.data());
    Value_Free(&args[0]);
    for (int i = 0; i < 3; ++i) Frame();
    // Under the button (150 by 25 below the section's header): press, then release.
    ConsoleCapture console;
    IO_OnMouseMove(100, 100);
    IO_ApplyWindowInput();
    Frame();
    IO_OnMouseButtonDown(1, 100, 100);
    IO_ApplyWindowInput();
    Frame();
    IO_OnMouseButtonUp(1, 100, 100);
    IO_ApplyWindowInput();
    Frame();
    EXPECT_TRUE(DebugOverlay_WantsMouse());
    EXPECT_EQ(console.text, "");
    Events_HttpResults();
    EXPECT_EQ(console.text, "0\n");
    IO_OnMouseMove(600, 400);
    IO_ApplyWindowInput();
    Frame();
    EXPECT_FALSE(DebugOverlay_WantsMouse());
}

// The GUI scrolls by the notches the wheel turned in the frame, either way.
TEST_F(OverlayDraw, TheGuiTakesTheWheelsAmountOfTheFrame) {
    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    const float cases[] = {3.0f, -2.0f, 0.0f};
    for (float notches : cases) {
        if (notches > 0) IO_OnWheelUp();
        if (notches < 0) IO_OnWheelDown();
        IO_OnWheelAmount(0.0f, notches);
        IO_ApplyWindowInput();
        GR_BeginFrame();
        EXPECT_FLOAT_EQ(ImGui::GetIO().MouseWheel, notches);
        EXPECT_FLOAT_EQ(ImGui::GetIO().MouseWheelH, 0.0f);
        GR_EndFrame(false);
    }
}

// An integer text box writes the typed digits as a 64-bit integer, exactly,
// whatever their size.
TEST_F(OverlayDraw, AnIntegerTextBoxWritesTheTypedIntegerExactly) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    ZBObjectBase* s = NewStruct();
    const int32_t member = Variable_GetMemberId(s, "score");
    RValue empty = vt::Text("");
    s->SetVariable(member, int32_t(0x80000000u), &empty);
    Value_Free(&empty);
    std::vector<RValue> args = {vt::Object(s), vt::Text("score")};
    int32_t refId = -1;
    ASSERT_TRUE(Function_FindIdByName("ref_create", &refId));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(refId, nullptr, &routine, nullptr);
    RValue ref = vt::Undefined();
    routine(&ref, nullptr, nullptr, 2, args.data());
    Value_Free(&args[1]);
    DebugView_AddView("Edit", true, 20, 40, 300, 150);
    DebugView_AddTextInput("Score", Value_RefIndex(&ref), "integer");
    for (int i = 0; i < 3; ++i) Frame();
    // A click into the box (right column, first row of the section) gives it
    // the keyboard; the digits of 2^53 + 1 arrive in one frame.
    IO_OnMouseMove(220, 100);
    IO_ApplyWindowInput();
    Frame();
    IO_OnMouseButtonDown(1, 220, 100);
    IO_ApplyWindowInput();
    Frame();
    IO_OnMouseButtonUp(1, 220, 100);
    IO_ApplyWindowInput();
    Frame();
    ASSERT_TRUE(DebugOverlay_WantsKeyboard());
    for (const char* c = "9007199254740993"; *c != '\0'; ++c) DebugOverlay_AddInputCharacter(uint32_t(*c));
    Frame();
    RValue v = vt::Undefined();
    ASSERT_TRUE(Variable_GetFromObject(s, member, int32_t(0x80000000u), &v, false, false));
    EXPECT_EQ(Value_Kind(&v), uint32_t(VALUE_INT64));
    EXPECT_EQ(Value_ToInt64(&v), int64_t(9007199254740993LL));
    Value_Free(&v);
    IO_OnMouseMove(600, 400);
    IO_OnMouseButtonDown(1, 600, 400);
    IO_ApplyWindowInput();
    Frame();
    IO_OnMouseButtonUp(1, 600, 400);
    IO_ApplyWindowInput();
    Frame();
}

// The GUI's font texture and the bitmap font's are the overlay's hold on the
// device: once they and the graphics layer's own objects are released, the
// device goes, and its GL context with it, before any window would close.
TEST_F(OverlayDraw, ShutdownLeavesNoDeviceBehind) {
    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    GR_BeginFrame();
    DebugOverlay_Begin2D();
    EXPECT_GT(DebugText_Draw(10, 100, 1, 1, 0xffffffffu, "a", -1), 0);
    DebugOverlay_End2D();
    GR_EndFrame(false);
    ASSERT_NE(DebugText_Texture(), nullptr);
    DebugOverlay_OpenWindows = 0;
    Frame();
    GR_SetOverlayHooks(nullptr, nullptr);
    const uint32_t before = dev::g_LiveDevices.load();
    ASSERT_GE(before, 1u);
    DebugOverlay_Shutdown();
    GR_Shutdown();
    EXPECT_EQ(dev::g_LiveDevices.load(), before - 1);
}

TEST_F(OverlayDraw, DebugTextDrawsBitmapGlyphsWithTabStops) {
    EXPECT_EQ(DebugText_Width("ab", -1), 16);
    EXPECT_EQ(DebugText_Width("abc", 2), 16);
    EXPECT_EQ(DebugText_Width(nullptr, -1), 0);
    EXPECT_EQ(DebugText_LineHeight(), 15);
    GR_BeginFrame();
    GR_Clear(kBackground, 1.0f, 0, kClearColour | kClearDepth);
    DebugOverlay_Begin2D();
    // a, tab, b at x = 10: the b lands on the next multiple of 64.
    EXPECT_EQ(DebugText_Draw(10, 100, 1, 1, 0xffffffffu, "a\tb", -1), 64 + 8 - 10);
    EXPECT_EQ(DebugText_Print(10, 200, 0xff0000ffu, 0xffffffffu, "%s", "ab"), 18);
    DebugOverlay_End2D();
    GR_EndFrame(false);
    EXPECT_GT(Drawn(10, 100, 18, 113), 4);
    EXPECT_EQ(Drawn(18, 95, 64, 120), 0);
    EXPECT_GT(Drawn(64, 100, 72, 113), 4);
    // The outline is red around white ink.
    const std::vector<uint32_t> line = Area(8, 198, 30, 216);
    EXPECT_NE(std::count(line.begin(), line.end(), 0xffffffffu), 0);
    EXPECT_NE(std::count(line.begin(), line.end(), 0xff0000ffu), 0);
}

// A line typed into the console window runs when Enter is pressed; its echo
// and result reach the log.
TEST_F(OverlayDraw, TheConsoleWindowRunsTheTypedLine) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayLog;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(DebugOverlay_WantsKeyboard());
    DebugOverlay_LogClear();
    for (const char* c = "string_length \"four\""; *c != '\0'; ++c) DebugOverlay_AddInputCharacter(uint32_t(*c));
    Frame();
    IO_Init(nullptr, false, false);  // the key map
    IO_ApplyWindowInput();           // and its first poll's resync
    IO_OnKeyDown(13, 0, false);
    IO_ApplyWindowInput();
    Frame();
    IO_OnKeyUp(13, 0);
    IO_ApplyWindowInput();
    Frame();
    const std::string log = OverlayLog();
    EXPECT_NE(log.find(">string_length \"four\"\n4\n"), std::string::npos) << log;
    // Hidden, the overlay wants no keyboard although its line has the focus.
    DebugOverlay_OpenWindows &= ~kOverlayShown;
    Frame();
    EXPECT_FALSE(DebugOverlay_WantsKeyboard());
}

TEST_F(OverlayDraw, QueuedFontsMergeIntoTheOverlayFont) {
    // A file found in neither the save area nor the game's folder queues nothing.
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    ASSERT_TRUE(Function_FindIdByName("dbg_add_font_glyphs", &id));
    BuiltinRoutine add = nullptr;
    Builtin_GetEntry(id, nullptr, &add, nullptr);
    std::vector<RValue> args = {vt::Text("no_such_font.ttf")};
    RValue result = vt::Undefined();
    add(&result, nullptr, nullptr, 1, args.data());
    Value_Free(&args[0]);
    EXPECT_EQ(g_Overlay.fontRequests, nullptr);

    const std::vector<uint8_t> bytes = DejaVuSans();
    ASSERT_FALSE(bytes.empty());
    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    const int glyphs = ImGui::GetIO().Fonts->Fonts[0]->Glyphs.Size;
    DebugView_QueueFontGlyphs(bytes.data(), int32_t(bytes.size()), 13, 0);  // Greek
    ASSERT_NE(g_Overlay.fontRequests, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(g_Overlay.fontRequests, nullptr);
    EXPECT_GT(ImGui::GetIO().Fonts->Fonts[0]->Glyphs.Size, glyphs);
    EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0x3A9), nullptr);  // capital omega
    EXPECT_GT(Drawn(0, 0, kWidth, 16), kWidth * 8);
}

// The alpha of a glyph of the overlay's font as the renderer samples it: the
// atlas pixels inside the glyph's texture rectangle, row by row.
std::vector<uint8_t> GlyphPixels(ImWchar c) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImFontGlyph* g = atlas->Fonts[0]->FindGlyphNoFallback(c);
    if (g == nullptr) return {};
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&px, &w, &h);
    std::vector<uint8_t> out;
    for (int y = int(g->V0 * float(h) + 0.5f); y < int(g->V1 * float(h) + 0.5f); ++y)
        for (int x = int(g->U0 * float(w) + 0.5f); x < int(g->U1 * float(w) + 0.5f); ++x)
            out.push_back(px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]);
    return out;
}

int Opaque(const std::vector<uint8_t>& pixels) {
    return int(std::count_if(pixels.begin(), pixels.end(), [](uint8_t a) { return a > 128; }));
}

TEST_F(OverlayDraw, FontsQueuedInLaterFramesKeepTheGlyphsMergedBefore) {
    const std::vector<uint8_t> bytes = DejaVuSans();
    ASSERT_FALSE(bytes.empty());
    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    // Not Greek: the case above finds its Greek glyphs new whichever runs first.
    DebugView_QueueFontGlyphs(bytes.data(), int32_t(bytes.size()), 13, 5);  // Cyrillic
    Frame();
    Frame();
    const std::vector<uint8_t> latin = GlyphPixels('A'), zhe = GlyphPixels(0x416);
    ASSERT_GT(Opaque(latin), 0);
    ASSERT_GT(Opaque(zhe), 0);
    // Each later merge builds the atlas again: the glyphs merged before, and
    // the font's own, still show the same pixels.
    DebugView_QueueFontGlyphs(bytes.data(), int32_t(bytes.size()), 13, 7);  // Vietnamese
    Frame();
    Frame();
    EXPECT_GT(Opaque(GlyphPixels(0x1EA0)), 0);  // capital A with dot below
    EXPECT_EQ(GlyphPixels(0x416), zhe);
    EXPECT_EQ(GlyphPixels('A'), latin);
}

TEST_F(OverlayDraw, FontFilesTheAtlasCannotReadAreLeftOutAndTheGameGoesOn) {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
    ASSERT_TRUE(Function_FindIdByName("dbg_add_font_glyphs", &id));
    BuiltinRoutine add = nullptr;
    Builtin_GetEntry(id, nullptr, &add, nullptr);
    // A save area holding a font, a text file under a font's name and the
    // font cut short in its table directory and in its last table.
    char pattern[] = "/tmp/kw_overlay_fonts_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root = std::filesystem::canonical(pattern);
    const std::filesystem::path bundle = root / "game", save = root / "data" / "OverlayFonts";
    std::filesystem::create_directories(bundle);
    std::filesystem::create_directories(save);
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 100000u);
    std::ofstream(save / "good.ttf", std::ios::binary) << font;
    std::ofstream(save / "notes.ttf", std::ios::binary) << "these are my notes, not a font\n";
    std::ofstream(save / "header.ttf", std::ios::binary) << font.substr(0, 40);
    std::ofstream(save / "cut.ttf", std::ios::binary) << font.substr(0, font.size() / 2);
    std::ofstream(bundle / "data.win") << "FORM";
    const char* oldData = getenv("XDG_DATA_HOME");
    const std::string previousData = oldData != nullptr ? oldData : "";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(bundle);
    iotest::ClearSaveArea();
    SaveArea_SetGameFile((bundle / "data.win").c_str());
    iotest::SetSaveProject("OverlayFonts", false);

    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    struct Case {
        const char* file;
        double size;
        const char* logged;  // nullptr: queued
    };
    const Case cases[] = {
        {"notes.ttf", 13, "dbg_add_font_glyphs: \"notes.ttf\" is not a font the overlay can read\n"},
        {"header.ttf", 13, "dbg_add_font_glyphs: \"header.ttf\" is not a font the overlay can read\n"},
        {"cut.ttf", 13, "dbg_add_font_glyphs: \"cut.ttf\" is not a font the overlay can read\n"},
        {"good.ttf", 0, "dbg_add_font_glyphs: pixel size 0 is not above 0\n"},
        {"good.ttf", -4, "dbg_add_font_glyphs: pixel size -4 is not above 0\n"},
        {"good.ttf", 13, nullptr},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        std::vector<RValue> args = {vt::Text(c.file), vt::Real(c.size), vt::Real(6)};
        RValue result = vt::Undefined();
        add(&result, nullptr, nullptr, int(args.size()), args.data());
        Value_Free(&args[0]);
        if (c.logged != nullptr) {
            EXPECT_EQ(g_Overlay.fontRequests, nullptr) << c.file << " " << c.size;
            EXPECT_TRUE(capture.Has(c.logged)) << capture.text;
        } else {
            EXPECT_NE(g_Overlay.fontRequests, nullptr) << c.file;
            EXPECT_TRUE(capture.text.empty()) << capture.text;
        }
        // The next frames merge whatever was queued, and the overlay draws on.
        Frame();
        Frame();
        EXPECT_EQ(g_Overlay.fontRequests, nullptr);
        EXPECT_GT(Drawn(0, 0, kWidth, 16), kWidth * 8) << c.file;
    }

    std::filesystem::current_path(previousFolder);
    if (oldData != nullptr) setenv("XDG_DATA_HOME", previousData.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    iotest::ClearSaveArea();
    iotest::ClearAllowedPaths(&AllowedPaths_Save);
    std::filesystem::remove_all(root);
}

TEST_F(OverlayDraw, ScaleEnlargesTheGuiAndHalvesWhatItSees) {
    DebugOverlay_OpenWindows = kOverlayShown;
    Frame();
    Frame();
    const int bar = Drawn(0, 0, kWidth, 40);
    DebugOverlay_Scale = 2;
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, kWidth / 2.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.y, kHeight / 2.0f);
    EXPECT_GT(Drawn(0, 0, kWidth, 40), bar * 3 / 2);
}

TEST_F(OverlayDraw, TheTimelineKeepsTheFramesSectionsAndTheRealRate) {
    // A section begun before the frame does not survive the frame's begin.
    DebugOverlay_TimingBegin(0xff804040, "TimingWait");
    DebugOverlay_TimingEnd();
    GR_BeginFrame();
    ASSERT_EQ(DebugOverlay_SectionCount(), 1);
    EXPECT_STREQ(DebugOverlay_Sections()[0].label, "Total");
    DebugOverlay_TimingBegin(0xff0000ff, "Update");
    usleep(2000);
    DebugOverlay_TimingEnd();
    DebugOverlay_TimingEnd();  // closes "Total"
    DebugOverlay_TimingEnd();  // nothing open: nothing happens
    EXPECT_EQ(DebugOverlay_SectionCount(), 2);
    // Past 1024 sections a frame records no more.
    for (int i = 0; i < 1100; ++i) DebugOverlay_TimingBegin(0xffffffff, "x");
    EXPECT_EQ(DebugOverlay_SectionCount(), 1024);
    const uint64_t frames = DebugOverlay_RenderedFrameCount();
    GR_EndFrame(false);
    EXPECT_EQ(DebugOverlay_RenderedFrameCount(), frames + 1);
    EXPECT_GT(DebugOverlay_FpsReal(), 0.0f);
    EXPECT_LT(DebugOverlay_FpsReal(), 500.0f);  // "Total" lasted over 2 ms
}

}  // namespace

namespace {

void EnsureBuiltins() {
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    BuiltinVar_InitTable();
    int32_t id = -1;
    if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
}

// Pixels of the colour exactly.
int CountColour(const std::vector<uint32_t>& px, uint32_t colour) {
    return int(std::count(px.begin(), px.end(), colour));
}

}  // namespace

// The value form of a drop-down selects the entry equal to the value within
// the tolerance that math_set_epsilon sets.
TEST_F(OverlayDraw, ADropDownSelectsItsEntryWithinTheRuntimeEpsilon) {
    EnsureBuiltins();
    ZBObjectBase* s = NewStruct();
    const int32_t modeId = Variable_GetMemberId(s, "mode");
    testcall::CallValue("dbg_view", {vt::Text("Pick"), vt::Real(1), vt::Real(20), vt::Real(40), vt::Real(300), vt::Real(100)});
    RValue ref = testcall::CallValue("ref_create", {vt::Object(s), vt::Text("mode")});
    RValue values = vt::ArrayOf(NewArray({vt::Real(1), vt::Real(2)}));
    RValue labels = vt::ArrayOf(NewArray({vt::Text("Alpha"), vt::Text("Bravo")}));
    testcall::CallValue("dbg_drop_down", {ref, values, labels});
    auto shot = [&](double value, double epsilon) {
        RValue v = vt::Real(value);
        s->SetVariable(modeId, int32_t(0x80000000u), &v);
        testcall::CallValue("math_set_epsilon", {vt::Real(epsilon)});
        for (int i = 0; i < 3; ++i) Frame();
        return Area(20, 40, 320, 140);
    };
    const std::vector<uint32_t> alpha = shot(1, 0.00001), bravo = shot(2, 0.00001);
    ASSERT_NE(alpha, bravo);
    EXPECT_EQ(shot(1.75, 0.5), bravo);     // 2 lies within 0.5
    EXPECT_EQ(shot(1.75, 0.00001), alpha);  // nothing does: the first entry
    testcall::CallValue("math_set_epsilon", {vt::Real(0.00001)});
}

// The menu bar names the game by the header's name, not its configuration.
TEST_F(OverlayDraw, TheMenuBarShowsTheGamesName) {
    DebugOverlay_OpenWindows = kOverlayShown;
    const GameHeader saved = g_GameHeader;
    auto bar = [&](const char* gameName, const char* configName) {
        g_GameHeader.present = true;
        g_GameHeader.gameName = gameName;
        g_GameHeader.configName = configName;
        for (int i = 0; i < 2; ++i) Frame();
        return Area(kWidth - 400, 0, kWidth, 18);
    };
    const std::vector<uint32_t> named = bar("Zq Game", "Default");
    EXPECT_EQ(bar("Zq Game", "Release"), named);
    EXPECT_NE(bar("Other", "Default"), named);
    g_GameHeader = saved;
}

// A log line wider than the console window is clipped: the log region has no
// horizontal scroll bar.
TEST_F(OverlayDraw, LongLogLinesGetNoHorizontalScrollBar) {
    EnsureBuiltins();
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayLog;
    DebugOverlay_LogClear();
    DebugOverlay_LogAppend((std::string(300, 'w') + "\n").c_str());
    for (int i = 0; i < 3; ++i) Frame();
    const ImVec4 grab = ImGui::GetStyle().Colors[ImGuiCol_ScrollbarGrab];
    const uint32_t colour = 0xff000000u | uint32_t(grab.z * 255 + 0.5f) << 16 | uint32_t(grab.y * 255 + 0.5f) << 8 |
                            uint32_t(grab.x * 255 + 0.5f);
    EXPECT_EQ(CountColour(Screen(), colour), 0);
    DebugOverlay_LogClear();
}

// The plots on the screen, top to bottom: runs of rows that the plot's grey
// fills for most of a window's width.
struct PlotArea {
    int left = -1, top = -1, right = -1, bottom = -1;
};
std::vector<PlotArea> PlotAreas(const std::vector<uint32_t>& px) {
    std::vector<PlotArea> plots;
    bool inPlot = false;
    for (int y = 0; y < kHeight; ++y) {
        int grey = 0, left = -1, right = -1;
        for (int x = 0; x < kWidth; ++x) {
            if (px[size_t(y) * kWidth + size_t(x)] != 0xff333333u) continue;
            ++grey;
            if (left < 0) left = x;
            right = x;
        }
        if (grey < 200) {
            inPlot = false;
            continue;
        }
        if (!inPlot) plots.push_back({left, y, right, y});
        inPlot = true;
        PlotArea& p = plots.back();
        p.left = std::min(p.left, left);
        p.right = std::max(p.right, right);
        p.bottom = y;
    }
    return plots;
}

// A plot's vertical axis fits its values: its lines reach the plot's top and
// lower edges (or sit at its middle when every value is the same). A scale
// from 0, or to beyond the largest value, leaves a band below or above them.
::testing::AssertionResult FitsItsValues(const std::vector<uint32_t>& px, const PlotArea& plot) {
    if (plot.bottom - plot.top < 100) return ::testing::AssertionFailure() << "no whole plot drawn";
    // The lines' rows, left of the legend.
    int highest = -1, lowest = -1;
    for (int y = plot.top; y <= plot.bottom; ++y)
        for (int x = plot.left; x < plot.left + (plot.right - plot.left) * 2 / 5; ++x) {
            if (px[size_t(y) * kWidth + size_t(x)] == 0xff333333u) continue;
            if (highest < 0) highest = y;
            lowest = y;
        }
    if (highest < 0) return ::testing::AssertionFailure() << "no line drawn";
    const int middle = (plot.top + plot.bottom) / 2;
    const bool flatAtTheMiddle = highest >= middle - 3 && lowest <= middle + 3;
    if ((highest <= plot.top + 3 && lowest >= plot.bottom - 3) || flatAtTheMiddle) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "lines from " << highest - plot.top << " to " << lowest - plot.top
                                         << " in a plot of " << plot.bottom - plot.top;
}

// Both plots of the memory window fit their values: the memory figures, and
// the collector's touched and collected counts. Each frame's collection finds
// the objects the globals hold alive and frees a varying amount of garbage,
// so neither of its lines is ever at 0.
TEST_F(OverlayDraw, TheMemoryPlotFitsItsValues) {
    vt::GC_StartAfresh();  // collections free only what this test makes
    const bool automatic = GC_IsAutomatic();
    GC_SetAutomatic(true);
    const char* const kHeld[] = {"overlaytest_held0", "overlaytest_held1", "overlaytest_held2",
                                 "overlaytest_held3", "overlaytest_held4", "overlaytest_held5"};
    for (const char* name : kHeld) {
        const RValue held = vt::Object(vt::NewPlainStruct());
        g_GlobalObject->AddValue(name, &held, kPropertyPut);
    }
    DebugOverlay_OpenWindows = kOverlayShown | 0x200;
    for (int i = 0; i < 40; ++i) {
        for (int k = 0; k < 5 + i % 7; ++k) vt::NewPlainStruct();
        GC_CollectStep(0);
        Frame();
    }
    const RValue none = vt::Undefined();
    for (const char* name : kHeld) g_GlobalObject->AddValue(name, &none, kPropertyPut);
    GC_SetAutomatic(automatic);
    const std::vector<uint32_t> memory = Screen();
    const std::vector<PlotArea> first = PlotAreas(memory);
    ASSERT_FALSE(first.empty()) << "no plot drawn";
    EXPECT_TRUE(FitsItsValues(memory, first.front())) << "memory plot";
    // The collector's plot ends the window: it comes into view scrolled down.
    ImGuiWindow* window = ImGui::FindWindowByName("Memory");
    ASSERT_NE(window, nullptr);
    ImGui::SetScrollY(window, window->ScrollMax.y);
    Frame();
    const std::vector<uint32_t> collector = Screen();
    ImGui::SetScrollY(window, 0);  // the window opens at its top again
    const std::vector<PlotArea> last = PlotAreas(collector);
    ASSERT_FALSE(last.empty()) << "no plot drawn";
    EXPECT_TRUE(FitsItsValues(collector, last.back())) << "collector plot";
}

// The texture window's "num mips" is the texture's count of extra levels: a
// surface's texture has none, as its index in its group is 0, so the two
// rows show the same text.
TEST_F(OverlayDraw, TheTextureWindowCountsNoMipsForASurface) {
    const int32_t surface = Surface_Create(64, 64, -1, TEXFMT_RGBA8);
    ASSERT_GE(surface, 0);
    DebugOverlay_OpenWindows = kOverlayShown | 0x400;
    Frame();
    KWTextureView* view = nullptr;
    for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next)
        if (w->bit == 0x400) view = static_cast<KWTextureView*>(w);
    ASSERT_NE(view, nullptr);
    view->textureIndex = Surface_GetTexture(surface);  // as the window's slider picks it
    for (int i = 0; i < 3; ++i) Frame();
    ImGuiWindow* window = ImGui::FindWindowByName("Textures");
    ASSERT_NE(window, nullptr);
    const int x0 = int(window->Pos.x + window->Size.x / 2) + 2, x1 = int(window->Pos.x + window->Size.x) - 4;
    const int y0 = int(window->Pos.y), y1 = std::min(kHeight, int(window->Pos.y + window->Size.y));
    const std::vector<uint32_t> px = Screen();
    auto light = [&](int x, int y) {
        const uint32_t p = px[size_t(y) * kWidth + size_t(x)];
        return (p & 0xff) > 0xc0 && ((p >> 8) & 0xff) > 0xc0 && ((p >> 16) & 0xff) > 0xc0;
    };
    // The rows of text in the value column: the slider, width, height,
    // group, index in group, num mips, ...
    std::vector<std::pair<int, int>> rows;
    for (int y = y0 + 20; y < y1; ++y) {
        bool any = false;
        for (int x = x0; x < x1 && !any; ++x) any = light(x, y);
        if (any && (rows.empty() || rows.back().second != y - 1)) rows.push_back({y, y});
        if (any) rows.back().second = y;
    }
    ASSERT_GE(rows.size(), 6u);
    auto row = [&](size_t i) {
        std::vector<uint32_t> out;
        for (int y = rows[i].first; y <= rows[i].first + 12 && y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(px[size_t(y) * kWidth + size_t(x)]);
        return out;
    };
    EXPECT_EQ(row(1), row(2));  // width and height: "64"
    EXPECT_NE(row(2), row(3));  // "64" and "<unknown>"
    EXPECT_EQ(row(4), row(5));  // index in group and num mips: "0"
    Surface_Free(surface, true);
}
