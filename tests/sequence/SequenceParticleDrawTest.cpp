// A sequence's particle track: the system its key names is made on no layer,
// placed by the track, stepped by the sequence and drawn with it; a change of
// key or the end of the running sequence destroys it.
#include <gtest/gtest.h>

#include "runner/font/Font.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/sequence/SequenceFixture.h"
#include "tools/pack/Chunks_Particle.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

namespace {

using seqtest::Frame;
using seqtest::Key;
using seqtest::Position;
using seqtest::SequenceGame;
using seqtest::Track;
using W = pack::SeqWord;

constexpr int kDeviceSize = 64;

class SequenceParticles : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        // System 0: one stream emitter of one unmoving 6.4-pixel white square
        // a step at the system's origin.
        pack::ParticleEmitterInfo square;
        square.shape = 2;
        square.sizeXMin = square.sizeXMax = square.sizeYMin = square.sizeYMax = 0.1f;
        pack::ParticleSystemInfo system;
        system.name = "psSquare";
        system.emitters = {0};
        // System 1: one burst of two particles.
        pack::ParticleEmitterInfo burst = square;
        burst.mode = 1;
        burst.number = 2;
        pack::ParticleSystemInfo bursting;
        bursting.name = "psBurst";
        bursting.emitters = {1};
        // The track shows the system for head 0-10, then a key naming no system.
        pack::SequenceInfo s;
        s.name = "seqSpark";
        s.playbackMode = kSequencePlayLoop;
        s.playbackSpeed = 1;
        s.speedType = 1;
        s.length = 20;
        pack::SeqTrackInfo spark =
            Track("ParticleTrack", "spark",
                  {Frame(0, {Key({W::I(0), W::I(0)})}, 10), Frame(10, {Key({W::I(0), W::I(-1)})}, 10)});
        spark.children = {Position({{0, 20, 30}}, 20)};
        s.tracks = {spark};
        // Sequence 1 loops every 5 frames over one key of the bursting system.
        pack::SequenceInfo loop = s;
        loop.name = "seqBurst";
        loop.length = 5;
        loop.tracks = {Track("ParticleTrack", "burst", {Frame(0, {Key({W::I(0), W::I(1)})}, 5)})};
        ASSERT_TRUE(Load({}, 1, {}, [&](pack::Builder& b) {
            pack::WriteParticleEmitters(b, {square, burst});
            pack::WriteParticleSystems(b, {system, bursting});
            pack::WriteSequences(b, {s, loop});
        }));
        ASSERT_TRUE(GR_D3D_Init(nullptr, kDeviceSize, kDeviceSize, 0));
        // The particle textures, as the runner's start-up makes them.
        ParticleShapes_CreateTextures();
        GR_BeginFrame();
        drawtest::ResetDrawState();
        layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
        element = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        element->sequence.sequence = 0;
        Layer_AddNewElement(CurrentRoom, layer, element);
    }
    void TearDown() override {
        Particles_Shutdown();
        Text_Finalise();
        surfacetest::ResetSurfaces();
        GR_Shutdown();
        SequenceGame::TearDown();
    }
    CSequenceInstance* Running() { return SequenceManager::GetInstance(element->sequence.sequenceInstance); }
    int32_t TrackSystem() {
        TrackEvalNode* node = Running()->evalRoot;
        return node != nullptr ? node->particleSystemId : -1;
    }
    uint32_t Pixel(int x, int y) {
        uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
        return p != nullptr ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 : 0xDEADu;
    }
    void DrawElement() {
        Draw_Clear(0);
        DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
        Draw_SequenceElement(region, layer, element);
        VertexBuilder_Flush();
    }
    CLayer* layer = nullptr;
    CLayerElement* element = nullptr;
};

TEST_F(SequenceParticles, TheTrackMakesStepsAndDrawsItsSystemWhereTheTrackIs) {
    const int32_t before = Particles_CountSystems(nullptr, nullptr);
    for (int frame = 0; frame < 3; ++frame) SequenceRoom_Update(CurrentRoom);
    const int32_t id = TrackSystem();
    ASSERT_TRUE(ParticleSystem_Exists(id));
    EXPECT_EQ(Particles_CountSystems(nullptr, nullptr), before + 1);
    const ParticleSystem* s = ParticleSystem_Get(id);
    // On no layer, and neither stepped nor drawn by the frame's own passes.
    EXPECT_EQ(s->element, -1);
    EXPECT_FALSE(s->autoUpdate);
    EXPECT_FALSE(s->autoDraw);
    // The same system stays with its key, stepped once per update.
    EXPECT_EQ(Particles_Count(id), 3);
    Particles_UpdateAll();
    EXPECT_EQ(Particles_Count(id), 3);
    // Placed by the track's world matrix.
    EXPECT_FLOAT_EQ(s->matrix[12], 20);
    EXPECT_FLOAT_EQ(s->matrix[13], 30);

    DrawElement();
    EXPECT_EQ(Pixel(20, 30), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 30), 0u);
    // The element's blend colour tints the particles.
    element->sequence.blendColour = 0x0000FF;
    DrawElement();
    EXPECT_EQ(Pixel(20, 30), 0x0000FFu);
}

TEST_F(SequenceParticles, AKeyChangeOrTheSequencesEndDestroysTheSystem) {
    for (int frame = 0; frame < 3; ++frame) SequenceRoom_Update(CurrentRoom);
    const int32_t first = TrackSystem();
    ASSERT_TRUE(ParticleSystem_Exists(first));
    // Head 11: the key names no system.
    for (int frame = 0; frame < 8; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_FALSE(ParticleSystem_Exists(first));
    EXPECT_EQ(TrackSystem(), -1);
    DrawElement();
    EXPECT_EQ(Pixel(20, 30), 0u);
    // The loop comes back to the first key: a new system.
    for (int frame = 0; frame < 10; ++frame) SequenceRoom_Update(CurrentRoom);
    const int32_t second = TrackSystem();
    ASSERT_TRUE(ParticleSystem_Exists(second));
    // It goes with the running sequence.
    SequenceManager::DestroyInstance(element->sequence.sequenceInstance);
    element->sequence.sequenceInstance = -1;
    EXPECT_FALSE(ParticleSystem_Exists(second));
}

TEST_F(SequenceParticles, EachLoopBurstsTheBurstEmittersAgain) {
    CLayerElement* looping = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    looping->sequence.sequence = 1;
    Layer_AddNewElement(CurrentRoom, layer, looping);
    SequenceRoom_Update(CurrentRoom);
    CSequenceInstance* running = SequenceManager::GetInstance(looping->sequence.sequenceInstance);
    const int32_t id = running->evalRoot->particleSystemId;
    ASSERT_TRUE(ParticleSystem_Exists(id));
    EXPECT_EQ(Particles_Count(id), 2);  // the burst made with the system
    for (int frame = 0; frame < 3; ++frame) SequenceRoom_Update(CurrentRoom);
    EXPECT_EQ(Particles_Count(id), 2);
    SequenceRoom_Update(CurrentRoom);  // head 5 wraps to 0
    EXPECT_EQ(running->evalRoot->particleSystemId, id);
    EXPECT_EQ(Particles_Count(id), 4);
}

}  // namespace
