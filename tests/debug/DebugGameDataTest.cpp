// The debugger's game data and instance records on a small loaded game: the
// sections in order, an object without events, no timelines, the record of an
// instance without a sprite or physics body, the physics block of one with a
// body, the creation code of placed and UI-layer instances named from the
// debug-symbol file, and the start-up wait for a debugger.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Kwl.h"
#include "runner/debug/Debug_LinkState.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/object/Instance.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "tests/font/UILayerFixture.h"
#include "tests/object/ObjectFixture.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/debug/DebuggerPeer.h"

// The creation code of the placed and UI-layer instances.
KWL_EVENT(kwl_RoomCC_rmUI_0_Create) {}
// A compiled script between two interpreted entries: it runs g_innerEntry on
// its own self and other with the argument 9, as a call of an interpreted
// script does.
CCode* g_innerEntry = nullptr;
ZBObjectBase* g_innerLocals = nullptr;
ZBObjectBase* g_middleSelf = nullptr;
ZBObjectBase* g_middleOther = nullptr;
void RunInnerEntry() {
    RValue argument;
    Value_InitReal(&argument, 9);
    RValue result;
    Value_InitUndefined(&result);
    VM_ExecCode(g_innerEntry, g_middleSelf, g_middleOther, &result, g_innerLocals, 1, &argument);
    Value_Free(&result);
}
KWL_ROUTINE(kwl_Script_dbgtest_middle, 1) { RunInnerEntry(); }

// Events of an object with subtypes small and large.
KWL_EVENT(kwl_Object_obj_events_Other_4) {}
KWL_EVENT(kwl_Object_obj_events_Other_300) {}
KWL_EVENT(kwl_Object_obj_events_Keyboard_65) {}

namespace {

std::vector<uint8_t> g_sent;
void Keep(void*, const uint8_t* bytes, size_t size) { g_sent.assign(bytes, bytes + size); }

std::vector<uint8_t> Ask(uint32_t command, const std::vector<uint32_t>& args = {}) {
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, static_cast<uint32_t>(16 + 4 * args.size()), command}) w.U32(v);
    for (uint32_t a : args) w.U32(a);
    DebugWriter reply;
    g_sent.clear();
    ProcessDebugPacket(&reply, w.Data(), w.Size(), Keep, nullptr);
    return g_sent;
}

uint32_t Tag(const char* t) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

class DebugGameData : public objtest::Game {};

