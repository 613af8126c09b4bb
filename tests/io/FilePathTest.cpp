// The sandbox: both resolvers over a table of ordinary and hostile names, the
// allow-lists, and the whole-file operations beneath the file built-ins.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "runner/base/JobManager.h"
#include "runner/io/HighScore.h"
#include "runner/io/IniFile.h"

#include "tests/io/FileTestArea.h"

namespace {

// Checks that a name given to the save or bundle resolver comes back as a path inside the right
// folder, or as an empty string when it is refused. Each test starts from the fresh folders of the
// base fixture, with a secret file placed beside them as the target that escapes aim for. The
// later tests go through the file operations and look at the real disk for contents, permissions,
// leftovers and the order of write steps. The last one loads in the background, where a callback
// fills a result that the test thread polls.
class FilePathTest : public FileTestArea {
 protected:
    std::string outside;  // a folder beside the game and the data folder

    // The base set-up must run first, since it makes the root that the outside path is built from.
    // WriteFile creates the missing parent, so the outside folder first exists after this.
    void SetUp() override {
        FileTestArea::SetUp();
        outside = root + "/outside";
        WriteFile(outside + "/secret.txt", "secret");
    }
};

struct Case {
    const char* name;      // given to the resolver; "@" stands for the temporary root
    const char* expected;  // "" for a refusal; "@" for the root
};

// Replaces the first "@" only. Text without one comes back unchanged, so an expected "" stays a
// refusal.
std::string Expand(const char* text, const std::string& root) {
    std::string out = text;
    size_t at = out.find('@');
    if (at != std::string::npos) out.replace(at, 1, root);
    return out;
}

TEST_F(FilePathTest, SaveResolverKeepsEveryNameInsideTheSaveArea) {
    std::filesystem::create_symlink("/etc", save + "/etclink");
    std::filesystem::create_symlink(outside + "/secret.txt", save + "/secretlink");
    // The target does not exist yet, so a check that looks only at existing targets would miss
    // this link, and a write through it would create a file outside the save area.
    std::filesystem::create_symlink(outside + "/new.txt", save + "/dangling");
    // Shares its first letters with the save area: a plain text comparison would take
    // "/data/TestGameEvil/x" to be below "/data/TestGame".
    std::filesystem::create_directories(root + "/data/TestGameEvil");
    const Case cases[] = {
        {"save.dat", "@/data/TestGame/save.dat"},
        {"slots/a/../b.json", "@/data/TestGame/slots/b.json"},
        {"slots\\c.json", "@/data/TestGame/slots/c.json"},
        {"@/game/saves/x.dat", "@/data/TestGame/saves/x.dat"},  // below the working folder: redirected
        {"@/data/TestGame/y.dat", "@/data/TestGame/y.dat"},
        {"..", ""},
        {"../TestGameEvil/x", ""},                 // sibling whose name starts with the save area's
        {"@/data/TestGameEvil/x", ""},
        {"../../outside/secret.txt", ""},
        {"sub\\..\\..\\..\\outside\\secret.txt", ""},
        {"../../../../../../../../etc/passwd", ""},
        {"/etc/passwd", ""},
        {"etclink/passwd", ""},                    // links pointing out
        {"secretlink", ""},
        {"dangling", ""},
    };
    for (const Case& c : cases) {
        std::string name = Expand(c.name, root);
        EXPECT_EQ(Path_ResolveSave(name.c_str()), Expand(c.expected, root)) << c.name;
    }
}

TEST_F(FilePathTest, BundleResolverKeepsEveryNameInsideTheGameFolder) {
    // The link itself lies in the bundle, so "assets/secret.txt" looks harmless as text and is
    // refused only once the link is followed.
    std::filesystem::create_symlink(outside, bundle + "/assets");
    std::filesystem::create_directories(root + "/gameEvil");
    WriteFile(root + "/gameEvil/x.txt", "x");
    const Case cases[] = {
        {"save.dat", "@/game/save.dat"},
        {"a/../b.txt", "@/game/b.txt"},
        {"@/game/levels/1.txt", "@/game/levels/1.txt"},
        {"..", ""},
        {"../gameEvil/x.txt", ""},                // sibling whose name starts with the bundle's
        {"@/gameEvil/x.txt", ""},
        {"../outside/secret.txt", ""},
        {"/etc/passwd", ""},
        {"assets/secret.txt", ""},                // link pointing out
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string name = Expand(c.name, root);
        EXPECT_EQ(Path_ResolveBundle(name.c_str()), Expand(c.expected, root)) << c.name;
    }
}

// The current folder belongs to the whole process, so changing it even briefly would disturb
// relative paths on other threads. The strings compare equal because the fixture builds its paths
// from a canonical root.
TEST_F(FilePathTest, ResolutionNeverMovesTheCurrentFolder) {
    Path_ResolveSave("a/b.txt");
    Path_ResolveBundle("../x");
    EXPECT_EQ(std::filesystem::current_path().string(), bundle);
}

TEST_F(FilePathTest, SaveAreaBelowTheWorkingFolderIsNotNestedAgain) {
    // With the root as working folder, the save area itself lies below it. Redirecting its paths
    // like others below the working folder would give "data/TestGame/data/TestGame/save.dat".
    std::filesystem::current_path(root);
    EXPECT_EQ(Path_ResolveSave("save.dat"), save + "/save.dat");
    EXPECT_EQ(Path_ResolveSave("game/opts.ini"), save + "/game/opts.ini");
}

TEST_F(FilePathTest, RefusalsAndGrantsAreLogged) {
    std::string chosen = outside + "/chosen.txt";
    {
        ConsoleCapture console;
        EXPECT_EQ(Path_ResolveSave(chosen.c_str()), "");
        EXPECT_TRUE(console.Has("Error! not allowing file operation with filename '" + chosen + "'."));
    }
    // The last argument 0 grants this one path; 1 grants a folder and what lies below it.
    AllowedPaths_Add(&AllowedPaths_Save, chosen.c_str(), 0);
    {
        ConsoleCapture console;
        EXPECT_EQ(Path_ResolveSave(chosen.c_str()), chosen);
        EXPECT_EQ(console.text, "");
    }
    // A grant below the working folder still lands in the save area.
    std::string inGame = bundle + "/picked.txt";
    // The working folder is the bundle, so the redirection wins over the grant: "game/picked.txt"
    // becomes "data/TestGame/picked.txt", with a warning instead of the silent pass above.
    AllowedPaths_Add(&AllowedPaths_Save, inGame.c_str(), 0);
    ConsoleCapture console;
    EXPECT_EQ(Path_ResolveSave(inGame.c_str()), save + "/picked.txt");
    EXPECT_TRUE(console.Has("Warning! Save location - redirected to: '" + save + "/picked.txt'"));
}

TEST_F(FilePathTest, AllowListsCompareWholeComponents) {
    // The final '/' on a folder entry must not stop names below it from matching.
    AllowedPaths_Add(&AllowedPaths_Bundle, (outside + "/").c_str(), 1);
    AllowedPaths_Add(&AllowedPaths_Bundle, "/x/save", 1);
    AllowedPaths_Add(&AllowedPaths_Bundle, "/x/Exact.txt", 0);
    EXPECT_EQ(Path_ResolveBundle((outside + "/secret.txt").c_str()), outside + "/secret.txt");
    EXPECT_TRUE(AllowedPaths_Match(AllowedPaths_Bundle, "/x/save/a"));
    EXPECT_TRUE(AllowedPaths_Match(AllowedPaths_Bundle, "/x/save"));
    // The text starts with "/x/save", but the next character is 'g' and not '/', so it is a
    // different folder.
    EXPECT_FALSE(AllowedPaths_Match(AllowedPaths_Bundle, "/x/savegame/a"));
    EXPECT_FALSE(AllowedPaths_Match(AllowedPaths_Bundle, "/x/Save/a"));
    EXPECT_TRUE(AllowedPaths_Match(AllowedPaths_Bundle, "/x/Exact.txt"));
    EXPECT_FALSE(AllowedPaths_Match(AllowedPaths_Bundle, "/x/exact.txt"));  // another file here
    // The list does match this path, but through a single-file entry; the prefix query counts
    // folder entries alone.
    EXPECT_FALSE(AllowedPaths_CoveredByPrefix(AllowedPaths_Bundle, "/x/Exact.txt"));
    EXPECT_TRUE(AllowedPaths_CoveredByPrefix(AllowedPaths_Bundle, "/x/save/b"));
}

TEST_F(FilePathTest, SandboxOffUsesAbsolutePathsAsGiven) {
    SaveArea_SetSandboxOff(true);
    std::string secret = outside + "/secret.txt";
    EXPECT_EQ(Path_ResolveSave(secret.c_str()), secret);
    EXPECT_EQ(Path_ResolveBundle(secret.c_str()), secret);
    // Turning the sandbox off frees absolute paths only; a relative name is still placed in the
    // save area.
    EXPECT_EQ(Path_ResolveSave("rel.txt"), save + "/rel.txt");
}

TEST_F(FilePathTest, BufferFormsRefuseNullEmptyAndOverlongResults) {
    // Filled beforehand so that the empty string checked below proves the refusal wrote to the
    // buffer.
    char out[64] = "junk";
    EXPECT_EQ(Path_ResolveSave(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Path_ResolveSave(out, sizeof out, ""), -1);
    EXPECT_EQ(Path_ResolveBundle(out, sizeof out, nullptr), -1);
    std::string longName(200, 'n');
    strcpy(out, "junk");
    // 200 characters cannot fit in 64 bytes, yet the result is 0, as for a name that resolves; -1
    // is for null and empty names. A caller has to look for an empty buffer as well as at the
    // return value.
    EXPECT_EQ(Path_ResolveSave(out, sizeof out, longName.c_str()), 0);
    EXPECT_STREQ(out, "");
    char big[2048];
    EXPECT_EQ(Path_ResolveSave(big, sizeof big, "a.txt"), 0);
    EXPECT_EQ(std::string(big), save + "/a.txt");
}

TEST_F(FilePathTest, WholeFileReadsWritesAndDeletes) {
    EXPECT_TRUE(File_WriteToSave("deep/er/file.bin", "abc", 3));
    EXPECT_EQ(ReadFile(save + "/deep/er/file.bin"), "abc");
    EXPECT_TRUE(File_ExistsInSave("deep/er/file.bin"));
    // The plain form does not see the file just written to the save area, while it does find the
    // bundle's "data.win".
    EXPECT_FALSE(File_Exists("deep/er/file.bin"));
    EXPECT_TRUE(File_Exists("data.win"));
    EXPECT_FALSE(File_Exists("."));  // a folder is not a file

    // An arbitrary value that shows a failed load leaves the caller's size alone.
    uint32_t size = 77;
    EXPECT_EQ(File_LoadFromSave("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 77u);
    uint8_t* bytes = File_LoadFromSave("deep/er/file.bin", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 3u);
    // One byte past the reported size is a zero, so loaded text can be used as a C string. The
    // caller owns the block and frees it.
    EXPECT_EQ(bytes[3], 0);
    Memory_Free(bytes);
    EXPECT_EQ(File_ReadWhole(save.c_str(), &size), nullptr);

    EXPECT_FALSE(File_WriteToSave("/etc/kw_refused", "x", 1));
    EXPECT_TRUE(File_DeleteFromSave("deep/er/file.bin"));
    EXPECT_FALSE(File_DeleteFromSave("deep/er/file.bin"));
}

TEST_F(FilePathTest, ReplacingAFileNeverTruncatesTheOldOneInPlace) {
    WriteFile(save + "/slot.json", "old contents");
    // The replacement is a new file, so the old permissions have to be carried over to it; the
    // check at the end expects 0640 again.
    chmod((save + "/slot.json").c_str(), 0640);
    // A reader holding the old file sees it whole while the new one is
    // written beside it and renamed over it.
    std::ifstream held(save + "/slot.json", std::ios::binary);
    ASSERT_TRUE(File_WriteToSave("slot.json", "new", 3));
    // Nothing was read from the stream before the write, so truncation in place would show here as
    // "new". The extra parentheses keep the line from being parsed as a function declaration.
    std::string old((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "old contents");
    EXPECT_EQ(ReadFile(save + "/slot.json"), "new");
    struct stat info;
    ASSERT_EQ(stat((save + "/slot.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No temporary file stays behind.
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(save)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // Over a folder the write fails and the folder stays.
    std::filesystem::create_directories(save + "/folder");
    EXPECT_FALSE(File_WriteToSave("folder", "x", 1));
    EXPECT_TRUE(Dir_Exists((save + "/folder").c_str()));
}

// The steps the write observer was told, as "<step> <file name>".
std::vector<std::string> g_writeSteps;

// The step's value indexes the names, so their order must follow the enum. The observer is
// expected to be told the final file name at each step, not that of the temporary file.
void RecordWriteStep(FileWriteStep step, const char* path) {
    static const char* const kNames[] = {"flushed", "renamed", "folder flushed"};
    g_writeSteps.push_back(std::string(kNames[step]) + " " + std::filesystem::path(path).filename().string());
}

TEST_F(FilePathTest, SavesSettingsAndScoresReachTheDiskBeforeTheyReplaceTheOldFile) {
    // Clears the global observer when the test leaves this scope, so later tests do not record
    // into the list.
    struct Observing {
        Observing() { g_FileWriteObserver = &RecordWriteStep; }
        ~Observing() { g_FileWriteObserver = nullptr; }
    } observing;
    const struct {
        const char* file;
        std::function<void()> write;
    } writers[] = {
        {"slot.sav", [] { EXPECT_TRUE(File_WriteToSave("slot.sav", "abc", 3)); }},
        {"settings.ini",
         [] {
             IniFile* ini = IniFile_Create("settings.ini", false, false);
             IniFile_SetValue(ini, "audio", "volume", "3");
             IniFile_Serialise(ini);
             IniFile_Destroy(ini);
         }},
        {"hiscore.dat",
         [] {
             // The score table is global: it is made fresh before the save and again afterwards,
             // so the entry does not reach other tests.
             g_Highscores = HighscoreTable();
             Highscore_Reset();
             Highscore_Add("me", 5);
             Highscore_Save();
             g_Highscores = HighscoreTable();
             Highscore_Reset();
         }},
    };
    for (const auto& w : writers) {
        WriteFile(save + "/" + w.file, "old");
        g_writeSteps.clear();
        w.write();
        const std::string file = w.file;
        // Contents are flushed before the rename so that the name never leads to a half-written
        // file after a crash; the folder flush then makes the rename itself last.
        EXPECT_EQ(g_writeSteps,
                  (std::vector<std::string>{"flushed " + file, "renamed " + file, "folder flushed " + file}));
        EXPECT_NE(ReadFile(save + "/" + file), "old") << file;
    }
    // A write that fails renames nothing.
    g_writeSteps.clear();
    std::filesystem::create_directories(save + "/folder");
    EXPECT_FALSE(File_WriteToSave("folder", "x", 1));
    // The new contents are written and flushed beside the folder first; only the rename over it
    // fails, so the list ends after one step.
    EXPECT_EQ(g_writeSteps, std::vector<std::string>{"flushed folder"});
}

TEST_F(FilePathTest, FolderChainsAreMadeAndTreesDeletedWithoutFollowingLinks) {
    std::string nested = save + "/a/b/c";
    EXPECT_TRUE(Dir_CreateRecursive(nested.c_str()));
    EXPECT_TRUE(Dir_Exists(nested.c_str()));
    // A chain that already exists counts as success.
    EXPECT_TRUE(Dir_CreateRecursive(nested.c_str()));
    EXPECT_FALSE(Dir_CreateRecursive(""));
    WriteFile(nested + "/f.txt", "f");
    // Deleting the tree must remove this link and not descend through it, or the secret file would
    // go too.
    std::filesystem::create_symlink(outside, save + "/a/out");
    EXPECT_TRUE(Dir_DeleteTree((save + "/a").c_str()));
    EXPECT_FALSE(Exists(save + "/a"));
    EXPECT_EQ(ReadFile(outside + "/secret.txt"), "secret");
    EXPECT_FALSE(Dir_DeleteTree((save + "/a").c_str()));
}

// The callback writes the plain fields before it sets the atomic flag, so a thread that has seen
// the flag set may read them.
struct AsyncResult {
    std::atomic<bool> done{false};
    std::string bytes;
    bool gotData = false;
};

// The callback owns the data: it copies the bytes, then frees them. Null data means the load
// failed. The flag comes last because the waiting test reads the result as soon as it is set.
void OnLoaded(uint8_t* data, uint32_t size, void* user) {
    AsyncResult* result = static_cast<AsyncResult*>(user);
    result->gotData = data != nullptr;
    if (data != nullptr) result->bytes.assign(reinterpret_cast<char*>(data), size);
    Memory_Free(data);
    result->done = true;
}

// Gives up after about five seconds (500 waits of 10 ms) without reporting it, so callers check
// the result themselves.
void WaitFor(const AsyncResult& result) {
    for (int i = 0; i < 500 && !result.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(FilePathTest, BackgroundLoadsReadOnAWorkerAndHandOverTheData) {
    JobManager jobs;
    jobs.Start(4);
    WriteFile(bundle + "/level.dat", "level");
    AsyncResult found;
    ASSERT_TRUE(File_LoadFromBundleAsync(&jobs, "level.dat", &OnLoaded, &found));
    AsyncResult refused;
    // A forbidden name is still accepted here; the refusal arrives through the callback as null
    // data. Only a null name or a null callback makes the call itself return false.
    ASSERT_TRUE(File_LoadFromBundleAsync(&jobs, "../outside/secret.txt", &OnLoaded, &refused));
    WaitFor(found);
    WaitFor(refused);
    EXPECT_TRUE(found.gotData);
    EXPECT_EQ(found.bytes, "level");
    // Tells a refusal that was delivered from a callback that never ran, since gotData starts out
    // false in both cases.
    EXPECT_TRUE(refused.done);
    EXPECT_FALSE(refused.gotData);
    EXPECT_FALSE(File_LoadFromBundleAsync(&jobs, nullptr, &OnLoaded, &found));
    EXPECT_FALSE(File_LoadFromBundleAsync(&jobs, "level.dat", nullptr, &found));
}

}  // namespace
