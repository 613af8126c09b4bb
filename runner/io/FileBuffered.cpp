/*
 * Keeps a file as a byte vector with a position, so reading, writing and seeking touch memory
 * alone. BufferedFile_Open or BufferedFile_FromBytes creates the object and the caller owns it;
 * BufferedFile_Close is where changes get written, and it destroys the object. The position may
 * lie beyond the data, so the reading functions compare it with the size before they touch a byte.
 * Apart from BufferedFile_Close, the functions taking a file expect a non-null one.
 */
#include "runner/io/FileBuffered.h"

#include <stdlib.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/io/Buffer.h"
#include "runner/io/FilePath.h"

namespace {

// The longest number text ReadReal looks at; longer digit runs are cut.
constexpr size_t kMaxNumberText = 1024;

bool HasLetter(const char* mode, char letter) { return strchr(mode, letter) != nullptr; }

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// No path (a name the save area refused) gives no file in any mode, writing
// too: a file whose close could write nothing would take the game's writes
// and drop them, so the open fails and the caller reports it instead.
BufferedFile* BufferedFile_Open(const char* path, const char* mode) {
    if (path == nullptr || path[0] == '\0' || mode == nullptr) return nullptr;
    BufferedFile* file = nullptr;
    if (HasLetter(mode, 'r') || HasLetter(mode, 'a')) {
        uint32_t size = 0;
        // The bundle is asked before the save area. The loaded buffer belongs to this function,
        // which copies it into data and frees it.
        uint8_t* bytes = File_LoadFromBundle(path, &size);
        if (bytes == nullptr) bytes = File_LoadFromSave(path, &size);
        if (bytes != nullptr) {
            file = new BufferedFile;
            file->data.assign(bytes, bytes + size);
            // The mark stays in data and the position merely starts after it, so a later seek to 0
            // reads it again. The size test comes first so that three bytes exist to compare.
            if (HasLetter(mode, 't') && size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
                file->position = 3;
            }
            Memory_Free(bytes);
        }
    }
    // Bytes loaded above are kept, so "rw" edits an existing file, while "w" loads nothing and
    // starts empty. With a writing mode a missing file is no failure.
    if (HasLetter(mode, 'w') || HasLetter(mode, 'a') || HasLetter(mode, '+')) {
        if (file != nullptr && HasLetter(mode, 'a')) file->position = file->data.size();
        if (file == nullptr) file = new BufferedFile;
        file->name = path;
        file->named = true;
        file->writable = true;
    }
    if (file != nullptr) file->text = HasLetter(mode, 't');
    return file;
}

BufferedFile* BufferedFile_FromBytes(const void* bytes, size_t length) {
    BufferedFile* file = new BufferedFile;
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    if (at != nullptr) file->data.assign(at, at + length);
    return file;
}

bool BufferedFile_Close(BufferedFile* file) {
    if (file == nullptr) return false;
    bool written = false;
    if (file->writable && file->named) {
        written = File_WriteToSave(file->name.c_str(), file->data.data(), file->data.size());
    }
    // The object goes away even when the write failed, so the caller must not use it again,
    // whatever the result.
    delete file;
    return written;
}

size_t BufferedFile_Read(BufferedFile* file, void* destination, size_t size, size_t count) {
    // Leaving here when the position is past the end also keeps the subtraction below from
    // wrapping.
    if (file->position >= file->data.size() || size == 0) return 0;
    size_t wanted = size * count;
    size_t available = file->data.size() - file->position;
    size_t n = wanted < available ? wanted : available;
    memcpy(destination, file->data.data() + file->position, n);
    file->position += n;
    // The result counts bytes, not items, and a partial item is delivered: size 4 and count 3 with
    // 10 bytes left gives 10.
    return n;
}

size_t BufferedFile_Write(BufferedFile* file, const void* source, size_t size, size_t count) {
    size_t n = size * count;
    if (n == 0) return 0;
    // A file's bytes live in one buffer: a write that would take it past the
    // largest buffer (after a seek far beyond the end) writes nothing, as a
    // full buffer refuses it, instead of asking for more memory than exists.
    if (file->position > size_t(kBufferMaxSize) || n > size_t(kBufferMaxSize) - file->position) return 0;
    // A gap left by seeking past the end is filled with zeros: 2 bytes written at position 10 of a
    // 4-byte file make it 12 bytes long, with 4 to 9 zero.
    if (file->position + n > file->data.size()) file->data.resize(file->position + n, 0);
    memcpy(file->data.data() + file->position, source, n);
    file->position += n;
    return n;
}

size_t BufferedFile_WriteText(BufferedFile* file, const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    std::string converted;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
        converted += text[i];
    }
    return BufferedFile_Write(file, converted.data(), 1, converted.size());
}

int BufferedFile_GetChar(BufferedFile* file) {
    if (file->position >= file->data.size()) {
        // Moving past the end lets a caller tell the end marker from a real 0xFF byte: only at the
        // end does the position exceed the data size.
        ++file->position;
        return kBufferedFileEnd;
    }
    return file->data[file->position++];
}

size_t BufferedFile_ReadReal(BufferedFile* file, double* out) {
    size_t start = file->position;
    while (file->position < file->data.size() && IsSpace(file->data[file->position])) ++file->position;
    *out = 0.0;
    if (file->position >= file->data.size()) return file->position - start;
    size_t available = file->data.size() - file->position;
    if (available > kMaxNumberText) available = kMaxNumberText;
    // strtod needs a terminating zero, which data does not have, so it parses a bounded copy.
    std::string text(reinterpret_cast<const char*>(file->data.data() + file->position), available);
    char* end = nullptr;
    double value = strtod(text.c_str(), &end);
    // Zero when no number starts here; the position then stays after the white space. For "
    // 12.5x" the result is 6, two spaces and four characters, and the position rests on the x.
    size_t used = size_t(end - text.c_str());
    if (used > 0) *out = value;
    file->position += used;
    return file->position - start;
}

size_t BufferedFile_Seek(BufferedFile* file, int64_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = int64_t(file->position); break;
        case 2: base = int64_t(file->data.size()); break;
        default: return file->position;
    }
    int64_t target = base + offset;
    // Clamped at the start but not at the end: in a 10-byte file, origin 2 with offset -3 gives 7,
    // with -20 gives 0, and with 5 gives 15.
    file->position = target < 0 ? 0 : size_t(target);
    return file->position;
}

size_t BufferedFile_Tell(const BufferedFile* file) { return file->position; }

bool BufferedFile_Eof(const BufferedFile* file) { return file->position >= file->data.size(); }

bool BufferedFile_Eoln(const BufferedFile* file) {
    // The end of the data counts as a line end, so a loop that runs until end of line also stops
    // on a last line without a break.
    if (file->position >= file->data.size()) return true;
    uint8_t c = file->data[file->position];
    return c == '\r' || c == '\n';
}
