// The interpreter's operators: arithmetic, bitwise, shifts, negation, not,
// conversions and comparisons on typed stack slots.
//
// An instruction declares the types of its operands; raw slots are computed
// without building values. A variable operand takes the type of its kind.
// Mixed results keep integer widths: int32 with int32 stays int32, any int64
// makes int64, any double makes a double. The slot a result goes to follows
// from the declared pair alone (VM_BinaryResultSlot), which the check of the
// buffer also uses, so the stack always has the shape it predicted.
//
// A handler raises its errors before it changes the stack.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Text.h"
#include "runner/code/VM_Internal.h"

namespace {

// A declared variable only gets its effective type when its value is read, so a variable holding
// an int32 and a declared int both end as EFF_I. The operators then choose the computation by
// effective type, while slot sizes and releases keep following the declared type.
enum Eff : uint8_t { EFF_D, EFF_I, EFF_L, EFF_B, EFF_F, EFF_S, EFF_BAD };

// One operand as its effective type: d in d, i and l in l (i sign-extended),
// b in l (the raw 4 bytes), f in d, s borrowed in s.
struct Num {
    // Selects which of the members below is meaningful. AsDouble and AsInt64 test only for EFF_D
    // and EFF_F and read l for the rest, so a string has to be parsed or turned away before either
    // is called.
    Eff t;
    double d;
    int64_t l;
    RefString* s;
};

// Indexed by the operation number in bits 24 to 28 of an instruction: index 7 is DoConv, 12 is
// DoAdd and 21 is DoSet. The order must stay in step with the OP_ constants, because error
// messages are built straight from this table.
const char* const kNames[32] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DoConv",
                                "DoMul", "DoDiv", "DoRem",  "DoMod",  "DoAdd",  "DoSub",  "DoAnd",  "DoOr",
                                "DoXor", "DoNeg", "DoNot",  "DoShl",  "DoShr",  "DoSet"};

constexpr uint32_t OP_MUL = 8, OP_DIV = 9, OP_REM = 10, OP_MOD = 11, OP_ADD = 12, OP_SUB = 13, OP_AND = 14, OP_OR = 15,
                   OP_XOR = 16, OP_SHL = 19, OP_SHR = 20;

// A null string reference, or one without text, reads as the empty string, so the parsing and
// comparing code below never handles a null pointer.
const char* StrText(const RefString* s) { return s != nullptr && s->text != nullptr ? s->text : ""; }

// The message of an unusable variable kind, or null for a usable one.
const char* KindFault(uint32_t kind) {
    // The default branch gives a text for the remaining kinds, so the result can go straight into
    // a message. ReadOperand asks for it only after it has ruled out the kinds it can use.
    switch (kind) {
    case VALUE_PTR: return "illegal pointer use";
    case VALUE_UNDEFINED: return "undefined value";
    case VALUE_ARRAY: return "illegal array use";
    default: return "Malformed variable";
    }
}

// Reads the operand of declared type at `at`; false after raising an error.
bool ReadOperand(uint32_t op, uint32_t type, const uint8_t* at, int tag, Num* out) {
    // Cleared first, because the numeric branches set only their own member and the type.
    out->s = nullptr;
    switch (type) {
    case VM_TYPE_DOUBLE: out->t = EFF_D; out->d = VM_Load<double>(at); return true;
    case VM_TYPE_FLOAT: out->t = EFF_F; out->d = VM_Load<float>(at); return true;
    // Loading as int32 and widening to int64 sign-extends, so a stored -1 is -1 in l and 64-bit
    // arithmetic on it gives the right value.
    case VM_TYPE_INT: out->t = EFF_I; out->l = VM_Load<int32_t>(at); return true;
    case VM_TYPE_LONG: out->t = EFF_L; out->l = VM_Load<int64_t>(at); return true;
    case VM_TYPE_BOOL: out->t = EFF_B; out->l = VM_Load<int32_t>(at); return true;
    case VM_TYPE_STRING:
    // The reference stays owned by the stack slot. No count is taken here, so the text may be used
    // only until ReleaseOperand runs on that slot.
    case VM_TYPE_DEBUG_STRING: out->t = EFF_S; out->s = VM_Load<RefString*>(at); return true;
    default: break;
    }
    // Each declared type not handled above is read as a whole value, and the kind stored in it
    // decides the effective type.
    RValue v = VM_LoadValue(at);
    switch (Value_Kind(&v)) {
    case VALUE_REAL:
    // A boolean value keeps its payload as a double and is computed as a real. This differs from a
    // declared bool slot, which becomes EFF_B and follows the stricter rules in VM_DoBinary.
    case VALUE_BOOL: out->t = EFF_D; out->d = v.real; return true;
    case VALUE_INT32: out->t = EFF_I; out->l = v.i32; return true;
    case VALUE_INT64: out->t = EFF_L; out->l = v.i64; return true;
    case VALUE_STRING: out->t = EFF_S; out->s = v.str; return true;
    default: break;
    }
    // From here on the operand is unusable. The branches differ only in how the message is worded;
    // each ends in the same false return with the stack untouched.
    const char* fault = KindFault(Value_Kind(&v));
    if (op == OP_MUL) {
        // mul names no operation or operand; a kind it has no text for, and
        // an array on the left, are "malformed".
        bool malformed = (tag == 2 && Value_Kind(&v) == VALUE_ARRAY) ||
                         (Value_Kind(&v) != VALUE_PTR && Value_Kind(&v) != VALUE_UNDEFINED && Value_Kind(&v) != VALUE_ARRAY);
        VM_Error("%s", malformed ? "Variable is malformed" : fault);
    } else if (op == OP_SHL && tag == 1) {
        // shl names its right operand without the tag.
        VM_Error("%s :: %s", kNames[op], fault);
    } else {
        VM_Error("%s :%d: %s", kNames[op], tag, fault);
    }
    return false;
}

// A string operand of a parsing operation becomes a double.
bool ParseOperand(uint32_t op, Num* n) {
    // Only the local Num is changed. The stack slot still holds the string, and it is released
    // later because ReleaseOperand goes by the declared type and not by n->t.
    if (n->t != EFF_S) return true;
    double d = 0;
    if (!String_ParseNumber(StrText(n->s), &d)) {
        Error_ReportRuntime("unable to convert string \"%s\" to float", StrText(n->s));
        VM_Error("%s :: Execution Engine - Cannot operate on string type", kNames[op]);
        return false;
    }
    n->t = EFF_D;
    n->d = d;
    return true;
}

double AsDouble(const Num& n) { return n.t == EFF_D || n.t == EFF_F ? n.d : static_cast<double>(n.l); }
int64_t AsInt64(const Num& n) { return n.t == EFF_D || n.t == EFF_F ? Real_TruncateInt64(n.d) : n.l; }

// Wrapping 64-bit arithmetic without signed overflow.
int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }
// The lowest int64 divided by -1 does not fit in int64, which is undefined in C++ and traps on
// common processors. Negating through uint64_t wraps back to the lowest value instead. The caller
// must have excluded b == 0.
int64_t Quotient(int64_t a, int64_t b) { return b == -1 ? Wrap(0 - static_cast<uint64_t>(a)) : a / b; }
// Any integer is divisible by -1, so 0 is the exact answer, and the a % b that could overflow for
// the lowest a is not executed. As with Quotient, b must not be 0.
int64_t Remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

uint8_t Slot(uint32_t type) { return VM_TypeSlot(type); }

// Only these three declared types take part in plain arithmetic between raw slots; float and bool
// are left out, which makes VM_BinaryResultSlot answer 0 for them.
bool IsNumericType(uint32_t t) { return t == VM_TYPE_DOUBLE || t == VM_TYPE_INT || t == VM_TYPE_LONG; }

