// A loaded test game that runs whole frames (MainLoop_Frame) on the headless
// device, with a fake clock that only moves when a frame is run or the loop
// sleeps.
#pragma once

#include <gtest/gtest.h>

#include "runner/gfx/Graphics.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/InProcessRunner.h"

namespace objtest {

class RunningGame : public Game {
 protected:
  // The device and the clock; call before Load.
  void StartDevice() {
    ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
    Now() = 1000000;
    MainLoop_SetClock(FakeClock, FakeSleep);
    g_MainLoopTiming = MainLoopTiming();
    g_MainLoopTiming.method = 0;
  }
  // Prepares and starts the loaded game as the runner does; call after Load.
  void StartGame() {
    CurrentRoom = nullptr;
    Room_Current = -1;
    Game_Prepare();
    Run_Start();
    ASSERT_TRUE(Run_IsRunning());
  }
  void TearDown() override {
    Runner_Finalise();
    MainLoop_SetClock(nullptr, nullptr);
    g_MainLoopTiming = MainLoopTiming();
    Game::TearDown();
    GR_Shutdown();
  }
  // One frame, the clock moved on by micros first.
  void Frame(int64_t micros = 20000) {
    Now() += micros;
    MainLoop_Frame();
  }

 private:
  static int64_t& Now() {
    static int64_t now = 0;
    return now;
  }
  static int64_t FakeClock() { return Now(); }
  static void FakeSleep(int64_t micros) { Now() += micros; }
};

}  // namespace objtest
