// The stage objects the object batcher drives, in small rooms on the
// stand-in stage, frame by frame: cloud layers and psychic masks, fluff,
// sinking objects, bubbles and leaves in its end step; crates, the psychic
// countdown, torrent bubbles, mount blocks, pillar platforms, locodiles,
// stingrays and path linking in its begin step.
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"

namespace {

struct Sound {
    double sound;
    double gain;
};
std::vector<Sound> g_sounds;

}  // namespace

// sfx_Play (or another call), recorded: the sound and its gain (1 when not
// given).
KWL_ROUTINE_NAMED(stageobjects_Sound, "stageobjects_Sound", 5) {
    Val sound = argc() > 0 ? Val(arg(0)) : Val();
    Val gain = argc() > 3 ? Val(arg(3)) : Val(1);
    g_sounds.push_back({IsUndefined(sound) ? -1 : ToReal(sound), IsUndefined(gain) ? 1 : ToReal(gain)});
    Return(-1);
}

// A torrent bubble's fresh look for its next run: full alpha.
KWL_ROUTINE_NAMED(stageobjects_SetBubble, "stageobjects_SetBubble", 0) { self[image_alpha] = 1; }

// What a new leaf and a new fluff particle start with in these rooms: still,
// visible, off water.
KWL_ROUTINE_NAMED(stageobjects_LeafCreate, "stageobjects_LeafCreate", 0) {
    for (kwl::Var* v : {&speed_H, &speed_V, &distanceTravelled, &baseState, &waterTimer, &speedReduced}) self[*v] = 0;
}
KWL_ROUTINE_NAMED(stageobjects_FluffCreate, "stageobjects_FluffCreate", 0) {
    self[windDir] = 0;
    self[speed_V] = 0;
}

// A platform's movement pattern, here a steady fall of 2 a frame.
KWL_ROUTINE_NAMED(stageobjects_Fall, "stageobjects_Fall", 0) { self[speed_V] = 2; }

// The rope bridge's scripts, counted.
int g_physics = 0;
int g_presses = 0;
KWL_ROUTINE_NAMED(stageobjects_Physics, "stageobjects_Physics", 0) { ++g_physics; }
KWL_ROUTINE_NAMED(stageobjects_Press, "stageobjects_Press", 0) { ++g_presses; }

namespace {

class StageObjects : public Stage {
protected:
    // The game's package, with the leaves' and fluff particles' create events
    // replaced by the stand-ins above and a psychic look of six frames.
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            // The psychic pieces' off look has frames to pass through.
            static std::vector<game::assets::SpriteRow> sprites(table.table.sprites.begin(), table.table.sprites.end());
            sprites.push_back({"sprite1645", a::kSpritePsychicOff, 16, 16, 6});
            table.table.sprites = {sprites.data(), sprites.size()};
            std::erase_if(table.events, [](const game::assets::EventRow& e) {
                return (e.object == a::pLeaf || e.object == a::oDandelion_Fluff) && e.kind == game::assets::ev::Create;
            });
            table.events.push_back({a::pLeaf, game::assets::ev::Create, 0, "stageobjects_LeafCreate"});
            table.events.push_back({a::oDandelion_Fluff, game::assets::ev::Create, 0, "stageobjects_FluffCreate"});
            table.Bind();
            return table.Package(gametest::BarePlayers());
        }();
        return package;
    }
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_sounds.clear();
        g_physics = 0;
        g_presses = 0;
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 100;
        global[g::timer_Wave_2] = 0;
        global[g::timer_Wave_3] = 0;
        global[g::timer_Wave_5] = 0;
        global[g::cutscene] = 0;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::option_Gameplay_Particles] = 1;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::modifier_Chaos_SIZE_X] = 1;
        global[g::modifier_Chaos_SIZE_Y] = 1;
        global[g::modifier_Chaos_WIND] = 0;
        global[g::platform_Psychic] = 0;
        global[g::layer_Objects] = 100;
        global[g::layer_Objects_Front] = -77;
        global[g::layer_Enemies] = -200;
        batcher = Of(Obj(a::oInstanceBatcher_Objects))[id];
        // The batcher's first step stops and restarts the paused objects;
        // the room's own start is over.
        Step();
        Of(batcher)[names::g_RoomJustStarted] = 0;
    }
    Val Box(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    bool Gone(const Val& inst) { return !Active(inst); }

    Val batcher;
    gametest::PackageCheckOff m_noCheck;
};

// ---- end step: clouds, psychic masks ----

TEST_F(StageObjects, CloudFrontsFollowThePlayersFeetAndPsychicPiecesSwapMasks) {
    // Three clouds: the first visited only finds the feet; the second's top
    // is at the feet line, the third's above it.
    Val player = Player(0, 84, 0);  // box 84..100: feet line 99
    Val clouds[3], fronts[3];
    const double tops[3] = {0, 99, 90};
    // Made last to first: the newest instance is visited first.
    for (int i = 2; i >= 0; --i) {
        clouds[i] = Box(100 + 40 * i, tops[i], a::pScenery_CloudPlatform);
        Of(clouds[i])[names::alarm][0] = -1;
        fronts[i] = Create(0, 0, a::pActor);
        Of(fronts[i])[depth] = 7;
        Of(clouds[i])[frontCloud] = fronts[i];
        Of(clouds[i])[enemiesLayer] = -50;
        Of(clouds[i])[objectsLayer] = 50;
    }
    Val pieces[3];
    const double frames[3] = {3, 3.5, 4};
    for (int i = 0; i < 3; ++i) {
        pieces[i] = Create(0, 0, a::oSalamancerPlatform);
        Of(pieces[i])[sprite_index] = Spr(a::kSpritePsychicOff);
        Of(pieces[i])[image_speed] = 0;
        Of(pieces[i])[mask_index] = -1;
    }
    Val other = Create(0, 0, a::oSalamancerPlatform);
    Of(other)[sprite_index] = Spr(kBox);
    Of(other)[image_speed] = 0;
    Of(other)[mask_index] = -1;

    // Off its wave nothing changes.
    for (int i = 0; i < 3; ++i) Of(pieces[i])[image_index] = frames[i];
    Step();
    EXPECT_EQ(V(fronts[1], depth), 7);

    // During a cutscene the fronts stay; the masks still swap.
    global[g::timer_Wave_3] = 1;
    global[g::cutscene] = 1;
    for (int i = 0; i < 3; ++i) Of(pieces[i])[image_index] = frames[i];
    Step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(V(fronts[i], depth), 7);
    EXPECT_EQ(V(pieces[0], mask_index), -1);
    EXPECT_TRUE(Eq(Of(pieces[1])[mask_index], Spr(a::kSpritePsychicStart)));
    EXPECT_TRUE(Eq(Of(pieces[2])[mask_index], Spr(a::kSpritePsychicStart)));
    EXPECT_EQ(V(other, mask_index), -1);

    global[g::cutscene] = 0;
    Step();
    EXPECT_EQ(V(fronts[0], depth), 7);
    EXPECT_EQ(V(fronts[1], depth), -50);  // feet at its top: in front
    EXPECT_EQ(V(fronts[2], depth), 50);   // feet below its top: behind

    // No player under control: the feet line is never found.
    Of(player)[isPlayer] = 0;
    Of(fronts[1])[depth] = 7;
    Step();
    EXPECT_EQ(V(fronts[1], depth), 7);
}

