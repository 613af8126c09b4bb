// Stage 46's whoosh: a trigger that plays a whoosh once, from the first
// player that runs through it in the direction it faces (a mirrored
// placement faces left). It only reads the player's speed.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The whoosh's gain; any true value of isActive disarms the trigger.
constexpr double kWhooshGain = 0.6;
constexpr double kPlayed = 120;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s46_Whoosh_Create_0) {
    self[isActive] = 0;
    self[direction_H] = Sign(self[image_xscale]);
    self[sprite_index] = Spr(a::kMarkerSprite);
}

KWL_EVENT(kwl_Object_oEvent_s46_Whoosh_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    bool played = false;
    Val facing = self[direction_H];
    for (auto player : With(other)) {
        if (IsTrue(self[isPlayer]) && Eq(Sign(self[speed_H]), facing)) {
            Call(sfx_Play, Snd(a::kSoundWhoosh), 100, 0, kWhooshGain, undefined, undefined, undefined, undefined,
                 undefined);
            played = true;
        }
    }
    if (played) self[isActive] = kPlayed;
}
