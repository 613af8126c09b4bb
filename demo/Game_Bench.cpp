// The benchmark room's objects: the controller makes the instances, times
// the frames and prints their average before it ends the game; each bouncer
// moves, bounces off the room's edges and draws itself.
#include "demo/DemoAssets.h"
#include "runner/base/Console.h"
#include "demo/DemoNames.h"

using namespace demo;


namespace {

// The largest top-left corner that keeps a bouncer inside the room.
constexpr int32_t kBouncerRight = kBenchRoomWidth - kSpriteSizes[sBouncer].width;
constexpr int32_t kBouncerBottom = kBenchRoomHeight - kSpriteSizes[sBouncer].height;

}  // namespace

// Sizes the window and the application surface to the room, then makes the
// instances, at the same places on every run.
KWL_EVENT(kwl_Object_oBench_Create_0) {
    Call(fn::window_set_size, kBenchRoomWidth, kBenchRoomHeight);
    Call(fn::surface_resize, self[application_surface], kBenchRoomWidth, kBenchRoomHeight);
    self[frames_Run] = 0;
    self[time_Start] = 0;
    Call(fn::random_set_seed, 1);
    for (Val i = 0; Lt(i, global[g::bench_Count]); i += 1) {
        Call(fn::instance_create_depth, Call(fn::random_range, 0, kBouncerRight), Call(fn::random_range, 0, kBouncerBottom), 0, oBouncer);
    }
}

// Times the frames after the warm-up from one step to the next, then prints
// their average and ends the game.
KWL_EVENT(kwl_Object_oBench_Step_0) {
    Val now = Call(fn::get_timer);
    self[frames_Run] += 1;
    if (Eq(self[frames_Run], kBenchWarmupFrames)) self[time_Start] = now;
    if (Lt(self[frames_Run], kBenchWarmupFrames + kBenchFrames)) return;
    Val average = (now - self[time_Start]) / kBenchFrames / 1000;
    Console_Printf("Sprite benchmark: %d instances, average frame time %.2f ms over %d frames\n", ToInt(global[g::bench_Count]), ToReal(average), kBenchFrames);
    Call(fn::game_end);
}

KWL_EVENT(kwl_Object_oBouncer_Create_0) {
    self[speed_H] = Call(fn::choose, -1, 1) * Call(fn::random_range, 1, 4);
    self[speed_V] = Call(fn::choose, -1, 1) * Call(fn::random_range, 1, 4);
}

KWL_EVENT(kwl_Object_oBouncer_Step_0) {
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    if ((Lt(self[x], 0) && Lt(self[speed_H], 0)) || (Gt(self[x], kBouncerRight) && Gt(self[speed_H], 0))) self[speed_H] = -self[speed_H];
    if ((Lt(self[y], 0) && Lt(self[speed_V], 0)) || (Gt(self[y], kBouncerBottom) && Gt(self[speed_V], 0))) self[speed_V] = -self[speed_V];
}

KWL_EVENT(kwl_Object_oBouncer_Draw_0) {
    Call(fn::draw_self);
}
