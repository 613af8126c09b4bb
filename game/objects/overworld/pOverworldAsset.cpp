// The overworld map's decorations, pOverworldAsset and the two with code of
// their own. The parent starts each placed copy at a frame of its own, by
// where it stands, so neighbouring copies do not animate in step. The moth
// hut shows its state from the hut table and the stage clears; the bobbing
// asset drifts around its placed position by up to a pixel.
#include "game/objects/overworld/Overworld.h"

namespace {

// The stage whose clear turns the first hut to the second half of its
// sprite.
constexpr double kFirstHutStage = 7;

}  // namespace

KWL_EVENT(kwl_Object_pOverworldAsset_Create_0) {
    self[image_index] = ToReal(self[x]) * 0.125 + ToReal(self[y]) * 0.25;
}

KWL_EVENT(kwl_Object_oOverworldAsset_W1_MothHut_Create_0) {
    EventInherited();
    Call(scenery_MothHutNumber);
    const double hut = ToReal(self[hutNumber]) - 1;
    const bool first = hut == 0;
    // The first hut's sprite holds two ranges: before and after its stage's
    // clear.
    self[length] = ToReal(Call(fn::sprite_get_number, self[sprite_index])) * (1 - 0.5 * (first ? 1 : 0));
    self[isActive] = Ge(global[g::array_MothHut][hut][0], global[g::array_MothHut][hut][1]);
    self[progress] = 0;
    if (first) {
        Val clear = Call(convert_ToStageClearIndex, kFirstHutStage);
        if (Ge(global[g::array_StageClears][clear], 1)) self[progress] = self[length];
    }
}

// An active hut loops its range past the first frame; an inactive one holds
// the first frame of its range. The runner wraps the frame at the sprite's
// end before the step, so a range that ends on the last frame comes back
// below its start: that too goes back to the start of the loop, or the
// first hut would show its uncleared half after the clear.
KWL_EVENT(kwl_Object_oOverworldAsset_W1_MothHut_Step_0) {
    const double first = ToReal(self[progress]);
    if (IsTrue(self[isActive])) {
        const double frame = ToReal(self[image_index]);
        if (frame > first + ToReal(self[length]) - 1 || frame < first + 1) self[image_index] = first + 1;
    } else {
        self[image_index] = first;
    }
}

KWL_EVENT(kwl_Object_oOverworldAsset_W4_BV_Create_0) {
    EventInherited();
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
}

// The placed position enters the phase, so copies bob out of step; the
// vertical bob runs twice as fast as the horizontal.
KWL_EVENT(kwl_Object_oOverworldAsset_W4_BV_Step_0) {
    const double f = ToReal(global[g::frameCount_WithoutPauses]);
    const double px = ToReal(self[x]);
    const double py = ToReal(self[y]);
    self[drawOffset_X] = Call(fn::round, px + ToReal(Call(fn::sin, px + f * 0.025)));
    self[drawOffset_Y] = Call(fn::round, py + ToReal(Call(fn::sin, py + f * 0.05)));
}

KWL_EVENT(kwl_Object_oOverworldAsset_W4_BV_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y], self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}
