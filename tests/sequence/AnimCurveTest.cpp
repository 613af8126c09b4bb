// Animation curves: sampling and evaluation of each channel type, the curve
// table, the "ACRV" chunk, and the members scripts edit curves through.
#include <gtest/gtest.h>

#include "runner/base/HashMap.h"
#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;

class AnimCurve : public SequenceGame {
protected:
    static CAnimCurveChannel* Channel(int32_t type, std::vector<std::pair<float, float>> points, int32_t iterations = 16) {
        auto* c = new CAnimCurveChannel();
        c->type = type;
        c->iterations = iterations;
        for (auto& p : points) {
            auto* point = new CCurvePoint();
            point->posx = p.first;
            point->value = p.second;
            c->points.push_back(point);
        }
        return c;
    }
};

TEST_F(AnimCurve, LinearChannelsInterpolateAndClampThePosition) {
    ASSERT_TRUE(LoadSequences({}));
    struct Case {
        std::vector<std::pair<float, float>> points;
        float x;
        float expected;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 10}}, 0.25f, 2.5f},
        {{{0, 0}, {1, 10}}, -0.5f, 0.0f},  // clamped to 0
        {{{0, 0}, {1, 10}}, 7.0f, 10.0f},  // clamped to 1
        // Outside the samples' range the end segment's line goes on.
        {{{0.2f, 0}, {0.8f, 6}}, 1.0f, 8.0f},
        // Two samples at one x: the first one's value.
        {{{0, 1}, {0.5f, 2}, {0.5f, 7}}, 0.5f, 2.0f},
        {{{0.5f, 4}}, 0.9f, 4.0f},  // one sample: its value
        {{}, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        CAnimCurveChannel* ch = Channel(0, c.points);
        EXPECT_FLOAT_EQ(ch->Evaluate(c.x), c.expected) << "x " << c.x;
    }
}

TEST_F(AnimCurve, SmoothChannelsSampleEachSegment) {
    ASSERT_TRUE(LoadSequences({}));
    CAnimCurveChannel* bezier = Channel(kCurveTypeBezier, {{0, 0}, {1, 1}});
    bezier->Evaluate(0.5f);
    EXPECT_EQ(bezier->samples.size(), 33u);
    EXPECT_FLOAT_EQ(bezier->samples.back().x, 1.0f);

    CAnimCurveChannel* cr = Channel(kCurveTypeCatmullRom, {{0, 0}, {0.1f, -50}, {0.5f, 80}, {0.55f, -3}, {1, 5}});
    cr->Evaluate(0.5f);
    ASSERT_EQ(cr->samples.size(), 65u);
    // Within a segment x never runs backwards nor past the segment's end.
    for (size_t k = 0; k + 1 < cr->points.size(); ++k) {
        float previous = cr->points[k]->posx;
        for (size_t j = 0; j < 16; ++j) {
            const CurveSample s = cr->samples[k * 16 + j];
            EXPECT_GE(s.x, previous);
            EXPECT_LE(s.x, cr->points[k + 1]->posx);
            previous = s.x;
        }
    }
    // The spline passes through its points.
    EXPECT_NEAR(cr->Evaluate(0.5f), 80.0f, 1e-3);
    EXPECT_FLOAT_EQ(cr->samples.back().y, 5.0f);

    // Too few points: a console line and no samples.
    CAnimCurveChannel* lone = Channel(kCurveTypeBezier, {{0, 3}});
    EXPECT_EQ(lone->Evaluate(0.5f), 0.0f);
    EXPECT_TRUE(console.Has("Cannot evaluate bezier animation curve, a minimum of 2 points is required"));
}

TEST_F(AnimCurve, EditsThroughMembersResampleOnTheNextEvaluation) {
    ASSERT_TRUE(LoadSequences({}));
    CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
    EXPECT_FLOAT_EQ(ch->Evaluate(0.5f), 5.0f);

    Set(ch, "iterations", vt::Real(4));
    EXPECT_TRUE(ch->samples.empty());
    Set(ch, "type", vt::Real(kCurveTypeBezier));
    EXPECT_TRUE(ch->samples.empty());
    ch->Evaluate(0.5f);
    EXPECT_EQ(ch->samples.size(), 9u);  // 2 x 4 per segment, and the end

    // A point's new value gives it a newer stamp: the channel re-samples.
    Set(ch, "type", vt::Real(0));
    EXPECT_FLOAT_EQ(ch->Evaluate(1.0f), 10.0f);
    Set(ch->points[1], "value", vt::Real(20));
    EXPECT_FLOAT_EQ(ch->Evaluate(1.0f), 20.0f);
    EXPECT_DOUBLE_EQ(GetReal(ch->points[1], "value"), 20.0);
}