// Writes a result of effective type t into a slot of class cls at `at`.
void WriteResult(uint8_t cls, uint8_t* at, const Num& r) {
    // The class comes from the declared types and the effective type from the computation, so both
    // are needed: the class fixes how many bytes are written, the effective type how they are
    // filled.
    switch (cls) {
    case VM_SLOT_VALUE: {
        RValue v;
        v.flags = 0;
        switch (r.t) {
        // Writes the sign-extended number over the whole 8-byte payload, so reading the value as
        // i32 or as i64 gives the same number.
        case EFF_I: v.kind = VALUE_INT32; v.i64 = static_cast<int32_t>(r.l); break;
        case EFF_L: Value_InitInt64(&v, r.l); break;
        case EFF_B: Value_InitBool(&v, r.l != 0 ? 1 : 0); break;
        // The new value takes over the reference held in r.s; no count is added.
        case EFF_S: v.kind = VALUE_STRING; v.str = r.s; break;
        default: Value_InitReal(&v, r.d); break;
        }
        // Cleared again after the branches, so the stored flags are zero whatever an initializer
        // left there.
        v.flags = 0;
        VM_StoreValue(at, v);
        break;
    }
    // A real is truncated by the runtime's own conversion; an integer keeps its low 32 bits.
    case VM_SLOT_RAW4: VM_Store<int32_t>(at, static_cast<int32_t>(r.t == EFF_D ? Real_TruncateInt32(r.d) : r.l)); break;
    case VM_SLOT_RAW8:
        // Eight raw bytes can hold an int64 or a double, and nothing in the slot tells which. Only
        // an EFF_L result is stored as an integer; any other is stored as a double.
        if (r.t == EFF_L) VM_Store<int64_t>(at, r.l);
        else VM_Store<double>(at, AsDouble(r));
        break;
    case VM_SLOT_STRING: VM_Store<RefString*>(at, r.s); break;
    default: break;
    }
}

Num MakeD(double d) { return Num{EFF_D, d, 0, nullptr}; }
// Cuts the number to 32 bits, which is where int32 arithmetic wraps: 2147483647 + 1 is computed in
// 64 bits as 2147483648 and becomes -2147483648 here.
Num MakeI(int64_t i) { return Num{EFF_I, 0, static_cast<int32_t>(i), nullptr}; }
Num MakeL(int64_t l) { return Num{EFF_L, 0, l, nullptr}; }

// Returns a new string that the caller owns. It is built while both operands are still on the
// stack, because a and b point into their text.
RefString* Concat(const char* a, const char* b) {
    size_t na = strlen(a);
    size_t nb = strlen(b);
    char* text = static_cast<char*>(malloc(na + nb + 1));
    memcpy(text, a, na);
    // Copying nb + 1 bytes brings the terminating zero along.
    memcpy(text + na, b, nb + 1);
    RefString* s = VM_NewString(text);
    free(text);
    return s;
}

RefString* Repeat(const char* unit, int32_t n) {
    // A zero or negative count gives the empty string. This test also guards the cast of n to
    // size_t below, where a negative count would become a huge size.
    if (n <= 0 || unit[0] == '\0') return VM_NewString("");
    size_t len = strlen(unit);
    std::string text;
    text.reserve(len * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) text.append(unit, len);
    return VM_NewString(text.c_str());
}

// The operation on two numeric operands of effective types D, I, L (B and F
// already turned away or into I). False after raising an error.
bool Compute(uint32_t op, uint32_t word, const Num& a, const Num& b, Num* r) {
    const char* name = kNames[op];
    // One double operand is enough to take the floating branch, where the other operand may be an
    // int32 or an int64. The integer branch at the end can then read l of both without looking.
    bool anyDouble = a.t == EFF_D || b.t == EFF_D;
    if (anyDouble) {
        double x = AsDouble(a);
        double y = AsDouble(b);
        switch (op) {
        case OP_ADD: *r = MakeD(x + y); return true;
        case OP_SUB: *r = MakeD(x - y); return true;
        case OP_MUL: *r = MakeD(x * y); return true;
        // Division by a zero double raises no error: IEEE arithmetic gives an infinity or NaN. The
        // integer branch below does raise one.
        case OP_DIV: *r = MakeD(x / y); return true;
        // This operation yields the integer quotient, not the remainder; OP_MOD gives the
        // remainder. For example, 7.9 with 2.0 is truncated to 7 and 2 and gives 3.0.
        case OP_REM: {
            // A double divisor is tested after truncation, because the truncated number is what
            // divides. A divisor of 0.5 becomes 0 and raises the error, although it is not zero
            // itself.
            if (b.t == EFF_D ? Real_TruncateInt32(fabs(y)) == 0 : b.l == 0) {
                VM_Error("DoRem :: Divide by zero");
                return false;
            }
            // An int32 on the left divides by the divisor truncated to 32 bits; the other mixes
            // below truncate to 64 bits. The result is a double in this case.
            if (a.t == EFF_I && b.t == EFF_D) {
                *r = MakeD(static_cast<double>(Quotient(a.l, Real_TruncateInt32(y))));
                return true;
            }
            int64_t q = Quotient(AsInt64(a), AsInt64(b));
            *r = a.t == EFF_D && b.t == EFF_L ? MakeL(q) : MakeD(static_cast<double>(q));
            return true;
        }
        case OP_MOD:
            // The double divisor is compared with a tiny bound and not truncated, so 0.5 is a
            // valid divisor here: 1.75 mod 0.5 gives 0.25. A divisor of 1e-11 counts as zero.
            if (b.t == EFF_D ? fabs(y) < 1e-10 : b.l == 0) {
                VM_Error("DoMod :: Divide by zero");
                return false;
            }
            *r = MakeD(fmod(x, y));
            return true;
        case OP_AND:
        case OP_OR:
        case OP_XOR: {
            // Bits have no meaning in a double, so both sides are truncated to int64 first. The
            // result goes back to a double unless one side was an int64: 6.9 and 3.0 give 6 & 3 =
            // 2, stored as 2.0.
            int64_t p = AsInt64(a);
            int64_t q = AsInt64(b);
            int64_t v = op == OP_AND ? (p & q) : op == OP_OR ? (p | q) : (p ^ q);
            *r = (a.t == EFF_L || b.t == EFF_L) ? MakeL(v) : MakeD(static_cast<double>(v));
            return true;
        }
        case OP_SHL:
        case OP_SHR: {
            // Bit 15 of the instruction clears the sign bit of a right shift's result. It has no
            // effect on a left shift.
            bool mask = op == OP_SHR && (word & 0x8000u) != 0;
            // An int32 shifted by a double count stays a 32-bit shift, with the count taken modulo
            // 32. Other mixes shift 64 bits, with the count modulo 64.
            if (a.t == EFF_I && b.t == EFF_D) {
                auto left = static_cast<int32_t>(a.l);
                int32_t count = Real_TruncateInt32(y) & 31;
                // The left shift goes through uint32_t, so that bits moving into or past the sign
                // bit do not overflow a signed number.
                int32_t v = op == OP_SHL ? static_cast<int32_t>(static_cast<uint32_t>(left) << count) : (left >> count);
                // For -8 shifted right by 1.0, v is -4, and with the bit set it becomes
                // 2147483644. Without it, the cast to uint32_t in the next step makes the result
                // 4294967292.0, so a right shift in this branch is never negative.
                if (mask) v &= 0x7FFFFFFF;
                *r = MakeD(op == OP_SHR ? static_cast<double>(static_cast<uint32_t>(v)) : static_cast<double>(v));
                return true;
            }
            int64_t left = AsInt64(a);
            int64_t count = AsInt64(b) & 63;
            int64_t v = op == OP_SHL ? Wrap(static_cast<uint64_t>(left) << count) : (left >> count);
            // The 64-bit form of the same rule. Unmasked, a negative result is read as unsigned
            // before it becomes a double.
            if (mask) v &= INT64_MAX;
            *r = MakeD(op == OP_SHR ? static_cast<double>(static_cast<uint64_t>(v)) : static_cast<double>(v));
            return true;
        }
        default: break;
        }
        VM_Error("%s :: Execution Error", name);
        return false;
    }
    // Both operands are integers from here on. Only two int32 operands give an int32 result; with
    // an int64 on either side the whole 64-bit v is kept.
    bool narrow = a.t == EFF_I && b.t == EFF_I;
    int64_t p = a.l;
    int64_t q = b.l;
    int64_t v = 0;
    switch (op) {
    // The sum, difference and product are formed as unsigned numbers, so overflow wraps. For a
    // narrow pair the low 32 bits are right in any case, and MakeI takes just those.
    case OP_ADD: v = Wrap(static_cast<uint64_t>(p) + static_cast<uint64_t>(q)); break;
    case OP_SUB: v = Wrap(static_cast<uint64_t>(p) - static_cast<uint64_t>(q)); break;
    case OP_MUL: v = Wrap(static_cast<uint64_t>(p) * static_cast<uint64_t>(q)); break;
    case OP_DIV:
    case OP_REM:
    case OP_MOD:
        // Tested before Quotient and Remainder, neither of which handles a zero divisor.
        if (q == 0) {
            VM_Error("%s :: Divide by zero", name);
            return false;
        }
        // OP_DIV and OP_REM both give the truncated quotient for integers: 7 and 2 give 3, and -7
        // and 2 give -3. OP_MOD keeps the sign of the left side, so -7 and 2 give -1.
        v = op == OP_MOD ? Remainder(p, q) : Quotient(p, q);
        break;
    case OP_AND: v = p & q; break;
    case OP_OR: v = p | q; break;
    case OP_XOR: v = p ^ q; break;
    case OP_SHL:
        // Masking the count keeps it below the operand's width, since a larger shift is undefined
        // in C++. An int32 shifted left by 33 therefore moves by 1.
        v = narrow ? static_cast<int32_t>(static_cast<uint32_t>(p) << (q & 31)) : Wrap(static_cast<uint64_t>(p) << (q & 63));
        break;
    case OP_SHR:
        v = narrow ? (static_cast<int32_t>(p) >> (q & 31)) : (p >> (q & 63));
        // Clears the sign bit at the operand's own width: -1 shifted by 0 becomes 2147483647 for
        // an int32 pair.
        if ((word & 0x8000u) != 0) v &= narrow ? 0x7FFFFFFF : INT64_MAX;
        break;
    default: VM_Error("%s :: Execution Error", name); return false;
    }
    *r = narrow ? MakeI(v) : MakeL(v);
    return true;
}

