// The game's way in, as its executable runs it: the stand-in package started
// from its first room, whole frames run with recorded key presses only, from
// the boot logo through the press-any-button screen, the title menu's play
// row, the title scene's lift and a new file's card into the first stage.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"
#include "tests/game/GamePlay.h"

namespace frontendroute {

namespace a = game::assets;
using kwl::Val;

constexpr int kEnter = 13;
constexpr int kJump = 32;

class Route : public gametest::GamePlay {
protected:
    // Frames until the test holds, at most `limit`: the frames taken, or -1.
    template <typename Test>
    int Until(Test test, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (CurrentRoom != nullptr && test()) return n;
        }
        return -1;
    }
    bool Exists(int32_t object) { return IsTrue(F().Call(fn::instance_exists, F().AssetRef(REF_OBJECT, object))); }
    Val First(int32_t object) { return F().Call(fn::instance_find, F().AssetRef(REF_OBJECT, object), 0); }
    double V(int32_t object, const kwl::VarAt& name) { return ToReal(F().Of(First(object))[name]); }
    // Keys go down and up between frames, as the window's events bring
    // them; the next frame's input poll takes them in.
    void Down(int key) {
        IO_OnKeyDown(key, 0, false);
        m_keys.push_back(key);
    }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    // A key pressed for a few frames and let go.
    void Press(int key, int frames = 3) {
        Down(key);
        Frames(frames);
        Up(key);
    }
    // How the stand-in's ground shows in the last frame as the window gets
    // it (the back buffer): its pixels as a share of the screen, and the
    // widest row of them as a share of the screen's width.
    struct Floor {
        double share = 0, widestRow = 0;
    };
    Floor FloorOnScreen() {
        Floor floor;
        GpuTexture* back = GR_BackBuffer();
        if (back == nullptr || back->width == 0) return floor;
        const size_t width = back->width;
        std::vector<uint32_t> pixels(width * back->height);
        if (GR_D3D_Context()->ReadPixels(back->texture, pixels.data(), back->width * 4) != dev::kOk) return floor;
        const uint32_t ground = game::PlaceholderColour(a::sGround, 0) & 0xFFFFFF;
        // Read back as bytes R, G, B, A.
        const uint32_t rgba = (ground >> 16) | (ground & 0xFF00) | (ground & 0xFF) << 16;
        size_t all = 0, widest = 0;
        for (size_t row = 0; row < back->height; ++row) {
            size_t inRow = 0;
            for (size_t x = 0; x < width; ++x) inRow += (pixels[row * width + x] & 0xFFFFFF) == rgba ? 1 : 0;
            all += inRow;
            widest = std::max(widest, inRow);
        }
        floor.share = double(all) / double(pixels.size());
        floor.widestRow = double(widest) / double(width);
        return floor;
    }
    std::string Log() const {
        const std::string& text = console.text;
        return Error_LastText() + (text.size() > 3000 ? text.substr(text.size() - 3000) : text);
    }
    // The route from the boot logo into the first stage with the keyboard
    // alone: the press-any-button screen, the title menu's play row, the
    // title scene's lift and a walk into the first file card, which starts
    // a new game in the intro stage.
    void IntoTheFirstStage() {
        // The boot logo hands over to the title room by itself.
        ASSERT_GT(UntilRoom(a::sTitle, 2000), 0) << Log();
        ASSERT_TRUE(Exists(a::oGUI_PressAnyButton));
        ASSERT_TRUE(Exists(kFirstPlayer));

        // The prompt slides up; once it is close to its place a key is taken.
        auto pressable = [&] {
            return V(a::oGUI_PressAnyButton, isActive) == 60 && V(a::oGUI_PressAnyButton, offset_Y) <= 20;
        };
        ASSERT_GT(Until(pressable, 400), 0) << Log();
        Press(kEnter);
        // The menu opens 23 steps after the press, and the screen goes.
        ASSERT_GT(Until([&] { return Exists(a::oMenu); }, 60), 0) << Log();
        EXPECT_FALSE(Exists(a::oGUI_PressAnyButton));
        EXPECT_TRUE(IsTrue(F().global[g::pause_All]));

        // The open menu waits for a key while the world stands paused: it must
        // outlast the stage manager's deactivation waves (one each 30 frames),
        // which leave the screen objects alone.
        Frames(70);
        ASSERT_TRUE(Exists(a::oMenu)) << "the menu went inactive while it waited for a key";

        // Play: the title scene takes over and the menu closes.
        Press(kEnter);
        ASSERT_GT(Until([&] { return Exists(a::oCutscene_Title); }, 10), 0) << Log();
        ASSERT_GT(Until([&] { return !Exists(a::oMenu); }, 30), 0) << Log();
        EXPECT_FALSE(IsTrue(F().global[g::pause_All]));

        // The lift: the player rises out of the view and lands at the start
        // point, and the file select begins.
        ASSERT_GT(Until([&] { return V(a::oCutscene_Title, cameraLock) == 2; }, 200), 0) << Log();
        EXPECT_EQ(V(kFirstPlayer, x), 40);
        EXPECT_NEAR(V(kFirstPlayer, y), 84, 1);
        Frames(30);

        // Walking right into the first card's warp chooses file 0 and starts a
        // new game in the first stage.
        Down(kRightArrow);
        ASSERT_GT(Until([&] { return IsTrue(F().global[g::player_Warping]); }, 200), 0)
            << "x " << V(kFirstPlayer, x) << " y " << V(kFirstPlayer, y) << Log();
        Up(kRightArrow);
        ASSERT_GT(UntilRoom(a::s61, 400), 0) << Log();
        EXPECT_EQ(ToReal(F().global[g::saveFile]), 0);
    }
    // In the intro's egg: four jump presses hatch it, and the intro's scenes
    // then carry everyone on to the first overworld map.
    void HatchIntoTheFirstMap() {
        Frames(120);
        for (int press = 0; press < 4; ++press) {
            Down(kJump);
            Frames(6);
            Up(kJump);
            Frames(14);
        }
        EXPECT_EQ(V(a::oCutscene_Intro, scene), 1) << "the egg did not hatch" << Log();
        ASSERT_GT(UntilRoom(a::w1, 1200), 0) << "room " << CurrentRoom->index << Log();
    }
};

}  // namespace frontendroute
