// The collector: what a collection frees and keeps, by generation, through the
// write barrier, across incremental steps, with dispose methods, weak
// references and cycles; and the maps its remembered sets are made of.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace vt;

const char kLabel[] = "gctest_label";

// Each test starts with the collector as at a new start (GC_StartAsNew), so its
// collections free only what it made.
class GCFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        GC_StartAsNew();
        m_copyOnWrite = g_ArrayCopyOnWrite;
    }

    void TearDown() override {
        for (const char* name : m_globals) SetGlobalUndefined(name);
        g_GameRunning = false;
        g_ArrayCopyOnWrite = m_copyOnWrite;
        GC_SetTargetFrameTime(100);
        GC_CollectNow();
        ReportFixture::TearDown();
    }

    // A plain struct carrying a number label.
    ZBObjectBase* Labeled(int label) {
        ZBObjectBase* s = NewPlainStruct();
        s->AddReal(kLabel, label, kPropertyPut);
        return s;
    }

    // The labels of every labelled struct in the object table.
    std::set<int> LiveLabels() {
        std::set<int> labels;
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
            ZBObjectBase* object = GC_ObjectAt(i);
            if (object == nullptr) continue;
            RValue* label = object->FindVarByName(kLabel);
            if (label != nullptr && Value_Kind(label) == VALUE_REAL) labels.insert(static_cast<int>(label->real));
        }
        return labels;
    }

    // object.name = value, as compiled code assigns (barrier included).
    static void Put(ZBObjectBase* object, const char* name, const RValue& value) {
        object->AddValue(name, &value, kPropertyPut);
    }
    static void PutObject(ZBObjectBase* object, const char* name, ZBObjectBase* value) { Put(object, name, Object(value)); }
    static void PutUndefined(ZBObjectBase* object, const char* name) { Put(object, name, Undefined()); }

    void SetGlobal(const char* name, ZBObjectBase* value) {
        m_globals.push_back(name);
        PutObject(g_GlobalObject, name, value);
    }
    void SetGlobalValue(const char* name, const RValue& value) {
        m_globals.push_back(name);
        Put(g_GlobalObject, name, value);
    }
    static void SetGlobalUndefined(const char* name) { PutUndefined(g_GlobalObject, name); }

    // An array value of the given elements (taken over).
    static RValue ArrayValue(std::initializer_list<RValue> elements) {
        RValue value = ArrayOf(Array_Create());
        int32_t i = 0;
        for (RValue e : elements) {
            Value_SetArrayElement(&value, &e, nullptr, i++);
            Value_Free(&e);
        }
        return value;
    }

    static bool Remembered(int32_t generation, ZBObjectBase* object) {
        PtrHashMap* set = GC_Generation(generation)->rememberedSet;
        return set != nullptr && set->Find(object) != nullptr;
    }

    std::vector<const char*> m_globals;
    bool m_copyOnWrite = false;
};

using GC = GCFixture;

TEST_F(GC, UnreachableStructsArraysAndMethodsAreFreedByGeneration) {
    ZBObjectBase* kept = Labeled(1);
    SetGlobal("gctest_kept", kept);
    ZBObjectBase* keptMethod = new CScriptRef();
    PutObject(kept, "method", keptMethod);
    ZBObjectBase* lostStruct = Labeled(2);
    ArrayData* lostArray = Array_Create();
    ZBObjectBase* lostMethod = new CScriptRef();
    int32_t lostSlots[] = {lostStruct->slotIndex, lostArray->holder->slotIndex, lostMethod->slotIndex};
    int32_t before = GC_LiveObjectCount();

    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels(), std::set<int>({1}));
    for (int32_t slot : lostSlots) EXPECT_EQ(GC_ObjectAt(slot), nullptr) << slot;
    EXPECT_EQ(GC_LiveObjectCount(), before - 3);
    EXPECT_EQ(GC_ObjectAt(keptMethod->slotIndex), keptMethod);

    // A collection of generation 2 moves the survivors of generation 0 up one.
    ZBObjectBase* child = Labeled(3);
    PutObject(kept, "child", child);
    GC_CollectStep(2);
    EXPECT_EQ(kept->generation, 1);
    EXPECT_EQ(child->generation, 1);
    EXPECT_EQ(keptMethod->generation, 1);

    // Dropped, the child is garbage of generation 1: a collection of
    // generation 0 does not look at it, one of generation 1 frees it.
    PutUndefined(kept, "child");
    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels(), std::set<int>({1, 3}));
    GC_CollectStep(1);
    EXPECT_EQ(LiveLabels(), std::set<int>({1}));
}

