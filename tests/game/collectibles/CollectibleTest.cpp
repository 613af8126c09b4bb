// Collectibles run in the runner frame by frame on the game's stand-in
// package: a coin taken once and counted when its HUD coin lands, the
// cluster's burst of five, the start frame, special collectibles recorded
// once per save file and faded on the next visit, the decoys and the grabby
// hands' travel and carried coin.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/io/FileStateReset.h"

KWL_BUILTIN(layer_create);

namespace {

// Sounds played, by index; rumbles and achievements only counted.
std::vector<double> g_sounds;
int g_saves = 0;
int g_heals = 0;
// Effects made: sprite, y and the cosmetic flag.
std::vector<std::vector<double>> g_effects;

}  // namespace

KWL_ROUTINE_NAMED(collecttest_sfx_Play, "collecttest_sfx_Play", 9) {
    g_sounds.push_back(ToReal(arg(0)));
    Return(-1);
}
KWL_ROUTINE_NAMED(collecttest_quiet, "collecttest_quiet", 16) {}
KWL_ROUTINE_NAMED(collecttest_player_Heal, "collecttest_player_Heal", 4) {
    g_heals += 1;
    Return(1);
}
KWL_ROUTINE_NAMED(collecttest_effect, "collecttest_effect", 9) {
    g_effects.push_back({ToReal(arg(1)), ToReal(arg(3)), ToReal(arg(8))});
    Return(noone);
}
KWL_ROUTINE_NAMED(collecttest_game_Save, "collecttest_game_Save", 3) { g_saves += 1; }

namespace {

using gametest::ScriptSwap;

class Collectibles : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_sounds.clear();
        g_saves = 0;
        g_heals = 0;
        g_effects.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(effect, collecttest_effect));
        m_swaps.push_back(std::make_unique<ScriptSwap>(player_Heal, collecttest_player_Heal));
        m_swaps.push_back(std::make_unique<ScriptSwap>(game_Save, collecttest_game_Save));
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, collecttest_sfx_Play));
        m_swaps.push_back(std::make_unique<ScriptSwap>(gamepad_Vibrate, collecttest_quiet));
        m_swaps.push_back(std::make_unique<ScriptSwap>(achievement_Update, collecttest_quiet));
        Manager();
        PlainPlayerFrame();
        global[g::stageNumber] = 1;
        global[g::option_Debug_Presentation] = 0;
        global[g::isBonus] = 0;
        global[g::coins] = 0;
        global[g::saveFile] = -1;
        global[g::option_Assist_Death_Collectible] = 0;
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // A collectible with a 16 x 16 box (its set-up alarms not yet run).
    Val Item(double x, double y, int32_t object) {
        Val item = Create(x, y, object);
        Of(item)[sprite_index] = Spr(kBox);
        Of(item)[startSprite] = Spr(kBox);
        return item;
    }
    // The item is brought onto the player, who touches it as its collision
    // event does (the event itself runs in the steps that follow).
    void Touch(const Val& item, const Val& p) {
        if (!Active(item)) return;
        Of(item)[x] = V(p, x);
        Of(item)[y] = V(p, y);
        if (IsTrue(Of(item)[soundPlayed])) {
            Of(item)[names::alarm][0] = 1;
            return;
        }
        On(item, collision_Collectible, p);
    }
    // The frame in which items placed with the room settle their number and
    // look (their alarm 1), before the object batcher fades or reveals them
    // from the next frame on.
    void FirstFrame() {
        global[g::room_JustStarted] = 1;
        Step();
        global[g::room_JustStarted] = 0;
    }
    size_t Heard(double sound) {
        size_t n = 0;
        for (double s : g_sounds) n += s == sound;
        return n;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
};

// ---- coins ----

TEST_F(Collectibles, ACoinIsTakenOnceAndCountedWhenItsHudCoinLands) {
    Val p = Player(100, 100, 0);
    Val coin = Item(100, 100, a::oCoin);
    Touch(coin, p);
    EXPECT_FALSE(Active(coin));
    EXPECT_EQ(Count(a::oGUI_Collectibles_Animation), 1);
    EXPECT_EQ(M(coin_Star_Timer), 90);
    EXPECT_EQ(G(g::coins), 0);  // not before the HUD coin lands
    Touch(coin, p);
    Step(40);
    EXPECT_EQ(G(g::coins), 1);
    EXPECT_EQ(Count(a::oGUI_Collectibles_Animation), 0);

    // The counter is capped.
    global[g::coins] = 99999;
    Touch(Item(100, 100, a::oCoin), p);
    Step(40);
    EXPECT_EQ(G(g::coins), 99999);
}

