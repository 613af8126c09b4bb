// The players' ship in the ship story scenes: it hovers when a scene
// advances its hover, springs back after each squish and can flash white for
// as many steps as a scene gives it.
#include "game/names/Names.h"

namespace {

// Its hover: the greatest lift and the speed the hover runs at.
constexpr double kHoverMax = 0.2;
constexpr double kHoverSpeed = 1;
// The flash's flat colour.
constexpr double kWhite = 16777215;

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_PipShip_Create_0) {
    EventInherited();
    self[move_Direction] = 1;
    self[drawFlash] = 0;
    Call(hover_Start, kHoverMax, undefined, kHoverSpeed);
}

// A flash of either sign counts towards 0.
KWL_EVENT(kwl_Object_oCutscene_PipShip_Step_0) {
    Call(squish_Return, undefined, undefined, undefined);
    self[drawFlash] = self[drawFlash] - Sign(self[drawFlash]);
}

// The squish scales stand in for the image scales; the facing is not drawn.
KWL_EVENT(kwl_Object_oCutscene_PipShip_Draw_0) {
    bool flash = IsTrue(self[drawFlash]) && IsTrue(global[g::option_Gameplay_Flashes]);
    if (flash) Call(fn::gpu_set_fog, true, kWhite, 0, 1);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[squish_XScale],
         self[squish_YScale], self[image_angle], self[image_blend], self[image_alpha]);
    if (flash) Call(fn::gpu_set_fog, false, kWhite, 0, 0);
}