TEST_F(GC, YoungObjectStoredIntoAnOldOneSurvivesThroughTheBarrier) {
    // Into the global object (generation 4): the struct enters generation 0's
    // remembered set and the global object those of generations 1 to 3.
    ZBObjectBase* young = Labeled(1);
    SetGlobal("gctest_young", young);
    EXPECT_TRUE(Remembered(0, young));
    for (int32_t k = 1; k <= 3; ++k) EXPECT_TRUE(Remembered(k, g_GlobalObject)) << k;
    EXPECT_FALSE(Remembered(0, g_GlobalObject));
    EXPECT_NE(young->flags & kObjectFlagRemembered, 0);

    // Into a struct promoted to generation 1 after it was reached.
    ZBObjectBase* old = Labeled(2);
    SetGlobal("gctest_old", old);
    GC_CollectStep(2);
    ASSERT_EQ(old->generation, 1);
    ZBObjectBase* later = Labeled(3);
    PutObject(old, "later", later);
    EXPECT_TRUE(Remembered(0, later));
    ZBObjectBase* inArray = Labeled(4);
    Put(old, "list", ArrayValue({Object(inArray)}));  // array holder and element both young

    Labeled(5);  // stored nowhere
    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels(), std::set<int>({1, 2, 3, 4}));

    RootStack_Push(old);
    RootStack_Push(young);
    RootStack_Pop(5);  // never below empty
    EXPECT_EQ(RootStack_Depth(), 0);
    EXPECT_EQ(RootStack_Top(), nullptr);
}

TEST_F(GC, CyclesAndArrayElementsAreTracedAndFreedWhole) {
    // A cycle of structs reachable through an array element stays...
    ZBObjectBase* a = Labeled(1);
    ZBObjectBase* b = Labeled(2);
    PutObject(a, "next", b);
    PutObject(b, "next", a);
    SetGlobalValue("gctest_list", ArrayValue({Real(7), ArrayValue({Object(a)})}));
    // ... and an unreachable one goes, with the arrays that hold it.
    ZBObjectBase* c = Labeled(3);
    ZBObjectBase* d = Labeled(4);
    PutObject(c, "next", d);
    PutObject(d, "next", c);
    Put(d, "items", ArrayValue({Object(c), ArrayValue({Object(d)})}));

    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels(), std::set<int>({1, 2}));
    SetGlobalUndefined("gctest_list");
    GC_CollectNow();
    EXPECT_EQ(LiveLabels(), std::set<int>());
}

// With copy-on-write on, releasing an array value touches its record: a dead
// struct or array holding an array whose holder dies in the same sweep must
// not read the record after the holder is deleted (the sanitizer build would
// report it).
TEST_F(GC, DeadObjectsReleaseDeadArraysBeforeTheirHoldersGo) {
    g_ArrayCopyOnWrite = true;
    RValue inner = ArrayValue({Real(1)});  // lowest slot: swept first
    RValue outer = ArrayValue({inner, Text("text")});
    ZBObjectBase* holder = Labeled(1);
    Put(holder, "outer", outer);
    Put(holder, "inner", inner);
    Value_Free(&outer);
    int32_t slots[] = {inner.arr->holder->slotIndex, outer.arr->holder->slotIndex, holder->slotIndex};
    GC_CollectStep(0);
    for (int32_t slot : slots) EXPECT_EQ(GC_ObjectAt(slot), nullptr);
    EXPECT_EQ(LiveLabels(), std::set<int>());
}

