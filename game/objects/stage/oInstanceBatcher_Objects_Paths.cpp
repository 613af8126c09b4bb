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

// Whether a piece entered from `previous` shows its frames backwards.
bool EnteredBackwards(kwl::Frame& f, const Val& piece, const Val& previous) {
    Val kind = f.Of(piece)[object_index];
    auto is = [&](int32_t object) { return Eq(kind, Obj(object)); };
    Val px = f.Of(piece)[x], py = f.Of(piece)[y];
    Val qx = f.Of(previous)[x], qy = f.Of(previous)[y];
    if (is(a::kPathDownA) || is(a::kPathDownB) || is(a::kPathDownC)) return Lt(py, qy);
    if (is(a::kPathUpA) || is(a::kPathUpB)) return Gt(py, qy);
    if (is(a::kPathAcross)) return Lt(px, qx);
    return false;
}

}  // namespace

void ObjectBatcherBeginStep::PathLinks() {
    Val end = Obj(a::kOverworldMarker);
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
