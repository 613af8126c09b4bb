// Object records read from "OBJT": fields, missing records, the internal
// object, inheritance and collision-event spreading; and the names of events.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Kwl.h"
#include "runner/object/Event_Dispatch.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/InProcessRunner.h"

using objtest::Ev;
using objtest::Obj;

KWL_EVENT(kwl_Object_oRecord_Event_0) {
    
}

namespace {

const std::string kCode = "kwl_Object_oRecord_Event_0";

class Records : public objtest::Game {};

TEST_F(Records, FieldsMissingRecordsAndTheInternalObject) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo{});
    pack::WriteCode(b, {kCode});
    std::vector<pack::ObjectInfo> objects(3);
    objects[0].name = "oSolid";
    objects[0].solid = true;
    objects[0].visible = false;
    objects[0].persistent = true;
    objects[0].depth = -20;
    objects[0].sprite = int32_t(0x80000005u);  // bit 31 alone is cleared
    objects[0].mask = 4;
    objects[0].vertices = {{1, 2}, {3, 4}};
    objects[1].present = false;
    objects[2].name = "oSolid";  // a second record of the same name
    objects[2].managed = true;
    std::vector<uint8_t> package;
    pack::WriteObjects(b, objects);
    package = b.Build();
    ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size())) << console.text;
    CObject* o = Object_FindByIndex(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->flags, kObjectSolid | kObjectPersistent | kObjectCollidable | kObjectEventsCompleted);
    EXPECT_EQ(o->depth, -20);
    EXPECT_EQ(o->spriteIndex, 5);
    EXPECT_EQ(o->maskIndex, 4);
    EXPECT_EQ(o->physicsVertices, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_TRUE(Object_Exists(2));
    EXPECT_NE(Object_FindByIndex(2)->flags & kObjectManaged, 0u);
    EXPECT_EQ(Object_GetIndexByName("oSolid"), 0);
    EXPECT_EQ(Object_GetIndexByName("oNothing"), -1);
    EXPECT_STREQ(Object_GetName(-1), "<undefined>");
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_STREQ(Object_GetName(3), "__ZBInternalObject__3");
    EXPECT_EQ(Object_FindByIndex(3)->flags, kObjectDefaultFlags);
    EXPECT_EQ(Object_Count(), 4);
    std::vector<int32_t> ids;
    Object_ListIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));
    Runner_StartGame();
    EXPECT_TRUE(console.Has("Preparing 4 objects:\n"));
    // A managed object asks for the collision pair set, even with no pairs in it.
    EXPECT_TRUE(console.Has("obj_col_numb=0 physobjcount=0 resizes 0 final size 0\n"));
}

TEST_F(Records, NearerDefinitionsWinAndCollisionEventsSpreadOverDescendants) {
    // 0 P with children 1 C1 and 2 C2; 3 GC a child of C1; 4 A collides with
    // P and has its own (4, C1); 5 B a child of A; 6 K a child of C1 with a
    // create of its own; 7 a grandchild of C1 (through 6) without one.
    ASSERT_TRUE(Load({
        {"P", -1, {{EVENT_CREATE, 0, kCode}}},
        {"C1", 0, {}},
        {"C2", 0, {}},
        {"GC", 1, {}},
        {"A", -1, {{EVENT_COLLISION, 0, kCode}, {EVENT_COLLISION, 1, kCode}}},
        {"B", 4, {}},
        {"K", 1, {{EVENT_CREATE, 0, kCode}}},
        {"KK", 6, {}},
    })) << console.text;
    CObject* a = Object_FindByIndex(4);
    CEvent* withP = a->GetEvent(EVENT_COLLISION, 0);
    CEvent* withC1 = a->GetEvent(EVENT_COLLISION, 1);
    ASSERT_NE(withP, nullptr);
    ASSERT_NE(withC1, nullptr);
    EXPECT_NE(withP, withC1);
    EXPECT_EQ(a->GetEvent(EVENT_COLLISION, 2), withP);
    // C1 had its own entry: its children take that one, not P's.
    EXPECT_EQ(a->GetEvent(EVENT_COLLISION, 3), withC1);
    CObject* b = Object_FindByIndex(5);
    EXPECT_EQ(b->GetEvent(EVENT_COLLISION, 0), withP);
    EXPECT_EQ(b->GetEvent(EVENT_COLLISION, 1), withC1);
    EXPECT_EQ(b->GetEvent(EVENT_COLLISION, 2), withP);
    // The nearest create wins: KK takes K's, not P's.
    EXPECT_EQ(Object_FindByIndex(7)->GetEvent(EVENT_CREATE, 0), Object_FindByIndex(6)->GetEvent(EVENT_CREATE, 0));
    EXPECT_EQ(Object_FindByIndex(3)->GetEvent(EVENT_CREATE, 0), Object_FindByIndex(0)->GetEvent(EVENT_CREATE, 0));
    EXPECT_EQ(Object_FindByIndex(3)->GetEvent(EVENT_CREATE, 0)->ownerObject, 0);
    EXPECT_TRUE(Object_FindByIndex(7)->IsDescendantOf(1));
    EXPECT_FALSE(Object_FindByIndex(7)->IsDescendantOf(7));
    // Both sides of a collision event take part in collisions.
    EXPECT_NE(a->flags & kObjectInCollisionEvent, 0u);
    EXPECT_NE(Object_FindByIndex(0)->flags & kObjectInCollisionEvent, 0u);
}

