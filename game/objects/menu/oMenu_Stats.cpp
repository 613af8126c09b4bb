// The menu's root-page heading, stage statistics and time banner. On the
// root page of an option menu the heading follows the kind of room; in a
// stage a row of collectible icons (sun or medal, moon coins, comet shards
// or the comet coin, the cloud coin and the clear mark) is laid out from
// the slot's records, right to left from the bottom-right corner; in
// randomizer mode the seed and the run's options are written at the bottom
// left. The retry dialog grows a banner behind it.
#include "game/objects/menu/oMenu.h"

#include "game/assets/Assets.h"

using game::assets::kSpriteStatsClear;
using game::assets::kSpriteStatsClearMissing;
using game::assets::kSpriteStatsCloud;
using game::assets::kSpriteStatsCloudMissing;
using game::assets::kSpriteStatsComet;
using game::assets::kSpriteStatsCometMissing;
using game::assets::kSpriteStatsMedal;
using game::assets::kSpriteStatsMoon;
using game::assets::kSpriteStatsMoonMissing;
using game::assets::kSpriteStatsShard;
using game::assets::kSpriteStatsShardMissing;
using game::assets::kSpriteStatsSun;
using game::assets::kSpriteStatsSunMissing;
using game::assets::kSpriteTimeBanner;
using game::assets::s61;

namespace {

using kwl::Val;

// Headings: the hub's, the randomizer setup's, a stage's.
constexpr int kMapHeading = 71;
constexpr int kStageHeading = 72;
constexpr int kRandomizerHeading = 452;
constexpr int kSeedLabel = 110;
constexpr int kRandomizerSetup = 6;
constexpr int kRetryDialog = 1;
// The icons: the first at the bottom right, their pitches.
constexpr int kIconX = 312;
constexpr int kIconY = 172;
constexpr int kBossShift = 3;
constexpr int kSunStage = 58;
constexpr int kIconPitch = 12;
constexpr int kMoonCoins = 5;
constexpr int kShards = 5;
constexpr int kShardSpan = 44;
constexpr int kShardPitch = 9;
constexpr int kShardEnd = 11;
constexpr int kCometGap = 16;
constexpr int kCloudGap = 15;
// A record's value once collected.
constexpr int kCollected = 2;
// drawCometCoins: every shard taken, and a stage without comet icons.
constexpr int kAllShards = 6;
constexpr int kNoComet = 9999;
// The seed line and its colours.
constexpr int kSeedX = 4;
constexpr int kSeedY = 175;
constexpr int kSeedMax = 9999;
constexpr int kLabelColour = 0x56A245;
constexpr int kDashColour = 0x613E36;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGuiEndEvent = 75;
// The banner's colour.
constexpr int kBannerColour = 0x180A0F;
constexpr int kBannerX = 320;

// An icon entry: [sprite, x, y].
void Icon(kwl::Frame& f, int group, int i, int32_t sprite, const Val& x) {
    Val e = f.Call(fn::array_create, 3, 0);
    e[0] = kwl::Frame::AssetRef(REF_SPRITE, sprite);
    e[1] = x;
    e[2] = kIconY;
    f.self[coordShift][group][i] = e;
}

// The icons of the stage, laid out right to left.
void Statistics(kwl::Frame& f, Val& heading) {
    auto& self = f.self;
    auto& global = f.global;
    self[drawStageStats] = Ne(self[room], kwl::Frame::AssetRef(REF_ROOM, s61)) ? 1 : 0;
    heading = f.Call(translate, kStageHeading, undefined);
    Val x = kIconX;
    Val st = global[g::stageNumber] - 1;
    if (Lt(st, 0)) {
        self[drawStageStats] = 0;
        return;
    }
    self[drawCometCoins] = Not(f.Call(isBossStage, global[g::stageNumber], true, undefined)) ? 1 : 0;
    if (Eq(self[drawCometCoins], 0)) x -= kBossShift;
    if (Eq(st, kSunStage)) {
        Icon(f, 8, 0, IsTrue(global[g::collected_SunCoin]) ? kSpriteStatsSun : kSpriteStatsSunMissing, x);
        x -= kIconPitch;
    } else {
        Icon(f, 8, 0, kSpriteStatsMedal, x);
    }
    int n = kMoonCoins;
    for (int i = 0; i < kMoonCoins; ++i) {
        if (Eq(global[g::array_IsMoonCoin][st][i], -1)) {
            n = i;
            break;
        }
    }
    self[coordShift][3][0][0] = n;
    x -= kIconPitch * n;
    for (int i = 0; i < n; ++i) {
        x += kIconPitch;
        bool taken = Eq(global[g::array_MoonCoins][st][i], kCollected);
        Icon(f, 4, i, taken ? kSpriteStatsMoon : kSpriteStatsMoonMissing, x);
    }
    x -= kIconPitch * n;
    if (Eq(self[drawCometCoins], 1)) {
        for (int i = 0; i < kShards; ++i) {
            if (Eq(global[g::array_CometShards][st][i], kCollected)) self[drawCometCoins] += 1;
        }
        if (Eq(self[drawCometCoins], kAllShards)) {
            bool taken = Eq(global[g::array_CometCoins][st], kCollected);
            Icon(f, 5, 0, taken ? kSpriteStatsComet : kSpriteStatsCometMissing, x);
            x += 1;
        } else {
            x -= kShardSpan;
            for (int i = 0; i < kShards; ++i) {
                x += kShardPitch;
                bool taken = Eq(global[g::array_CometShards][st][i], kCollected);
                Icon(f, 5, i, taken ? kSpriteStatsShard : kSpriteStatsShardMissing, x);
            }
            x -= kShardSpan;
            x += kShardEnd;
        }
        x -= kCometGap;
    } else {
        self[drawCometCoins] = kNoComet;
    }
    Icon(f, 6, 0, Eq(global[g::array_CloudCoins][st], kCollected) ? kSpriteStatsCloud : kSpriteStatsCloudMissing, x);
    x -= kCloudGap;
    Val c = f.Call(convert_ToStageClearIndex, global[g::stageNumber]);
    bool cleared = Eq(global[g::array_StageClears][c], kCollected) || Eq(global[g::array_StageClears][c + 1], kCollected);
    Icon(f, 7, 0, cleared ? kSpriteStatsClear : kSpriteStatsClearMissing, x);
}

void Seed(kwl::Frame& f, const Val& font, const Val& advance) {
    auto& global = f.global;
    Val x = kSeedX;
    auto queue = [&](const Val& text, int colour) {
        f.Call(store_Text, x, kSeedY, text, font, colour, 0, undefined, undefined, undefined, undefined, kGuiEndEvent);
    };
    Val label = f.Call(fn::string_split, f.Call(fn::string, "{0} || "_s, f.Call(translate, kSeedLabel, undefined)),
                       " || "_s)[0];
    queue(label, kLabelColour);
    x += f.Call(fn::string_length, label) * advance;
    queue("-"_s, kDashColour);
    x += advance;
    Val seed = global[g::fileSeed];
    Val text;
    if (Lt(seed, 10)) {
        text = f.Call(fn::string, "000{0}"_s, seed);
    } else if (Lt(seed, 100)) {
        text = f.Call(fn::string, "00{0}"_s, seed);
    } else if (Lt(seed, 1000)) {
        text = f.Call(fn::string, "0{0}"_s, seed);
    } else {
        text = f.Call(fn::string, "{0}"_s, seed);
    }
    queue(text, kWhite);
    x += f.Call(fn::string_length, text) * advance;
    queue(f.Call(fn::string, "-{0}{1}{2}-{3}{4}{5}-{6}"_s, global[g::option_Randomizer_Explorer],
                 global[g::option_Randomizer_Order_Stages], global[g::option_Randomizer_Order_Bonuses],
                 global[g::option_Randomizer_Position_Enemies], global[g::option_Randomizer_Position_Collectibles],
                 global[g::option_Randomizer_Position_Warps], global[g::option_Randomizer_Music]),
          kDashColour);
}

}  // namespace

