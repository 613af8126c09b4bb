// The gadget and link stage scripts run in the runner on the stand-in
// package: tilemap bands, the parallax shift, the cannon's aim, the hut and
// secret-room lookups, the bonus gate, the goal's ground map and the
// tutorial's end.
#include <memory>
#include <vector>

#include "tests/game/StageFixture.h"

KWL_BUILTIN(layer_create);
KWL_BUILTIN(layer_tilemap_create);
KWL_BUILTIN(layer_get_visible);
KWL_BUILTIN(layer_x);
KWL_BUILTIN(layer_y);

namespace {

struct Sound3 {
    double sound, gain;
};
struct Seen3 {
    int saves = 0, gridClears = 0, demagnetised = 0;
    std::vector<Sound3> sounds;
};
Seen3* g_seen3 = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(stagescript3test_Save, "stagescript3test_Save", 3) { g_seen3->saves += 1; }
KWL_ROUTINE_NAMED(stagescript3test_ClearGrid, "stagescript3test_ClearGrid", 1) { g_seen3->gridClears += 1; }
KWL_ROUTINE_NAMED(stagescript3test_Demagnetise, "stagescript3test_Demagnetise", 1) { g_seen3->demagnetised += 1; }

namespace {

constexpr int32_t kPlain = 481;  // an object with no events of its own
constexpr int32_t kGround = 1181;

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

class StageScript3 : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_seen3 = &seen;
        swaps.push_back(std::make_unique<Swap>(game_Save, stagescript3test_Save));
        swaps.push_back(std::make_unique<Swap>(randomizer_ClearGrid, stagescript3test_ClearGrid));
        swaps.push_back(std::make_unique<Swap>(camera_Demagnetise, stagescript3test_Demagnetise));
    }
    void TearDown() override {
        swaps.clear();
        g_seen3 = nullptr;
        Stage::TearDown();
    }

    Seen3 seen;
    std::vector<std::unique_ptr<Swap>> swaps;
};

TEST_F(StageScript3, AnglesComeIntoOneTurn) {
    struct Case {
        double angle;
        bool zeroAtFull;
        double expected;
    };
    for (const Case& c : {Case{0, false, 360}, Case{0, true, 0}, Case{-30, false, 330}, Case{725, false, 5},
                          Case{360, false, 360}, Case{360, true, 0}, Case{-720, false, 360}, Case{90, true, 90},
                          // Within the runtime's tolerance of a whole turn's ends.
                          Case{360.000001, true, 0}, Case{720.000001, false, 360.000001}, Case{0.000001, false, 360.000001},
                          Case{-0.000001, true, 0}, Case{359.999999, false, 359.999999}}) {
        EXPECT_DOUBLE_EQ(Real(frame->Call(angle_Correction, c.angle, c.zeroAtFull ? 1 : 0)), c.expected)
            << c.angle << " " << c.zeroAtFull;
    }
}

TEST_F(StageScript3, ACannonFiresWhereItAimsAndItsBackImageFollows) {
    struct Case {
        double angle, angleAfter, h, v, frame;
    };
    Val back = Create(0, 0, kPlain);
    for (const Case& c : {Case{0, 360, 0, -1, 16}, Case{45, 45, -1, -1, 2}, Case{90, 90, -1, 0, 4},
                          Case{135, 135, -1, 1, 6}, Case{180, 180, 0, 1, 8}, Case{270, 270, 1, 0, 12},
                          Case{315, 315, 1, -1, 14}, Case{-90, 270, 1, 0, 12}}) {
        Val cannon = Create(0, 0, kPlain);
        Of(cannon)[angle_Current] = c.angle;
        Of(cannon)[backImage] = back;
        Of(cannon)[isInView] = 1;
        Of(back)[isInView] = 0;
        On(cannon, cannon_FireDirection);
        EXPECT_DOUBLE_EQ(V(cannon, angle_Current), c.angleAfter) << c.angle;
        EXPECT_EQ(V(cannon, fire_Direction_H), c.h) << c.angle;
        EXPECT_EQ(V(cannon, fire_Direction_V), c.v) << c.angle;
        EXPECT_DOUBLE_EQ(V(cannon, image_index), c.frame) << c.angle;
        EXPECT_EQ(V(cannon, image_speed), 0);
        EXPECT_DOUBLE_EQ(V(back, image_index), c.frame) << c.angle;
        EXPECT_EQ(V(back, isInView), 1);
    }
    // Without a back image only the cannon changes.
    Val lone = Create(0, 0, kPlain);
    Of(lone)[angle_Current] = 45;
    Of(lone)[backImage] = -4;
    Of(back)[image_index] = 0;
    On(lone, cannon_FireDirection);
    EXPECT_DOUBLE_EQ(V(lone, image_index), 2);
    EXPECT_EQ(V(back, image_index), 0);
}

