// The hazard modifiers of a room: oEvent_HazardsAreShrunk shrinks the room's
// shrinking hazards to 0.6 of their size, oEvent_HazardsAreSolid gives each
// of the room's solidifying hazards a solid of its own with the hazard's
// footprint and stretches the hazard over it. Both act once, at room start,
// on the hazards the room holds then.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The size a hazard of normal size shrinks to.
constexpr double kShrunkScale = 0.6;
// A mount link never takes this value, so the hazards' solids block every
// actor.
constexpr double kNoMount = 9999;
// A solid hazard's image is this tall (in scale) and this much wider, and it
// moves this far along its vertical axis (and one pixel along the other) so
// that it sits on its solid.
constexpr double kSolidHeightScale = 2.4;
constexpr double kSolidWidthGain = 0.3;
constexpr double kSolidShift = 7;

}  // namespace

// Only hazards of normal size shrink; a mirrored one stays mirrored.
KWL_EVENT(kwl_Object_oEvent_HazardsAreShrunk_Other_4) {
    for (auto hazard : With(Obj(a::kHazardShrinking))) {
        Val xs = Abs(self[image_xscale]);
        Val ys = Abs(self[image_yscale]);
        if (Eq(xs, 1)) self[image_xscale] *= kShrunkScale;
        if (Eq(ys, 1)) self[image_yscale] *= kShrunkScale;
    }
}

KWL_EVENT(kwl_Object_oEvent_HazardsAreSolid_Create_0) {
    EventInherited();
    self[ignoreMount] = kNoMount;
}

// The solid keeps the hazard's placed footprint; the hazard's own image is
// stretched and shifted by its angle (a right angle or none; other angles
// keep their place).
KWL_EVENT(kwl_Object_oEvent_HazardsAreSolid_Other_4) {
    Val event = self[id];
    for (auto hazard : With(Obj(a::kHazard))) {
        if (!Eq(self[object_index], Obj(a::kHazardSolidifying))) continue;
        self[hazardSolid] = Call(fn::instance_create_layer, self[x], self[y], "Collision"_s, Obj(a::kGoalLedge));
        while (Gt(Abs(self[image_angle]), 180)) self[image_angle] -= Sign(self[image_angle]) * 360;
        Val solid = self[hazardSolid];
        Of(solid)[image_xscale] = self[image_xscale];
        Of(solid)[image_yscale] = self[image_yscale];
        Of(solid)[image_angle] = self[image_angle];
        Of(solid)[ignoreMount] = Of(event)[ignoreMount];
        Val sx = Sign(self[image_xscale]);
        Val sy = Sign(self[image_yscale]);
        self[image_yscale] = sy * kSolidHeightScale;
        self[image_xscale] += sx * kSolidWidthGain;
        Val angle = self[image_angle];
        if (Eq(angle, 0)) {
            self[x] -= sx;
            self[y] -= sy * kSolidShift;
        } else if (Eq(angle, 180) || Eq(angle, -180)) {
            self[x] += sx;
            self[y] += sy * kSolidShift;
        } else if (Eq(angle, 90)) {
            self[x] -= sy * kSolidShift;
            self[y] += sx;
        } else if (Eq(angle, -90)) {
            self[x] += sy * kSolidShift;
            self[y] -= sx;
        }
    }
}
