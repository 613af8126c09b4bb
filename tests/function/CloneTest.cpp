// variable_clone: depth, cycles, shared parts, method rebinding and the kinds
// that are not deep-copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/FakeInstances.h"
#include "tests/function/MathTestSupport.h"
#include "tests/run/ConsoleCapture.h"

namespace {

using namespace corefn;
using vt::Real;

const int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

// The tests bind this body and compare its address but never run it, so it only has to fit the
// method signature.
RValue* CfMethodBody(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Value_InitUndefined(result);
    return result;
}

class VariableClone : public CoreFixture {
protected:
    // The base setup runs first; the two member names are then turned into ids that the tests use
    // with Put and Member.
    void SetUp() override {
        CoreFixture::SetUp();
        m_a = Variable_GetMemberId(nullptr, "cf_clone_a");
        m_b = Variable_GetMemberId(nullptr, "cf_clone_b");
    }
    void TearDown() override {
        // Copies made by the built-in are freed with the fixture's objects.
        CoreFixture::TearDown();
    }
    void Put(ZBObjectBase* object, int32_t id, RValue value) { object->SetVariable(id, kWhole, &value); }
    // The pointer leads to the object's own slot, so a test can read or change a member's flags as
    // well as its value. Callers use it without a null check, so the member must exist.
    RValue* Member(const RValue& v, int32_t id) { return v.obj->FindVarById(id); }
    // Takes the objects and arrays of a copy into the fixture's cleanup.
    void Adopt(const RValue& v) {
        if (Value_Kind(&v) == VALUE_ARRAY && v.arr != nullptr) {
            // A holder already listed ends the walk. This keeps cycles from recursing forever and
            // keeps one array from being listed, and later freed, twice.
            for (GCArrayThing* h : m_holders) {
                if (h == v.arr->holder) return;
            }
            m_holders.push_back(v.arr->holder);
            for (int32_t i = 0; i < v.arr->length; ++i) Adopt(v.arr->elements[i]);
        } else if (Value_Kind(&v) == VALUE_OBJECT && v.obj != nullptr) {
            for (ZBObjectBase* o : m_objects) {
                if (o == v.obj) return;
            }
            // The object is listed before its members are visited; otherwise a struct that holds
            // itself would never be found in the list.
            m_objects.push_back(v.obj);
            // A struct without variables may have no map at all.
            if (v.obj->varMap == nullptr) return;
            // The map is a hash table, so the whole capacity is scanned and empty slots are
            // skipped.
            for (int32_t i = 0; i < v.obj->varMap->capacity; ++i) {
                if (v.obj->varMap->IsUsed(i)) Adopt(*v.obj->varMap->entries[i].value);
            }
        }
    }
    int32_t m_a = -1, m_b = -1;
};

TEST_F(VariableClone, CyclesEndAndSharedPartsStayShared) {
    ZBObjectBase* s = NewStruct();
    Put(s, m_a, vt::Object(s));
    Put(s, m_b, Real(4));
    // Flags are set after Put, directly on the slot, so that the copy can be checked for carrying
    // them over.
    s->FindVarById(m_b)->flags = kPropertyEnumerable | kPropertyWritable;
    Result copy = CallWith("variable_clone", {vt::Object(s)});
    Adopt(copy.v);
    ASSERT_EQ(copy.kind(), VALUE_OBJECT);
    EXPECT_NE(copy.v.obj, s);
    // The member that pointed to s must point to the copy, not back to the source; the prototype,
    // by contrast, is shared.
    EXPECT_EQ(Member(copy.v, m_a)->obj, copy.v.obj);
    EXPECT_EQ(Member(copy.v, m_b)->real, 4.0);
    EXPECT_EQ(Member(copy.v, m_b)->flags, kPropertyEnumerable | kPropertyWritable);
    EXPECT_EQ(copy.v.obj->prototype, s->prototype);

    ZBObjectBase* t = NewStruct();
    RValue arr = vt::ArrayOf(NewArray({vt::Object(t), vt::Object(t), Real(1)}));
    Result arrCopy = CallWith("variable_clone", {arr});
    Adopt(arrCopy.v);
    ASSERT_EQ(arrCopy.v.arr->length, 3);
    EXPECT_NE(arrCopy.v.arr, arr.arr);
    EXPECT_NE(arrCopy.v.arr->elements[0].obj, t);
    // t appears twice in the source but is copied once, so both slots of the new array refer to
    // the same new struct.
    EXPECT_EQ(arrCopy.v.arr->elements[0].obj, arrCopy.v.arr->elements[1].obj);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(VariableClone, DepthLimitsWhatIsCopied) {
    ZBObjectBase* s = NewStruct();
    ZBObjectBase* inner = NewStruct();
    ArrayData* list = NewArray({vt::Object(inner)});
    Put(s, m_a, vt::ArrayOf(list));
    // Depth 0 makes a new top struct but shares what its members refer to, so the list is the same
    // record in both.
    Result shallow = CallWith("variable_clone", {vt::Object(s), Real(0)});
    Adopt(shallow.v);
    EXPECT_NE(shallow.v.obj, s);
    EXPECT_EQ(Member(shallow.v, m_a)->arr, list);

    // One level more copies the list as well, while the struct inside it is still shared.
    Result one = CallWith("variable_clone", {vt::Object(s), Real(1)});
    Adopt(one.v);
    ArrayData* copied = Member(one.v, m_a)->arr;
    EXPECT_NE(copied, list);
    EXPECT_EQ(copied->elements[0].obj, inner);

    Result negative = CallWith("variable_clone", {vt::Object(s), Real(-5)});  // counts as 0
    Adopt(negative.v);
    EXPECT_EQ(Member(negative.v, m_a)->arr, list);
}

TEST_F(VariableClone, AnyDepthAskedForCopiesAtMost1024LevelsBelowTheTop) {
    // A chain of 100,000 arrays, each holding the next: the copy recurses once
    // a level, so however deep it is asked to go it stops where the stack is
    // still safe and shares the rest, as below any depth given.
    std::vector<ArrayData*> source;
    RValue v = Real(1);
    for (int i = 0; i < 100000; ++i) {
        source.push_back(NewArray({v}));
        v = vt::ArrayOf(source.back());
    }
    std::reverse(source.begin(), source.end());  // source[k]: k levels below the top
    Result copy = CallWith("variable_clone", {v, Real(2147483647)});
    ASSERT_EQ(copy.kind(), VALUE_ARRAY);
    size_t copied = 0;
    // source[copied] is the source array at the depth the walk has reached. The loop ends at the
    // first level where the copy refers to the source's own array, which is where copying stopped.
    for (const ArrayData* c = copy.v.arr; c != source[copied]; c = c->elements[0].arr) {
        // The holders are added directly, without Adopt, which would recurse once a level and
        // search the whole list each time.
        m_holders.push_back(c->holder);  // freed with the fixture
        ++copied;
        // Keeps source[copied] within the vector if the copy never joins the source chain.
        ASSERT_LT(copied, source.size());
    }
    // The top array plus 1024 levels below it.
    EXPECT_EQ(copied, 1025u);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(VariableClone, MethodsBoundToACopiedStructFollowTheCopy) {
    ZBObjectBase* s = NewStruct();
    ZBObjectBase* elsewhere = NewStruct();
    RValue own, foreign;
    Value_InitUndefined(&own);
    Value_InitUndefined(&foreign);
    Value_MakeMethod(&own, CfMethodBody, s);
    Value_MakeMethod(&foreign, CfMethodBody, elsewhere);
    // Value_MakeMethod is called directly and not through a fixture helper, so the new method
    // objects are added to the cleanup list by hand.
    m_objects.push_back(own.obj);
    m_objects.push_back(foreign.obj);
    Put(s, m_a, own);
    Put(s, m_b, foreign);

    Result copy = CallWith("variable_clone", {vt::Object(s)});
    Adopt(copy.v);
    auto* ownCopy = static_cast<CScriptRef*>(Member(copy.v, m_a)->obj);
    auto* foreignCopy = static_cast<CScriptRef*>(Member(copy.v, m_b)->obj);
    EXPECT_NE(ownCopy, own.obj);
    // own was bound to s, which is being copied, so its copy is bound to the new struct. foreign
    // is bound to a struct outside the copy and keeps that binding.
    EXPECT_EQ(ownCopy->boundSelf.obj, copy.v.obj);
    EXPECT_EQ(ownCopy->compiledRoutine, reinterpret_cast<void*>(CfMethodBody));
    EXPECT_EQ(foreignCopy->boundSelf.obj, elsewhere);
    // The source is untouched.
    EXPECT_EQ(static_cast<CScriptRef*>(own.obj)->boundSelf.obj, s);

    // A method copied as the value itself keeps its binding.
    Result top = CallWith("variable_clone", {own});
    Adopt(top.v);
    EXPECT_NE(top.v.obj, own.obj);
    // Here the method is the top value and s is not part of what is copied, so there is no new
    // struct to bind to.
    EXPECT_EQ(static_cast<CScriptRef*>(top.v.obj)->boundSelf.obj, s);
}

TEST_F(VariableClone, SharedObjectsKeepTheirMethodsBinding) {
    // s holds an instance whose method is bound to s: copying s shares the
    // instance, and the instance's method must still act on s.
    fakeinst::World world;
    world.AddObject("oThing");
    ZBObjectBase* inst = world.Create(0);
    ZBObjectBase* s = NewStruct();
    RValue callback;
    Value_InitUndefined(&callback);
    Value_MakeMethod(&callback, CfMethodBody, s);
    m_objects.push_back(callback.obj);
    Put(inst, m_a, callback);
    Put(s, m_b, vt::Object(inst));
    // Cloning something that holds an instance can write the unsupported-type message; the capture
    // keeps it out of the test output.
    ConsoleCapture quiet;
    Result copy = CallWith("variable_clone", {vt::Object(s)});
    // Adopt reaches inst through the copy and adds it to the cleanup list. The erase at the end
    // relies on finding it there, and without the erase the instance would be freed twice.
    Adopt(copy.v);
    EXPECT_EQ(Member(copy.v, m_b)->obj, inst);
    EXPECT_EQ(static_cast<CScriptRef*>(callback.obj)->boundSelf.obj, s);
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), inst));  // the world frees it
}

