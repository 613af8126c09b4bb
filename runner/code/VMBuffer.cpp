// Bytecode buffers: the check and decoding done once per buffer before it
// runs, the source-line tables of error reports, and the trace dump.
//
// The check follows every path through the code from offset 0 (and from each
// place a try block may send execution to) with the shape of the operand
// stack: the class of every slot, and the value of 4-byte integer constants
// where the code pushed one. An instruction that would read a slot of the
// wrong class, or a slot that is not there, refuses the buffer; so does a jump
// whose target is not the start of an instruction, and two paths reaching one
// instruction with stacks of different shapes. Code nothing reaches is never
// run, so it is not looked at beyond its decoding. The bytes come from the
// game file or the debugger: run unchecked, a malformed buffer would have the
// handlers read and write outside the operand stack, so the check comes before
// the handler array and word map are made.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <map>
#include <unordered_map>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Internal.h"

namespace {

// The deepest stack a buffer may need; deeper code is refused rather than run
// on a block the allocator may not give.
constexpr int32_t kMaxStackBytes = 1 << 20;

bool AllowedOpcodeByte(uint32_t byte) {
    switch (byte) {
    case 0x05: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
    case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x45: case 0x80:
    case 0x84: case 0x86: case 0x99: case 0x9C: case 0x9D: case 0x9E: case 0xB6: case 0xB7: case 0xB8:
    case 0xBA: case 0xBB: case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xD9: case 0xFF: return true;
    default: return false;
    }
}

struct Slot {
    uint8_t cls;
    bool known;     // value holds the integer the slot was pushed with
    int32_t value;
};
typedef std::vector<Slot> Shape;

int32_t ShapeBytes(const Shape& shape) {
    int32_t n = 0;
    for (const Slot& s : shape) n += VM_SlotBytes(s.cls);
    return n;
}

// The check of one buffer.
class Checker {
public:
    Checker(const uint8_t* code, int32_t size, int32_t start, VMPrepared* out)
        : m_code(code), m_size(size), m_start(start), m_out(out) {}
    ~Checker() {
        // Shapes not handed to the buffer (a refused check) are this check's.
        for (VMEndShape& e : m_ends) MEM_FREE(e.classes);
    }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    bool Run();

private:
    bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Decode();
    bool Walk();
    bool Step(int32_t index, Shape shape);
    bool Reach(int32_t offset, const Shape& shape, int32_t from);
    bool Pop(Shape& s, uint8_t cls, int32_t at, Slot* popped = nullptr);
    bool PopType(Shape& s, uint32_t type, int32_t at);
    bool VariableAccess(Shape& s, const VMInsn& in, bool push, uint8_t* aux, int32_t* scopeOut = nullptr);
    bool ArraySlot(Shape& s, VMInsn& in);
    bool Target(const VMInsn& in, int32_t* target);
    void AddEnd(int32_t offset, const Shape& s);

