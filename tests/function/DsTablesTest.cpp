// Id tables and access rules, the collector's view of container values, the
// destruction of nested structures, and the entry points other subsystems use.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>
#include <string>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "tests/function/DsTestFixtures.h"

namespace {

using namespace dst;

using DsIds = DsFixture;
using DsCollect = DsFixture;
using DsNested = DsFixture;
using DsEntry = DsFixture;

// ---- ids ----

TEST_F(DsIds, SlotsAreReusedFirstFreeAndTablesGrowBySixteen) {
    // The first list takes slot 0, the others 1 and 2. The table gets room for 16 at once.
    Owned a = Call("ds_list_create"), b = Call("ds_list_create"), c = Call("ds_list_create");
    EXPECT_EQ(a.Kind(), VALUE_REF);
    EXPECT_EQ(Value_RefType(&a.v), REF_DS_LIST);
    EXPECT_EQ(Value_RefIndex(&a.v), 0);
    EXPECT_EQ(Value_RefIndex(&c.v), 2);
    // Opens a gap at slot 1 while 0 and 2 stay in use. The next create must fill it rather than
    // take slot 3.
    Call("ds_list_destroy", {R(b)});
    Owned d = Call("ds_list_create");
    EXPECT_EQ(Value_RefIndex(&d.v), 1);
    EXPECT_EQ(Ds_Table(DS_KIND_LIST)->capacity, 16);
    // Three lists are alive, so 14 more make 17, one more than 16 slots hold. The returned ids are
    // dropped, but the lists stay alive: a reference does not own its structure.
    for (int i = 0; i < 14; ++i) Call("ds_list_create");
    EXPECT_EQ(Ds_Table(DS_KIND_LIST)->capacity, 32);
    int32_t highest = 0, size = 0;
    // Returns the number of living lists, 17 in slots 0 to 16, and size is 17 as well, not the
    // capacity of 32.
    EXPECT_EQ(DsList_GetStats(&highest, &size), 17);
    EXPECT_EQ(highest, 16);
    EXPECT_EQ(size, 17);
}

// A structure's id is its slot, also when the slot was freed and taken again:
// an id or reference kept from the destroyed structure names the new one.
TEST_F(DsIds, AReusedSlotGivesTheSameIdAndOldReferencesReachTheNewStructure) {
    // One row per kind of structure. createArgs is either empty or holds two numbers, because the
    // lambda below passes none or exactly two; the grid is the one row that needs them.
    struct Kind {
        const char* create;
        std::vector<double> createArgs;
        const char* destroy;
        int32_t kind;
    };
    const Kind kinds[] = {
        {"ds_list_create", {}, "ds_list_destroy", DS_KIND_LIST},
        {"ds_map_create", {}, "ds_map_destroy", DS_KIND_MAP},
        {"ds_grid_create", {2, 2}, "ds_grid_destroy", DS_KIND_GRID},
        {"ds_stack_create", {}, "ds_stack_destroy", DS_KIND_STACK},
        {"ds_queue_create", {}, "ds_queue_destroy", DS_KIND_QUEUE},
        {"ds_priority_create", {}, "ds_priority_destroy", DS_KIND_PRIORITY},
    };
    auto create = [&](const Kind& k) {
        return k.createArgs.empty() ? Call(k.create) : Call(k.create, {Real(k.createArgs[0]), Real(k.createArgs[1])});
    };
    for (const Kind& k : kinds) {
        // The first structure keeps slot 0 taken, so the slot that is freed and reused is 1. A 0
        // could also come from a conversion that failed. The kinds have separate tables, so the
        // numbering starts at 0 for each row.
        Owned first = create(k);
        Owned second = create(k);
        Call(k.destroy, {R(second)});
        Owned again = create(k);
        EXPECT_EQ(Value_RefIndex(&again.v), 1) << k.create;
        EXPECT_EQ(Call("real", {R(again)}).Real(), 1) << k.create;
        // The text form is "ref", the name of the reference type and the slot number.
        EXPECT_EQ(Call("string", {R(again)}).Str(), std::string("ref ") + RefType_GetName(Ds_RefType(k.kind)) + " 1")
            << k.create;
        // second still refers to the destroyed structure, yet it counts as existing because slot 1
        // is taken again. The bare number 1 on the next line behaves the same way.
        EXPECT_TRUE(Call("ds_exists", {R(second), Real(k.kind)}).Real()) << k.create;
        EXPECT_TRUE(Call("ds_exists", {Real(1), Real(k.kind)}).Real()) << k.create;
    }

    Owned old = Call("ds_list_create");  // slot 2
    // The loop left its first and reused lists in slots 0 and 1, so old was given slot 2, and
    // fresh takes that slot over.
    Call("ds_list_destroy", {R(old)});
    Owned fresh = Call("ds_list_create");
    Call("ds_list_add", {R(fresh), Real(2), Real(3)});
    // The two values were added through fresh and are counted through old, which shows that both
    // reach the same list.
    EXPECT_EQ(Call("ds_list_size", {R(old)}).Real(), 2);
    EXPECT_TRUE(g_reports.empty());
    OutputConsoleCapture output;
    Call("ds_list_set", {R(fresh), Real(-1), Real(0)});
    // The message names a list by its slot, so it says LIST 2 for the reused one.
    EXPECT_TRUE(output.Has("LIST 2 index is negative (-1)\n"));
}

TEST_F(DsIds, ArgumentResolutionRules) {
    // Both structures sit in slot 0 of their own table. The map's index would therefore be a valid
    // list index, and its case below is refused for its type alone.
    Owned list = Call("ds_list_create");
    Owned map = Call("ds_map_create");
    struct Case {
        RValue arg;
        // The two bad numbers show that a plain number is checked against the table: with one list
        // in slot 0 the text says "max is 1". Undefined and the map fail earlier, on their type.
        const char* report;  // null: accepted
    } cases[] = {
        {Real(0), nullptr},
        {Int64(0), nullptr},
        {Undefined(), "ds_list_size argument 1 incorrect type (undefined) expecting a ds_list"},
        {R(map), "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list"},
        {Real(5), "ds_list_size argument 1 invalid reference to (ds_list) - requested 5 max is 1"},
        {Real(-1), "ds_list_size argument 1 invalid reference to (ds_list) - requested -1 max is 1"},
    };
    for (Case& c : cases) {
        // Reports pile up in g_reports, so it is emptied to keep one case from being judged by the
        // previous one's text.
        g_reports.clear();
        Owned r = Call("ds_list_size", {c.arg});
        if (c.report == nullptr) {
            // The streamed part is evaluated when the check fails, which means there is a report,
            // so front() is not called on an empty vector.
            EXPECT_TRUE(g_reports.empty()) << g_reports.front();
            EXPECT_EQ(r.Real(), 0);
        } else {
            EXPECT_TRUE(Reported(c.report)) << c.report;
            // A refused argument gives undefined, which keeps it apart from the 0 of an empty
            // list.
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
        }
    }
}

TEST_F(DsIds, ExistsChecksKindTypeAndLiveness) {
    // Fills slots 0 to 3, so list slot 0 is alive when the map in map slot 0 is asked for as a
    // list. That has to be false, because a reference must match the kind and not just the number.
    for (int i = 0; i < 4; ++i) Call("ds_list_create");
    Owned map = Call("ds_map_create");
    EXPECT_FALSE(Call("ds_exists", {Undefined(), Real(2)}).Real());
    // The answer is a real boolean, also for an argument that cannot name a structure.
    EXPECT_EQ(Call("ds_exists", {Undefined(), Real(2)}).Kind(), VALUE_BOOL);
    EXPECT_TRUE(Call("ds_exists", {Real(3), Real(2)}).Real());
    EXPECT_FALSE(Call("ds_exists", {R(map), Real(2)}).Real());
    EXPECT_TRUE(Call("ds_exists", {R(map), Real(1)}).Real());
    // 7 is not a kind that has a table, and the answer is simply false.
    EXPECT_FALSE(Call("ds_exists", {Real(0), Real(7)}).Real());
    Call("ds_list_destroy", {Real(3)});
    EXPECT_FALSE(Call("ds_exists", {Real(3), Real(2)}).Real());
}

TEST_F(DsIds, PrecisionTakesTheMagnitude) {
    Owned r = Call("ds_set_precision", {Real(-0.5)});
    // The sign is dropped, so -0.5 sets a tolerance of 0.5.
    EXPECT_EQ(g_DsCompareEpsilon, 0.5);
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
}

// ---- the collector ----

int32_t LiveCountOf(ZBObjectBase* object) {
    // Searches the collector's table for the address and does not follow the pointer, so it may be
    // asked about an object that has already been freed. The answer is 1 or 0. Ask before creating
    // new objects, since one of them could be given the same address.
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
        if (GC_ObjectAt(i) == object) return 1;
    }
    return 0;
}

