// The parallax batcher, oInstanceBatcher_Parallax: the per-frame work the
// background layers do not do themselves. Its end step advances and wraps
// every scrolling layer and steps the trophy frame counters of two animated
// background families; its alarm, five frames after creation or room start,
// orders one background family's depths by height, lower ones further back.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kHeightOrderedBackground;
using game::assets::kTrophyBackground;
using game::assets::pBackground_3_Helper;
using game::assets::pParallax;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Frames from creation or room start to the depth ordering.
constexpr double kOrderDelay = 5;
// The runtime's comparison epsilon: a scroll within it of the wrap distance
// has reached it.
constexpr double kEpsilon = 0.00001;

// One wrap test on each axis of the calling layer.
void Wrap(kwl::Frame& f) {
    auto& self = f.self;
    if (Ge(Abs(self[scrollX]) - self[scrollDistanceX], -kEpsilon)) {
        self[scrollX] -= self[scrollDistanceX] * self[signScrollX];
    }
    if (Ge(Abs(self[scrollY]) - self[scrollDistanceY], -kEpsilon)) {
        self[scrollY] -= self[scrollDistanceY] * self[signScrollY];
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oInstanceBatcher_Parallax_Create_0) {
    EventInherited();
    self[alarm][0] = kOrderDelay;
}

KWL_EVENT(kwl_Object_oInstanceBatcher_Parallax_Other_4) { self[alarm][0] = kOrderDelay; }

// Depth by height: 0 added at the room's top, 45 at mid-height, 90 at the
// bottom. It adds to the depth each time it runs.
KWL_EVENT(kwl_Object_oInstanceBatcher_Parallax_Alarm_0) {
    Call(fn::instance_activate_object, Obj(kHeightOrderedBackground));
    for (auto each : With(Obj(kHeightOrderedBackground))) {
        Val percent = Call(fn::floor, self[y] / self[room_height] * 100);
        self[depth] = self[depth] + (90 - Call(fn::ceil, (100 - percent) * 0.9));
    }
}

KWL_EVENT(kwl_Object_oInstanceBatcher_Parallax_Step_2) {
    EventInherited();
    if (IsTrue(global[g::pause_All])) return;
    for (auto layer : With(Obj(pParallax))) {
        if (Eq(self[scroll], 0)) continue;
        self[scrollX] += self[scrollSpeedX];
        self[scrollY] += self[scrollSpeedY];
        Wrap(*this);
    }
    // One frame in five the wraps are tested once more, without moving.
    if (Eq(global[g::timer_Wave_5], 4)) {
        for (auto layer : With(Obj(pParallax))) {
            if (!Eq(self[scroll], 0)) Wrap(*this);
        }
    }
    for (int32_t family : {pBackground_3_Helper, kTrophyBackground}) {
        for (auto each : With(Obj(family))) {
            self[trophyFrame] += self[trophyFrameRate];
            if (Gt(self[trophyFrame], self[trophyFrames])) self[trophyFrame] = 0;
        }
    }
}