// ---- end step: fluff, sinking objects, bubbles ----

TEST_F(StageObjects, SinkingObjectsSinkInsideTheirAreaAndGoOutsideIt) {
    Val area = Box(0, 0, a::oStage_InView);
    Of(area)[image_xscale] = 4;
    Of(area)[image_yscale] = 40;
    Val sinker = Box(10, 0, a::kDropperPetals);
    Of(sinker)[speed_V] = 3.95;
    Val outside = Box(200, 0, a::kDropperPetals);
    Of(outside)[speed_V] = 0;
    Step();
    EXPECT_NEAR(V(sinker, speed_V), 4, 1e-5);  // never faster than 4
    EXPECT_NEAR(V(sinker, y), 4, 1e-5);
    Step();
    EXPECT_NEAR(V(sinker, y), 8, 1e-5);
    EXPECT_TRUE(Gone(outside));
    // Paused, it holds.
    global[g::pause_All] = 1;
    Step();
    EXPECT_NEAR(V(sinker, y), 8, 1e-5);
}

TEST_F(StageObjects, FluffEmittersShedThreeAFrameOnlyWithParticles) {
    Val emitter = Create(100, 100, a::kFluffEmitter);
    Step();
    EXPECT_EQ(V(emitter, y), 101);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oDandelion_Fluff))), 3);
    for (auto fluff : frame->With(Obj(a::oDandelion_Fluff))) {
        EXPECT_GE(Real(frame->self[x]), 90);
        EXPECT_LE(Real(frame->self[x]), 110);
        EXPECT_GE(Real(frame->self[y]), 101 - 25);
        EXPECT_LE(Real(frame->self[y]), 101 - 15);
    }
    Val bubble = Create(0, 0, a::oBubble);
    global[g::option_Gameplay_Particles] = 0;
    Step();
    // It still drifts, sheds nothing, and every fluff particle and bubble goes.
    EXPECT_EQ(V(emitter, y), 102);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oDandelion_Fluff))), 0);
    EXPECT_TRUE(Gone(bubble));
}

TEST_F(StageObjects, BubblesRiseBelowTheEdgeWhileTheyLiveThenFade) {
    struct Case {
        const char* what;
        double y, lifeSpan;
        bool fades;
    };
    const Case cases[] = {
        {"below the edge, living", 100, 5, false},
        {"no life left", 100, 0, true},
        {"at the edge", 50, 5, true},
        {"above the edge", 20, 5, true},
    };
    // A bubble made outside water is removed by its create event: a wide
    // water body keeps these alive (its surface line is at -40).
    Val water = Box(-100, -50, a::oWater);
    Of(water)[image_xscale] = 20;
    Of(water)[image_yscale] = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val bubble = Create(10, c.y + 1, a::oBubble);
        Of(bubble)[bx] = 10;
        Of(bubble)[speed_H] = 2;
        Of(bubble)[speed_V] = -1;  // rises to c.y
        Of(bubble)[lifeSpan] = c.lifeSpan;
        Of(bubble)[waterEdge] = 50;
        Of(bubble)[image_alpha] = 1;
        Step();
        EXPECT_NEAR(V(bubble, x), 12 + std::sin((c.y + 1) * 0.05) * 2, 1e-5);
        EXPECT_NEAR(V(bubble, speed_H), 1.8, 1e-5);
        EXPECT_EQ(V(bubble, y), c.y);
        EXPECT_NEAR(V(bubble, image_alpha), c.fades ? 0.9 : 1, 1e-6);
        EXPECT_EQ(V(bubble, lifeSpan), c.fades ? c.lifeSpan : c.lifeSpan - 1);
        frame->Call(fn::instance_destroy, bubble);
    }
    // A fading bubble goes in the frame that finds its alpha at 0.
    Val bubble = Create(0, 0, a::oBubble);
    Of(bubble)[bx] = 0;
    Of(bubble)[speed_H] = 0;
    Of(bubble)[speed_V] = 0;
    Of(bubble)[lifeSpan] = 0;
    Of(bubble)[waterEdge] = 50;
    Of(bubble)[image_alpha] = 0.3;
    Step(2);
    EXPECT_TRUE(Active(bubble));
    Step();
    EXPECT_TRUE(Gone(bubble));
}

TEST_F(StageObjects, FluffFallsFasterThenShrinksAndFades) {
    Val fluff = Create(0, 0, a::oDandelion_Fluff);
    Of(fluff)[windDir] = 0.5;
    Of(fluff)[speed_V] = 0.985;
    Of(fluff)[image_alpha] = 0.2;
    Step();
    EXPECT_EQ(V(fluff, x), 0.5);
    EXPECT_NEAR(V(fluff, speed_V), 0.995, 1e-5);
    EXPECT_NEAR(V(fluff, image_alpha), 0.2, 1e-6);  // not yet past 1
    Step();
    EXPECT_NEAR(V(fluff, image_alpha), 0.1, 1e-6);
    EXPECT_NEAR(V(fluff, image_xscale), 0.2, 1e-6);
    Step();
    EXPECT_TRUE(Active(fluff));  // alpha reached 0 this frame
    Step();
    EXPECT_TRUE(Gone(fluff));
}