TEST_F(DsCollect, NumbersAndStringsNeverMakeAProxy) {
    // The containers are used directly, without an id, so that their proxy field can be looked at.
    CDS_List list;
    CDS_Map map;
    RValue one = Real(1);
    Owned text(Text("t"));
    list.Add(&one);
    list.Add(&text.v);
    map.Add(&text.v, &one);
    // The proxy is what makes a container visible to the collector. It is created when a value
    // that needs marking goes in, so plain data costs the collector nothing.
    EXPECT_EQ(list.proxy, nullptr);
    EXPECT_EQ(map.proxy, nullptr);
}

TEST_F(DsCollect, ValuesHeldOnlyByAContainerSurviveUntilItLetsGo) {
    Owned list = Call("ds_list_create");
    Owned map = Call("ds_map_create");
    ZBObjectBase* s = NewPlainStruct();
    ArrayData* array = Array_Create();
    Call("ds_list_add", {R(list), Object(s)});
    Call("ds_map_add", {R(map), Real(1), ArrayOf(array)});
    // The collector tracks an array through its holder object, so that is the address to look for.
    // It is read here, while the array is certainly alive, because array must not be followed
    // after the collection.
    ZBObjectBase* holder = array->holder;

    // Two full collections in a row, so the values have to be marked again each time and not just
    // get through their first one.
    GC_CollectNow();
    GC_CollectNow();
    EXPECT_EQ(LiveCountOf(s), 1);
    EXPECT_EQ(LiveCountOf(holder), 1);
    // The list was the first one created and sits in slot 0.
    CDS_List* l = Ds_At<CDS_List>(DS_KIND_LIST, 0);
    ASSERT_NE(l->proxy, nullptr);
    EXPECT_EQ(l->proxy->kind, OBJECT_KIND_CONTAINER);

    Call("ds_list_clear", {R(list)});
    // Clearing takes the proxy away again, so an empty list is no longer walked. The map goes the
    // other way and is destroyed whole.
    EXPECT_EQ(l->proxy, nullptr);
    Call("ds_map_destroy", {R(map)});
    // With both containers out of the way nothing refers to the struct or the array, and one
    // collection removes them.
    GC_CollectNow();
    EXPECT_EQ(LiveCountOf(s), 0);
    EXPECT_EQ(LiveCountOf(holder), 0);
}

