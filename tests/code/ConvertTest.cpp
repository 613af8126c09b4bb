// Conversions and argument readers: the number text parsers, each conversion
// of each kind with its error text, the object layer's number reading, the
// hashes, and every argument and reference reader with its messages.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_ObjectConversions.h"
#include "runner/code/Code_Value.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// SetUp makes this row the current built-in, and the readers take the function name in their
// messages from there. That is why the expected argument texts below begin with "test_fn".
const BuiltinEntry kTestRow = {"test_fn", nullptr, -1};

// The test built-in running, strict number text. Strings made through the
// fixture are released at the end.
class ConvertFixture : public ValueFixture {
protected:
    // Both globals are set again before each test because several tests below change them part way
    // through and rely on the fixture to put them back.
    void SetUp() override {
        ValueFixture::SetUp();
        g_StrictNumberParsing = true;
        g_CurrentBuiltin = &kTestRow;
    }
    void TearDown() override {
        // The strings are released before the base fixture tears down. The loop takes references
        // because Value_Free works on the stored value itself.
        for (RValue& v : m_strings) Value_Free(&v);
        ValueFixture::TearDown();
        g_StrictNumberParsing = true;
        g_CurrentBuiltin = nullptr;
    }

    // Hides vt::Text for the tests of this fixture. The value stays recorded in m_strings, so a
    // test must not free it: TearDown already does.
    RValue Text(const char* text) {
        RValue v = vt::Text(text);
        m_strings.push_back(v);
        return v;
    }
    // Takes whatever NewStruct makes and changes the kind field alone. An "instance" from here is
    // therefore a struct's object carrying another kind, which suits code that decides by kind but
    // not code that needs real instance data.
    ZBObjectBase* NewObject(int32_t kind) {
        ZBObjectBase* s = NewStruct();
        s->kind = kind;
        return s;
    }

    // The one report made since the last call ("" for none); fails on more.
    static std::string TakeReport() {
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value. With more than one report the test is marked failed and the last
        // text is still returned.
        EXPECT_LE(g_reports.size(), 1u);
        std::string last = g_reports.empty() ? "" : g_reports.back();
        g_reports.clear();
        return last;
    }

    // A conversion of one value: what it gives and the report it makes ("" for none).
    template <typename T>
    struct ConvertCase {
        // Printed when a check fails, since the value itself has no readable form in the failure
        // output.
        const char* name;
        RValue v;
        T expected;
        // Compared on every case, so a conversion that gives the right value but reports when it
        // should be silent fails too.
        const char* report;
    };
    // Callers name T themselves, as in CheckConversions<double>, because a nested braced list
    // gives the compiler nothing to deduce it from. Convert is deduced and may be a plain function
    // or a lambda.
    template <typename T, typename Convert>
    static void CheckConversions(std::initializer_list<ConvertCase<T>> cases, Convert convert) {
        // The conversion is checked before its report is taken. Taking the report also empties the
        // list, so one case cannot pass its message on to the next.
        for (const ConvertCase<T>& c : cases) {
            EXPECT_EQ(convert(&c.v), c.expected) << c.name;
            EXPECT_EQ(TakeReport(), c.report) << c.name;
        }
    }

    // The strings made through Text, each held here until TearDown releases it.
    std::vector<RValue> m_strings;
};

using ConvertParse = ConvertFixture;
using ConvertValue = ConvertFixture;
using ConvertNumeric = ConvertFixture;
using ConvertHash = ConvertFixture;
using ConvertArg = ConvertFixture;
using ConvertRef = ConvertFixture;

// ---- number text ----

TEST_F(ConvertParse, NumberText) {
    // The value is checked even when ok is false, so these rows also fix what the parser writes
    // for text it refuses.
    struct Case {
        const char* text;
        bool strict;
        bool ok;
        double value;
    };
    // Refused text still gives the number read up to the point where parsing stopped: "12abc" is
    // 12 with strict on and off, and the switch changes the success answer alone. A separator ends
    // a decimal number, so "1_000" gives 1, but it is skipped in hex and binary: "0b10__01" is
    // read as 1001, which is 9. After a separator a lower-case hex letter stops the reading, so
    // "0xFF_ab" gives 255 while "0xFF_Ab" gives 0xFFAB. Leading spaces pass, but a trailing one is
    // refused when strict.
    const Case cases[] = {
        {"12", true, true, 12},          {"  3.5", true, true, 3.5},       {"-2.5e1", true, true, -25},
        {"12abc", true, false, 12},      {"12abc", false, true, 12},       {"0x1F", true, true, 31},
        {"0b1010_1010", true, true, 170}, {"1_000", true, false, 1},       {"ref 15", true, true, 15},
        {"ref x", true, false, 0},        {"", true, false, 0},            {"abc", true, false, 0},
        {"0x", true, false, 0},           {"0xFF_Ab", true, true, 0xFFAB}, {"0xFF_ab", true, false, 255},
        {"0xFF_ab", false, true, 255},    {"0b10__01", true, true, 9},     {"0b12", true, false, 1},
        {"0xFFFFFFFFFFFFFFFF", true, true, -1},  // read as a signed 64-bit integer
        {"12 ", true, false, 12},         {"0X1F", true, true, 31},
    };
    for (const Case& c : cases) {
        g_StrictNumberParsing = c.strict;
        // No row expects -99, so a parser that returned without writing its result would fail the
        // value check.
        double value = -99;
        EXPECT_EQ(String_ParseNumber(c.text, &value), c.ok) << c.text << " strict " << c.strict;
        EXPECT_EQ(value, c.value) << c.text;
    }
    double value = -99;
    // Null text is a plain failure that still writes 0, just as empty text does.
    EXPECT_FALSE(String_ParseNumber(nullptr, &value));
    EXPECT_EQ(value, 0);
}

