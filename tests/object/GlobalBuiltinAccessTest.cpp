// Game code names the runner's global variables (score, room_speed, ...) like
// any other variable, through self, other or global: every such access must
// reach the variable itself, not a cell of that name on the object.
#include <gtest/gtest.h>

#include "runner/code/Code_Object.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/object/ObjectFixture.h"

using namespace kwl;

namespace {
KWL_VAR(score);
KWL_VAR(room_speed);
KWL_VAR(instance_count);
KWL_VAR(seen_Score);
KWL_VAR(seen_Speed);
}  // namespace

// An instance writes both through self, then reads them back into its own
// variables; code running on the global object adds to score.
KWL_EVENT(kwl_Script_globals_Through_Self) {
    self[score] = 120;
    self[room_speed] = 45;
    self[seen_Score] = self[score];
    self[seen_Speed] = self[room_speed];
}
KWL_EVENT(kwl_Script_globals_Through_Global) {
    self[score] += 5;
}
KWL_EVENT(kwl_Script_globals_Read_Only) {
    self[instance_count] = 99;
}

namespace {

class GlobalBuiltinAccess : public objtest::Game {};

TEST_F(GlobalBuiltinAccess, WritesAndReadsReachTheRunnersVariablesWhateverObjectNamesThem) {
    ASSERT_TRUE(Load({{"oThing", -1, {}}}, 1,
                     {"kwl_Script_globals_Through_Self", "kwl_Script_globals_Through_Global",
                      "kwl_Script_globals_Read_Only"}));
    CInstance* thing = Create(0);
    ASSERT_NE(thing, nullptr);
    RunScript("kwl_Script_globals_Through_Self", thing);
    int32_t scoreId = Variable_FindIdByName("score");
    ASSERT_GE(scoreId, 0);
    RValue value;
    Value_InitUndefined(&value);
    ASSERT_TRUE(BuiltinVar_Get(thing, scoreId, -1, &value));
    EXPECT_EQ(Value_ToReal(&value), 120);
    int32_t speedId = Variable_FindIdByName("room_speed");
    RValue speed;
    Value_InitUndefined(&speed);
    ASSERT_TRUE(BuiltinVar_Get(thing, speedId, -1, &speed));
    EXPECT_EQ(Value_ToReal(&speed), 45);
    // Nothing was stored on the instance under the variables' ids.
    EXPECT_EQ(thing->FindVarById(scoreId), nullptr);
    Value_Free(&value);

    // The same from code whose self is the global object, not an instance.
    RunScript("kwl_Script_globals_Through_Global", g_GlobalObject);
    EXPECT_EQ(g_GlobalObject->FindVarById(scoreId), nullptr);
    ASSERT_TRUE(BuiltinVar_Get(thing, scoreId, -1, &value));
    EXPECT_EQ(Value_ToReal(&value), 125);

    // A read-only row refuses the write with the runtime's report.
    RunScript("kwl_Script_globals_Read_Only", thing);
    EXPECT_TRUE(console.Has("unable to set built in variable instance_count")) << console.text;
    EXPECT_EQ(thing->FindVarById(Variable_FindIdByName("instance_count")), nullptr);
}

}  // namespace
