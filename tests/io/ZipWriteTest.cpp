// Writing ZIP archives into buffers: added entries deflated with their CRC
// and sizes, names kept once, entries of an opened archive carried over, the
// end record's counts, failures that leave the input as it was, and archives
// that the system's unzip tool accepts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/io/Buffer.h"
#include "runner/io/Zip.h"
#include "tests/io/ZipTestArchive.h"

namespace {

std::string Bytes(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data), size_t(b.usedSize)); }

uint32_t Le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t Le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

std::string ReadEntry(ZipArchive* archive, int32_t index) {
    ZipEntryReader* reader = Zip_OpenEntry(archive, index, nullptr);
    if (reader == nullptr) return "<no reader>";
    std::string out;
    char block[4096];
    for (int64_t n; (n = Zip_ReadEntry(reader, block, sizeof block)) != 0;) {
        if (n < 0) {
            out = "<error>";
            break;
        }
        out.append(block, size_t(n));
    }
    if (Zip_CloseEntry(reader) != eZip_Ok) out = "<error>";
    return out;
}

// An archive being built: input and output buffers and the open archive.
struct Building {
    Buffer_Standard input{0, eBuffer_Grow, 1};
    Buffer_Standard output{0, eBuffer_Grow, 1};
    ZipArchive* archive = nullptr;

    explicit Building(const std::string& existing = "") {
        if (!existing.empty()) input.WriteBytes(existing.data(), 1, int32_t(existing.size()));
        archive = Zip_OpenBuffer(&input, nullptr, &output);
    }
    int32_t Add(const char* name, const std::string& data) {
        ZipSource* source = Zip_SourceFromMemory(archive, data.data(), int64_t(data.size()), false);
        const int32_t index = Zip_AddEntry(archive, name, source);
        if (index < 0) Zip_FreeSource(source);
        return index;
    }
};

// Compressible text, a block of every byte value and an empty file.
const std::string kText = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "line " + std::to_string(i % 17) + "\n";
    return s;
}();
const std::string kBinary = [] {
    std::string s;
    for (int i = 0; i < 20000; ++i) s.push_back(char((i * 7919) >> 3));
    return s;
}();

TEST(ZipWriter, AddedEntriesAreDeflatedAndReadBackWithTheirNames) {
    Building b;
    ASSERT_NE(b.archive, nullptr);
    ASSERT_EQ(b.Add("docs/text.txt", kText), 0);
    ASSERT_EQ(b.Add("binary.bin", kBinary), 1);
    ASSERT_EQ(b.Add("empty", ""), 2);
    // A name in use is refused and leaves no entry behind.
    EXPECT_EQ(b.Add("binary.bin", "other"), -1);
    EXPECT_EQ(Zip_EntryCount(b.archive), 3);
    EXPECT_EQ(Zip_AddEntry(b.archive, nullptr, nullptr), -1);
    // Added data cannot be read back before the archive is written.
    ZipError error = eZip_Ok;
    EXPECT_EQ(Zip_OpenEntry(b.archive, 0, &error), nullptr);
    EXPECT_EQ(error, eZip_Changed);
    ASSERT_EQ(Zip_Commit(b.archive), 0);

    // The input holds exactly the new archive.
    const std::string bytes = Bytes(b.input);
    EXPECT_EQ(bytes, Bytes(b.output));
    EXPECT_LT(bytes.size(), kText.size() / 4 + kBinary.size() + 500);
    ZipArchive* back = Zip_OpenBuffer(&b.input, &error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(Zip_EntryCount(back), 3);
    const std::string* data[] = {&kText, &kBinary, nullptr};
    const char* names[] = {"docs/text.txt", "binary.bin", "empty"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(Zip_EntryName(back, i), names[i]);
        EXPECT_EQ(ReadEntry(back, i), data[i] != nullptr ? *data[i] : "") << names[i];
    }
    Zip_Free(back);

    // Header fields: deflated, version 2.0, no data descriptor; the empty entry
    // is the two-byte deflate stream of nothing.
    const size_t local = 0;
    EXPECT_EQ(Le32(bytes, local), 0x04034B50u);
    EXPECT_EQ(Le16(bytes, local + 4), 20);
    EXPECT_EQ(Le16(bytes, local + 6), 0);
    EXPECT_EQ(Le16(bytes, local + 8), 8);
    const size_t empty = bytes.find("empty");
    ASSERT_NE(empty, std::string::npos);
    EXPECT_EQ(Le16(bytes, empty - 22), 8);  // method
    EXPECT_EQ(Le32(bytes, empty - 12), 2u);  // compressed size
    EXPECT_EQ(Le32(bytes, empty - 8), 0u);   // uncompressed size
    // The end record: three entries, no comment, the directory where it says.
    const size_t end = bytes.size() - 22;
    EXPECT_EQ(Le32(bytes, end), 0x06054B50u);
    EXPECT_EQ(Le16(bytes, end + 8), 3);
    EXPECT_EQ(Le16(bytes, end + 10), 3);
    EXPECT_EQ(Le32(bytes, Le32(bytes, end + 16)), 0x02014B50u);
    EXPECT_EQ(Le32(bytes, end + 16) + Le32(bytes, end + 12), end);
}

TEST(ZipWriter, EntriesOfAnOpenedArchiveAreCarriedOverBesideTheAddedOnes) {
    ziptest::Entry stored{"stored.txt", "kept as stored", false};
    ziptest::Entry described{"described.txt", std::string(900, 'd')};
    described.dataDescriptor = true;
    ziptest::Entry extra{"extra.txt", "long local extra", false};
    extra.localExtra = std::string(21, 'x');
    Building b(ziptest::Build({stored, described, extra}, "the comment"));
    ASSERT_NE(b.archive, nullptr);
    EXPECT_EQ(b.Add("stored.txt", "clash"), -1);
    ASSERT_EQ(b.Add("new.txt", kText), 3);
    ASSERT_EQ(Zip_Commit(b.archive), 0);

    ZipError error = eZip_Ok;
    ZipArchive* back = Zip_OpenBuffer(&b.input, &error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(Zip_EntryCount(back), 4);
    const ziptest::Entry* old[] = {&stored, &described, &extra};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadEntry(back, i), old[i]->data) << old[i]->name;
    EXPECT_EQ(ReadEntry(back, 3), kText);
    Zip_Free(back);
    const std::string bytes = Bytes(b.input);
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "the comment");
}