// Releases an operand slot that owns something (a variable or a string).
void ReleaseOperand(uint32_t type, uint8_t* at) {
    // Goes by the declared type, so it still releases a string that was parsed into a number in
    // the meantime. Numeric slots own nothing and are skipped.
    if (type == VM_TYPE_VARIABLE) VM_ReleaseSlot(VM_SLOT_VALUE, at);
    else if (type == VM_TYPE_STRING || type == VM_TYPE_DEBUG_STRING) VM_ReleaseSlot(VM_SLOT_STRING, at);
}

// The text operand of neg or not (a string slot, or the string value v)
// parsed, transformed and left as a number value in its place.
uint8_t* ReplaceTextOperand(uint32_t type, uint8_t* sp, RValue* v, const char* text, const char* name,
                            double (*transform)(double)) {
    double d = 0;
    // Parsing comes before the release because text points into the operand's own string. On
    // failure nothing has been freed or moved, and the unchanged sp leaves the operand in place.
    if (!String_ParseNumber(text, &d)) {
        Error_ReportRuntime("unable to convert string \"%s\" to float", text);
        VM_Error("%s :: Execution Engine - Cannot operate on string type", name);
        return sp;
    }
    if (type == VM_TYPE_STRING) {
        VM_ReleaseSlot(VM_SLOT_STRING, sp);
        // The 8-byte string slot becomes a 16-byte value. The stack grows towards lower addresses,
        // so the extra 8 bytes are taken below sp. A variable already has 16 bytes and keeps its
        // address.
        sp -= 8;
    } else {
        Value_Free(v);
    }
    RValue out;
    Value_InitReal(&out, transform(d));
    out.flags = 0;
    VM_StoreValue(sp, out);
    return sp;
}

}  // namespace

// Predicts the slot from declared types only and must agree with what VM_DoBinary can produce. A
// result of 0 means the pair has no result slot.
uint8_t VM_BinaryResultSlot(uint32_t op, uint32_t right, uint32_t left) {
    // Add and mul give strings a meaning of their own, concatenating or repeating. For the other
    // operations a string operand is parsed, so it counts as a double further down.
    const bool parses = op != OP_ADD && op != OP_MUL;
    // With a variable on either side the result is a whole value, since its kind is known only at
    // run time. The test is symmetric, so only the other side's type matters.
    if (left == VM_TYPE_VARIABLE || right == VM_TYPE_VARIABLE) {
        uint32_t other = left == VM_TYPE_VARIABLE ? right : left;
        if (other == VM_TYPE_VARIABLE || other == VM_TYPE_DOUBLE || other == VM_TYPE_INT) return VM_SLOT_VALUE;
        if (other == VM_TYPE_LONG && op != OP_SHL && op != OP_SHR) return VM_SLOT_VALUE;
        if (other == VM_TYPE_STRING && (op == OP_ADD || op == OP_SUB || op == OP_MUL)) return VM_SLOT_VALUE;
        if (other == VM_TYPE_BOOL && (op == OP_AND || op == OP_OR)) return VM_SLOT_VALUE;
        return 0;
    }
    if (op == OP_AND || op == OP_OR || op == OP_XOR) {
        // Two bools give a bool, stored in 4 bytes. A bool beside a double gives a double for and
        // and or, but not for xor, which VM_DoBinary refuses.
        if (left == VM_TYPE_BOOL && right == VM_TYPE_BOOL) return VM_SLOT_RAW4;
        if (op != OP_XOR && ((left == VM_TYPE_BOOL && right == VM_TYPE_DOUBLE) || (left == VM_TYPE_DOUBLE && right == VM_TYPE_BOOL))) {
            return VM_SLOT_RAW8;
        }
    }
    // A string on the right of a number is turned into that number's type, so the left side alone
    // decides the slot. The reverse order, a string on the left and a number on the right, falls
    // to 0 in the checks below.
    if (op == OP_ADD && right == VM_TYPE_STRING) {
        if (left == VM_TYPE_STRING) return VM_SLOT_STRING;
        if (left == VM_TYPE_DOUBLE || left == VM_TYPE_LONG) return VM_SLOT_RAW8;
        if (left == VM_TYPE_INT) return VM_SLOT_RAW4;
        return 0;
    }
    // For string minus int, l becomes double and r stays int, so the answer is the 8-byte slot.
    // That fits the run time, where ParseOperand gives an EFF_D and Compute then a double.
    uint32_t l = parses && left == VM_TYPE_STRING ? VM_TYPE_DOUBLE : left;
    uint32_t r = parses && right == VM_TYPE_STRING ? VM_TYPE_DOUBLE : right;
    if (!IsNumericType(l) || !IsNumericType(r)) return 0;
    // The only numeric pair with a 4-byte result, matching the narrow case of Compute. Each pair
    // with a long or a double takes 8 bytes.
    if (l == VM_TYPE_INT && r == VM_TYPE_INT) return VM_SLOT_RAW4;
    return VM_SLOT_RAW8;
}

