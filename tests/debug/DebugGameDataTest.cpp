// The debugger's game data and instance records on a small loaded game: the
// sections in order, an object without events, no timelines, the record of an
// instance without a sprite or physics body, and the physics block of one
// with a body.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "runner/code/Code_Variable.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/object/Instance.h"
#include "tests/object/ObjectFixture.h"
#include "tests/physics/PhysicsFixture.h"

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
    EXPECT_EQ(Debug_VariableIdThreshold(), 100000 + Variable_NameCount());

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

}  // namespace
