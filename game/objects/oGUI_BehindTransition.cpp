// The transition backdrop, oGUI_BehindTransition: the shared animation frames
// of the icon, the space background and the pointer, and their frame counts.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

}  // namespace

KWL_EVENT(kwl_Object_oGUI_BehindTransition_Create_0) {
    self[gui_Icon_Frame] = 0;
    self[background_Space_Frame] = 0;
    self[gui_Pointer_Frame] = 0;
    self[gui_Icon_Frames] = Call(fn::sprite_get_number, Spr(a::kSpriteGuiIcon));
    self[background_Space_Frames] = Call(fn::sprite_get_number, Spr(a::kSpriteSpaceBackground));
    self[gui_Pointer_Frames] = Call(fn::sprite_get_number, Spr(a::kSpriteGuiPointer));
}
