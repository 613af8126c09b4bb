// A small physics game for the physics tests: a package with one sprite,
// the objects a test asks for and one room with a physics world (scale 0.1
// metres per pixel, gravity (0, 10)), loaded in-process and entered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Pack.h"
#include "tests/support/InProcessRunner.h"

namespace phystest {

// What the test game's routines did, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// An object of the test game: the sprite, plain physics settings (off).
inline pack::ObjectInfo Object(const char* name, std::vector<pack::ObjectEventInfo> events = {}) {
    pack::ObjectInfo o;
    o.name = name;
    o.sprite = 0;
    o.events = std::move(events);
    return o;
}

// The object's own body: a w x h box from the sprite origin, density d.
inline pack::ObjectInfo BoxObject(const char* name, float w, float h, float density,
                                  std::vector<pack::ObjectEventInfo> events = {}) {
    pack::ObjectInfo o = Object(name, std::move(events));
    o.usesPhysics = true;
    o.shape = 1;
    o.density = density;
    o.restitution = 0;
    o.linearDamping = 0;
    o.angularDamping = 0;
    o.vertices = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    return o;
}

class PhysicsGame : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        Log().clear();
    }
    void TearDown() override {
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
    }

    // Loads the objects (routines named in code, in that order) and enters
    // the room, which has a world unless told otherwise.
    bool Load(const std::vector<pack::ObjectInfo>& objects, const std::vector<std::string>& code = {},
              bool world = true, const std::vector<pack::RoomInstanceInfo>& placed = {}) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, code);
        pack::WriteObjects(b, objects);
        pack::SpriteInfo sprite;
        sprite.name = "sBall";
        sprite.width = sprite.height = 16;
        pack::WriteSprites(b, {sprite});
        pack::RoomInfo room;
        room.name = "rmPhysics";
        room.physicsWorld = world;
        room.instances = placed;
        pack::WriteRooms(b, {room});
        m_package = b.Build();
        Runner_Reset();
        if (!Runner_LoadPackage(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        if (testrooms::Instantiate(0) == nullptr || !testrooms::SetCurrent(0)) return false;
        g_ErrorsThrow = false;
        Error_ClearLast();
        // A 60-frame game: one kit step of 1/60 s a frame.
        GameSpeed_SetFPS(&g_GameSpeed, 60);
        return true;
    }

    CInstance* Create(int32_t object, float x, float y) {
        return CurrentRoom->CreateInstanceAtDepth(x, y, 0, object);
    }

    // One frame's step.
    void Step(int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) DoAStep();
    }

    // Calls a built-in by name with self; the result as a number (the
    // result value is kept in last for results of other kinds).
    double Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        if (id < 0) return -12345;
        Value_Free(&last);
        Value_InitUndefined(&last);
        Builtin_Row(id)->routine(&last, self, self, int(args.size()), args.data());
        for (RValue& a : args) Value_Free(&a);
        return Value_Kind(&last) == VALUE_REAL ? last.real : -12345;
    }

    // The runtime error a call of the built-in with these numbers reports.
    std::string ErrorOf(const char* name, const std::vector<double>& numbers, CInstance* self) {
        Error_ClearLast();
        std::vector<RValue> args;
        for (double d : numbers) args.push_back(N(d));
        Call(name, args, self);
        return LastError();
    }

    static RValue N(double d) {
        RValue v;
        Value_InitReal(&v, d);
        return v;
    }

    // The text of the last runtime error, "" when none.
    static std::string LastError() {
        const char* t = Error_LastText();
        return t != nullptr ? t : "";
    }

    double Var(CInstance* inst, PhysicsVar var, int32_t index = 0) {
        double d = -12345;
        Physics_GetVariable(inst, var, index, &d);
        return d;
    }

    RValue last{};
    ConsoleCapture console;

private:
    std::vector<uint8_t> m_package;
};

}  // namespace phystest