TEST_F(DebugGameData, SectionsFollowInOrderAndDescribeTheGame) {
    ASSERT_TRUE(Load({{"obj_plain"}, {"obj_child", 0}}));
    std::vector<uint8_t> reply = Ask(kDebugGameData);
    DebugReader in(reply.data(), reply.size());
    EXPECT_EQ(in.U32(), kDebugMagic);
    EXPECT_EQ(in.U32(), reply.size());
    EXPECT_EQ(in.U32(), uint32_t(kDebugGameData));
    EXPECT_EQ(in.U32(), Tag("VER_"));
    EXPECT_EQ(in.U32(), 21u);
    EXPECT_EQ(in.U32(), 0u);

    EXPECT_EQ(in.U32(), Tag("CODE"));
    uint32_t codes = in.U32();
    for (uint32_t i = 0; i < codes; ++i) {
        in.U32();
        in.Text();
    }

    EXPECT_EQ(in.U32(), Tag("OBJ_"));
    uint32_t objects = in.U32();
    ASSERT_GE(objects, 2u);
    for (uint32_t i = 0; i < objects; ++i) {
        uint32_t index = in.U32();
        in.U32();
        in.U32();
        in.U32();
        in.U32();
        uint32_t parent = in.U32();
        std::string name = in.Text();
        if (index == 1) {
            EXPECT_EQ(name, "obj_child");
            EXPECT_EQ(parent, 0u);
        }
        // Objects without events: fifteen empty blocks.
        for (int type = 0; type < 15; ++type) EXPECT_EQ(in.U32(), 0u) << name << " type " << type;
    }

    EXPECT_EQ(in.U32(), Tag("SCRT"));
    uint32_t scripts = in.U32();
    for (uint32_t i = 0; i < scripts; ++i) {
        if (in.U32() != 0xFFFFFFFFu) {
            in.U64();
            in.U64();
        }
        in.Text();
    }

    EXPECT_EQ(in.U32(), Tag("FUNC"));
    uint32_t builtins = in.U32();
    EXPECT_GT(builtins, 100u);
    for (uint32_t i = 0; i < builtins; ++i) in.Text();
    uint32_t names = in.U32();
    for (uint32_t i = 0; i < names; ++i) {
        EXPECT_GE(in.S32(), 100000);
        in.Text();
    }
    EXPECT_EQ(g_DebugVariableIdThreshold, 100000 + Variable_NameCount());

    EXPECT_EQ(in.U32(), Tag("CCOD"));
    uint32_t rooms = in.U32();
    for (uint32_t r = 0; r < rooms; ++r) {
        in.Text();
        if (in.U32() != 0xFFFFFFFFu) in.U64();
        uint32_t placed = in.U32();
        for (uint32_t p = 0; p < placed; ++p) {
            in.U32();
            in.U64();
            EXPECT_EQ(in.Text(), "<null>");  // no debug-symbol file
            in.U32();
        }
    }
    EXPECT_EQ(in.U32(), Tag("UICC"));
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U32(), Tag("TMLN"));
    EXPECT_EQ(in.U32(), 0u);  // a game without timelines
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(DebugGameData, EveryEventWithCodeIsListedWhateverItsSubtype) {
    ASSERT_TRUE(Load({{"obj_plain"},
                      {"obj_events",
                       -1,
                       {{7, 300, "kwl_Object_obj_events_Other_300"},
                        {7, 4, "kwl_Object_obj_events_Other_4"},
                        {7, 11, ""},  // no code: not listed
                        {5, 65, "kwl_Object_obj_events_Keyboard_65"}}}}));
    std::vector<uint8_t> reply = Ask(kDebugGameData);
    DebugReader in(reply.data(), reply.size());
    in.Seek(24);
    ASSERT_EQ(in.U32(), Tag("CODE"));
    for (uint32_t i = 0, codes = in.U32(); i < codes; ++i) {
        in.U32();
        in.Text();
    }
    ASSERT_EQ(in.U32(), Tag("OBJ_"));
    const uint32_t objects = in.U32();
    EXPECT_EQ(objects, uint32_t(Object_Count()));
    std::set<uint32_t> indices;
    std::map<uint32_t, std::set<std::pair<uint32_t, std::string>>> events;  // of obj_events, by type
    for (uint32_t i = 0; i < objects && !in.Failed(); ++i) {
        indices.insert(in.U32());
        for (int w = 0; w < 5; ++w) in.U32();
        const std::string name = in.Text();
        for (uint32_t type = 0; type < 15; ++type) {
            for (uint32_t e = 0, n = in.U32(); e < n && !in.Failed(); ++e) {
                const uint32_t subtype = in.U32();
                in.U32();
                in.U64();
                const std::string code = in.Text();
                if (name == "obj_events") events[type].insert({subtype, code});
            }
        }
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(indices.size(), size_t(objects));  // each object once
    using Listed = std::set<std::pair<uint32_t, std::string>>;
    EXPECT_EQ(events[7], (Listed{{4, "kwl_Object_obj_events_Other_4"}, {300, "kwl_Object_obj_events_Other_300"}}));
    EXPECT_EQ(events[5], (Listed{{65, "kwl_Object_obj_events_Keyboard_65"}}));
    EXPECT_EQ(events.size(), 2u);
}

// A code entry running a copy of the words (the code mode must be bytecode).
CCode* BytecodeEntry(const std::vector<uint32_t>& words) {
    CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
    auto* buffer = new VMBuffer();
    buffer->size = static_cast<int32_t>(words.size() * 4);
    buffer->code = static_cast<uint8_t*>(MEM_ALLOC(words.size() * 4));
    memcpy(buffer->code, words.data(), words.size() * 4);
    buffer->ownsCode = true;
    entry->bytecode = buffer;
    return entry;
}

// The compiled script, called by a built-in from interpreted code.
void CallMiddle(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    RValue* pointers[4] = {};
    for (int i = 0; i < argc && i < 4; ++i) pointers[i] = &args[i];
    kwl_Script_dbgtest_middle(g_middleSelf, g_middleOther, result, argc, pointers);
}

std::vector<uint8_t> g_statusAtBreak;
bool AskStatusAtBreak() {
    Debug_SetPaused(true);
    g_statusAtBreak = Ask(kDebugGetStatus, {0x50});  // locals and call stack
    Debug_SetPaused(false);
    return false;
}

uint32_t ReadSelfOrOther(DebugReader* in) {
    const uint32_t id = in->U32();
    if (id == 0xFFFFFFFFu) {
        ADD_FAILURE() << "self or other is not an instance";
        in->U32();
    }
    return id;
}

TEST_F(DebugGameData, APausedFrameShowsItsPlaceAndCallsThroughCompiledCode) {
    ASSERT_TRUE(Load({{"obj_plain"}}));
    CInstance* outerSelf = Create(0, 10, 20);
    CInstance* middleSelf = Create(0, 30, 40);
    g_middleSelf = middleSelf;
    g_middleOther = outerSelf;
    static bool registered = false;
    if (!registered) Builtin_Register("dbgtest_call_middle", CallMiddle, -1);
    registered = true;
    int32_t callMiddle = -1;
    ASSERT_TRUE(Function_FindIdByName("dbgtest_call_middle", &callMiddle));

    const CodeMode saved = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    // Inner: push.i 3; conv.i.v; ret.v. Outer: dbgtest_call_middle(5); ret.v.
    g_innerEntry = BytecodeEntry({0x84020003u, 0x07520000u, 0x9C050000u});
    CCode* outer = BytecodeEntry({0x84020005u, 0x07520000u, 0xD9020001u, uint32_t(callMiddle), 0x9C050000u});
    Code_SetMode(saved);
    const uint64_t innerBase = reinterpret_cast<uintptr_t>(g_innerEntry->bytecode->code);
    const uint64_t outerBase = reinterpret_cast<uintptr_t>(outer->bytecode->code);
    ASSERT_TRUE(Debug_SetBreakpoint(innerBase + 4, 0, nullptr));
    Debug_ArmBreakpoints();
    VMDebugHooks hooks{nullptr, AskStatusAtBreak, nullptr};
    VM_SetDebugHooks(&hooks);

    // Each entry's locals hold one variable.
    auto localsWith = [](const char* name, double value) {
        ZBObjectBase* locals = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_SetupPlain(locals);
        RValue v;
        Value_InitReal(&v, value);
        locals->SetVariable(Variable_GetMemberId(locals, name), int32_t(0x80000000u), &v);
        return locals;
    };
    ZBObjectBase* locals = localsWith("dbgtest_local", 7);
    const int32_t localId = Variable_GetMemberId(locals, "dbgtest_local");
    g_innerLocals = localsWith("dbgtest_inner", 4);
    const int32_t innerId = Variable_GetMemberId(g_innerLocals, "dbgtest_inner");
    g_statusAtBreak.clear();
    RValue result;
    Value_InitUndefined(&result);
    EXPECT_TRUE(VM_ExecCode(outer, outerSelf, outerSelf, &result, locals, 0, nullptr));
    Value_Free(&result);
    VM_SetDebugHooks(nullptr);
    Debug_ResetBreakpoints();
    ASSERT_FALSE(g_statusAtBreak.empty());

    DebugReader in(g_statusAtBreak.data(), g_statusAtBreak.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 1u);  // paused
    in.U32();
    in.U64();
    // The paused frame: the inner entry at its second instruction, on the
    // compiled script's self and other, with its local.
    EXPECT_EQ(in.U64(), innerBase);
    EXPECT_EQ(in.U32(), 4u);
    EXPECT_EQ(ReadSelfOrOther(&in), uint32_t(middleSelf->id));
    EXPECT_EQ(ReadSelfOrOther(&in), uint32_t(outerSelf->id));
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.S32(), innerId);
    EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 4.0);
    EXPECT_EQ(in.U32(), 0u);  // no instance record (not asked for)
    // The call stack: the paused frame's argument, then the outer entry at
    // its call, followed by the compiled script running inside it (no code
    // handle of its own).
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 9.0);
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U64(), outerBase);
    EXPECT_EQ(in.U32(), 8u);  // the call
    EXPECT_EQ(ReadSelfOrOther(&in), uint32_t(outerSelf->id));
    EXPECT_EQ(ReadSelfOrOther(&in), uint32_t(outerSelf->id));
    EXPECT_EQ(in.U32(), 0u);  // no arguments
    ASSERT_EQ(in.U32(), 1u);  // its local
    EXPECT_EQ(in.S32(), localId);
    EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 7.0);
    EXPECT_EQ(in.U64(), 0u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(ReadSelfOrOther(&in), uint32_t(middleSelf->id));
    EXPECT_EQ(ReadSelfOrOther(&in), uint32_t(outerSelf->id));
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 5.0);
    EXPECT_EQ(in.U32(), 0u);  // a compiled routine has no locals object
    EXPECT_EQ(in.U32(), 0u);  // globals (not asked for)
    EXPECT_FALSE(in.Failed());
}