TEST_F(GC, WeakReferencesClearWhenTheirTargetIsFreed) {
    ZBObjectBase* target = Labeled(1);
    auto* held = new CWeakRef();  // held by a global, its target by nothing
    held->SetTarget(target);
    target->AddWeakRef(held);
    SetGlobal("gctest_weak", held);

    ZBObjectBase* liveTarget = Labeled(2);
    SetGlobal("gctest_target", liveTarget);
    auto* orphan = new CWeakRef();  // held by nothing, its target alive
    orphan->SetTarget(liveTarget);
    liveTarget->AddWeakRef(orphan);
    orphan->AddReal(kLabel, 3, kPropertyPut);

    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels(), std::set<int>({2, 3}));  // a weak reference lives as long as its target
    EXPECT_EQ(GC_ObjectAt(held->slotIndex), held);
    EXPECT_EQ(held->target, nullptr);
    RValue ref = Undefined();
    RValue* member = held->FindVarByName("ref");
    ASSERT_NE(member, nullptr);
    Accessor_GetValue(&ref, member, held, kIndexWholeValue);
    EXPECT_EQ(Value_Kind(&ref), VALUE_UNDEFINED);
    EXPECT_EQ(orphan->target, liveTarget);

    // Dropped by the global object, the target stays remembered by generation
    // 0 until a collection of an older generation finds it unreachable.
    SetGlobalUndefined("gctest_target");
    GC_CollectStep(1);
    EXPECT_EQ(LiveLabels(), std::set<int>());  // the target and its weak reference go together
}

TEST_F(GC, IncrementalMarkingKeepsWhatIsMovedOrMadeMeanwhile) {
    constexpr int kParents = 4000;
    std::vector<ZBObjectBase*> parents;
    RValue list = ArrayOf(Array_Create());
    for (int i = 0; i < kParents; ++i) {
        ZBObjectBase* parent = Labeled(i);
        PutObject(parent, "child", Labeled(kParents + i));
        RValue p = Object(parent);
        Value_SetArrayElement(&list, &p, nullptr, i);
        parents.push_back(parent);
    }
    SetGlobalValue("gctest_parents", list);
    int32_t lowest = GC_Generation(0)->lowestSlot;
    int32_t highest = GC_Generation(0)->highestSlot;

    GC_SetTargetFrameTime(0);
    ASSERT_EQ(GC_MarkAndSweep(0, GC_FrameCounter(), false), kGCMarking);

    // Made during marking: placed outside the window, so this collection keeps it.
    ZBObjectBase* madeMeanwhile = Labeled(-1);
    EXPECT_TRUE(madeMeanwhile->slotIndex < lowest || madeMeanwhile->slotIndex > highest);
    // A child not reached yet moves to the global object (outside the window)
    // and leaves its parent: the barrier keeps it.
    ZBObjectBase* moved = nullptr;
    for (ZBObjectBase* parent : parents) {
        ZBObjectBase* child = parent->FindVarByName("child")->obj;
        if (parent->markStamp != GC_GetStamp() && child->markStamp != GC_GetStamp()) {
            moved = child;
            SetGlobal("gctest_moved", child);
            PutUndefined(parent, "child");
            break;
        }
    }
    ASSERT_NE(moved, nullptr);

    int steps = 1;
    while (GC_MarkAndSweep(0, GC_FrameCounter(), false) != kGCIdle) ++steps;
    EXPECT_GT(steps, 1);
    std::set<int> live = LiveLabels();
    EXPECT_EQ(live.size(), 2u * kParents + 1);
    EXPECT_EQ(live.count(-1), 1u);

    GC_CollectStep(0);  // the next collection sees it unreachable
    EXPECT_EQ(LiveLabels().count(-1), 0u);
}

