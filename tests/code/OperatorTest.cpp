// Value operators and comparison: result kinds of every operator over every
// pair of kinds, the values of the edge cases, the errors and what they leave,
// the comparison of every pair of kinds with the epsilon rule, the deep array
// equality, and the numeric built-ins kept beside them.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// "kind payload": the kind's name and the payload as the kind reads it.
std::string Describe(const RValue* v) {
    // The longest numeric form, the int64 minimum with its prefix, takes 26 characters, so 64
    // leaves ample room.
    char text[64];
    switch (Value_Kind(v)) {
    // Seventeen significant digits tell any two doubles apart, so an expected text such as "real
    // 4.5" demands exactly that value and allows no rounding error.
    case VALUE_REAL: snprintf(text, sizeof text, "real %.17g", v->real); return text;
    case VALUE_INT32: snprintf(text, sizeof text, "int32 %d", v->i32); return text;
    case VALUE_INT64: snprintf(text, sizeof text, "int64 %lld", static_cast<long long>(v->i64)); return text;
    // A bool keeps its payload in the real field, so true prints as "bool 1".
    case VALUE_BOOL: snprintf(text, sizeof text, "bool %g", v->real); return text;
    // The text is copied into the returned string, so the description outlives a later Value_Free
    // of the value. Empty text leaves "string " with its trailing space.
    case VALUE_STRING: return std::string("string ") + Value_GetText(v);
    // Kinds without a case above give their name alone. A pointer's address therefore never gets
    // into an expected text.
    default: return Value_KindName(v);
    }
}

// Every test starts with the default epsilon and strict number text.
class OperatorFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        // The epsilon is a global that EpsilonSetterRule changes, and the comparison tests depend
        // on the exact value, so it is set before each test and put back in TearDown.
        g_RuntimeEpsilon = 0.00001;
        // Strict parsing is what the conversion errors below are tested under, such as "abc" or
        // "ab" failing to read as a number.
        g_StrictNumberParsing = true;
    }
    void TearDown() override {
        ValueFixture::TearDown();
        g_RuntimeEpsilon = 0.00001;
    }
};

using OperatorKinds = OperatorFixture;
using OperatorValues = OperatorFixture;
using OperatorErrors = OperatorFixture;
using OperatorCompare = OperatorFixture;
using OperatorArrays = OperatorFixture;
using OperatorBuiltins = OperatorFixture;

// ---- every operator over every pair of kinds ----

// Samples in the order of the matrices below.
const char* const kSampleNames[] = {"real", "int32", "int64", "bool", "string", "undefined",
                                    "ptr",  "array", "struct", "ref", "unset"};
// Sizes the rows of every operator matrix and the sample array. A new kind needs a name, a sample
// at the same index, one more row and one more letter in each row.
constexpr int kSampleCount = 11;

// One cell per pair (left row, right column): the kind of the left value
// afterwards, R real, I int32, L int64, S string; lower case when an error was
// reported on the way; E when an error was reported and the left value is
// unchanged.
struct KindMatrix {
    const char* op;
    // Works in place: the left value is both operand and result, which is why the test hands over
    // a fresh copy for each cell.
    void (*apply)(RValue* left, const RValue* right);
    const char* rows[kSampleCount];
};

// In the int32 row of +=, "RILIIiIiIIi", a real on the right turns the result real, an int64 turns
// it int64, and a string leaves it int32 without a report. The array column holds a lower case i:
// the error is reported, yet the left value is still an int32. The string row of += accepts only
// another string, while the string rows of -=, /= and %= give reals.
const KindMatrix kKindMatrices[] = {
    {"+=", Value_AddAssign,
     {"RRRRRrrrRRr", "RILIIiIiIIi", "RLLLLlLlLLl", "RRRRRrrrRRr", "EEEESEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE",
      "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE"}},
    {"-=", Value_SubAssign,
     {"RRRRRrrrRRr", "RILIIiIiIIi", "RLLLLlLlLLl", "RRRRRrrrRRr", "RRRRRrrrRRr", "EEEEEEEEEEE", "EEEEEEEEEEE",
      "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE"}},
    {"*=", Value_MulAssign,
     {"RRRRSrrrRRr", "RILRSrrrRRr", "RLLRSrrrRRr", "RRRRSrrrRRr", "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE",
      "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE"}},
    {"/=", Value_DivAssign,
     {"RRRRRrErRRr", "RILRRrrrRRr", "RLLRRrErRRr", "RRRRRrrrRRr", "RRRRRrrrRRr", "EEEEEEEEEEE", "EEEEEEEEEEE",
      "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE"}},
    {"%=", Value_ModAssign,
     {"RRRRRrErrRr", "RILRRrErrRr", "RLLRRrErrRr", "RRRRRrrrrRr", "RRRRRrrrrRr", "EEEEEEEEEEE", "EEEEEEEEEEE",
      "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE", "EEEEEEEEEEE"}},
};

// Upper and lower case map to the same kind, because the case only says whether a report is due.
// The caller handles E before it gets here; the default would take it for a string.
uint32_t KindOfLetter(char c) {
    switch (c) {
    case 'R': case 'r': return VALUE_REAL;
    case 'I': case 'i': return VALUE_INT32;
    case 'L': case 'l': return VALUE_INT64;
    default: return VALUE_STRING;
    }
}

