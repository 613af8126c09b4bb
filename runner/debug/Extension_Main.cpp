#include "runner/debug/Extension_Main.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/DLL_Functions.h"
#include "runner/debug/Extension_Class.h"
#include "runner/debug/Extension_Interface.h"
#include "runner/function/Function_Array.h"
#include "runner/io/FilePath.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"

const char* const kExtensionMakerKey = "ZumbelGames";

int32_t Extension_MaxId = 0;
std::vector<int32_t> Extension_SlotOfId;
std::vector<int32_t> Extension_KindOfId;

namespace {

constexpr size_t kPathBytes = 1024;
// Script ids are the script index plus this.
constexpr int32_t kScriptIdBase = 100000;
// The names the initialise entry is looked up under, in this order. The entry
// is the C++ function
//   ZBExtensionInitialise(const ZBRunnerInterface* table, size_t size)
// returning nothing, a bool or a double; this platform's compiler gives all
// three the one mangled name below (the return type is not part of it). A
// library that declares the entry extern "C" exports the plain name, which is
// tried after it.
const char* const kInitialiseEntries[] = {
    "_Z21ZBExtensionInitialisePK17ZBRunnerInterfacem",
    "ZBExtensionInitialise",
};

bool IsMaker(const CExtensionPackage* p) {
    return p->GetKey() != nullptr && strcmp(p->GetKey(), kExtensionMakerKey) == 0;
}

const CExtensionPackage* PackageAt(int32_t index) {
    if (index < 0 || size_t(index) >= Extension_Packages.size()) return nullptr;
    return Extension_Packages[size_t(index)].get();
}

// A file is a script-side file, not a library, when it has no name, no '.',
// or "kwl" as the first three characters after its last '.'.
bool IsLibraryFile(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    const char* dot = strrchr(name, '.');
    return dot != nullptr && strncmp(dot + 1, "kwl", 3) != 0;
}

void DecodedOption(const CExtensionOption* o, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    // An option without a stored value has none to give.
    const char* stored = o->GetValue();
    if (stored == nullptr) return;
    std::string decoded(strlen(stored) * 3 / 4 + 4, '\0');
    Base64_Decode(stored, reinterpret_cast<uint8_t*>(decoded.data()), decoded.size(), true);
    const char* text = decoded.c_str();
    switch (o->GetKind()) {
        case kExtensionOptionBool: Value_SetBool(result, strcmp(text, "True") == 0 ? 1 : 0); break;
        // A 32-bit float widened: 0.1 reads as 0.100000001490116 and
        // 16777217 as 16777216.
        case kExtensionOptionReal: Value_SetReal(result, double(strtof(text, nullptr))); break;
        case kExtensionOptionString: Value_AssignString(result, text); break;
        default: break;
    }
}

void Dispatch(ZBObjectBase* self, ZBObjectBase* other, int32_t id, int argc, RValue* args, RValue* result) {
    Extension_CallByIndex(self, other, id - kFunctionIdExtensionBase, argc, args, result);
}

// A throw-away instance at (0, 0) with id 0, self and other of the
// initialisation calls (an instance of the internal object) and of the
// finalisation calls (an instance of object 0).
struct CallInstance {
    CInstance* inst;
    explicit CallInstance(int32_t objectIndex) : inst(new CInstance(0, 0, 0, objectIndex, false)) {
        ObjectContainer_Add(inst);
    }
    ~CallInstance() {
        ObjectContainer_Remove(inst);
        if (inst->slotIndex < 0) delete inst;
    }
    CallInstance(const CallInstance&) = delete;
    CallInstance& operator=(const CallInstance&) = delete;
};

// The initialisation (or finalisation) run over every file of every package.
bool RunFileFunctions(bool initialise) {
    for (const auto& package : Extension_Packages) {
        if (package == nullptr) continue;
        for (int32_t j = 0; j < package->GetFileCount(); ++j) {
            const CExtensionFile* file = package->GetFile(j);
            const char* name = initialise ? file->GetInitFunction() : file->GetFinalFunction();
            if (name == nullptr || name[0] == '\0') continue;
            CallInstance call(initialise ? Object_InternalIndex() : 0);
            // An initialisation function starts from the real 0, a
            // finalisation function from undefined.
            RValue result;
            if (initialise) {
                Value_InitReal(&result, 0);
            } else {
                Value_InitUndefined(&result);
            }
            const std::string compiled = std::string("kwl_Script_") + name;
            int32_t index = Script_FindIndexByName(compiled.c_str());
            if (index >= 0) {
                const int32_t id = index < kScriptIdBase ? index + kScriptIdBase : index;
                const bool ran = Script_PerformArgList(id, call.inst, call.inst, 0, &result, nullptr);
                Value_Free(&result);
                if (!ran) {
                    const char* text = Error_LastText();
                    Error_ReportText(text != nullptr ? text : "");
                    return false;
                }
                continue;
            }
            const CExtensionFunction* f = package->FindFunction(name);
            if (f == nullptr) {
                char text[kPathBytes];
                snprintf(text, sizeof text, initialise ? "Could not locate initialization function %s"
                                                       : "Could not locate finalization function %s",
                         name);
                Error_ReportText(text);
                return false;
            }
            const int32_t id = f->GetId();
            if (id >= 0 && id <= Extension_MaxId && Extension_KindOfId[size_t(id)] == 0) {
                Extension_CallFunction(call.inst, call.inst, Extension_SlotOfId[size_t(id)], 0, nullptr, &result);
            }
            Value_Free(&result);
        }
    }
    return true;
}

// Binds the functions of one library file and hands it the runner interface.
void LoadFile(const CExtensionFile* file) {
    char path[kPathBytes];
    void* module = DLL_LoadLibrary(file->GetFileName(), path, sizeof path);
    for (int32_t k = 0; k < file->GetFunctionCount(); ++k) {
        const CExtensionFunction* f = file->GetFunction(k);
        if (f->GetExternalName() == nullptr) continue;
        const int32_t count = f->GetArgCount();
        int32_t flags[kDllMaxArguments] = {};
        for (int32_t i = 0; i < count && i < kDllMaxArguments; ++i) {
            flags[i] = f->GetArgKind(i) == kExtensionValueString ? 1 : 0;
        }
        // Kind 12 marks the plain convention; it does not change the binding.
        const int32_t declared = f->GetKind() == 12 ? kDllCallPlain : kDllCallStd;
        const int32_t slot = DLL_DefineFunction(module, path, f->GetExternalName(), declared, count, flags,
                                                f->GetReturnKind() == kExtensionValueString);
        // A function with a negative id is bound (its library may register
        // callbacks) but has no entry to be called through.
        if (f->GetId() < 0) continue;
        Extension_SlotOfId[size_t(f->GetId())] = slot;
        Extension_KindOfId[size_t(f->GetId())] = 0;
    }
    // The initialise entry is bound like the file's functions (it takes a
    // slot of its own) under the first of its names the library exports, then
    // handed the runner interface.
    for (const char* entryName : kInitialiseEntries) {
        const int32_t entrySlot = DLL_DefineFunction(module, path, entryName, kDllCallPlain, 0, nullptr, false);
        if (entrySlot < 0) continue;
        const DLL_RFunction* entry = DLL_GetFunction(entrySlot);
        if (entry != nullptr && entry->callKind == kDllCallPlain) ExtensionInterface_Hand(entry->address);
        break;
    }
}

}  // namespace

