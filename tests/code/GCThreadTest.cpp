// Collection pacing and the GC thread: the choice of the next generation, the
// switches the built-ins reach, the hand-over of dead objects to the thread
// and back, and that the thread changes when objects are freed, never which.
//
// Run the GCThread suite in a ThreadSanitizer build to check the hand-over:
//   cmake -S . -B build-gc-tsan -G Ninja -DKW_BENCH=OFF
//     -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <set>
#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ObjectRecycleLists.h"
#include "tests/support/GCSteps.h"

namespace {

using namespace vt;

const char kLabel[] = "gcthread_label";
const char kWorld[] = "gcthread_world";

// As the collector's own tests: the collector starts as at a new start.
class GCThreadFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        GC_StartAsNew();
    }

    void TearDown() override {
        for (const char* name : m_globals) Put(g_GlobalObject, name, Undefined());
        GC_SetHeadless(false);
        GC_SetAutomatic(true);
        GC_SetTargetFrameTime(100);
        GC_SetThreadRequested(true);
        GC_CollectNow();
        GC_ThreadStop();
        ReportFixture::TearDown();
    }

public:
    ZBObjectBase* Labeled(int label) {
        ZBObjectBase* s = NewPlainStruct();
        s->AddReal(kLabel, label, kPropertyPut);
        return s;
    }

    static int LabelOf(ZBObjectBase* object) {
        RValue* label = object->FindVarByName(kLabel);
        return label != nullptr && Value_Kind(label) == VALUE_REAL ? static_cast<int>(label->real) : -1;
    }

    std::set<int> LiveLabels() {
        std::set<int> labels;
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
            ZBObjectBase* object = GC_ObjectAt(i);
            if (object != nullptr && LabelOf(object) >= 0) labels.insert(LabelOf(object));
        }
        return labels;
    }

    // Automatic steps until one finishes a collection (a slow build may need
    // several to mark within the time budget).
    static void FinishedStep() {
        ASSERT_TRUE(gctest::StepUntilTheFrameEnds());
    }

    static void Put(ZBObjectBase* object, const char* name, const RValue& value) {
        object->AddValue(name, &value, kPropertyPut);
    }
    void SetGlobal(const char* name, const RValue& value) {
        m_globals.push_back(name);
        Put(g_GlobalObject, name, value);
    }

    std::vector<const char*> m_globals;
};

using GCThread = GCThreadFixture;

