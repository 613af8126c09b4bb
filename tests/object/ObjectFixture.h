// A small game for the instance layer's tests: a package built with the
// package builder (game header, code table, objects), loaded in-process as
// the runner loads a game file, started, and given rooms to play in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace objtest {

// What the test game's routines did, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// An event of an object, by the code-table name of its routine.
struct Ev {
    uint32_t type;
    int32_t subtype;
    std::string routine;  // empty: an event without code
};

struct Obj {
    std::string name;
    int32_t parent = -1;
    std::vector<Ev> events;
    bool persistent = false;
    bool present = true;
    bool managed = false;  // rollback play: saved, restored and simulated again
    int32_t sprite = -1;   // the sprite its instances start with
};

class Game : public ::testing::Test {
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

    // Builds and loads the package of these objects (code entries in the
    // order the routines are first named), starts the game and makes rooms
    // 0 .. roomCount - 1 with room 0 running.
    // extraChunks, when given, writes further chunks after the objects.
    bool Load(const std::vector<Obj>& objects, int32_t roomCount = 1, std::vector<std::string> extraCode = {},
              const std::function<void(pack::Builder&)>& extraChunks = nullptr) {
        pack::Builder b;
        pack::GeneralInfo general;
        for (int32_t r = 0; r < roomCount; ++r) general.roomOrder.push_back(uint32_t(r));
        pack::WriteGeneral(b, general);
        std::vector<std::string> code = extraCode;
        auto codeIndex = [&](const std::string& routine) {
            for (size_t i = 0; i < code.size(); ++i) {
                if (code[i] == routine) return int32_t(i);
            }
            code.push_back(routine);
            return int32_t(code.size() - 1);
        };
        std::vector<pack::ObjectInfo> infos;
        for (const Obj& o : objects) {
            pack::ObjectInfo info;
            info.present = o.present;
            info.name = o.name;
            info.parent = o.parent;
            info.persistent = o.persistent;
            info.managed = o.managed;
            info.sprite = o.sprite;
            for (const Ev& e : o.events) {
                info.events.push_back({e.type, e.subtype, e.routine.empty() ? -1 : codeIndex(e.routine), true});
            }
            infos.push_back(info);
        }
        pack::WriteCode(b, code);
        pack::WriteObjects(b, infos);
        if (extraChunks) extraChunks(b);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        for (int32_t r = 0; r < roomCount; ++r) testrooms::Define(r);
        return testrooms::SetCurrent(0);
    }

    CInstance* Create(int32_t object, float x = 0, float y = 0) {
        return CurrentRoom->CreateInstanceAtDepth(x, y, 0, object);
    }

    // Runs code entry `name` (a script routine) on self.
    void RunScript(const char* name, ZBObjectBase* self = nullptr) {
        for (int32_t i = 0; i < Code_Count(); ++i) {
            CCode* c = Code_GetByIndex(i);
            if (c != nullptr && c->name != nullptr && std::string(c->name) == name) {
                TempValue result;
                CCode_Execute(self, self, c, &result.v, 0);
                return;
            }
        }
        ADD_FAILURE() << "no code entry " << name;
    }

    ConsoleCapture console;

private:
    std::vector<uint8_t> m_package;
};

}  // namespace objtest
