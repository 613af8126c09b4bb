// Rollback inputs: the bit layout of the sampled record, the values and
// edges game code reads back, and the definitions' errors.
#include <gtest/gtest.h>

#include <string.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/input/IO_Main.h"
#include "tests/net/RollbackFixture.h"

namespace {

class Inputs : public rbtest::RollbackGame {
protected:
    void SetUp() override {
        RollbackGame::SetUp();
        ASSERT_TRUE(LoadRollback({rbtest::Obj{"oThing"}}));
        IO_Init(nullptr, false, false);
        IO_Poll();  // the first poll aligns the window's and the frame's copies
    }
    void TearDown() override {
        IO_Shutdown();
        // Keys a case held stay held in the input state otherwise: a later
        // session would sample them as the local player's input.
        IO_Clear();
        RollbackGame::TearDown();
    }

    // A definition struct of label -> key.
    static ZBObjectBase* Definition(std::initializer_list<std::pair<const char*, double>> keys) {
        ZBObjectBase* s = Rollback_NewStruct();
        for (const auto& [label, key] : keys) s->AddReal(label, key, kPropertyPut);
        return s;
    }
    // Hands player 0 one frame's record, as the backend would.
    static void Feed(const std::vector<uint8_t>& record) {
        std::vector<uint8_t>& current = RollbackInput_CurrentBlock();
        std::fill(current.begin(), current.end(), 0);
        memcpy(current.data(), record.data(), std::min(record.size(), current.size()));
        RollbackInput_ShiftBlocks();
    }
    static double Read(ZBObjectBase* s, const char* name) {
        RValue* cell = s->FindVarByName(name);
        return cell != nullptr && Value_Kind(cell) != VALUE_UNSET ? Value_AsReal(cell) : -99;
    }
    // Writes value into a record at position (most significant bit first).
    static void Put(std::vector<uint8_t>* record, int32_t position, int32_t width, uint32_t value) {
        for (int32_t i = 0; i < width; ++i) {
            const int32_t q = position + i;
            if (((value >> (width - 1 - i)) & 1u) != 0) (*record)[size_t(q / 8)] |= uint8_t(1u << (q % 8));
        }
    }
};

TEST_F(Inputs, TheDefaultsPackSpaceAndWIntoTheirBits) {
    RollbackInput_SetDefaults();
    EXPECT_EQ(RollbackInput_BytesPerPlayer(), 2);
    RollbackInput_SetupPlayers(1);
    IO_OnKeyDown(32, 0, false);
    IO_OnKeyDown(87, 0, false);
    IO_Poll();
    const std::vector<uint8_t>& local = RollbackInput_Poll();
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0], 0x01);
    EXPECT_EQ(local[1], 0x02);
}

TEST_F(Inputs, WideFieldsReadBackAsTheDeviceValues) {
    // Sorted by key: trigger 8 bits at 0, axis 9 at 8, room x 32 at 17, window x 14 at 49.
    RollbackInput_Define(Definition({{"wx", 0xA002}, {"rx", 0xA000}, {"stick", 0x8011}, {"trig", 0x8007}}));
    EXPECT_EQ(RollbackInput_BytesPerPlayer(), 8);
    RollbackInput_SetupPlayers(1);
    struct Case {
        uint32_t trigger, axis, roomX, windowX;
        double trig, stick, rx, wx;
    };
    const Case cases[] = {
        {125, 250, uint32_t(-5), 16383, 0.5, 0, -5, 16383},
        {250, 0, 7, 0, 1, -1, 7, 0},
        {0, 500, 0, 12, 0, 1, 0, 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> record(8, 0);
        Put(&record, 0, 8, c.trigger);
        Put(&record, 8, 9, c.axis);
        Put(&record, 17, 32, c.roomX);
        Put(&record, 49, 14, c.windowX);
        Feed(record);
        ZBObjectBase* s = RollbackInput_GetForPlayer(0, false);
        EXPECT_FLOAT_EQ(Read(s, "trig"), c.trig);
        EXPECT_FLOAT_EQ(Read(s, "stick"), c.stick);
        EXPECT_EQ(Read(s, "rx"), c.rx);
        EXPECT_EQ(Read(s, "wx"), c.wx);
    }
}

TEST_F(Inputs, ALabelOfSeveralKeysIsHeldWhenAnyIsAndHasEdges) {
    ZBObjectBase* def = Rollback_NewStruct();
    RValue* jump = def->GetOrCreateVarByName("jump");
    Value_SetReal(Array_PrepareForWrite(jump, 1), 38);
    Value_SetReal(&jump->arr->elements[0], 32);
    def->AddReal("fire", 70, kPropertyPut);
    RollbackInput_Define(def);
    RollbackInput_SetupPlayers(1);
    // Sorted: 32 (jump) bit 0, 38 (jump) bit 1, 70 (fire) bit 2.
    Feed({0x00});
    Feed({0x02});
    ZBObjectBase* s = RollbackInput_GetForPlayer(0, false);
    EXPECT_EQ(Read(s, "jump"), 1);
    EXPECT_EQ(Read(s, "jump_pressed"), 1);
    EXPECT_EQ(Read(s, "fire"), 0);
    Feed({0x04});
    s = RollbackInput_GetForPlayer(0, false);
    EXPECT_EQ(Read(s, "jump"), 0);
    EXPECT_EQ(Read(s, "jump_released"), 1);
    EXPECT_EQ(Read(s, "fire_pressed"), 1);

    RollbackInput_GetForPlayer(1, false);
    EXPECT_TRUE(console.Has("Input player_id 1 is out of range."));
}

TEST_F(Inputs, DefinitionErrorsAreReported) {
    RollbackInput_Define(Rollback_NewStruct());
    EXPECT_TRUE(console.Has("Empty input definition."));
    RollbackInput_Define(Definition({{"a", 65}, {"b", 65}}));
    EXPECT_TRUE(console.Has("Input definition contains constant 65 twice which is not allowed."));
    EXPECT_EQ(RollbackInput_BytesPerPlayer(), 1);
    ZBObjectBase* bad = Rollback_NewStruct();
    bad->AddString("name", "x", kPropertyPut);
    RollbackInput_Define(bad);
    EXPECT_TRUE(console.Has("Input definition with label name is not a real value or array of reals."));
    EXPECT_TRUE(console.Has("with keycode '65' to input definition, size 2 bits.\n"));

    // More bits than a backend carries for a player.
    ZBObjectBase* wide = Rollback_NewStruct();
    RValue* keys = wide->GetOrCreateVarByName("keys");
    for (int32_t i = 0; i < 250; ++i) Value_SetReal(Array_PrepareForWrite(keys, i), 300 + i);
    RollbackInput_Define(wide);
    EXPECT_TRUE(console.Has("Input definition needs 250 bits but at most 240 are carried."));
}

}  // namespace
