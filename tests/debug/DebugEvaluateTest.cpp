// Expressions the debugger sends, run by the expression runner: the strings
// the debugger sent beside the game's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Value.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_Evaluate.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/object/Instance_Setup.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

class DebugEvaluate : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        m_savedMode = Code_GetMode();
        Code_SetMode(CODE_MODE_BYTECODE);
        VM_GetStringTable(&m_savedTexts, &m_savedCount);
        VM_SetStringTable(kPackage, 2);
    }
    void TearDown() override {
        VM_SetStringTable(m_savedTexts, m_savedCount);
        Code_SetMode(m_savedMode);
        ValueFixture::TearDown();
    }
    static constexpr const char* kPackage[] = {"package0", "package1"};
    CodeMode m_savedMode = CODE_MODE_NONE;
    const char* const* m_savedTexts = nullptr;
    int32_t m_savedCount = 0;
};

// push.s reads the game's table and push.ds the debugger's, also while the
// debugger's expression runs.
TEST_F(DebugEvaluate, PushSReadsTheGamesStringsAndPushDsTheDebuggers) {
    const struct {
        uint32_t type;  // of the push
        const char* text;
    } cases[] = {{VM_TYPE_STRING, "package1"}, {VM_TYPE_DEBUG_STRING, "sent1"}};
    for (const auto& k : cases) {
        DebugExpression expression;
        expression.name = "watch";
        expression.patchesInside = true;
        expression.strings = {"sent0", "sent1"};
        // push.<type> 1; conv.s.v (the string slot either push leaves); ret.v
        const uint32_t words[] = {0xC0000000u | k.type << 16, 1u, 0x07560000u, 0x9C050000u};
        for (uint32_t w : words) {
            for (int i = 0; i < 4; ++i) expression.code.push_back(static_cast<uint8_t>(w >> (8 * i)));
        }
        RValue result = Undefined();
        ASSERT_TRUE(Debug_EvaluateCode(expression, &result)) << k.text;
        ASSERT_EQ(Value_Kind(&result), VALUE_STRING) << k.text;
        EXPECT_STREQ(Value_GetText(&result), k.text);
        Value_Free(&result);
    }
    // The game's table is the one in force afterwards.
    EXPECT_STREQ(VM_GetString(1), "package1");
    EXPECT_EQ(VM_GetDebugString(0), nullptr);
}

void KeepReply(void* user, const uint8_t* bytes, size_t size) {
    static_cast<std::vector<uint8_t>*>(user)->assign(bytes, bytes + size);
}

// While nothing is paused a watch runs on a blank instance: an instance's
// built-in variables read as a fresh instance's values.
TEST_F(DebugEvaluate, AWatchWithNothingPausedReadsABlankInstance) {
    Instance_InstallVariableRows();
    BuiltinVar_InitTable();
    const struct {
        const char* name;
        double value;
    } cases[] = {{"x", 0}, {"image_xscale", 1}, {"image_number", 0}};
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, uint32_t(kDebugEvaluateWatches), uint32_t(std::size(cases))}) {
        w.U32(v);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        w.U32(static_cast<uint32_t>(i));
        // push.v self.<name>; ret.v, the name's id patched into the operand.
        w.Text("watch");
        w.U32(12);
        for (uint32_t word : {0xC005FFFFu, 0xA0000000u, 0x9C050000u}) w.U32(word);
        w.U32(1);
        w.Text(cases[i].name);
        w.U32(1);
        w.U32(0);  // kind
        w.U32(0);  // offset: the operand is the word after it
        for (int k = 0; k < 3; ++k) w.U32(0);  // functions, strings, markers
    }
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    DebugWriter reply;
    std::vector<uint8_t> sent;
    ProcessDebugPacket(&reply, w.Data(), w.Size(), KeepReply, &sent);

    DebugReader in(sent.data(), sent.size());
    in.Seek(kDebugReplyHeader);
    ASSERT_EQ(in.U32(), uint32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(in.U32(), uint32_t(i));
        EXPECT_EQ(in.U32() & 0xFFFFFF, uint32_t(VALUE_REAL)) << cases[i].name;
        EXPECT_EQ(in.F64(), cases[i].value) << cases[i].name;
    }
    EXPECT_FALSE(in.Failed());
}

}  // namespace
