// ZIP archives: zip_unzip of an archive in the save area into a folder of
// it, which is emptied again afterwards.
#include <filesystem>

#include "runner/io/SaveArea.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::WriteSaveFile("archive.zip", data, size);
    fuzz::Call("zip_unzip", {fuzz::String("archive.zip"), fuzz::String("unpacked/")});
    std::error_code ignored;
    std::filesystem::remove_all(Save_GetPrePend() + "unpacked", ignored);
    fuzz::FreeRunState();
    return 0;
}
