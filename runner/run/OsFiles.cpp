/*
 * Turns a font name into a file path by checking the name, then trying each spelling in each
 * folder until a regular file turns up. The existence test and the loader both go through that
 * same search, so they agree on which file a name means. Nothing is cached: each call reads the
 * environment and walks the disk again.
 */
#include "runner/run/OsFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "runner/io/FilePath.h"

namespace {

// Longest path the font lookup builds.
constexpr size_t kFontPathMax = 2048;

bool NameAllowed(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.size() >= kFontPathMax) return false;
    // Compares whole path parts, so "a..b.ttf" passes while "x/../b.ttf" is refused.
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

// Order is priority: the per-user folders come before the system ones. An unset or relative
// variable adds no folder.
std::vector<std::string> FontFolders() {
    std::vector<std::string> folders;
    const char* data = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    if (data != nullptr && data[0] == '/') folders.push_back(std::string(data) + "/fonts");
    if (home != nullptr && home[0] == '/') folders.push_back(std::string(home) + "/.local/share/fonts");
    folders.push_back("/usr/local/share/fonts");
    folders.push_back("/usr/share/fonts");
    return folders;
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The file in the folder or, for a plain file name, in any of its sub-folders.
std::string FindIn(const std::string& folder, const std::string& name) {
    std::filesystem::path direct = std::filesystem::path(folder) / name;
    if (IsFile(direct)) return direct.string();
    if (name.find('/') != std::string::npos) return std::string();
    std::error_code error;
    // A folder that doesn't exist sets the error code instead of throwing, and the loop is
    // skipped.
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == name && IsFile(it->path())) return it->path().string();
    }
    return std::string();
}

}  // namespace

std::string Font_FindSystemFile(const char* name) {
    std::string text = name != nullptr ? name : "";
    if (!NameAllowed(text)) return std::string();
    // The exact name is tried in every folder before ".ttf" is added, so "Foo" in the last folder
    // beats "Foo.ttf" in the first.
    for (const std::string& candidate : {text, text + ".ttf"}) {
        // A 2045-character name is accepted, but with ".ttf" it reaches 2049 and is skipped.
        if (candidate.size() >= kFontPathMax) continue;
        for (const std::string& folder : FontFolders()) {
            std::string path = FindIn(folder, candidate);
            if (!path.empty()) return path;
        }
    }
    return std::string();
}

bool Font_SystemFileExists(const char* name) { return !Font_FindSystemFile(name).empty(); }

uint8_t* Font_LoadSystemFile(const char* name, uint32_t* size) {
    *size = 0;
    std::string path = Font_FindSystemFile(name);
    if (path.empty()) return nullptr;
    return File_ReadWhole(path.c_str(), size);
}