TEST_F(ConvertParse, IntegerText) {
    struct Case {
        const char* text;
        bool ok32;
        int32_t value32;
        bool ok64;
        int64_t value64;
    };
    // Decimal separators are skipped here, so "1_000" is 1000 where String_ParseNumber stops at 1.
    // A decimal beyond 32 bits is held at the limit and still counts as success: "3000000000"
    // gives INT32_MAX. Hex is not held that way: "0xFFFFFFFF" fills the 32 bits and reads as -1,
    // while the 64-bit reader gives 4294967295. A decimal point stops both readers, so "1.5" fails
    // with 1.
    const Case cases[] = {
        {"1_000", true, 1000, true, 1000},
        {"-42", true, -42, true, -42},
        {" +7", true, 7, true, 7},
        {"-1_5", true, -15, true, -15},
        {"12abc", false, 12, false, 12},
        {"3000000000", true, INT32_MAX, true, 3000000000LL},
        {"-3000000000", true, INT32_MIN, true, -3000000000LL},
        // Too large to hold: the largest number of the sign, never a wrapped one.
        {"99999999999999999999", true, INT32_MAX, true, INT64_MAX},
        {"9223372036854775808", true, INT32_MAX, true, INT64_MAX},
        {"-99999999999999999999", true, INT32_MIN, true, INT64_MIN},
        {"-9223372036854775808", true, INT32_MIN, true, INT64_MIN},
        {"0xFFFFFFFF", true, -1, true, 0xFFFFFFFFLL},
        {"0b11", true, 3, true, 3},
        {"1.5", false, 1, false, 1},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"1_", true, 1, true, 1},  // a trailing separator is skipped
    };
    for (const Case& c : cases) {
        // Both results start from a number no row expects, which shows that each reader writes its
        // output on failure as well.
        int32_t i32 = -99;
        int64_t i64 = -99;
        EXPECT_EQ(String_ParseInt32(c.text, &i32), c.ok32) << c.text;
        EXPECT_EQ(i32, c.value32) << c.text;
        EXPECT_EQ(String_ParseInt64(c.text, &i64), c.ok64) << c.text;
        EXPECT_EQ(i64, c.value64) << c.text;
    }
    // The 32-bit reader is strict whatever the switch says; the 64-bit one follows it.
    g_StrictNumberParsing = false;
    int32_t i32;
    int64_t i64;
    EXPECT_FALSE(String_ParseInt32("12abc", &i32));
    EXPECT_TRUE(String_ParseInt64("12abc", &i64));
    EXPECT_EQ(i64, 12);
}

