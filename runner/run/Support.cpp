#include "runner/run/Support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/function/Function_Utf8.h"

namespace {

// A NUL-terminated copy of the first length bytes of text.
char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(Memory_Alloc(length + 1, __FILE__, __LINE__, true));
    if (length > 0) memcpy(copy, text, length);
    return copy;
}

constexpr char kQuote = '"';

}  // namespace

char* Env_GetVariable(const char* name) {
    // The environment already holds UTF-8 text on this platform.
    const char* value = getenv(name);
    if (value == nullptr) return nullptr;
    return CopyText(value, strlen(value));
}

uint32_t NextPowerOfTwo(uint32_t n) {
    uint32_t m = n - 1u;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    return m + 1u;
}

char* FileName_GetDirectory(const char* name, bool keepSeparator) {
    const char* separator = Utf8_FindLastOfEither(name, '\\', '/');
    if (separator == nullptr) return CopyText("", 0);
    size_t length = static_cast<size_t>(separator - name) + (keepSeparator ? 1 : 0);
    return CopyText(name, length);
}

// ---------------------------------------------------------------------------
// Comma-separated values

namespace {

// The row scan shared by the counter and the splitter. Outside quotes a row
// starts at its first character that is not a line break and ends at the next
// CR or LF; line breaks that follow a row end (the LF of CR LF, blank lines)
// start nothing. Inside quotes every character belongs to the field; a quote
// that is the odd one of a run and not followed by another quote closes them.
//
// Counting: rows is null and the buffer is not written. Splitting: the row
// starts go to rows[0 .. rowCount - 1], NUL goes over every line break outside
// quotes, and the scan stops once rowCount rows have ended.
int32_t ScanRows(char* buffer, size_t length, char** rows, int32_t rowCount) {
    bool inQuotes = false;
    int32_t quoteRun = 0;  // consecutive quotes inside quotes
    bool afterCr = false;
    bool lineStart = true;
    int32_t count = 0;
    for (size_t i = 0; i < length && buffer[i] != '\0'; ++i) {
        char c = buffer[i];
        if (inQuotes) {
            if (c == kQuote) {
                ++quoteRun;
                bool nextIsQuote = i + 1 < length && buffer[i + 1] == kQuote;
                if ((quoteRun & 1) != 0 && !nextIsQuote) {
                    inQuotes = false;
                    quoteRun = 0;
                }
            } else {
                quoteRun = 0;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (!afterCr && !lineStart) {
                ++count;
                if (rows != nullptr && count == rowCount) {
                    buffer[i] = '\0';
                    return count;
                }
            }
            afterCr = c == '\r';
            lineStart = c == '\n';
            if (rows != nullptr) buffer[i] = '\0';
            continue;
        }
        if ((afterCr || lineStart) && rows != nullptr && count < rowCount) rows[count] = buffer + i;
        afterCr = false;
        lineStart = false;
        if (c == kQuote) {
            inQuotes = true;
            quoteRun = 0;
        }
    }
    // A last row without a line break.
    if (!afterCr && !lineStart) ++count;
    return count;
}

// Walks the fields of one NUL-terminated row. Outside quotes a quote opens them
// and a comma ends the field; inside, a doubled quote gives one quote and the
// odd quote of a run that is not followed by another closes them. Calls
// onField(column, text) for every field, the last one included, and answers
// the number of fields. field is a buffer at least as long as the row plus one.
template <typename OnField>
int32_t ParseRow(const char* row, char* field, OnField onField) {
    bool inQuotes = false;
    int32_t quoteRun = 0;
    size_t n = 0;
    int32_t column = 0;
    for (const char* p = row; *p != '\0'; ++p) {
        char c = *p;
        if (!inQuotes) {
            if (c == kQuote) {
                inQuotes = true;
                quoteRun = 0;
            } else if (c == ',') {
                field[n] = '\0';
                onField(column, field);
                ++column;
                n = 0;
            } else {
                field[n++] = c;
            }
            continue;
        }
        if (c != kQuote) {
            quoteRun = 0;
            field[n++] = c;
            continue;
        }
        ++quoteRun;
        if ((quoteRun & 1) == 0) continue;
        if (p[1] == kQuote) {
            field[n++] = kQuote;
        } else {
            inQuotes = false;
            quoteRun = 0;
        }
    }
    field[n] = '\0';
    onField(column, field);
    return column + 1;
}

// The whole file in a new block with a NUL after its bytes; null when it
// cannot be read.
char* ReadWholeFile(const char* fileName, size_t* length) {
    FILE* f = fopen(fileName, "rb");
    if (f == nullptr) return nullptr;
    size_t capacity = 4096;
    size_t used = 0;
    char* data = static_cast<char*>(Memory_Alloc(capacity + 1, __FILE__, __LINE__, false));
    for (;;) {
        size_t got = fread(data + used, 1, capacity - used, f);
        used += got;
        if (used < capacity) break;
        capacity *= 2;
        data = static_cast<char*>(Memory_Realloc(data, capacity + 1, __FILE__, __LINE__));
    }
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        Memory_Free(data);
        return nullptr;
    }
    data[used] = '\0';
    *length = used;
    return data;
}

}  // namespace

int32_t Csv_CountRows(const char* buffer, size_t length) {
    // Counting never writes: the cast only lets both modes share the scan.
    return ScanRows(const_cast<char*>(buffer), length, nullptr, 0);
}

char** Csv_SplitRows(char* buffer, int32_t rowCount, size_t length) {
    if (length == 0 || rowCount <= 0) return nullptr;
    char** rows = static_cast<char**>(Memory_Alloc(sizeof(char*) * static_cast<size_t>(rowCount), __FILE__, __LINE__, true));
    ScanRows(buffer, length, rows, rowCount);
    return rows;
}

int32_t Csv_Load(const char* fileName, const CsvGridSink& sink) {
    size_t length = 0;
    char* buffer = ReadWholeFile(fileName, &length);
    if (buffer == nullptr) return -1;

    int32_t rowCount = length == 0 ? 0 : Csv_CountRows(buffer, length);
    char** rows = Csv_SplitRows(buffer, rowCount, length);
    if (rows == nullptr) {
        Memory_Free(buffer);
        return -1;
    }

    // Every row is a part of the buffer, so a field is never longer than it.
    char* field = static_cast<char*>(Memory_Alloc(length + 1, __FILE__, __LINE__, false));
    int32_t width = ParseRow(rows[0], field, [](int32_t, const char*) {});
    int32_t grid = sink.create(sink.user, width, rowCount);
    if (grid >= 0) {
        for (int32_t row = 0; row < rowCount; ++row) {
            ParseRow(rows[row], field, [&](int32_t column, const char* text) {
                if (column < width) sink.setCell(sink.user, grid, column, row, text);
            });
        }
    }
    Memory_Free(field);
    Memory_Free(rows);
    Memory_Free(buffer);
    return grid >= 0 ? grid : -1;
}