TEST_F(OperatorKinds, CompoundAssignmentOverEveryPairOfKinds) {
    static int pointee;
    // The order must match kSampleNames and the matrices. The numeric samples are all non-zero, so
    // a report from /= or %= in their cells comes from the kinds and not from a zero divisor.
    RValue samples[kSampleCount] = {Real(6), Int32(4), Int64(3), Bool(true), Text("2"), Undefined(), Pointer(&pointee),
                                    ArrayOf(NewArray({})), Object(NewStruct()), Ref(REF_DS_LIST, 5), Unset()};
    for (const KindMatrix& m : kKindMatrices) {
        for (int l = 0; l < kSampleCount; ++l) {
            for (int r = 0; r < kSampleCount; ++r) {
                SCOPED_TRACE(std::string(kSampleNames[l]) + " " + m.op + " " + kSampleNames[r]);
                char cell = m.rows[l][r];
                RValue left;
                // The operator overwrites its left side, so each cell works on its own copy and
                // the sample stays intact for the next column.
                Value_CopyInto(&left, &samples[l]);
                // Reports pile up in one shared list. Clearing it just before the call ties
                // whatever is in it afterwards to this cell.
                g_reports.clear();
                m.apply(&left, &samples[r]);
                // E is an upper case letter but also stands for a report, so it needs its own test
                // beside the lower case range.
                bool expectReport = cell == 'E' || (cell >= 'a' && cell <= 'z');
                EXPECT_EQ(!g_reports.empty(), expectReport) << (g_reports.empty() ? "" : g_reports.back());
                // Unchanged is checked on the raw kind and payload bits. For a string this means
                // the value still refers to the same record, not just to equal text. A bool
                // divided by a pointer is no E cell: it has already become a real when the error
                // is reported, so its cell is r.
                if (cell == 'E') {
                    EXPECT_EQ(left.kind, samples[l].kind);
                    EXPECT_EQ(left.bits, samples[l].bits);
                } else {
                    EXPECT_EQ(Value_Kind(&left), KindOfLetter(cell));
                }
                // For the string sample the copy holds a share of the record, which has to go back
                // after every cell.
                Value_Free(&left);
            }
        }
    }
    // Index 4 is the string "2", whose own share is released only after all the cells that copied
    // it.
    Value_Free(&samples[4]);
}

// ---- values ----

struct ValueCase {
    const char* name;
    // Each function frees the string operands it makes itself. The value it leaves in result
    // belongs to the loop, which describes and then frees it.
    std::function<void(RValue* result)> run;  // result is uninitialised
    const char* expected;                     // Describe() of the result
    // Only the last report is compared, so a case with an expected text tolerates earlier reports,
    // while null demands that there was none.
    const char* report;                       // the last report, or null for none
};

