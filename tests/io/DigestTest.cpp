// Checksums and digests against published vectors.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "runner/base/Crc32.h"
#include "runner/io/Digest.h"

namespace {

std::string Md5Of(const std::string& bytes) {
    Md5Context md5;
    md5.Update(bytes.data(), bytes.size());
    md5.Final();
    // An MD5 digest has 16 bytes, which gives 32 hexadecimal digits and the terminating zero.
    char text[33];
    md5.ToText(text);
    return text;
}

std::string Sha1Of(const std::string& bytes) {
    Sha1Context sha;
    sha.Update(bytes.data(), bytes.size());
    // Final reports success with 1. The result turns to 0 once bytes are added to a finished
    // context, as a later test shows.
    EXPECT_EQ(sha.Final(), 1);
    // Twenty digest bytes give 40 digits and the terminating zero.
    char text[41];
    sha.ToText(text);
    return text;
}

// RFC 1321 appendix A.5 and FIPS 180-1 / RFC 3174 test suites.
TEST(Digest, PublishedVectors) {
    const struct {
        std::string in, md5, sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // The failure message shows at most 20 characters of the input, since the last case is a
    // million characters long.
    for (auto& c : cases) {
        EXPECT_EQ(Md5Of(c.in), c.md5) << c.in.substr(0, 20);
        EXPECT_EQ(Sha1Of(c.in), c.sha1) << c.in.substr(0, 20);
    }
}

TEST(Digest, PiecesOfAnySizeGiveTheSameDigest) {
    std::string bytes;
    // The product wraps at 256: i = 37 gives 259, which is stored as byte 3.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
    // Both digests work on 64-byte blocks. The sizes stop just short of a block, fill it exactly,
    // run one byte over it, or span several at once, so the carry-over between updates is
    // exercised each way.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
        Md5Context md5;
        Sha1Context sha;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            // The last piece is cut to what remains: pieces of 200 take 200 and then 100 of the
            // 300 bytes.
            size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
            md5.Update(bytes.data() + at, n);
            sha.Update(bytes.data() + at, n);
        }
        md5.Final();
        sha.Final();
        char m[33], s[41];
        md5.ToText(m);
        sha.ToText(s);
        EXPECT_EQ(m, Md5Of(bytes)) << piece;
        EXPECT_EQ(s, Sha1Of(bytes)) << piece;
    }
}

TEST(Digest, Sha1UpdateAfterFinalCorruptsTheContext) {
    Sha1Context sha;
    sha.Update("abc", 3);
    EXPECT_EQ(sha.Final(), 1);
    // Finishing twice is harmless; only an update after the finish spoils the context.
    EXPECT_EQ(sha.Final(), 1);
    sha.Update("d", 1);
    EXPECT_EQ(sha.Final(), 0);
}

TEST(Digest, EngineCrc32IsTheComplementOfTheStandardOne) {
    // The standard CRC-32 of "abc" is 0x352441C2, and its complement is the value expected here.
    // No final inversion is applied.
    EXPECT_EQ(Digest_Crc32Continue(kDigestCrc32Start, "abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(Digest_Crc32Continue(kDigestCrc32Start, "", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Digest_Crc32Continue(kDigestCrc32Start, "123456789", 9), ~0xCBF43926u);
    // Because the result is not inverted at the end, it can be passed straight back in as the
    // start for the next piece: "a" and then "bc" equals "abc".
    uint32_t running = Digest_Crc32Continue(kDigestCrc32Start, "a", 1);
    EXPECT_EQ(Digest_Crc32Continue(running, "bc", 2), 0xCADBBE3Du);
    // The whole-range form that value and map hashing use.
    EXPECT_EQ(Crc32_Update("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(Crc32_Update("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_OfString("abc"), 0xCADBBE3Du);
    // A null text hashes like an empty one, giving the start value unchanged.
    EXPECT_EQ(Crc32_OfString(nullptr), 0xFFFFFFFFu);
}

}  // namespace
