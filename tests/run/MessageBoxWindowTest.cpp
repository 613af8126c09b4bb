// The runner executable in a window when the game's code calls show_message:
// the message is a box of its own, belonging to no window, beside the game's.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run/BytecodeAsm.h"
#include "tests/support/ProcessTest.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;
using namespace bytecode;

// A game of one room whose creation code calls show_message(text).
void WriteMessageGame(const std::string& path, const std::string& text) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.formatVersion = kNewFormat;
    general.roomOrder = {0};
    general.windowWidth = 160;
    general.windowHeight = 120;
    pack::WriteGeneral(b, general);
    Asm create(b);
    create.Text(text);
    create.Builtin("show_message", 1);
    create.Discard();
    create.Exit();
    WriteProgram(b, {create}, {"rmFirst_Create"}, kNewFormat);
    pack::RoomInfo room;
    room.name = "rmFirst";
    room.width = 160;
    room.height = 120;
    room.creationCode = 0;
    pack::WriteRooms(b, {room});
    b.WriteFile(path);
}

class MessageBoxWindow : public proctest::ProcessTest {};

// The box shows while the game's window is up, and neither window is made
// to belong to the other (the box is not the game window's dialog).
TEST_F(MessageBoxWindow, ShowMessageIsABoxThatBelongsToNoWindow) {
    const std::string file = File("data.win");
    WriteMessageGame(file, "the gate is closed");
    RunResult run = Run("/bin/bash", {KW_MESSAGE_BOX_WINDOW, KW_RUNNER_COMMAND, "-game", file});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the box was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::map<std::string, std::string> owners;  // window -> the window it belongs to
    std::istringstream lines(run.out.substr(0, run.out.find("--- the program's output:")));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string window, id, belongs, to, owner;
        if (words >> window >> id >> belongs >> to >> owner && window == "window") owners[id] = owner;
    }
    ASSERT_EQ(owners.size(), 2u) << run.out;
    for (const auto& [window, owner] : owners) EXPECT_EQ(owners.count(owner), 0u) << window << "\n" << run.out;
}

}  // namespace
