// Every object event, script and room routine of the game runs over the
// playing tests (tests/game/PlayingTests.txt), but for those the kept list
// names with the reason the running game cannot run them.
//
// Each playing test's processes write the routines that ran in them to the
// folder KW_ROUTINE_RUNS names (the compiled-code table's record, written as
// a process exits); ctest runs this program after all of them (a fixture,
// tests/game/CMakeLists.txt). The kept list only shrinks: a kept routine that
// ran fails, as does a kept line without its reason or naming no routine;
// only a line that says its routine is met in some runs only takes either.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runner/code/Code_Code.h"

namespace {

// The routines of the game: the compiled-code rows that count their runs
// (every routine the game-code layer defines, and only those).
std::set<std::string> GameRoutines() {
    std::set<std::string> names;
    for (int32_t i = 0; i < CompiledCode_Count(); ++i) {
        const CompiledCodeRow* row = CompiledCode_Row(i);
        if (row->runs != nullptr) names.insert(row->name);
    }
    return names;
}

// The names in every "<pid>.runs" file of the folder; `files` counts them.
std::set<std::string> RoutinesRun(const std::string& folder, int* files) {
    std::set<std::string> ran;
    *files = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return ran;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".runs") != 0) continue;
        ++*files;
        std::ifstream in(folder + "/" + name);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) ran.insert(line);
        }
    }
    closedir(dir);
    return ran;
}

// One kept line: the routine, then a tab, then why it cannot run.
struct KeptLine {
    int number;
    std::string routine;
    std::string reason;
};

std::vector<KeptLine> ReadKeptList(std::istream& in) {
    std::vector<KeptLine> kept;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        KeptLine row{number, line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)};
        while (!row.reason.empty() && (row.reason.back() == ' ' || row.reason.back() == '\r')) row.reason.pop_back();
        while (!row.reason.empty() && (row.reason.front() == ' ' || row.reason.front() == '\t')) row.reason.erase(0, 1);
        kept.push_back(row);
    }
    return kept;
}

// A kept line whose reason starts so names a routine that a playing test
// meets in some runs and not in others (what leads to it hangs on timing);
// the check takes it either way, until the test that meets it is made steady.
constexpr const char* kUnsteady = "met in some runs only:";

bool Unsteady(const KeptLine& line) { return line.reason.rfind(kUnsteady, 0) == 0; }

// What is wrong with the record against the kept list, one problem a line;
// empty when the check holds.
std::vector<std::string> Problems(const std::set<std::string>& routines, const std::set<std::string>& ran,
                                  const std::vector<KeptLine>& kept) {
    std::vector<std::string> problems;
    std::map<std::string, int> keptAt;
    for (const KeptLine& line : kept) {
        const std::string at = "kept line " + std::to_string(line.number) + " (" + line.routine + ")";
        if (line.reason.empty()) problems.push_back(at + " gives no reason");
        if (routines.count(line.routine) == 0) problems.push_back(at + " names no routine of the game");
        else if (ran.count(line.routine) != 0 && !Unsteady(line)) {
            problems.push_back(at + " ran on a playing test: remove the line");
        }
        if (!keptAt.emplace(line.routine, line.number).second) problems.push_back(at + " is kept twice");
    }
    for (const std::string& routine : routines) {
        if (ran.count(routine) == 0 && keptAt.count(routine) == 0) {
            problems.push_back(routine + " ran on no playing test and is not kept");
        }
    }
    return problems;
}

TEST(RoutinesRun, TheCheckNamesEachKindOfFault) {
    const std::set<std::string> routines = {"a", "b", "c", "d"};
    const std::set<std::string> ran = {"a", "b"};
    std::istringstream list(
        "# comment\nc\tonly a console runs it\nb\tnever called\nd\ne\twhat\nc\tagain\n"
        "a\tmet in some runs only: the walk sometimes misses it\n");
    std::vector<std::string> problems = Problems(routines, ran, ReadKeptList(list));
    const std::vector<std::string> expected = {
        "kept line 3 (b) ran on a playing test: remove the line",
        "kept line 4 (d) gives no reason",
        "kept line 5 (e) names no routine of the game",
        "kept line 6 (c) is kept twice",
    };
    EXPECT_EQ(problems, expected);
    // An unsteady line holds whether its routine ran or not.
    std::istringstream unsteady("c\tmet in some runs only: x\nd\tmet in some runs only: y\n");
    EXPECT_TRUE(Problems(routines, ran, ReadKeptList(unsteady)).empty());
    std::istringstream none("");
    problems = Problems(routines, ran, ReadKeptList(none));
    const std::vector<std::string> unkept = {
        "c ran on no playing test and is not kept",
        "d ran on no playing test and is not kept",
    };
    EXPECT_EQ(problems, unkept);
}

TEST(RoutinesRun, EveryRoutineOfTheGameRanOnAPlayingTestOrIsKept) {
    const std::set<std::string> routines = GameRoutines();
    ASSERT_GT(routines.size(), 1000u) << "the game's routines are not in the compiled-code table";
    int files = 0;
    const std::set<std::string> ran = RoutinesRun(KW_ROUTINE_RUNS_DIR, &files);
    ASSERT_GT(files, 0) << "no playing test left a record in " << KW_ROUTINE_RUNS_DIR
                        << " (ctest runs them before this check: ctest -R game_routines_check)";
    std::ifstream in(std::string(KW_SOURCE_DIR) + "/tests/game/RoutinesNotRun.txt");
    ASSERT_TRUE(in) << "the kept list tests/game/RoutinesNotRun.txt cannot be read";
    const std::vector<KeptLine> kept = ReadKeptList(in);
    const std::vector<std::string> problems = Problems(routines, ran, kept);
    std::string text;
    for (const std::string& problem : problems) text += "  " + problem + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems with tests/game/RoutinesNotRun.txt:\n" << text;
    size_t run = 0;
    for (const std::string& routine : routines) run += ran.count(routine);
    printf("%zu of %zu routines of the game ran on the playing tests; %zu kept\n", run, routines.size(), kept.size());
}

}  // namespace
