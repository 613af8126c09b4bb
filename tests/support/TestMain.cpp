// The test programs' main. It runs the cases as GoogleTest's own main does,
// and takes two settings from the environment, which
// tests/support/run_test_program.sh uses to run a program's cases in one
// order and then in the reverse of that order:
//   KW_TEST_ORDER_OUT=<file>   writes the full name of each case to <file>,
//                              one a line, as the case starts: the order the
//                              run took (a shuffled one, say)
//   KW_TEST_REVERSE_OF=<file>  runs the cases that <file> names in the
//                              reverse of its order, and nothing else
// and a third, which a test sets for a process of its own
// (tests/support/ChildProcess.h):
//   KW_TEST_CHILD=<name>       runs the entry registered under <name> in
//                              place of any case, and exits with its result
// A case that needs what another one left behind fails in one of the two
// orders, whichever two cases it is; and every case runs after another in
// one of them (the first of the one order is the last of the other), so one
// that passes only with nothing before it fails too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace testchild {

namespace {
std::map<std::string, Entry>& Entries() {
    static std::map<std::string, Entry> entries;
    return entries;
}
}  // namespace

bool Register(const char* name, Entry entry) {
    Entries()[name] = entry;
    return true;
}

Entry Find(const char* name) {
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : it->second;
}

}  // namespace testchild

namespace {

std::string FullName(const testing::TestInfo& info) {
    return std::string(info.test_suite_name()) + "." + info.name();
}

// Writes each case's name as it starts, flushed at once, so that the file
// holds the order even when the program ends early. The file is appended to
// (the caller empties it first): a death test's child process that starts
// this program again must not cut it short under the parent.
class OrderWriter : public testing::EmptyTestEventListener {
public:
    explicit OrderWriter(const char* path) : out_(std::fopen(path, "a")) {
        if (!out_) std::fprintf(stderr, "KW_TEST_ORDER_OUT: %s cannot be written\n", path);
    }
    ~OrderWriter() override {
        if (out_) std::fclose(out_);
    }
    void OnTestStart(const testing::TestInfo& info) override {
        if (!out_) return;
        std::fprintf(out_, "%s\n", FullName(info).c_str());
        std::fflush(out_);
    }

private:
    std::FILE* out_;
};

// What the reverse pass prints: each failure with its place and message, and
// each case that failed or was skipped, as GoogleTest's brief output does,
// without the summary lines that every one-case run would add.
class ReversePrinter : public testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.type() == testing::TestPartResult::kSuccess || result.type() == testing::TestPartResult::kSkip)
            return;
        std::printf("%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "unknown file",
                    result.line_number(), result.message());
        std::fflush(stdout);
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        if (info.result()->Failed()) {
            std::printf("[  FAILED  ] %s\n", FullName(info).c_str());
            ++failed;
        } else if (info.result()->Skipped()) {
            std::printf("[  SKIPPED ] %s\n", FullName(info).c_str());
            ++skipped;
        }
        ++run;
        std::fflush(stdout);
    }
    int run = 0, failed = 0, skipped = 0;
};

int RunReverse(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "KW_TEST_REVERSE_OF: %s cannot be read\n", path);
        return 2;
    }
    std::vector<std::string> order;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) order.push_back(line);

    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    auto* printer = new ReversePrinter;
    listeners.Append(printer);
    GTEST_FLAG_SET(shuffle, false);

    // One run per case, each naming it alone: GoogleTest takes the order of
    // its own table within a run, so the order is made run by run.
    int status = 0;
    for (size_t i = order.size(); i-- > 0;) {
        GTEST_FLAG_SET(filter, order[i]);
        const int before = printer->run;
        if (RUN_ALL_TESTS() != 0) status = 1;
        if (printer->run == before) {
            std::printf("[  FAILED  ] %s: no such case in this program\n", order[i].c_str());
            status = 1;
        }
    }
    std::printf("[==========] %d cases run in the reverse order, %d failed, %d skipped\n", printer->run,
                printer->failed, printer->skipped);
    if (status != 0 && printer->failed == 0)
        std::printf("[  FAILED  ] a set-up or tear-down outside the cases failed (see above)\n");
    return status;
}

}  // namespace

// The runner's start-up makes a temporary folder for the process, which the
// end of a run removes; a test program ends without that end, so the folder
// is removed here (in the programs that link the runner) rather than left in
// the system's temporary folder after every run.
void Temp_DeleteFolder() __attribute__((weak));

namespace {
void RemoveRunnerTempFolder() {
    if (&Temp_DeleteFolder != nullptr) Temp_DeleteFolder();
}
}  // namespace

int main(int argc, char** argv) {
    if (const char* child = std::getenv("KW_TEST_CHILD"); child && *child) {
        testchild::Entry entry = testchild::Find(child);
        if (entry == nullptr) {
            std::fprintf(stderr, "KW_TEST_CHILD: no entry %s in this program\n", child);
            return 2;
        }
        return entry();
    }
    // A death test's child process runs one statement of one case: it takes
    // no part in the order.
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0) deathTestChild = true;
    testing::InitGoogleTest(&argc, argv);
    if (deathTestChild) return RUN_ALL_TESTS();
    if (const char* reverse = std::getenv("KW_TEST_REVERSE_OF"); reverse && *reverse) {
        const int result = RunReverse(reverse);
        RemoveRunnerTempFolder();
        return result;
    }
    if (const char* out = std::getenv("KW_TEST_ORDER_OUT"); out && *out)
        testing::UnitTest::GetInstance()->listeners().Append(new OrderWriter(out));
    const int result = RUN_ALL_TESTS();
    RemoveRunnerTempFolder();
    return result;
}
