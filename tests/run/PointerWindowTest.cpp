// The runner executable in a window, used with the mouse through the X
// server: a virtual key the game shows is drawn over the frame, pressing it
// with the left button reaches the game as its key pressed, and a click
// elsewhere is a tap whose event map holds the tap's room position, which a
// view that shows the room at half size makes twice the window position.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/object/Object_Class.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;

constexpr uint32_t I = 2, V = 5, S = 6;
constexpr uint8_t kFormat = 15;
constexpr uint32_t kOpPush = 0, kOpPop = 5, kOpConv = 7, kOpCall = 25, kOpExit = 29;
constexpr int32_t kKeyA = 65;
constexpr int32_t kGestureTapGlobal = 64;
constexpr int32_t kDrawGui = 64;  // the draw event's GUI pass
constexpr int32_t kPadInstance = 100001;

// The window, and the room twice its size through one view.
constexpr int32_t kWindowW = 160, kWindowH = 120;
// The virtual key, in GUI pixels (here the window's).
constexpr int32_t kKeyX = 20, kKeyY = 20, kKeyW = 40, kKeyH = 40;

// Bytecode laid out as the compiler does; variables and built-ins named for
// the package's fix-ups.
class Asm {
public:
    explicit Asm(pack::Builder& b) : m_b(&b) {}
    void Op(uint32_t op, uint32_t flags, uint32_t t1, uint32_t t2 = 0, uint32_t low = 0,
            std::vector<uint32_t> operand = {}) {
        Word((flags | op) << 24 | t2 << 20 | t1 << 16 | (low & 0xFFFF));
        for (uint32_t w : operand) Word(w);
    }
    void Value(int32_t v) {
        Op(kOpPush, 0xC0, I, 0, 0, {uint32_t(v)});
        Op(kOpConv, 0, I, V);
    }
    void Text(const std::string& text) {
        Op(kOpPush, 0xC0, S, 0, 0, {m_b->StringIndex(text)});
        Op(kOpConv, 0, S, V);
    }
    void Push(int scope, const std::string& name) { Variable(kOpPush, 0xC0, 0, scope, name); }
    // A built-in call with its arguments on the stack, the first on top.
    void Builtin(const std::string& name, int argc) {
        functions.emplace_back(Here(), name);
        Op(kOpCall, 0xC0, I, 0, uint32_t(argc), {0});
    }
    void Discard() { Variable(kOpPop, 0x40, V, -5, "unused_Result"); }
    void Say(const std::string& text) {
        Text(text);
        Builtin("show_debug_message", 1);
        Discard();
    }
    void Exit() { Op(kOpExit, 0x80, 0); }

    std::vector<uint8_t> bytes;
    std::vector<std::pair<int32_t, std::string>> variables;
    std::vector<std::pair<int32_t, std::string>> functions;

private:
    int32_t Here() const { return int32_t(bytes.size()); }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
    }
    void Variable(uint32_t op, uint32_t flags, uint32_t t2, int scope, const std::string& name) {
        variables.emplace_back(Here(), name);
        Op(op, flags, V, t2, uint32_t(scope), {0xA0000000u});
    }
    pack::Builder* m_b;
};

enum Code : int32_t { kPadCreate, kPadPressA, kPadTap, kPadDrawGui };

