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
