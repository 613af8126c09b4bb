// Variable names under the older code format (below 15): names added at run
// time share one id space with the loader's legacy names, read back by
// Variable_GetName, and a globals block saved in a run loads in the same run.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include "runner/base/HashMap.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/SaveBytes.h"

namespace {

using namespace vt;

constexpr int32_t kOlderFormat = 14;
constexpr int32_t kNameTableFormat = 15;

class OlderFormatNames : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        Variable_InitTables(0, 0);
        Variable_SetCodeFormat(kOlderFormat);
        // The shared function and root prototypes keep their members under
        // ids of the names just emptied: they are made afresh on next use, as
        // after a game change (here and after the names are emptied again at
        // the end).
        FunctionPrototype_Forget();
        Object_ForgetRootPrototype();
    }
    void TearDown() override {
        Variable_SetCodeFormat(kNameTableFormat);
        Variable_InitTables(0, 0);
        FunctionPrototype_Forget();
        Object_ForgetRootPrototype();
        ReportFixture::TearDown();
    }
};

TEST_F(OlderFormatNames, RunTimeNamesAndLegacyNamesShareOneIdSpace) {
    int32_t loaded = Variable_FindOrAddLegacy("legacy_hp");
    int32_t made = Variable_GetMemberId(nullptr, "member_speed");
    EXPECT_NE(made, loaded);
    EXPECT_EQ(Variable_GetMemberId(nullptr, "legacy_hp"), loaded);
    EXPECT_EQ(Variable_FindOrAddLegacy("member_speed"), made);
    EXPECT_STREQ(Variable_GetName(loaded), "legacy_hp");
    EXPECT_STREQ(Variable_GetName(made), "member_speed");
    // The newer format reads the same names.
    Variable_SetCodeFormat(kNameTableFormat);
    EXPECT_STREQ(Variable_GetName(loaded), "legacy_hp");
    EXPECT_STREQ(Variable_GetName(made), "member_speed");
}

TEST_F(OlderFormatNames, SavedGlobalsLoadBackInTheSameRun) {
    ZBObjectBase* saved = g_GlobalObject;
    ZBObjectBase* global = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    Struct_SetupPlain(global);
    g_GlobalObject = global;
    GlobalFlags_Init();
    int32_t lives = Variable_GetMemberId(nullptr, "saved_lives");
    RValue three = Real(3);
    global->AddValueAtId(lives, &three, kPropertyPut);

    ByteBuffer buffer;
    ASSERT_TRUE(GlobalVars_Save(&buffer));
    RValue other = Real(-1);
    global->AddValueAtId(lives, &other, kPropertyPut);
    ByteBuffer reader(buffer.Data(), buffer.Size());
    EXPECT_TRUE(GlobalVars_Load(&reader));
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();
    EXPECT_EQ(global->FindVarById(lives)->real, 3.0);

    g_GlobalObject = saved;
    GC_FreeObject(global, false);
    GlobalFlags_Init();
}

}  // namespace
