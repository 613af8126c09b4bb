// The high-score table: ordering, the file layout, and what survives a
// damaged or foreign file.
#include "runner/io/HighScore.h"

#include "runner/run/Startup.h"

#include "tests/io/FileTestArea.h"

namespace {

class HighScoreTest : public FileTestArea {
 protected:
    void SetUp() override {
        FileTestArea::SetUp();
        g_Highscores = HighscoreTable();
        Highscore_Reset();
    }
    void TearDown() override {
        g_Highscores = HighscoreTable();
        FileTestArea::TearDown();
    }
    std::string Name(int position) {
        const char* name = Highscore_GetName(position);
        return name != nullptr ? name : "<null>";
    }
};

TEST_F(HighScoreTest, EqualScoresStayAheadAndTheTenthDropsOut) {
    Highscore_Add("first", 100);
    Highscore_Add("low", 50);
    Highscore_Add("second", 100);
    EXPECT_EQ(g_Highscores.lastPosition, 1);
    EXPECT_EQ(Name(1), "first");
    EXPECT_EQ(Name(2), "second");
    EXPECT_EQ(Name(3), "low");
    EXPECT_EQ(Name(4), "<nobody>");
    EXPECT_EQ(Highscore_GetScore(4), 0);
    for (int i = 0; i < 10; ++i) Highscore_Add("mid", 75);
    EXPECT_EQ(Name(10), "mid");
    EXPECT_EQ(Highscore_GetScore(10), 75);  // "low" fell out
    Highscore_Add("too low", 75);
    EXPECT_EQ(g_Highscores.lastPosition, 9);  // nothing lower: unchanged
    EXPECT_EQ(Highscore_GetName(0), nullptr);
    EXPECT_EQ(Highscore_GetScore(11), 0);
}

TEST_F(HighScoreTest, FileLayoutPadsNamesAndRecordsItsLength) {
    Highscore_Add("abcde", 7);
    Highscore_Add("abcd", 5);
    Highscore_Save();
    std::string file = ReadFile(save + "/hiscore.dat");
    ASSERT_GE(file.size(), 40u);
    EXPECT_EQ(file.substr(0, 4), "HISC");
    uint32_t length;
    memcpy(&length, file.data() + 4, 4);
    EXPECT_EQ(length, file.size());
    EXPECT_EQ(file.substr(8, 20), std::string("\x05\0\0\0abcde\xF0\xF0\xF0\x07\0\0\0", 16) + std::string("\x04\0\0\0", 4));
    EXPECT_EQ(file.substr(28, 8), std::string("abcd\x05\0\0\0", 8));
    // 8 "<nobody>" records of 16 bytes follow.
    EXPECT_EQ(file.size(), 8u + 16u + 12u + 8u * 16u);
}

TEST_F(HighScoreTest, TablePersistsAndOnlyChangesAreSaved) {
    std::string longName(300, 'n');
    Highscore_Add("ann", 30);
    Highscore_Add(longName.c_str(), 20);
    Highscore_Add(nullptr, 10);
    Highscore_Save();
    std::string saved = ReadFile(save + "/hiscore.dat");

    g_Highscores = HighscoreTable();
    Highscore_Reset();
    Highscore_LoadOnce();
    EXPECT_EQ(Name(1), "ann");
    EXPECT_EQ(Name(2), std::string(256, 'n'));
    EXPECT_EQ(Name(3), "<null>");
    EXPECT_EQ(Highscore_GetScore(3), 0);
    EXPECT_EQ(Name(4), "<nobody>");

    // Clearing without adding leaves the file as it was.
    Highscore_Reset();
    Highscore_Save();
    EXPECT_EQ(ReadFile(save + "/hiscore.dat"), saved);
}

// The pre-load initialisation of a next pass in this process (a game change or
// an "-exit" game) forgets the last run's table: the next game reads its own
// file when it first asks.
TEST_F(HighScoreTest, ANextRunInTheProcessReadsItsOwnFile) {
    Highscore_LoadOnce();
    Highscore_Add("old", 10);
    EXPECT_EQ(Highscore_GetScore(1), 10);
    // The next game's file, written as that game left it.
    HighscoreTable last = g_Highscores;
    g_Highscores = HighscoreTable();
    Highscore_Reset();
    Highscore_Add("next", 70);
    Highscore_Save();
    g_Highscores = last;

    Runner_InitSubsystems();
    EXPECT_EQ(Highscore_GetScore(1), 0);
    EXPECT_FALSE(g_Highscores.changed);
    Highscore_LoadOnce();
    EXPECT_EQ(Name(1), "next");
    EXPECT_EQ(Highscore_GetScore(1), 70);
}

TEST_F(HighScoreTest, DamagedOrForeignFilesLeaveTheTable) {
    Highscore_Add("kept", 9);
    Highscore_Save();
    std::string good = ReadFile(save + "/hiscore.dat");
    std::string longer = good;
    uint32_t tooLong = uint32_t(good.size() + 1);
    memcpy(longer.data() + 4, &tooLong, 4);
    std::string hugeName = good;
    uint32_t huge = 257;
    memcpy(hugeName.data() + 8 + 12, &huge, 4);  // second record's name length
    const std::string files[] = {"", "HISC", "NOPE" + good.substr(4), longer, good.substr(0, 30)};
    for (const std::string& bytes : files) {
        Highscore_Reset();
        Highscore_Add("mine", 1);
        WriteFile(save + "/hiscore.dat", bytes);
        Highscore_Load();
        EXPECT_EQ(Name(1), "mine");
    }
    // Reading stops at a bad record: the first entry is read, the rest stay.
    Highscore_Reset();
    WriteFile(save + "/hiscore.dat", hugeName);
    Highscore_Load();
    EXPECT_EQ(Name(1), "kept");
    EXPECT_EQ(Name(2), "<nobody>");
}

}  // namespace
