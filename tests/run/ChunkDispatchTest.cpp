// The chunk dispatcher and the game header reader on packages built with the
// package builder, whole and broken. Broken packages are copied into buffers of
// exactly their size, so a read past the end shows up under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/run/DataPackage.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/run/FirstPass.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

std::vector<uint8_t> PackageWith(const pack::GeneralInfo& general) {
    pack::Builder b;
    pack::WriteGeneral(b, general);
    return b.Build();
}

pack::GeneralInfo FullHeader() {
    pack::GeneralInfo g;
    g.debugDisabled = 1;
    g.fileName = "Game Name";
    g.configName = "Release";
    g.lastObjectId = 100123;
    g.lastTileId = 10000456;
    g.gameId = 0xC0FFEE;
    for (int i = 0; i < 16; ++i) g.buildGuid[i] = uint8_t(0xA0 + i);
    g.projectName = "Project";
    g.windowWidth = 1280;
    g.windowHeight = 720;
    g.optionFlags = kGameHeaderFullScreen | kGameHeaderSizeable | kGameHeaderSteam;
    for (int i = 0; i < 20; ++i) g.reserved[i] = uint8_t(i + 1);
    g.timeStamp = 0x0102030405060708ull;
    g.displayName = "Display";
    g.platformMask = 0x40;
    g.featureMask = 0x4;
    g.storeAppId = -7;
    g.debuggerPort = 6510;
    g.roomOrder = {4, 0, 2};
    g.frameRate = 50.0f;
    return g;
}

struct Load {
    bool ok;
    std::string console;
    // The package as loaded: the header's texts point into it.
    std::shared_ptr<uint8_t[]> package;
};

// Runs the dispatcher on an exact-size copy of `file`, after the first pass
// over that copy, as the runner loads: the "CODE" reader takes the string
// table the first pass found in this package, not one an earlier case's
// package left behind. What the first pass prints is not kept.
Load Process(const std::vector<uint8_t>& file) {
    std::shared_ptr<uint8_t[]> copy(new uint8_t[file.empty() ? 1 : file.size()]);
    if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
    {
        ConsoleCapture firstPass;
        FirstPass(copy.get(), file.size());
    }
    // The reader's progress lines print with "-debugoutput".
    StartupConsoleOn startup;
    ConsoleCapture console;
    bool ok = DataPackage_ProcessChunks(copy.get(), file.size());
    return Load{ok, console.text, copy};
}

void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); }

// A package of raw chunks, laid out by hand (no string pool).
std::vector<uint8_t> RawPackage(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    for (const auto& [tag, body] : chunks) {
        file.insert(file.end(), tag.begin(), tag.end());
        file.resize(file.size() + 4);
        PutU32(file, file.size() - 4, uint32_t(body.size()));
        file.insert(file.end(), body.begin(), body.end());
    }
    PutU32(file, 4, uint32_t(file.size() - 8));
    return file;
}

// The body of a version 14 "GEN8" holding no texts, so it can be moved into
// any package unchanged.
std::vector<uint8_t> TextlessGeneralBody(const std::vector<uint32_t>& roomOrder) {
    pack::GeneralInfo g;
    g.roomOrder = roomOrder;
    std::vector<uint8_t> file = PackageWith(g);
    uint32_t size = 0;
    std::memcpy(&size, &file[12], 4);
    return std::vector<uint8_t>(file.begin() + 16, file.begin() + 16 + size);
}

