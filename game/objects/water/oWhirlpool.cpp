// The whirlpool, oWhirlpool: three stacked frames of its animated sprite on
// the water. It fades to a fifth of its strength while the rideable bucket
// or a player is over it and fades back when they leave.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// Alpha change per step, and the faded floor.
constexpr double kFade = 0.05;
constexpr double kFloor = 0.2;
// The side frames draw at half the main frame's alpha.
constexpr double kSideShare = 0.5;

struct WhirlpoolFade : kwl::Frame {
    void Run() { self[drawAlpha] = Clamp(self[drawAlpha] - kFade, kFloor, 1); }
};

}  // namespace

// The side frames' alpha is taken before this frame's collisions lower it.
KWL_EVENT(kwl_Object_oWhirlpool_Step_0) {
    if (Lt(self[drawAlpha], 1) && Not(Call(fn::place_meeting, self[x], self[y], Obj(a::oBucket))) &&
        Not(Call(fn::place_meeting, self[x], self[y], Obj(a::pPlayer)))) {
        self[drawAlpha] = Clamp(self[drawAlpha] + kFade, kFloor, 1);
    }
    self[drawAlpha2] = self[drawAlpha] * kSideShare;
}

KWL_EVENT_FRAME(kwl_Object_oWhirlpool_Collision_oBucket, WhirlpoolFade);
KWL_EVENT_FRAME(kwl_Object_oWhirlpool_Collision_pPlayer, WhirlpoolFade);

KWL_EVENT(kwl_Object_oWhirlpool_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[image_xscale],
         self[image_yscale], self[image_angle], self[image_blend], self[drawAlpha]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index] + 1, self[x] - 1, self[y], self[image_xscale],
         self[image_yscale], self[image_angle], self[image_blend], self[drawAlpha2]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index] + 2, self[x] + 1, self[y], self[image_xscale],
         self[image_yscale], self[image_angle], self[image_blend], self[drawAlpha2]);
}
