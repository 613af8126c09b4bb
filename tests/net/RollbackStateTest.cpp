// The rollback state: its bytes as written, the restore into the room, the
// refusal of damaged states, the lone values of preferences, the reference
// scan and the diff report.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/net/Rollback_State.h"
#include "runner/object/Instance_Create.h"
#include "runner/code/Kwl.h"
#include "runner/code/Code_Function.h"
#include "runner/function/Function_Method.h"
#include "runner/run/Random.h"
#include "runner/sequence/AnimCurve.h"
#include "tests/net/RollbackFixture.h"

using rbtest::Obj;
using rbtest::RollbackGame;

namespace {

// The two numbers are positions in the list that SetUp hands to LoadRollback, so oBox must stay
// first and oPlain second there.
constexpr int32_t kBox = 0;    // managed
constexpr int32_t kPlain = 1;  // not managed

// Counted by the two oBox events below, so a test can tell which of them a removal ran.
int32_t g_cleanups = 0;
int32_t g_destroys = 0;

}  // namespace

KWL_EVENT(kwl_Object_oBox_CleanUp_0) { ++g_cleanups; }
KWL_EVENT(kwl_Object_oBox_Destroy_0) { ++g_destroys; }

namespace {

// Fixture for the whole state format: it loads one managed and one unmanaged object and wraps the
// session listener's save and load, so the tests use the same entry points as a session does.
class State : public RollbackGame {
protected:
    // The base set-up has to run before LoadRollback. The counters are globals that outlive a
    // test, so they are zeroed here or one test's events would leak into the next.
    void SetUp() override {
        RollbackGame::SetUp();
        g_cleanups = g_destroys = 0;
        // The event strings must match the KWL_EVENT names above letter for letter, since the
        // object refers to its handlers by name.
        Obj box{"oBox", -1, {{EVENT_CLEANUP, 0, "kwl_Object_oBox_CleanUp_0"}, {EVENT_DESTROY, 0, "kwl_Object_oBox_Destroy_0"}}};
        box.managed = true;
        ASSERT_TRUE(LoadRollback({box, Obj{"oPlain"}}));
    }

    // Saves through the listener and fills ids with the ids of the written instances, in the order
    // of their records. EXPECT is used because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns one.
    std::vector<uint8_t> Save(std::vector<int32_t>* ids) {
        std::vector<uint8_t> state;
        EXPECT_TRUE(Rollback_GetSessionListener()->SaveState(&state, ids));
        return state;
    }
    // With ids, records are put back into the instances that carry those ids; with a null list new
    // instances are made instead. The result is false when the state is refused.
    bool LoadState(const std::vector<uint8_t>& state, const std::vector<int32_t>* ids) {
        return Rollback_GetSessionListener()->LoadState(state.data(), state.size(), ids);
    }

