// Arabic text made ready for left-to-right drawing: the letter-form table the
// script file lays down at start-up, the class test, the reordering of runs,
// and whole texts shaped (a table of words and their shaped forms), with the
// cache that answers a text seen before.
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/text/TextFixture.h"

using namespace texttest;

namespace {

using Codes = std::vector<uint32_t>;

// Each helper crosses between code points and script values, so the cases below can be written and
// compared as Unicode numbers instead of UTF-8 bytes.
class ArabicText : public Booted {
protected:
    Val Str(const std::string& text) {
        Val v;
        Value_AssignString(v.get(), text.c_str());
        return v;
    }
    // Encodes the codes as UTF-8, runs the whole-text script and decodes its answer. The result is
    // in drawing order, so its first code is the leftmost glyph.
    Codes Shaped(const Codes& text) { return CodePoints(Text(frame->Call(adjust_arabic_text_all, Str(Utf8(text))))); }
    // Columns are the letter's code, its isolated presentation form and three join flags. The
    // caller must have checked that the row exists.
    std::vector<double> Row(int row) {
        std::vector<double> out;
        for (int column = 0; column < 5; ++column) out.push_back(ToReal(global[g::alphabet][row][column]));
        return out;
    }
};

// Comparing hex strings lets a failed case print both texts as readable codes. The buffer has room
// for a space, eight hex digits and the terminator.
std::string Hex(const Codes& codes) {
    std::string out;
    char buffer[12];
    for (uint32_t c : codes) {
        snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", c);
        out += buffer;
    }
    return out;
}

TEST_F(ArabicText, TheLetterFormTableHoldsFortyRowsOfNumbers) {
    // ASSERT, not EXPECT: the loop below indexes all forty rows.
    ASSERT_EQ(Length(global[g::alphabet]), 40);
    int classes[3] = {0, 0, 0};  // never joins, right-joining, dual-joining
    for (int row = 0; row < 40; ++row) {
        ASSERT_EQ(Length(global[g::alphabet][row]), 5) << row;
        for (int column = 0; column < 5; ++column) EXPECT_TRUE(IsNumber(global[g::alphabet][row][column])) << row;
        std::vector<double> r = Row(row);
        // Picks the class from the flags: 1,1,1 sums to 3 and gives class 2; otherwise the first
        // flag is the class, so 1,0,0 gives 1 and 0,0,0 gives 0. The three totals below add up to
        // the forty rows.
        ++classes[int(r[2] + r[3] + r[4] == 3 ? 2 : r[2])];
    }
    EXPECT_EQ(classes[0], 1);
    EXPECT_EQ(classes[1], 16);
    EXPECT_EQ(classes[2], 23);
    struct Telling {
        int row;
        std::vector<double> values;
    };
    // The samples pin the gap in the letter codes: row 25 is 0x621 + 25 = 0x63A, but row 26 jumps
    // to 0x641. The last row is a lam-alef ligature, whose code and isolated form are the same.
    const Telling rows[] = {
        {0, {0x621, 0xFE80, 0, 0, 0}},  {5, {0x626, 0xFE89, 1, 1, 1}},  {6, {0x627, 0xFE8D, 1, 0, 0}},
        {25, {0x63A, 0xFECD, 1, 1, 1}}, {26, {0x641, 0xFED1, 1, 1, 1}}, {29, {0x644, 0xFEDD, 1, 1, 1}},
        {34, {0x649, 0xFEEF, 1, 0, 0}}, {35, {0x64A, 0xFEF1, 1, 1, 1}}, {39, {0xFEFB, 0xFEFB, 1, 0, 0}},
    };
    for (const Telling& t : rows) EXPECT_EQ(Row(t.row), t.values) << t.row;
    // Characters without a row; a ligature is found by its own code.
    for (uint32_t c : {0x640u, 0x63Bu, 0x63Fu, 0x64Eu, 0x67Eu, 0x686u, 0x698u, 0x6A9u, 0x6AFu, 0x6CCu}) {
        // A miss answers -1 and raises no script error, which the error count at the end confirms.
        EXPECT_EQ(ToReal(frame->Call(get_unicode, Str(Utf8({c})), 1)), -1) << std::hex << c;
    }
    EXPECT_EQ(ToReal(frame->Call(get_unicode, Str(Utf8({0xFEF5})), 1)), 0xFEF5);
    EXPECT_EQ(ToReal(frame->Call(get_unicode, Str(""), 1)), -1);
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(ArabicText, TheClassTestCountsLettersTheQuestionMarkAndPresentationForms) {
    struct Case {
        uint32_t code;
        bool arabic;
    };
    // Most cases stand in pairs on either side of a range's edge: 0x61F to 0x63D, 0x641 to 0x64A
    // and 0xFE80 to 0xFEFC. The ranges are wider than the letter table: 0x63D passes here although
    // the table jumps from 0x63A to 0x641. The Arabic comma 0x60C and digit 0x660 do not count as
    // Arabic.
    const Case cases[] = {{0x61E, false}, {0x61F, true},  {0x63D, true},   {0x63E, false},  {0x640, false},
                          {0x641, true},  {0x64A, true},  {0x64B, false},  {0x60C, false},  {0x660, false},
                          {0xFE7F, false}, {0xFE80, true}, {0xFEFC, true}, {0xFEFD, false}, {'A', false}};
    for (const Case& c : cases) {
        Val result = frame->Call(is_arabic_character, Str(Utf8({c.code})));
        EXPECT_EQ(IsTrue(result), c.arabic) << std::hex << c.code;
        // The kind is checked as well, because a truth test alone does not tell a bool from a
        // number.
        EXPECT_EQ(Value_Kind(result.get()), VALUE_BOOL);
    }
}

TEST_F(ArabicText, RunsThatAreNotArabicKeepTheirOrderWithTheirSpacesTidied) {
    struct Case {
        const char* run;
        const char* tidied;
    };
    // Each stretch of spaces shrinks to one, at the ends too. This holds inside a single run; the
    // whole-text script keeps two spaces between words, as a case in the next test shows.
    const Case cases[] = {{"  AB  CD ", " AB CD "}, {"", " "}, {"   ", " "}, {"AB", "AB"}, {"A B", "A B"}};
    for (const Case& c : cases) EXPECT_EQ(Text(frame->Call(adjust_foreign_text, Str(c.run))), c.tidied) << c.run;
    // Runs come back last first, each Arabic run reversed.
    EXPECT_EQ(CodePoints(Text(frame->Call(adjust_substrings, Str(Utf8({0x628, 0x62A, '1', '2', 0x62B, 0x62C}))))),
              (Codes{0x62C, 0x62B, '1', '2', 0x62A, 0x628}));
}

TEST_F(ArabicText, WordsTakeTheirJoinedFormsAndComeBackInVisualOrder) {
    struct Case {
        const char* what;
        Codes text;
        Codes shaped;
    };
    // Words are shaped one by one, then laid out last first. In the sample word, seen takes its
    // initial form 0xFEB3, lam and alef merge into the final ligature 0xFEFC, and meem stays
    // isolated as 0xFEE1 because alef does not join onward; reversed, that is FEE1 FEFC FEB3. A
    // word of one letter keeps its base code, while a letter that stands unjoined in a longer word
    // takes its isolated form.
    const Case cases[] = {
        {"the empty text", {}, {}},
        {"one letter keeps its base code", {0x648}, {0x648}},
        {"two Latin words swap", {'A', 'B', ' ', 'C', 'D'}, {'C', 'D', ' ', 'A', 'B'}},
        {"two spaces stay two", {'A', 'B', ' ', ' ', 'C', 'D'}, {'C', 'D', ' ', ' ', 'A', 'B'}},
        {"a leading space trails", {' ', 'A', 'B'}, {'A', 'B', ' '}},
        {"lam and alef alone", {0x644, 0x627}, {0xFEFB}},
        {"a ligature joined to the letter before", {0x628, 0x644, 0x627}, {0xFEFC, 0xFE91}},
        {"a lam that ends the word", {0x628, 0x644}, {0xFEDE, 0xFE91}},
        {"two lams, one alef", {0x644, 0x644, 0x627}, {0xFEFC, 0xFEDF}},
        {"a letter between right-joining letters", {0x62F, 0x628, 0x62F}, {0xFEAA, 0xFE91, 0xFEA9}},
        {"the letter after hamza starts afresh", {0x621, 0x628, 0x628}, {0xFE90, 0xFE91, 0xFE80}},
        {"a vowel sign breaks the join", {0x628, 0x628, 0x64E, 0x628, 0x628}, {0xFE90, 0xFE91, 0x64E, 0xFE90, 0xFE91}},
        {"a medial letter", {0x628, 0x628, 0x628}, {0xFE90, 0xFE92, 0xFE91}},
        {"alef maksura never starts a join", {0x649, 0x628}, {0xFE8F, 0xFEEF}},
        {"digits keep their order", {0x645, '1', '2'}, {'1', '2', 0xFEE1}},
        {"brackets are not mirrored", {'(', 0x628, ')'}, {')', 0xFE8F, '('}},
        {"the sample word", {0x633, 0x644, 0x627, 0x645}, {0xFEE1, 0xFEFC, 0xFEB3}},
        {"the Arabic question mark goes with its run", {0x645, 0x646, 0x61F}, {0x61F, 0xFEE6, 0xFEE3}},
        {"a Latin question mark is a run of its own", {0x645, 0x646, '?'}, {'?', 0xFEE6, 0xFEE3}},
        {"a line break is part of its word",
         {0x628, ' ', 0x62A, '\n', 0x62B, ' ', 0x62C},
         {0x62C, ' ', 0xFE99, '\n', 0xFE95, ' ', 0x628}},
        {"presentation forms stay, the lam-alef ligature joins", {0xFE91, 0x628, ' ', 0x628, 0xFEFB},
         {0xFEFC, 0xFE91, ' ', 0xFE8F, 0xFE91}},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Shaped(c.text)), Hex(c.shaped)) << c.what;
    EXPECT_EQ(Errors(), 0) << LastError();
}

int g_wordCalls = 0;
// Stands in for the word shaper: counts the call and hands the word back unshaped.
KWL_ROUTINE_NAMED(texttest_CountWord, "texttest_CountWord", 1) {
    ++g_wordCalls;
    Return(arg(0));
}

TEST_F(ArabicText, ATextSeenBeforeIsAnsweredFromTheCache) {
    const std::string text = Utf8({0x633, 0x644, 0x627, 0x645});
    // Must run before the swap, so that the cache holds the properly shaped text.
    Val first = frame->Call(adjust_arabic_text_all, Str(text));
    {
        gametest::ScriptSwap counter(adjust_arabic_text, texttest_CountWord);
        g_wordCalls = 0;
        Val again = frame->Call(adjust_arabic_text_all, Str(text));
        EXPECT_EQ(Text(again), Text(first));
        EXPECT_EQ(g_wordCalls, 0);
        // An unseen text calls the shaper once per word. This also proves that the counter is
        // wired in, so the zero above means a cache hit.
        frame->Call(adjust_arabic_text_all, Str("NEW WORDS"));
        EXPECT_EQ(g_wordCalls, 2);
    }
    // Checked before and after the call, so the entry can only come from that call.
    EXPECT_FALSE(IsTrue(frame->Call(fn::ds_map_exists, global[g::arabic_dict], Str(""))));
    frame->Call(adjust_arabic_text_all, Str(""));
    EXPECT_TRUE(IsTrue(frame->Call(fn::ds_map_exists, global[g::arabic_dict], Str(""))));
    EXPECT_EQ(Errors(), 0) << LastError();
}

// The shaped text goes into the cache through the map's direct add: a cache
// map that is gone is that entry's runtime error, naming the map's id (the
// registry row would name its argument instead).
TEST_F(ArabicText, TheCacheIsFilledThroughTheMapsDirectAdd) {
    frame->Call(adjust_arabic_text_all, Str("A"));
    // Keeps the map's id, which the expected message needs after the map is destroyed.
    Val dict = global[g::arabic_dict];
    frame->Call(fn::ds_map_destroy, dict);
    // The text must be new, or no add would be needed. The shaped text still comes back although
    // storing it fails.
    Val shaped = frame->Call(adjust_arabic_text_all, Str("B"));
    EXPECT_EQ(Text(shaped), "B");
    char expected[96];
    snprintf(expected, sizeof expected, "Data structure with index %d, does not exist", ToInt(dict));
    EXPECT_EQ(LastError(), expected);
    // The report was provoked on purpose, so the fixture's error mark moves up to the current
    // count.
    m_errors = Error_ReportCount();
}

// The table's Arabic texts come out shaped: no base letter is left, and the
// press-any-button prompt reads right to left.
TEST_F(ArabicText, TheTablesArabicTextsShapeIntoPresentationForms) {
    for (int key : {0, 1, 2, 70, 71, 73, 80, 82, 83, 90, 91, 92, 93, 94, 100, 101, 104, 105}) {
        Codes shaped = CodePoints(Text(frame->Call(adjust_arabic_text_all, global[g::translation][17][key])));
        // Without this, an empty result would pass the loop below unchecked.
        ASSERT_FALSE(shaped.empty()) << key;
        for (uint32_t c : shaped) {
            // A one-letter word would keep its base code and fail here, so the listed keys must
            // hold texts without one.
            EXPECT_FALSE(c >= 0x621 && c <= 0x64A) << key << ": " << Hex(shaped);
        }
    }
    // "اضغط على أي زر": four words, the last first.
    Codes prompt = CodePoints(Text(frame->Call(adjust_arabic_text_all, global[g::translation][17][90])));
    // The last word is zain then reh. Neither joins to the letter after it, so both are isolated,
    // and reversal puts reh (0xFEAD) before zain (0xFEAF).
    EXPECT_EQ(Hex(Codes(prompt.begin(), prompt.begin() + 2)), Hex({0xFEAD, 0xFEAF}));
    EXPECT_EQ(Errors(), 0) << LastError();
}

}  // namespace
