// The containers on their own: lists, maps, grids, queues, stacks and
// priority queues, with the cases their callers rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/run/Random.h"
#include "tests/function/DsTestFixtures.h"

namespace {

using namespace dst;

// Builds small containers of RValue entries through their own methods and pins down what comes
// back: order, size, kind, null results and messages. Helpers feed values in from short-lived
// locals or flatten a container into a std::vector, so that one comparison covers content and
// order together. The tests share DsFixture under four aliases; Reported and g_reports look at
// reported errors, while ConsoleCapture looks at printed text. Steps within a test build on one
// another, so moving a line can change what later expectations should hold. The constant here is
// the undefined key of the map tests.
const RValue g_undefinedKey = Undefined();

using DsList = DsFixture;
using DsMap = DsFixture;
using DsGrid = DsFixture;
using DsQueues = DsFixture;

std::vector<std::string> Texts(CDS_List& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Size(); ++i) out.push_back(Value_GetText(list.GetItem(i)));
    return out;
}

// Reads the real field without looking at the kind, so it suits lists whose entries are all
// VALUE_REAL.
std::vector<double> Reals(CDS_List& list) {
    std::vector<double> out;
    for (int32_t i = 0; i < list.Size(); ++i) out.push_back(list.GetItem(i)->real);
    return out;
}

void AddReal(CDS_List& list, double d) {
    RValue v = Real(d);
    list.Add(&v);
}

void AddText(CDS_List& list, const char* text) {
    // The local wrapper is gone when this returns, so the list must hold the text independently of
    // v for later reads to work.
    Owned v(Text(text));
    list.Add(&v.v);
}

TEST_F(DsList, SetPastTheEndGrowsWithZeros) {
    CDS_List list;
    RValue seven = Real(7);
    // Index 5 on an empty list gives size 6: slots 0 to 4 are filled with real zeros and the value
    // lands last.
    list.Set(5, &seven, nullptr);
    ASSERT_EQ(list.Size(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetItem(i)->kind, VALUE_REAL);
        EXPECT_EQ(list.GetItem(i)->real, 0);
    }
    EXPECT_EQ(list.GetItem(5)->real, 7);
    // A negative index returns null, reports the error and leaves the size at 6.
    EXPECT_EQ(list.Set(-1, &seven, nullptr), nullptr);
    EXPECT_TRUE(Reported("DS_LIST index is negative (-1)"));
    EXPECT_EQ(list.Size(), 6);
}

TEST_F(DsList, InsertDeleteAndOutOfRangePositions) {
    CDS_List list;
    AddReal(list, 1);
    AddReal(list, 2);
    RValue nine = Real(9);
    list.Insert(2, &nine);  // at count: appends
    list.Insert(4, &nine);  // beyond count: nothing
    list.Insert(0, &nine);
    // Trace: [1, 2] becomes [1, 2, 9], position 4 is past the count of 3 and is ignored, then the
    // insert at 0 shifts everything right.
    EXPECT_EQ(Reals(list), (std::vector<double>{9, 1, 2, 9}));
    list.Delete(3);
    list.Delete(7);
    EXPECT_EQ(Reals(list), (std::vector<double>{9, 1, 2}));
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.items[3].kind, VALUE_REAL);  // the vacated slot reads 0
    // Index 3 equals the count here, so Replace reports it, where Set would have grown the list.
    list.Replace(3, &nine);
    EXPECT_TRUE(Reported("ds_list_replace :: Trying to access an out-of-bounds index [| 3]"));
}

TEST_F(DsList, SortAndFindUseTheContainerTolerance) {
    CDS_List words;
    for (const char* w : {"b", "a", "B"}) AddText(words, w);
    words.Sort(true);
    EXPECT_EQ(Texts(words), (std::vector<std::string>{"B", "a", "b"}));

    CDS_List numbers;
    for (double d : {1, 2, 2, 3}) AddReal(numbers, d);
    numbers.Sort(false);
    EXPECT_EQ(Reals(numbers), (std::vector<double>{3, 2, 2, 1}));

    // The sum is slightly above 0.3 in binary, so an exact comparison would miss the 0.3 that sits
    // at index 4 behind 3, 2, 2, 1.
    RValue sum = Real(0.1 + 0.2);
    AddReal(numbers, 0.3);
    EXPECT_EQ(numbers.FindIndex(&sum), 4);
    RValue loose = Real(1.4);
    EXPECT_EQ(numbers.FindIndex(&loose), -1);
    // A negative tolerance is stored as its magnitude. With 0.5, the search for 1.4 passes 3 (off
    // by 1.6) and both 2s (off by 0.6) and stops at 1 (off by 0.4), index 3.
    DsCompareEpsilon_Set(-0.5);
    EXPECT_EQ(g_DsCompareEpsilon, 0.5);
    EXPECT_EQ(numbers.FindIndex(&loose), 3);
}