uint8_t* VM_DoBinary(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    // The operation sits in bits 24 to 28, the left type in bits 20 to 23 and the right type in
    // bits 16 to 19.
    const uint32_t op = (word >> 24) & 0x1F;
    const uint32_t rt = (word >> 16) & 0xF;
    const uint32_t lt = (word >> 20) & 0xF;
    const uint8_t resultSlot = VM_BinaryResultSlot(op, rt, lt);
    const int32_t rBytes = VM_SlotBytes(Slot(rt));
    const int32_t lBytes = VM_SlotBytes(Slot(lt));
    // The right operand was pushed last and lies at sp; the left one begins after it, at the
    // higher address.
    uint8_t* rightAt = sp;
    uint8_t* leftAt = sp + rBytes;
    Num a{};
    Num b{};
    // The right side is read first, so when both are unusable the error names operand 1. The
    // returned sp is the one passed in, leaving both operands on the stack.
    if (!ReadOperand(op, rt, rightAt, 1, &b) || !ReadOperand(op, lt, leftAt, 2, &a)) return sp;
    Num r{};
    bool stringOp = op == OP_ADD || op == OP_MUL;
    if (stringOp && (a.t == EFF_S || b.t == EFF_S)) {
        // Two strings concatenate. The result is complete before either operand is released, so
        // adding a string to itself works as well.
        if (op == OP_ADD && a.t == EFF_S && b.t == EFF_S) {
            r = Num{EFF_S, 0, 0, Concat(StrText(a.s), StrText(b.s))};
        } else if (op == OP_ADD && b.t == EFF_S && (a.t == EFF_D || a.t == EFF_I || a.t == EFF_L)) {
            if (a.t == EFF_D) {
                double d = 0;
                if (!String_ParseNumber(StrText(b.s), &d)) {
                    Error_ReportRuntime("unable to convert string \"%s\" to float", StrText(b.s));
                    d = 0;
                }
                // The parsed text is truncated before the addition: 1.5 + "2.7" gives 1.5 + 2 =
                // 3.5. Text that does not parse is reported and then counts as 0, unlike in
                // ParseOperand, where it ends the operation.
                r = MakeD(a.d + static_cast<double>(Real_TruncateInt32(d)));
            } else {
                int64_t v = 0;
                if (!String_ParseInt64(StrText(b.s), &v)) {
                    Error_ReportRuntime("unable to convert string \"%s\" to int64", StrText(b.s));
                    v = 0;
                }
                // The left side's width decides where the sum wraps. An int32 of 2147483647 plus
                // "1" gives -2147483648, while an int64 carries on to 2147483648.
                r = a.t == EFF_I ? MakeI(static_cast<int32_t>(static_cast<uint32_t>(a.l) + static_cast<uint32_t>(v)))
                                 : MakeL(Wrap(static_cast<uint64_t>(a.l) + static_cast<uint64_t>(v)));
            }
        } else if (op == OP_MUL && b.t == EFF_S && (a.t == EFF_D || a.t == EFF_I)) {
            // The count must stand on the left: 3 * "ab" gives "ababab", while "ab" * 3 goes to
            // the error below. An int64 count is not accepted either.
            int32_t n = a.t == EFF_I ? static_cast<int32_t>(a.l) : Real_TruncateInt32(a.d);
            r = Num{EFF_S, 0, 0, Repeat(StrText(b.s), n)};
        } else {
            VM_Error("%s :: Execution Error", kNames[op]);
            return sp;
        }
    } else {
        if (!stringOp && (!ParseOperand(op, &b) || !ParseOperand(op, &a))) return sp;
        // The non-parsing operations come here without strings, and the others have parsed theirs,
        // so in effect this test turns away floats.
        if (a.t == EFF_S || b.t == EFF_S || a.t == EFF_F || b.t == EFF_F) {
            VM_Error("%s :: Execution Error", kNames[op]);
            return sp;
        }
        if (a.t == EFF_B || b.t == EFF_B) {
            bool logical = op == OP_AND || op == OP_OR || op == OP_XOR;
            // Two bools are combined by truth and not by bits, so raw contents of 2 and 1 still
            // give true for and, where 2 & 1 would give 0.
            if (logical && a.t == EFF_B && b.t == EFF_B) {
                bool x = a.l != 0;
                bool y = b.l != 0;
                bool v = op == OP_AND ? (x && y) : op == OP_OR ? (x || y) : (x != y);
                r = Num{EFF_B, 0, v ? 1 : 0, nullptr};
                // The result is final, and Compute takes no bools, so it is skipped. The operands
                // still have to be released below.
                goto write;
            }
            // A bool beside a number is accepted only by and and or; xor, the shifts and the
            // arithmetic operations raise the error.
            if (!logical || op == OP_XOR) {
                VM_Error("%s :: Execution Error", kNames[op]);
                return sp;
            }
            // A boolean beside a number counts as an integer: for `or` 1 only
            // when it is exactly 1.
            if (a.t == EFF_B) a = MakeL(op == OP_OR ? (a.l == 1 ? 1 : 0) : a.l), a.t = EFF_I;
            // Marked EFF_I after MakeL so that Compute treats it as an ordinary int32. For and the
            // raw contents are used, so true beside 5.0 gives 1 & 5 = 1.0.
            if (b.t == EFF_B) b = MakeL(op == OP_OR ? (b.l == 1 ? 1 : 0) : b.l), b.t = EFF_I;
        }
        if (!Compute(op, word, a, b, &r)) return sp;
    }
write:
    // Nothing can fail from here on. The release must come before the write, because the result
    // overlaps the operand slots and would destroy the references they hold.
    ReleaseOperand(rt, rightAt);
    ReleaseOperand(lt, leftAt);
    // The result ends where the left operand ended, so whatever lies above is undisturbed. With an
    // int right (4) and a value left (16), the 16-byte result starts at sp + 4.
    uint8_t* at = sp + rBytes + lBytes - VM_SlotBytes(resultSlot);
    WriteResult(resultSlot, at, r);
    return at;
}

// Numbers are negated in place and sp does not move. Only a string slot changes size, through
// ReplaceTextOperand. Declared types outside the switch are left as they are, without an error.
uint8_t* VM_DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    uint32_t type = (word >> 16) & 0xF;
    switch (type) {
    case VM_TYPE_DOUBLE: VM_Store<double>(sp, -VM_Load<double>(sp)); return sp;
    case VM_TYPE_FLOAT: VM_Store<float>(sp, -VM_Load<float>(sp)); return sp;
    case VM_TYPE_INT:
    // Subtracting from an unsigned zero wraps, so -2147483648 stays itself. A bool slot is negated
    // as a number: 1 becomes -1.
    case VM_TYPE_BOOL: VM_Store<int32_t>(sp, static_cast<int32_t>(0u - static_cast<uint32_t>(VM_Load<int32_t>(sp)))); return sp;
    case VM_TYPE_LONG: VM_Store<int64_t>(sp, Wrap(0 - static_cast<uint64_t>(VM_Load<int64_t>(sp)))); return sp;
    case VM_TYPE_STRING:
    case VM_TYPE_VARIABLE: break;
    default: return sp;
    }
    RValue v{};
    const char* text = nullptr;
    if (type == VM_TYPE_STRING) {
        text = VM_SlotText(sp);
    } else {
        v = VM_LoadValue(sp);
        switch (Value_Kind(&v)) {
        case VALUE_REAL:
        // A boolean value keeps its kind, while its double payload changes sign.
        case VALUE_BOOL: v.real = -v.real; VM_StoreValue(sp, v); return sp;
        case VALUE_INT32: v.i64 = static_cast<int32_t>(0u - static_cast<uint32_t>(v.i32)); VM_StoreValue(sp, v); return sp;
        case VALUE_INT64: v.i64 = Wrap(0 - static_cast<uint64_t>(v.i64)); VM_StoreValue(sp, v); return sp;
        case VALUE_STRING: text = StrText(v.str); break;
        case VALUE_ARRAY: VM_Error("DoNeg :1: illegal array use"); return sp;
        case VALUE_PTR: VM_Error("DoNeg :1: illegal pointer use"); return sp;
        case VALUE_UNDEFINED: VM_Error("DoNeg :1: undefined value"); return sp;
        case VALUE_REF: VM_Error("DoNeg :1: illegal reference use"); return sp;
        default: VM_Error("DoNeg :1: Malformed variable"); return sp;
        }
    }
    // For a string slot v is unused and text comes from the slot; for a string value v owns the
    // text and is freed there.
    return ReplaceTextOperand(type, sp, &v, text, "DoNeg", [](double d) { return -d; });
}

