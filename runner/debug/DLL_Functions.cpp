#include "runner/debug/DLL_Functions.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/DLL_Inspect.h"
#include "runner/function/Ds.h"
#include "runner/io/FilePath.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/CommandLine.h"

bool DLL_CallsDisabled = false;

namespace {

// Resolved paths and formatted names fit this many bytes.
constexpr size_t kPathBytes = 1024;
// The not-found line lists the argument kinds in at most this many characters.
constexpr size_t kKindListBytes = 512;

// Names a library is retried under when it does not load by itself, each
// applied to the name without its extension.
const char* const kNamePatterns[] = {
    "lib%s.so", "%s_x64.so", "lib%s_x64.so", "%s_arm.so", "lib%s_arm.so", "%s_arm64.so", "lib%s_arm64.so",
};

// The bound functions; a slot's record stays for the whole run.
std::vector<std::unique_ptr<DLL_RFunction>> DLL_Functions;

// Why the last DLL_Load failed: a code (errno style), the system's text and
// the inspection of the file when it was refused before loading.
struct LoadFailure {
    int code = 0;
    std::string message;
    std::string inspection;
    bool inspected = false;
} g_lastFailure;

// The path inspected last and what its inspection said. A failed load of the
// same path uses the text again without reading the file. Because the
// inspection here also decides whether a file is handed to the linker at all,
// the text is reused only while the file is the one that was inspected (same
// device, inode, size and modification time, from its attributes alone): a
// library put in place of a refused file is inspected anew and can load.
struct LastInspection {
    std::string path;
    bool exists = false;
    struct stat identity {};
    std::string text;
} DLL_LastInspection;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

const std::string& InspectOnce(const char* path) {
    struct stat identity {};
    const bool exists = path != nullptr && stat(path, &identity) == 0;
    LastInspection& last = DLL_LastInspection;
    if (path != nullptr && last.path == path && last.exists == exists &&
        (!exists || SameFile(last.identity, identity))) {
        return last.text;
    }
    last.path = path != nullptr ? path : "";
    last.exists = exists;
    last.identity = identity;
    last.text = DLL_InspectFile(path);
    return last.text;
}

bool HasSeparator(const char* name) { return strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr; }

void Copy(char* buffer, size_t size, const char* text) {
    if (buffer == nullptr || size == 0) return;
    snprintf(buffer, size, "%s", text);
}

// The module already bound under this resolved path, null when none.
void* BoundModule(const char* path) {
    for (const auto& f : DLL_Functions) {
        if (f->module != nullptr && f->path == path) return f->module;
    }
    return nullptr;
}

void* DLL_OpenLibrary(const char* name, char* buffer, size_t size) {
    DLL_ResolvePath(name, buffer, size);
    void* module = BoundModule(buffer);
    return module != nullptr ? module : DLL_Load(buffer);
}

void* DLL_LoadByPatterns(const char* name, char* buffer, size_t size) {
    void* module = DLL_OpenLibrary(name, buffer, size);
    if (module != nullptr) return module;
    const char* dot = strrchr(name, '.');
    if (dot == nullptr) return nullptr;
    const std::string stem(name, size_t(dot - name));
    const LoadFailure first = g_lastFailure;  // the report names the name itself
    for (const char* pattern : kNamePatterns) {
        char formatted[kPathBytes];
        char resolved[kPathBytes];
        snprintf(formatted, sizeof formatted, pattern, stem.c_str());
        DLL_ResolvePath(formatted, resolved, sizeof resolved);
        module = BoundModule(resolved);
        if (module == nullptr) module = DLL_Load(resolved);
        if (module != nullptr) return module;
    }
    g_lastFailure = first;
    return nullptr;
}

// "1, 0, 1": the argument kinds of the not-found line.
std::string KindList(int32_t count, const int32_t* flags) {
    std::string list;
    for (int32_t i = 0; i < count; ++i) {
        char piece[16];
        snprintf(piece, sizeof piece, "%s%d", i > 0 ? ", " : "", flags != nullptr ? flags[i] : 0);
        if (list.size() + strlen(piece) > kKindListBytes - 1) break;
        list += piece;
    }
    return list;
}

DLL_RFunction* Record(int32_t slot) {
    return slot >= 0 && size_t(slot) < DLL_Functions.size() ? DLL_Functions[size_t(slot)].get() : nullptr;
}

void StoreResult(const DLL_RFunction* f, RValue* result, double real, const char* text) {
    if (f->stringResult != 0) {
        Value_Free(result);
        Value_InitString(result, text != nullptr ? text : "");
    } else {
        Value_SetReal(result, real);
    }
}

// ---- typed calls ----
// Every argument list is a distinct native function type: the calling
// convention puts doubles and pointers in different registers, so the
// function must be called through a pointer of exactly its type. The
// templates below produce one call per mix of kinds.

template <class R, class... A>
R Invoke(void* address, A... args) {
    return reinterpret_cast<R (*)(A...)>(address)(args...);
}

template <class... A>
void Finish(const DLL_RFunction* f, RValue* result, A... args) {
    if (f->stringResult != 0) {
        StoreResult(f, result, 0, Invoke<const char*>(f->address, args...));
    } else {
        StoreResult(f, result, Invoke<double>(f->address, args...), nullptr);
    }
}

// Appends argument i (a double or a text pointer, as the record says) and
// goes on with the next one.
template <int N, class... A>
void Mixed(const DLL_RFunction* f, const double* reals, void* const* pointers, RValue* result, A... args) {
    constexpr int i = int(sizeof...(A));
    if constexpr (i == N) {
        Finish(f, result, args...);
    } else if (f->argKinds[i] != 0) {
        Mixed<N>(f, reals, pointers, result, args..., static_cast<const char*>(pointers[i]));
    } else {
        Mixed<N>(f, reals, pointers, result, args..., reals[i]);
    }
}

template <size_t... I>
void Reals(const DLL_RFunction* f, const double* reals, RValue* result, std::index_sequence<I...>) {
    Finish(f, result, reals[I]...);
}

template <size_t N>
void RealsOf(const DLL_RFunction* f, const double* reals, RValue* result) {
    Reals(f, reals, result, std::make_index_sequence<N>());
}

void CallMixed(int32_t slot, const double* reals, void* const* pointers, RValue* result) {
    const DLL_RFunction* f = Record(slot);
    if (DLL_CallsDisabled || f == nullptr || f->module == nullptr) return;
    switch (f->argCount) {
        case 0: Mixed<0>(f, reals, pointers, result); break;
        case 1: Mixed<1>(f, reals, pointers, result); break;
        case 2: Mixed<2>(f, reals, pointers, result); break;
        case 3: Mixed<3>(f, reals, pointers, result); break;
        case 4: Mixed<4>(f, reals, pointers, result); break;
        default: break;
    }
}

void CallReals(int32_t slot, const double* reals, RValue* result) {
    const DLL_RFunction* f = Record(slot);
    if (DLL_CallsDisabled || f == nullptr || f->module == nullptr) return;
    switch (f->argCount) {
        case 5: RealsOf<5>(f, reals, result); break;
        case 6: RealsOf<6>(f, reals, result); break;
        case 7: RealsOf<7>(f, reals, result); break;
        case 8: RealsOf<8>(f, reals, result); break;
        case 9: RealsOf<9>(f, reals, result); break;
        case 10: RealsOf<10>(f, reals, result); break;
        case 11: RealsOf<11>(f, reals, result); break;
        case 12: RealsOf<12>(f, reals, result); break;
        case 13: RealsOf<13>(f, reals, result); break;
        case 14: RealsOf<14>(f, reals, result); break;
        case 15: RealsOf<15>(f, reals, result); break;
        case 16: RealsOf<16>(f, reals, result); break;
        default: break;
    }
}

// The built-in signature: result, self, other, argument count, arguments.
typedef void (*BuiltinSignature)(RValue& result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

// The four runner functions a "RegisterCallbacks" function receives.
typedef void (*RegisterCallbacksFn)(void (*post)(int32_t, int32_t), int32_t (*create)(int32_t, ...),
                                    bool (*addReal)(int32_t, const char*, double),
                                    bool (*addString)(int32_t, const char*, const char*));

}  // namespace

void DLL_ResolvePath(const char* name, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    if (name == nullptr) {
        buffer[0] = '\0';
        return;
    }
    if (File_ExistsInSave(name) && Path_ResolveSave(buffer, size, name) == 0 && buffer[0] != '\0') return;
    if (File_Exists(name) && Path_ResolveBundle(buffer, size, name) == 0 && buffer[0] != '\0') return;
    Copy(buffer, size, name);
}

void* DLL_Load(const char* path) {
    g_lastFailure = LoadFailure();
    if (path == nullptr || path[0] == '\0') {
        g_lastFailure.code = ENOENT;
        g_lastFailure.message = strerror(ENOENT);
        return nullptr;
    }
    if (HasSeparator(path)) {
        // A path is loaded only when the sandbox grants it (DLL_ResolvePath
        // gives such paths), and only when it is a shared library for us.
        if (!File_ExistsInSave(path) && !File_Exists(path)) {
            g_lastFailure.code = EACCES;
            g_lastFailure.message = "the path lies outside the game's folders";
            g_lastFailure.inspection = InspectOnce(path);
            g_lastFailure.inspected = true;
            return nullptr;
        }
        g_lastFailure.inspection = InspectOnce(path);
        g_lastFailure.inspected = true;
        if (!g_lastFailure.inspection.empty()) {
            g_lastFailure.code = ENOEXEC;
            g_lastFailure.message = strerror(ENOEXEC);
            return nullptr;
        }
    }
    // A bare name is looked up on the system's library path by the linker,
    // which checks the file's class and machine itself.
    errno = 0;
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* text = dlerror();
        g_lastFailure.code = errno;
        g_lastFailure.message = text != nullptr ? text : "";
    }
    return module;
}

