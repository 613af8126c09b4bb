// The code, function and variable tables of the data package: the first pass
// over the package (Code_Load) that runs before the window exists, and the two
// readers the chunk dispatcher runs afterwards, "FUNC" (function fix-ups) and
// "CODE" (binding every code entry to the compiled routine of its name).
//
// The package is the runner's own writable copy: the fix-ups patch the
// variable and function references inside it in place. Every read and write is
// checked against the package's size; a broken table is refused with a line on
// the debug console, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

struct DataPackage_Chunk;

// What the first pass found; the dispatcher's readers use it.
struct CodeLoadState {
  uint8_t formatVersion = 0;     // of the "GEN8" chunk (0 when none)
  bool newLayout = false;        // format version 15 or later: newer code and fix-up layouts
  bool codePresent = false;      // a "CODE" chunk was met
  uint32_t stringCount = 0;      // "STRG": count and the offset list (in the package)
  const uint8_t* stringOffsets = nullptr;
  bool variSeen = false;         // a "VARI" chunk was met
  uint32_t globalCount = 0;      // "VARI" header counts (newer layout only)
  uint32_t instanceCount = 0;
  uint32_t localCount = 0;
  const uint8_t* variChunk = nullptr;  // "VARI" body and its size in words
  uint32_t variWords = 0;
};
extern CodeLoadState g_CodeLoad;

// The first pass over the package: checks the file size against the FORM
// size, reads the string table, notes the code table, reads the variable
// fix-ups, and on the game header reads the header and registers the
// built-in routines ("InitKWLFunctions"). False when the load cannot go on
// (wrong size, a broken table, a variable name that cannot be resolved); the
// reason has been reported.
bool Code_Load(uint8_t* data, size_t size);

// Forgets the root prototype an earlier game left, gives every global
// variable the compiled game code declares a slot of the global-name table,
// then makes the global object with that many slots. Run once, after
// Code_Load and before the chunk dispatcher: every object that holds members
// under the names of the load is made under its name tables.
void CodeLoad_CreateGlobals();

// Registers every built-in routine, group by group, each group's label
// printed first and "Fini" at the end. The routines are registered once per
// process: a second call prints the labels only.
// The rows registered before the game file is read: cameras and views.
void Builtins_RegisterPreload();
void Builtins_RegisterAll();

// The "VARI" reader: creates the variable tables and patches every occurrence
// of every listed variable with its id. `data`/`dataSize` are the whole
// package, in which the occurrence offsets lie. False when the chunk is too
// short to hold a table (the tables are then created empty), or on a broken
// entry or an unresolvable name (reported; "Unable to find variable").
bool Variables_LoadFixups(const uint8_t* body, uint32_t size, uint8_t* data, size_t dataSize);

// The "FUNC" reader: patches every occurrence of every listed function with
// the function's id. False on a broken entry or a name that is neither a
// script, an extension function nor a built-in (reported; "Unable to find
// function").
bool Functions_LoadFixups(const uint8_t* body, uint32_t size, uint8_t* data, size_t dataSize);

// The dispatcher's readers of "FUNC" and "CODE". The "CODE" reader fills the
// code table anew: entry i of the chunk becomes code index i, bound to the
// compiled routine registered under the entry's name. Entries whose names
// have no routine are listed together and the chunk is refused.
bool CodeLoad_ReadFunctions(const DataPackage_Chunk& chunk);
bool CodeLoad_ReadCode(const DataPackage_Chunk& chunk);
