// Whole-file buffered files: opening for reading loads the whole file into
// memory, reads and writes work on that copy, and a file opened for writing
// reaches the disk in one piece when it is closed (through the save area).
// The text and binary file built-ins hold one of these per open handle.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct BufferedFile {
    std::vector<uint8_t> data;  // the file's bytes; its size is the data length
    size_t position = 0;        // may lie past the end (reads there find nothing)
    bool text = false;          // opened with 't'
    bool writable = false;      // opened with 'w', 'a' or '+'
    bool named = false;         // false: never written back
    std::string name;           // full path to write back to
};

// Mode letters anywhere in the text: 'r' or 'a' load the file (bundle, then
// save area), 'w', 'a' or '+' make it writable ('a' moves to the end; 'w'
// alone starts empty), 't' skips a leading UTF-8 byte-order mark. Null when
// nothing was loaded and the mode does not write, or for an empty path.
BufferedFile* BufferedFile_Open(const char* path, const char* mode);
// A read-only file over a copy of the bytes, never written back.
BufferedFile* BufferedFile_FromBytes(const void* bytes, size_t length);
// Writes a writable named file out with File_WriteToSave and destroys it;
// true when it was written.
bool BufferedFile_Close(BufferedFile* file);

size_t BufferedFile_Read(BufferedFile* file, void* destination, size_t size, size_t count);
size_t BufferedFile_Write(BufferedFile* file, const void* source, size_t size, size_t count);
// Writes text with every LF not preceded by CR turned into CR LF; the bytes
// written.
size_t BufferedFile_WriteText(BufferedFile* file, const char* text);
// The next byte, or kBufferedFileEnd at or past the end (the position still
// advances).
constexpr int kBufferedFileEnd = 0xFF;
int BufferedFile_GetChar(BufferedFile* file);
// Skips white space, then parses a C number (0 when none); the characters the
// number took. Never reads past the data.
size_t BufferedFile_ReadReal(BufferedFile* file, double* out);
// Origin 0 start, 1 current, 2 end (others do nothing); a position before the
// start becomes 0. The new position.
size_t BufferedFile_Seek(BufferedFile* file, int64_t offset, int origin);
size_t BufferedFile_Tell(const BufferedFile* file);
bool BufferedFile_Eof(const BufferedFile* file);
bool BufferedFile_Eoln(const BufferedFile* file);