uint8_t* VM_DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    uint32_t type = (word >> 16) & 0xF;
    switch (type) {
    // The complement is taken on the truncated integer: 5.7 becomes 5, its complement is -6, and
    // -6.0 is stored.
    case VM_TYPE_DOUBLE: VM_Store<double>(sp, static_cast<double>(~Real_TruncateInt64(VM_Load<double>(sp)))); return sp;
    case VM_TYPE_FLOAT: VM_Store<float>(sp, static_cast<float>(~Real_TruncateInt32(VM_Load<float>(sp)))); return sp;
    case VM_TYPE_INT: VM_Store<int32_t>(sp, ~VM_Load<int32_t>(sp)); return sp;
    case VM_TYPE_LONG: VM_Store<int64_t>(sp, ~VM_Load<int64_t>(sp)); return sp;
    // A declared bool is negated logically, so any nonzero content becomes 0. Numbers, and boolean
    // values inside a variable, take the bitwise complement instead.
    case VM_TYPE_BOOL: VM_Store<int32_t>(sp, VM_Load<int32_t>(sp) == 0 ? 1 : 0); return sp;
    case VM_TYPE_STRING:
    case VM_TYPE_VARIABLE: break;
    default: return sp;
    }
    RValue v{};
    const char* text = nullptr;
    if (type == VM_TYPE_STRING) {
        text = VM_SlotText(sp);
    } else {
        v = VM_LoadValue(sp);
        switch (Value_Kind(&v)) {
        case VALUE_REAL:
        case VALUE_BOOL: v.real = static_cast<double>(~Real_TruncateInt64(v.real)); VM_StoreValue(sp, v); return sp;
        // The complement of i32 is sign-extended into i64, which keeps the whole payload
        // consistent with the int32.
        case VALUE_INT32: v.i64 = ~v.i32; VM_StoreValue(sp, v); return sp;
        case VALUE_INT64: v.i64 = ~v.i64; VM_StoreValue(sp, v); return sp;
        case VALUE_STRING: text = StrText(v.str); break;
        case VALUE_ARRAY: VM_Error("DoNot :: illegal array use"); return sp;
        default: VM_Error("DoNot :: Malformed variable"); return sp;
        }
    }
    return ReplaceTextOperand(type, sp, &v, text, "DoNot", [](double d) { return static_cast<double>(~Real_TruncateInt64(d)); });
}

// ---- conversion ----

uint8_t* VM_DoConvIntToValue(uint32_t, uint8_t* sp, const uint8_t*, VMFrame*) {
    RValue v;
    Value_InitReal(&v, VM_Load<int32_t>(sp));
    v.flags = 0;
    // A 4-byte int grows into a 16-byte value that ends at the same address, so sp moves down by
    // 12. The new slot covers the old int, which is why it was read first.
    sp -= 12;
    VM_StoreValue(sp, v);
    return sp;
}

// Reads the source completely into locals, then writes the target so that it ends where the source
// ended. The value's reference is either moved to the result or dropped, according to the target
// type.
uint8_t* VM_DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    uint32_t from = (word >> 16) & 0xF;
    uint32_t to = (word >> 20) & 0xF;
    int32_t fromBytes = VM_SlotBytes(VM_TypeSlot(from));
    int32_t toBytes = VM_SlotBytes(VM_TypeSlot(to));
    RValue source{};
    Num n{};
    bool fromValue = from == VM_TYPE_VARIABLE;
    if (fromValue) {
        source = VM_LoadValue(sp);
        switch (Value_Kind(&source)) {
        case VALUE_REAL:
        case VALUE_BOOL: n = MakeD(source.real); break;
        case VALUE_STRING: n = Num{EFF_S, 0, 0, source.str}; break;
        case VALUE_INT32: n = MakeI(source.i32); break;
        // A reference is represented by the low 32 bits of its payload, read as a signed int32.
        case VALUE_REF: n = MakeI(static_cast<int32_t>(source.bits & 0xFFFFFFFFu)); break;
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT64: n = MakeL(source.i64); break;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            // Undefined and null convert only to bool. With any other target, a variable included,
            // this is an error and the value stays on the stack.
            if (to != VM_TYPE_BOOL) {
                VM_Error("DoConv :1: illegal undefined/null use");
                return sp;
            }
            n = Num{EFF_B, 0, static_cast<int32_t>(source.bits & 0xFFFFFFFFu), nullptr};
            break;
        case VALUE_ARRAY: VM_Error("DoConv :1: illegal array use"); return sp;
        case VALUE_UNSET: VM_Error("DoConv :1: Could not find variable"); return sp;
        default: VM_Error("DoConv :1: Malformed variable"); return sp;
        }
        if (to == VM_TYPE_VARIABLE) {
            // A variable converted to a variable takes the value of its
            // type: numbers, bools, int32 and references become numbers, a
            // pointer an int64; strings and int64 stay. A struct or instance
            // stays as it is: made a number, the value would no longer hold
            // the object, which the collector could then free under it.
            uint32_t kind = Value_Kind(&source);
            if (kind == VALUE_STRING || kind == VALUE_INT64 || kind == VALUE_OBJECT) return sp;
            RValue v;
            if (kind == VALUE_PTR) Value_InitInt64(&v, source.i64);
            else Value_InitReal(&v, AsDouble(n));
            v.flags = 0;
            VM_StoreValue(sp, v);
            return sp;
        }
    } else if (!ReadOperand(7, from, sp, 1, &n)) {
        return sp;
    }
    // The same type (l to i: its low 32 bits, as below) keeps the slot's bytes.
    if (from == to && from != VM_TYPE_VARIABLE && from != VM_TYPE_STRING) return sp;
    // Source and target share their upper end: value to int gives sp + 12, and int to value gives
    // sp - 12. The two regions overlap, so the source must not be read from the stack after the
    // first store.
    uint8_t* at = sp + fromBytes - toBytes;
    // Strings read as numbers drop their reference once the number is had.
    auto dropString = [&]() {
        if (fromValue) Value_Free(&source);
        else if (n.t == EFF_S && n.s != nullptr) RefString_Release(n.s);
    };
    switch (to) {
    case VM_TYPE_VARIABLE: {
        RValue v;
        v.flags = 0;
        switch (n.t) {
        case EFF_L: Value_InitInt64(&v, n.l); break;
        case EFF_B: Value_InitBool(&v, n.l != 0 ? 1 : 0); break;
        case EFF_S:
            if (n.s == nullptr) {
                // A null reference in a string slot becomes a real empty string, so the value does
                // not carry a null pointer.
                Value_InitString(&v, "");
            } else {
                v.kind = VALUE_STRING;
                v.str = n.s;  // takes over the slot's reference
            }
            break;
        // Declared ints arrive here together with doubles and floats, so an int put into a
        // variable becomes a real and not an int32. Only a long keeps its integer kind.
        default: Value_InitReal(&v, AsDouble(n)); break;
        }
        v.flags = 0;
        VM_StoreValue(at, v);
        return at;
    }
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_LONG: {
        Num r = n;
        if (n.t == EFF_S) {
            const char* text = StrText(n.s);
            if (to == VM_TYPE_DOUBLE || to == VM_TYPE_FLOAT) {
                double d = 0;
                // A failed parse is reported, and the conversion then goes on with 0. The same
                // holds for the integer targets below.
                if (!String_ParseNumber(text, &d)) Error_ReportRuntime("unable to convert string \"%s\" to float", text);
                r = MakeD(d);
            } else {
                int64_t l = 0;
                if (!String_ParseInt64(text, &l)) Error_ReportRuntime("unable to convert string \"%s\" to int64", text);
                r = MakeL(l);
            }
        } else if (n.t == EFF_B) {
            r = MakeL(n.l != 0 ? 1 : 0);
        }
        // Strings inside a variable do not take this path: they were parsed above and join the raw
        // operands at dropString.
        if (fromValue && n.t != EFF_S) {
            // A variable is read as a built-in reads its argument.
            switch (to) {
            case VM_TYPE_DOUBLE: VM_Store<double>(at, Arg_GetReal(&source, 0)); break;
            case VM_TYPE_FLOAT: VM_Store<float>(at, Arg_GetFloat(&source, 0)); break;
            case VM_TYPE_INT: VM_Store<int32_t>(at, Arg_GetInt32(&source, 0)); break;
            default: VM_Store<int64_t>(at, Arg_GetInt64(&source, 0)); break;
            }
            Value_Free(&source);
            return at;
        }
        // The text is no longer needed, as r already holds the number. Dropping the reference
        // before parsing could free the text while it is being read.
        dropString();
        switch (to) {
        case VM_TYPE_DOUBLE: VM_Store<double>(at, AsDouble(r)); break;
        case VM_TYPE_FLOAT: VM_Store<float>(at, static_cast<float>(AsDouble(r))); break;
        // Keeps the low 32 bits of an integer: 4294967297 becomes 1.
        case VM_TYPE_INT: VM_Store<int32_t>(at, static_cast<int32_t>(static_cast<uint64_t>(AsInt64(r)) & 0xFFFFFFFFu)); break;
        default: VM_Store<int64_t>(at, AsInt64(r)); break;
        }
        // A double does not go by way of int64. The store above is replaced by the direct 32-bit
        // truncation, which may treat numbers outside the int32 range differently.
        if (to == VM_TYPE_INT && (r.t == EFF_D)) VM_Store<int32_t>(at, Real_TruncateInt32(r.d));
        return at;
    }
    case VM_TYPE_BOOL: {
        bool b = false;
        // Undefined and null are kept out of this path because they were already read as EFF_B
        // from their low 32 bits; they are decided in the switch below.
        if (fromValue && n.t != EFF_S && Value_Kind(&source) != VALUE_UNDEFINED && Value_Kind(&source) != VALUE_NULL) {
            b = Arg_GetBool(&source, 0);
            Value_Free(&source);
            VM_Store<int32_t>(at, b ? 1 : 0);
            return at;
        }
        switch (n.t) {
        case EFF_D:
        // A real is true only above 0.5, so 0.5 itself and negative numbers are false. Integers
        // likewise need to be positive: -1 converts to false.
        case EFF_F: b = n.d > 0.5; break;
        case EFF_I:
        case EFF_L: b = n.l > 0; break;
        case EFF_B: b = n.l != 0; break;
        case EFF_S:
            if (fromValue) {
                // Inside a variable only the exact text "true" is true, and nothing is reported
                // for other text. A string slot goes through String_ParseBool, and text it cannot
                // parse is reported and counts as false.
                b = strcmp(StrText(n.s), "true") == 0;
            } else {
                bool parsed = false;
                if (!String_ParseBool(StrText(n.s), &parsed)) {
                    Error_ReportRuntime("unable to convert string \"%s\" to bool", StrText(n.s));
                }
                b = parsed;
            }
            break;
        default: break;
        }
        dropString();
        VM_Store<int32_t>(at, b ? 1 : 0);
        return at;
    }
    case VM_TYPE_STRING: {
        if (n.t == EFF_S) {
            // Moves the pointer from the 16-byte value to an 8-byte slot at sp + 8 without
            // touching its count, so source must not be freed here. A string slot is already in
            // its final form.
            if (fromValue) VM_Store<RefString*>(at, n.s);  // the value's reference moves to the slot
            return at;
        }
        char text[64];
        switch (n.t) {
        case EFF_D:
        // "%g" keeps six significant digits: a declared double of 1234567 becomes 1.23457e+06.
        case EFF_F: snprintf(text, sizeof text, "%g", n.d); break;
        case EFF_I: snprintf(text, sizeof text, "%d", static_cast<int32_t>(n.l)); break;
        case EFF_L: snprintf(text, sizeof text, "%lld", static_cast<long long>(n.l)); break;
        case EFF_B: snprintf(text, sizeof text, "%s", n.l != 0 ? "true" : "false"); break;
        default: text[0] = '\0'; break;
        }
        RefString* s;
        // A declared double or float takes "%g"; a variable, real included,
        // its text form.
        if (fromValue) {
            TextBuffer buffer = {nullptr, 0, 0};
            TextBuffer_AppendValue(&buffer, &source);
            s = VM_NewString(buffer.text != nullptr ? buffer.text : "");
            TextBuffer_Free(&buffer);
        } else {
            s = VM_NewString(text);
        }
        // Freed only after the text form has been made from it.
        if (fromValue) Value_Free(&source);
        VM_Store<RefString*>(at, s);
        return at;
    }
    default: break;
    }
    // Reached for a target type without a case above; the source stays on the stack.
    VM_Error("DoConv :: Execution Error");
    return sp;
}

