// The game as its executable runs it: the stand-in package booted through
// the splash to the title, then a stage entered and played on foot
// with the keyboard, whole frames at a time (step, draw and room change).
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedGame.h"
#include "tests/game/RowsCounted.h"
#include "tests/game/rooms/StartedGame.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

KWL_BUILTIN(surface_getpixel_ext);

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightArrow = 39;
constexpr int kLeftArrow = 37;
constexpr int kSpace = 32;
constexpr int32_t kFirstPlayer = 697;
// The top of the stage's floor.
constexpr double kFloorTop = 608;

// The test runs without a window: the game's window counts as focused.
void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

class Play : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        ASSERT_TRUE(data.ok());
        // The headless device at the game's window size, and a clock that
        // moves only as frames run, so no frame waits.
        ASSERT_TRUE(GR_D3D_Init(nullptr, 1280, 720, 0));
        Now() = 1000000;
        MainLoop_SetClock(FakeClock, FakeSleep);
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = 0;
        static const std::vector<uint8_t> built = game::BuildPackage();
        m_package = built;
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        // The keyboard, as the program starts it: no input file.
        IO_Init(nullptr, false, false);
        // As the program starts it: the game prepared, then the first room.
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        Run_Start();
        ASSERT_TRUE(Run_IsRunning());
        ASSERT_NE(CurrentRoom, nullptr);
        Builtin_GetEntry(fn::window_has_focus.id, nullptr, &m_focus, nullptr);
        Builtin_Rebind("window_has_focus", Focused);
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        if (m_focus != nullptr) Builtin_Rebind("window_has_focus", m_focus);
        for (int key : m_keys) IO_OnKeyUp(key, 0);
        m_frame.reset();
        gametest::EndRun();
    }
    static int64_t& Now() {
        static int64_t now = 0;
        return now;
    }
    static int64_t FakeClock() { return Now(); }
    static void FakeSleep(int64_t micros) { Now() += micros; }

    // A frame of game code on the current room's first instance.
    kwl::Frame& F() {
        if (m_frame == nullptr || m_frameRoom != CurrentRoom) {
            m_frame = std::make_unique<kwl::Frame>("gameplaytest", CurrentRoom->activeHead, CurrentRoom->activeHead);
            m_frameRoom = CurrentRoom;
        }
        return *m_frame;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Now() += 16667;
            MainLoop_Frame();
            m_frame.reset();
        }
    }
    // Frames until the room is `room`, at most `limit`: the frames taken.
    int UntilRoom(int32_t room, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (CurrentRoom != nullptr && CurrentRoom->index == room) return n;
        }
        return -1;
    }
    void Down(int key) {
        IO_OnKeyDown(key, 0, false);
        m_keys.push_back(key);
        IO_Poll();
    }
    void Up(int key) {
        IO_OnKeyUp(key, 0);
        IO_Poll();
    }
    Val Player() { return F().Call(fn::instance_find, F().AssetRef(REF_OBJECT, kFirstPlayer), 0); }
    double P(const kwl::VarAt& name) { return ToReal(F().Of(Player())[name]); }
    // The player's feet: the bottom of its mask.
    double Feet() { return ToReal(F().Of(Player())[bbox_bottom]) + 1; }
    int Errors() const { return Error_ReportCount() - m_errors; }
    // The colour (0xRRGGBB) of a pixel of the last frame drawn, at a point
    // of the 1280 x 720 window: the application surface may be larger (the
    // game keeps it at 1920 x 1080).
    uint32_t Pixel(int px, int py) {
        Val surface = kwl::Frame::AssetRef(REF_SURFACE, g_AppSurface.id);
        const double scaleX = ToReal(F().Call(fn::surface_get_width, surface)) / 1280;
        const double scaleY = ToReal(F().Call(fn::surface_get_height, surface)) / 720;
        Val v = F().Call(surface_getpixel_ext, surface, int(px * scaleX), int(py * scaleY));
        const uint32_t abgr = uint32_t(ToReal(v));
        return (abgr & 0xFF) << 16 | (abgr & 0xFF00) | (abgr >> 16 & 0xFF);
    }

    gametest::TempDataHome data{"kw_gameplay"};
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    const CRoom* m_frameRoom = nullptr;
    std::vector<int> m_keys;
    BuiltinRoutine m_focus = nullptr;
    int m_errors = 0;
};

TEST_F(Play, AStageIsPlayedOnFootWithTheKeyboard) {
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Error_LastText();
    F().Call(fn::room_goto, F().AssetRef(REF_ROOM, a::s5));
    ASSERT_EQ(UntilRoom(a::s5, 5), 1) << Error_LastText();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, F().AssetRef(REF_OBJECT, kFirstPlayer))));
    // The stage manager and the partner come with the player.
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, F().AssetRef(REF_OBJECT, a::oStage))));

    // The player drops onto the floor and stands.
    Frames(90);
    EXPECT_NEAR(Feet(), kFloorTop, 2) << "y " << P(y);
    const double startX = P(x);

    // Right held: it walks right, over the low step, staying on the ground.
    Down(kRightArrow);
    Frames(60);
    EXPECT_GT(P(x), startX + 60);
    EXPECT_EQ(P(object_Direction), 1);
    Up(kRightArrow);
    Frames(40);
    const double restX = P(x);
    Frames(10);
    EXPECT_EQ(P(x), restX);

    // Space: it jumps, rises well clear of the floor and lands again.
    const double floorFeet = Feet();
    Down(kSpace);
    double highest = floorFeet;
    for (int n = 0; n < 20; ++n) {
        Frames(1);
        highest = std::min(highest, Feet());
    }
    Up(kSpace);
    for (int n = 0; n < 60; ++n) {
        Frames(1);
        highest = std::min(highest, Feet());
    }
    EXPECT_LT(highest, floorFeet - 24);
    EXPECT_NEAR(Feet(), floorFeet, 1);

    // Left held: back the way it came.
    const double beforeLeft = P(x);
    Down(kLeftArrow);
    Frames(30);
    EXPECT_LT(P(x), beforeLeft - 20);
    EXPECT_EQ(P(object_Direction), -1);
    Up(kLeftArrow);

    // The frame shows the ground where it lies, and not above it.
    const uint32_t ground = game::PlaceholderColour(a::sGround, 0) & 0xFFFFFF;
    EXPECT_EQ(Pixel(640, 680), ground);
    EXPECT_NE(Pixel(640, 300), ground);

    EXPECT_EQ(Errors(), 0) << Error_LastText()
                           << (console.text.size() > 3000 ? console.text.substr(console.text.size() - 3000) : console.text);
}

// The boot, the title and a stage played on foot reach abs, sign, clamp,
// irandom_range and the other hot math through their direct-call forms:
// not one call goes through the registry rows, and the game plays as ever.
TEST_F(Play, TheHottestMathSkipsTheRegistry) {
    gametest::RowsCounted counted{"abs", "sign", "clamp", "max", "min", "irandom", "irandom_range",
                                  "point_direction", "lengthdir_x", "lengthdir_y"};
    ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Error_LastText();
    F().Call(fn::room_goto, F().AssetRef(REF_ROOM, a::s5));
    ASSERT_EQ(UntilRoom(a::s5, 5), 1) << Error_LastText();
    Frames(90);
    const double startX = P(x);
    Down(kRightArrow);
    Frames(60);
    Up(kRightArrow);
    Down(kSpace);
    Frames(20);
    Up(kSpace);
    Frames(60);
    EXPECT_GT(P(x), startX + 60);
    EXPECT_NEAR(Feet(), kFloorTop, 2);
    EXPECT_EQ(counted.Called(), "");
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