TEST_F(DebugGameData, AnInstanceWithoutSpriteOrPhysicsWritesZeroBlocks) {
    ASSERT_TRUE(Load({{"obj_plain"}}));
    CInstance* inst = Create(0, 10, 20);
    ASSERT_NE(inst, nullptr);
    std::vector<uint8_t> reply = Ask(kDebugGetInstances, {2, static_cast<uint32_t>(inst->id), 99999999u});
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(inst->id));
    ASSERT_EQ(in.U32(), 1u);
    std::vector<uint32_t> words;
    for (int i = 0; i < 74; ++i) words.push_back(in.U32());
    EXPECT_EQ(words[0], static_cast<uint32_t>(inst->id));
    EXPECT_EQ(words[1], 0u);
    float x = 0, y = 0;
    memcpy(&x, &words[2], 4);
    memcpy(&y, &words[3], 4);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
    EXPECT_EQ(words[13], 0xFFFFFFFFu);  // sprite_index -1
    for (int i = 52; i < 74; ++i) EXPECT_EQ(words[i], 0u) << "word " << i;
    // The unknown id: its id and a zero.
    EXPECT_FALSE(in.Failed());
}

TEST_F(DebugGameData, TheLayerFieldNamesOnlyALayerOfTheCurrentRoom) {
    ASSERT_TRUE(Load({{"obj_plain"}}));
    CInstance* inst = Create(0, 10, 20);
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(CurrentRoom->GetLayer(inst->layerId), nullptr);
    // The layer reference follows the record's 74 words of fixed fields and
    // the timeline's five.
    auto layerBits = [&]() {
        std::vector<uint8_t> reply = Ask(kDebugGetInstances, {1, static_cast<uint32_t>(inst->id)});
        DebugReader in(reply.data(), reply.size());
        in.Seek(24);
        for (int i = 0; i < 79; ++i) in.U32();
        EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REF));
        const uint64_t bits = in.U64();
        EXPECT_FALSE(in.Failed());
        return bits;
    };
    auto layerRef = [](int32_t index) {
        RValue v;
        Value_InitRefTyped(&v, 0x8000006, index);
        return v.bits;
    };
    EXPECT_EQ(layerBits(), layerRef(inst->layerId));
    // A layer id that no layer of the running room has, as an instance brought
    // from another room holds until it is placed: no layer.
    const int32_t own = inst->layerId;
    inst->layerId = own + 1000;
    EXPECT_EQ(layerBits(), layerRef(-1));
    inst->layerId = own;
}