// ---- end step: leaves ----

class Leaves : public StageObjects {
protected:
    Val Spawner(double ticks) {
        Val spawner = Box(0, 0, a::pLeaves);
        Of(spawner)[image_xscale] = 10;  // 0..160
        Of(spawner)[isSpawned] = 1;
        Of(spawner)[frequency] = ticks;
        Of(spawner)[countdown] = 1;
        Of(spawner)[bb_Left] = 0;
        Of(spawner)[bb_Right] = 160;
        Of(spawner)[bb_Top] = 0;
        Of(spawner)[bTop] = 10;
        for (int i = 1; i >= 0; --i) {
            Of(spawner)[bBottom][i] = 100;
            Of(spawner)[leaf_Distance][i] = 200;
            Of(spawner)[leaf_Layer][i] = 5 + i;
            for (int k = 2; k >= 0; --k) Of(spawner)[leaf_Type][i][k] = Spr(kBox);
        }
        Of(spawner)[leafType] = Obj(a::pLeaf);
        // The band tables are laid out above: the spawner's own alarm, which
        // would fill them from its creation values, does not run.
        Of(spawner)[names::alarm][0] = -1;
        return spawner;
    }
    Val Leaf(double x, double y) {
        Val leaf = Create(x, y, a::pLeaf);
        Of(leaf)[speed_H] = 0;
        Of(leaf)[speed_V] = 1;
        Of(leaf)[distance] = 100;
        Of(leaf)[distanceTravelled] = 0;
        Of(leaf)[image_alpha] = 0;
        Of(leaf)[startAlpha] = 1;
        Of(leaf)[baseState] = 0;
        Of(leaf)[waterTimer] = 0;
        Of(leaf)[speedReduced] = 0;
        Of(leaf)[landingSprite] = Spr(a::kSpriteStingray);
        return leaf;
    }
    double Count() { return Real(frame->Call(instance_number, Obj(a::pLeaf))); }
};

TEST_F(Leaves, SpawnersPrefillOnTheSecondFrameThenTickOnceAFrame) {
    Val spawner = Spawner(2);
    global[g::frameCount_Room] = 1;
    Step();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(V(spawner, countdown), 1);
    // The prefill frame: the spawner ticks once per leaf of the cap (35),
    // bursting every second tick, each burst one leaf per row.
    global[g::frameCount_Room] = 2;
    Step();
    EXPECT_EQ(Count(), 36);
    // Made invisible, they fade in from the same frame.
    int fadingIn = 0, inRange = 0;
    for (auto leaf : frame->With(Obj(a::pLeaf))) {
        fadingIn += std::abs(Real(frame->self[image_alpha]) - 0.05) < 1e-6;
        inRange += Real(frame->self[distance]) == 200 && Real(frame->self[y]) <= 100;
    }
    EXPECT_EQ(fadingIn, 36);
    EXPECT_EQ(inRange, 36);
    // At the cap no spawner ticks; the count-down holds. (A slow game may
    // have lowered the cap to 15 already.)
    Of(batcher)[leafThrottle] = 35;
    double before = V(spawner, countdown);
    global[g::frameCount_Room] = 3;
    for (auto leaf : frame->With(Obj(a::pLeaf))) frame->self[speed_V] = 0;
    frame->Call(fn::instance_destroy, Of(Obj(a::pLeaf))[id]);
    ASSERT_EQ(Count(), 35);
    Step();
    EXPECT_EQ(V(spawner, countdown), before);
}

TEST_F(Leaves, LeavesFadeInFallTheirDistanceFloatAndFadeOut) {
    Val falling = Leaf(100, 0);
    Step();
    EXPECT_EQ(V(falling, y), 1);
    EXPECT_NEAR(V(falling, image_alpha), 0.05, 1e-5);
    EXPECT_EQ(V(falling, distanceTravelled), 1);

    // Past its distance it fades out, sinking slowly.
    Of(falling)[distanceTravelled] = 99.5;
    Of(falling)[image_alpha] = 0.5;
    Step();
    EXPECT_EQ(V(falling, distanceTravelled), 100);
    EXPECT_NEAR(V(falling, image_alpha), 0.49, 1e-5);
    EXPECT_NEAR(V(falling, y), 2.1, 1e-5);

    // Out of the widened view it fades too; a wind widens it by 32 a unit.
    Val outside = Leaf(330, 0);
    Of(outside)[image_alpha] = 0.5;
    global[g::weather_Wind] = 1;
    Step();
    EXPECT_NEAR(V(outside, image_alpha), 0.55, 1e-5);
    global[g::weather_Wind] = 0;
    Step();
    EXPECT_NEAR(V(outside, image_alpha), 0.54, 1e-5);

    // Floating on water: slowed once, then its landing look at 0.75, snapped
    // to whole pixels.
    Val floating = Leaf(100, 50.4);
    Of(floating)[speed_H] = 1;
    Of(floating)[speed_V] = 0;
    Of(floating)[baseState] = 34;
    Of(floating)[waterTimer] = 10;
    Step();
    EXPECT_EQ(V(floating, speed_H), 0.75);
    EXPECT_EQ(V(floating, speedReduced), 1);
    EXPECT_TRUE(Eq(Of(floating)[sprite_index], Spr(a::kSpriteStingray)));
    EXPECT_NEAR(V(floating, image_alpha), 0.8, 1e-5);  // 0.75, then fading in
    EXPECT_EQ(V(floating, y), 50);
    Step();
    EXPECT_EQ(V(floating, speed_H), 0.75);
    Of(floating)[waterTimer] = 300;
    Step();
    EXPECT_EQ(V(floating, distanceTravelled), 100);
}

// ---- begin step: crates ----

class Crates : public StageObjects {
protected:
    Val Crate(double x, double y) {
        Val crate = Box(x, y, a::pCrate);
        Of(crate)[drawFlash] = 0;
        Of(crate)[gravity_Strength] = 0.03375;
        Of(crate)[falls] = 1;
        Of(crate)[isInView] = 1;
        Of(crate)[speed_V] = 0;
        Of(crate)[contents] = -4;
        Of(crate)[tracker] = -4;
        return crate;
    }
};

