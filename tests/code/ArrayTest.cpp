// Script arrays: creation, element reads and writes, growth, copy-on-write,
// the whole-value index, immutable arrays, the out-of-range state, and what the
// array holder releases when it ends.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// Collects the holders reachable from a value (elements included) once each.
void CollectHolders(const RValue* v, std::set<GCArrayThing*>* holders) {
    if (Value_Kind(v) != VALUE_ARRAY || v->arr == nullptr) return;
    // A holder already in the set is not entered again, which keeps shared arrays from being
    // walked twice and lets the walk end on arrays that contain themselves.
    if (!holders->insert(v->arr->holder).second) return;
    for (int32_t i = 0; i < v->arr->length; ++i) CollectHolders(&v->arr->elements[i], holders);
}

// Shared state for every array test: reports are captured, the switches and
// the owner are reset, and every array made is freed at the end (the collector
// that would free them otherwise is not part of these tests).
class ArrayFixture : public ReportFixture {
protected:
    // The switches are globals that an earlier test may have left set, so they are put back before
    // the test body makes its first array.
    void SetUp() override {
        ReportFixture::SetUp();
        g_ArrayCopyOnWrite = false;
        g_ArrayOwner = nullptr;
        g_ElementContainer = nullptr;
        ArrayRange_Clear();
        m_rootDepth = RootStack_Depth();
    }

    void TearDown() override {
        EXPECT_EQ(RootStack_Depth(), m_rootDepth) << "root stack left unbalanced";
        // With copy-on-write off, releasing an array value touches no record,
        // so the holders can go in any order.
        g_ArrayCopyOnWrite = false;
        // The holders must be gathered while the values still point at their records, before
        // Value_Free below. The set also merges adopted holders with reachable ones, so an array
        // that is both is deleted once.
        std::set<GCArrayThing*> holders;
        for (RValue* v : m_tracked) CollectHolders(v, &holders);
        for (GCArrayThing* extra : m_extraHolders) holders.insert(extra);
        for (RValue* v : m_tracked) Value_Free(v);
        for (GCArrayThing* holder : holders) delete holder;
        g_ArrayOwner = nullptr;
        ReportFixture::TearDown();
    }

    // A value kept by the fixture: its contents and the arrays it reaches are
    // freed after the test.
    RValue& Keep(RValue initial) {
        // The value is taken over with the reference it already has and no count is raised, so the
        // caller must not free it too. Keep(Text("t")) leaves the string's count at 1.
        m_kept.push_back(initial);
        m_tracked.push_back(&m_kept.back());
        return m_kept.back();
    }
    // An array no tracked value reaches any more.
    void Adopt(ArrayData* array) { m_extraHolders.push_back(array->holder); }

    // An array value of numbers.
    RValue Numbers(std::initializer_list<double> numbers) {
        // Built by writing elements 0, 1, 2 and so on into an undefined value: the first write
        // turns it into an array, which takes the g_ArrayOwner of that moment. Tests that need an
        // owned array therefore set the owner before calling this.
        RValue v = Undefined();
        int32_t i = 0;
        for (double d : numbers) {
            RValue n = Real(d);
            Value_SetArrayElement(&v, &n, nullptr, i++);
        }
        if (numbers.size() == 0) v = ArrayOf(Array_Create());
        return v;
    }

    int m_rootDepth = 0;
    std::deque<RValue> m_kept;  // stable addresses
    std::vector<RValue*> m_tracked;
    std::vector<GCArrayThing*> m_extraHolders;
};

// Runs with the switch on. It has to be set after the base SetUp, which turns it off; the base
// TearDown turns it off again before arrays are released.
class ArrayCopyOnWrite : public ArrayFixture {
protected:
    void SetUp() override {
        ArrayFixture::SetUp();
        g_ArrayCopyOnWrite = true;
    }
};

double ElementReal(const RValue* array, int32_t index) { return array->arr->elements[index].real; }

// ---- creation and the holder ----

