// Native functions of extension libraries: loading a shared library, finding
// an exported function and recording it in a slot, calling it with script
// values turned into native arguments, and freeing a library.
//
// A library name from game data is resolved inside the file sandbox (the save
// area first, then the game's folder); a name found in neither is handed to
// the dynamic linker only when it is a bare file name, which the linker looks
// up on the system's library path. A file that is not a shared library for
// this machine is refused before it is loaded.
//
// Exported functions are found under their plain C name (call kind 0) or, for
// functions written with the built-in signature
//   void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
// under that C++ function's mangled name (call kind 2). Plain functions take
// up to 16 arguments, each a double or a UTF-8 text pointer (all doubles when
// more than 4), and return a double or a text pointer that the runner copies
// and never frees.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct RValue;
class ZBObjectBase;

// How an exported function was found, and so how it is called.
constexpr int32_t kDllCallPlain = 0;     // plain exported name
constexpr int32_t kDllCallStd = 1;       // declared standard-call: called as plain here
constexpr int32_t kDllCallBuiltin = 2;   // built-in signature

constexpr int32_t kDllMaxArguments = 16;
constexpr int32_t kDllMaxMixedArguments = 4;

// One bound function. A slot is its handle and is never reused.
struct DLL_RFunction {
    std::string path;        // resolved path of the library file
    void* module;            // library handle; null after the library was freed
    std::string name;        // exported name asked for
    void* address;
    int32_t callKind;
    int32_t argCount;
    int32_t argKinds[kDllMaxArguments];  // 1: text, 0: real
    int32_t stringResult;                // 1: returns text
};

// Set by "-ext": plain calls do nothing and give the real 0; built-in-signature
// calls still run.
extern bool DLL_CallsDisabled;

// The sandbox path of name: the save area's when the file is there, else the
// game folder's when it is there, else name itself. Cut to size bytes.
void DLL_ResolvePath(const char* name, char* buffer, size_t size);
// Loads the resolved name: refuses a file that is not a shared library for
// this machine, and a path that lies outside the sandbox; null on failure.
void* DLL_Load(const char* path);
// The module of a library (loading it when no bound function holds it yet),
// with its resolved path in buffer; null with a report when nothing loads.
// Names that do not load are retried as "lib<name>.so", "<name>_x64.so", ...
void* DLL_LoadLibrary(const char* name, char* buffer, size_t size);
void DLL_Free(void* module);

// The function's address under its plain or built-in-signature name (callKind
// set), null when neither is exported (callKind unchanged).
void* DLL_LookupProc(void* module, const char* name, int32_t* callKind, int32_t count, const int32_t* flags);

// Binds (module, path, name) to a slot, or reuses the slot already bound to
// that path and name; the argument count, kinds and result flag are the new
// ones. -1 when there is no module, the function is not exported or its
// arguments cannot be called (reported). flags may be null (all reals).
int32_t DLL_DefineFunction(void* module, const char* path, const char* name, int32_t declaredKind, int32_t count,
                           const int32_t* flags, bool stringResult);
// The bound function of a slot; null for a slot that was never handed out.
const DLL_RFunction* DLL_GetFunction(int32_t slot);
// DLL_LoadLibrary then DLL_DefineFunction.
int32_t DLL_DefineExternal(const char* dll, const char* name, int32_t declaredKind, int32_t count,
                           const int32_t* flags, bool stringResult);
// Frees the library bound under the name's resolved path: every function
// bound to it gives the real 0 from then on.
void DLL_FreeExternal(const char* dll);
// Prints the not-found line for path and name.
void DLL_ReportNotFound(const char* path, const char* name, int32_t count, const int32_t* flags);

// Calls the function of a slot with script values; the result is the real 0
// unless the call ran. Plain calls need exactly the defined argument count.
void Extension_CallFunction(ZBObjectBase* self, ZBObjectBase* other, int32_t slot, int count, RValue* values,
                            RValue* result);

// The typed calls: count <= 4 with any mix of reals and texts, count 5-16
// with reals only. Reals and pointers are by argument position.
void DLL_CallMixed(int32_t slot, const double* reals, void* const* pointers, RValue* result);
void DLL_CallMixedStd(int32_t slot, const double* reals, void* const* pointers, RValue* result);
void DLL_CallReals(int32_t slot, const double* reals, RValue* result);
void DLL_CallRealsStd(int32_t slot, const double* reals, RValue* result);