    static ZBObjectBase* NewStruct() { return Rollback_NewStruct(); }
    // A missing or unset variable reads as -1. A test that wants to prove a variable is present
    // must therefore store some other number.
    static double Member(ZBObjectBase* o, const char* name) {
        RValue* cell = o->FindVarByName(name);
        return cell != nullptr && Value_Kind(cell) != VALUE_UNSET ? Value_AsReal(cell) : -1;
    }
};

// The instance section of one instance, starting at its record's variables.
size_t VariablesAt(const std::vector<uint8_t>& state) {
    // frame, room, count, then the record's fixed fields and no path.
    return 8 + 4 + 4 + 4 + 4 * 32 + 4 * 12 + 4 + 2 + 4;
}

// Changes everything the state covers after the save, and some things it does not, then checks
// which of them the load turns back.
TEST_F(State, SaveAndLoadBringTheInstancesBack) {
    CInstance* a = Create(kBox, 10, 20);
    CInstance* plain = Create(kPlain, 5, 5);
    a->AddReal("hp", 3, kPropertyPut);
    a->SetAlarm(3, 10);
    Random_SetSeed(99);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> state = Save(&ids);
    // The unmanaged instance is not in the list: the state holds managed instances.
    ASSERT_EQ(ids, std::vector<int32_t>{a->id});
    // Drawn after the save, so this number comes from the saved generator state. The load must
    // rewind the generator for the last check to draw the same number again.
    const uint32_t draw = Random_Next();

    a->x = 400;
    a->AddReal("hp", 1, kPropertyPut);
    a->AddReal("later", 7, kPropertyPut);
    plain->x = 77;
    // This instance is managed but its id is not in the saved list, so the load has to remove it.
    CInstance* made = Create(kBox);
    made->instanceFlags |= kInstCleanupAllowed;
    ASSERT_TRUE(LoadState(state, &ids));

    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(Member(a, "hp"), 3);
    EXPECT_EQ(a->GetAlarm(3), 10);
    // Alarm 2 was never set; it must come back as -1, not as 0 or as a neighbour's value.
    EXPECT_EQ(a->GetAlarm(2), -1);
    // A variable made after the save is gone again; unmanaged instances are left alone.
    EXPECT_EQ(Member(a, "later"), -1);
    EXPECT_EQ(plain->x, 77);
    // The instance made after the save gets its clean-up event, not its destroy event.
    EXPECT_NE(made->instanceFlags & kInstDestroyed, 0u);
    EXPECT_EQ(g_cleanups, 1);
    EXPECT_EQ(g_destroys, 0);
    EXPECT_EQ(Random_Next(), draw);
}

// Three destroys are queued around a state saved at frame 4: one at frame 4 and two at frame 6.
// The load keeps the first in the queue and takes the other two out, so the pending count goes
// from 3 to 1.
TEST_F(State, DestroysAskedForAfterTheSavedFrameAreUndone) {
    CInstance* saved = Create(kBox);
    std::vector<int32_t> ids;
    // Must be set before the save, because the load compares the frame of each queued destroy with
    // the frame written into the state.
    Rollback_State().currentFrame = 4;
    const std::vector<uint8_t> state = Save(&ids);
    CInstance* early = Create(kBox);
    CInstance* late = Create(kBox);
    // While this flag is set, Instance_Destroy queues its request under the current
    // g_RoomRollbackFrame. That is why the frame is changed between the calls.
    g_RollbackDeferDestroy = true;
    g_RoomRollbackFrame = 4;
    Instance_Destroy(early, early, early->id, true, false);
    g_RoomRollbackFrame = 6;
    Instance_Destroy(saved, saved, saved->id, true, false);
    Instance_Destroy(late, late, late->id, true, false);
    g_RollbackDeferDestroy = false;
    // Nothing has been destroyed yet. The flag is already off here, so the load runs without
    // deferral.
    ASSERT_EQ(g_PendingDestroyCount, 3);
    ASSERT_TRUE(LoadState(state, &ids));
    // The saved instance lives again, the later destroy runs now (without
    // its destroy event), the one asked for by the saved frame stays pending.
    EXPECT_TRUE(saved->IsLive());
    EXPECT_NE(late->instanceFlags & kInstDestroyed, 0u);
    EXPECT_NE(early->instanceFlags & kInstDestroyPending, 0u);
    EXPECT_EQ(g_PendingDestroyCount, 1);
    EXPECT_EQ(g_destroys, 0);
}

TEST_F(State, WithoutAnIdListEverySavedInstanceIsMadeAnew) {
    // Position and variable both carry the loop number, so a mix-up in the order of records, or
    // variables landing in the wrong instance, shows up below.
    for (int i = 0; i < 3; ++i) Create(kBox, float(i), 0)->AddReal("n", i, kPropertyPut);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> state = Save(&ids);
    ASSERT_TRUE(LoadState(state, nullptr));
    const auto boxes = Managed();
    ASSERT_EQ(boxes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[size_t(i)]->objectIndex, kBox);
        EXPECT_EQ(boxes[size_t(i)]->x, float(i));
        EXPECT_EQ(Member(boxes[size_t(i)], "n"), i);
        // A fresh id shows that the old instance was replaced and not refilled.
        EXPECT_NE(boxes[size_t(i)]->id, ids[size_t(i)]);
    }
}

