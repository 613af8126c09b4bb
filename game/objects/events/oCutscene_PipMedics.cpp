// A character with medics in a ship story scene: hidden until the scene sets
// its isActive; its lying-down animation rests on its last frame.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

KWL_EVENT(kwl_Object_oCutscene_PipMedics_Create_0) {
    Call(object_Variables);
    Call(emitter_Create);
    self[isActive] = 0;
    self[visible] = false;
}

KWL_EVENT(kwl_Object_oCutscene_PipMedics_Step_0) { self[visible] = self[isActive]; }

// Every other animation loops.
KWL_EVENT(kwl_Object_oCutscene_PipMedics_Other_7) {
    if (Eq(self[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteMedicsRest))) self[image_index] = self[image_number] - 1;
}
