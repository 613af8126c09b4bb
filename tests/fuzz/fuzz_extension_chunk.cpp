// Extension package records: the "EXTN" chunk reader over bytes that stand
// for the whole game file (the chunk body at its start), then the lookups and
// option reads game code makes. No library is loaded: binding would hand
// names from the input to the dynamic linker.
#include "runner/code/Code_Value.h"
#include "runner/debug/Extension_Class.h"
#include "runner/debug/Extension_Main.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size > UINT32_MAX) return 0;
    Extension_LoadChunk(data, size, data, uint32_t(size));
    for (size_t i = 0; i < Extension_Packages.size(); ++i) {
        const CExtensionPackage* p = Extension_Packages[i].get();
        if (p == nullptr) continue;
        for (int32_t j = 0; j < p->GetFileCount(); ++j) {
            const CExtensionFile* file = p->GetFile(j);
            for (int32_t k = 0; k < file->GetFunctionCount(); ++k) {
                Extension_FindFunctionId(file->GetFunction(k)->GetName());
            }
        }
        RValue value;
        Value_InitUndefined(&value);
        for (int32_t j = 0; j < p->GetOptionCount(); ++j) {
            Extension_ReadOption(int32_t(i), p->GetOption(j)->GetName(), &value);
        }
        Extension_GetOptions(int32_t(i), &value);
        Extension_GetOptionNames(int32_t(i), &value);
        Extension_GetVersion(int32_t(i), &value);
        Value_Free(&value);
        if (p->GetName() != nullptr) Extension_FindPackage(p->GetName());
    }
    Extension_Reset();
    fuzz::FreeRunState();
    return 0;
}