// Covers an object reached from two instances, an object holding itself, and an instance holding
// itself. Each needs the reader to find the object already made instead of making a second one.
TEST_F(State, SharedStructsAreWrittenOnceAndStaySharedWhenRead) {
    CInstance* a = Create(kBox);
    CInstance* b = Create(kBox);
    ZBObjectBase* shared = NewStruct();
    shared->AddReal("v", 4, kPropertyPut);
    // The struct now contains itself. A writer that wrote its content at each mention would never
    // come to an end.
    shared->AddObject("me", shared, kPropertyPut);
    a->AddObject("s", shared, kPropertyPut);
    b->AddObject("s", shared, kPropertyPut);
    a->AddObject("self", a, kPropertyPut);
    RValue ref;
    Value_InitRefTyped(&ref, REF_INSTANCE, b->id);
    a->AddValue("other", &ref, kPropertyPut);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> state = Save(&ids);
    ASSERT_TRUE(LoadState(state, nullptr));
    const auto boxes = Managed();
    // Still two, so the instances that were alive before the load are gone.
    ASSERT_EQ(boxes.size(), 2u);
    ZBObjectBase* s0 = boxes[0]->FindVarByName("s")->obj;
    ZBObjectBase* s1 = boxes[1]->FindVarByName("s")->obj;
    EXPECT_EQ(s0, s1);
    EXPECT_EQ(s0->FindVarByName("me")->obj, s0);
    EXPECT_STREQ(s0->className, "___struct___");
    EXPECT_EQ(Member(s0, "v"), 4);
    EXPECT_EQ(boxes[0]->FindVarByName("self")->obj, boxes[0]);
    // Without an id list a reference keeps the position it was written as.
    EXPECT_EQ(Value_RefIndex(boxes[0]->FindVarByName("other")), 1);
}

