// The debug drawing of a physics world, read back from the headless device:
// the flags choose what the kit draws, in the kit's colours, in room pixels.
#include "runner/physics/Physics_Internal.h"
#include "tests/sprite/SpriteGfxFixture.h"

namespace {

using namespace spritetest;

constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);
// The kit's colour of a static body's shape, (0.5, 0.9, 0.5), in bytes of x 256.
constexpr uint32_t kStaticShape = Rgba(128, 230, 128, 255);

class PhysicsDebugDrawTest : public SpriteGfxTest {
protected:
    void SetUp() override {
        SpriteGfxTest::SetUp();
        world = PhysicsWorld_Create(0.1f, 60);
        // A static 10 x 10 pixel box centred at (16, 16).
        b2BodyDef def;
        def.position = b2Vec2(1.6f, 1.6f);
        body = world->world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 0);
    }
    void TearDown() override {
        PhysicsWorld_Delete(world);
        SpriteGfxTest::TearDown();
    }
    CPhysicsWorld* world = nullptr;
    b2Body* body = nullptr;
};

TEST_F(PhysicsDebugDrawTest, FlagsChooseWhatIsDrawnAndTheDrawColourComesBack) {
    Draw_SetColour(0x123456);
    world->DrawDebug(0);
    EXPECT_EQ(Pixel(16, 16), kBlack);

    // Bounding boxes only: an outline around the box, its inside untouched.
    world->DrawDebug(8);
    EXPECT_EQ(Pixel(16, 16), kBlack);
    EXPECT_TRUE(Pixel(16, 10) != kBlack || Pixel(16, 11) != kBlack);

    // Shapes: the box filled in the kit's colour for static bodies.
    Draw_Clear(kBlack);
    world->DrawDebug(1 | 16 | 32);
    EXPECT_EQ(Pixel(16, 16), kStaticShape);
    EXPECT_EQ(Pixel(16, 12), kStaticShape);
    EXPECT_EQ(Pixel(28, 28), kBlack);
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFF, 0x123456u);
}

TEST_F(PhysicsDebugDrawTest, OneBodyDrawsItsOutlineInTheDrawColour) {
    CPhysicsObject po;
    po.world = world;
    po.body = body;
    Draw_SetColour(0xFFFFFF);
    po.DrawDebug(10);
    EXPECT_EQ(Pixel(16, 16), kBlack);
    EXPECT_TRUE(Pixel(16, 10) == Rgba(255, 255, 255, 255) || Pixel(16, 11) == Rgba(255, 255, 255, 255));
    EXPECT_TRUE(Pixel(10, 16) == Rgba(255, 255, 255, 255) || Pixel(11, 16) == Rgba(255, 255, 255, 255));
}

}  // namespace