TEST_F(VariableClone, OtherKindsAreSharedOrLeftOut) {
    fakeinst::World world;
    world.AddObject("oThing");
    ZBObjectBase* inst = world.Create(0);
    auto* weak = new CWeakRef();
    m_objects.push_back(weak);
    RValue text = vt::Text("hello");
    {
        ConsoleCapture console;
        // An instance or a weak reference comes back as the same object with a console message, so
        // there is no new object to adopt.
        EXPECT_EQ(CallWith("variable_clone", {vt::Object(inst)}).v.obj, inst);
        EXPECT_EQ(CallWith("variable_clone", {vt::Object(weak)}).v.obj, weak);
        EXPECT_TRUE(console.Has(
            "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n"));
    }
    EXPECT_EQ(CallWith("variable_clone", {text}).text(), "hello");
    EXPECT_EQ(CallWith("variable_clone", {vt::Undefined()}).kind(), VALUE_UNDEFINED);
    // A kind that cannot be cloned answers undefined without a report, as does a call with no
    // argument.
    EXPECT_EQ(CallWith("variable_clone", {vt::KindOnly(VALUE_VEC3)}).kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallWith("variable_clone", {vt::Int64(5)}).v.i64, 5);
    EXPECT_EQ(CallWith("variable_clone", {}).kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(vt::g_reports.empty());

    // From here on reports are expected. The check just above shows that the list was empty, so
    // the two entries below belong to the unset value and the prototype, in that order.
    CallWith("variable_clone", {vt::Unset()});
    // A prototype is refused outright with a report and an undefined result, instead of being
    // shared as an instance is.
    ZBObjectBase* prototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    m_objects.push_back(prototype);
    Result statics = CallWith("variable_clone", {vt::Object(prototype)});
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "variable_clone :: argument is unset");
    EXPECT_EQ(vt::g_reports[1], "variable_clone(): Unable to clone a static structure");
    EXPECT_EQ(statics.kind(), VALUE_UNDEFINED);
    // The string was made outside the fixture's lists, so the test releases it itself after its
    // last use.
    Value_Free(&text);
}

}  // namespace
