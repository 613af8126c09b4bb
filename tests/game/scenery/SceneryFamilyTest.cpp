// The scenery family: the parent's staggered start, frame cap and offset
// drawing (pixels read back), static scenery and train fronts; the cottage
// and the lamp mechanism; cloud platforms and their front clouds; the
// rainbow's four copies (pixels), the spire flame and the statues.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {

constexpr int kAlarm = 2, kStep = 3, kCollision = 4, kOther = 7, kDraw = 8;
constexpr int kAnimationEnd = 7;

// A plain 16 x 16 sprite whose fill has a middling red, so that a read-back
// pixel shows whether and how strongly it was drawn.
int32_t Tinted() {
    for (int32_t s : {a::kSpriteLeafGreenA, a::kSpriteLeafGreenB, a::kSpriteLeafGreenC, a::kSpriteLeafPinkA,
                      a::kSpriteLeafPinkB, a::kSpriteLeafPinkC, a::kSpriteLampIdle, a::kSpriteLampTurn}) {
        if (FillRed(s) > 0.3 && FillRed(s) < 0.9) return s;
    }
    return kBox;
}

std::vector<std::string>* g_sounds = nullptr;
KWL_ROUTINE_NAMED(scenerytest_sfx_Play, "scenerytest_sfx_Play", 9) {
    if (g_sounds != nullptr) g_sounds->push_back(gametest::DescribeCall("sfx_Play", *this));
}

class SceneryFamily : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        global[g::layer_Player] = 0;
        sounds = std::make_unique<gametest::ScriptSwap>(sfx_Play, scenerytest_sfx_Play);
        g_sounds = &played;
    }
    void TearDown() override {
        g_sounds = nullptr;
        sounds.reset();
        StageDraw::TearDown();
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // The instance's collision event with the player parent, other = the player.
    void Touch(const Val& inst, const Val& player) {
        for (auto p : frame->With(player)) {
            for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kCollision, a::pPlayer);
        }
    }
    // An instance created with a sprite, as a room places it: its create
    // event runs again once the sprite is set.
    Val Placed(double px, double py, int32_t object, int32_t sprite) {
        Val inst = Create(px, py, object);
        Of(inst)[sprite_index] = Spr(sprite);
        Perform(inst, 0, 0);
        return inst;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }

    std::vector<std::string> played;
    std::unique_ptr<gametest::ScriptSwap> sounds;
};

TEST_F(SceneryFamily, StartsAreStaggeredByCreationOrderAndCarryOverRooms) {
    global[g::timer_StaggeredCreation] = 11;
    Val first = Create(0, 0, a::pScenery);
    Val second = Create(0, 0, a::oScenery_Rainbow);
    Val third = Create(0, 0, a::pScenery_CloudPlatform);
    EXPECT_EQ(Real(Of(first)[names::alarm][11]), 12);
    EXPECT_EQ(Real(Of(second)[names::alarm][11]), 13);
    // The cloud platform takes two values of the counter: its parent's, then its own.
    EXPECT_EQ(Real(Of(third)[names::alarm][11]), 1);
    EXPECT_EQ(Real(Of(third)[names::alarm][0]), 2);
    EXPECT_EQ(G(g::timer_StaggeredCreation), 2);
    EXPECT_EQ(V(first, drawOffset_X), 0);
    EXPECT_EQ(V(first, isActive), 0);
}

TEST_F(SceneryFamily, TheStartFrameComesFromThePositionAndTheCapFromTheFrameCount) {
    struct Case {
        int32_t sprite;
        double px, py, cap, start;
    };
    const Case cases[] = {
        {kBox, 25, 37, 0, 0},                        // one frame: no phase
        {a::sCheckpoint, 25, 37, 0, 0},              // two frames: no phase
        {a::sSmoke_Upward, 25, 37, 0, 2.5},          // three frames: (2 + 3) x 0.5
        {a::sHelperStatue_Burst, 25, 37, 9, 2.5},    // twelve frames
        {a::sHelperStatue_Burst, -40, -5, 9, 0},     // left of and above the room: as at 1
        {a::sHelperStatue_Burst, 5000, 9000, 9, (128 + 72) * 0.5},  // beyond: as at the edge
    };
    for (const Case& c : cases) {
        Val piece = Placed(c.px, c.py, a::pScenery, c.sprite);
        EXPECT_EQ(V(piece, frameCap), c.cap) << c.sprite;
        Perform(piece, kAlarm, 11);
        EXPECT_EQ(V(piece, image_index), c.start) << c.sprite << " at " << c.px << "," << c.py;
    }
}