    const uint8_t* m_code;
    int32_t m_size;
    int32_t m_start;  // the offset running starts at
    VMPrepared* m_out;
    std::vector<VMInsn> m_insns;
    std::vector<int32_t> m_wordMap;
    std::vector<bool> m_reached;
    std::vector<Shape> m_shapes;
    std::vector<int32_t> m_work;
    std::vector<VMTryTarget> m_tries;
    std::vector<VMEndShape> m_ends;
    int32_t m_maxDepth = 0;
};

bool Checker::Refuse(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(m_out->refusal, sizeof m_out->refusal, format, args);
    va_end(args);
    m_out->refused = true;
    return false;
}

bool Checker::Decode() {
    if (m_size < 0 || (m_size & 3) != 0) return Refuse("bytecode length %d is not a whole number of words", m_size);
    m_wordMap.assign(static_cast<size_t>(m_size / 4) + 1, -1);
    for (int32_t at = 0; at < m_size;) {
        uint32_t word = VM_Load<uint32_t>(m_code + at);
        uint32_t byte = word >> 24;
        if (!AllowedOpcodeByte(byte)) return Refuse("unknown instruction %08x at offset %d", word, at);
        int32_t operandBytes = (word & 0x40000000u) != 0 ? VM_OperandBytes((word >> 16) & 0xF) : 0;
        if (at + 4 + operandBytes > m_size) return Refuse("instruction %08x at offset %d runs past the end", word, at);
        m_wordMap[static_cast<size_t>(at / 4)] = static_cast<int32_t>(m_insns.size());
        m_insns.push_back(VMInsn{nullptr, word, at, m_code + at + 4, 0, 0});
        at += 4 + operandBytes;
    }
    return true;
}

bool Checker::Target(const VMInsn& in, int32_t* target) {
    int32_t words = static_cast<int32_t>(in.word << 9) >> 9;  // sign-extended bits 0-22
    int64_t t = static_cast<int64_t>(in.offset) + 4 * static_cast<int64_t>(words);
    if (t < 0 || t > m_size || (t != m_size && m_wordMap[static_cast<size_t>(t / 4)] < 0)) {
        return Refuse("jump at offset %d to %lld lands outside the instructions", in.offset, static_cast<long long>(t));
    }
    *target = static_cast<int32_t>(t);
    const_cast<VMInsn&>(in).target = t == m_size ? static_cast<int32_t>(m_insns.size()) : m_wordMap[static_cast<size_t>(t / 4)];
    return true;
}

bool Checker::Pop(Shape& s, uint8_t cls, int32_t at, Slot* popped) {
    if (s.empty()) return Refuse("stack underflow at offset %d", at);
    if (s.back().cls != cls) {
        return Refuse("stack slot of class %d read as class %d at offset %d", s.back().cls, cls, at);
    }
    if (popped != nullptr) *popped = s.back();
    s.pop_back();
    return true;
}

bool Checker::PopType(Shape& s, uint32_t type, int32_t at) {
    uint8_t cls = VM_TypeSlot(type);
    if (cls == 0) return Refuse("type %u has no stack slot at offset %d", type, at);
    return Pop(s, cls, at);
}

// The slots a variable push or pop takes besides the value: the index, the
// scope when it comes from the stack, and the instance or container values of
// scopes -9 and -10.
bool Checker::VariableAccess(Shape& s, const VMInsn& in, bool push, uint8_t* aux, int32_t* scopeOut) {
    if ((in.word & 0x40000000u) == 0) return Refuse("variable access without a reference at offset %d", in.offset);
    uint32_t ref = VM_Load<uint32_t>(in.operand);
    bool hasIndex = (ref & 0x80000000u) == 0 || (push && (ref & 0x90000000u) == 0x90000000u);
    if (hasIndex && !Pop(s, VM_SLOT_RAW4, in.offset)) return false;
    int32_t scope = static_cast<int16_t>(in.word & 0xFFFF);
    bool scopeKnown = true;
    if ((ref & 0x20000000u) == 0) {
        Slot slot{};
        if (!Pop(s, VM_SLOT_RAW4, in.offset, &slot)) return false;
        scopeKnown = slot.known;
        scope = slot.value;
        *aux = scopeKnown && (scope == -9 || scope == -10) ? 1 : 0;
    }
    if (scopeOut != nullptr) *scopeOut = scopeKnown ? scope : INT32_MIN;
    if (!scopeKnown) return true;
    if (scope == -9 && !Pop(s, VM_SLOT_VALUE, in.offset)) return false;
    if (scope == -10 && (!Pop(s, VM_SLOT_VALUE, in.offset) || !Pop(s, VM_SLOT_VALUE, in.offset))) return false;
    return true;
}

// The array operand of pushaf and pushac: an array value, or the element
// reference an earlier pushac left; aux tells the handler which.
bool Checker::ArraySlot(Shape& s, VMInsn& in) {
    if (s.empty() || (s.back().cls != VM_SLOT_VALUE && s.back().cls != VM_SLOT_ELEMREF)) {
        return Refuse("array access without an array at offset %d", in.offset);
    }
    in.aux = s.back().cls == VM_SLOT_ELEMREF ? 1 : 0;
    s.pop_back();
    return true;
}

void Checker::AddEnd(int32_t offset, const Shape& s) {
    for (const VMEndShape& e : m_ends) {
        if (e.offset == offset) return;
    }
    VMEndShape end{offset, static_cast<int32_t>(s.size()), nullptr};
    end.classes = static_cast<uint8_t*>(MEM_ALLOC(s.size() + 1));
    for (size_t i = 0; i < s.size(); ++i) end.classes[i] = s[i].cls;
    m_ends.push_back(end);
}

bool Checker::Reach(int32_t offset, const Shape& shape, int32_t from) {
    int32_t depth = ShapeBytes(shape);
    if (depth > kMaxStackBytes) return Refuse("stack deeper than %d bytes at offset %d", kMaxStackBytes, from);
    if (depth > m_maxDepth) m_maxDepth = depth;
    int32_t index = offset == m_size ? static_cast<int32_t>(m_insns.size()) : m_wordMap[static_cast<size_t>(offset / 4)];
    if (!m_reached[static_cast<size_t>(index)]) {
        m_reached[static_cast<size_t>(index)] = true;
        m_shapes[static_cast<size_t>(index)] = shape;
        m_work.push_back(index);
        return true;
    }
    Shape& known = m_shapes[static_cast<size_t>(index)];
    if (known.size() != shape.size()) {
        return Refuse("paths meet at offset %d with stacks of %zu and %zu slots", offset, known.size(), shape.size());
    }
    bool changed = false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (known[i].cls != shape[i].cls) return Refuse("paths meet at offset %d with different stack slots", offset);
        if (known[i].known && (!shape[i].known || shape[i].value != known[i].value)) {
            known[i].known = false;
            changed = true;
        }
    }
    if (changed) m_work.push_back(index);
    return true;
}

