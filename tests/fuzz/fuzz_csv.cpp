// CSV files: load_csv on a file of the save area holding the bytes.
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("table.csv", data, size);
    fuzz::Call("load_csv", {fuzz::String("table.csv")});
    fuzz::FreeRunState();
    return 0;
}