TEST_F(Crates, CratesFallToTheirTopSpeedAndLandOnCollisionObjects) {
    struct Case {
        const char* what;
        double gravity, inView, speed, expectSpeed;
    };
    const Case cases[] = {
        {"normal gravity caps at 2", 0.03375, 1, 1.99, 2},
        {"other gravity caps at 2.65", 0.1, 1, 2.6, 2.65},
        {"out of view gains nothing", 0.03375, 0, 0, 0},
        {"out of view keeps its fall", 0.03375, 0, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val crate = Crate(200, 0);
        Of(crate)[gravity_Strength] = c.gravity;
        Of(crate)[isInView] = c.inView;
        Of(crate)[speed_V] = c.speed;
        Step();
        EXPECT_NEAR(V(crate, speed_V), c.expectSpeed, 1e-5);
        EXPECT_NEAR(V(crate, y), c.expectSpeed, 1e-5);
        frame->Call(fn::instance_destroy, crate);
    }
    // Landing: 7 below the top of the deeper rest kind, 5 below any other.
    const int32_t kinds[] = {a::kDeepCrateRest, a::pCollision};
    const double rests[] = {7, 5};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Val ground = Box(0, 16, kinds[i]);  // the crate's box ends at 15
        Of(ground)[collisionType] = 0;
        Of(ground)[ignoreMount] = -4;
        Val crate = Crate(0, 0);
        Of(crate)[speed_V] = 1;
        Of(crate)[state_MOUNT_ID] = -1;
        Step();
        EXPECT_EQ(V(crate, y), 16 + rests[i]);
        EXPECT_EQ(V(crate, speed_V), 0);
        frame->Call(fn::instance_destroy, crate);
        frame->Call(fn::instance_destroy, ground);
    }
}

TEST_F(Crates, BrokenCratesGoAndFallingOnesCarryRidersAndContents) {
    Val broken = Crate(0, 0);
    Of(broken)[drawFlash] = 1;
    Val crate = Crate(100, 0);
    Of(crate)[speed_V] = 1;
    Val rider = Player(100, -16, 0);
    Of(rider)[onMovingPlatform] = crate;
    Val shown = Create(0, 0, a::pActor);
    Of(crate)[contents] = 1;
    Of(crate)[tracker] = shown;
    Of(crate)[trackerOffsetX] = -3;
    Of(crate)[trackerOffsetY] = 4;
    gametest::ScriptSwap explode(effect_Crate_Explode, stageobjects_Sound);
    Step();
    EXPECT_TRUE(Gone(broken));
    EXPECT_EQ(G(g::flag_Crates), 1);
    EXPECT_NEAR(V(crate, y), 1.03375, 1e-5);
    EXPECT_NEAR(V(rider, y), -16 + 1.03375, 1e-5);
    EXPECT_NEAR(V(shown, x), 103, 1e-5);
    EXPECT_NEAR(V(shown, y), 1.03375 - 4, 1e-5);
    EXPECT_EQ(V(batcher, setCrateDepth), 1);

    // Held by the pause cause, it keeps its speed but does not move.
    global[g::pause_Player] = 1;
    Of(rider)[onMovingPlatform] = 1;
    double before = V(crate, y);
    Step();
    EXPECT_EQ(V(crate, y), before);
    EXPECT_GT(V(crate, speed_V), 1);

    // Crates lower in the room are drawn in front, on the fifth wave.
    global[g::pause_Player] = 0;
    global[g::timer_Wave_5] = 1;
    Step();
    double expected = 100 - (100 - std::floor(V(crate, y) / V(crate, room_height) * 100));
    EXPECT_EQ(V(crate, depth), expected);
}

// ---- begin step: psychic platforms ----

