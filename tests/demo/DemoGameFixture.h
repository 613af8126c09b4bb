// The demo's rooms played in-process: the demo package loaded as the demo
// executable loads it, frames run on the headless device under a clock the
// test moves, keys pressed through the input module's message side.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "demo/DemoAssets.h"
#include "demo/DemoOptions.h"
#include "demo/DemoPackage.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/io/FileBuiltins.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/InProcessRunner.h"

namespace demotest {

using namespace demo;

// The clock the frames run under, moved by hand.
inline int64_t g_now = 0;

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        // A headless device of the case's own, as each run of the demo makes
        // its device: the end of an earlier case's game reset the render
        // states (linear filtering among them), which a new run's device
        // sets from the game's flags again.
        ASSERT_TRUE(GR_D3D_Init(nullptr, kRoomWidth, kRoomHeight, 0));
        unsetenv(kBenchEnvironment);
        File_SetParameters({"demo"});
        MainLoop_SetClock([] { return g_now; }, [](int64_t) {});
    }
    void TearDown() override {
        if (m_started) {
            Game_End();
            Runner_Finalise();
        }
        MainLoop_SetClock(nullptr, nullptr);
        g_MainLoopTiming = MainLoopTiming();
        RestoreWindowSize();
        unsetenv(kBenchEnvironment);
        File_SetParameters({});
        Runner_Reset();
        Error_ClearLast();
        GR_Shutdown();
    }

    // The size a game gave the window and display (the benchmark room's
    // window_set_size) stays asked for: it goes back to the package's size,
    // as a new run of the demo opens its window at it.
    void RestoreWindowSize() {
        Window_SetSize(kRoomWidth, kRoomHeight);
        while (g_DisplayRequest.resetCountdown > 0) Window_UpdateDisplay();
    }

    // Loads the demo package, starts the game in its first room and runs its
    // first frame (which latches the input state the test starts from).
    // reset: from the state a new process has (tests); else the process's
    // own start of its next game does that.
    void Start(bool reset = true) {
        m_package = BuildPackage();
        if (reset) Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
        IO_Init(nullptr, false, false);
        Game_Prepare();
        Run_Start();
        m_started = true;
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_now += 16667;
            MainLoop_Frame();
        }
    }

    std::vector<CInstance*> Instances(int32_t object) {
        std::vector<CInstance*> found;
        if (CurrentRoom == nullptr) return found;
        for (CInstance* i = CurrentRoom->activeHead; i != nullptr; i = i->roomNext) {
            if (i->IsLive() && i->objectIndex == object) found.push_back(i);
        }
        return found;
    }
    CInstance* Player() {
        std::vector<CInstance*> players = Instances(oPlayer);
        return players.size() == 1 ? players[0] : nullptr;
    }

    // The screen's colour at a point as 0xBBGGRR.
    uint32_t ScreenColour(int x, int y) {
        uint8_t* bytes = GR_Screen_ReadPixels(x, y, 1, 1);
        if (bytes == nullptr) return 0xFFFFFFFFu;
        const uint32_t colour = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
        delete[] bytes;
        return colour;
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    bool m_started = false;
};

}  // namespace demotest