// The flowers are plain scenery: a placed one starts at the frame its
// position gives, as every piece of the family does.
TEST_F(SceneryFamily, FlowersStartOutOfStepLikeAnyScenery) {
    for (int32_t flower : {a::oScenery_FlowerL01, a::oScenery_FlowerM02, a::oScenery_FlowerS29}) {
        EXPECT_EQ(Real(frame->Call(fn::object_get_parent, Obj(flower))), a::pScenery) << flower;
        Val piece = Placed(25, 37, flower, a::sSmoke_Upward);
        Perform(piece, kAlarm, 11);
        EXPECT_EQ(V(piece, image_index), 2.5) << flower;
    }
}

TEST_F(SceneryFamily, ScenerySpriteIsDrawnAtTheDrawOffsetNotThePosition) {
    Val piece = Placed(0, 0, a::pScenery, Tinted());
    Of(piece)[drawOffset_X] = 30;
    Of(piece)[drawOffset_Y] = 20;
    ASSERT_GT(FillRed(Tinted()), 0.3);
    const int32_t s = DrawnOn(piece, kDraw, 0, 64, 64);
    EXPECT_NEAR(Red(s, 35, 25), FillRed(Tinted()), 0.01);
    EXPECT_EQ(Red(s, 5, 5), 0);
    EXPECT_EQ(Red(s, 50, 25), 0);
}

TEST_F(SceneryFamily, StaticSceneryShowsFrameOneOnlyBehindThePlayerLayer) {
    struct Case {
        double depth, frame;
    };
    // The create moves it 10 further back first.
    for (const Case& c : {Case{-20, 0}, Case{-10, 0}, Case{-9, 1}}) {
        Val piece = frame->Call(fn::instance_create_depth, 0, 0, c.depth, Obj(a::pScenery_Static));
        EXPECT_EQ(V(piece, depth), c.depth + 10);
        EXPECT_EQ(V(piece, frameCap), 0);
        EXPECT_EQ(Real(Of(piece)[names::alarm][0]), 1);
        EXPECT_LT(Real(Of(piece)[names::alarm][11]), 0);
        Perform(piece, kAlarm, 0);
        EXPECT_EQ(V(piece, image_index), c.frame) << c.depth;
    }
}

TEST_F(SceneryFamily, ATrainFrontKeepsTheFirstRealPlayerThatTouchesIt) {
    Val front = Create(0, 0, a::pScenery_Train_Front);
    EXPECT_EQ(V(front, player_ID), -4);
    EXPECT_EQ(V(front, ignorePlayer), 0);
    Val ghost = Player(0, 0, 0);
    Of(ghost)[isPlayer] = 0;
    Touch(front, ghost);
    EXPECT_EQ(V(front, player_ID), -4);
    Val one = Player(0, 0, 0), two = Player(0, 0, 1);
    Touch(front, one);
    Touch(front, two);
    EXPECT_EQ(V(front, player_ID), V(one, id));
}

TEST_F(SceneryFamily, TheCottageLoopsPastItsFirstFrameOrHoldsIt) {
    Val cottage = Create(0, 0, a::oScenery_CloudCottage);
    EXPECT_EQ(V(cottage, startFrame), 1);
    Of(cottage)[image_index] = 4;
    Perform(cottage, kStep, 0);
    EXPECT_EQ(V(cottage, image_index), 4);
    Perform(cottage, kOther, kAnimationEnd);
    EXPECT_EQ(V(cottage, image_index), 1);
    Of(cottage)[startFrame] = 0;
    Perform(cottage, kStep, 0);
    EXPECT_EQ(V(cottage, image_index), 0);
}

