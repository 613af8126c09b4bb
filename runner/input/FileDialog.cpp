#include "runner/input/FileDialog.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"

namespace {

FileDialogPresenter g_presenter = nullptr;
char g_path[kFileDialogPathMax];

// Splits the filter at every '|' into its description and pattern texts.
std::vector<std::string> SplitFilter(const char* filter) {
    std::vector<std::string> parts;
    if (filter == nullptr) return parts;
    std::string current;
    for (const char* p = filter; *p != '\0'; ++p) {
        if (*p == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    parts.push_back(current);
    return parts;
}

// The text after the first '.' that follows the first '|', up to the next
// '|'; empty when there is none.
std::string DefaultExtension(const char* filter) {
    if (filter == nullptr) return std::string();
    const char* bar = strchr(filter, '|');
    if (bar == nullptr) return std::string();
    const char* dot = strchr(bar + 1, '.');
    if (dot == nullptr) return std::string();
    const char* end = strchr(dot + 1, '|');
    return end != nullptr ? std::string(dot + 1, end) : std::string(dot + 1);
}

const char* Show(bool save, const char* filter, const char* defaultName, const char* folder, const char* title) {
    // The default name goes through the module buffer, cut to fit it.
    g_path[0] = '\0';
    if (defaultName != nullptr) {
        strncpy(g_path, defaultName, kFileDialogPathMax - 1);
        g_path[kFileDialogPathMax - 1] = '\0';
    }
    if (g_presenter == nullptr) {
        Console_Printf("%s file dialog: none can be shown here, answered as cancelled\n", save ? "Save" : "Open");
        return nullptr;
    }

    const std::vector<std::string> parts = SplitFilter(filter);
    std::vector<const char*> texts;
    for (const std::string& part : parts) texts.push_back(part.c_str());
    const std::string extension = save ? DefaultExtension(filter) : std::string();
    const std::string name = g_path;
    FileDialogRequest request{save,        texts.data(), int32_t(texts.size()), name.c_str(),
                              extension.empty() ? nullptr : extension.c_str(), folder, title};

    // The dialog may change the current folder; it is put back afterwards.
    char* previousFolder = getcwd(nullptr, 0);
    char chosen[kFileDialogPathMax] = {};
    const bool ok = g_presenter(request, chosen, kFileDialogPathMax);
    if (previousFolder != nullptr) {
        if (chdir(previousFolder) != 0) {
            // The folder vanished while the dialog was open; nothing to restore.
        }
        free(previousFolder);
    }
    if (!ok) return nullptr;
    chosen[kFileDialogPathMax - 1] = '\0';
    memcpy(g_path, chosen, sizeof g_path);
    return g_path;
}

}  // namespace

void FileDialog_SetPresenter(FileDialogPresenter presenter) { g_presenter = presenter; }

const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title) {
    return Show(false, filter, defaultName, folder, title);
}

const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title) {
    return Show(true, filter, defaultName, folder, title);
}