TEST_F(StageObjects, PsychicCountdownShowsStepsBlinksAndSwitchesOff) {
    Val pieces[2];
    for (Val& piece : pieces) {
        piece = Create(0, 0, a::oSalamancerPlatform);
        Of(piece)[image_speed] = 0;
        Of(piece)[image_index] = 0;
        Of(piece)[isActive] = 0;
    }
    gametest::ScriptSwap sound(sfx_Play, stageobjects_Sound);
    // The room's first frame with no countdown: off, silently.
    Of(batcher)[names::g_RoomJustStarted] = 1;
    global[g::room_JustStarted] = 1;
    Step();
    global[g::room_JustStarted] = 0;
    Of(batcher)[names::g_RoomJustStarted] = 0;
    EXPECT_TRUE(Eq(Of(pieces[0])[sprite_index], Spr(a::kSpritePsychicOff)));
    EXPECT_TRUE(g_sounds.empty());

    // A trigger of 120 frames: steps 8 to 0, the even ones below 8 blink.
    global[g::platform_Psychic] = -120;
    Of(batcher)[pStart] = 1;
    std::vector<double> steps;
    int blinks = 0;
    for (int n = 0; n < 125; ++n) {
        Step();
        double shown = V(batcher, pCountdown_Last);
        if (steps.empty() || steps.back() != shown) {
            steps.push_back(shown);
            if (Eq(Of(pieces[1])[sprite_index], Spr(a::kSpritePsychicBlink))) ++blinks;
        }
        if (G(g::platform_Psychic) == 0) break;
    }
    EXPECT_EQ(steps, (std::vector<double>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(blinks, 3);  // 6, 4 and 2; 0 switches off
    EXPECT_EQ(V(pieces[0], isActive), 0);
    EXPECT_TRUE(Eq(Of(pieces[0])[sprite_index], Spr(a::kSpritePsychicOff)));
    EXPECT_TRUE(g_sounds.empty());  // no countdown sound was playing

    // A blink step waits for the first piece's animation to reach frame 0.
    global[g::platform_Psychic] = -31;  // step 2 next
    Step();
    EXPECT_EQ(V(batcher, pCountdown_Last), 2);
    // Only the first piece visited is looked at; both are off frame 0 here,
    // on a look of five frames: the stand-in's one-frame switch looks would
    // end at once, and the pieces' animation end would put them on frame 0.
    for (const Val& piece : pieces) {
        Of(piece)[sprite_index] = Spr(a::sTrapdoor_Pound);
        Of(piece)[image_index] = 2;
    }
    global[g::platform_Psychic] = 30;
    Of(batcher)[pCountdown_Last] = 3;
    Step();  // 29: step 2, a blink step, but the first piece is on frame 2
    EXPECT_EQ(V(batcher, pCountdown_Last), 9999);
    EXPECT_EQ(G(g::platform_Psychic), 30);
    for (const Val& piece : pieces) Of(piece)[image_index] = 0;
    Step();
    EXPECT_EQ(V(batcher, pCountdown_Last), 2);
    EXPECT_TRUE(Eq(Of(pieces[0])[sprite_index], Spr(a::kSpritePsychicBlink)));
    // While paused the counter holds.
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(G(g::platform_Psychic), 29);
}

// ---- begin step: torrent bubbles, mount blocks ----

TEST_F(StageObjects, TorrentBubblesFadeOutsideAndRestartUpstream) {
    Val torrent = Box(0, 0, a::oTorrent);
    Of(torrent)[image_xscale] = 10;  // box 0..160: inside 5..155
    Of(torrent)[image_yscale] = 4;   // 0..64: inside 5..59
    Of(torrent)[isInView] = 1;
    Of(torrent)[aLength] = 2;
    Val right = Create(154, 30, a::oParticle_Bubble);
    Val left = Create(10, 30, a::oParticle_Bubble);
    for (const Val& bubble : {right, left}) {
        Of(bubble)[object_Direction] = 1;
        Of(bubble)[speed_V] = 0;
        Of(bubble)[image_alpha] = 0.1;
    }
    Of(right)[speed_H] = 2;
    Of(left)[speed_H] = -6;
    Of(torrent)[bubbles][0] = right;
    Of(torrent)[bubbles][1] = left;
    // setBubble gives a fresh alpha.
    for (const Val& bubble : {right, left}) Of(bubble)[setBubble] = frame->Unbound(stageobjects_SetBubble);
    Step();
    EXPECT_EQ(V(right, x), 156);  // past the inner right edge
    EXPECT_NEAR(V(right, image_alpha), 0.05, 1e-5);
    Step();
    // Faded to 0: restarts at the upstream edge at a whole height inside.
    EXPECT_EQ(V(right, x), 5);
    EXPECT_EQ(V(right, image_alpha), 1);
    EXPECT_GE(V(right, y), 5);
    EXPECT_LE(V(right, y), 59);
    EXPECT_EQ(V(right, y), std::floor(V(right, y)));
    EXPECT_EQ(V(left, x), 155);  // flowing left: restarts at the right
    // Out of view nothing moves.
    Of(torrent)[isInView] = 0;
    double held = V(right, x);
    Step();
    EXPECT_EQ(V(right, x), held);
}

TEST_F(StageObjects, MountBlocksBrightenWhileTheMountIsRidden) {
    Val block = Create(10, 20, a::kGrappleFlower);
    for (kwl::Var* v : {&visualOffset_X, &visualOffset_Y, &chaos_JIGGLING_X, &chaos_JIGGLING_Y, &hover_Timer,
                        &hover_Timer_Speed, &hover_Timer_Max}) {
        Of(block)[*v] = 0;
    }
    Of(block)[move_Direction] = 0;
    Of(block)[isActive] = 1;
    Of(batcher)[chaos_VISIBILITY] = 1;
    Val player = Player(0, 0, 0);
    Of(player)[state_MOUNT_ID] = Obj(a::kZiv);
    int frames = 0;
    while (V(batcher, mountBlend) < 255 && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 21);
    EXPECT_NEAR(V(block, image_alpha), 305.0 / 255, 1e-5);
    EXPECT_EQ(V(block, isActive), 0);  // left every tongue for good
    EXPECT_EQ(V(block, drawOffset_X), 10);
    // While paused the brightness holds, mounted or not.
    Of(player)[state_MOUNT_ID] = -4;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(batcher, mountBlend), 255);
    global[g::pause_All] = 0;
    frames = 0;
    while (V(batcher, mountBlend) > 50 && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 41);
    EXPECT_NEAR(V(block, image_alpha), 100.0 / 255, 1e-5);
}

// ---- begin step: pillar platforms ----

TEST_F(StageObjects, APillarPlatformRisesRingsOnceHoldsAndSinksBack) {
    Val ringer = Create(0, 0, a::pAttackPillar);
    Of(ringer)[dingTime] = 0;
    Of(ringer)[image_speed] = 0;
    Val platform = Create(0, 100, a::pPlatform_AttackPillar);
    Of(platform)[isSpawned] = 1;
    Of(platform)[collisionPause] = 0;
    Of(platform)[dingTime] = 0;
    Of(platform)[dingTime_Max] = 10;
    Of(platform)[isMoving] = 100;
    Of(platform)[mSpeed] = 0;
    Of(platform)[mSpeed_Target] = 2;
    Of(platform)[moveDistance] = 0;
    Of(platform)[moveDistanceThreshold] = 20;
    Of(platform)[origin_Y] = 100;
    Of(platform)[pillar] = ringer;
    Of(platform)[gearFrame] = 0;
    Of(platform)[gearFrames] = 4;
    Of(platform)[gearFrameRate] = 0.25;
    Of(platform)[roundedFrame] = 0;
    Of(platform)[lastFrame] = 0;
    Of(platform)[sfx_Action] = -1;
    gametest::ScriptSwap sound(sfx_Play, stageobjects_Sound);
    int rings = 0, frames = 0;
    double top = 100;
    for (; frames < 400; ++frames) {
        Step();
        top = std::min(top, V(platform, y));
        for (const Sound& s : g_sounds) rings += s.sound == a::kSoundPillarRing;
        g_sounds.clear();
        if (frames > 5 && V(platform, y) == 100 && V(platform, mSpeed) == 0) break;
        if (V(ringer, dingTime) > 0) Of(ringer)[dingTime] = 0;  // the pillar's own ring ends
    }
    EXPECT_EQ(rings, 1);
    EXPECT_LE(top, 80 + 1e-5);
    EXPECT_EQ(V(platform, y), 100);
    EXPECT_EQ(V(platform, moveDistance), 0);
    EXPECT_EQ(V(platform, isMoving), 0);

    // At rest, a gear between frames winds back to frame 0.
    Of(platform)[gearFrame] = 2.5;
    Of(platform)[roundedFrame] = 2;
    Step();
    EXPECT_NEAR(V(platform, gearFrame), 2.25, 1e-5);
    // Held by the pause cause, nothing runs.
    global[g::pause_Player] = 1;
    Val rider = Player(0, 0, 0);
    Of(rider)[onMovingPlatform] = 1;
    Step();
    EXPECT_NEAR(V(platform, gearFrame), 2.25, 1e-5);
}

// ---- begin step: falling platforms ----

TEST_F(StageObjects, AFallingPlatformPuffsOnceFallsAndGoesWhenFarFromStartAndPlayers) {
    gametest::ScriptSwap move(movingPlatform_Move, stageobjects_Fall);
    gametest::ScriptSwap out(spawn_out, stageobjects_Sound);
    Val platform = Box(100, 100, a::kReturnsToOrigin);
    for (kwl::Var* v : {&speed_H, &speed_V, &fallDuration, &isActive}) Of(platform)[*v] = 0;
    Of(platform)[isSpawned] = 1;
    Of(platform)[isDelayed] = 3;
    Of(platform)[origin_X] = 100;
    Of(platform)[origin_Y] = 100;
    Of(platform)[speed_H] = 1;
    Of(platform)[speed_V] = 5;
    // Not active: no fall, but its sideways speed still applies.
    Step();
    EXPECT_EQ(V(platform, speed_V), 0);
    EXPECT_EQ(V(platform, x), 101);
    EXPECT_EQ(V(platform, isFalling), 1);
    Of(platform)[speed_H] = 0;
    double puffs = Real(frame->Call(instance_number, Obj(a::oEffect)));
    Of(platform)[isActive] = 1;
    Step(5);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oEffect))) - puffs, 1);  // its first falling frame only
    EXPECT_EQ(V(platform, fallDuration), 5);
    EXPECT_EQ(V(platform, isDelayed), 0);
    EXPECT_EQ(V(platform, maxSpeed), 4);
    EXPECT_EQ(V(platform, y), 110);
    EXPECT_TRUE(g_sounds.empty());
    // Far from its start, it stays while a player is near and goes once none is.
    Of(platform)[origin_Y] = -400;
    Val player = Player(101, 150, 0);
    Step();
    EXPECT_TRUE(g_sounds.empty());
    frame->Call(fn::instance_destroy, player);
    Step();
    EXPECT_EQ(g_sounds.size(), 1u);
}