// The 18 words of the physics block, read from the instance's record.
std::vector<uint32_t> PhysicsBlock(CInstance* inst) {
    std::vector<uint8_t> reply = Ask(kDebugGetInstances, {1, static_cast<uint32_t>(inst->id)});
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(inst->id));
    EXPECT_EQ(in.U32(), 1u);
    std::vector<uint32_t> words;
    for (int i = 0; i < 74; ++i) words.push_back(in.U32());
    EXPECT_FALSE(in.Failed());
    return std::vector<uint32_t>(words.begin() + 56, words.end());
}

float AsFloat(uint32_t word) {
    float f = 0;
    memcpy(&f, &word, 4);
    return f;
}

class DebugPhysicsRecord : public phystest::PhysicsGame {};

TEST_F(DebugPhysicsRecord, AnInstanceWithABodyWritesItsBodyInRoomUnits) {
    // A 16 x 16 box of density 0.5 at 0.1 metres per pixel: 1.6 m square, 1.28 kg.
    ASSERT_TRUE(Load({phystest::BoxObject("oBox", 16, 16, 0.5f), phystest::Object("oPlain")}));
    CInstance* box = Create(0, 100, 40);
    CInstance* plain = Create(1, 10, 10);
    ASSERT_NE(box->physicsObject, nullptr);
    Step(10);
    Physics_SetVariable(box, PHY_LINEAR_VELOCITY_X, 30);
    Physics_SetVariable(box, PHY_ANGULAR_VELOCITY, 90);
    Physics_SetVariable(box, PHY_BULLET, 1);

    const std::vector<uint32_t> block = PhysicsBlock(box);
    ASSERT_EQ(block.size(), 18u);
    // Flags as 0 or 1: active, fixed rotation, bullet, dynamic, kinematic, sleeping.
    const std::pair<int, uint32_t> flags[] = {{0, 1}, {1, 0}, {10, 1}, {13, 1}, {14, 0}, {17, 0}};
    for (const auto& [word, expected] : flags) EXPECT_EQ(block[word], expected) << "word " << word;
    EXPECT_NEAR(AsFloat(block[2]), 90, 1e-3);         // phy_angular_velocity, degrees
    EXPECT_NEAR(AsFloat(block[3]), 30, 1e-3);         // phy_linear_velocity_x, pixels per second
    EXPECT_GT(AsFloat(block[4]), 0);                  // falling: phy_linear_velocity_y
    EXPECT_NEAR(AsFloat(block[5]), 30.0 / 60, 1e-4);  // phy_speed_x, pixels per frame
    EXPECT_NEAR(AsFloat(block[7]), 100, 1e-3);        // phy_position_x
    EXPECT_GT(AsFloat(block[8]), 40);                 // phy_position_y, below the start
    EXPECT_NEAR(AsFloat(block[16]), 1.28, 1e-4);      // phy_mass
    // The rest are exactly what the instance's variables read.
    const std::pair<int, PhysicsVar> same[] = {{4, PHY_LINEAR_VELOCITY_Y}, {6, PHY_SPEED_Y}, {8, PHY_POSITION_Y},
                                               {9, PHY_ROTATION},          {11, PHY_COM_X},  {12, PHY_COM_Y},
                                               {15, PHY_INERTIA}};
    for (const auto& [word, var] : same) EXPECT_EQ(AsFloat(block[word]), float(Var(box, var))) << "word " << word;

    // An instance without a body in the same room: zeros.
    for (uint32_t w : PhysicsBlock(plain)) EXPECT_EQ(w, 0u);
}

