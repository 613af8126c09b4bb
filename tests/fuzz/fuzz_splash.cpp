// The start-up splash: the bytes are the game folder's "splash.png", read and
// decoded as the first splash frame draws, then released so that the next
// input is read afresh. Without a device no texture is made.
#include <filesystem>
#include <fstream>

#include "runner/run/Splash.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    g_SplashFrameDelayMs = 0;
    {
        std::ofstream out(fuzz::RootFolder() + "/game/splash.png", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Splash_Draw(0);
    Splash_Draw(-1);
    fuzz::FreeRunState();
    return 0;
}