bool Checker::Step(int32_t index, Shape s) {
    if (index == static_cast<int32_t>(m_insns.size())) {
        AddEnd(m_size, s);
        return true;
    }
    VMInsn& in = m_insns[static_cast<size_t>(index)];
    const uint32_t word = in.word;
    const uint32_t op = (word >> 24) & 0x1F;
    const uint32_t t1 = (word >> 16) & 0xF;
    const uint32_t t2 = (word >> 20) & 0xF;
    const int32_t imm = static_cast<int16_t>(word & 0xFFFF);
    const bool hasOperand = (word & 0x40000000u) != 0;
    const int32_t at = in.offset;
    const int32_t next = at + 4 + (hasOperand ? VM_OperandBytes(t1) : 0);
    auto push = [&s](uint8_t cls, bool known = false, int32_t value = 0) { s.push_back(Slot{cls, known, value}); };

    switch (op) {
    case 0:  // push
        if (t1 == VM_TYPE_VARIABLE) {
            if (!VariableAccess(s, in, true, &in.aux)) return false;
            push(VM_SLOT_VALUE);
        } else if (t1 == VM_TYPE_IMMEDIATE) {
            push(VM_SLOT_RAW4, true, imm);
        } else if (t1 < VM_TYPE_DELETE) {
            if (!hasOperand) return Refuse("push without its constant at offset %d", at);
            if (t1 == VM_TYPE_INT) push(VM_SLOT_RAW4, true, VM_Load<int32_t>(in.operand));
            else push(VM_TypeSlot(t1));
        }
        break;
    case 1: case 2: case 3:  // push.l, push.g, push.b
        if (!hasOperand || VM_OperandBytes(t1) != 4) return Refuse("push of a slot without its number at offset %d", at);
        push(VM_SLOT_VALUE);
        break;
    case 4: push(VM_SLOT_RAW4, true, imm); break;
    case 5:  // pop
        if (t1 == VM_TYPE_IMMEDIATE) {
            // Rotation: the top slot moves below the L bytes under it.
            int32_t size = t2 == VM_TYPE_DOUBLE || t2 == VM_TYPE_LONG || t2 == VM_TYPE_STRING ? 8
                           : t2 == VM_TYPE_VARIABLE                                        ? 16
                                                                                            : 4;
            // Then the stack pointer moves up by A bytes, dropping whole
            // slots of one class (released as they go). A downward move would
            // expose bytes no instruction wrote, so it is refused.
            int32_t below = static_cast<int8_t>(word & 0xFF) * 4;
            int32_t move = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
            if (move < 0 || below < 0) return Refuse("stack rotation at offset %d moves the stack down", at);
            if (s.empty() || VM_SlotBytes(s.back().cls) != size) return Refuse("stack rotation at offset %d does not match the top slot", at);
            Slot top = s.back();
            s.pop_back();
            int32_t bytes = 0;
            size_t k = s.size();
            while (bytes < below && k > 0) bytes += VM_SlotBytes(s[--k].cls);
            if (bytes != below) return Refuse("stack rotation at offset %d splits a slot", at);
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(k), top);
            int32_t dropped = 0;
            int32_t slots = 0;
            while (dropped < move && !s.empty()) {
                uint8_t cls = s.back().cls;
                if (cls == VM_SLOT_WITH || cls == VM_SLOT_ELEMREF || (slots > 0 && cls != in.aux)) {
                    return Refuse("stack rotation at offset %d drops slots of different classes", at);
                }
                in.aux = cls;
                dropped += VM_SlotBytes(cls);
                ++slots;
                s.pop_back();
            }
            if (dropped != move) return Refuse("stack rotation at offset %d drops part of a slot", at);
            in.target = slots;
            break;
        }
        // A pop of another first type, or of a value type it cannot store,
        // is fixed in the code's bytes: the buffer is refused with the text
        // running it would raise, before any of it runs.
        if (t1 != VM_TYPE_INT && t1 != VM_TYPE_VARIABLE) {
            return Refuse("Pop :: Execution Error - Instruction malformed (pop %08x at offset %d)", word, at);
        }
        if (t2 == VM_TYPE_DELETE) {
            // Takes no value; on a local it answers a bool value.
            int32_t scope = 0;
            if (!VariableAccess(s, in, false, &in.aux, &scope)) return false;
            if (scope == INT32_MIN) return Refuse("deleting pop at offset %d with a scope not known before it runs", at);
            if (scope == -7) push(VM_SLOT_VALUE);
            break;
        }
        if (t2 == VM_TYPE_FLOAT || t2 > VM_TYPE_STRING) {
            return Refuse("Pop :: Execution Engine (pop of type %u at offset %d)", t2, at);
        }
        if (t1 == VM_TYPE_INT && !PopType(s, t2, at)) return false;
        if (!VariableAccess(s, in, false, &in.aux)) return false;
        if (t1 == VM_TYPE_VARIABLE && !PopType(s, t2, at)) return false;
        break;
    case 6: {  // dup
        uint8_t cls = VM_TypeSlot(t1);
        if (cls == 0 || cls == VM_SLOT_WITH) return Refuse("dup of type %u at offset %d", t1, at);
        if ((word & 0x8000u) == 0) {
            size_t n = static_cast<size_t>(imm & 0x7FFF) + 1;
            if (s.size() < n) return Refuse("stack underflow at offset %d", at);
            for (size_t i = s.size() - n; i < s.size(); ++i) {
                // An element reference is copied as a value is.
                bool asValue = cls == VM_SLOT_VALUE && s[i].cls == VM_SLOT_ELEMREF;
                if (s[i].cls != cls && !asValue) return Refuse("dup of slots of another class at offset %d", at);
            }
            s.insert(s.end(), s.end() - static_cast<std::ptrdiff_t>(n), s.end());
        } else if (t1 == VM_TYPE_INT || t1 == VM_TYPE_VARIABLE) {
            size_t d = static_cast<size_t>(imm & 0x7FF);
            size_t e = static_cast<size_t>((imm >> 11) & 0xF);
            if (s.size() < d + e) return Refuse("stack underflow at offset %d", at);
            for (size_t i = s.size() - d - e; i < s.size(); ++i) {
                bool asValue = cls == VM_SLOT_VALUE && s[i].cls == VM_SLOT_ELEMREF;
                if (s[i].cls != cls && !asValue) return Refuse("dup swap of slots of another class at offset %d", at);
            }
            std::rotate(s.end() - static_cast<std::ptrdiff_t>(d + e), s.end() - static_cast<std::ptrdiff_t>(d), s.end());
        }
        break;
    }
    case 7: {  // conv
        Slot from{};
        if (VM_TypeSlot(t1) == 0 || VM_TypeSlot(t2) == 0 || t1 == VM_TYPE_DEBUG_STRING || t2 == VM_TYPE_DEBUG_STRING ||
            t1 == VM_TYPE_IMMEDIATE || t2 == VM_TYPE_IMMEDIATE) {
            return Refuse("conversion %u to %u at offset %d", t1, t2, at);
        }
        if (!Pop(s, VM_TypeSlot(t1), at, &from)) return false;
        bool keep = from.known && t1 == VM_TYPE_INT && (t2 == VM_TYPE_INT || t2 == VM_TYPE_VARIABLE);
        push(VM_TypeSlot(t2), keep, from.value);
        if (t1 == VM_TYPE_INT && t2 == VM_TYPE_VARIABLE && (word & 0xF00u) == 0) in.handler = VM_DoConvIntToValue;
        break;
    }
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 19: case 20: {
        uint8_t result = VM_BinaryResultSlot(op, t1, t2);
        if (result == 0) return Refuse("operation %u on types %u and %u at offset %d", op, t2, t1, at);
        if (!PopType(s, t1, at) || !PopType(s, t2, at)) return false;
        push(result);
        break;
    }
    case 17: case 18:  // neg, not
        if (t1 <= VM_TYPE_STRING) {
            if (!PopType(s, t1, at)) return false;
            push(t1 == VM_TYPE_STRING ? VM_SLOT_VALUE : VM_TypeSlot(t1));
        }
        break;
    case 21: {  // set
        int32_t kind = static_cast<int32_t>((word >> 8) & 0xF);
        if (kind < 1 || kind > 6) return Refuse("comparison kind %d at offset %d", kind, at);
        if (t1 > VM_TYPE_STRING || t2 > VM_TYPE_STRING) return Refuse("comparison of types %u and %u at offset %d", t2, t1, at);
        if (!PopType(s, t1, at) || !PopType(s, t2, at)) return false;
        push(VM_SLOT_RAW4);
        break;
    }
    case 22: case 23: case 24: {  // b, bt, bf
        int32_t target = 0;
        if (!Target(in, &target)) return false;
        if (op != 22 && !Pop(s, VM_SLOT_RAW4, at)) return false;
        if (!Reach(target, s, at)) return false;
        if (op == 22) return true;
        break;
    }
    case 25: {  // call
        int32_t argc = imm;
        if (argc < 0) return Refuse("call with %d arguments at offset %d", argc, at);
        if (t1 == VM_TYPE_INT && hasOperand) {
            int32_t id = VM_Load<int32_t>(in.operand);
            if (id < 0 || (id < kFunctionIdScriptBase && id >= Builtin_Count())) {
                return Refuse("call of unknown function %d at offset %d", id, at);
            }
            if (id == 499999 && argc < 1) return Refuse("call by script index without the index at offset %d", at);
            std::vector<Slot> args;
            for (int32_t i = 0; i < argc; ++i) {
                Slot a{};
                if (!Pop(s, VM_SLOT_VALUE, at, &a)) return false;
                args.push_back(a);
            }
            if (id == VM_TryHookId() && argc == 2) {
                // The try block's catch and finally offsets must be constants
                // this check can follow there.
                for (int32_t i = 0; i < 2; ++i) {
                    if (!args[static_cast<size_t>(i)].known) return Refuse("try block at offset %d with offsets not known before it runs", at);
                    int32_t target = args[static_cast<size_t>(i)].value;
                    if (target == -1) continue;
                    if (target < 0 || target >= m_size || (target & 3) != 0 || m_wordMap[static_cast<size_t>(target / 4)] < 0) {
                        return Refuse("try block at offset %d sends execution to %d, not an instruction", at, target);
                    }
                    Shape there = s;
                    if (i == 0) there.push_back(Slot{VM_SLOT_VALUE, false, 0});
                    m_tries.push_back(VMTryTarget{target, ShapeBytes(s)});
                    if (!Reach(target, there, at)) return false;
                }
            }
            push(VM_SLOT_VALUE);
            if (id < kFunctionIdScriptBase) in.handler = VM_DoCallBuiltin;
        } else if (t1 == VM_TYPE_VARIABLE && !hasOperand) {
            for (int32_t i = 0; i < argc + 2; ++i) {
                if (!Pop(s, VM_SLOT_VALUE, at)) return false;
            }
            push(VM_SLOT_VALUE);
        } else {
            // A call of another type, or without the operand its type
            // needs, is refused with the text running it would raise.
            return Refuse("DoCall :: Execution Engine type error (call %08x at offset %d)", word, at);
        }
        break;
    }
    case 26: {  // pushenv
        int32_t partner = 0;
        if (!Target(in, &partner)) return false;
        if (partner == m_size || ((m_insns[static_cast<size_t>(m_wordMap[static_cast<size_t>(partner / 4)])].word >> 24) & 0x1F) != 27) {
            return Refuse("with block at offset %d has no partner popenv", at);
        }
        if ((word & 0x800000u) != 0) {
            if (!Pop(s, VM_SLOT_VALUE, at)) return false;
        } else {
            Slot target{};
            if (!Pop(s, VM_SLOT_RAW4, at, &target)) return false;
            if (target.known && target.value == -9) {
                if (!Pop(s, VM_SLOT_VALUE, at)) return false;
                in.aux = 1;
            }
        }
        push(VM_SLOT_WITH);
        if (!Reach(partner, s, at)) return false;
        break;
    }
    case 27: {  // popenv
        if (((word >> 16) & 0xFF) == 0xF0) {
            if (!Pop(s, VM_SLOT_WITH, at)) return false;
            break;
        }
        int32_t start = 0;
        if (!Target(in, &start)) return false;
        if (s.empty() || s.back().cls != VM_SLOT_WITH) return Refuse("popenv outside a with block at offset %d", at);
        if (!Reach(start, s, at)) return false;
        s.pop_back();
        break;
    }
    case 28:  // ret
        if (t1 != VM_TYPE_IMMEDIATE && !PopType(s, t1, at)) return false;
        AddEnd(at, s);
        return true;
    case 29:  // exit
        AddEnd(at, s);
        return true;
    case 30:  // popz: types with no slot (e, and 8 to 14) drop nothing
        if (t1 == VM_TYPE_VARIABLE && !s.empty() && s.back().cls == VM_SLOT_ELEMREF) {
            s.pop_back();
            break;
        }
        if (t1 <= VM_TYPE_DEBUG_STRING && !PopType(s, t1, at)) return false;
        break;
    case 31:  // break
        switch (imm) {
        case 0: break;  // a breakpoint written into the code: no stack effect
        case -1:  // chkindex
            if (s.empty() || s.back().cls != VM_SLOT_RAW4) return Refuse("chkindex without an index at offset %d", at);
            break;
        case -2:  // pushaf: the element's value replaces the array
            if (!Pop(s, VM_SLOT_RAW4, at) || !ArraySlot(s, in)) return false;
            push(VM_SLOT_VALUE);
            break;
        case -3:  // popaf: index, element reference, value
            if (!Pop(s, VM_SLOT_RAW4, at) || !Pop(s, VM_SLOT_ELEMREF, at) || !Pop(s, VM_SLOT_VALUE, at)) return false;
            break;
        case -4:  // pushac: a reference to the element replaces the array
            if (!Pop(s, VM_SLOT_RAW4, at) || !ArraySlot(s, in)) return false;
            push(VM_SLOT_ELEMREF);
            break;
        case -5:
            if (!Pop(s, VM_SLOT_RAW4, at)) return false;
            break;
        case -6: push(VM_SLOT_RAW4); break;
        case -7: case -8: case -9: break;  // setstatic, savearef, restorearef
        case -10:
            if (s.empty() || s.back().cls != VM_SLOT_VALUE) return Refuse("isnullish without a value at offset %d", at);
            push(VM_SLOT_RAW4);
            break;
        case -11:
            if (!hasOperand || VM_OperandBytes(t1) != 4) return Refuse("pushref without its operand at offset %d", at);
            push(VM_SLOT_VALUE);
            break;
        default:
            // No extended instruction of that number: running it raises
            // "Unhandled break instruction", which ends the frame (or throws),
            // so no path goes on past it.
            return true;
        }
        break;
    default: return Refuse("unknown instruction %08x at offset %d", word, at);
    }
    return Reach(next, s, at);
}