// A parameter track copies a channel's samples; a point edited right after
// the copy is seen by the next one.
TEST_F(AnimCurve, ParameterTracksCopyTheSamplesAndSeeTheNextPointEdit) {
    ASSERT_TRUE(LoadSequences({}));
    CAnimCurve* curve = AnimCurveManager::Create();
    CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
    Set(curve, "channels", Objects({ch}));
    auto* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQ_TRACK_REAL));
    Set(ch, "type", vt::Real(0));  // no samples: the copy samples first
    curve->AppendChannelSamples(track, 0, 0, 5, 20, 2);
    ASSERT_EQ(track->rows[0].size(), 2u);
    EXPECT_FLOAT_EQ(track->rows[0][1].x, 25);
    EXPECT_FLOAT_EQ(track->rows[0][1].y, 20);

    Set(ch->points[1], "value", vt::Real(30));
    track->rows[0].clear();
    curve->AppendChannelSamples(track, 0, 0, 5, 20, 2);
    ASSERT_EQ(track->rows[0].size(), 2u);
    EXPECT_FLOAT_EQ(track->rows[0][1].y, 60);
}

TEST_F(AnimCurve, ListMembersCheckWhatTheyAreGiven) {
    ASSERT_TRUE(LoadSequences({}));
    CAnimCurve* curve = AnimCurveManager::Create();
    CAnimCurveChannel* ch = Channel(0, {{0, 1}, {1, 2}});
    Set(curve, "channels", Objects({ch}));
    ASSERT_EQ(curve->channels.size(), 1u);
    EXPECT_EQ(GetObjects(curve, "channels"), std::vector<ZBObjectBase*>{ch});

    // A number among the points: refused with its position, nothing changes.
    RValue mixed = Objects({ch->points[0], ch->points[1]});
    Value_InitReal(&mixed.arr->elements[1], 5);
    Set(ch, "points", mixed);
    EXPECT_TRUE(Reported("Entry 1 in array passed to points property is not a point"));
    EXPECT_EQ(ch->points.size(), 2u);

    Set(curve, "channels", Objects({ch}), 0);
    EXPECT_TRUE(Reported("Can't currently set an individual element of the channels property"));
    Get(curve, "channels", 3);
    EXPECT_TRUE(Reported("Trying to access entry 3 in an array with 1 elements"));
    Get(curve, "name", 0);
    EXPECT_TRUE(Reported("trying to index a property which is not an array"));
    Set(curve, "name", vt::Real(12));
    EXPECT_EQ(GetText(curve, "name"), "12");
}

TEST_F(AnimCurve, PackageCurvesTakeTheirChunkPositions) {
    pack::CurveInfo a{true, "curveA", {{"x", 0, 16, {{0, 0}, {1, 1}}}}};
    pack::CurveInfo b{true, "curveB", {}};
    pack::CurveInfo gap{false, "", {}};
    pack::CurveInfo again{true, "curveA", {}};
    ASSERT_TRUE(LoadSequences({}, {a, b, gap, again}));
    ASSERT_EQ(AnimCurveManager::Capacity(), 4);
    for (int32_t i = 0; i < 4; ++i) ASSERT_NE(AnimCurveManager::Get(i), nullptr) << i;
    // A zero offset still makes an (empty, unnamed) curve at its position.
    ASSERT_NE(AnimCurveManager::Get(2), nullptr);
    EXPECT_EQ(AnimCurveManager::Get(2)->name, nullptr);
    EXPECT_FALSE(AnimCurveManager::Get(2)->fromPackage);
    EXPECT_EQ(AnimCurveManager::Get(3)->tableIndex, 3);
    EXPECT_TRUE(AnimCurveManager::Get(0)->fromPackage);
    EXPECT_EQ(AnimCurve_Find("curveA"), 0);  // the lowest of two with one name
    EXPECT_STREQ(AnimCurve_GetName(1), "curveB");
    EXPECT_FLOAT_EQ(AnimCurveManager::Get(0)->channels[0]->Evaluate(0.25f), 0.25f);

    // Run-time curves: a destroyed slot is listed no more and is reused.
    CAnimCurve* extra = AnimCurveManager::Create();
    CAnimCurve* last = AnimCurveManager::Create();
    AnimCurveManager::Destroy(extra);
    std::vector<int32_t> ids;
    AnimCurve_ListIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, last->tableIndex}));
    EXPECT_EQ(AnimCurveManager::Create()->tableIndex, 4);

    // A curve torn down while in the table leaves its slot and the object
    // container together.
    CAnimCurve* torn = AnimCurveManager::Get(4);
    ASSERT_NE(g_ObjectContainer->map->Find(torn), nullptr);
    torn->ClearWeakRefs();
    EXPECT_EQ(AnimCurveManager::Get(4), nullptr);
    EXPECT_EQ(g_ObjectContainer->map->Find(torn), nullptr);
}

}  // namespace
