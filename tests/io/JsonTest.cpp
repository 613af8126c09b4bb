// JSON text of script values: numbers, strings and escapes, markers, nested
// structs and arrays, cycles, prototypes, filters, revivers and parse errors.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <json-c/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/function/Ds.h"
#include "runner/io/BufferManager.h"
#include "runner/io/Json.h"
#include "tests/io/BufferTestUtil.h"

namespace {

using iot::Call;
using vt::g_reports;
using vt::Int64;
using vt::Real;
using vt::Text;

// Checks the JSON text of script values in both directions, mostly by calling json_stringify and
// json_parse as built-ins and comparing texts, value kinds and error reports. The fixture
// registers the built-ins, holds parsed values until the test ends and puts back the global
// settings that a test may change. The filter and reviver hooks are plain functions that tell the
// test what they saw through g_keys, so a test clears that list before it counts keys anew. Error
// texts are collected in g_reports, of which LastReport gives the newest.
void EnsureJsonBuiltins() {
    int32_t id = -1;
    // One known name stands for the whole set: registering again would append the rows a second
    // time.
    if (!Function_FindIdByName("json_stringify", &id)) Json_RegisterBuiltins();
}

// The keys the filter or reviver saw, in order.
std::vector<std::string> g_keys;

// A hook that records its key and gives the value back unchanged, except that
// the key "drop" gives undefined.
RValue* RecordKey(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    // The result is set before the early return, so the caller gets a valid value on that path
    // too.
    Value_InitUndefined(result);
    if (argc < 2) return result;
    // Array positions arrive as text as well, the first element as "0", and the outermost value
    // has the key "".
    g_keys.push_back(argv[0]->str->text);
    if (strcmp(argv[0]->str->text, "drop") != 0) Value_CopyInto(result, argv[1]);
    return result;
}

class Json : public vt::ValueFixture {
protected:
    void SetUp() override {
        vt::ValueFixture::SetUp();
        iot::EnsureBufferBuiltins();
        EnsureJsonBuiltins();
        // The global object is made only when there is none yet, so tests that run one after
        // another share it.
        if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
        g_keys.clear();
    }
    void TearDown() override {
        // The strict-end switch and the reference links belong to the whole process; left changed,
        // they would alter the tests that follow.
        g_JsonStrictEnd = true;
        Json_SetRefLinks(nullptr);
        Buffer_DeleteAll();
        // The values go before the base fixture is taken down, as they can point at objects listed
        // in m_objects.
        for (RValue& v : m_values) Value_Free(&v);
        vt::ValueFixture::TearDown();
    }

    std::string Stringify(RValue value, bool pretty = false) {
        RValue copy;
        // The call gets its own copy, so the caller still holds the value and can use or free it
        // afterwards.
        Value_CopyInto(&copy, &value);
        return iot::Str(Call("json_stringify", {copy, Real(pretty ? 1 : 0)}));
    }
    // json_parse's result, kept until the test ends.
    RValue Parse(const char* text, std::vector<RValue> more = {}) {
        std::vector<RValue> args{Text(text)};
        for (RValue& m : more) args.push_back(m);
        RValue r = Call("json_parse", args);
        // TearDown frees this, so a test must not free the value it gets back.
        m_values.push_back(r);
        if (Value_Kind(&r) == VALUE_OBJECT) m_objects.push_back(r.obj);
        return r;
    }
    // Each call makes a new method object around RecordKey and lists it for the fixture, so a test
    // can pass the result straight to a call.
    RValue Method() {
        RValue m;
        Value_InitUndefined(&m);
        Value_MakeMethod(&m, RecordKey, nullptr);
        m_objects.push_back(m.obj);
        return m;
    }
    RValue* Member(const RValue& s, const char* name) { return s.obj->FindVarByName(name); }
    std::string LastReport() const { return g_reports.empty() ? "" : g_reports.back(); }