TEST_F(ArrayFixture, CreateMakesHolderAndRecordTogether) {
    ArrayData* plain = Array_Create();
    Adopt(plain);
    ASSERT_NE(plain->holder, nullptr);
    EXPECT_EQ(plain->holder->data, plain);
    EXPECT_EQ(plain->holder->kind, OBJECT_KIND_ARRAY_HOLDER);
    EXPECT_EQ(plain->elements, nullptr);
    EXPECT_EQ(plain->length, 0);
    EXPECT_EQ(plain->owner, nullptr);
    EXPECT_EQ(plain->flags, 0u);

    g_ArrayCopyOnWrite = true;
    ArrayData* counted = Array_Create();
    Adopt(counted);
    // The new record already counts one holder, so it can be put into a value as it stands,
    // without raising the count.
    EXPECT_EQ(counted->refCount, 1);
    EXPECT_EQ(counted->owner, nullptr);
}

// The string's count runs 1, then 2 once the element holds it, then 1 again when the holder goes.
// The array is not passed to Keep, because TearDown would then delete the same holder a second
// time.
TEST_F(ArrayFixture, DeletingTheHolderReleasesItsElements) {
    RValue shared = Text("kept");
    RValue a = Undefined();
    Value_SetArrayElement(&a, &shared, nullptr, 2);
    EXPECT_EQ(shared.str->refCount, 2);
    delete a.arr->holder;  // under the sanitizer: element block and record freed
    EXPECT_EQ(shared.str->refCount, 1);
    Value_Free(&shared);
}

TEST_F(ArrayFixture, FreeReleasesAndDeletes) {
    RValue shared = Text("kept");
    RValue a = Undefined();
    Value_SetArrayElement(&a, &shared, nullptr, 0);
    a.arr->holder->Free(false);
    EXPECT_EQ(shared.str->refCount, 1);
    Value_Free(&shared);
}

// Splits the release into steps. FreeToList clears the number at once and queues the string and
// the inner array as pointers to their elements; DecrefList_Process then drops the string's
// reference, and DecrefList_DeleteHolders ends the holder. That order matters, since the queued
// pointers lead into the element block that goes away with the holder.
TEST_F(ArrayFixture, FreeToListLeavesStringsAndArraysToTheMainThread) {
    RValue text = Text("pending");
    RValue& inner = Keep(Numbers({1}));
    RValue number = Real(3);
    RValue a = Undefined();
    Value_SetArrayElement(&a, &text, nullptr, 0);
    Value_SetArrayElement(&a, &inner, nullptr, 1);
    Value_SetArrayElement(&a, &number, nullptr, 2);
    GCArrayThing* holder = a.arr->holder;
    ArrayData* record = a.arr;

    DecrefList list;
    holder->FreeToList(false, &list);
    EXPECT_EQ(record->length, 0);
    ASSERT_EQ(list.pendingCount, 2);
    EXPECT_EQ(list.pending[0], &record->elements[0]);
    EXPECT_EQ(list.pending[1], &record->elements[1]);
    EXPECT_EQ(list.pendingRecycle[0], 0);
    EXPECT_EQ(record->elements[2].kind, VALUE_UNDEFINED);
    ASSERT_EQ(list.holderCount, 1);
    EXPECT_EQ(list.holders[0], holder);
    EXPECT_EQ(text.str->refCount, 2);  // not released on the collector thread

    DecrefList_Process(&list);
    EXPECT_EQ(text.str->refCount, 1);
    DecrefList_DeleteHolders(&list);
    DecrefList_Destroy(&list);
    Value_Free(&text);
}

TEST_F(ArrayFixture, FreeToListWithoutAListDeletesAtOnce) {
    RValue shared = Text("kept");
    RValue a = Undefined();
    Value_SetArrayElement(&a, &shared, nullptr, 0);
    a.arr->holder->FreeToList(false, nullptr);
    EXPECT_EQ(shared.str->refCount, 1);
    Value_Free(&shared);
}

// ---- writing and growing ----