// Where the matrices fix only the kinds, these cases fix the numbers: wrapping at the integer
// limits, truncation toward zero, results that turn real, and the value that stays behind after an
// error.
TEST_F(OperatorValues, ResultsOfTheOperators) {
    // Integer results wrap: 65536 * 65536 is 2^32, whose low 32 bits are 0. The minimum divided by
    // -1 has no positive counterpart in its type and gives the minimum again. Integer division
    // truncates toward zero, so -7 / 2 is -3 and the remainder takes the sign of the left side,
    // -1. The left operand's kind matters: int32 max plus the literal 1 wraps, but real 1 plus
    // int32 max gives the real 2147483648. A zero divisor is an error for two integers, while 7.0
    // / 0 quietly gives infinity.
    const ValueCase cases[] = {
        {"int32 5 += int32 7", [](RValue* r) { *r = Int32(5); RValue b = Int32(7); Value_AddAssign(r, &b); }, "int32 12", nullptr},
        {"int32 5 += real 0.5", [](RValue* r) { *r = Int32(5); RValue b = Real(0.5); Value_AddAssign(r, &b); }, "real 5.5", nullptr},
        {"int32 5 += int64 7", [](RValue* r) { *r = Int32(5); RValue b = Int64(7); Value_AddAssign(r, &b); }, "int64 12", nullptr},
        {"int64 -3 %= int32 2", [](RValue* r) { *r = Int64(-3); RValue b = Int32(2); Value_ModAssign(r, &b); }, "int64 -1", nullptr},
        {"int32 -7 /= int32 2", [](RValue* r) { *r = Int32(-7); RValue b = Int32(2); Value_DivAssign(r, &b); }, "int32 -3", nullptr},
        {"int32 -7 %= int32 2", [](RValue* r) { *r = Int32(-7); RValue b = Int32(2); Value_ModAssign(r, &b); }, "int32 -1", nullptr},
        {"int32 7 %= int64 4", [](RValue* r) { *r = Int32(7); RValue b = Int64(4); Value_ModAssign(r, &b); }, "int64 3", nullptr},
        {"int64 7 /= int32 2", [](RValue* r) { *r = Int64(7); RValue b = Int32(2); Value_DivAssign(r, &b); }, "int64 3", nullptr},
        {"int32 6 *= int64 7", [](RValue* r) { *r = Int32(6); RValue b = Int64(7); Value_MulAssign(r, &b); }, "int64 42", nullptr},
        {"int32 6 *= bool 1", [](RValue* r) { *r = Int32(6); RValue b = Bool(true); Value_MulAssign(r, &b); }, "real 6", nullptr},
        {"int32 65536 *= int32 65536 wraps", [](RValue* r) { *r = Int32(65536); RValue b = Int32(65536); Value_MulAssign(r, &b); }, "int32 0", nullptr},
        {"int32 max + 1 wraps", [](RValue* r) { RValue a = Int32(INT32_MAX); Value_AddInt(r, &a, 1); }, "int32 -2147483648", nullptr},
        {"1 + int32 max is real", [](RValue* r) { RValue b = Int32(INT32_MAX); RValue one = Real(1); Value_Add(r, &one, &b); }, "real 2147483648", nullptr},
        {"int32 min / -1 wraps", [](RValue* r) { *r = Int32(INT32_MIN); RValue b = Int32(-1); Value_DivAssign(r, &b); }, "int32 -2147483648", nullptr},
        {"int32 min % -1", [](RValue* r) { *r = Int32(INT32_MIN); RValue b = Int32(-1); Value_ModAssign(r, &b); }, "int32 0", nullptr},
        {"int64 min / -1 wraps", [](RValue* r) { *r = Int64(INT64_MIN); RValue b = Int32(-1); Value_DivAssign(r, &b); }, "int64 -9223372036854775808", nullptr},
        {"int64 min % -1", [](RValue* r) { *r = Int64(INT64_MIN); RValue b = Int64(-1); Value_ModAssign(r, &b); }, "int64 0", nullptr},
        {"bool true += 1", [](RValue* r) { *r = Bool(true); Value_AddAssignInt(r, 1); }, "real 2", nullptr},
        {"string ab + string cd", [](RValue* r) { RValue a = Text("ab"), b = Text("cd"); Value_Add(r, &a, &b); Value_Free(&a); Value_Free(&b); }, "string abcd", nullptr},
        {"3 * string ab", [](RValue* r) { RValue a = Real(3), b = Text("ab"); Value_Mul(r, &a, &b); Value_Free(&b); }, "string ababab", nullptr},
        {"0 * string ab", [](RValue* r) { RValue a = Real(0), b = Text("ab"); Value_Mul(r, &a, &b); Value_Free(&b); }, "string ", nullptr},
        {"int32 2 * string ab", [](RValue* r) { RValue a = Int32(2), b = Text("ab"); Value_Mul(r, &a, &b); Value_Free(&b); }, "string abab", nullptr},
        {"string 10 - 3", [](RValue* r) { RValue a = Text("10"); Value_SubReal(r, &a, 3); Value_Free(&a); }, "real 7", nullptr},
        {"string 9 / 2", [](RValue* r) { RValue a = Text("9"), b = Real(2); Value_Div(r, &a, &b); Value_Free(&a); }, "real 4.5", nullptr},
        {"string 9 % int32 4", [](RValue* r) { *r = Text("9"); RValue b = Int32(4); Value_ModAssign(r, &b); }, "real 1", nullptr},
        {"++ string 4", [](RValue* r) { *r = Text("4"); Value_Increment(r); }, "real 5", nullptr},
        {"++ int32 max wraps", [](RValue* r) { *r = Int32(INT32_MAX); Value_Increment(r); }, "int32 -2147483648", nullptr},
        {"++ int64 max wraps", [](RValue* r) { *r = Int64(INT64_MAX); Value_Increment(r); }, "int64 -9223372036854775808", nullptr},
        {"++ bool true", [](RValue* r) { *r = Bool(true); Value_Increment(r); }, "real 2", nullptr},
        {"-- string 4", [](RValue* r) { *r = Text("4"); Value_Decrement(r); }, "real 3", nullptr},
        {"-- int32 min wraps", [](RValue* r) { *r = Int32(INT32_MIN); Value_Decrement(r); }, "int32 2147483647", nullptr},
        {"-- int32 keeps its kind", [](RValue* r) { *r = Int32(5); Value_Decrement(r); }, "int32 4", nullptr},
        {"-- int64 min wraps", [](RValue* r) { *r = Int64(INT64_MIN); Value_Decrement(r); }, "int64 9223372036854775807", nullptr},
        {"-- bool true", [](RValue* r) { *r = Bool(true); Value_Decrement(r); }, "real 0", nullptr},
        {"-- real", [](RValue* r) { *r = Real(0.5); Value_Decrement(r); }, "real -0.5", nullptr},
        {"7.0 / 0", [](RValue* r) { RValue a = Real(7), b = Real(0); Value_Div(r, &a, &b); }, "real inf", nullptr},
        {"int32 7 / real 0", [](RValue* r) { RValue a = Int32(7), b = Real(0); Value_Div(r, &a, &b); }, "real inf", nullptr},
        {"7.5 % 2", [](RValue* r) { *r = Real(7.5); RValue b = Int32(2); Value_ModAssign(r, &b); }, "real 1.5", nullptr},
        {"int32 2 += 0.5 literal", [](RValue* r) { *r = Int32(2); Value_AddAssignReal(r, 0.5); }, "real 2.5", nullptr},
        {"int64 2 += 0.5 literal", [](RValue* r) { *r = Int64(2); Value_AddAssignReal(r, 0.5); }, "real 2.5", nullptr},
        {"int64 2 += 3 literal", [](RValue* r) { *r = Int64(2); Value_AddAssignInt(r, 3); }, "int64 5", nullptr},
        {"int32 3 * 4 literal", [](RValue* r) { RValue a = Int32(3); Value_MulInt(r, &a, 4); }, "int32 12", nullptr},
        {"int32 3 - 4 literal", [](RValue* r) { RValue a = Int32(3); Value_SubInt(r, &a, 4); }, "int32 -1", nullptr},
        {"int32 3 + 0.25 literal", [](RValue* r) { RValue a = Int32(3); Value_AddReal(r, &a, 0.25); }, "real 3.25", nullptr},
        {"int32 3 * 0.5 literal", [](RValue* r) { RValue a = Int32(3); Value_MulReal(r, &a, 0.5); }, "real 1.5", nullptr},
        {"10 - int32 3", [](RValue* r) { RValue b = Int32(3); Value_IntSub(r, 10, &b); }, "real 7", nullptr},
        {"1.5 + int32 3", [](RValue* r) { RValue a = Real(1.5), b = Int32(3); Value_Add(r, &a, &b); }, "real 4.5", nullptr},
        {"1.5 - int64 3", [](RValue* r) { RValue a = Real(1.5), b = Int64(3); Value_Sub(r, &a, &b); }, "real -1.5", nullptr},
        {"1.5 * bool 1", [](RValue* r) { RValue a = Real(1.5), b = Bool(true); Value_Mul(r, &a, &b); }, "real 1.5", nullptr},
        {"1 / int32 4", [](RValue* r) { RValue a = Real(1), b = Int32(4); Value_Div(r, &a, &b); }, "real 0.25", nullptr},
        {"real 2 - real 0.5", [](RValue* r) { RValue a = Real(2), b = Real(0.5); Value_Sub(r, &a, &b); }, "real 1.5", nullptr},
        // errors and what they leave
        {"string ab += 1", [](RValue* r) { *r = Text("ab"); RValue b = Real(1); Value_AddAssign(r, &b); }, "string ab", "unable to add a number to string"},
        {"string ab += 1 literal", [](RValue* r) { *r = Text("ab"); Value_AddAssignInt(r, 1); }, "string ab", "unable to add a number to string"},
        {"string ab += 0.5 literal", [](RValue* r) { *r = Text("ab"); Value_AddAssignReal(r, 0.5); }, "string ab", "unable to add a number to string"},
        {"string ab * 3", [](RValue* r) { RValue a = Text("ab"); Value_MulInt(r, &a, 3); Value_Free(&a); }, "string ab", "invalid type for *= lhs=ab (type=1), rhs=3 (type=7)"},
        {"int32 7 / int32 0", [](RValue* r) { *r = Int32(7); RValue b = Int32(0); Value_DivAssign(r, &b); }, "int32 7", "divide by zero"},
        {"int64 7 / int64 0", [](RValue* r) { *r = Int64(7); RValue b = Int64(0); Value_DivAssign(r, &b); }, "int64 7", "divide by zero"},
        {"int32 7 % int32 0", [](RValue* r) { *r = Int32(7); RValue b = Int32(0); Value_ModAssign(r, &b); }, "int32 7", "unable to mod by 0"},
        {"7.0 % 0", [](RValue* r) { *r = Real(7); RValue b = Real(0); Value_ModAssign(r, &b); }, "real -nan", "unable to mod by 0"},
        {"undefined += 3 literal", [](RValue* r) { *r = Undefined(); Value_AddAssignInt(r, 3); }, "undefined", "invalid type for += lhs=undefined (type=5), rhs=3 (type=0)"},
        {"++ undefined", [](RValue* r) { *r = Undefined(); Value_Increment(r); }, "undefined", "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
        {"++ ptr", [](RValue* r) { *r = Pointer(nullptr); Value_Increment(r); }, "ptr", "invalid type for ++ lhs=null (type=3), rhs=null (type=3)"},
        {"-- undefined", [](RValue* r) { *r = Undefined(); Value_Decrement(r); }, "undefined", "invalid type for -- lhs=undefined (type=5), rhs=undefined (type=5)"},
        {"real /= ptr", [](RValue* r) { *r = Real(1); RValue b = Pointer(nullptr); Value_DivAssign(r, &b); }, "real 1", "invalid type for /= lhs=1 (type=0), rhs=null (type=3)"},
        {"bool /= ptr turns real first", [](RValue* r) { *r = Bool(true); RValue b = Pointer(nullptr); Value_DivAssign(r, &b); }, "real 1", "invalid type for /= lhs=1 (type=0), rhs=null (type=3)"},
        {"real += string abc", [](RValue* r) { *r = Real(1); RValue b = Text("abc"); Value_AddAssign(r, &b); Value_Free(&b); }, "real 1", "unable to convert string \"abc\" to number"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        RValue result;
        c.run(&result);
        // The description has to be taken before Value_Free below, since a string result gives up
        // its record there.
        std::string described = Describe(&result);
        // The "7.0 % 0" case is the one that needs this: it reports an error and still stores a
        // NaN, and the table spells that NaN with a minus sign.
        if (described == "real nan") described = "real -nan";  // fmod's NaN carries either sign
        EXPECT_EQ(described, c.expected);
        if (c.report == nullptr) {
            // The streamed text is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(g_reports.empty()) << g_reports.front();
        } else {
            // A missing report ends the test here, because back() on an empty vector is undefined.
            ASSERT_FALSE(g_reports.empty());
            EXPECT_EQ(g_reports.back(), c.report);
        }
        Value_Free(&result);
    }
}

// Strings share counted records, so an operator that wrote into the existing record would change
// other values too. The test follows the reference count and the text of a shared record through
// an addition.
TEST_F(OperatorValues, ConcatenationMakesANewRecordAndKeepsTheOperands) {
    static const char kStatic[] = "fixed";
    RValue shared = Text("ab");
    RValue x;
    // The record of "ab" now has two holders, shared and x.
    Value_CopyInto(&x, &shared);
    // Both operands are the same object, so the right text must be read before the left side gives
    // up its record. The result has length 2 + 2 = 4.
    Value_AddAssign(&x, &x);  // x += x
    EXPECT_EQ(Describe(&x), "string abab");
    EXPECT_EQ(x.str->length, 4u);
    EXPECT_EQ(shared.str->refCount, 1);  // x's share of the old record went back
    EXPECT_EQ(Describe(&shared), "string ab");

    RValue s;
    // This string starts from static text instead of a record made by Text, so adding even an
    // empty string must yield an ordinary record with the plain length 5.
    Value_InitStaticString(&s, kStatic);
    // Zero initialisation leaves the record pointer null, and only the kind is set afterwards.
    // Such a value must work as empty text on the right side and, further down, on the left.
    RValue none{};
    none.kind = VALUE_STRING;  // no record: empty text
    Value_AddAssign(&s, &none);
    EXPECT_EQ(Describe(&s), "string fixed");
    EXPECT_EQ(s.str->length, 5u);  // the static bit is not carried into the new record
    Value_AddAssign(&none, &shared);
    EXPECT_EQ(Describe(&none), "string ab");
    for (RValue* v : {&shared, &x, &s, &none}) Value_Free(v);
}

// ---- errors raised as script exceptions ----

TEST_F(OperatorErrors, ANewValueIsReleasedWhenTheOperationThrows) {
    // From here on a report leaves the operator as a C++ exception instead of returning to it, so
    // any share taken before the error has to be released during unwinding.
    Error_SetReportHandler(ThrowReport);
    RValue text = Text("ab");
    RValue one = Real(1);
    // The test neither reads nor frees this value: both calls that receive it throw, and the count
    // of text shows that no share remains in it.
    RValue result;
    // The operator first takes a copy of the left string for the result, which raises the count to
    // 2. A count of 1 after the throw proves that the copy was undone.
    EXPECT_THROW(Value_Add(&result, &text, &one), ScriptError);
    EXPECT_EQ(text.str->refCount, 1);  // the result's share was released
    EXPECT_THROW(Value_MulInt(&result, &text, 3), ScriptError);
    EXPECT_EQ(text.str->refCount, 1);
    RValue undefined = Undefined();
    // Increment works in place, so here the operand itself must survive the failed conversion:
    // same text, one holder.
    EXPECT_THROW(Value_Increment(&text), ScriptError) << "string ab does not read as a number";
    EXPECT_EQ(text.str->refCount, 1);
    EXPECT_EQ(Describe(&text), "string ab");
    EXPECT_THROW(Value_Increment(&undefined), ScriptError);
    // The handler records the message before it throws. An increment has no second operand, so the
    // message shows the same value on both sides.
    EXPECT_EQ(g_reports.back(), "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)");
    Value_Free(&text);
}

// The report function is called directly, without an operator, to check how it builds its message
// from the text forms of both operands.
TEST_F(OperatorErrors, TypeErrorMessageShowsTextFormsAndKindNumbers) {
    RValue array = ArrayOf(NewArray({Int32(1), Text("a")}));
    RValue unset = Unset();
    Value_ReportOperatorTypeError("%=", &array, &unset);
    // Two reports are expected from one call, since turning the unset operand into text reports as
    // well. The assertion guards the two index accesses below.
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], "STRING argument is unset");  // the unset operand's own text form
    // Strings inside an array appear in quotes, and the unset operand contributes empty text
    // between "rhs=" and its kind number.
    EXPECT_EQ(g_reports[1], "invalid type for %= lhs=[ 1,\"a\" ] (type=2), rhs= (type=16777215)");
}

