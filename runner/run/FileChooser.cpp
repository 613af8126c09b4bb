#include "runner/run/FileChooser.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "runner/input/FileDialog.h"
#include "runner/io/FilePath.h"
#include "runner/os/DialogText.h"
#include "runner/run/Window.h"

std::string FileChooser_Prompt(const FileDialogRequest& request) {
    std::string prompt = request.save ? "Save file as" : "Open file";
    for (int32_t i = 0; i + 1 < request.filterCount; i += 2) {
        prompt += "\n";
        prompt += request.filter[i];
        prompt += " (";
        prompt += request.filter[i + 1];
        prompt += ")";
    }
    return prompt;
}

std::string FileChooser_StartPath(const FileDialogRequest& request) {
    std::string name = request.defaultName != nullptr ? request.defaultName : "";
    if (request.folder == nullptr || request.folder[0] == '\0') return name;
    std::string folder = request.folder;
    if (folder.back() != '/') folder += '/';
    return folder + name;
}

std::string FileChooser_Resolve(const FileDialogRequest& request, const std::string& typed,
                                const std::string& currentFolder) {
    if (typed.empty()) return std::string();
    const std::string base = request.folder != nullptr && request.folder[0] == '/' ? request.folder : currentFolder;
    std::string path = Path_Full(base, typed.c_str());
    if (request.save && request.defaultExtension != nullptr && request.defaultExtension[0] != '\0' &&
        request.defaultExtension[0] != '*') {
        const size_t slash = path.rfind('/');
        const size_t dot = path.rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
            path += ".";
            path += request.defaultExtension;
        }
    }
    return path;
}

bool FileChooser_Present(const FileDialogRequest& request, char* path, int32_t pathSize) {
    os::Window* window = Window_Get();
    if (window == nullptr) return false;
    const std::string prompt = FileChooser_Prompt(request);
    const std::string start = FileChooser_StartPath(request);
    const char* title = request.title != nullptr && request.title[0] != '\0' ? request.title
                        : request.save                                       ? "Save"
                                                                             : "Open";
    std::string typed;
    if (os::TextEntryDialog_Run(window, title, prompt.c_str(), start.c_str(), &typed) != 1) return false;
    char* cwd = getcwd(nullptr, 0);
    const std::string full = FileChooser_Resolve(request, typed, cwd != nullptr ? cwd : "/");
    free(cwd);
    // A path that does not fit the answer buffer is refused rather than cut.
    if (full.empty() || full.size() + 1 > size_t(pathSize)) return false;
    memcpy(path, full.c_str(), full.size() + 1);
    return true;
}
