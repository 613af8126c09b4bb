// Conversions of the object layer: numbers to their shortest text, values to
// text and to numbers, and structs through their "valueOf" and "toString".
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_ObjectConversions.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Value.h"
#include "tests/code/FakeInstances.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// Ignores its self and arguments, so a conversion that ends in 42 can only have got there by
// calling this routine.
void ReturnFortyTwo(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_Free(result);
    Value_InitReal(result, 42);
}

void ReturnName(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_Free(result);
    Value_InitString(result, "a named thing");
}

// Gives back its self: an object, which is no primitive value.
void ReturnSelf(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    Value_Free(result);
    Value_InitObject(result, self);
}

// Shares one result value, m_out, between the helpers and the tests. ToText and the direct calls
// write over it again and again, and TearDown frees the last content.
class ObjConvFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        Value_InitUndefined(&m_out);
        // Structs print through the root prototype's "toString"; it is put
        // back as it was afterwards so other suites see the root unchanged.
        RValue* cell = Object_GetRootPrototype()->FindVarByName("toString");
        // Has to be read before ObjectPrototype_Create, which gives the root its "toString";
        // afterwards the two cases could not be told apart. A member that is present but not
        // callable counts as absent.
        m_rootHadToString = cell != nullptr && JS_IsCallable(cell);
        ObjectPrototype_Create();
    }
    void TearDown() override {
        Value_Free(&m_out);
        RValue* cell = Object_GetRootPrototype()->FindVarByName("toString");
        // The cell is looked up again because SetUp may have found none. It is unset in place, not
        // removed, so the name stays in the root's map with an unset value.
        if (!m_rootHadToString && cell != nullptr) Value_InitUnset(cell);
        ValueFixture::TearDown();
    }
    // Gives s a method member name running routine.
    void AddMethod(ZBObjectBase* s, const char* name, BuiltinRoutine routine) {
        ZBObjectBase* function = FunctionObject_Create(routine, 0, false);
        m_objects.push_back(function);
        s->AddObject(name, function, kPropertyPut);
    }
    // Takes over the value: it is freed here, so the caller must not use or free it afterwards. A
    // failed conversion comes back as "<failed>", which shows up as a text mismatch in the calling
    // test.
    std::string ToText(RValue value) {
        int result = Value_ToStringJS(&m_out, &value);
        // Freed ahead of the check so that the failing path releases it too.
        Value_Free(&value);
        if (result != CONVERT_DONE || Value_Kind(&m_out) != VALUE_STRING) return "<failed>";
        return Value_GetText(&m_out);
    }
    // Takes over the value just as ToText does. The result n needs no free, because a real owns
    // nothing. The expectations do not stop the test, so n.real is read even after a wrong kind
    // was reported.
    double ToNumber(RValue value) {
        RValue n{};
        Value_InitUndefined(&n);
        EXPECT_EQ(Value_ToNumeric(&n, &value, false), CONVERT_DONE);
        Value_Free(&value);
        EXPECT_EQ(Value_Kind(&n), VALUE_REAL);
        return n.real;
    }
    bool m_rootHadToString = false;
    RValue m_out{};
};

using ObjConvNumberText = ObjConvFixture;
using ObjConvText = ObjConvFixture;
using ObjConvNumeric = ObjConvFixture;
using ObjConvStruct = ObjConvFixture;

TEST_F(ObjConvNumberText, ShortestRoundTripLayout) {
    struct Case {
        double d;
        const char* text;
    };
    // Large numbers are written in full while at most 20 zeros follow their digits: 1.23e22 is 123
    // and 20 zeros, but 1.5e22 would be 15 and 21 zeros and so takes an exponent. On the small
    // side 0.000001 is the last power of ten in full, and 1e-7 already has an exponent. Negative
    // zero loses its sign here.
    const Case cases[] = {
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1.23e22, "12300000000000000000000"},
        {1.5e22, "1.5e+22"},
        {1.234e22, "12340000000000000000000"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-0.0, "0"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(Real(c.d)), c.text) << c.d;
}

