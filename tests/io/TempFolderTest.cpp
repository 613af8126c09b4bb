// Temporary and cache folders, their grants, the built-in variables that
// read them, and the working folder of a game change.
#include "runner/io/TempFolder.h"

#include "runner/code/Variable_BuiltIn.h"
#include "runner/io/FileBuiltins.h"
#include "runner/run/GameChange.h"
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"

namespace {

class TempFolderTest : public FileTestArea {
 protected:
    std::string previousTmp;
    std::string previousCache;

    void SetUp() override {
        FileTestArea::SetUp();
        const char* tmp = getenv("TMPDIR");
        previousTmp = tmp != nullptr ? tmp : "";
        const char* cache = getenv("XDG_CACHE_HOME");
        previousCache = cache != nullptr ? cache : "";
        std::filesystem::create_directories(root + "/tmp");
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        g_TempFolders = TempFolderState();
    }
    void TearDown() override {
        Temp_DeleteFolder();
        g_TempFolders = TempFolderState();
        if (previousTmp.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", previousTmp.c_str(), 1);
        if (previousCache.empty()) unsetenv("XDG_CACHE_HOME"); else setenv("XDG_CACHE_HOME", previousCache.c_str(), 1);
        FileTestArea::TearDown();
    }
};

TEST_F(TempFolderTest, TemporaryFoldersGetUnpredictableNamesAndAreGranted) {
    EXPECT_EQ(Temp_GetFolder(), nullptr);
    ASSERT_TRUE(Temp_CreateFolder());
    std::string first = Temp_GetFolder();
    EXPECT_EQ(first.rfind(root + "/tmp/TestGame.", 0), 0u) << first;
    EXPECT_EQ(first.back(), '/');
    EXPECT_TRUE(Dir_Exists(first.c_str()));
    // Granted to both resolvers despite the sandbox.
    EXPECT_EQ(Path_ResolveSave((first + "scratch.bin").c_str()), first + "scratch.bin");
    EXPECT_TRUE(File_WriteToSave((first + "scratch.bin").c_str(), "x", 1));
    EXPECT_EQ(Path_ResolveBundle((first + "scratch.bin").c_str()), first + "scratch.bin");

    g_TempFolders = TempFolderState();
    ASSERT_TRUE(Temp_CreateFolder());
    std::string second = Temp_GetFolder();
    EXPECT_NE(first, second);
    Temp_DeleteFolder();
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(Temp_GetFolder(), nullptr);
    std::filesystem::remove_all(first);
}

TEST_F(TempFolderTest, WithoutAGameNameNoCacheButATemporaryFolder) {
    iotest::SetSaveProject("", false);
    EXPECT_EQ(Cache_GetFolder(), nullptr);
    ASSERT_TRUE(Temp_CreateFolder());
    EXPECT_EQ(std::string(Temp_GetFolder()).rfind(root + "/tmp/Kilnworks.", 0), 0u);
}

TEST_F(TempFolderTest, CacheFolderIsTheUsersOwnAndOutlivesTheRun) {
    const char* cache = Cache_GetFolder();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(std::string(cache), root + "/cache/TestGame/");
    EXPECT_TRUE(Dir_Exists(cache));
    EXPECT_EQ(Cache_GetFolder(), cache);
    EXPECT_EQ(Path_ResolveSave((std::string(cache) + "c.bin").c_str()), std::string(cache) + "c.bin");
    g_TempFolders = TempFolderState();
    EXPECT_TRUE(Dir_Exists((root + "/cache/TestGame").c_str()));
}

// A game that runs next in this process (a game change whose runner could not
// be started) gets the cache folder of its own name.
TEST_F(TempFolderTest, ANextGameInTheProcessHasItsOwnCacheFolder) {
    ASSERT_NE(Cache_GetFolder(), nullptr);
    File_Shutdown();
    iotest::SetSaveProject("OtherGame", false);
    const char* cache = Cache_GetFolder();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(std::string(cache), root + "/cache/OtherGame/");
    EXPECT_TRUE(Dir_Exists((root + "/cache/TestGame").c_str()));
}

TEST_F(TempFolderTest, BuiltinVariablesReadTheFolders) {
    BuiltinVar_InitTable();
    TempFolder_RegisterVariables();
    Temp_CreateFolder();
    struct Row {
        const char* name;
        std::string expected;
    };
    const Row rows[] = {
        {"temp_directory", Temp_GetFolder()},
        {"cache_directory", root + "/cache/TestGame/"},
        {"working_directory", bundle + "/"},
    };
    for (const Row& row : rows) {
        int32_t id = Variable_FindIdByName(row.name);
        ASSERT_GE(id, 0) << row.name;
        Val value;
        ASSERT_TRUE(BuiltinVar_Get(nullptr, id, 0, &value.v));
        EXPECT_EQ(value.Text(), row.expected) << row.name;
    }
    BuiltinVar_InitTable();
}

// A game change of this executable works in the current folder with the
// given text glued on, no separator put between. Here that folder does not
// exist, so the program cannot start there and the call returns.
TEST_F(TempFolderTest, AGameChangeGluesItsWorkingFolderToTheCurrentOne) {
    char* current = Dir_GetCurrentUtf8();
    EXPECT_EQ(std::string(current), bundle);
    Memory_Free(current);
    ASSERT_FALSE(std::filesystem::exists(bundle + "sub"));
    ConsoleCapture console;
    EXPECT_FALSE(GameChange_Start("", "-game other.win", "sub"));
    EXPECT_TRUE(console.Has("Setting workingdir to " + bundle + "sub\n")) << console.text;
    EXPECT_TRUE(console.Has("CreateProcess() failed with error code: 0x2\n")) << console.text;
}

}  // namespace
