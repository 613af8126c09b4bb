// UTF-8 walkers: the stepping rule on well-formed and malformed text, with
// every text in a heap block that ends at its terminator, so the sanitizer
// build catches any read past it.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/function/Function_Utf8.h"

namespace {

// A copy of bytes plus a terminator in a block of exactly that size.
struct Exact {
    // A std::string would not do here: its inline storage or spare capacity can absorb a read past
    // the terminator without the sanitizer noticing.
    std::unique_ptr<char[]> block;
    // Leaves out the terminator, so block[size] is the last byte that may be read.
    size_t size;
    explicit Exact(const std::string& bytes) : block(new char[bytes.size() + 1]), size(bytes.size()) {
        memcpy(block.get(), bytes.data(), bytes.size());
        block[bytes.size()] = '\0';
    }
    const char* get() const { return block.get(); }
};

// The byte length of every step a walker takes, and the code points decoded.
void Walk(const char* text, std::vector<int>* steps, std::vector<uint32_t>* codes) {
    // The loop ends only when a step lands exactly on the terminator. A step that jumped over it
    // would carry the walk outside the block.
    const char* p = text;
    while (*p != '\0') {
        const char* before = p;
        codes->push_back(Utf8_Next(&p));
        steps->push_back(static_cast<int>(p - before));
    }
}

TEST(Utf8, WalksWellFormedAndMalformedTextByTheLeadByte) {
    struct Case {
        const char* what;
        std::string bytes;
        int64_t length;  // Utf8_Length
        std::vector<int> steps;
        std::vector<uint32_t> codes;
    };
    // The lead byte picks the step, and the bytes after it give their low six bits whatever they
    // are. For 0xF8 "ab" the lead gives 8 << 12 = 0x8000, a gives 0x21 << 6 = 0x840 and b gives
    // 0x22, together 0x8862. A terminator ends the step early and the absent bits stay zero: 0xE2
    // 0x82 yields 0x2000 + 0x80 = 0x2080 in two bytes.
    const Case cases[] = {
        {"a e-acute b", "a\xC3\xA9" "b", 3, {1, 2, 1}, {0x61, 0xE9, 0x62}},
        {"stray continuation takes the next byte", "a\x80" "b", 2, {1, 2}, {0x61, 0x22}},
        {"continuation 0xA0 announces three bytes", "\xA0" "AB", 2, {3}, {0x42}},
        {"0xF8 announces three bytes", "\xF8" "ab", 3, {3}, {0x8862}},
        {"overlong slash in two bytes", "\xC0\xAF", 1, {2}, {0x2F}},
        {"overlong slash in three bytes", "\xE0\x80\xAF", 1, {3}, {0x2F}},
        {"surrogate decodes as spelled", "\xED\xA0\x80", 1, {3}, {0xD800}},
        {"four bytes", "\xF0\x9F\x98\x80", 1, {4}, {0x1F600}},
        {"three-byte lead cut by the terminator", "a\xE2\x82", 2, {1, 2}, {0x61, 0x2080}},
        {"four-byte lead alone at the end", "\xF0", 1, {1}, {0}},
        {"lone continuation at the end", "\xBF", 0, {1}, {0xF000}},
        {"empty", "", 0, {}, {}},
    };
    for (const Case& c : cases) {
        Exact text(c.bytes);
        // The length counts the bytes that are not of the form 10xxxxxx, so on malformed text it
        // can differ from the number of steps: 0xF8 "ab" has length 3 but is one step, and a lone
        // 0xBF has length 0 yet takes one.
        EXPECT_EQ(Utf8_Length(text.get()), c.length) << c.what;
        std::vector<int> steps;
        std::vector<uint32_t> codes;
        Walk(text.get(), &steps, &codes);
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(Utf8_Decode(text.get()), c.codes.empty() ? 0u : c.codes[0]) << c.what;
    }
}

TEST(Utf8, LengthCountsLongTextsLikeAByteCount) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += i % 7 == 0 ? "\xE2\x82\xAC" : (i % 5 == 0 ? "\x80" : "x");
    int64_t expected = 0;
    for (unsigned char b : text) expected += (b & 0xC0) != 0x80;
    // Every alignment of the start.
    for (size_t offset = 0; offset < 8; ++offset) {
        // Offsets 1 and 2 start inside the first three-byte character; its leftover bytes 0x82 and
        // 0xAC add nothing to the count.
        Exact exact(text.substr(offset));
        int64_t want = 0;
        for (unsigned char b : text.substr(offset)) want += (b & 0xC0) != 0x80;
        EXPECT_EQ(Utf8_Length(exact.get()), want) << offset;
    }
}