// ---- comparison ----

namespace {

// Comparisons first sort each operand into a class, and the pair of classes decides how VM_DoSet
// compares them.
enum CmpClass : uint8_t { C_NUM, C_STR, C_PTR, C_UNDEF, C_OTHER };

struct CmpOperand {
    CmpClass c;
    // Filled for numbers and strings; a string is borrowed from its slot. Pointers, objects and
    // arrays use bits instead, and undefined uses neither.
    Num n;
    int64_t bits;
    bool array;
};

bool ReadCompared(uint32_t type, const uint8_t* at, int tag, CmpOperand* out) {
    out->bits = 0;
    out->array = false;
    if (type != VM_TYPE_VARIABLE) {
        // The 21 is the index of DoSet in kNames. Raw slots are only numbers or strings, so they
        // need no other class.
        ReadOperand(21, type, at, tag, &out->n);
        out->c = out->n.t == EFF_S ? C_STR : C_NUM;
        return true;
    }
    RValue v = VM_LoadValue(at);
    switch (Value_Kind(&v)) {
    case VALUE_REAL:
    case VALUE_BOOL: out->c = C_NUM; out->n = MakeD(v.real); return true;
    case VALUE_STRING: out->c = C_STR; out->n = Num{EFF_S, 0, 0, v.str}; return true;
    case VALUE_INT32: out->c = C_NUM; out->n = MakeI(v.i32); return true;
    // A reference compares as the int32 in its low bits, the same number VM_DoConv gives for it.
    case VALUE_REF: out->c = C_NUM; out->n = MakeI(static_cast<int32_t>(v.bits & 0xFFFFFFFFu)); return true;
    case VALUE_INT64: out->c = C_NUM; out->n = MakeL(v.i64); return true;
    case VALUE_PTR:
    case VALUE_OBJECT: out->c = C_PTR; out->bits = v.i64; return true;
    // Arrays are compared by identity like other pointers. The flag lets VM_DoSet refuse an
    // ordering between an array and something unrelated.
    case VALUE_ARRAY:
        out->c = C_PTR;
        out->bits = v.i64;
        out->array = true;
        return true;
    case VALUE_UNDEFINED: out->c = C_UNDEF; return true;
    default: break;
    }
    VM_Error("DoSet :%d: Malformed variable", tag);
    return false;
}

// -1, 0, 1 for an ordered pair; 2 when no comparison holds (NaN).
int32_t Order(double d, double e) {
    // Only NaN differs from itself. Otherwise a difference within e counts as equal: with e =
    // 0.01, a d of 0.005 gives 0 and a d of -0.02 gives -1.
    if (d != d) return 2;
    if (d < -e) return -1;
    if (d > e) return 1;
    return 0;
}

bool Holds(int32_t kind, int32_t order) {
    // Without an order no comparison holds, not even kind 4, the "not equal" one.
    if (order == 2) return false;
    switch (kind) {
    case 1: return order < 0;
    case 2: return order <= 0;
    case 3: return order == 0;
    case 4: return order != 0;
    case 5: return order >= 0;
    default: return order > 0;
    }
}

double NumericDifference(const Num& a, const Num& b) {
    bool integers = (a.t == EFF_I || a.t == EFF_L || a.t == EFF_B) && (b.t == EFF_I || b.t == EFF_L || b.t == EFF_B);
    // Integers are subtracted as integers, so large int64 numbers that differ by 1 still differ.
    // As doubles, 9007199254740993 and 9007199254740992 would be the same number.
    if (integers) return static_cast<double>(Wrap(static_cast<uint64_t>(a.l) - static_cast<uint64_t>(b.l)));
    double x = AsDouble(a);
    double y = AsDouble(b);
    double d = x - y;
    if (d != d) {
        // Infinities of the same sign subtract to NaN but count as equal. Those of opposite signs
        // give an infinite difference and never get here.
        if (isinf(x) && isinf(y)) return 0;
        // Two NaNs get a difference above the epsilon, so they compare as unequal, with the left
        // one greater. If only one side is NaN, the NaN is returned and Holds answers false.
        if (x != x && y != y) return 2 * g_RuntimeEpsilon;
    }
    return d;
}

// A string compared with a number: parsed as the number's kind. False when it
// did not parse (reported for ordering comparisons).
bool ParseAgainst(const char* text, const Num& number, int32_t kind, Num* out) {
    if (number.t == EFF_I || number.t == EFF_L) {
        int64_t l = 0;
        bool ok = String_ParseInt64(text, &l);
        // For == and != text that is no number is an ordinary "not equal" and is not reported. An
        // ordering reports it and goes on with 0.
        if (!ok && kind != 3 && kind != 4) Error_ReportRuntime("unable to convert string \"%s\" to int64", text);
        *out = MakeL(ok ? l : 0);
        return ok;
    }
    if (number.t == EFF_B) {
        bool b = false;
        bool ok = String_ParseBool(text, &b);
        *out = Num{EFF_B, 0, b ? 1 : 0, nullptr};
        return ok;
    }
    double d = 0;
    bool ok = String_ParseNumber(text, &d);
    if (!ok && kind != 3 && kind != 4) Error_ReportRuntime("unable to convert string \"%s\" to float", text);
    *out = MakeD(ok ? d : 0);
    return ok;
}

}  // namespace

