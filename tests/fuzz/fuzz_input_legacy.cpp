// The legacy input file of the command line: the bytes played back as the
// frame copy, one whole block a frame, and what the game reads of each frame
// (keys, buttons, the typed text and the last character) read back.
#include "runner/code/Variable_BuiltIn.h"
#include "runner/input/IO_Internal.h"
#include "runner/input/IO_Main.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// A block past the last one shows the frame after the file's end.
constexpr size_t kMaxFrames = 8;

void ReadFrame() {
    IO_KeyDown(IO_GetLastKey());
    IO_KeyPressed(IO_GetKey());
    IO_KeyReleased(IO_GetLastChar());
    IO_MouseButtonDown(IO_GetMouseLastButton(0), 0);
    IO_MouseButtonPressed(IO_GetMouseButton(0), 0);
    IO_MouseWheelUp(0);
    (void)g_IOTypedLength;
    IO_GetMouseX();
    IO_GetMouseY();
    for (const char* name : {"keyboard_lastchar", "keyboard_string", "keyboard_lastkey", "mouse_lastbutton"}) {
        RValue v{};
        Value_InitUndefined(&v);
        BuiltinVar_Get(nullptr, Variable_FindIdByName(name), 0, &v);
        Value_Free(&v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::WriteSaveFile("legacy.inp", data, size);
    IO_Init(path.c_str(), false, true);
    const size_t frames = size / kLegacyBlockSize + 1;
    for (size_t i = 0; i < frames && i < kMaxFrames; ++i) {
        IO_Poll();
        ReadFrame();
    }
    IO_Shutdown();
    IO_Init(nullptr, false, false);
    fuzz::FreeRunState();
    return 0;
}