TEST_F(State, AnimationCurvesSurviveSaveAndRestore) {
    CAnimCurve* curve = AnimCurveManager::Create();
    ASSERT_NE(curve, nullptr);
    curve->name = Seq_CopyText("jump");
    // Builds a channel from (x, value) pairs. The caller gets a raw pointer and hands it on, to
    // the curve or to a variable.
    auto channel = [](const char* name, int32_t type, std::vector<std::pair<float, float>> points) {
        auto* c = new CAnimCurveChannel();
        c->name = Seq_CopyText(name);
        c->type = type;
        c->iterations = 8;
        for (auto& [x, y] : points) {
            auto* p = new CCurvePoint();
            p->posx = x;
            p->value = y;
            // Given a value other than zero so that the test can see this field come back as well
            // as posx and value.
            p->outX = 0.25f;
            c->points.push_back(p);
        }
        return c;
    };
    curve->SetChannels({channel("height", 0, {{0, 0}, {1, 10}}), channel("tilt", kCurveTypeBezier, {{0, 1}, {0.5f, 2}, {1, 3}})});
    CInstance* a = Create(kBox);
    a->AddObject("curve", curve, kPropertyPut);
    // A channel held on its own is written with its own content.
    a->AddObject("lone", channel("lone", 1, {{0, 5}}), kPropertyPut);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> state = Save(&ids);
    ASSERT_TRUE(RollbackState_Check(state.data(), state.size(), kRollbackRandomStateBytes));

    // Spoils the live curve after the save. If the load kept this object, the half-way value
    // checked below would be 49.5 instead of 5.
    curve->channels[0]->points[1]->value = 99;
    a->AddReal("curve", 0, kPropertyPut);
    a->AddReal("lone", 0, kPropertyPut);
    ASSERT_TRUE(LoadState(state, &ids));

    RValue* cell = a->FindVarByName("curve");
    ASSERT_TRUE(cell != nullptr && Value_Kind(cell) == VALUE_OBJECT && cell->obj != nullptr);
    ASSERT_EQ(cell->obj->kind, kObjectKindAnimCurve);
    auto* back = static_cast<CAnimCurve*>(cell->obj);
    EXPECT_STREQ(back->name, "jump");
    // A curve made by the reader must also be entered in the manager's table, not just hang from
    // the variable.
    EXPECT_TRUE(AnimCurveManager::Contains(back));
    ASSERT_EQ(back->channels.size(), 2u);
    EXPECT_STREQ(back->channels[0]->name, "height");
    EXPECT_EQ(back->channels[0]->iterations, 8);
    // Half-way between the points (0, 0) and (1, 10) gives 5, which checks both points and the
    // channel type at once.
    EXPECT_FLOAT_EQ(back->channels[0]->Evaluate(0.5f), 5.0f);
    EXPECT_EQ(back->channels[1]->type, kCurveTypeBezier);
    ASSERT_EQ(back->channels[1]->points.size(), 3u);
    EXPECT_FLOAT_EQ(back->channels[1]->points[2]->value, 3.0f);
    EXPECT_FLOAT_EQ(back->channels[1]->points[2]->outX, 0.25f);
    RValue* lone = a->FindVarByName("lone");
    ASSERT_TRUE(lone != nullptr && Value_Kind(lone) == VALUE_OBJECT && lone->obj != nullptr);
    ASSERT_EQ(lone->obj->kind, kObjectKindCurveChannel);
    EXPECT_FLOAT_EQ(static_cast<CAnimCurveChannel*>(lone->obj)->points.at(0)->value, 5.0f);

    // A curve whose point count runs past the state is refused.
    const uint8_t jump[] = {'j', 'u', 'm', 'p', 0};
    // The closing zero is part of the search, so the match is the whole text and not the start of
    // a longer one.
    auto at = std::search(state.begin(), state.end(), std::begin(jump), std::end(jump));
    ASSERT_NE(at, state.end());
    std::vector<uint8_t> damaged = state;
    // Steps from the start of the curve's name to the first channel's point count: 5 bytes of
    // name, two 4-byte fields, 7 bytes for "height" with its zero, two more 4-byte fields, 28
    // bytes in all. A change to the curve format must be followed here, or the damage lands in
    // another field.
    const size_t points = size_t(at - state.begin()) + sizeof jump + 4 + 4 + strlen("height") + 1 + 4 + 4;
    const uint32_t huge = 0x10000000;
    memcpy(&damaged[points], &huge, 4);
    EXPECT_FALSE(RollbackState_Check(damaged.data(), damaged.size(), kRollbackRandomStateBytes));
    // The refused load leaves the instance untouched, so back still points to a live curve and is
    // used again below.
    EXPECT_FALSE(LoadState(damaged, &ids));

    // The diff report walks curves down to their points, and its reading
    // leaves the curve table as it was.
    const int32_t slots = AnimCurveManager::Capacity();
    // The first state holds 10 at this point and the next save holds 12; the report must give both
    // numbers and the full path to them.
    back->channels[0]->points[1]->value = 12;
    const std::vector<uint8_t> changed = Save(&ids);
    RollbackStateDiff().Run(state.data(), state.size(), changed.data(), changed.size());
    EXPECT_TRUE(console.Has("Instance 0 (oBox) diff in varMap.curve.channels[0].points[1]: 10.000000 12.000000\n"))
        << console.text;
    EXPECT_EQ(AnimCurveManager::Capacity(), slots);
    // The variable lets go of the curve before the manager's table is emptied.
    a->AddReal("curve", 0, kPropertyPut);
    AnimCurveManager::Clear();
}

