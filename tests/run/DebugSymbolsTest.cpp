// The debug-symbol file: its name beside the game file, and records looked up
// by code index without ever reading outside the file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "runner/run/DebugSymbols.h"
#include "tools/pack/Pack.h"

namespace {

TEST(DebugSymbols, FileNameReplacesTheExtension) {
    EXPECT_EQ(DebugSymbols_PathFor("/games/x/data.win"), "/games/x/data.zbdebug");
    EXPECT_EQ(DebugSymbols_PathFor("/games/x.y/data"), "/games/x.y/data.zbdebug");
    EXPECT_EQ(DebugSymbols_PathFor("a.b.win"), "a.b.zbdebug");
}

class DebugSymbolsFile : public ::testing::Test {
protected:
    void TearDown() override {
        DebugSymbols_Free();
        if (!m_path.empty()) unlink(m_path.c_str());
    }
    void Write(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/kw-dbg-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        m_path = name;
    }
    std::string m_path;
};

// Code entries 0..3 name records 1, 0, 5 (past the table) and 2 (offset 0);
// record 0 and 1 hold a marker word.
TEST_F(DebugSymbolsFile, RecordsByCodeIndexStayInsideTheTables) {
    pack::Builder b;
    pack::Chunk records = b.AddChunk("RECS");
    pack::Label r0 = b.NewLabel("r0"), r1 = b.NewLabel("r1");
    records.Bind(r0);
    records.U32(0xAAAA0000);
    records.Bind(r1);
    records.U32(0xBBBB1111);
    pack::Chunk dbgi = b.AddChunk("DBGI");
    dbgi.U32(4);
    for (uint32_t j : {1u, 0u, 5u, 2u}) dbgi.U32(j);
    dbgi.U32(3);
    dbgi.Ref(r0);
    dbgi.Ref(r1);
    dbgi.U32(0);
    pack::Chunk scripts = b.AddChunk("SCPT");
    scripts.U32(7);
    scripts.U32(0);
    Write(b.Build());
    ASSERT_TRUE(DebugSymbols_Load(m_path));
    auto word = [](const uint8_t* p) { return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0u; };
    EXPECT_EQ(word(DebugSymbols_GetRecord(0)), 0xBBBB1111u);
    EXPECT_EQ(word(DebugSymbols_GetRecord(1)), 0xAAAA0000u);
    EXPECT_EQ(DebugSymbols_GetRecord(2), nullptr);   // record number past the table
    EXPECT_EQ(DebugSymbols_GetRecord(3), nullptr);   // record offset 0
    EXPECT_EQ(DebugSymbols_GetRecord(4), nullptr);   // code index past the table
    EXPECT_EQ(DebugSymbols_GetRecord(-1), nullptr);
    EXPECT_EQ(DebugSymbols_InstanceName(0), nullptr);  // the file has no instance names
}

TEST_F(DebugSymbolsFile, MissingTruncatedOrOverlongTablesKeepNothing) {
    EXPECT_FALSE(DebugSymbols_Load("/nonexistent/x.zbdebug"));
    pack::Builder b;
    pack::Chunk dbgi = b.AddChunk("DBGI");
    dbgi.U32(1000);  // more entries than the chunk holds
    dbgi.U32(0);
    std::vector<uint8_t> bytes = b.Build();
    Write(bytes);
    ASSERT_TRUE(DebugSymbols_Load(m_path));
    EXPECT_EQ(DebugSymbols_GetRecord(0), nullptr);
    bytes.resize(bytes.size() - 2);  // the FORM size no longer matches
    unlink(m_path.c_str());
    Write(bytes);
    EXPECT_FALSE(DebugSymbols_Load(m_path));
}

// Entries: a name, none (offset 0), an offset past the file, a name that runs
// to the file's end without its zero, and a last name.
TEST_F(DebugSymbolsFile, InstanceNamesAreReadOnlyWhenTheyLieInsideTheFile) {
    pack::Builder b;
    pack::Label open = b.NewLabel("open");
    pack::Chunk inst = b.AddChunk("INST");
    inst.U32(5);
    inst.Str("inst_first");
    inst.Null();
    inst.U32(0x7FFFFFF0);
    inst.Ref(open);
    inst.Str("inst_last");
    b.PlaceStrings();
    pack::Chunk tail = b.AddChunk("TAIL");
    tail.Bind(open);
    tail.Bytes("abc", 3);
    Write(b.Build());
    ASSERT_TRUE(DebugSymbols_Load(m_path));
    EXPECT_STREQ(DebugSymbols_InstanceName(0), "inst_first");
    EXPECT_EQ(DebugSymbols_InstanceName(1), nullptr);
    EXPECT_EQ(DebugSymbols_InstanceName(2), nullptr);
    EXPECT_EQ(DebugSymbols_InstanceName(3), nullptr);
    EXPECT_STREQ(DebugSymbols_InstanceName(4), "inst_last");
    EXPECT_EQ(DebugSymbols_InstanceName(5), nullptr);

    // A count the chunk cannot hold keeps no table.
    pack::Builder overlong;
    pack::Chunk bad = overlong.AddChunk("INST");
    bad.U32(1000);
    bad.Str("inst_first");
    unlink(m_path.c_str());
    Write(overlong.Build());
    ASSERT_TRUE(DebugSymbols_Load(m_path));
    EXPECT_EQ(DebugSymbols_InstanceName(0), nullptr);
}

}  // namespace
