// Text forms of values: every kind's text, nested arrays and structs with their
// cycle warnings, the guards restored on unwinding, the sinks and buffers the
// text is written into, string repetition, the visited set and the small text
// utilities.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>


#include <functional>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace vt;

// The text form of v, built the way argument texts are.
std::string TextOf(const RValue* v) {
    ScopedTextSink sink(kArgumentTextFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, v);
    return std::string(sink.start, static_cast<size_t>(sink.position - sink.start));
}

// The fake method caller: what the toString methods of the tests do.
std::function<void(RValue* result, ZBObjectBase* self)> g_toString;
int g_calls = 0;
bool FakeCaller(RValue* result, RValue* method, ZBObjectBase* self) {
    ++g_calls;
    EXPECT_EQ(Value_Kind(method), VALUE_OBJECT);
    EXPECT_EQ(result->kind, VALUE_UNDEFINED);
    if (g_toString) g_toString(result, self);
    return true;
}

const char* SpriteNames(int32_t assetKind, int32_t index) {
    if (assetKind == 1 && index == 3) return "spr_player";
    return nullptr;
}

// Reports captured, the fake caller installed; arrays, structs and methods
// made through the fixture are freed at the end, and every test must leave
// the nesting level at 0 and the visited set empty.
class TextFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        Text_SetMethodCaller(FakeCaller);
        g_toString = nullptr;
        g_calls = 0;
        m_toStringId = Variable_GetMemberId(nullptr, "toString");
    }
    void TearDown() override {
        EXPECT_EQ(g_TextNestingLevel, 0);
        for (const void* address : m_watched) EXPECT_FALSE(VisitedSet_Contains(address));
        ValueFixture::TearDown();
        g_toString = nullptr;
        Text_SetMethodCaller(nullptr);
        Text_SetAssetNameSource(nullptr);
    }

    // Arrays and structs made here are watched too.
    ArrayData* NewArray(std::initializer_list<RValue> elements) {
        ArrayData* array = ValueFixture::NewArray(elements);
        m_watched.push_back(array);
        return array;
    }
    ZBObjectBase* NewStruct() {
        ZBObjectBase* s = ValueFixture::NewStruct();
        m_watched.push_back(s);
        return s;
    }
    // A struct whose member "toString" is a method (called through the fake caller).
    ZBObjectBase* NewPrintable() {
        ZBObjectBase* s = NewStruct();
        auto* method = new CScriptRef();
        m_objects.push_back(method);
        RValue m = Object(method);
        s->AddValue("toString", &m, kPropertyPut);
        return s;
    }

    int32_t m_toStringId = -1;
    std::vector<const void*> m_watched;
};

using TextForms = TextFixture;
using TextStructs = TextFixture;
using TextBuffers = TextFixture;
using TextRepeat = TextFixture;
using TextVisited = TextFixture;
using TextUtilities = TextFixture;

// ---- scalar kinds ----

