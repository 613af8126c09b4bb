// The per-frame gamepad poll with every one of the 12 slots filled by a
// virtual controller (4 XInput-style pads, 8 others), the others read
// through a database mapping or raw; against the same poll with no
// controller attached.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runner/input/Gamepad.h"
#include "runner/input/GamepadMapping.h"
#include "runner/net/AsyncEvent.h"
#include "runner/os/Gamepad.h"
#include "tests/input/InputReset.h"
#include "tests/support/VirtualPads.h"

namespace {

const padtest::VirtualPadDesc kXboxPad{"Bench Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true};
const padtest::VirtualPadDesc kOtherPad{"Bench Pad", 0x0F30, 0x010A, 4, 12, 1, false};
constexpr const char* kOtherMapping =
    "ff000000300f00000a01000000007600,Bench Pad,a:b2,b:b1,x:b3,y:b0,back:b8,start:b9,leftshoulder:b4,"
    "rightshoulder:b5,lefttrigger:b6,righttrigger:b7,leftstick:b10,rightstick:b11,dpup:h0.1,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,";

void BM_GamepadPollNoPads(benchmark::State& state) {
    XInput_Init();
    for (auto _ : state) Gamepad_Poll();
    Gamepad_Shutdown();
    AsyncEvent_FreeAll();
}
BENCHMARK(BM_GamepadPollNoPads);

// Arg 1: the 8 other pads are mapped; 0: read raw.
void BM_GamepadPollTwelvePads(benchmark::State& state) {
    const bool mapped = state.range(0) != 0;
    if (mapped) GamepadMappings_AddFront(GamepadMapping_Parse(kOtherMapping));
    XInput_Init();
    std::vector<int> pads;
    for (int i = 0; i < kXInputSlotCount; ++i) pads.push_back(padtest::VirtualPad_Attach(kXboxPad));
    for (int i = 0; i < kDInputSlotCount; ++i) pads.push_back(padtest::VirtualPad_Attach(kOtherPad));
    Gamepad_Poll();
    int connected = 0;
    for (int32_t i = 0; i < Gamepad_Count(); ++i) connected += Gamepad_Slot(i)->connected ? 1 : 0;
    if (connected != 12) state.SkipWithError("not every slot connected");
    // Every pad is read, decoded and stored each frame whether or not it moved.
    for (auto _ : state) Gamepad_Poll();
    for (int pad : pads) padtest::VirtualPad_Detach(pad);
    Gamepad_Shutdown();
    AsyncEvent_FreeAll();
    inputtest::FreeAllMappings();
}
BENCHMARK(BM_GamepadPollTwelvePads)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
