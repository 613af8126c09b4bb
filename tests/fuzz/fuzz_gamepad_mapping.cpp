// Gamepad mapping texts, as the mapping file and the environment give them:
// every line parsed into the database, which is emptied after each input.
#include "runner/input/GamepadMapping.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/input/InputReset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    // No terminating zero: the parser must stop at the end it is given.
    GamepadMappings_ParseText(reinterpret_cast<const char*>(data), size);
    inputtest::FreeAllMappings();
    return 0;
}
