// The breakable wall parent, pBreakableWall: a whole wall, its broken mask,
// and the frame past which it shows broken.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

}  // namespace

KWL_EVENT(kwl_Object_pBreakableWall_Create_0) {
    Call(fn::event_inherited);
    Call(object_Variables);
    self[isDestructible] = 2;
    self[drawFlash] = 0;
    self[tracker] = -4;
    self[endLayerName] = ""_s;
    self[breakMask] = Spr(a::kSpriteWallBroken);
    self[material] = 0;
    self[frames] = self[image_number] - 2;
}