void Extension_PreGraphicsInit(const char* fileList, const char* function, const char* argument) {
    const std::string list = fileList != nullptr ? fileList : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        const std::string piece = list.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (File_ExistsInSave(piece.c_str()) || File_Exists(piece.c_str())) {
            DLL_CallEntryByName(piece.c_str(), function, argument);
            return;
        }
    }
    DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
}

int32_t DLL_CallEntryByName(const char* file, const char* function, const char* argument) {
    char path[kPathBytes];
    void* module = DLL_LoadLibrary(file, path, sizeof path);
    if (module == nullptr || function == nullptr) return -1;
    const int32_t flags[1] = {1};
    int32_t callKind = kDllCallPlain;
    void* address = DLL_LookupProc(module, function, &callKind, 1, flags);
    if (address == nullptr) {
        DLL_ReportNotFound(path, function, 1, flags);
        return -1;
    }
    // A function with the built-in signature has no place for a lone text:
    // it is found but not called.
    if (callKind == kDllCallPlain) reinterpret_cast<void (*)(const char*)>(address)(argument != nullptr ? argument : "");
    return 0;
}

void Extension_LoadDLLs() {
    Function_SetExtensionLookup(Extension_FindFunctionId);
    Extension_SetDispatcher(Dispatch);
    Extension_MaxId = 0;
    for (const auto& p : Extension_Packages) {
        if (p == nullptr || IsMaker(p.get())) continue;
        for (int32_t j = 0; j < p->GetFileCount(); ++j) {
            const CExtensionFile* file = p->GetFile(j);
            for (int32_t k = 0; k < file->GetFunctionCount(); ++k) {
                if (file->GetFunction(k)->GetId() > Extension_MaxId) Extension_MaxId = file->GetFunction(k)->GetId();
            }
        }
    }
    Extension_SlotOfId.assign(size_t(Extension_MaxId) + 1, -1);
    Extension_KindOfId.assign(size_t(Extension_MaxId) + 1, -1);
    for (const auto& p : Extension_Packages) {
        if (p == nullptr || IsMaker(p.get())) continue;
        for (int32_t j = 0; j < p->GetFileCount(); ++j) {
            const CExtensionFile* file = p->GetFile(j);
            if (IsLibraryFile(file->GetFileName())) LoadFile(file);
        }
    }
}

