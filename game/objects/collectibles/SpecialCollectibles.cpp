// The special collectibles the save file keeps one by one: the stage's cloud
// coin, comet coin and comet shards, the bonus room's moon coin and the
// minigame cartridges, the sun coin, the jukebox records and the cassette.
// Alarm 1 settles which record entry the item stands
// for and gives an item collected on this save file before its faded look;
// alarm 0 collects a new one (HUD animation, record written, game saved) or
// makes a collected one play its sound once and spin under a moving player.
#include "game/objects/collectibles/Collectibles.h"

using game::assets::oHueTongue;
using game::assets::oEffect;
using game::assets::oGUI_Bonus_Countdown;
using game::assets::pPlayer;
using namespace game::assets;

namespace {

// The items' slots in the stage manager's array of collectible sprites.
constexpr double kSlotCloudCoin = 2;
constexpr double kSlotMoonCoin = 4;
constexpr double kSlotCometShard = 5;
constexpr double kSlotCometCoin = 6;
constexpr double kSlotCartridge = 8;
constexpr double kSlotSunCoin = 9;
constexpr double kSlotRecord = 10;
// Steps of the spawn burst of a revealed comet or moon coin.
constexpr double kSpawnSteps = 64;
// The cartridge's faded look.
constexpr double kCartridgeFaded = 0.5;

// The shard's sprites by its number, 1 to 5; another number takes shard 1's.
int32_t ShardSprite(const Val& number, bool collected) {
    const int32_t taken[] = {kSpriteShard1Collected, kSpriteShard2Collected, kSpriteShard3Collected,
                             kSpriteShard4Collected, kSpriteShard5Collected};
    const int32_t open[] = {kSpriteShard1, kSpriteShard2, kSpriteShard3, kSpriteShard4, kSpriteShard5};
    for (int n = 2; n <= 5; ++n) {
        if (Eq(number, n)) return collected ? taken[n - 1] : open[n - 1];
    }
    return collected ? taken[0] : open[0];
}

// The record entry an item stands for.
Val CloudEntry(kwl::Frame& f) { return f.global[g::array_CloudCoins][f.self[coinNumber] - 1]; }
Val CometEntry(kwl::Frame& f) { return f.global[g::array_CometCoins][f.self[coinNumber] - 1]; }
Val ShardEntry(kwl::Frame& f) {
    return f.global[g::array_CometShards][f.global[g::stageNumber] - 1][f.self[coinNumber] - 1];
}
Val MoonEntry(kwl::Frame& f) { return f.global[g::array_MoonCoins][f.self[stageNumber]][f.self[coinNumber] - 1]; }
Val CartridgeEntry(kwl::Frame& f) { return f.global[g::array_Minigame][f.self[coinNumber] - 1][0]; }
Val SunEntry(kwl::Frame& f) { return f.global[g::collected_SunCoin]; }
// The jukebox is numbered from 0: a record's number is its entry as it is.
Val RecordEntry(kwl::Frame& f) { return f.global[g::array_Jukebox][f.self[coinNumber]]; }

bool Presenting(kwl::Frame& f) { return IsTrue(f.global[g::option_Debug_Presentation]); }

// The spawn burst and sound of a revealed comet or moon coin.
void SpawnBurst(kwl::Frame& f, int32_t burst, int32_t sound) {
    if (Ne(f.self[spawnAnimation], 0)) return;
    f.self[spawnAnimation] = kSpawnSteps;
    f.Call(effect, Obj(oEffect), Spr(burst), f.self[x], f.self[y], f.global[g::layer_Objects_Front] + 1, undefined,
           undefined, undefined, 0);
    f.Call(sfx_Play, Snd(sound), 90, 0);
}

// Alarm 0 of an item: collects it while its record entry is 0; otherwise the
// ghost's one sound and the spin.
void Touch(kwl::Frame& f, const Val& entry, int32_t sound, double gain, bool tongue) {
    if (Eq(entry, 0)) {
        f.Call(setGUI, 1);
        f.Call(object_Destroy);
        return;
    }
    if (Not(f.self[soundPlayed])) {
        f.self[soundPlayed] = 1;
        f.Call(sfx_Play, Snd(sound), 90, 0, gain);
    }
    collectibles::Spin(f, tongue);
}

}  // namespace

