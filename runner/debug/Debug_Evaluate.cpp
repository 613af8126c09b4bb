// Compiled expressions the debugger sends for watches and breakpoint
// conditions: read, patched with this run's variable and function ids, and
// run through the interpreter with errors kept silent.
//
// Every patch offset is checked against the code's length before the word is
// written; an expression with an offset outside its code, or one that loops,
// is not run.
#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/Debug_Evaluate.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/object/Instance.h"

namespace {

// The id bits of a variable operand word; the top five bits stay.
constexpr uint32_t kVariableIdBits = 0x07FFFFFFu;
// The word a marker puts before its offset.
constexpr uint32_t kMarkerWord = 0xC0070000u;

bool PutWord(std::vector<uint8_t>* code, uint64_t offset, uint32_t word) {
    if (offset + 4 > code->size()) return false;
    memcpy(code->data() + offset, &word, 4);
    return true;
}

uint32_t GetWord(const std::vector<uint8_t>& code, uint64_t offset) {
    uint32_t word = 0;
    memcpy(&word, code.data() + offset, 4);
    return word;
}

// Whether the code jumps back with b, bt or bf: an expression that loops
// could hold the runner forever, so it is not run. (A `with` block's popenv
// goes back once per instance and ends.)
bool LoopsBack(VMBuffer* buffer) {
    const int32_t words = buffer->size / 4;
    for (int32_t w = 0; w < words; ++w) {
        if (VMBuffer_WordMapEntry(buffer, w) < 0) continue;
        uint32_t word = 0;
        memcpy(&word, buffer->code + static_cast<size_t>(w) * 4, 4);
        uint32_t op = word >> 24;
        if (op != 0xB6 && op != 0xB7 && op != 0xB8) continue;
        int32_t offset = static_cast<int32_t>(word << 9) >> 9;  // bits 0-22, signed
        if (offset <= 0) return true;
    }
    return false;
}

// While the debugger's own code runs: a name it reads that nothing holds
// reads as undefined, and it runs outside any step (a step in progress, or
// one asked for and not yet started, neither stops in it nor ends in it, and
// goes on afterwards).
struct OwnRunScope {
    bool undefinedReads = VM_UndefinedReads();
    int32_t stepRequest = Debug_PendingStepMode();
    OwnRunScope() {
        VM_SetUndefinedReads(true);
        Debug_SetPendingStepMode(VM_STEP_NONE);
        VM_HoldStep();
    }
    ~OwnRunScope() {
        VM_ReleaseStep();
        Debug_SetPendingStepMode(stepRequest);
        VM_SetUndefinedReads(undefinedReads);
    }
    OwnRunScope(const OwnRunScope&) = delete;
    OwnRunScope& operator=(const OwnRunScope&) = delete;
};

// Self and other of an expression run while nothing is paused: an instance
// of no object, in no room, so that an instance's built-in variables read as
// a fresh instance's values. It is made for the run and held by the object
// container while it lasts; then the collector frees it once nothing the
// expression stored refers to it. (One kept for the whole process would
// outlive the object container of the run that made it.)
struct BlankInstance {
    CInstance* inst = new CInstance(0, 0, 0, -1, false);
    BlankInstance() { ObjectContainer_Add(inst); }
    ~BlankInstance() {
        ObjectContainer_Remove(inst);
        if (inst->slotIndex < 0) delete inst;
    }
    BlankInstance(const BlankInstance&) = delete;
    BlankInstance& operator=(const BlankInstance&) = delete;
};

}  // namespace

