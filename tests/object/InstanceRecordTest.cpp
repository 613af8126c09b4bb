// The instance record: defaults from its object, the motion setters and their
// recomputations, alarms, and the built-in instance variables through the
// variable access of the value model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/run/MainLoop.h"
#include "runner/object/Instance_Create.h"
#include "runner/run/RoomLife.h"
#include "runner/sprite/Sprite.h"
#include "tests/object/ObjectFixture.h"

using objtest::Obj;

namespace {

class Record : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(Load({{"oThing", -1, {}, true}})) << console.text;
        inst = Create(0, 10, 20);
    }

    double Read(const char* name, int32_t index = static_cast<int32_t>(0x80000000u)) {
        TempValue out;
        EXPECT_TRUE(BuiltinVar_Get(inst, Variable_FindIdByName(name), index, &out.v)) << name;
        return Value_AsReal(&out.v);
    }
    void Write(const char* name, double value, int32_t index = static_cast<int32_t>(0x80000000u)) {
        RValue v;
        Value_InitReal(&v, value);
        EXPECT_TRUE(inst->SetVariable(Variable_FindIdByName(name), index, &v)) << name;
    }

    CInstance* inst = nullptr;
};

TEST_F(Record, DefaultsComeFromTheObjectAndTheConstructor) {
    EXPECT_EQ(inst->objectIndex, 0);
    EXPECT_EQ(inst->xStart, 10.0f);
    EXPECT_EQ(inst->yPrevious, 20.0f);
    EXPECT_EQ(inst->instanceFlags & (kInstVisible | kInstPersistent | kInstDrawnBySequence),
              kInstVisible | kInstPersistent | kInstDrawnBySequence);
    EXPECT_EQ(inst->GetAlarm(0), -1);
    EXPECT_EQ(inst->id, 100001);  // the header's last id plus one
    EXPECT_EQ(Object_FindByIndex(0)->instances.count, 1);
}

TEST_F(Record, MotionSettersRecomputeTheOtherPair) {
    inst->SetDirection(77);
    inst->SetHSpeed(0);  // with vspeed 0 the direction is kept
    EXPECT_EQ(inst->direction, 77.0f);
    inst->SetVSpeed(-3);
    EXPECT_EQ(inst->direction, 90.0f);
    EXPECT_EQ(inst->speed, 3.0f);
    inst->SetDirection(-90);
    EXPECT_EQ(inst->direction, 270.0f);
    inst->SetDirection(720);
    EXPECT_EQ(inst->direction, 0.0f);
    inst->SetDirection(90);
    inst->SetSpeed(3);
    EXPECT_EQ(inst->hSpeed, 0.0f);  // snapped
    EXPECT_EQ(inst->vSpeed, -3.0f);
    inst->friction = 5;
    inst->ApplyFrictionAndGravity();
    EXPECT_EQ(inst->speed, 0.0f);  // stopped, not reversed
    EXPECT_EQ(inst->vSpeed, 0.0f);
}

TEST_F(Record, SettingThePositionToItselfLeavesTheBoxClean) {
    inst->instanceFlags &= ~kInstBoxDirty;
    inst->SetPosition(10, 20);
    EXPECT_EQ(inst->instanceFlags & kInstBoxDirty, 0u);
    inst->SetPosition(11, 20);
    EXPECT_NE(inst->instanceFlags & kInstBoxDirty, 0u);
}

TEST_F(Record, BuiltinVariablesReadAndWriteTheFields) {
    Write("x", 42);
    EXPECT_EQ(inst->x, 42.0f);
    EXPECT_EQ(Read("y"), 20.0);
    Write("alarm", 7, 15);  // outside 0..11: alarm 0
    EXPECT_EQ(inst->GetAlarm(0), 7);
    Write("alarm", 2.9, 3);  // the whole part
    EXPECT_EQ(Read("alarm", 3), 2.0);
    inst->SetAlarm(12, 5);
    EXPECT_EQ(inst->GetAlarm(12), -1);
    Write("visible", 0.4);
    EXPECT_EQ(inst->instanceFlags & kInstVisible, 0u);
    Write("visible", 0.6);
    EXPECT_NE(inst->instanceFlags & kInstVisible, 0u);
    Write("timeline_running", 0.6);
    EXPECT_NE(inst->instanceFlags & kInstTimelineRunning, 0u);
    Write("image_single", -1);
    EXPECT_EQ(inst->imageSpeed, 1.0f);
    Write("image_single", 2);
    EXPECT_EQ(inst->imageIndex, 2.0f);
    EXPECT_EQ(inst->imageSpeed, 0.0f);
    EXPECT_EQ(Read("path_scale"), 1.0);  // no path record yet
    Write("path_speed", 4);
    EXPECT_EQ(Read("path_scale"), 0.0);
    Write("path_position", 3);
    EXPECT_EQ(Read("path_position"), 1.0);
    Write("depth", -5);
    EXPECT_EQ(g_DepthChanges, std::vector<CInstance*>{inst});
    TempValue id;
    ASSERT_TRUE(BuiltinVar_Get(inst, Variable_FindIdByName("id"), 0, &id.v));
    EXPECT_EQ(Value_RefType(&id.v), REF_INSTANCE);
    EXPECT_EQ(Value_RefIndex(&id.v), inst->id);
    // Per-instance rows come before the global ones.
    EXPECT_LT(Variable_FindIdByName("drawn_by_sequence"), g_BuiltinVarInstanceMark);
    EXPECT_GE(Variable_FindIdByName("event_type"), g_BuiltinVarInstanceMark);
}