// ---- comparison of every pair of kinds ----

// Samples for comparison: every numeric kind holds 1.
const char* const kCompareNames[] = {"real",   "int32", "int64", "bool", "string", "undefined",
                                     "ptr",    "array", "struct", "ref", "unset", "null"};
// Each row of the comparison matrix holds 12 cells of two characters, 24 in all. The null kind
// takes part here but not in the operator matrices.
constexpr int kCompareCount = 12;

// Cells of two characters for Value_Compare (row, column, flag off): < -1,
// = 0, > 1, ? -2; then ' ' no report, '!' reported only with the ordering flag
// on, '#' reported with the flag on or off.
const char* const kCompareMatrix[kCompareCount] = {
    "= = = = = ? < >!< = =#< ",
    "= = = = = ? > >!> = =#> ",
    "= = = = = ? > >!> = =#> ",
    "= = = = = ? > >!> = =#> ",
    "= = = = = > > > > = > > ",
    "? ? ? ? > = > > ? ? > > ",
    "> > > > > > = > > > > > ",
    ">!>!>!>!> > > = >!>!=#> ",
    "> > > > > ? > >!= > =#> ",
    "= = = = = ? > >!> = =#> ",
    "=#=#=#=#> > > =#=#=#=#> ",
    "> > > > > > > > > > > > ",
};