TEST_F(StageScript3, HutsLeadToTheirStages) {
    struct Case {
        int32_t hut;
        int mothHunt;  // -1: the argument left out, the hunt state decides
        double result, stage, mothRoom;
    };
    global[g::mothMode][0] = 1;
    for (const Case& c : {Case{196, 0, -4, 7, 7}, Case{196, 1, 45, 45, 183}, Case{196, -1, 45, 45, 183},
                          Case{205, 1, 18, 18, 79}, Case{53, 1, 53, 7, 7}, Case{53, 0, 53, 7, 7},
                          Case{37, 0, 9, 9, 50}, Case{37, 1, 9, 9, 50}, Case{172, 0, 42, 42, 173},
                          Case{5, 1, -4, 7, 7}}) {
        Val marker = Create(0, 0, kPlain);
        Of(marker)[stage] = 7;
        Of(marker)[moth_Room] = Rm(7);
        Val result = c.mothHunt < 0 ? On(marker, overworld_HutToStage, Rm(c.hut))
                                    : On(marker, overworld_HutToStage, Rm(c.hut), c.mothHunt);
        EXPECT_DOUBLE_EQ(Real(result), c.result) << c.hut << " " << c.mothHunt;
        EXPECT_DOUBLE_EQ(V(marker, stage), c.stage) << c.hut;
        EXPECT_TRUE(IsTrue(frame->Call(fn::instance_exists, marker)));
        EXPECT_DOUBLE_EQ(Real(Of(marker)[moth_Room]), c.mothRoom) << c.hut;
    }
}

TEST_F(StageScript3, SecretRoomsAreToldFromMainRoomsByTheirNames) {
    Val self = Create(0, 0, kPlain);
    // s1 is room 5, its secret room s1x room 116.
    EXPECT_TRUE(IsTrue(On(self, check_SecretRoom, Rm(5))));
    EXPECT_DOUBLE_EQ(Real(On(self, check_SecretRoom, Rm(5), 1)), 5);
    EXPECT_FALSE(IsTrue(On(self, check_SecretRoom, Rm(116))));
    EXPECT_DOUBLE_EQ(Real(On(self, check_SecretRoom, Rm(116), 1)), 5);
    // The current room by default (the fixture runs in s1).
    EXPECT_TRUE(IsTrue(On(self, check_SecretRoom)));
    EXPECT_EQ(seen.gridClears, 0);
    // A moth-hunt hut clears the randomizer grid in both forms.
    EXPECT_DOUBLE_EQ(Real(On(self, check_SecretRoom, Rm(198))), 1);
    EXPECT_DOUBLE_EQ(Real(On(self, check_SecretRoom, Rm(198), 1)), 198);
    EXPECT_EQ(seen.gridClears, 2);
}

TEST_F(StageScript3, ABonusGateSwitchesOnAndTheCountdownMarksABonusStage) {
    Val gate = Create(0, 0, kPlain);
    On(gate, bonus_Activate);
    EXPECT_EQ(V(gate, isActive), 1);
    EXPECT_EQ(V(gate, image_index), 0);
    EXPECT_EQ(Real(Of(gate)[sprite_index]), 365);
    On(gate, bonus_Activate, 3);
    EXPECT_EQ(V(gate, image_index), 3);

    EXPECT_FALSE(IsTrue(frame->Call(isInBonusStage)));
    Create(0, 0, 434);
    EXPECT_TRUE(IsTrue(frame->Call(isInBonusStage)));
}

TEST_F(StageScript3, TheGoalMeasuresTheGroundOnceAndConfettiReadsIt) {
    Val pole = Create(100, 100, kPlain);
    Of(pole)[sprite_index] = Spr(kBox);
    Of(pole)[mask_index] = Spr(kBox);
    double bottom = V(pole, bbox_bottom);
    // Ground right under the first columns (60 to 75 pixels right of the pole).
    Val ground = Create(160, bottom + 2, kGround);
    Of(ground)[sprite_index] = Spr(kBox);
    Of(ground)[mask_index] = Spr(kBox);
    EXPECT_EQ(Real(On(pole, goal_GroundMap)), 0);
    EXPECT_EQ(Real(Of(pole)[mask_index]), 1044);
    Val map = Of(pole)[groundMap];
    ASSERT_EQ(Length(map), 32);
    EXPECT_EQ(Real(map[0]), 0);
    EXPECT_EQ(Real(map[31]), 32);

    Val confetti = Create(0, 0, kPlain);
    Of(confetti)[tracker] = pole;
    struct Case {
        double travelled, offset;
    };
    for (const Case& c : {Case{0, -5}, Case{1000, 155}, Case{155, 155}, Case{-20, -5}}) {
        Of(confetti)[distanceTravelled] = c.travelled;
        EXPECT_DOUBLE_EQ(Real(On(confetti, goal_GroundMap, 1)), c.offset) << c.travelled;
    }
}