namespace collectibles {

void Spin(kwl::Frame& f, bool tongue) {
    if (IsTrue(f.global[g::pause_All])) return;
    Val item = f.self[id];
    for (auto player : f.With(Obj(pPlayer))) {
        bool moving = Gt(Abs(f.self[speed_H]), 0.5) || Gt(Abs(f.self[speed_V]), 0.5);
        if (moving && IsTrue(f.Call(fn::place_meeting, f.self[x], f.self[y], item))) {
            f.Of(item)[image_speed] = f.Call(imageSpeed_Scale, 5);
            return;
        }
    }
    if (!tongue) return;
    for (auto each : f.With(Obj(oHueTongue))) {
        if (IsTrue(f.Call(fn::place_meeting, f.self[x], f.self[y], item))) {
            f.Of(item)[image_speed] = f.Call(imageSpeed_Scale, 5);
            return;
        }
    }
}

}  // namespace collectibles

// ---- cloud coin ----

KWL_EVENT(kwl_Object_oCloudCoin_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[coinNumber] = 0;
    self[spriteNumber] = kSlotCloudCoin;
    self[alarm][1] = 1;
}

KWL_EVENT(kwl_Object_oCloudCoin_Alarm_1) {
    self[coinNumber] = global[g::stageNumber];
    if (IsTrue(CloudEntry(*this)) && !Presenting(*this)) {
        self[sprite_index] = Spr(kSpriteCloudCoinCollected);
        self[collected] = 1;
    }
}

KWL_EVENT(kwl_Object_oCloudCoin_Alarm_0) { Touch(*this, CloudEntry(*this), kSoundPickupCloudCoin, 0.7, false); }

// ---- comet coin ----

KWL_EVENT(kwl_Object_oCometCoin_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[spriteNumber] = kSlotCometCoin;
    self[coin_CriteriaMet] = 0;
    self[spawnAnimation] = 0;
    self[intangible] = 1;
    self[alarm][1] = 1;
}

KWL_EVENT(kwl_Object_oCometCoin_Alarm_1) {
    self[coinNumber] = global[g::stageNumber];
    if (IsTrue(CometEntry(*this)) && !Presenting(*this)) {
        self[sprite_index] = Spr(kSpriteCometCoinCollected);
        self[collected] = 1;
        self[intangible] = 0;
    }
    if (Not(global[g::room_JustStarted])) SpawnBurst(*this, kSpriteGuiCollectible, kSoundCometCoinSpawn);
}

// The comet coin's ghost sound comes only while it turns at the plain rate:
// once spun, later touches stay silent.
KWL_EVENT(kwl_Object_oCometCoin_Alarm_0) {
    if (Not(self[coin_CriteriaMet])) return;
    Val entry = CometEntry(*this);
    if (Eq(entry, 0)) {
        Call(setGUI, 1);
        Call(object_Destroy);
        return;
    }
    if (Not(self[soundPlayed]) && Eq(self[image_speed], Call(imageSpeed_Scale))) {
        self[soundPlayed] = 1;
        Call(sfx_Play, Snd(kSoundCoinNumberBase), 90, 0, 0.7);
    }
    collectibles::Spin(*this, true);
}

// ---- comet shard ----

KWL_EVENT(kwl_Object_oCometShard_Create_0) {
    EventInherited();
    self[coinType] = 1;
    self[spriteNumber] = kSlotCometShard;
    self[alarm][1] = 1;
}

KWL_EVENT(kwl_Object_oCometShard_Alarm_1) {
    bool taken = IsTrue(ShardEntry(*this)) && !Presenting(*this);
    if (taken) self[collected] = 1;
    Val sprite = Spr(ShardSprite(self[coinNumber], taken));
    self[sprite_index] = sprite;
    self[startSprite] = sprite;
}

KWL_EVENT(kwl_Object_oCometShard_Alarm_0) {
    int32_t sound = kSoundShardDefault;
    for (int n = 2; n <= 5; ++n) {
        if (Eq(self[coinNumber], n)) sound = kSoundCoinNumberBase + n;
    }
    Touch(*this, ShardEntry(*this), sound, 0.7, true);
}

// ---- moon coin ----

KWL_EVENT(kwl_Object_oMoonCoin_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[spriteNumber] = kSlotMoonCoin;
    self[bonus_ObjectiveMet] = 0;
    self[spawnAnimation] = 0;
    self[image_alpha] = 0;
    self[intangible] = 1;
    self[alarm][1] = 1;
}

