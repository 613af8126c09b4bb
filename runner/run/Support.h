// Small services several subsystems share: environment variables, the folder
// part of a file name, and the comma-separated-values loader behind load_csv.
//
// Every text these routines answer is a new block of the engine allocator that
// the caller frees with Memory_Free.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The variable's value (UTF-8), or null when it is not set.
char* Env_GetVariable(const char* name);

// The part of name before its last '\' or '/', with that separator when
// keepSeparator is set; the empty text when there is none. Never null.
char* FileName_GetDirectory(const char* name, bool keepSeparator);

// The smallest power of two not below n, in unsigned 32-bit arithmetic: 0 gives
// 0 and anything above 2^31 gives 0 (no 32-bit power of two is that large), so
// a caller sizing a buffer checks for 0. Touches no shared state.
uint32_t NextPowerOfTwo(uint32_t n);

// ---------------------------------------------------------------------------
// Comma-separated values
//
// Rows end at CR, LF or CR LF outside double quotes; runs of line breaks (blank
// lines) give no rows. A field in double quotes may hold commas and line
// breaks, and a doubled quote inside it stands for one quote. The grid is as
// wide as the first row has fields and as tall as there are rows; fields past
// the width are dropped, and cells a short row does not reach keep the value a
// new grid gives them. Cells are texts: the file's bytes unchanged.

// The grid the loader fills: the data-structure grids in the runner, a plain
// table in tests.
struct CsvGridSink {
    // Makes a grid of width x height; answers its index, or -1 when it cannot.
    int32_t (*create)(void* user, int32_t width, int32_t height);
    // Stores the text (valid during the call only) into cell (column, row).
    void (*setCell)(void* user, int32_t grid, int32_t column, int32_t row, const char* text);
    void* user;
};

// Loads the file (a plain path; the save area is looked up by the caller) into
// a new grid. Answers the grid's index, or -1 when the file cannot be read,
// holds no row, or the grid cannot be made. Reports nothing itself.
int32_t Csv_Load(const char* fileName, const CsvGridSink& sink);

// The rows of the first length bytes of buffer (the scan also stops at a NUL).
int32_t Csv_CountRows(const char* buffer, size_t length);

// Splits the buffer into rowCount rows (as Csv_CountRows counted them): writes
// NUL over the line breaks that end rows and answers a new array (engine
// allocator) of rowCount pointers to the row starts, or null when the buffer is
// empty or rowCount is 0. buffer[length] must be readable and NUL, so that the
// last row is a NUL-terminated text too.
char** Csv_SplitRows(char* buffer, int32_t rowCount, size_t length);
