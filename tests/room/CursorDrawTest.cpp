// The cursor sprite: drawn last in the frame at the mouse's window position,
// unscaled by the GUI settings, its frame chosen by the frame counter.
#include <gtest/gtest.h>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/sprite/Surface.h"
#include "tests/room/TileFixture.h"
#include "tools/pack/Chunks_Texture.h"
#include "tests/support/SurfaceReset.h"

using namespace tiletest;

namespace {

// Draws a whole room to a 32 x 32 screen and reads pixels back to check where the cursor sprite
// appears and which of its frames is shown. The fixture starts the graphics and fixes the mouse
// position; the test then loads a room and a two-frame sprite, sets cursor_sprite and the frame
// counter, and calls Draw_Room. The cursor, frame counter, surfaces and cameras are global state,
// so TearDown resets them for the next test.
constexpr int kScreen = 32;
// Red sits in the lowest byte, the same layout that Pixel returns.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0;

// An 8 x 4 page: a 4 x 4 red frame, then a 4 x 4 blue frame.
std::vector<uint8_t> CursorPage() {
    std::vector<uint8_t> rgba(8 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Four bytes per pixel, row by row: pixel (5, 2) starts at (2 * 8 + 5) * 4 = 84 and,
            // with x at least 4, gets its blue byte set.
            uint8_t* p = &rgba[size_t(y * 8 + x) * 4];
            p[x < 4 ? 0 : 2] = 255;
            p[3] = 255;
        }
    }
    return pack::EncodePng(8, 4, rgba.data());
}

// The two coordinates differ so that swapping x and y would show up in the pixels.
void MouseAt10And20(int device, int32_t* x, int32_t* y) {
    *x = device == 0 ? 10 : 0;
    *y = device == 0 ? 20 : 0;
}

class CursorDraw : public TileGame {
protected:
    void SetUp() override {
        TileGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, 0));
        GR_BeginFrame();
        g_AppSurface = ApplicationSurface();
        g_RoomDraw = RoomDrawState();
        // Black is what the test expects wherever no cursor was drawn.
        Window_SetColour(0);
        Window_SetDevicePositionSource(MouseAt10And20);
    }
    void TearDown() override {
        g_CursorSprite = -1;
        g_FramesDrawn = 0;
        Gui_Reset();
        Window_SetDevicePositionSource(nullptr);
        // Surfaces and cameras are released while the graphics device still exists; GR_Shutdown
        // comes after them.
        surfacetest::ResetSurfaces();
        g_AppSurface = ApplicationSurface();
        Camera_FreeAll();
        GR_Shutdown();
        TileGame::TearDown();
    }

    // An empty 32 x 32 room and a two-frame 4 x 4 sprite (index 0).
    bool EnterRoom() {
        pack::TexturePageEntryInfo red, blue;
        for (pack::TexturePageEntryInfo* e : {&red, &blue}) {
            e->sourceWidth = e->targetWidth = e->boundingWidth = 4;
            e->sourceHeight = e->targetHeight = e->boundingHeight = 4;
        }
        // Both frames share one page, and the blue one starts at column 4.
        blue.sourceX = 4;
        pack::TexturePageInfo page;
        page.width = 8;
        page.height = 4;
        page.image = CursorPage();
        pack::SpriteInfo sprite;
        sprite.name = "sCursor";
        sprite.width = sprite.height = 4;
        // The box edges are inclusive, so a width of 4 ends at 3.
        sprite.bboxRight = sprite.bboxBottom = 3;
        pack::RoomInfo room;
        room.name = "rmFirst";
        room.width = room.height = kScreen;
        if (!LoadWith({room}, {}, {red, blue}, {page}, {sprite})) return false;
        return Enter(0) != nullptr;
    }

    void SetCursorSprite(double sprite) {
        RValue v;
        Value_InitReal(&v, sprite);
        // Goes through the variable's setter, as game code would, instead of writing the global.
        ASSERT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("cursor_sprite"), int32_t(kIndexWholeValue), &v));
    }

    uint32_t Pixel(int x, int y) {
        // Queued vertices must be drawn first, or the read could miss the sprite.
        VertexBuilder_Flush();
        uint32_t rgba = 0;
        EXPECT_TRUE(GR_Screen_GetPixel(x, y, &rgba));
        return rgba & 0xFFFFFF;
    }
};

TEST_F(CursorDraw, CursorSpriteDrawsAtTheMouseWithTheFrameCounterAsImage) {
    ASSERT_TRUE(EnterRoom());
    // Without a cursor sprite nothing is drawn.
    Draw_Room();
    EXPECT_EQ(Pixel(11, 21), kBlack);

    SetCursorSprite(0);
    RValue read;
    Value_InitUndefined(&read);
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("cursor_sprite"), int32_t(kIndexWholeValue), &read));
    EXPECT_EQ(Value_ToReal(&read), 0);
    // A GUI scale does not reach the cursor: it stays 4 x 4 window pixels.
    Call("display_set_gui_size", {Num(16), Num(16)});
    const struct {
        int64_t frame;
        uint32_t colour;
    } cases[] = {{0, kRed}, {1, kBlue}, {2, kRed}};
    for (const auto& c : cases) {
        g_FramesDrawn = c.frame;
        Draw_Room();
        // (10, 20) and (13, 23) are opposite corners of the 4 x 4 cursor.
        EXPECT_EQ(Pixel(10, 20), c.colour) << "frame " << c.frame;
        EXPECT_EQ(Pixel(13, 23), c.colour) << "frame " << c.frame;
        // Doubled by the 16 x 16 GUI, the cursor would reach (17, 27) and colour this pixel and
        // the next one checked.
        EXPECT_EQ(Pixel(15, 21), kBlack) << "frame " << c.frame;
        EXPECT_EQ(Pixel(11, 25), kBlack) << "frame " << c.frame;
        EXPECT_EQ(Pixel(9, 19), kBlack) << "frame " << c.frame;
    }

    // A cursor sprite that does not exist draws nothing.
    SetCursorSprite(7);
    Draw_Room();
    // The last loop pass left red here, so black also shows that the screen was redrawn.
    EXPECT_EQ(Pixel(11, 21), kBlack);
}

}  // namespace
