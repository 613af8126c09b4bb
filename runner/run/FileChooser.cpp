#include "runner/run/FileChooser.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/input/FileDialog.h"
#include "runner/io/FilePath.h"
#include "runner/os/Dialog.h"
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

FileChooserCheck FileChooser_Check(const FileDialogRequest& request, const std::string& path) {
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return FileChooserCheck::Folder;
    if (!request.save) return exists ? FileChooserCheck::Ok : FileChooserCheck::NoSuchFile;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat folderSt;
    if (stat(folder.c_str(), &folderSt) != 0 || !S_ISDIR(folderSt.st_mode)) return FileChooserCheck::NoSuchFolder;
    return exists ? FileChooserCheck::Exists : FileChooserCheck::Ok;
}

namespace {

// The note shown above the prompt when the path typed cannot be taken.
std::string ProblemNote(FileChooserCheck check, const std::string& path) {
    switch (check) {
        case FileChooserCheck::NoSuchFile: return path + "\nFile not found. Check the file name and try again.";
        case FileChooserCheck::NoSuchFolder: return path + "\nThe folder does not exist. Check the path and try again.";
        case FileChooserCheck::Folder: return path + "\nThis is a folder. Type the name of a file.";
        default: return std::string();
    }
}

// Whether an existing file may be replaced. "No" is the default, so Return,
// Escape or closing the question keeps the file.
bool ConfirmReplace(os::Window* window, const std::string& path) {
    static const os::DialogButton kButtons[] = {{1, "Yes"}, {0, "No"}};
    const std::string text = path + " already exists.\nDo you want to replace it?";
    const os::DialogRequest question{"Confirm Save As", text.c_str(), kButtons, 2, 0};
    int answer = 0;
    return os::ButtonDialog_Run(window, question, &answer) && answer == 1;
}

}  // namespace

// The path is asked for until one can be taken: an open dialog takes only a
// file that exists, a save dialog only a path whose folder exists, and one
// that names an existing file only once replacing it is confirmed. Until
// then the dialog comes back with the typed text and what was wrong with it.
namespace {

// The dialog over the window, or over none (window null) before the game's
// window exists.
bool Choose(os::Window* window, const FileDialogRequest& request, char* path, int32_t pathSize) {
    const std::string prompt = FileChooser_Prompt(request);
    const char* title = request.title != nullptr && request.title[0] != '\0' ? request.title
                        : request.save                                       ? "Save"
                                                                             : "Open";
    std::string start = FileChooser_StartPath(request);
    std::string note;
    for (;;) {
        const std::string shown = note.empty() ? prompt : note + "\n\n" + prompt;
        std::string typed;
        if (os::TextEntryDialog_Run(window, title, shown.c_str(), start.c_str(), &typed) != 1) return false;
        char* cwd = getcwd(nullptr, 0);
        const std::string full = FileChooser_Resolve(request, typed, cwd != nullptr ? cwd : "/");
        free(cwd);
        if (full.empty()) return false;
        start = typed;
        const FileChooserCheck check = FileChooser_Check(request, full);
        if (check == FileChooserCheck::Exists && !ConfirmReplace(window, full)) {
            note.clear();
            continue;
        }
        if (check != FileChooserCheck::Ok && check != FileChooserCheck::Exists) {
            note = ProblemNote(check, full);
            continue;
        }
        // A path that does not fit the answer buffer is refused rather than cut.
        if (full.size() + 1 > size_t(pathSize)) return false;
        memcpy(path, full.c_str(), full.size() + 1);
        return true;
    }
}

}  // namespace

bool FileChooser_Present(const FileDialogRequest& request, char* path, int32_t pathSize) {
    os::Window* window = Window_Get();
    if (window == nullptr) return false;
    return Choose(window, request, path, pathSize);
}

std::string FileChooser_ChooseGameFile() {
    // SDL's displays that show nothing would hold the dialog unseen.
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0)) return std::string();
    static const char* const kFilter[] = {"All Files", "*.*"};
    FileDialogRequest request = {};
    request.save = false;
    request.filter = kFilter;
    request.filterCount = 2;
    request.defaultName = "";
    char path[4096];
    return Choose(nullptr, request, path, int32_t(sizeof path)) ? std::string(path) : std::string();
}
