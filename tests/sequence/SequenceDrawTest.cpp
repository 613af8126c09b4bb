// A sequence element drawn on the headless device: its graphic track's
// sprite shows where the track's position keys put it at the head, in
// surfaces of every colour layout.
#include <gtest/gtest.h>

#include "runner/font/Font.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/Window.h"
#include "runner/code/Kwl.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"
#include "tests/sequence/SequenceFixture.h"
#include "tests/support/SurfaceReset.h"

namespace {

using seqtest::Frame;
using seqtest::Key;
using seqtest::Position;
using seqtest::SequenceGame;
using seqtest::Track;
using W = pack::SeqWord;

constexpr int kDeviceSize = 64;

class SequenceDraw : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        pack::SequenceInfo s;
        s.name = "seqSlide";
        s.playbackMode = kSequencePlayLoop;
        s.playbackSpeed = 1;
        s.speedType = 1;
        s.length = 20;
        pack::SeqTrackInfo body = Track("GraphicTrack", "body", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)});
        body.children = {Position({{0, 20, 30}, {10, 40, 30}})};
        pack::SeqTrackInfo caption = Track("TextTrack", "caption",
                                           {Frame(0, {Key({W::I(0), W::S("####"), W::I(0), W::I(0), W::I(-1)})}, 20)});
        caption.children = {Position({{0, 4, 48}}, 20)};
        s.tracks = {body, caption};
        // Sequence 1: a clip mask whose mask is sprite 0 at (10, 10) and whose
        // subject is sprite 1 (a 32 x 32 green square) at (0, 0).
        pack::SequenceInfo clip;
        clip.name = "seqClip";
        clip.length = 20;
        clip.playbackSpeed = 1;
        clip.speedType = 1;
        pack::SeqTrackInfo maskBody = Track("GraphicTrack", "maskBody", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)});
        maskBody.children = {Position({{0, 10, 10}}, 20)};
        pack::SeqTrackInfo maskPart = Track("ClipMask_Mask", "mask");
        maskPart.children = {maskBody};
        pack::SeqTrackInfo subjectPart = Track("ClipMask_Subject", "subject");
        subjectPart.children = {Track("GraphicTrack", "subjectBody", {Frame(0, {Key({W::I(0), W::I(1)})}, 20)})};
        pack::SeqTrackInfo clipTrack = Track("ClipMaskTrack", "clip");
        clipTrack.children = {maskPart, subjectPart};
        clip.tracks = {clipTrack};
        // Sequence 2: sprite 2 at (8, 8), scaled by 3.
        pack::SequenceInfo panel;
        panel.name = "seqPanel";
        panel.length = 20;
        panel.playbackSpeed = 1;
        panel.speedType = 1;
        pack::SeqTrackInfo scale = Position({{0, 3, 3}}, 20);
        scale.name = "scale";
        scale.subType = 15;
        pack::SeqTrackInfo panelBody = Track("GraphicTrack", "panel", {Frame(0, {Key({W::I(0), W::I(2)})}, 20)});
        panelBody.children = {Position({{0, 8, 8}}, 20), scale};
        panel.tracks = {panelBody};
        // Sequence 3 times a two-frame sprite's frames (frame 1 for 0-2,
        // frame 0 for 2-4); sequence 4 shows sprite 2 for 20 frames.
        pack::SequenceInfo timing;
        timing.name = "seqTiming";
        timing.playbackMode = kSequencePlayLoop;
        timing.playbackSpeed = 1;
        timing.speedType = 0;
        timing.length = 4;
        timing.tracks = {Track("SpriteFramesTrack", "frames",
                               {Frame(0, {Key({W::I(0), W::I(1)})}, 2), Frame(2, {Key({W::I(0), W::I(0)})}, 2)})};
        pack::SequenceInfo show;
        show.name = "seqShow";
        show.length = 20;
        show.playbackSpeed = 1;
        show.speedType = 1;
        show.tracks = {Track("GraphicTrack", "shown", {Frame(0, {Key({W::I(0), W::I(2)})}, 20)})};
        // Sequence 5 shows sprite 2 on a stretched key of stored length 1
        // that reaches to the next key, at 10.
        pack::SequenceInfo stretched = show;
        stretched.name = "seqStretched";
        stretched.tracks = {Track("GraphicTrack", "shown",
                                  {Frame(0, {Key({W::I(0), W::I(2)})}, 1, true), Frame(10, {Key({W::I(0), W::I(2)})}, 10)})};
        // Sequences 6 and 7: a text track at (4, 20) whose key clips its block
        // to its frame; 6 gives no frame size, 7 a frame 12 wide without a
        // height (-1).
        pack::SequenceInfo note;
        note.name = "seqNote";
        note.length = 20;
        note.playbackSpeed = 1;
        note.speedType = 1;
        pack::SeqTrackInfo noteText = Track(
            "TextTrack", "note", {Frame(0, {Key({W::I(0), W::S("########"), W::I(1), W::I(0), W::I(-1)})}, 20)});
        noteText.children = {Position({{0, 4, 20}}, 20)};
        note.tracks = {noteText};
        pack::SequenceInfo narrow = note;
        narrow.name = "seqNarrowNote";
        pack::SeqTrackInfo frameSize = Position({{0, 12, -1}}, 20);
        frameSize.name = "frameSize";
        frameSize.subType = 20;
        narrow.tracks[0].children.push_back(frameSize);
        // Sequences 8 to 11: clip masks one, two and three levels deep, the
        // masks 16 x 16 (sprite 2) at (8, 8), (16, 16) and (20, 12), the
        // innermost subject sprite 1 at (0, 0). In 10 the outer subject draws
        // sprite 3 (16 x 16 blue) at (4, 12) after the inner clip mask, and
        // sprite 0 (red) at (40, 40) follows the outer one unclipped.
        const pack::SeqTrackInfo subjectSquare = Shown("green", 1, 0, 0);
        pack::SequenceInfo clipOne = show;
        clipOne.name = "seqClipOne";
        clipOne.tracks = {ClipGroup("outer", 8, 8, {subjectSquare})};
        pack::SequenceInfo clipTwo = show;
        clipTwo.name = "seqClipTwo";
        clipTwo.tracks = {ClipGroup("outer", 8, 8, {ClipGroup("inner", 16, 16, {subjectSquare})})};
        pack::SequenceInfo clipAfter = show;
        clipAfter.name = "seqClipAfter";
        clipAfter.tracks = {Shown("after", 0, 40, 40),
                            ClipGroup("outer", 8, 8, {Shown("blue", 3, 4, 12), ClipGroup("inner", 16, 16, {subjectSquare})})};
        pack::SequenceInfo clipThree = show;
        clipThree.name = "seqClipThree";
        clipThree.tracks = {
            ClipGroup("outer", 8, 8, {ClipGroup("inner", 16, 16, {ClipGroup("innermost", 20, 12, {subjectSquare})})})};
        ASSERT_TRUE(
            LoadSequences({s, clip, panel, timing, show, stretched, note, narrow, clipOne, clipTwo, clipAfter, clipThree}));
        ASSERT_TRUE(GR_D3D_Init(nullptr, kDeviceSize, kDeviceSize, 0));
        GR_BeginFrame();
        // Sprite 0: an 8 x 8 red square made from a surface.
        RValue square = FilledSurface(8, 0x0000FF);
        RValue sprite = Call("sprite_create_from_surface", {square, vt::Real(0), vt::Real(0), vt::Real(8), vt::Real(8),
                                                            vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
        ASSERT_EQ(Value_ToInt32(&sprite), 0);
        RValue big = FilledSurface(32, 0x00FF00);
        RValue green = Call("sprite_create_from_surface", {big, vt::Real(0), vt::Real(0), vt::Real(32), vt::Real(32),
                                                           vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
        ASSERT_EQ(Value_ToInt32(&green), 1);
        layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
        element = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        element->sequence.sequence = 0;
        Layer_AddNewElement(CurrentRoom, layer, element);
    }
    void TearDown() override {
        // The built-in font's texture belongs to this device.
        Text_Finalise();
        surfacetest::ResetSurfaces();
        GR_Shutdown();
        SequenceGame::TearDown();
    }
    // The red of a pixel of a surface, 0 to 1, whatever its layout.
    static double Red(RValue surface, int32_t format, int x, int y) {
        RValue v = Call("surface_getpixel_ext", {surface, vt::Real(x), vt::Real(y)});
        double red;
        if (Value_Kind(&v) == VALUE_ARRAY) red = Value_ToReal(&v.arr->elements[0]);
        else if (format == SURFACE_R8UNORM) red = Value_ToReal(&v) / 255;
        else red = double(uint32_t(Value_ToInt64(&v)) & 0xFF) / 255;
        Value_Free(&v);
        return red;
    }
    // Sprite 2: frame 0 red, frame 1 green.
    // A new surface of size x size cleared to the colour.
    static RValue FilledSurface(int size, double colour) {
        RValue surface = Call("surface_create", {vt::Real(size), vt::Real(size)});
        Call("surface_set_target", {surface});
        Call("draw_clear", {vt::Real(colour)});
        Call("surface_reset_target", {});
        return surface;
    }
    // The frame of sprite 2 the element draws at (4, 4): 0 red, 1 green, -1
    // neither; timed, the sprite's sequence is the timing sequence (3), which
    // stays the sequence table's and is lent for the draw.
    int FrameShown(CLayerElement* e, CSprite* sprite, bool timed) {
        sprite->sequence = timed ? SequenceManager::GetSequence(3) : nullptr;
        Draw_Clear(0);
        DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
        Draw_SequenceElement(region, layer, e);
        VertexBuilder_Flush();
        sprite->sequence = nullptr;
        uint8_t* p = GR_Screen_ReadPixels(4, 4, 1, 1);
        return p == nullptr ? -1 : p[1] == 255 ? 1 : p[0] == 255 ? 0 : -1;
    }
    // A new element of the layer playing the sequence.
    CLayerElement* AddSequenceElement(int32_t sequence) {
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        e->sequence.sequence = sequence;
        Layer_AddNewElement(CurrentRoom, layer, e);
        return e;
    }
    static CSprite* TwoFrameSprite() {
        RValue red = FilledSurface(8, 0x0000FF);
        RValue green = FilledSurface(8, 0x00FF00);
        RValue index = Call("sprite_create_from_surface", {red, vt::Real(0), vt::Real(0), vt::Real(8), vt::Real(8),
                                                           vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
        EXPECT_EQ(Value_ToInt32(&index), 2);
        Call("sprite_add_from_surface", {index, green, vt::Real(0), vt::Real(0), vt::Real(8), vt::Real(8),
                                         vt::Real(0), vt::Real(0)});
        return Sprite_Get(2);
    }
    // A graphic track showing the sprite at (x, y) for the whole sequence.
    static pack::SeqTrackInfo Shown(const std::string& name, int32_t sprite, float x, float y) {
        pack::SeqTrackInfo t = Track("GraphicTrack", name, {Frame(0, {Key({W::I(0), W::I(sprite)})}, 20)});
        t.children = {Position({{0, x, y}}, 20)};
        return t;
    }
    // A clip mask whose mask is sprite 2 at (x, y) and whose subject holds
    // the tracks (a track list draws its last track first).
    static pack::SeqTrackInfo ClipGroup(const std::string& name, float x, float y,
                                        std::vector<pack::SeqTrackInfo> subject) {
        pack::SeqTrackInfo mask = Track("ClipMask_Mask", name + "Mask");
        mask.children = {Shown(name + "MaskBody", 2, x, y)};
        pack::SeqTrackInfo subjectPart = Track("ClipMask_Subject", name + "Subject");
        subjectPart.children = std::move(subject);
        pack::SeqTrackInfo group = Track("ClipMaskTrack", name);
        group.children = {mask, subjectPart};
        return group;
    }
    CLayer* layer = nullptr;
    CLayerElement* element = nullptr;
};

TEST_F(SequenceDraw, TheGraphicTrackDrawsItsSpriteWhereThePositionTrackPutsIt) {
    for (int frame = 0; frame < 5; ++frame) SequenceRoom_Update(CurrentRoom);  // head 5: x 30, y 30
    for (int32_t format : {SURFACE_RGBA8UNORM, SURFACE_RGBA4UNORM, SURFACE_R8UNORM, SURFACE_R16FLOAT,
                           SURFACE_RGBA16FLOAT, SURFACE_RGBA32FLOAT}) {
        RValue target = Call("surface_create", {vt::Real(kDeviceSize), vt::Real(kDeviceSize), vt::Real(format)});
        Call("surface_set_target", {target});
        Draw_Clear(0);
        DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
        Draw_SequenceElement(region, layer, element);
        VertexBuilder_Flush();
        Call("surface_reset_target", {});
        EXPECT_GT(Red(target, format, 31, 31), 0.9) << "format " << format;
        EXPECT_GT(Red(target, format, 37, 37), 0.9) << "format " << format;
        EXPECT_LT(Red(target, format, 29, 31), 0.1) << "format " << format;  // left of the square
        EXPECT_LT(Red(target, format, 21, 31), 0.1) << "format " << format;  // where it started
        Call("surface_free", {target});
    }
    // The element's own position moves the whole sequence.
    element->sequence.x = 10;
    element->sequence.overrides |= uint64_t(1) << 14;
    SequenceRoom_Update(CurrentRoom);  // head 6: x 32
    Draw_Clear(0);
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    Draw_SequenceElement(region, layer, element);
    VertexBuilder_Flush();
    uint8_t* moved = GR_Screen_ReadPixels(43, 31, 1, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[0], 255);
    uint8_t* before = GR_Screen_ReadPixels(40, 31, 1, 1);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before[0], 0);
}

TEST_F(SequenceDraw, AClipMaskShowsItsSubjectOnlyWhereItsMaskDraws) {
    CLayerElement* clip = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    clip->sequence.sequence = 1;
    Layer_AddNewElement(CurrentRoom, layer, clip);
    SequenceRoom_Update(CurrentRoom);
    Draw_Clear(0);
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    Draw_SequenceElement(region, layer, clip);
    VertexBuilder_Flush();
    auto pixel = [](int x, int y) {
        uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
        return p != nullptr ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 : 0xDEADu;
    };
    EXPECT_EQ(pixel(12, 12), 0x00FF00u);  // subject inside the mask
    EXPECT_EQ(pixel(17, 17), 0x00FF00u);
    EXPECT_EQ(pixel(5, 5), 0u);           // subject outside the mask: clipped
    EXPECT_EQ(pixel(25, 12), 0u);
    // The mask itself draws nothing of its own colour.
    EXPECT_NE(pixel(12, 12), 0x0000FFu);

    // The last pass puts the stencil back as the mask found it: drawn again 15
    // pixels to the right over the same stencil (the colour cleared alone), the
    // subject shows in the new mask's area only, not in the first mask's.
    GR_Clear(0, 1.0f, 0, 1);
    clip->sequence.x = 15;
    clip->sequence.overrides |= uint64_t(1) << 14;
    SequenceRoom_Update(CurrentRoom);
    Draw_SequenceElement(region, layer, clip);
    VertexBuilder_Flush();
    EXPECT_EQ(pixel(26, 12), 0x00FF00u);
    EXPECT_EQ(pixel(16, 12), 0u);
}

// Clip masks inside clip subjects, drawn by the room's layer walk: a subject
// shows only where every enclosing mask drew, and what an outer subject draws
// after an inner clip mask is still clipped by the outer mask alone.
TEST_F(SequenceDraw, NestedClipMasksShowASubjectOnlyWhereEveryEnclosingMaskDrew) {
    for (double colour : {double(0x0000FF), double(0xFF0000)}) {
        RValue square = FilledSurface(16, colour);
        Call("sprite_create_from_surface", {square, vt::Real(0), vt::Real(0), vt::Real(16), vt::Real(16), vt::Real(0),
                                            vt::Real(0), vt::Real(0), vt::Real(0)});
    }
    ASSERT_NE(Sprite_Get(3), nullptr);
    constexpr uint32_t kGreen = 0x00FF00, kBlue = 0xFF0000, kRed = 0x0000FF;
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        int32_t sequence;
        std::vector<Probe> probes;
    };
    // Outer mask [8, 24)^2, inner [16, 32)^2, innermost [20, 36) x [12, 28).
    const Case cases[] = {
        {"one level", 8, {{12, 12, kGreen}, {20, 20, kGreen}, {4, 4, 0}, {28, 28, 0}}},
        {"two levels", 9, {{20, 20, kGreen}, {12, 12, 0}, {28, 28, 0}, {4, 4, 0}, {12, 28, 0}}},
        {"two levels, the outer subject drawing after the inner",
         10,
         {{22, 20, kGreen},
          {18, 18, kBlue},  // under both masks: the inner mask left the outer one's marks
          {12, 14, kBlue},
          {6, 14, 0},   // the blue square outside the outer mask
          {18, 26, 0},  // and under the inner mask only
          {12, 10, 0},
          {28, 28, 0},
          {44, 44, kRed}}},  // drawn after the clip masks, unclipped
        {"three levels", 11, {{22, 20, kGreen}, {18, 20, 0}, {22, 14, 0}, {28, 20, 0}, {12, 12, 0}}},
    };
    layer->visible = 0;
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    for (const Case& c : cases) {
        CLayer* own = CurrentRoom->CreateLayer(-1, c.name, LAYER_SPACE_ROOM);
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        e->sequence.sequence = c.sequence;
        Layer_AddNewElement(CurrentRoom, own, e);
        SequenceRoom_Update(CurrentRoom);
        Draw_Clear(0);
        Draw_Layers(region, LAYER_SPACE_ROOM);
        VertexBuilder_Flush();
        for (const Probe& p : c.probes) {
            uint8_t* px = GR_Screen_ReadPixels(p.x, p.y, 1, 1);
            ASSERT_NE(px, nullptr);
            EXPECT_EQ(uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16, p.colour)
                << c.name << " at (" << p.x << ", " << p.y << ")";
        }
        own->visible = 0;
    }
}

TEST_F(SequenceDraw, ANineSliceSpriteKeepsItsBordersWhenTheTrackScalesIt) {
    // Sprite 2: 8 x 8, a red border 2 pixels wide round a green centre.
    RValue panel = Call("surface_create", {vt::Real(8), vt::Real(8)});
    Call("surface_set_target", {panel});
    Call("draw_clear", {vt::Real(0x0000FF)});
    Call("draw_rectangle_colour", {vt::Real(2), vt::Real(2), vt::Real(5), vt::Real(5), vt::Real(0x00FF00),
                                   vt::Real(0x00FF00), vt::Real(0x00FF00), vt::Real(0x00FF00), vt::Real(0)});
    Call("surface_reset_target", {});
    RValue index = Call("sprite_create_from_surface", {panel, vt::Real(0), vt::Real(0), vt::Real(8), vt::Real(8),
                                                       vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
    ASSERT_EQ(Value_ToInt32(&index), 2);
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    e->sequence.sequence = 2;
    Layer_AddNewElement(CurrentRoom, layer, e);
    SequenceRoom_Update(CurrentRoom);
    auto pixel = [](int x, int y) {
        uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
        return p != nullptr ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 : 0xDEADu;
    };
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    // Plain: the matrix scales everything, borders 6 pixels wide.
    Draw_Clear(0);
    Draw_SequenceElement(region, layer, e);
    VertexBuilder_Flush();
    EXPECT_EQ(pixel(8, 8), 0x0000FFu);
    EXPECT_EQ(pixel(12, 20), 0x0000FFu);
    EXPECT_EQ(pixel(31, 31), 0x0000FFu);
    EXPECT_EQ(pixel(20, 20), 0x00FF00u);
    // Nine-slice: the same 24 x 24 square, its borders still 2 pixels wide.
    CNineSliceData* slices = new CNineSliceData();
    slices->left = slices->top = slices->right = slices->bottom = 2;
    slices->enabled = true;
    Sprite_Get(2)->SetNineSlice(slices);
    Draw_Clear(0);
    Draw_SequenceElement(region, layer, e);
    VertexBuilder_Flush();
    EXPECT_EQ(pixel(8, 8), 0x0000FFu);
    EXPECT_EQ(pixel(9, 20), 0x0000FFu);
    EXPECT_EQ(pixel(12, 20), 0x00FF00u);
    EXPECT_EQ(pixel(29, 29), 0x00FF00u);
    EXPECT_EQ(pixel(31, 31), 0x0000FFu);
    EXPECT_EQ(pixel(32, 32), 0u);
}

TEST_F(SequenceDraw, ASpritesOwnSequenceChoosesTheFrameAGraphicTrackShows) {
    CSprite* sprite = TwoFrameSprite();
    ASSERT_EQ(sprite->frameCount, 2);
    CLayerElement* e = AddSequenceElement(4);
    auto frameShown = [&](bool timed) { return FrameShown(e, sprite, timed); };
    SequenceRoom_Update(CurrentRoom);  // head 1
    EXPECT_EQ(frameShown(true), 1);
    // Without it the sprite's own speed (30 a second) picks the frame.
    EXPECT_EQ(frameShown(false), 0);
    for (int frame = 0; frame < 2; ++frame) SequenceRoom_Update(CurrentRoom);  // head 3
    EXPECT_EQ(frameShown(true), 0);
    for (int frame = 0; frame < 2; ++frame) SequenceRoom_Update(CurrentRoom);  // head 5: 1 in the loop
    EXPECT_EQ(frameShown(true), 1);
}

// On a stretched key the sprite's own sequence runs on past the key's stored
// length, up to the next key.
TEST_F(SequenceDraw, AStretchedKeyPlaysTheSpritesSequencePastItsStoredLength) {
    CSprite* sprite = TwoFrameSprite();
    ASSERT_EQ(sprite->frameCount, 2);
    CLayerElement* e = AddSequenceElement(5);
    for (int frame = 0; frame < 3; ++frame) SequenceRoom_Update(CurrentRoom);  // head 3
    EXPECT_EQ(FrameShown(e, sprite, true), 0) << "the timing's frame at 3, not the one at the stored length 1";
}

TEST_F(SequenceDraw, TheTextTrackDrawsItsKeysTextAtItsPosition) {
    SequenceRoom_Update(CurrentRoom);
    Draw_Clear(0);
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    Draw_SequenceElement(region, layer, element);
    VertexBuilder_Flush();
    // Somewhere in the block below (4, 48) the glyphs are lit; above it nothing is.
    auto litIn = [](int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
                if (p != nullptr && p[0] > 128 && p[1] > 128 && p[2] > 128) ++lit;
            }
        }
        return lit;
    };
    EXPECT_GT(litIn(4, 48, 36, 62), 10);
    EXPECT_EQ(litIn(0, 40, 64, 47), 0);
}

// A text track's position is its text's baseline: its lines sit lower than a
// text element's at the same place by the font's line height less its ascender
// and ascender offset.
TEST_F(SequenceDraw, TheTextTrackPlacesItsTextOnItsBaseline) {
    SequenceRoom_Update(CurrentRoom);
    Font_SetCurrent(-1);
    CFontKW* font = Text_ResolveFont();
    font->ascender = font->lineHeight - 3;
    font->ascenderOffset = 1;  // 2 pixels lower
    auto topLitRow = [] {  // below the track's sprite
        for (int y = 44; y < kDeviceSize; ++y)
            for (int x = 0; x < kDeviceSize; ++x) {
                uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
                if (p != nullptr && p[0] > 128 && p[1] > 128 && p[2] > 128) return y;
            }
        return -1;
    };
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    Draw_Clear(0);
    CLayerElement* text = Layer_NewElement(LAYER_ELEMENT_TEXT);
    text->text.text = "####";
    text->text.x = 4;
    text->text.y = 48;
    text->text.blendColour = 0xFFFFFF;
    Draw_TextElement(region, layer, text);
    VertexBuilder_Flush();
    const int elementTop = topLitRow();
    ASSERT_GE(elementTop, 48);
    Draw_Clear(0);
    Draw_SequenceElement(region, layer, element);
    VertexBuilder_Flush();
    EXPECT_EQ(topLitRow(), elementTop + 2);
    text->text.text = nullptr;
    Layer_AddNewElement(CurrentRoom, layer, text);
}

}  // namespace

namespace {

// A text track whose key clips its block: a side of the frame that is not
// given (-1) does not hide the block, so a block without a frame shows whole
// and one with a width alone is cut off at that width. Drawn by the room draw.
TEST_F(SequenceDraw, ATextTracksSideWithoutAFrameDoesNotHideItsBlock) {
    struct Case {
        const char* name;
        int32_t sequence;
        bool pastTheWidthShows;  // the block right of x = 20
    };
    const Case cases[] = {
        {"no frame", 6, true},
        {"a frame 12 wide without a height", 7, false},
    };
    auto litIn = [](int x0, int x1) {
        int lit = 0;
        for (int y = 20; y < 48; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
                if (p != nullptr && p[0] > 128 && p[1] > 128 && p[2] > 128) ++lit;
            }
        return lit;
    };
    const uint32_t keptColour = Window_GetColour();
    Window_SetColour(0);
    CurrentRoom->width = CurrentRoom->height = kDeviceSize;
    CurrentRoom->clearDisplayBuffer = true;
    layer->visible = 0;  // the fixture's own sequence stays out of the picture
    int unclippedWithin = -1;  // what the block without a frame shows left of x = 16
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The room has no background to cover what the last case left on the
        // application surface.
        if (Surface_Exists(g_AppSurface.id)) {
            Surface_SetTarget(g_AppSurface.id, -1);
            Draw_Clear(0);
            Surface_ResetTarget();
        }
        CLayer* notes = CurrentRoom->CreateLayer(-10, "Notes", LAYER_SPACE_ROOM);
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        e->sequence.sequence = c.sequence;
        Layer_AddNewElement(CurrentRoom, notes, e);
        SequenceRoom_Update(CurrentRoom);
        Draw_Room();
        VertexBuilder_Flush();
        // Within the width the block shows whole, its lower rows too (the
        // track draws its lines from their baseline).
        const int withinTheWidth = litIn(4, 16);
        if (c.pastTheWidthShows) unclippedWithin = withinTheWidth;
        EXPECT_GT(withinTheWidth, 0);
        EXPECT_EQ(withinTheWidth, unclippedWithin);
        if (c.pastTheWidthShows) EXPECT_GT(litIn(20, 60), 40);
        else EXPECT_EQ(litIn(20, 60), 0);
        CurrentRoom->DestroyLayer(notes->id);
    }
    Window_SetColour(keptColour);
    g_AppSurface = ApplicationSurface();
    g_RoomDraw = RoomDrawState();
}

TEST_F(SequenceDraw, TextElementsClipTextThatOverflowsTheirFrame) {
    auto litIn = [](int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
                if (p != nullptr && p[0] > 128) ++lit;
            }
        return lit;
    };
    CLayerElement* text = Layer_NewElement(LAYER_ELEMENT_TEXT);
    text->text.text = "########";
    text->text.x = 4;
    text->text.y = 20;
    text->text.frameWidth = 12;
    text->text.frameHeight = 14;
    DrawRegion region{0, 0, kDeviceSize, kDeviceSize};
    for (int wrap : {0, 1}) {
        text->text.wrap = uint8_t(wrap);
        Draw_Clear(0);
        Draw_TextElement(region, layer, text);
        VertexBuilder_Flush();
        EXPECT_GT(litIn(4, 20, 16, 34), 5) << "wrap " << wrap;
        // Past the frame (and its 2-pixel allowance) only the unclipped block shows.
        if (wrap) EXPECT_EQ(litIn(20, 20, 60, 34), 0);
        else EXPECT_GT(litIn(20, 20, 60, 34), 5);
    }
    text->text.text = nullptr;
    Layer_AddNewElement(CurrentRoom, layer, text);
}

}  // namespace