bool Checker::Walk() {
    m_reached.assign(m_insns.size() + 1, false);
    m_shapes.assign(m_insns.size() + 1, Shape());
    if (m_start < 0 || m_start > m_size || (m_start & 3) != 0 ||
        (m_start < m_size && m_wordMap[static_cast<size_t>(m_start / 4)] < 0)) {
        return Refuse("the code starts at offset %d, which is no instruction", m_start);
    }
    m_out->start = m_start == m_size ? static_cast<int32_t>(m_insns.size()) : m_wordMap[static_cast<size_t>(m_start / 4)];
    if (!Reach(m_start, Shape(), m_start)) return false;
    while (!m_work.empty()) {
        int32_t index = m_work.back();
        m_work.pop_back();
        if (!Step(index, m_shapes[static_cast<size_t>(index)])) return false;
    }
    return true;
}

VMHandler TableHandler(uint32_t op) {
    static const VMHandler kTable[32] = {
        VM_DoPush,     VM_DoPushLocal, VM_DoPushGlobal,  VM_DoPushBuiltin, VM_DoPushI,  VM_DoPop,     VM_DoDup,
        VM_DoConv,     VM_DoBinary,    VM_DoBinary,      VM_DoBinary,      VM_DoBinary, VM_DoBinary,  VM_DoBinary,
        VM_DoBinary,   VM_DoBinary,    VM_DoBinary,      VM_DoNeg,         VM_DoNot,    VM_DoBinary,  VM_DoBinary,
        VM_DoSet,      VM_DoBranch,    VM_DoBranchTrue,  VM_DoBranchFalse, VM_DoCall,   VM_DoPushEnv, VM_DoPopEnv,
        VM_DoRet,      VM_DoExit,      VM_DoPopNull,     VM_DoBreak,
    };
    return kTable[op & 31];
}