TEST_F(Record, SpriteVariablesAndAnimationFollowTheInstancesSprite) {
    // Without a sprite there are no frames and no size.
    for (const char* name : {"image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset"})
        EXPECT_EQ(Read(name), 0) << name;

    const int32_t sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    ASSERT_NE(s, nullptr);
    s->frameCount = 3;
    s->width = 16;
    s->height = 8;
    s->originX = 4;
    s->originY = 2;
    Write("sprite_index", sprite);
    Write("image_xscale", 2);
    Write("image_yscale", -0.5);
    EXPECT_EQ(Read("image_number"), 3);
    EXPECT_EQ(Read("sprite_width"), 32);
    EXPECT_EQ(Read("sprite_height"), -4);
    EXPECT_EQ(Read("sprite_xoffset"), 8);
    EXPECT_EQ(Read("sprite_yoffset"), -1);

    // The image index wraps at the frame count (a sprite that shows one frame
    // per game frame).
    s->playbackSpeedType = 1;
    s->playbackSpeed = 1;
    inst->imageIndex = 2.5f;
    inst->imageSpeed = 1;
    Instance_AdvanceAnimation(inst);
    EXPECT_FLOAT_EQ(inst->imageIndex, 0.5f);

    // A new sprite keeps the frame when it has that frame, and starts over
    // when it has fewer frames (a table: frames of the new sprite, frame
    // before, frame after).
    struct Case {
        int32_t frames;
        float before, after;
    };
    for (const Case& c : {Case{5, 2.5f, 2.5f}, Case{3, 2.9f, 2.9f}, Case{2, 2.0f, 0.0f}, Case{1, 0.5f, 0.5f}}) {
        const int32_t other = Sprite_CreateEmpty();
        Sprite_Get(other)->frameCount = c.frames;
        Write("sprite_index", sprite);
        inst->imageIndex = c.before;
        Write("sprite_index", other);
        EXPECT_FLOAT_EQ(inst->imageIndex, c.after) << c.frames << " frames from " << c.before;
        Write("sprite_index", sprite);
        Sprite_Delete(other);
    }
    // A sprite that does not exist has no frames: the animation starts over.
    inst->imageIndex = 1;
    Write("sprite_index", 9999);
    EXPECT_EQ(inst->imageIndex, 0);
    Write("sprite_index", sprite);

    // A reference of another type, or one to a sprite that is gone, is
    // reported by the reference reader.
    const int32_t gone = Sprite_CreateEmpty();
    Sprite_Delete(gone);
    for (uint32_t type : {uint32_t(REF_OBJECT), uint32_t(REF_SPRITE)}) {
        for (const char* name : {"sprite_index", "mask_index"}) {
            Error_ClearLast();
            RValue ref;
            Value_InitRefTyped(&ref, type, type == REF_SPRITE ? gone : 0);
            inst->SetVariable(Variable_FindIdByName(name), static_cast<int32_t>(0x80000000u), &ref);
            const char* report = Error_LastText();
            EXPECT_NE(std::string(report != nullptr ? report : ""), "") << name << " " << type;
        }
    }
    Error_ClearLast();

    // A deleted sprite leaves the instance without frames.
    Sprite_Delete(sprite);
    EXPECT_EQ(Read("image_number"), 0);
    EXPECT_EQ(Read("sprite_width"), 0);
}

}  // namespace

namespace {

class IdMap : public objtest::Game {};

// Two placed instances of a room carry the same stored id: the map keeps
// both, the first placed answers for the id, and the second once the first
// has gone.
TEST_F(IdMap, InstancesSharingAnIdAllStayInTheMap) {
    pack::RoomInfo room;
    room.name = "rmShared";
    for (int32_t x : {1, 2, 3}) {
        pack::RoomInstanceInfo placed;
        placed.x = x;
        placed.object = 0;
        placed.id = x == 3 ? 100009 : 100005;
        room.instances.push_back(placed);
    }
    ASSERT_TRUE(Load({{"oThing", -1, {}}}, 1, {}, [&](pack::Builder& b) { pack::WriteRooms(b, {room}); }))
        << console.text;
    Room_Start(0, false);
    ASSERT_EQ(CurrentRoom->activeCount, 3);
    CInstance* first = Instance_FindById(100005);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 1);
    Instance_DestroyWithEvents(first);
    CurrentRoom->RemoveMarkedInstances();
    CInstance* second = Instance_FindById(100005);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 2);
    Instance_DestroyWithEvents(second);
    CurrentRoom->RemoveMarkedInstances();
    EXPECT_EQ(Instance_FindById(100005), nullptr);
    EXPECT_EQ(Instance_FindById(100009)->x, 3);
}

}  // namespace