// The collision pair set holds each pair of objects once, whichever side's
// event names it and however often, in the order of the larger index, then
// the smaller (the order rollback play checks them in).
TEST_F(Records, TheCollisionPairSetHoldsEachPairOnceInOrder) {
    Obj managed{"M", -1, {{EVENT_COLLISION, 2, kCode}}};
    managed.managed = true;
    ASSERT_TRUE(Load({
        managed,
        {"A", -1, {{EVENT_COLLISION, 4, kCode}, {EVENT_COLLISION, 1, kCode}}},
        {"B", -1, {}},
        {"C", -1, {{EVENT_COLLISION, 5, kCode}, {EVENT_COLLISION, 1, kCode}, {EVENT_COLLISION, 6, kCode}}},
        {"D", -1, {}},
        {"E", -1, {{EVENT_COLLISION, 3, kCode}}},
        {"F", -1, {{EVENT_COLLISION, 2, kCode}, {EVENT_COLLISION, 0, kCode}}},
    })) << console.text;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < ObjectLists_PairCount(); ++i) {
        int32_t low = -1, high = -1;
        ObjectLists_PairAt(i, &low, &high);
        pairs.emplace_back(high, low);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {2, 0}, {3, 1}, {4, 1}, {5, 3},
                                                                {6, 0}, {6, 2}, {6, 3}};
    EXPECT_EQ(pairs, expected);
    for (auto [high, low] : expected) {
        EXPECT_TRUE(ObjectLists_HasPair(high, low));
        EXPECT_TRUE(ObjectLists_HasPair(low, high));
    }
    EXPECT_FALSE(ObjectLists_HasPair(2, 1));
}

TEST_F(Records, AParentCycleInABrokenPackageDoesNotHang) {
    ASSERT_TRUE(Load({{"X", 1, {{EVENT_STEP, 0, kCode}}}, {"Y", 0, {}}})) << console.text;
    EXPECT_FALSE(Object_FindByIndex(0)->IsDescendantOf(5));
    EXPECT_TRUE(Object_FindByIndex(1)->HasEvent(EVENT_STEP, 0));
}

TEST_F(Records, ABrokenEventOffsetIsRefused) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo{});
    pack::Chunk c = b.AddChunk("OBJT");
    std::vector<pack::Label> slots = c.OffsetList(1, "object");
    c.Bind(slots[0]);
    for (int i = 0; i < 9; ++i) c.U32(0);
    for (int i = 0; i < 12; ++i) c.U32(0);  // physics block, no vertices
    c.U32(1);                               // one event type...
    c.U32(0x7FFFFFF0u);                     // ...whose list lies past the end of the file
    std::vector<uint8_t> package = b.Build();
    EXPECT_FALSE(Runner_LoadPackage(package.data(), package.size()));
    EXPECT_TRUE(console.Has("OBJT: object 0"));
}

TEST_F(Records, FreeingTheTableBeforeTheRoomsLeavesNoInstancePointingAtARecord) {
    ASSERT_TRUE(Load({{"A", -1, {}}, {"B", -1, {}}})) << console.text;
    CInstance* kept = Create(0);
    CInstance* changing = Create(0);
    changing->SetObjectIndex(1);
    Object_FreeTable();
    EXPECT_EQ(kept->objectRecord, nullptr);
    EXPECT_EQ(changing->objectRecord, nullptr);
    EXPECT_EQ(changing->previousObject, nullptr);
    Room_FreeTable();  // unlinks the instances: nothing freed may be touched
}

TEST(EventNames, NamesOfEventsAndKeys) {
    struct Case {
        int32_t type, subtype;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "Create Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 99, " Step Event<undefined>"},
        {5, 65, "Keyboard Event for A-key Key"},
        {9, 112, "Key Press Event for F1 Key"},
        {10, 0, "Key Release Event for <no key> Key"},
        {10, 100, "Key Release Event for Keypad-4 Key"},
        {6, 27, "Mouse Event for Joystick 1 Button 7"},
        {6, 99, "Mouse Event for <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 59, "Other Event: <unknown>"},
        {7, 65, "Async Event: <unknown>"},
        {7, 25, "Other Event: User Defined 15"},
        {12, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Event_GetName(c.type, c.subtype), c.name) << c.type << "," << c.subtype;
}

}  // namespace
