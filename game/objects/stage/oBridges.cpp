// Bridges of one-way platforms. A wheel bridge is a row of short units a
// bridge wheel pushes out of its housing; the two end units draw an edge
// piece facing outward. A rope bridge is a row of placed planks, each with a
// front rope piece drawn over actors; the rope-bridge scripts sag, press and
// settle them.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The rope-bridge surface code.
constexpr int kRopeBridgeSurface = 6;
// Planks and units are this wide; an edge piece is drawn one width out.
constexpr int kUnitWidth = 10;
// The front rope piece is drawn this far in front of the front object layer.
constexpr int kRopeInFront = 50;

// The rest of a plank's create, shared by both kinds: its rope piece at the
// plank's frame plus one, its rest height and an unbuilt one-plank bridge
// starting at the plank.
void PlankCreate(kwl::Frame& f) {
    f.self[image_speed] = f.Call(imageSpeed_Scale, 0);
    f.self[child] = f.Call(fn::instance_create_depth, f.self[x], f.self[y],
                           f.global[g::layer_Objects_Front] - kRopeInFront, f.AssetRef(REF_OBJECT, a::kPlankChild));
    for (auto rope : f.With(f.self[child])) {
        f.self[image_speed] = f.other[image_speed];
        f.self[image_index] = f.other[image_index] + 1;
    }
    f.self[zb] = f.self[y];
    f.self[colliding] = 0;
    f.self[bridge_Length] = 1;
    f.self[bridge_StartX] = f.self[x];
    f.self[bridge_StartY] = f.self[y];
    f.self[bridge_Built] = false;
}

}  // namespace

// An inner unit showing frame 1, still; the wheel's script makes the ends.
KWL_EVENT(kwl_Object_oOneWay_T_BridgeWheel_Create_0) {
    EventInherited();
    Call(draw_Variables);
    self[hide] = false;
    self[isEdge] = 0;
    self[isSetUp] = 0;
    self[last_X] = 0;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[image_index] = 1;
}

KWL_EVENT(kwl_Object_oOneWay_T_BridgeWheel_Step_2) {
    self[drawEdge] = !Eq(self[isEdge], 0);
    self[drawOffset_X] = self[x] - kUnitWidth * self[isEdge];
}

KWL_EVENT(kwl_Object_oOneWay_T_BridgeWheel_Draw_0) {
    Call(fn::draw_self);
    if (IsTrue(self[drawEdge])) {
        Call(fn::draw_sprite_ext, self[sprite_index], 0, self[drawOffset_X], self[y], self[isEdge], self[image_yscale],
             self[image_angle], self[image_blend], self[image_alpha]);
    }
}

KWL_EVENT(kwl_Object_oOneWay_T_RopeBridge_Create_0) {
    EventInherited();
    self[collisionType] = kRopeBridgeSurface;
    self[hide] = false;
    Call(object_Variables);
    PlankCreate(*this);
}

// The broken look: its own sprite, at frame 1, so its rope piece shows
// frame 2.
KWL_EVENT(kwl_Object_oOneWay_T_RopeBridge_Broken_Create_0) {
    Call(object_Variables);
    self[sprite_index] = AssetRef(REF_SPRITE, a::kSpritePlankBroken);
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[image_index] = 1;
    PlankCreate(*this);
}
