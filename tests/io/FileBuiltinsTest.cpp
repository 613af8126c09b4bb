// The numbered text and binary files and the file-system built-ins, over a
// temporary save area and game folder.
#include "runner/io/FileBuiltins.h"

#include <algorithm>

#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/run/Startup.h"
#include "tests/io/FileTestArea.h"

namespace {

// Open handles, searches and data structures live in process-wide tables that outlast a test, so
// this fixture empties the file tables itself before the base fixture tears down.
class FileBuiltinsTest : public FileTestArea {
 protected:
    void TearDown() override {
        // Valid text handles run from 1 to 31. Closing a free slot in that range raises no error,
        // so the loop needs no record of what a test opened.
        for (int handle = 1; handle < 32; ++handle) {
            CallBuiltin("file_text_close", {double(handle)});
        }
        BinaryFiles_CloseAll();
        CallBuiltin("file_find_close");
        FileTestArea::TearDown();
    }

    // Runs one search from start to finish. An empty text marks the end of the matches, and the
    // names are sorted so that expectations do not depend on the order in which the folders list
    // them.
    std::vector<std::string> FindAll(const char* mask, double attributes) {
        std::vector<std::string> names;
        for (std::string name = CallBuiltin("file_find_first", {mask, attributes}).Text(); !name.empty();
             name = CallBuiltin("file_find_next").Text()) {
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileBuiltinsTest, HandleTablesHold31FilesEachAndCountSeparately) {
    for (int i = 1; i <= 31; ++i) {
        EXPECT_EQ(CallBuiltin("file_text_open_from_string", {"x"}).Real(), i);
    }
    // The 32nd open fails with -1 and an error text; no existing handle is displaced.
    EXPECT_EQ(CallBuiltin("file_text_open_from_string", {"x"}).Real(), -1);
    EXPECT_EQ(LastError(), "Cannot open another file (maximum exceeded).");
    // The text table is full at this point, yet binary handles still start at 1, which shows the
    // two tables are separate.
    for (int i = 1; i <= 31; ++i) {
        EXPECT_EQ(CallBuiltin("file_bin_open", {"b" + std::to_string(i), 1.0}).Real(), i);
    }
    EXPECT_EQ(CallBuiltin("file_bin_open", {"one_more", 1.0}).Real(), -1);
    EXPECT_EQ(LastError(), "Cannot open another file (maximum exceeded).");
    // A freed handle is handed out again, lowest first.
    CallBuiltin("file_text_close", {5.0});
    // Handle 5 is the only free slot, so it has to be the one returned.
    EXPECT_EQ(CallBuiltin("file_text_open_from_string", {"x"}).Real(), 5);
}

TEST_F(FileBuiltinsTest, ReadingLinesBreaksAndTheEnd) {
    WriteFile(save + "/lines.txt", "ab\r\ncd");
    double h = CallBuiltin("file_text_open_read", {"lines.txt"}).Real();
    ASSERT_EQ(h, 1);
    // read_string stops in front of the line break and leaves it unread. That is why eoln is true
    // next, and why readln then returns just "\r\n", the rest of the line including its break.
    EXPECT_EQ(CallBuiltin("file_text_read_string", {h}).Text(), "ab");
    EXPECT_EQ(CallBuiltin("file_text_eoln", {h}).Real(), 1);
    EXPECT_EQ(CallBuiltin("file_text_readln", {h}).Text(), "\r\n");
    EXPECT_EQ(CallBuiltin("file_text_read_string", {h}).Text(), "cd");
    EXPECT_EQ(CallBuiltin("file_text_eof", {h}).Real(), 1);
    // Reading on at the end gives empty texts and does not fail.
    EXPECT_EQ(CallBuiltin("file_text_readln", {h}).Text(), "");
    EXPECT_EQ(CallBuiltin("file_text_read_string", {h}).Text(), "");
    // Closing a file opened for reading returns 0; a written file returns 1 once it has been
    // saved.
    EXPECT_EQ(CallBuiltin("file_text_close", {h}).Real(), 0);

    // A byte-order mark is skipped in files, kept in strings.
    WriteFile(bundle + "/bom.txt", "\xEF\xBB\xBFhello\n");
    h = CallBuiltin("file_text_open_read", {"bom.txt"}).Real();
    EXPECT_EQ(CallBuiltin("file_text_read_string", {h}).Text(), "hello");
    h = CallBuiltin("file_text_open_from_string", {"\xEF\xBB\xBFhello"}).Real();
    EXPECT_EQ(CallBuiltin("file_text_read_string", {h}).Text(), "\xEF\xBB\xBFhello");
    // A 0xFF byte inside the text is data, not the end.
    WriteFile(save + "/ff.txt", "a\xFF" "b\n");
    h = CallBuiltin("file_text_open_read", {"ff.txt"}).Real();
    EXPECT_EQ(CallBuiltin("file_text_read_string", {h}).Text(), "a\xFF" "b");

    // read_real skips leading spaces, tabs and line breaks, then takes the longest number it can.
    // "-2e3x" gives -2000 and stops at the x, where the third read finds no number and returns 0.
    h = CallBuiltin("file_text_open_from_string", {" \r\n\t 0.5 -2e3x"}).Real();
    EXPECT_EQ(CallBuiltin("file_text_read_real", {h}).Real(), 0.5);
    EXPECT_EQ(CallBuiltin("file_text_read_real", {h}).Real(), -2000);
    EXPECT_EQ(CallBuiltin("file_text_read_real", {h}).Real(), 0);

    ConsoleCapture console;
    EXPECT_EQ(CallBuiltin("file_text_open_read", {"missing.txt"}).Real(), -1);
    EXPECT_TRUE(console.Has("ERROR!!! :: Failed to open file: missing.txt\n"));
    // An argument that is not a text is refused with -1 and a console message of its own.
    EXPECT_EQ(CallBuiltin("file_text_open_from_string", {3.0}).Real(), -1);
    EXPECT_TRUE(console.Has("ERROR!!! :: wrong type for filename\n"));
}

TEST_F(FileBuiltinsTest, WritingConvertsLineEndsAndReachesDiskAtClose) {
    double h = CallBuiltin("file_text_open_write", {"out/log.txt"}).Real();
    ASSERT_GT(h, 0);
    CallBuiltin("file_text_write_string", {"a\nb\r\nc"});  // bad handle: a text is no handle
    // A lone "\n" becomes "\r\n", while an existing "\r\n" stays as it is, without a second "\r".
    CallBuiltin("file_text_write_string", {h, "a\nb\r\nc"});
    CallBuiltin("file_text_writeln", {h});
    // write_real puts a space after the number, so successive numbers stay apart. This is the
    // trailing space in the expected content.
    CallBuiltin("file_text_write_real", {h, 0.5});
    // Written text stays in memory until the close, so the file must not be on disk yet.
    EXPECT_FALSE(Exists(save + "/out/log.txt"));
    EXPECT_EQ(CallBuiltin("file_text_close", {h}).Real(), 1);
    EXPECT_EQ(ReadFile(save + "/out/log.txt"), "a\r\nb\r\nc\r\n0.5 ");

    // Appending to a game-folder file copies it into the save area first.
    WriteFile(bundle + "/notes.txt", "one\r\n");
    h = CallBuiltin("file_text_open_append", {"notes.txt"}).Real();
    CallBuiltin("file_text_write_string", {h, "two"});
    EXPECT_EQ(CallBuiltin("file_text_close", {h}).Real(), 1);
    // The shipped text comes first and the appended text follows it, while the original in the
    // game folder stays untouched.
    EXPECT_EQ(ReadFile(save + "/notes.txt"), "one\r\ntwo");
    EXPECT_EQ(ReadFile(bundle + "/notes.txt"), "one\r\n");

    // Never closed: nothing on disk.
    h = CallBuiltin("file_text_open_write", {"never.txt"}).Real();
    CallBuiltin("file_text_write_string", {h, "lost"});
    EXPECT_FALSE(Exists(save + "/never.txt"));
    // Outside the sandbox: refused.
    EXPECT_EQ(CallBuiltin("file_text_open_write", {"../../escape.txt"}).Real(), -1);
    EXPECT_FALSE(Exists(root + "/escape.txt"));
}

TEST_F(FileBuiltinsTest, MisuseRaisesTheFixedErrors) {
    // This handle is open, but only for reading, so the write row using it must fail like one with
    // an unopened handle.
    double reading = CallBuiltin("file_text_open_from_string", {"x"}).Real();
    // The comma operator creates the file before opening it, because mode 0 needs an existing
    // file.
    double binRead = (WriteFile(save + "/r.bin", "r"), CallBuiltin("file_bin_open", {"r.bin", 0.0}).Real());
    struct Row {
        const char* name;
        // The backing array of each argument list lives as long as the rows array, since the rows
        // are brace-initialised in place. Copying a Row somewhere longer-lived would leave args
        // dangling.
        std::initializer_list<Val> args;
        const char* error;
    };
    // Two kinds of bad handle are covered: 0, -1, 32 and 40 lie outside the range 1 to 31, while 9
    // lies inside it but was never opened. file_text_close reports only the first kind.
    const Row rows[] = {
        {"file_text_close", {0.0}, "Trying to close text file that has not been opened."},
        {"file_text_close", {32.0}, "Trying to close text file that has not been opened."},
        {"file_text_read_string", {9.0}, "File is not opened for reading."},
        {"file_text_readln", {-1.0}, "File is not opened for reading."},
        {"file_text_write_string", {reading, "x"}, "File not opened for writing."},
        {"file_text_writeln", {9.0}, "File not opened for writing."},
        {"file_bin_rewrite", {9.0}, "Trying to rewrite unopened file."},
        {"file_bin_close", {9.0}, "Trying to close unopened file."},
        {"file_bin_position", {0.0}, "File is not opened."},
        {"file_bin_size", {40.0}, "File is not opened."},
        {"file_bin_seek", {9.0, 1.0}, "File is not opened."},
        {"file_bin_read_byte", {9.0}, "File is not opened."},
        {"file_bin_write_byte", {9.0, 1.0}, "File is not opened."},
        {"file_bin_write_byte", {binRead, 1.0}, ""},  // read-only: silently nothing
    };
    for (const Row& row : rows) {
        CallBuiltin(row.name, row.args);
        // The last row expects an empty text right after rows that fail, so an error from an
        // earlier call must not linger.
        EXPECT_EQ(LastError(), row.error) << row.name;
    }
    EXPECT_EQ(CallBuiltin("file_text_close", {9.0}).Real(), 0);  // a free slot: no error
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(CallBuiltin("file_bin_close", {binRead}).Real(), 0);
    // The write attempted through the read-only handle must have left the file as it was.
    EXPECT_EQ(ReadFile(save + "/r.bin"), "r");
}

TEST_F(FileBuiltinsTest, BinaryFilesReadWriteSeekAndRewrite) {
    // Opening for writing creates the missing folders at once, but the file itself does not appear
    // on disk yet.
    double h = CallBuiltin("file_bin_open", {"sub/dir/data.bin", 1.0}).Real();
    ASSERT_EQ(h, 1);
    EXPECT_TRUE(Dir_Exists((save + "/sub/dir").c_str()));
    EXPECT_FALSE(Exists(save + "/sub/dir/data.bin"));
    // Only the low byte of a value is kept: 258 is stored as 258 - 256 = 2.
    for (double b : {1.0, 2.0, 258.0}) CallBuiltin("file_bin_write_byte", {h, b});
    // After three writes the position stands at the end, so there is no byte to read. The call
    // returns 0 and only the error text tells this from a real zero byte.
    EXPECT_EQ(CallBuiltin("file_bin_read_byte", {h}).Real(), 0);
    EXPECT_EQ(LastError(), "Error reading byte.");
    EXPECT_EQ(CallBuiltin("file_bin_close", {h}).Real(), 1);
    EXPECT_EQ(ReadFile(save + "/sub/dir/data.bin"), std::string("\x01\x02\x02", 3));

    // Mode 2 keeps the existing content and allows both reading and writing, with the position
    // starting at 0.
    h = CallBuiltin("file_bin_open", {"sub/dir/data.bin", 2.0}).Real();
    EXPECT_EQ(CallBuiltin("file_bin_size", {h}).Real(), 3);
    EXPECT_EQ(CallBuiltin("file_bin_read_byte", {h}).Real(), 1);
    // A negative position is clamped to 0.
    CallBuiltin("file_bin_seek", {h, -5.0});
    EXPECT_EQ(CallBuiltin("file_bin_position", {h}).Real(), 0);
    // Seeking past the end is allowed. The read there fails, and neither the seek nor the read
    // changes the size.
    CallBuiltin("file_bin_seek", {h, 10.0});
    EXPECT_EQ(CallBuiltin("file_bin_read_byte", {h}).Real(), 0);
    EXPECT_EQ(LastError(), "Error reading byte.");
    EXPECT_EQ(CallBuiltin("file_bin_size", {h}).Real(), 3);
    // With 3 bytes in the file, a write at position 5 puts zeros at 3 and 4 and the 9 at 5, which
    // makes the size 6.
    CallBuiltin("file_bin_seek", {h, 5.0});
    CallBuiltin("file_bin_write_byte", {h, 9.0});  // past the end: the gap fills with zeros
    EXPECT_EQ(CallBuiltin("file_bin_size", {h}).Real(), 6);
    CallBuiltin("file_bin_rewrite", {h});
    // After the rewrite the disk holds all six bytes, although the open file is now empty. The
    // explicit length is needed because the literal contains zero bytes, which would otherwise end
    // the text early.
    EXPECT_EQ(ReadFile(save + "/sub/dir/data.bin"), std::string("\x01\x02\x02\x00\x00\x09", 6));
    EXPECT_EQ(CallBuiltin("file_bin_size", {h}).Real(), 0);
    CallBuiltin("file_bin_write_byte", {h, 7.0});
    // A write after a seek far past anything a buffer can hold is refused,
    // and the file keeps what it had.
    CallBuiltin("file_bin_seek", {h, 1e15});
    CallBuiltin("file_bin_write_byte", {h, 8.0});
    EXPECT_EQ(CallBuiltin("file_bin_size", {h}).Real(), 1);
    EXPECT_EQ(CallBuiltin("file_bin_close", {h}).Real(), 1);
    // The close replaces the six bytes with the single byte written since the rewrite.
    EXPECT_EQ(ReadFile(save + "/sub/dir/data.bin"), "\x07");

    // A game-folder file read in mode 0 is never written back.
    WriteFile(bundle + "/level.bin", "L");
    h = CallBuiltin("file_bin_open", {"level.bin", 0.0}).Real();
    EXPECT_EQ(CallBuiltin("file_bin_read_byte", {h}).Real(), 'L');
    EXPECT_EQ(CallBuiltin("file_bin_close", {h}).Real(), 0);
    EXPECT_FALSE(Exists(save + "/level.bin"));
    ConsoleCapture console;
    EXPECT_EQ(CallBuiltin("file_bin_open", {"nothing.bin", 0.0}).Real(), -1);
    EXPECT_TRUE(console.Has("Error opening binary file nothing.bin\n"));
}

TEST_F(FileBuiltinsTest, WholeFilesChangeOnlyInTheSaveArea) {
    WriteFile(bundle + "/shipped.txt", "ship");
    EXPECT_EQ(CallBuiltin("file_exists", {"shipped.txt"}).Real(), 1);
    // file_exists looks in both places, but deleting and renaming act only on the save area, so a
    // shipped file is visible and still gives 0 here.
    EXPECT_EQ(CallBuiltin("file_delete", {"shipped.txt"}).Real(), 0);
    EXPECT_TRUE(Exists(bundle + "/shipped.txt"));
    EXPECT_EQ(CallBuiltin("file_rename", {"shipped.txt", "moved.txt"}).Real(), 0);

    // file_copy signals success with 0 and failure with -1, unlike the calls around it, which
    // return 1 for success. It may read from the game folder, writes to the save area and creates
    // the missing folders.
    EXPECT_EQ(CallBuiltin("file_copy", {"shipped.txt", "copies/a/ship.txt"}).Real(), 0);
    EXPECT_EQ(ReadFile(save + "/copies/a/ship.txt"), "ship");
    EXPECT_EQ(CallBuiltin("file_rename", {"copies/a/ship.txt", "ship2.txt"}).Real(), 1);
    EXPECT_EQ(ReadFile(save + "/ship2.txt"), "ship");
    // The refused target must be detected before anything is moved, so the source is still there
    // afterwards.
    EXPECT_EQ(CallBuiltin("file_rename", {"ship2.txt", "../../../escaped.txt"}).Real(), 0);
    EXPECT_TRUE(Exists(save + "/ship2.txt"));
    EXPECT_EQ(CallBuiltin("file_delete", {"ship2.txt"}).Real(), 1);
    EXPECT_EQ(CallBuiltin("file_exists", {"ship2.txt"}).Real(), 0);
    ConsoleCapture console;
    EXPECT_EQ(CallBuiltin("file_copy", {"nowhere.txt", "x.txt"}).Real(), -1);
    EXPECT_TRUE(console.Has("Unable to open source file nowhere.txt\n"));
    EXPECT_EQ(CallBuiltin("file_copy", {"shipped.txt", "/etc/kw_copy"}).Real(), -1);
    EXPECT_TRUE(console.Has("Unable to open destination file /etc/kw_copy\n"));

    EXPECT_EQ(CallBuiltin("directory_create", {"d1/d2/d3"}).Real(), 1);
    EXPECT_EQ(CallBuiltin("directory_exists", {"d1/d2"}).Real(), 1);
    WriteFile(save + "/d1/d2/d3/f", "f");
    // Destroying a folder removes everything beneath it, here two nested folders and a file.
    CallBuiltin("directory_destroy", {"d1"});
    EXPECT_EQ(CallBuiltin("directory_exists", {"d1"}).Real(), 0);
    std::filesystem::create_directories(bundle + "/shipped_dir");
    EXPECT_EQ(CallBuiltin("directory_exists", {"shipped_dir"}).Real(), 1);
    // The shipped folder can be seen by directory_exists but not removed.
    CallBuiltin("directory_destroy", {"shipped_dir"});
    EXPECT_TRUE(Exists(bundle + "/shipped_dir"));
    CallBuiltin("directory_destroy", {"../../game"});
    EXPECT_TRUE(Exists(bundle + "/data.win"));
}

// A second game of the process (a game change) lies outside the working and
// launch folders, which stay the first game's: its own folder is read by
// full path, and by relative name (a text file opens by the full path the
// name was found at), while a folder beside it stays refused.
TEST_F(FileBuiltinsTest, ASecondGameReadsItsOwnFolderByFullPath) {
    const std::string next = root + "/next";
    WriteFile(next + "/level.txt", "two");
    WriteFile(root + "/beside/level.txt", "beside");
    // What start-up hands over for the next game.
    SaveArea_SetGameFile((next + "/next.win").c_str());
    // The bundle folder follows the new game file, while the launch folder keeps pointing at the
    // first game, whose folder the fixture still calls bundle.
    ASSERT_EQ(Bundle_GetFolder(), next + "/");
    ASSERT_EQ(Launch_GetFolder(), bundle + "/");
    struct Case {
        std::string name;
        double exists;
        const char* text;  // its first line, "" when it does not open
    };
    // The first two names reach the same file, by full path and by relative name. The third lies
    // in a neighbouring folder and must be neither visible nor readable.
    const Case cases[] = {
        {next + "/level.txt", 1, "two"},
        {"level.txt", 1, "two"},
        {root + "/beside/level.txt", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallBuiltin("file_exists", {c.name}).Real(), c.exists);
        const double h = CallBuiltin("file_text_open_read", {c.name}).Real();
        // A refused open returns -1, so the handle is tested before reading and the empty text
        // stands for "did not open".
        EXPECT_EQ(h > 0 ? CallBuiltin("file_text_read_string", {h}).Text() : std::string(), c.text);
        if (h > 0) CallBuiltin("file_text_close", {h});
    }
}

TEST_F(FileBuiltinsTest, SearchesMergeBothPlacesAndFilterByAttributes) {
    WriteFile(save + "/a.sav", "");
    WriteFile(save + "/.hidden.sav", "");
    // The same name exists in both places and must be listed only once.
    WriteFile(bundle + "/a.sav", "");
    WriteFile(bundle + "/b.sav", "");
    WriteFile(bundle + "/c.txt", "");
    std::filesystem::create_directories(save + "/folder.sav");
    using Names = std::vector<std::string>;
    // With attributes 0 hidden files are still listed, but folders are not.
    EXPECT_EQ(FindAll("*.sav", 0), (Names{".hidden.sav", "a.sav", "b.sav"}));
    // The value 16 adds folders to the ordinary files, whereas 2 narrows the result to hidden
    // files alone.
    EXPECT_EQ(FindAll("*.sav", 16), (Names{".hidden.sav", "a.sav", "b.sav", "folder.sav"}));
    EXPECT_EQ(FindAll("*.sav", 2), (Names{".hidden.sav"}));
    // The six names are .hidden.sav, a.sav, b.sav, c.txt, data.win and folder.sav.
    EXPECT_EQ(FindAll("*", 16).size(), 6u);  // data.win too; never "." or ".."
    EXPECT_EQ(FindAll("/etc/*", 0), Names{});
    // The preceding search found nothing, so asking for another match gives an empty text.
    EXPECT_EQ(CallBuiltin("file_find_next").Text(), "");
    EXPECT_EQ(CallBuiltin("file_attributes", {"folder.sav", 255.0}).Real(), 16);
    EXPECT_EQ(CallBuiltin("file_attributes", {"nothing", 255.0}).Real(), 0);
}

// The built-ins are registered once for the process: a game that runs next
// in it (a game change whose runner could not be started, the "-exit" game)
// finds none of the text files, the search or the ini document the game
// before left open, and those were never written.
TEST_F(FileBuiltinsTest, AGameEndDropsWhatItLeftOpenUnwritten) {
    WriteFile(save + "/a.sav", "");
    WriteFile(save + "/b.sav", "");
    // The handle has to be 1, because the calls below, before and after the game ends, use that
    // number directly.
    ASSERT_EQ(CallBuiltin("file_text_open_write", {"left.txt"}).Real(), 1);
    CallBuiltin("file_text_write_string", {1.0, "unsaved"});
    // Two files match and only one has been fetched. A search that survived the game's end would
    // therefore still have a name to give, and the empty text expected below proves it was
    // dropped.
    ASSERT_FALSE(CallBuiltin("file_find_first", {"*.sav", 0.0}).Text().empty());
    CallBuiltin("ini_open", {"left.ini"});
    CallBuiltin("ini_write_string", {"s", "k", "v"});
    // The game ends as the program ends one.
    Runner_Finalise();
    SaveArea_SetGameFile((bundle + "/data.win").c_str());
    iotest::SetSaveProject("TestGame", false);

    // The old handle number must no longer reach the file the ended game had open. The next open
    // then gets 1 again, which shows that the slot was freed.
    CallBuiltin("file_text_write_string", {1.0, "more"});
    EXPECT_EQ(LastError(), "File not opened for writing.");
    EXPECT_EQ(CallBuiltin("file_text_open_from_string", {"x"}).Real(), 1);
    EXPECT_EQ(CallBuiltin("file_find_next").Text(), "");
    CallBuiltin("ini_read_string", {"s", "k", ""});
    EXPECT_EQ(LastError(), "Trying to read from undefined INI file");
    // The open text and ini files were discarded at the game's end and not saved on the way out.
    EXPECT_FALSE(Exists(save + "/left.txt"));
    EXPECT_FALSE(Exists(save + "/left.ini"));
}

TEST_F(FileBuiltinsTest, FileNameTexts) {
    struct Row {
        const char* builtin;
        const char* name;
        const char* expected;
    };
    // The extension starts at the last dot of the whole text, even when that dot belongs to a
    // folder: "dir.v2/file" gives ".v2/file". Both slash directions separate folders, and a file
    // directly under the root keeps "/" as its folder.
    const Row rows[] = {
        {"filename_name", "a/b\\c.txt", "c.txt"},
        {"filename_name", "plain", "plain"},
        {"filename_ext", "dir.v2/file", ".v2/file"},
        {"filename_ext", "x.tar.gz", ".gz"},
        {"filename_ext", "none", ""},
        {"filename_drive", "C:\\games\\x", "C:"},
        {"filename_drive", "/home/x", ""},
        {"filename_dir", "a/b/c.txt", "a/b"},
        {"filename_dir", "/c.txt", "/"},
        {"filename_dir", "unknown.txt", ""},
        {"filename_path", "a/b/c.txt", "a/b/"},
        {"filename_path", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CallBuiltin(row.builtin, {row.name}).Text(), row.expected) << row.builtin << " " << row.name;
    }
    // A name without a dot gets one added before the new extension. A name with a dot is cut there
    // and the new text is appended as given, so "save.dat" with "bak" gives "savebak". An empty
    // extension adds no dot.
    EXPECT_EQ(CallBuiltin("filename_change_ext", {"save", "bak"}).Text(), "save.bak");
    EXPECT_EQ(CallBuiltin("filename_change_ext", {"save.dat", "bak"}).Text(), "savebak");
    EXPECT_EQ(CallBuiltin("filename_change_ext", {"save.dat", ".bak"}).Text(), "save.bak");
    EXPECT_EQ(CallBuiltin("filename_change_ext", {"save", ""}).Text(), "save");
    WriteFile(save + "/found.sav", "");
    // A bare name that exists is first resolved to where it was found, in the save area or the
    // game folder. An unknown bare name gives an empty text, as in the rows above. filename_path
    // keeps the trailing slash and filename_dir drops it.
    EXPECT_EQ(CallBuiltin("filename_path", {"found.sav"}).Text(), save + "/");
    EXPECT_EQ(CallBuiltin("filename_dir", {"data.win"}).Text(), bundle);
    // A default Val holds no text, and each of the two built-ins reports that under its own name.
    CallBuiltin("filename_dir", {Val()});
    EXPECT_EQ(LastError(), "null string passed to filename_dir");
    CallBuiltin("filename_path", {Val()});
    EXPECT_EQ(LastError(), "null string passed to filename_path");
}

TEST_F(FileBuiltinsTest, CommandLineAndEnvironment) {
    File_SetParameters({"runner", "-game", "data.win"});
    // The count includes the program name at index 0, so the valid indices are 0 to 2 and index 3
    // gives an empty text, as does -1.
    EXPECT_EQ(CallBuiltin("parameter_count").Real(), 3);
    EXPECT_EQ(CallBuiltin("parameter_string", {1.0}).Text(), "-game");
    EXPECT_EQ(CallBuiltin("parameter_string", {-1.0}).Text(), "");
    EXPECT_EQ(CallBuiltin("parameter_string", {3.0}).Text(), "");
    // The parameters are process-wide, so they are emptied again for the tests that follow.
    File_SetParameters({});
    setenv("KW_FILES_TEST_VAR", "value", 1);
    EXPECT_EQ(CallBuiltin("environment_get_variable", {"KW_FILES_TEST_VAR"}).Text(), "value");
    unsetenv("KW_FILES_TEST_VAR");
    EXPECT_EQ(CallBuiltin("environment_get_variable", {"KW_FILES_TEST_VAR"}).Text(), "");
}

TEST_F(FileBuiltinsTest, LoadCsvFillsANewGridFromTheSaveAreaOrTheBundle) {
    // The quoted cell keeps its comma, doubled quotes become single ones, both kinds of line end
    // are accepted and the blank line produces no row. The result is 3 columns by 3 rows, with
    // "last" in row 2.
    WriteFile(bundle + "/levels.csv", "name,score,note\r\n\"Zumbel, the hero\",12,\"say \"\"hi\"\"\"\n\nlast\n");
    WriteFile(bundle + "/both.csv", "bundle\n");
    WriteFile(save + "/both.csv", "save,area\n");
    // A cell as the grid holds it.
    auto cell = [](int32_t grid, int32_t x, int32_t y) {
        int32_t count = 0;
        void** table = DsGrid_GetTable(&count);
        Val v;
        Value_Copy(&v.v, static_cast<CDS_Grid*>(table[grid])->Cell(x, y));
        return v.Text();
    };

    Val grid = CallBuiltin("load_csv", {"levels.csv"});
    ASSERT_EQ(Value_RefType(&grid.v), uint32_t(REF_DS_GRID));
    int32_t id = Value_RefIndex(&grid.v);
    ASSERT_GE(id, 0);
    EXPECT_EQ(cell(id, 0, 0), "name");
    EXPECT_EQ(cell(id, 2, 0), "note");
    EXPECT_EQ(cell(id, 0, 1), "Zumbel, the hero");
    EXPECT_EQ(cell(id, 1, 1), "12");
    EXPECT_EQ(cell(id, 2, 1), "say \"hi\"");
    EXPECT_EQ(cell(id, 0, 2), "last");
    EXPECT_EQ(cell(id, 1, 2), "<not a string>");  // a short row leaves the new grid's value

    Val both = CallBuiltin("load_csv", {"both.csv"});
    EXPECT_EQ(cell(Value_RefIndex(&both.v), 1, 0), "area");  // the save area comes first

    // A failed load still returns a grid reference, but with index -1, so callers must test the
    // index and not the type.
    for (const char* name : {"missing.csv", "../../game/levels.csv"}) {
        Val none = CallBuiltin("load_csv", {name});
        EXPECT_EQ(Value_RefType(&none.v), uint32_t(REF_DS_GRID)) << name;
        EXPECT_EQ(Value_RefIndex(&none.v), -1) << name;
    }
    Val number = CallBuiltin("load_csv", {5.0});
    EXPECT_EQ(Value_RefIndex(&number.v), -1);
    EXPECT_EQ(LastError(), "load_csv - parameter should be a filename");
    // Loaded grids sit in a process-wide table and would otherwise remain for later tests.
    DataStructures_FreeAll();
}

}  // namespace
