// The file layer's ground: the two path resolvers that keep every file the
// game names inside the bundle folder or the save area (the sandbox), the
// allow-lists that grant paths outside them, and the whole-file operations
// every other file module uses.
//
// Names are UTF-8, relative or absolute; '\' is read as a folder separator so
// names written for other platforms still work. A resolved path is absolute,
// with "." and ".." folded. A name is inside a folder only when its path equals
// the folder or continues it with a separator (whole components, never a byte
// prefix), and the real path behind it (symbolic links followed) lies inside
// that folder's real path too.
//
// Resolution never changes the process's current folder. Main thread, except
// the worker body of File_LoadFromBundleAsync.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

class JobManager;

// ---- resolvers ----

// Both write the resolved path (or the empty text for a refused name) into
// out, never more than size bytes with the terminator; a result that does not
// fit is refused. Result 0 after a resolution, -1 for a null name (the save
// resolver also for an empty one).
int Path_ResolveBundle(char* out, size_t size, const char* name);
int Path_ResolveSave(char* out, size_t size, const char* name);
// The same as texts; empty for a refused or null name.
std::string Path_ResolveBundle(const char* name);
std::string Path_ResolveSave(const char* name);

// The absolute form of name against base (an absolute folder): separators
// unified to '/', repeated ones dropped, "." and ".." folded (".." at the root
// stays there), no final '/' except for the root itself.
std::string Path_Full(const std::string& base, const char* name);
// Whether path is folder itself or lies below it, compared by whole
// components (both absolute and folded; folder may end in '/').
bool Path_IsWithin(const std::string& path, const std::string& folder);

// ---- allow-lists ----

struct AllowedPathEntry {
    AllowedPathEntry* next;  // null at the end of the list
    char* path;              // own copy, folded when absolute
    int prefix;              // nonzero: grants the path and everything below it
};

extern AllowedPathEntry* AllowedPaths_Bundle;  // consulted by the bundle resolver
extern AllowedPathEntry* AllowedPaths_Save;    // consulted by the save resolver

// Pushes an entry at the front; returns its copy of the text.
const char* AllowedPaths_Add(AllowedPathEntry** list, const char* path, int prefix);
// Whether an entry grants the path: prefix entries by whole components,
// exact entries by equality.
bool AllowedPaths_Match(const AllowedPathEntry* list, const char* path);
// Whether a prefix entry grants the path (exact entries are ignored).
bool AllowedPaths_CoveredByPrefix(const AllowedPathEntry* list, const char* path);

// ---- whole-file operations ----

bool File_Exists(const char* name);        // bundle resolution opens for reading
bool File_ExistsInSave(const char* name);  // save resolution opens for reading
// Whether the full path is a regular file that opens for reading.
bool File_CanOpen(const char* path);
// The whole file in a new engine block of size + 1 bytes (a zero byte after
// the data), the size stored when asked; null when the file does not open or
// is not a regular file of at most 4 GiB. Free with Memory_Free.
uint8_t* File_ReadWhole(const char* path, uint32_t* size);
uint8_t* File_LoadFromBundle(const char* name, uint32_t* size);
uint8_t* File_LoadFromSave(const char* name, uint32_t* size);

// Reads the bundle file on a worker of jobs and then calls done(data or null,
// size, user) there; done owns the data. False (done never called) for a null
// name or routine or when the job cannot be submitted.
typedef void (*FileLoadDone)(uint8_t* data, uint32_t size, void* user);
bool File_LoadFromBundleAsync(JobManager* jobs, const char* name, FileLoadDone done, void* user);

// Resolves name into the save area, makes the missing parent folders and
// replaces the file with the bytes. False when the name is refused or the file
// cannot be written.
bool File_WriteToSave(const char* name, const void* bytes, size_t length);
// Replaces the file at a full path with the bytes: they go to a new file
// beside it, reach the disk, and the new file is then renamed over the old
// one and the folder's entry flushed too, so the old content stays whole until
// the new content is complete, also across a power loss. Saved games,
// settings and high scores are all written through here.
bool File_WriteWhole(const char* path, const void* bytes, size_t length);
// The new file's name: "." + the file's name + this mark + six letters or
// digits. A write cut short (the game killed, the machine off) leaves it
// behind; the save area's set-up removes such files and no others.
inline constexpr const char kWriterTemporaryMark[] = ".partial-";
// The steps File_WriteWhole has taken for path, in their order, told to an
// observer that tests set (null: none).
enum FileWriteStep {
    kFileWriteFlushed,        // the new file's bytes are on the disk
    kFileWriteRenamed,        // the new file has replaced the old one
    kFileWriteFolderFlushed,  // the folder holding it is on the disk
};
typedef void (*FileWriteObserver)(FileWriteStep step, const char* path);
extern FileWriteObserver g_FileWriteObserver;
bool File_DeleteFromSave(const char* name);  // true when deleted

FILE* File_OpenUtf8(const char* path, const char* mode);
int File_RenameUtf8(const char* oldPath, const char* newPath);  // 0 on success
// Makes the folder chain of the path's parent (nothing without a separator).
void File_CreateParentDir(const char* path);
bool Dir_CreateRecursive(const char* path);  // true when the folder exists afterwards
bool Dir_Exists(const char* path);
// Deletes the folder and everything below it (symbolic links are removed, not
// followed); true when the folder itself was removed.
bool Dir_DeleteTree(const char* path);

// A platform hook that does nothing on this platform: the parsed
// "options.ini" document at start-up.
class IniFile;
void File_OptionsHook(IniFile* options);
