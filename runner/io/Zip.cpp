#include "runner/io/Zip.h"

#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/io/Buffer.h"
#include "runner/io/FilePath.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
// The end record is followed by at most a 65535-byte comment, so it lies in
// the last 22 + 65535 bytes (plus one byte of slack).
constexpr size_t kTailScan = 65558;
// A count of 0 with a non-empty directory means the 16-bit count wrapped.
constexpr uint32_t kWrappedCount = 65536;
// Flag bit 3: sizes and CRC follow the data in a descriptor.
constexpr uint16_t kFlagDataDescriptor = 1u << 3;
// Made-by host 3 (Unix) keeps the file mode in the high 16 attribute bits.
constexpr uint16_t kHostUnix = 3;
constexpr uint32_t kModeTypeMask = 0170000;
constexpr uint32_t kModeLink = 0120000;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct DirEntry {
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    std::string name;  // NUL bytes replaced by spaces
    std::string rawName;
    uint32_t externalAttributes = 0;
    uint32_t localOffset = 0;
};

struct Directory {
    std::vector<DirEntry> entries;
    uint32_t offset = 0;  // as the end record gives it
};

}  // namespace

struct ZipArchive {
    const uint8_t* data = nullptr;  // the archive's bytes
    size_t length = 0;
    uint8_t* owned = nullptr;       // bytes read by Zip_OpenFile, freed with the archive
    std::vector<DirEntry> entries;
};

struct ZipEntryReader {
    ZipArchive* archive = nullptr;
    ZipError error = eZip_Ok;
    uint16_t method = 0;
    uint32_t expectedCrc = 0;
    uint32_t crc = 0;
    uint32_t toDeliver = 0;        // uncompressed bytes still to deliver
    const uint8_t* input = nullptr;  // compressed bytes not yet used
    uint32_t inputLeft = 0;
    bool finished = false;
    bool inflating = false;
    z_stream stream{};
};

namespace {

// Parses the central header at p (at most `left` bytes); false when it does
// not fit or has the wrong signature. *used is its full length.
bool ParseCentral(const uint8_t* p, size_t left, DirEntry* e, size_t* used) {
    if (left < kCentralHeaderSize || U32(p) != kCentralSignature) return false;
    const size_t nameLength = U16(p + 28), extraLength = U16(p + 30), commentLength = U16(p + 32);
    const size_t total = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (left < total) return false;
    e->versionMadeBy = U16(p + 4);
    e->versionNeeded = U16(p + 6);
    e->flags = U16(p + 8);
    e->method = U16(p + 10);
    e->time = U16(p + 12);
    e->date = U16(p + 14);
    e->crc = U32(p + 16);
    e->compressedSize = U32(p + 20);
    e->size = U32(p + 24);
    e->externalAttributes = U32(p + 38);
    e->localOffset = U32(p + 42);
    e->rawName.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameLength);
    e->name = e->rawName;
    std::replace(e->name.begin(), e->name.end(), '\0', ' ');
    *used = total;
    return true;
}

// Tries the end record at `record`; fills the directory or gives the error.
ZipError TryEndRecord(const uint8_t* data, size_t length, size_t record, size_t tailStart, Directory* dir) {
    const size_t remaining = length - record;
    if (remaining < kEndRecordSize) return eZip_NotAZip;
    const uint8_t* p = data + record;
    if (U16(p + 4) != 0 || U16(p + 6) != 0) return eZip_MultiDisk;
    if (U16(p + 8) != U16(p + 10)) return eZip_NotAZip;
    const uint32_t dirSize = U32(p + 12);
    const uint32_t dirOffset = U32(p + 16);
    if (U16(p + 20) > remaining - kEndRecordSize) return eZip_NotAZip;
    uint32_t count = U16(p + 10);
    if (count == 0) {
        if (dirSize == 0) return eZip_NotAZip;  // a directory without entries
        count = kWrappedCount;
    }
    // A directory that fits in the scanned tail is taken from just before the
    // record; otherwise from the offset the record gives.
    size_t start;
    if (dirSize < record - tailStart) {
        start = record - dirSize;
    } else {
        if (dirOffset > length || dirSize > length - dirOffset) return eZip_Read;
        start = dirOffset;
    }
    dir->entries.clear();
    dir->entries.reserve(std::min<uint32_t>(count, dirSize / kCentralHeaderSize + 1));
    dir->offset = dirOffset;
    size_t at = start;
    const size_t end = start + dirSize;
    for (uint32_t i = 0; i < count; ++i) {
        DirEntry e;
        size_t used = 0;
        if (!ParseCentral(data + at, end - at, &e, &used)) return eZip_NotAZip;
        at += used;
        dir->entries.push_back(std::move(e));
    }
    return eZip_Ok;
}

