// ZIP archives: reading the end record and central directory of a single-disk
// archive without ZIP64 or encryption, and the data of stored and deflated
// entries with their CRC-32 checked; writing new archives into a buffer.
// Sizes and CRC come from the central directory, so archives whose local
// headers defer them to data descriptors read as well. Written archives never
// use data descriptors; their entries are raw deflate at level 9.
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
    eZip_Exists,    // an added name is already used
    eZip_Changed,   // an added entry has no data to read back
    eZip_Write,     // the output buffer refused bytes
    eZip_Internal,  // a source answered against its contract
    eZip_ArchiveClosed,  // the reader's archive was freed while it was open
};

struct ZipArchive;
struct ZipEntryReader;

// The archive in the file at path (UTF-8). A file of zero bytes is an archive
// with no entries. Null, with the error, when the file cannot be read or its
// directory is not a valid one.
ZipArchive* Zip_OpenFile(const char* path, ZipError* error);
// The archive in the buffer's used bytes, read in place: the buffer must
// outlive the archive and not change while it is open. An empty input gives a
// new archive with no entries. Zip_Commit writes to output (when given) and
// then copies the new archive into input.
ZipArchive* Zip_OpenBuffer(IBuffer* input, ZipError* error, IBuffer* output = nullptr);
// The archive in bytes [data, data + length), read in place.
ZipArchive* Zip_OpenMemory(const uint8_t* data, size_t length, ZipError* error);
// Frees the archive (and the file bytes Zip_OpenFile read). Readers still
// open fail from then on with eZip_ArchiveClosed; each must still be closed.
void Zip_Free(ZipArchive* archive);

// Number of entries (those read at open, then those added); -1 for a null
// archive.
int32_t Zip_EntryCount(const ZipArchive* archive);
// The entry's name as stored (NUL bytes inside it read as spaces), or the
// name it was added under; null for an index out of range.
const char* Zip_EntryName(const ZipArchive* archive, int32_t index);
// The entry's uncompressed size from the directory; 0 for a bad index.
uint32_t Zip_EntrySize(const ZipArchive* archive, int32_t index);

// A reader of the entry's uncompressed bytes; null (error set) for a bad
// index, an added entry, an unsupported method, or data that ends early:
// also a directory size the entry's data cannot make (more than stored data
// holds, or more than 1032 bytes for each deflated byte).
ZipEntryReader* Zip_OpenEntry(ZipArchive* archive, int32_t index, ZipError* error);
// Up to size bytes into block: the count delivered, 0 at the end, -1 on an
// error (a CRC mismatch once the whole entry was read, a zlib error, or data
// that ends early).
int64_t Zip_ReadEntry(ZipEntryReader* reader, void* block, size_t size);
// Closes the reader; gives its error (eZip_Ok when none).
ZipError Zip_CloseEntry(ZipEntryReader* reader);
// Starts a reader's raw inflate stream (its argument is the reader's zlib
// stream): zlib's own start unless a test swaps it to see one that fails.
// 0 when started.
typedef int (*ZipInflateStart)(void* stream);
extern ZipInflateStart g_ZipInflateStart;

// ---- writing ----

// What a data source is asked.
enum ZipSourceCommand : int32_t {
    eZipSource_Open,   // rewind to the first byte; 0 or -1
    eZipSource_Read,   // up to length bytes into data; the count, 0 at the end, -1
    eZipSource_Close,  // 0
    eZipSource_Stat,   // fill the ZipStat at data (length is its size); 0 or -1
    eZipSource_Error,  // two int32_t at data: error kind and system error; 0
    eZipSource_Free,   // release what the user value holds; 0
};

// What a source says of its data.
struct ZipStat {
    uint32_t crc = 0;             // of the uncompressed bytes (method other than 0 only)
    int64_t modified = 0;         // calendar time (seconds since the epoch)
    uint32_t size = 0;            // uncompressed bytes
    uint32_t compressedSize = 0;  // bytes the source delivers (method other than 0 only)
    uint16_t method = 0;          // 0: plain bytes, deflated when written; else copied as they are
};

typedef int64_t (*ZipSourceCallback)(void* user, void* data, uint64_t length, ZipSourceCommand command);
struct ZipSource;

// A source answering through the callback.
ZipSource* Zip_SourceFromCallback(ZipSourceCallback callback, void* user);
// A source serving [data, data + length) without copying it, stamped with the
// time of this call; the block is freed (engine allocator) with the source
// when freeData is set. Null (the archive's error set) for a negative length
// or a null block with a positive length.
ZipSource* Zip_SourceFromMemory(ZipArchive* archive, const void* data, int64_t length, bool freeData);
// Sends the free command and releases the source.
void Zip_FreeSource(ZipSource* source);

// Adds an entry whose data the source gives; the archive owns the source from
// then on. The new entry's index, or -1 (error set: invalid argument for a
// null name or source, exists for a name in use) with the source still the
// caller's and the entries as they were.
int32_t Zip_AddEntry(ZipArchive* archive, const char* name, ZipSource* source);
// Writes the archive with its added entries to the output buffer from its
// position, copies it over the input buffer and frees the archive: 0. An
// archive without added entries is only freed (0). -1, with the archive still
// open and its error set, when a source or a write fails; the output may then
// hold a partial archive and the input is unchanged.
int32_t Zip_Commit(ZipArchive* archive);
