// The bytecode trace dump that the interpreter and fuzz tests read: one line
// per instruction (offset and word, its bytes, the opcode name with its type
// suffixes, then the argument), appended to a text buffer.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Internal.h"


namespace bcdump {

inline const char* OpcodeName(uint32_t byte, int32_t imm) {
    switch (byte) {
    case 0x05: return "popv";
    case 0x07: return "conv";
    case 0x08: return "mul";
    case 0x09: return "div";
    case 0x0A: return "rem";
    case 0x0B: return "mod";
    case 0x0C: return "add";
    case 0x0D: return "sub";
    case 0x0E: return "and";
    case 0x0F: return "or";
    case 0x10: return "xor";
    case 0x11: return "neg";
    case 0x12: return "not";
    case 0x13: return "shl";
    case 0x14: return "shr";
    case 0x15: return "set";
    case 0x45: return "pop";
    case 0x80: return "pushv";
    case 0x84: return "push.i";
    case 0x86: return "dup";
    case 0x99: case 0xD9: return "call";
    case 0x9C: return "ret";
    case 0x9D: return "exit";
    case 0x9E: return "popz";
    case 0xB6: return "b";
    case 0xB7: return "bt";
    case 0xB8: return "bf";
    case 0xBA: return "pushenv";
    case 0xBB: return "popenv";
    case 0xC0: return "push";
    case 0xC1: return "push.l";
    case 0xC2: return "push.g";
    case 0xC3: return "push.b";
    case 0xFF:
        switch (imm) {
        case -11: return "pushref";
        case -10: return "isnullish";
        case -9: return "restorearef";
        case -8: return "savearef";
        case -7: return "setstatic";
        case -6: return "isstaticok";
        case -5: return "setowner";
        case -4: return "pushac";
        case -3: return "popaf";
        case -2: return "pushaf";
        case -1: return "chkindex";
        default: return "break";
        }
    default: return "unknown";
    }
}

inline const char* TypeSuffix(uint32_t type) {
    static const char* const kSuffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                            ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return kSuffix[type & 15];
}

// "$name$" of variable id in scope: an argument slot (-13) has no variable
// name, its id holding the slot (low byte) and how many functions out it lies.
inline void VariableNameInScope(int32_t scope, int32_t id, char* field, size_t size) {
    if (scope == -13) {
        int32_t slot = id & 0xFF;
        int32_t levels = (id >> 8) & 0xFF;
        if (levels == 0) snprintf(field, size, "$argument%d$", slot);
        else snprintf(field, size, "$argument%d / %d$", slot, levels);
        return;
    }
    const char* name = Variable_GetName(id);
    snprintf(field, size, "$%s$", name != nullptr ? name : "<unknown variable>");
}

inline void Append(TextBuffer* out, const char* text) {
    auto n = static_cast<uint32_t>(strlen(text));
    char* at = TextBuffer_Reserve(out, n);
    memcpy(at, text, n + 1);
    out->length += n;
}


inline int32_t VM_DumpInstruction(const uint8_t* code, int32_t size, int32_t offset, TextBuffer* out) {
    if (offset < 0 || offset + 4 > size) return size;
    uint32_t word = VM_Load<uint32_t>(code + offset);
    uint32_t byte = word >> 24;
    uint32_t t1 = (word >> 16) & 0xF;
    uint32_t t2 = (word >> 20) & 0xF;
    int32_t imm = static_cast<int16_t>(word & 0xFFFF);
    // Word bit 30 says an operand follows; one that would run past the code
    // is neither printed nor read.
    bool hasOperand = (word & 0x40000000u) != 0;
    int32_t operandBytes = hasOperand ? VM_OperandBytes(t1) : 0;
    if (offset + 4 + operandBytes > size) {
        operandBytes = 0;
        hasOperand = false;
    }
    std::string line;
    char field[512];
    snprintf(field, sizeof field, "[%08x] %08x : ", offset, word);
    line += field;
    for (int32_t i = 0; i < 4 + operandBytes; ++i) {
        snprintf(field, sizeof field, "%02x", code[offset + i]);
        line += field;
    }
    int32_t c = 11 + 2 * (4 + operandBytes);
    if (c < 36) {
        line.append(static_cast<size_t>(36 - c), ' ');
        c = 36;
    }
    const char* name = OpcodeName(byte, imm);
    line += name;
    c += static_cast<int32_t>(strlen(name));
    if ((byte & 0xA0) == 0x80) {
        line += TypeSuffix(t1);
        c += 2;
    } else if ((byte & 0xA0) == 0) {
        line += TypeSuffix(t1);
        line += TypeSuffix(t2);
        c += 4;
    }
    if (c < 46) line.append(static_cast<size_t>(46 - c), ' ');
    const uint8_t* operand = code + offset + 4;
    field[0] = '\0';
    if (byte == 0x84) {
        snprintf(field, sizeof field, "%d", imm);
    } else if (hasOperand) {
        switch (t1) {
        case VM_TYPE_DOUBLE: snprintf(field, sizeof field, "%f", VM_Load<double>(operand)); break;
        case VM_TYPE_FLOAT: snprintf(field, sizeof field, "%f", static_cast<double>(VM_Load<float>(operand))); break;
        case VM_TYPE_INT: {
            int32_t v = VM_Load<int32_t>(operand);
            // A call's built-in is named by its row; an id with no row (below
            // the script ids) prints as a number rather than reading past the
            // registry.
            if (byte == 0xD9 && v >= 0 && v < Builtin_Count()) {
                const char* builtin = nullptr;
                Builtin_GetEntry(v, &builtin, nullptr, nullptr);
                snprintf(field, sizeof field, "%s", builtin != nullptr ? builtin : "");
            } else {
                snprintf(field, sizeof field, "%d", v);
            }
            break;
        }
        case VM_TYPE_LONG: snprintf(field, sizeof field, "%lld", static_cast<long long>(VM_Load<int64_t>(operand))); break;
        case VM_TYPE_BOOL: snprintf(field, sizeof field, "%s", VM_Load<int32_t>(operand) == 1 ? "true" : "false"); break;
        case VM_TYPE_VARIABLE: {
            uint32_t ref = VM_Load<uint32_t>(operand);
            if ((ref & 0x20000000u) != 0) {
                // The scope is the word's immediate, an instance id with bit 30.
                int32_t scope = imm + ((ref & 0x40000000u) != 0 ? 100000 : 0);
                VariableNameInScope(scope, static_cast<int32_t>(ref & 0x7FFFFFF), field, sizeof field);
            } else {
                snprintf(field, sizeof field, "$unknown$");
            }
            break;
        }
        case VM_TYPE_STRING:
        case VM_TYPE_DEBUG_STRING: {
            // s: the package's table; ds: the one the debugger sent with the
            // expression being run.
            const int32_t n = VM_Load<int32_t>(operand);
            const char* text = t1 == VM_TYPE_STRING ? VM_GetString(n) : VM_GetDebugString(n);
            snprintf(field, sizeof field, "\"%s\"", text != nullptr ? text : "");
            break;
        }
        case VM_TYPE_IMMEDIATE: snprintf(field, sizeof field, "%d", imm); break;
        default: break;
        }
    } else if ((byte & 0x20) != 0) {
        int32_t words = static_cast<int32_t>(word << 9) >> 9;
        snprintf(field, sizeof field, "0x%08x", static_cast<uint32_t>(offset + 4 * words));
    }
    line += field;
    line += "\n";
    Append(out, line.c_str());
    return offset + 4 + operandBytes;
}

}  // namespace bcdump