TEST_F(TextForms, EveryScalarKind) {
    RValue hi = Text("hi");
    struct Case {
        const char* name;
        RValue v;
        const char* text;
    };
    const Case cases[] = {
        {"3", Real(3), "3"},
        {"2.5", Real(2.5), "2.50"},
        {"1/3", Real(1.0 / 3), "0.33"},
        {"-0.0", Real(-0.0), "0"},
        {"-2.675", Real(-2.675), "-2.67"},  // the C runtime's rounding of the nearest double
        {"1e20", Real(1e20), "100000000000000000000.00"},
        {"NaN", Real(NAN), "NaN"},
        {"-infinity", Real(-INFINITY), "-inf"},
        {"infinity", Real(INFINITY), "inf"},
        {"-2^63", Real(-9223372036854775808.0), "-9223372036854775808"},
        {"2^63", Real(9223372036854775808.0), "9223372036854775808.00"},
        {"int32", Int32(-5), "-5"},
        {"int64", Int64(INT64_MIN), "-9223372036854775808"},
        {"true", Bool(1), "1"},
        {"false", Bool(0), "0"},
        {"bool 2", Bool(2), "1"},
        {"undefined", Undefined(), "undefined"},
        {"null pointer", Pointer(nullptr), "null"},
        {"null struct", Object(nullptr), "null"},
        {"string", hi, "hi"},
        {"string without record", KindOnly(VALUE_STRING), ""},
        {"ds_list reference", Ref(REF_DS_LIST, 5), "ref ds_list 5"},
        {"reference of no known type", Ref(0x3000000, 2), "ref unknown 2"},
        {"vec3", KindOnly(VALUE_VEC3), ""},
        {"accessor", KindOnly(VALUE_ACCESSOR), ""},
        {"null", KindOnly(VALUE_NULL), ""},
        {"iterator", KindOnly(VALUE_ITERATOR), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(&c.v), c.text) << c.name;
    EXPECT_TRUE(g_reports.empty());
    Value_Free(&hi);

    static int pointee;
    RValue p = Pointer(&pointee);
    char expected[64];
    snprintf(expected, sizeof expected, "%p", static_cast<void*>(&pointee));
    EXPECT_EQ(TextOf(&p), expected);

    RValue unset = Unset();
    EXPECT_EQ(TextOf(&unset), "");
    EXPECT_EQ(g_reports, std::vector<std::string>{"STRING argument is unset"});
}

TEST_F(TextForms, AssetReferencesUseTheirNames) {
    RValue named = Ref(REF_SPRITE, 3);
    RValue unnamed = Ref(REF_SPRITE, 4);
    RValue negative = Ref(REF_SPRITE, -1);
    RValue list = Ref(REF_DS_LIST, 3);  // not an asset: never looked up
    EXPECT_EQ(TextOf(&named), "ref sprite 3");  // no source yet
    Text_SetAssetNameSource(SpriteNames);
    EXPECT_EQ(TextOf(&named), "ref sprite spr_player");
    EXPECT_EQ(TextOf(&unnamed), "ref sprite 4");
    EXPECT_EQ(TextOf(&negative), "ref sprite -1");
    EXPECT_EQ(TextOf(&list), "ref ds_list 3");
}

// ---- arrays ----

TEST_F(TextForms, NestedArrays) {
    struct Case {
        const char* name;
        RValue v;
        const char* text;
    };
    const Case cases[] = {
        {"int32 and an empty array", ArrayOf(NewArray({Int32(1), ArrayOf(NewArray({}))})), "[ 1,[  ] ]"},
        {"strings quoted inside", ArrayOf(NewArray({Text("a"), Real(2.5)})), "[ \"a\",2.50 ]"},
        {"nested strings", ArrayOf(NewArray({Text("x"), ArrayOf(NewArray({Text("y"), Bool(0)}))})),
         "[ \"x\",[ \"y\",0 ] ]"},
        {"no record", ArrayOf(nullptr), "\"Warning: recursive array found\""},
        {"nested without record", ArrayOf(NewArray({ArrayOf(nullptr)})), "[ \"Warning: recursive array found\" ]"},
        {"string without record inside", ArrayOf(NewArray({KindOnly(VALUE_STRING)})), "[  ]"},
        {"undefined and a reference", ArrayOf(NewArray({Undefined(), Ref(REF_DS_MAP, 0)})), "[ undefined,ref ds_map 0 ]"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(&c.v), c.text) << c.name;
    EXPECT_TRUE(g_reports.empty());
}

// Elements are read as element reads are: an array that has no owner yet
// takes the current one, so a later write under another owner copies it.
TEST_F(TextForms, WritingAnArrayAsTextReadsItsElementsAsAnyElementRead) {
    ArrayData* array = NewArray({Int32(1), Int32(2)});
    array->owner = nullptr;
    ZBObjectBase* owner = NewStruct();
    ZBObjectBase* saved = g_ArrayOwner;
    g_ArrayOwner = owner;
    RValue value = ArrayOf(array);
    EXPECT_EQ(TextOf(&value), "[ 1,2 ]");
    g_ArrayOwner = saved;
    EXPECT_EQ(array->owner, owner);
}

TEST_F(TextForms, AnArrayThatContainsItselfGivesTheWarningInside) {
    ArrayData* array = NewArray({Int32(1)});
    RValue value = ArrayOf(array);
    Value_SetArrayElement(&value, &value, nullptr, 1);
    EXPECT_EQ(TextOf(&value), "[ 1,\"Warning: recursive array found\" ]");
    // The same array twice side by side is no cycle.
    RValue twice = ArrayOf(NewArray({ArrayOf(NewArray({Int32(7)}))}));
    RValue first = twice.arr->elements[0];
    Value_SetArrayElement(&twice, &first, nullptr, 1);
    EXPECT_EQ(TextOf(&twice), "[ [ 7 ],[ 7 ] ]");
}

void AnswerNine(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 9); }

TEST_F(TextForms, AccessorElementsGiveTheirGetterResult) {
    ZBObjectBase* target = NewStruct();
    ZBObjectBase* accessor = Accessor_Create(target, AnswerNine, nullptr);
    m_objects.push_back(accessor);
    RValue array = ArrayOf(NewArray({Int32(1), Object(accessor)}));
    EXPECT_EQ(TextOf(&array), "[ 1,9 ]");
}

// ---- structs ----

TEST_F(TextStructs, AStructPrintsWhatItsToStringGives) {
    ZBObjectBase* s = NewPrintable();
    int nestingSeen = -1;
    bool visitedSeen = false;
    g_toString = [&](RValue* result, ZBObjectBase* self) {
        EXPECT_EQ(self, s);
        nestingSeen = g_TextNestingLevel;
        visitedSeen = VisitedSet_Contains(s);
        Value_InitString(result, "hi");
    };
    RValue value = Object(s);
    EXPECT_EQ(TextOf(&value), "hi");
    EXPECT_EQ(nestingSeen, 0);  // the method's own texts are not quoted
    EXPECT_TRUE(visitedSeen);
    RValue inArray = ArrayOf(NewArray({Object(s), Int32(2)}));
    EXPECT_EQ(TextOf(&inArray), "[ \"hi\",2 ]");
    EXPECT_EQ(g_calls, 2);
}

TEST_F(TextStructs, WhatPrintsNothing) {
    g_toString = [](RValue* result, ZBObjectBase*) { Value_InitReal(result, 5); };
    RValue numberResult = Object(NewPrintable());
    EXPECT_EQ(TextOf(&numberResult), "");  // a result that is no string

    ZBObjectBase* plain = NewStruct();
    plain->prototype = nullptr;  // no "toString" on its chain (the root prototype has one)
    RValue noMethod = Object(plain);
    EXPECT_EQ(TextOf(&noMethod), "");

    ZBObjectBase* notCallable = NewStruct();
    RValue seven = Real(7);
    notCallable->AddValue("toString", &seven, kPropertyPut);
    RValue notCallableValue = Object(notCallable);
    EXPECT_EQ(TextOf(&notCallableValue), "");
    EXPECT_EQ(g_calls, 1);

    g_toString = [](RValue* result, ZBObjectBase*) { Value_InitString(result, "x"); };
    Text_SetMethodCaller(nullptr);  // nothing can be called yet
    RValue printable = Object(NewPrintable());
    EXPECT_EQ(TextOf(&printable), "");
    EXPECT_EQ(plain->varMap == nullptr || plain->varMap->count == 0, true);  // the lookup made no cell
}

// Whether toString can be called is the object layer's callable test, which
// reports a member of a kind it cannot judge.
TEST_F(TextStructs, AToStringOfAKindNoCallTakesIsReported) {
    ZBObjectBase* s = NewStruct();
    RValue array = ArrayOf(NewArray({Real(1)}));
    s->AddValue("toString", &array, kPropertyPut);
    RValue value = Object(s);
    EXPECT_EQ(TextOf(&value), "");
    EXPECT_EQ(g_reports, (std::vector<std::string>{"unhandled type for JS_IsCallable 2"}));
    EXPECT_EQ(g_calls, 0);
}

TEST_F(TextStructs, ToStringIsFoundOnThePrototypeChain) {
    ZBObjectBase* proto = NewPrintable();
    ZBObjectBase* s = NewStruct();
    s->prototype = proto;
    g_toString = [&](RValue* result, ZBObjectBase* self) { Value_InitString(result, self == s ? "child" : "?"); };
    RValue value = Object(s);
    EXPECT_EQ(TextOf(&value), "child");
    EXPECT_EQ(s->varMap == nullptr || s->FindVarById(m_toStringId) == nullptr, true);
}

TEST_F(TextStructs, AStructMetAgainInsideItsOwnTextGivesTheWarning) {
    ZBObjectBase* s = NewPrintable();
    // toString formats a struct holding the struct itself: the inner visit is the cycle.
    ArrayData* holder = NewArray({Object(s)});
    g_toString = [&](RValue* result, ZBObjectBase*) {
        RValue inner = ArrayOf(holder);
        Value_InitString(result, ("<" + TextOf(&inner) + ">").c_str());
    };
    RValue value = Object(s);
    EXPECT_EQ(TextOf(&value), "<[ \"Warning: recursive struct found\" ]>");
    RValue array = ArrayOf(holder);
    EXPECT_EQ(TextOf(&array), "[ \"<\"Warning: recursive array found\">\" ]");
}

TEST_F(TextStructs, UnwindingRestoresTheGuards) {
    Error_SetReportHandler(ThrowReport);
    ZBObjectBase* s = NewPrintable();
    g_toString = [](RValue* result, ZBObjectBase*) {
        Value_InitString(result, "made before the throw");
        throw ScriptError("thrown by toString");
    };
    RValue inArray = ArrayOf(NewArray({Int32(1), Object(s)}));
    EXPECT_THROW(TextOf(&inArray), ScriptError);
    // TearDown checks the nesting level and the visited set; the sanitizer
    // build checks that the sink and the method's result were released.

    RValue withUnset = ArrayOf(NewArray({ArrayOf(NewArray({Unset()}))}));
    EXPECT_THROW(TextOf(&withUnset), ScriptError);
    EXPECT_EQ(g_reports.back(), "STRING argument is unset");
}

// ---- sinks and buffers ----

TEST_F(TextBuffers, SinkGrowsToTwiceItsCapacityOrWhatTheTextNeeds) {
    ScopedTextSink sink(kArgumentTextFirstBlock);
    EXPECT_EQ(sink.capacity, 16u);
    EXPECT_STREQ(sink.start, "");
    struct Step {
        const char* text;
        size_t capacity;
    };
    const std::string twenty(20, 'a');
    const std::string forty(40, 'b');
    const Step steps[] = {{"short", 16}, {twenty.c_str(), 32}, {forty.c_str(), 67}, {"c", 67}};
    std::string expected;
    for (const Step& step : steps) {
        TextSink_AppendText(&sink.position, &sink.start, &sink.capacity, step.text);
        expected += step.text;
        EXPECT_EQ(sink.capacity, step.capacity) << step.text;
        EXPECT_EQ(std::string(sink.start), expected);
        EXPECT_EQ(*sink.position, '\0');
    }
    TextSink_AppendText(&sink.position, &sink.start, &sink.capacity, nullptr);
    EXPECT_EQ(std::string(sink.start), expected);
}

TEST_F(TextBuffers, ReserveGrowsByHalvesAndAlwaysFitsTheTerminator) {
    TextBuffer buffer = {nullptr, 0, 0};
    struct Step {
        uint32_t n;
        uint32_t capacity;
    };
    // 1 byte in an empty buffer: 3/2 of 1 is 1, too small for the terminator.
    const Step steps[] = {{1, 2}, {10, 16}, {3, 16}, {40, 81}};
    for (const Step& step : steps) {
        char* at = TextBuffer_Reserve(&buffer, step.n);
        ASSERT_EQ(at, buffer.text + buffer.length);
        memset(at, 'x', step.n);
        at[step.n] = '\0';
        buffer.length += step.n;
        EXPECT_EQ(buffer.capacity, step.capacity) << step.n;
    }
    EXPECT_EQ(strlen(buffer.text), 54u);
    TextBuffer_Free(&buffer);
    EXPECT_EQ(buffer.text, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.length, 0u);
}

TEST_F(TextBuffers, AppendValueAddsTextForms) {
    TextBuffer buffer = {nullptr, 0, 0};
    RValue array = ArrayOf(NewArray({Int32(1), Text("s")}));
    RValue half = Real(0.5);
    RValue word = Text("top");
    TextBuffer_AppendValue(&buffer, &array);
    TextBuffer_AppendValue(&buffer, &half);
    TextBuffer_AppendValue(&buffer, &word);
    EXPECT_STREQ(buffer.text, "[ 1,\"s\" ]0.50top");
    EXPECT_EQ(buffer.length, strlen(buffer.text));
    TextBuffer_Free(&buffer);
    Value_Free(&word);
}

// ---- repetition ----

TEST_F(TextRepeat, RepeatsTheRightTextByTheTargetCount) {
    RValue ab = Text("ab");
    RValue empty = Text("");
    struct Case {
        const char* name;
        RValue target;
        const RValue* right;
        const char* text;
    };
    RValue seven = Real(7);
    std::string thousandTimes;
    for (int i = 0; i < 1000; ++i) thousandTimes += "ab";
    const Case cases[] = {
        {"3 times", Real(3), &ab, "ababab"},
        {"0 times", Real(0), &ab, ""},
        {"-1 times", Int32(-1), &ab, ""},
        {"2.9 times", Real(2.9), &ab, "abab"},
        {"int64 times", Int64(2), &ab, "abab"},
        {"bool times", Bool(1), &ab, "ab"},
        {"right no string", Real(3), &seven, ""},
        {"empty text", Real(1000000), &empty, ""},
        {"many times", Real(1000), &ab, thousandTimes.c_str()},
    };
    for (const Case& c : cases) {
        RValue target = c.target;
        Value_RepeatString(&target, c.right);
        ASSERT_EQ(target.kind, VALUE_STRING) << c.name;
        EXPECT_STREQ(Value_GetText(&target), c.text) << c.name;
        EXPECT_EQ(target.str->refCount, 1);
        Value_Free(&target);
    }
    EXPECT_TRUE(g_reports.empty());

    // A result longer than a string can be is refused before anything is made.
    RValue big = Text(std::string(1 << 20, 'z').c_str());
    RValue target = Real(1 << 12);
    Value_RepeatString(&target, &big);
    EXPECT_EQ(target.kind, VALUE_REAL);
    EXPECT_EQ(g_reports, std::vector<std::string>{"unable to repeat string: 4294967296 bytes is too long"});
    Value_Free(&big);
    Value_Free(&ab);
    Value_Free(&empty);
}

// A text of 2 GiB of 'a' and a terminator that costs 1 MiB of memory: one
// shared 1 MiB block mapped 2048 times in a row, then a page of zeros.
class HugeText {
public:
    static constexpr size_t kChunk = size_t(1) << 20;
    static constexpr size_t kChunks = 2048;
    HugeText() {
        const int fd = memfd_create("huge-text", 0);
        if (fd < 0 || ftruncate(fd, kChunk) != 0) return;
        void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        memset(chunk, 'a', kChunk);
        munmap(chunk, kChunk);
        void* range = mmap(nullptr, Length(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) return;
        m_range = static_cast<char*>(range);
        for (size_t i = 0; i < kChunks; ++i) {
            mmap(m_range + i * kChunk, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0);
        }
        mmap(m_range + kChunks * kChunk, kPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        close(fd);
    }
    ~HugeText() {
        if (m_range != nullptr) munmap(m_range, Length());
    }
    const char* Text() const { return m_range; }

private:
    static constexpr size_t kPage = 4096;
    static size_t Length() { return kChunks * kChunk + kPage; }
    char* m_range = nullptr;
};

TEST_F(TextRepeat, TextsTooLongForAStringAreRefusedWhenCopied) {
    HugeText huge;
    ASSERT_NE(huge.Text(), nullptr);
    // 2^31 bytes: the length would not fit the string record's 31 bits.
    RValue v = Real(1);
    Value_AssignString(&v, huge.Text());
    // (Compared by length: a failure must not print two gigabytes.)
    ASSERT_EQ(v.kind, VALUE_STRING);
    EXPECT_EQ(strlen(Value_GetText(&v)), 0u);
    EXPECT_EQ(g_reports, std::vector<std::string>{"unable to copy string: 2147483648 bytes is too long"});
    Value_Free(&v);
    RValue w;
    Value_InitString(&w, huge.Text() + 1);  // one byte shorter, still too long
    EXPECT_EQ(strlen(Value_GetText(&w)), 0u);
    EXPECT_EQ(g_reports.size(), 2u);
    Value_Free(&w);
}

TEST_F(TextRepeat, RepetitionsAreCopiedByDoubling) {
    // Totals that are not a power of two of the text end on a part copy.
    for (size_t count : {1u, 2u, 3u, 7u, 64u, 1000u}) {
        std::string out(3 * count, '?');
        Text_FillRepeated(out.data(), "abc", 3, out.size());
        std::string expected;
        for (size_t i = 0; i < count; ++i) expected += "abc";
        EXPECT_EQ(out, expected) << count;
    }
    // 64 MiB of one byte, which one copy per repetition would make in 2^26
    // calls.
    RValue one = Text("x");
    RValue target = Real(1 << 26);
    Value_RepeatString(&target, &one);
    ASSERT_EQ(target.kind, VALUE_STRING);
    EXPECT_EQ(target.str->length, 1u << 26);
    EXPECT_EQ(strspn(target.str->text, "x"), size_t(1) << 26);
    Value_Free(&target);
    Value_Free(&one);
}

// ---- visited set ----

TEST_F(TextVisited, KeepsAddressesSortedAndFindsThem) {
    char block[40];
    const int order[] = {17, 3, 25, 0, 39, 8, 12, 30, 1, 22, 5, 35, 19, 27, 10, 2, 33, 14, 7, 38};
    for (int i : order) VisitedSet_Insert(block + i);
    for (int i : order) EXPECT_TRUE(VisitedSet_Contains(block + i)) << i;
    EXPECT_FALSE(VisitedSet_Contains(block + 4));
    // A new address goes after the ones below it and any equal ones.
    EXPECT_EQ(VisitedSet_Insert(block + 0), 1);
    EXPECT_EQ(VisitedSet_Insert(block + 4), 5);
    VisitedSet_Remove(block + 0);
    EXPECT_TRUE(VisitedSet_Contains(block + 0));
    VisitedSet_Remove(block + 0);
    EXPECT_FALSE(VisitedSet_Contains(block + 0));
    VisitedSet_Remove(block + 4);
    for (int i : order) {
        if (i != 0) VisitedSet_Remove(block + i);
    }
    for (int i : order) EXPECT_FALSE(VisitedSet_Contains(block + i));

    std::string console;
    Console_SetSink([](void* user, const char* text) { *static_cast<std::string*>(user) += text; }, &console);
    VisitedSet_Remove(block + 9);
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(console, "This should not happen\n");
}

// ---- utilities ----

TEST_F(TextUtilities, SmallTextRoutines) {
    char* copy = String_Duplicate("abc");
    EXPECT_STREQ(copy, "abc");
    Memory_Free(copy, 0);
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);

    EXPECT_EQ(String_LengthBounded("abc", 10), 3u);
    EXPECT_EQ(String_LengthBounded("abcdef", 4), 4u);

    EXPECT_STREQ(Text_Empty(), "");
    EXPECT_EQ(Text_Empty(), Text_Empty());
}

}  // namespace
