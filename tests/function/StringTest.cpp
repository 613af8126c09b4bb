// String built-ins: text forms and placeholders, joining, positions and
// slices with the range rule, searches, case and filters, replacing, trimming
// and splitting, on well-formed and malformed UTF-8.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/function/ArrayTestFixture.h"

namespace {

using ft::TextOf;

class StringBuiltins : public ft::BuiltinFixture {
protected:
    // The text of a string result, or a marker for another kind.
    std::string Text(const char* name, std::initializer_list<RValue> args) {
        // A call that was refused shows up as "<undefined>", which keeps it apart from a call that
        // returned an empty string.
        RValue& r = Call(name, args);
        if (r.kind != VALUE_STRING) return "<" + std::string(Value_KindName(&r)) + ">";
        // The length word also carries the static-string flag, so that bit is masked off before
        // the length is used.
        return std::string(r.str->text, r.str->length & ~kRefStringStatic);
    }
};

// ---- text forms and formatting ----

TEST_F(StringBuiltins, TextForms) {
    // Whole numbers print without decimals and others with two, so 0.333 gives "0.33" and 0.001
    // gives "0.00". The value 1e20 is whole but lies beyond the 64-bit integer range, and it
    // prints with two decimals. Negative zero loses its sign.
    struct Case {
        RValue value;
        const char* expected;
    };
    const Case cases[] = {
        {N(3), "3"},      {N(-0.0), "0"},           {N(0.001), "0.00"},   {N(2.5), "2.50"},
        {N(0.333), "0.33"}, {N(-0.5), "-0.50"}, {N(1e20), "100000000000000000000.00"},
        {U(), "undefined"}, {B(true), "1"},       {Nums({1, 2}), "[ 1,2 ]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text("string", {c.value}), c.expected) << c.expected;
    // When the first argument is not a string there is no format to fill, so the extra values are
    // ignored.
    EXPECT_EQ(Text("string", {N(5), S("x")}), "5");
    EXPECT_EQ(Text("string", {}), "");
}

TEST_F(StringBuiltins, Placeholders) {
    // A placeholder is replaced only if its number is in range and written without a leading zero;
    // "{2}" with two values and "{01}" stay as they are. Doubled braces shrink to single ones, but
    // only when there are values: "{{0}}" with no values comes back unchanged. In the last row
    // 0xC3 announces a two-byte character and so takes the brace with it, leaving "0}" as plain
    // text.
    struct Case {
        const char* format;
        std::vector<const char*> values;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}-{1}-{0}", {"7", "x"}, "7-x-7"},
        {"{2}", {"a", "b"}, "{2}"},
        {"{{0}}", {"a"}, "{0}"},
        {"{{0}}", {}, "{{0}}"},
        {"{01}{1}", {"a", "b"}, "{01}b"},
        {"{1}{10}", {"a", "b"}, "b{10}"},
        {"a{ b}c}", {"x"}, "a{ b}c}"},
        {"\xC3\xA9{0}\xE2\x82\xAC", {"!"}, "\xC3\xA9!\xE2\x82\xAC"},
        {"\xC3{0}", {"!"}, "\xC3{0}"},  // the brace belongs to the malformed character
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = {S(c.format)};
        for (const char* v : c.values) args.push_back(S(v));
        RValue& r = Keep(U());
        std::vector<const char*> texts(c.values.begin(), c.values.end());
        // Calls the formatter directly with plain C strings, so these rows do not depend on how
        // values are turned into text; the built-in calls after the loop cover that part.
        String_FormatPlaceholders(&r, c.format, texts.data(), static_cast<int>(texts.size()));
        EXPECT_EQ(std::string(r.str->text), c.expected) << c.format;
    }
    EXPECT_EQ(Text("string", {S("{0}-{1}-{0}"), N(7), S("x")}), "7-x-7");
    EXPECT_EQ(Text("string_ext", {S("{{0}}"), Nums({})}), "{{0}}");
    EXPECT_EQ(Text("string_ext", {S("{0}{1}"), A({N(1), S("b")})}), "1b");
    EXPECT_EQ(Text("string_ext", {N(1), Nums({})}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_ext :: argument 0 is not a string");
    Call("string_ext", {S("x"), N(1)});
    EXPECT_EQ(LastReport(), "string_ext :: argument 1 is not an array");
}

TEST_F(StringBuiltins, FixedWidthNumbers) {
    // The first count is the room before the point and the second the decimals. The whole field is
    // 4 + 1 + 2 = 7 characters wide, so "3.14" gets three spaces. With no decimals the point takes
    // no room, as in " 42".
    EXPECT_EQ(Text("string_format", {N(3.14159), N(4), N(2)}), "   3.14");
    EXPECT_EQ(Text("string_format", {N(42), N(3), N(0)}), " 42");
    EXPECT_EQ(Text("string_format", {N(-1.5), N(1), N(1)}), "-1.5");
    // A number wider than its field is printed whole, not cut. In the next call the negative
    // counts act as 0.
    EXPECT_EQ(Text("string_format", {N(12345), N(2), N(0)}), "12345");
    EXPECT_EQ(Text("string_format", {N(1), N(-3), N(-1)}), "1");
    EXPECT_EQ(Text("string_format", {S("abc"), N(9), N(9)}), "abc");
    // Wider than the first buffer: grows rather than overflowing.
    EXPECT_EQ(Text("string_format", {N(1), N(300), N(0)}).size(), 300u);
    // The field is 0 + 1 + 400 = 401 wide, but the text "1." with 400 decimals needs 402
    // characters, so the text decides the size.
    EXPECT_EQ(Text("string_format", {N(1), N(0), N(400)}).size(), 402u);
}

TEST_F(StringBuiltins, FormatWithHugeCountsAsksForNoMoreThanItsResult) {
    // Past the places where a double's exact form ends the decimals are
    // zeros: the text still equals the C library's, which is asked for no
    // more places than that.
    const double values[] = {1.0 / 3, 5e-324, -2.5, 1e300, -0.0};
    for (double x : values) {
        // The smallest positive double is 2^-1074, whose exact decimal form has 1074 places, and
        // no double needs more. The counts test that edge, one place past it and far past it.
        for (int decimals : {1074, 1075, 3000}) {
            std::vector<char> expected(8000);
            // The width passed here follows the rule of string_format: room before the point, the
            // point, then the decimals. The longest text, 1e300 with 3000 decimals, takes 301 + 1
            // + 3000 = 3302 characters and fits the buffer.
            snprintf(expected.data(), expected.size(), "%*.*f", 5 + decimals + 1, decimals, x);
            EXPECT_EQ(Text("string_format", {N(x), N(5), N(decimals)}), expected.data()) << x << " " << decimals;
        }
    }
    // The field is 2 + 1 + 3000 = 3003 wide although infinity has no decimals, so the three
    // letters follow 3000 spaces.
    EXPECT_EQ(Text("string_format", {N(INFINITY), N(2), N(3000)}), std::string(3000, ' ') + "inf");
    EXPECT_EQ(Text("string_format", {N(1), N(1000000), N(0)}).size(), 1000000u);
    // A result longer than a string can be is refused before it is made.
    EXPECT_EQ(Text("string_format", {N(1), N(0), N(2147483646)}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_format :: result of 2147483648 bytes is too long for a string");
    // The two counts and the point add up to 4294967295, so the sum has to be formed in more than
    // 32 signed bits to be refused and not wrap to a small number.
    EXPECT_EQ(Text("string_format", {N(NAN), N(2147483647), N(2147483647)}), "<undefined>");
    // Even 2147483647 bytes is refused, so the limit lies below the largest signed 32-bit value.
    EXPECT_EQ(Text("string_format", {N(1), N(2147483647), N(0)}), "<undefined>");
}

TEST_F(StringBuiltins, ConcatJoinRepeatAndHashes) {
    EXPECT_EQ(Text("string_concat", {S("a")}), "a");
    EXPECT_EQ(Text("string_concat", {S("a"), N(1), U()}), "a1undefined");
    EXPECT_EQ(Text("string_concat", {}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_concat :: needs at least 1 argument to operate on");
    RValue parts = A({S("a"), S("b"), S("c")});
    EXPECT_EQ(Text("string_concat_ext", {parts}), "abc");
    // Offsets into the array count from 0, and negative ones from its end. Offset -1 is "c", and a
    // count of -2 walks backward over two elements, giving "cb".
    EXPECT_EQ(Text("string_concat_ext", {parts, N(-1), N(-2)}), "cb");
    // A count of 0 is a valid empty range and gives an empty string, not undefined.
    EXPECT_EQ(Text("string_concat_ext", {parts, N(1), N(0)}), "");
    EXPECT_EQ(Text("string_concat_ext", {S("a")}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_concat_ext :: argument 0 is not an array");
    EXPECT_EQ(Text("string_join", {S(", ")}), "");
    EXPECT_EQ(Text("string_join", {S(", "), N(1), N(2), N(3)}), "1, 2, 3");
    // Offset 2 is the third element, and the count of -3 walks back to the first one. The
    // separator goes between the pieces in the order they are visited.
    EXPECT_EQ(Text("string_join_ext", {S("-"), parts, N(2), N(-3)}), "c-b-a");
    EXPECT_EQ(Text("string_join_ext", {S("-"), Nums({})}), "");
    EXPECT_EQ(Text("string_join_ext", {S("-"), N(1)}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_join_ext :: argument 1 is not an array");
    EXPECT_EQ(Text("string_repeat", {S("ab"), N(3)}), "ababab");
    EXPECT_EQ(Text("string_repeat", {S("ab"), N(0)}), "");
    EXPECT_EQ(Text("string_repeat", {S("ab"), N(-2)}), "");
    // Two bytes repeated 2000000000 times would be 4000000000 bytes, more than a signed 32-bit
    // length can hold, so the call is refused.
    EXPECT_EQ(Text("string_repeat", {S("ab"), N(2000000000)}), "<undefined>");
    EXPECT_EQ(Text("string_hash_to_newline", {S("a#b")}), "a\r\nb");
    // A backslash directly before the hash keeps the hash and is dropped itself. With two
    // backslashes only the one next to the hash goes, and a backslash before another character
    // stays.
    EXPECT_EQ(Text("string_hash_to_newline", {S("a\\#b")}), "a#b");
    EXPECT_EQ(Text("string_hash_to_newline", {S("a\\\\#b")}), "a\\#b");
    EXPECT_EQ(Text("string_hash_to_newline", {S("\\a#")}), "\\a\r\n");
}

// ---- positions and slices ----

TEST_F(StringBuiltins, CharactersAndBytesAtPositions) {
    // Positions count from 1, and each call treats the ends in its own way. string_char_at reads
    // positions below 1 as 1 and gives an empty string past the end. string_ord_at gives 0 one
    // place past the end and -1 beyond that. string_byte_at clamps at both ends, so position 99 in
    // "abc" gives 99, the code of "c".
    struct Case {
        const char* name;
        const char* text;
        double position;
        const char* expected;
    };
    const Case cases[] = {
        {"string_char_at", "abc", 0, "a"},       {"string_char_at", "abc", 1, "a"},
        {"string_char_at", "abc", -5, "a"},      {"string_char_at", "abc", 3, "c"},
        {"string_char_at", "abc", 4, ""},        {"string_char_at", "abc", 10, ""},
        {"string_char_at", "a\xC3\xA9" "b", 2, "\xC3\xA9"},
        {"string_char_at", "a\xE2\x82", 2, "\xE2\x82"},  // cut short by the terminator
        {"string_ord_at", "abc", 4, "0"},        {"string_ord_at", "abc", 5, "-1"},
        {"string_ord_at", "a\xC3\xA9", 2, "233"},
        {"string_byte_at", "abc", 0, "97"},      {"string_byte_at", "abc", 99, "99"},
        {"string_byte_at", "", 1, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(&Call(c.name, {S(c.text), N(c.position)})), c.expected) << c.name << " " << c.position;
    }
    // The literal is split because a hex escape takes in every hex digit that follows; written in
    // one piece, the "a" would become part of the escape.
    EXPECT_EQ(Show("string_length", {S("\xC3\xA9" "a")}), "2");
    EXPECT_EQ(Show("string_byte_length", {S("\xC3\xA9" "a")}), "3");
    EXPECT_EQ(Show("string_length", {N(123)}), "3");
    // A number is measured by its text form, and 2.5 becomes "2.50".
    EXPECT_EQ(Show("string_length", {N(2.5)}), "4");
    // A zero byte ends the string, so the text after position 2 is lost as well.
    EXPECT_EQ(Text("string_set_byte_at", {S("abc"), N(2), N(0)}), "a");
    // Only the low byte is stored: 0x141 becomes 0x41, the letter "A".
    EXPECT_EQ(Text("string_set_byte_at", {S("abc"), N(2), N(0x141)}), "aAc");
    // Position 4 is one past the last byte. The text comes back unchanged and the call is
    // reported.
    EXPECT_EQ(Text("string_set_byte_at", {S("abc"), N(4), N(65)}), "abc");
    EXPECT_EQ(LastReport(), "string_set_byte_at : index beyond end of string");
}

TEST_F(StringBuiltins, CopyDeleteInsert) {
    // The two calls read negative numbers differently. string_copy takes position -3 as 1 and a
    // negative count as nothing. string_delete counts -1 from the end, so it removes "f", and a
    // negative count runs backward from the position: 4 with -2 removes "d" and "c", leaving
    // "abef". Both cut a count that reaches past the end.
    struct Case {
        const char* name;
        const char* text;
        double position, count;
        const char* expected;
    };
    const Case cases[] = {
        {"string_copy", "abcdef", 2, 3, "bcd"},    {"string_copy", "abcdef", 5, 10, "ef"},
        {"string_copy", "abcdef", 9, 1, ""},       {"string_copy", "abcdef", 2, 0, ""},
        {"string_copy", "abcdef", 2, -1, ""},      {"string_copy", "abcdef", -3, 2, "ab"},
        {"string_copy", "\xC3\xA9t\xC3\xA9", 2, 2, "t\xC3\xA9"},
        {"string_delete", "abcdef", 2, 2, "adef"}, {"string_delete", "abcdef", -1, 1, "abcde"},
        {"string_delete", "abcdef", 4, -2, "abef"}, {"string_delete", "abcdef", 0, 1, "bcdef"},
        {"string_delete", "abcdef", 3, 100, "ab"},  {"string_delete", "", 1, 1, ""},
        {"string_delete", "a\xC3\xA9" "b", 2, 1, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.name, {S(c.text), N(c.position), N(c.count)}), c.expected)
            << c.name << " " << c.text << " " << c.position << " " << c.count;
    }
    // The new text goes in front of the character at the position. Position 4 is just past the end
    // of "abc" and appends, as does any position further out.
    EXPECT_EQ(Text("string_insert", {S("X"), S("abc"), N(1)}), "Xabc");
    EXPECT_EQ(Text("string_insert", {S("X"), S("abc"), N(4)}), "abcX");
    EXPECT_EQ(Text("string_insert", {S("X"), S("abc"), N(40)}), "abcX");
    EXPECT_EQ(Text("string_insert", {S("X"), S("\xC3\xA9\xC3\xA9"), N(2)}), "\xC3\xA9X\xC3\xA9");
}

TEST_F(StringBuiltins, Searches) {
    // The position and count calls work in characters, starting at 1, with 0 for not found.
    // Matches may overlap, so "aa" occurs three times in "aaaa", and a lone continuation byte does
    // not match inside a character. Empty text is found at 1 going forward, at the last character
    // going backward, and once per character when counted. The starts and ends checks take the
    // searched text first, the others take it second.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* expected;
    };
    const Case cases[] = {
        {"string_pos", {S("b"), S("abcb")}, "2"},
        {"string_last_pos", {S("b"), S("abcb")}, "4"},
        {"string_pos_ext", {S("b"), S("abcb"), N(3)}, "4"},
        {"string_last_pos_ext", {S("b"), S("abcb"), N(3)}, "2"},
        {"string_last_pos_ext", {S("b"), S("abcb"), N(40)}, "4"},
        {"string_last_pos_ext", {S("b"), S("abcb"), N(-1)}, "0"},
        {"string_pos_ext", {S("b"), S("abcb"), N(-1)}, "0"},
        {"string_pos", {S(""), S("abc")}, "1"},
        {"string_pos", {S("abcd"), S("abc")}, "0"},
        {"string_pos", {S("z"), S("abc")}, "0"},
        {"string_last_pos", {S("z"), S("")}, "0"},
        {"string_last_pos", {S(""), S("abc")}, "3"},
        {"string_pos", {S("c"), S("\xC3\xA9\xC3\xA9" "c")}, "3"},
        {"string_last_pos", {S("\xC3\xA9"), S("\xC3\xA9" "a\xC3\xA9" "b")}, "3"},
        {"string_pos", {S("b"), S("\x80" "bb")}, "2"},  // the first b belongs to the 0x80 character
        {"string_count", {S("aa"), S("aaaa")}, "3"},
        {"string_count", {S(""), S("abc")}, "3"},
        {"string_count", {S("\xA9"), S("\xC3\xA9\xC3\xA9")}, "0"},
        {"string_starts_with", {S("abc"), S("")}, "1"},
        {"string_ends_with", {S("abc"), S("")}, "1"},
        {"string_starts_with", {S("ab"), S("abc")}, "0"},
        {"string_ends_with", {S("ab"), S("abc")}, "0"},
        {"string_starts_with", {S("abc"), S("ab")}, "1"},
        {"string_ends_with", {S("abc"), S("bc")}, "1"},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(c.name, &id));
        // The rows are const and the call takes pointers to changeable values, so each row is
        // copied. The vector must not grow once the pointers are taken, or they would point at
        // freed storage.
        std::vector<RValue> args = c.args;
        std::vector<RValue*> pointers;
        for (RValue& v : args) pointers.push_back(&v);
        RValue& r = Keep(U());
        Builtin_CallByIndex(nullptr, nullptr, &r, static_cast<int>(args.size()), id, pointers.data());
        EXPECT_EQ(TextOf(&r), c.expected) << c.name << " " << TextOf(&args[0]) << " in " << TextOf(&args[1]);
    }
}

TEST_F(StringBuiltins, ForeachWalksTheRangeEitherWay) {
    Call("string_foreach", {S("abc"), F("f_record")});
    // Each entry holds the character and its position, counted from 1 in characters even when the
    // walk runs backward.
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"a,1", "b,2", "c,3"}));
    ft::g_calls.clear();
    Call("string_foreach", {S("abc"), F("f_record"), N(-1), N(-3)});
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"c,3", "b,2", "a,1"}));
    ft::g_calls.clear();
    // Position 3 is the euro sign although it starts at byte 4, so the backward walk has to step
    // over whole characters.
    Call("string_foreach", {S("\xC3\xA9x\xE2\x82\xAC"), F("f_record"), N(3), N(-2)});
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"\xE2\x82\xAC,3", "x,2"}));
    ft::g_calls.clear();
    // Neither a count of 0 nor an empty text may call the function.
    Call("string_foreach", {S("abc"), F("f_record"), N(2), N(0)});
    Call("string_foreach", {S(""), F("f_record")});
    EXPECT_TRUE(ft::g_calls.empty());
    // The function drops the only other reference to the text it walks.
    ft::g_calls.clear();
    Value_InitString(&ft::g_droppedText, "xyz");
    RValue text = ft::g_droppedText;
    Call("string_foreach", {text, F("f_drop_text")});
    // All three characters still arrive, so the walk has to keep the text alive by itself for as
    // long as it runs.
    EXPECT_EQ(ft::g_calls, (std::vector<std::string>{"x,1", "y,2", "z,3"}));
    Call("string_foreach", {S("abc"), N(-7)});
    EXPECT_EQ(LastReport(), "string_foreach :: argument 1 is neither a method or a function");

