// The benchmark room's objects: the controller makes the instances, times
// the frames and prints their average before it ends the game; each bouncer
// moves, bounces off the room's edges and draws itself.
#include "demo/DemoAssets.h"
#include "runner/base/Console.h"
#include "runner/code/Kwl.h"

using namespace kwl;
using namespace demo;

KWL_VAR(x);
KWL_VAR(y);
KWL_VAR(speed_H);
KWL_VAR(speed_V);
KWL_VAR(frames_Run);
KWL_VAR(time_Start);
KWL_GLOBAL(bench_Count);
KWL_BUILTIN(instance_create_depth);
KWL_BUILTIN(random_range);
KWL_BUILTIN(random_set_seed);
KWL_BUILTIN(choose);
KWL_BUILTIN(get_timer);
KWL_BUILTIN(game_end);
KWL_BUILTIN(draw_self);

namespace {

// The largest top-left corner that keeps a bouncer inside the room.
constexpr int32_t kBouncerRight = kRoomWidth - kSpriteSizes[sBouncer].width;
constexpr int32_t kBouncerBottom = kRoomHeight - kSpriteSizes[sBouncer].height;

}  // namespace

// Makes the instances, at the same places on every run.
KWL_EVENT(kwl_Object_oBench_Create_0) {
    line(1); self[frames_Run] = 0;
    line(2); self[time_Start] = 0;
    line(3); Call(random_set_seed, 1);
    line(4); for (Val i = 0; Lt(i, global[bench_Count]); i += 1) {
    line(5);     Call(instance_create_depth, Call(random_range, 0, kBouncerRight), Call(random_range, 0, kBouncerBottom), 0, oBouncer);
    line(6); }
}

// Times the frames after the warm-up from one step to the next, then prints
// their average and ends the game.
KWL_EVENT(kwl_Object_oBench_Step_0) {
    line(1); Val now = Call(get_timer);
    line(2); self[frames_Run] += 1;
    line(3); if (Eq(self[frames_Run], kBenchWarmupFrames)) self[time_Start] = now;
    line(4); if (Lt(self[frames_Run], kBenchWarmupFrames + kBenchFrames)) return;
    line(5); Val average = (now - self[time_Start]) / kBenchFrames / 1000;
    line(6); Console_Printf("Sprite benchmark: %d instances, average frame time %.2f ms over %d frames\n", ToInt(global[bench_Count]), ToReal(average), kBenchFrames);
    line(7); Call(game_end);
}

KWL_EVENT(kwl_Object_oBouncer_Create_0) {
    line(1); self[speed_H] = Call(choose, -1, 1) * Call(random_range, 1, 4);
    line(2); self[speed_V] = Call(choose, -1, 1) * Call(random_range, 1, 4);
}

KWL_EVENT(kwl_Object_oBouncer_Step_0) {
    line(1); self[x] += self[speed_H];
    line(2); self[y] += self[speed_V];
    line(3); if ((Lt(self[x], 0) && Lt(self[speed_H], 0)) || (Gt(self[x], kBouncerRight) && Gt(self[speed_H], 0))) self[speed_H] = -self[speed_H];
    line(4); if ((Lt(self[y], 0) && Lt(self[speed_V], 0)) || (Gt(self[y], kBouncerBottom) && Gt(self[speed_V], 0))) self[speed_V] = -self[speed_V];
}

KWL_EVENT(kwl_Object_oBouncer_Draw_0) {
    line(1); Call(draw_self);
}