TEST_F(DsCollect, EveryKindMarksWhatItHolds) {
    // One struct per container kind, held nowhere else.
    CDS_Stack stack;
    // These containers are locals that appear in no id table, so the collector has to find them
    // through their proxies.
    CDS_Queue queue;
    CDS_Grid grid(2, 2);
    CDS_Priority pq;
    ZBObjectBase* inStack = NewPlainStruct();
    ZBObjectBase* inQueue = NewPlainStruct();
    ZBObjectBase* inGrid = NewPlainStruct();
    ZBObjectBase* asPriority = NewPlainStruct();
    // v is used again for each container, so after the last store it no longer keeps the earlier
    // structs alive; the containers must do that themselves.
    RValue v = Object(inStack);
    stack.Push(&v);
    v = Object(inQueue);
    queue.Enqueue(&v);
    v = Object(inGrid);
    // Cell 1, 1 is the last of the 2 by 2 grid, so marking has to reach the end of the cells.
    grid.ApplyAt(0, DS_GRID_SET, 1, 1, &v);
    v = Object(asPriority);
    RValue zero = Real(0);
    // The struct is passed as the priority and a number as the value, because both sides of a
    // priority queue can hold objects and both need marking.
    pq.Add(&zero, &v);
    GC_CollectNow();
    for (ZBObjectBase* o : {inStack, inQueue, inGrid, asPriority}) EXPECT_EQ(LiveCountOf(o), 1);
    stack.Clear();
    queue.Clear();
    // Shrinking to 0 by 0 drops the cells and with them the grid's hold on its struct.
    grid.SetSize(0, 0);
    pq.Clear();
    GC_CollectNow();
    EXPECT_EQ(LiveCountOf(inStack), 0);
    EXPECT_EQ(LiveCountOf(inQueue), 0);
    EXPECT_EQ(LiveCountOf(asPriority), 0);
    // The grid's proxy stays attached until the grid goes; its cells are numbers now.
    EXPECT_EQ(LiveCountOf(inGrid), 0);
}