TEST_F(ArrayFixture, WritingElementFiveOfUndefinedMakesSixElements) {
    struct Path {
        const char* name;
        void (*write)(RValue* target, RValue* source);
    };
    // Both ways of writing must agree. The first stores the value itself; the second asks
    // Array_GetElement for the element's address, in write mode with growth, and assigns through
    // the pointer.
    const Path paths[] = {
        {"SetArrayElement", [](RValue* t, RValue* s) { Value_SetArrayElement(t, s, nullptr, 5); }},
        {"GetElement", [](RValue* t, RValue* s) {
             RValue slot = Undefined();
             ASSERT_TRUE(Array_GetElement(&slot, t, nullptr, 5, true, true));
             ASSERT_EQ(slot.kind, VALUE_PTR);
             Value_Assign(static_cast<RValue*>(slot.ptr), s);
         }},
    };
    for (const Path& path : paths) {
        RValue* target = &Keep(Undefined());
        RValue seven = Real(7);
        path.write(target, &seven);
        ASSERT_EQ(target->kind, VALUE_ARRAY) << path.name;
        ASSERT_EQ(target->arr->length, 6) << path.name;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(target->arr->elements[i].kind, VALUE_REAL) << path.name;
            EXPECT_EQ(ElementReal(target, i), 0.0) << path.name;
        }
        EXPECT_EQ(ElementReal(target, 5), 7.0) << path.name;
    }
}

TEST_F(ArrayFixture, WriteConvertsAStringTargetAndReleasesIt) {
    RValue keep = Text("old");
    RValue& target = Keep(Undefined());
    // Sharing the string raises its count to 2, so the 1 checked below shows that the conversion
    // gave up the target's reference. The flags are made nonzero for a similar reason: they must
    // be 0 once the target is an array.
    Value_CopyInto(&target, &keep);
    target.flags = 7;
    RValue* slot = Array_PrepareForWrite(&target, 0);
    EXPECT_EQ(target.kind, VALUE_ARRAY);
    EXPECT_EQ(target.flags, 0u);
    EXPECT_EQ(slot, &target.arr->elements[0]);
    EXPECT_EQ(keep.str->refCount, 1);
    Value_Free(&keep);
}

TEST_F(ArrayFixture, PrepareForWriteMakesAnArrayOfTheCurrentOwner) {
    ZBObjectBase owner(0, VALUE_UNSET);
    g_ArrayOwner = &owner;
    RValue& a = Keep(Undefined());
    RValue* slot = Array_PrepareForWrite(&a, 2);
    EXPECT_EQ(a.arr->owner, &owner);  // a new array takes the current owner
    Value_SetReal(slot, 4);
    EXPECT_EQ(ElementReal(&a, 2), 4.0);
}

// Growth replaces the element block, so a source pointer into the old block would go stale during
// the call. The value has to survive that: one string ends up shared by elements 0 and 10 with a
// count of 2, then by element 40 as well with a count of 3.
TEST_F(ArrayFixture, WritingAnElementFromTheSameArrayMovesItWithTheStorage) {
    RValue& a = Keep(Undefined());
    RValue first = Text("first");
    Value_SetArrayElement(&a, &first, nullptr, 0);
    Value_Free(&first);

    // a[10] = a[0]: the source lies in the block that growth replaces.
    Value_SetArrayElement(&a, &a.arr->elements[0], nullptr, 10);
    ASSERT_EQ(a.arr->length, 11);
    EXPECT_STREQ(Value_GetText(&a.arr->elements[10]), "first");
    EXPECT_EQ(a.arr->elements[0].str, a.arr->elements[10].str);
    EXPECT_EQ(a.arr->elements[0].str->refCount, 2);

    Array_EnsureSlot(&a, &a.arr->elements[10], nullptr, 40);
    ASSERT_EQ(a.arr->length, 41);
    EXPECT_STREQ(Value_GetText(&a.arr->elements[40]), "first");
    EXPECT_EQ(a.arr->elements[0].str->refCount, 3);
}

// Target and source are the same value here. Turning x into an array overwrites the 5 that is to
// be stored, so it has to be saved first; x ends as an array of two with 5 at index 1.
TEST_F(ArrayFixture, WritingAValueIntoAnElementOfItselfTakesItsOldValue) {
    RValue& x = Keep(Real(5));
    Value_SetArrayElement(&x, &x, nullptr, 1);
    ASSERT_EQ(x.kind, VALUE_ARRAY);
    ASSERT_EQ(x.arr->length, 2);
    EXPECT_EQ(x.arr->elements[1].kind, VALUE_REAL);
    EXPECT_EQ(ElementReal(&x, 1), 5.0);
}

