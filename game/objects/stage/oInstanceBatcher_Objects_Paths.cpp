// The object batcher's path linking, on a room's tenth frame: from every
// start piece of a map path it walks along the touching pieces and records
// the chain in the start piece, turning a piece's frame sequence round when
// the path enters it against the way its sprite is drawn.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The most links a chain takes after its start piece.
constexpr int kMostLinks = 99;
// End steps per revealed row while the piece is in view.
constexpr double kRowSteps = 3;

// Whether a piece entered from `previous` shows its frames backwards.
bool EnteredBackwards(kwl::Frame& f, const Val& piece, const Val& previous) {
    Val kind = f.Of(piece)[object_index];
    auto is = [&](int32_t object) { return Eq(kind, Obj(object)); };
    Val px = f.Of(piece)[x], py = f.Of(piece)[y];
    Val qx = f.Of(previous)[x], qy = f.Of(previous)[y];
    if (is(a::kBendUpperLeft) || is(a::kBendUpperRight) || is(a::oOverworldPath_Straight_UD)) return Lt(py, qy);
    if (is(a::kBendLowerLeft) || is(a::kBendLowerRight)) return Gt(py, qy);
    if (is(a::oOverworldPath_Straight_LR)) return Lt(px, qx);
    return false;
}

}  // namespace

void ObjectBatcherBeginStep::PathLinks() {
    Val end = Obj(a::oOverworldPath_Marker);
    for (auto start : With(Obj(a::pOverworldPath))) {
        if (Not(self[isStart])) continue;
        Val list = Call(fn::ds_list_create);
        Val startId = self[id];
        for (int round = 0; round < kMostLinks; ++round) {
            Val current = Of(startId)[pathArray][Of(startId)[pathLength]];
            int n = 0;
            for (auto at : With(current)) {
                n = ToInt(Call(fn::instance_place_list, self[x], self[y], Obj(a::pOverworldPath), list, false));
            }
            for (int i = 0; i < n; ++i) {
                Val piece = Call(fn::ds_list_find_value, list, i);
                if (Ne(Of(piece)[depth], Of(current)[depth]) && Not(Of(piece)[ignoreDepth])) continue;
                if (Eq(Of(piece)[object_index], end) && IsTrue(Of(current)[isStart])) continue;
                Val length = Of(startId)[pathLength];
                bool duplicate = false;
                for (int k = 1; k <= ToInt(length); ++k) {
                    if (Eq(Of(startId)[pathArray][length - k], Of(piece)[id])) {
                        duplicate = true;
                        break;
                    }
                }
                if (duplicate) continue;
                Of(startId)[pathLength] += 1;
                length = Of(startId)[pathLength];
                Of(startId)[pathArray][length] = Of(piece)[id];
                Val previous = Of(startId)[pathArray][length - 1];
                if (EnteredBackwards(*this, piece, previous)) {
                    Of(piece)[spriteArray] = Call(fn::array_reverse, Of(piece)[spriteArray]);
                }
                break;
            }
            if (n > 0) Call(fn::ds_list_clear, list);
            Val last = Of(startId)[pathArray][Of(startId)[pathLength]];
            if (Eq(Of(last)[object_index], end)) break;
        }
        Call(fn::ds_list_destroy, list);
    }
}

void ObjectBatcherEndStep::PathReveal() {
    const bool justStarted = IsTrue(global[g::room_JustStarted]);
    for (auto piece : With(Obj(a::pOverworldPath))) {
        if (Eq(self[object_index], Obj(a::oOverworldPath_Marker))) continue;
        if (Not(self[visible]) && Not(self[skipVisible])) continue;
        if (Eq(self[isActive], 1)) {
            self[drawArrayTimer] += 1;
            if (Ge(self[drawArrayTimer], kRowSteps) || Not(Call(inView))) {
                self[drawArrayTimer] = 0;
                self[drawArray] += 1;
                if (Gt(self[drawArray], self[aLength])) {
                    self[isActive] = 2;
                    Val starter = self[starterInstance];
                    if (Ne(starter, -4)) {
                        for (auto each : With(starter)) self[alarm][11] = 1;
                    }
                }
            }
        }
        const int rows = int(ToReal(self[drawArray]));
        for (int r = 0; r < rows; ++r) {
            if (justStarted) {
                self[spriteArray][r][2] = self[drawFrameNumber];
            } else if (Lt(self[spriteArray][r][2], self[drawFrameNumber])) {
                self[spriteArray][r][2] += self[f];
            }
        }
    }
}
