// The object batcher's end-step passes for the falling stars and the
// screen-wrap zones.
#include "game/assets/Assets.h"
#include "game/objects/stage/oInstanceBatcher_Objects.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The falling star; its trail is four effect instances.
constexpr int32_t kFallingStar = a::kAlwaysActiveC;
constexpr int kTrailLength = 4;
// How far below the view a star goes before it is destroyed.
constexpr double kBelowView = 30;
// A trail instance is placed again around the star after this many loops.
constexpr double kTrailLoops = 3;

}  // namespace

// Each star re-seeds the trail pieces that have played out around itself,
// drifting against its direction, marks them destructible once it is below
// the view, falls with a small wobble of its drawing position and is
// destroyed below the view. A star that does not fall stays where it is.
void ObjectBatcherEndStep::FallingStars() {
    Val line = viewBottom + kBelowView;
    for (auto star : With(Obj(kFallingStar))) {
        Val below = Gt(self[y], line) ? 1 : 0;
        index = kTrailLength;
        for (int n = 0; n < kTrailLength; ++n) {
            index -= 1;
            for (auto piece : With(self[starObject][index])) {
                self[isDestructible] = below * 4;
                if (Gt(self[loops], kTrailLoops)) {
                    self[x] = other[x] - IRandomRange(-20, 20);
                    self[y] = other[y] - IRandomRange(-20, 20);
                    self[speed_H] = -Val(other[speed_H]) * IRandomRange(15, 30) * 0.01;
                    self[speed_V] = -Val(other[speed_V]) * IRandomRange(15, 30) * 0.01;
                    self[loops] = 0;
                    self[depth] = other[depth] + IRandomRange(-5, 5);
                }
            }
        }
        if (Ne(self[speed_V], 0)) {
            Val wobble = Call(fn::sin, self[x] * 0.5) * 0.5;
            self[x] += self[speed_H];
            self[y] += self[speed_V];
            self[drawOffset_X] = self[x] + wobble;
            self[drawOffset_Y] = self[y] - wobble * 0.5;
            if (Eq(below, 1)) Call(fn::instance_destroy);
        }
    }
}

// Every actor, dying enemy and player (the players only while no warp runs
// and while alive) that overlaps any zone gets each zone's wrap in turn; the
// left edge is tested on even frames, the right edge on odd ones. The bound
// method runs with the zone as self and the visited instance as other.
void ObjectBatcherEndStep::ScreenWrap() {
    for (auto zone : With(Obj(a::oEvent_ScreenWrap))) {
        Val leftSide = Call(isEven, global[g::frameCount]);
        Val wrap = self[screenWrap];
        for (auto actor : With(Obj(a::pActor))) {
            if (Ne(self[actorType], 5) && Not(self[ignoreScreenWrap]) &&
                IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oEvent_ScreenWrap)))) {
                CallMethod(wrap, leftSide);
            }
        }
        for (auto dying : With(Obj(a::pEnemyDeath))) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oEvent_ScreenWrap)))) {
                CallMethod(wrap, leftSide);
            }
        }
        for (auto player : With(Obj(a::pPlayer))) {
            if (Not(global[g::player_Warping]) && Not(self[isDying]) &&
                IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oEvent_ScreenWrap)))) {
                CallMethod(wrap, leftSide);
            }
        }
    }
}