// The span of the archive's local data that the directory describes, after
// checking that every local header agrees with its central header; an error
// when they disagree.
ZipError ConsistencySpan(const uint8_t* data, size_t length, const Directory& dir, uint64_t* span) {
    uint64_t lowest = UINT64_MAX, highest = 0;
    for (const DirEntry& e : dir.entries) {
        lowest = std::min<uint64_t>(lowest, e.localOffset);
        highest = std::max<uint64_t>(highest,
                                     uint64_t(e.localOffset) + kLocalHeaderSize + e.rawName.size() + e.compressedSize);
        if (highest > dir.offset) return eZip_NotAZip;
        if (uint64_t(e.localOffset) + kLocalHeaderSize > length) return eZip_Inconsistent;
        const uint8_t* l = data + e.localOffset;
        if (U32(l) != kLocalSignature) return eZip_Inconsistent;
        const uint16_t nameLength = U16(l + 26);
        if (U16(l + 4) != e.versionNeeded || U16(l + 8) != e.method || U16(l + 10) != e.time ||
            U16(l + 12) != e.date || nameLength != e.rawName.size() ||
            uint64_t(e.localOffset) + kLocalHeaderSize + nameLength > length ||
            memcmp(l + kLocalHeaderSize, e.rawName.data(), nameLength) != 0) {
            return eZip_Inconsistent;
        }
        const uint32_t crc = U32(l + 14), compressed = U32(l + 18), size = U32(l + 22);
        if ((U16(l + 6) & kFlagDataDescriptor) != 0) {
            if (crc != 0 || compressed != 0 || size != 0) return eZip_Inconsistent;
        } else if (crc != e.crc || compressed != e.compressedSize || size != e.size) {
            return eZip_Inconsistent;
        }
    }
    *span = dir.entries.empty() ? 0 : highest - lowest;
    return eZip_Ok;
}

// Every end-record signature in the tail is a candidate; the first valid one
// is taken unless a later valid one describes a larger consistent span.
ZipError ReadDirectory(const uint8_t* data, size_t length, std::vector<DirEntry>* entries) {
    const size_t tailStart = length - std::min(length, kTailScan);
    ZipError lastError = eZip_NotAZip;
    bool haveChoice = false;
    bool compared = false;
    Directory choice;
    uint64_t choiceSpan = 0;
    ZipError choiceSpanError = eZip_Ok;
    for (size_t at = tailStart; at + 4 <= length; ++at) {
        if (U32(data + at) != kEndSignature) continue;
        Directory candidate;
        ZipError e = TryEndRecord(data, length, at, tailStart, &candidate);
        if (e != eZip_Ok) {
            lastError = e;
            continue;
        }
        if (!haveChoice) {
            choice = std::move(candidate);
            haveChoice = true;
            continue;
        }
        if (!compared) {
            choiceSpanError = ConsistencySpan(data, length, choice, &choiceSpan);
            compared = true;
        }
        uint64_t span = 0;
        if (ConsistencySpan(data, length, candidate, &span) == eZip_Ok &&
            (choiceSpanError != eZip_Ok || span > choiceSpan)) {
            choice = std::move(candidate);
            choiceSpan = span;
            choiceSpanError = eZip_Ok;
        }
    }
    if (!haveChoice) return lastError;
    if (compared && choiceSpanError != eZip_Ok) return choiceSpanError;
    *entries = std::move(choice.entries);
    return eZip_Ok;
}

