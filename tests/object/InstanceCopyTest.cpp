// Copies of instances (instance_copy and CopyFrom), copies of variable maps,
// and the instance save record written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Kwl.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferValue.h"
#include "runner/object/Instance_Copy.h"
#include "runner/object/Instance_Query.h"
#include "runner/object/Path.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using namespace kwl;

KWL_EVENT(kwl_Object_oCopied_Create_0) {
    objtest::Log().push_back("create");
}
KWL_EVENT(kwl_Object_oCopied_PreCreate_0) {
    objtest::Log().push_back("precreate");
}

namespace {

constexpr int32_t kCopied = 0;
constexpr int32_t kOther = 1;
constexpr int32_t kVarA = 100001;
constexpr int32_t kVarB = 100002;

class InstanceCopyTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        objtest::Obj copied = colltest::Plain("oCopied");
        copied.events = {{0, 0, "kwl_Object_oCopied_Create_0"}, {14, 0, "kwl_Object_oCopied_PreCreate_0"}};
        ASSERT_TRUE(LoadObjects({copied, colltest::Plain("oOther")}));
        spritemasktest::Define(0, colltest::BoxSprite(10, 10));
        objtest::Log().clear();
    }
    void TearDown() override {
        Path_FreeAll();
        CollisionGame::TearDown();
    }
    RValue Call(const char* name, ZBObjectBase* self, std::vector<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        RValue result;
        Value_InitUndefined(&result);
        if (id >= 0) Builtin_Row(id)->routine(&result, self, self, int(args.size()), args.data());
        return result;
    }
    static RValue Num(double d) {
        RValue v;
        Value_InitReal(&v, d);
        return v;
    }
};

TEST_F(InstanceCopyTest, CopyTakesFieldsVariablesAndANewId) {
    CInstance* src = Make(kCopied, 40, 50, 0, 2, 1);
    src->SetHSpeed(3);
    src->SetAlarm(4, 17);
    src->AddRealAtId(kVarA, 7, kPropertyPut);
    src->AddStringAtId(kVarB, "name", kPropertyPut);
    src->StartPath(-1, 0, 1, 0, false, 0);
    src->Path()->pathPosition = 0.25f;

    // A query puts the source in its collision tree first.
    CInstance* probe = Make(kOther, 45, 55, 0);
    ASSERT_EQ(Instance_PlaceQuery(probe, 45, 55, kCopied, nullptr), src);
    ASSERT_NE(src->instanceFlags & kInstInTree, 0u);

    RValue r = Call("instance_copy", src, {Num(0)});
    ASSERT_EQ(Value_RefType(&r), uint32_t(REF_INSTANCE));
    CInstance* copy = Instance_FindById(Value_RefIndex(&r));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, src);
    EXPECT_EQ(copy->id, Instance_LastId);
    EXPECT_EQ(copy->x, 40);
    EXPECT_EQ(copy->imageXScale, 2);
    EXPECT_EQ(copy->hSpeed, 3);
    EXPECT_EQ(copy->GetAlarm(4), 17);
    EXPECT_FLOAT_EQ(copy->pathState->pathPosition, 0.25f);
    ASSERT_NE(copy->FindVarById(kVarA), nullptr);
    EXPECT_EQ(copy->FindVarById(kVarA)->real, 7);
    // The copy's variables are its own.
    copy->AddRealAtId(kVarA, 8, kPropertyPut);
    EXPECT_EQ(src->FindVarById(kVarA)->real, 7);
    EXPECT_TRUE(objtest::Log().empty());  // no events asked for

    // The copy joins its object's instances and the collision trees as itself.
    EXPECT_EQ(Instance_Count(kCopied), 2);
    src->SetPosition(500, 500);
    EXPECT_EQ(Instance_PlaceQuery(probe, 45, 55, kCopied, nullptr), copy);
}

// A copy is an instance as its source is: a read that falls back on the
// instance prototype's chain finds for the copy what it finds for the source
// (the root's "toString"), variables or none.
TEST_F(InstanceCopyTest, ACopyReadsThroughTheInstancePrototypeAsItsSourceDoes) {
    CInstance* src = Make(kCopied, 0, 0, 0);
    src->AddReal("copytest_held", 1, kPropertyPut);
    RValue r = Call("instance_copy", src, {Num(0)});
    CInstance* copy = Instance_FindById(Value_RefIndex(&r));
    ASSERT_NE(copy, nullptr);
    for (CInstance* inst : {src, copy}) {
        RValue target, name;
        Value_InitRefTyped(&target, REF_INSTANCE, inst->id);
        Value_InitString(&name, "toString");
        RValue read = Call("variable_instance_get", src, {target, name});
        EXPECT_EQ(Value_Kind(&read), uint32_t(VALUE_OBJECT)) << (inst == src ? "source" : "copy");
        Value_Free(&read);
        Value_Free(&name);
    }
}