TEST_F(DsCollect, YoungValuesStoredInAnOldContainerSurviveMinorCollections) {
    Owned list = Call("ds_list_create");
    Owned grid = Call("ds_grid_create", {Real(1), Real(1)});
    // These first structs exist to give both containers a proxy that can grow old before the real
    // test values arrive.
    Call("ds_list_add", {R(list), Object(NewPlainStruct())});
    Call("ds_grid_set", {R(grid), Real(0), Real(0), Object(NewPlainStruct())});
    for (int i = 0; i < 4; ++i) GC_CollectStep(i);  // the proxies age into older generations
    DS_GCProxy* proxy = Ds_At<CDS_List>(DS_KIND_LIST, 0)->proxy;
    ASSERT_NE(proxy, nullptr);
    // Without this check the test would prove little: a proxy still in generation 0 would be
    // walked by the minor collection anyway.
    ASSERT_GT(proxy->generation, 0);

    ZBObjectBase* young = NewPlainStruct();
    ZBObjectBase* youngInGrid = NewPlainStruct();
    Call("ds_list_add", {R(list), Object(young)});
    Call("ds_grid_set", {R(grid), Real(0), Real(0), Object(youngInGrid)});
    // A minor collection does not walk older generations by itself. The two stores above must have
    // told the collector that an old proxy now refers to young objects, or both structs would be
    // freed here while still in use.
    GC_CollectStep(0);
    EXPECT_EQ(LiveCountOf(young), 1);
    EXPECT_EQ(LiveCountOf(youngInGrid), 1);
}

// ---- nested destruction ----

TEST_F(DsNested, MarkedStructuresGoWithTheirParent) {
    Owned outer = Call("ds_list_create");
    Owned inner = Call("ds_map_create");
    Owned innerList = Call("ds_list_create");
    // Adding the id alone stores a plain value. The mark on the next line is what makes the map a
    // child of the list, while ds_map_add_list stores and marks in one call.
    Call("ds_list_add", {R(outer), R(inner)});
    Call("ds_list_mark_as_map", {R(outer), Real(0)});
    Call("ds_map_add_list", {R(inner), Text("l"), R(innerList)});
    // Destroys three levels: the outer list, the map marked in it and the list marked in that map.
    Call("ds_list_destroy", {R(outer)});
    EXPECT_FALSE(Call("ds_exists", {R(inner), Real(DS_KIND_MAP)}).Real());
    EXPECT_FALSE(Call("ds_exists", {R(innerList), Real(DS_KIND_LIST)}).Real());
    Owned again = Call("ds_map_create");
    EXPECT_EQ(Value_RefIndex(&again.v), 0);  // its slot is free again
}