TEST(ChunkDispatch, ReadsEveryHeaderField) {
    Load load = Process(PackageWith(FullHeader()));
    ASSERT_TRUE(load.ok) << load.console;
    const GameHeader& h = g_GameHeader;
    EXPECT_TRUE(h.present);
    EXPECT_EQ(h.debugDisabled, 1);
    EXPECT_EQ(h.formatVersion, 14);
    EXPECT_STREQ(h.gameName, "Game Name");
    EXPECT_STREQ(h.configName, "Release");
    EXPECT_EQ(h.lastObjectId, 100123u);
    EXPECT_EQ(h.lastTileId, 10000456u);
    EXPECT_EQ(h.gameId, 0xC0FFEEu);
    EXPECT_EQ(h.buildGuid[0], 0xA0);
    EXPECT_EQ(h.buildGuid[15], 0xAF);
    EXPECT_STREQ(h.projectName, "Project");
    EXPECT_EQ(h.windowWidth, 1280u);
    EXPECT_EQ(h.windowHeight, 720u);
    EXPECT_EQ(h.optionFlags, kGameHeaderFullScreen | kGameHeaderSizeable | kGameHeaderSteam);
    EXPECT_EQ(h.reserved[0], 1);
    EXPECT_EQ(h.reserved[19], 20);
    EXPECT_EQ(h.timeStamp, 0x0102030405060708ull);
    EXPECT_STREQ(h.displayName, "Display");
    EXPECT_EQ(h.platformMask, 0x40u);
    EXPECT_EQ(h.featureMask, 0x4u);
    EXPECT_EQ(h.storeAppId, -7);
    EXPECT_EQ(h.debuggerPort, 6510u);
    EXPECT_EQ(h.roomOrder, (std::vector<uint32_t>{4, 0, 2}));
    EXPECT_EQ(h.frameRate, 50.0f);
    EXPECT_TRUE(load.console.find("initialise everything! ") == 0) << load.console;
    EXPECT_NE(load.console.find("Process Chunk: GEN8   188  (0.00MB)\n"), std::string::npos) << load.console;
    EXPECT_NE(load.console.find("Process Chunk: STRG"), std::string::npos);
}

// Fields appear with their format versions and the room order moves with them.
// Once the game has stopped, its package is let go of: the header's texts
// (which point into it) take their defaults, and its numbers stay for a
// window the next start makes before its package is read.
TEST(ChunkDispatch, TheHeadersTextsOutliveNoStoppedGame) {
    Load load = Process(PackageWith(FullHeader()));
    ASSERT_TRUE(load.ok) << load.console;
    ASSERT_STREQ(g_GameHeader.displayName, "Display");
    Runner_Finalise();
    load.package.reset();
    EXPECT_STREQ(g_GameHeader.displayName, "");
    EXPECT_STREQ(g_GameHeader.gameName, "");
    EXPECT_STREQ(g_GameHeader.configName, "Default");
    EXPECT_STREQ(g_GameHeader.projectName, "");
    EXPECT_EQ(g_GameHeader.optionFlags, uint32_t(kGameHeaderFullScreen | kGameHeaderSizeable | kGameHeaderSteam));
    EXPECT_EQ(g_GameHeader.windowWidth, 1280u);
}

