// The physics kit stops the whole process on input it cannot handle: every
// built-in is called many times with extreme, negative, NaN and infinite
// numbers, between steps of the world, and the process must go on.
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

// Calls, and how often the world steps and gains an instance between them.
constexpr int32_t kCalls = 20000;
constexpr int32_t kCallsPerStep = 50;
constexpr int32_t kCallsPerInstance = 500;

class PhysicsRobustnessTest : public phystest::PhysicsGame {};

TEST_F(PhysicsRobustnessTest, ExtremeArgumentsNeverStopTheProcess) {
    ASSERT_TRUE(Load({phystest::Object("oPlain", {{4, 0, -1, false}}), phystest::BoxObject("oBox", 16, 16, 0.5f)}));
    // Every physics built-in but the drawing ones (no device here) and the
    // step settings (a billion steps a frame is slow, not wrong).
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        const std::string name = Builtin_Row(id)->name != nullptr ? Builtin_Row(id)->name : "";
        if (name.rfind("physics_", 0) == 0 && name.find("draw") == std::string::npos &&
            name.find("update_") == std::string::npos) {
            ids.push_back(id);
        }
    }
    ASSERT_GT(ids.size(), 90u);
    const double numbers[] = {-3,  -2,     -1,     0,      1,    2,         3,         0.5,      -0.5, 100,
                              1e9, -1e9,   1e-9,   100001, 100002, 100003, NAN,      INFINITY, -INFINITY, 33};
    std::mt19937 rng(1234);
    for (int32_t i = 0; i < 10; ++i) Create(i % 2, 20.0f * i, 10.0f * i);
    for (int32_t call = 0; call < kCalls; ++call) {
        const BuiltinEntry* row = Builtin_Row(ids[rng() % ids.size()]);
        const int32_t argc = row->argumentCount >= 0 ? row->argumentCount : 5 + int32_t(rng() % 3);
        std::vector<RValue> args;
        for (int32_t k = 0; k < argc; ++k) args.push_back(N(numbers[rng() % std::size(numbers)]));
        CInstance* self = CurrentRoom->activeHead;
        for (uint32_t k = rng() % 10; k > 0 && self != nullptr && self->roomNext != nullptr; --k) self = self->roomNext;
        Call(row->name, args, self);
        if (call % kCallsPerStep == 0) Step();
        if (call % kCallsPerInstance == 0) Create(int32_t(rng() % 2), float(rng() % 300), float(rng() % 300));
    }
    Step(10);
}

}  // namespace