KWL_EVENT(kwl_Object_oMoonCoin_Alarm_1) {
    if (IsTrue(global[g::room_JustStarted])) {
        self[stageNumber] = global[g::stageNumber] - 1;
        self[coinNumber] = global[g::bonusNumber];
        if (IsTrue(MoonEntry(*this)) && !Presenting(*this)) {
            self[sprite_index] = Spr(kSpriteMoonCoinCollected);
            self[collected] = 1;
            self[intangible] = 0;
        }
        return;
    }
    SpawnBurst(*this, kSpriteMoonCoinBurst, kSoundMoonCoinSpawn);
}

KWL_EVENT(kwl_Object_oMoonCoin_Alarm_0) {
    if (Not(self[bonus_ObjectiveMet])) return;
    Val entry = MoonEntry(*this);
    if (Not(self[soundPlayed])) {
        for (auto countdown : With(Obj(oGUI_Bonus_Countdown))) self[bonus_Outcome] = 1;
    }
    for (auto player : With(Obj(pPlayer))) {
        Call(sfxAction_Stop);
        Call(sfxAction2_Stop);
    }
    Touch(*this, entry, kSoundPickupMoonCoin, 0.7, true);
}

// ---- cartridge ----

KWL_EVENT(kwl_Object_oCartridge_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[coinNumber] = 0;
    self[spriteNumber] = kSlotCartridge;
    self[alarm][1] = 1;
}

KWL_EVENT(kwl_Object_oCartridge_Alarm_1) {
    if (IsTrue(CartridgeEntry(*this)) && !Presenting(*this)) {
        self[collected] = 1;
        self[image_alpha] = kCartridgeFaded;
    }
    for (int n = 1; n <= 5; ++n) {
        if (Eq(self[coinNumber], n)) self[sprite_index] = Spr(kSpriteCoinSlot8 + n);
    }
    self[startSprite] = self[sprite_index];
}

KWL_EVENT(kwl_Object_oCartridge_Alarm_0) { Touch(*this, CartridgeEntry(*this), kSoundPickupCartridge, 0.8, true); }

// ---- sun coin ----

KWL_EVENT(kwl_Object_oSunCoin_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[coinNumber] = 0;
    self[spriteNumber] = kSlotSunCoin;
    self[alarm][1] = 1;
}

KWL_EVENT(kwl_Object_oSunCoin_Alarm_1) {
    if (IsTrue(SunEntry(*this)) && !Presenting(*this)) {
        self[sprite_index] = Spr(kSpriteSunCoinCollected);
        self[collected] = 1;
    }
}

KWL_EVENT(kwl_Object_oSunCoin_Alarm_0) { Touch(*this, SunEntry(*this), kSoundPickupSunCoin, 0.5, false); }

// ---- record ----

KWL_EVENT(kwl_Object_oRecord_Create_0) {
    EventInherited();
    self[coinType] = 0;
    self[coinNumber] = 0;
    self[spriteNumber] = kSlotRecord;
    self[alarm][1] = 1;
}

// A record placed without a number takes the one its stage holds.
KWL_EVENT(kwl_Object_oRecord_Alarm_1) {
    if (Eq(self[coinNumber], 0)) self[coinNumber] = Call(record_Number, global[g::stageNumber]);
    if (IsTrue(RecordEntry(*this)) && !Presenting(*this)) {
        self[sprite_index] = Spr(kSpriteRecordCollected);
        self[collected] = 1;
    }
}

KWL_EVENT(kwl_Object_oRecord_Alarm_0) { Touch(*this, RecordEntry(*this), kSoundPickupRecord, 0.8, true); }

// ---- cassette ----

// A record in one of six looks, drawn at random; every look collides through
// the same mask. Its alarms are the record's.
KWL_EVENT(kwl_Object_oCassette_Create_0) {
    EventInherited();
    Val r = IRandomRange(1, 100);
    if (Le(r, 25)) self[sprite_index] = Spr(kSpriteCassetteA);
    else if (Le(r, 50)) self[sprite_index] = Spr(kSpriteCassetteB);
    else if (Le(r, 75)) self[sprite_index] = Spr(kSpriteCassetteC);
    else if (Le(r, 90)) self[sprite_index] = Spr(kSpriteCassetteD);
    else if (Le(r, 99)) self[sprite_index] = Spr(kSpriteCassetteE);
    else if (Le(r, 100)) self[sprite_index] = Spr(kSpriteCassetteF);
    self[mask_index] = Spr(kSpriteCassetteA);
}