TEST_F(Collectibles, ACoinTouchedWhilePausedStays) {
    Val p = Player(100, 100, 0);
    Val coin = Item(100, 100, a::oCoin);
    Val cluster = Item(100, 100, a::oCoin_Cluster);
    global[g::pause_All] = 1;
    Touch(coin, p);
    Touch(cluster, p);
    EXPECT_TRUE(Active(coin));
    EXPECT_TRUE(Active(cluster));
    EXPECT_EQ(M(coinSpawn), 0);
}

TEST_F(Collectibles, AClusterBurstsIntoFiveCoinsThatFlyIntoTheCollector) {
    Val p = Player(100, 100, 0);
    Val cluster = Item(100, 100, a::oCoin_Cluster);
    Touch(cluster, p);
    EXPECT_FALSE(Active(cluster));
    EXPECT_EQ(Count(a::oGUI_Collectibles_Animation), 0);  // the cluster itself shows nothing
    EXPECT_EQ(M(coinSpawn), 5);
    // The collector takes one coin every 4 steps; each counts when its HUD
    // coin lands.
    std::vector<int> countedAt;
    for (int n = 1; n <= 80; ++n) {
        double before = G(g::coins);
        Step();
        if (G(g::coins) > before) countedAt.push_back(n);
    }
    ASSERT_EQ(countedAt.size(), 5u);
    for (size_t i = 1; i < countedAt.size(); ++i) EXPECT_EQ(countedAt[i] - countedAt[i - 1], 4);
    EXPECT_EQ(G(g::coins), 5);
}

TEST_F(Collectibles, ABurstCoinNobodyTakesRestsOnTheCollectorThenGoes) {
    Val p = Player(100, 100, 0);
    Touch(Item(100, 100, a::oCoin_Cluster), p);
    Of(p)[isDying] = 1;  // its touches no longer count
    Step();
    Val coin = frame->Call(fn::instance_find, Obj(a::oCoin), 0);
    ASSERT_TRUE(Active(coin));
    EXPECT_EQ(V(coin, uncollectedTimer), 1);
    Step(2);
    EXPECT_EQ(V(coin, uncollectedTimer), 3);
    EXPECT_EQ(V(coin, x), 100);
    EXPECT_EQ(V(coin, y), 100);
    Step(2);
    EXPECT_TRUE(Active(coin));
    Step();
    EXPECT_FALSE(Active(coin));
    Step(40);
    EXPECT_EQ(G(g::coins), 0);
}

TEST_F(Collectibles, TheStartFrameComesFromThePlaceInTheRoom) {
    struct Case {
        const char* name;
        int32_t sprite;
        double x, y, frame;
    } cases[] = {
        {"one frame", kBox, 250, 120, 0},
        {"three frames or more", a::sCheckpoint_Open, 250, 120, 18.5},
        {"clamped into the room", a::sCheckpoint_Open, -40, 0, 0},
    };
    for (const Case& c : cases) {
        Val coin = Create(c.x, c.y, a::oCoin);
        Of(coin)[sprite_index] = Spr(c.sprite);
        Of(coin)[image_speed] = 1;
        for (auto each : frame->With(coin)) frame->Call(fn::event_perform, 2, 11);
        EXPECT_EQ(V(coin, startFrame), c.frame) << c.name;
        EXPECT_EQ(V(coin, image_speed), 0) << c.name;
        frame->Call(fn::instance_destroy, coin);
    }
}

TEST_F(Collectibles, BonusRoomCoinsKeepTheTally) {
    global[g::Bonus_Collectibles] = 0;
    Val p = Player(100, 100, 0);
    Val first = Item(100, 100, a::oBonus_Collectible);
    Item(300, 100, a::oBonus_Collectible);
    EXPECT_EQ(G(g::Bonus_Collectibles), 2);
    Touch(first, p);
    EXPECT_EQ(G(g::Bonus_Collectibles), 2);  // still flying to the counter
    Step(40);
    EXPECT_EQ(G(g::Bonus_Collectibles), 1);
}

