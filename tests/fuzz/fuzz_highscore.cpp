// The high-score file "hiscore.dat" of the save area, read over a table
// reset before each input.
#include "runner/io/HighScore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("hiscore.dat", data, size);
    Highscore_Reset();
    Highscore_Load();
    for (int i = 1; i <= 10; ++i) {
        Highscore_GetName(i);
        Highscore_GetScore(i);
    }
    Highscore_Reset();
    return 0;
}
