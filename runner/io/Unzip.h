// ZIP built-ins. zip_create, zip_add_file and zip_save build an archive from
// files and write it asynchronously (ZipSave.cpp), posting one save-and-load
// event (other event 72) with "id" and "status".
//
// Extracting ZIP archives into a folder of the save area: zip_unzip does the
// work at once; zip_unzip_async loads the archive asynchronously, inflates
// every entry on a job worker, writes them all through asynchronous buffer
// saves, and posts one save-and-load event (other event 72) with "id" and
// "status" when the last save is done.
//
// Entries that could leave the target folder are refused: names with a ".."
// component. Every other entry with data becomes a file below the folder,
// whatever its name starts with and whatever its attributes say (an entry
// marked as a link is written as a plain file holding the link text).
#pragma once

#include <stdint.h>

// True when path continues folder (compared without regard to letter case)
// with a '/' or '\' and nothing after that is a ".." component.
bool Unzip_IsPathInside(const char* folder, const char* path);

// Extracts the archive at archivePath (a full path) into folder (a full path
// inside the save area). The first reportCount accepted entries' paths are
// also written, at most reportStride - 1 characters each, into consecutive
// slots of reportStride bytes of reportBuffer. Gives the number of entries in
// the archive, 0 when it cannot be opened.
int32_t Unzip_Extract(const char* archivePath, const char* folder, int32_t reportCount, int32_t reportStride,
                      char* reportBuffer);

// Posts the save-and-load event {"id": id, "status": status}.
void Unzip_PostResult(int32_t id, int32_t status);

// The object kind of the zip objects zip_create makes.
constexpr int32_t kObjectKindZipFile = 28;

// zip_create, zip_add_file and zip_save (ZipSave.cpp), then zip_unzip and
// zip_unzip_async.
void Unzip_RegisterBuiltins();
void ZipSave_RegisterBuiltins();