TEST_F(StageScript3, TheTutorialEndsOnlyOnceItsFlagIsSet) {
    global[g::array_Events][0] = 0;
    frame->Call(tutorial_Outcome, 0);
    EXPECT_EQ(seen.demagnetised, 0);
    global[g::array_Events][0] = 1;
    frame->Call(tutorial_Outcome, 0);
    EXPECT_EQ(seen.demagnetised, 1);
    EXPECT_EQ(seen.saves, 0);
    frame->Call(tutorial_Outcome);
    EXPECT_EQ(seen.saves, 1);
}

TEST_F(StageScript3, ParallaxLayersShiftWithThePositionInTheRoom) {
    // Room s1 is 720 high; a shift of 10 tiles is 100 pixels.
    Val self = Create(0, 0, kPlain);
    EXPECT_DOUBLE_EQ(Real(On(self, parallax_VerticalShift, 720, 300, 360, 10)), 420);
    EXPECT_DOUBLE_EQ(Real(On(self, parallax_VerticalShift, 720, 300, 0, 10)), 420 + 100 * 0.5 * (600.0 / 720));
    // Never above a sixth of the layer, then raised for a base inside the room.
    EXPECT_DOUBLE_EQ(Real(On(self, parallax_VerticalShift, 300, 300, 720, 10)), 50 - 30);
}

TEST_F(StageScript3, TilemapBandsAreCollectedOncePerReset) {
    global[g::layer_Objects] = 300;
    global[g::layer_Water_Front] = 100;
    global[g::layer_Player] = 250;
    global[g::layer_Objects_Front] = 200;
    Val depths[] = {50, 150, 220, 400};
    Val made = frame->Call(fn::array_create, 0);
    for (int i = 0; i < 4; ++i) {
        Val layer = frame->Call(layer_create, depths[i], ""_s);
        made[i] = layer;
        frame->Call(layer_x, layer, i * 10);
        frame->Call(layer_y, layer, i * 5);
        if (i != 1) frame->Call(layer_tilemap_create, layer, 0, 0, Val(0), 4, 4);
    }
    Val user = Create(0, 0, kPlain);
    Of(user)[depth] = 150;
    auto reset = [&](double filter) {
        On(user, use_Tilemaps, 0, filter);
        Of(user)[layers] = made;  // only the test's layers
    };

    // Mode 3 does nothing.
    reset(0);
    On(user, use_Tilemaps, 3, 0);
    EXPECT_FALSE(IsTrue(Of(user)[isSetUp]));

    // Behind the objects: the layer at 400 only; a second collect does nothing.
    On(user, use_Tilemaps, 1, 0);
    EXPECT_TRUE(IsTrue(Of(user)[isSetUp]));
    ASSERT_EQ(Length(Of(user)[tileMaps]), 1);
    EXPECT_EQ(Real(Of(user)[tileMapLayers][0]), Real(made[3]));
    EXPECT_EQ(Real(Of(user)[tileMapOffset][0][0]), 30);
    EXPECT_EQ(Real(Of(user)[tileMapOffset][0][1]), 15);
    On(user, use_Tilemaps, 1, -1);
    EXPECT_EQ(Length(Of(user)[tileMaps]), 1);

    // Every layer, backwards, layers without a tilemap included.
    reset(-1);
    EXPECT_EQ(Real(Of(user)[tileMaps]), -1);
    EXPECT_EQ(V(user, last_VX), -9999);
    On(user, use_Tilemaps, 1, -1);
    ASSERT_EQ(Length(Of(user)[tileMapLayers]), 4);
    EXPECT_EQ(Real(Of(user)[tileMapLayers][0]), Real(made[3]));
    EXPECT_EQ(Real(Of(user)[tileMapLayers][3]), Real(made[0]));

    // Between the front water and the players: 150 and 220.
    reset(1);
    On(user, use_Tilemaps, 1, 1);
    ASSERT_EQ(Length(Of(user)[tileMapLayers]), 2);
    EXPECT_EQ(Real(Of(user)[tileMapLayers][0]), Real(made[2]));

    // The front band: 150 (the user's own depth, stays visible) and nothing
    // else below 200; mode 1 after it does nothing.
    reset(0);
    On(user, use_Tilemaps, 2);
    EXPECT_EQ(V(user, inOutSplit), 150);
    ASSERT_EQ(Length(Of(user)[tileMapLayers]), 1);
    EXPECT_EQ(Real(Of(user)[tileMapLayerDepth][0]), 150);
    EXPECT_TRUE(IsTrue(frame->Call(layer_get_visible, made[1])));
    On(user, use_Tilemaps, 1, -1);
    EXPECT_EQ(Length(Of(user)[tileMapLayers]), 1);

    // A front layer at another depth than the user's is hidden.
    Of(user)[depth] = 0;
    reset(0);
    On(user, use_Tilemaps, 2);
    EXPECT_FALSE(IsTrue(frame->Call(layer_get_visible, made[1])));

    // Without a layer list nothing is collected, but the collection is done.
    // (an instance that never reset, as well as one whose list is no array).
    Val fresh = Create(0, 0, kPlain);
    On(fresh, use_Tilemaps, 2);
    EXPECT_TRUE(IsTrue(Of(fresh)[isSetUp]));
    EXPECT_EQ(V(fresh, inOutSplit), V(fresh, depth));
    Of(user)[layers] = 0;
    Of(user)[isSetUp] = 0;
    Of(user)[tileMaps] = -1;
    On(user, use_Tilemaps, 1, -1);
    EXPECT_TRUE(IsTrue(Of(user)[isSetUp]));
    EXPECT_EQ(Real(Of(user)[tileMaps]), -1);
}

}  // namespace