// ---- special collectibles ----

TEST_F(Collectibles, ACloudCoinIsRecordedOncePerSaveFileAndFadedOnTheNextVisit) {
    global[g::array_CloudCoins][0] = 0;
    Val p = Player(100, 100, 0);
    Of(p)[player_Character] = 0;
    Val coin = Item(250, 40, a::oCloudCoin);
    FirstFrame();
    EXPECT_EQ(V(coin, coinNumber), 1);
    EXPECT_EQ(V(coin, collected), 0);
    Touch(coin, p);
    EXPECT_FALSE(Active(coin));
    EXPECT_TRUE(IsTrue(Of(manager)[guiCollectible_Animation]));
    EXPECT_EQ(Real(Of(manager)[guiCollectible_Type]), a::oCloudCoin);
    // The HUD animation ends: the record is written and the game saved.
    On(manager, collectible_Save);
    EXPECT_EQ(Real(global[g::array_CloudCoins][0]), 2);
    EXPECT_EQ(g_saves, 1);

    // The next visit: the coin is a ghost that cannot be taken again.
    g_sounds.clear();
    Val ghost = Item(250, 40, a::oCloudCoin);
    FirstFrame();
    EXPECT_EQ(Real(Of(ghost)[sprite_index]), a::kSpriteCloudCoinCollected);
    EXPECT_EQ(V(ghost, collected), 1);
    Of(manager)[guiCollectible_Animation] = 0;
    for (int n = 0; n < 3; ++n) {
        Touch(ghost, p);
        Step();
    }
    EXPECT_TRUE(Active(ghost));
    EXPECT_EQ(V(ghost, soundPlayed), 1);
    EXPECT_EQ(Heard(a::kSoundPickupCloudCoin), 1u);
    EXPECT_FALSE(IsTrue(Of(manager)[guiCollectible_Animation]));
    EXPECT_EQ(Real(global[g::array_CloudCoins][0]), 2);
    EXPECT_EQ(g_saves, 1);
}

TEST_F(Collectibles, AGhostSpinsOnlyUnderAMovingPlayer) {
    global[g::array_CloudCoins][0] = 2;
    Val p = Player(100, 100, 0);
    Val ghost = Item(250, 40, a::oCloudCoin);
    FirstFrame();
    Touch(ghost, p);
    double plain = V(ghost, image_speed);
    Touch(ghost, p);
    Step();
    EXPECT_EQ(V(ghost, image_speed), plain);
    Of(p)[speed_H] = 1;
    Touch(ghost, p);
    Step();
    // Spun to five times the speed; the object batcher's end step of the
    // same frame already slows it by one notch.
    EXPECT_NEAR(V(ghost, image_speed), 5 * G(g::ImageGameSpeedMultiplier) - 0.05, 1e-6);
    EXPECT_EQ(Heard(a::kSoundPickupCloudCoin), 1u);
}

TEST_F(Collectibles, ShardsTakeTheirNumbersLookAndSound) {
    struct Case {
        const char* name;
        double number, entry, presenting;
        int32_t sprite;
        bool ghost;
        int32_t sound;
    } cases[] = {
        {"shard 3 open", 3, 0, 0, a::kSpriteShard3, false, 0},
        {"shard 3 collected", 3, 2, 0, a::kSpriteShard3Collected, true, a::kSoundCoinNumberBase + 3},
        {"shard 1 collected", 1, 2, 0, a::kSpriteShard1Collected, true, a::kSoundShardDefault},
        {"presentation shows it open", 2, 2, 1, a::kSpriteShard2, true, a::kSoundCoinNumberBase + 2},
    };
    for (const Case& c : cases) {
        g_sounds.clear();
        for (int n = 0; n < 5; ++n) global[g::array_CometShards][0][n] = 0;
        if (c.number <= 5) global[g::array_CometShards][0][c.number - 1] = c.entry;
        global[g::option_Debug_Presentation] = c.presenting;
        Val p = Player(100, 100, 0);
        Val shard = Item(250, 40, a::oCometShard);
        Of(shard)[coinNumber] = c.number;
        Step();
        EXPECT_EQ(Real(Of(shard)[sprite_index]), c.sprite) << c.name;
        EXPECT_EQ(Real(Of(shard)[startSprite]), c.sprite) << c.name;
        if (c.number > 5) {
            frame->Call(fn::instance_destroy, shard);
            frame->Call(fn::instance_destroy, p);
            continue;
        }
        Touch(shard, p);
        EXPECT_EQ(Active(shard), c.ghost) << c.name;
        if (c.ghost) EXPECT_EQ(Heard(c.sound), 1u) << c.name;
        if (Active(shard)) frame->Call(fn::instance_destroy, shard);
        frame->Call(fn::instance_destroy, p);
        Of(manager)[guiCollectible_Animation] = 0;
    }
}

