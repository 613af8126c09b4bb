// JSON for maps and lists: json_encode's text of numbers, escapes, markers,
// nested marked structures and cycles; json_decode's maps from objects, from
// other JSON values and from bad text; filling an existing map.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/function/Ds.h"
#include "runner/function/DsJson.h"
#include "runner/io/Json.h"
#include "runner/run/CodeLoad.h"
#include "tests/function/DsTestFixtures.h"

namespace {

using namespace dst;

class DsJson : public DsFixture {
protected:
    void SetUp() override {
        DsFixture::SetUp();
        // json_encode stands for the whole set of built-ins: registration runs when its name is
        // not found, so a table that is already filled is left alone. The id is an out parameter
        // whose value is not used.
        int32_t id = -1;
        if (!Function_FindIdByName("json_encode", &id)) Builtins_RegisterAll();
    }

    // A map holding key -> value, alone.
    Owned MapOf(RValue key, RValue value) {
        Owned map = Call("ds_map_create");
        Call("ds_map_add", {R(map), key, value});
        return map;
    }
    std::string Encode(const Owned& map) { return Call("json_encode", {R(map)}).Str(); }
    // Takes a bare RValue so that a test can also descend into a value it has just found, as in
    // Find(a.v, "b").
    Owned Find(const RValue& map, const char* key) { return Call("ds_map_find_value", {map, Text(key)}); }
    int32_t MapCount() { return DsMap_GetStats(nullptr, nullptr); }
};

TEST_F(DsJson, EncodeScalarsAndEscapes) {
    // Reals keep a decimal part even when whole: 3 becomes 3.0. NaN and infinity have no JSON
    // number form, so they travel as strings between @@ and $$. The int64 1 << 40 fits a double
    // exactly and is written as a plain number; the round-trip test at the end covers one that
    // does not fit.
    struct Case {
        RValue value;
        const char* json;
    } cases[] = {
        {Real(3), "{\"k\":3.0}"},
        {Real(0.5), "{\"k\":0.5}"},
        {Real(NAN), "{\"k\":\"@@nan$$\"}"},
        {Real(-INFINITY), "{\"k\":\"@@-infinity$$\"}"},
        {Bool(1), "{\"k\":true}"},
        {Int64(int64_t(1) << 40), "{\"k\":1099511627776.0}"},
        {Text("a/b\"c\\\n\t\x01"), "{\"k\":\"a\\/b\\\"c\\\\\\n\\t\\u0001\"}"},
        {Undefined(), "{\"k\":null}"},
    };
    for (Case& c : cases) {
        Owned map = MapOf(Text("k"), c.value);
        EXPECT_EQ(Encode(map), c.json) << c.json;
    }
    // A key that is not a string is written in its text form.
    Owned numbered = MapOf(Real(5), Text("five"));
    EXPECT_EQ(Encode(numbered), "{\"5\":\"five\"}");
    // A true second argument gives the indented form, with line breaks and two spaces before the
    // entry.
    EXPECT_EQ(Call("json_encode", {R(numbered), Bool(1)}).Str(), "{\n  \"5\":\"five\"\n}");
}

TEST_F(DsJson, EncodeNestedMarkedStructuresAndCycles) {
    Owned outer = Call("ds_map_create");
    Owned inner = Call("ds_map_create");
    Owned list = Call("ds_list_create");
    Call("ds_list_add", {R(list), Real(1), Text("x")});
    Call("ds_map_add_list", {R(inner), Text("l"), R(list)});
    Call("ds_map_add_map", {R(outer), Text("in"), R(inner)});
    EXPECT_EQ(Encode(outer), "{\"in\":{\"l\":[1.0,\"x\"]}}");
    // A marked id that names nothing any more is written as null.
    Owned gone = Call("ds_list_create");
    Call("ds_map_add_list", {R(inner), Text("gone"), R(gone)});
    Call("ds_list_destroy", {R(gone)});
    // The search is for a fragment because inner also holds "l" and the test leaves the order of
    // the two keys open. No list is created between the destroy and this call; one that took the
    // freed slot would be reached through the mark.
    EXPECT_EQ(Encode(inner).find("\"gone\":null") != std::string::npos, true) << Encode(inner);

    // The same number without the mark is only a number.
    Owned plain = MapOf(Text("l"), Real(Value_RefIndex(&list.v)));
    // The number is the slot of a living list, so nothing but the missing mark keeps the list's
    // contents out of the text. For slot 0 the text is {"l":0.0}.
    EXPECT_EQ(Encode(plain), "{\"l\":" + std::to_string(Value_RefIndex(&list.v)) + ".0}");

    // A map marked to hold itself: the way back is null.
    Owned self = Call("ds_map_create");
    Call("ds_map_add_map", {R(self), Text("me"), R(self)});
    EXPECT_EQ(Encode(self), "{\"me\":null}");

    // An id that names no map gives the empty string and no message.
    EXPECT_EQ(Call("json_encode", {Real(999)}).Str(), "");
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(DsJson, MapsNestedDeeperThanTheParserReadsAreRefused) {
    // n maps, each holding the next under "in", the innermost the number 1.
    auto chain = [&](int n) {
        // Needs n of at least 1, because back() on an empty vector is undefined. maps[0] is the
        // outermost map, the one to encode.
        std::vector<Owned> maps;
        for (int i = 0; i < n; ++i) maps.push_back(Call("ds_map_create"));
        Call("ds_map_add", {R(maps.back()), Text("in"), Real(1)});
        for (int i = n - 1; i > 0; --i) Call("ds_map_add_map", {R(maps[i - 1]), Text("in"), R(maps[i])});
        return maps;
    };
    std::vector<Owned> readable = chain(127);  // 128 levels with the number
    const std::string text = Encode(readable[0]);
    // A level costs the six characters {"in": and one closing brace, and the innermost 1 is
    // written as 1.0, which gives 127 * 7 + 3 = 892.
    EXPECT_EQ(text.size(), 127 * 7 + 3u);
    Owned decoded = Call("json_decode", {Text(text.c_str())});
    EXPECT_TRUE(Call("ds_exists", {R(decoded), Real(1)}).Real());
    // Text that cannot be read comes back as a string under "default", so undefined here shows
    // that the parser accepted the full depth.
    EXPECT_EQ(Find(R(decoded), "default").Kind(), VALUE_UNDEFINED);  // read as the object it is
    EXPECT_TRUE(g_reports.empty());
    std::vector<Owned> deep = chain(2000);
    Owned r = Call("json_encode", {R(deep[0])});
    // Too deep a structure gives undefined and a report, unlike an id that names no map, which
    // gives the empty string and no report.
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), "json_encode : value nested deeper than 128 levels");
}

