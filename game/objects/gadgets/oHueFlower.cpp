// The grapple flower: it hangs in the stage, bobbing in place, and a tongue
// that touches it runs the grapple (player_Hue_Grapple), which reels the
// tongue's rider in and hangs it below the flower. Once the rider hangs
// there the flower plays its catch animation once and keeps its caught look.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// How far the flower bobs.
constexpr double kHoverAmplitude = 0.05;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

}  // namespace

KWL_EVENT(kwl_Object_oHueFlower_Create_0) {
    EventInherited();
    self[move_Direction] = 0;
    Call(hover_Start, kHoverAmplitude, undefined, 1);
}

KWL_EVENT(kwl_Object_oHueFlower_Collision_oHueTongue) { Call(player_Hue_Grapple); }

KWL_EVENT(kwl_Object_oHueFlower_Other_7) {
    if (Eq(self[sprite_index], Spr(a::kSpriteFlowerTarget))) self[sprite_index] = Spr(a::kSpriteFlowerCaught);
}

KWL_EVENT(kwl_Object_oHueFlower_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[image_xscale], self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}