void* DLL_LoadLibrary(const char* name, char* buffer, size_t size) {
    if (g_CommandLine.wallpaper) {
        OutputConsole->Output("Unable to load DLL %s in Live Wallpaper\n", name != nullptr ? name : "");
        return nullptr;
    }
    void* module = DLL_LoadByPatterns(name != nullptr ? name : "", buffer, size);
    if (module != nullptr) return module;
    const std::string inspection =
        g_lastFailure.inspected ? g_lastFailure.inspection : InspectOnce(buffer);
    // The line keeps the wording game makers look for in their logs, though
    // the library is opened with dlopen here.
    OutputConsole->Output("LoadLibraryW(\"%s\") failed with error code %d (\"%s\")%s%s\n", buffer,
                          g_lastFailure.code, g_lastFailure.message.empty() ? "?" : g_lastFailure.message.c_str(),
                          inspection.empty() ? "" : ". ", inspection.c_str());
    return nullptr;
}

void DLL_Free(void* module) {
    if (module != nullptr) dlclose(module);
}

void* DLL_LookupProc(void* module, const char* name, int32_t* callKind, int32_t, const int32_t*) {
    if (module == nullptr || name == nullptr) return nullptr;
    void* address = dlsym(module, name);
    if (address != nullptr) {
        *callKind = kDllCallPlain;
        return address;
    }
    // There is no standard-call form "_name@bytes" to try: in a shared
    // library '@' separates a symbol from its version, so the linker cannot
    // export such a name and no library offers one.
    // void name(RValue&, CInstance*, CInstance*, int, RValue*) as the C++
    // compiler names it.
    char mangled[kPathBytes];
    snprintf(mangled, sizeof mangled, "_Z%zu%sR6RValueP9CInstanceS2_iPS_", strlen(name), name);
    address = dlsym(module, mangled);
    if (address != nullptr) *callKind = kDllCallBuiltin;
    return address;
}

