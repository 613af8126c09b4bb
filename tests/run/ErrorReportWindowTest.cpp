// The runner executable in a window when the game's code raises a fatal
// error: its report names the object and the event whose code raised it,
// reaches the console while the report dialog is up, and SIGTERM sent then,
// or the report's Abort, ends the process within seconds, leaving no process
// behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProcessTest.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;

// Operand types of the instructions: integer, variable (a value), string.
constexpr uint32_t I = 2, V = 5, S = 6;
constexpr uint8_t kFormat = 15;
constexpr uint32_t kDrawEvent = 8;

// Bytecode laid out as the compiler does, built-ins named by fix-ups.
struct Asm {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint32_t, std::string>> functions;  // operand offset, name

    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    void Op(uint32_t byte, uint32_t t1, uint32_t t2 = 0, uint32_t low = 0) {
        Word(byte << 24 | t2 << 20 | t1 << 16 | (low & 0xFFFF));
    }
    void Builtin(const std::string& name, int argc) {
        Op(0xD9, I, 0, static_cast<uint32_t>(argc));
        functions.emplace_back(static_cast<uint32_t>(bytes.size()), name);
        Word(0);
    }
};

// Writes a game of one room holding one instance of oFaulty, whose draw
// event calls show_error(message, true). The runner executable has no
// compiled game code, so the event is bytecode.
void WriteFaultyGame(const std::string& path, const std::string& message) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.formatVersion = kFormat;
    general.roomOrder = {0};
    general.windowWidth = 160;
    general.windowHeight = 120;
    pack::WriteGeneral(b, general);

    // Arguments go on the stack last first, as values.
    Asm draw;
    draw.Op(0x84, I, 0, 1);  // abort: 1
    draw.Op(0x07, I, V);
    draw.Op(0xC0, S);  // the message
    draw.Word(b.StringIndex(message));
    draw.Op(0x07, S, V);
    draw.Builtin("show_error", 2);
    draw.Op(0x9E, V);  // the result is dropped
    draw.Op(0x9D, 0);  // exit
    pack::CodeEntryInfo entry;
    entry.name = "oFaulty_Draw";
    entry.bytecode = draw.bytes;
    std::vector<pack::FunctionFixup> functions;
    for (const auto& [at, name] : draw.functions) {
        pack::Label label = b.NewLabel(name);
        entry.labels.emplace_back(at, label);
        functions.push_back({name, 1, label});
    }
    pack::WriteCodeEntries(b, {entry}, kFormat);
    pack::VariablesInfo variables;
    variables.formatVersion = kFormat;
    pack::WriteVariables(b, variables);
    pack::WriteFunctions(b, functions, kFormat);

    pack::ObjectInfo faulty;
    faulty.name = "oFaulty";
    faulty.events = {{kDrawEvent, 0, 0, true}};
    pack::WriteObjects(b, {faulty});
    pack::RoomInfo room;
    room.name = "rmFirst";
    room.width = 160;
    room.height = 120;
    room.instances = {{8, 8, 0, 100001}};
    pack::RoomLayerInfo layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.instanceIds = {100001};
    room.layers = {layer};
    pack::WriteRooms(b, {room});
    b.WriteFile(path);
}

class ErrorReportWindow : public proctest::ProcessTest {};

TEST_F(ErrorReportWindow, TheReportNamesItsEventReachesTheConsoleAndSigtermEndsTheRun) {
    const std::string file = File("data.win");
    WriteFaultyGame(file, "the lamp has no oil");
    RunResult run = Run("/bin/bash", {KW_REPORT_WINDOW, "term", KW_RUNNER_COMMAND, "20", "-game", file});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the report was not shown: " << run.out;
    // The script has seen the console line while the dialog was up, and the
    // process ended within 15 s of SIGTERM with nothing left behind.
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const size_t line = run.out.find("ERROR!!! :: ");
    ASSERT_NE(line, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ERROR in action number 1\nof Draw Event for object oFaulty:\nthe lamp has no oil\n", line),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("ERROR!!! :: ", line + 1), std::string::npos) << "the report was printed twice:\n" << run.out;
}

// Abort, the report's default, ends the game: the main loop ends the run
// after the event that raised the report (the script has seen the process end
// by itself within 15 s of the key).
TEST_F(ErrorReportWindow, AbortEndsTheGame) {
    const std::string file = File("data.win");
    WriteFaultyGame(file, "the lamp has no oil");
    RunResult run = Run("/bin/bash", {KW_REPORT_WINDOW, "abort", KW_RUNNER_COMMAND, "20", "-game", file});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the report was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Nothing caught the error: the process fails.
    EXPECT_NE(run.out.find("the program ended with exit code 1"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ERROR!!! :: ", run.out.find("ERROR!!! :: ") + 1), std::string::npos) << run.out;
}

// The game has ended on the uncaught error, but closing the window system
// connection never returns: the run still ends, soon after, with its exit
// code.
TEST_F(ErrorReportWindow, ARunWhoseWindowCloseHangsStillEnds) {
    const std::string file = File("data.win");
    WriteFaultyGame(file, "the lamp has no oil");
    RunResult run = Run("/bin/bash", {KW_REPORT_WINDOW, "abort", "/usr/bin/env", "20",
                                      "LD_PRELOAD=" KW_HANGING_WINDOW_CLOSE, KW_RUNNER_COMMAND, "-game", file});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the report was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("the program ended with exit code 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Releasing the graphics device and the window took over 3 s: the run ends"),
              std::string::npos)
        << run.out;
}

}  // namespace