TEST_F(Collectibles, CometAndMoonCoinsIgnoreTouchesUntilRevealed) {
    global[g::array_CometCoins][0] = 0;
    for (int n = 0; n < 5; ++n) global[g::array_CometShards][0][n] = 0;
    global[g::bonusNumber] = 1;
    global[g::array_MoonCoins][0][0] = 0;
    global[g::option_Assist_Death_Collectible] = 1;  // hidden coins never hurt
    Val p = Player(100, 100, 0);
    Val comet = Item(250, 40, a::oCometCoin);
    Val moon = Item(250, 40, a::oMoonCoin);
    FirstFrame();
    Touch(comet, p);
    Touch(moon, p);
    EXPECT_TRUE(Active(comet));
    EXPECT_TRUE(Active(moon));
    EXPECT_EQ(V(moon, image_alpha), 0);
    EXPECT_EQ(V(p, isDying), 0);

    // Revealed, the comet coin is taken.
    global[g::option_Assist_Death_Collectible] = 0;
    Of(comet)[coin_CriteriaMet] = 1;
    Of(comet)[intangible] = 0;
    Touch(comet, p);
    EXPECT_FALSE(Active(comet));
    EXPECT_EQ(Real(Of(manager)[guiCollectible_Type]), a::oCometCoin);
}

// ---- decoys ----

TEST_F(Collectibles, ACloudDecoyAnswersLikeAGhostAndNeverCounts) {
    global[g::array_CloudCoins][0] = 0;
    Val p = Player(100, 100, 0);
    Val decoy = Item(250, 40, a::oCloudCoin_Fake);
    Step();
    EXPECT_EQ(V(decoy, collected), 0);
    Touch(decoy, p);
    Touch(decoy, p);
    Step();
    EXPECT_TRUE(Active(decoy));
    EXPECT_EQ(Heard(a::kSoundPickupCloudCoin), 1u);
    EXPECT_EQ(Real(Of(decoy)[sprite_index]), a::kSpriteCloudCoinCollected);
    EXPECT_FLOAT_EQ(V(decoy, image_alpha), 0.3);
    EXPECT_EQ(Real(global[g::array_CloudCoins][0]), 0);
    EXPECT_FALSE(IsTrue(Of(manager)[guiCollectible_Animation]));

    // Over a collected real coin the decoy starts faded.
    global[g::array_CloudCoins][0] = 2;
    Val faded = Item(300, 100, a::oCloudCoin_Fake);
    Step();
    EXPECT_EQ(Real(Of(faded)[sprite_index]), a::kSpriteCloudCoinCollected);
    EXPECT_FLOAT_EQ(V(faded, image_alpha), 0.54);
}

TEST_F(Collectibles, AShardDecoyStandsForShardThree) {
    for (int n = 0; n < 5; ++n) global[g::array_CometShards][0][n] = 0;
    Val p = Player(100, 100, 0);
    Val decoy = Item(250, 40, a::oCometshard_Fake);
    Step();
    EXPECT_EQ(Real(Of(decoy)[sprite_index]), a::kSpriteShard3);
    Touch(decoy, p);
    EXPECT_EQ(Real(Of(decoy)[sprite_index]), a::kSpriteShard3Collected);
    EXPECT_EQ(Heard(a::kSoundCoinNumberBase + 3), 1u);
    EXPECT_FLOAT_EQ(V(decoy, image_alpha), 0.3);
    // A still player does not spin it; a moving one does.
    Touch(decoy, p);
    Step();
    EXPECT_NE(V(decoy, image_speed), 5 * G(g::ImageGameSpeedMultiplier));
    Of(p)[speed_V] = -2;
    Touch(decoy, p);
    // Spun in the step's alarm, it is slowed in the same step by the object
    // batcher's end step, as the real shard is.
    Step();
    EXPECT_NEAR(V(decoy, image_speed), 5 * G(g::ImageGameSpeedMultiplier) - 0.05, 1e-6);
    EXPECT_EQ(Heard(a::kSoundCoinNumberBase + 3), 1u);
    EXPECT_EQ(Real(global[g::array_CometShards][0][2]), 0);
}