// Both orders of each pair are looked up separately because the results do not mirror each other:
// int32 against pointer gives 1, and pointer against int32 gives 1 as well.
TEST_F(OperatorCompare, EveryPairOfKinds) {
    static int pointee;
    // The reference has index 1 and the string reads as 1, so they come out equal to the numeric
    // samples. The order must match kCompareNames.
    RValue samples[kCompareCount] = {Real(1),      Int32(1),           Int64(1),           Bool(true),
                                     Text("1"),    Undefined(),        Pointer(&pointee),  ArrayOf(NewArray({})),
                                     Object(NewStruct()), Ref(REF_DS_LIST, 1), Unset(), KindOnly(VALUE_NULL)};
    for (int a = 0; a < kCompareCount; ++a) {
        for (int b = 0; b < kCompareCount; ++b) {
            SCOPED_TRACE(std::string(kCompareNames[a]) + " vs " + kCompareNames[b]);
            // The result sits at 2 * b and the report mark right after it. For real against array,
            // row 0 and column 7, positions 14 and 15 hold '>' and '!': the result is 1, with one
            // report when the ordering flag is on.
            char result = kCompareMatrix[a][2 * b];
            char reports = kCompareMatrix[a][2 * b + 1];
            // Any character other than the three signs means -2, the unordered result, for which
            // the matrix writes '?'.
            int32_t expected = result == '<' ? -1 : result == '=' ? 0 : result == '>' ? 1 : -2;
            g_reports.clear();
            EXPECT_EQ(Value_Compare(&samples[a], &samples[b], g_RuntimeEpsilon, false), expected);
            EXPECT_EQ(g_reports.size(), reports == '#' ? 1u : 0u);
            g_reports.clear();
            // The ordering flag may add a report but must never change the result.
            EXPECT_EQ(Value_Compare(&samples[a], &samples[b], g_RuntimeEpsilon, true), expected);
            // With the flag on, '!' and '#' both mean exactly one report.
            EXPECT_EQ(g_reports.size(), reports == ' ' ? 0u : 1u);
        }
    }
    // The loop only counts reports. These two calls check the texts: real against array with the
    // flag on, then unset against real with it off.
    g_reports.clear();
    Value_Compare(&samples[0], &samples[7], g_RuntimeEpsilon, true);
    Value_Compare(&samples[10], &samples[0], g_RuntimeEpsilon, false);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Illegal array use", "Cannot compare unset variables"}));
    Value_Free(&samples[4]);
}