// A negative index makes Array_PrepareForWrite return null, while the two storing calls note the
// index in the range state. The state is cleared between them so that the second check cannot pass
// on what the first left behind.
TEST_F(ArrayFixture, NegativeIndexNeverWrites) {
    RValue& a = Keep(Numbers({1, 2, 3}));
    RValue nine = Real(9);

    EXPECT_EQ(Array_PrepareForWrite(&a, -1), nullptr);
    Value_SetArrayElement(&a, &nine, nullptr, -2);
    EXPECT_TRUE(ArrayRange_Test());
    EXPECT_EQ(ArrayRange_Index(), -2);
    EXPECT_EQ(ArrayRange_Range(), 3);
    ArrayRange_Clear();
    Array_EnsureSlot(&a, &nine, nullptr, -3);
    EXPECT_TRUE(ArrayRange_Test());
    EXPECT_EQ(ArrayRange_Index(), -3);

    RValue* slot = Array_PrepareForWrite(&a, -1);
    EXPECT_EQ(slot, nullptr);

    EXPECT_EQ(a.arr->length, 3);
    EXPECT_EQ(ElementReal(&a, 0), 1.0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ArrayFixture, WriteBeyondTheLongestArrayIsRefused) {
    RValue& a = Keep(Numbers({1, 2}));
    RValue nine = Real(9);
    // kArrayMaxLength is itself one too far, since the last index of the longest array is one
    // less. INT32_MAX is the extreme where index plus one no longer fits in an int32_t.
    const int32_t indexes[] = {INT32_MAX, kArrayMaxLength};
    for (int32_t index : indexes) {
        g_reports.clear();
        EXPECT_EQ(Array_PrepareForWrite(&a, index), nullptr);
        Value_SetArrayElement(&a, &nine, nullptr, index);
        Array_EnsureSlot(&a, &nine, nullptr, index);
        std::string expected = "index out of bounds request " + std::to_string(index) + " maximum size is " +
                               std::to_string(kArrayMaxLength);
        ASSERT_EQ(g_reports.size(), 3u);
        for (const std::string& text : g_reports) EXPECT_EQ(text, expected);

        ArrayRange_Clear();
        RValue slot = Undefined();
        EXPECT_FALSE(Array_GetElement(&slot, &a, nullptr, index, true, true));
        EXPECT_TRUE(ArrayRange_Test());
        EXPECT_EQ(ArrayRange_Range(), 2);
        EXPECT_EQ(a.arr->length, 2);
    }
}

// ---- reading ----

TEST_F(ArrayFixture, ReadingPastTheEndSetsTheRangeStateAndGivesZero) {
    RValue& a = Keep(Numbers({1, 2, 3}));
    RValue& result = Keep(Text("previous"));
    struct Case {
        int32_t index;
        int32_t range;
    };
    // Index 3 is the first past the end of three elements. In each case the range state keeps the
    // index asked for and the length, and the result's earlier content is replaced by 0.
    for (Case c : {Case{5, 3}, Case{3, 3}, Case{-1, 3}}) {
        ArrayRange_Clear();
        EXPECT_FALSE(Array_GetElement(&result, &a, nullptr, c.index, false, false));
        EXPECT_TRUE(ArrayRange_Test());
        EXPECT_EQ(ArrayRange_Index(), c.index);
        EXPECT_EQ(ArrayRange_Range(), c.range);
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(result.real, 0.0);
    }
    EXPECT_EQ(a.arr->length, 3);
    EXPECT_TRUE(g_reports.empty());  // left to the caller

    // An array value with no record behaves like an empty one: index 0 is already out of range and
    // the recorded length is 0.
    RValue noRecord = ArrayOf(nullptr);
    ArrayRange_Clear();
    EXPECT_FALSE(Array_GetElement(&result, &noRecord, nullptr, 0, false, false));
    EXPECT_EQ(ArrayRange_Range(), 0);
}

TEST_F(ArrayFixture, GetElementReadsACopyAndClearsTheElementContainer) {
    RValue& a = Keep(Undefined());
    RValue& text = Keep(Text("t"));
    Value_SetArrayElement(&a, &text, nullptr, 1);
    RValue& result = Keep(Undefined());
    g_ElementContainer = a.arr->holder;
    ASSERT_TRUE(Array_GetElement(&result, &a, nullptr, 1, false, false));
    EXPECT_EQ(result.str, text.str);
    EXPECT_EQ(text.str->refCount, 3);
    EXPECT_EQ(g_ElementContainer, nullptr);
}

// In write mode the result is a pointer to the element, and g_ElementContainer names the holder it
// lies in. The pointer must not be kept across growth, which replaces the block. Element 1 was the
// number 2 and becomes an empty array, ready for a second index.
TEST_F(ArrayFixture, GetElementInWriteModeHandsOutAnArraySlot) {
    RValue& a = Keep(Numbers({1, 2}));
    RValue slot = Undefined();
    ASSERT_TRUE(Array_GetElement(&slot, &a, nullptr, 1, true, false));
    EXPECT_EQ(slot.kind, VALUE_PTR);
    EXPECT_EQ(slot.flags, 0u);
    EXPECT_EQ(slot.ptr, &a.arr->elements[1]);
    EXPECT_EQ(g_ElementContainer, a.arr->holder);
    // a[1][j] = ...: the element became an array to write into.
    EXPECT_EQ(a.arr->elements[1].kind, VALUE_ARRAY);
    EXPECT_EQ(a.arr->elements[1].arr->length, 0);

    // Without grow, a write-mode read past the end does not grow.
    EXPECT_FALSE(Array_GetElement(&slot, &a, nullptr, 4, true, false));
    EXPECT_EQ(a.arr->length, 2);
}

TEST_F(ArrayFixture, ReadingNonArraysReportsAndGivesTheValue) {
    RValue number = Real(4);
    RValue result = Undefined();
    // A value that is no array is handed back as it is, as a copy here and by address below. The
    // call still returns true, so the report is the only sign of the misuse.
    EXPECT_TRUE(Array_GetElement(&result, &number, nullptr, 0, false, false));
    EXPECT_EQ(result.real, 4.0);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "trying to index a variable which is not an array");

    g_reports.clear();
    EXPECT_EQ(Value_ArrayElementForRead(&number, 0), &number);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "trying to index variable that is not an array");
}