// ---- grabby hands ----

TEST_F(Collectibles, AGrabbyHandReadsItsCoinFromItsName) {
    struct Case {
        int32_t event;
        double coinType, coinNumber;
    } cases[] = {
        {a::oEvent_s16_GrabbyHand_CometShard_4, a::oCometShard, 4},
        {a::oEvent_s45_GrabbyHand_CloudCoin_0, a::oCloudCoin, -1},
        {a::oEvent_s60_GrabbyHand_CoinCluster_1, -4, -1},
    };
    for (const Case& c : cases) {
        Val event = Create(0, 0, c.event);
        EXPECT_EQ(V(event, coinType), c.coinType) << c.event;
        EXPECT_EQ(V(event, coinNumber), c.coinNumber) << c.event;
        frame->Call(fn::instance_destroy, event);
    }
}

TEST_F(Collectibles, AGrabbyHandTakesHoldAndFixesItsTravel) {
    // No hand (the room's own set aside): the travel is measured from
    // (0, 0). The stage-7 hand goes 80 down and takes the room's hands, as
    // the parent does by default.
    for (auto each : frame->With(Obj(a::oGrabbyHand))) frame->Call(fn::instance_destroy);
    Val lonely = Create(0, 0, a::oEvent_s7_GrabbyHand_CloudCoin_0);
    Step();
    EXPECT_EQ(V(lonely, startY), 0);
    EXPECT_EQ(V(lonely, destY), 80);
    frame->Call(fn::instance_destroy, lonely);

    Val hand = Create(200, 150, a::oGrabbyHand);
    Of(hand)[target_BaseObject] = noone;  // the hand carries no cannon
    Val first = Create(0, 0, a::oEvent_s7_GrabbyHand_CloudCoin_0);
    Step();
    EXPECT_EQ(V(hand, tracker), V(first, id));
    Val shard = Create(0, 0, a::oEvent_s16_GrabbyHand_CometShard_4);
    Step();
    EXPECT_EQ(V(shard, startX), 200);
    EXPECT_EQ(V(shard, destX), 260);
    EXPECT_EQ(V(shard, maxDistance), 60);
    EXPECT_EQ(V(first, destY), 230);
    EXPECT_EQ(V(first, maxDistance), 80);
    // Both take hold by force: the last one is the hand's tracker.
    EXPECT_EQ(V(hand, tracker), V(shard, id));
    // At rest it waits at its start point; sent out, it travels right.
    EXPECT_EQ(V(shard, isActive), 0);
    Of(shard)[isActive] = 1;
    Step(5);
    EXPECT_GT(V(hand, x), 200);
}

}  // namespace

