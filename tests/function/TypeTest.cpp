// Type checks, names and conversions for every value kind.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>

#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Script.h"
#include "runner/function/Function_Type.h"
#include "tests/code/FakeInstances.h"
#include "tests/function/MathTestSupport.h"
#include "tests/code/ScriptTable.h"

namespace {

using namespace corefn;
using vt::Real;

// Clears the handle services after each test. One test installs its own lookups there, and they
// would otherwise answer for the tests that follow.
class TypeBuiltins : public CoreFixture {
protected:
    void TearDown() override {
        g_HandleServices = HandleServices{};
        CoreFixture::TearDown();
    }
};

TEST_F(TypeBuiltins, PredicatesAndTypeNamesForEveryKind) {
    fakeinst::World world;
    world.AddObject("oThing");
    ZBObjectBase* inst = world.Create(0);
    ZBObjectBase* s = NewStruct();
    RValue method;
    // The value is given a defined kind before it is turned into a method, because a local RValue
    // starts with no set content.
    Value_InitUndefined(&method);
    Value_MakeEmptyMethod(&method);
    m_objects.push_back(method.obj);
    RValue text = vt::Text("12");
    RValue arr = vt::ArrayOf(NewArray());

    // An empty trueFor means that every predicate answers false. Some rows are easy to get wrong:
    // a method is also a struct, an instance is named "struct" but fails is_struct, and bools,
    // both integer kinds and handles count as numeric without being real.
    struct Row {
        RValue value;
        const char* typeName;
        const char* trueFor;  // the predicates that answer true, by initial
    };
    // b bool, r real, n numeric, s string, a array, u undefined, i int32,
    // I int64, p ptr, S struct, m method, h handle
    const Row rows[] = {
        {Real(1.5), "number", "rn"},
        {text, "string", "s"},
        {arr, "array", "a"},
        {vt::PointerBits(0x1000), "ptr", "p"},
        {vt::KindOnly(VALUE_VEC3), "vec3", ""},
        {vt::Undefined(), "undefined", "u"},
        {vt::Object(s), "struct", "S"},
        {method, "method", "Sm"},
        {vt::Object(inst), "struct", ""},
        {vt::Int32(3), "int32", "ni"},
        {vt::KindOnly(VALUE_VEC4), "vec4", ""},
        {vt::KindOnly(VALUE_VEC44), "vec44", ""},
        {vt::Int64(3), "int64", "nI"},
        {vt::KindOnly(VALUE_ACCESSOR), "accessor", ""},
        {vt::KindOnly(VALUE_NULL), "null", ""},
        {vt::Bool(1), "bool", "bn"},
        {vt::KindOnly(VALUE_ITERATOR), "iterator", ""},
        {vt::Ref(REF_DS_MAP, 1), "ref", "nh"},
        {vt::KindOnly(16), "unknown", ""},
    };
    const struct {
        char initial;
        const char* name;
    } predicates[] = {{'b', "is_bool"},   {'r', "is_real"},   {'n', "is_numeric"}, {'s', "is_string"},
                      {'a', "is_array"},  {'u', "is_undefined"}, {'i', "is_int32"}, {'I', "is_int64"},
                      {'p', "is_ptr"},    {'S', "is_struct"},  {'m', "is_method"},  {'h', "is_handle"}};
    for (const Row& row : rows) {
        EXPECT_EQ(CallWith("typeof", {row.value}).text(), row.typeName);
        for (const auto& p : predicates) {
            Result r = CallWith(p.name, {row.value});
            ASSERT_EQ(r.kind(), VALUE_BOOL);
            // strchr finds the predicate's initial in the row's list or gives null, so each pair
            // is checked both ways: a predicate that answers true without being listed fails as
            // well.
            EXPECT_EQ(r.real() == 1.0, strchr(row.trueFor, p.initial) != nullptr) << p.name << " of " << row.typeName;
        }
    }
    // Results of one kind share one string.
    EXPECT_EQ(CallWith("typeof", {Real(1)}).v.str, CallWith("typeof", {Real(2)}).v.str);
    // A kind word with a top-byte mark matches none of the whole-word tests.
    RValue marked = Real(1);
    // Sets a bit in the top byte of the kind. is_real compares the whole word and no longer
    // matches, while is_numeric ignores the mark and still sees a number.
    marked.kind |= 0x40000000u;
    EXPECT_EQ(CallWith("is_real", {marked}).real(), 0.0);
    EXPECT_EQ(CallWith("is_numeric", {marked}).real(), 1.0);
    EXPECT_TRUE(vt::g_reports.empty());

    // An unset value is not the same as undefined: undefined has a type name, whereas this one is
    // reported.
    CallWith("typeof", {vt::Unset()});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "typeof : argument is unset");
    Value_Free(&text);
}

