// The object batcher's passes over the overworld path pieces: in the begin
// step of the room's tenth frame it links each start piece's chain, piece by
// touching piece up to the marker at the far end, turning round the stamps
// of pieces entered from their far end; in every end step it shows, one row
// at a time, the stamps of the pieces a reveal has activated and plays each
// shown stamp's frames once.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include <vector>

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Passes of the linking before it gives up on a chain that reaches no marker.
constexpr int kMaxLinks = 99;
// End steps per revealed row while the piece is in view.
constexpr double kRowSteps = 3;

}  // namespace

void ObjectBatcherBeginStep::PathLinks() {
    for (auto start : With(Obj(a::pOverworldPath))) {
        if (Not(self[isStart])) continue;
        Val list = Call(fn::ds_list_create);
        for (int pass = 0; pass < kMaxLinks; ++pass) {
            Val chain = self[pathArray];
            Val last = chain[self[pathLength]];
            Val lastDepth = Of(last)[depth];
            const bool lastIsStart = IsTrue(Of(last)[isStart]);
            const double lastX = ToReal(Of(last)[x]);
            const double lastY = ToReal(Of(last)[y]);
            for (auto probe : With(last)) Call(fn::instance_place_list, lastX, lastY, Obj(a::pOverworldPath), list, false);
            const int found = int(ToReal(Call(fn::ds_list_size, list)));
            const int entries = int(ToReal(self[pathLength])) + 1;
            for (int i = 0; i < found; ++i) {
                Val piece = Call(fn::ds_list_find_value, list, i);
                if (Ne(Of(piece)[depth], lastDepth) && Not(Of(piece)[ignoreDepth])) continue;
                if (Eq(Of(piece)[object_index], Obj(a::oOverworldPath_Marker)) && lastIsStart) continue;
                bool known = false;
                for (int e = 0; e < entries; ++e) {
                    if (Eq(self[pathArray][e], piece)) known = true;
                }
                if (known) continue;
                self[pathLength] += 1;
                self[pathArray][self[pathLength]] = piece;
                Val object = Of(piece)[object_index];
                const double px = ToReal(Of(piece)[x]);
                const double py = ToReal(Of(piece)[y]);
                bool reverse = false;
                if (Eq(object, Obj(a::kBendUpperLeft)) || Eq(object, Obj(a::kBendUpperRight))) reverse = py < lastY;
                if (Eq(object, Obj(a::kBendLowerLeft)) || Eq(object, Obj(a::kBendLowerRight))) reverse = py > lastY;
                if (Eq(object, Obj(a::oOverworldPath_Straight_LR))) reverse = px < lastX;
                if (Eq(object, Obj(a::oOverworldPath_Straight_UD))) reverse = py < lastY;
                if (reverse) {
                    // The rows in reverse order.
                    const int count = int(ToReal(Call(fn::array_length, Of(piece)[spriteArray])));
                    std::vector<double> values;
                    for (int r = 0; r < count; ++r) {
                        for (int k = 0; k < 3; ++k) values.push_back(ToReal(Of(piece)[spriteArray][r][k]));
                    }
                    for (int r = 0; r < count; ++r) {
                        for (int k = 0; k < 3; ++k) Of(piece)[spriteArray][r][k] = values[size_t((count - 1 - r) * 3 + k)];
                    }
                }
                break;
            }
            Call(fn::ds_list_clear, list);
            Val end = self[pathArray][self[pathLength]];
            if (Eq(Of(end)[object_index], Obj(a::oOverworldPath_Marker))) break;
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