bool Extension_Initialize() {
    if (!RunFileFunctions(true)) return false;
    OutputConsole->Output("Done Extension_Initialize\n");
    return true;
}

bool Extension_Finalize() { return RunFileFunctions(false); }

int32_t Extension_FindPackage(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < Extension_Packages.size(); ++i) {
        const CExtensionPackage* p = Extension_Packages[i].get();
        if (p != nullptr && p->GetName() != nullptr && strcmp(p->GetName(), name) == 0) return int32_t(i);
    }
    return -1;
}

int32_t Extension_FindFunctionId(const char* name) {
    for (const auto& p : Extension_Packages) {
        if (p == nullptr) continue;
        const CExtensionFunction* f = p->FindFunction(name);
        if (f != nullptr && f->GetId() >= 0) return f->GetId();
    }
    return -1;
}

void Extension_GetVersion(int32_t package, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    const CExtensionPackage* p = PackageAt(package);
    if (p != nullptr) Value_AssignString(result, p->GetVersion() != nullptr ? p->GetVersion() : "");
}

void Extension_GetOptionCount(int32_t package, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    const CExtensionPackage* p = PackageAt(package);
    if (p != nullptr) Value_SetReal(result, p->GetOptionCount());
}

void Extension_GetOptionNames(int32_t package, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    const CExtensionPackage* p = PackageAt(package);
    if (p == nullptr) return;
    Array_NewResult(result);
    // Last element first, so the array is sized once.
    for (int32_t i = p->GetOptionCount() - 1; i >= 0; --i) {
        const char* name = p->GetOption(i)->GetName();
        RValue element;
        Value_InitString(&element, name != nullptr ? name : "");
        Value_SetArrayElement(result, &element, nullptr, i);
        Value_Free(&element);
    }
}

void Extension_GetOptions(int32_t package, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    const CExtensionPackage* p = PackageAt(package);
    if (p == nullptr) return;
    Value_MakeStruct(result);
    for (int32_t i = 0; i < p->GetOptionCount(); ++i) {
        const char* name = p->GetOption(i)->GetName();
        if (name == nullptr) continue;
        RValue value;
        Value_InitUndefined(&value);
        DecodedOption(p->FindOption(name), &value);
        result->obj->AddValue(name, &value, 0);
        Value_Free(&value);
    }
}

void Extension_ReadOption(int32_t package, const char* option, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    const CExtensionPackage* p = PackageAt(package);
    const CExtensionOption* o = p != nullptr && option != nullptr ? p->FindOption(option) : nullptr;
    if (o != nullptr) DecodedOption(o, result);
}

bool Extension_CallByIndex(ZBObjectBase* self, ZBObjectBase* other, int32_t index, int argc, RValue* args,
                           RValue* result) {
    if (index < 0 || index > Extension_MaxId || size_t(index) >= Extension_KindOfId.size()) return false;
    if (Extension_KindOfId[size_t(index)] != 0) return false;
    Extension_CallFunction(self, other, Extension_SlotOfId[size_t(index)], argc, args, result);
    return true;
}

void Extension_Reset() {
    Function_NamesChanged();
    Extension_Packages.clear();
    Extension_MaxId = 0;
    Extension_SlotOfId.clear();
    Extension_KindOfId.clear();
}