TEST_F(ArrayFixture, ElementForReadGivesTheElementInPlaceOrReports) {
    ZBObjectBase owner(0, VALUE_UNSET);
    RValue& a = Keep(Numbers({1, 2, 3}));
    // Set after Numbers has run, so the array starts with no owner and the read is what stamps it.
    g_ArrayOwner = &owner;
    EXPECT_EQ(Value_ArrayElementForRead(&a, 2), &a.arr->elements[2]);
    EXPECT_EQ(a.arr->owner, &owner);  // a read stamps an unowned array
    EXPECT_TRUE(g_reports.empty());

    // Unlike Array_GetElement, this read reports a bad index itself and returns null, so the
    // caller has to check the pointer.
    EXPECT_EQ(Value_ArrayElementForRead(&a, 5), nullptr);
    EXPECT_EQ(Value_ArrayElementForRead(&a, -1), nullptr);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], "index out of bounds request 5 maximum size is 3");
    EXPECT_EQ(g_reports[1], "index out of bounds request -1 maximum size is 3");
}

// A quiet lookup: a bad index, a missing record or a number in place of an array gives null
// without a report. The unset value does report, so it is tried after the check that nothing has
// been reported.
TEST_F(ArrayFixture, ElementOrNull) {
    RValue& a = Keep(Numbers({1, 2}));
    RValue noRecord = ArrayOf(nullptr);
    RValue number = Real(1);
    RValue unset = Unset();

    EXPECT_EQ(Value_ArrayElementOrNull(&a, 1), &a.arr->elements[1]);
    EXPECT_EQ(Value_ArrayElementOrNull(&a, 2), nullptr);
    EXPECT_EQ(Value_ArrayElementOrNull(&a, -1), nullptr);
    EXPECT_EQ(Value_ArrayElementOrNull(&noRecord, 0), nullptr);
    EXPECT_EQ(Value_ArrayElementOrNull(&number, 0), nullptr);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(Value_ArrayElementOrNull(&unset, 0), nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "ARRAY argument is unset");
}

// ---- the whole-value index ----

