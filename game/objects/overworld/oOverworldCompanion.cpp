// The token's companion, oOverworldCompanion: the first player's partner on
// the map. It has no steps of its own: the token's end step feeds it the
// trail it walks and sets its pose, offsets and depth.
#include "game/objects/overworld/Overworld.h"

KWL_EVENT(kwl_Object_oOverworldCompanion_Create_0) {
    Call(draw_Variables);
    self[drawOffset_X2] = 0;
    self[drawOffset_Y2] = 0;
    self[queue_Companion] = Call(fn::ds_queue_create);
    // Five values a record: at this size four records wait, so the companion
    // shows the token's state of four steps earlier.
    self[queue_Companion_Max] = 24;
}

KWL_EVENT(kwl_Object_oOverworldCompanion_Other_5) {
    Call(fn::ds_queue_destroy, self[queue_Companion]);
}

KWL_EVENT(kwl_Object_oOverworldCompanion_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y], self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}
