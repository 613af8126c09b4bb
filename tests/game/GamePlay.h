// The game as its executable runs it, one start a test: the stand-in package
// loaded on the headless device, the game prepared and its first room
// entered through the real start-up, under a clock that moves only as
// frames run; whole frames at a time (step, draw and room change), keys
// pressed into the input layer between them.
#pragma once

#include <gtest/gtest.h>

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
#include "tests/game/rooms/StartedGame.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

KWL_BUILTIN(surface_getpixel_ext);

namespace gametest {

// The test runs without a window: the game's window counts as focused.
inline void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

class GamePlay : public ::testing::Test {
protected:
    static constexpr int kRightArrow = 39;
    static constexpr int kLeftArrow = 37;
    static constexpr int kSpace = 32;
    static constexpr int32_t kFirstPlayer = 697;
    // The top of the stage's floor.
    static constexpr double kFloorTop = 608;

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
    // Frames until the room is `room` and the boot splash has left the
    // screen (it flies off over the title, holding the game still), at most
    // `limit`: the frames taken.
    int UntilRoom(int32_t room, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (CurrentRoom != nullptr && CurrentRoom->index == room && !SplashShows()) return n;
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
    kwl::Val Player() { return F().Call(fn::instance_find, F().AssetRef(REF_OBJECT, kFirstPlayer), 0); }
    double P(const kwl::VarAt& name) { return ToReal(F().Of(Player())[name]); }
    // The player's feet: the bottom of its mask.
    double Feet() { return ToReal(F().Of(Player())[bbox_bottom]) + 1; }
    int Errors() const { return Error_ReportCount() - m_errors; }
    // The colour (0xRRGGBB) of a pixel of the last frame drawn, at a point
    // of the 1280 x 720 window: the application surface may be larger (the
    // game keeps it at 1920 x 1080).
    uint32_t Pixel(int px, int py) {
        kwl::Val surface = kwl::Frame::AssetRef(REF_SURFACE, g_AppSurface.id);
        const double scaleX = ToReal(F().Call(fn::surface_get_width, surface)) / 1280;
        const double scaleY = ToReal(F().Call(fn::surface_get_height, surface)) / 720;
        kwl::Val v = F().Call(surface_getpixel_ext, surface, int(px * scaleX), int(py * scaleY));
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

}  // namespace gametest
