// The stage's static collision shapes and surface markers. A shape only
// names its kind of surface in collisionType after its parents' defaults;
// the collision scripts find it by overlap and resolve actors by that code:
//   0 solid, 1 slope, 2 slippery slope, 3 one-way from above, 4 one-way
//   slope, 7 one-way from below, 8 one-way wall solid from the left,
//   9 one-way wall solid from the right.
// The sticky markers are found by their objects, not by a code.
#include "game/names/Names.h"

namespace {

// The parents' create first, then the kind of surface.
void Surface(kwl::Frame& f, double code) {
    f.EventInherited();
    f.self[collisionType] = code;
}

}  // namespace

KWL_EVENT(kwl_Object_pSolid_Create_0) { Surface(*this, 0); }

KWL_EVENT(kwl_Object_pSolid_Slope_Create_0) { Surface(*this, 1); }

KWL_EVENT(kwl_Object_oSlippery_Slope_Create_0) { Surface(*this, 2); }

// A platform built at run time (a bridge wheel's) sets its width and marks
// itself set up afterwards.
KWL_EVENT(kwl_Object_pOneWay_T_Create_0) {
    Surface(*this, 3);
    self[sWidth] = 0;
    self[isSetUp] = 0;
}

KWL_EVENT(kwl_Object_oOneWay_T_Slope_Create_0) { Surface(*this, 4); }

KWL_EVENT(kwl_Object_oOneWay_B_Create_0) { Surface(*this, 7); }

KWL_EVENT(kwl_Object_oOneWay_L_Create_0) { Surface(*this, 8); }

KWL_EVENT(kwl_Object_oOneWay_R_Create_0) { Surface(*this, 9); }

// Surface markers the weather code looks for: never shown when spawned in.
KWL_EVENT(kwl_Object_pSurface_None_Create_0) { self[hide] = 1; }

// Not loaded for the whole room, not spawned in yet and despawning, but not
// spawned out here either; placed on whole pixels.
KWL_EVENT(kwl_Object_pSurface_Rain_Create_0) {
    self[hide] = 1;
    Call(object_GloballyLoad, false, false);
    self[x] = Call(fn::round, self[x]);
    self[y] = Call(fn::round, self[y]);
}

KWL_EVENT(kwl_Object_pSnowSpikes_Create_0) {
    EventInherited();
    self[hide] = 0;
}

// The sticky floor and wall markers: out of play until the stage manager
// spawns them in, kept out of the screen-wrap pass, and hidden.
namespace {

void StickyCreate(kwl::Frame& f) {
    f.Call(object_Variables);
    f.Call(object_GloballyLoad, false);
    f.self[canCollide] = 1;
    f.self[onGround] = 1;
    f.self[ignoreScreenWrap] = 1;
    f.self[visible] = false;
}

}  // namespace

KWL_EVENT(kwl_Object_oSticky_H_Create_0) { StickyCreate(*this); }

KWL_EVENT(kwl_Object_oSticky_V_Create_0) { StickyCreate(*this); }

// Shown while collisions are being debugged, in front of the collision layer.
KWL_EVENT(kwl_Object_oSticky_H_Step_2) {
    if (IsTrue(global[g::option_Debug_Collision])) {
        self[visible] = true;
        self[depth] = global[g::layer_Collision] - 50;
    } else {
        self[visible] = false;
    }
}

KWL_EVENT(kwl_Object_oSticky_V_Step_2) { self[visible] = global[g::option_Debug_Collision]; }
