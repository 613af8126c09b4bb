// ZIP archives: zip_unzip of an archive in the save area into a folder of
// it. Whatever the archive names, nothing may land outside that folder and
// no link may be made; the folder is emptied again afterwards.
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>

#include "runner/io/SaveArea.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// Aborts (a finding) on a file outside the target folder or on a link.
void CheckExtracted(const fs::path& archive, const fs::path& target) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fuzz::RootFolder())) {
        const fs::path path = entry.path();
        if (entry.is_symlink()) {
            fprintf(stderr, "fuzz: the archive made a link %s\n", path.c_str());
            abort();
        }
        if (entry.is_directory() || path == archive) continue;
        const fs::path inside = path.lexically_relative(target);
        if (inside.empty() || *inside.begin() == "..") {
            fprintf(stderr, "fuzz: the archive wrote %s outside %s\n", path.c_str(), target.c_str());
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const fs::path archive = fuzz::WriteSaveFile("archive.zip", data, size);
    const fs::path target = Save_GetPrePend() + "unpacked";
    fuzz::Call("zip_unzip", {fuzz::String("archive.zip"), fuzz::String("unpacked/")});
    CheckExtracted(archive, target);
    std::error_code ignored;
    fs::remove_all(target, ignored);
    fuzz::FreeRunState();
    return 0;
}