TEST_F(ObjConvNumberText, SignificantDigitsAndBufferLimits) {
    char buffer[64];
    struct Case {
        double d;
        int digits;
        const char* text;
    };
    // Rounding to fewer digits keeps the magnitude, so 123456 with 2 digits is 120000, and 9.99
    // carries over to 10. Asking for more digits than needed adds no zeros: 2.5 with 5 stays 2.5.
    // At this level negative zero keeps its sign, unlike in Value_ToStringJS.
    const Case cases[] = {
        {1.0 / 3, 3, "0.333"}, {123456, 2, "120000"}, {2.5, 5, "2.5"}, {-0.0, 0, "-0"}, {9.99, 2, "10"},
    };
    for (const Case& c : cases) {
        // The returned pointer stands on the terminating zero, so its distance from the buffer is
        // the text's length.
        char* end = Number_ToText(buffer, c.d, c.digits, sizeof buffer);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(static_cast<size_t>(end - buffer), strlen(c.text));
    }
    EXPECT_EQ(Number_ToText(buffer, 1.5, 0, 9), nullptr);    // less than digits + 10
    // 60 digits ask for at least 70 bytes, and 64 are offered.
    EXPECT_EQ(Number_ToText(buffer, 1.5, 60, 64), nullptr);  // the same with digits
    // 12 bytes pass the digits + 10 check, but the text has 19 characters and a terminating zero.
    EXPECT_EQ(Number_ToText(buffer, 0.30000000000000004, 0, 12), nullptr);  // the text itself does not fit
}

