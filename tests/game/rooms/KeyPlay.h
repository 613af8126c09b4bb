// What the tests that play a started game by key presses share: reading its
// instances, running frames until something holds, pressing a key between
// frames as the window's events bring it, and the overworld token's rest on
// a stage marker.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/StartedGame.h"

namespace gametest {

class KeyPlay {
protected:
    virtual ~KeyPlay() = default;
    virtual StartedGame& G() = 0;
    kwl::Frame& F() { return G().F(); }

    static kwl::Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
    static kwl::Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
    kwl::Val First(int32_t object) { return F().Call(fn::instance_find, Obj(object), 0); }
    bool Exists(int32_t object) { return IsTrue(F().Call(fn::instance_exists, Obj(object))); }
    double V(const kwl::Val& inst, const kwl::VarAt& name) { return ToReal(F().Of(inst)[name]); }

    // Frames until the test holds, at most limit; whether it held.
    bool Until(const std::function<bool()>& test, int limit) {
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            G().Frames(1);
            if (G().Room() >= 0 && test()) return true;
        }
        return false;
    }
    bool InRoom(int32_t room, int limit) {
        return Until([&] { return G().Room() == room; }, limit);
    }
    // A short press: down for a few frames, then up, and a moment after.
    void Press(int key) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(4);
        IO_OnKeyUp(key, 0);
        G().Frames(10);
    }

    // From the title, by the default controls: any key once the prompt has
    // risen, Return on the menu's play row, the lift, and a walk right into
    // the first file card (file 0). Empty when the card took the players,
    // else the step that did not come.
    std::string IntoTheFirstCard() {
        constexpr int kEnter = 13, kRight = 39, kTitleFrames = 400;
        if (!Until([&] {
                const kwl::Val prompt = First(game::assets::oGUI_PressAnyButton);
                return Exists(game::assets::oGUI_PressAnyButton) && V(prompt, isActive) == 60 &&
                       V(prompt, offset_Y) <= 20;
            }, kTitleFrames)) {
            return "the title's prompt never came";
        }
        Press(kEnter);
        if (!Until([&] { return Exists(game::assets::oMenu); }, 60)) return "the menu did not open";
        G().Frames(5);
        Press(kEnter);
        if (!Until([&] {
                return Exists(game::assets::oCutscene_Title) && V(First(game::assets::oCutscene_Title), cameraLock) == 2;
            }, kTitleFrames)) {
            return "the lift never set the player down";
        }
        G().Frames(30);
        IO_OnKeyDown(kRight, 0, false);
        const bool warping = Until([&] { return IsTrue(F().global[g::player_Warping]); }, 200);
        IO_OnKeyUp(kRight, 0);
        if (!warping) return "the walk never reached the first card";
        if (ToReal(F().global[g::saveFile]) != 0) return "the card taken was not file 0's";
        return "";
    }

    // The token rests on a node of the map: its input is back and no path
    // runs.
    bool Resting() {
        const kwl::Val token = First(game::assets::oOverworldPlayer);
        return IsTrue(F().Call(fn::instance_exists, token)) && IsTrue(F().Of(token)[inputs]) &&
               V(token, path_position) == 0;
    }
    // The map's stage marker that leads to room, or no instance.
    kwl::Val MarkerTo(int32_t room) {
        const kwl::Val marker = Obj(game::assets::oOverworldPath_Marker);
        const int n = int(ToReal(F().Call(fn::instance_number, marker)));
        for (int k = 0; k < n; ++k) {
            const kwl::Val each = F().Call(fn::instance_find, marker, k);
            if (Eq(F().Of(each)[target_Room], Rm(room))) return each;
        }
        return kwl::Val(-4.0);
    }
    bool OnMarkerTo(int32_t room) {
        const kwl::Val marker = MarkerTo(room);
        const kwl::Val token = First(game::assets::oOverworldPlayer);
        return V(token, x) == V(marker, x) && V(token, y) == V(marker, y);
    }
};

// A test program's one game, started on the stand-in package the first time
// a test asks for it; each test begins with no error report of its own and
// ends with the arrows and the jump key let go.
class OneGamePlay : public ::testing::Test, protected KeyPlay {
protected:
    static constexpr int kArrowKeys[] = {37, 38, 39, 40};
    static constexpr int kJumpKey = 32;
    StartedGame& G() override {
        static auto* game = new StartedGame(game::BuildPackage());
        return *game;
    }
    void SetUp() override {
        ASSERT_TRUE(G().ok()) << G().why() << G().console().text;
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        for (int key : kArrowKeys) IO_OnKeyUp(key, 0);
        IO_OnKeyUp(kJumpKey, 0);
        IO_Poll();
    }
    int m_errors = 0;
};

}  // namespace gametest