void SetError(ZipError* out, ZipError e) {
    if (out != nullptr) *out = e;
}

}  // namespace

ZipArchive* Zip_OpenMemory(const uint8_t* data, size_t length, ZipError* error) {
    SetError(error, eZip_Ok);
    if (data == nullptr && length > 0) {
        SetError(error, eZip_InvalidArgument);
        return nullptr;
    }
    ZipArchive* archive = new ZipArchive();
    archive->data = data;
    archive->length = length;
    if (length == 0) return archive;
    ZipError e = ReadDirectory(data, length, &archive->entries);
    if (e != eZip_Ok) {
        SetError(error, e);
        delete archive;
        return nullptr;
    }
    return archive;
}

ZipArchive* Zip_OpenBuffer(IBuffer* input, ZipError* error) {
    if (input == nullptr) {
        SetError(error, eZip_InvalidArgument);
        return nullptr;
    }
    return Zip_OpenMemory(input->data, size_t(input->usedSize), error);
}

ZipArchive* Zip_OpenFile(const char* path, ZipError* error) {
    if (path == nullptr) {
        SetError(error, eZip_InvalidArgument);
        return nullptr;
    }
    uint32_t size = 0;
    uint8_t* bytes = File_ReadWhole(path, &size);
    if (bytes == nullptr) {
        SetError(error, eZip_Open);
        return nullptr;
    }
    ZipArchive* archive = Zip_OpenMemory(bytes, size, error);
    if (archive == nullptr) {
        Memory_Free(bytes);
        return nullptr;
    }
    archive->owned = bytes;
    return archive;
}

void Zip_Free(ZipArchive* archive) {
    if (archive == nullptr) return;
    if (archive->owned != nullptr) Memory_Free(archive->owned);
    delete archive;
}

int32_t Zip_EntryCount(const ZipArchive* archive) {
    return archive == nullptr ? -1 : int32_t(archive->entries.size());
}

const char* Zip_EntryName(const ZipArchive* archive, int32_t index) {
    if (archive == nullptr || index < 0 || size_t(index) >= archive->entries.size()) return nullptr;
    return archive->entries[size_t(index)].name.c_str();
}

uint32_t Zip_EntrySize(const ZipArchive* archive, int32_t index) {
    if (archive == nullptr || index < 0 || size_t(index) >= archive->entries.size()) return 0;
    return archive->entries[size_t(index)].size;
}

bool Zip_EntryIsLink(const ZipArchive* archive, int32_t index) {
    if (archive == nullptr || index < 0 || size_t(index) >= archive->entries.size()) return false;
    const DirEntry& e = archive->entries[size_t(index)];
    return (e.versionMadeBy >> 8) == kHostUnix && ((e.externalAttributes >> 16) & kModeTypeMask) == kModeLink;
}

int32_t Zip_FindEntry(const ZipArchive* archive, const char* name) {
    if (archive == nullptr || name == nullptr) return -1;
    for (size_t i = 0; i < archive->entries.size(); ++i) {
        if (archive->entries[i].name == name) return int32_t(i);
    }
    return -1;
}