struct CompareCase {
    const char* name;
    // The rows hold plain copies of the string values declared in the test. Only those named
    // variables are freed at the end, so a record is not released twice.
    RValue a;
    RValue b;
    int32_t expected;  // flag off
    // When this is null, the comparison must stay silent with the flag on too.
    const char* orderingReport;  // reported with the flag on, or null
};

TEST_F(OperatorCompare, ValuesAndTheEpsilonRule) {
    // Two elements of one array have addresses in a known order, which the pointer cases need.
    int pair[2];
    // The text in high starts with byte 0xC3, which is 195 unsigned and above the 97 of "a". Read
    // as signed it would be -61 and sort below.
    RValue abc = Text("abc"), abd = Text("abd"), a = Text("a"), high = Text("\xC3\xA9"), empty = Text("");
    RValue x = Text("x"), ten = Text("10"), yes = Text("yes"), truth = Text("TRUE"), falsity = Text("false");
    // This is 2^32 + 1, so its low 32 bits are 1. It therefore equals int32 1 but is greater than
    // int64 1.
    RValue big = Text("4294967297");
    RValue noRecord{};
    noRecord.kind = VALUE_STRING;
    // With an epsilon of 0.00001, 1.000009 equals 1 because the gap is 0.000009, while 1.00002
    // does not. Infinity minus infinity is NaN, so equal infinities cannot be recognised by the
    // difference alone. 16777217 is 2^24 + 1, which single precision rounds to 16777216, so that
    // pair is equal. NaN against a real gives 1, but against an int32 it gives -1.
    const CompareCase cases[] = {
        {"1 < 2", Real(1), Real(2), -1, nullptr},
        {"2 > 1", Real(2), Real(1), 1, nullptr},
        {"0.1 + 0.2 == 0.3", Real(0.1 + 0.2), Real(0.3), 0, nullptr},
        {"1 vs 1.00002", Real(1), Real(1.00002), -1, nullptr},
        {"1 vs 1.000009", Real(1), Real(1.000009), 0, nullptr},
        {"inf == inf", Real(INFINITY), Real(INFINITY), 0, nullptr},
        {"-inf < inf", Real(-INFINITY), Real(INFINITY), -1, nullptr},
        {"NaN vs 1", Real(NAN), Real(1), 1, nullptr},
        {"NaN vs NaN", Real(NAN), Real(NAN), 1, nullptr},
        {"bool 1 vs real 0.5", Bool(true), Real(0.5), 1, nullptr},
        {"real 2.5 vs int32 2 (single precision)", Real(2.5), Int32(2), 1, nullptr},
        {"int32 16777217 vs real 16777216 (single precision)", Int32(16777217), Real(16777216), 0, nullptr},
        {"real NaN vs int32 1", Real(NAN), Int32(1), -1, nullptr},
        {"real 3 vs int64 3", Real(3), Int64(3), 0, nullptr},
        {"int64 big vs real", Int64(1LL << 60), Real(1), 1, nullptr},
        {"int32 min < int32 1", Int32(INT32_MIN), Int32(1), -1, nullptr},
        {"int32 max > int32 -1", Int32(INT32_MAX), Int32(-1), 1, nullptr},
        {"int64 min < int64 1", Int64(INT64_MIN), Int64(1), -1, nullptr},
        {"int32 -1 < int64 1", Int32(-1), Int64(1), -1, nullptr},
        {"int64 5 > bool 1", Int64(5), Bool(true), 1, nullptr},
        {"bool 1 == int32 1", Bool(true), Int32(1), 0, nullptr},
        {"ds_list 1 before ds_map 1", Ref(REF_DS_LIST, 1), Ref(REF_DS_MAP, 1), -1, nullptr},
        {"ref index 3 > int32 2", Ref(REF_SPRITE, 3), Int32(2), 1, nullptr},
        {"abc < abd", abc, abd, -1, nullptr},
        {"abd > abc", abd, abc, 1, nullptr},
        {"bytes compare unsigned", high, a, 1, nullptr},
        {"empty < a", empty, a, -1, nullptr},
        {"no record == empty", noRecord, empty, 0, nullptr},
        {"no record vs a", noRecord, a, 1, nullptr},
        {"a vs no record", a, noRecord, 1, nullptr},
        {"string 10 > int32 9", ten, Int32(9), 1, nullptr},
        {"int32 9 < string 10", Int32(9), ten, -1, nullptr},
        {"string 10 vs real 10", ten, Real(10), 0, nullptr},
        {"string 4294967297 == int32 1 (low 32 bits)", big, Int32(1), 0, nullptr},
        {"string 4294967297 > int64 1", big, Int64(1), 1, nullptr},
        {"string TRUE == bool 1", truth, Bool(true), 0, nullptr},
        {"bool 1 > string false", Bool(true), falsity, 1, nullptr},
        {"string abc vs real", abc, Real(1), 1, "unable to convert string \"abc\" to float"},
        {"real vs string abc", Real(1), abc, 1, "unable to convert string \"abc\" to float"},
        {"string x vs int32", x, Int32(1), 1, "unable to convert string \"x\" to int64"},
        {"string yes vs bool", yes, Bool(false), 1, "unable to convert string \"yes\" to bool"},
        {"pointer lower first gives 1", Pointer(&pair[0]), Pointer(&pair[1]), 1, nullptr},
        {"pointer higher first gives -1", Pointer(&pair[1]), Pointer(&pair[0]), -1, nullptr},
        {"array without record vs undefined", ArrayOf(nullptr), Undefined(), 0, nullptr},
        {"arrays without records", ArrayOf(nullptr), ArrayOf(nullptr), 1, nullptr},
        {"undefined vs string", Undefined(), a, 1, nullptr},
        {"vec3 vs real", KindOnly(VALUE_VEC3), Real(1), 1, nullptr},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        EXPECT_EQ(Value_Compare(&c.a, &c.b, g_RuntimeEpsilon, false), c.expected);
        // Without the ordering flag even a string that does not read as a number is compared
        // silently; the result is simply 1.
        EXPECT_TRUE(g_reports.empty());
        EXPECT_EQ(Value_Compare(&c.a, &c.b, g_RuntimeEpsilon, true), c.expected);
        if (c.orderingReport != nullptr) {
            ASSERT_EQ(g_reports.size(), 1u);
            EXPECT_EQ(g_reports[0], c.orderingReport);
        } else {
            EXPECT_TRUE(g_reports.empty());
        }
    }
    // The string without a record is left out, as it holds nothing to release. The rows' copies
    // share these records and must not be used after this.
    for (RValue* v : {&abc, &abd, &a, &high, &empty, &x, &ten, &yes, &truth, &falsity, &big}) Value_Free(v);
}

