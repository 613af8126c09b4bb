// Debug-symbol files: the loader, the look-ups the debugger link makes, and
// the line tables and source texts code entries take from their records.
#include "runner/code/Code_Code.h"
#include "runner/code/VM_Exec.h"
#include "runner/run/DebugSymbols.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::WriteSaveFile("game.zbdebug", data, size);
    if (DebugSymbols_Load(path)) {
        for (uint32_t i = 0; i < 4; ++i) DebugSymbols_InstanceName(i);
        size_t fileSize = 0;
        const uint8_t* file = DebugSymbols_File(&fileSize);
        for (int32_t i = -1; i < 4; ++i) {
            const uint8_t* record = DebugSymbols_GetRecord(i);
            if (record == nullptr) continue;
            CCode entry(i < 0 ? 0 : i, 1);
            CCode_AttachDebugRecord(&entry, record, fileSize - static_cast<size_t>(record - file));
            for (int32_t offset : {0, 4, 8, 1 << 20}) {
                const DebugLineEntry* line = Debug_FindLineEntry(entry.lineTable, offset);
                const char* name = nullptr;
                Source_GetLine(line, entry.source, &name);
            }
        }
        Source_ForgetTables();
        Code_FreeTable();  // the texts the records gave
    }
    DebugSymbols_Free();
    return 0;
}