TEST_F(DsJson, DecodeAnObjectIntoNestedMapsAndLists) {
    Owned map = Call("json_decode", {Text("{\"a\":{\"b\":[1,true,null,{\"c\":2}]},\"t\":false,"
                                          "\"big\":4294967296,\"nan\":\"@@nan$$\",\"s\":\"x\\/y\\u00e9\"}")});
    ASSERT_EQ(Value_RefType(&map.v), REF_DS_MAP);
    EXPECT_TRUE(Call("ds_map_is_map", {R(map), Text("a")}).Real());
    Owned a = Find(map.v, "a");
    EXPECT_TRUE(Call("ds_map_is_list", {a.v, Text("b")}).Real());
    Owned b = Find(a.v, "b");
    EXPECT_EQ(Num("ds_list_size", {b.v}), 4);
    Owned one = Call("ds_list_find_value", {b.v, Real(0)});
    Owned yes = Call("ds_list_find_value", {b.v, Real(1)});
    EXPECT_EQ(one.Kind(), VALUE_REAL);
    EXPECT_EQ(yes.Kind(), VALUE_REAL);  // booleans become reals in maps and lists
    EXPECT_EQ(yes.Real(), 1);
    EXPECT_EQ(Call("ds_list_find_value", {b.v, Real(2)}).Kind(), VALUE_UNDEFINED);
    // The object inside the array arrives as a map id that carries the map mark, so a later encode
    // can follow it.
    EXPECT_TRUE(Call("ds_list_is_map", {b.v, Real(3)}).Real());

    Owned no = Find(map.v, "t");
    EXPECT_EQ(no.Kind(), VALUE_REAL);
    EXPECT_EQ(no.Real(), 0);
    Owned big = Find(map.v, "big");
    // 4294967296 is 2^32 and arrives as an int64, while the small 1 in the list arrived as a real.
    // The kind is asserted first because i64 is read directly on the next line.
    ASSERT_EQ(big.Kind(), VALUE_INT64);
    EXPECT_EQ(big.v.i64, int64_t(4294967296));
    EXPECT_TRUE(isnan(Find(map.v, "nan").Real()));
    EXPECT_EQ(Find(map.v, "s").Str(), "x/y\xc3\xa9");
}