TEST_F(SceneryFamily, TheLampMechanismFinishesOnceUnlockingAndSwitchingTheBonusOn) {
    Val mechanism = frame->Call(fn::instance_create_depth, 0, 0, 10, Obj(a::oScenery_LampMechanism));
    EXPECT_EQ(V(mechanism, depth), 60);
    Of(mechanism)[image_index] = 3;
    Perform(mechanism, kStep, 0);
    EXPECT_EQ(V(mechanism, image_index), 0);
    // Not started: an animation end changes nothing, even with nothing to unlock.
    Perform(mechanism, kOther, kAnimationEnd);
    EXPECT_EQ(V(mechanism, isActive), 0);

    Val door = Create(0, 0, a::oStageType);
    Val bonus = Create(0, 0, a::kBonusWarp);
    Of(door)[isUnlocked] = 0;
    Of(bonus)[isActive] = 0;
    Of(mechanism)[isActive] = 1;
    Of(mechanism)[image_index] = 5;
    Perform(mechanism, kStep, 0);
    EXPECT_EQ(V(mechanism, image_index), 5);
    Perform(mechanism, kOther, kAnimationEnd);
    EXPECT_EQ(V(mechanism, isActive), 2);
    EXPECT_EQ(V(door, isUnlocked), 1);
    EXPECT_EQ(V(bonus, isActive), 1);
    EXPECT_TRUE(Eq(Of(bonus)[sprite_index], Spr(a::kBonusGateSprite)));
    EXPECT_TRUE(Eq(Of(mechanism)[sprite_index], Spr(a::kSpriteLampMechanismDone)));
    // Finished: later ends leave the unlocked door and the bonus alone.
    Of(door)[isUnlocked] = 0;
    Perform(mechanism, kOther, kAnimationEnd);
    EXPECT_EQ(V(door, isUnlocked), 0);

    // No door or bonus at all: it still finishes.
    frame->Call(fn::instance_destroy, door);
    frame->Call(fn::instance_destroy, bonus);
    Val lone = Create(0, 0, a::oScenery_LampMechanism);
    Of(lone)[isActive] = 1;
    Perform(lone, kOther, kAnimationEnd);
    EXPECT_EQ(V(lone, isActive), 2);
    EXPECT_TRUE(Eq(Of(lone)[sprite_index], Spr(a::kSpriteLampMechanismDone)));
}

TEST_F(SceneryFamily, ACloudPlatformMakesItsFrontCloudBetweenTheLayers) {
    struct Case {
        int32_t platform, sprite;
    };
    const Case cases[] = {
        {a::kCloudPlatformA, a::kSpriteCloudFrontA},
        {a::kCloudPlatformB, a::kSpriteCloudFrontB},
        {a::kCloudPlatformC, a::kSpriteCloudFrontC},
        {a::oCloudCoinPlatform, a::kSpriteCloudPlatformFront},
        {a::pScenery_CloudPlatform, -1},  // not in the table: the front cloud's own sprite
    };
    global[g::layer_Objects] = 0;
    global[g::layer_Enemies] = -100;
    for (const Case& c : cases) {
        Val platform = frame->Call(fn::instance_create_depth, 40, 50, 7, Obj(c.platform));
        EXPECT_EQ(V(platform, frontCloud), -4);
        EXPECT_EQ(V(platform, objectsLayer), 7);
        EXPECT_EQ(V(platform, enemiesLayer), 7);
        Perform(platform, kAlarm, 0);
        EXPECT_EQ(V(platform, objectsLayer), -50);
        EXPECT_EQ(V(platform, enemiesLayer), -50);
        Val front = Of(platform)[frontCloud];
        ASSERT_TRUE(Active(front));
        EXPECT_TRUE(Eq(Of(front)[object_index], Obj(a::kObjectFamily)));
        EXPECT_EQ(V(front, x), 40);
        EXPECT_EQ(V(front, depth), -50);
        const Val expected = c.sprite >= 0 ? Spr(c.sprite) : Val(Of(Create(0, 0, a::kObjectFamily))[sprite_index]);
        EXPECT_TRUE(Eq(Of(front)[sprite_index], expected)) << c.platform;
    }
    // A platform far out of view: its front cloud is made and stays in play,
    // with the load flags the front cloud's own create gives it.
    Val far = frame->Call(fn::instance_create_depth, 20000, 20000, 7, Obj(a::kCloudPlatformA));
    Perform(far, kAlarm, 0);
    Val farFront = Of(far)[frontCloud];
    ASSERT_TRUE(Active(farFront));
    Val plain = Create(0, 0, a::kObjectFamily);
    EXPECT_TRUE(Eq(Of(farFront)[globallyLoaded], Of(plain)[globallyLoaded]));
    EXPECT_TRUE(Eq(Of(farFront)[despawns], Of(plain)[despawns]));

    // A room without those layers: both globals are -1.
    global[g::layer_Objects] = -1;
    global[g::layer_Enemies] = -1;
    Val platform = Create(0, 0, a::kCloudPlatformA);
    Perform(platform, kAlarm, 0);
    EXPECT_EQ(V(platform, objectsLayer), -51);
    EXPECT_EQ(V(platform, enemiesLayer), 49);
}

