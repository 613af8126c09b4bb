// The silhouette drawer, oSilhouette: after the room's layers are drawn it
// draws the players flagged as in the foreground as dark silhouettes tinted
// by character, blended by the alpha already on the picture so that they
// show only where something was drawn.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::pPlayer;
constexpr int32_t kTurtleTint = 2890503;
constexpr int32_t kDuckTint = 1379872;
constexpr int32_t kWhite = 16777215;
// Blend factors: destination alpha, one minus destination alpha.
constexpr int32_t kBlendDestAlpha = 7;
constexpr int32_t kBlendInvDestAlpha = 8;
constexpr int32_t kBlendNormal = 0;

}  // namespace

KWL_EVENT(kwl_Object_oSilhouette_Draw_73) {
    Call(fn::gpu_set_blendmode_ext, kBlendDestAlpha, kBlendInvDestAlpha);
    Call(fn::gpu_set_alphatestenable, true);
    // The second player's silhouette first, the first player's over it.
    int counter = 1;
    for (auto pass : With(AssetRef(REF_OBJECT, pPlayer))) {
        const int32_t target = counter == 1 ? kPlayerTwo : kPlayerOne;
        for (auto player : With(AssetRef(REF_OBJECT, target))) {
            const int32_t tint = IsTrue(self[isTurtle]) ? kTurtleTint : kDuckTint;
            Call(fn::gpu_set_fog, true, Call(fn::merge_color, 0, tint, 0.5), 0, 1);
            if ((IsTrue(self[isPlayer]) || IsTrue(self[isCompanion])) && IsTrue(self[player_Foreground])) {
                Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y],
                     self[squish_XScale] * self[object_Direction], self[squish_YScale] * self[direction_V], 0, kWhite,
                     self[image_alpha]);
            }
            Call(fn::gpu_set_fog, false, kWhite, 0, 0);
        }
        counter -= 1;
    }
    Call(fn::gpu_set_alphatestenable, false);
    Call(fn::gpu_set_blendmode, kBlendNormal);
}