// A small deterministic random source, so that two runs build the same graph.
struct Lcg {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// Frames of a game that makes structs, links them into a world of slots, into
// each other (cycles included) and into arrays, and drops them again; one
// automatic collection step after each frame. Gives the labels alive after a
// final full collection, and in *reachable the labels reachable from the
// world just before it.
std::set<int> RunWorkload(GCThreadFixture* test, int frames, int perFrame, std::set<int>* reachable) {
    constexpr int32_t kWorldSlots = 64;
    Lcg rng{12345};
    RValue world = ArrayOf(Array_Create());
    for (int32_t i = 0; i < kWorldSlots; ++i) {
        RValue undefined = Undefined();
        Value_SetArrayElement(&world, &undefined, nullptr, i);
    }
    test->m_globals.push_back(kWorld);
    GCThreadFixture::Put(g_GlobalObject, kWorld, world);
    auto slot = [&](uint32_t i) -> RValue* { return &g_GlobalObject->FindVarByName(kWorld)->arr->elements[i]; };
    auto objectAt = [&](uint32_t i) -> ZBObjectBase* {
        RValue* v = slot(i);
        return Value_Kind(v) == VALUE_OBJECT ? v->obj : nullptr;
    };
    int label = 0;
    for (int frame = 0; frame < frames; ++frame) {
        for (int n = 0; n < perFrame; ++n) {
            ZBObjectBase* s = test->Labeled(label++);
            RValue sv = Object(s);
            switch (rng.Next(6)) {
            case 0: Value_SetArrayElement(g_GlobalObject->FindVarByName(kWorld), &sv, nullptr, rng.Next(kWorldSlots)); break;
            case 1:
                if (ZBObjectBase* old = objectAt(rng.Next(kWorldSlots))) GCThreadFixture::Put(old, "child", sv);
                break;
            case 2:
                if (ZBObjectBase* old = objectAt(rng.Next(kWorldSlots))) {
                    GCThreadFixture::Put(s, "next", Object(old));
                    GCThreadFixture::Put(old, "next", sv);  // a cycle through the world
                }
                break;
            case 3: {
                RValue list = ArrayOf(Array_Create());
                Value_SetArrayElement(&list, &sv, nullptr, 0);
                RValue text = Text("kept text");
                Value_SetArrayElement(&list, &text, nullptr, 1);
                Value_Free(&text);
                if (ZBObjectBase* old = objectAt(rng.Next(kWorldSlots))) GCThreadFixture::Put(old, "items", list);
                break;
            }
            case 4: {
                RValue undefined = Undefined();
                Value_SetArrayElement(g_GlobalObject->FindVarByName(kWorld), &undefined, nullptr, rng.Next(kWorldSlots));
                break;
            }
            default: {  // garbage at once
                RValue text = Text("garbage text");
                GCThreadFixture::Put(s, "text", text);
                Value_Free(&text);
                break;
            }
            }
        }
        GC_CollectStep(-1);
    }

    // Reachable from the world: members and array elements, depth first.
    std::set<ZBObjectBase*> seen;
    std::function<void(const RValue*)> visit = [&](const RValue* v) {
        if (Value_Kind(v) == VALUE_ARRAY && v->arr != nullptr) {
            for (int32_t i = 0; i < v->arr->length; ++i) visit(&v->arr->elements[i]);
        } else if (Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && seen.insert(v->obj).second) {
            if (GCThreadFixture::LabelOf(v->obj) >= 0) reachable->insert(GCThreadFixture::LabelOf(v->obj));
            VarHashMap* map = v->obj->varMap;
            for (int32_t i = 0; map != nullptr && i < map->capacity; ++i) {
                if (map->IsUsed(i)) visit(map->entries[i].value);
            }
        }
    };
    visit(g_GlobalObject->FindVarByName(kWorld));
    GC_CollectNow();
    std::set<int> live = test->LiveLabels();
    GCThreadFixture::Put(g_GlobalObject, kWorld, Undefined());
    GC_CollectNow();
    return live;
}

TEST_F(GCThread, TheLiveSetIsTheSameWithTheThreadOnAndOff) {
    std::set<int> reachableOff, reachableOn;
    std::set<int> off = RunWorkload(this, 60, 200, &reachableOff);
    GC_ThreadStart();
    ASSERT_TRUE(GC_ThreadInUse());
    std::set<int> on = RunWorkload(this, 60, 200, &reachableOn);
    EXPECT_EQ(reachableOn, reachableOff);
    EXPECT_EQ(off, reachableOff);
    EXPECT_EQ(on, reachableOn);
    EXPECT_GT(on.size(), 50u);  // the world keeps a fair part alive
}

// Many small incremental steps, each handing a batch to the thread while the
// main thread goes on allocating and assigning: the hand-over under load (the
// ThreadSanitizer build checks it for races).
TEST_F(GCThread, StressManyHandOversWhileTheGameRuns) {
    GC_ThreadStart();
    GC_SetTargetFrameTime(20);
    std::set<int> reachable;
    std::set<int> live = RunWorkload(this, 400, 400, &reachable);
    EXPECT_EQ(live, reachable);
}

TEST_F(GCThread, DeadObjectsComeBackThroughTheMainThread) {
    GC_ThreadStart();
    RValue shared = Text("shared by the dead");
    ZBObjectBase* dead = Labeled(1);
    Put(dead, "text", shared);
    RValue element;
    Value_CopyInto(&element, &shared);
    RValue list = ArrayOf(Array_Create());
    Value_SetArrayElement(&list, &element, nullptr, 0);
    Value_Free(&element);
    int32_t deadSlot = dead->slotIndex;
    int32_t holderSlot = list.arr->holder->slotIndex;
    ASSERT_EQ(shared.str->refCount, 3);

    FinishedStep();
    EXPECT_EQ(GC_ObjectAt(deadSlot), nullptr);  // out of the table at once
    EXPECT_EQ(GC_ObjectAt(holderSlot), nullptr);
    GC_WaitForThread();
    EXPECT_EQ(shared.str->refCount, 3);  // strings are released on the main thread only
    GC_ProcessDecrefLists();
    EXPECT_EQ(shared.str->refCount, 1);
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_STRUCT), dead);  // the record is ready for reuse
    Value_Free(&shared);
}

// The step that completes an incremental marking hands the thread the whole
// sweep as one batch. Dead arrays swept early are still read by the releases
// of dead structs swept later (copy-on-write drops a share in the array's
// record), so their holders go only once the whole sweep is released; the
// sanitizer build reports a read of a deleted record otherwise.
TEST_F(GCThread, ASweepKeepsDeadArraysUntilItIsReleased) {
    GC_ThreadStart();
    bool copyOnWrite = g_ArrayCopyOnWrite;
    g_ArrayCopyOnWrite = true;
    std::vector<RValue> arrays;
    for (int i = 0; i < 500; ++i) arrays.push_back(ArrayOf(Array_Create()));  // the lower slots: swept first
    for (int i = 0; i < 500; ++i) {
        Put(Labeled(i), "list", arrays[i]);
        Value_Free(&arrays[i]);
    }
    GC_SetTargetFrameTime(0);
    int steps = 0;
    do {
        GC_WaitForThread();
        GC_MarkAndSweep(0, GC_FrameCounter(), false);
        ++steps;
    } while (GC_GetState() == kGCMarking && steps < 100000);
    EXPECT_EQ(GC_GetState(), kGCIdle);
    GC_WaitForThread();
    GC_ProcessDecrefLists();
    GC_CollectNow();  // its first batch deletes the holders
    EXPECT_EQ(LiveLabels(), std::set<int>());
    g_ArrayCopyOnWrite = copyOnWrite;
}