// With no time to spare, marking is spread over several steps, and the step
// that completes it finishes the collection: the dead are freed, the weak
// references to them cleared, and gc_get_stats reads valid statistics of
// that collection. No step leaves a collection half-swept.
TEST_F(GC, TheStepThatCompletesMarkingFinishesTheCollection) {
    ZBObjectBase* kept = Labeled(1);
    SetGlobal("gctest_kept", kept);
    RValue list = ArrayOf(Array_Create());  // enough to mark for several steps
    for (int i = 0; i < 2000; ++i) {
        RValue v = Object(Labeled(4));
        Value_SetArrayElement(&list, &v, nullptr, i);
        Labeled(100);
    }
    SetGlobalValue("gctest_list", list);
    ZBObjectBase* doomed = Labeled(2);
    auto* weak = new CWeakRef();
    weak->SetTarget(doomed);
    doomed->AddWeakRef(weak);
    SetGlobal("gctest_weak", weak);
    auto* weakToKept = new CWeakRef();
    weakToKept->SetTarget(kept);
    kept->AddWeakRef(weakToKept);
    PutObject(kept, "weak", weakToKept);

    GC_SetTargetFrameTime(0);
    const int64_t frame = GC_FrameCounter();
    GCStats stats;
    int steps = 0;
    do {
        GC_CollectStep(-1);
        ++steps;
        GC_GetStats(&stats);
        if (steps == 1) SetGlobal("gctest_meanwhile", Labeled(3));  // made while marking
        if (GC_GetState() == kGCMarking) EXPECT_FALSE(stats.valid);
    } while (GC_GetState() == kGCMarking && steps < 100000);
    EXPECT_GT(steps, 1);
    EXPECT_EQ(GC_GetState(), kGCIdle);
    ASSERT_TRUE(stats.valid);
    EXPECT_GE(stats.collected, 2001);
    EXPECT_GT(stats.touched, 0);
    EXPECT_EQ(stats.generationCollected, 0);
    EXPECT_EQ(stats.frame, frame + 1);  // counted as the collection ends
    EXPECT_EQ(LiveLabels(), std::set<int>({1, 3, 4}));
    EXPECT_EQ(weak->target, nullptr);
    RValue ref = Undefined();
    Accessor_GetValue(&ref, weak->FindVarByName("ref"), weak, kIndexWholeValue);
    EXPECT_EQ(Value_Kind(&ref), VALUE_UNDEFINED);
    EXPECT_EQ(weakToKept->target, kept);
    EXPECT_EQ(GC_ObjectAt(kept->slotIndex), kept);
}

// An incremental collection of generation 2 promotes and packs its survivors
// in the step that completes its marking: they keep their order and end up
// side by side in generation 1.
TEST_F(GC, AnIncrementalCollectionPacksItsSurvivorsInOrder) {
    RValue list = ArrayOf(Array_Create());
    std::vector<ZBObjectBase*> kept;
    for (int i = 0; i < 3000; ++i) {
        ZBObjectBase* s = Labeled(i % 2 == 0 ? i : -1);
        if (i % 2 != 0) continue;
        kept.push_back(s);
        RValue v = Object(s);
        Value_SetArrayElement(&list, &v, nullptr, static_cast<int32_t>(kept.size() - 1));
    }
    SetGlobalValue("gctest_list", list);

    GC_SetTargetFrameTime(0);
    int steps = 1;
    while (GC_MarkAndSweep(2, GC_FrameCounter(), false) == kGCMarking) ++steps;
    EXPECT_GT(steps, 1);
    EXPECT_EQ(GC_GetState(), kGCIdle);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->generation, 1);
        EXPECT_EQ(GC_ObjectAt(kept[i]->slotIndex), kept[i]);
        if (i > 0) EXPECT_EQ(kept[i]->slotIndex, kept[i - 1]->slotIndex + 1) << i;
    }
    int32_t lowest = GC_Generation(1)->lowestSlot, highest = GC_Generation(1)->highestSlot;
    EXPECT_LE(lowest, kept.front()->slotIndex);
    EXPECT_GE(highest, kept.back()->slotIndex);
    EXPECT_EQ(LiveLabels().count(-1), 0u);
}

// The marks per step follow the allocation rate across collections: a burst
// made after one collection ended raises the minimum of the next one's first
// step, so that step marks well past its budget.
TEST_F(GC, GrowthBetweenCollectionsRaisesTheMarksPerStep) {
    RValue list = ArrayOf(Array_Create());
    for (int i = 0; i < 1000; ++i) {
        RValue s = Object(Labeled(i));
        Value_SetArrayElement(&list, &s, nullptr, i);
    }
    SetGlobalValue("gctest_list", list);
    GC_SetTargetFrameTime(0);
    GC_CollectStep(-1);  // a first step records the live count
    while (GC_GetState() != kGCIdle) GC_MarkAndSweep(0, GC_FrameCounter(), false);
    for (int i = 0; i < 40000; ++i) Labeled(-1);

    // At least 0.02 * 3 * 40,000 = 2,400 marks: the whole list in one step.
    EXPECT_NE(GC_MarkAndSweep(0, GC_FrameCounter(), false), kGCMarking);
    while (GC_GetState() != kGCIdle) GC_MarkAndSweep(0, GC_FrameCounter(), false);
    EXPECT_EQ(LiveLabels().size(), 1000u);
}

