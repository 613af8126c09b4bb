// Value serialisation and the saved-globals block: the byte form of each kind,
// the round trip of a block, and the refusal of blocks that do not belong to
// this game or do not hold what they claim.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/SaveBytes.h"

namespace {

using namespace vt;

using Bytes = std::vector<uint8_t>;

// ---- building byte blocks by hand ----

void U32(Bytes* b, uint32_t v) {
    // The lowest byte goes first whatever the host's byte order is: VALUE 0x00FFFFFF is pushed as
    // FF FF FF 00.
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// A negative number keeps its two's complement bits, so -1 becomes FF FF FF FF.
void S32(Bytes* b, int32_t v) { U32(b, static_cast<uint32_t>(v)); }
void U64(Bytes* b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The double's bits are copied unchanged, not converted: 1.5 is 0x3FF8000000000000, so its bytes
// end in F8 3F.
void F64(Bytes* b, double d) {
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    U64(b, bits);
}
// Takes 12 bytes, four for the kind and eight for the double; the tests that patch a block by
// offset count on this size.
void RealValue(Bytes* b, double d) {
    U32(b, VALUE_REAL);
    F64(b, d);
}

// The bytes are copied out because the buffer frees its memory when it goes out of scope. A failed
// write fails the test but still returns what was written up to then.
Bytes Written(const RValue& value) {
    ByteBuffer buffer;
    EXPECT_TRUE(Value_WriteToBuffer(&value, &buffer));
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

Bytes SavedGlobals() {
    ByteBuffer buffer;
    EXPECT_TRUE(GlobalVars_Save(&buffer));
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

// Only the name it is registered under matters here; the tests do not look at its result.
void SaveTestBuiltin(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

// A global object with four dense slots in place of the game's, and the
// global-variable flags at their start-up state.
class SaveFixture : public ReportFixture {
protected:
    // The hand-built blocks start with this number as their global count, and FillGlobals fills
    // slots 0 to 2 of the four.
    static constexpr int32_t kDense = 4;

    // The base fixture is set up first, and the game's global object is kept aside before the
    // pointer is replaced. Saving and loading go through g_GlobalObject, so from here on they work
    // on the test's object.
    void SetUp() override {
        ReportFixture::SetUp();
        m_saved = g_GlobalObject;
        m_global = ZBObjectBase_Alloc(kDense, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
        Struct_SetupPlain(m_global);
        g_GlobalObject = m_global;
        GlobalFlags_Init();
        // A static, because the fixture is built anew for each test while the routine is to be
        // registered once in the process.
        static bool registered = false;
        if (!registered) Builtin_Register("savetest_builtin", SaveTestBuiltin, 0);
        registered = true;
    }

    // The game's object is put back before the test's one is freed, so g_GlobalObject does not
    // point at a freed object. The flags are initialised again because a test may have loaded a
    // block that set some.
    void TearDown() override {
        g_GlobalObject = m_saved;
        GC_FreeObject(m_global, false);
        GlobalFlags_Init();
        ReportFixture::TearDown();
    }

    int32_t Id(const char* name) { return Variable_GetMemberId(nullptr, name); }

    // The globals of a small game: every kind the block carries, nested
    // arrays, an array value without record, a struct (which cannot be saved)
    // and an unset global named like a built-in routine.
    void FillGlobals() {
        RValue text = Text("player one");
        RValue list = ArrayOf(Array_Create());
        RValue items[] = {Real(1), Text("a"), Int32(-3), Int64(1LL << 40), Ref(REF_SPRITE, 12), Undefined()};
        // Elements 0 to 5 take one kind each; the inner array set below becomes element 6, so the
        // list ends with seven elements.
        for (int32_t i = 0; i < 6; ++i) Value_SetArrayElement(&list, &items[i], nullptr, i);
        RValue inner = ArrayOf(Array_Create());
        RValue two = Real(2);
        Value_SetArrayElement(&inner, &two, nullptr, 0);
        Value_SetArrayElement(&list, &inner, nullptr, 6);
        SetSlot(0, Real(3.25));
        SetSlot(1, text);
        SetSlot(2, list);
        // slot 3 stays unset
        m_global->AddValueAtId(Id("savetest_score"), &items[0], kPropertyPut);
        m_global->AddValueAtId(Id("savetest_name"), &text, kPropertyPut);
        m_global->AddValueAtId(Id("savetest_list"), &list, kPropertyPut);
        RValue none = ArrayOf(nullptr);  // an array value without record, values after it
        m_global->AddValueAtId(Id("savetest_none"), &none, kPropertyPut);
        RValue bag = Object(NewPlainStruct());
        m_global->AddValueAtId(Id("savetest_bag"), &bag, kPropertyPut);
        // Makes the cell without giving it a value. Its name is that of the registered routine,
        // and the save writes such a cell with the kind of an object instead of unset.
        m_global->GetOrCreateVarSlot(Id("savetest_builtin"));  // unset
        // Releases the local hold on the two texts; the array and the global cells still use them
        // when the block is saved later.
        Value_Free(&items[1]);
        Value_Free(&text);
    }

    // The old content is released before the copy, so a string or array in the slot is not lost.
    // The value passed must not be the slot itself, which is already freed when the copy is made.
    void SetSlot(int32_t i, const RValue& value) {
        Value_Free(&m_global->slots[i]);
        Value_CopyInto(&m_global->slots[i], &value);
    }

    ZBObjectBase* m_global = nullptr;
    // The global object that was in place before the test; TearDown puts it back.
    ZBObjectBase* m_saved = nullptr;
};

using Save = SaveFixture;

TEST_F(Save, EachKindHasItsByteForm) {
    struct Case {
        const char* what;
        RValue value;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // The order of these calls matters: the clean-up at the end of the test finds the string by
    // its index.
    auto add = [&](const char* what, RValue value, std::initializer_list<uint8_t> bytes) {
        cases.push_back({what, value, Bytes(bytes)});
    };
    add("real 1.5", Real(1.5), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    add("int32 -2", Int32(-2), {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF});
    // A bool is stored as a double, not as one byte: 1.0 is 0x3FF0000000000000, hence the F0 3F at
    // the end.
    add("bool true", Bool(1), {13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    add("int64", Int64(0x0102030405060708LL), {10, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1});
    // The 64 bits go out lowest byte first: index 5 fills the first four bytes, and the upper
    // half, 0x01000001, the last four.
    add("reference", Ref(REF_SPRITE, 5), {15, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 1});
    add("string", Text("hi"), {1, 0, 0, 0, 'h', 'i', 0});
    add("undefined", Undefined(), {5, 0, 0, 0});
    // The kind alone, 0x00FFFFFF, with no payload after it.
    add("unset", Unset(), {0xFF, 0xFF, 0xFF, 0});
    // Only the kind is written, none of the members, which is why reading it back can give no more
    // than undefined.
    add("struct", Object(NewPlainStruct()), {6, 0, 0, 0});
    add("array without record", ArrayOf(nullptr), {2, 0, 0, 0, 0, 0, 0, 0});  // read back as empty
    RValue pair = ArrayOf(Array_Create());
    RValue one = Real(1), two = Real(2);
    Value_SetArrayElement(&pair, &one, nullptr, 0);
    Value_SetArrayElement(&pair, &two, nullptr, 1);
    // Kind, length, then each element as a complete value with its own kind: 4 + 4 + 2 * 12 = 32
    // bytes.
    add("array of two reals", pair,
        {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40});

    for (Case& c : cases) {
        EXPECT_EQ(Written(c.value), c.bytes) << c.what;
        ByteBuffer buffer(c.bytes.data(), c.bytes.size());
        // Starts as a real that no case holds, so a read that returned true without setting the
        // value would show up.
        RValue back = Real(99);
        ASSERT_TRUE(Value_ReadFromBuffer(&back, &buffer)) << c.what;
        // Values follow each other without separators, so a read has to end exactly where the
        // value does or the next one would be misread.
        EXPECT_EQ(buffer.Tell(), c.bytes.size()) << c.what;
        uint32_t kind = Value_Kind(&c.value);
        if (kind == VALUE_OBJECT) {
            EXPECT_EQ(Value_Kind(&back), VALUE_UNDEFINED) << c.what;  // a struct cannot come back
        } else if (kind == VALUE_ARRAY && c.value.arr != nullptr) {
            ASSERT_EQ(Value_Kind(&back), VALUE_ARRAY);
            EXPECT_NE(back.arr, c.value.arr);  // a new array
            // Element values are compared through their bytes: writing the new array again must
            // give the block it was read from.
            EXPECT_EQ(Written(back), c.bytes);
        } else if (kind == VALUE_ARRAY) {
            ASSERT_EQ(Value_Kind(&back), VALUE_ARRAY) << c.what;
            ASSERT_NE(back.arr, nullptr) << c.what;
            EXPECT_EQ(back.arr->length, 0) << c.what;
        } else if (kind == VALUE_STRING) {
            EXPECT_STREQ(Value_GetText(&back), "hi");
            EXPECT_NE(back.str, c.value.str);
        } else {
            EXPECT_EQ(back.kind, c.value.kind) << c.what;
            // These two kinds have no payload in the block, so their bits say nothing after a
            // read.
            if (kind != VALUE_UNDEFINED && kind != VALUE_UNSET) {
                EXPECT_EQ(back.bits, c.value.bits) << c.what;
            }
        }
        Value_Free(&back);
    }
    // Index 5 is the string case; a case added before it shifts this index.
    Value_Free(&cases[5].value);
}

TEST_F(Save, BytesThatHoldNoValueAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each entry breaks off or lies at one point. In the length past the data, 10 27 00 00 is
    // 0x2710, so 10000 elements are claimed with four bytes left.
    std::vector<Case> cases = {
        {"nothing", {}},
        {"half a kind", {0, 0}},
        {"unknown kind", {99, 0, 0, 0}},
        {"kind with high bits", {0, 0, 0, 1}},
        {"real cut short", {0, 0, 0, 0, 1, 2, 3}},
        {"string without end", {1, 0, 0, 0, 'a', 'b'}},
        {"negative length", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"length past the data", {2, 0, 0, 0, 0x10, 0x27, 0, 0, 5, 0, 0, 0}},
        {"element cut short", {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    Bytes deep;
    // Runs one past the limit: with a limit of 256 it makes 257 arrays, each holding the next as
    // its only element. Lengths and the innermost value are valid, so depth is the only reason to
    // refuse the block.
    for (int i = 0; i <= kSaveMaxArrayDepth; ++i) {
        U32(&deep, VALUE_ARRAY);
        S32(&deep, 1);
    }
    U32(&deep, VALUE_UNDEFINED);
    cases.push_back({"arrays nested too deep", deep});

    int32_t live = GC_LiveObjectCount();
    for (Case& c : cases) {
        ByteBuffer buffer(c.bytes.data(), c.bytes.size());
        // A real before the call, so the undefined checked below must come from the failed read.
        RValue value = Real(5);
        EXPECT_FALSE(Value_ReadFromBuffer(&value, &buffer)) << c.what;
        EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED) << c.what;
        // A refused read puts the position back to where the value began, even when the kind and
        // part of the payload were already read.
        EXPECT_EQ(buffer.Tell(), 0u) << c.what;
        EXPECT_EQ(GC_LiveObjectCount(), live) << c.what;  // no array was made
    }
}

TEST_F(Save, SavedGlobalsRoundTripByteForByte) {
    FillGlobals();
    // Flags are set only by a loaded save: load a block carrying three.
    Bytes withFlags = SavedGlobals();
    // The flag section as the block holds it: the count 3, then the flags 1, 0 and 1 as 32-bit
    // integers.
    Bytes flags;
    S32(&flags, 3);
    S32(&flags, 1);
    S32(&flags, 0);
    S32(&flags, 1);
    {
        ByteBuffer probe(withFlags.data(), withFlags.size());
        int32_t n;
        RValue v = Undefined();
        probe.Read(kBufferS32, &v);
        n = static_cast<int32_t>(v.real);
        // Dense values differ in length, so the offset of the flags is found by reading past all
        // of them.
        for (int32_t i = 0; i < n; ++i) Value_ReadFromBuffer(&v, &probe);
        Value_Free(&v);
        size_t flagsAt = probe.Tell();
        // The section to replace is the count plus four bytes for each flag the game saves now.
        size_t flagBytes = 4 + 4 * static_cast<size_t>(SavedGlobalFlagCount());
        withFlags.erase(withFlags.begin() + flagsAt, withFlags.begin() + flagsAt + flagBytes);
        withFlags.insert(withFlags.begin() + flagsAt, flags.begin(), flags.end());
    }
    ByteBuffer first(withFlags.data(), withFlags.size());
    ASSERT_TRUE(GlobalVars_Load(&first));
    EXPECT_EQ(first.Tell(), withFlags.size());
    EXPECT_EQ(SavedGlobalFlagCount(), 3);
    // Flags are numbered from the first script variable id; the ids just below and just above the
    // three loaded ones read as 0.
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId), 1);
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId + 1), 0);
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId + 2), 1);
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId - 1), 0);
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId + 3), 0);
    Bytes saved = SavedGlobals();
    EXPECT_EQ(saved, withFlags);

    // Other values in every global, then the block again: the same globals.
    for (int32_t i = 0; i < kDense; ++i) SetSlot(i, Real(-1));
    RValue other = Real(-1);
    for (const char* name : {"savetest_score", "savetest_name", "savetest_list"}) {
        m_global->AddValueAtId(Id(name), &other, kPropertyPut);
    }
    // Differs from the flags a put gives, so the check after the load can tell kept flags from
    // ones set anew.
    m_global->FindVarById(Id("savetest_score"))->flags = 1;
    ByteBuffer again(saved.data(), saved.size());
    ASSERT_TRUE(GlobalVars_Load(&again));
    EXPECT_EQ(SavedGlobals(), saved);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_STREQ(Value_GetText(&m_global->slots[1]), "player one");
    EXPECT_EQ(Value_Kind(&m_global->slots[3]), VALUE_UNSET);
    EXPECT_EQ(m_global->FindVarById(Id("savetest_score"))->flags, 1u);  // a variable keeps its flags
    EXPECT_EQ(Value_Kind(m_global->FindVarById(Id("savetest_bag"))), VALUE_OBJECT);  // the struct stays
    EXPECT_NE(m_global->FindVarById(Id("savetest_bag"))->obj, nullptr);

    // The unset global named like a built-in was written as a method value.
    Bytes bytes = SavedGlobals();
    Bytes expected;
    S32(&expected, Id("savetest_builtin"));
    // An entry is the id followed by the value, so these eight bytes can be searched for in the
    // block. An unset value would have 0x00FFFFFF in place of the object kind.
    U32(&expected, VALUE_OBJECT);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());

    Variables_Reset();
    EXPECT_EQ(SavedGlobalFlagCount(), 0);
    EXPECT_EQ(GlobalFlags_Get(kFirstScriptVariableId), 0);
    BuiltinVar_InitTable();
}

TEST_F(Save, AMapCountThatDiffersOnlyReports) {
    FillGlobals();
    RValue extra = Real(8);
    int32_t extraId = Id("savetest_extra");
    // Added with flags 0, so the kPropertyPut found at the end can only come from the cell the
    // load makes.
    m_global->AddValueAtId(extraId, &extra, 0);
    Bytes saved = SavedGlobals();
    // The block now lists one variable more than the map holds. That difference is reported, but
    // the load goes on and returns true.
    m_global->varMap->Remove(extraId);  // the running game lacks it (its cell stays with the test)
    ByteBuffer buffer(saved.data(), saved.size());
    EXPECT_TRUE(GlobalVars_Load(&buffer));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Save game format has changed");
    RValue* made = m_global->FindVarById(extraId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->real, 8.0);
    EXPECT_EQ(made->flags, kPropertyPut);  // unset before: flags 7
}

TEST_F(Save, MembersTheRuntimeDefinesAreNotReplaced) {
    // A member the runtime defines on the global object, as the container of
    // every managed object is: a block that gives it a number leaves it alone.
    ZBObjectBase* engine = NewPlainStruct();
    // The builtin flags are what set this member apart from the globals that scripts put there.
    m_global->AddObject("savetest_engine", engine, kPropertyBuiltin);
    const Bytes saved = SavedGlobals();
    Bytes entry;
    S32(&entry, Id("savetest_engine"));
    U32(&entry, VALUE_OBJECT);
    auto at = std::search(saved.begin(), saved.end(), entry.begin(), entry.end());
    // The position is used to split the block below, so the test stops here if the entry was not
    // found.
    ASSERT_NE(at, saved.end());
    Bytes damaged(saved.begin(), at);
    S32(&damaged, Id("savetest_engine"));
    U32(&damaged, VALUE_REAL);
    F64(&damaged, 5);
    // The old entry took 8 bytes and the new one takes 16 (id, kind, double); the rest of the
    // block is appended from behind the old entry, unchanged.
    damaged.insert(damaged.end(), at + long(entry.size()), saved.end());
    ByteBuffer buffer(damaged.data(), damaged.size());
    EXPECT_TRUE(GlobalVars_Load(&buffer));
    // The number is skipped, not applied, but its bytes are still consumed, so the entries behind
    // it are read from the right place.
    EXPECT_EQ(buffer.Tell(), damaged.size());
    const RValue* kept = m_global->FindVarById(Id("savetest_engine"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Value_Kind(kept), VALUE_OBJECT);
    EXPECT_EQ(kept->obj, engine);
}

TEST_F(Save, BlocksThatDoNotFitAreRefusedWholeAndChangeNothing) {
    FillGlobals();
    Bytes good = SavedGlobals();
    int32_t scoreId = Id("savetest_score");

    // Blocks built by hand around one fault each: four dense values, flags,
    // then one map entry.
    auto block = [&](int32_t n, const Bytes& dense, int32_t m, int32_t k, int32_t id, const Bytes& value) {
        Bytes b;
        S32(&b, n);
        b.insert(b.end(), dense.begin(), dense.end());
        S32(&b, m);
        // A large count is written without its flags, so 1000000 claims far more data than the
        // block has; a negative count writes none either.
        for (int32_t i = 0; i < m && m < 100; ++i) S32(&b, 0);
        S32(&b, k);
        // Exactly one entry follows whatever k says, so k = 500 runs past the end of the data.
        S32(&b, id);
        b.insert(b.end(), value.begin(), value.end());
        return b;
    };
    Bytes fourReals, real;
    for (int i = 0; i < 4; ++i) RealValue(&fourReals, i);
    RealValue(&real, 1);
    Bytes badKind = fourReals;
    // Each real takes 12 bytes, so byte 12 is the lowest kind byte of slot 1, and the report is
    // expected to name slot 1 and kind 99.
    badKind[12] = 99;  // the second value's kind
    Bytes negativeLength, hugeLength, deep;
    U32(&negativeLength, VALUE_ARRAY);
    S32(&negativeLength, -1);
    U32(&hugeLength, VALUE_ARRAY);
    S32(&hugeLength, 0x7FFFFFFF);
    for (int i = 0; i <= kSaveMaxArrayDepth; ++i) {
        U32(&deep, VALUE_ARRAY);
        S32(&deep, 1);
    }
    U32(&deep, VALUE_UNDEFINED);

    struct Case {
        const char* what;
        Bytes bytes;
        const char* report;
    };
    std::vector<Case> cases = {
        {"another game's global count", block(3, fourReals, 0, 1, scoreId, real), "Save game format has changed"},
        {"unknown kind", block(4, badKind, 0, 1, scoreId, real), "global slot 1: unknown value kind 99"},
        {"negative array length", block(4, fourReals, 0, 1, scoreId, negativeLength), "array length -1"},
        {"array longer than the data", block(4, fourReals, 0, 1, scoreId, hugeLength), "array length 2147483647"},
        {"arrays nested too deep", block(4, fourReals, 0, 1, scoreId, deep), "nested deeper than 256"},
        {"negative flag count", block(4, fourReals, -1, 1, scoreId, real), "-1 global flags"},
        {"flag count past the data", block(4, fourReals, 1000000, 1, scoreId, real), "1000000 global flags"},
        {"negative variable count", block(4, fourReals, 0, -2, scoreId, real), "-2 global variables"},
        {"variable count past the data", block(4, fourReals, 0, 500, scoreId, real), "500 global variables"},
        {"negative id", block(4, fourReals, 0, 1, -7, real), "has id -7"},
        {"id between the ranges", block(4, fourReals, 0, 1, 50000, real), "has id 50000"},
        {"id no name has", block(4, fourReals, 0, 1, 0x7FFFFFF0, real), "names no variable"},
    };
    // Every block cut short, down to nothing.
    for (size_t size = 0; size < good.size(); size += (size < 64 ? 1 : 7)) {
        // Cuts at each size up to 64 and then at every seventh byte (71, 78, ...), which keeps the
        // number of loads down. The full size is not reached, so each of these blocks lacks at
        // least one byte.
        cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)), "corrupt"});
    }

    int32_t live = GC_LiveObjectCount();
    for (Case& c : cases) {
        // Cleared for each case, so the count of one below means this block gave exactly one
        // report.
        g_reports.clear();
        ByteBuffer buffer(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(GlobalVars_Load(&buffer)) << c.what << " " << c.bytes.size();
        EXPECT_EQ(buffer.Tell(), 0u) << c.what;
        ASSERT_EQ(g_reports.size(), 1u) << c.what << " " << c.bytes.size();
        EXPECT_NE(g_reports[0].find(c.report), std::string::npos) << c.what << ": " << g_reports[0];
        EXPECT_EQ(GC_LiveObjectCount(), live) << c.what;
        // The map entries come after the flags in a block, so a bad id is met late; the flags must
        // still be as they were at start-up, as must the values compared after the loop.
        EXPECT_EQ(SavedGlobalFlagCount(), kGlobalFlagsStartCount) << c.what;
    }
    EXPECT_EQ(SavedGlobals(), good);  // nothing changed
}

TEST_F(Save, AnArrayThatHoldsItselfIsNotWritten) {
    RValue loop = ArrayOf(Array_Create());
    Value_SetArrayElement(&loop, &loop, nullptr, 0);  // element 0 is the array itself
    // Makes sure the element refers to the same array and not to a copy, since a copy would end
    // the nesting and the save could succeed.
    ASSERT_EQ(loop.arr->elements[0].arr, loop.arr);
    SetSlot(0, loop);
    ByteBuffer buffer;
    // The array has no innermost level, so the depth limit is what ends the writing; the save then
    // fails with a single report.
    EXPECT_FALSE(GlobalVars_Save(&buffer));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("nested deeper than 256"), std::string::npos);
}

}  // namespace