// ---- creation code of placed and UI-layer instances ----

// A debug-symbol file whose instance name table holds names.
class SymbolFile {
public:
    explicit SymbolFile(const std::vector<std::string>& names) {
        pack::Builder b;
        pack::Chunk inst = b.AddChunk("INST");
        inst.U32(static_cast<uint32_t>(names.size()));
        for (const std::string& n : names) inst.Str(n);
        char path[] = "/tmp/kw-dbgsym-XXXXXX";
        int fd = mkstemp(path);
        std::vector<uint8_t> bytes = b.Build();
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        m_path = path;
        EXPECT_TRUE(DebugSymbols_Load(m_path));
    }
    ~SymbolFile() {
        DebugSymbols_Free();
        unlink(m_path.c_str());
    }

private:
    std::string m_path;
};

struct CodeEntry {
    uint32_t code;
    std::string name;
    uint32_t id;
};

// The placed-instance entries of room 0 and the UI-layer entries.
void ReadCreationCode(const std::vector<uint8_t>& data, std::vector<CodeEntry>* room, std::vector<CodeEntry>* ui) {
    const uint32_t tag = Tag("CCOD");
    size_t at = 0;
    while (at + 4 <= data.size() && memcmp(data.data() + at, &tag, 4) != 0) ++at;
    ASSERT_LT(at, data.size());
    DebugReader in(data.data(), data.size());
    in.Seek(at + 4);
    auto entries = [&in](std::vector<CodeEntry>* out) {
        uint32_t n = in.U32();
        for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
            CodeEntry e;
            e.code = in.U32();
            in.U64();
            e.name = in.Text();
            e.id = in.U32();
            out->push_back(e);
        }
    };
    uint32_t rooms = in.U32();
    for (uint32_t r = 0; r < rooms && !in.Failed(); ++r) {
        in.Text();
        if (in.U32() != 0xFFFFFFFFu) in.U64();
        std::vector<CodeEntry> placed;
        entries(&placed);
        if (r == 0) *room = placed;
    }
    EXPECT_EQ(in.U32(), Tag("UICC"));
    entries(ui);
    EXPECT_EQ(in.U32(), Tag("TMLN"));
    EXPECT_FALSE(in.Failed());
}

class DebugCreationCode : public uitest::UIGame {};