namespace {

TEST_F(StageScript3, PausingStopsTheAnimatedObjectsAndResumingRestoresTheirPace) {
    global[g::ImageGameSpeedMultiplier] = 0.5;
    Val caller = Create(0, 0, kPlain);
    std::vector<Val> plain;
    for (int32_t object : {1214, 1170, 1211, 1204}) plain.push_back(Create(0, 0, object));
    Val ownPace = Create(0, 0, 1220);
    Of(ownPace)[isAnimated] = 3;
    Val other = Create(0, 0, kPlain);
    Of(other)[image_speed] = 7;

    On(caller, pause_Objects, 1);
    for (const Val& inst : plain) EXPECT_EQ(V(inst, image_speed), 0);
    EXPECT_EQ(V(ownPace, image_speed), 0);
    EXPECT_EQ(V(caller, image_speed), 0);

    On(caller, pause_Objects, 0);
    for (const Val& inst : plain) EXPECT_DOUBLE_EQ(V(inst, image_speed), 0.5);
    EXPECT_DOUBLE_EQ(V(ownPace, image_speed), 1.5);
    EXPECT_DOUBLE_EQ(V(caller, image_speed), 0.5);
    EXPECT_EQ(V(other, image_speed), 7);
}

TEST_F(StageScript3, SpritesResetAndTheRoomsFirstFramesAreKnown) {
    Val inst = Create(0, 0, kPlain);
    Of(inst)[image_index] = 3;
    On(inst, sprite_Reset);
    EXPECT_EQ(V(inst, image_index), 0);
    for (double count : {0.0, 1.0, 2.0, 5.0}) {
        global[g::frameCount_Room] = count;
        EXPECT_EQ(Real(frame->Call(object_ScreenStartRespawn)), count < 2 ? 1 : 0) << count;
    }
}

}  // namespace

KWL_ROUTINE_NAMED(stagescript3test_Sfx, "stagescript3test_Sfx", 9) {
    g_seen3->sounds.push_back({ToReal(arg(0)), ToReal(arg(3, 1))});
    Return(-1);
}