uint8_t* VM_DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*) {
    const uint32_t rt = (word >> 16) & 0xF;
    const uint32_t lt = (word >> 20) & 0xF;
    // Bits 8 to 11 carry the comparison, numbered as in Holds: 1 to 6 for <, <=, ==, !=, >= and >.
    const int32_t kind = static_cast<int32_t>((word >> 8) & 0xF);
    const int32_t rBytes = VM_SlotBytes(VM_TypeSlot(rt));
    const int32_t lBytes = VM_SlotBytes(VM_TypeSlot(lt));
    uint8_t* rightAt = sp;
    uint8_t* leftAt = sp + rBytes;
    CmpOperand b{};
    CmpOperand a{};
    if (!ReadCompared(rt, rightAt, 1, &b) || !ReadCompared(lt, leftAt, 2, &a)) return sp;
    // An array compares as a pointer for == and !=, and in order only with
    // another array or undefined.
    auto orderedWithArray = [](const CmpOperand& other) { return other.array || other.c == C_UNDEF; };
    if (kind != 3 && kind != 4 && ((a.array && !orderedWithArray(b)) || (b.array && !orderedWithArray(a)))) {
        VM_Error("illegal array use");
        return sp;
    }
    bool result = false;
    if (a.c == C_NUM && b.c == C_NUM) {
        // Every numeric comparison goes through the epsilon, so <= and >= also hold for numbers
        // that differ by less than it.
        result = Holds(kind, Order(NumericDifference(a.n, b.n), g_RuntimeEpsilon));
    } else if ((a.c == C_STR && b.c == C_NUM) || (a.c == C_NUM && b.c == C_STR)) {
        Num parsed{};
        bool leftIsString = a.c == C_STR;
        const Num& number = leftIsString ? b.n : a.n;
        bool ok = ParseAgainst(StrText(leftIsString ? a.n.s : b.n.s), number, kind, &parsed);
        if (!ok && (kind == 3 || kind == 4)) {
            // Text that does not parse differs from every number: != is true and == is false.
            result = kind == 4;
        } else {
            // Keeps the difference as left minus right whichever side was the string; otherwise <
            // and > would swap. For "abc" < 5 the text counts as 0, the difference is -5, and the
            // result is true.
            double d = leftIsString ? NumericDifference(parsed, number) : NumericDifference(number, parsed);
            result = Holds(kind, Order(d, g_RuntimeEpsilon));
        }
    } else if (a.c == C_STR && b.c == C_STR) {
        const char* x = StrText(a.n.s);
        const char* y = StrText(b.n.s);
        int32_t order;
        if (kind == 3 || kind == 4) {
            // The same reference needs no look at the text, and differing lengths settle it before
            // strcmp. An order of 1 means only "different" here, which is enough for == and !=.
            order = a.n.s == b.n.s ? 0 : (strlen(x) != strlen(y) ? 1 : (strcmp(x, y) != 0 ? 1 : 0));
        } else {
            int c = strcmp(x, y);
            order = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        result = Holds(kind, order);
    } else if (a.c == C_PTR && b.c == C_PTR) {
        // Identity is compared without an epsilon; the order is that of the raw bits as signed
        // integers.
        result = Holds(kind, a.bits < b.bits ? -1 : a.bits > b.bits ? 1 : 0);
    } else if (a.c == C_UNDEF && b.c == C_UNDEF) {
        // Undefined equals undefined, so ==, <= and >= hold and the others do not.
        result = Holds(kind, 0);
    } else {
        // Operands of unrelated classes, such as a string and a pointer, are merely unequal: each
        // comparison except != is false.
        result = kind == 4;
    }
    // The strings compared above were borrowed from these slots, so the release has to wait until
    // the result is known.
    ReleaseOperand(rt, rightAt);
    ReleaseOperand(lt, leftAt);
    // The result is a 4-byte bool that ends where the left operand ended.
    uint8_t* at = sp + rBytes + lBytes - 4;
    VM_Store<int32_t>(at, result ? 1 : 0);
    return at;
}

// ---- fast paths ----
//
// The common typed pairs skip the general dispatch on types: integer pairs,
// double pairs, and number values (kind 0 or 13) beside numbers. Anything they
// do not cover (a divisor of 0, a value of another kind) goes to the general
// handler, which gives the same result or raises the same error.

namespace {

// Real and boolean values keep their number in the real member and own nothing, so the fast paths
// can read them directly and overwrite them without a release.
inline bool IsNumberValue(const RValue& v) { return (v.kind & kValueKindMask) == VALUE_REAL || (v.kind & kValueKindMask) == VALUE_BOOL; }

template <uint32_t OP>
uint8_t* IntPair(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    int32_t b = VM_Load<int32_t>(sp);
    int32_t a = VM_Load<int32_t>(sp + 4);
    auto ua = static_cast<uint32_t>(a);
    auto ub = static_cast<uint32_t>(b);
    int32_t r;
    // OP is a template argument, so each instance contains a single operation and the switch costs
    // nothing at run time.
    switch (OP) {
    case OP_ADD: r = static_cast<int32_t>(ua + ub); break;
    case OP_SUB: r = static_cast<int32_t>(ua - ub); break;
    case OP_MUL: r = static_cast<int32_t>(ua * ub); break;
    case OP_AND: r = a & b; break;
    case OP_OR: r = a | b; break;
    case OP_XOR: r = a ^ b; break;
    default:
        // A zero divisor must raise the general handler's error, and the lowest int32 divided by
        // -1 would overflow. The stack is still unchanged at this point, so the general handler
        // can start afresh.
        if (b == 0 || b == -1) return VM_DoBinary(word, sp, operand, f);
        r = OP == OP_MOD ? a % b : a / b;
        break;
    }
    // Both slots are 4 bytes wide; the result replaces the left operand and the right one is
    // dropped by moving sp.
    VM_Store<int32_t>(sp + 4, r);
    return sp + 4;
}

template <uint32_t OP>
inline double Arith(double a, double b) {
    switch (OP) {
    case OP_ADD: return a + b;
    case OP_SUB: return a - b;
    case OP_MUL: return a * b;
    default: return a / b;
    }
}

template <uint32_t OP>
uint8_t* DoublePair(uint32_t, uint8_t* sp, const uint8_t*, VMFrame*) {
    double b = VM_Load<double>(sp);
    double a = VM_Load<double>(sp + 8);
    // Needs no way back to the general handler: double arithmetic raises no error there either,
    // division by zero included.
    VM_Store<double>(sp + 8, Arith<OP>(a, b));
    return sp + 8;
}

// Number values on one or both sides (the other side an int or a value).
template <uint32_t OP, uint32_t RT, uint32_t LT>
uint8_t* ValuePair(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    constexpr int32_t rBytes = RT == VM_TYPE_VARIABLE ? 16 : 4;
    constexpr int32_t lBytes = LT == VM_TYPE_VARIABLE ? 16 : 4;
    double b;
    double a;
    if (RT == VM_TYPE_VARIABLE) {
        RValue v = VM_LoadValue(sp);
        // Each value is tested before anything is written, so falling back leaves the operands
        // complete. A string or an int32 in the variable takes this way.
        if (!IsNumberValue(v)) return VM_DoBinary(word, sp, operand, f);
        b = v.real;
    } else {
        b = VM_Load<int32_t>(sp);
    }
    if (LT == VM_TYPE_VARIABLE) {
        RValue v = VM_LoadValue(sp + rBytes);
        if (!IsNumberValue(v)) return VM_DoBinary(word, sp, operand, f);
        a = v.real;
    } else {
        a = VM_Load<int32_t>(sp + rBytes);
    }
    RValue r;
    // An int beside a real is computed as a double, as Compute does, so the result is always a
    // real.
    r.real = Arith<OP>(a, b);
    r.flags = 0;
    r.kind = VALUE_REAL;
    // With an int on one side the result starts at sp + 4, and with two values at sp + 16. It can
    // overlap the operands, which are already in a and b.
    uint8_t* at = sp + rBytes + lBytes - 16;
    VM_StoreValue(at, r);
    return at;
}

template <uint32_t RT, uint32_t LT>
uint8_t* FastSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    constexpr int32_t rBytes = RT == VM_TYPE_VARIABLE ? 16 : RT == VM_TYPE_DOUBLE ? 8 : 4;
    constexpr int32_t lBytes = LT == VM_TYPE_VARIABLE ? 16 : LT == VM_TYPE_DOUBLE ? 8 : 4;
    double d;
    if (RT == VM_TYPE_INT && LT == VM_TYPE_INT) {
        // Widened to 64 bits before the subtraction: 2147483647 minus -1 is 2147483648, which
        // would overflow an int32 and turn the order round.
        d = static_cast<double>(static_cast<int64_t>(VM_Load<int32_t>(sp + 4)) - VM_Load<int32_t>(sp));
    } else {
        double b;
        double a;
        if (RT == VM_TYPE_VARIABLE) {
            RValue v = VM_LoadValue(sp);
            if (!IsNumberValue(v)) return VM_DoSet(word, sp, operand, f);
            b = v.real;
        } else {
            b = RT == VM_TYPE_DOUBLE ? VM_Load<double>(sp) : VM_Load<int32_t>(sp);
        }
        if (LT == VM_TYPE_VARIABLE) {
            RValue v = VM_LoadValue(sp + rBytes);
            if (!IsNumberValue(v)) return VM_DoSet(word, sp, operand, f);
            a = v.real;
        } else {
            a = LT == VM_TYPE_DOUBLE ? VM_Load<double>(sp + rBytes) : VM_Load<int32_t>(sp + rBytes);
        }
        d = a - b;
        // A NaN difference can come from two equal infinities or from NaN operands.
        // NumericDifference tells these apart, so the decision is left to VM_DoSet.
        if (d != d) return VM_DoSet(word, sp, operand, f);
    }
    bool result = Holds(static_cast<int32_t>((word >> 8) & 0xF), Order(d, g_RuntimeEpsilon));
    uint8_t* at = sp + rBytes + lBytes - 4;
    VM_Store<int32_t>(at, result ? 1 : 0);
    return at;
}

template <uint32_t OP>
VMHandler ValueHandler(uint32_t rt, uint32_t lt) {
    // Only these three pairs have an instance. With null for the rest, a value beside a double,
    // for example, has no fast path for arithmetic.
    if (rt == VM_TYPE_VARIABLE && lt == VM_TYPE_VARIABLE) return ValuePair<OP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE>;
    if (rt == VM_TYPE_INT && lt == VM_TYPE_VARIABLE) return ValuePair<OP, VM_TYPE_INT, VM_TYPE_VARIABLE>;
    if (rt == VM_TYPE_VARIABLE && lt == VM_TYPE_INT) return ValuePair<OP, VM_TYPE_VARIABLE, VM_TYPE_INT>;
    return nullptr;
}

}  // namespace

