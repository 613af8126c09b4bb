// Extensions at run time: loading the libraries of the extension packages and
// binding their functions to ids, running each file's initialisation and
// finalisation function, calling an extension function by id, the lookups of
// packages and functions by name, the option queries, and the pre-graphics
// hook that options.ini can ask for.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

struct RValue;
class ZBObjectBase;

// The key of the engine maker's own package: its libraries are not loaded.
extern const char* const kExtensionMakerKey;

// The largest function id over the loaded packages (0 when none), and per id
// (0 .. Extension_MaxId): the slot of its bound function (-1: none), and
// whether a native binding stands behind it (0) or not (-1).
extern int32_t Extension_MaxId;
extern std::vector<int32_t> Extension_SlotOfId;
extern std::vector<int32_t> Extension_KindOfId;

// Loads the first existing library of a '|'-separated list and calls its
// function with the text (options.ini's "PreGraphicsInitFile").
void Extension_PreGraphicsInit(const char* fileList, const char* function, const char* argument);
// 0 after calling the function with the text, -1 when the library or the function is missing.
int32_t DLL_CallEntryByName(const char* file, const char* function, const char* argument);

// Loads every library of every package (the maker's excepted), binds their
// functions, hands each library that asks for it the runner interface, and
// installs the extension lookups into the runtime.
void Extension_LoadDLLs();
// Runs each file's initialisation (finalisation) function: a compiled script
// of that name or an extension function of the same package. False at the
// first one that cannot be found or fails (reported).
bool Extension_Initialize();
bool Extension_Finalize();

// Index of the first package of that exact name; -1 when none.
int32_t Extension_FindPackage(const char* name);
// Id of the first function of that exact name over the packages; -1 when none.
int32_t Extension_FindFunctionId(const char* name);

// Results for a package index; undefined for an index outside the table or an
// empty entry.
void Extension_GetVersion(int32_t package, RValue* result);
void Extension_GetOptionCount(int32_t package, RValue* result);
void Extension_GetOptionNames(int32_t package, RValue* result);
void Extension_GetOptions(int32_t package, RValue* result);
// The decoded value of the package's first option of that name: a bool
// ("True" is true), a real (read in double precision) or a string;
// undefined when there is none or its kind is unknown.
void Extension_ReadOption(int32_t package, const char* option, RValue* result);

// Calls extension function index (an id less 500000). False when nothing
// native stands behind it; true after the call, whose result is the real 0
// when the binding failed.
bool Extension_CallByIndex(ZBObjectBase* self, ZBObjectBase* other, int32_t index, int argc, RValue* args,
                           RValue* result);

// Forgets the packages and the id tables (tests; a second load of a package).
void Extension_Reset();
