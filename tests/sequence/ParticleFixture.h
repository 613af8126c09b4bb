// A small game for the particle tests: a package with rooms and, when a test
// asks, particle emitter and system resources, loaded in-process as the
// runner loads a game file, with room 0 running; and a caller for built-ins.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Room.h"
#include "runner/run/Random.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/sequence/Particle.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Particle.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace parttest {

inline RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}
inline RValue Ref(uint32_t type, int32_t index) {
    RValue v;
    Value_InitRefTyped(&v, type, index);
    return v;
}
inline RValue Str(const char* text) {
    RValue v;
    Value_InitString(&v, text);
    return v;
}
inline RValue Undefined() {
    RValue v;
    Value_InitUndefined(&v);
    return v;
}

// A room with one named room-space layer (id 10, depth 100) that may hold
// particle elements.
inline pack::RoomInfo RoomWithLayer(const std::string& name, std::vector<pack::RoomParticleInfo> particles = {},
                                    const std::string& layerName = "Effects", int32_t depth = 100) {
    pack::RoomInfo r;
    r.name = name;
    pack::RoomLayerInfo l;
    l.name = layerName;
    l.id = 10;
    l.type = 3;  // assets
    l.depth = depth;
    l.particles = std::move(particles);
    r.layers = {l};
    return r;
}

class ParticleGame : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
    }
    void TearDown() override {
        if (CurrentRoom != nullptr) Room_End(true);
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
    }

    // Loads the package and starts room 0; extraChunks writes further chunks
    // before the particle and room chunks.
    bool Load(std::vector<pack::RoomInfo> rooms = {RoomWithLayer("rmA")},
              const std::vector<pack::ParticleEmitterInfo>& emitters = {},
              const std::vector<pack::ParticleSystemInfo>& systems = {},
              const std::function<void(pack::Builder&)>& extraChunks = nullptr) {
        pack::Builder b;
        pack::GeneralInfo general;
        for (size_t r = 0; r < rooms.size(); ++r) general.roomOrder.push_back(uint32_t(r));
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {});
        pack::WriteObjects(b, {pack::ObjectInfo{}});
        if (extraChunks) extraChunks(b);
        if (!emitters.empty()) pack::WriteParticleEmitters(b, emitters);
        pack::WriteRooms(b, rooms);
        if (!systems.empty()) pack::WriteParticleSystems(b, systems);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        Room_Start(0, false);
        return CurrentRoom != nullptr;
    }

    // Calls built-in `name`; the result is kept in `last` until the next call.
    const RValue& Call(const char* name, std::vector<RValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        Value_Free(&last.v);
        Value_InitUndefined(&last.v);
        last.v.flags = 0;
        // As the runtime does around a call: errors name the running built-in.
        const BuiltinEntry* previous = g_CurrentBuiltin;
        g_CurrentBuiltin = Builtin_Row(id);
        if (routine != nullptr) routine(&last.v, nullptr, nullptr, int(args.size()), args.data());
        g_CurrentBuiltin = previous;
        for (RValue& v : args) Value_Free(&v);
        return last.v;
    }
    double Real(const char* name, std::vector<RValue> args = {}) { return Value_ToReal(&Call(name, std::move(args))); }
    int32_t Index(const char* name, std::vector<RValue> args = {}) { return Value_RefIndex(&Call(name, std::move(args))); }

    ConsoleCapture console;
    TempValue last;
    std::vector<uint8_t> m_package;
};

}  // namespace parttest