TEST_F(DsNested, CyclesAndSelfReferencesEnd) {
    // Builds a knot before clearing: the list holds the map at positions 0 and 2 and itself at
    // position 1, and the map holds the list under "back". A walk that did not remember where it
    // had been would not end, or would destroy the map twice.
    Owned a = Call("ds_list_create");
    Owned b = Call("ds_map_create");
    Call("ds_list_add", {R(a), R(b)});
    Call("ds_list_mark_as_map", {R(a), Real(0)});
    Call("ds_map_add_list", {R(b), Text("back"), R(a)});
    Call("ds_list_add", {R(a), R(a)});
    Call("ds_list_mark_as_list", {R(a), Real(1)});
    Call("ds_list_add", {R(a), R(b)});  // the same map named twice
    Call("ds_list_mark_as_map", {R(a), Real(2)});

    Call("ds_list_clear", {R(a)});  // the list itself survives its own clear
    // The list is reached again through its own entry and through the map, yet a clear must leave
    // it alive and empty. The map is a child and goes.
    EXPECT_TRUE(Call("ds_exists", {R(a), Real(DS_KIND_LIST)}).Real());
    EXPECT_FALSE(Call("ds_exists", {R(b), Real(DS_KIND_MAP)}).Real());
    EXPECT_EQ(Call("ds_list_size", {R(a)}).Real(), 0);

    Owned c = Call("ds_map_create");
    Call("ds_map_add_map", {R(c), Text("self"), R(c)});
    // The same for destroying: the map meets itself while it is being taken apart and must be
    // freed once.
    Call("ds_map_destroy", {R(c)});
    EXPECT_FALSE(Call("ds_exists", {R(c), Real(DS_KIND_MAP)}).Real());
}

// A mark names a slot: a marked id of a map destroyed meanwhile names the map
// that took its slot, which then goes with the list.
TEST_F(DsNested, AMarkedIdNamesTheMapNowInItsSlot) {
    // The order matters. The map is destroyed while the list still holds its marked id, and the
    // new map is created before the list goes, so that it takes the same slot.
    Owned list = Call("ds_list_create");
    Owned gone = Call("ds_map_create");
    Call("ds_list_add", {R(list), R(gone)});
    Call("ds_list_mark_as_map", {R(list), Real(0)});
    Call("ds_map_destroy", {R(gone)});
    Owned reused = Call("ds_map_create");
    ASSERT_EQ(Value_RefIndex(&reused.v), Value_RefIndex(&gone.v));
    Call("ds_list_destroy", {R(list)});
    EXPECT_FALSE(Call("ds_exists", {R(reused), Real(DS_KIND_MAP)}).Real());
}

TEST_F(DsNested, AMarkNamingNothingIsReleasedLikeAnyValue) {
    Owned list = Call("ds_list_create");
    // No map has slot 9, so the mark leads nowhere. Clearing must drop the entry without a report
    // and without touching other structures.
    Call("ds_list_add", {R(list), Real(9)});
    Call("ds_list_mark_as_map", {R(list), Real(0)});
    Owned unrelated = Call("ds_list_create");
    Call("ds_list_clear", {R(list)});
    EXPECT_TRUE(g_reports.empty());
    EXPECT_TRUE(Call("ds_exists", {R(unrelated), Real(DS_KIND_LIST)}).Real());
}

// ---- entry points ----

TEST_F(DsEntry, MapsBuiltFromPairs) {
    // A count of 0 still creates a map, which is empty and has a valid id.
    int32_t empty = DsMap_CreateFromPairs(0);
    ASSERT_NE(DsMap_GetById(empty), nullptr);
    EXPECT_EQ(DsMap_GetById(empty)->Size(), 0);

    // The pairs come as groups of three: key, number, text. A null text means the number is
    // stored; otherwise the text is stored, even when empty, and the number is ignored. A variadic
    // call does not convert to the type the callee reads, so numbers must be doubles (200.0, not
    // 200) and the null pointer is cast.
    int32_t id = DsMap_CreateFromPairs(3, "status", 200.0, (const char*)nullptr, "body", 0.0, "", "status", 404.0,
                                       (const char*)nullptr);
    CDS_Map* map = DsMap_GetById(id);
    ASSERT_NE(map, nullptr);
    // "status" was given twice. The first value stays: the map has two keys and status is 200, not
    // 404.
    EXPECT_EQ(map->Size(), 2);
    Owned status(Text("status")), body(Text("body"));
    EXPECT_EQ(map->Find(&status.v)->value.real, 200);
    EXPECT_EQ(map->Find(&body.v)->value.kind, VALUE_STRING);
    EXPECT_STREQ(Value_GetText(&map->Find(&body.v)->value), "");
    EXPECT_EQ(map->proxy, nullptr);

    EXPECT_EQ(Call("ds_map_find_value", {Real(id), Text("status")}).Real(), 200);
    DsMap_DestroyById(id);
    EXPECT_EQ(DsMap_GetById(id), nullptr);
    // The freed slot is the next map's id, as it was the first time.
    EXPECT_EQ(DsMap_CreateFromPairs(0), id);
}