bool Checker::Run() {
    if (!Decode()) return false;
    for (VMInsn& in : m_insns) {
        in.handler = TableHandler((in.word >> 24) & 0x1F);
        uint32_t op = (in.word >> 24) & 0x1F;
        if (op >= 8 && op <= 21) {
            if (VMHandler fast = VM_FastHandler(in.word)) in.handler = fast;
        } else if (op == 0 || op == 5) {
            if (VMHandler fast = VM_LocalFastHandler(in.word, in.operand)) in.handler = fast;
        }
    }
    if (!Walk()) return false;
    size_t n = m_insns.size();
    m_out->insns = static_cast<VMInsn*>(MEM_ALLOC(sizeof(VMInsn) * (n + 1)));
    if (n > 0) memcpy(m_out->insns, m_insns.data(), sizeof(VMInsn) * n);
    m_out->insns[n] = VMInsn{nullptr, 0, m_size, m_code + m_size, static_cast<int32_t>(n), 0};
    // Branches read their target through the operand pointer: one load.
    for (size_t k = 0; k < n; ++k) {
        uint32_t op = (m_out->insns[k].word >> 24) & 0x1F;
        if (op >= 22 && op <= 24) m_out->insns[k].operand = reinterpret_cast<const uint8_t*>(&m_out->insns[k].target);
    }
    m_out->count = static_cast<int32_t>(n);
    m_out->words = m_size / 4;
    m_out->wordMap = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * m_wordMap.size()));
    memcpy(m_out->wordMap, m_wordMap.data(), sizeof(int32_t) * m_wordMap.size());
    m_out->maxDepth = m_maxDepth;
    if (!m_tries.empty()) {
        m_out->tryTargets = static_cast<VMTryTarget*>(MEM_ALLOC(sizeof(VMTryTarget) * m_tries.size()));
        memcpy(m_out->tryTargets, m_tries.data(), sizeof(VMTryTarget) * m_tries.size());
        m_out->tryCount = static_cast<int32_t>(m_tries.size());
    }
    if (!m_ends.empty()) {
        m_out->ends = static_cast<VMEndShape*>(MEM_ALLOC(sizeof(VMEndShape) * m_ends.size()));
        memcpy(m_out->ends, m_ends.data(), sizeof(VMEndShape) * m_ends.size());
        m_out->endCount = static_cast<int32_t>(m_ends.size());
        m_ends.clear();
    }
    return true;
}

}  // namespace

