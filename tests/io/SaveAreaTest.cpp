// Where the save area, the game folder and the launch folder come from.
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"

namespace {

class SaveAreaTest : public FileTestArea {
 protected:
    std::string previousHome;

    void SetUp() override {
        FileTestArea::SetUp();
        previousHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
        setenv("HOME", (root + "/home").c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", previousHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        FileTestArea::TearDown();
    }

    std::string PrePend(const char* project, bool roaming) {
        iotest::ClearSaveArea();
        iotest::SetSaveProject(project, roaming);
        return Save_GetPrePend();
    }
};

TEST_F(SaveAreaTest, SaveAreaFollowsTheDataFoldersAndRefusesOddNames) {
    EXPECT_EQ(PrePend("Game", false), data + "/Game/");
    setenv("XDG_CONFIG_HOME", (root + "/config/").c_str(), 1);
    EXPECT_EQ(PrePend("Game", true), root + "/config/Game/");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    EXPECT_EQ(PrePend("Game", false), root + "/home/.local/share/Game/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PrePend("Game", true), root + "/home/.config/Game/");
    for (const char* odd : {"", ".", "..", "a/b", "../Game"}) {
        EXPECT_EQ(PrePend(odd, false), "") << odd;
    }
    // Without a save area every save-area name is refused.
    EXPECT_EQ(Path_ResolveSave("x.dat"), "");
}

TEST_F(SaveAreaTest, GameAndLaunchFolders) {
    EXPECT_EQ(Bundle_GetFolder(), bundle + "/");
    EXPECT_EQ(Launch_GetFolder(), bundle + "/");
    // The launch folder is kept from the first game file on.
    SaveArea_SetGameFile("/elsewhere/other.win");
    EXPECT_EQ(Bundle_GetFolder(), "/elsewhere/");
    EXPECT_EQ(Launch_GetFolder(), bundle + "/");
    iotest::ForgetSaveAreaFolders();
    SaveArea_SetGameFile("bare.win");
    EXPECT_EQ(Bundle_GetFolder(), bundle + "/");  // the current folder, not the root
    EXPECT_EQ(Launch_GetFolder(), "");
    EXPECT_EQ(Path_ResolveBundle("/etc/passwd"), "");
}

}  // namespace
