// Bytecode for packages a test writes: an assembler that lays instructions
// out the way the compiler does, naming variables and built-ins by name for
// the package's fix-ups, and the writer of its code entries and fix-ups.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace bytecode {

constexpr uint32_t I = 2, V = 5, S = 6;
// The first format whose code table and fix-ups have the newer layout.
constexpr uint8_t kNewFormat = 15;
constexpr uint8_t kOldFormat = 14;

// Operations of the instruction word (bits 24-28) the program uses.
constexpr uint32_t kOpPush = 0, kOpPop = 5, kOpConv = 7, kOpAdd = 12, kOpSet = 21, kOpBranchTrue = 23,
                   kOpBranchFalse = 24, kOpCall = 25, kOpExit = 29, kOpBreak = 31;

// Code of the older format numbers the operations otherwise: what the runner
// renumbers on load, backwards. Push, store and call operations alike keep
// their forms; the older format has no push.i, push.l, push.g, push.b or popz.
inline uint32_t OldOperation(uint32_t word) {
    const uint32_t op = (word >> 24) & 0x1F;
    if (op == kOpPush || op == kOpBreak) return op;
    if (op == kOpSet) return 16 + ((word >> 8) & 0xF);  // one operation per comparison
    if (op >= kOpPop && op < kOpSet) return op - 4;
    if (op > kOpSet && op <= kOpExit) return op + 1;
    ADD_FAILURE() << "operation " << op << " has no older form";
    return op;
}

// Writes bytecode the way the compiler lays it out, naming variables and
// built-ins by name for the package's fix-ups, which give them their ids at
// load; the string constants go to the package's string pool.
class Asm {
public:
    explicit Asm(pack::Builder& b) : m_b(&b) {}

    // An instruction: the word, then its operand words.
    void Op(uint32_t op, uint32_t flags, uint32_t t1, uint32_t t2 = 0, uint32_t low = 0,
            std::vector<uint32_t> operand = {}) {
        m_starts.push_back(Here());
        Word((flags | op) << 24 | t2 << 20 | t1 << 16 | (low & 0xFFFF));
        for (uint32_t w : operand) Word(w);
    }
    void Int(int32_t v) { Op(kOpPush, 0xC0, I, 0, 0, {uint32_t(v)}); }
    // A number value on the stack.
    void Value(int32_t v) {
        Int(v);
        Op(kOpConv, 0, I, V);
    }
    // A string value on the stack.
    void Text(const std::string& text) {
        Op(kOpPush, 0xC0, S, 0, 0, {m_b->StringIndex(text)});
        Op(kOpConv, 0, S, V);
    }
    void Push(int scope, const std::string& name) { Variable(kOpPush, 0xC0, 0, scope, name); }
    void Pop(int scope, const std::string& name, uint32_t type = V) { Variable(kOpPop, 0x40, type, scope, name); }
    // A built-in call with its arguments on the stack, the first on top.
    void Builtin(const std::string& name, int argc) {
        functions.emplace_back(Here(), name);
        Op(kOpCall, 0xC0, I, 0, uint32_t(argc), {0});
    }
    // A value left unused: stored in a global both formats can name.
    void Discard() { Pop(-5, "unused_Result"); }
    void Break(int sub) { Op(kOpBreak, 0xE0, 0xF, 0xF, uint32_t(sub)); }
    // A branch whose target Patch sets later.
    int32_t Branch(uint32_t op) {
        const int32_t at = Here();
        Op(op, 0xA0, 0);
        return at;
    }
    void Patch(int32_t at) {
        const uint32_t words = uint32_t((Here() - at) / 4) & 0x7FFFFF;
        const uint32_t w = Load(at);
        Store(at, (w & 0xFF800000u) | words);
    }
    void Exit() { Op(kOpExit, 0x80, 0); }