TEST_F(SceneryFamily, TheRainbowDrawsFourFaintCopiesAheadOfItsFrame) {
    Val rainbow = Placed(20, 20, a::oScenery_Rainbow, Tinted());
    Of(rainbow)[image_index] = 5;
    Perform(rainbow, kStep, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Real(Of(rainbow)[copyFrame][i]), 8 - i);
    // Moving it or changing its alpha later changes nothing of the copies.
    Of(rainbow)[image_index] = 0;
    Of(rainbow)[x] = 0;
    Of(rainbow)[image_alpha] = 0.5;
    Perform(rainbow, kStep, 2);
    const double fill = FillRed(Tinted());
    ASSERT_GT(fill, 0.3);
    const int32_t s = DrawnOn(rainbow, kDraw, 0, 64, 64);
    struct Pixel {
        int px, py;
        double share;
    };
    const Pixel pixels[] = {
        {19, 21, 0.15},                        // only the copy 2 to the left
        {21, 19, 0.2},                         // only the copy 2 up, the stronger one
        {36, 21, 0.15},                        // only the copy 2 to the right
        {28, 28, 1 - 0.85 * 0.85 * 0.85 * 0.8},  // all four; the sprite itself is not drawn
        {10, 10, 0},
    };
    for (const Pixel& p : pixels) EXPECT_NEAR(Red(s, p.px, p.py), fill * p.share, 0.012) << p.px << "," << p.py;
}

TEST_F(SceneryFamily, TheSpireFlameLightsOnceAtAPlayersTouch) {
    Val flame = Create(30, 40, a::oScenery_Spire_Flame);
    EXPECT_EQ(V(flame, isActive), 0);
    Of(flame)[image_index] = 2;
    Perform(flame, kStep, 0);
    EXPECT_EQ(V(flame, image_index), 0);
    Perform(flame, kOther, kAnimationEnd);
    EXPECT_EQ(V(flame, image_index), 0);

    Val ghost = Player(0, 0, 0);
    Of(ghost)[isPlayer] = 0;
    Touch(flame, ghost);
    EXPECT_EQ(V(flame, isActive), 0);
    Val one = Player(0, 0, 0), two = Player(0, 0, 1);
    Touch(flame, one);
    Touch(flame, two);
    EXPECT_EQ(V(flame, isActive), 1);
    EXPECT_EQ(V(flame, image_index), 1);
    EXPECT_EQ(Count(a::kLitActiveScenery), 1);
    EXPECT_EQ(played, std::vector<std::string>{"sfx_Play(121,100,0,0.5,u,u,u,1,1.5)"});
    Val lit = frame->Call(fn::instance_find, Obj(a::kLitActiveScenery), 0);
    EXPECT_EQ(V(lit, x), 30);
    EXPECT_EQ(V(lit, y), 40);
    // Lit: the step leaves the frame alone, an animation end goes back to 1.
    Of(flame)[image_index] = 3;
    Perform(flame, kStep, 0);
    EXPECT_EQ(V(flame, image_index), 3);
    Perform(flame, kOther, kAnimationEnd);
    EXPECT_EQ(V(flame, image_index), 1);
}

TEST_F(SceneryFamily, StatuesShowThePsychicPlatformsState) {
    struct Case {
        double psychic, plain, overgrown;
    };
    const Case cases[] = {{0, 0, 2}, {2, 1, 3}, {-3, -1, 3}};
    Val plain = Create(0, 0, a::oScenery_Statue_Axolotl);
    Val overgrown = Create(0, 0, a::oScenery_Statue_Axolotl_Overgrown);
    for (const Case& c : cases) {
        global[g::platform_Psychic] = c.psychic;
        Of(plain)[image_index] = 7;
        Perform(plain, kStep, 0);
        Perform(overgrown, kStep, 0);
        EXPECT_EQ(V(plain, image_index), c.plain) << c.psychic;
        EXPECT_EQ(V(overgrown, image_index), c.overgrown) << c.psychic;
    }
}

}  // namespace
