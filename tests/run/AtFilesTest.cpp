// Files named with '@' pieces move into the folders the pieces name, and never
// anywhere outside the working folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runner/run/AtFiles.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh temporary folder, with the folder handed to AtFiles_Move one level
// below its root. A file that climbed out through ".." would land in m_root, where a test can see
// it and TearDown still removes it.
class AtFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char base[] = "/tmp/kw-atfiles-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        m_root = base;
        m_work = m_root + "/work";
        fs::create_directory(m_work);
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Write(const std::string& name, const std::string& text = "x") {
        std::ofstream(m_work + "/" + name) << text;
    }
    // Gives the first line only, and an empty text when the file can't be opened, so a match with
    // non-empty text also proves the file is there.
    std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        return text;
    }
    // symlink_status looks at the entry itself, so a link counts as present even if its target is
    // gone.
    bool InWork(const std::string& path) { return fs::exists(fs::symlink_status(m_work + "/" + path)); }

    std::string m_root;
    std::string m_work;
};

TEST_F(AtFiles, PiecesBecomeFoldersAndTheFileMovesIntoThem) {
    Write("maps@level1", "one");
    Write("a@b@c", "abc");
    Write("plain.txt");
    fs::create_directory(m_work + "/exists");
    Write("exists@inner", "in");
    // The three names with '@' count; plain.txt does not, and a folder that already exists is no
    // obstacle.
    EXPECT_EQ(AtFiles_Move(m_work.c_str()), 3);
    EXPECT_EQ(Read(m_work + "/maps/level1"), "one");
    EXPECT_EQ(Read(m_work + "/a/b/c"), "abc");
    EXPECT_EQ(Read(m_work + "/exists/inner"), "in");
    EXPECT_FALSE(InWork("maps@level1"));
    EXPECT_TRUE(InWork("plain.txt"));
}

TEST_F(AtFiles, ReadOnlyHiddenAndFolderEntriesStay) {
    Write("x@y");
    chmod((m_work + "/x@y").c_str(), 0444);
    Write(".hidden@z");
    fs::create_directory(m_work + "/dir@sub");
    EXPECT_EQ(AtFiles_Move(m_work.c_str()), 0);
    EXPECT_TRUE(InWork("x@y"));
    EXPECT_TRUE(InWork(".hidden@z"));
    EXPECT_TRUE(InWork("dir@sub"));
    // A refused file must not leave behind the folder its first piece names.
    EXPECT_FALSE(InWork("x"));
}

// Names whose pieces could climb out of the working folder, or name the
// root, stay where they are; so do files whose target already exists.
TEST_F(AtFiles, NamesThatWouldLeaveTheFolderOrReplaceAFileStay) {
    // From the working folder, "..@escape" and "a/../../escape" both come out at m_root/escape,
    // the path checked below. An '@' at the start, at the end or doubled gives an empty piece; at
    // the start that would make the path "/rooted".
    const char* hostile[] = {"..@escape", "a@..@..@escape", "@rooted", "a@@b", "a@.@b", "trailing@"};
    for (const char* name : hostile) Write(name);
    fs::create_directory(m_work + "/keep");
    Write("keep/file", "old");
    Write("keep@file", "new");
    EXPECT_EQ(AtFiles_Move(m_work.c_str()), 0);
    for (const char* name : hostile) EXPECT_TRUE(InWork(name)) << name;
    EXPECT_FALSE(fs::exists(m_root + "/escape"));
    EXPECT_EQ(Read(m_work + "/keep/file"), "old");
    EXPECT_TRUE(InWork("keep@file"));
}

TEST_F(AtFiles, AFolderThatIsALinkIsNotFollowed) {
    fs::create_directory(m_root + "/outside");
    fs::create_directory_symlink(m_root + "/outside", m_work + "/link");
    // Taken as a path, link/file would resolve to outside/file, beyond the working folder although
    // no piece is "..".
    Write("link@file");
    EXPECT_EQ(AtFiles_Move(m_work.c_str()), 0);
    EXPECT_TRUE(InWork("link@file"));
    EXPECT_FALSE(fs::exists(m_root + "/outside/file"));
}

}  // namespace