// Two placed instances with creation code and one without, then one UI-layer
// instance: the names run on from the rooms into the UI layers, and entries
// past the name table are "<null>". A UI-layer node that is neither a
// container nor an instance (a sprite) is told on the debug console.
TEST_F(DebugCreationCode, NamesComeFromTheSymbolFileInOneRunAcrossRoomsAndUILayers) {
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    pack::UINodeInfo coded = pack::UIElement(3, uitest::kWidget);
    coded.element.creationCode = 0;
    coded.element.instanceId = 100010;
    hud.children = {pack::UIElement(5, uitest::kWideSprite), coded};
    std::vector<pack::RoomInstanceInfo> placed(3);
    for (size_t i = 0; i < placed.size(); ++i) {
        placed[i].id = 100001 + static_cast<int32_t>(i);
        placed[i].object = uitest::kWidget;
    }
    placed[0].creationCode = 0;
    placed[2].creationCode = 0;
    ASSERT_TRUE(Load({hud}, true, {"kwl_RoomCC_rmUI_0_Create"}, placed));

    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> expected;  // two room entries, then the UI entry
    };
    const Case cases[] = {
        {{"cc_first", "cc_second", "ui_third"}, {"cc_first", "cc_second", "ui_third"}},
        {{"cc_first"}, {"cc_first", "<null>", "<null>"}},
        {{}, {"<null>", "<null>", "<null>"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SymbolFile> symbols;
        if (!c.names.empty()) symbols = std::make_unique<SymbolFile>(c.names);
        ConsoleCapture console;
        std::vector<uint8_t> data = Ask(kDebugGameData);
        EXPECT_TRUE(console.Has("WriteUILayerNodeDebugData: Unexpected node type 5\n"));
        std::vector<CodeEntry> room, ui;
        ReadCreationCode(data, &room, &ui);
        ASSERT_EQ(room.size(), 2u);
        ASSERT_EQ(ui.size(), 1u);
        EXPECT_EQ(room[0].id, 100001u);
        EXPECT_EQ(room[1].id, 100003u);
        EXPECT_EQ(ui[0].id, 100010u);
        EXPECT_EQ(ui[0].code, 0u);
        EXPECT_EQ(room[0].name, c.expected[0]);
        EXPECT_EQ(room[1].name, c.expected[1]);
        EXPECT_EQ(ui[0].name, c.expected[2]);
    }
}

// ---- the start-up wait ----

// A debugger that only sends.
class Sender {
public:
    explicit Sender(uint16_t port) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_TRUE(debugpeer::Handshake(m_socket));
    }
    ~Sender() { close(m_socket); }
    void Send(uint32_t command, const std::vector<uint32_t>& args = {}) {
        DebugWriter w;
        for (uint32_t v : {kDebugMagic, kDebugHeaderWord, static_cast<uint32_t>(16 + 4 * args.size()), command}) w.U32(v);
        for (uint32_t a : args) w.U32(a);
        std::vector<uint8_t> packet(w.Data(), w.Data() + w.Size());
        debugpeer::Pad(&packet);
        EXPECT_EQ(send(m_socket, packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size()));
    }

private:
    int m_socket = -1;
};

class DebugStartWait : public uitest::UIGame {
protected:
    void TearDown() override {
        Debug_StopServer();
        uitest::UIGame::TearDown();
    }
    // The wait is still on when the game starts.
    void BeforeStart() override {
        if (waitAtStart) Debug_SetWaitForDebugger(true);
    }
    bool waitAtStart = false;
};

TEST_F(DebugStartWait, WithoutAServerNothingWaits) {
    Debug_SetWaitForDebugger(true);
    EXPECT_FALSE(Debug_IsWaitingForDebugger());
    Debug_WaitForDebuggerAtStart();  // returns at once
}

// The game's code waits for the debugger's breakpoints; when the wait is
// still on as the game starts, the first room waits until the debugger
// resumes the game.
TEST_F(DebugStartWait, TheGameWaitsForTheBreakpointsAndTheFirstRoomForTheResume) {
    ASSERT_TRUE(Debug_Listen(0));
    Sender debugger(g_DebugLink.port);
    debugger.Send(kDebugSetBreakpoints, {0});
    Debug_SetWaitForDebugger(true);
    waitAtStart = true;
    ASSERT_TRUE(Load({}));
    EXPECT_NE(console.text.find("Waiting for debugger to connect...\n"), std::string::npos);
    EXPECT_NE(console.text.find("...Waiting for debugger to connect...\n"), std::string::npos);
    EXPECT_TRUE(g_DebugLink.paused);
    EXPECT_EQ(CurrentRoom, nullptr);
    for (int i = 0; i < 3; ++i) MainLoop_Frame();
    EXPECT_EQ(CurrentRoom, nullptr);  // still paused
    debugger.Send(kDebugResume);
    for (int i = 0; i < 100 && CurrentRoom == nullptr; ++i) {
        MainLoop_Frame();
        usleep(1000);
    }
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(Room_Current, 0);
    EXPECT_FALSE(Debug_IsWaitingForDebugger());
}

}  // namespace
