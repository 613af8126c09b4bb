// The sound chunks of the data package and the audio group files beside it.
// "SOND" describes the sounds, "AUDO" holds the data of group 0, "AGRP" names
// the groups; "audiogroup%d.dat" holds the data of every other group.
//
// Both come from outside the program: every offset, count and byte count is
// checked against the real size before the library sees it, so a sound's data
// block always lies wholly inside its package or group file.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/base/PackageRead.h"

// Chunk readers (run before the library starts). With "-noaudio" they pass
// the chunk over (true), the sound names kept. An offset of 0 names nothing
// (a sound without a name or a file name still loads); a record that does not
// lie inside the package refuses the chunk (false, with a line on the debug
// console).
bool Sound_LoadChunk(const DataPackage_Chunk& chunk);

// The names of the last package's sounds, read by Sound_LoadChunk in every
// audio state ("-noaudio" included), for checking the package against what
// the game names. Null for an index without a named sound.
int32_t Sound_PackageCount();
const char* Sound_PackageName(int32_t index);
// Forgets them (the package goes).
void Sound_ForgetPackageNames();
bool AudioData_LoadChunk(const DataPackage_Chunk& chunk);
bool AudioGroup_LoadChunk(const DataPackage_Chunk& chunk);

// Whether an audio group file's contents are well formed: the "AUDO" tag at 8,
// a non-zero chunk size at 12, a block count at 16 whose offset table fits,
// and every data block (u32 byte count, then the bytes) inside the file. On
// false *reason tells what is wrong.
bool AudioGroupFile_Check(const uint8_t* data, size_t size, const char** reason);
