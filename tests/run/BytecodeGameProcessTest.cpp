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
#include "tests/support/ProcessTest.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_UILayer.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;

constexpr uint32_t I = 2, V = 5, S = 6;
constexpr uint32_t kConstructorBit = 0x80000000u;
constexpr int32_t kScriptIdBase = 100000;
// The first format whose code table and fix-ups have the newer layout.
constexpr uint8_t kNewFormat = 15;
constexpr uint8_t kOldFormat = 14;

// Operations of the instruction word (bits 24-28) the program uses.
constexpr uint32_t kOpPush = 0, kOpPop = 5, kOpConv = 7, kOpAdd = 12, kOpSet = 21, kOpBranchTrue = 23,
                   kOpBranchFalse = 24, kOpCall = 25, kOpExit = 29, kOpBreak = 31;

// Code of the older format numbers the operations otherwise: what the runner
// renumbers on load, backwards. Push, store and call operations alike keep
// their forms; the older format has no push.i, push.l, push.g, push.b or popz.
uint32_t OldOperation(uint32_t word) {
    const uint32_t op = (word >> 24) & 0x1F;
    if (op == kOpPush || op == kOpBreak) return op;
    if (op == kOpSet) return 16 + ((word >> 8) & 0xF);  // one operation per comparison
    if (op >= kOpPop && op < kOpSet) return op - 4;
    if (op > kOpSet && op <= kOpExit) return op + 1;
    ADD_FAILURE() << "operation " << op << " has no older form";
    return op;
}

// Writes bytecode the way the compiler lays it out, naming variables and
// built-ins by name for the package's fix-ups, which give them their ids at
// load; the string constants go to the package's string pool.
class Asm {
public:
    explicit Asm(pack::Builder& b) : m_b(&b) {}

    // An instruction: the word, then its operand words.
    void Op(uint32_t op, uint32_t flags, uint32_t t1, uint32_t t2 = 0, uint32_t low = 0,
            std::vector<uint32_t> operand = {}) {
        m_starts.push_back(Here());
        Word((flags | op) << 24 | t2 << 20 | t1 << 16 | (low & 0xFFFF));
        for (uint32_t w : operand) Word(w);
    }
    void Int(int32_t v) { Op(kOpPush, 0xC0, I, 0, 0, {uint32_t(v)}); }
    // A number value on the stack.
    void Value(int32_t v) {
        Int(v);
        Op(kOpConv, 0, I, V);
    }
    // A string value on the stack.
    void Text(const std::string& text) {
        Op(kOpPush, 0xC0, S, 0, 0, {m_b->StringIndex(text)});
        Op(kOpConv, 0, S, V);
    }
    void Push(int scope, const std::string& name) { Variable(kOpPush, 0xC0, 0, scope, name); }
    void Pop(int scope, const std::string& name, uint32_t type = V) { Variable(kOpPop, 0x40, type, scope, name); }
    // A built-in call with its arguments on the stack, the first on top.
    void Builtin(const std::string& name, int argc) {
        functions.emplace_back(Here(), name);
        Op(kOpCall, 0xC0, I, 0, uint32_t(argc), {0});
    }
    // A value left unused: stored in a global both formats can name.
    void Discard() { Pop(-5, "unused_Result"); }
    void Break(int sub) { Op(kOpBreak, 0xE0, 0xF, 0xF, uint32_t(sub)); }
    // A branch whose target Patch sets later.
    int32_t Branch(uint32_t op) {
        const int32_t at = Here();
        Op(op, 0xA0, 0);
        return at;
    }
    void Patch(int32_t at) {
        const uint32_t words = uint32_t((Here() - at) / 4) & 0x7FFFFF;
        const uint32_t w = Load(at);
        Store(at, (w & 0xFF800000u) | words);
    }
    void Exit() { Op(kOpExit, 0x80, 0); }

    // The bytecode in the given format.
    std::vector<uint8_t> Bytes(uint8_t format) const {
        std::vector<uint8_t> out = m_bytes;
        if (format >= kNewFormat) return out;
        for (int32_t at : m_starts) {
            uint32_t w = 0;
            for (int i = 0; i < 4; ++i) w |= uint32_t(out[size_t(at + i)]) << (8 * i);
            w = (w & 0xE0FFFFFFu) | OldOperation(w) << 24;
            for (int i = 0; i < 4; ++i) out[size_t(at + i)] = uint8_t(w >> (8 * i));
        }
        return out;
    }

    std::vector<std::pair<int32_t, std::string>> variables;  // instruction offset, name
    std::vector<std::pair<int32_t, std::string>> functions;  // instruction offset, name

private:
    int32_t Here() const { return int32_t(m_bytes.size()); }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(w >> (8 * i)));
    }
    uint32_t Load(int32_t at) const {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(m_bytes[size_t(at + i)]) << (8 * i);
        return w;
    }
    void Store(int32_t at, uint32_t w) {
        for (int i = 0; i < 4; ++i) m_bytes[size_t(at + i)] = uint8_t(w >> (8 * i));
    }
    // The scope in the word, no index; the id comes at load.
    void Variable(uint32_t op, uint32_t flags, uint32_t t2, int scope, const std::string& name) {
        variables.emplace_back(Here(), name);
        Op(op, flags, V, t2, uint32_t(scope), {0xA0000000u});
    }

    pack::Builder* m_b;
    std::vector<uint8_t> m_bytes;
    std::vector<int32_t> m_starts;
};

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

// show_debug_message(text)
void Say(Asm& a, const std::string& text) {
    a.Text(text);
    a.Builtin("show_debug_message", 1);
    a.Discard();
}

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
        a.Push(-1, "steps");
        a.Int(1);
        a.Op(kOpAdd, 0, I, V);
        a.Pop(-1, "steps");
        a.Push(-1, "steps");
        a.Text("step {0}");
        a.Builtin("show_debug_message", 2);
        a.Discard();
        a.Push(-1, "steps");
        a.Int(lastStep);
        a.Op(kOpSet, 0, I, V, 3 << 8);  // ==
        const int32_t skip = a.Branch(kOpBranchFalse);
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

    const char* const names[] = {"Base",         "Child",          "oGame_Create",       "oGame_Step",
                                 "rmStart_Create", "rmStart_0_Create", "oBadge_Step", "hud_oBadge_PreCreate"};
    std::vector<Asm> program = Program(b, lastStep);
    std::vector<pack::CodeEntryInfo> code;
    pack::VariablesInfo variables;
    variables.formatVersion = format;
    std::vector<pack::FunctionFixup> functions;
    for (size_t i = 0; i < program.size(); ++i) {
        const Asm& a = program[i];
        pack::CodeEntryInfo entry;
        entry.name = names[i];
        entry.bytecode = a.Bytes(format);
        // One fix-up entry per occurrence: a name may be listed again. A
        // variable's occurrence is its instruction; a function's is its
        // operand word, which the older format finds 4 bytes after the call.
        for (const auto& [at, name] : a.variables) {
            pack::Label label = b.NewLabel(name);
            entry.labels.emplace_back(uint32_t(at), label);
            variables.variables.push_back({name, -1, -1, 1, label});
        }
        for (const auto& [at, name] : a.functions) {
            pack::Label label = b.NewLabel(name);
            entry.labels.emplace_back(uint32_t(format >= kNewFormat ? at + 4 : at), label);
            functions.push_back({name, 1, label});
        }
        code.push_back(entry);
    }
    pack::WriteCodeEntries(b, code, format);
    pack::WriteVariables(b, variables);
    pack::WriteFunctions(b, functions, format);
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
