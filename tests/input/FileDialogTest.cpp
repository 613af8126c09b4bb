// The file dialogs: what the presenter is asked, the shared result buffer,
// and the answer when no dialog can be shown.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/input/FileDialog.h"

namespace {

// Replaces the real file dialog with Present, which copies each request into g_asked and answers
// with g_answer, so the tests see both what a dialog would be asked and what its caller gets back.
// The fixture installs Present before each test and removes it afterwards. Present also moves the
// process to "/", which lets a test check that the folder is put back.
struct Asked {
    bool save = false;
    std::vector<std::string> filter;
    std::string name;
    std::string extension = "<none>";
    std::string folder = "<none>";
    std::string title = "<none>";
};
Asked g_asked;
const char* g_answer = nullptr;  // null: cancelled

bool Present(const FileDialogRequest& r, char* path, int32_t size) {
    g_asked = Asked();
    g_asked.save = r.save;
    for (int32_t i = 0; i < r.filterCount; ++i) g_asked.filter.push_back(r.filter[i]);
    g_asked.name = r.defaultName;
    if (r.defaultExtension != nullptr) g_asked.extension = r.defaultExtension;
    if (r.folder != nullptr) g_asked.folder = r.folder;
    if (r.title != nullptr) g_asked.title = r.title;
    if (chdir("/") != 0) return false;  // a dialog may move the current folder
    if (g_answer == nullptr) return false;
    strncpy(path, g_answer, size_t(size) - 1);
    return true;
}

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        FileDialog_SetPresenter(Present);
        g_answer = nullptr;
    }
    void TearDown() override { FileDialog_SetPresenter(nullptr); }
};

TEST_F(FileDialogs, WithoutADialogTheAnswerIsCancel) {
    FileDialog_SetPresenter(nullptr);
    EXPECT_EQ(Dialog_GetOpenFileName("Text|*.txt", "a.txt", nullptr, nullptr), nullptr);
    EXPECT_EQ(Dialog_GetSaveFileName("Text|*.txt", "a.txt", nullptr, nullptr), nullptr);
}

TEST_F(FileDialogs, FilterPairsAndTheSaveExtension) {
    struct Case {
        const char* filter;
        std::vector<std::string> parts;
        std::string extension;
    };
    // The extension is the text after the first '.' that follows the first '|', up to the next
    // '|'. In "Saves|save*|Old|*.old" the first pattern has no dot, so "old" is taken from the
    // second pair.
    const Case cases[] = {
        {"Levels|*.lvl|All|*.*", {"Levels", "*.lvl", "All", "*.*"}, "lvl"},
        {"Everything", {"Everything"}, "<none>"},   // no '|': one description, no pattern
        {"Saves|save*|Old|*.old", {"Saves", "save*", "Old", "*.old"}, "old"},
        {"Saves|save|Old", {"Saves", "save", "Old"}, "<none>"},  // no '.' after the first '|'
    };
    for (const Case& c : cases) {
        Dialog_GetSaveFileName(c.filter, "x", nullptr, nullptr);
        EXPECT_TRUE(g_asked.save);
        EXPECT_EQ(g_asked.filter, c.parts) << c.filter;
        EXPECT_EQ(g_asked.extension, c.extension) << c.filter;
    }
    Dialog_GetOpenFileName("Levels|*.lvl", "x", "/tmp", "Pick");
    EXPECT_FALSE(g_asked.save);
    // The filter has an extension, but only save requests pass one on.
    EXPECT_EQ(g_asked.extension, "<none>");
    EXPECT_EQ(g_asked.folder, "/tmp");
    EXPECT_EQ(g_asked.title, "Pick");
}

TEST_F(FileDialogs, ResultSharesOneBufferAndTheFolderIsRestored) {
    // With a null buffer getcwd allocates the string, so both results are freed below.
    char* before = getcwd(nullptr, 0);
    g_answer = "/home/player/one.lvl";
    const char* first = Dialog_GetOpenFileName("L|*.lvl", "", nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "/home/player/one.lvl");
    char* after = getcwd(nullptr, 0);
    EXPECT_STREQ(after, before);
    free(after);
    free(before);
    g_answer = "/home/player/two.lvl";
    const char* second = Dialog_GetSaveFileName("L|*.lvl", "", nullptr, nullptr);
    // Both calls return the same address, so a later answer overwrites an earlier one and callers
    // must copy what they want to keep.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "/home/player/two.lvl");
    g_answer = nullptr;
    EXPECT_EQ(Dialog_GetOpenFileName("L|*.lvl", "", nullptr, nullptr), nullptr);
}

TEST_F(FileDialogs, LongDefaultNamesAreCutToTheBuffer) {
    const std::string longName(400, 'n');
    Dialog_GetOpenFileName(nullptr, longName.c_str(), nullptr, nullptr);
    // One byte of the buffer is kept for the terminator, and a null filter arrives as an empty
    // list.
    EXPECT_EQ(g_asked.name, std::string(kFileDialogPathMax - 1, 'n'));
    EXPECT_TRUE(g_asked.filter.empty());
}

}  // namespace
