// The screen-transition object: covers the screen, warps while covered and
// uncovers it. Here so far: its creation values, which screenTransition and
// the two set-up routines rely on.
#include "game/names/Names.h"

#include "game/assets/Assets.h"

namespace {

// The largest scales of the shape and warp masks.
constexpr double kMaskMax = 18;
// The ease of the warp mask's scale each frame.
constexpr double kWarpEase = 0.145;
// No hold ends before a transition's own pause replaces this.
constexpr double kNoPause = 9999;

}  // namespace

KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Create_0) {
    self[transitionWarpEase][0] = kWarpEase;
    self[transitionWarpEase][1] = kWarpEase;
    self[tWarpMax] = kMaskMax;
    self[tShapeMax] = kMaskMax;
    self[owMarker] = -4;
    self[warp] = -1;
    self[warpCount] = 0;
    self[returnX] = 0;
    self[returnY] = 0;
    self[bonus] = 0;
    self[returnRoom] = self[room];
    self[isActive] = 0;
    self[tInit] = 0;
    self[tBonusMask] = 0;
    self[tShapeMask] = 0;
    self[tDistance] = 0;
    self[progressX] = 0;
    self[progressY] = 0;
    self[transitionPause] = kNoPause;
    self[transitionTarget] = AssetRef(REF_OBJECT, game::assets::pPlayer);
}

// Begin step: prepares each half once, counts it down, and moves from the
// covering half to the hold (the pending warp is made as it starts) and to
// the uncovering half; when that has run out the transition is over.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Step_1) {
    if (Not(self[tInit])) {
        if (Eq(self[isActive], 0)) {
            Call(screenTransition_tInit_In);
        } else if (Eq(self[isActive], 0.5)) {
            Call(screenTransition_tInit_Out, 1);
            self[tTimeRemaining] = self[transitionPause];
        } else if (Eq(self[isActive], 1)) {
            Call(screenTransition_tInit_Out);
        }
        self[tInit] = 1;
    }
    self[tTimeRemaining] -= 1;
    if (Gt(self[tTimeRemaining], 0)) return;
    if (Eq(self[isActive], 0)) {
        self[tInit] = 0;
        self[isActive] = 0.5;
        self[drawAlpha] = self[transitionAlpha][1];
    } else if (Eq(self[isActive], 0.5)) {
        self[tInit] = 0;
        self[isActive] = 1;
    } else {
        Call(object_Destroy, undefined, 1);
    }
}