TEST_F(StageObjects, ATimedPlatformWaitsItsWindowOnceActiveAndReArmsWhenNot) {
    gametest::ScriptSwap move(movingPlatform_Move, stageobjects_Fall);
    Val platform = Box(100, 100, a::oPlatform_Move);
    Of(platform)[isSpawned] = 1;
    Of(platform)[isActive] = 1;
    Of(platform)[isActive_TimeOut_Window] = 30;
    Of(platform)[isActive_TimeOut] = 30;
    Of(platform)[speed_H] = 0;
    Of(platform)[speed_V] = 0;
    Step(30);
    EXPECT_EQ(V(platform, y), 100);
    Step();  // the 31st active frame
    EXPECT_EQ(V(platform, y), 102);
    Of(platform)[isActive] = 0;
    Step();
    EXPECT_EQ(V(platform, y), 102);
    EXPECT_EQ(V(platform, speed_V), 0);
    EXPECT_EQ(V(platform, isActive_TimeOut), 30);
}

// ---- end step: rope bridges ----

TEST_F(StageObjects, ABridgeSettlesForSevenFramesAfterALandingSeenOnItsWave) {
    gametest::ScriptSwap physics(ropeBridge_Physics, stageobjects_Physics);
    gametest::ScriptSwap press(collision_RopeBridge, stageobjects_Press);
    Val plank = Box(0, 16, a::kPlank);
    Of(plank)[colliding] = 0;
    Val actor = Actor(0, 0, a::pActor);
    Of(actor)[actorType] = 4;
    Of(actor)[speed_V] = -1;
    struct Case {
        const char* what;
        double wave, speed, colliding;
        bool pressed;
    };
    const Case cases[] = {
        {"rising", 1, -1, 0, false},
        {"off its wave", 0, 0, 0, false},
        {"already colliding", 1, 0, 1, false},
        {"standing", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::timer_Wave_2] = c.wave;
        Of(actor)[speed_V] = c.speed;
        Of(plank)[colliding] = c.colliding;
        g_presses = 0;
        Step();
        EXPECT_EQ(g_presses, c.pressed ? 1 : 0);
        EXPECT_EQ(V(batcher, ropebridgeReturn), c.pressed ? 7 : 0);
    }
    // The physics runs in each of the seven frames after, then stops.
    global[g::timer_Wave_2] = 0;
    g_physics = 0;
    Step(10);
    EXPECT_EQ(g_physics, 7);
    EXPECT_EQ(V(batcher, ropebridgeReturn), 0);
}

// ---- begin step: locodiles ----

TEST_F(StageObjects, LocodilesFloatInWaterBlinkAndCallOutOnce) {
    Val water = Box(0, 50, a::oWater);
    Of(water)[image_xscale] = 10;
    Of(water)[image_yscale] = 10;
    Val loco = Box(10, 60, a::oLocodile);
    Of(loco)[isInView] = 1;
    Of(loco)[isUnlocked] = 1;
    Of(loco)[gravityStrength_Swim] = -0.5;
    Of(loco)[gravityStrength_Normal] = 0.5;
    Of(loco)[vSpeed_Min] = -1;
    Of(loco)[vSpeed_Max] = 3;
    Of(loco)[speed_V] = -0.8;
    Of(loco)[isActive] = 0;
    Of(loco)[blinkTimer] = 1;
    Of(loco)[soundFlag] = 0;
    gametest::ScriptSwap sound(sfx_Play, stageobjects_Sound);
    Step();
    EXPECT_EQ(V(loco, speed_V), -1);  // in water it floats up, no faster than its limit
    EXPECT_EQ(V(loco, y), 59);
    EXPECT_TRUE(Eq(Of(loco)[mask_index], Spr(a::kSpriteLocodileUnlockedMask)));
    EXPECT_TRUE(Eq(Of(loco)[sprite_index], Spr(a::kSpriteLocodileBlinking)));
    EXPECT_GE(V(loco, blinkTimer), 240);
    EXPECT_LE(V(loco, blinkTimer), 360);
    // Active: calls out once, and again only after ten idle frames.
    Of(loco)[isActive] = 3;
    Step();
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].sound, a::kSoundLocodile);
    Step(2);
    EXPECT_EQ(g_sounds.size(), 1u);
    Step(5);  // idle 5 frames
    Of(loco)[isActive] = 1;
    Step();
    EXPECT_EQ(g_sounds.size(), 1u);
    // Out of view nothing happens.
    Of(loco)[isInView] = 0;
    double held = V(loco, y);
    Step();
    EXPECT_EQ(V(loco, y), held);
}