int32_t VM_SlotBytes(uint8_t slotClass) {
    static const int32_t kBytes[7] = {0, 4, 8, 8, 16, 32, 16};
    return slotClass < 7 ? kBytes[slotClass] : 0;
}

int32_t VM_OperandBytes(uint32_t type) {
    static const int32_t kBytes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kBytes[type & 15];
}

uint8_t VM_TypeSlot(uint32_t type) {
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG: return VM_SLOT_RAW8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_IMMEDIATE: return VM_SLOT_RAW4;
    case VM_TYPE_VARIABLE: return VM_SLOT_VALUE;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: return VM_SLOT_STRING;
    default: return 0;
    }
}

namespace {

// Decoded forms by the bytecode they were made from: entries that run the
// same bytes (a room's own entry for a package entry, a script and its
// method values) share one, checked and decoded once.
typedef std::pair<const uint8_t*, int32_t> PreparedKey;  // the bytecode and where running starts
std::map<PreparedKey, VMPrepared*>& PreparedCache() {
    static auto* cache = new std::map<PreparedKey, VMPrepared*>();
    return *cache;
}

void FreePrepared(VMPrepared* p) {
    MEM_FREE(p->insns);
    MEM_FREE(p->wordMap);
    MEM_FREE(p->tryTargets);
    for (int32_t i = 0; i < p->endCount; ++i) MEM_FREE(p->ends[i].classes);
    MEM_FREE(p->ends);
    delete p;
}

}  // namespace

