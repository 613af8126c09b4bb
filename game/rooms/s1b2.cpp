// Bonus room 2 of stage 1, s1b2: a 40-second bonus entered with stage type 8,
// with a stage-type zone, the stage panel's settings and its tutorial
// ghost's demonstration, the Turtle's ground pound and drop dash to each
// side (each queue entry as in s1.cpp). The ghost is moved 10 pixels down
// first.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s1b2_Create) { Call(room_Enter, 8, 40); }

KWL_ROOM_CC(kwl_RoomCC_s1b2_0_Create) { self[type] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s1b2_1_Create) {
    self[y] += 10;
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, 1, 1, 1, 0, -5.04, -1, 21);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, 1, 1, 1, 0, 0, "GROUNDPOUND"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, 1, 1, 1, 0, 5, "GROUNDPOUND"_s, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "DropDash"_s, 1, 1, 1, 2.9375, 0, "DROPDASH"_s, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, -1, 1, 1, 0, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, -1, 1, 1, 0, -5.04, -1, 21);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, -1, 1, 1, 0, 0, "GROUNDPOUND"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, -1, 1, 1, 0, 5, "GROUNDPOUND"_s, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, -1, 1, 1, 0, 0, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "DropDash"_s, -1, 1, 1, -2.9375, 0, "DROPDASH"_s, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, -1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 6);
    self[promptDirection] = 1;
    self[promptPosition] = -20;
    self[noReset] = 1;
    self[triggerDistance] = 100;
}

// Routine 2: the stage panel.
KWL_ROOM_CC(kwl_RoomCC_s1b2_2_Create) {
    self[menuPos] = 10;
    self[menuType] = 427;
}
