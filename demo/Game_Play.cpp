// The play room's objects: the character moved with the arrow keys, the
// walls and blocks it stops at, the gems it picks up, and the demo's
// controller, which sends a benchmark run on to the benchmark room. The floor
// is the room's tile layer.
#include "demo/DemoAssets.h"
#include "runner/code/Kwl.h"
#include "runner/input/IO_Builtins.h"

using namespace kwl;
using namespace demo;

namespace {

// Virtual-key codes of the arrow keys.
constexpr int32_t vk_left = 37;
constexpr int32_t vk_up = 38;
constexpr int32_t vk_right = 39;
constexpr int32_t vk_down = 40;

}  // namespace

KWL_VAR(x);
KWL_VAR(y);
KWL_VAR(speed_H);
KWL_VAR(speed_V);
KWL_VAR(gems_Collected);
KWL_GLOBAL(bench_Count);
KWL_BUILTIN(place_meeting);
KWL_BUILTIN(instance_place);
KWL_BUILTIN(instance_exists);
KWL_BUILTIN(instance_destroy);
KWL_BUILTIN(sign);
KWL_BUILTIN(parameter_count);
KWL_BUILTIN(parameter_string);
KWL_BUILTIN(environment_get_variable);
KWL_BUILTIN(real);
KWL_BUILTIN(room_goto);
KWL_BUILTIN(draw_self);
KWL_STRING(s_BenchOption, "-bench");
KWL_STRING(s_BenchEnvironment, "KW_DEMO_BENCH");
KWL_STRING(s_Empty, "");

// A run asked for the benchmark ("-bench N" or KW_DEMO_BENCH=N; the program
// entry has checked the number) goes on to the benchmark room at once.
KWL_EVENT(kwl_Object_oDemo_Create_0) {
    line(1); global[bench_Count] = 0;
    line(2); Val fromEnvironment = Call(environment_get_variable, s_BenchEnvironment);
    line(3); if (Ne(fromEnvironment, s_Empty)) global[bench_Count] = Call(real, fromEnvironment);
    line(4); for (Val i = 1; Lt(i, Call(parameter_count)); i += 1) {
    line(5);     if (Eq(Call(parameter_string, i), s_BenchOption)) global[bench_Count] = Call(real, Call(parameter_string, i + 1));
    line(6); }
    line(7); if (Gt(global[bench_Count], 0)) Call(room_goto, rmBench);
}

KWL_EVENT(kwl_Object_oPlayer_Create_0) {
    line(1); self[speed_H] = 0;
    line(2); self[speed_V] = 0;
    line(3); self[gems_Collected] = 0;
}

// Moves by the arrow keys held, up to the first solid on each axis, then
// picks up a gem it stands on.
KWL_EVENT(kwl_Object_oPlayer_Step_0) {
    line(1);  self[speed_H] = (Keyboard_Check(vk_right) - Keyboard_Check(vk_left)) * kPlayerSpeed;
    line(2);  self[speed_V] = (Keyboard_Check(vk_down) - Keyboard_Check(vk_up)) * kPlayerSpeed;
    line(3);  if (IsTrue(Call(place_meeting, self[x] + self[speed_H], self[y], pSolid))) {
    line(4);      while (Not(Call(place_meeting, self[x] + Call(sign, self[speed_H]), self[y], pSolid))) self[x] += Call(sign, self[speed_H]);
    line(5);      self[speed_H] = 0;
    line(6);  }
    line(7);  self[x] += self[speed_H];
    line(8);  if (IsTrue(Call(place_meeting, self[x], self[y] + self[speed_V], pSolid))) {
    line(9);      while (Not(Call(place_meeting, self[x], self[y] + Call(sign, self[speed_V]), pSolid))) self[y] += Call(sign, self[speed_V]);
    line(10);     self[speed_V] = 0;
    line(11); }
    line(12); self[y] += self[speed_V];
    line(13); Val gem = Call(instance_place, self[x], self[y], oGem);
    line(14); if (IsTrue(Call(instance_exists, gem))) {
    line(15);     Call(instance_destroy, gem);
    line(16);     self[gems_Collected] += 1;
    line(17); }
}

KWL_EVENT(kwl_Object_oPlayer_Draw_0) {
    line(1); Call(draw_self);
}

KWL_EVENT(kwl_Object_oWall_Draw_0) {
    line(1); Call(draw_self);
}

KWL_EVENT(kwl_Object_oBlock_Draw_0) {
    line(1); Call(draw_self);
}

KWL_EVENT(kwl_Object_oGem_Draw_0) {
    line(1); Call(draw_self);
}