bool VMBuffer_Prepare(VMBuffer* buffer) {
    if (buffer->prepared != nullptr) return !buffer->prepared->refused;
    if (buffer->code != nullptr) {
        auto found = PreparedCache().find(PreparedKey(buffer->code, buffer->startOffset));
        if (found != PreparedCache().end() && found->second->keySize == buffer->size) {
            buffer->prepared = found->second;
            ++found->second->users;
            return !found->second->refused;
        }
    }
    auto* prepared = new VMPrepared();
    prepared->users = 1;
    buffer->prepared = prepared;
    if (buffer->code == nullptr && buffer->size != 0) {
        snprintf(prepared->refusal, sizeof prepared->refusal, "bytecode of %d bytes is missing", buffer->size);
        prepared->refused = true;
        return false;
    }
    Checker checker(buffer->code, buffer->code != nullptr ? buffer->size : 0, buffer->startOffset, prepared);
    bool ok = checker.Run();
    if (buffer->code != nullptr) {
        // A different length over the same bytes is decoded on its own and
        // not shared.
        auto inserted = PreparedCache().emplace(PreparedKey(buffer->code, buffer->startOffset), prepared);
        if (inserted.second) {
            prepared->key = buffer->code;
            prepared->keySize = buffer->size;
            prepared->keyStart = buffer->startOffset;
        }
    }
    return ok;
}

const char* VMBuffer_Refusal(const VMBuffer* buffer) {
    return buffer->prepared != nullptr ? buffer->prepared->refusal : "";
}

void VMBuffer_Release(VMBuffer* buffer) {
    VMPrepared* p = buffer->prepared;
    if (p == nullptr) return;
    buffer->prepared = nullptr;
    if (--p->users > 0) return;
    if (p->key != nullptr) PreparedCache().erase(PreparedKey(p->key, p->keyStart));
    FreePrepared(p);
}

int32_t VMBuffer_WordMapEntry(const VMBuffer* buffer, int32_t word) {
    const VMPrepared* p = buffer->prepared;
    if (p == nullptr || p->refused || word < 0 || word > p->words) return -1;
    return p->wordMap[word];
}

// ---- older packages ----