namespace {

// ---- coin spawners ----

TEST_F(Collectibles, SpawnersLayOutRowsAndArcsOfCoins) {
    struct Case {
        const char* name;
        int32_t object;
        double xscale, yscale;
        std::vector<std::pair<double, double>> coins;  // from (bbox_left, bbox_top) for grids, (x, y) for arcs
    } cases[] = {
        {"4 x 1", a::oCoinSpawner, 4, 1, {{5, 3}, {15, 3}, {25, 3}, {35, 3}}},
        {"3 x 1", a::oCoinSpawner, 3, 1, {{5, 3}, {25, 3}}},
        {"1 x 1", a::oCoinSpawner, 1, 1, {{5, 3}}},
        {"-4 x 2", a::oCoinSpawner, -4, 2, {{5, 3}, {15, 3}, {25, 3}, {35, 3}, {5, 13}, {15, 13}, {25, 13}, {35, 13}}},
        {"flat quarter circle", a::oCoinSpawner_QuarterCircle, 1, 0, {{5, -2}, {10, -2}, {30, -2}, {55, -2}}},
        {"mirrored quarter circle", a::oCoinSpawner_QuarterCircle, -1, 1,
         {{-5, 53}, {-10, 28}, {-30, 8}, {-55, 3}}},
        {"semicircle", a::oCoinSpawner_SemiCircle, 1, 1,
         {{5, 53}, {15, 33}, {35, 13}, {60, 3}, {85, 13}, {105, 33}, {115, 53}}},
    };
    frame->Call(layer_create, 0, "Objects"_s);
    frame->Call(layer_create, 100, "Scenery"_s);
    for (const Case& c : cases) {
        for (auto each : frame->With(Obj(a::oCoin))) frame->Call(fn::instance_destroy);
        Val spawner = Create(100, 100, c.object);
        Of(spawner)[sprite_index] = Spr(kBox);
        Of(spawner)[image_xscale] = c.xscale;
        Of(spawner)[image_yscale] = c.yscale;
        for (auto each : frame->With(spawner)) frame->Call(fn::event_perform, 0, 0);  // the create, with its scale
        bool grid = c.object == a::oCoinSpawner;
        double ox = grid ? V(spawner, bbox_left) : 100;
        double oy = grid ? V(spawner, bbox_top) : 100;
        frame->Call(randomizer_Shuffle);
        EXPECT_FALSE(Active(spawner)) << c.name;
        std::vector<std::pair<double, double>> made;
        for (auto each : frame->With(Obj(a::oCoin))) made.push_back({Real(frame->self[x]) - ox, Real(frame->self[y]) - oy});
        std::sort(made.begin(), made.end());
        std::vector<std::pair<double, double>> want = c.coins;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(made, want) << c.name;
    }
}

}  // namespace

namespace {

// ---- heal pickup ----

class Heals : public Collectibles {
protected:
    void SetUp() override {
        Collectibles::SetUp();
        global[g::mode_Solo] = 0;
        global[g::option_Assist_Heal_Remove] = 0;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::array_Events][0] = 2;
    }
    // A pickup away from the players, past its room's first thirty steps.
    Val Heal(double x, double y) {
        Val heal = Item(x, y, a::oHeal);
        Of(heal)[startSprite] = Spr(kBox);
        return heal;
    }
};