TEST(ZipWriter, AnArchiveOfSeventyThousandEntriesCountsThemModulo65536) {
    Building b;
    for (int i = 0; i < 70000; ++i) ASSERT_EQ(b.Add(std::to_string(i).c_str(), ""), i);
    ASSERT_EQ(Zip_Commit(b.archive), 0);
    const std::string bytes = Bytes(b.input);
    const size_t end = bytes.size() - 22;
    EXPECT_EQ(Le16(bytes, end + 8), 70000 % 65536);
    EXPECT_EQ(Le16(bytes, end + 10), 70000 % 65536);
}

// A source that fails on its second read.
int64_t FailingSource(void* user, void* data, uint64_t length, ZipSourceCommand command) {
    int* reads = static_cast<int*>(user);
    switch (command) {
    case eZipSource_Read:
        if (++*reads > 1) return -1;
        memset(data, 'a', size_t(length));
        return int64_t(length);
    case eZipSource_Stat:
        *static_cast<ZipStat*>(data) = ZipStat();
        return 0;
    case eZipSource_Error:
        static_cast<int32_t*>(data)[0] = eZip_Read;
        return 0;
    default: return 0;
    }
}

TEST(ZipWriter, AFailingSourceFailsTheCommitAndLeavesTheInputAsItWas) {
    const std::string original = ziptest::Build({{"old.txt", "old"}});
    Building b(original);
    int reads = 0;
    ASSERT_GE(Zip_AddEntry(b.archive, "bad", Zip_SourceFromCallback(FailingSource, &reads)), 0);
    EXPECT_EQ(Zip_Commit(b.archive), -1);
    EXPECT_EQ(Bytes(b.input), original);
    Zip_Free(b.archive);

    // Refused memory blocks.
    Building c;
    EXPECT_EQ(Zip_SourceFromMemory(c.archive, nullptr, 4, false), nullptr);
    EXPECT_EQ(Zip_SourceFromMemory(c.archive, "x", -1, false), nullptr);
    // Nothing added: nothing written.
    EXPECT_EQ(Zip_Commit(c.archive), 0);
    EXPECT_EQ(c.output.usedSize, 0);
}

TEST(ZipWriter, TheSystemUnzipToolAcceptsAWrittenArchive) {
    if (!ziptest::HaveUnzipTool()) GTEST_SKIP() << "the unzip tool is not installed (Debian package unzip)";
    Building b;
    b.Add("text.txt", kText);
    b.Add("dir/binary.bin", kBinary);
    b.Add("empty", "");
    ASSERT_EQ(Zip_Commit(b.archive), 0);
    char folder[] = "/tmp/kw_zipwrite_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/out.zip";
    std::ofstream(path, std::ios::binary) << Bytes(b.input);
    std::string output;
    const bool accepted = ziptest::UnzipToolAccepts(path, &output);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(accepted) << output;
}

}  // namespace
