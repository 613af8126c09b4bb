// Change stamps: each object takes the next stamp, and an edit anywhere
// below a keyframe store raises the stamps on the way up to it.
#include <gtest/gtest.h>

#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;

class ChangeStamp : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        ASSERT_TRUE(LoadSequences({}));
    }
    // A store of one keyframe holding one key of the type.
    static IKeyframeStore* StoreWith(int32_t keyType, CTrackKeyBase** key) {
        IKeyframeStore* store = KeyframeStore_Create(keyType);
        *key = TrackKey_Create(keyType);
        store->AddKeyframe(0, 1, false, false, {{0, *key}});
        return store;
    }
};

TEST_F(ChangeStamp, ObjectsAndEditsTakeConsecutiveStamps) {
    auto* a = new CCurvePoint();
    auto* b = new CCurvePoint();
    EXPECT_EQ(b->changeStamp, a->changeStamp + 1);
    a->Touch();
    b->Touch();
    EXPECT_EQ(b->changeStamp, a->changeStamp + 1);
    EXPECT_FALSE(a->IsNewerThan(a->changeStamp));
    EXPECT_TRUE(a->IsNewerThan(a->changeStamp - 1));
}

TEST_F(ChangeStamp, CurveEditsReachTheStoresOfTheKeysThatFollowTheCurve) {
    CAnimCurve* curve = AnimCurveManager::Create();
    auto* channel = new CAnimCurveChannel();
    auto* point = new CCurvePoint();
    channel->points = {point};
    curve->channels = {channel};
    // A real and a colour key naming the curve.
    CTrackKeyBase* key = nullptr;
    IKeyframeStore* store = StoreWith(SEQ_KEY_REAL, &key);
    CTrackKeyBase* colour = nullptr;
    IKeyframeStore* colours = StoreWith(SEQ_KEY_COLOUR, &colour);
    static_cast<CCurveTrackKey*>(key)->curveIndex = curve->tableIndex;
    static_cast<CCurveTrackKey*>(colour)->curveIndex = curve->tableIndex;

    const int32_t seen = store->changeStamp;
    const int32_t colourSeen = colours->changeStamp;
    EXPECT_FALSE(store->IsNewerThan(seen));
    EXPECT_FALSE(colours->IsNewerThan(colourSeen));
    Set(point, "posx", vt::Real(0.5));
    EXPECT_TRUE(curve->IsNewerThan(seen));
    EXPECT_TRUE(store->IsNewerThan(seen));
    EXPECT_TRUE(colours->IsNewerThan(colourSeen));
    EXPECT_TRUE(store->keyframes[0]->IsNewerThan(seen));

    // A real key's own edit is not looked for: its keyframe follows only the
    // curves its keys name.
    const int32_t later = store->changeStamp;
    key->Touch();
    EXPECT_FALSE(store->IsNewerThan(later));

    // Keys of other types are looked at themselves.
    CTrackKeyBase* graphic = nullptr;
    IKeyframeStore* graphics = StoreWith(SEQ_KEY_GRAPHIC, &graphic);
    const int32_t before = graphics->changeStamp;
    Set(graphic, "spriteIndex", vt::Real(3));
    EXPECT_TRUE(graphics->IsNewerThan(before));
}

}  // namespace