// ---- begin step: stingrays ----

class Stingrays : public StageObjects {
protected:
    Val Ray(double x, double originY) {
        Val ray = Box(x, originY, a::oRaybow);
        Of(ray)[isGhost] = 0;
        Of(ray)[waitingRoom] = 0;
        Of(ray)[origin_X] = x;
        Of(ray)[origin_Y] = originY;
        Of(ray)[distance_H] = 1;
        Of(ray)[distance_V] = 2;
        Of(ray)[direction_H] = 1;
        Of(ray)[onLanding_Invert_H] = 0;
        Of(ray)[pause_Action] = 1;
        Of(ray)[isSpawned] = 1;
        Of(ray)[selfdestruct] = 0;
        Of(ray)[isGhost_Fade] = 0;
        Of(ray)[image_Reset] = 0;
        Of(ray)[isSpawnLinked] = -4;
        Of(ray)[depthOffset] = 3;
        Of(ray)[isInView] = 1;
        Of(ray)[speed_H] = 1;
        Of(ray)[speed_V] = 0;
        Of(ray)[image_speed] = 1;
        // Stand-in parts; the create's alarm that makes the real ones is
        // stopped so they stay.
        Of(ray)[names::alarm][0] = -1;
        for (kwl::Var* part : {&ear, &wing_front, &wing_back}) Of(ray)[*part] = Create(0, 0, a::pActor);
        return ray;
    }
};

TEST_F(Stingrays, AStingrayLeapsLandsAndItsPartsFollow) {
    Val ray = Ray(100, 150);
    gametest::ScriptSwap sound(sfx_Play, stageobjects_Sound);
    Step();
    EXPECT_EQ(V(ray, x), 101);
    EXPECT_EQ(V(ray, speed_H), 1);
    EXPECT_EQ(V(ray, speed_V), -2);
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].sound, a::kSoundRayLeap);
    EXPECT_NEAR(g_sounds[0].gain, 0.1, 1e-5);
    // The parts: at the body, the ear and front wing on the enemies' layer
    // while no player stands below its top.
    Val ear_ = Of(ray)[ear];
    Val front = Of(ray)[wing_front];
    Val back = Of(ray)[wing_back];
    EXPECT_EQ(V(ray, depth), 97);
    EXPECT_EQ(V(back, depth), 107);
    EXPECT_EQ(V(ear_, depth), -189);
    EXPECT_EQ(V(front, depth), -190);
    EXPECT_EQ(V(back, y), 148);  // y plus the speed
    Val player = Player(0, 200, 0);
    int frames = 0;
    while (V(ray, pause_Action) == 0 && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_EQ(V(ray, y), 150);
    EXPECT_EQ(V(ray, pause_Action), 6);
    EXPECT_EQ(V(ear_, depth), V(ray, depth) - 5);
    EXPECT_EQ(V(front, depth), V(ray, depth) - 10);
    frame->Call(fn::instance_destroy, player);
    // Paused, the parts keep the body's animation speed (which the moving
    // platforms' pause handling sets, a raybow being one) and nothing moves.
    global[g::pause_All] = 1;
    Of(ray)[image_speed] = 0.5;
    Of(ear_)[image_speed] = 0.25;
    double held = V(ray, x);
    Step();
    EXPECT_EQ(V(ray, x), held);
    EXPECT_EQ(V(ear_, image_speed), V(ray, image_speed));
}

TEST_F(Stingrays, LeavingOneSideWaitsAndComesBackFromTheOther) {
    Val ray = Ray(375, 150);  // past the right edge band (320 + 50)
    Of(ray)[pause_Action] = 0;
    Of(ray)[speed_V] = -1;
    Step();
    EXPECT_EQ(V(ray, waitingRoom), 1);
    EXPECT_EQ(V(ray, x), -9999);
    // Another stingray by the left entry column keeps it waiting.
    Val blocker = Ray(-30, 150);
    Of(blocker)[pause_Action] = 100;
    Step();
    EXPECT_EQ(V(ray, x), -9999);
    frame->Call(fn::instance_destroy, blocker);
    Step();
    // Parked at -9999, it comes back with a fresh leap from its origin.
    EXPECT_EQ(V(ray, waitingRoom), 0);
    EXPECT_EQ(V(ray, y), 150 - 2);
    EXPECT_NEAR(V(ray, x), -40 + 1, 1e-5);
}

TEST_F(Stingrays, ASpawnedStingrayGoesWithItsPartsAtItsFirstLeap) {
    Val ray = Ray(100, 150);
    Of(ray)[isSpawned] = 0;
    Of(ray)[isInView] = 0;
    Val ear_ = Of(ray)[ear];
    gametest::ScriptSwap sound(sfx_Play, stageobjects_Sound);
    Step();
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].gain, 0);  // out of view: silent
    EXPECT_TRUE(Gone(ray));
    EXPECT_TRUE(Gone(ear_));
}