TEST_F(ConvertParse, BoolText) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // The words match in any letter case. Other text has to be a number, and 0.5 is still false
    // while 0.7 is true. "true " with its trailing space is neither the word nor a number, so it
    // fails.
    const Case cases[] = {{"TRUE", true, true}, {"False", true, false}, {"0.7", true, true}, {"0.5", true, false},
                          {"yes", false, false}, {"", false, false},    {"true ", false, false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer. A parser that left the output alone would
        // fail, including on refused text, which must write false.
        bool value = !c.value;
        EXPECT_EQ(String_ParseBool(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// ---- conversions of every kind ----

TEST_F(ConvertValue, ToReal) {
    // A value of string kind with no text record behind it. The conversion has to notice this
    // before it reads any text; it gives 0 without a report.
    RValue noRecord = KindOnly(VALUE_STRING);
    // Refused text gives both a report and the leading number, so "1_000" is 1 and not 0. A
    // reference gives its index alone and drops its type: a ds_list reference with index 7 is 7.
    // Kinds without a reading give 0 and are named by word in the message, where the integer
    // conversions print the kind's number instead.
    CheckConversions<double>(
        {
            {"real", Real(2.5), 2.5, ""},
            {"bool", Bool(1), 1, ""},
            {"int32", Int32(-3), -3, ""},
            {"ref", Ref(REF_DS_LIST, 7), 7, ""},
            {"int64", Int64(1LL << 40), 1099511627776.0, ""},
            {"hex text", Text("0x1F"), 31, ""},
            {"binary text", Text("0b1010_1010"), 170, ""},
            {"ref text", Text("ref 15"), 15, ""},
            {"grouped decimal", Text("1_000"), 1, "unable to convert string \"1_000\" to number"},
            {"trailing letters", Text("12abc"), 12, "unable to convert string \"12abc\" to number"},
            {"string without record", noRecord, 0, ""},
            {"array", ArrayOf(NewArray()), 0, "REAL argument incorrect type array"},
            {"ptr", PointerBits(16), 0, "REAL argument incorrect type ptr"},
            {"undefined", Undefined(), 0, "REAL argument incorrect type undefined"},
            {"unset", Unset(), 0, "REAL argument is unset"},
            {"null", KindOnly(VALUE_NULL), 0, "REAL argument incorrect type null"},
            {"vec3", KindOnly(VALUE_VEC3), 0, "REAL argument incorrect type vec3"},
        },
        Value_ToReal);
    // Structs have no numeric reading until valueOf calls exist.
    RValue s = Object(NewObject(OBJECT_KIND_STRUCT));
    // Kept out of the table because NaN compares unequal to itself, so the table's EXPECT_EQ could
    // not pass.
    EXPECT_TRUE(isnan(Value_ToReal(&s)));
    EXPECT_EQ(TakeReport(), "");

    // With strict off the same text gives the same 12, and the report is what disappears.
    g_StrictNumberParsing = false;
    RValue lax = Text("12abc");
    EXPECT_EQ(Value_ToReal(&lax), 12);
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(ConvertValue, ToInt32) {
    // A real that does not fit, and NaN, give INT32_MIN; one that fits is cut toward zero, so -2.7
    // is -2. Int64 and pointer values keep their low 32 bits instead: 0x100000005 becomes 5. Text
    // follows the integer parser, which is why "1_000" is 1000 with no report here although
    // Value_ToReal refuses it.
    CheckConversions<int32_t>(
        {
            {"3e9", Real(3e9), INT32_MIN, ""},
            {"NaN", Real(NAN), INT32_MIN, ""},
            {"-2.7", Real(-2.7), -2, ""},
            {"bool", Bool(1), 1, ""},
            {"int64 low bits", Int64(0x100000005LL), 5, ""},
            {"ptr low bits", PointerBits(0x100000007ULL), 7, ""},
            {"ref index", Ref(REF_SPRITE, 9), 9, ""},
            {"grouped text", Text("1_000"), 1000, ""},
            {"trailing letters", Text("12abc"), 12, "unable to convert string \"12abc\" to integer"},
            {"array", ArrayOf(NewArray()), 0, "I32 argument is array"},
            {"undefined", Undefined(), 0, "I32 argument is undefined"},
            {"unset", Unset(), 0, "I32 argument is unset"},
            {"null", KindOnly(VALUE_NULL), 0, "I32 argument incorrect type 12"},
        },
        Value_ToInt32);
    g_StrictNumberParsing = false;  // the 32-bit reading stays strict
    RValue lax = Text("12abc");
    EXPECT_EQ(Value_ToInt32(&lax), 12);
    EXPECT_EQ(TakeReport(), "unable to convert string \"12abc\" to integer");
}

TEST_F(ConvertValue, ToInt64) {
    // Infinities go to the end of the range on their own side, but a finite 1e30 gives INT64_MIN
    // even though it is positive. NaN gives 0, unlike the 32-bit conversion, which gives
    // INT32_MIN. The array message begins with "INT64" and the others with "I64"; the texts are
    // compared exactly, so that difference has to stay.
    CheckConversions<int64_t>(
        {
            {"+inf", Real(INFINITY), INT64_MAX, ""},
            {"-inf", Real(-INFINITY), INT64_MIN, ""},
            {"NaN", Real(NAN), 0, ""},
            {"1e30", Real(1e30), INT64_MIN, ""},
            {"-2.7", Real(-2.7), -2, ""},
            {"int32", Int32(-1), -1, ""},
            {"ref", Ref(REF_DS_MAP, 3), 3, ""},
            {"ptr", PointerBits(0x123456789ULL), 0x123456789LL, ""},
            {"text", Text("-9000000000"), -9000000000LL, ""},
            {"word", Text("x"), 0, "unable to convert string \"x\" to int64"},
            {"array", ArrayOf(NewArray()), 0, "INT64 argument is array"},
            {"undefined", Undefined(), 0, "I64 argument is undefined"},
            {"unset", Unset(), 0, "I64 argument is unset"},
            {"vec3", KindOnly(VALUE_VEC3), 0, "I64 argument incorrect type 4"},
        },
        Value_ToInt64);
}

TEST_F(ConvertValue, ToBool) {
    // A real must be above one half, so 0.5 is false and 0.6 is true. Integers must be above zero:
    // -1 is false although it is not zero. Pointers are true when not null. Undefined is quietly
    // false, whereas array, unset and null values are false with a report.
    CheckConversions<bool>(
        {
            {"0.6", Real(0.6), true, ""},
            {"0.5", Real(0.5), false, ""},
            {"TRUE", Text("TRUE"), true, ""},
            {"0.7 text", Text("0.7"), true, ""},
            {"yes", Text("yes"), false, "unable to convert string \"yes\" to bool"},
            {"int32 -1", Int32(-1), false, ""},
            {"int64 2", Int64(2), true, ""},
            {"null ptr", PointerBits(0), false, ""},
            {"ptr", PointerBits(8), true, ""},
            {"struct", Object(NewObject(OBJECT_KIND_STRUCT)), true, ""},
            {"undefined", Undefined(), false, ""},
            {"array", ArrayOf(NewArray()), false, "bool argument is array"},
            {"unset", Unset(), false, "bool argument is unset"},
            {"null", KindOnly(VALUE_NULL), false, "bool argument incorrect type 12"},
        },
        Value_ToBool);
}

TEST_F(ConvertValue, ToPointer) {
    // Made before the table because each address serves twice, as the input's payload and as the
    // expected result.
    ArrayData* array = NewArray();
    ZBObjectBase* object = NewObject(OBJECT_KIND_STRUCT);
    // Text is read as hex without a prefix, so "ff" is 255. Int32 -1 is widened with its sign and
    // sets all bits of the pointer. An array or a struct gives the address of its own record.
    CheckConversions<uintptr_t>(
        {
            {"hex text", Text("ff"), 0xff, ""},
            {"real", Real(16.9), 16, ""},
            {"int32", Int32(-1), static_cast<uintptr_t>(-1), ""},
            {"int64", Int64(1LL << 40), 1ULL << 40, ""},
            {"array", ArrayOf(array), reinterpret_cast<uintptr_t>(array), ""},
            {"struct", Object(object), reinterpret_cast<uintptr_t>(object), ""},
            {"undefined", Undefined(), 0, "PTR argument is undefined"},
            {"unset", Unset(), 0, "PTR argument is unset"},
            {"vec4", KindOnly(VALUE_VEC4), 0, "PTR argument incorrect type 8"},
        },
        [](const RValue* v) { return reinterpret_cast<uintptr_t>(Value_ToPointer(v)); });
}

TEST_F(ConvertValue, InstancesAndTheInstanceContext) {
    ZBObjectBase* s = NewObject(OBJECT_KIND_STRUCT);
    ZBObjectBase* instance = NewObject(OBJECT_KIND_INSTANCE);
    RValue object = Object(s);
    // A struct passes here as well as an instance would: the conversion hands back the object the
    // value holds and does not ask for the instance kind. Builtin_RequireInstance below is the
    // stricter test.
    EXPECT_EQ(Value_ToInstance(&object), s);
    RValue sprite = Ref(REF_SPRITE, 0);
    RValue text = Text("0");
    // Index 0 and the text "0" are not looked up as ids; both give null.
    EXPECT_EQ(Value_ToInstance(&sprite), nullptr);
    EXPECT_EQ(Value_ToInstance(&text), nullptr);

    EXPECT_TRUE(Builtin_RequireInstance(instance));
    // Nothing has emptied the list since the test began, so this also shows that the three
    // Value_ToInstance calls above were silent.
    EXPECT_EQ(TakeReport(), "");
    EXPECT_FALSE(Builtin_RequireInstance(s));
    EXPECT_EQ(TakeReport(), "test_fn() must be called in an instance context");
    // Without a running built-in the message falls back to "Unknown Function" instead of reading a
    // name through a null pointer. A null instance is refused the same way as a struct.
    g_CurrentBuiltin = nullptr;
    EXPECT_FALSE(Builtin_RequireInstance(nullptr));
    EXPECT_EQ(TakeReport(), "Unknown Function() must be called in an instance context");
}

// ---- the object layer's number reading ----

TEST_F(ConvertNumeric, TextAndKinds) {
    // The int64 field is passed as the third argument of Value_ToNumeric and asks for an integer
    // result. The kind field is what must come out, which can be an int64 even when none was asked
    // for.
    struct Case {
        const char* text;
        bool int64;
        uint32_t kind;
        double value;  // NaN: a NaN expected
    };
    // This reading is all or nothing: "12abc" is NaN, where the text parsers above give 12. Blank
    // text is 0, and white space is dropped at both ends. The word Infinity must have its capital
    // letter. Hex too large for 32 bits comes back as int64 by itself, so "0x100000000" is an
    // int64 of 4294967296, while "0x7FFFFFFF" stays a real. The byte strings are written in two
    // pieces so that the digit after an escape is not taken as part of it.
    const Case cases[] = {
        {" 0x1F ", false, VALUE_REAL, 31},
        {"0x", false, VALUE_REAL, NAN},
        {"0xG", false, VALUE_REAL, NAN},
        {"12abc", false, VALUE_REAL, NAN},
        {"-Infinity", false, VALUE_REAL, -INFINITY},
        {"+Infinity", false, VALUE_REAL, INFINITY},
        {"Infinity \t", false, VALUE_REAL, INFINITY},
        {"infinity", false, VALUE_REAL, NAN},
        {"", false, VALUE_REAL, 0},
        {" \n ", false, VALUE_REAL, 0},
        {"\xC2\xA0" "5 \xE2\x80\xA8", false, VALUE_REAL, 5},  // no-break space, line separator
        {"\xEF\xBB\xBF" "7", false, VALUE_REAL, 7},            // byte-order mark (a format character)
        {".5", false, VALUE_REAL, 0.5},
        {"-1e3", false, VALUE_REAL, -1000},
        {"1 2", false, VALUE_REAL, NAN},
        {"0x100000000", false, VALUE_INT64, 4294967296.0},
        {"0x10", true, VALUE_INT64, 16},
        {"0x7FFFFFFF", false, VALUE_REAL, 2147483647.0},
    };
    for (const Case& c : cases) {
        RValue text = Text(c.text);
        // Starting from undefined makes the kind check prove that the call wrote a result.
        RValue out = Undefined();
        EXPECT_EQ(Value_ToNumeric(&out, &text, c.int64), CONVERT_DONE);
        EXPECT_EQ(out.kind, c.kind) << c.text;
        // The kind decides which member holds the number; reading the other one would give
        // unrelated bits.
        double got = out.kind == VALUE_INT64 ? static_cast<double>(out.i64) : out.real;
        // NaN needs its own test because EXPECT_EQ on two NaN values fails.
        if (isnan(c.value)) {
            EXPECT_TRUE(isnan(got)) << c.text;
        } else {
            EXPECT_EQ(got, c.value) << c.text;
        }
    }

    RValue out = Undefined();
    RValue in = Int32(-4);
    // With no integer asked for, an int32 input still comes out as a real.
    Value_ToNumeric(&out, &in, false);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.real, -4);
    in = KindOnly(VALUE_NULL);
    Value_ToNumeric(&out, &in, false);
    EXPECT_EQ(out.real, 0);
    RValue marker = Real(123);
    in = ArrayOf(NewArray());
    // The call answers CONVERT_DONE even though it writes nothing, so the answer alone does not
    // tell a caller that out was filled. A caller has to give out a starting value.
    EXPECT_EQ(Value_ToNumeric(&marker, &in, false), CONVERT_DONE);
    EXPECT_EQ(marker.real, 123);  // kinds without a numeric reading leave out alone
    // The list is not emptied anywhere in this test, so this covers the whole table too: text that
    // reads as NaN makes no report.
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ConvertNumeric, WhiteSpaceAndDigitCharacters) {
    struct Case {
        uint32_t c;
        bool space;
    };
    // The set is wider than real spaces. A spacing mark (0x0903), a private-use character
    // (0xE000), a surrogate (0xD800) and a number past the last Unicode character (0x110000) all
    // count as space, while the control characters 0x0E and 0x85 and the non-spacing mark 0x0300
    // do not. Narrowing the set would change which texts Value_ToNumeric can read.
    const Case cases[] = {{0x20, true},     {0x0A, true},    {0x0D, true},     {0xA0, true},   {0x1680, true},
                          {0x2028, true},   {0x2029, true},  {0xFEFF, true},   {0x0903, true}, {0xE000, true},
                          {0xD800, true},   {0x110000, true}, {'a', false},    {0x85, false},  {0x0300, false},
                          {0x4E00, false},  {0x0E, false}};
    for (const Case& c : cases) EXPECT_EQ(Char_IsJsSpace(c.c), c.space) << std::hex << c.c;

    // The second argument is the number base: a character counts when its digit value is below it.
    // 'a' stands for 10, so base 16 takes it and base 10 does not; 'Z' stands for 35 and just fits
    // base 36.
    EXPECT_TRUE(Char_IsHexDigit('f', 16));
    EXPECT_TRUE(Char_IsHexDigit('F', 16));
    EXPECT_FALSE(Char_IsHexDigit('g', 16));
    EXPECT_TRUE(Char_IsHexDigit('9', 10));
    EXPECT_FALSE(Char_IsHexDigit('a', 10));
    EXPECT_TRUE(Char_IsHexDigit('Z', 36));
}

// ---- hashes ----

TEST_F(ConvertHash, SixtyFourAndThirtyTwoBits) {
    ArrayData* array = NewArray();
    RValue arrayValue = ArrayOf(array);
    RValue one = Int32(1);
    // Filled before the table is built, since the table records the address of the element storage
    // and a later write could move it.
    Value_SetArrayElement(&arrayValue, &one, nullptr, 0);
    RValue noRecord = KindOnly(VALUE_STRING);
    struct Case {
        const char* name;
        RValue v;
        uint64_t hash;
        uint32_t hash32;
    };
    // A real hashes to its IEEE bit pattern in 64 bits but to its whole part in 32, so 3.9 gives
    // 0x400F333333333333 and 3. An int64 keeps its low half: 0x100000002 becomes 2. Int32 -1 is
    // widened with its sign first. An array uses its record's address for the long hash and the
    // address of its elements for the short one, so neither depends on what the elements hold.
    // Undefined gives 1, which keeps it apart from the empty values that give 0.
    const Case cases[] = {
        {"undefined", Undefined(), 1, 1},
        {"int32 -1", Int32(-1), 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFu},
        {"string", Text("abc"), 0xCADBBE3DULL, 0xCADBBE3Du},  // the engine CRC-32 of "abc"
        {"string without record", noRecord, 0, 0},
        {"real 1", Real(1), 0x3FF0000000000000ULL, 1},
        {"real 3.9", Real(3.9), 0x400F333333333333ULL, 3},
        {"real -1", Real(-1), 0xBFF0000000000000ULL, 0xFFFFFFFFu},
        {"int64", Int64(0x100000002LL), 0x100000002ULL, 2},
        {"array", arrayValue, arrayValue.bits,
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array->elements))},
        {"array without record", ArrayOf(nullptr), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value_Hash(&c.v), c.hash) << c.name;
        EXPECT_EQ(Value_Hash32(&c.v), c.hash32) << c.name;
    }
    EXPECT_TRUE(g_reports.empty());
    RValue unset = Unset();
    // Tested apart from the table because the table expects silence. Each of the two hash
    // functions makes its own report and gives 0.
    EXPECT_EQ(Value_Hash(&unset), 0u);
    EXPECT_EQ(TakeReport(), "HASH argument is unset");
    EXPECT_EQ(Value_Hash32(&unset), 0u);
    EXPECT_EQ(TakeReport(), "HASH argument is unset");
}

// ---- argument readers ----

// A reader applied to one argument: its result as text.
struct ArgCase {
    // Results are compared as text so that readers returning numbers, strings and pointers can
    // share one checker.
    const char* name;
    RValue arg;
    std::string expected;
    const char* report;
};

// Read is a small lambda that calls one reader and turns its result into text. The reader's name
// is passed separately because it is needed for the failure trace alone.
template <typename Read>
void CheckReader(const char* reader, const std::vector<ArgCase>& cases, Read read) {
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(std::string(reader) + " of " + c.name);
        // Emptied here and not through TakeReport, so that reports left over from an earlier case
        // or from making the arguments do not count against this one.
        g_reports.clear();
        // The readers take a zero-based index but their messages count from one, so index 1 is
        // "argument 2". The first slot holds undefined, which exposes a reader that looks at the
        // wrong slot.
        RValue args[2] = {Undefined(), c.arg};  // read as argument 2
        EXPECT_EQ(read(args, 1), c.expected);
        if (c.report[0] == '\0') {
            // The streamed text is evaluated on failure alone, and then the list has a front
            // element.
            EXPECT_TRUE(g_reports.empty()) << g_reports.front();
        } else {
            // Fatal, because the next line reads the first element. It leaves this function, so
            // the remaining cases of this reader are skipped while the calling test goes on.
            ASSERT_EQ(g_reports.size(), 1u);
            EXPECT_EQ(g_reports[0], c.report);
        }
    }
}

// Nine significant digits are enough to tell any two different floats apart, which the
// Arg_GetFloat cases need; 1 << 40 appears as 1.09951163e+12.
std::string Number(double d) {
    char text[64];
    snprintf(text, sizeof text, "%.9g", d);
    return text;
}

TEST_F(ConvertArg, NumberReaders) {
    // Text is accepted here when it is plain digits or hex, and "-12" is refused with 0. The
    // letters at the end of the message differ from reader to reader and show which one
    // complained.
    CheckReader("Arg_GetReal",
                {{"real", Real(2.5), "2.5", ""},
                 {"bool", Bool(1), "1", ""},
                 {"int32", Int32(-3), "-3", ""},
                 {"ref", Ref(REF_DS_LIST, 4), "4", ""},
                 {"int64", Int64(1LL << 40), "1.09951163e+12", ""},
                 {"digit text", Text("12"), "12", ""},
                 {"hex text", Text("0x10"), "16", ""},
                 {"minus text", Text("-12"), "0", "test_fn argument 2 incorrect type (string) expecting a Number (ZBGR)"},
                 {"undefined", Undefined(), "0", "test_fn argument 2 incorrect type (undefined) expecting a Number (ZBGR)"},
                 {"ptr", PointerBits(8), "0", "test_fn argument 2 incorrect type (ptr) expecting a Number (ZBGR)"}},
                [](const RValue* args, int i) { return Number(Arg_GetReal(args, i)); });
    // Unlike Arg_GetReal, this reader takes "-12". The expected texts are built from floats
    // because the narrowing shows: (1 << 40) + 1 needs more bits than a float has and rounds to 1
    // << 40, and 0x100000001 rounds to 4294967296.
    CheckReader("Arg_GetFloat",
                {{"real", Real(0.1), Number(0.1f), ""},
                 {"minus text", Text("-12"), "-12", ""},
                 {"int64", Int64((1LL << 40) + 1), Number(static_cast<float>((1LL << 40) + 1)), ""},
                 {"long hex text", Text("0x100000001"), Number(4294967296.0f), ""},
                 {"array", ArrayOf(NewArray()), "0", "test_fn argument 2 incorrect type (array) expecting a Number (ZBGF)"}},
                [](const RValue* args, int i) { return Number(Arg_GetFloat(args, i)); });
    // This does not follow Value_ToInt32: 3e9 keeps its low 32 bits and gives 3000000000 -
    // 4294967296 = -1294967296, where the conversion gives INT32_MIN. NaN gives 0 here.
    CheckReader("Arg_GetInt32",
                {{"3e9 keeps the low 32 bits", Real(3e9), "-1294967296", ""},
                 {"-1.5", Real(-1.5), "-1", ""},
                 {"NaN", Real(NAN), "0", ""},
                 {"int64", Int64(0x100000003LL), "3", ""},
                 {"ref", Ref(REF_SPRITE, 6), "6", ""},
                 {"hex text", Text("0x10"), "16", ""},
                 {"long hex text keeps the low 32 bits", Text("0x1FFFFFFFF"), "-1", ""},
                 {"ptr", PointerBits(8), "0", "test_fn argument 2 incorrect type (ptr) expecting a Number (ZBGI32)"}},
                [](const RValue* args, int i) { return std::to_string(Arg_GetInt32(args, i)); });
    // Negative reals pass through the signed range first: -1.5 is cut to -1 and shows as
    // 4294967295. -3e9 does not fit and gives 2147483648, the bits of INT32_MIN, and not its low
    // 32 bits, which would be 1294967296.
    CheckReader("Arg_GetUInt32",
                {{"-1.5", Real(-1.5), "4294967295", ""},
                 {"-3e9", Real(-3e9), "2147483648", ""},
                 {"4294967295.0", Real(4294967295.0), "4294967295", ""},
                 {"int32 -1", Int32(-1), "4294967295", ""},
                 {"int64 keeps the low 32 bits", Int64(0x1FFFFFFFFLL), "4294967295", ""},
                 {"long hex text keeps the low 32 bits", Text("0x1FFFFFFFF"), "4294967295", ""},
                 {"undefined", Undefined(), "0", "test_fn argument 2 incorrect type (undefined) expecting a Number (ZBGU32)"}},
                [](const RValue* args, int i) { return std::to_string(Arg_GetUInt32(args, i)); });
    // The 64-bit reader keeps hex text whole, so "0xFFFFFFFFF" is 68719476735. Its message ends
    // without the bracketed letters the other number readers add.
    CheckReader("Arg_GetInt64",
                {{"1e30", Real(1e30), "-9223372036854775808", ""},
                 {"int32 -1", Int32(-1), "-1", ""},
                 {"long hex text keeps 64 bits", Text("0xFFFFFFFFF"), "68719476735", ""},
                 {"bool", Bool(1), "1", ""},
                 {"word", Text("x"), "0", "test_fn argument 2 incorrect type (string) expecting a Number"}},
                [](const RValue* args, int i) { return std::to_string(Arg_GetInt64(args, i)); });
    // Text is refused even when it says "true", although Value_ToBool would parse it. Undefined is
    // quietly false. A bool holding NaN counts as true.
    CheckReader("Arg_GetBool",
                {{"undefined", Undefined(), "0", ""},
                 {"real 0.5", Real(0.5), "0", ""},
                 {"bool NaN", Bool(NAN), "1", ""},
                 {"int32 -1", Int32(-1), "0", ""},
                 {"int64 1", Int64(1), "1", ""},
                 {"ptr", PointerBits(8), "1", ""},
                 {"text", Text("true"), "0", "test_fn argument 2 incorrect type (string) expecting a Boolean (ZBGB)"},
                 {"unset", Unset(), "0", "test_fn argument 2 incorrect type (unknown) expecting a Boolean (ZBGB)"}},
                [](const RValue* args, int i) { return std::to_string(Arg_GetBool(args, i)); });
}

TEST_F(ConvertArg, StringReader) {
    ArrayData* array = NewArray();
    RValue arrayValue = ArrayOf(array);
    RValue one = Int32(1);
    RValue a = Text("a");
    Value_SetArrayElement(&arrayValue, &one, nullptr, 0);
    // One number and one string, so the array's text form shows that strings inside it are quoted
    // while numbers are not.
    Value_SetArrayElement(&arrayValue, &a, nullptr, 1);
    // A real with a fraction is written with two decimals, so 2.5 becomes "2.50". A refused kind
    // gives empty text, which a string without a record also gives; the report is what separates
    // them.
    CheckReader("Arg_GetString",
                {{"string", Text("hi"), "hi", ""},
                 {"string without record", KindOnly(VALUE_STRING), "", ""},
                 {"real", Real(2.5), "2.50", ""},
                 {"int32", Int32(7), "7", ""},
                 {"bool", Bool(1), "1", ""},
                 {"undefined", Undefined(), "undefined", ""},
                 {"array", arrayValue, "[ 1,\"a\" ]", ""},
                 {"long text form", Real(1e20), "100000000000000000000.00", ""},
                 {"unset", Unset(), "", "test_fn argument 2 incorrect type (unknown) expecting a String (ZBGS)"},
                 {"vec3", KindOnly(VALUE_VEC3), "", "test_fn argument 2 incorrect type (vec3) expecting a String (ZBGS)"}},
                [](const RValue* args, int i) { return std::string(Arg_GetString(args, i)); });
}

TEST_F(ConvertArg, PointerStructAndArrayReaders) {
    // A refused argument gives -1, and Int32 -1 gives the same number without a report, so the
    // result alone does not show failure.
    CheckReader("Arg_GetPointerOrNumber",
                {{"real", Real(5.9), "5", ""},
                 {"int32", Int32(-1), "-1", ""},
                 {"ptr", PointerBits(0x40), "64", ""},
                 {"int64", Int64(1LL << 40), "1099511627776", ""},
                 {"text", Text("5"), "-1", "test_fn argument 2 incorrect type (string) expecting a Number or Pointer"}},
                [](const RValue* args, int i) { return std::to_string(Arg_GetPointerOrNumber(args, i)); });

    ZBObjectBase* s = NewObject(OBJECT_KIND_STRUCT);
    ZBObjectBase* instance = NewObject(OBJECT_KIND_INSTANCE);
    // The kind has to be exactly that of a struct. An instance is refused although the message
    // calls its type "struct", and a real is called "number" here.
    CheckReader("Arg_GetStruct",
                {{"struct", Object(s), "struct", ""},
                 {"instance", Object(instance), "null", "test_fn argument 2 incorrect type (struct) needs to be a struct"},
                 {"real", Real(1), "null", "test_fn argument 2 incorrect type (number) needs to be a struct"}},
                [s](const RValue* args, int i) {
                    // The addresses are compared here and turned into a word, because CheckReader
                    // compares text. "other" would show that a different object came back.
                    ZBObjectBase* got = Arg_GetStruct(args, i);
                    return std::string(got == s ? "struct" : got == nullptr ? "null" : "other");
                });

    ArrayData* plain = NewArray();
    ArrayData* frozen = NewArray();
    // Set directly on the record to make an array that the reader refuses when its third argument
    // is true.
    frozen->flags |= ARRAY_FLAG_IMMUTABLE;
    RValue args[2] = {ArrayOf(plain), ArrayOf(frozen)};
    g_reports.clear();
    // The third argument decides whether an immutable array is refused. The frozen one passes with
    // false and gives null with a report when it is true.
    EXPECT_EQ(Arg_GetArray(args, 0, true), plain);
    EXPECT_EQ(Arg_GetArray(args, 1, false), frozen);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(Arg_GetArray(args, 1, true), nullptr);
    EXPECT_EQ(TakeReport(), "test_fn :: argument 1 cannot be an immutable array");  // the index itself
    args[0] = Real(1);
    // With the third argument false a value that is not an array is still refused.
    EXPECT_EQ(Arg_GetArray(args, 0, false), nullptr);
    EXPECT_EQ(TakeReport(), "test_fn :: argument 0 is not an array");
}

TEST_F(ConvertArg, MessagesNameUnknownFunctionWhenNoBuiltinRuns) {
    g_CurrentBuiltin = nullptr;
    RValue args[1] = {Undefined()};
    // The result does not matter here; the call is made for its message, which names index 0 as
    // argument 1.
    Arg_GetInt32(args, 0);
    EXPECT_EQ(TakeReport(), "Unknown Function argument 1 incorrect type (undefined) expecting a Number (ZBGI32)");
}

// ---- reference readers ----

TEST_F(ConvertRef, RefIndex) {
    struct Case {
        const char* name;
        RValue arg;
        bool quiet;
        int64_t expected;
        const char* report;
    };
    // A matching reference comes back with its type in the high 32 bits and its index in the low
    // ones, while a plain 3 stays 3 with no type part. Text falls through to the 32-bit reader, so
    // it gives 0 and that reader's message rather than -1 and "expecting a ds_list". The quiet
    // flag removes the report and leaves the -1 as it is.
    const Case cases[] = {
        {"wanted type", Ref(REF_DS_LIST, 5), false, (static_cast<int64_t>(REF_DS_LIST) << 32) | 5, ""},
        {"plain number", Real(3), false, 3, ""},
        {"undefined", Undefined(), false, -1, "test_fn argument 1 incorrect type (undefined) expecting a ds_list"},
        {"undefined, quiet", Undefined(), true, -1, ""},
        {"struct", Object(NewObject(OBJECT_KIND_STRUCT)), false, -1, "test_fn argument 1 incorrect type (struct) expecting a ds_list"},
        {"other type", Ref(REF_DS_MAP, 2), false, -1, "test_fn argument 1 incorrect type (ds_map) expecting a ds_list"},
        {"other type, quiet", Ref(REF_DS_MAP, 2), true, -1, ""},
        {"text", Text("x"), false, 0, "test_fn argument 1 incorrect type (string) expecting a Number (ZBGI32)"},
    };
    for (const Case& c : cases) {
        RValue args[1] = {c.arg};
        EXPECT_EQ(Arg_GetRefIndex(args, 0, REF_DS_LIST, c.quiet), c.expected) << c.name;
        EXPECT_EQ(TakeReport(), c.report) << c.name;
    }
}

TEST_F(ConvertRef, RangeTableAndValidatorChecks) {
    int live = 0;
    // Any pointer that is not null marks a live entry, so one local serves them all. Slot 6 is
    // null and stands for an entry that was freed.
    void* table[10] = {&live, &live, &live, &live, &live, &live, nullptr, &live, &live, &live};
    struct Case {
        const char* name;
        RValue arg;
        bool quietRange;
        int32_t expected;
        // A list, because one bad argument can make two reports in a row.
        std::vector<std::string> reports;
    };
    // The index comes back even when the check fails: 12 is returned as 12 with a limit of 10, so
    // the result does not prove that the entry exists. Undefined fails twice: it is reported as
    // the wrong type, becomes -1, and that is then reported as out of range. A freed entry uses
    // the range message although 6 is below the limit.
    const Case cases[] = {
        {"in range", Ref(REF_DS_LIST, 5), false, 5, {}},
        {"number", Int32(2), false, 2, {}},
        {"past the limit", Ref(REF_DS_LIST, 12), false, 12,
         {"test_fn argument 1 invalid reference to (ds_list) - requested 12 max is 10"}},
        {"past the limit, quiet", Ref(REF_DS_LIST, 12), true, 12, {}},
        {"freed entry", Real(6), false, 6, {"test_fn argument 1 invalid reference to (ds_list) - requested 6 max is 10"}},
        {"negative", Real(-3), false, -3, {"test_fn argument 1 invalid reference to (ds_list) - requested -3 max is 10"}},
        {"undefined", Undefined(), false, -1,
         {"test_fn argument 1 incorrect type (undefined) expecting a ds_list",
          "test_fn argument 1 invalid reference to (ds_list) - requested -1 max is 10"}},
    };
    for (const Case& c : cases) {
        // TakeReport is not used in this loop because it fails on more than one report.
        g_reports.clear();
        RValue args[1] = {c.arg};
        // The limit equals the table's length. Index 12 must be caught by the range check before
        // the table is read, or the look-up would run past its end.
        EXPECT_EQ(Arg_GetRef(args, 0, REF_DS_LIST, 10, table, c.quietRange, false), c.expected) << c.name;
        EXPECT_EQ(g_reports, c.reports) << c.name;
    }
    g_reports.clear();
    RValue quietKind[1] = {Undefined()};
    // Undefined would make both reports, so both quiet flags are needed for silence. A null table
    // is passed as well.
    EXPECT_EQ(Arg_GetRef(quietKind, 0, REF_DS_LIST, 10, nullptr, true, true), -1);
    EXPECT_TRUE(g_reports.empty());

    // Stands in for the check a caller supplies, accepting even indexes alone so that 3 fails and
    // 4 passes.
    auto even = [](int32_t index) { return index % 2 == 0; };
    RValue args[1] = {Ref(REF_BUFFER, 3)};
    // As with the table, a refused index is still returned. The message has no "max is" part
    // because a validator has no limit to name.
    EXPECT_EQ(Arg_GetRefChecked(args, 0, REF_BUFFER, even, false, false), 3);
    EXPECT_EQ(TakeReport(), "test_fn argument 1 invalid reference to (buffer) - requested 3");
    EXPECT_EQ(Arg_GetRefChecked(args, 0, REF_BUFFER, even, true, false), 3);
    // A null validator means there is no further check, so 3 is accepted.
    EXPECT_EQ(Arg_GetRefChecked(args, 0, REF_BUFFER, nullptr, false, false), 3);
    args[0] = Ref(REF_BUFFER, 4);
    EXPECT_EQ(Arg_GetRefChecked(args, 0, REF_BUFFER, even, false, false), 4);
    // The list was last emptied after the first refusal, so this also covers the quiet call and
    // the one without a validator.
    EXPECT_EQ(TakeReport(), "");
}

}  // namespace
