// Reading ZIP archives: the end record and central directory of a single-disk
// archive without ZIP64 or encryption, and the data of stored and deflated
// entries with their CRC-32 checked. Sizes and CRC come from the central
// directory, so archives whose local headers defer them to data descriptors
// read as well.
//
// An archive is read from memory: Zip_OpenFile reads the file whole first.
// An archive and its readers are used by one thread at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>

class IBuffer;

// What went wrong, kept by the archive or the reader.
enum ZipError : int32_t {
    eZip_Ok = 0,
    eZip_MultiDisk,
    eZip_Read,
    eZip_Crc,
    eZip_NoSuchEntry,
    eZip_Open,
    eZip_Zlib,
    eZip_Memory,
    eZip_MethodNotSupported,
    eZip_EndOfData,
    eZip_InvalidArgument,
    eZip_NotAZip,
    eZip_Inconsistent,
};

struct ZipArchive;
struct ZipEntryReader;

// The archive in the file at path (UTF-8). A file of zero bytes is an archive
// with no entries. Null, with the error, when the file cannot be read or its
// directory is not a valid one.
ZipArchive* Zip_OpenFile(const char* path, ZipError* error);
// The archive in the buffer's used bytes, read in place: the buffer must
// outlive the archive and not change while it is open.
ZipArchive* Zip_OpenBuffer(IBuffer* input, ZipError* error);
// The archive in bytes [data, data + length), read in place.
ZipArchive* Zip_OpenMemory(const uint8_t* data, size_t length, ZipError* error);
// Frees the archive (and the file bytes Zip_OpenFile read). Every reader must
// be closed first.
void Zip_Free(ZipArchive* archive);

// Number of entries; -1 for a null archive.
int32_t Zip_EntryCount(const ZipArchive* archive);
// The entry's name as stored (NUL bytes inside it read as spaces); null for
// an index out of range.
const char* Zip_EntryName(const ZipArchive* archive, int32_t index);
// The entry's uncompressed size from the directory; 0 for a bad index.
uint32_t Zip_EntrySize(const ZipArchive* archive, int32_t index);
// Whether the directory marks the entry as a symbolic link (made on a Unix
// host with the link file type in its attributes).
bool Zip_EntryIsLink(const ZipArchive* archive, int32_t index);
// The index of the first entry with exactly that name, or -1.
int32_t Zip_FindEntry(const ZipArchive* archive, const char* name);

// A reader of the entry's uncompressed bytes; null (error set) for a bad
// index or an unsupported method.
ZipEntryReader* Zip_OpenEntry(ZipArchive* archive, int32_t index, ZipError* error);
// Up to size bytes into block: the count delivered, 0 at the end, -1 on an
// error (a CRC mismatch once the whole entry was read, a zlib error, or data
// that ends early).
int64_t Zip_ReadEntry(ZipEntryReader* reader, void* block, size_t size);
// Closes the reader; gives its error (eZip_Ok when none).
ZipError Zip_CloseEntry(ZipEntryReader* reader);
