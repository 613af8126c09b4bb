#include "runner/io/Zip.h"

#include <string.h>
#include <strings.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <unordered_set>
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

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// The most a deflate stream can give for each of its bytes: one length and
// distance pair of at least two bits makes at most 258 bytes.
constexpr uint64_t kMostInflatedPerByte = 1032;

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct DirEntry {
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
    uint32_t localOffset = 0;
    std::string rawCentral;  // the whole central header, kept for rewriting the archive
};

struct Directory {
    std::vector<DirEntry> entries;
    uint32_t offset = 0;  // as the end record gives it
    std::string comment;  // the archive comment
};

// An entry added since the archive was opened.
struct AddedEntry {
    std::string name;
    ZipSource* source = nullptr;  // owned
};

}  // namespace

struct ZipSource {
    ZipSourceCallback callback = nullptr;
    void* user = nullptr;
};

struct ZipArchive {
    const uint8_t* data = nullptr;  // the archive's bytes
    size_t length = 0;
    uint8_t* owned = nullptr;       // bytes read by Zip_OpenFile, freed with the archive
    std::vector<DirEntry> entries;  // as read at open
    std::vector<AddedEntry> added;  // entries added since, after those read
    std::unordered_set<std::string> names;  // every entry's name, once the first add made it
    std::string comment;            // the archive comment read at open
    IBuffer* input = nullptr;       // archives opened on buffers: the bytes read, and
    IBuffer* output = nullptr;      // where Zip_Commit writes the new archive
    std::vector<ZipEntryReader*> readers;  // open entry readers, cut off when the archive goes
    ZipError error = eZip_Ok;  // the last error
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
    e->versionNeeded = U16(p + 6);
    e->flags = U16(p + 8);
    e->method = U16(p + 10);
    e->time = U16(p + 12);
    e->date = U16(p + 14);
    e->crc = U32(p + 16);
    e->compressedSize = U32(p + 20);
    e->size = U32(p + 24);
    e->localOffset = U32(p + 42);
    e->rawName.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameLength);
    e->rawCentral.assign(reinterpret_cast<const char*>(p), total);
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
    const size_t commentLength = U16(p + 20);
    if (commentLength > remaining - kEndRecordSize) return eZip_NotAZip;
    dir->comment.assign(reinterpret_cast<const char*>(p + kEndRecordSize), commentLength);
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
ZipError ReadDirectory(const uint8_t* data, size_t length, std::vector<DirEntry>* entries, std::string* comment) {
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
    *comment = std::move(choice.comment);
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
    ZipError e = ReadDirectory(data, length, &archive->entries, &archive->comment);
    if (e != eZip_Ok) {
        SetError(error, e);
        delete archive;
        return nullptr;
    }
    return archive;
}

ZipArchive* Zip_OpenBuffer(IBuffer* input, ZipError* error, IBuffer* output) {
    if (input == nullptr) {
        SetError(error, eZip_InvalidArgument);
        return nullptr;
    }
    ZipArchive* archive = Zip_OpenMemory(input->data, size_t(input->usedSize), error);
    if (archive != nullptr) {
        archive->input = input;
        archive->output = output;
    }
    return archive;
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
    // A reader left open fails from now on instead of reading freed bytes.
    for (ZipEntryReader* r : archive->readers) {
        r->archive = nullptr;
        r->input = nullptr;
        r->inputLeft = 0;
        r->error = eZip_ArchiveClosed;
    }
    for (AddedEntry& e : archive->added) Zip_FreeSource(e.source);
    if (archive->owned != nullptr) Memory_Free(archive->owned);
    delete archive;
}

int32_t Zip_EntryCount(const ZipArchive* archive) {
    return archive == nullptr ? -1 : int32_t(archive->entries.size() + archive->added.size());
}

const char* Zip_EntryName(const ZipArchive* archive, int32_t index) {
    if (archive == nullptr || index < 0) return nullptr;
    const size_t i = size_t(index);
    if (i < archive->entries.size()) return archive->entries[i].name.c_str();
    if (i - archive->entries.size() < archive->added.size()) {
        return archive->added[i - archive->entries.size()].name.c_str();
    }
    return nullptr;
}