TEST_F(ObjConvText, EveryKindHasItsText) {
    struct Case {
        const char* what;
        RValue value;
        const char* text;
    };
    // A reference prints its index alone, without its type. A kind that has no text of its own
    // still converts with success, to a placeholder.
    const Case cases[] = {
        {"int32", Int32(-12), "-12"},
        {"int64", Int64(1LL << 53), "9007199254740992"},
        {"ref", Ref(REF_SPRITE, 4), "4"},
        {"string", Text("as is"), "as is"},
        {"undefined", Undefined(), "undefined"},
        {"null", KindOnly(VALUE_NULL), "null"},
        {"true", Bool(1), "true"},
        {"false", Bool(0), "false"},
        {"vec3", KindOnly(VALUE_VEC3), "[[unknown]]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.text) << c.what;
    // The result may be written over its own source.
    Value_SetReal(&m_out, 0.5);
    EXPECT_EQ(Value_ToStringJS(&m_out, &m_out), CONVERT_DONE);
    EXPECT_STREQ(Value_GetText(&m_out), "0.5");
}

TEST_F(ObjConvText, StructsPrintThroughToString) {
    ZBObjectBase* named = NewStruct();
    AddMethod(named, "toString", ReturnName);
    EXPECT_EQ(ToText(Object(named)), "a named thing");

    // The root prototype's "toString" lists the members.
    ZBObjectBase* plain = NewStruct();
    plain->AddReal("hp", 3, kPropertyPut);
    EXPECT_EQ(ToText(Object(plain)), "{ hp : 3 }");

    // toString giving an object falls back to valueOf.
    ZBObjectBase* counted = NewStruct();
    AddMethod(counted, "toString", ReturnSelf);
    AddMethod(counted, "valueOf", ReturnFortyTwo);
    EXPECT_EQ(ToText(Object(counted)), "42");

    // Neither gives a primitive: the conversion fails and out stays unset.
    ZBObjectBase* stubborn = NewStruct();
    AddMethod(stubborn, "toString", ReturnSelf);
    // Converted without ToText, which would reduce the failure to "<failed>" and hide the kind
    // left in m_out.
    RValue value = Object(stubborn);
    EXPECT_EQ(Value_ToStringJS(&m_out, &value), CONVERT_FAILED);
    EXPECT_EQ(Value_Kind(&m_out), VALUE_UNSET);
}

TEST_F(ObjConvStruct, SelfContainingStructWarns) {
    ZBObjectBase* s = NewStruct();
    s->AddObject("me", s, kPropertyPut);
    Struct_ToText(&m_out, s);
    EXPECT_STREQ(Value_GetText(&m_out), "{ me : \"Warning: recursive struct found\" }");
    // Hidden members stay out; undefined prints as a word.
    ZBObjectBase* t = NewStruct();
    // The hidden member holds the self-containing struct, so listing it by mistake would bring the
    // warning text back.
    t->AddObject("@@hidden@@", s, kPropertyPut);
    RValue undefined = Undefined();
    t->AddValue("u", &undefined, kPropertyPut);
    Struct_ToText(&m_out, t);
    EXPECT_STREQ(Value_GetText(&m_out), "{ u : undefined }");
    ZBObjectBase* empty = NewStruct();
    Struct_ToText(&m_out, empty);
    // The opening and closing parts each bring their own space, hence two spaces when nothing
    // stands between them.
    EXPECT_STREQ(Value_GetText(&m_out), "{  }");
}

TEST_F(ObjConvNumeric, TextReadsAsNumbers) {
    struct Case {
        const char* text;
        double number;
    };
    // Blank text counts as 0, while one stray character makes the whole text NaN, as does "0x"
    // without digits. The last literal is split so that the 7 does not become part of the
    // hexadecimal escape; its first two bytes are a no-break space in UTF-8, skipped like other
    // white space.
    const Case cases[] = {
        {" 0x1F ", 31}, {"0x", NAN},           {"12abc", NAN}, {"-Infinity", -INFINITY}, {"+Infinity", INFINITY},
        {"", 0},        {" \t\n", 0},          {" 2.5e3 ", 2500}, {".5", 0.5},           {"abc", NAN},
        {"Infinityx", NAN}, {"\xC2\xA0" "7", 7},
    };
    for (const Case& c : cases) {
        double n = ToNumber(Text(c.text));
        // NaN is not equal to itself, so EXPECT_EQ could never pass for these cases.
        if (isnan(c.number)) {
            EXPECT_TRUE(isnan(n)) << c.text;
        } else {
            EXPECT_EQ(n, c.number) << c.text;
        }
    }
    // Hexadecimal text outside the 32-bit range, or asked for, is an int64.
    RValue n{};
    // 0x100000000 is 2^32, one more than 32 bits can hold.
    RValue big = Text("0x100000000");
    EXPECT_EQ(Value_ToNumeric(&n, &big, false), CONVERT_DONE);
    EXPECT_EQ(Value_Kind(&n), VALUE_INT64);
    EXPECT_EQ(n.i64, 1LL << 32);
    Value_Free(&big);
}

TEST_F(ObjConvNumeric, StructsConvertThroughValueOf) {
    ZBObjectBase* counted = NewStruct();
    AddMethod(counted, "valueOf", ReturnFortyTwo);
    EXPECT_EQ(ToNumber(Object(counted)), 42);

    // Inherited through the prototype chain.
    ZBObjectBase* derived = NewStruct();
    // derived has no "valueOf" of its own, so 42 can only come through the prototype.
    derived->prototype = counted;
    EXPECT_EQ(ToNumber(Object(derived)), 42);

    // No valueOf, or one that gives no primitive: NaN.
    EXPECT_TRUE(isnan(ToNumber(Object(NewStruct()))));
    ZBObjectBase* stubborn = NewStruct();
    AddMethod(stubborn, "valueOf", ReturnSelf);
    EXPECT_TRUE(isnan(ToNumber(Object(stubborn))));
    // A valueOf of a kind no method can be is reported.
    ZBObjectBase* odd = NewStruct();
    RValue pointer = PointerBits(16);
    odd->AddValue("valueOf", &pointer, kPropertyPut);
    EXPECT_TRUE(isnan(ToNumber(Object(odd))));
    // Comparing the whole list also proves that the missing "valueOf" and the one returning an
    // object were turned into NaN without a report.
    EXPECT_EQ(g_reports, std::vector<std::string>{"unhandled type for JS_IsCallable 3"});
}

TEST_F(ObjConvNumeric, InstancesGiveTheirId) {
    fakeinst::World world;
    ZBObjectBase* inst = world.Create(world.AddObject("oPlayer"));
    // Nothing gives this instance a "valueOf", yet it converts to its id where a plain struct
    // would give NaN.
    EXPECT_EQ(ToNumber(Object(inst)), world.IdOf(inst));
}

TEST_F(ObjConvNumeric, PrimitivesPassAndOtherKindsFail) {
    RValue text = Text("kept");
    // A string is already primitive, so the number hint does not turn it into a number.
    EXPECT_EQ(Value_ToPrimitive(&m_out, &text, HINT_NUMBER), CONVERT_DONE);
    EXPECT_STREQ(Value_GetText(&m_out), "kept");
    Value_Free(&text);
    RValue array = ArrayOf(NewArray());
    // Arrays are not converted through their elements; they fail with a report, whatever the hint.
    EXPECT_EQ(Value_ToPrimitive(&m_out, &array, HINT_STRING), CONVERT_FAILED);
    EXPECT_EQ(g_reports, std::vector<std::string>{"unhandled type for F_JS_ToPrimitive (2)"});
}

}  // namespace