// Plain equality goes by the identity of the array: two arrays that both hold 1 differ, while two
// values referring to one array are equal. Comparing contents is the job of Value_ArraysEqualDeep.
TEST_F(OperatorCompare, DifferentArraysAreUnequalTheSameArrayEqual) {
    ArrayData* first = NewArray({Int32(1)});
    ArrayData* second = NewArray({Int32(1)});
    RValue a = ArrayOf(first), b = ArrayOf(second), c = ArrayOf(first);
    EXPECT_FALSE(Value_Equal(&a, &b));
    EXPECT_TRUE(Value_Equal(&a, &c));
    // Equality on arrays must not report, unlike a comparison made with the ordering flag.
    EXPECT_TRUE(g_reports.empty());
}

// The comparison operators: each pair against all six, then the literal forms.
TEST_F(OperatorCompare, OperatorsFollowTheCompareResult) {
    struct Row {
        const char* name;
        RValue a;
        RValue b;
        const char* expected;  // ==, !=, <, <=, >, >= as 0 and 1
    };
    // Each string follows from one compare result. For 1 against 2 it is -1, which makes !=, < and
    // <= true: "011100". NaN against itself compares as 1, so > and >= hold although the values
    // are unordered in floating point.
    const Row rows[] = {
        {"1 vs 2", Real(1), Real(2), "011100"},
        {"2 vs 2", Real(2), Int32(2), "100101"},
        {"3 vs 2", Int64(3), Real(2), "010011"},
        {"undefined vs 0", Undefined(), Real(0), "010000"},  // unordered: every ordering is false
        {"undefined vs undefined", Undefined(), Undefined(), "100101"},
        {"NaN vs NaN", Real(NAN), Real(NAN), "010011"},
    };
    // The order of this table must match the digits in the expected strings.
    bool (*const ops[6])(const RValue*, const RValue*) = {Value_Equal, Value_NotEqual, Value_Less,
                                                            Value_LessEqual, Value_Greater, Value_GreaterEqual};
    for (const Row& r : rows) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(ops[i](&r.a, &r.b), r.expected[i] == '1') << r.name << " operator " << i;
        }
    }

    // Drops anything the rows reported, so that the count of 1 below belongs to the unset
    // comparison.
    g_reports.clear();
    RValue unset = Unset(), zero = Real(0);
    EXPECT_TRUE(Value_Equal(&unset, &zero));  // reported, then taken as equal
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Cannot compare unset variables");
}

