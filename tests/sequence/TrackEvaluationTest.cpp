// Parameter tracks sampled at a head: hold and linear interpolation between
// key points, colour channels, integrals of a channel, and the channels a
// rebuild covers.
#include <gtest/gtest.h>

#include "runner/sequence/Sequence_Player.h"
#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;

class TrackEvaluation : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        ASSERT_TRUE(LoadSequences({}));
    }
    // A real track with keys {time, value, length, stretch} on channel 0.
    static CSequenceParameterTrack* Real(std::vector<std::tuple<float, float, float, bool>> keys, int32_t interpolation) {
        auto* t = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQ_TRACK_REAL));
        t->interpolation = interpolation;
        for (auto& [time, value, length, stretch] : keys) {
            auto* key = static_cast<CRealTrackKey*>(TrackKey_Create(SEQ_KEY_REAL));
            key->channel = 0;
            key->value = value;
            t->GetKeyframeStore()->AddKeyframe(time, length, stretch, false, {{0, key}});
        }
        return t;
    }
    static float At(CSequenceBaseTrack* t, float time, int32_t channel = 0, float length = 60) {
        float v = -999;
        EXPECT_TRUE(SequenceTrack_EvaluateLinked(t, channel, time, length, &v)) << time;
        return v;
    }
};

TEST_F(TrackEvaluation, RealTracksHoldOrInterpolateBetweenTheirPoints) {
    const std::vector<std::tuple<float, float, float, bool>> keys = {{0, 1, 10, false}, {20, 5, 1, false}};
    CSequenceParameterTrack* hold = Real(keys, 0);
    CSequenceParameterTrack* linear = Real(keys, 1);
    struct Case {
        float time, hold, linear;
    };
    const Case cases[] = {{-3, 1, 1}, {5, 1, 1}, {15, 1, 3}, {20, 5, 5}, {30, 5, 5}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(At(hold, c.time), c.hold) << c.time;
        EXPECT_FLOAT_EQ(At(linear, c.time), c.linear) << c.time;
    }
    // A stretched last key holds to the length and one frame beyond.
    CSequenceParameterTrack* stretched = Real({{0, 2, 1, false}, {10, 7, 1, true}}, 1);
    EXPECT_FLOAT_EQ(At(stretched, 61), 7);
    ASSERT_EQ(stretched->rows[0].size(), 3u);
    EXPECT_FLOAT_EQ(stretched->rows[0].back().x, 61);

    // A disabled track gives nothing.
    float v;
    hold->SetTag(kTrackTagDisable, new TagDisable());
    EXPECT_FALSE(SequenceTrack_EvaluateLinked(hold, 0, 5, 60, &v));
}

TEST_F(TrackEvaluation, EditsOfKeysAndCurvesRebuildThePoints) {
    CSequenceParameterTrack* t = Real({{0, 1, 10, false}}, 1);
    EXPECT_FLOAT_EQ(At(t, 5), 1);
    // A key that follows a table curve: the curve's samples, over the key's length.
    CAnimCurve* curve = AnimCurveManager::Create();
    auto* channel = new CAnimCurveChannel();
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 10.0f}}) {
        auto* p = new CCurvePoint();
        p->posx = x;
        p->value = y;
        channel->points.push_back(p);
    }
    curve->channels = {channel};
    auto* key = static_cast<CRealTrackKey*>(t->GetKeyframeStore()->keyframes[0]->FirstKey());
    Set(key, "curve", vt::Object(curve));
    EXPECT_FLOAT_EQ(At(t, 5), 5);
    // Moving a point of that curve reaches the track through the stamps.
    Set(channel->points[1], "value", vt::Real(20));
    EXPECT_FLOAT_EQ(At(t, 5), 10);
}

TEST_F(TrackEvaluation, ColourTracksGiveTheirChannelsAndAPackedColour) {
    auto* t = SequenceTrack_Create(SEQ_TRACK_COLOUR);
    auto* key = static_cast<CColorTrackKey*>(TrackKey_Create(SEQ_KEY_COLOUR));
    key->channel = 0;
    key->value = 0xFF0080FFu;  // alpha 255, blue 0, green 128, red 255
    t->GetKeyframeStore()->AddKeyframe(0, 10, false, false, {{0, key}});
    EXPECT_FLOAT_EQ(At(t, 2, 1), 1.0f);
    EXPECT_FLOAT_EQ(At(t, 2, 2), 128.0f / 255.0f);
    uint32_t packed = 0;
    ASSERT_TRUE(SequenceColorTrack_Evaluate(t, 2, 60, &packed));
    EXPECT_EQ(packed, 0xFF0080FFu);
}

TEST_F(TrackEvaluation, IntegralsOfAChannel) {
    CSequenceParameterTrack* single = Real({{0, 2, 1, false}}, 1);
    At(single, 0);  // builds the points
    float out = -1;
    ASSERT_TRUE(SequenceParameterTrack_Integrate(single, 0, 0, 3, &out));
    EXPECT_FLOAT_EQ(out, 6);
    ASSERT_TRUE(SequenceParameterTrack_Integrate(single, 0, 10, 5, &out));
    EXPECT_FLOAT_EQ(out, 0);
    CSequenceParameterTrack* ramp = Real({{0, 0, 1, false}, {10, 10, 1, false}}, 1);
    At(ramp, 0);
    ASSERT_TRUE(SequenceParameterTrack_Integrate(ramp, 0, 0, 10, &out));
    EXPECT_FLOAT_EQ(out, 50);
    // Channels never asked for stay unbuilt when another is first asked for.
    CSequenceParameterTrack* wide = Real({{0, 1, 1, false}}, 0);
    At(wide, 0, 0);
    float v;
    SequenceTrack_EvaluateLinked(wide, 1, 0, 60, &v);
    SequenceTrack_EvaluateLinked(wide, 3, 0, 60, &v);
    ASSERT_EQ(wide->rowBuilt.size(), 4u);
    EXPECT_EQ(wide->rowBuilt[2], 0);
    EXPECT_EQ(wide->rowBuilt[3], 1);
}

}  // namespace