TEST_F(DsList, ShuffleIsSeededAndKeepsEveryElement) {
    CDS_List one;
    AddReal(one, 5);
    one.Shuffle();
    EXPECT_EQ(Reals(one), (std::vector<double>{5}));

    auto shuffled = [](uint32_t seed) {
        CDS_List list;
        for (int i = 0; i < 10; ++i) AddReal(list, i);
        // Seeding right before the shuffle makes the order depend on the seed alone, so two runs
        // with 42 must agree.
        Random_SetSeed(seed);
        list.Shuffle();
        return Reals(list);
    };
    std::vector<double> a = shuffled(42);
    EXPECT_EQ(a, shuffled(42));
    std::vector<double> sorted = a;
    // Sorting the shuffled values back to 0 through 9 shows that none was lost or doubled,
    // whatever the order was.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// ---- maps ----

RValue* ValueOf(CDS_Map& map, const RValue& key) {
    // The result points at the value inside the map's entry, not at a copy, and is null when the
    // key is absent.
    DsMapEntry* e = map.Find(&key);
    return e != nullptr ? &e->value : nullptr;
}

std::vector<double> KeyOrder(CDS_Map& map) {
    std::vector<double> out;
    for (DsHashNode* n = map.FirstNode(); n != nullptr; n = map.NextNode(n)) out.push_back(n->entry->key.real);
    return out;
}

TEST_F(DsMap, KeysMatchByHashAndTolerantComparison) {
    CDS_Map map;
    RValue one = Real(1);
    RValue zero = Real(0);
    EXPECT_TRUE(map.Add(&one, &one));
    EXPECT_TRUE(map.Add(&zero, &one));
    // Integer and boolean 1 reach the entry stored under real 1, so numeric kinds share one key;
    // the text "1" below does not.
    EXPECT_NE(ValueOf(map, Int32(1)), nullptr);
    EXPECT_NE(ValueOf(map, Bool(1)), nullptr);
    EXPECT_NE(ValueOf(map, Int64(1)), nullptr);
    Owned textOne(Text("1"));
    EXPECT_EQ(ValueOf(map, textOne.v), nullptr);
    // Negative zero equals zero numerically but has a different sign bit, and the lookup misses
    // the entry stored under 0.
    EXPECT_EQ(ValueOf(map, Real(-0.0)), nullptr);
    RValue point3 = Real(0.3);
    map.Add(&point3, &one);
    EXPECT_EQ(ValueOf(map, Real(0.1 + 0.2)), nullptr);  // other bits: another key
}

TEST_F(DsMap, AddReplaceAndSetRules) {
    CDS_Map map;
    Owned key(Text("k"));
    RValue first = Real(1), second = Real(2);
    EXPECT_TRUE(map.Add(&key.v, &first));
    // Add on an existing key returns false and keeps the old value, 1.
    EXPECT_FALSE(map.Add(&key.v, &second));
    EXPECT_EQ(ValueOf(map, key.v)->real, 1);
    Owned other(Text("other"));
    // Replace returns false for a missing key yet still stores the pair; true means that the key
    // was already there.
    EXPECT_FALSE(map.Replace(&other.v, &second));
    EXPECT_EQ(ValueOf(map, other.v)->real, 2);
    EXPECT_TRUE(map.Replace(&key.v, &second));
    EXPECT_EQ(ValueOf(map, key.v)->real, 2);

    map.Set(&g_undefinedKey, &first, nullptr);
    EXPECT_EQ(ValueOf(map, Undefined())->real, 1);
    RValue nullKey = KindOnly(VALUE_NULL);
    map.Set(&nullKey, &second, nullptr);
    EXPECT_TRUE(Reported("Illegal key type for ds_map"));
    EXPECT_EQ(map.Size(), 4);  // stored all the same once the report returned
}

TEST_F(DsMap, IterationFollowsBucketsThenInsertion) {
    // With a single bucket, the bucket order drops out and iteration shows pure insertion order.
    CDS_Map single(1);
    for (double d : {5, 3, 9, 1}) {
        RValue k = Real(d);
        single.Add(&k, &k);
    }
    EXPECT_EQ(KeyOrder(single), (std::vector<double>{5, 3, 9, 1}));
    RValue three = Real(3);
    // Deleting and adding 3 again moves it behind 1, so a key's place comes from its latest
    // insertion.
    single.Delete(&three);
    single.Add(&three, &three);
    EXPECT_EQ(KeyOrder(single), (std::vector<double>{5, 9, 1, 3}));
    EXPECT_EQ(single.FirstKey()->real, 5);
    EXPECT_EQ(single.LastKey()->real, 3);
    EXPECT_EQ(single.NextKey(&three), nullptr);
    RValue nine = Real(9);
    EXPECT_EQ(single.NextKey(&nine)->real, 1);
    RValue five = Real(5);
    EXPECT_EQ(single.PreviousKey(&five), nullptr);
    EXPECT_EQ(single.PreviousKey(&nine)->real, 5);
    RValue missing = Real(77);
    EXPECT_EQ(single.NextKey(&missing), nullptr);

    // A copy with the same bucket count iterates alike.
    CDS_Map wide;
    for (int i = 0; i < 40; ++i) {
        RValue k = Real(i * 1.5);
        wide.Add(&k, &k);
    }
    CDS_Map copy;
    copy.Assign(&wide);
    EXPECT_EQ(KeyOrder(copy), KeyOrder(wide));
}

TEST_F(DsMap, StringKeysHashByTheirText) {
    // The bucket of a text key is the raw CRC-32 register (no final inversion).
    EXPECT_EQ(DsMap_KeyHash(&g_undefinedKey), 0u);
    Owned a(Text("a"));
    // The constant is the finished CRC-32 of "a"; complementing it undoes the final inversion and
    // gives the raw register.
    EXPECT_EQ(DsMap_KeyHash(&a.v), ~0xE8B7BE43u);
    RValue noText{};
    noText.kind = VALUE_STRING;
    // A string value with a null text pointer hashes no bytes, which leaves the register at its
    // all-ones start.
    EXPECT_EQ(DsMap_KeyHash(&noText), 0xFFFFFFFFu);
}

// ---- grids ----

void SetCell(CDS_Grid& g, int x, int y, const RValue& v) {
    RValue copy = v;
    g.ApplyAt(0, DS_GRID_SET, x, y, &copy);
}

TEST_F(DsGrid, ResizeKeepsTheTopLeftContent) {
    CDS_Grid g(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) SetCell(g, x, y, Real(10 * x + y + 1));
    // Going from 3 by 2 to 2 by 3 drops column 2 and adds row 2 as zeros. Each cell held 10 * x +
    // y + 1, so a misplaced one would show: (1, 1) must still read 12.
    g.Resize(2, 3);
    EXPECT_EQ(g.Cell(0, 0)->real, 1);
    EXPECT_EQ(g.Cell(1, 0)->real, 11);
    EXPECT_EQ(g.Cell(0, 1)->real, 2);
    EXPECT_EQ(g.Cell(1, 1)->real, 12);
    EXPECT_EQ(g.Cell(0, 2)->real, 0);
    EXPECT_EQ(g.Cell(1, 2)->real, 0);
}

TEST_F(DsGrid, AddAndMultiplyByKindPair) {
    // One addition or multiplication on a single cell. A null text means that real is compared;
    // otherwise text is compared and real is ignored.
    struct Case {
        RValue cell;
        int op;
        RValue value;
        uint32_t kind;
        double real;
        const char* text;
    };
    RValue a = Text("a"), b = Text("b");
    // The cell's kind leads: text joins text but ignores a number, a numeric cell ignores text,
    // and Int32 3 times 2.5 turns into real 7.5.
    Case cases[] = {
        {a, DS_GRID_ADD, b, VALUE_STRING, 0, "ab"},
        {a, DS_GRID_ADD, Real(1), VALUE_STRING, 0, "a"},
        {Real(1), DS_GRID_ADD, a, VALUE_REAL, 1, nullptr},
        {Int32(3), DS_GRID_MULTIPLY, Real(2.5), VALUE_REAL, 7.5, nullptr},
        {Real(2), DS_GRID_MULTIPLY, a, VALUE_REAL, 2, nullptr},
        {Real(2), DS_GRID_ADD, Bool(1), VALUE_REAL, 3, nullptr},
    };
    for (Case& c : cases) {
        CDS_Grid g(1, 1);
        SetCell(g, 0, 0, c.cell);
        g.ApplyAt(0, c.op, 0, 0, &c.value);
        EXPECT_EQ(g.Cell(0, 0)->kind, c.kind);
        if (c.text != nullptr) {
            EXPECT_STREQ(Value_GetText(g.Cell(0, 0)), c.text);
        } else {
            EXPECT_EQ(g.Cell(0, 0)->real, c.real);
        }
    }
    // Several cases share these two texts, so they are freed once, after the loop has finished
    // with them.
    Value_Free(&a);
    Value_Free(&b);
}

TEST_F(DsGrid, LongStringJoinsStayWithinTheBuffer) {
    std::string left(1000, 'x'), right(100, 'y');
    CDS_Grid g(1, 1);
    Owned l(Text(left.c_str())), r(Text(right.c_str()));
    SetCell(g, 0, 0, l.v);
    g.ApplyAt(0, DS_GRID_ADD, 0, 0, &r.v);
    // The joined text stops at 1023 characters: all 1000 of the left side and the first 23 of the
    // right side's 100.
    EXPECT_EQ(std::string(Value_GetText(g.Cell(0, 0))), left + std::string(23, 'y'));
}

TEST_F(DsGrid, WritesOutsideThePrintTheBoundsMessage) {
    CDS_Grid g(2, 2);
    ConsoleCapture console;
    RValue one = Real(1);
    // The first argument is the grid number that appears in the message; the write itself goes to
    // the grid the method is called on.
    g.ApplyAt(4, DS_GRID_ADD, -1, 0, &one);
    EXPECT_TRUE(console.Has("Grid 4, index out of bounds writing [-1,0] - size is [2,2]\n"));
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(DsGrid, SortMovesWholeRows) {
    CDS_Grid g(2, 3);
    double column[] = {3, 1, 2};
    for (int y = 0; y < 3; ++y) {
        SetCell(g, 0, y, Real(column[y]));
        // The second column carries 100 times the sort key, so a row whose cells were moved
        // separately would no longer match.
        SetCell(g, 1, y, Real(column[y] * 100));
    }
    g.Sort(0, 1);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(g.Cell(0, y)->real, y + 1);
        EXPECT_EQ(g.Cell(1, y)->real, (y + 1) * 100);
    }
    // The second argument gives the direction: 1 sorted ascending above, -1 sorts descending.
    g.Sort(0, -1);
    EXPECT_EQ(g.Cell(0, 0)->real, 3);
    g.Sort(5, 1);  // no such column: nothing
    EXPECT_EQ(g.Cell(0, 0)->real, 3);
}

TEST_F(DsGrid, NonPositiveSizesHaveNoCells) {
    CDS_Grid g(0, 4);
    EXPECT_EQ(g.cells, nullptr);
    RValue one = Real(1);
    // A zero width leaves the cell pointer null, and Clear, Shuffle and Sort must all accept that;
    // Resize then makes a usable grid of zeros.
    g.Clear(&one);
    g.Shuffle();
    g.Sort(0, 1);
    g.Resize(2, 2);
    EXPECT_EQ(g.Cell(1, 1)->real, 0);
}

// ---- queues, stacks, priority queues ----

RValue TakeFront(CDS_Queue& q) {
    // The queue must not be empty, because Dequeue then returns null. The slot still holds the
    // value after the take, so it is reset to real 0 once the value has been copied out.
    RValue* slot = q.Dequeue();
    RValue out = *slot;
    slot->kind = VALUE_REAL;
    slot->bits = 0;
    return out;
}

TEST_F(DsQueues, QueueCompactsAfterSeventeenTakes) {
    CDS_Queue q;
    EXPECT_EQ(q.Dequeue(), nullptr);
    EXPECT_EQ(q.Head(), nullptr);
    EXPECT_EQ(q.Tail(), nullptr);
    for (int i = 1; i <= 20; ++i) {
        RValue v = Real(i);
        q.Enqueue(&v);
    }
    for (int i = 1; i <= 17; ++i) EXPECT_EQ(TakeFront(q).real, i);
    // After 17 takes the remaining 18, 19 and 20 have moved to the front and the head index is
    // back at 0.
    EXPECT_EQ(q.head, 0);
    EXPECT_EQ(q.Size(), 3);
    EXPECT_EQ(q.Head()->real, 18);
    EXPECT_EQ(q.Tail()->real, 20);
}

TEST_F(DsQueues, QueueCopyKeepsItsHead) {
    CDS_Queue q;
    for (int i = 1; i <= 5; ++i) {
        RValue v = Real(i);
        q.Enqueue(&v);
    }
    TakeFront(q);
    TakeFront(q);
    CDS_Queue copy;
    copy.Assign(&q);
    // Two takes are too few to compact, so the head stands at 2, and Assign carries that position
    // over along with the entries.
    EXPECT_EQ(copy.head, 2);
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(TakeFront(copy).real, i);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(DsQueues, StackPopsFromTheTop) {
    CDS_Stack s;
    EXPECT_EQ(s.Pop(), nullptr);
    EXPECT_EQ(s.Top(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        RValue v = Real(i);
        s.Push(&v);
    }
    EXPECT_EQ(s.Top()->real, 3);
    EXPECT_EQ(s.Pop()->real, 3);
    EXPECT_EQ(s.Size(), 2);
}

TEST_F(DsQueues, PriorityScanAndHoleFilling) {
    CDS_Priority pq;
    Owned a(Text("a")), b(Text("b")), c(Text("c"));
    RValue five = Real(5), one = Real(1);
    pq.Add(&a.v, &five);
    pq.Add(&b.v, &five);
    pq.Add(&c.v, &one);
    EXPECT_STREQ(Value_GetText(pq.FindMax()), "a");
    Owned taken;
    pq.DeleteMax(&taken.v);
    EXPECT_EQ(taken.Str(), "a");
    // Removing "a" from slot 0 moves the last entry, "c", into the hole, so storage order is not
    // insertion order afterwards. "a" had won the tie at priority 5 by coming first.
    EXPECT_STREQ(Value_GetText(&pq.values[0]), "c");
    EXPECT_STREQ(Value_GetText(&pq.values[1]), "b");
    EXPECT_STREQ(Value_GetText(pq.FindMax()), "b");
    EXPECT_STREQ(Value_GetText(pq.FindMin()), "c");

    Owned missing(Text("zz"));
    RValue nine = Real(9);
    pq.ChangePriority(&missing.v, &nine);
    // Changing the priority of an unknown value does not add it.
    EXPECT_EQ(pq.FindPriority(&missing.v), nullptr);
    pq.ChangePriority(&c.v, &nine);
    EXPECT_STREQ(Value_GetText(pq.FindMax()), "c");

    CDS_Priority empty;
    Owned nothing(Text("left"));
    empty.DeleteMax(&nothing.v);
    // DeleteMax on an empty queue overwrites the result with real 0 instead of leaving the earlier
    // text in place.
    EXPECT_EQ(nothing.Kind(), VALUE_REAL);
    EXPECT_EQ(nothing.Real(), 0);
}

TEST_F(DsQueues, MixedPrioritiesFollowTheComparison) {
    // A number against a text that is no number compares 1 from either side:
    // the highest scan takes the later entry, the lowest keeps the first.
    CDS_Priority pq;
    Owned word(Text("word"));
    RValue n = Real(3);
    RValue valueA = Real(100), valueB = Real(200);
    pq.Add(&valueA, &n);
    pq.Add(&valueB, &word.v);
    EXPECT_EQ(pq.FindMax()->real, 200);
    EXPECT_EQ(pq.FindMin()->real, 100);
}

}  // namespace
