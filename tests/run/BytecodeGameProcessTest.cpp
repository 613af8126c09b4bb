// A game whose code is bytecode only, started by the runner executable on a
// package written here: the first room's creation code, its placed instance's
// creation code and events, the pre-create code of a UI layer's instance (run
// when game code asks for the layer's description), the step event of that
// instance, and constructors whose statics one inherits through
// "@@CopyStatic@@", all run through the interpreter for a few frames, and what
// they print comes out on the console in the order the room start and the
// frames give. A package of the older bytecode format (operations numbered
// otherwise, no locals or argument counts in its code table) runs the same
// program the same way.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/object/Object_Class.h"
#include "tests/run/BytecodeAsm.h"
#include "tests/support/ProcessTest.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_UILayer.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;
using namespace bytecode;

constexpr uint32_t kConstructorBit = 0x80000000u;
constexpr int32_t kScriptIdBase = 100000;

// Code entries by index.
enum Code : int32_t {
    kBase,            // constructor Base(): static greeting = "statics of Base"
    kChild,           // constructor Child(): inherits Base's statics and prints one
    kGameCreate,      // oGame's create event
    kGameStep,        // oGame's step event: counts, prints, ends the game at the last step
    kRoomCreate,      // rmStart's creation code
    kInstanceCreate,  // the creation code of rmStart's oGame
    kBadgeStep,       // oBadge's step event
    kBadgePreCreate,  // the pre-create code of the UI layer's oBadge
};
constexpr int32_t kGame = 0, kBadge = 1;   // objects
constexpr int32_t kGameInstance = 100001;  // placed in rmStart

std::vector<Asm> Program(pack::Builder& b, int32_t lastStep) {
    std::vector<Asm> code(8, Asm(b));
    {
        // function Base() constructor { static greeting = "statics of Base"; }
        Asm& a = code[kBase];
        a.Builtin("@@SetStatic@@", 0);
        a.Discard();
        a.Break(-6);  // isstaticok
        const int32_t done = a.Branch(kOpBranchTrue);
        a.Text("statics of Base");
        a.Pop(-16, "greeting");
        a.Break(-7);  // setstatic
        a.Patch(done);
        a.Exit();
    }
    {
        // function Child() : Base() constructor { show_debug_message(greeting); }
        Asm& a = code[kChild];
        a.Builtin("@@SetStatic@@", 0);
        a.Discard();
        a.Value(kScriptIdBase + kBase);
        a.Builtin("@@CopyStatic@@", 1);
        a.Discard();
        a.Push(-16, "greeting");
        a.Builtin("show_debug_message", 1);
        a.Discard();
        a.Exit();
    }
    {
        // show_debug_message("game create"); new Base(); new Child();
        // flexpanel_node_get_struct(layer_get_flexpanel_node("hud")); steps = 0;
        Asm& a = code[kGameCreate];
        Say(a, "game create");
        for (int32_t script : {kBase, kChild}) {
            a.Value(kScriptIdBase + script);
            a.Builtin("@@NewKWLObject@@", 1);
            a.Discard();
        }
        a.Text("hud");
        a.Builtin("layer_get_flexpanel_node", 1);
        a.Builtin("flexpanel_node_get_struct", 1);
        a.Discard();
        a.Value(0);
        a.Pop(-1, "steps");
        a.Exit();
    }
    {
        // steps += 1; show_debug_message("step {0}", steps); if (steps == lastStep) game_end();
        Asm& a = code[kGameStep];
        CountAndSay(a, "steps", "step {0}");
        const int32_t skip = UnlessEqual(a, "steps", lastStep);
        a.Builtin("game_end", 0);
        a.Discard();
        a.Patch(skip);
        a.Exit();
    }
    Say(code[kRoomCreate], "room creation code");
    code[kRoomCreate].Exit();
    Say(code[kInstanceCreate], "instance creation code");
    code[kInstanceCreate].Exit();
    Say(code[kBadgeStep], "badge step");
    code[kBadgeStep].Exit();
    Say(code[kBadgePreCreate], "badge pre-create");
    code[kBadgePreCreate].Exit();
    return code;
}