TEST_F(GCThread, GenerationChoiceAndSwitches) {
    // A cheap collection of generation 0 keeps the next at 0.
    ZBObjectBase* few = Labeled(1);
    SetGlobal("gcthread_few", Object(few));
    FinishedStep();
    EXPECT_EQ(GC_LastGeneration(), 0);
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_TRUE(stats.valid);
    EXPECT_EQ(stats.generationCount, 5);
    EXPECT_EQ(stats.frame, 1);
    int32_t counted = 0;
    for (int32_t n : stats.objectsInGeneration) counted += n;
    EXPECT_EQ(counted, GC_LiveObjectCount());
    // Cheap means within 500 µs of wall time as well: a step the scheduler
    // set aside on a loaded machine is not, and escalates. Generation 0 is
    // collected again until one step was cheap.
    for (int i = 0; i < 200 && stats.traversalTime > 500; ++i) {
        GC_CollectStep(0);
        GC_GetStats(&stats);
    }
    ASSERT_LE(stats.traversalTime, 500);
    EXPECT_EQ(GC_LastGeneration(), 0);

    // Marking more than 200 objects while few die escalates the next step.
    RValue many = ArrayOf(Array_Create());
    for (int i = 0; i < 300; ++i) {
        RValue s = Object(Labeled(100 + i));
        Value_SetArrayElement(&many, &s, nullptr, i);
    }
    SetGlobal("gcthread_many", many);
    FinishedStep();
    GC_GetStats(&stats);
    EXPECT_GT(stats.touched, 200);
    EXPECT_EQ(stats.generationCollected, 0);  // the cheap collection kept the next at 0
    FinishedStep();
    EXPECT_EQ(GC_LastGeneration(), 1);

    // Dropping a reference to a generation-2 object raises the next step to 3.
    GC_CollectStep(2);
    GC_CollectStep(4);
    ASSERT_EQ(few->generation, 2);
    Put(g_GlobalObject, "gcthread_few", Undefined());
    FinishedStep();
    EXPECT_EQ(GC_LastGeneration(), 3);
    EXPECT_EQ(LiveLabels().count(1), 0u);

    // gc_collect: the next step collects generations 0 to 3 in one go, even
    // with no time to mark.
    GC_SetTargetFrameTime(0);
    GC_RequestCollect();
    GC_CollectStep(-1);
    EXPECT_EQ(GC_GetState(), kGCIdle);
    EXPECT_EQ(GC_LastGeneration(), 3);

    // With the automatic switch off a step does nothing; an explicit
    // collection still runs, except in headless mode.
    Labeled(2);
    GC_SetAutomatic(false);
    int64_t frame = GC_FrameCounter();
    GC_CollectStep(-1);
    EXPECT_EQ(GC_FrameCounter(), frame);
    GC_SetHeadless(true);
    GC_CollectNow();
    EXPECT_EQ(LiveLabels().count(2), 1u);
    GC_SetHeadless(false);
    GC_CollectNow();
    EXPECT_EQ(LiveLabels().count(2), 0u);
    EXPECT_FALSE(GC_IsAutomatic());  // restored after the explicit collection

    GC_SetTargetFrameTime(-5);
    EXPECT_EQ(GC_GetTargetFrameTime(), 0);
}

TEST_F(GCThread, TheThreadSwitchTakesEffectAtTheNextSweep) {
    GC_ThreadStart();
    GC_SetThreadRequested(false);
    EXPECT_TRUE(GC_ThreadInUse());
    FinishedStep();
    EXPECT_FALSE(GC_ThreadInUse());
    ZBObjectBase* dead = Labeled(1);
    FinishedStep();
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_STRUCT), dead);  // freed on the main thread at once
    GC_SetThreadRequested(true);
    FinishedStep();
    EXPECT_TRUE(GC_ThreadInUse());
}

// The runner's end: the global roots and the shared prototypes are forgotten,
// a full collection frees everything, and a second start in the same process
// makes them afresh instead of reaching freed ones.
TEST_F(GCThread, ShutdownFreesEverythingAndASecondStartMakesFreshPrototypes) {
    GC_ThreadStart();
    RValue error;
    Exception_BuildError(&error, "first run");
    Put(g_GlobalObject, "gcthread_kept", error);
    Value_Free(&error);
    Labeled(1);

    GC_Shutdown();
    EXPECT_EQ(g_GlobalObject, nullptr);
    EXPECT_EQ(g_ObjectContainer, nullptr);
    GC_CollectNow();
    GC_FlushAndReset();
    EXPECT_EQ(GC_LiveObjectCount(), 0);

    GC_CreateGlobals(0);
    Exception_BuildError(&error, "second run");
    ZBObjectBase* prototype = error.obj->prototype;
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(GC_ObjectAt(prototype->slotIndex), prototype);
    EXPECT_STREQ(prototype->className, "[[ZBKWLException]]");
    Put(g_GlobalObject, "gcthread_kept", error);
    Value_Free(&error);
    GC_CollectNow();
    EXPECT_EQ(GC_ObjectAt(prototype->slotIndex), prototype);  // the new container keeps it
    Put(g_GlobalObject, "gcthread_kept", Undefined());
}

}  // namespace