TEST_F(State, ValuesAreWrittenByKind) {
    CInstance* a = Create(kBox);
    CInstance* plain = Create(kPlain);
    RValue value;
    Value_InitBool(&value, 1);
    a->AddValue("flag", &value, kPropertyPut);
    std::vector<int32_t> ids;
    std::vector<uint8_t> state = Save(&ids);
    // The fixed part before the variables is 206 bytes, for a first record without a path. The
    // count is then at 206, the name "flag" with its zero at 210, the kind at 215 and the number
    // at 219.
    size_t at = VariablesAt(state);
    int32_t count;
    memcpy(&count, &state[at], 4);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&state[at + 4]), "flag");
    uint32_t kind;
    double real;
    memcpy(&kind, &state[at + 9], 4);
    memcpy(&real, &state[at + 13], 8);
    // A bool keeps its own kind but its body is an 8-byte real, so true is written as 1.0.
    EXPECT_EQ(kind, uint32_t(VALUE_BOOL));
    EXPECT_EQ(real, 1.0);

    // A reference to an instance the state does not hold is written as undefined.
    Value_InitRefTyped(&value, REF_INSTANCE, plain->id);
    a->AddValue("flag", &value, kPropertyPut);
    state = Save(&ids);
    memcpy(&kind, &state[at + 9], 4);
    EXPECT_EQ(kind, uint32_t(VALUE_UNDEFINED));
    // An undefined value is its 4-byte kind and no body. After it comes the random state, which
    // closes the whole state: 206 + 9 + 4 bytes and then the generator's.
    EXPECT_EQ(state.size(), at + 9 + 4 + kRollbackRandomStateBytes);

    // A kind the format has no body for is reported.
    value.kind = VALUE_VEC3;
    value.bits = 0;
    a->AddValue("flag", &value, kPropertyPut);
    // Save also expects SaveState to succeed, so an unsupported kind is reported without failing
    // the save.
    Save(&ids);
    EXPECT_TRUE(console.Has("Can't serialize RValue with kind=4 ("));
}