TEST_F(TypeBuiltins, NanAndInfinityLeaveNoErrorBehind) {
    RValue twelve = vt::Text("12"), abc = vt::Text("abc"), inf = vt::Text("inf");
    ZBObjectBase* s = NewStruct();
    // Values that are not numbers are judged by whether they convert: "12" does and is not NaN,
    // while "abc", undefined and a struct do not and count as NaN. The vec3 kind answers false.
    const struct {
        RValue v;
        bool nan;
    } rows[] = {{twelve, false}, {abc, true},  {vt::Undefined(), true}, {vt::Object(s), true},
                {Real(0), false}, {Real(NAN), true}, {vt::Int32(4), false}, {vt::KindOnly(VALUE_VEC3), false}};
    // Cleared first, so that the check at the end sees only what these calls leave behind.
    g_ErrorPending = false;
    for (const auto& row : rows) EXPECT_EQ(CallWith("is_nan", {row.v}).real(), row.nan ? 1.0 : 0.0);
    EXPECT_EQ(CallWith("is_infinity", {abc}).real(), 0.0);
    EXPECT_EQ(CallWith("is_infinity", {Real(-INFINITY)}).real(), 1.0);
    EXPECT_TRUE(vt::g_reports.empty());
    // The failed conversions above are part of the normal answer, so they may neither report nor
    // leave one of the two flags set.
    EXPECT_FALSE(g_ErrorPending);
    EXPECT_FALSE(g_ErrorSuppressed);
    Value_Free(&twelve);
    Value_Free(&abc);
    Value_Free(&inf);
}

TEST_F(TypeBuiltins, InstanceofNamesStructsInstancesAndFunctions) {
    fakeinst::World world;
    world.AddObject("oEnemy");
    ZBObjectBase* inst = world.Create(0);
    ZBObjectBase* plain = NewStruct();
    ZBObjectBase* made = NewStruct();
    ZBObjectBase* statics = NewStruct();
    // A struct takes its class name from its prototype, not from itself. The prefix in front of
    // the name is removed, which turns this into "Foo", while a struct with no such prototype is
    // called "struct".
    statics->className = "kwl_Script_Foo";
    made->prototype = statics;
    auto* weak = new CWeakRef();
    m_objects.push_back(weak);

    EXPECT_EQ(CallWith("instanceof", {vt::Object(plain)}).text(), "struct");
    EXPECT_EQ(CallWith("instanceof", {vt::Object(made)}).text(), "Foo");
    EXPECT_EQ(CallWith("instanceof", {vt::Object(inst)}).text(), "instance");
    EXPECT_EQ(CallWith("instanceof", {vt::Object(weak)}).text(), "weakref");
    // A value that is no object gives undefined without a report.
    EXPECT_EQ(CallWith("instanceof", {Real(3)}).kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(vt::g_reports.empty());
    Result none = CallWith("instanceof", {});
    EXPECT_EQ(vt::g_reports.at(0), "too many arguments to instanceof");

    // is_instanceof walks the prototypes from the struct's own prototype.
    statics->className = "Foo";
    int32_t script = scripttable::Add("Foo", nullptr, 0);
    // A script is passed as 100000 plus its index in the table. It matches here because the
    // prototype's class name equals the script's name.
    EXPECT_EQ(CallWith("is_instanceof", {vt::Object(made), Real(100000 + script)}).real(), 1.0);
    // The walk starts at the prototype, so the statics struct is not an instance of the class it
    // names itself.
    EXPECT_EQ(CallWith("is_instanceof", {vt::Object(statics), Real(100000 + script)}).real(), 0.0);
    EXPECT_EQ(CallWith("is_instanceof", {vt::Object(made), Real(-1)}).real(), 0.0);
    EXPECT_EQ(CallWith("is_instanceof", {Real(1), Real(100000 + script)}).real(), 0.0);
    int32_t enemyScript = scripttable::Add("oEnemy", nullptr, 0);
    // An instance is matched by the name of its object, so a script called "oEnemy" is enough.
    EXPECT_EQ(CallWith("is_instanceof", {vt::Object(inst), Real(100000 + enemyScript)}).real(), 1.0);
    // Empties the table, so the scripts added here cannot be found by later tests.
    scripttable::Clear();

    // A constructor of the wrong kind is reported as the second argument.
    vt::g_reports.clear();
    RValue notCtor = vt::Undefined();
    EXPECT_EQ(CallWith("is_instanceof", {vt::Object(made), notCtor}).real(), 0.0);
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "is_instanceof argument 2 incorrect type (undefined) expecting a Number (ZBGI32)");
}