TEST(ChunkDispatch, HeaderLayoutFollowsTheFormatVersion) {
    struct Case {
        uint8_t version;
        uint32_t orderAt;  // where the room order's count lies in the body
    };
    const Case cases[] = {{7, 0x2C}, {8, 0x64}, {9, 0x64}, {10, 0x68}, {11, 0x70}, {12, 0x78}, {13, 0x7C}, {14, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        pack::GeneralInfo g = FullHeader();
        g.formatVersion = c.version;
        std::vector<uint8_t> file = PackageWith(g);
        // The layout itself, independent of the writer: count, then entries.
        const size_t body = 16;
        uint32_t count = 0, first = 0;
        std::memcpy(&count, &file[body + c.orderAt], 4);
        std::memcpy(&first, &file[body + c.orderAt + 4], 4);
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(first, 4u);
        if (c.version >= 14) {
            float rate = 0;
            std::memcpy(&rate, &file[body + 0xAC + 4 * 3], 4);
            EXPECT_EQ(rate, 50.0f);
        }

        Load load = Process(file);
        ASSERT_TRUE(load.ok) << load.console;
        const GameHeader& h = g_GameHeader;
        EXPECT_EQ(h.formatVersion, c.version);
        EXPECT_EQ(h.roomOrder, (std::vector<uint32_t>{4, 0, 2}));
        EXPECT_EQ(h.gameId, 0xC0FFEEu);
        EXPECT_EQ(h.windowWidth, c.version >= 8 ? 1280u : 0u);
        EXPECT_STREQ(h.displayName, c.version >= 10 ? "Display" : "");
        EXPECT_EQ(h.platformMask, c.version >= 11 ? 0x40u : 0u);
        EXPECT_EQ(h.featureMask, c.version >= 12 ? 0x4u : ~0ull);
        EXPECT_EQ(h.storeAppId, c.version >= 13 ? -7 : 0);
        EXPECT_EQ(h.debuggerPort, c.version >= 14 ? 6510u : 0u);
        EXPECT_EQ(h.frameRate, c.version >= 14 ? 50.0f : 0.0f);
    }
}

TEST(ChunkDispatch, NoConfigurationNameMeansDefault) {
    pack::GeneralInfo g;
    Load load = Process(PackageWith(g));
    ASSERT_TRUE(load.ok) << load.console;
    EXPECT_STREQ(g_GameHeader.configName, "Default");
    EXPECT_STREQ(g_GameHeader.projectName, "");
    EXPECT_TRUE(g_GameHeader.roomOrder.empty());
}

TEST(ChunkDispatch, InAWindowClearsTheFullScreenFlag) {
    std::vector<uint8_t> file = PackageWith(FullHeader());
    DataPackage_Chunk chunk{file.data(), file.size(), file.data() + 16, 16, 0, "GEN8"};
    std::memcpy(&chunk.bodySize, &file[12], 4);
    for (bool inAWindow : {false, true}) {
        GameHeader h;
        ASSERT_TRUE(GameHeader_Read(chunk, inAWindow, &h));
        EXPECT_EQ(h.optionFlags & kGameHeaderFullScreen, inAWindow ? 0u : kGameHeaderFullScreen);
        EXPECT_EQ(h.optionFlags & kGameHeaderSteam, kGameHeaderSteam);
    }
}

// Every tag the runner knows loads, whatever reader it has yet; "NINE" says it
// is not handled, and an empty chunk of an unknown tag is passed over.
TEST(ChunkDispatch, EveryKnownTagIsAccepted) {
    const char* const tags[] = {"GLOB", "FUNC", "BGND", "SOND", "CODE", "NINE", "TPAG", "LANG", "VARI", "DAFL",
                                "EXTN", "HELP", "RASP", "PSPS", "STAT", "PATH", "EMBI", "PSEM", "ROOM", "KWEN",
                                "TGIN", "TMLN", "SEQN", "OPTN", "AUDO", "AGRP", "SHDR", "UILR", "TXTR", "FEDS",
                                "TAGS", "PSYS", "FEAT", "OBJT", "FONT", "SCPT", "SPRT", "ACRV"};
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    for (const char* tag : tags) b.AddChunk(tag).U32(0);  // an empty list
    b.AddChunk("ZERO");                                   // unknown, but empty
    Load load = Process(b.Build());
    EXPECT_TRUE(load.ok) << load.console;
    for (const char* tag : tags) EXPECT_NE(load.console.find(std::string("Process Chunk: ") + tag), std::string::npos);
    EXPECT_NE(load.console.find("Process Chunk: ZERO   0  (0.00MB)\n"), std::string::npos);
    EXPECT_NE(load.console.find("Nine-slice resource type not handled yet\n"), std::string::npos);
    EXPECT_EQ(load.console.find("unknown Chunk"), std::string::npos);
}

// An unknown tag fails the load after the walk: chunks after it are still read.
TEST(ChunkDispatch, UnknownTagFailsTheLoadAfterTheWalk) {
    pack::Builder b;
    b.AddChunk("ABCD").U32(1);
    pack::WriteGeneral(b, FullHeader());
    b.AddChunk("ROOM").U32(0);
    Load load = Process(b.Build());
    EXPECT_FALSE(load.ok);
    // 'A' | 'B' << 8 | 'C' << 16 | 'D' << 24
    EXPECT_NE(load.console.find("unknown Chunk ABCD:1145258561\n"), std::string::npos) << load.console;
    EXPECT_TRUE(g_GameHeader.present) << "the header after the unknown chunk was read";
    EXPECT_EQ(g_GameHeader.gameId, 0xC0FFEEu);
    EXPECT_NE(load.console.find("Process Chunk: ROOM"), std::string::npos);
    EXPECT_NE(load.console.find("Process Chunk: STRG"), std::string::npos);
}

TEST(ChunkDispatch, BrokenPackagesFailWithAReason) {
    const std::vector<uint8_t> good = PackageWith(FullHeader());
    ASSERT_TRUE(Process(good).ok);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* says;
        bool walked;  // chunks were handed out before the fault showed
    };
    std::vector<Case> cases;
    cases.push_back({"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1),
                     "unexpected size", false});
    cases.push_back({"truncated inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 40),
                     "unexpected size", false});
    std::vector<uint8_t> formShort = good;
    formShort[4] -= 1;
    cases.push_back({"FORM size one byte short", formShort, "unexpected size", false});
    std::vector<uint8_t> formLong = good;
    formLong.push_back(0);
    cases.push_back({"a byte past the FORM size", formLong, "unexpected size", false});
    std::vector<uint8_t> notForm = good;
    notForm[0] = 'X';
    cases.push_back({"not a FORM file", notForm, "FORM header", false});
    cases.push_back({"shorter than the FORM header", {'F', 'O', 'R'}, "FORM header", false});
    cases.push_back({"FORM header and no chunks", {'F', 'O', 'R', 'M', 0, 0, 0, 0}, "no game header", false});
    // The last chunk (STRG) claims one byte more than the file holds.
    std::vector<uint8_t> pastEnd = good;
    uint32_t gen8Size = 0;
    std::memcpy(&gen8Size, &pastEnd[12], 4);
    size_t strgSizeAt = 16 + gen8Size + 4;
    uint32_t strgSize = 0;
    std::memcpy(&strgSize, &pastEnd[strgSizeAt], 4);
    PutU32(pastEnd, strgSizeAt, strgSize + 1);
    cases.push_back({"chunk size past the end", pastEnd, "runs past the end of the game file", true});
    std::vector<uint8_t> hugeChunk = good;
    PutU32(hugeChunk, 12, 0xFFFFFFFF);
    cases.push_back({"chunk size 0xFFFFFFFF", hugeChunk, "chunk at offset 8 runs past the end", false});
    std::vector<uint8_t> tail = good;
    tail.insert(tail.end(), {'T', 'A', 'I'});
    PutU32(tail, 4, uint32_t(tail.size() - 8));
    cases.push_back({"bytes after the last chunk too few for a header", tail, "runs past the end", true});
    cases.push_back({"no GEN8", RawPackage({{"ROOM", {0, 0, 0, 0}}}), "no game header (GEN8 chunk)", true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load load = Process(c.file);
        EXPECT_FALSE(load.ok);
        EXPECT_NE(load.console.find(c.says), std::string::npos) << load.console;
        EXPECT_EQ(load.console.find("Process Chunk") != std::string::npos, c.walked) << load.console;
    }
    ConsoleCapture console;
    EXPECT_FALSE(DataPackage_ProcessChunks(nullptr, 0));
}

// A GEN8 cut at every length is refused, never read past its end.
TEST(ChunkDispatch, ShortGeneralChunkIsRefusedAtEveryLength) {
    const std::vector<uint8_t> body = TextlessGeneralBody({1, 2, 3});
    ASSERT_EQ(body.size(), 0xAC + 4 * 3 + 4u);
    ASSERT_TRUE(Process(RawPackage({{"GEN8", body}})).ok);
    for (size_t len = 0; len < body.size(); ++len) {
        SCOPED_TRACE("GEN8 of " + std::to_string(len) + " bytes");
        Load load = Process(RawPackage({{"GEN8", std::vector<uint8_t>(body.begin(), body.begin() + len)}}));
        EXPECT_FALSE(load.ok);
        EXPECT_FALSE(g_GameHeader.present);
        if (len > 0) {
            EXPECT_NE(load.console.find("The game header (GEN8) is too short"), std::string::npos);
        }
    }
}

TEST(ChunkDispatch, CorruptGeneralChunkIsRefused) {
    struct Case {
        const char* what;
        size_t field;    // offset in the body
        uint32_t value;
        const char* says;
    };
    const Case cases[] = {
        {"room count far past the chunk", 0x80, 0xFFFFFFFF, "room order of 4294967295 rooms does not fit"},
        {"room count one past the chunk", 0x80, 14, "frame rate needs"},
        {"configuration name outside the file", 0x08, 0x7FFFFFF0, "is not inside the file"},
        {"project name at the last byte, no NUL", 0x28, 0, "is not inside the file"},
        {"display name outside the file", 0x64, 0xFFFFFFFF, "is not inside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> body = TextlessGeneralBody({1, 2, 3});
        std::vector<uint8_t> file = RawPackage({{"GEN8", body}});
        uint32_t value = c.value != 0 ? c.value : uint32_t(file.size() - 1);
        if (c.value == 0) file.back() = 'x';  // the last byte of the file: a text with no NUL
        PutU32(file, 16 + c.field, value);
        Load load = Process(file);
        EXPECT_FALSE(load.ok);
        EXPECT_FALSE(g_GameHeader.present);
        EXPECT_NE(load.console.find(c.says), std::string::npos) << load.console;
    }
}

}  // namespace
