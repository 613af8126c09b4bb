// The hash and Base64 built-ins against published vectors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "runner/io/Hash.h"
#include "runner/io/TempFolder.h"
#include "tests/io/BufferTestUtil.h"
#include "tests/io/FileTestArea.h"

namespace {

using iot::Call;
using iot::Str;
using vt::Real;
using vt::Text;

class HashBuiltins : public iot::MemoryFiles {
protected:
    void SetUp() override {
        iot::MemoryFiles::SetUp();
        int32_t id = -1;
        if (!Function_FindIdByName("md5_string_utf8", &id)) Hash_RegisterBuiltins();
    }
    std::string Of(const char* builtin, const char* text) { return Str(Call(builtin, {Text(text)})); }
};

TEST_F(HashBuiltins, DigestsOfTexts) {
    const struct {
        const char* builtin;
        const char* text;
        const char* digest;
    } cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1_string_utf8", "The quick brown fox jumps over the lazy dog",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        // Two bytes per character, little-endian.
        {"md5_string_unicode", "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {"sha1_string_unicode", "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        {"md5_string_unicode", "\xc3\xa9", "ed71e8ffd3d8c47c1a2e22c53cd384aa"},
        // U+1F600 gives the units 0xF600 and then 0x0001.
        {"md5_string_unicode", "a\xf0\x9f\x98\x80", "258580ee252dca40e905b660d43e744f"},
        {"sha1_string_unicode", "a\xf0\x9f\x98\x80", "c18880f707edfe8968142f6d3098c4d2bc826e4a"},
        {"md5_string_unicode", "", "d41d8cd98f00b204e9800998ecf8427e"},
    };
    for (auto& c : cases) EXPECT_EQ(Of(c.builtin, c.text), c.digest) << c.builtin << " " << c.text;
    // A number is hashed as its text.
    EXPECT_EQ(Str(Call("md5_string_utf8", {Real(12)})), Of("md5_string_utf8", "12"));
}

TEST_F(HashBuiltins, Base64OfTexts) {
    const struct {
        const char* builtin;
        const char* in;
        const char* out;
    } cases[] = {
        {"base64_encode", "", ""},
        {"base64_encode", "Man", "TWFu"},
        {"base64_encode", "M", "TQ=="},
        {"base64_encode", "foobar", "Zm9vYmFy"},
        {"base64_decode", "", ""},
        {"base64_decode", "Zm9vYmFy", "foobar"},
        {"base64_decode", "TQ==", "M"},
        {"base64_decode", "Zm9v YmFy", "foo"},   // stops at the space
        {"base64_decode", "Zm9v\nYmFy", "foo"},  // and at a line break
        {"base64_decode", "Zm9=vYmFy", "fo"},    // and at the first '='
        {"base64_decode", "YQBi", "a"},          // "a\0b": cut at the zero byte
    };
    for (auto& c : cases) EXPECT_EQ(Of(c.builtin, c.in), c.out) << c.builtin << " " << c.in;
}

// The file digests over a real save area and game folder.
class HashFiles : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        int32_t id = -1;
        if (!Function_FindIdByName("md5_string_utf8", &id)) Hash_RegisterBuiltins();
    }
    static std::string Of(const char* builtin, const char* name) { return CallBuiltin(builtin, {name}).Text(); }
};

TEST_F(HashFiles, DigestsOfFilesPreferTheSaveArea) {
    WriteFile(bundle + "/data.bin", "file bytes");
    EXPECT_EQ(Of("md5_file", "data.bin"), "78205afdc31c9e4ffb1541bb14462afd");
    EXPECT_EQ(Of("sha1_file", "data.bin"), "a669e6be1eed8270acf1fcd72122d1d37ffa37c4");
    WriteFile(save + "/data.bin", "saved");
    EXPECT_EQ(Of("md5_file", "data.bin"), "536a056b710e94b16169efd17a4a657b");
    // An empty file has the digest of no bytes; a missing one gives "".
    WriteFile(save + "/empty.bin", "");
    EXPECT_EQ(Of("md5_file", "empty.bin"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Of("md5_file", "missing.bin"), "");
    EXPECT_EQ(Of("sha1_file", "missing.bin"), "");
    EXPECT_EQ(LastError(), "");
}

// A file too large for a buffer is hashed all the same: 2 GiB and one byte of
// zeros, a sparse file in the game's temporary folder. That folder is made on
// the memory file system where there is one, whose holes read at no cost.
TEST_F(HashFiles, AFileOver2GiBIsHashedWhole) {
    const char* old = getenv("TMPDIR");
    const std::string previous = old != nullptr ? old : "";
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    Temp_DeleteFolder();
    ASSERT_TRUE(Temp_CreateFolder());
    const std::string path = std::string(Temp_GetFolder()) + "huge.bin";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, (off_t(1) << 31) + 1), 0);
    close(fd);
    // head -c 2147483649 /dev/zero | md5sum
    EXPECT_EQ(Of("md5_file", path.c_str()), "97cdd4bb45c3d5d652c0079901fb4eec");
    Temp_DeleteFolder();
    if (old != nullptr) setenv("TMPDIR", previous.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
