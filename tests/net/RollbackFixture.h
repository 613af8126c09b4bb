// A small rollback game on the instance layer's test game: room 0 running
// with an "Instances" layer, and calls of the rollback built-ins by name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"
#include "runner/net/Rollback.h"
#include "tests/net/RollbackReset.h"
#include "tests/object/ObjectFixture.h"

namespace rbtest {

using objtest::Ev;
using objtest::Obj;

class RollbackGame : public objtest::Game {
protected:
    void TearDown() override {
        rbtest::ResetRollback();
        objtest::Game::TearDown();
    }

    // Every room gets an "Instances" layer.
    bool LoadRollback(const std::vector<Obj>& objects, int32_t roomCount = 1) {
        rbtest::ResetRollback();
        if (!Load(objects, roomCount)) return false;
        for (int32_t r = 0; r < roomCount; ++r) {
            CRoom* room = r == Room_Current ? CurrentRoom : Room_Get(r);
            room->AddLayer(7, 0, "Instances");
        }
        return true;
    }

    // Calls a built-in by name on self; the caller releases the result.
    void Call(const char* name, std::initializer_list<RValue> args, RValue* result, ZBObjectBase* self = nullptr) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        const char* rowName = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &rowName, &routine, &count);
        std::vector<RValue> argv(args);
        Value_InitUndefined(result);
        routine(result, self, self, int(argv.size()), argv.data());
    }
    void Call(const char* name, std::initializer_list<RValue> args = {}, ZBObjectBase* self = nullptr) {
        TempValue result;
        Call(name, args, &result.v, self);
    }

    static RValue Real(double d) {
        RValue v;
        Value_InitReal(&v, d);
        v.flags = 0;
        return v;
    }
    static RValue Bool(bool b) {
        RValue v;
        Value_InitBool(&v, b);
        v.flags = 0;
        return v;
    }

    // Managed live instances of the room, in room order.
    static std::vector<CInstance*> Managed() {
        std::vector<CInstance*> out;
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
            if ((inst->instanceFlags & kInstManaged) != 0 && inst->IsLive()) out.push_back(inst);
        }
        return out;
    }
};

}  // namespace rbtest