bool Debug_ReadExpression(DebugReader* in, bool condition, DebugExpression* out) {
    out->name = in->Text();
    uint32_t length = in->U32();
    if (!in->Bytes(length, &out->code)) return false;
    out->resolved = true;
    out->patchesInside = true;
    uint32_t groups = in->U32();
    for (uint32_t g = 0; g < groups && !in->Failed(); ++g) {
        std::string name = in->Text();
        uint32_t patches = in->U32();
        for (uint32_t p = 0; p < patches && !in->Failed(); ++p) {
            int32_t kind = in->S32();
            uint64_t offset = in->U32();
            int32_t id = Variable_FindIdOfKind(name.c_str(), kind);
            if (id < 0) out->resolved = false;
            uint64_t at = offset + 4;
            if (at + 4 > out->code.size()) {
                out->patchesInside = false;
                continue;
            }
            uint32_t word = GetWord(out->code, at);
            PutWord(&out->code, at, (word & ~kVariableIdBits) | (static_cast<uint32_t>(id) & kVariableIdBits));
        }
    }
    uint32_t functions = in->U32();
    for (uint32_t g = 0; g < functions && !in->Failed(); ++g) {
        std::string name = in->Text();
        int32_t id = -1;
        if (!Function_FindIdByName(name.c_str(), &id)) id = -1;
        uint32_t patches = in->U32();
        for (uint32_t p = 0; p < patches && !in->Failed(); ++p) {
            uint64_t offset = in->U32();
            if (!PutWord(&out->code, condition ? offset + 4 : offset, static_cast<uint32_t>(id))) out->patchesInside = false;
        }
    }
    uint32_t strings = in->U32();
    out->strings.clear();
    for (uint32_t i = 0; i < strings && !in->Failed(); ++i) out->strings.push_back(in->Text());
    uint32_t markers = in->U32();
    for (uint32_t m = 0; m < markers && !in->Failed(); ++m) {
        uint32_t offset = in->U32();
        if (offset < 4 || !PutWord(&out->code, offset - 4, kMarkerWord)) out->patchesInside = false;
    }
    return !in->Failed();
}

bool Debug_EvaluateCode(const DebugExpression& expression, RValue* result) {
    if (!expression.patchesInside || expression.code.empty() || expression.code.size() % 4 != 0) return false;
    VMFrameView frame{};
    bool paused = VM_CurrentFrameView(&frame);

    std::vector<const char*> texts;
    for (const std::string& s : expression.strings) texts.push_back(s.c_str());
    const char* const* savedTexts = nullptr;
    int32_t savedCount = 0;
    // Nested expressions (a condition run while a watch runs) put the outer
    // table back when they end.
    VM_GetDebugStringTable(&savedTexts, &savedCount);
    VM_SetDebugStringTable(texts.data(), static_cast<int32_t>(texts.size()));

    // A code entry of its own, off the list of all entries, living for this run.
    CCode code(-1, 1);
    auto* buffer = new VMBuffer();
    buffer->size = static_cast<int32_t>(expression.code.size());
    buffer->code = const_cast<uint8_t*>(expression.code.data());
    code.bytecode = buffer;
    code.name = "watch";
    if (!VMBuffer_Prepare(buffer) || LoopsBack(buffer)) {
        VM_SetDebugStringTable(savedTexts, savedCount);
        return false;
    }

    std::optional<BlankInstance> blank;
    if (!paused) blank.emplace();
    ZBObjectBase* self = paused ? frame.self : blank->inst;
    ZBObjectBase* other = paused ? frame.other : blank->inst;

    ErrorSuppressScope silent;
    g_ErrorPending = false;
    bool ok = true;
    {
        OwnRunScope own;
        try {
            ok = VM_ExecCode(&code, self, other, result, paused ? frame.locals : nullptr, 0, nullptr);
        } catch (ZBKWLException&) {
            ok = false;
        }
    }
    if (g_ErrorPending) ok = false;
    VM_SetDebugStringTable(savedTexts, savedCount);
    return ok;
}

bool Debug_ConditionHolds(const uint8_t* condition, int32_t size) {
    DebugReader in(condition, static_cast<size_t>(size));
    DebugExpression expression;
    if (!Debug_ReadExpression(&in, true, &expression)) return true;
    RValue result;
    Value_InitUndefined(&result);
    bool ok = Debug_EvaluateCode(expression, &result);
    // The condition's error is the debugger's, not the game's: the mark it
    // set would skip the next cleanup event as if the game's code had failed.
    g_ErrorPending = false;
    // A condition that cannot be evaluated stops, as one that holds does.
    bool holds = !ok || Value_AsReal(&result) > 0.5;
    Value_Free(&result);
    return holds;
}
