// The consoles: which log file each one's text reaches, the copies to the
// listeners and the system debug output, the line-break joining on standard
// output, the 4095-character cut of a piece and the 1023-character cut of
// Console_Printf.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/base/Console.h"
#include "tests/support/ConsoleSink.h"

namespace {

// The hooks are lambdas without captures, so what they collect has to live at namespace scope;
// SetUp empties all three strings, or text from an earlier test would be counted again.
std::string g_stdout;
std::string g_heard;
std::string g_captured;

class ConsoleTargets : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and m_dir is taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "kw_console_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        g_stdout.clear();
        g_heard.clear();
        g_captured.clear();
        Console_SetSink([](void*, const char* text) { g_stdout += text; }, nullptr);
    }
    void TearDown() override {
        // The console settings outlast a test, so each one is put back here. The log files are
        // detached before their folder is removed, and the error_code overload keeps a failed
        // removal from throwing.
        Console_SetSink(nullptr, nullptr);
        Console_SetLogFiles(nullptr, nullptr);
        Console_SetSystemDebugOutput(false);
        Console_SetLogListener(nullptr);
        Console_SetCaptureHook(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string File(const char* name) const { return (m_dir / name).string(); }
    // Binary mode keeps "\r\n" as written. A file that does not exist reads as an empty string, so
    // it fails a comparison with expected text instead of stopping the test.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_dir;
};

TEST_F(ConsoleTargets, EachConsoleAppendsToItsOwnLogFile) {
    std::string output = File("output.log");
    std::string debug = File("debug.log");
    Console_SetLogFiles(output.c_str(), debug.c_str());
    // The calls alternate between consoles: each file then shows the order within its own console,
    // and g_stdout the order across them all.
    OutputConsole->Output("game line %d\n", 1);
    Console_Printf("runner line\n");
    StartupConsole->Output("Code_Load()\n");
    OutputConsole->Output("game line %d\n", 2);

    EXPECT_EQ(Read(output), "game line 1\ngame line 2\n");
    EXPECT_EQ(Read(debug), "runner line\nCode_Load()\n");
    EXPECT_EQ(g_stdout, "game line 1\nrunner line\nCode_Load()\ngame line 2\n");
}

TEST_F(ConsoleTargets, WithoutADebugOutputFileTheStartupConsoleIsSilent) {
    std::string output = File("output.log");
    Console_SetLogFiles(output.c_str(), nullptr);
    StartupConsole->Output("VARI_Load()\n");
    Console_Printf("runner line\n");
    EXPECT_EQ(g_stdout, "runner line\n");
    // Naming a log file does not create it: neither call above writes to the output console, so no
    // file appears.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(StartupConsole->Available());
}

TEST_F(ConsoleTargets, LineBreakPairsAreJoinedOnStandardOutputOnly) {
    std::string output = File("output.log");
    Console_SetLogFiles(output.c_str(), nullptr);
    // Both "\r\n" and "\n\r" come out as one "\n", while "\r\r" is no pair and passes unchanged.
    OutputConsole->Output("a\r\nb\n\rc\r\rd\n");
    EXPECT_EQ(g_stdout, "a\nb\nc\r\rd\n");
    EXPECT_EQ(Read(output), "a\r\nb\n\rc\r\rd\n");
}

TEST_F(ConsoleTargets, LongTextIsCutTo4095CharactersEverywhere) {
    std::string output = File("output.log");
    Console_SetLogFiles(output.c_str(), nullptr);
    Console_SetLogListener([](const char* text) { g_heard += text; });
    std::string text(5000, 'x');
    OutputConsole->Output("%s", text.c_str());
    EXPECT_EQ(g_stdout, std::string(4095, 'x'));
    EXPECT_EQ(Read(output), std::string(4095, 'x'));
    EXPECT_EQ(g_heard, std::string(4095, 'x'));
}

// Console_Printf formats into 1024 bytes before the debug console takes the
// text: a longer line is cut to 1023 characters there.
TEST_F(ConsoleTargets, ConsolePrintfCutsLongTextTo1023Characters) {
    std::string debug = File("debug.log");
    Console_SetLogFiles(nullptr, debug.c_str());
    std::string text(3000, 'y');
    // The 3000 letters already use up the 1023 places, so the 7 and the line break are both lost
    // and the expected text has no line end.
    Console_Printf("%s%d\n", text.c_str(), 7);
    EXPECT_EQ(g_stdout, std::string(1023, 'y'));
    EXPECT_EQ(Read(debug), std::string(1023, 'y'));
    g_stdout.clear();
    // 1023 characters and the terminating null fill the 1024 bytes, so nothing is cut.
    Console_Printf("%s", std::string(1023, 'z').c_str());  // fits exactly
    EXPECT_EQ(g_stdout, std::string(1023, 'z'));
}

TEST_F(ConsoleTargets, ListenersCaptureAndSystemDebugOutputSeeEveryPiece) {
    Console_SetLogListener([](const char* text) { g_heard += text; });
    Console_SetCaptureHook([](const char* text) { g_captured += text; });
    Console_SetSystemDebugOutput(true);
    // The system debug output arrives on stderr here, so capturing has to begin before the first
    // piece is written.
    testing::internal::CaptureStderr();
    OutputConsole->Output("one\r\n");
    Console_Printf("two\n");
    std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_heard, "one\r\ntwo\n");
    EXPECT_EQ(g_captured, "one\r\ntwo\n");
    EXPECT_EQ(stderrText, "one\r\ntwo\n");
    // Only this copy has its line breaks joined; the other three keep "\r\n".
    EXPECT_EQ(g_stdout, "one\ntwo\n");
}

TEST_F(ConsoleTargets, ALogFileThatCannotOpenCostsOnlyThatCopy) {
    // A folder cannot be opened for appending.
    std::string folder = m_dir.string();
    Console_SetLogFiles(folder.c_str(), folder.c_str());
    Console_SetLogListener([](const char* text) { g_heard += text; });
    OutputConsole->Output("still here\n");
    EXPECT_EQ(g_stdout, "still here\n");
    EXPECT_EQ(g_heard, "still here\n");
    EXPECT_EQ(OutputConsole->Output(nullptr), 0);  // a null format prints nothing
    EXPECT_EQ(g_stdout, "still here\n");
}

}  // namespace