TEST_F(ArrayCopyOnWrite, WholeValueIndexReadsAndAssignsTheValue) {
    ZBObjectBase owner(0, VALUE_UNSET);
    g_ArrayOwner = &owner;
    ArrayData* record = Array_Create();
    RValue& a = Keep(ArrayOf(record));
    RValue& result = Keep(Undefined());

    // The whole-value index has just its top bit set, which as an int32_t is the most negative
    // number. It must be recognised before the range check, or it would be refused like other
    // negative indexes.
    const int32_t whole = static_cast<int32_t>(kIndexWholeValue);
    ASSERT_EQ(static_cast<uint32_t>(whole), 0x80000000u);
    EXPECT_TRUE(Array_GetElement(&result, &a, nullptr, whole, false, false));
    EXPECT_EQ(result.kind, VALUE_ARRAY);
    EXPECT_EQ(result.arr, record);
    EXPECT_EQ(record->refCount, 2);
    EXPECT_EQ(record->owner, &owner);
    EXPECT_FALSE(ArrayRange_Test());

    // Assigning the whole value replaces the array by the source.
    RValue text = Text("whole");
    Value_SetArrayElement(&a, &text, nullptr, whole);
    EXPECT_EQ(a.kind, VALUE_STRING);
    EXPECT_EQ(a.str, text.str);
    // The count started at 1, rose to 2 with the read, and is back at 1 now that a holds the
    // string. The result still holds the record, which is how TearDown finds it.
    EXPECT_EQ(record->refCount, 1);

    // On a value that is no array it is a plain assignment.
    RValue number = Real(2);
    Value_SetArrayElement(&text, &number, nullptr, whole);
    EXPECT_EQ(text.kind, VALUE_REAL);
    EXPECT_EQ(a.str->refCount, 1);
}

// ---- copy-on-write ----

TEST_F(ArrayCopyOnWrite, WriteUnderAnotherOwnerCopiesAndNotBefore) {
    ZBObjectBase creator(0, VALUE_UNSET);
    ZBObjectBase other(0, VALUE_UNSET);
    g_ArrayOwner = &creator;
    RValue& a = Keep(Numbers({1, 2, 3}));
    RValue& b = Keep(Undefined());
    ArrayData* original = a.arr;
    EXPECT_EQ(original->owner, &creator);

    Value_Assign(&b, &a);  // b = a shares
    EXPECT_EQ(b.arr, original);
    EXPECT_EQ(original->refCount, 2);

    // The creator writes through the shared array.
    RValue* slot = Array_PrepareForWrite(&b, 0);
    Value_SetReal(slot, 10);
    EXPECT_EQ(b.arr, original);
    EXPECT_EQ(ElementReal(&a, 0), 10.0);

    // A read under another owner never copies.
    g_ArrayOwner = &other;
    EXPECT_EQ(Value_ArrayElementForRead(&b, 1), &original->elements[1]);
    EXPECT_EQ(b.arr, original);

    // The first write under another owner copies.
    slot = Array_PrepareForWrite(&b, 0);
    Value_SetReal(slot, 20);
    ASSERT_NE(b.arr, original);
    EXPECT_EQ(a.arr, original);
    EXPECT_EQ(ElementReal(&a, 0), 10.0);
    EXPECT_EQ(ElementReal(&b, 0), 20.0);
    EXPECT_EQ(ElementReal(&b, 2), 3.0);
    EXPECT_EQ(b.arr->owner, &other);
    EXPECT_EQ(b.arr->refCount, 1);
    EXPECT_EQ(original->refCount, 1);

    // The copy is b's own now: the next write goes straight in.
    ArrayData* copy = b.arr;
    slot = Array_PrepareForWrite(&b, 1);
    Value_SetReal(slot, 30);
    EXPECT_EQ(b.arr, copy);
}

TEST_F(ArrayCopyOnWrite, SetArrayElementCopiesASharedArrayUnderAnotherOwner) {
    ZBObjectBase creator(0, VALUE_UNSET);
    ZBObjectBase other(0, VALUE_UNSET);
    g_ArrayOwner = &creator;
    RValue& a = Keep(Numbers({1, 2}));
    RValue& b = Keep(Undefined());
    Value_Assign(&b, &a);
    RValue five = Real(5);

    Value_SetArrayElement(&b, &five, nullptr, 0);
    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(ElementReal(&a, 0), 5.0);

    g_ArrayOwner = &other;
    RValue six = Real(6);
    // The source is an element of the shared array; it stays valid in the old one.
    Value_SetArrayElement(&b, &a.arr->elements[1], nullptr, 4);
    Value_SetArrayElement(&b, &six, nullptr, 0);
    // The first write under the new owner copied 5, 2 for b and grew the copy to five elements
    // with the 2 at index 4; the second went into that copy. The shared array keeps its two
    // elements.
    ASSERT_NE(b.arr, a.arr);
    EXPECT_EQ(ElementReal(&a, 0), 5.0);
    EXPECT_EQ(a.arr->length, 2);
    EXPECT_EQ(ElementReal(&b, 0), 6.0);
    EXPECT_EQ(ElementReal(&b, 4), 2.0);
}

