// The debug drawing of a physics world, read back from the headless device:
// the flags choose what the kit draws, in the kit's colours, in room pixels.
// Then the particle draw built-ins: each particle as a plain quad of its
// sprite frame.
#include <cstring>
#include <memory>

#include "runner/physics/Physics_Internal.h"
#include "runner/room/Room.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/Sprite.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tools/pack/Chunks_Texture.h"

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

namespace {

using namespace spritetest;

constexpr uint32_t kDark = Rgba(0, 0, 0, 255);
constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kYellow = Rgba(255, 255, 0, 255);
constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);

// A 6 x 1 frame, red red green yellow blue blue, with nine-slice borders of 2.
const uint32_t kStrip[6] = {kRed, kRed, kGreen, kYellow, kBlue, kBlue};

// One row of the screen as letters: R G Y B for the colours, . for black.
std::string Row(const std::vector<uint32_t>& px, int y, int x0, int x1) {
    std::string out;
    for (int x = x0; x < x1; ++x) {
        const uint32_t c = px[size_t(y) * kSize + size_t(x)];
        out += c == kRed ? 'R' : c == kGreen ? 'G' : c == kYellow ? 'Y' : c == kBlue ? 'B' : c == kDark ? '.' : '?';
    }
    return out;
}

class PhysicsParticleDrawTest : public SpriteGfxTest {
protected:
    void SetUp() override {
        SpriteGfxTest::SetUp();
        Sprite_InitTable();
        int32_t id = -1;
        if (!Function_FindIdByName("physics_particle_draw", &id)) PhysicsParticle_RegisterBuiltins();
        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {spritetest::Entry(0, 0, 6, 1)});
        std::vector<pack::TexturePageInfo> pages(1);
        pages[0] = {0, 0, 6, 1, 0, pack::EncodePng(6, 1, reinterpret_cast<const uint8_t*>(kStrip))};
        pack::WriteTexturePages(b, pages);
        pack::SpriteInfo panel;
        panel.name = "sPanel";
        panel.width = 6, panel.height = 1;
        panel.bboxRight = 5;
        panel.frames = {entries[0]};
        panel.hasNineSlice = true;
        panel.nineSlice = {2, 0, 2, 0, true, {0, 0, 0, 0, 0}};
        pack::WriteSprites(b, {panel});
        const std::vector<uint8_t> file = b.Build();
        data.reset(new uint8_t[file.size()]);
        std::memcpy(data.get(), file.data(), file.size());
        ASSERT_TRUE(DataPackage_ProcessChunks(data.get(), file.size()));
        // The room a game with physics plays in: its world is the current one.
        world = PhysicsWorld_Create(0.1f, 60);
        room.physicsWorld = world;
        CurrentRoom = &room;
    }
    void TearDown() override {
        CurrentRoom = nullptr;
        room.physicsWorld = nullptr;
        PhysicsWorld_Delete(world);
        Sprite_InitTable();
        SpriteGfxTest::TearDown();
    }
    // One opaque particle at pixel (x, y) in (r, g, b), category 1.
    void Particle(float x, float y, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255) {
        const uint8_t colour[4] = {r, g, b, 255};
        world->particles.Create(0, b2Vec2(x * world->scale, y * world->scale), b2Vec2(0, 0), colour, 1);
    }
    CRoom room{0};
    CPhysicsWorld* world = nullptr;
    std::unique_ptr<uint8_t[]> data;
};

// Each particle is one quad of the frame as the texture page holds it, at
// the particle's position less the origin: a nine-slice sprite is not sliced
// (its borders would otherwise keep their width under the ext form's scale).
TEST_F(PhysicsParticleDrawTest, ParticlesDrawTheirFrameAsOnePlainQuad) {
    ASSERT_NE(Sprite_Get(0)->nineSlice, nullptr);
    Particle(2, 3);
    Particle(2, 6);
    Particle(2, 9, 0, 255, 0);  // its own colour tints the plain form
    Call("physics_particle_draw", {vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
    std::vector<uint32_t> px = Screen();
    EXPECT_EQ(Row(px, 3, 0, 10), "..RRGYBB..");
    EXPECT_EQ(Row(px, 6, 0, 10), "..RRGYBB..");
    EXPECT_EQ(Row(px, 9, 0, 10), "....GG....");
    Draw_Clear(kDark);
    Call("physics_particle_draw_ext", {vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(2), vt::Real(1),
                                       vt::Real(0), vt::Real(0xFFFFFF), vt::Real(1)});
    px = Screen();
    EXPECT_EQ(Row(px, 3, 0, 16), "..RRRRGGYYBBBB..");
    EXPECT_EQ(Row(px, 6, 0, 16), "..RRRRGGYYBBBB..");
    EXPECT_EQ(Row(px, 9, 0, 16), "..RRRRGGYYBBBB..");  // the given colour, not its own
    EXPECT_EQ(Row(px, 4, 0, 16), "................");
}

}  // namespace