TEST(Utf8, EncodesOneToFourBytes) {
    struct Case {
        uint32_t code;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x7FF, "\xDF\xBF"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        // Four bytes hold the longest form but no terminator, so the string below is built from
        // the returned count.
        char buffer[4];
        int n = Utf8_Encode(buffer, c.code);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.bytes) << std::hex << c.code;
        char out[8];
        char* cursor = out;
        Utf8_PutChar(&cursor, c.code);
        EXPECT_EQ(cursor - out, n);
    }
}

TEST(Utf8, FindLastOfEitherNeverMovesBeforeTheFirstByte) {
    Exact path("dir\\sub/file.txt");
    EXPECT_EQ(Utf8_FindLastOfEither(path.get(), '\\', '/'), path.get() + 7);
    EXPECT_EQ(Utf8_FindLastOfEither(path.get(), '.', '.'), path.get() + 12);
    Exact plain("file");
    EXPECT_EQ(Utf8_FindLastOfEither(plain.get(), '/', '\\'), nullptr);
    // With continuation bytes alone, a backward search for a lead byte finds none and has to stop
    // at the start of the block.
    Exact leading("\x80\x80\xBF");
    EXPECT_EQ(Utf8_FindLastOfEither(leading.get(), '/', '\\'), nullptr);
    Exact multi("\xC3\xA9/\xE2\x82\xAC");
    EXPECT_EQ(Utf8_FindLastOfEither(multi.get(), '/', '/'), multi.get() + 2);
    // The terminator itself can be searched for: in "file" it is found at offset 4.
    EXPECT_EQ(Utf8_FindLastOfEither(plain.get(), '\0', 'x'), plain.get() + 4);
}

TEST(Utf8, WhiteSpaceSet) {
    const uint32_t space[] = {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x180E, 0x2000, 0x200B, 0x200D, 0x2028,
                              0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};
    // Mostly the neighbours of the set's members, to catch a range that is one too wide: 0x08 and
    // 0x0E lie on either side of 0x09 to 0x0D.
    const uint32_t notSpace[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0xA1, 0x200E, 0x2030, 0xFEFE};
    for (uint32_t c : space) EXPECT_TRUE(Utf8_IsSpaceCode(c)) << std::hex << c;
    for (uint32_t c : notSpace) EXPECT_FALSE(Utf8_IsSpaceCode(c)) << std::hex << c;
    Exact nbsp("\xC2\xA0");
    EXPECT_TRUE(Utf8_IsSpace(nbsp.get()));
}

TEST(Utf8, SubstringSearchTriesCharacterStartsOnly) {
    struct Case {
        std::string text, sub;
        int64_t at;     // byte offset, -1 none
        int64_t steps;  // characters before it
    };
    const Case cases[] = {
        {"abcb", "b", 1, 1},
        {"\x80" "b", "b", -1, 0},            // the b belongs to the two-byte character
        {"a\x80" "bb", "b", 3, 2},
        {"\xC3\xA9\xC3\xA9x", "x", 4, 2},
        {"\xC3\xA9", "\xA9", -1, 0},         // never inside a character
        {std::string(19, 'x') + "y", "y", 19, 19},  // long ASCII runs
        {"ab", "abc", -1, 0},
    };
    for (const Case& c : cases) {
        Exact text(c.text);
        // Compared only after a hit, so the steps column of the -1 cases is not checked.
        int64_t steps = -1;
        const char* found = Utf8_FindFrom(text.get(), text.get() + text.size, c.sub.data(), c.sub.size(), &steps);
        EXPECT_EQ(found == nullptr ? -1 : found - text.get(), c.at) << c.text;
        if (found != nullptr) {
            EXPECT_EQ(steps, c.steps) << c.text;
        }
    }
}

TEST(Utf8, CaseMappingsCoverTheBasicPlane) {
    EXPECT_EQ(Utf8_ToUpper(0xE9), 0xC9u);
    EXPECT_EQ(Utf8_ToLower(0x130), 0x69u);
    EXPECT_TRUE(Utf8_IsUpper(0x410));
    EXPECT_TRUE(Utf8_IsLower(0x3B1));
}

}  // namespace