ZipEntryReader* Zip_OpenEntry(ZipArchive* archive, int32_t index, ZipError* error) {
    SetError(error, eZip_Ok);
    if (archive == nullptr || index < 0 || size_t(index) >= archive->entries.size()) {
        SetError(error, eZip_InvalidArgument);
        return nullptr;
    }
    const DirEntry& e = archive->entries[size_t(index)];
    if (e.method != kMethodStored && e.method != kMethodDeflated) {
        SetError(error, eZip_MethodNotSupported);
        return nullptr;
    }
    // The data follows the local header, whose name and extra field may differ
    // in length from the central header's.
    const uint64_t local = e.localOffset;
    if (local + kLocalHeaderSize > archive->length || U32(archive->data + local) != kLocalSignature) {
        SetError(error, eZip_Inconsistent);
        return nullptr;
    }
    const uint8_t* l = archive->data + local;
    const uint64_t start = local + kLocalHeaderSize + U16(l + 26) + U16(l + 28);
    if (start > archive->length || e.compressedSize > archive->length - start) {
        SetError(error, eZip_EndOfData);
        return nullptr;
    }
    ZipEntryReader* reader = new ZipEntryReader();
    reader->archive = archive;
    reader->method = e.method;
    reader->expectedCrc = e.crc;
    reader->crc = uint32_t(crc32(0L, Z_NULL, 0));
    reader->toDeliver = e.size;
    reader->input = archive->data + start;
    reader->inputLeft = e.compressedSize;
    if (e.method == kMethodDeflated) {
        if (inflateInit2(&reader->stream, -MAX_WBITS) != Z_OK) {
            delete reader;
            SetError(error, eZip_Zlib);
            return nullptr;
        }
        reader->inflating = true;
    }
    return reader;
}

namespace {

// Ends the entry: the CRC of everything delivered must be the directory's.
int64_t Finish(ZipEntryReader* r, int64_t delivered) {
    r->finished = true;
    if (r->crc != r->expectedCrc) {
        r->error = eZip_Crc;
        return -1;
    }
    return delivered;
}

}  // namespace

int64_t Zip_ReadEntry(ZipEntryReader* r, void* block, size_t size) {
    if (r == nullptr || (block == nullptr && size > 0)) return -1;
    if (r->error != eZip_Ok) return -1;
    if (r->finished) return 0;
    if (r->toDeliver == 0) return Finish(r, 0);
    if (size == 0) return 0;
    // Never more than the directory's size, whatever the data would give.
    const uint32_t want = uint32_t(std::min<uint64_t>(size, r->toDeliver));
    if (r->method == kMethodStored) {
        if (r->inputLeft == 0) {
            r->error = eZip_EndOfData;
            return -1;
        }
        const uint32_t n = std::min(want, r->inputLeft);
        memcpy(block, r->input, n);
        r->input += n;
        r->inputLeft -= n;
        r->toDeliver -= n;
        r->crc = uint32_t(crc32(r->crc, static_cast<const Bytef*>(block), n));
        if (r->toDeliver == 0) return Finish(r, n);
        return n;
    }
    z_stream& s = r->stream;
    s.next_out = static_cast<Bytef*>(block);
    s.avail_out = want;
    while (s.avail_out > 0) {
        s.next_in = const_cast<Bytef*>(r->input);
        s.avail_in = r->inputLeft;
        const uInt before = s.avail_in;
        const uInt outBefore = s.avail_out;
        int z = inflate(&s, Z_NO_FLUSH);
        const uInt used = before - s.avail_in;
        r->input += used;
        r->inputLeft -= used;
        if (z == Z_STREAM_END) break;
        if (z != Z_OK && z != Z_BUF_ERROR) {
            r->error = eZip_Zlib;
            return -1;
        }
        if (used == 0 && s.avail_out == outBefore) {
            // No progress: the compressed data ran out before the stream ended.
            r->error = r->inputLeft == 0 ? eZip_Inconsistent : eZip_Zlib;
            return -1;
        }
    }
    const uint32_t produced = want - s.avail_out;
    r->crc = uint32_t(crc32(r->crc, static_cast<const Bytef*>(block), produced));
    r->toDeliver -= produced;
    if (r->toDeliver == 0) return Finish(r, produced);
    if (produced == 0) {
        // The stream ended short of the directory's size.
        r->error = eZip_Inconsistent;
        return -1;
    }
    return produced;
}

ZipError Zip_CloseEntry(ZipEntryReader* r) {
    if (r == nullptr) return eZip_InvalidArgument;
    ZipError e = r->error;
    if (r->inflating) inflateEnd(&r->stream);
    delete r;
    return e;
}