    // Fractional positions and counts are truncated toward zero first.
    struct Case {
        double position, count;
        std::vector<std::string> calls;
    };
    // Truncation turns -0.5 into 0, which starts at the first character; rounding down would give
    // -1 and start at the last. Likewise -1.5 and -2.5 become -1 and -2, which visits "c" and then
    // "b".
    const Case cases[] = {
        {0.5, 3, {"a,1", "b,2", "c,3"}},
        {-0.5, 3, {"a,1", "b,2", "c,3"}},
        {-1.5, -2.5, {"c,3", "b,2"}},
    };
    for (const Case& c : cases) {
        ft::g_calls.clear();
        Call("string_foreach", {S("abc"), F("f_record"), N(c.position), N(c.count)});
        EXPECT_EQ(ft::g_calls, c.calls) << c.position << " " << c.count;
    }
    // A wrong-kind position is read as a whole number.
    ft::g_calls.clear();
    Call("string_foreach", {S("abc"), F("f_record"), U()});
    // This message counts arguments from 1, while the one about the function counts from 0.
    EXPECT_EQ(LastReport(), "string_foreach argument 3 incorrect type (undefined) expecting a Number (ZBGI32)");
}

// ---- changed copies ----

TEST_F(StringBuiltins, CaseAndFilters) {
    // A changed character may take fewer bytes than before, so the result cannot reuse the old
    // length. A character cut off after E2 82 is decoded with zero bits for its absent last byte,
    // giving U+2080, and written back as E2 82 80. The filters keep ASCII letters and digits only;
    // the underscore is dropped too.
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"string_upper", "caf\xC3\xA9", "CAF\xC3\x89"},
        {"string_lower", "\xC4\xB0X", "ix"},                  // U+0130 (2 bytes) -> i (1 byte)
        {"string_lower", "\xE1\xBA\x9E", "\xC3\x9F"},         // U+1E9E (3 bytes) -> U+00DF (2 bytes)
        {"string_upper", "\xF0\x9F\x98\x80" "a", "\xF0\x9F\x98\x80" "A"},
        {"string_upper", "a\xE2\x82", "A\xE2\x82\x80"},       // a cut character is re-encoded whole
        {"string_digits", "a1b2", "12"},
        {"string_letters", "a1b2", "ab"},
        {"string_letters", "\xC3\xA9z", "z"},                 // judged by its first byte
        {"string_lettersdigits", "a1-_ \xC3\xA9" "9", "a19"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.name, {S(c.text)}), c.expected) << c.name << " " << c.text;
}