TEST_F(ArrayCopyOnWrite, GrowingWriteModeReadCopiesWheneverTheOwnerDiffers) {
    ZBObjectBase creator(0, VALUE_UNSET);
    ZBObjectBase other(0, VALUE_UNSET);
    g_ArrayOwner = &creator;
    RValue& a = Keep(Numbers({1}));
    RValue slot = Undefined();
    ArrayData* original = a.arr;
    ASSERT_EQ(original->refCount, 1);
    // Adopted before the call, because after the copy a no longer reaches this record, and a count
    // of 0 does not delete it.
    Adopt(original);

    g_ArrayOwner = &other;
    // The array is copied even though nothing else shares it, since the owner differs. The copy
    // grows to three elements for index 2 and takes the new owner.
    ASSERT_TRUE(Array_GetElement(&slot, &a, nullptr, 2, true, true));
    EXPECT_NE(a.arr, original);
    EXPECT_EQ(a.arr->owner, &other);
    EXPECT_EQ(a.arr->length, 3);
    EXPECT_EQ(ElementReal(&a, 0), 1.0);
    EXPECT_EQ(original->refCount, 0);
}

// With the switch off, neither the owner nor the sharing matters. The three ways of writing used
// here reach the one record, and the growth to three elements made through b shows in a as well.
TEST_F(ArrayFixture, WithoutCopyOnWriteWritesGoThroughTheSharedArray) {
    ZBObjectBase creator(0, VALUE_UNSET);
    ZBObjectBase other(0, VALUE_UNSET);
    g_ArrayOwner = &creator;
    RValue& a = Keep(Numbers({1, 2}));
    RValue& b = Keep(Undefined());
    Value_Assign(&b, &a);

    g_ArrayOwner = &other;
    RValue one = Real(100);
    Value_SetArrayElement(&b, &one, nullptr, 0);
    RValue* slot = Array_PrepareForWrite(&b, 1);
    Value_SetReal(slot, 200);
    RValue handed = Undefined();
    ASSERT_TRUE(Array_GetElement(&handed, &b, nullptr, 2, true, true));

    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(ElementReal(&a, 0), 100.0);
    EXPECT_EQ(ElementReal(&a, 1), 200.0);
    EXPECT_EQ(a.arr->length, 3);
}

TEST_F(ArrayCopyOnWrite, CopyRangeCopiesWithReferences) {
    ZBObjectBase owner(0, VALUE_UNSET);
    RValue& text = Keep(Text("shared"));
    RValue& inner = Keep(Numbers({7}));
    RValue& source = Keep(Undefined());
    Value_SetArrayElement(&source, &text, nullptr, 0);
    Value_SetArrayElement(&source, &inner, nullptr, 1);
    RValue three = Real(3);
    Value_SetArrayElement(&source, &three, nullptr, 2);
    // Copying gives up one reference to the source, so a spare one is added by hand and the count
    // ends at 1.
    source.arr->refCount = 2;  // as if another value shared it
    ASSERT_EQ(text.str->refCount, 2);
    ASSERT_EQ(inner.arr->refCount, 2);

    // The string and the inner array are shared, not duplicated: each had two holders, the kept
    // value and the source element, and gets a third in the copy.
    ArrayData* whole = Array_CopyRange(source.arr, &owner, 0, kArrayWholeLength);
    Adopt(whole);
    EXPECT_EQ(whole->length, 3);
    EXPECT_EQ(whole->owner, &owner);
    EXPECT_EQ(whole->refCount, 1);
    EXPECT_EQ(source.arr->refCount, 1);
    EXPECT_EQ(whole->elements[0].str, text.str);
    EXPECT_EQ(text.str->refCount, 3);
    EXPECT_EQ(whole->elements[1].arr, inner.arr);
    EXPECT_EQ(inner.arr->refCount, 3);
    EXPECT_EQ(whole->elements[2].real, 3.0);

    // A part, and a range that runs past the end (cut to the source).
    ArrayData* part = Array_CopyRange(source.arr, &owner, 1, 1);
    Adopt(part);
    ASSERT_EQ(part->length, 1);
    EXPECT_EQ(part->elements[0].arr, inner.arr);
    // Start 2 with ten elements asked for leaves just one, as the source has three. The start of 5
    // further down lies past the end and gives an empty array with no element block.
    ArrayData* cut = Array_CopyRange(source.arr, &owner, 2, 10);
    Adopt(cut);
    ASSERT_EQ(cut->length, 1);
    EXPECT_EQ(cut->elements[0].real, 3.0);
    ArrayData* none = Array_CopyRange(source.arr, &owner, 5, kArrayWholeLength);
    Adopt(none);
    EXPECT_EQ(none->length, 0);
    EXPECT_EQ(none->elements, nullptr);
}

