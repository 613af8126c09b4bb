// Font files opened through FreeType from the save area, as font_add opens
// them; the font is deleted again after each input.
#include "runner/font/Font.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("fuzz.ttf", data, size);
    int32_t font = Font_AddFromFile("fuzz.ttf", 12, false, false, 32, 127);
    if (font >= 0) Font_Delete(font);
    return 0;
}