// A copy made while its source waits for an object change is not on the
// pending list, so its own later change must still be applied.
TEST_F(InstanceCopyTest, CopyOfAnInstanceWaitingForAnObjectChange) {
    CInstance* src = Make(kCopied, 0, 0, 0);
    src->SetObjectIndex(kOther);
    CInstance* copy = Instance_Copy(src, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->objectIndex, kOther);
    copy->SetObjectIndex(kCopied);
    Instance_ProcessPendingObjectChanges();
    EXPECT_EQ(Instance_Count(kCopied), 1);
    EXPECT_EQ(Instance_Count(kOther), 1);
}

TEST_F(InstanceCopyTest, CopyRunsPreCreateThenCreateWhenAsked) {
    CInstance* src = Make(kCopied, 0, 0, 0);
    objtest::Log().clear();
    Call("instance_copy", src, {Num(1)});
    EXPECT_EQ(objtest::Log(), (std::vector<std::string>{"precreate", "create"}));
}

TEST_F(InstanceCopyTest, CopyNeedsAnInstance) {
    Error_ClearLast();
    RValue r = Call("instance_copy", nullptr, {Num(0)});
    EXPECT_EQ(r.real, -1);
    EXPECT_STREQ(Error_LastText(), "instance_copy : source is not an instance");
}

TEST_F(InstanceCopyTest, SaveRecordRoundTrip) {
    const int32_t path = Path_Add();
    Path_Get(path)->AddPoint(0, 0, 100);
    Path_Get(path)->AddPoint(100, 0, 100);
    CInstance* src = Make(kCopied, 12, 34, 0, 1, 3);
    src->SetDirection(45);
    src->SetSpeed(2);
    src->SetAlarm(11, 9);
    src->layerId = 77;
    src->AddRealAtId(kVarA, 2.5, kPropertyPut);
    src->AddStringAtId(kVarB, "saved", kPropertyPut);
    src->StartPath(path, 4, 1, 0, true, 3);

    IBuffer buffer;
    BufferValueStream stream(&buffer);
    src->SaveToBuffer(&stream);
    const size_t end = stream.Tell();

    CInstance* dst = Make(kOther, 0, 0, -1);
    dst->instanceFlags |= kInstOnLayer;
    stream.Seek(0);
    ASSERT_TRUE(CInstance::LoadFromBuffer(dst, &stream, true));
    EXPECT_EQ(stream.Tell(), end);
    EXPECT_EQ(dst->id, src->id);
    EXPECT_EQ(dst->objectIndex, kCopied);
    EXPECT_EQ(dst->x, 12);
    EXPECT_EQ(dst->imageYScale, 3);
    EXPECT_EQ(dst->direction, 45);
    EXPECT_EQ(dst->speed, 2);
    EXPECT_EQ(dst->GetAlarm(11), 9);
    EXPECT_EQ(dst->layerId, 77);
    EXPECT_EQ(dst->bboxBottom, src->bboxBottom);
    ASSERT_NE(dst->pathState, nullptr);
    EXPECT_EQ(dst->pathState->pathIndex, path);
    EXPECT_EQ(dst->pathState->pathEndAction, 3);
    EXPECT_EQ(dst->pathState->pathStartX, 12);
    EXPECT_EQ(dst->FindVarById(kVarA)->real, 2.5);
    EXPECT_STREQ(dst->FindVarById(kVarB)->str->text, "saved");
    // The on-a-layer flag stays what it was, whatever the record says.
    EXPECT_NE(dst->instanceFlags & kInstOnLayer, 0u);

    // A record cut short is refused.
    IBuffer shortBuffer(buffer.data, 40, 0, 1, false);
    BufferValueStream shortStream(&shortBuffer);
    shortStream.Seek(0);
    CInstance* other = Make(kOther, 0, 0, -1);
    EXPECT_FALSE(CInstance::LoadFromBuffer(other, &shortStream, true));

    // A record of an instance destroyed or about to be is never written: one
    // that says so (the flags follow the id) is refused.
    for (uint32_t gone : {kInstDestroyed, kInstDestroyPending}) {
        uint32_t flags = 0;
        memcpy(&flags, buffer.data + 4, 4);
        flags |= gone;
        memcpy(buffer.data + 4, &flags, 4);
        stream.Seek(0);
        CInstance* damaged = Make(kOther, 0, 0, -1);
        EXPECT_FALSE(CInstance::LoadFromBuffer(damaged, &stream, false)) << gone;
        memcpy(&flags, buffer.data + 4, 4);
        flags &= ~gone;
        memcpy(buffer.data + 4, &flags, 4);
    }
}

}  // namespace
