// The play room's objects: the character moved with the arrow keys, the
// walls and blocks it stops at, the gems it picks up, and the demo's
// controller, which sends a benchmark run on to the benchmark room. The floor
// is the room's tile layer.
#include "demo/DemoAssets.h"
#include "demo/DemoNames.h"
#include "runner/input/IO_Builtins.h"

using namespace demo;

namespace {

// Virtual-key codes of the arrow keys.
constexpr int32_t vk_left = 37;
constexpr int32_t vk_up = 38;
constexpr int32_t vk_right = 39;
constexpr int32_t vk_down = 40;

}  // namespace

// A run asked for the benchmark ("-bench N" or KW_DEMO_BENCH=N; the program
// entry has checked the number) goes on to the benchmark room at once.
KWL_EVENT(kwl_Object_oDemo_Create_0) {
    global[g::bench_Count] = 0;
    Val fromEnvironment = Call(fn::environment_get_variable, "KW_DEMO_BENCH"_s);
    if (Ne(fromEnvironment, ""_s)) global[g::bench_Count] = Call(fn::real, fromEnvironment);
    for (Val i = 1; Lt(i, Call(fn::parameter_count)); i += 1) {
        if (Eq(Call(fn::parameter_string, i), "-bench"_s)) global[g::bench_Count] = Call(fn::real, Call(fn::parameter_string, i + 1));
    }
    if (Gt(global[g::bench_Count], 0)) Call(fn::room_goto, rmBench);
}

KWL_EVENT(kwl_Object_oPlayer_Create_0) {
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[gems_Collected] = 0;
}

// Moves by the arrow keys held, up to the first solid on each axis, then
// picks up a gem it stands on.
KWL_EVENT(kwl_Object_oPlayer_Step_0) {
    self[speed_H] = (Keyboard_Check(vk_right) - Keyboard_Check(vk_left)) * kPlayerSpeed;
    self[speed_V] = (Keyboard_Check(vk_down) - Keyboard_Check(vk_up)) * kPlayerSpeed;
    if (IsTrue(Call(fn::place_meeting, self[x] + self[speed_H], self[y], pSolid))) {
        while (Not(Call(fn::place_meeting, self[x] + Call(fn::sign, self[speed_H]), self[y], pSolid))) self[x] += Call(fn::sign, self[speed_H]);
        self[speed_H] = 0;
    }
    self[x] += self[speed_H];
    if (IsTrue(Call(fn::place_meeting, self[x], self[y] + self[speed_V], pSolid))) {
        while (Not(Call(fn::place_meeting, self[x], self[y] + Call(fn::sign, self[speed_V]), pSolid))) self[y] += Call(fn::sign, self[speed_V]);
        self[speed_V] = 0;
    }
    self[y] += self[speed_V];
    Val gem = Call(fn::instance_place, self[x], self[y], oGem);
    if (IsTrue(Call(fn::instance_exists, gem))) {
        Call(fn::instance_destroy, gem);
        self[gems_Collected] += 1;
    }
}

KWL_EVENT(kwl_Object_oPlayer_Draw_0) {
    Call(fn::draw_self);
}

KWL_EVENT(kwl_Object_oWall_Draw_0) {
    Call(fn::draw_self);
}

KWL_EVENT(kwl_Object_oBlock_Draw_0) {
    Call(fn::draw_self);
}

KWL_EVENT(kwl_Object_oGem_Draw_0) {
    Call(fn::draw_self);
}
