// The file dialog of a game window: the text-entry window asks for the path,
// with the filter's patterns in the prompt. Window_Create installs it as the
// file-dialog presenter (runner/input/FileDialog.h); without a window the
// file dialogs answer cancelled.
#pragma once

#include <stdint.h>

#include <string>

struct FileDialogRequest;

// The prompt: "Open file" or "Save file as", then one line per filter pair
// ("Text files (*.txt)").
std::string FileChooser_Prompt(const FileDialogRequest& request);
// The path the field starts with: the default name, inside the folder when
// one is given.
std::string FileChooser_StartPath(const FileDialogRequest& request);
// The typed text as a full path: relative to the folder when one is given,
// else to currentFolder; a save name without an extension gets the default
// extension. Empty when nothing was typed.
std::string FileChooser_Resolve(const FileDialogRequest& request, const std::string& typed,
                                const std::string& currentFolder);

// Whether a full path can be taken: an open dialog needs an existing file, a
// save dialog an existing folder (and a question first when the file exists);
// a folder is never a file name.
enum class FileChooserCheck { Ok, Exists, NoSuchFile, NoSuchFolder, Folder };
FileChooserCheck FileChooser_Check(const FileDialogRequest& request, const std::string& path);

// The presenter itself; false when cancelled or when no window can show it.
bool FileChooser_Present(const FileDialogRequest& request, char* path, int32_t pathSize);

// The game file the player picks when the runner is started without one,
// before any window exists: the open dialog over no window, showing all
// files, taking only a file that exists. Empty when cancelled or when no
// dialog can be shown.
std::string FileChooser_ChooseGameFile();