// Picks the handler from the operation and the declared types alone, before any value is known.
// That is why each handler whose result depends on the contents must be able to fall back. Null
// means that the instruction has no fast path.
VMHandler VM_FastHandler(uint32_t word) {
    const uint32_t op = (word >> 24) & 0x1F;
    const uint32_t rt = (word >> 16) & 0xF;
    const uint32_t lt = (word >> 20) & 0xF;
    if (op == 21) {
        if (rt == VM_TYPE_INT && lt == VM_TYPE_INT) return FastSet<VM_TYPE_INT, VM_TYPE_INT>;
        if (rt == VM_TYPE_DOUBLE && lt == VM_TYPE_DOUBLE) return FastSet<VM_TYPE_DOUBLE, VM_TYPE_DOUBLE>;
        if (rt == VM_TYPE_VARIABLE && lt == VM_TYPE_VARIABLE) return FastSet<VM_TYPE_VARIABLE, VM_TYPE_VARIABLE>;
        if (rt == VM_TYPE_INT && lt == VM_TYPE_VARIABLE) return FastSet<VM_TYPE_INT, VM_TYPE_VARIABLE>;
        if (rt == VM_TYPE_DOUBLE && lt == VM_TYPE_VARIABLE) return FastSet<VM_TYPE_DOUBLE, VM_TYPE_VARIABLE>;
        return nullptr;
    }
    // Shifts and OP_REM are not covered for int pairs and give null.
    if (rt == VM_TYPE_INT && lt == VM_TYPE_INT) {
        switch (op) {
        case OP_ADD: return IntPair<OP_ADD>;
        case OP_SUB: return IntPair<OP_SUB>;
        case OP_MUL: return IntPair<OP_MUL>;
        case OP_DIV: return IntPair<OP_DIV>;
        case OP_MOD: return IntPair<OP_MOD>;
        case OP_AND: return IntPair<OP_AND>;
        case OP_OR: return IntPair<OP_OR>;
        case OP_XOR: return IntPair<OP_XOR>;
        default: return nullptr;
        }
    }
    if (rt == VM_TYPE_DOUBLE && lt == VM_TYPE_DOUBLE) {
        switch (op) {
        case OP_ADD: return DoublePair<OP_ADD>;
        case OP_SUB: return DoublePair<OP_SUB>;
        case OP_MUL: return DoublePair<OP_MUL>;
        case OP_DIV: return DoublePair<OP_DIV>;
        default: return nullptr;
        }
    }
    // Pairs of two ints or two doubles have already returned, so ValueHandler sees only the mixed
    // and variable pairs. Division and modulo on values have no fast path.
    switch (op) {
    case OP_ADD: return ValueHandler<OP_ADD>(rt, lt);
    case OP_SUB: return ValueHandler<OP_SUB>(rt, lt);
    case OP_MUL: return ValueHandler<OP_MUL>(rt, lt);
    default: return nullptr;
    }
}