TEST_F(Heals, TheStoryGateDecidesWhetherItShowsAndHeals) {
    struct Case {
        double story;
        bool shown;
        int heals;
    } cases[] = {{1, false, 0}, {2, true, 1}};
    for (const Case& c : cases) {
        g_heals = 0;
        global[g::array_Events][0] = c.story;
        Val heal = Heal(250, 40);
        Val p = Player(100, 100, 0);
        Step();
        EXPECT_EQ(IsTrue(Of(heal)[visible]), c.shown) << c.story;
        Of(heal)[x] = 100;
        Of(heal)[y] = 100;
        Step(2);
        EXPECT_EQ(g_heals, c.heals) << c.story;
        // A plain pickup goes at the end of its used animation.
        EXPECT_EQ(Active(heal), c.heals == 0) << c.story;
        if (Active(heal)) frame->Call(fn::instance_destroy, heal);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(Heals, AUsedPickupHealsNothingMoreAndARegeneratingOneComesBack) {
    Val heal = Heal(100, 100);
    Val p = Player(300, 100, 0);
    Step();
    // In the middle of its used animation a touch heals nothing.
    Of(heal)[isActive] = 1;
    On(heal, collision_Collectible, p);
    EXPECT_EQ(g_heals, 0);
    Of(heal)[isActive] = 0;
    On(heal, collision_Collectible, p);
    EXPECT_EQ(g_heals, 1);
    EXPECT_EQ(Real(Of(heal)[sprite_index]), a::kSpriteHealUsed);
    EXPECT_TRUE(IsTrue(Of(heal)[isActive]));
    // Regenerating, both players alive: available again after the animation.
    Of(heal)[regenerates] = 1;
    for (auto each : frame->With(heal)) frame->Call(fn::event_perform, 7, 7);
    EXPECT_TRUE(Active(heal));
    EXPECT_FALSE(IsTrue(Of(heal)[isActive]));
    EXPECT_EQ(Real(Of(heal)[sprite_index]), kBox);
}

TEST_F(Heals, SoloModesOneAndTwoRemoveItAtTheThirtiethStep) {
    for (double solo : {1.0, 2.0, 3.0}) {
        global[g::mode_Solo] = solo;
        global[g::frameCount_Room] = 0;
        Val heal = Heal(250, 40);
        // The room's count reaches 30 (the stage manager skips ahead to it).
        while (G(g::frameCount_Room) < 29) {
            Step();
            if (G(g::frameCount_Room) < 30) EXPECT_TRUE(Active(heal)) << solo;
        }
        Step();
        EXPECT_EQ(Active(heal), solo == 3) << solo;
        if (Active(heal)) frame->Call(fn::instance_destroy, heal);
    }
}

TEST_F(Heals, TheFacedBubbleTurnsTowardsAPlayerMoreThanFivePixelsAway) {
    struct Case {
        double offset;
        bool turns;
    } cases[] = {{-5, false}, {5, false}, {-6, true}};
    for (const Case& c : cases) {
        Val heal = Heal(200, 40);
        Of(heal)[object_Direction] = 1;
        Val p = Player(200 + c.offset, 100, 0);
        Of(p)[isDuck] = 0;
        Step();
        EXPECT_EQ(V(heal, isTurning), c.turns ? 8 : 0) << c.offset;
        if (c.turns) {
            Step(3);
            EXPECT_EQ(V(heal, object_Direction), 1);
            Step();
            EXPECT_EQ(V(heal, object_Direction), -1);
            EXPECT_EQ(Real(Of(heal)[bubbleSprite]), a::kSpriteHealBubbleTurn);
        }
        frame->Call(fn::instance_destroy, heal);
        frame->Call(fn::instance_destroy, p);
    }
}

}  // namespace

namespace {

// ---- cloud-coin platforms ----

TEST_F(Collectibles, ACloudCoinPlatformPuffsInAndTurnsSolidOnce) {
    Val platform = Create(200, 100, a::oCloudCoinPlatform);
    EXPECT_FALSE(IsTrue(Of(platform)[isActive]));
    // The puff, shown even with cosmetic particles off.
    EXPECT_EQ(g_effects, (std::vector<std::vector<double>>{{a::kSpriteCloudPlatformPuff, 76, 0}}));
    Step(14);  // the front cloud comes within 13 steps
    Val front = Of(platform)[frontCloud];
    ASSERT_TRUE(Active(front));
    EXPECT_EQ(Real(Of(front)[sprite_index]), a::kSpriteCloudPlatformFront);
    for (auto each : frame->With(platform)) frame->Call(fn::event_perform, 7, 7);
    EXPECT_TRUE(IsTrue(Of(platform)[isActive]));
    EXPECT_EQ(Real(Of(platform)[sprite_index]), a::kSpriteCloudPlatformSolid);
    // A later animation end changes nothing.
    Of(platform)[sprite_index] = Spr(kBox);
    for (auto each : frame->With(platform)) frame->Call(fn::event_perform, 7, 7);
    EXPECT_EQ(Real(Of(platform)[sprite_index]), kBox);
}

// The front cloud has the load flags the stage manager reads: far from the
// view the deactivation wave puts it to sleep (without a runtime error), and
// wakes it once the view comes back.
TEST_F(Collectibles, AFrontCloudSleepsAndWakesWithTheView) {
    Val platform = Create(200, 100, a::oCloudCoinPlatform);
    Step(14);
    Val front = Of(platform)[frontCloud];
    ASSERT_TRUE(Active(front));
    EXPECT_EQ(V(front, globallyLoaded), 0);
    EXPECT_EQ(V(front, isSpawned), 0);
    SetView(5000, 0);
    global[g::timer_DeactivationWave] = 30;  // the next begin step makes it 1
    Step();
    EXPECT_FALSE(Active(front));
    SetView(100, 0);
    global[g::timer_DeactivationWave] = 30;
    Step();
    EXPECT_TRUE(Active(front));
}

}  // namespace

namespace {

// ---- the sun coin, the record and the cassette ----

// Each is taken once under the object index the HUD and the save records
// select it by, writes its own record, and shows as a ghost on the next visit.
TEST_F(Collectibles, TheSunCoinAndTheRecordAreRecordedUnderTheirOwnIndices) {
    struct Case {
        const char* name;
        int32_t object;
        int32_t collectedSprite;
        int32_t ghostSound;
    } cases[] = {
        {"sun coin", a::oSunCoin, a::kSpriteSunCoinCollected, a::kSoundPickupSunCoin},
        {"record", a::oRecord, a::kSpriteRecordCollected, a::kSoundPickupRecord},
    };
    EXPECT_EQ(a::oSunCoin, 1134);
    EXPECT_EQ(a::oRecord, 707);
    global[g::collected_SunCoin] = 0;
    global[g::array_Jukebox][2] = 0;
    for (const Case& c : cases) {
        g_sounds.clear();
        g_saves = 0;
        Val p = Player(100, 100, 0);
        Val item = Item(250, 40, c.object);
        FirstFrame();
        EXPECT_EQ(V(item, collected), 0) << c.name;
        Touch(item, p);
        EXPECT_FALSE(Active(item)) << c.name;
        EXPECT_EQ(Real(Of(manager)[guiCollectible_Type]), c.object) << c.name;
        On(manager, collectible_Save);
        EXPECT_EQ(g_saves, 1) << c.name;

        g_sounds.clear();
        Val ghost = Item(250, 40, c.object);
        FirstFrame();
        EXPECT_EQ(Real(Of(ghost)[sprite_index]), c.collectedSprite) << c.name;
        Of(manager)[guiCollectible_Animation] = 0;
        Touch(ghost, p);
        Touch(ghost, p);
        Step();
        EXPECT_TRUE(Active(ghost)) << c.name;
        EXPECT_EQ(Heard(c.ghostSound), 1u) << c.name;
        EXPECT_FALSE(IsTrue(Of(manager)[guiCollectible_Animation])) << c.name;
        frame->Call(fn::instance_destroy, ghost);
        frame->Call(fn::instance_destroy, p);
    }
    EXPECT_EQ(G(g::collected_SunCoin), 1);
    // Stage 1's record is jukebox track 2, numbered from 0.
    EXPECT_EQ(Real(global[g::array_Jukebox][2]), 2);
    EXPECT_EQ(Real(global[g::array_Jukebox][1]), 0);
}

TEST_F(Collectibles, ACassetteLooksOneOfSixWaysCollidesAlikeAndActsAsARecord) {
    const std::vector<double> looks = {a::kSpriteCassetteA, a::kSpriteCassetteB, a::kSpriteCassetteC,
                                       a::kSpriteCassetteD, a::kSpriteCassetteE, a::kSpriteCassetteF};
    global[g::array_Jukebox][2] = 0;
    std::vector<Val> cassettes;
    for (int n = 0; n < 40; ++n) {
        Val cassette = Create(250, 40, a::oCassette);
        EXPECT_NE(std::find(looks.begin(), looks.end(), Real(Of(cassette)[sprite_index])), looks.end());
        EXPECT_EQ(Real(Of(cassette)[mask_index]), a::kSpriteCassetteA);
        cassettes.push_back(cassette);
    }
    FirstFrame();
    EXPECT_EQ(V(cassettes[0], coinNumber), 2);  // the record's set-up gives it the stage's track
    EXPECT_EQ(V(cassettes[0], spriteNumber), 10);
}

// The record a collected cloud coin writes reaches the slot file and comes
// back from it.
class SavedCollectibles : public Collectibles {
protected:
    void SetUp() override {
        Collectibles::SetUp();
        // The real writer: only the effects stay recorded.
        m_swaps.erase(m_swaps.begin() + 2);
        SaveArea_SetGameFile((m_root + "/data.win").c_str());
        iotest::SetSaveProject("CollectibleTest", false);
        mkdir(Save_GetPrePend().c_str(), 0777);
        global[g::saveFile] = 0;
    }
};

TEST_F(SavedCollectibles, ACollectedCloudCoinReadsBackFromTheSlotFile) {
    global[g::array_CloudCoins][0] = 0;
    Val p = Player(100, 100, 0);
    Of(p)[player_Character] = 0;
    Val coin = Item(250, 40, a::oCloudCoin);
    FirstFrame();
    Touch(coin, p);
    On(manager, collectible_Save);
    ASSERT_EQ(access((Save_GetPrePend() + "Save1.save").c_str(), F_OK), 0);

    global[g::array_CloudCoins][0] = 0;
    EXPECT_EQ(Real(frame->Call(game_Load, 0, 0)), 1);
    EXPECT_EQ(Real(global[g::array_CloudCoins][0]), 2);
    EXPECT_EQ(Real(global[g::array_CloudCoins][1]), 0);
}

}  // namespace
