/*
 * Checks Base64 in both directions, for the text or bytes produced and for how far each call
 * writes into the caller's buffer. Encode and Decode wrap the calls for the content cases and
 * check the returned lengths on the way. The capacity cases call the functions directly on buffers
 * filled with a marker byte, so an untouched position can be told from a written one.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/base/Base64.h"

namespace {

std::string Encode(const std::string& bytes) {
    // Room for the whole groups, a partial group and the NUL: 4 bytes give 1 * 4 + 8 = 12, of
    // which 9 are used.
    std::vector<char> out(bytes.size() / 3 * 4 + 8, '#');
    int64_t n = Base64_Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data(), out.size());
    // The count leaves out the NUL; a refused call returns -1, which no strlen result can equal.
    EXPECT_EQ(n, static_cast<int64_t>(strlen(out.data())));
    return out.data();
}

std::string Decode(const char* text) {
    size_t need = Base64_DecodedLength(text);
    // The extra byte lies just past the capacity passed on and must keep its marker.
    std::vector<uint8_t> out(need + 1, 0xEE);
    size_t n = Base64_Decode(text, out.data(), need, false);
    EXPECT_LE(n, need);
    EXPECT_EQ(out[need], 0xEE) << "written past the given capacity";
    return std::string(reinterpret_cast<char*>(out.data()), n);
}

TEST(Base64, PublishedTestVectors) {
    // The test vectors of RFC 4648, section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
        {"a", "YQ=="},
    };
    for (auto [plain, text] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Encode(plain), text);
        EXPECT_EQ(Base64_DecodedLength(text), strlen(plain));
        EXPECT_EQ(Decode(text), plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The lengths cover each ending: 255 divides by 3, 256 leaves one byte over ("==") and 254
    // leaves two ("=").
    for (size_t n : {255u, 256u, 254u}) {
        std::string bytes = all.substr(0, n);
        std::string text = Encode(bytes);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(Decode(text.c_str()), bytes);
    }
    // The bits split into 62, 63 and 60, which reaches the two symbols of the alphabet that are
    // not alphanumeric.
    EXPECT_EQ(Encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, DecodingStopsAtFillOrStrangerCharacters) {
    EXPECT_EQ(Decode("YWJj!!!!"), "abc");
    EXPECT_EQ(Decode("YWJj\nYWJj"), "abc");
    EXPECT_EQ(Decode("YQ==YWJj"), "a");
    // Text without its fill characters still decodes its last group.
    EXPECT_EQ(Decode("Zm9vYg"), "foob");
    EXPECT_EQ(Decode("Zm9vYmE"), "fooba");
    // A single character left over gives no byte.
    EXPECT_EQ(Decode("Zm9vY"), "foo");
    // The length stops where decoding stops, so eight characters count as 3 bytes here, not 6.
    EXPECT_EQ(Base64_DecodedLength("YWJj!!!!"), 3u);
    EXPECT_EQ(Base64_DecodedLength("YQ=="), 1u);
    EXPECT_EQ(Base64_DecodedLength(""), 0u);
}

TEST(Base64, DecodeWritesOnlyWhatFits) {
    uint8_t out[8];
    memset(out, 0xEE, sizeof out);
    // Text mode, capacity 2: one byte and a NUL.
    EXPECT_EQ(Base64_Decode("YWJj", out, 2, true), 1u);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0xEE);

    memset(out, 0xEE, sizeof out);
    // The capacity ends inside the second group: "foo" fits whole, then only the "b" of "bar".
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", out, 4, false), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "foob");
    // Outside text mode no NUL follows the data.
    EXPECT_EQ(out[4], 0xEE);

    // Empty text in text mode: only the NUL.
    memset(out, 0xEE, sizeof out);
    EXPECT_EQ(Base64_Decode("", out, sizeof out, true), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0xEE);

    // Capacity 0 writes nothing in either mode.
    memset(out, 0xEE, sizeof out);
    EXPECT_EQ(Base64_Decode("YWJj", out, 0, true), 0u);
    EXPECT_EQ(Base64_Decode("YWJj", out, 0, false), 0u);
    EXPECT_EQ(out[0], 0xEE);
}

// At namespace scope because the reporter lambda captures nothing.
std::string g_reported;

TEST(Base64, EncodeIntoTooSmallABufferIsReported) {
    Base64_SetErrorReporter([](const char* text) { g_reported += text; });
    char out[10];
    memset(out, '#', sizeof out);
    const uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    // "Zm9vYmFy" needs 8 characters and the NUL: 9 fit, 8 do not.
    EXPECT_EQ(Base64_Encode(bytes, 6, out, 8), -1);
    EXPECT_EQ(g_reported,
              "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 8, buffer size 8\n");
    // A refused call leaves an empty string and touches nothing after it.
    EXPECT_EQ(out[0], '\0');
    for (int i = 1; i < 10; ++i) EXPECT_EQ(out[i], '#') << i;

    g_reported.clear();
    EXPECT_EQ(Base64_Encode(bytes, 6, out, 9), 8);
    EXPECT_STREQ(out, "Zm9vYmFy");
    EXPECT_EQ(out[9], '#');
    EXPECT_EQ(g_reported, "");

    EXPECT_EQ(Base64_Encode(bytes, 0, out, 0), -1);  // not even room for the NUL
    // Still the "Z" of the previous result: with capacity 0 not even the NUL is written.
    EXPECT_EQ(out[0], 'Z');
    // The reporter would otherwise stay set for later tests; the checks above are all EXPECT, so a
    // failed one still gets here.
    Base64_SetErrorReporter(nullptr);
}

}  // namespace
