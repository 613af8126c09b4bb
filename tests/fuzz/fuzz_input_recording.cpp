// Input recordings: a recording file of the save area loaded and played back
// frame by frame; the recorder and the frame copy it wrote go back to their
// start afterwards.
#include "runner/input/IO_Internal.h"
#include "runner/input/InputRecorder.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/input/InputReset.h"

namespace {
constexpr int kFramesPlayed = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("input.rec", data, size);
    InputRecorder_Load("input.rec");
    InputRecorder_StartPlayback();
    for (int i = 0; i < kFramesPlayed && InputRecorder_IsPlaying(); ++i) InputRecorder_PlayFrame();
    inputtest::ResetInputRecorder();
    g_IOFrame = KeyboardState();
    fuzz::FreeRunState();
    return 0;
}
