// Bytecode of a code entry, as the CODE chunk carries it: checked, dumped,
// and run when the check accepts it and it can only end (no calls and no
// jumps backwards, so every run finishes).
#include <stdint.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/VM_Exec.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/BytecodeDump.h"

namespace {

// Whether a checked buffer can only run forwards and never leaves for other code.
bool RunsToItsEnd(const uint8_t* code, int32_t size) {
    for (int32_t at = 0; at + 4 <= size;) {
        uint32_t word;
        memcpy(&word, code + at, 4);
        uint32_t op = (word >> 24) & 0x1F;
        if (op == 25) return false;  // a call
        if (op == 22 || op == 23 || op == 24 || op == 27) {
            int32_t words = static_cast<int32_t>(word << 9) >> 9;
            if (words <= 0) return false;
        }
        static const int32_t kOperand[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
        at += 4 + ((word & 0x40000000u) != 0 ? kOperand[(word >> 16) & 0xF] : 0);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static CCode* entry = [] {
        Code_SetMode(CODE_MODE_BYTECODE);
        CCode* made = Code_GetByIndex(Code_Add(Code_Count(), 1));
        made->name = "fuzz_bytecode";
        return made;
    }();
    if (size > (1 << 16)) return 0;
    auto* buffer = new VMBuffer();
    buffer->size = static_cast<int32_t>(size);
    buffer->code = static_cast<uint8_t*>(MEM_ALLOC(size + 1));
    if (size > 0) memcpy(buffer->code, data, size);
    buffer->ownsCode = true;
    entry->bytecode = buffer;

    TextBuffer dump = {nullptr, 0, 0};
    for (int32_t at = 0; at < buffer->size;) at = bcdump::VM_DumpInstruction(buffer->code, buffer->size, at, &dump);
    TextBuffer_Free(&dump);
    if (VMBuffer_Prepare(buffer) && RunsToItsEnd(buffer->code, buffer->size)) {
        ZBObjectBase* self = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        RValue result;
        Value_InitUndefined(&result);
        try {
            VM_ExecCode(entry, self, self, &result, nullptr, 0, nullptr);
        } catch (ZBKWLException&) {
        }
        Value_Free(&result);
        GC_FreeObject(self, false);
    }
    entry->bytecode = nullptr;
    delete buffer;
    fuzz::FreeRunState();
    return 0;
}
