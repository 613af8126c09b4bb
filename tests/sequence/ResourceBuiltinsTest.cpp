// The sequence_* and animcurve_* built-ins over the package's sequences and
// curves and those game code makes.
#include <gtest/gtest.h>

#include "runner/code/Code_Property.h"
#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;

// Calls the sequence and curve built-ins by name, as game code would, and checks them against what
// SequenceManager and AnimCurveManager hold. Each test first loads a package, with or without
// assets, which fills the tables that the built-ins look in. Assets from the package must survive
// a destroy call, while those made at run time must leave their table slot empty. Calls pass an
// asset sometimes as an object and sometimes as its index, so both forms are covered.
class ResourceBuiltins : public SequenceGame {};

TEST_F(ResourceBuiltins, PackageAssetsAreFoundAndKept) {
    pack::SequenceInfo s;
    s.name = "seqIntro";
    pack::CurveInfo c{true, "curveFade", {{"alpha", 0, 16, {{0, 0}, {1, 1}}}}};
    ASSERT_TRUE(LoadSequences({s}, {c}));
    RValue seq = Call("sequence_get", {vt::Text("seqIntro")});
    EXPECT_EQ(seq.obj, SequenceManager::GetSequence(0));
    EXPECT_DOUBLE_EQ(CallReal("sequence_exists", {vt::Object(seq.obj)}), 1);
    // The package holds one sequence, at index 0, so 9 names nothing.
    EXPECT_DOUBLE_EQ(CallReal("sequence_exists", {vt::Real(9)}), 0);
    Call("sequence_destroy", {vt::Real(0)});
    EXPECT_TRUE(Reported("sequence_destroy() - can't delete a sequence created in the IDE"));
    EXPECT_NE(SequenceManager::GetSequence(0), nullptr);

    RValue curve = Call("animcurve_get", {vt::Real(0)});
    ASSERT_EQ(curve.obj, AnimCurveManager::Get(0));
    // A curve is a valid object but not a sequence, so the built-in has to tell the kinds of
    // object apart.
    EXPECT_DOUBLE_EQ(CallReal("sequence_exists", {vt::Object(curve.obj)}), 0);
    RValue channel = Call("animcurve_get_channel", {vt::Object(curve.obj), vt::Text("alpha")});
    // The channel's points (0, 0) and (1, 1) lie on a straight line, so position 0.25 gives 0.25.
    EXPECT_DOUBLE_EQ(CallReal("animcurve_channel_evaluate", {vt::Object(channel.obj), vt::Real(0.25)}), 0.25);
    EXPECT_DOUBLE_EQ(CallReal("animcurve_get_channel_index", {vt::Object(curve.obj), vt::Text("alpha")}), 0);
    Call("animcurve_get_channel", {vt::Real(0), vt::Real(-1)});
    EXPECT_TRUE(Reported("animcurve_get_channel() - specified channel index out of range"));
    Call("animcurve_destroy", {vt::Object(curve.obj)});
    EXPECT_TRUE(Reported("animcurve_destroy() - can't delete a curve created in the IDE"));
}

// A sequence game code makes has no name, and its event members are plain
// numbers that a delete leaves in place.
TEST_F(ResourceBuiltins, AMadeSequenceHasNoNameAndFixedEventMembers) {
    ASSERT_TRUE(LoadSequences({}));
    RValue seq = Call("sequence_create", {});
    ASSERT_EQ(Value_Kind(&seq), VALUE_OBJECT);
    EXPECT_EQ(static_cast<CSequence*>(seq.obj)->name, nullptr);
    EXPECT_NE(Call("sequence_get", {vt::Text("")}).obj, seq.obj);
    RValue* member = seq.obj->FindVarByName("event_create");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->flags, 0u);
    RValue answer{};
    // The refused delete returns false, and the member still reads -1 afterwards.
    EXPECT_FALSE(Object_DeleteProperty(seq.obj, &answer, "event_create", false));
    EXPECT_DOUBLE_EQ(seq.obj->FindVarByName("event_create")->real, -1);
    Value_Free(&answer);
}

TEST_F(ResourceBuiltins, GameCodeBuildsSequencesAndCurves) {
    ASSERT_TRUE(LoadSequences({}));
    RValue seq = Call("sequence_create", {});
    ASSERT_EQ(Value_Kind(&seq), VALUE_OBJECT);
    // Read while the sequence is alive: the lookup after the destroy needs the number and can't
    // take it from the object then.
    const int32_t index = static_cast<CSequence*>(seq.obj)->index;
    RValue track = Call("sequence_track_new", {vt::Real(SEQ_TRACK_INSTANCE)});
    RValue keyframe = Call("sequence_keyframe_new", {vt::Real(SEQ_KEY_INSTANCE)});
    RValue key = Call("sequence_keyframedata_new", {vt::Real(SEQ_KEY_INSTANCE)});
    // The parts nest as key, keyframe, track, sequence. sequence_get_objects has to go down
    // through all of them to find object 2.
    Set(key.obj, "objectIndex", vt::Real(2));
    Set(keyframe.obj, "channels", Objects({key.obj}));
    Set(track.obj, "keyframes", Objects({keyframe.obj}));
    Set(seq.obj, "tracks", Objects({track.obj}));
    RValue objects = Call("sequence_get_objects", {vt::Real(index)});
    ASSERT_EQ(Value_Kind(&objects), VALUE_ARRAY);
    ASSERT_EQ(objects.arr->length, 1);
    // Read as i32 without conversion, so the array has to hold a 32-bit integer and not a real.
    EXPECT_EQ(objects.arr->elements[0].i32, 2);
    Value_Free(&objects);
    Call("sequence_destroy", {vt::Object(seq.obj)});
    EXPECT_EQ(SequenceManager::GetSequence(index), nullptr);

    RValue curve = Call("animcurve_create", {});
    ASSERT_EQ(Value_Kind(&curve), VALUE_OBJECT);
    RValue channel = Call("animcurve_channel_new", {});
    RValue p0 = Call("animcurve_point_new", {});
    RValue p1 = Call("animcurve_point_new", {});
    // Only the second point is set, to (1, 4). The first keeps its defaults, which must be (0, 0)
    // for the middle to come out as 0 + (4 - 0) * 0.5 = 2.
    Set(p1.obj, "posx", vt::Real(1));
    Set(p1.obj, "value", vt::Real(4));
    Set(channel.obj, "points", Objects({p0.obj, p1.obj}));
    Set(curve.obj, "channels", Objects({channel.obj}));
    EXPECT_DOUBLE_EQ(CallReal("animcurve_channel_evaluate", {vt::Object(channel.obj), vt::Real(0.5)}), 2);
    // Kept before the destroy for the same reason as the sequence's index.
    const int32_t curveSlot = static_cast<CAnimCurve*>(curve.obj)->tableIndex;
    ASSERT_GE(curveSlot, 0);
    Call("animcurve_destroy", {vt::Object(curve.obj)});
    EXPECT_EQ(AnimCurveManager::Get(curveSlot), nullptr);
}

}  // namespace