TEST_F(State, DamagedStatesAreRefusedAndChangeNothing) {
    CInstance* a = Create(kBox, 10, 0);
    ZBObjectBase* s = NewStruct();
    s->AddString("name", "box", kPropertyPut);
    a->AddObject("s", s, kPropertyPut);
    RValue* list = a->GetOrCreateVarByName("list");
    // Preparing element 1 gives the array two elements, with element 0 never assigned, so the
    // state also contains a gap.
    Array_PrepareForWrite(list, 1);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> good = Save(&ids);
    // The undamaged state must pass first, or the refusals below would prove nothing. The size of
    // the random state is passed in because it forms the tail, and the total length has to fit
    // exactly: one byte too many is refused as well.
    ASSERT_TRUE(RollbackState_Check(good.data(), good.size(), kRollbackRandomStateBytes));
    const size_t vars = VariablesAt(good);

    // Takes the bytes by value, so good itself stays whole for the next case.
    auto put32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t v) {
        memcpy(&bytes[at], &v, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Offsets in these cases: the room is at 8, the instance count at 12, the first record's flags
    // at 16 and the variable count at vars. The last case skips the count and the first variable's
    // name with its zero to reach that variable's kind.
    const Case cases[] = {
        {"empty", {}},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"cut in a record", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
        {"cut in the variables", std::vector<uint8_t>(good.begin(), good.begin() + long(vars) + 12)},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one byte long", [&] { auto b = good; b.push_back(0); return b; }()},
        {"more instances than bytes", put32(good, 12, 0x7FFFFFFF)},
        {"negative instance count", put32(good, 12, 0xFFFFFFFF)},
        {"more variables than bytes", put32(good, vars, 100000)},
        {"a destroyed instance", put32(good, 16, kInstManaged | kInstDestroyed)},
        {"an unknown value kind", put32(good, vars + 4 + strlen(reinterpret_cast<const char*>(&good[vars + 4])) + 1, 9)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(RollbackState_Check(c.bytes.data(), c.bytes.size(), kRollbackRandomStateBytes)) << c.what;
        // Neither the saved 10 nor a default, so a load that wrote even part of the state before
        // refusing would be noticed.
        a->x = 55;
        EXPECT_FALSE(LoadState(c.bytes, &ids)) << c.what;
        EXPECT_EQ(a->x, 55) << c.what;
        EXPECT_TRUE(a->IsLive()) << c.what;
    }
    EXPECT_TRUE(console.Has("is damaged; not loaded"));
    // Without an id list the state's room is entered: a room the game lacks refuses the state.
    std::vector<uint8_t> elsewhere = good;
    // Changes the low byte of the room number, which leaves the state well formed. The refusal
    // comes from looking up the room, not from the damage check.
    elsewhere[8] = 42;
    EXPECT_FALSE(LoadState(elsewhere, nullptr));
    EXPECT_TRUE(console.Has("Rollback state names room 42, which the game does not have; not loaded.\n"));
    EXPECT_TRUE(a->IsLive());
    // The same instance accepts the good state after all those refusals, so none of them left
    // anything half done.
    EXPECT_TRUE(LoadState(good, &ids));
    EXPECT_EQ(a->x, 10);
}

// A member holding an object the reader cannot make again (a weak
// reference) is no damage: the state loads, the reader reports the kind, the
// member holds no object and everything beside it comes back.
TEST_F(State, AStateHoldingAnObjectThatCannotBeMadeAgainStillLoads) {
    CInstance* a = Create(kBox, 10, 20);
    ZBObjectBase* target = NewStruct();
    RValue asValue;
    Value_InitObject(&asValue, target);
    asValue.flags = 0;
    TempValue weak;
    Call("weak_ref_create", {asValue}, &weak.v);
    ASSERT_EQ(Value_Kind(&weak.v), VALUE_OBJECT);
    ZBObjectBase* holder = NewStruct();
    // The weak reference sits beside a plain number in the same struct, so the test sees whether
    // the reader is still at the right byte after the object it could not make.
    holder->AddValue("watch", &weak.v, kPropertyPut);
    holder->AddReal("n", 4, kPropertyPut);
    a->AddObject("holder", holder, kPropertyPut);
    a->AddReal("hp", 3, kPropertyPut);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> state = Save(&ids);
    // The check judges the layout of the bytes, not whether the reader can make every object, so
    // it accepts this state.
    ASSERT_TRUE(RollbackState_Check(state.data(), state.size(), kRollbackRandomStateBytes));

    a->x = 400;
    a->AddReal("hp", 1, kPropertyPut);
    ASSERT_TRUE(LoadState(state, &ids));
    EXPECT_FALSE(console.Has("damaged"));
    EXPECT_TRUE(console.Has("No idea how to create OBJECT_KIND=6."));
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(Member(a, "hp"), 3);
    ZBObjectBase* read = a->FindVarByName("holder")->obj;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Member(read, "n"), 4);
    RValue* watch = read->FindVarByName("watch");
    ASSERT_NE(watch, nullptr);
    // The value stays of object kind with a null pointer. Code that reads restored variables has
    // to test obj as well as the kind.
    EXPECT_EQ(Value_Kind(watch), VALUE_OBJECT);
    EXPECT_EQ(watch->obj, nullptr);
}

// Separates two outcomes: input that runs out or nests too deep makes the read return false, while
// an id without an object is reported and the read still returns true.
TEST_F(State, TheReaderStopsAtDamagedValuesWithoutReadingPastThem) {
    RValue value;
    // An array claiming more elements than bytes follow; a text without its end.
    const uint8_t longArray[] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    const uint8_t openText[] = {1, 0, 0, 0, 'a', 'b'};
    // A back reference to an object never written.
    const uint8_t lostRef[] = {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 0, 0, 0};
    Value_InitUndefined(&value);
    EXPECT_FALSE(RollbackValue_Read(longArray, sizeof longArray, &value));
    Value_Free(&value);
    EXPECT_FALSE(RollbackValue_Read(openText, sizeof openText, &value));
    Value_Free(&value);
    EXPECT_TRUE(RollbackValue_Read(lostRef, sizeof lostRef, &value));
    EXPECT_TRUE(console.Has("RefID 9 has no object (malformed input?)."));
    Value_Free(&value);

    // An id whose object could not be made, then named again as an array.
    const uint8_t unmade[] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,                // array, id 0, two elements
                              6, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,  // kind 9, id 5
                              2, 0, 0, 0, 1, 5, 0, 0, 0};                            // array: id 5 again
    Value_InitUndefined(&value);
    // The failed object leaves nothing under id 5, so the array that names it later finds nothing.
    // Both problems are reported and the reading goes on to the end.
    EXPECT_TRUE(RollbackValue_Read(unmade, sizeof unmade, &value));
    EXPECT_TRUE(console.Has("No idea how to create OBJECT_KIND=9."));
    EXPECT_TRUE(console.Has("RefID 5 has no object (malformed input?)."));
    Value_Free(&value);

    // Nesting deeper than the limit is refused, not followed down the stack.
    std::vector<uint8_t> deep;
    // Goes two levels past the limit, each level an array holding the next. The bytes are
    // complete, so the depth is the one reason to refuse them.
    for (int i = 0; i < kRollbackMaxDepth + 2; ++i) {
        for (uint8_t b : {2, 0, 0, 0, 3, 1, 0, 0, 0}) deep.push_back(b);
    }
    for (uint8_t b : {5, 0, 0, 0}) deep.push_back(b);
    Value_InitUndefined(&value);
    EXPECT_FALSE(RollbackValue_Read(deep.data(), deep.size(), &value));
    Value_Free(&value);
}