// ---- immutable arrays ----

TEST_F(ArrayFixture, WritingAnImmutableArrayReportsAndStillWrites) {
    RValue& a = Keep(Numbers({1, 2}));
    a.arr->flags |= ARRAY_FLAG_IMMUTABLE;
    RValue nine = Real(9);

    RValue* slot = Array_PrepareForWrite(&a, 0);
    ASSERT_NE(slot, nullptr);
    Value_SetReal(slot, 8);
    Value_SetArrayElement(&a, &nine, nullptr, 1);
    Array_EnsureSlot(&a, &nine, nullptr, 3);
    ASSERT_EQ(g_reports.size(), 3u);
    for (const std::string& text : g_reports) EXPECT_EQ(text, "Unable to write to immutable array");
    EXPECT_EQ(ElementReal(&a, 0), 8.0);
    EXPECT_EQ(ElementReal(&a, 1), 9.0);
    EXPECT_EQ(a.arr->length, 4);
}

// With a handler that throws, the report leaves each call midway. The 9 is not stored, as element
// 0 is still 1, and a root pushed by the call has to be popped on the way out.
TEST_F(ArrayFixture, AReportThatUnwindsLeavesTheRootStackBalanced) {
    RValue& a = Keep(Numbers({1, 2}));
    a.arr->flags |= ARRAY_FLAG_IMMUTABLE;
    Error_SetReportHandler(ThrowReport);
    RValue nine = Real(9);
    EXPECT_THROW(Array_PrepareForWrite(&a, 0), ScriptError);
    EXPECT_THROW(Value_SetArrayElement(&a, &nine, nullptr, 0), ScriptError);
    EXPECT_THROW(Array_EnsureSlot(&a, &nine, nullptr, 0), ScriptError);
    EXPECT_EQ(ElementReal(&a, 0), 1.0);
    // TearDown checks the depth.
}

// ---- elements that are property accessors ----

void TenfoldIndexGetter(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_SetReal(result, 10.0 * static_cast<double>(args[0].i64));
}

void ThrowingSetter(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { throw ScriptError("setter"); }

TEST_F(ArrayFixture, AccessorElementsRunTheirGetterAndSetter) {
    ZBObjectBase self(0, VALUE_UNSET);
    RValue& a = Keep(Numbers({1, 2}));
    RValue& result = Keep(Undefined());
    ZBObjectBase* accessor = Accessor_Create(nullptr, TenfoldIndexGetter, ThrowingSetter);
    Value_SetObject(&a.arr->elements[1], accessor);

    ASSERT_TRUE(Array_GetElement(&result, &a, &self, 1, false, false));
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.real, 10.0);

    // A setter that unwinds leaves the holder off the root stack (TearDown
    // checks the depth) and the element in place.
    RValue nine = Real(9);
    EXPECT_THROW(Value_SetArrayElement(&a, &nine, &self, 1), ScriptError);
    EXPECT_THROW(Array_EnsureSlot(&a, &nine, &self, 1), ScriptError);
    EXPECT_EQ(a.arr->elements[1].obj, accessor);
    // The fixture collects array holders only, so the test frees the accessor itself.
    GC_FreeObject(accessor, false);
}

}  // namespace