uint32_t Zip_EntrySize(const ZipArchive* archive, int32_t index) {
    if (archive == nullptr || index < 0 || size_t(index) >= archive->entries.size()) return 0;
    return archive->entries[size_t(index)].size;
}

namespace {

// zlib's memory comes from the engine allocator's hooks.
int StartRawInflate(void* stream) {
    auto* z = static_cast<z_stream*>(stream);
    z->zalloc = Memory_HookArrayAlloc;
    z->zfree = Memory_HookFreeUser;
    return inflateInit2(z, -MAX_WBITS);
}

}  // namespace

ZipInflateStart g_ZipInflateStart = &StartRawInflate;

ZipEntryReader* Zip_OpenEntry(ZipArchive* archive, int32_t index, ZipError* error) {
    SetError(error, eZip_Ok);
    if (archive == nullptr || index < 0 || size_t(index) >= archive->entries.size()) {
        // An added entry's data lives in its source until the archive is written.
        const bool added = archive != nullptr && index >= 0 && size_t(index) < size_t(Zip_EntryCount(archive));
        SetError(error, added ? eZip_Changed : eZip_InvalidArgument);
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
    // A directory size the data could never make would end every read short;
    // it is refused here, before a caller takes a block of that size (a few
    // hundred bytes of archive may claim 4 GiB).
    const uint64_t most = e.method == kMethodStored ? e.compressedSize : e.compressedSize * kMostInflatedPerByte;
    if (e.size > most) {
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
        if (g_ZipInflateStart(&reader->stream) != Z_OK) {
            delete reader;
            SetError(error, eZip_Zlib);
            return nullptr;
        }
        reader->inflating = true;
    }
    // Listed only once it is open: the archive cuts off the readers on its
    // list when it is freed.
    archive->readers.push_back(reader);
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
    if (r->archive != nullptr) {
        std::vector<ZipEntryReader*>& list = r->archive->readers;
        list.erase(std::remove(list.begin(), list.end(), r), list.end());
    }
    if (r->inflating) inflateEnd(&r->stream);
    delete r;
    return e;
}

// ---- writing ----

namespace {

// Data moves between sources, zlib and the output in blocks of this size.
constexpr size_t kBlock = 8192;
// What written headers say: version 2.0 (deflate) is needed to read them.
constexpr uint16_t kVersionNeeded = 20;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr size_t kDescriptorSize = 12;  // CRC and the two sizes, after an optional signature

// The block of a memory source.
struct MemorySource {
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t at = 0;
    int64_t created = 0;
    bool freeData = false;
};

int64_t MemorySourceCallback(void* user, void* data, uint64_t length, ZipSourceCommand command) {
    MemorySource* m = static_cast<MemorySource*>(user);
    switch (command) {
    case eZipSource_Open: m->at = 0; return 0;
    case eZipSource_Read: {
        const uint64_t n = std::min(length, m->length - m->at);
        if (n > 0) memcpy(data, m->data + m->at, size_t(n));
        m->at += n;
        return int64_t(n);
    }
    case eZipSource_Close: return 0;
    case eZipSource_Stat: {
        if (length < sizeof(ZipStat)) return -1;
        ZipStat* st = static_cast<ZipStat*>(data);
        *st = ZipStat();
        st->modified = m->created;
        st->size = uint32_t(m->length);
        return 0;
    }
    case eZipSource_Error: {
        if (length >= 2 * sizeof(int32_t)) memset(data, 0, 2 * sizeof(int32_t));
        return 0;
    }
    case eZipSource_Free:
        if (m->freeData) Memory_Free(const_cast<uint8_t*>(m->data));
        delete m;
        return 0;
    }
    return -1;
}

// The error a source reports for itself; a source that names none failed
// against its contract.
ZipError SourceError(ZipSource* source) {
    int32_t e[2] = {0, 0};
    source->callback(source->user, e, sizeof e, eZipSource_Error);
    return e[0] > 0 ? ZipError(e[0]) : eZip_Internal;
}

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// DOS time and date of a calendar time, in local time.
void DosTime(int64_t modified, uint16_t* time, uint16_t* date) {
    const time_t t = time_t(modified);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) {
        *time = 0;
        *date = (1 << 5) | 1;  // 1980-01-01, the earliest DOS date
        return;
    }
    *time = uint16_t((((local.tm_hour << 6) + local.tm_min) << 5) + local.tm_sec / 2);
    *date = uint16_t(((local.tm_year + 1900 - 1980) << 9) + ((local.tm_mon + 1) << 5) + local.tm_mday);
}

// Writes at the output buffer's position, growing it by doubling so that an
// archive written in small blocks is not copied over and over.
struct Writer {
    IBuffer* out;
    bool ok = true;

    uint32_t Position() const { return uint32_t(out->position); }
    void Bytes(const void* bytes, size_t n) {
        if (!ok || n == 0) return;
        const int64_t end = int64_t(out->position) + int64_t(n);
        if (end > kBufferMaxSize) {
            ok = false;
            return;
        }
        if (end > out->size && out->type == eBuffer_Grow) {
            out->Resize(int32_t(std::min<int64_t>(std::max<int64_t>(end, int64_t(out->size) * 2), kBufferMaxSize)));
        }
        if (out->WriteBytes(bytes, 1, int32_t(n)) != int32_t(n)) ok = false;
    }
    void Seek(uint32_t position) { out->Seek(eBufferSeek_Start, int32_t(position)); }
};

// The fields a written header carries.
struct Header {
    uint16_t method = kMethodDeflated;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0;  // of the local header
};

void WriteLocal(Writer* w, const std::string& name, const Header& h) {
    uint8_t p[kLocalHeaderSize];
    Put32(p, kLocalSignature);
    Put16(p + 4, kVersionNeeded);
    Put16(p + 6, 0);
    Put16(p + 8, h.method);
    Put16(p + 10, h.time);
    Put16(p + 12, h.date);
    Put32(p + 14, h.crc);
    Put32(p + 18, h.compressedSize);
    Put32(p + 22, h.size);
    Put16(p + 26, uint32_t(name.size()));
    Put16(p + 28, 0);
    w->Bytes(p, sizeof p);
    w->Bytes(name.data(), name.size());
}

void WriteCentral(Writer* w, const std::string& name, const Header& h) {
    uint8_t p[kCentralHeaderSize] = {};
    Put32(p, kCentralSignature);
    Put16(p + 6, kVersionNeeded);
    Put16(p + 10, h.method);
    Put16(p + 12, h.time);
    Put16(p + 14, h.date);
    Put32(p + 16, h.crc);
    Put32(p + 20, h.compressedSize);
    Put32(p + 24, h.size);
    Put16(p + 28, uint32_t(name.size()));
    Put32(p + 42, h.offset);
    w->Bytes(p, sizeof p);
    w->Bytes(name.data(), name.size());
}

// Deflates what the source delivers into the output; false with the error.
ZipError DeflateSource(ZipSource* source, Writer* w, Header* h) {
    z_stream s{};
    s.zalloc = Memory_HookArrayAlloc;
    s.zfree = Memory_HookFreeUser;
    if (deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return eZip_Zlib;
    uint8_t in[kBlock], out[kBlock];
    uint64_t size = 0, compressed = 0;
    uint32_t crc = uint32_t(crc32(0L, Z_NULL, 0));
    ZipError error = eZip_Ok;
    for (bool end = false; !end && error == eZip_Ok;) {
        const int64_t n = source->callback(source->user, in, sizeof in, eZipSource_Read);
        if (n < 0 || n > int64_t(sizeof in)) {
            error = n < 0 ? SourceError(source) : eZip_Internal;
            break;
        }
        end = n == 0;
        size += uint64_t(n);
        crc = uint32_t(crc32(crc, in, uInt(n)));
        s.next_in = in;
        s.avail_in = uInt(n);
        do {
            s.next_out = out;
            s.avail_out = sizeof out;
            const int z = deflate(&s, end ? Z_FINISH : Z_NO_FLUSH);
            if (z == Z_STREAM_ERROR) {
                error = eZip_Zlib;
                break;
            }
            const size_t produced = sizeof out - s.avail_out;
            compressed += produced;
            w->Bytes(out, produced);
        } while (s.avail_out == 0);
        // Without ZIP64 no entry may pass 4 GiB.
        if (size > UINT32_MAX || compressed > UINT32_MAX) error = eZip_Write;
        if (!w->ok && error == eZip_Ok) error = eZip_Write;
    }
    deflateEnd(&s);
    h->method = kMethodDeflated;
    h->crc = crc;
    h->size = uint32_t(size);
    h->compressedSize = uint32_t(compressed);
    return error;
}

// Copies already-compressed bytes as the source delivers them.
ZipError CopySource(ZipSource* source, Writer* w, const ZipStat& st, Header* h) {
    uint8_t block[kBlock];
    uint64_t copied = 0;
    for (;;) {
        const int64_t n = source->callback(source->user, block, sizeof block, eZipSource_Read);
        if (n < 0) return SourceError(source);
        if (n == 0 || n > int64_t(sizeof block)) break;
        copied += uint64_t(n);
        if (copied > UINT32_MAX) return eZip_Write;
        w->Bytes(block, size_t(n));
        if (!w->ok) return eZip_Write;
    }
    h->method = st.method;
    h->crc = st.crc;
    h->size = st.size;
    h->compressedSize = uint32_t(copied);
    return eZip_Ok;
}

// Writes an added entry's local header and data; its header fields for the
// central directory go to h.
ZipError WriteAdded(const AddedEntry& e, Writer* w, Header* h) {
    ZipSource* source = e.source;
    ZipStat st;
    if (source->callback(source->user, &st, sizeof st, eZipSource_Stat) < 0) return SourceError(source);
    if (source->callback(source->user, nullptr, 0, eZipSource_Open) < 0) return SourceError(source);
    DosTime(st.modified, &h->time, &h->date);
    h->offset = w->Position();
    h->method = st.method == kMethodStored ? kMethodDeflated : st.method;
    WriteLocal(w, e.name, *h);  // provisional: sizes and CRC follow once known
    const ZipError error = st.method == kMethodStored ? DeflateSource(source, w, h) : CopySource(source, w, st, h);
    source->callback(source->user, nullptr, 0, eZipSource_Close);
    if (error != eZip_Ok) return error;
    if (!w->ok) return eZip_Write;
    const uint32_t end = w->Position();
    w->Seek(h->offset);
    WriteLocal(w, e.name, *h);
    w->Seek(end);
    return w->ok ? eZip_Ok : eZip_Write;
}

// Copies an entry read at open, local header and data as they are; the
// central header is written later with the new offset.
ZipError CopyUnchanged(const ZipArchive* a, const DirEntry& e, Writer* w, uint32_t* offset) {
    const uint64_t local = e.localOffset;
    if (local + kLocalHeaderSize > a->length) return eZip_Inconsistent;
    const uint8_t* l = a->data + local;
    uint64_t length = kLocalHeaderSize + U16(l + 26) + U16(l + 28) + uint64_t(e.compressedSize);
    if ((U16(l + 6) & kFlagDataDescriptor) != 0) {
        const uint64_t at = local + length;
        length += kDescriptorSize;
        if (at + 4 <= a->length && U32(a->data + at) == kDescriptorSignature) length += 4;
    }
    if (local + length > a->length) return eZip_EndOfData;
    *offset = w->Position();
    w->Bytes(l, size_t(length));
    return w->ok ? eZip_Ok : eZip_Write;
}

}  // namespace

ZipSource* Zip_SourceFromCallback(ZipSourceCallback callback, void* user) {
    if (callback == nullptr) return nullptr;
    ZipSource* source = new ZipSource();
    source->callback = callback;
    source->user = user;
    return source;
}

ZipSource* Zip_SourceFromMemory(ZipArchive* archive, const void* data, int64_t length, bool freeData) {
    if (length < 0 || (data == nullptr && length > 0) || uint64_t(length) > UINT32_MAX) {
        if (archive != nullptr) archive->error = eZip_InvalidArgument;
        return nullptr;
    }
    MemorySource* m = new MemorySource();
    m->data = static_cast<const uint8_t*>(data);
    m->length = uint64_t(length);
    m->created = int64_t(time(nullptr));
    m->freeData = freeData;
    return Zip_SourceFromCallback(MemorySourceCallback, m);
}

void Zip_FreeSource(ZipSource* source) {
    if (source == nullptr) return;
    source->callback(source->user, nullptr, 0, eZipSource_Free);
    delete source;
}

int32_t Zip_AddEntry(ZipArchive* archive, const char* name, ZipSource* source) {
    if (archive == nullptr) return -1;
    if (name == nullptr || source == nullptr || strlen(name) > UINT16_MAX) {
        archive->error = eZip_InvalidArgument;
        return -1;
    }
    // Names are looked up in a set, so that adding many entries stays linear.
    if (archive->names.empty()) {
        for (const DirEntry& e : archive->entries) archive->names.insert(e.name);
    }
    if (!archive->names.insert(name).second) {
        archive->error = eZip_Exists;
        return -1;
    }
    AddedEntry e;
    e.name = name;
    e.source = source;
    archive->added.push_back(std::move(e));
    return Zip_EntryCount(archive) - 1;
}

int32_t Zip_Commit(ZipArchive* archive) {
    if (archive == nullptr) return -1;
    if (archive->added.empty()) {
        Zip_Free(archive);
        return 0;
    }
    if (archive->input == nullptr || archive->output == nullptr) {
        archive->error = eZip_InvalidArgument;
        return -1;
    }
    Writer w{archive->output};
    std::vector<Header> unchanged(archive->entries.size());
    std::vector<Header> added(archive->added.size());
    ZipError error = eZip_Ok;
    for (size_t i = 0; i < archive->entries.size() && error == eZip_Ok; ++i) {
        error = CopyUnchanged(archive, archive->entries[i], &w, &unchanged[i].offset);
    }
    for (size_t i = 0; i < archive->added.size() && error == eZip_Ok; ++i) {
        error = WriteAdded(archive->added[i], &w, &added[i]);
    }
    const uint32_t directoryOffset = w.Position();
    for (size_t i = 0; i < archive->entries.size() && error == eZip_Ok; ++i) {
        std::string central = archive->entries[i].rawCentral;
        Put32(reinterpret_cast<uint8_t*>(&central[42]), unchanged[i].offset);
        w.Bytes(central.data(), central.size());
    }
    for (size_t i = 0; i < archive->added.size() && error == eZip_Ok; ++i) {
        WriteCentral(&w, archive->added[i].name, added[i]);
    }
    if (error == eZip_Ok) {
        const size_t count = archive->entries.size() + archive->added.size();
        uint8_t end[kEndRecordSize] = {};
        Put32(end, kEndSignature);
        Put16(end + 8, uint32_t(count % 65536));
        Put16(end + 10, uint32_t(count % 65536));
        Put32(end + 12, w.Position() - directoryOffset);
        Put32(end + 16, directoryOffset);
        Put16(end + 20, uint32_t(archive->comment.size()));
        w.Bytes(end, sizeof end);
        w.Bytes(archive->comment.data(), archive->comment.size());
        if (!w.ok) error = eZip_Write;
    }
    if (error != eZip_Ok) {
        archive->error = error;
        return -1;
    }
    // The input now holds exactly the new archive.
    IBuffer* input = archive->input;
    IBuffer* output = archive->output;
    Zip_Free(archive);
    input->Resize(0);
    input->usedSize = 0;
    output->CopyTo(0, output->usedSize, input, 0, true);
    return 0;
}
