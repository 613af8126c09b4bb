// The runner started on the game's own stand-in package, booted with the
// input library's state and the settings left out, in one room: the fixture
// of the script tests that run on the whole package.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedGame.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace gametest {

class BootedRoom : public ::testing::Test {
protected:
    // Starts the runner on package in its boot room, with a frame named
    // frameName on the room's first instance.
    void Load(const char* frameName, const std::vector<uint8_t>& package) {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        m_package = package;
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(game::assets::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_NE(CurrentRoom->activeHead, nullptr);
        frame = std::make_unique<kwl::Frame>(frameName, CurrentRoom->activeHead, CurrentRoom->activeHead);
    }
    // Loads the game's package (written once per program), boots the game
    // with a save area under dataPrefix, then enters room; the runtime errors
    // counted afterwards are the test's own. The rooms hold only what the
    // table places: the tests make the players and controllers they use.
    void Start(const char* frameName, const char* dataPrefix, int32_t room) {
        m_dataHome = std::make_unique<TempDataHome>(dataPrefix);
        ASSERT_TRUE(m_dataHome->ok());
        static const std::vector<uint8_t> package = [] {
            game::PackageOptions bare;
            bare.bareRooms = true;
            return game::BuildPackage(bare);
        }();
        Load(frameName, package);
        if (HasFatalFailure()) return;
        BootWithoutInputAndSettings(*frame);
        Room_End(false);
        Room_Start(room, false);
        Room_Current = room;
        ASSERT_NE(CurrentRoom, nullptr);
        global[g::room_JustStarted] = 0;
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        m_dataHome.reset();
    }

    template <class... A>
    kwl::Val On(const kwl::Val& inst, kwl::Script& script, A&&... args) {
        kwl::Val result;
        for (auto each : frame->With(inst)) result = frame->Call(script, static_cast<A&&>(args)...);
        return result;
    }
    kwl::Target Of(const kwl::Val& inst) { return frame->Of(inst); }
    double V(const kwl::Val& inst, const kwl::VarAt& name) { return ToReal(Of(inst)[name]); }
    int Errors() const { return Error_ReportCount() - m_errors; }

    kwl::GlobalScope global;
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    int m_errors = 0;
    std::unique_ptr<TempDataHome> m_dataHome;
};

}  // namespace gametest