// oPad: its create event shows a virtual key for A; its key-press event of A
// and its global tap event print what they see.
void WriteGame(const std::string& path) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.formatVersion = kFormat;
    general.roomOrder = {0};
    general.lastObjectId = kPadInstance;
    general.windowWidth = kWindowW;
    general.windowHeight = kWindowH;
    general.displayName = "Pointer Pad";
    pack::WriteGeneral(b, general);

    std::vector<Asm> program(4, Asm(b));
    {
        // virtual_key_show(virtual_key_add(20, 20, 40, 40, ord("A")));
        Asm& a = program[kPadCreate];
        for (int32_t v : {kKeyA, kKeyH, kKeyW, kKeyY, kKeyX}) a.Value(v);
        a.Builtin("virtual_key_add", 5);
        a.Builtin("virtual_key_show", 1);
        a.Discard();
        a.Say("pad ready");
        a.Exit();
    }
    program[kPadPressA].Say("virtual key A pressed");
    program[kPadPressA].Exit();
    {
        // show_debug_message("tap {0} {1} raw {2} {3}", event_data[? "posX"], ...);
        Asm& a = program[kPadTap];
        for (const char* key : {"rawposY", "rawposX", "posY", "posX"}) {
            a.Text(key);
            a.Push(-1, "event_data");
            a.Builtin("ds_map_find_value", 2);
        }
        a.Text("tap {0} {1} raw {2} {3}");
        a.Builtin("show_debug_message", 5);
        a.Discard();
        a.Exit();
    }
    // The window is shot a little after a frame has been drawn: the create
    // event runs before the first frame, which a loaded machine may take
    // longer than the wait to show.
    program[kPadDrawGui].Say("pad drawn");
    program[kPadDrawGui].Exit();
    const char* const names[] = {"oPad_Create", "oPad_KeyPress_65", "oPad_Gesture_64", "oPad_Draw_64"};
    std::vector<pack::CodeEntryInfo> code;
    pack::VariablesInfo variables;
    variables.formatVersion = kFormat;
    std::vector<pack::FunctionFixup> functions;
    for (size_t i = 0; i < program.size(); ++i) {
        pack::CodeEntryInfo entry;
        entry.name = names[i];
        entry.bytecode = program[i].bytes;
        for (const auto& [at, name] : program[i].variables) {
            pack::Label label = b.NewLabel(name);
            entry.labels.emplace_back(uint32_t(at), label);
            variables.variables.push_back({name, -1, -1, 1, label});
        }
        for (const auto& [at, name] : program[i].functions) {
            pack::Label label = b.NewLabel(name);
            entry.labels.emplace_back(uint32_t(at + 4), label);
            functions.push_back({name, 1, label});
        }
        code.push_back(entry);
    }
    pack::WriteCodeEntries(b, code, kFormat);
    pack::WriteVariables(b, variables);
    pack::WriteFunctions(b, functions, kFormat);

    pack::ObjectInfo pad;
    pad.name = "oPad";
    pad.events = {{EVENT_CREATE, 0, kPadCreate, true},
                  {EVENT_KEYPRESS, kKeyA, kPadPressA, true},
                  {EVENT_GESTURE, kGestureTapGlobal, kPadTap, true},
                  {EVENT_DRAW, kDrawGui, kPadDrawGui, true}};
    pack::WriteObjects(b, {pad}, kFormat);

    pack::RoomInfo room;
    room.name = "rmPad";
    room.width = 2 * kWindowW;
    room.height = 2 * kWindowH;
    room.speed = 60;
    room.viewsEnabled = true;
    pack::RoomViewInfo view;
    view.visible = true;
    view.width = 2 * kWindowW;
    view.height = 2 * kWindowH;
    view.portWidth = kWindowW;
    view.portHeight = kWindowH;
    room.views = {view};
    pack::RoomInstanceInfo placed;
    placed.object = 0;
    placed.id = kPadInstance;
    room.instances = {placed};
    room.creationOrder = {kPadInstance};
    pack::RoomLayerInfo layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.instanceIds = {kPadInstance};
    room.layers = {layer};
    pack::WriteRooms(b, {room});
    b.WriteFile(path);
}

class PointerWindow : public proctest::ProcessTest {};

TEST_F(PointerWindow, AShownVirtualKeyIsDrawnAndPressedByTheMouseAndAClickIsATapInRoomSpace) {
    const std::string game = File("data.win");
    WriteGame(game);
    const std::string prefix = File("pad");
    // Held inside the key; clicked at window (100, 90), room (200, 180).
    RunResult run = Run("/bin/bash", {KW_POINTER_WINDOW, "Pointer Pad", prefix, "pad drawn", "40,40",
                                      "virtual key A pressed", "100,90", "tap 200 180 raw 100 90", KW_RUNNER_COMMAND,
                                      "-game", game},
                        {"XDG_DATA_HOME=" + File("data")});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;

    // The key is drawn opaque white over the frame, in its place and nowhere else.
    xwdtest::Screenshot shot;
    std::string why;
    ASSERT_TRUE(xwdtest::ReadXwd(prefix + ".xwd", &shot, &why)) << why;
    ASSERT_EQ(shot.width, kWindowW);
    ASSERT_EQ(shot.height, kWindowH);
    int inside = 0, outside = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool white = shot.Colour(x, y) == 0xFFFFFF;
            const bool inKey = x >= kKeyX && x < kKeyX + kKeyW && y >= kKeyY && y < kKeyY + kKeyH;
            (inKey ? inside : outside) += white ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, kKeyW * kKeyH);
    EXPECT_EQ(outside, 0);
}

}  // namespace