    // The bytecode in the given format.
    std::vector<uint8_t> Bytes(uint8_t format) const {
        std::vector<uint8_t> out = m_bytes;
        if (format >= kNewFormat) return out;
        for (int32_t at : m_starts) {
            uint32_t w = 0;
            for (int i = 0; i < 4; ++i) w |= uint32_t(out[size_t(at + i)]) << (8 * i);
            w = (w & 0xE0FFFFFFu) | OldOperation(w) << 24;
            for (int i = 0; i < 4; ++i) out[size_t(at + i)] = uint8_t(w >> (8 * i));
        }
        return out;
    }

    std::vector<std::pair<int32_t, std::string>> variables;  // instruction offset, name
    std::vector<std::pair<int32_t, std::string>> functions;  // instruction offset, name

private:
    int32_t Here() const { return int32_t(m_bytes.size()); }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(w >> (8 * i)));
    }
    uint32_t Load(int32_t at) const {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(m_bytes[size_t(at + i)]) << (8 * i);
        return w;
    }
    void Store(int32_t at, uint32_t w) {
        for (int i = 0; i < 4; ++i) m_bytes[size_t(at + i)] = uint8_t(w >> (8 * i));
    }
    // The scope in the word, no index; the id comes at load.
    void Variable(uint32_t op, uint32_t flags, uint32_t t2, int scope, const std::string& name) {
        variables.emplace_back(Here(), name);
        Op(op, flags, V, t2, uint32_t(scope), {0xA0000000u});
    }

    pack::Builder* m_b;
    std::vector<uint8_t> m_bytes;
    std::vector<int32_t> m_starts;
};

// show_debug_message(text)
inline void Say(Asm& a, const std::string& text) {
    a.Text(text);
    a.Builtin("show_debug_message", 1);
    a.Discard();
}

// self.variable += 1; show_debug_message(format, self.variable)
inline void CountAndSay(Asm& a, const std::string& variable, const std::string& format) {
    a.Push(-1, variable);
    a.Int(1);
    a.Op(kOpAdd, 0, I, V);
    a.Pop(-1, variable);
    a.Push(-1, variable);
    a.Text(format);
    a.Builtin("show_debug_message", 2);
    a.Discard();
}

// if (self.variable == value): a branch over what follows when it is not,
// which Patch points at the end of the if.
inline int32_t UnlessEqual(Asm& a, const std::string& variable, int32_t value) {
    a.Push(-1, variable);
    a.Int(value);
    a.Op(kOpSet, 0, I, V, 3 << 8);  // ==
    return a.Branch(kOpBranchFalse);
}

// The program's code entries, named in its order, with the fix-ups of the
// variables and built-ins they name.
inline void WriteProgram(pack::Builder& b, const std::vector<Asm>& program, const std::vector<std::string>& names,
                         uint8_t format) {
    std::vector<pack::CodeEntryInfo> code;
    pack::VariablesInfo variables;
    variables.formatVersion = format;
    std::vector<pack::FunctionFixup> functions;
    for (size_t i = 0; i < program.size(); ++i) {
        const Asm& a = program[i];
        pack::CodeEntryInfo entry;
        entry.name = names[i];
        entry.bytecode = a.Bytes(format);
        // One fix-up entry per occurrence: a name may be listed again. A
        // variable's occurrence is its instruction; a function's is its
        // operand word, which the older format finds 4 bytes after the call.
        for (const auto& [at, name] : a.variables) {
            pack::Label label = b.NewLabel(name);
            entry.labels.emplace_back(uint32_t(at), label);
            variables.variables.push_back({name, -1, -1, 1, label});
        }
        for (const auto& [at, name] : a.functions) {
            pack::Label label = b.NewLabel(name);
            entry.labels.emplace_back(uint32_t(format >= kNewFormat ? at + 4 : at), label);
            functions.push_back({name, 1, label});
        }
        code.push_back(entry);
    }
    pack::WriteCodeEntries(b, code, format);
    pack::WriteVariables(b, variables);
    pack::WriteFunctions(b, functions, format);
}

}  // namespace bytecode