TEST_F(DsEntry, AddsByIdAndTheirRefusals) {
    int32_t id = DsMap_CreateFromPairs(0);
    ConsoleCapture console;
    EXPECT_TRUE(DsMap_AddRealById(id, "k", 1));
    // An add does not replace. The key is already there, so the call returns false and the value
    // stays 1, as the lookup further down confirms.
    EXPECT_FALSE(DsMap_AddRealById(id, "k", 2));
    EXPECT_TRUE(DsMap_AddStringById(id, "s", "text"));
    EXPECT_TRUE(DsMap_AddInt64ById(id, "big", 1LL << 40, 1));
    EXPECT_TRUE(DsMap_AddRealSafe(id, "safe", 3));
    EXPECT_TRUE(DsMap_AddBoolSafe(id, "flag", true));
    // The Safe forms turn down an unknown id or a null key with false alone. Nothing reaches the
    // console or the reports, in contrast to DsMap_AddById below, which reports index -1.
    EXPECT_FALSE(DsMap_AddRealSafe(id + 100, "x", 1));
    EXPECT_FALSE(DsMap_AddRealSafe(id, nullptr, 1));
    EXPECT_TRUE(console.text.empty());
    EXPECT_TRUE(g_reports.empty());

    EXPECT_EQ(Call("ds_map_find_value", {Real(id), Text("k")}).Real(), 1);
    // Values added from native code keep their kind: the int64 stays an int64 and the bool stays a
    // bool, whereas json_decode turns booleans into reals.
    EXPECT_EQ(Call("ds_map_find_value", {Real(id), Text("big")}).Kind(), VALUE_INT64);
    EXPECT_EQ(Call("ds_map_find_value", {Real(id), Text("flag")}).Kind(), VALUE_BOOL);

    RValue key = Real(1), value = Real(2);
    EXPECT_FALSE(DsMap_AddById(-1, &key, &value));
    EXPECT_TRUE(Reported("Data structure with index -1, does not exist"));
    EXPECT_TRUE(DsMap_AddById(id, &key, &value));
}

TEST_F(DsEntry, ListsWithNestedMapsAndMapsWithNestedLists) {
    int32_t list = DsList_CreateId();
    int32_t map = DsMap_CreateFromPairs(0);
    // Stores the id and marks it in one step, so the map belongs to the list from here on. The
    // int64 added next is plain data without a mark.
    DsList_AddMapById(list, map);
    DsList_AddInt64ById(list, 7);
    EXPECT_TRUE(Call("ds_list_is_map", {Real(list), Real(0)}).Real());
    EXPECT_EQ(Call("ds_list_find_value", {Real(list), Real(1)}).Kind(), VALUE_INT64);

    int32_t holder = DsMap_CreateFromPairs(0);
    int32_t nested = DsList_CreateId();
    DsMap_AddListById(holder, "items", nested);
    EXPECT_TRUE(Call("ds_map_is_list", {Real(holder), Text("items")}).Real());

    // Clearing by id takes marked children along just as the built-in does: first the map in the
    // list, then the list in holder.
    DsList_ClearById(list);
    EXPECT_EQ(DsMap_GetById(map), nullptr);
    DsMap_ClearById(holder);
    EXPECT_FALSE(Call("ds_exists", {Real(nested), Real(DS_KIND_LIST)}).Real());

    Call("ds_list_destroy", {Real(list)});
    EXPECT_EQ(DsList_GetById(list), nullptr);
    EXPECT_TRUE(Reported("Data structure with index does not exist."));
}