TEST_F(OperatorCompare, EpsilonSetterRule) {
    struct Case {
        double set;
        double expected;
    };
    // The order matters, because each case starts from the epsilon the one before it left. Zero
    // turns into a tiny positive value, 0.5 is accepted, and the last four all expect that 0.5 to
    // be still in force.
    const Case cases[] = {{0.001, 0.001}, {0, 0.00000000001}, {0.5, 0.5}, {1, 0.5}, {-0.1, 0.5}, {NAN, 0.5}, {2, 0.5}};
    g_RuntimeEpsilon = 0.00001;
    RValue one = Real(1);
    for (const Case& c : cases) {
        Value_SetRuntimeEpsilon(c.set);
        EXPECT_EQ(g_RuntimeEpsilon, c.expected) << c.set;
    }
    // The values 1 and 1.00002 are 0.00002 apart: equal under 0.001, different once the epsilon is
    // back at 0.00001. This shows that the operators read the current setting on each call.
    Value_SetRuntimeEpsilon(0.001);
    RValue close = Real(1.00002);
    EXPECT_TRUE(Value_LessEqual(&one, &close) && Value_GreaterEqual(&one, &close));
    EXPECT_TRUE(Value_Equal(&one, &close));
    Value_SetRuntimeEpsilon(0.00001);
    EXPECT_FALSE(Value_Equal(&one, &close));
}

// ---- deep array equality ----

TEST_F(OperatorArrays, DeepEqualityComparesNestedArrays) {
    // The first elements of a and b differ in kind, int32 1 against real 1, and still count as
    // equal. Array c differs only in the last element of its nested array, so the difference shows
    // up only through recursion.
    ArrayData* a = NewArray({Int32(1), ArrayOf(NewArray({Int32(2), Int32(3)}))});
    ArrayData* b = NewArray({Real(1), ArrayOf(NewArray({Int32(2), Int32(3)}))});
    ArrayData* c = NewArray({Int32(1), ArrayOf(NewArray({Int32(2), Int32(4)}))});
    ArrayData* shorter = NewArray({Int32(1)});
    ArrayData* nan = NewArray({Real(NAN)});
    // The function returns 0 for equal and a non-zero number otherwise, so its result must not be
    // read as a truth value.
    EXPECT_EQ(Value_ArraysEqualDeep(a, b), 0);
    EXPECT_NE(Value_ArraysEqualDeep(a, c), 0);
    // With lengths 2 and 1 this is 1 - 2 = -1, and swapping the arguments turns the sign.
    EXPECT_EQ(Value_ArraysEqualDeep(a, shorter), -1);  // b's length minus a's
    EXPECT_EQ(Value_ArraysEqualDeep(shorter, a), 1);
    // Passing the same array twice must not short-cut to equal, or the NaN inside would go
    // unnoticed.
    EXPECT_NE(Value_ArraysEqualDeep(nan, nan), 0);  // NaN equals nothing, itself included
    EXPECT_EQ(Value_ArraysEqualDeep(nullptr, nullptr), 0);
    // A missing array on one side gives 1, not the length difference, which would be -1 here.
    EXPECT_EQ(Value_ArraysEqualDeep(shorter, nullptr), 1);
    ArrayData* holes = NewArray({ArrayOf(nullptr)});
    ArrayData* holes2 = NewArray({ArrayOf(nullptr)});
    // Two array elements without records count as equal here, although Value_Compare gives 1 for
    // such a pair.
    EXPECT_EQ(Value_ArraysEqualDeep(holes, holes2), 0);
    EXPECT_EQ(Value_ArraysEqualDeep(holes, shorter), 1);
}

TEST_F(OperatorArrays, ArraysThatContainThemselvesCompareWithoutEndlessRecursion) {
    ArrayData* a = NewArray({Int32(1)});
    ArrayData* b = NewArray({Int32(1)});
    RValue av = ArrayOf(a), bv = ArrayOf(b);
    // Index 1 lies just past the single element, so the store extends the array and puts a
    // reference to the array into itself.
    Value_SetArrayElement(&av, &av, nullptr, 1);  // a = [1, a]
    Value_SetArrayElement(&bv, &bv, nullptr, 1);  // b = [1, b]
    // Comparing element 1 leads back to the pair a and b that is already being compared. That
    // inner pair has to count as equal for the call to end, which leaves element 0 to decide.
    EXPECT_EQ(Value_ArraysEqualDeep(a, b), 0);
    EXPECT_EQ(Value_ArraysEqualDeep(a, a), 0);
    RValue two = Int32(2);
    // Now the arrays differ at index 0. The result must change too, so the earlier calls may not
    // leave the pair marked as equal.
    Value_SetArrayElement(&bv, &two, nullptr, 0);
    EXPECT_NE(Value_ArraysEqualDeep(a, b), 0);
}

// ---- median's comparator ----

TEST_F(OperatorBuiltins, CompareRealsSortsForTheMedian) {
    // The value 2.5 appears twice, so the comparator also has to handle equal neighbours during
    // the sort.
    double values[] = {3, -1, 2.5, 2.5, 10};
    qsort(values, 5, sizeof(double), Value_CompareReals);
    EXPECT_EQ(values[0], -1);
    // Sorted, the values are -1, 2.5, 2.5, 3 and 10, so the middle index 2 holds the median.
    EXPECT_EQ(values[2], 2.5);
    EXPECT_EQ(values[4], 10);
    double nan = NAN, one = 1;
    // A NaN on either side gives 1, so the two orders contradict each other. The array sorted
    // above contains none, since qsort needs a consistent comparator.
    EXPECT_EQ(Value_CompareReals(&nan, &one), 1);
    EXPECT_EQ(Value_CompareReals(&one, &nan), 1);
    EXPECT_EQ(Value_CompareReals(&one, &one), 0);
}

}  // namespace
