/*
 * Checks the small start-up helpers: environment lookup, the folder part of a file name, CSV
 * loading and rounding up to a power of two. The CSV cases write bytes to a temporary file, let
 * Csv_Load send cells through a CsvGridSink into a Grid, and compare the grid's rows with the
 * expected ones. Texts that the helpers answer are allocated by the engine, so they go through
 * Take, which copies and frees them.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/run/Support.h"

namespace {

// Takes an engine-allocated text, answers it as a string and frees it.
std::string Take(char* text) {
    // EXPECT, not ASSERT, because ASSERT returns without a value and this function must answer a
    // string. After a null the placeholder text goes on to the caller's comparison.
    EXPECT_NE(text, nullptr);
    if (text == nullptr) return "<null>";
    std::string s(text);
    Memory_Free(text);
    return s;
}

TEST(Support, EnvironmentVariables) {
    unsetenv("KW_SUPPORT_TEST_UNSET");
    EXPECT_EQ(Env_GetVariable("KW_SUPPORT_TEST_UNSET"), nullptr);

    // The literal is split before the letter e because a hex escape takes in every hex digit that
    // follows it, and e is one.
    const char* value = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x8E\xAE";  // non-ASCII UTF-8
    setenv("KW_SUPPORT_TEST_VALUE", value, 1);
    EXPECT_EQ(Take(Env_GetVariable("KW_SUPPORT_TEST_VALUE")), value);
    // A variable set to empty text is still set: it answers "" and not the null of an unset one.
    setenv("KW_SUPPORT_TEST_VALUE", "", 1);
    EXPECT_EQ(Take(Env_GetVariable("KW_SUPPORT_TEST_VALUE")), "");
    unsetenv("KW_SUPPORT_TEST_VALUE");
}

TEST(Support, FileNameDirectory) {
    struct Case {
        const char* name;
        const char* without;
        const char* with;
    };
    // The name is cut at its last separator of either kind. In "a\b/c\d.txt" that is the second
    // backslash, so the folder is "a\b/c", and the flag decides whether that backslash stays on
    // the end.
    const Case cases[] = {
        {"saves/game.dat", "saves", "saves/"},
        {"game.dat", "", ""},
        {"/x.ini", "", "/"},
        {"a\\b/c\\d.txt", "a\\b/c", "a\\b/c\\"},
        {"dir/", "dir", "dir/"},
        {"", "", ""},
        {"m\xC3\xBCsik/track.ogg", "m\xC3\xBCsik", "m\xC3\xBCsik/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Take(FileName_GetDirectory(c.name, false)), c.without);
        EXPECT_EQ(Take(FileName_GetDirectory(c.name, true)), c.with);
    }
}

// ---------------------------------------------------------------------------
// CSV loading

// A grid as the loader fills it: cells not set stay absent.
struct Grid {
    int32_t creates = 0;
    // Both sizes stay -1 until a create is accepted, and Rows treats that as an empty grid.
    int32_t width = -1;
    int32_t height = -1;
    bool refuse = false;  // answer -1 from create
    std::map<std::pair<int32_t, int32_t>, std::string> cells;  // (column, row)
    // Counts cells sent to an index other than the one create answered; Load expects 0.
    int32_t wrongGrid = 0;

    // Neither 0 nor -1, so a loader that passed on a default or a failure value instead of
    // create's answer would be noticed.
    static constexpr int32_t kIndex = 7;

    CsvGridSink Sink() {
        CsvGridSink sink;
        // The callbacks capture nothing and reach their grid only through the user pointer.
        sink.create = [](void* user, int32_t w, int32_t h) -> int32_t {
            Grid* g = static_cast<Grid*>(user);
            ++g->creates;
            // The call is counted before the refusal, so a test can tell a refused create from one
            // that was never made.
            if (g->refuse) return -1;
            g->width = w;
            g->height = h;
            return kIndex;
        };
        sink.setCell = [](void* user, int32_t grid, int32_t column, int32_t row, const char* text) {
            Grid* g = static_cast<Grid*>(user);
            if (grid != kIndex) ++g->wrongGrid;
            // Rows indexes its vectors by these positions without a check of its own, so it
            // depends on this range.
            EXPECT_TRUE(column >= 0 && column < g->width && row >= 0 && row < g->height);
            g->cells[{column, row}] = text;
        };
        // The sink holds a plain pointer to this Grid, which must outlive the load that uses it.
        sink.user = this;
        return sink;
    }

    // Rows of cells, "-" where a cell was not set.
    std::vector<std::vector<std::string>> Rows() const {
        // Sizes of -1 are raised to 0 here, since converted to an unsigned count they would be
        // huge.
        std::vector<std::vector<std::string>> rows(height > 0 ? height : 0, std::vector<std::string>(width > 0 ? width : 0, "-"));
        for (const auto& [pos, text] : cells) rows[pos.second][pos.first] = text;
        return rows;
    }
};

class CsvFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/kw_csv_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so the files have to go first.
        for (const std::string& f : m_files) unlink(f.c_str());
        rmdir(m_dir.c_str());
    }

    std::string Write(const std::string& bytes) {
        // The number of files written so far makes each name new within a test: f0.csv, f1.csv and
        // so on.
        std::string path = m_dir + "/f" + std::to_string(m_files.size()) + ".csv";
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        m_files.push_back(path);
        return path;
    }

    // Loads the bytes; answers the rows of the grid ({} when no grid was made).
    std::vector<std::vector<std::string>> Load(const std::string& bytes) {
        Grid grid;
        // The temporary path string lives until the end of the whole expression, so its c_str()
        // stays valid during the load.
        int32_t index = Csv_Load(Write(bytes).c_str(), grid.Sink());
        EXPECT_EQ(grid.wrongGrid, 0);
        if (index < 0) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(grid.creates, 0);
            return {};
        }
        EXPECT_EQ(index, Grid::kIndex);
        EXPECT_EQ(grid.creates, 1);
        return grid.Rows();
    }

    std::string m_dir;
    std::vector<std::string> m_files;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(CsvFiles, RowsAndLineBreaks) {
    struct Case {
        const char* what;
        std::string bytes;
        Rows rows;
    };
    // The line "," splits into two empty fields, but the first row "x" has set the width to 1, so
    // one empty cell is left. The NUL case gives its length of 13, since a string made from the
    // bare literal would end at the NUL.
    const Case cases[] = {
        {"CR LF rows", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"blank lines skipped, last line open", "a,b\n\n\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"CR only", "a\rb\r", {{"a"}, {"b"}}},
        {"blank lines of CR LF", "\r\n\r\nx,y\r\n\r\n\r\nz,w", {{"x", "y"}, {"z", "w"}}},
        {"blank cells", "a,,c\n,,\n", {{"a", "", "c"}, {"", "", ""}}},
        {"one empty field per row is no row", "x\n,\n", {{"x"}, {""}}},
        {"spaces kept", " a , b \n", {{" a ", " b "}}},
        {"bytes unchanged", "\xEF\xBB\xBFk\xC3\xA9y,v\n", {{"\xEF\xBB\xBFk\xC3\xA9y", "v"}}},
        {"scan ends at a NUL byte", std::string("a,b\nc,d\n\0e,f\n", 13), {{"a", "b"}, {"c", "d"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes), c.rows);
    }
}

TEST_F(CsvFiles, QuotedFields) {
    struct Case {
        const char* what;
        std::string bytes;
        Rows rows;
    };
    // Quotes toggle even in the middle of a field: in ab"c,d"e,f the first comma lies between
    // quotes, which leaves abc,de and f.
    const Case cases[] = {
        {"comma inside quotes", "\"x,1\",y\n", {{"x,1", "y"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",b\n", {{"say \"hi\"", "b"}}},
        {"line break inside quotes", "\"two\nlines\",z\r\nq,r\r\n", {{"two\nlines", "z"}, {"q", "r"}}},
        {"a row that is one quoted field", "\"a\"\n\"b\"\n", {{"a"}, {"b"}}},
        {"quoted empty field", "\"\",x\n", {{"", "x"}}},
        {"quotes inside an unquoted field", "ab\"c,d\"e,f\n", {{"abc,de", "f"}}},
        {"quote closing at the file end", "\"end\"", {{"end"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes), c.rows);
    }
}

TEST_F(CsvFiles, WidthComesFromTheFirstRow) {
    // Extra fields of later rows are dropped; a short row leaves its other
    // cells as the new grid has them.
    EXPECT_EQ(Load("a,b\n1,2,3,4\n5\n"), (Rows{{"a", "b"}, {"1", "2"}, {"5", "-"}}));
    // Commas inside quotes of the first row do not widen the grid.
    EXPECT_EQ(Load("\"a,b\",c\n1,2,3\n"), (Rows{{"a,b", "c"}, {"1", "2"}}));
}

TEST_F(CsvFiles, NothingToLoadGivesMinusOne) {
    EXPECT_EQ(Load(""), Rows{});
    EXPECT_EQ(Load("\n\r\n\n\r"), Rows{});

    Grid grid;
    EXPECT_EQ(Csv_Load((m_dir + "/missing.csv").c_str(), grid.Sink()), -1);
    EXPECT_EQ(Csv_Load(m_dir.c_str(), grid.Sink()), -1);  // a folder is no file
    EXPECT_EQ(grid.creates, 0);

    // The file has a row, so create is asked once; its refusal becomes the loader's answer and no
    // cell is sent.
    grid.refuse = true;
    EXPECT_EQ(Csv_Load(Write("a,b\n").c_str(), grid.Sink()), -1);
    EXPECT_EQ(grid.creates, 1);
    EXPECT_TRUE(grid.cells.empty());
}

TEST_F(CsvFiles, LargeFile) {
    std::string bytes;
    for (int r = 0; r < 3000; ++r) {
        // Cells are numbered through the file, so the last one, row 2999 and column 4, holds
        // 14999.
        for (int c = 0; c < 5; ++c) bytes += (c ? "," : "") + std::to_string(r * 5 + c);
        bytes += "\r\n";
    }
    Rows rows = Load(bytes);
    ASSERT_EQ(rows.size(), 3000u);
    EXPECT_EQ(rows[2999][4], std::to_string(2999 * 5 + 4));
}

TEST(Csv, SplitRowsEndsRowsWithNul) {
    char text[] = "ab\r\n\"c\nd\"\r\n\ne";
    size_t length = strlen(text);
    // The break inside the quotes does not end a row and the blank line is not counted, which
    // leaves "ab", the quoted field and "e".
    int32_t count = Csv_CountRows(text, length);
    ASSERT_EQ(count, 3);
    char** rows = Csv_SplitRows(text, count, length);
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(rows[0], "ab");
    EXPECT_STREQ(rows[1], "\"c\nd\"");
    EXPECT_STREQ(rows[2], "e");
    // One free releases the whole result; the rows are not freed singly.
    Memory_Free(rows);

    char empty[] = "";
    EXPECT_EQ(Csv_CountRows(empty, 0), 0);
    EXPECT_EQ(Csv_SplitRows(empty, 0, 0), nullptr);
    char breaks[] = "\n\n";
    EXPECT_EQ(Csv_SplitRows(breaks, 0, 2), nullptr);
}

}  // namespace

// Powers of two and 0 stay as they are, and 5 goes up to 8. Above 0x80000000 the next power would
// be 2 to the 32nd, which does not fit, and the answer is 0.
TEST(Support, NextPowerOfTwo) {
    const struct {
        uint32_t n, expected;
    } cases[] = {
        {0u, 0u},           {1u, 1u},           {3u, 4u},           {5u, 8u},
        {8u, 8u},           {1024u, 1024u},     {1025u, 2048u},     {0x80000000u, 0x80000000u},
        {0x80000001u, 0u},  {0xFFFFFFFFu, 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << "n = " << c.n;
}