TEST_F(State, PreferencesReadBackAsAPlainStruct) {
    ZBObjectBase* prefs = NewStruct();
    prefs->AddReal("a", 1, kPropertyPut);
    prefs->AddString("b", "blue", kPropertyPut);
    RValue value;
    Value_InitObject(&value, prefs);
    std::vector<uint8_t> bytes;
    // A lone value is written without frame, room or instance records, and is read back by
    // RollbackValue_Read instead of the listener.
    ASSERT_TRUE(RollbackValue_Write(&value, &bytes));
    TempValue back;
    ASSERT_TRUE(RollbackValue_Read(bytes.data(), bytes.size(), &back.v));
    ASSERT_EQ(Value_Kind(&back.v), VALUE_OBJECT);
    // The reader builds a new struct; the one that was written is not handed back.
    EXPECT_NE(back.v.obj, prefs);
    EXPECT_STREQ(back.v.obj->className, "___struct___");
    EXPECT_EQ(Member(back.v.obj, "a"), 1);
    EXPECT_STREQ(Value_GetText(back.v.obj->FindVarByName("b")), "blue");
}

TEST_F(State, PersistentInstancesAreWarnedOfReferencesTheStateCannotKeep) {
    CInstance* keeper = Create(kBox);
    keeper->instanceFlags |= kInstPersistent;
    CInstance* plain = Create(kPlain);
    CInstance* box = Create(kBox);
    RValue ref;
    Value_InitRefTyped(&ref, REF_INSTANCE, plain->id);
    // The unmanaged instance is referenced directly, from an array and from a nested struct, so
    // the scan has to go into both kinds of container.
    keeper->AddValue("target", &ref, kPropertyPut);
    RValue* list = keeper->GetOrCreateVarByName("list");
    Value_Assign(Array_PrepareForWrite(list, 0), &ref);
    ZBObjectBase* s = NewStruct();
    s->AddValue("inner", &ref, kPropertyPut);
    // Reuses ref for a managed instance, which a state can hold. The values stored earlier keep
    // their own id, so "inner" is still warned of and "fine" is not.
    Value_InitRefTyped(&ref, REF_INSTANCE, box->id);
    s->AddValue("fine", &ref, kPropertyPut);
    keeper->AddObject("s", s, kPropertyPut);
    Rollback_ScanPersistentReferences();
    // The warning names the variable that holds the reference: for the struct that is "inner" and
    // not "s", for an array element it is the array's variable.
    for (const char* name : {"target", "list", "inner"}) {
        EXPECT_TRUE(console.Has(std::string("Warning! Object referenced in variable '") + name + "' does not exist"))
            << name;
    }
    EXPECT_FALSE(console.Has("variable 'fine'"));
}

