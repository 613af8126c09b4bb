// The object batcher's begin-step pass over the special collectibles: those
// the save file already records as taken are drawn faded, the comet coin is
// revealed once the stage's five shards are taken and the moon coin once the
// bonus room's condition is met, and both play out their spawn countdown.
// Not on the room's first frame (the collectibles' own set-up runs then) and
// not while paused.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// A taken collectible's alpha, and how much fainter it gets once heard.
constexpr double kTakenAlpha = 0.54;
constexpr double kHeardFade = 0.24;
// The revealed comet coin's sprite.
constexpr int32_t kSpriteCometCoinRevealed = a::kSpriteCoinSlot5;
// The comet coin is revealed this far outside the view.
constexpr double kCometRevealMargin = 60;
// The spawn countdown steps at which the coins show their first frame.
constexpr double kCometShowStep = 31;
constexpr double kMoonShowStep = 30;

// The alpha rule: faded when taken (and shown as such), else opaque.
void TakenAlpha(kwl::Frame& f, const Val& entry, bool show) {
    auto& self = f.self;
    if (IsTrue(entry) && show) {
        self[image_alpha] = kTakenAlpha - self[soundPlayed] * kHeardFade;
    } else {
        self[image_alpha] = 1;
    }
}

}  // namespace

void ObjectBatcherBeginStep::Collected() {
    if (IsTrue(self[g_RoomJustStarted])) return;
    bool show = Not(global[g::option_Debug_Presentation]);
    for (auto each : With(Obj(a::oCartridge))) {
        TakenAlpha(*this, global[g::array_Minigame][self[coinNumber] - 1][0], show);
    }
    for (auto each : With(Obj(a::oCloudCoin))) {
        TakenAlpha(*this, global[g::array_CloudCoins][self[coinNumber] - 1], show);
    }
    for (auto each : With(Obj(a::oCometShard))) {
        TakenAlpha(*this, global[g::array_CometShards][global[g::stageNumber] - 1][self[coinNumber] - 1], show);
    }
    for (auto each : With(Obj(a::oRecord))) {
        TakenAlpha(*this, global[g::array_Jukebox][self[coinNumber]], show);
    }
    for (auto each : With(Obj(a::oSunCoin))) TakenAlpha(*this, global[g::collected_SunCoin], show);

    for (auto coin : With(Obj(a::oCometCoin))) {
        if (Gt(self[spawnAnimation], 0)) {
            self[spawnAnimation] -= 1;
            if (Eq(self[spawnAnimation], kCometShowStep)) self[image_index] = 0;
        } else if (IsTrue(Call(inView, self[x], self[y], kCometRevealMargin))) {
            // Shards count from the first; a missing one stops the count.
            int taken = 0;
            Val shards = global[g::array_CometShards][global[g::stageNumber] - 1];
            while (taken < 5 && IsTrue(shards[taken])) ++taken;
            if (taken == 5 && Not(global[g::room_JustStarted]) && Not(self[coin_CriteriaMet])) {
                self[intangible] = 0;
                self[coin_CriteriaMet] = 1;
                self[sprite_index] = Spr(kSpriteCometCoinRevealed);
                self[startSprite] = self[sprite_index];
                if (Eq(self[spawnAnimation], 0)) {
                    self[image_alpha] = 0;
                } else {
                    self[spawnAnimation] = 1;
                }
                EventPerform(2, 1);
            }
        }
        if (IsTrue(self[spawnAnimation]) && Le(self[spawnAnimation], kCometShowStep)) {
            TakenAlpha(*this, global[g::array_CometCoins][self[coinNumber] - 1], show);
        }
    }

    for (auto coin : With(Obj(a::oMoonCoin))) {
        if (IsTrue(Call(inView, self[x], self[y])) && IsTrue(Call(bonus_ConditionMet)) &&
            Not(self[bonus_ObjectiveMet])) {
            self[intangible] = 0;
            self[bonus_ObjectiveMet] = 1;
            self[names::alarm][1] = 1;
        }
        if (Gt(self[spawnAnimation], 0)) {
            self[spawnAnimation] -= 1;
            if (Eq(self[spawnAnimation], kMoonShowStep)) self[image_index] = 0;
        }
        if (IsTrue(self[spawnAnimation]) && Le(self[spawnAnimation], kMoonShowStep)) {
            if (IsTrue(global[g::array_MoonCoins][self[stageNumber]][self[coinNumber] - 1]) && show) {
                self[image_alpha] = kTakenAlpha - self[soundPlayed] * kHeardFade * Call(bonus_ConditionMet);
                self[sprite_index] = Spr(a::kSpriteMoonCoinCollected);
            } else {
                self[image_alpha] = 1;
            }
        }
    }
}
