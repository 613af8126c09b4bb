// The ZIP reader: directory parsing, entry data with CRC checks, and the
// archives it must refuse.
#include <gtest/gtest.h>

#include <string>

#include "runner/io/Zip.h"
#include "tests/io/ZipTestArchive.h"

namespace {

ZipArchive* Open(const std::string& bytes, ZipError* error = nullptr) {
    return Zip_OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// The entry's bytes read in small blocks; "<error>" when a read fails.
std::string ReadAll(ZipArchive* archive, int32_t index, ZipError* closeError = nullptr) {
    ZipEntryReader* reader = Zip_OpenEntry(archive, index, nullptr);
    if (reader == nullptr) return "<no reader>";
    std::string out;
    char block[3];
    for (;;) {
        int64_t n = Zip_ReadEntry(reader, block, sizeof block);
        if (n < 0) {
            out = "<error>";
            break;
        }
        if (n == 0) break;
        out.append(block, size_t(n));
    }
    ZipError e = Zip_CloseEntry(reader);
    if (closeError != nullptr) *closeError = e;
    return out;
}

TEST(ZipReader, StoredDeflatedAndDescriptorEntriesReadBackWithTheirNames) {
    ziptest::Entry stored{"a/stored.txt", "plain bytes", false};
    ziptest::Entry deflated{"deflated.txt", std::string(5000, 'z') + "tail"};
    ziptest::Entry described{"described.bin", "sizes come later"};
    described.dataDescriptor = true;
    ziptest::Entry extra{"extra.txt", "after a long local extra field", false};
    extra.localExtra = std::string(37, 'x');
    ziptest::Entry empty{"empty.txt", ""};
    std::string bytes = ziptest::Build({stored, deflated, described, extra, empty});
    ZipError error = eZip_Read;
    ZipArchive* archive = Open(bytes, &error);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(error, eZip_Ok);
    ASSERT_EQ(Zip_EntryCount(archive), 5);
    const ziptest::Entry* all[] = {&stored, &deflated, &described, &extra, &empty};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(Zip_EntryName(archive, i), all[i]->name.c_str());
        EXPECT_EQ(Zip_EntrySize(archive, i), all[i]->data.size());
        ZipError closed = eZip_Read;
        EXPECT_EQ(ReadAll(archive, i, &closed), all[i]->data) << all[i]->name;
        EXPECT_EQ(closed, eZip_Ok) << all[i]->name;
    }
    // A read of no bytes leaves the entry open; one read can take it whole.
    ZipEntryReader* reader = Zip_OpenEntry(archive, 1, nullptr);
    ASSERT_NE(reader, nullptr);
    char none = 0;
    EXPECT_EQ(Zip_ReadEntry(reader, &none, 0), 0);
    std::string whole(deflated.data.size(), '\0');
    EXPECT_EQ(Zip_ReadEntry(reader, &whole[0], whole.size()), int64_t(whole.size()));
    EXPECT_EQ(whole, deflated.data);
    EXPECT_EQ(Zip_ReadEntry(reader, &none, 1), 0);
    EXPECT_EQ(Zip_CloseEntry(reader), eZip_Ok);

    // A reader left open when its archive goes fails instead of reading.
    reader = Zip_OpenEntry(archive, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(Zip_EntryName(archive, 5), nullptr);
    Zip_Free(archive);
    EXPECT_EQ(Zip_ReadEntry(reader, &none, 1), -1);
    EXPECT_EQ(Zip_CloseEntry(reader), eZip_ArchiveClosed);
}

TEST(ZipReader, DamagedEntriesFailTheirReadWithACrcOrZlibError) {
    ziptest::Entry wrongCrc{"crc.txt", "checked", false};
    wrongCrc.wrongCrc = true;
    ziptest::Entry deflated{"d.txt", std::string(300, 'q') + "0123456789"};
    std::string bytes = ziptest::Build({wrongCrc, deflated});
    ZipArchive* archive = Open(bytes);
    ASSERT_NE(archive, nullptr);
    ZipError closed = eZip_Ok;
    EXPECT_EQ(ReadAll(archive, 0, &closed), "<error>");
    EXPECT_EQ(closed, eZip_Crc);
    Zip_Free(archive);

    // One byte of the deflated data flipped.
    size_t data = bytes.find("d.txt") + 5;
    bytes[data + 3] = char(bytes[data + 3] ^ 0x55);
    archive = Open(bytes);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadAll(archive, 1, &closed), "<error>");
    EXPECT_TRUE(closed == eZip_Crc || closed == eZip_Zlib || closed == eZip_Inconsistent) << closed;
    Zip_Free(archive);
}

TEST(ZipReader, ADirectorySizeTheDataCannotMakeHasNoReader) {
    // Stored data gives its own bytes, deflated data at most 1032 bytes for
    // each of its own; a size past that is refused when the entry is opened.
    const std::string data(4000, 'z');
    const uint32_t deflated = uint32_t(ziptest::RawDeflate(data).size());
    struct Case {
        bool deflate;
        int64_t claimed;
        bool opens;
    } cases[] = {
        {false, 4000, true},
        {false, 4001, false},
        {true, int64_t(deflated) * 1032, true},
        {true, int64_t(deflated) * 1032 + 1, false},
        {true, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        ziptest::Entry entry{"e.bin", data, c.deflate};
        entry.claimedSize = c.claimed;
        const std::string bytes = ziptest::Build({entry});
        ZipArchive* archive = Open(bytes);
        ASSERT_NE(archive, nullptr);
        ZipError error = eZip_Ok;
        ZipEntryReader* reader = Zip_OpenEntry(archive, 0, &error);
        EXPECT_EQ(reader != nullptr, c.opens) << c.deflate << " " << c.claimed;
        EXPECT_EQ(error, c.opens ? eZip_Ok : eZip_EndOfData) << c.deflate << " " << c.claimed;
        if (reader != nullptr) Zip_CloseEntry(reader);
        Zip_Free(archive);
    }
}

int FailingInflateStart(void*) { return -4; }  // zlib's Z_MEM_ERROR

TEST(ZipReader, AReaderWhoseInflateCannotStartIsNotKeptByTheArchive) {
    const std::string bytes = ziptest::Build({{"d.txt", std::string(300, 'q')}});
    ZipArchive* archive = Open(bytes);
    ASSERT_NE(archive, nullptr);
    const ZipInflateStart start = g_ZipInflateStart;
    g_ZipInflateStart = &FailingInflateStart;
    ZipError error = eZip_Ok;
    EXPECT_EQ(Zip_OpenEntry(archive, 0, &error), nullptr);
    g_ZipInflateStart = start;
    EXPECT_EQ(error, eZip_Zlib);
    // The freed reader is not left among the archive's open ones, which
    // freeing the archive writes to (the sanitizer build sees such a write).
    EXPECT_EQ(ReadAll(archive, 0), std::string(300, 'q'));
    Zip_Free(archive);
}

TEST(ZipReader, RefusesWhatIsNoArchiveAndOpensAnEmptyFileAsNoEntries) {
    ZipError error = eZip_Ok;
    // Only an end record: a directory without entries.
    EXPECT_EQ(Open(ziptest::Build({}), &error), nullptr);
    EXPECT_EQ(error, eZip_NotAZip);
    EXPECT_EQ(Open("this is plain text, not an archive", &error), nullptr);
    EXPECT_EQ(error, eZip_NotAZip);
    // A directory that claims more bytes than there are.
    std::string cut = ziptest::Build({{"x", "y", false}});
    cut.erase(cut.find("PK\x01\x02"), 10);
    EXPECT_EQ(Open(cut, &error), nullptr);
    EXPECT_NE(error, eZip_Ok);

    ZipArchive* empty = Zip_OpenMemory(nullptr, 0, &error);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Zip_EntryCount(empty), 0);
    Zip_Free(empty);
    EXPECT_EQ(Zip_OpenFile("/no/such/archive.zip", &error), nullptr);
    EXPECT_EQ(error, eZip_Open);
}

TEST(ZipReader, AnEndRecordInsideTheCommentDoesNotDisplaceTheRealOne) {
    // A record-shaped comment whose directory would be empty, and one whose
    // numbers make no sense: both are refused, the real record stays.
    std::string fake = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    std::string bytes = ziptest::Build({{"real.txt", "real data"}}, "note " + fake);
    ZipArchive* archive = Open(bytes);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(Zip_EntryCount(archive), 1);
    EXPECT_EQ(ReadAll(archive, 0), "real data");
    Zip_Free(archive);
}

}  // namespace
