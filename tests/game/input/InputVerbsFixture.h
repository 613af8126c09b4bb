// A runner started in-process on the game's stand-in package, with the
// input library initialised and its controller made, for the tests of the
// library's verbs, bindings and players. Keys go through the runner's input
// layer; frames are stepped one by one.
#pragma once

#include <gtest/gtest.h>

// Before the game's names, whose namespaces its helpers would meet.
#include "tests/game/BarePlayers.h"
#include "tests/io/FileTestArea.h"

#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Object.h"
#include "runner/input/IO_Main.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace inputtest {

// A script routine that answers what *value holds: the stand-in for a game
// routine a test swaps out.
template <kwl::Val* value>
RValue* Answer(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Value_CopyInto(result, value->get());
    return result;
}

class InputVerbsFixture : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        // The devices are read from the runner's input layer alone.
        m_services = g_InputServices;
        g_InputServices = InputServices{};
        IO_Init(nullptr, false, false);
        IO_Poll();
        m_package = game::BuildPackage(gametest::BarePlayers());
        Runner_Reset();
        Call_ResetStatics();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        Room_Start(game::assets::rmBoot, true);
        // The boot room without its splash, whose scene reads the players'
        // input every frame.
        {
            kwl::Frame boot("InputVerbsTest", nullptr, nullptr);
            for (auto splash : boot.With(kwl::Frame::AssetRef(REF_OBJECT, game::assets::oSplashScreen))) {
                boot.Call(fn::instance_destroy);
            }
        }
        g_ErrorsThrow = true;
        DoAStep();  // the controller is made
    }
    void TearDown() override {
        m_frame.reset();
        IO_Shutdown();
        g_InputServices = m_services;
        if (CurrentRoom != nullptr) Room_End(false);
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
        FileTestArea::TearDown();
    }

    kwl::Frame& f() {
        if (!m_frame) m_frame = std::make_unique<kwl::Frame>("InputVerbsTest", nullptr, nullptr);
        return *m_frame;
    }
    kwl::Val State() { return f().Call(input_global_); }
    kwl::Val Player(int index) { return State()[players_][index]; }
    kwl::Val VerbState(int player, const kwl::Val& verb) {
        return f().Call(fn::variable_struct_get, Player(player)[verb_state_dict_], verb);
    }
    double Now() { return Value_ToReal(f().Call(input_get_time_).get()); }

    // One frame: the devices polled, then the step.
    void Step() {
        IO_Poll();
        DoAStep();
    }
    // Player 0 reads the keyboard through its keyboard profile.
    void KeyboardPlayer() {
        kwl::Val player = Player(0);
        f().Of(player).Call(source_add_, State()[source_keyboard_]);
        f().Of(player).Call(profile_set_, "keyboard"_s);
    }

    static std::string Text(const kwl::Val& v) {
        return Value_Kind(v.get()) == VALUE_STRING ? Value_GetText(v.get()) : "<not a string>";
    }
    static double Real(const kwl::Val& v) { return Value_ToReal(v.get()); }
    static kwl::Val String(const std::string& text) {
        RValue raw;
        Value_InitString(&raw, text.c_str());
        kwl::Val v(&raw);
        Value_Free(&raw);
        return v;
    }
    // The message of the runtime error `run` raises, without the library's
    // header and trailer ("" when none).
    template <class F>
    static std::string ErrorOf(F run) {
        try {
            run();
        } catch (ZBKWLException& e) {
            RValue* message = e.GetValue()->obj->FindVarByName("message");
            if (message == nullptr || Value_Kind(message) != VALUE_STRING) return "<no message>";
            std::string text = Value_GetText(message);
            const std::string head = "Zurer 6.2.5:\n";
            const std::string tail = "\n ";
            if (text.rfind(head, 0) == 0) text = text.substr(head.size());
            if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
                text.resize(text.size() - tail.size());
            }
            return text;
        }
        return "";
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    InputServices m_services;
};

}  // namespace inputtest