namespace {

class Minigame : public StageScript3 {
protected:
    void SetUp() override {
        StageScript3::SetUp();
        if (HasFatalFailure()) return;
        swaps.push_back(std::make_unique<Swap>(sfx_Play, stagescript3test_Sfx));
        for (auto each : frame->With(Obj(1123))) frame->Call(fn::instance_destroy);
        // The layer floating texts are made on.
        if (Not(frame->Call(fn::layer_exists, "Effects"_s))) frame->Call(layer_create, 0, "Effects"_s);
        hud = Create(0, 0, 1123);
        Of(hud)[minigame_Score] = 0;
        Of(hud)[minigame_Multiplier] = 0;
        Of(hud)[squish_YScale] = 1;
        global[g::multiplier_Minigame] = 1;
        global[g::lives_Minigame] = 4;
        global[g::mode_Minigame] = 1;
    }
    Val Award(double points, double combo, double mode, double text) {
        Val caller = Create(40, 50, kPlain);
        On(caller, minigame_UpdateScore, points, combo, mode, text);
        return caller;
    }
    Val hud;
};

TEST_F(Minigame, TheComboDoublesUpToItsCapAndThenGivesLives) {
    std::vector<double> scores;
    for (int n = 0; n < 9; ++n) {
        Val caller = Award(100, 1, 1, n == 7 ? 1 : 0);
        EXPECT_EQ(V(caller, pointsAwarded), 1);
        scores.push_back(V(hud, minigame_Score));
    }
    // 1, 2, 4 ... 128, 128 times 100 points.
    EXPECT_EQ(scores[0], 100);
    EXPECT_EQ(scores[1], 300);
    EXPECT_EQ(scores[7], 25500);
    EXPECT_EQ(scores[8], 38300);
    EXPECT_EQ(G(g::lives_Minigame), 6);  // one life for each award past the cap
    // The text of the capped award says so, and the life and the text both sound.
    bool textFound = false;
    for (auto t : frame->With(Obj(1139))) {
        textFound = true;
        EXPECT_EQ(Real(frame->self[textColour]), 6352574);
        EXPECT_EQ(Real(frame->self[speed_V]), -1);
    }
    EXPECT_TRUE(textFound);
    int extraLife = 0;
    for (const auto& s : seen.sounds) extraLife += s.sound == 370 && s.gain == 0.5;
    EXPECT_EQ(extraLife, 3);

    // The timed minigame stops at 64 and gives no life.
    Of(hud)[minigame_Multiplier] = 64;
    global[g::lives_Minigame] = 1;
    double before = V(hud, minigame_Score);
    Award(1, 1, 5, 0);
    EXPECT_EQ(V(hud, minigame_Score) - before, 64);
    EXPECT_EQ(G(g::lives_Minigame), 1);
}

TEST_F(Minigame, TheScoreStaysInRangeAndIsPaddedToSixDigits) {
    struct Case {
        double start, points;
        Val text;
        double score, squish;
    };
    for (const Case& c : {Case{0, 0, "000000"_s, 0, 1}, Case{0, -1, "000000"_s, 0, 1}, Case{12000, 345, "012345"_s, 12345, 1.33},
                          Case{999990, 50, "999999"_s, 999999, 1.33}, Case{5, 4, "000009"_s, 9, 1.33}}) {
        Of(hud)[minigame_Score] = c.start;
        Of(hud)[squish_YScale] = 1;
        Award(c.points, 0, 1, 0);
        EXPECT_EQ(V(hud, minigame_Score), c.score) << c.start << " " << c.points;
        EXPECT_TRUE(Eq(Of(hud)[minigame_ScoreString], c.text)) << c.start;
        EXPECT_DOUBLE_EQ(V(hud, squish_YScale), c.squish) << c.start << " " << c.points;
    }
    // Outside minigames nothing is awarded.
    Val caller = Award(100, 0, 0, 0);
    EXPECT_FALSE(frame->Has(caller, pointsAwarded));
}

// The text an award shows is the floating-text object: it rises by its own
// begin step, stops once it has travelled its distance and shows its end
// sprite, and removes itself when that sprite's animation ends.
TEST_F(Minigame, TheAwardsTextRisesThenEndsByItself) {
    Award(100, 0, 1, 1);
    const Val text = frame->Call(fn::instance_find, Obj(game::assets::oTextEffect), 0);
    ASSERT_TRUE(Active(text)) << "the award made no floating text";
    const double startY = V(text, y);
    for (int step = 0; step < 100; ++step) {
        for (auto each : frame->With(text)) frame->Call(fn::event_perform, 3, 1);
    }
    EXPECT_NEAR(startY - V(text, y), 90, 1);
    EXPECT_TRUE(Eq(Of(text)[sprite_index], Of(text)[endSprite]));
    for (auto each : frame->With(text)) frame->Call(fn::event_perform, 7, 7);
    EXPECT_FALSE(Active(text)) << "the floating text stayed";
}

TEST_F(Minigame, LivesStopAtElevenButTheSoundAlwaysPlays) {
    global[g::lives_Minigame] = 10;
    frame->Call(minigame_UpdateLives);
    EXPECT_EQ(G(g::lives_Minigame), 11);
    frame->Call(minigame_UpdateLives, -2);
    EXPECT_EQ(G(g::lives_Minigame), 11);
    EXPECT_EQ(seen.sounds.size(), 2u);
}

}  // namespace