int g_disposeCalls = 0;
ZBObjectBase* g_disposeSelf = nullptr;
void CountDispose(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    ++g_disposeCalls;
    g_disposeSelf = self;
}

TEST_F(GC, DisposeRunsOnceAndTheNextCollectionFrees) {
    g_GameRunning = true;
    g_disposeCalls = 0;
    ZBObjectBase* doomed = Labeled(1);
    auto* method = new CScriptRef();
    method->nativeRoutine = CountDispose;
    PutObject(doomed, "@@Dispose@@", method);

    GC_CollectStep(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(g_disposeSelf, doomed);
    EXPECT_EQ(LiveLabels(), std::set<int>({1}));  // nothing freed by that collection
    EXPECT_EQ(GC_GetState(), kGCIdle);

    GC_CollectStep(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(LiveLabels(), std::set<int>());
}

// An object that keeps its variables in dense slots keeps its "@@Dispose@@"
// there too: the collector finds it and calls it as it does a map member.
TEST_F(GC, ADisposeMethodInADenseSlotRunsToo) {
    g_GameRunning = true;
    g_disposeCalls = 0;
    g_disposeSelf = nullptr;
    const int32_t id = Variable_GetMemberId(nullptr, "@@Dispose@@");
    ASSERT_GE(id, 0);
    ZBObjectBase* doomed = ZBObjectBase_Alloc(static_cast<uint32_t>(id) + 1, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    auto* method = new CScriptRef();
    method->nativeRoutine = CountDispose;
    PutObject(doomed, "@@Dispose@@", method);
    ASSERT_EQ(doomed->varMap, nullptr);  // the method sits in slot id

    GC_CollectStep(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(g_disposeSelf, doomed);
    GC_CollectStep(0);
    EXPECT_EQ(g_disposeCalls, 1);
}

void FailingDispose(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    ++g_disposeCalls;
    throw ScriptError("dispose failed");
}

// A script error in a dispose method reaches the caller of the step once the
// pass is over; the collector is left whole and goes on at the next step.
TEST_F(GC, AScriptErrorInADisposeMethodLeavesTheCollectorWhole) {
    g_GameRunning = true;
    g_disposeCalls = 0;
    auto* method = new CScriptRef();
    method->nativeRoutine = FailingDispose;
    for (int label : {1, 2}) PutObject(Labeled(label), "@@Dispose@@", method);

    EXPECT_THROW(GC_CollectStep(0), ScriptError);
    EXPECT_EQ(g_disposeCalls, 2);  // the pass ran to its end
    EXPECT_EQ(LiveLabels(), std::set<int>({1, 2}));
    GC_CollectStep(0);
    EXPECT_EQ(GC_GetState(), kGCIdle);
    EXPECT_EQ(g_disposeCalls, 2);
    EXPECT_EQ(LiveLabels(), std::set<int>());
}

std::string g_console;
void ConsoleToString(void*, const char* text) { g_console += text; }

// A table entry whose object names another slot is reported, and the slot it
// really occupies is the one freed: the object named by the wrong index stays.
TEST_F(GC, AnEntryInTheWrongSlotIsReportedAndItsOwnSlotFreed) {
    ZBObjectBase* kept = Labeled(1);
    SetGlobal("gctest_kept", kept);
    ZBObjectBase* stray = Labeled(2);
    int32_t straySlot = stray->slotIndex;
    int32_t keptSlot = kept->slotIndex;
    stray->slotIndex = keptSlot;
    g_console.clear();
    Console_SetSink(ConsoleToString, nullptr);
    GC_CollectStep(0);
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(g_console, "Entry in wrong slot - entry = " + std::to_string(keptSlot) +
                             ", actual = " + std::to_string(straySlot) + "\n");
    EXPECT_EQ(LiveLabels(), std::set<int>({1}));
    EXPECT_EQ(GC_ObjectAt(kept->slotIndex), kept);
}

TEST_F(GC, PromotionStopsBelowTheOldestGeneration) {
    ZBObjectBase* c = Labeled(3);
    SetGlobal("gctest_c", c);
    GC_CollectStep(4);
    GC_CollectStep(4);
    ASSERT_EQ(c->generation, 2);
    ZBObjectBase* b = Labeled(2);
    SetGlobal("gctest_b", b);
    GC_CollectStep(3);
    ASSERT_EQ(b->generation, 1);
    ASSERT_EQ(c->generation, 2);
    ZBObjectBase* a = Labeled(1);
    SetGlobal("gctest_a", a);

    GC_CollectStep(0);
    GC_CollectStep(1);
    EXPECT_EQ(a->generation, 0);  // collections of 0 and 1 promote nobody
    EXPECT_EQ(b->generation, 1);
    GC_CollectStep(2);
    EXPECT_EQ(a->generation, 1);
    EXPECT_EQ(b->generation, 1);
    EXPECT_EQ(c->generation, 2);
    for (int i = 0; i < 4; ++i) GC_CollectStep(4);
    EXPECT_EQ(a->generation, 3);
    EXPECT_EQ(c->generation, 3);
    EXPECT_EQ(LiveLabels(), std::set<int>({1, 2, 3}));
}

InstanceDirectory g_savedInstances;
std::vector<ZBObjectBase*> g_roomInstances;
void VisitRoom(bool (*fn)(ZBObjectBase*, void*), void* user) {
    for (ZBObjectBase* instance : g_roomInstances) fn(instance, user);
}
bool RoomExists() { return true; }

// A young collection traces from its remembered set and the engine-owned
// instances only: the room's old instances are reached through the object
// container and are not traced again, while what is stored into them stays
// alive through the barrier.
TEST_F(GC, EngineRootsAreRootsAndOldRoomInstancesAreNotTracedAgain) {
    g_savedInstances = g_Instances;
    g_roomInstances.clear();
    GC_SetAllocGeneration(2);
    for (int i = 0; i < 100; ++i) {
        g_roomInstances.push_back(Labeled(100 + i));
        ObjectContainer_Add(g_roomInstances.back());
    }
    GC_SetAllocGeneration(0);
    g_Instances.forEachInRoom = VisitRoom;
    g_Instances.hasRoom = RoomExists;
    ZBObjectBase* engineRoot = Labeled(2);
    GC_SetEngineRoot(kGCRootLayerScripts, engineRoot);
    PutObject(g_roomInstances[0], "held", Labeled(3));

    GC_CollectStep(0);
    GCStats stats;
    GC_GetStats(&stats);
    ASSERT_TRUE(stats.valid);
    EXPECT_LT(stats.touched, 10);  // the engine root and the held struct, not the 100 instances
    std::set<int> live = LiveLabels();
    EXPECT_EQ(live.count(2), 1u);
    EXPECT_EQ(live.count(3), 1u);
    EXPECT_EQ(live.count(100), 1u);

    // No room: the engine-owned instance is no root.
    g_Instances = g_savedInstances;
    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels().count(2), 0u);
    GC_SetEngineRoot(kGCRootLayerScripts, nullptr);
    for (ZBObjectBase* instance : g_roomInstances) ObjectContainer_Remove(instance);
    g_roomInstances.clear();
}

// An object freed by its owner while in a remembered set or on the mark stack
// leaves both: the next collection never reads it.
TEST_F(GC, ObjectsFreedByTheirOwnerLeaveTheSetsAndTheMarkStack) {
    // Method objects are deleted when freed, so a stale entry would be read
    // after its memory is gone (the sanitizer build reports that).
    auto* remembered = new CScriptRef();
    SetGlobal("gctest_remembered", remembered);
    ASSERT_TRUE(Remembered(0, remembered));
    SetGlobalUndefined("gctest_remembered");
    GC_FreeObject(remembered, false);
    EXPECT_FALSE(Remembered(0, remembered));

    auto* queued = new CScriptRef();
    GC_QueueMark(queued, true);
    ASSERT_NE(queued->flags & kObjectFlagQueued, 0);
    GC_FreeObject(queued, false);
    ZBObjectBase* kept = Labeled(1);
    SetGlobal("gctest_kept", kept);
    GC_CollectStep(0);
    EXPECT_EQ(LiveLabels(), std::set<int>({1}));
}

// The remembered sets are pointer maps: a key whose hash computes to 0 must
// neither look like an empty entry nor be taken for the key whose hash is 1.
TEST(GCRememberedSet, PointerWhoseHashIsZeroStaysFindable) {
    void* zeroHash = reinterpret_cast<void*>(uintptr_t(0x49249249) << 6);
    void* oneHash = reinterpret_cast<void*>(uintptr_t(1) << 38);
    ASSERT_EQ(PtrHashPolicy::Hash(zeroHash), 0u);
    ASSERT_EQ(PtrHashPolicy::Hash(oneHash), 1u);

    PtrHashMap map(16);
    map.Insert(zeroHash, zeroHash);
    map.Insert(oneHash, oneHash);
    for (uintptr_t i = 1; i <= 6; ++i) map.Insert(reinterpret_cast<void*>(i << 6), nullptr);
    EXPECT_EQ(map.count, 8);
    ASSERT_NE(map.Find(zeroHash), nullptr);
    EXPECT_EQ(map.Find(zeroHash)->value, zeroHash);
    EXPECT_EQ(map.Find(oneHash)->value, oneHash);
    EXPECT_TRUE(map.IsUsed(map.FindIndex(zeroHash)));

    map.Insert(zeroHash, zeroHash);  // again: replaced, not added
    EXPECT_EQ(map.count, 8);
    EXPECT_TRUE(map.Remove(oneHash));
    EXPECT_EQ(map.Find(oneHash), nullptr);
    EXPECT_NE(map.Find(zeroHash), nullptr);
    map.Shrink(8);
    EXPECT_NE(map.Find(zeroHash), nullptr);
    EXPECT_TRUE(map.Remove(zeroHash));
    EXPECT_EQ(map.Find(zeroHash), nullptr);
    EXPECT_EQ(map.count, 6);
}

// Shutdown forgets the roots and the shared prototypes, so that a second
// start in the same process makes them afresh instead of using freed objects.
// It runs in a child process: the other suites keep shared objects of their
// own that a shutdown would free under them.
bool ShutdownAndStartAgain() {
    GC_StartAfresh();
    ZBObjectBase* function = FunctionObject_Create(nullptr, 0, false);
    ZBObjectBase* oldFunctionPrototype = function->prototype;
    g_GlobalObject->AddObject("gctest_function", function, kPropertyPut);
    ZBObjectBase* oldGlobal = g_GlobalObject;
    int32_t oldSlots[] = {oldGlobal->slotIndex, g_ObjectContainer->slotIndex, Object_GetRootPrototype()->slotIndex,
                          oldFunctionPrototype->slotIndex};

    GC_Shutdown();
    GC_CollectNow();
    GC_FlushAndReset();
    bool ok = g_GlobalObject == nullptr && g_ObjectContainer == nullptr;
    for (int32_t slot : oldSlots) ok = ok && GC_ObjectAt(slot) == nullptr;
    if (!ok) fprintf(stderr, "the old roots outlived the shutdown\n");

    GC_CreateGlobals(0);
    ZBObjectBase* functionPrototype = FunctionObject_Create(nullptr, 0, false)->prototype;
    ZBObjectBase* root = Object_Create()->prototype;
    GC_CollectNow();  // the new container keeps both
    bool fresh = functionPrototype != nullptr && root != nullptr &&
                 GC_ObjectAt(functionPrototype->slotIndex) == functionPrototype &&
                 GC_ObjectAt(root->slotIndex) == root && root == Object_GetRootPrototype() &&
                 functionPrototype == FunctionPrototype_Get();
    if (!fresh) fprintf(stderr, "the second start used stale prototypes\n");
    return ok && fresh;
}

TEST(GCShutdown, ASecondStartAfterAShutdownMakesItsRootsAfresh) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(ShutdownAndStartAgain() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