namespace {
// The drawing instance while the actor's draw event last ran.
CInstance* g_drawingInActorDraw = nullptr;
}  // namespace

// The actor draws itself from its draw event.
KWL_EVENT(kwl_Object_oActor_Draw_0) {
    g_drawingInActorDraw = Draw_CurrentInstance;
    Draw_Self(Instance_From(selfObject()));
}

namespace {

// A sequence whose sequence track plays, from frame 5, a nested sequence
// with an instance track: the instance the nested track made is drawn
// through the nested sequence, by its draw event.
class NestedSequenceDraw : public SequenceGame {
protected:
    void SetUp() override {
        SequenceGame::SetUp();
        pack::SequenceInfo outer;
        outer.name = "seqOuter";
        outer.playbackMode = kSequencePlayLoop;
        outer.playbackSpeed = 1;
        outer.speedType = 1;
        outer.length = 20;
        outer.tracks = {Track("SequenceTrack", "inner", {Frame(5, {Key({W::I(0), W::I(1)})}, 15)})};
        pack::SequenceInfo inner;
        inner.name = "seqInner";
        inner.playbackSpeed = 1;
        inner.speedType = 1;
        inner.length = 20;
        pack::SeqTrackInfo actor = Track("InstanceTrack", "actor", {Frame(0, {Key({W::I(0), W::I(0)})}, 20)});
        actor.children = {Position({{0, 20, 30}}, 20)};
        inner.tracks = {actor};
        ASSERT_TRUE(Load({{"oActor", -1, {{8, 0, "kwl_Object_oActor_Draw_0"}}}}, 1, {},
                         [&](pack::Builder& b) { pack::WriteSequences(b, {outer, inner}); }));
        ASSERT_TRUE(GR_D3D_Init(nullptr, kDeviceSize, kDeviceSize, 0));
        GR_BeginFrame();
        RValue square = Call("surface_create", {vt::Real(8), vt::Real(8)});
        Call("surface_set_target", {square});
        Call("draw_clear", {vt::Real(0x0000FF)});
        Call("surface_reset_target", {});
        RValue sprite = Call("sprite_create_from_surface", {square, vt::Real(0), vt::Real(0), vt::Real(8), vt::Real(8),
                                                            vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
        ASSERT_EQ(Value_ToInt32(&sprite), 0);
        layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
        element = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        element->sequence.sequence = 0;
        Layer_AddNewElement(CurrentRoom, layer, element);
    }
    void TearDown() override {
        Text_Finalise();
        surfacetest::ResetSurfaces();
        GR_Shutdown();
        SequenceGame::TearDown();
    }
    uint8_t RedAt(int x, int y) {
        uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
        return p != nullptr ? p[0] : 0;
    }
    CLayer* layer = nullptr;
    CLayerElement* element = nullptr;
};

}  // namespace

TEST_F(NestedSequenceDraw, AnInstanceOfANestedSequenceIsDrawnWhileItsKeyIsActive) {
    CSequenceInstance* running = SequenceManager::GetInstance(element->sequence.sequenceInstance);
    ASSERT_NE(running, nullptr);
    SequenceRoom_Update(CurrentRoom);
    ASSERT_NE(running->maps, nullptr);
    ASSERT_EQ(running->maps->instances.size(), 1u);
    CInstance* actor = Instance_FindById(running->maps->instances.begin()->second.instanceId);
    ASSERT_NE(actor, nullptr);
    actor->SetSpriteIndex(0);
    struct Case {
        int32_t frames;  // updates so far
        bool shown;
    };
    int32_t done = 1;
    g_drawingInActorDraw = nullptr;
    for (const Case& c : {Case{3, false}, Case{7, true}, Case{12, true}}) {
        for (; done < c.frames; ++done) SequenceRoom_Update(CurrentRoom);
        Draw_Clear(0);
        Draw_SequenceElement(DrawRegion{0, 0, kDeviceSize, kDeviceSize}, layer, element);
        VertexBuilder_Flush();
        EXPECT_EQ(RedAt(23, 33), c.shown ? 255 : 0) << "head " << running->headPosition;
        EXPECT_EQ(RedAt(15, 33), 0) << "head " << running->headPosition;
        // The draw event runs with the track's instance as the drawing
        // instance, which is put back afterwards.
        EXPECT_EQ(g_drawingInActorDraw, c.shown ? actor : nullptr);
        EXPECT_EQ(Draw_CurrentInstance, nullptr);
        g_drawingInActorDraw = nullptr;
    }
}
