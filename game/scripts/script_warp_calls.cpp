// Scripts of other areas that the checkpoints, goals and warps call, in
// their least form: the checkpoint's and the warps' drawing.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSpriteCheckpointStarLoop;
using game::assets::sCheckpoint_Activate;
using game::assets::sCheckpoint_Star;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
constexpr double kWhite = 0xFFFFFF;

}  // namespace

// function drawEvent_Checkpoint(x = drawOffset_X, y = drawOffset_Y): the
// calling checkpoint, with the star overlay under the activation sprite and
// over the star loop.
KWL_ROUTINE(kwl_Script_drawEvent_Checkpoint, 2) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    bool starUnder = Eq(self[sprite_index], Spr(sCheckpoint_Activate));
    bool starOver = Eq(self[sprite_index], Spr(kSpriteCheckpointStarLoop));
    if (starUnder) {
        Call(fn::draw_sprite_ext, Spr(sCheckpoint_Star), self[starFrame], atX, atY, self[drawSquish_X],
             self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
    }
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[drawSquish_X], self[drawSquish_Y],
         self[image_angle], self[image_blend], self[drawAlpha]);
    if (starOver) {
        Call(fn::draw_sprite_ext, Spr(sCheckpoint_Star), self[starFrame], atX, atY, self[drawSquish_X],
             self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
    }
}

// function predraw_Warp(): the per-step preparation of a warp's masked
// drawing. Least form: the warp is drawn plainly, at full alpha.
KWL_ROUTINE(kwl_Script_predraw_Warp, 0) { self[drawAlpha] = self[image_alpha]; }

// function drawEvent_Warp(x = x, y = y): the warp at (x, y) while its
// drawAlpha is true. Least form: its sprite, unmasked.
KWL_ROUTINE(kwl_Script_drawEvent_Warp, 3) {
    Val atX = arg(0, self[x]);
    Val atY = arg(1, self[y]);
    if (!Has(self[id], drawAlpha) || Not(self[drawAlpha])) return;
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
         self[image_angle], kWhite, self[drawAlpha]);
}