    std::vector<RValue> m_values;
};

TEST_F(Json, NumbersStringsAndMarkers) {
    // A string value whose text pointer is null must be written as an empty string.
    RValue nullText{};
    nullText.kind = VALUE_STRING;
    RefString empty{nullptr, 1, 0};
    nullText.str = &empty;
    // The Int64 rows show three forms. 2147483646 and -1 are plain integers. 2147483647,
    // -2147483648 and larger numbers that a double holds exactly, such as 2^60, are written as
    // doubles. The rest become a string marker with hex digits, because a double would round them:
    // 2^53 + 1 gives 20000000000001.
    const struct {
        RValue value;
        const char* json;
    } cases[] = {
        {vt::Undefined(), "null"},
        {Real(3), "3.0"},
        {Real(0.1), "0.10000000000000001"},
        {Real(-2.5e-300), "-2.5e-300"},
        {Int64(1LL << 60), "1.152921504606847e+18"},  // a double holds it exactly
        {Int64(2147483647), "2147483647.0"},
        {Int64(2147483646), "2147483646"},
        {Int64(-2147483648LL), "-2147483648.0"},
        {Int64((1LL << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {Int64(-1), "-1"},
        {Int64(INT64_MIN), "-9.2233720368547758e+18"},
        {vt::Int32(-7), "-7"},
        {Real(NAN), "\"@@nan$$\""},
        {Real(INFINITY), "\"@@infinity$$\""},
        {Real(-INFINITY), "\"@@-infinity$$\""},
        {vt::Bool(0), "false"},
        {vt::Bool(NAN), "true"},
        {vt::Ref(REF_BUFFER, 3), "\"@ref buffer(3)\""},
        {vt::Ref(REF_INSTANCE, -4), "\"@ref instance(-4)\""},
        {vt::Pointer(nullptr), "null"},
        {vt::PointerBits(0xAB), "\"00000000000000AB\""},
        {vt::KindOnly(VALUE_VEC3), "null"},
        {nullText, "\"\""},
    };
    // JSON has no literal for NaN, the infinities, references or pointers, so the first four kinds
    // of text are quoted strings that the parser can recognise; a null pointer is written as null.
    for (auto& c : cases) EXPECT_EQ(Stringify(c.value), c.json) << c.json;
    RValue escapes = Text("a/b\"c\\\n\x01\xc3\xa9");
    EXPECT_EQ(Stringify(escapes), "\"a\\/b\\\"c\\\\\\n\\u0001\xc3\xa9\"");
    Value_Free(&escapes);
}

TEST_F(Json, NestedStructsAndArraysRoundTrip) {
    ZBObjectBase* inner = NewStruct();
    RValue yes = vt::Bool(1);
    inner->AddValue("flag", &yes, kPropertyPut);
    RValue innerValue = vt::Object(inner);
    ArrayData* list = NewArray({Real(1), Text("two"), innerValue, Int64((1LL << 60) + 1), Real(NAN)});
    ZBObjectBase* outer = NewStruct();
    RValue listValue = vt::ArrayOf(list);
    outer->AddValue("list", &listValue, kPropertyPut);
    RValue name = Text("save slot");
    outer->AddValue("name", &name, kPropertyPut);
    // The struct keeps the text through its own reference, so the test gives up the one it made.
    Value_Free(&name);

    // Members come in the order of the struct's map, which places them by
    // their names' ids, and those depend on the names earlier cases made:
    // either order is right, and the pretty form then keeps it. Two ids that
    // meet at the end of the map's slots take their places in the order they
    // were added, so the struct read back, whose members are added in the
    // text's order, may write them the other way round.
    const std::string listText = "\"list\":[1.0,\"two\",{\"flag\":true},\"@i64@1000000000000001$i64$\",\"@@nan$$\"]";
    const std::string nameText = "\"name\":\"save slot\"";
    auto eitherOrder = [&](const std::string& written) {
        return written == "{" + listText + "," + nameText + "}" || written == "{" + nameText + "," + listText + "}";
    };
    std::string text = Stringify(vt::Object(outer));
    const bool listFirst = text == "{" + listText + "," + nameText + "}";
    EXPECT_TRUE(eitherOrder(text)) << text;
    RValue back = Parse(text.c_str());
    ASSERT_EQ(Value_Kind(&back), VALUE_OBJECT);
    EXPECT_STREQ(back.obj->className, kJsonStructClassName);
    RValue* l = Member(back, "list");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(Value_Kind(l), VALUE_ARRAY);
    ASSERT_EQ(l->arr->length, 5);
    EXPECT_EQ(Value_Kind(&l->arr->elements[0]), VALUE_REAL);
    EXPECT_STREQ(l->arr->elements[1].str->text, "two");
    ASSERT_EQ(Value_Kind(&l->arr->elements[2]), VALUE_OBJECT);
    // Parse listed only the outermost struct, so the nested one is added by hand.
    m_objects.push_back(l->arr->elements[2].obj);
    RValue* flag = l->arr->elements[2].obj->FindVarByName("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(Value_Kind(flag), VALUE_BOOL);
    EXPECT_EQ(flag->real, 1);
    // 2^60 + 1 needs more than the 53 bits of a double; the hex digits of the marker bring it back
    // exactly, and as an integer.
    EXPECT_EQ(Value_Kind(&l->arr->elements[3]), VALUE_INT64);
    EXPECT_EQ(l->arr->elements[3].i64, (1LL << 60) + 1);
    EXPECT_TRUE(isnan(l->arr->elements[4].real));
    EXPECT_TRUE(eitherOrder(Stringify(back))) << Stringify(back);

    const std::string prettyList =
        "  \"list\":[\n    1.0,\n    \"two\",\n    {\n      \"flag\":true\n    },\n"
        "    \"@i64@1000000000000001$i64$\",\n    \"@@nan$$\"\n  ]";
    const std::string prettyName = "  \"name\":\"save slot\"";
    EXPECT_EQ(Stringify(vt::Object(outer), true), listFirst ? "{\n" + prettyList + ",\n" + prettyName + "\n}"
                                                            : "{\n" + prettyName + ",\n" + prettyList + "\n}");
}

TEST_F(Json, CyclesBecomeNullButSharedStructsAreWrittenTwice) {
    ZBObjectBase* s = NewStruct();
    RValue self = vt::Object(s);
    s->AddValue("me", &self, kPropertyPut);
    // The member points at the struct that is still being written, so null takes its place and the
    // writing ends.
    EXPECT_EQ(Stringify(self), "{\"me\":null}");

    ZBObjectBase* shared = NewStruct();
    RValue one = Real(1);
    shared->AddValue("v", &one, kPropertyPut);
    RValue sharedValue = vt::Object(shared);
    ArrayData* twice = NewArray({sharedValue, sharedValue});
    // The shared struct is finished before it is met again, so it is no cycle. Marking every
    // struct once seen, instead of those still open, would turn the second copy into null.
    EXPECT_EQ(Stringify(vt::ArrayOf(twice)), "[{\"v\":1.0},{\"v\":1.0}]");
}

TEST_F(Json, ValuesNestedDeeperThanTheParserReadsAreRefused) {
    // n arrays, each holding the next, the innermost holding the number 1.
    auto nested = [&](int n) {
        RValue v = Real(1);
        for (int i = 0; i < n; ++i) v = vt::ArrayOf(NewArray({v}));
        return v;
    };
    // 128 levels (127 arrays and the number) is what json_parse reads back.
    const std::string deepest = Stringify(nested(127));
    EXPECT_EQ(deepest, std::string(127, '[') + "1.0" + std::string(127, ']'));
    RValue back = Parse(deepest.c_str());
    EXPECT_EQ(Value_Kind(&back), VALUE_ARRAY);
    EXPECT_TRUE(g_reports.empty());
    // 128 arrays and the number make 129 levels, one too many. With 100000 the refusal has to come
    // early, since recursion down to the innermost value could use up the stack.
    for (int n : {128, 100000}) {
        RValue copy = nested(n);
        RValue r = Call("json_stringify", {copy});
        EXPECT_EQ(Value_Kind(&r), VALUE_UNDEFINED) << n;
        EXPECT_EQ(LastReport(), "json_stringify : value nested deeper than 128 levels") << n;
    }
    // The next write starts afresh.
    EXPECT_EQ(Stringify(nested(3)), "[[[1.0]]]");
}

TEST_F(Json, PrototypeMembersFollowOwnOnesAndMethodsAreLeftOut) {
    ZBObjectBase* statics = NewStruct();
    RValue shadowed = Real(1), inherited = Real(2);
    statics->AddValue("hp", &shadowed, kPropertyPut);
    statics->AddValue("speed", &inherited, kPropertyPut);
    RValue method = Method();
    statics->AddValue("jump", &method, kPropertyPut);
    ZBObjectBase* instance = NewStruct();
    // The own hp of 5 hides the prototype's 1, and the method is left out on both levels. One
    // written member remains on each level, so the expected order does not depend on where the
    // struct's map places names.
    instance->prototype = statics;
    RValue own = Real(5);
    instance->AddValue("hp", &own, kPropertyPut);
    instance->AddValue("act", &method, kPropertyPut);
    EXPECT_EQ(Stringify(vt::Object(instance)), "{\"hp\":5.0,\"speed\":2.0}");
    // The struct's own JSON object, as the encoder takes it.
    json_object* direct = Struct_ToJson(instance);
    EXPECT_STREQ(json_object_to_json_string_ext(direct, JSON_C_TO_STRING_PLAIN), "{\"hp\":5.0,\"speed\":2.0}");
    // The text compared above belongs to the JSON object, so the object is released only after the
    // comparison.
    json_object_put(direct);
}

// A struct's JSON holds its members only: the dense slot where an error keeps
// its companion {constructor: error} is no member.
TEST_F(Json, AnErrorStructHasItsThreeMembers) {
    // Starting as a number, the value fails the kind check below if nothing was thrown.
    RValue error = Real(0);
    try {
        Exception_ThrowReferenceError("no such constructor");
    } catch (ZBKWLException& e) {
        // The exception ends with this block, so its value is copied out.
        Value_CopyInto(&error, e.GetValue());
    }
    ASSERT_EQ(Value_Kind(&error), VALUE_OBJECT);
    m_values.push_back(error);
    // Another JSON library reads the text, so the check does not lean on the parser under test.
    json_object* parsed = json_tokener_parse(Stringify(error).c_str());
    ASSERT_NE(parsed, nullptr);
    std::vector<std::string> keys;
    json_object_object_foreach(parsed, key, member) {
        (void)member;
        keys.push_back(key);
    }
    // The order of the members follows the ids of their names, so they are sorted before the
    // comparison.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"callstack", "message", "name"}));
    json_object_put(parsed);
}

TEST_F(Json, ParsedNumbersBoolsAndStrings) {
    RValue a = Parse("[1, 2.5, -3]");
    ASSERT_EQ(Value_Kind(&a), VALUE_ARRAY);
    ASSERT_EQ(a.arr->length, 3);
    // Numbers become reals even when they are written without a decimal point.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Value_Kind(&a.arr->elements[i]), VALUE_REAL);
    EXPECT_EQ(a.arr->elements[2].real, -3);

    // Of the whole numbers here 2147483647 is still a real, while the other two become 64-bit
    // integers. The last is 2^53 + 1, which a real would round to 9007199254740992.
    RValue big = Parse("[2147483647, -2147483648, 9007199254740993]");
    EXPECT_EQ(Value_Kind(&big.arr->elements[0]), VALUE_REAL);
    EXPECT_EQ(Value_Kind(&big.arr->elements[1]), VALUE_INT64);
    EXPECT_EQ(big.arr->elements[2].i64, 9007199254740993LL);

    // A marker has to fill the whole string: one blank after "$$" leaves it plain text. A
    // reference with an unknown type name gives undefined and not its text.
    const struct {
        const char* json;
        uint32_t kind;
        const char* text;
    } strings[] = {
        {"\"@i64@$i64$\"", VALUE_STRING, "@i64@$i64$"},  // ten characters: too short for a marker
        {"\"@i64@1ff$i64$\"", VALUE_INT64, nullptr},
        {"\"@@nan$$ \"", VALUE_STRING, "@@nan$$ "},
        {"\"@ref nothing(2)\"", VALUE_UNDEFINED, nullptr},
        {"\"\\u00e9\\/\"", VALUE_STRING, "\xc3\xa9/"},
    };
    for (auto& s : strings) {
        RValue v = Parse(s.json);
        EXPECT_EQ(Value_Kind(&v), s.kind) << s.json;
        // The kind is tested again because a failed expectation does not end the test, and a value
        // of another kind has no text to read.
        if (s.text != nullptr && Value_Kind(&v) == VALUE_STRING) EXPECT_STREQ(v.str->text, s.text);
    }
    RValue number = Parse(" 12 ");
    EXPECT_EQ(Value_Kind(&number), VALUE_REAL);
    EXPECT_EQ(number.real, 12);
    RValue yes = Parse("true");
    EXPECT_EQ(Value_Kind(&yes), VALUE_BOOL);
    RValue undefinedForNull = Parse("null");
    EXPECT_EQ(Value_Kind(&undefinedForNull), VALUE_UNDEFINED);
    RValue minusInf = Parse("\"@@-infinity$$\"");
    EXPECT_EQ(minusInf.real, -INFINITY);
    // Undefined fills the reviver's place, and the 1 after it turns marker decoding off, so the
    // text stays a string.
    RValue kept = Parse("\"@@nan$$\"", {vt::Undefined(), Real(1)});
    ASSERT_EQ(Value_Kind(&kept), VALUE_STRING);
    EXPECT_STREQ(kept.str->text, "@@nan$$");
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(Json, ParseErrors) {
    const struct {
        const char* json;
        const char* report;
    } cases[] = {
        {"{} x", "JSON parse error : extra characters at the end of JSON"},
        {"{\"a\":}", "JSON parse error : unexpected character"},
        {"[1, 2", "JSON parse error : unexpected end of data"},
        {"", "JSON parse error : unexpected end of data"},
    };
    for (auto& c : cases) {
        // Each case starts with an empty list, so a report left by the one before cannot pass for
        // its own.
        g_reports.clear();
        RValue r = Parse(c.json);
        EXPECT_EQ(Value_Kind(&r), VALUE_UNDEFINED) << c.json;
        EXPECT_EQ(LastReport(), c.report) << c.json;
    }
    // The text is also unfinished, but the depth limit is met before its end and decides the
    // report.
    std::string deep(200, '[');
    g_reports.clear();
    Parse(deep.c_str());
    EXPECT_EQ(LastReport(), "JSON parse error : nesting too deep");
    g_reports.clear();
    Call("json_parse", {Real(1)});
    EXPECT_EQ(LastReport(), "json_parse : expects a string argument");
    Call("json_stringify", {});
    EXPECT_EQ(LastReport(), "json_stringify expects a parameter");

    g_reports.clear();
    // Blanks, tabs and line ends after the value are allowed even while the strict end is on.
    RValue spaced = Parse("{}  \r\n\t ");
    EXPECT_EQ(Value_Kind(&spaced), VALUE_OBJECT);
    // With the switch off, text after the first complete value is ignored and nothing is reported.
    // TearDown turns it on again.
    g_JsonStrictEnd = false;
    RValue lax = Parse("{} x");
    EXPECT_EQ(Value_Kind(&lax), VALUE_OBJECT);
    EXPECT_TRUE(g_reports.empty());

    // A comment running to the end of the text ends the parse there: nothing
    // past the text is read (the strings are copied to blocks of their exact
    // size, so the sanitizer build sees a read past them).
    RValue commented = Parse("3//");
    EXPECT_EQ(Value_Kind(&commented), VALUE_REAL);
    EXPECT_EQ(commented.real, 3);
    RValue commentedList = Parse("[1] // the end");
    EXPECT_EQ(Value_Kind(&commentedList), VALUE_ARRAY);

    RValue out;
    // The value starts as a number so that undefined afterwards shows that the failed parse
    // overwrote it.
    Value_InitReal(&out, 1);
    EXPECT_FALSE(Json_ParseText(&out, "[1,"));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED);
    // The direct call returns false and keeps the bare message; the prefix "JSON parse error : "
    // is seen only in the built-in's reports.
    EXPECT_STREQ(Json_LastError(), "unexpected end of data");
}

TEST_F(Json, ReviverSeesChildrenFirstAndFilterSeesParentsFirst) {
    Parse("[1, [2], 3]", {Method()});
    // Elements are visited from last to first, and each holder after its contents: 3 under "2",
    // the inner 2 under "0", the inner array under "1", the number 1 under "0", then the whole
    // value under "".
    EXPECT_EQ(g_keys, (std::vector<std::string>{"2", "0", "1", "0", ""}));

    // The text null decodes nothing: no reviver call, undefined.
    g_keys.clear();
    RValue none = Parse("null", {Method()});
    EXPECT_EQ(Value_Kind(&none), VALUE_UNDEFINED);
    EXPECT_TRUE(g_keys.empty());

    g_keys.clear();
    RValue dropped = Parse("{\"keep\":1,\"drop\":2}", {Method()});
    ASSERT_EQ(Value_Kind(&dropped), VALUE_OBJECT);
    // Undefined from the reviver does not remove the member; it stays in the struct with that
    // value.
    EXPECT_EQ(Value_Kind(Member(dropped, "drop")), VALUE_UNDEFINED);
    EXPECT_EQ(Member(dropped, "keep")->real, 1);

    g_keys.clear();
    ZBObjectBase* s = NewStruct();
    ArrayData* list = NewArray({Real(1)});
    RValue listValue = vt::ArrayOf(list);
    s->AddValue("list", &listValue, kPropertyPut);
    std::string text = iot::Str(Call("json_stringify", {vt::Object(s), Real(0), Method()}));
    EXPECT_EQ(text, "{\"list\":[1.0]}");
    // The filter meets the whole value first, then the list, then its element: the reverse of the
    // reviver's parent and child order.
    EXPECT_EQ(g_keys, (std::vector<std::string>{"", "list", "0"}));
    ZBObjectBase* d = NewStruct();
    RValue two = Real(2);
    d->AddValue("drop", &two, kPropertyPut);
    // Undefined from the filter keeps the member too, written as null.
    EXPECT_EQ(iot::Str(Call("json_stringify", {vt::Object(d), Real(0), Method()})), "{\"drop\":null}");
}

// A hook that, inside the value being written, lets another thread try the
// data-structure lock for a while and records whether it got it.
std::atomic<bool> g_otherThreadLocked{false};
// Global because the hook starts the thread and the test joins it. Joining inside the hook would
// never end: the thread waits for a lock that is not released until the writing is over.
std::thread g_otherThread;
RValue* TryTheLockElsewhere(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Value_InitUndefined(result);
    if (argc < 2) return result;
    // Only the list's single element has this key, so the thread is started once. Assigning to a
    // thread that is still joinable would end the process.
    if (strcmp(argv[0]->str->text, "0") == 0) {
        g_otherThread = std::thread([] {
            DsMutex_Lock();
            g_otherThreadLocked = true;
            DsMutex_Unlock();
        });
        // The pause gives the other thread time to take the lock if it were free.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        g_keys.push_back(g_otherThreadLocked ? "taken" : "held");
    }
    Value_CopyInto(result, argv[1]);
    return result;
}

TEST_F(Json, NestedValuesAreWrittenUnderTheDataStructureLock) {
    ZBObjectBase* s = NewStruct();
    ArrayData* list = NewArray({Real(1)});
    RValue listValue = vt::ArrayOf(list);
    s->AddValue("list", &listValue, kPropertyPut);
    RValue hook;
    Value_InitUndefined(&hook);
    Value_MakeMethod(&hook, TryTheLockElsewhere, nullptr);
    m_objects.push_back(hook.obj);
    g_otherThreadLocked = false;
    EXPECT_EQ(iot::Str(Call("json_stringify", {vt::Object(s), Real(0), hook})), "{\"list\":[1.0]}");
    EXPECT_EQ(g_keys, (std::vector<std::string>{"held"}));
    // Once the text is written the other thread gets the lock.
    ASSERT_TRUE(g_otherThread.joinable());
    // The flag is read after the join, when the thread has surely had its turn with the lock.
    g_otherThread.join();
    EXPECT_TRUE(g_otherThreadLocked);
}

TEST_F(Json, ReferencesBackToLiveThings) {
    int32_t live = Buffer_Create(4, 0, 1);
    std::string marker = "\"@ref buffer(" + std::to_string(live) + ")\"";
    RValue ref = Parse(marker.c_str());
    ASSERT_EQ(Value_Kind(&ref), VALUE_REF);
    EXPECT_EQ(Value_RefType(&ref), REF_BUFFER);
    EXPECT_EQ(Value_RefIndex(&ref), live);
    // A reference to a buffer that does not exist keeps its type and gets the index -1.
    RValue dead = Parse("\"@ref buffer(20)\"");
    EXPECT_EQ(Value_RefIndex(&dead), -1);

    // Static because Json_SetRefLinks is given a pointer, which TearDown clears only after this
    // body has ended. The first function turns a kind and index into a name, the second finds both
    // from a name, and the third says whether an index is live.
    static const JsonRefLinks links{
        [](int32_t kind, int32_t index) -> const char* { return kind == 1 && index == 2 ? "sPlayer" : nullptr; },
        [](const char* name, int32_t* kind, int32_t* index) {
            if (strcmp(name, "sPlayer") != 0) return false;
            *kind = 1;
            *index = 2;
            return true;
        },
        [](uint32_t, int32_t index) { return index == 7; }};
    Json_SetRefLinks(&links);
    EXPECT_EQ(Stringify(vt::Ref(REF_SPRITE, 2)), "\"@ref sprite(sPlayer)\"");
    // No name is known for index 9, so -1 is written and the number itself is lost.
    EXPECT_EQ(Stringify(vt::Ref(REF_SPRITE, 9)), "\"@ref sprite(-1)\"");
    RValue sprite = Parse("\"@ref sprite(sPlayer)\"");
    EXPECT_EQ(Value_RefIndex(&sprite), 2);
    RValue missing = Parse("\"@ref sprite(sGone)\"");
    // The type survives although the name is unknown; only the index shows that the reference
    // leads nowhere.
    EXPECT_EQ(Value_RefType(&missing), REF_SPRITE);
    EXPECT_EQ(Value_RefIndex(&missing), -1);
    RValue room = Parse("\"@ref room(sPlayer)\"");  // a sprite's name is no room
    EXPECT_EQ(Value_RefIndex(&room), -1);
    RValue alive = Parse("\"@ref instance(7)\"");
    EXPECT_EQ(Value_RefIndex(&alive), 7);
    RValue gone = Parse("\"@ref instance(8)\"");
    // An instance that is gone gives -4, where the other types give -1.
    EXPECT_EQ(Value_RefIndex(&gone), -4);
    // The third link accepts only index 7, so list 8 counts as gone.
    RValue list = Parse("\"@ref ds_list(8)\"");
    EXPECT_EQ(Value_RefIndex(&list), -1);
}

}  // namespace
