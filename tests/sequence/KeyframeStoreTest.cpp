// Keyframe stores: sorted insertion, the keyframe active at a head, and the
// keyframes a moving head crosses under each playback mode.
#include <gtest/gtest.h>

#include "tests/sequence/SequenceFixture.h"

namespace {

using seqtest::SequenceGame;

class KeyframeStore : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        ASSERT_TRUE(LoadSequences({}));
        store = KeyframeStore_Create(SEQ_KEY_MOMENT);
    }
    void Add(float time, float length, bool stretch = false) {
        ASSERT_TRUE(store->AddKeyframe(time, length, stretch, false, {}));
    }
    std::vector<float> Times() const {
        std::vector<float> t;
        for (Keyframe* k : store->keyframes) t.push_back(k->time);
        return t;
    }
    IKeyframeStore* store = nullptr;
};

TEST_F(KeyframeStore, KeepsKeyframesSortedAndRefusesATakenTime) {
    Add(10, 0);
    Add(0, 0);
    Add(5, 0);
    EXPECT_EQ(Times(), (std::vector<float>{0, 5, 10}));
    EXPECT_FALSE(store->AddKeyframe(5, 3, false, false, {}));
    EXPECT_EQ(store->GetKeyframeCount(), 3);
}

TEST_F(KeyframeStore, FindsTheKeyframeActiveAtAHead) {
    Add(0, 1, true);
    Add(10, 1, true);
    Add(20, 4);
    EXPECT_EQ(store->FindKeyframeAtTime(15, 60), 1);
    EXPECT_EQ(store->FindKeyframeAtTime(23, 60), 2);
    EXPECT_EQ(store->FindKeyframeAtTime(24.5f, 60), -1);
    EXPECT_EQ(store->FindKeyframeAtTime(3, 60), 0);

    // A last keyframe of length 0 at the sequence's end is found at the end.
    IKeyframeStore* end = KeyframeStore_Create(SEQ_KEY_MOMENT);
    end->AddKeyframe(0, 5, false, false, {});
    end->AddKeyframe(60, 0, false, false, {});
    EXPECT_EQ(end->FindKeyframeAtTime(60, 60), 1);
    EXPECT_EQ(KeyframeStore_Create(SEQ_KEY_MOMENT)->FindKeyframeAtTime(0, 60), -1);
}

TEST_F(KeyframeStore, FindsTheKeyframesAHeadCrosses) {
    Add(0, 0);
    Add(5, 0);
    Add(10, 0);
    struct Case {
        int32_t mode;
        float from, to, direction;
        bool found;
        int32_t first0, last0;
    };
    const Case cases[] = {
        {0, 0, 5, 1, true, 0, 0},     // the high end 5 is open
        {0, 5, 10, 1, true, 1, 2},    // closed: it is the sequence's end
        {0, 5, 0, -1, true, 1, 0},    // backwards: both ends closed, reversed order
        {0, 6, 9, 1, false, -1, -1},
        {7, 0, 10, 1, false, -1, -1},  // no such mode
    };
    for (const Case& c : cases) {
        int32_t firsts[2], lasts[2];
        EXPECT_EQ(store->FindKeyframesInRange(c.mode, 0, 10, c.from, c.to, c.direction, firsts, lasts, true, false),
                  c.found)
            << c.from << " to " << c.to;
        EXPECT_EQ(firsts[0], c.first0);
        EXPECT_EQ(lasts[0], c.last0);
        EXPECT_EQ(firsts[1], -1);
    }

    // Ping-pong: a head that bounced off an end finds the keyframe at that end
    // once, in the second range; the first range (up to the end, the other
    // way) is empty.
    struct Bounce {
        float from, to, direction;
        int32_t first1;
    };
    const Bounce bounces[] = {
        {9, 9.5f, -1, 2},  // bounced at the end 10, now moving back
        {1, 0.5f, 1, 0},   // bounced at 0, now moving forward
    };
    for (const Bounce& b : bounces) {
        int32_t firsts[2], lasts[2];
        EXPECT_TRUE(store->FindKeyframesInRange(2, 1, 10, b.from, b.to, b.direction, firsts, lasts, true, false))
            << b.from << " to " << b.to;
        EXPECT_EQ(firsts[0], -1);
        EXPECT_EQ(firsts[1], b.first1);
        EXPECT_EQ(lasts[1], b.first1);
    }

    // Looping from 8 past the end to 2: first the keyframe at 9, then the one at 1.
    IKeyframeStore* loop = KeyframeStore_Create(SEQ_KEY_MOMENT);
    loop->AddKeyframe(1, 0, false, false, {});
    loop->AddKeyframe(9, 0, false, false, {});
    int32_t firsts[2], lasts[2];
    ASSERT_TRUE(loop->FindKeyframesInRange(1, 0, 10, 8, 2, 1, firsts, lasts, true, false));
    EXPECT_EQ(firsts[0], 1);
    EXPECT_EQ(lasts[0], 1);
    EXPECT_EQ(firsts[1], 0);
    EXPECT_EQ(lasts[1], 0);
}

}  // namespace
