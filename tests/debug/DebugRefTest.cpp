// Debug references made by ref_create, read and written as the debug-view
// controls read and write them.
#include <gtest/gtest.h>

#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/DebugRef.h"
#include "runner/run/CodeLoad.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

class DebugRefPlaces : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        BuiltinVar_InitTable();
        if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
        int32_t id = -1;
        if (!Function_FindIdByName("ref_create", &id)) Builtins_RegisterAll();
    }

    // ref_create(args...) as game code calls it; the caller owns the result.
    RValue RefCreate(std::vector<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName("ref_create", &id));
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        RValue result = Undefined();
        if (routine) routine(&result, g_GlobalObject, g_GlobalObject, int(args.size()), args.data());
        for (RValue& a : args)
            if (Value_Kind(&a) == VALUE_STRING) Value_Free(&a);
        EXPECT_EQ(Value_Kind(&result), uint32_t(VALUE_REF));
        return result;
    }
    void SetMember(ZBObjectBase* target, const char* member, RValue value) {
        target->SetVariable(Variable_GetMemberId(target, member), kDebugRefNoIndex, &value);
        Value_Free(&value);
    }
    static int32_t MemberCount(ZBObjectBase* object) {
        int32_t n = 0;
        for (int32_t i = 0; object->varMap != nullptr && i < object->varMap->capacity; ++i) {
            if (object->varMap->entries[i].hash != 0) ++n;
        }
        return n;
    }
};

// An element of a place that holds a struct names no element: it can be
// neither read nor written, and the struct gains nothing from the attempt.
TEST_F(DebugRefPlaces, AnElementOfAStructIsNeitherReadNorWritten) {
    ZBObjectBase* outer = NewStruct();
    ZBObjectBase* inner = NewStruct();
    SetMember(inner, "hp", Real(5));
    SetMember(outer, "inner", Object(inner));
    SetMember(outer, "which", Real(0));
    RValue innerRef = RefCreate({Object(outer), Text("inner")});
    RValue whichRef = RefCreate({Object(outer), Text("which")});
    const struct {
        const char* form;
        RValue ref;
    } cases[] = {
        {"element", RefCreate({innerRef, Real(0)})},
        {"whole element", RefCreate({innerRef, Real(0), Real(-1)})},
        {"element by reference", RefCreate({innerRef, whichRef})},
    };
    const int32_t members = MemberCount(inner);
    for (const auto& c : cases) {
        TempValue v;
        EXPECT_FALSE(DebugRef_Get(Value_RefIndex(&c.ref), &v.v)) << c.form;
        RValue nine = Real(9);
        EXPECT_FALSE(DebugRef_Set(Value_RefIndex(&c.ref), &nine)) << c.form;
        EXPECT_EQ(MemberCount(inner), members) << c.form;
    }
    // A member reference of the same parent still reaches the struct.
    RValue hp = RefCreate({innerRef, Text("hp")});
    RValue seven = Real(7);
    EXPECT_TRUE(DebugRef_Set(Value_RefIndex(&hp), &seven));
    TempValue v;
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&hp), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 7);
}

}  // namespace
