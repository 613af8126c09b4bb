// The optional debug-symbol file beside the game file: the game file's name
// with its extension replaced by ".zbdebug", a "FORM" file like the package.
// Its "DBGI" chunk maps each code entry to a debug record; "SCPT" and "INST"
// carry the script and instance debug data the debugger link reads. The whole
// file stays in memory for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The debug-symbol file's name for a game file: everything from the name's
// last '.' replaced by ".zbdebug" (appended when the name has no extension).
std::string DebugSymbols_PathFor(const std::string& gameFile);

// Reads the file when it exists; keeps it when its FORM size matches,
// printing "Process Chunk: %s   %d" on the start-up console for each chunk. False when there is no
// file or it is not a whole FORM file (nothing is kept then).
bool DebugSymbols_Load(const std::string& path);

// The debug record of a code entry, or null: null unless the code index and
// its record number lie inside the tables and the record lies inside the file.
const uint8_t* DebugSymbols_GetRecord(int32_t codeIndex);

// The name of entry index of the instance-creation-code name table ("INST":
// u32 count, then count u32 offsets from the file's start of zero-terminated
// names, 0 for none); null past the table, for offset 0 or for a name that
// does not end inside the file. Room placed instances take the first entries
// in room order, the instances of UI layers the ones after them.
const char* DebugSymbols_InstanceName(uint32_t index);

// The whole file as it was read; null (size 0) when none is loaded.
const uint8_t* DebugSymbols_File(size_t* size);

// Forgets the file (game change, tests).
void DebugSymbols_Free();
