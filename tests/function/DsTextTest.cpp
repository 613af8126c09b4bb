// The text form: exact bytes of the current version, round trips of every
// container kind with nested values, the older versions and the map's colon
// form, and damaged texts that must be refused without reading past the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "tests/function/DsTestFixtures.h"

namespace {

using namespace dst;
using DsText = DsFixture;

// The copy is made before the release, so the result stays usable once the buffer that
// WriteToString returned is gone. The pointer is given up here: a caller must not read or free it
// again.
std::string Take(char* text) {
    std::string s = text;
    Memory_Free(text, 0);
    return s;
}

// Little-endian hex of a 32-bit number, as the stream writes it.
std::string Hex32(uint32_t v) {
    // Room for eight digits and the terminator. The lowest byte comes first: 303 is 0x12F and
    // gives "2F010000".
    char buf[9];
    snprintf(buf, sizeof buf, "%02X%02X%02X%02X", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
    return buf;
}

// The bits go out low word first, and each word little-endian, so the result is the eight bytes
// from lowest to highest: 1.0 is 0x3FF0000000000000 and gives "000000000000F03F". memcpy takes
// over the bit pattern without converting the number.
std::string HexDouble(double d) {
    uint64_t bits;
    memcpy(&bits, &d, 8);
    return Hex32(static_cast<uint32_t>(bits)) + Hex32(static_cast<uint32_t>(bits >> 32));
}

// Takes over v, so a test can pass a fresh Text or struct without freeing it. The value is freed
// right after the add, and the tests read the element later, so the list has to keep its own hold
// on it.
void Add(CDS_List& list, RValue v) {
    list.Add(&v);
    Value_Free(&v);
}

TEST_F(DsText, CurrentVersionBytes) {
    CDS_List list;
    Add(list, Real(1));
    Add(list, Text("a"));
    Add(list, Undefined());
    // Read in words: version 303, count 3, then a kind word and payload per element. Kind 0 is
    // followed by the eight bytes of 1.0, kind 1 by the length 1 and the byte 61, and kind 5,
    // undefined, by nothing.
    EXPECT_EQ(Take(list.WriteToString()), "2F0100000300000000000000000000000000F03F01000000010000006105000000");
    CDS_List empty;
    EXPECT_EQ(Take(empty.WriteToString()), "2F01000000000000");

    // One row of two cells and one column of two cells. The 2 is set before the 1 in both, so the
    // expected 1, 2 comes from the cells' positions and not from the order in which they were set.
    CDS_Grid wide(2, 1), tall(1, 2);
    RValue one = Real(1), two = Real(2);
    wide.ApplyAt(0, DS_GRID_SET, 1, 0, &two);
    tall.ApplyAt(0, DS_GRID_SET, 0, 1, &two);
    wide.ApplyAt(0, DS_GRID_SET, 0, 0, &one);
    tall.ApplyAt(0, DS_GRID_SET, 0, 0, &one);
    std::string cells = Hex32(0) + HexDouble(1) + Hex32(0) + HexDouble(2);
    // The header is version, width, height. Both grids share the same cell bytes, so the swapped 2
    // and 1 are what tells the two texts apart.
    EXPECT_EQ(Take(wide.WriteToString()), Hex32(603) + Hex32(2) + Hex32(1) + cells);
    EXPECT_EQ(Take(tall.WriteToString()), Hex32(603) + Hex32(1) + Hex32(2) + cells);
}

// A struct is written as its kind word 6 with no payload, and the reader turns that word into
// undefined without consuming more. If one side handled a payload that the other did not, the 4
// behind it would be read from the wrong bytes.
TEST_F(DsText, UnsupportedKindsKeepTheStreamAligned) {
    CDS_List list;
    Add(list, Object(NewPlainStruct()));
    Add(list, Real(4));
    ConsoleCapture console;
    std::string text = Take(list.WriteToString());
    EXPECT_TRUE(console.Has("Attempting to WriteValue for unsupported type 6\n"));
    EXPECT_EQ(text, Hex32(303) + Hex32(2) + Hex32(6) + Hex32(0) + HexDouble(4));
    CDS_List back;
    EXPECT_TRUE(back.ReadFromString(text.c_str(), false));
    EXPECT_TRUE(console.Has("Attempting to ReadValue for unsupported type 6\n"));
    EXPECT_EQ(back.GetItem(0)->kind, VALUE_UNDEFINED);
    EXPECT_EQ(back.GetItem(1)->real, 4);
    // A marked struct: the code written is the kind alone, the message the
    // whole kind word.
    list.GetItem(0)->kind |= kDsMarkMap;
    text = Take(list.WriteToString());
    // The mark is taken off again straight after writing, so the element is a plain object once
    // more when the list is destroyed.
    list.GetItem(0)->kind &= ~kDsMarkMap;
    EXPECT_EQ(text, Hex32(303) + Hex32(2) + Hex32(6) + Hex32(0) + HexDouble(4));
    char expected[80];
    snprintf(expected, sizeof expected, "Attempting to WriteValue for unsupported type %d\n",
             static_cast<int32_t>(VALUE_OBJECT | kDsMarkMap));
    EXPECT_TRUE(console.Has(expected)) << expected;
}

// An array [1, "s", [2, 3]] as a value.
RValue NestedArray() {
    // Both start as zeroed values, and the first element stored turns each into an array. The
    // inner one is filled completely before it goes into the outer one.
    RValue outer{};
    RValue inner{};
    RValue one = Real(1), two = Real(2), three = Real(3);
    RValue s = Text("s");
    Value_SetArrayElement(&inner, &two, nullptr, 0);
    Value_SetArrayElement(&inner, &three, nullptr, 1);
    Value_SetArrayElement(&outer, &one, nullptr, 0);
    Value_SetArrayElement(&outer, &s, nullptr, 1);
    Value_SetArrayElement(&outer, &inner, nullptr, 2);
    // The text and the inner array are held by the outer one by now, so the local holds are
    // dropped. The caller owns the array returned and has to free it or pass it to something that
    // does.
    Value_Free(&s);
    Value_Free(&inner);
    return outer;
}

// The kind is checked before arr is followed, since another kind has no array there. A failed
// ASSERT leaves this helper only; the calling test runs on.
void ExpectNestedArray(const RValue* v) {
    ASSERT_EQ(Value_Kind(v), VALUE_ARRAY);
    ASSERT_EQ(v->arr->length, 3);
    EXPECT_EQ(v->arr->elements[0].real, 1);
    EXPECT_STREQ(Value_GetText(&v->arr->elements[1]), "s");
    const RValue* inner = &v->arr->elements[2];
    ASSERT_EQ(Value_Kind(inner), VALUE_ARRAY);
    ASSERT_EQ(inner->arr->length, 2);
    EXPECT_EQ(inner->arr->elements[1].real, 3);
}

TEST_F(DsText, EveryKindRoundTripsWithNestedValues) {
    struct Kind {
        const char* create;
        std::initializer_list<const char*> fill;  // built-ins taking (ds, value)
        const char* write;
        const char* read;
        const char* first;  // built-in giving the nested array back
    };
    // Lists, stacks and queues through their built-ins; the value is the
    // nested array, followed by the int64 5 and a text.
    for (Kind k : {Kind{"ds_list_create", {"ds_list_add"}, "ds_list_write", "ds_list_read", "ds_list_find_value"},
                   Kind{"ds_queue_create", {"ds_queue_enqueue"}, "ds_queue_write", "ds_queue_read", "ds_queue_head"},
                   Kind{"ds_stack_create", {"ds_stack_push"}, "ds_stack_write", "ds_stack_read", "ds_stack_top"}}) {
        Owned ds = Call(k.create);
        bool isStack = std::string(k.create) == "ds_stack_create";
        if (isStack) {
            // The top of a stack is the value pushed last, so the order is reversed here. That
            // puts the array where ds_stack_top finds it, as index 0 does for the list and the
            // head for the queue.
            Call(*k.fill.begin(), {R(ds), Int64(5), Text("t"), NestedArray()});
        } else {
            Call(*k.fill.begin(), {R(ds), NestedArray(), Int64(5), Text("t")});
        }
        Owned text = Call(k.write, {R(ds)});
        Owned copy = Call(k.create);
        Call(k.read, {R(copy), Text(text.Str().c_str())});
        Owned firstBack = std::string(k.first) == "ds_list_find_value" ? Call(k.first, {R(copy), Real(0)})
                                                                        : Call(k.first, {R(copy)});
        ExpectNestedArray(&firstBack.v);
        // Writing the copy again and comparing the texts covers what was not looked at singly: the
        // int64, the trailing text, their kinds and the order of the elements.
        EXPECT_EQ(Call(k.write, {R(copy)}).Str(), text.Str()) << k.create;
    }

    Owned map = Call("ds_map_create");
    Call("ds_map_add", {R(map), Text("arr"), NestedArray()});
    // An int32 under a number key: the checks after reading show that the value comes back as an
    // int32 of -7, not widened to a real.
    Call("ds_map_add", {R(map), Real(2), Int32(-7)});
    Owned mapText = Call("ds_map_write", {R(map)});
    Owned mapCopy = Call("ds_map_create");
    Call("ds_map_read", {R(mapCopy), Text(mapText.Str().c_str())});
    Owned arr = Call("ds_map_find_value", {R(mapCopy), Text("arr")});
    ExpectNestedArray(&arr.v);
    Owned i32 = Call("ds_map_find_value", {R(mapCopy), Real(2)});
    EXPECT_EQ(i32.Kind(), VALUE_INT32);
    EXPECT_EQ(i32.v.i32, -7);

    Owned pq = Call("ds_priority_create");
    // Priority 9 against 1 makes the array the maximum and "low" the minimum, so the two lookups
    // after reading show that each element kept its own priority.
    Call("ds_priority_add", {R(pq), NestedArray(), Real(9)});
    Call("ds_priority_add", {R(pq), Text("low"), Real(1)});
    Owned pqText = Call("ds_priority_write", {R(pq)});
    Owned pqCopy = Call("ds_priority_create");
    Call("ds_priority_read", {R(pqCopy), Text(pqText.Str().c_str())});
    Owned max = Call("ds_priority_find_max", {R(pqCopy)});
    ExpectNestedArray(&max.v);
    EXPECT_EQ(Call("ds_priority_find_min", {R(pqCopy)}).Str(), "low");

    Owned grid = Call("ds_grid_create", {Real(2), Real(3)});
    Call("ds_grid_set", {R(grid), Real(1), Real(2), NestedArray()});
    Owned gridText = Call("ds_grid_write", {R(grid)});
    // The copy starts with no cells, so the width of 2 and the cell at (1, 2), the last one of the
    // 2x3 grid, can come from the text alone.
    Owned gridCopy = Call("ds_grid_create", {Real(0), Real(0)});
    Call("ds_grid_read", {R(gridCopy), Text(gridText.Str().c_str())});
    EXPECT_EQ(Call("ds_grid_width", {R(gridCopy)}).Real(), 2);
    Owned cell = Call("ds_grid_get", {R(gridCopy), Real(1), Real(2)});
    ExpectNestedArray(&cell.v);

    // What was read is held through the proxies across collections.
    GC_CollectNow();
    Owned again = Call("ds_grid_get", {R(gridCopy), Real(1), Real(2)});
    ExpectNestedArray(&again.v);
}

TEST_F(DsText, QueuesKeepTheirHeadAndListsLoseTheirMarks) {
    CDS_Queue q;
    for (int i = 1; i <= 4; ++i) {
        RValue v = Real(i);
        q.Enqueue(&v);
    }
    // The first value is taken out, which moves the head to 1, and the value Dequeue points at is
    // overwritten with a plain real 0 before the queue is written.
    RValue* slot = q.Dequeue();
    slot->kind = VALUE_REAL;
    slot->real = 0;
    CDS_Queue back;
    EXPECT_TRUE(back.ReadFromString(Take(q.WriteToString()).c_str(), false));
    // The head position itself is part of the text: it comes back as 1 and is not moved down to 0.
    // With four values enqueued and one taken out, the size is 4 - 1 = 3.
    EXPECT_EQ(back.head, 1);
    EXPECT_EQ(back.Head()->real, 2);
    EXPECT_EQ(back.Size(), 3);

    Owned list = Call("ds_list_create");
    Owned inner = Call("ds_map_create");
    Call("ds_list_add", {R(list), R(inner)});
    Call("ds_list_mark_as_map", {R(list), Real(0)});
    Owned text = Call("ds_list_write", {R(list)});
    Owned copy = Call("ds_list_create");
    Call("ds_list_read", {R(copy), Text(text.Str().c_str())});
    // The map mark is lost in the text, but the element is still a reference with the index of the
    // inner map. The copy thus names the same map and no second one is created.
    EXPECT_FALSE(Call("ds_list_is_map", {R(copy), Real(0)}).Real());
    Owned element = Call("ds_list_find_value", {R(copy), Real(0)});
    EXPECT_EQ(element.Kind(), VALUE_REF);
    EXPECT_EQ(Value_RefIndex(&element.v), Value_RefIndex(&inner.v));
}

TEST_F(DsText, OlderVersionsAndLowerCaseLoad) {
    // The list is returned through a pointer so that the caller can look into it. The check is an
    // EXPECT because a fatal ASSERT cannot stand in a lambda that returns a value.
    auto readList = [](const std::string& text, bool legacy = false) {
        auto list = std::make_unique<CDS_List>();
        EXPECT_TRUE(list->ReadFromString(text.c_str(), legacy)) << text;
        return list;
    };
    // 302: an array stored as 1, 3 then three numbers is one-dimensional ...
    std::string flat = Hex32(302) + Hex32(1) + Hex32(2) + Hex32(1) + Hex32(3);
    for (double d : {7.0, 8.0, 9.0}) flat += Hex32(0) + HexDouble(d);
    auto a = readList(flat);
    ASSERT_EQ(a->GetItem(0)->arr->length, 3);
    EXPECT_EQ(a->GetItem(0)->arr->elements[2].real, 9);
    // ... and stored as 2, then rows of 2 and 1, an array of two arrays.
    std::string rows = Hex32(302) + Hex32(1) + Hex32(2) + Hex32(2) + Hex32(2) + Hex32(0) + HexDouble(1) + Hex32(0) +
                       HexDouble(2) + Hex32(1) + Hex32(0) + HexDouble(3);
    // Traced: kind 2, two rows, the first of length 2 holding 1 and 2, the second of length 1
    // holding 3. So elements[1].elements[0] is 3.
    auto b = readList(rows);
    ASSERT_EQ(b->GetItem(0)->arr->length, 2);
    EXPECT_EQ(b->GetItem(0)->arr->elements[1].arr->elements[0].real, 3);
    // 301: arrays are always rows; other kinds keep their code.
    std::string v1 = Hex32(301) + Hex32(2) + Hex32(2) + Hex32(1) + Hex32(1) + Hex32(0) + HexDouble(5) + Hex32(7);
    // Here a single row of length 1 stays a row, where version 302 would make it flat, so the 5
    // sits at [0][0]. The second element is the bare kind word 7 with no number behind it, and it
    // loads as the int32 0.
    auto c = readList(v1);
    EXPECT_EQ(c->GetItem(0)->arr->elements[0].arr->elements[0].real, 5);
    EXPECT_EQ(c->GetItem(1)->kind, VALUE_INT32);
    EXPECT_EQ(c->GetItem(1)->i32, 0);
    // Legacy: kind, number and text always present.
    std::string legacy = Hex32(303) + Hex32(2) + Hex32(1) + HexDouble(0) + Hex32(2) + "6869" + Hex32(0) +
                         HexDouble(2.5) + Hex32(3) + "787878";
    // The text element carries an unused number 0 before its length 2 and "hi"; the real 2.5
    // carries an unused text of three bytes. Both extras have to be stepped over, or the next
    // element would start at the wrong byte.
    auto d = readList(legacy, true);
    EXPECT_STREQ(Value_GetText(d->GetItem(0)), "hi");
    EXPECT_EQ(d->GetItem(1)->real, 2.5);
    // Lower-case digits; anything after the hex pairs is ignored.
    std::string lower = "2f01000001000000000000000000000000000840zz";
    // The last eight bytes, 0000000000000840, are 0x4008000000000000 read from the lowest byte,
    // which is 3. The "zz" is no hex pair and ends the data.
    auto e = readList(lower);
    EXPECT_EQ(e->GetItem(0)->real, 3);
}

TEST_F(DsText, MapVersionsAndTheColonForm) {
    CDS_Map map;
    RValue k = Real(1);
    map.Add(&k, &k);
    // A refused version still empties the map: the pair added above is gone afterwards. This
    // differs from a list, which keeps its element when its text is refused.
    EXPECT_FALSE(map.ReadFromString((Hex32(503) + Hex32(0)).c_str()));
    EXPECT_EQ(map.Size(), 0);
    // Versions far from the map's are refused, the lowest int included (its
    // distance from 400 does not fit an int).
    for (uint32_t version : {0x80000000u, 0x7FFFFFFFu, 0x80000190u, 400u}) {
        // 0x80000190 is the lowest int plus 400, so taking 400 away leaves the lowest int, whose
        // absolute value has no int. 400 itself lies just below 401, which loads.
        EXPECT_FALSE(map.ReadFromString((Hex32(version) + Hex32(0)).c_str())) << version;
        CDS_List list;
        EXPECT_FALSE(list.ReadFromString((Hex32(version) + Hex32(0)).c_str(), false)) << version;
    }

    // 401: the value's array is read as rows.
    std::string v401 = Hex32(401) + Hex32(1) + Hex32(1) + Hex32(1) + "6B" + Hex32(2) + Hex32(1) + Hex32(1) + Hex32(0) +
                       HexDouble(5);
    EXPECT_TRUE(map.ReadFromString(v401.c_str()));
    Owned k1(Text("k"));
    ASSERT_NE(map.Find(&k1.v), nullptr);
    EXPECT_EQ(map.Find(&k1.v)->value.arr->elements[0].arr->elements[0].real, 5);

    // Entries are split by commas and start with a code for the kinds of key and value: 0 number
    // to number, 1 text to number, 2 number to text, 3 text to text. Numbers stand highest byte
    // first here, unlike in the stream, and texts have no length.
    EXPECT_TRUE(map.ReadFromString("1:61:3FF0000000000000,0:4000000000000000:4008000000000000,3:6B:7676"));
    Owned a(Text("a")), key(Text("k"));
    EXPECT_EQ(map.Find(&a.v)->value.real, 1);
    RValue two = Real(2);
    EXPECT_EQ(map.Find(&two)->value.real, 3);
    EXPECT_STREQ(Value_GetText(&map.Find(&key.v)->value), "vv");
    EXPECT_EQ(map.Size(), 3);

    // Lower-case digits load the same values as upper-case ones.
    CDS_Map lower;
    EXPECT_TRUE(lower.ReadFromString("1:6b:3ff8000000000000,2:3ff0000000000000:6a"));
    RValue keyOne = Real(1);
    EXPECT_EQ(lower.Find(&key.v)->value.real, 1.5);
    EXPECT_STREQ(Value_GetText(&lower.Find(&keyOne)->value), "j");
}

// A damaged text is refused: the reader answers false, reads nothing past
// the decoded bytes, and the container keeps its contents.
TEST_F(DsText, DamagedTextsAreRefused) {
    std::string good = Hex32(303) + Hex32(2) + Hex32(1) + Hex32(3) + "616263" + Hex32(0) + HexDouble(2);
    std::string nested;  // arrays nested far deeper than any real save
    // Each round is an array of one element whose element is the next round's array, eight bytes a
    // level. The counts alone look plausible, so it is the depth that has to stop a reader that
    // recurses.
    for (int i = 0; i < 5000; ++i) nested += Hex32(2) + Hex32(1);
    // The sizes are picked at the edges: 0x40000000 elements times 4 is 2 to the power of 32,
    // which is 0 in 32 bits, so a length check done in 32 bits could let it pass.
    const std::string cases[] = {
        good.substr(0, good.size() - 2),                               // truncated in the last number
        Hex32(303) + Hex32(2) + Hex32(1) + Hex32(100000) + "61",        // string longer than the text
        Hex32(303) + Hex32(0x7FFFFFFF),                                 // count beyond the bytes
        Hex32(303) + Hex32(0xFFFFFFFF) + Hex32(0) + HexDouble(1),       // negative count
        Hex32(303) + Hex32(1) + Hex32(2) + Hex32(0x40000000),           // array count beyond the bytes
        Hex32(303) + Hex32(1) + nested,                                 // nesting too deep
        Hex32(304) + Hex32(0),                                          // unknown version
        "",                                                             // nothing
        "2F01",                                                         // shorter than a version
    };
    for (const std::string& text : cases) {
        CDS_List list;
        Add(list, Real(42));
        EXPECT_FALSE(list.ReadFromString(text.c_str(), false)) << text.substr(0, 40);
        ASSERT_EQ(list.Size(), 1);
        EXPECT_EQ(list.GetItem(0)->real, 42);
    }
    CDS_List ok;
    // The first case above is this text less its last byte. That the full text loads shows that
    // the missing byte is what gets it refused.
    EXPECT_TRUE(ok.ReadFromString(good.c_str(), false));
    EXPECT_EQ(ok.Size(), 2);

    // The words after the version are end, head and capacity, followed by the slots: the first
    // text has head 2 behind end 1, the second has end 3 in a capacity of 2.
    const std::string badQueues[] = {
        Hex32(203) + Hex32(1) + Hex32(2) + Hex32(2) + Hex32(0) + HexDouble(1) + Hex32(0) + HexDouble(1),  // head > end
        Hex32(203) + Hex32(3) + Hex32(0) + Hex32(2) + Hex32(0) + HexDouble(1) + Hex32(0) + HexDouble(1),  // end > capacity
    };
    for (const std::string& text : badQueues) {
        CDS_Queue q;
        EXPECT_FALSE(q.ReadFromString(text.c_str(), false));
        EXPECT_TRUE(q.IsEmpty());
    }
    CDS_Grid g(1, 1);
    // 50000 times 50000 is 2,500,000,000, more than an int holds, and no cell follows. The grid
    // keeps its old width of 1.
    EXPECT_FALSE(g.ReadFromString((Hex32(603) + Hex32(50000) + Hex32(50000)).c_str(), false));
    EXPECT_EQ(g.width, 1);
    CDS_Priority pq;
    // One entry is announced but a single value follows, where an entry needs both a priority and
    // an element.
    EXPECT_FALSE(pq.ReadFromString((Hex32(503) + Hex32(1) + Hex32(0) + HexDouble(1)).c_str(), false));
}

TEST_F(DsText, RecursiveArraysAreWrittenWithoutEndlessRecursion) {
    RValue self{};
    RValue one = Real(1);
    Value_SetArrayElement(&self, &one, nullptr, 0);
    Value_SetArrayElement(&self, &self, nullptr, 1);  // the array holds itself
    CDS_List list;
    list.Add(&self);
    Value_Free(&self);
    std::string text = Take(list.WriteToString());
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    const RValue* v = back.GetItem(0);
    ASSERT_EQ(v->arr->length, 2);
    EXPECT_EQ(Value_Kind(&v->arr->elements[1]), VALUE_ARRAY);
    // Where the array meets itself again, an empty array is written in its place, so [1, self]
    // reads back as [1, []].
    EXPECT_EQ(v->arr->elements[1].arr->length, 0);
}

}  // namespace