void MenuStats_RootPage(kwl::Frame& f, kwl::Val& heading, const kwl::Val& font, const kwl::Val& advance) {
    auto& global = f.global;
    bool seed = IsTrue(global[g::mode_Randomizer]) && Le(global[g::fileSeed], kSeedMax);
    Val type = global[g::stageType];
    if (Eq(type, 0) || Eq(type, 1)) {
        if (Eq(type, 0)) seed = false;
        heading = Eq(f.self[menuType], kRandomizerSetup) ? f.Call(translate, kRandomizerHeading, undefined) : Val(""_s);
    } else if (Eq(type, 3)) {
        heading = f.Call(translate, kMapHeading, undefined);
    } else {
        Statistics(f, heading);
    }
    if (seed) Seed(f, font, advance);
}

void MenuStats_Draw(kwl::Frame& f) {
    auto& self = f.self;
    if (Eq(self[menuType], kRetryDialog)) {
        f.Call(fn::draw_sprite_ext, kwl::Frame::AssetRef(REF_SPRITE, kSpriteTimeBanner), 0, kBannerX,
               self[drawTimeUpBannerY], self[timeBannerXScale], self[timeBannerYScale], self[image_angle],
               kBannerColour, 1);
    }
    if (Not(self[drawStageStats])) return;
    auto icon = [&](int group, int i) {
        Val e = self[coordShift][group][i];
        f.Call(fn::draw_sprite, e[0], self[iF], e[1], e[2]);
    };
    icon(8, 0);
    for (int i = ToInt(self[coordShift][3][0][0]) - 1; i >= 0; --i) icon(4, i);
    if (Eq(self[drawCometCoins], kAllShards)) {
        icon(5, 0);
    } else if (Ne(self[drawCometCoins], kNoComet)) {
        for (int i = kShards - 1; i >= 0; --i) icon(5, i);
    }
    icon(6, 0);
    icon(7, 0);
}