TEST_F(StringBuiltins, Replace) {
    // After a match the scan goes on behind it, so matches do not overlap: "aaaa" holds two of
    // "aa" and becomes "bb". Inserted text is not scanned again, or replacing "a" by "aa" would
    // not end. An empty search text changes nothing. Matches must start on a character boundary,
    // so the "a" taken in by the 0x80 byte stays.
    struct Case {
        const char* name;
        const char* text;
        const char* sub;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"string_replace", "aaa", "aa", "b", "ba"},
        {"string_replace_all", "aaaa", "aa", "b", "bb"},
        {"string_replace_all", "abc", "", "x", "abc"},
        {"string_replace_all", "aa", "a", "aa", "aaaa"},
        {"string_replace_all", "x.y.z", ".", "", "xyz"},
        {"string_replace_all", "\xC3\xA9\xC3\xA9", "\xA9", "!", "\xC3\xA9\xC3\xA9"},
        {"string_replace_all", "\x80" "a,a", "a", "b", "\x80" "a,b"},
        {"string_replace", "abc", "zz", "y", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.name, {S(c.text), S(c.sub), S(c.replacement)}), c.expected) << c.name << " " << c.text;
    }
}

TEST_F(StringBuiltins, TrimWhiteSpaceAndSets) {
    // White space includes more than ASCII: C2 A0 is the no-break space U+00A0 and E3 80 80 the
    // ideographic space U+3000.
    EXPECT_EQ(Text("string_trim", {S(" \t\xC2\xA0word\xE3\x80\x80 ")}), "word");
    EXPECT_EQ(Text("string_trim", {S(" \t\xC2\xA0 ")}), "");
    EXPECT_EQ(Text("string_trim_start", {S("  a b  ")}), "a b  ");
    EXPECT_EQ(Text("string_trim_end", {S("  a b  ")}), "  a b");
    // The set is tried again after each cut: "ab", "a" and "ab" are removed in turn until "x"
    // matches nothing.
    EXPECT_EQ(Text("string_trim_start", {S("abaabx"), A({S("ab"), S("a")})}), "x");
    EXPECT_EQ(Text("string_trim_end", {S("xaxx"), A({S("x")})}), "xa");
    EXPECT_EQ(Text("string_trim", {S("--a--"), A({S(""), S("-")})}), "a");  // an empty string never matches
    EXPECT_EQ(Text("string_trim", {S("xx"), A({S("x")})}), "");
    // One element that is not a string refuses the whole call, and nothing is trimmed.
    EXPECT_EQ(Text("string_trim", {S("a"), A({N(1)})}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_trim :: argument1 should be an array of strings");
    EXPECT_EQ(Text("string_trim_end", {S("a"), N(1)}), "<undefined>");
    EXPECT_EQ(LastReport(), "string_trim_end :: argument 1 is not an array");
    Call("string_trim_start", {});
    EXPECT_EQ(LastReport(), "string_trim_start:: function expects either 1 or 2 arguments");
    Call("string_trim", {S("a"), A({}), N(1)});
    EXPECT_EQ(LastReport(), "string_trim :: function expects either 1 or 2 arguments");
}

TEST_F(StringBuiltins, Split) {
    // The arguments are the text, the delimiter, whether to drop empty pieces, and the largest
    // number of cuts. A maximum of 1 makes one cut and leaves the rest whole, as in "a" and
    // "b,,c". A delimiter at the end yields a last empty piece, and an empty text yields one empty
    // piece unless those are dropped. When nothing is cut, the number 5 is shown without quotes,
    // so it was not turned into a string.
    struct Case {
        std::vector<RValue> args;
        const char* expected;
    };
    const Case cases[] = {
        {{S("a,b,,c"), S(",")}, "[ \"a\",\"b\",\"\",\"c\" ]"},
        {{S("a,b,,c"), S(","), B(true)}, "[ \"a\",\"b\",\"c\" ]"},
        {{S("a,b,,c"), S(","), B(false), N(1)}, "[ \"a\",\"b,,c\" ]"},
        {{S("a,"), S(",")}, "[ \"a\",\"\" ]"},
        {{S(""), S(",")}, "[ \"\" ]"},
        {{S(""), S(","), B(true)}, "[  ]"},
        {{N(5), S("")}, "[ 5 ]"},
        {{N(5), S("5"), B(false), N(0)}, "[ 5 ]"},
        {{S("a::b::"), S("::"), B(true)}, "[ \"a\",\"b\" ]"},
        {{S("\x80,b"), S(",")}, "[ \"\x80,b\" ]"},  // the comma belongs to the 0x80 character
        // A maximum that is not a number is never reached: every delimiter cuts.
        {{S("a,b,c"), S(","), B(false), N(NAN)}, "[ \"a\",\"b\",\"c\" ]"},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName("string_split", &id));
        std::vector<RValue> args = c.args;
        std::vector<RValue*> pointers;
        for (RValue& v : args) pointers.push_back(&v);
        RValue& r = Keep(U());
        Builtin_CallByIndex(nullptr, nullptr, &r, static_cast<int>(args.size()), id, pointers.data());
        EXPECT_EQ(TextOf(&r), c.expected) << TextOf(&args[0]);
    }
    EXPECT_EQ(Show("string_split_ext", {S("a;b,c"), A({S(","), S(";")})}), "[ \"a\",\"b\",\"c\" ]");
    // At each place the delimiters are tried in array order, not longest first. With "," in front,
    // ",," is cut twice and leaves an empty piece; in the next call ",," comes first and is cut
    // once.
    EXPECT_EQ(Show("string_split_ext", {S("a,,b"), A({S(","), S(",,")})}), "[ \"a\",\"\",\"b\" ]");
    EXPECT_EQ(Show("string_split_ext", {S("a,,b"), A({S(",,"), S(",")})}), "[ \"a\",\"b\" ]");
    EXPECT_EQ(Show("string_split_ext", {S("a,b"), Nums({})}), "[ \"a,b\" ]");
    EXPECT_EQ(Show("string_split_ext", {S("a,b"), A({S("")})}), "[ \"a,b\" ]");
    EXPECT_EQ(Show("string_split_ext", {S("a;b;c"), A({S(";")}), B(false), N(1)}), "[ \"a\",\"b;c\" ]");
    // Every ordered comparison with NaN is false, so the limit is not reached here either.
    EXPECT_EQ(Show("string_split_ext", {S("a;b;c"), A({S(";")}), B(false), N(NAN)}), "[ \"a\",\"b\",\"c\" ]");
    // A wrong delimiter argument is reported but still gives an empty array, not undefined as in
    // the trim calls.
    EXPECT_EQ(Show("string_split_ext", {S("a,b"), S(",")}), "[  ]");
    EXPECT_EQ(LastReport(), "string_split_ext :: argument 1 is not an array");
}

}  // namespace
