// The breakable wall parent, pBreakableWall, and its kinds: a whole wall, the
// mask it keeps once broken, the debris it breaks into, and the frame past
// which it shows broken. The break itself and the step after it are done on
// these variables by the destructible contact and the object batcher.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The debris a wall's material breaks into.
constexpr int kRock = 0;
constexpr int kWood = 1;
constexpr int kIce = 3;
constexpr int kRuin = 5;

// A wall kind: the parent's create, then its material and broken mask.
void WallKind(kwl::Frame& f, int material, int32_t breakMask) {
    f.EventInherited();
    f.self[names::material] = material;
    f.self[names::breakMask] = Spr(breakMask);
}

}  // namespace

KWL_EVENT(kwl_Object_pBreakableWall_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[isDestructible] = 2;
    self[drawFlash] = 0;
    self[tracker] = -4;
    self[endLayerName] = ""_s;
    self[breakMask] = Spr(a::kSpriteWallBroken);
    self[material] = 0;
    self[frames] = self[image_number] - 2;
}

// Once broken the animation runs past the last frame: hold the broken frame.
KWL_EVENT(kwl_Object_pBreakableWall_Other_7) { self[image_index] = self[image_number] - 1; }

KWL_EVENT(kwl_Object_pBreakableWall_Draw_0) { Call(drawEvent_BreakableWall, undefined, undefined); }

KWL_EVENT(kwl_Object_oBreakableWall_Cavern_Create_0) { WallKind(*this, kRock, a::kSpriteWallBroken); }
KWL_EVENT(kwl_Object_oBreakableWall_Floral_Create_0) { WallKind(*this, kIce, a::kSpriteWallBroken); }
KWL_EVENT(kwl_Object_oBreakableWall_Forest_Create_0) { WallKind(*this, kWood, a::kSpriteWallBroken); }
KWL_EVENT(kwl_Object_oBreakableWall_MothHut_Create_0) { WallKind(*this, kRock, a::kSpriteWallBroken); }
KWL_EVENT(kwl_Object_oBreakableWall_Ruins_Create_0) { WallKind(*this, kRuin, a::kSpriteWallBrokenNarrow); }
KWL_EVENT(kwl_Object_oBreakableWall_Shipwreck_Create_0) { WallKind(*this, kRock, a::kSpriteWallBroken); }
KWL_EVENT(kwl_Object_oBreakableWall_Shipwreck2_Create_0) { WallKind(*this, kRock, a::kSpriteWallBrokenNarrow); }
KWL_EVENT(kwl_Object_oBreakableWall_Snow_Create_0) { WallKind(*this, kIce, a::kSpriteWallBroken); }
KWL_EVENT(kwl_Object_oBreakableWall_Woods_Create_0) { WallKind(*this, kWood, a::kSpriteWallBroken); }
