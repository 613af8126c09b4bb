// The crate parent, pCrate: a breakable box that falls, takes the collectible
// it was placed over in the room's first step, hides it and shows on its frame
// what it holds. Breaking, falling, carrying the hidden collectible and the
// burst are done on these variables by the destructible contact and the object
// batcher.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// A crate placed in water falls more slowly.
constexpr double kWaterGravity = 0.03375;
// The mask that switches a hidden collectible's collisions off.
constexpr int32_t kNoMask = a::kSpriteNoCollision;
// The light silhouette a struck crate flashes in, and plain drawing.
constexpr double kFlashColour = 0xEEE0C8;
constexpr double kWhite = 0xFFFFFF;

// The crate's frame for what it holds; -1 leaves the placed frame.
int FrameFor(const Val& contents) {
    struct Look {
        int32_t object;
        int frame;
    };
    static constexpr Look kLooks[] = {{a::oCoin, 1},        {a::oCoin_Cluster, 1}, {a::oCloudCoin, 2},
                                      {a::oMoonCoin, 3},    {a::oBonus_Collectible, 3}, {a::oCometCoin, 4},
                                      {a::oCometShard, 5}};
    for (const Look& look : kLooks) {
        if (Eq(contents, Obj(look.object))) return look.frame;
    }
    return -1;
}

}  // namespace

KWL_EVENT(kwl_Object_pCrate_Create_0) {
    EventInherited();
    Call(object_Variables);
    Call(collision_Lists, undefined, undefined);
    self[isDestructible] = 1;
    self[drawFlash] = 0;
    self[noFlash] = 0;
    self[flash] = 0;
    self[contents] = -4;
    self[tracker] = -4;
    self[trackerOffsetX] = 0;
    self[trackerOffsetY] = 0;
    self[falls] = 1;
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater)))) self[gravity_Strength] = kWaterGravity;
    self[isSpawned] = 1;
}

// In the room's first step a crate takes the collectible it sits over (one at
// most, and only one whose origin lies above the crate's bottom), hides it
// and switches its collisions off.
KWL_EVENT(kwl_Object_pCrate_Collision_pCollectible) {
    if (IsTrue(self[contents]) || Not(global[g::room_JustStarted])) return;
    if (Ge(other[y], self[bbox_bottom])) return;
    self[contents] = other[object_index];
    self[tracker] = other[id];
    self[trackerOffsetX] = self[x] - other[x];
    self[trackerOffsetY] = self[y] - other[y];
    for (auto inside : With(other)) {
        self[visible] = 0;
        self[hide] = 1;
        self[mask_index] = Spr(kNoMask);
        self[canRandomize] = 0;
    }
    int look = FrameFor(self[contents]);
    if (look >= 0) self[image_index] = look;
}

KWL_EVENT(kwl_Object_pCrate_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_pCrate_Other_5) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_pCrate_Draw_0) { Call(drawEvent_Crate, undefined, undefined); }

// The moth hut's crate stays where it is placed.
KWL_EVENT(kwl_Object_oCrate_MothHut_Create_0) {
    EventInherited();
    self[falls] = 0;
}