TEST_F(DsJson, DecodeWrapsEverythingElseUnderDefault) {
    Owned array = Call("json_decode", {Text("[1,2]")});
    EXPECT_TRUE(Call("ds_map_is_list", {R(array), Text("default")}).Real());
    EXPECT_EQ(Num("ds_list_size", {Find(array.v, "default").v}), 2);

    struct Case {
        // The kind decides which of the last two fields is compared: text for strings, number for
        // reals. The word null is proper JSON, yet it ends up as the string "null", just as
        // unreadable text is kept whole.
        RValue argument;
        uint32_t kind;
        const char* text;
        double number;
    } cases[] = {
        {Text("hello"), VALUE_STRING, "hello", 0},  // no JSON: the whole text
        {Text("null"), VALUE_STRING, "null", 0},
        {Text("{\"a\":"), VALUE_STRING, "{\"a\":", 0},
        {Text("12"), VALUE_REAL, "", 12},
        {Text("\"word\""), VALUE_STRING, "word", 0},
        {Text("true"), VALUE_REAL, "", 1},
        {Real(7), VALUE_REAL, "", 7},  // not a string: its number
    };
    for (Case& c : cases) {
        Owned map = Call("json_decode", {c.argument});
        ASSERT_EQ(Value_RefType(&map.v), REF_DS_MAP);
        Owned entry = Find(map.v, "default");
        ASSERT_EQ(entry.Kind(), c.kind) << c.text;
        if (c.kind == VALUE_STRING) {
            EXPECT_EQ(entry.Str(), c.text);
        }
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(entry.Real(), c.number);
        }
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(DsJson, EncodeThenDecodeGivesTheSameStructure) {
    Owned outer = Call("ds_map_create");
    Owned list = Call("ds_list_create");
    Owned inner = Call("ds_map_create");
    // This goes in as an ordinary string, but it has the marker's form, so decoding turns it into
    // infinity. Encoding infinity writes the same marker again, which lets the two texts match at
    // the end.
    Call("ds_map_add", {R(inner), Text("deep"), Text("@@infinity$$")});
    // (1 << 60) + 1 needs 61 significant bits and a double holds 53, so as a plain number it would
    // come back as 1 << 60.
    Call("ds_list_add", {R(list), Real(2.25), Int64((int64_t(1) << 60) + 1), R(inner)});
    Call("ds_list_mark_as_map", {R(list), Real(2)});
    Call("ds_map_add_list", {R(outer), Text("list"), R(list)});
    std::string text = Encode(outer);

    Owned back = Call("json_decode", {Text(text.c_str())});
    Owned l = Find(back.v, "list");
    EXPECT_EQ(Num("ds_list_size", {l.v}), 3);
    EXPECT_EQ(Call("ds_list_find_value", {l.v, Real(0)}).Real(), 2.25);
    Owned huge = Call("ds_list_find_value", {l.v, Real(1)});
    ASSERT_EQ(huge.Kind(), VALUE_INT64);
    EXPECT_EQ(huge.v.i64, (int64_t(1) << 60) + 1);  // travelled as the int64 marker
    EXPECT_TRUE(Call("ds_list_is_map", {l.v, Real(2)}).Real());
    // The temporary Owned lives until the end of the full expression, so its .v can still be used
    // while Find runs.
    Owned deep = Find(Call("ds_list_find_value", {l.v, Real(2)}).v, "deep");
    EXPECT_TRUE(isinf(deep.Real()));
    // Whole texts can be compared because both maps hold a single key, so key order cannot make
    // them differ.
    EXPECT_EQ(Encode(back), text);
}

}  // namespace