void DLL_ReportNotFound(const char* path, const char* name, int32_t count, const int32_t* flags) {
    OutputConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", name, path,
                          KindList(count, flags).c_str());
}

const DLL_RFunction* DLL_GetFunction(int32_t slot) { return Record(slot); }

int32_t DLL_DefineFunction(void* module, const char* path, const char* name, int32_t declaredKind, int32_t count,
                           const int32_t* flags, bool stringResult) {
    if (module == nullptr || path == nullptr || name == nullptr) return -1;
    int32_t slot = -1;
    for (size_t i = 0; i < DLL_Functions.size(); ++i) {
        if (DLL_Functions[i]->path == path && DLL_Functions[i]->name == name) {
            slot = int32_t(i);
            break;
        }
    }
    if (slot < 0) {
        int32_t callKind = declaredKind;
        void* address = DLL_LookupProc(module, name, &callKind, count, flags);
        if (address == nullptr || callKind != kDllCallBuiltin) {
            bool anyString = false;
            for (int32_t i = 0; flags != nullptr && i < count && i < kDllMaxArguments; ++i) anyString |= flags[i] != 0;
            if (count > kDllMaxArguments) {
                DebugConsole->Output("ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                                     name, count);
                return -1;
            }
            if (count > kDllMaxMixedArguments && anyString) {
                DebugConsole->Output(
                    "ERROR :: Extension function %s has more than 4 parameters and they are not all numbers\n", name);
                return -1;
            }
        }
        if (address == nullptr) {
            if (flags != nullptr) DLL_ReportNotFound(path, name, count, flags);
            return -1;
        }
        auto record = std::make_unique<DLL_RFunction>();
        record->path = path;
        record->module = module;
        record->name = name;
        record->address = address;
        record->callKind = callKind;
        slot = int32_t(DLL_Functions.size());
        DLL_Functions.push_back(std::move(record));
    }
    DLL_RFunction* f = DLL_Functions[size_t(slot)].get();
    f->argCount = count;
    for (int32_t i = 0; i < kDllMaxArguments; ++i) {
        f->argKinds[i] = flags != nullptr && i < count ? (flags[i] != 0 ? 1 : 0) : 0;
    }
    f->stringResult = stringResult ? 1 : 0;
    // A reused slot whose library was freed has no code to call: its
    // callbacks are registered again only once it is bound to a loaded one.
    if (f->module != nullptr && strstr(name, "RegisterCallbacks") != nullptr) {
        reinterpret_cast<RegisterCallbacksFn>(f->address)(AsyncEvent_Post, DsMap_CreateFromPairs, DsMap_AddRealById,
                                                          DsMap_AddStringById);
    }
    return slot;
}

int32_t DLL_DefineExternal(const char* dll, const char* name, int32_t declaredKind, int32_t count,
                           const int32_t* flags, bool stringResult) {
    char path[kPathBytes];
    void* module = DLL_LoadLibrary(dll, path, sizeof path);
    return DLL_DefineFunction(module, path, name, declaredKind, count, flags, stringResult);
}

void DLL_FreeExternal(const char* dll) {
    char path[kPathBytes];
    DLL_ResolvePath(dll, path, sizeof path);
    void* freed = nullptr;
    for (const auto& f : DLL_Functions) {
        if (f->module == nullptr || f->path != path) continue;
        if (freed == nullptr) {
            freed = f->module;
            DLL_Free(freed);
        }
        f->module = nullptr;
    }
}

void Extension_CallFunction(ZBObjectBase* self, ZBObjectBase* other, int32_t slot, int count, RValue* values,
                            RValue* result) {
    // The value the result held is released before it becomes the real 0:
    // overwriting a text or an array in place would leak it.
    Value_Free(result);
    Value_InitReal(result, 0);
    const DLL_RFunction* f = Record(slot);
    if (f == nullptr || f->module == nullptr) return;
    if (f->callKind == kDllCallBuiltin) {
        reinterpret_cast<BuiltinSignature>(f->address)(*result, self, other, count, values);
        return;
    }
    if (f->callKind != kDllCallPlain && f->callKind != kDllCallStd) return;
    if (count != f->argCount || count < 0 || count > kDllMaxArguments) return;
    double reals[kDllMaxArguments] = {};
    void* pointers[kDllMaxArguments] = {};
    for (int i = 0; i < count; ++i) {
        switch (Value_Kind(&values[i])) {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
            case VALUE_BOOL:
            case VALUE_REF: reals[i] = Arg_GetReal(values, i); break;
            case VALUE_PTR: pointers[i] = values[i].ptr; break;
            case VALUE_STRING:
                pointers[i] = values[i].str != nullptr ? const_cast<char*>(values[i].str->text) : nullptr;
                break;
            default: break;
        }
    }
    if (count <= kDllMaxMixedArguments) {
        if (f->callKind == kDllCallPlain) DLL_CallMixed(slot, reals, pointers, result);
        else DLL_CallMixedStd(slot, reals, pointers, result);
    } else {
        if (f->callKind == kDllCallPlain) DLL_CallReals(slot, reals, result);
        else DLL_CallRealsStd(slot, reals, result);
    }
}

// One calling convention on this platform: the standard-call members call as
// the plain ones do.
void DLL_CallMixed(int32_t slot, const double* reals, void* const* pointers, RValue* result) {
    CallMixed(slot, reals, pointers, result);
}
void DLL_CallMixedStd(int32_t slot, const double* reals, void* const* pointers, RValue* result) {
    CallMixed(slot, reals, pointers, result);
}
void DLL_CallReals(int32_t slot, const double* reals, RValue* result) { CallReals(slot, reals, result); }
void DLL_CallRealsStd(int32_t slot, const double* reals, RValue* result) { CallReals(slot, reals, result); }
