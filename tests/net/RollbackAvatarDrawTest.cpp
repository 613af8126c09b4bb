// The avatar sprite of each local player of a rollback game, drawn on the
// headless device: a 64 x 64 filled circle in the draw colour (the
// placeholder a failed sprite download shows).
#include <gtest/gtest.h>

#include <memory>

#include "runner/gfx/Graphics.h"
#include "runner/net/Rollback.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"
#include "tests/net/RollbackFixture.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

namespace {

class RollbackAvatar : public rbtest::RollbackGame {
protected:
    void SetUp() override {
        RollbackGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
        GR_BeginFrame();
        drawtest::ResetDrawState();
    }
    void TearDown() override {
        surfacetest::ResetSurfaces();
        GR_Shutdown();
        RollbackGame::TearDown();
    }
};

TEST_F(RollbackAvatar, EachLocalPlayerGetsAFilledCircleInTheDrawColour) {
    ASSERT_TRUE(LoadRollback({{"oPlayer"}}));
    Draw_SetColour(0x00FF00);  // green
    Call("rollback_create_game", {Real(2)});
    ASSERT_EQ(Rollback_State().playerInfos.size(), 2u);
    int32_t previous = -1;
    for (const auto& [player, info] : Rollback_State().playerInfos) {
        SCOPED_TRACE(player);
        ASSERT_NE(info.avatarSprite, previous);  // a sprite of its own
        previous = info.avatarSprite;
        const CSprite* sprite = Sprite_Get(info.avatarSprite);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->width, 64);
        EXPECT_EQ(sprite->height, 64);
        // The placeholder circle of a failed download, made as that is
        // (sprite_get_info reports "use_mask" true).
        EXPECT_EQ(sprite->collisionKind, kCollisionMask);
        std::unique_ptr<CBitmap32> frame(GenerateBitmapDataForFrame(sprite, 0));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetWidth(), 64);
        const uint32_t* px = frame->GetBits().pixels;
        auto at = [&](int x, int y) { return px[size_t(y) * 64 + size_t(x)]; };
        // Inside the circle: opaque green; its corners and outside: clear.
        for (auto [x, y] : {std::pair{32, 32}, std::pair{4, 32}, std::pair{32, 60}, std::pair{50, 20}}) {
            EXPECT_EQ(at(x, y), 0xFF00FF00u) << x << "," << y;
        }
        for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{2, 61}, std::pair{60, 60}}) {
            EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;
        }
    }
}

}  // namespace
