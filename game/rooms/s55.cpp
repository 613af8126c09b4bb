// Stage 55, s55: its two tutorial ghosts, partners that show the Turtle
// carried and thrown in its shell and the Duck's piggyback throw (each queue
// entry as in s1.cpp).
#include "game/rooms/RoomCode.h"

namespace {

// The placed ghosts of routines 15 and 16.
constexpr int32_t kGhost15 = 118930;
constexpr int32_t kGhost16 = 118931;

}  // namespace

KWL_EVENT(kwl_RoomCC_s55_15_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 90);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Somersault"_s, 1, 1, 1, 0, -3, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Idle_Carried"_s, 1, 1, 1, 0, 0, -1, 120);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 0, -5.04, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 0, 9999, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 3.0749999999999997, -1, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, -3.0749999999999997, -1.75, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 0, 9999, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Jump"_s, 1, 1, 1, 0.175, -5.88, -1, 24);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = 20;
    self[noReset] = 1;
    self[triggerDistance] = 150;
    self[linkedWith] = Inst(kGhost16);
}

KWL_EVENT(kwl_RoomCC_s55_16_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle"_s, 1, 1, 1, 0, 0, -1, 90);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Piggyback"_s, 1, 1, 1, 0, 0, -1, 75);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Piggyback"_s, 1, 1, 1, 0, 0, -1, 51);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Jump_Piggyback"_s, 1, 1, 1, 0, -5.04, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Throw_Right_Piggyback"_s, 1, 1, 1, 0, 9999, -1, 36);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Fall"_s, 1, 1, 1, 0, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Jump"_s, 1, 1, 1, 0, -6.4399999999999995, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle"_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = 30;
    self[noReset] = 1;
    self[triggerDistance] = 150;
    self[linkedWith] = Inst(kGhost15);
    self[depth] -= 100;
}
