// The decoys: a cloud coin and a comet shard that look exactly like the real
// item (faded when the real one is collected on this save file) and answer a
// touch like a collected one: the real item's sound once, the touched faded
// look, then a spin under a moving player. They never count, never write a
// record and never leave.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

namespace {

constexpr double kSlotCloudCoin = 2;
constexpr double kSlotCometShard = 5;
// A decoy stands for shard 3 unless its creation code says otherwise.
constexpr double kDefaultShard = 3;
// The faded look, and the fainter one once touched.
constexpr double kFaded = 0.54;
constexpr double kTouched = 0.3;

struct Shard {
    int32_t open, taken, sound;
};
Shard ShardOf(const Val& number) {
    const Shard shards[] = {{kSpriteShard1, kSpriteShard1Collected, kSoundShardDefault},
                            {kSpriteShard2, kSpriteShard2Collected, kSoundCoinNumberBase + 2},
                            {kSpriteShard3, kSpriteShard3Collected, kSoundCoinNumberBase + 3},
                            {kSpriteShard4, kSpriteShard4Collected, kSoundCoinNumberBase + 4},
                            {kSpriteShard5, kSpriteShard5Collected, kSoundCoinNumberBase + 5}};
    for (int n = 1; n <= 5; ++n) {
        if (Eq(number, n)) return shards[n - 1];
    }
    return shards[0];
}

}  // namespace

KWL_EVENT(kwl_Object_oCloudCoin_Fake_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[coinNumber] = 0;
    self[alarm][1] = 1;
    self[spriteNumber] = kSlotCloudCoin;
}

KWL_EVENT(kwl_Object_oCloudCoin_Fake_Alarm_1) {
    self[coinNumber] = global[g::stageNumber];
    if (IsTrue(global[g::array_CloudCoins][self[coinNumber] - 1]) && Not(global[g::option_Debug_Presentation])) {
        self[sprite_index] = Spr(kSpriteCloudCoinCollected);
        self[collected] = 1;
        self[image_alpha] = kFaded;
    }
}

KWL_EVENT(kwl_Object_oCloudCoin_Fake_Alarm_0) {
    if (Not(self[soundPlayed])) {
        self[soundPlayed] = 1;
        Call(sfx_Play, Snd(kSoundPickupCloudCoin), 90, 0, 0.7);
        self[sprite_index] = Spr(kSpriteCloudCoinCollected);
        self[collected] = 1;
        self[image_alpha] = kTouched;
    }
    collectibles::Spin(*this, true);
}

KWL_EVENT(kwl_Object_oCometshard_Fake_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[coinNumber] = kDefaultShard;
    self[alarm][1] = 1;
    self[spriteNumber] = kSlotCometShard;
}

KWL_EVENT(kwl_Object_oCometshard_Fake_Alarm_1) {
    Val entry = global[g::array_CometShards][global[g::stageNumber] - 1][self[coinNumber] - 1];
    bool taken = IsTrue(entry) && Not(global[g::option_Debug_Presentation]);
    Shard shard = ShardOf(self[coinNumber]);
    if (taken) {
        self[collected] = 1;
        self[image_alpha] = kFaded;
    }
    Val sprite = Spr(taken ? shard.taken : shard.open);
    self[sprite_index] = sprite;
    self[startSprite] = sprite;
}

KWL_EVENT(kwl_Object_oCometshard_Fake_Alarm_0) {
    if (Not(self[soundPlayed])) {
        self[soundPlayed] = 1;
        int32_t sound = kSoundShardDefault;
        for (int n = 1; n <= 5; ++n) {
            if (Eq(self[coinNumber], n)) {
                Shard shard = ShardOf(self[coinNumber]);
                self[sprite_index] = Spr(shard.taken);
                sound = shard.sound;
            }
        }
        Call(sfx_Play, Snd(sound), 90, 0, 0.7);
        self[collected] = 1;
        self[image_alpha] = kTouched;
    }
    collectibles::Spin(*this, false);
}