TEST_F(State, TheDiffReportNamesWhatDiffers) {
    CInstance* a = Create(kBox, 3, 0);
    a->AddReal("x1", 1.0, kPropertyPut);
    a->AddReal("near", 1.0, kPropertyPut);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> base = Save(&ids);
    a->AddReal("x1", 1.5, kPropertyPut);
    // Differs by 0.00000005, which the report must treat as equal, while the 0.5 in x1 must be
    // named.
    a->AddReal("near", 1.00000005, kPropertyPut);
    a->y = 2;
    const std::vector<uint8_t> other = Save(&ids);
    RollbackStateDiff().Run(base.data(), base.size(), other.data(), other.size());
    EXPECT_TRUE(console.Has("Instance 0 (oBox) diff in varMap.x1: 1.000000 1.500000\n"));
    EXPECT_TRUE(console.Has("Instance 0 (oBox) diff in i_y: 0.000000 2.000000\n"));
    EXPECT_FALSE(console.Has("varMap.near"));
    EXPECT_TRUE(console.Has("=========== End Diff ===========\n"));

    Create(kBox);
    const std::vector<uint8_t> more = Save(&ids);
    RollbackStateDiff().Run(base.data(), base.size(), more.data(), more.size());
    // The second state has one more record than the first, and the report gives both counts.
    EXPECT_TRUE(console.Has("Diff in number of instances: 1 != 2\n"));
}

// A method is compared by the instance it is bound to. The report must not follow that instance
// into its variables: here it holds the method itself, so the walk would come round again.
TEST_F(State, MethodsCompareByTheSelfTheyAreBoundTo) {
    CInstance* a = Create(kBox, 3, 0);
    CInstance* b = Create(kBox, 4, 0);
    // An unbound method and one bound to an instance, as method() makes them.
    auto method = [&](ZBObjectBase* self) {
        RValue args[2];
        if (self != nullptr) {
            Value_InitObject(&args[0], self);
        } else {
            Value_InitUndefined(&args[0]);
        }
        // The function is passed by its index in the builtin table, as a real.
        Value_InitReal(&args[1], Builtin_FindByName("abs"));
        RValue made;
        Value_InitUndefined(&made);
        F_Method(&made, a, a, 2, args);
        return made;
    };
    RValue unbound = method(nullptr);
    RValue boundToA = method(a);
    a->AddValue("free", &unbound, kPropertyPut);
    a->AddValue("mine", &boundToA, kPropertyPut);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> base = Save(&ids);
    // A state compared with itself must give no difference and no unknown type, for the unbound
    // method as well as the bound one.
    RollbackStateDiff().Run(base.data(), base.size(), base.data(), base.size());
    EXPECT_FALSE(console.Has("Type unknown")) << console.text;
    EXPECT_FALSE(console.Has(" diff in ")) << console.text;
    EXPECT_TRUE(console.Has("=========== End Diff ===========\n"));

    RValue boundToB = method(b);
    a->AddValue("mine", &boundToB, kPropertyPut);
    const std::vector<uint8_t> other = Save(&ids);
    // Console text adds up over the test. It is cleared so that the checks below see the second
    // report alone.
    console.text.clear();
    RollbackStateDiff().Run(base.data(), base.size(), other.data(), other.size());
    // The two selves are instance references with different ids.
    EXPECT_TRUE(console.Has("Instance 0 (oBox) diff in varMap.mine: ")) << console.text;
    // The closing dot matters: "varMap.mine:" is expected, while "varMap.mine." would be a path to
    // something inside the instance.
    EXPECT_FALSE(console.Has("varMap.mine.")) << console.text;  // not walked into the instance
    EXPECT_FALSE(console.Has("varMap.free")) << console.text;
    EXPECT_FALSE(console.Has("Type unknown")) << console.text;
}

}  // namespace