int32_t Bytecode_OperandSize(uint32_t type) {
    switch (type) {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

void Bytecode_FixUpOld(uint8_t* code, int32_t length) {
    // Old operation -> new operation; old 17 to 22 were the comparisons.
    static const uint8_t kNewOp[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
    for (int32_t at = 0; at + 4 <= length;) {
        uint32_t word = VM_Load<uint32_t>(code + at);
        uint32_t oldByte = word >> 24;
        uint32_t op = kNewOp[oldByte & 0x1F];
        word = (word & 0xE0FFFFFFu) | (op << 24);
        if (op == 21) word = (word & 0xFFFF00FFu) | (((oldByte - 16) & 0xFF) << 8);
        VM_Store<uint32_t>(code + at, word);
        at += 4 + ((word & 0x40000000u) != 0 ? Bytecode_OperandSize((word >> 16) & 0xF) : 0);
    }
}

// ---- source lines ----

namespace {

struct LineEntry {
    int32_t start;     // code-point position where the line starts
    int32_t line;
    const char* name;  // script name of the nearest "#line", or null
};
struct LineTable {
    std::vector<LineEntry> entries;
    std::vector<std::string> names;  // keeps the names entries point at (never reallocated after build)
};

std::unordered_map<const char*, LineTable*>& Tables() {
    static std::unordered_map<const char*, LineTable*> tables;
    return tables;
}

// Bytes of the UTF-8 sequence starting with lead.
int32_t SequenceBytes(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Advances over one code point without passing the terminator.
const char* NextCodePoint(const char* p) {
    int32_t n = SequenceBytes(static_cast<unsigned char>(*p));
    for (int32_t i = 0; i < n; ++i, ++p) {
        if (*p == '\0') break;
    }
    return p;
}

// A line number as the tables hold it: counts past the int32 range stop at
// its ends.
int32_t LineNumber(int64_t line) {
    if (line > INT32_MAX) return INT32_MAX;
    if (line < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(line);
}

LineTable* BuildTable(const char* source) {
    auto* table = new LineTable();
    // Counted wide: a directive may name any number, and the lines after it
    // go on counting from there.
    int64_t lineCounter = 1;
    table->entries.push_back(LineEntry{0, 1, nullptr});
    int32_t position = 0;
    int32_t currentName = -1;
    std::vector<int32_t> nameOf(1, -1);
    for (const char* p = source; *p != '\0'; p = NextCodePoint(p), ++position) {
        if (*p != '\n') continue;
        // A directive is looked for one character after the newline, so a
        // "#line" right after the newline is script text.
        const char* after = p[1] != '\0' ? NextCodePoint(p + 1) : p + 1;
        if (strncmp(after, "#line ", 6) == 0) {
            const char* nameStart = after + 6;
            const char* nameEnd = nameStart;
            while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '\t' && *nameEnd != '\n' && *nameEnd != '\r') ++nameEnd;
            const char* number = nameEnd;
            while (*number == ' ' || *number == '\t') ++number;
            lineCounter = static_cast<int64_t>(LineNumber(strtoll(number, nullptr, 10))) - 1;
            table->names.emplace_back(nameStart, static_cast<size_t>(nameEnd - nameStart));
            currentName = static_cast<int32_t>(table->names.size()) - 1;
        }
        table->entries.push_back(LineEntry{position, LineNumber(lineCounter + 1), nullptr});
        nameOf.push_back(currentName);
        ++lineCounter;
    }
    table->entries.push_back(LineEntry{position, LineNumber(lineCounter), nullptr});
    nameOf.push_back(-1);
    for (size_t i = 0; i < table->entries.size(); ++i) {
        if (nameOf[i] >= 0) table->entries[i].name = table->names[static_cast<size_t>(nameOf[i])].c_str();
    }
    return table;
}

LineTable* TableOf(const char* source) {
    auto& tables = Tables();
    auto found = tables.find(source);
    if (found != tables.end()) return found->second;
    LineTable* table = BuildTable(source);
    tables.emplace(source, table);
    return table;
}

}  // namespace

const DebugLineEntry* Debug_FindLineEntry(const VMBuffer* table, int32_t offset) {
    if (table == nullptr || table->code == nullptr) return nullptr;
    const auto* entries = reinterpret_cast<const DebugLineEntry*>(table->code);
    int32_t count = table->size / 8;
    const DebugLineEntry* best = nullptr;
    for (int32_t i = 0; i < count && entries[i].offset <= offset; ++i) best = &entries[i];
    return best;
}

int32_t Source_GetLine(const DebugLineEntry* entry, const char* source, const char** name) {
    if (name != nullptr) *name = nullptr;
    if (entry == nullptr || source == nullptr) return -1;
    LineTable* table = TableOf(source);
    const std::vector<LineEntry>& e = table->entries;
    // The entry whose start is at most the position and whose successor's is above it.
    size_t lo = 0;
    size_t hi = e.size() - 1;  // the sentinel
    if (entry->position < 0 || entry->position >= e[hi].start + 1) return -1;
    while (lo + 1 < hi) {
        size_t mid = (lo + hi) / 2;
        if (e[mid].start <= entry->position) lo = mid;
        else hi = mid;
    }
    if (name != nullptr) *name = e[lo].name;
    return e[lo].line;
}

void Source_ForgetTables() {
    for (auto& entry : Tables()) delete entry.second;
    Tables().clear();
}
