// The open and save file dialogs behind get_open_filename, get_save_filename
// and their "_ext" forms. The window layer installs a presenter that shows the
// system's file dialog; without one (headless runs, no native dialog) every
// call answers null, the answer of a cancelled dialog, and says so on the
// debug console.
//
// Main thread; the dialogs are modal.
#pragma once

#include <stdint.h>

// The module buffer's size, terminator included.
constexpr int32_t kFileDialogPathMax = 260;

struct FileDialogRequest {
    bool save;                     // save dialog (else open)
    const char* const* filter;     // alternating description and pattern texts
    int32_t filterCount;           // number of texts in filter
    const char* defaultName;       // at most 259 bytes; never null
    const char* defaultExtension;  // save dialogs: the first pattern's extension; null when none
    const char* folder;            // null: not given
    const char* title;             // null: not given
};

// Shows the dialog; true with the chosen path written into path (at most
// pathSize bytes, terminator included), false when cancelled or failed.
typedef bool (*FileDialogPresenter)(const FileDialogRequest& request, char* path, int32_t pathSize);
// Null removes the presenter.
void FileDialog_SetPresenter(FileDialogPresenter presenter);

// The chosen path in a module buffer that the next call overwrites, or null.
// Every argument is UTF-8 and may be null.
const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