TEST_F(TypeBuiltins, ConversionsSetTheirKind) {
    RValue hex = vt::Text("ff"), word = vt::Text("word"), yes = vt::Text("true"), num = vt::Text("2.5");
    Result r = CallWith("real", {num});
    EXPECT_EQ(r.kind(), VALUE_REAL);
    EXPECT_EQ(r.real(), 2.5);
    EXPECT_EQ(CallWith("real", {vt::Int64(-7)}).real(), -7.0);
    Result b = CallWith("bool", {yes});
    EXPECT_EQ(b.kind(), VALUE_BOOL);
    EXPECT_EQ(b.real(), 1.0);
    Result i = CallWith("int64", {Real(-3.9)});
    EXPECT_EQ(i.kind(), VALUE_INT64);
    // Truncated toward zero; rounding down would give -4.
    EXPECT_EQ(i.v.i64, -3);
    Result p = CallWith("ptr", {hex});
    EXPECT_EQ(p.kind(), VALUE_PTR);
    // Text is read as hexadecimal, so "ff" gives 255.
    EXPECT_EQ(p.v.bits, 0xFFu);
    EXPECT_TRUE(vt::g_reports.empty());

    // Failed conversions keep the conversion's message and the result's kind.
    Result bad = CallWith("real", {word});
    // A failed conversion still yields a real, so callers can rely on the kind of the result even
    // after a report.
    EXPECT_EQ(bad.kind(), VALUE_REAL);
    CallWith("ptr", {vt::Undefined()});
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "unable to convert string \"word\" to number");
    EXPECT_EQ(vt::g_reports[1], "PTR argument is undefined");
    for (RValue* v : {&hex, &word, &yes, &num}) Value_Free(v);
}

TEST_F(TypeBuiltins, CharactersEncodeAndDecodeUtf8) {
    // The four characters here and below need three, one, two and four bytes, which covers each
    // length UTF-8 has.
    EXPECT_EQ(CallReals("chr", {0x20AC}).text(), "\xE2\x82\xAC");
    EXPECT_EQ(CallReals("chr", {65}).text(), "A");
    EXPECT_EQ(CallReals("chr", {0xE9}).text(), "\xC3\xA9");
    EXPECT_EQ(CallReals("chr", {0x1F600}).text(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(CallReals("chr", {0}).text(), "");
    // Only the low byte counts: 256 leaves 0, which is an empty string, and 0x141 leaves 0x41, the
    // letter "A".
    EXPECT_EQ(CallReals("ansi_char", {256}).text(), "");
    EXPECT_EQ(CallReals("ansi_char", {0x141}).text(), "A");
    RValue euro = vt::Text("\xE2\x82\xAC!"), empty = vt::Text(""), cut = vt::Text("\xE2\x82");
    EXPECT_EQ(CallWith("ord", {euro}).real(), 0x20AC);
    EXPECT_EQ(CallWith("ord", {empty}).real(), 0.0);
    // The two bytes give 2 << 12 and 2 << 6, with zero bits for the absent third, which adds up to
    // 0x2080.
    EXPECT_EQ(CallWith("ord", {cut}).real(), double(0x2080));  // cut short: nothing past the end is read
    for (RValue* v : {&euro, &empty, &cut}) Value_Free(v);
}

TEST_F(TypeBuiltins, HandleParseChecksTheIndex) {
    g_HandleServices.dsExists = [](int32_t kind, int32_t index) { return kind == 1 && index == 3; };
    g_HandleServices.assetFindByName = [](const char* name) { return strcmp(name, "sPlayer") == 0 ? 4 : -1; };
    g_HandleServices.assetHasName = [](int32_t kind, int32_t index) { return kind == 1 && index == 4; };
    struct Row {
        const char* text;
        bool defined;
        uint32_t type;
        int32_t index;
    };
    // Text of the right form gives a reference even when its target is absent; the index then
    // becomes -1, or -4 for an instance. A layer index is kept although no lookup here knows it,
    // and words after the index are ignored. Without the leading "ref", with no third word or with
    // an unknown type name the result is undefined.
    const Row rows[] = {
        {"ref ds_map 3", true, REF_DS_MAP, 3},
        {"ref ds_map 4", true, REF_DS_MAP, -1},
        {"ref instance 5", true, REF_INSTANCE, -4},
        {"ref sprite sPlayer", true, REF_SPRITE, 4},
        {"ref sprite 4 extra", true, REF_SPRITE, 4},
        {"ref sprite sNone", true, REF_SPRITE, -1},
        {"ref layer 12", true, REF_LAYER, 12},
        {"sprite 1", false, 0, 0},
        {"ref sprite", false, 0, 0},
        {"ref nothing 1", false, 0, 0},
    };
    for (const Row& row : rows) {
        RValue text = vt::Text(row.text);
        Result r = CallWith("handle_parse", {text});
        Value_Free(&text);
        // Rows that expect undefined have no type or index to compare; their zeros are fillers.
        if (!row.defined) {
            EXPECT_EQ(r.kind(), VALUE_UNDEFINED) << row.text;
            continue;
        }
        ASSERT_EQ(r.kind(), VALUE_REF) << row.text;
        EXPECT_EQ(Value_RefType(&r.v), row.type) << row.text;
        EXPECT_EQ(Value_RefIndex(&r.v), row.index) << row.text;
    }
    // Text that cannot be parsed is answered by undefined alone and is not reported.
    EXPECT_TRUE(vt::g_reports.empty());
}

}  // namespace