// Event producers build and fill maps on their own threads while game code
// uses the map built-ins; every map comes out whole.
TEST_F(DsEntry, ProducersOnOtherThreadsBuildWholeMaps) {
    constexpr int kPerThread = 200;
    // Each producer appends to its own vector, and the main thread reads both after the joins, so
    // the vectors need no lock. The shared state under test is the map table.
    std::vector<int32_t> ids[2];
    std::vector<std::thread> producers;
    for (int t = 0; t < 2; ++t) {
        producers.emplace_back([t, &ids] {
            for (int i = 0; i < kPerThread; ++i) {
                int32_t id = DsMap_CreateFromPairs(2, "thread", double(t), (const char*)nullptr, "text", 0.0, "body");
                // The map is already in the table when these two adds run, so creation and filling
                // of one map can interleave with work on others.
                DsMap_AddRealSafe(id, "index", i);
                DsMap_AddStringById(id, "status", "done");
                ids[t].push_back(id);
            }
        });
    }
    Owned own = Call("ds_map_create");
    // Keeps the main thread busy in the map built-ins while the producers run.
    for (int i = 0; i < kPerThread; ++i) Call("ds_map_set", {R(own), Real(i), Text("x")});
    // The joins come before the first ASSERT. Leaving the test early with a joinable thread would
    // end the process.
    for (std::thread& p : producers) p.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(ids[t].size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            RValue id = Real(ids[t][i]);
            // Four keys: thread and text from the creation, index and status from the later adds.
            // A slot handed out twice would mix two maps or lose an index.
            EXPECT_EQ(Call("ds_map_size", {id}).Real(), 4);
            EXPECT_EQ(Call("ds_map_find_value", {id, Text("index")}).Real(), i);
        }
    }
    // What the calls on this thread pushed on the root stack has been popped again.
    EXPECT_EQ(RootStack_Depth(), 0);
}

TEST_F(DsEntry, FreeAllEmptiesEveryTable) {
    Owned l = Call("ds_list_create");
    Owned l2 = Call("ds_list_create");
    Owned m = Call("ds_map_create");
    // Allocating reserves the slot and DsTable_Put fills it. The test does not delete the grid or
    // the queue; once in the table they are left to DataStructures_FreeAll.
    int32_t g = DsTable_Allocate(DS_KIND_GRID);
    DsTable_Put(DS_KIND_GRID, g, new CDS_Grid(2, 2));
    int32_t q = DsTable_Allocate(DS_KIND_QUEUE);
    DsTable_Put(DS_KIND_QUEUE, q, new CDS_Queue());
    int32_t slotsBefore = 0;
    // Noted before the call because the capacity depends on what ran earlier in the process. It is
    // compared again at the end.
    DsList_GetTable(&slotsBefore);
    ASSERT_GE(slotsBefore, 2);
    DataStructures_FreeAll();
    // l2 refers to slot 1. It is checked before any new list is created, since a new one could
    // make the old reference valid again.
    EXPECT_FALSE(Call("ds_exists", {R(l2), Real(DS_KIND_LIST)}).Real());
    EXPECT_FALSE(Call("ds_exists", {R(m), Real(DS_KIND_MAP)}).Real());
    EXPECT_FALSE(Call("ds_exists", {Real(g), Real(DS_KIND_GRID)}).Real());
    EXPECT_FALSE(Call("ds_exists", {Real(q), Real(DS_KIND_QUEUE)}).Real());
    Owned next = Call("ds_list_create");
    // Numbering starts at 0 again, as in a table that has not been used.
    EXPECT_EQ(Value_RefIndex(&next.v), 0);
    // The table keeps its slots (as many as the process ever needed).
    int32_t size = 0;
    DsList_GetTable(&size);
    EXPECT_EQ(size, slotsBefore);
}

}  // namespace