// The whole package in the given format.
void WriteGame(pack::Builder& b, uint8_t format, int32_t lastStep = 3) {
    pack::GeneralInfo general;
    general.formatVersion = format;
    general.roomOrder = {0};
    general.lastObjectId = kGameInstance;
    pack::WriteGeneral(b, general);

    const std::vector<std::string> names = {"Base",           "Child",            "oGame_Create", "oGame_Step",
                                            "rmStart_Create", "rmStart_0_Create", "oBadge_Step",  "hud_oBadge_PreCreate"};
    WriteProgram(b, Program(b, lastStep), names, format);
    pack::WriteScripts(b, {{"Base", uint32_t(kBase) | kConstructorBit}, {"Child", uint32_t(kChild) | kConstructorBit}});

    pack::ObjectInfo game;
    game.name = "oGame";
    game.events = {{EVENT_CREATE, 0, kGameCreate, true}, {EVENT_STEP, 0, kGameStep, true}};
    pack::ObjectInfo badge;
    badge.name = "oBadge";
    badge.events = {{EVENT_STEP, 0, kBadgeStep, true}};
    pack::WriteObjects(b, {game, badge}, format);

    pack::RoomInfo room;
    room.name = "rmStart";
    room.creationCode = kRoomCreate;
    pack::RoomInstanceInfo placed;
    placed.object = kGame;
    placed.id = kGameInstance;
    placed.creationCode = kInstanceCreate;
    room.instances = {placed};
    room.creationOrder = {kGameInstance};
    pack::RoomLayerInfo instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.instanceIds = {kGameInstance};
    room.layers = {instances};
    pack::WriteRooms(b, {room});

    // The GUI layer "hud" holds one oBadge.
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 1;
    pack::UINodeInfo badgeElement = pack::UIElement(3, kBadge);
    badgeElement.element.preCreateCode = kBadgePreCreate;
    hud.children = {badgeElement};
    pack::WriteUILayers(b, {hud});
}

class BytecodeGameProcess : public proctest::ProcessTest {
protected:
    // The runner on the package, with no display (no window: the windowless
    // device) and a save area of the test's own.
    RunResult RunGame(uint8_t format, int32_t lastStep = 3) {
        pack::Builder b;
        WriteGame(b, format, lastStep);
        const std::string game = File("data.win");
        b.WriteFile(game);
        return Run(KW_RUNNER_COMMAND, {"-game", game},
                   {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + File("data")});
    }
};

TEST_F(BytecodeGameProcess, TheFirstRoomRunsFromBytecodeInBothFormats) {
    // Room start: the placed instance's create event (constructors, the UI
    // layer's description), its creation code, then the room's; then a line
    // per step event until the third, which ends the game before the badge
    // steps in that frame.
    const std::vector<std::string> lines = {
        "game create",        "statics of Base", "badge pre-create", "instance creation code",
        "room creation code", "step 1",          "badge step",       "step 2",
        "badge step",         "step 3",
    };
    for (uint8_t format : {kNewFormat, kOldFormat}) {
        SCOPED_TRACE("format " + std::to_string(format));
        RunResult run = RunGame(format);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        size_t at = run.out.find("Run_Start\n");
        ASSERT_NE(at, std::string::npos) << run.out;
        for (const std::string& line : lines) {
            const size_t found = run.out.find("\n" + line + "\n", at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << run.out;
            at = found + 1;
        }
        // Nothing ran after the game ended.
        EXPECT_EQ(run.out.find("\nbadge step\n", at), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("\nstep 4\n"), std::string::npos) << run.out;
        for (const char* failure : {"ERROR", "not set before reading", "Unable to find"}) {
            EXPECT_EQ(run.out.find(failure), std::string::npos) << failure << "\n" << run.out;
        }
    }
}

// Without a window the frames run until the game ends itself, however many
// that takes: here more than a second's worth.
TEST_F(BytecodeGameProcess, AWindowlessRunGoesOnUntilTheGameEnds) {
    RunResult run = RunGame(kNewFormat, 75);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\nstep 75\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\nstep 76\n"), std::string::npos) << run.out;
}

}  // namespace