TEST_F(Stingrays, AGhostPastItsTopFadesAndStartsAgainWithItsSpawnersStingrays) {
    Val ghost = Ray(100, 150);
    Val linked = Ray(200, 150);
    Val spawner = Create(0, 0, a::pActor);
    Val list = frame->Call(fn::ds_list_create);
    frame->Call(fn::ds_list_add, list, ghost);
    frame->Call(fn::ds_list_add, list, linked);
    Of(spawner)[list_actors] = list;
    Of(ghost)[isGhost] = 1;
    Of(ghost)[isSpawnLinked] = spawner;
    Of(ghost)[pause_Action] = 0;
    Of(ghost)[y] = 120;
    Of(ghost)[speed_V] = 0.1;  // past the top of its leap
    Of(ghost)[image_alpha] = 1;
    Of(linked)[pause_Action] = 0;
    Of(linked)[y] = 100;
    Of(linked)[speed_V] = -1;
    Step();
    // Past the top it fades as it glides; once the glide has played through
    // its frames both start again from their origins, on the ground for 45
    // frames.
    EXPECT_NEAR(V(ghost, image_alpha), 0.95, 1e-6);
    EXPECT_EQ(V(ghost, isGhost_Fade), 1);
    // Put in its glide (the box here does not show the leap's sprite, whose
    // frames turn it into the glide), it starts again once the glide's
    // frames have played through.
    Of(ghost)[sprite_index] = Spr(a::kSpriteStingray);
    Of(ghost)[image_index] = 0;
    const int frames = int(ToReal(frame->Call(fn::sprite_get_number, Spr(a::kSpriteStingray))));
    for (int n = 0; n < 2 * frames && V(ghost, isGhost_Fade) == 1; ++n) Step();
    for (const Val& ray : {ghost, linked}) {
        EXPECT_EQ(V(ray, x), V(ray, origin_X));
        EXPECT_EQ(V(ray, y), 150);
        EXPECT_NEAR(V(ray, speed_V), 0, 0.025);  // at most one frame of gravity near the top
        EXPECT_EQ(V(ray, pause_Action), 45);
        EXPECT_EQ(V(ray, isGhost_Fade), 0);
    }
    EXPECT_TRUE(Eq(Of(ghost)[sprite_index], Spr(a::kSpriteStingrayLeap)));
    EXPECT_EQ(V(ghost, image_alpha), 1);
    EXPECT_EQ(V(ghost, image_Reset), 0);
    frame->Call(fn::ds_list_destroy, list);
}

TEST_F(Stingrays, AStingrayWhosePartsAreNotMadeYetMovesAndGoesAlone) {
    Val ray = Ray(100, 150);
    for (kwl::Var* part : {&ear, &wing_front, &wing_back}) {
        frame->Call(fn::instance_destroy, Of(ray)[*part]);
        Of(ray)[*part] = -4;
    }
    Of(ray)[isSpawned] = 0;
    global[g::pause_All] = 1;
    Step();
    global[g::pause_All] = 0;
    Step();
    EXPECT_TRUE(Gone(ray));
}

// ---- begin step: path linking ----

class Paths : public StageObjects {
protected:
    Val Piece(double x, double y, int32_t object, bool start = false) {
        Val piece = Box(x, y, object);
        Of(piece)[isStart] = start;
        Of(piece)[ignoreDepth] = 0;
        Of(piece)[pathLength] = 0;
        Of(piece)[pathArray][0] = piece;
        // Two marked entries in place of the stamp rows the create lays
        // out, so a reversal shows in the first one.
        Of(piece)[spriteArray] = -1;
        Of(piece)[spriteArray][1] = 2;
        Of(piece)[spriteArray][0] = 1;
        return piece;
    }
    void LinkFrame() {
        global[g::frameCount_Room] = 10;
        Step();
        global[g::frameCount_Room] = 100;
    }
    std::vector<Val> Chain(const Val& start) {
        std::vector<Val> chain;
        for (int i = 0; i <= V(start, pathLength); ++i) chain.push_back(Val(Of(start)[pathArray][i]));
        return chain;
    }
};

TEST_F(Paths, AChainLinksTouchingPiecesUpToTheEndPiece) {
    Val start = Piece(0, 0, a::pOverworldPath, true);
    // Pieces 12 apart overlap their neighbours only.
    Val down = Piece(0, 12, a::kBendLowerLeft);  // entered from above: reversed
    Val end = Piece(0, 24, a::oOverworldPath_Marker);
    Val past = Piece(0, 36, a::pOverworldPath);
    Val lone = Piece(200, 0, a::pOverworldPath, true);
    LinkFrame();
    std::vector<Val> chain = Chain(start);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_TRUE(Eq(chain[1], down));
    EXPECT_TRUE(Eq(chain[2], end));
    EXPECT_EQ(Real(Of(down)[spriteArray][0]), 2);
    EXPECT_EQ(V(lone, pathLength), 0);
    (void)past;
}

TEST_F(Paths, EndPiecesNeverLinkToAStartAndDepthsMustMatch) {
    Val start = Piece(0, 0, a::pOverworldPath, true);
    Val end = Piece(12, 0, a::oOverworldPath_Marker);
    Val deeper = Piece(0, 12, a::kBendLowerLeft);
    Of(deeper)[depth] = 10;
    LinkFrame();
    EXPECT_EQ(V(start, pathLength), 0);
    // With ignoreDepth the deeper piece links; entered from above, reversed.
    Of(deeper)[ignoreDepth] = 1;
    LinkFrame();
    ASSERT_EQ(V(start, pathLength), 1);
    EXPECT_TRUE(Eq(Of(start)[pathArray][1], deeper));
    EXPECT_EQ(Real(Of(deeper)[spriteArray][0]), 2);
    (void)end;
}

TEST_F(Paths, ALoopOfPiecesStopsGrowingWithoutDuplicates) {
    Val start = Piece(0, 0, a::pOverworldPath, true);
    Val b = Piece(12, 0, a::pOverworldPath);
    Val c = Piece(12, 12, a::kBendLowerLeft);
    Val d = Piece(0, 12, a::pOverworldPath);
    LinkFrame();
    std::vector<Val> chain = Chain(start);
    ASSERT_EQ(chain.size(), 4u);
    for (size_t i = 0; i < chain.size(); ++i) {
        for (size_t j = i + 1; j < chain.size(); ++j) EXPECT_FALSE(Eq(chain[i], chain[j]));
    }
    (void)b;
    (void)c;
    (void)d;
}

}  // namespace
