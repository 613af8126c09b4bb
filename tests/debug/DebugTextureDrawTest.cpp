// The debugger's texture read-back on the headless device: the pixels of a
// texture and of a surface, and -1 for a missing one or another format.
#include <gtest/gtest.h>

#include <vector>

#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"

namespace {

// The bytes of the last reply. Keep replaces them instead of appending, so each request is checked
// on its own reply.
std::vector<uint8_t> g_sent;
void Keep(void*, const uint8_t* bytes, size_t size) { g_sent.assign(bytes, bytes + size); }

// Each entry is an id and a flag: 1 asks for a texture, 0 for a surface.
std::vector<uint8_t> AskPixels(const std::vector<std::pair<int32_t, uint32_t>>& entries) {
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 0u, uint32_t(kDebugGetTexturePixels)}) w.U32(v);
    w.S32(static_cast<int32_t>(entries.size()));
    for (const auto& e : entries) {
        w.S32(e.first);
        w.U32(e.second);
    }
    // The size word at offset 8 was written as 0 and is filled in once the length is known: 16
    // bytes of header and command, 4 of count and 8 per entry, so 28 for one entry.
    w.Seek(8);
    w.U32(static_cast<uint32_t>(w.Size()));
    DebugWriter reply;
    ProcessDebugPacket(&reply, w.Data(), w.Size(), Keep, nullptr);
    return g_sent;
}

class DebugTexturePixels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0)); }
    void TearDown() override { GR_Shutdown(); }
};

TEST_F(DebugTexturePixels, TexturesAndSurfacesAreReadBackAsRgba) {
    // The last pixel has four different values, so swapped channels or a lost alpha would show.
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
    int texture = GR_Texture_CreateFromData(2, 2, rgba, sizeof rgba, TEXFMT_RGBA8);
    ASSERT_GE(texture, 0);
    int32_t surface = Surface_Create(3, 1, -1, TEXFMT_RGBA8);
    ASSERT_GE(surface, 0);
    std::vector<uint8_t> reply = AskPixels({{texture, 1}, {surface, 0}, {12345, 1}, {777, 0}});
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 4u);
    // A texture's record holds its id, -1 in place of a surface id, width, height, byte count (2 *
    // 2 * 4 = 16) and the pixels.
    EXPECT_EQ(in.S32(), texture);
    EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 2u);
    ASSERT_EQ(in.U32(), 16u);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(in.Bytes(16, &pixels));
    EXPECT_EQ(pixels, std::vector<uint8_t>(rgba, rgba + 16));
    EXPECT_EQ(in.S32(), Surface_GetTexture(surface));
    EXPECT_EQ(in.S32(), surface);
    EXPECT_EQ(in.U32(), 3u);
    EXPECT_EQ(in.U32(), 1u);
    ASSERT_EQ(in.U32(), 12u);
    // Nothing was drawn to the surface, so its 12 bytes are read only to reach the next record.
    ASSERT_TRUE(in.Bytes(12, &pixels));
    EXPECT_EQ(in.S32(), -1);  // no such texture
    EXPECT_EQ(in.S32(), -1);  // no such surface
    // With nothing left over, a missing entry is the single word -1, without sizes or pixels.
    EXPECT_EQ(in.Remaining(), 0u);
    Surface_Free(surface, true);
    GR_Texture_Free(texture);
}

TEST_F(DebugTexturePixels, ThePausedStatusListsTexturesAndSurfaces) {
    ASSERT_TRUE(Debug_Listen(0));
    int32_t surface = Surface_Create(2, 2, -1, TEXFMT_RGBA8);
    ASSERT_GE(surface, 0);
    Debug_SetPaused(true);
    DebugWriter w;
    for (uint32_t v : {kDebugMagic, kDebugHeaderWord, 20u, uint32_t(kDebugGetStatus), 6u}) w.U32(v);
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.5f);
    DebugWriter reply;
    ProcessDebugPacket(&reply, w.Data(), w.Size(), Keep, nullptr);
    // Undone before the checks on the reply, since a failed ASSERT leaves the test at once. Keep's
    // copy stays readable.
    Debug_SetPaused(false);
    Debug_StopServer();
    DebugReader in(g_sent.data(), g_sent.size());
    in.Seek(12);
    ASSERT_EQ(in.U32(), 1u);
    in.U32();
    in.U64();
    in.U64();   // no frame
    in.U32();   // globals
    in.Text();  // console
    for (int i = 0; i < 7; ++i) in.U32();  // container counts, room instances
    ASSERT_EQ(in.U32(), 40u);  // render state: 37 states, colour, alpha, 0
    for (int i = 0; i < 37; ++i) in.U32();
    EXPECT_EQ(in.U32(), 0x123456u);
    // 0.5 * 255 is 127.5, cut down to 127.
    EXPECT_EQ(in.U32(), 127u);  // 0.5 as the colour's alpha byte
    EXPECT_EQ(in.U32(), 0u);
    uint32_t textures = in.U32();
    uint32_t surfaces = in.U32();
    EXPECT_GE(textures, 1u);
    ASSERT_EQ(surfaces, 1u);
    bool listed = false;
    // The loop runs to the end even after a match, because the surface list starts right after the
    // last texture id.
    for (uint32_t i = 0; i < textures; ++i) {
        if (in.S32() == Surface_GetTexture(surface)) listed = true;
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(in.S32(), surface);
    EXPECT_EQ(in.S32(), Surface_GetTexture(surface));
    EXPECT_EQ(in.Text(), "");
    EXPECT_EQ(in.Remaining(), 0u);
    Surface_Free(surface, true);
}

TEST_F(DebugTexturePixels, ASurfaceOfAnotherFormatIsNotSent) {
    int32_t surface = Surface_Create(2, 2, -1, TEXFMT_R32F);
    ASSERT_GE(surface, 0);
    std::vector<uint8_t> reply = AskPixels({{surface, 0}});
    // 12 bytes of header, 4 of count and 4 for the -1. R32F also takes four bytes a pixel, so the
    // format decides here, not the pixel size.
    ASSERT_EQ(reply.size(), 20u);
    DebugReader in(reply.data(), reply.size());
    in.Seek(12);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.S32(), -1);
    Surface_Free(surface, true);
}

}  // namespace
