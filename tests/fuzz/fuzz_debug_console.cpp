// Debug-overlay texts: a console line split into its words, and a drop-down
// item text cut into its items.
#include <string>

#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/debug/DebugView.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text = fuzz::Text(data, size);
    std::string line = text;
    int32_t count = 0;
    char** words = nullptr;
    Console_SplitWords(line.data(), &count, &words);
    delete[] words;
    DropDownItems items = DropDown_ParseSpec(text.c_str());
    for (int32_t i = 0; i < items.count; ++i) delete[] items.labels[i];
    delete[] items.labels;
    delete[] items.numbers;
    fuzz::FreeRunState();
    return 0;
}
