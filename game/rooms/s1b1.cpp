// Bonus room 1 of stage 1, s1b1: a 40-second bonus with the stage panel's
// settings and its tutorial ghost's demonstration, the Duck's charged attack
// and jump (each queue entry as in s1.cpp).
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s1b1_Create) { Call(room_Enter, 4, 40); }

// Routine 0: the stage panel.
KWL_ROOM_CC(kwl_RoomCC_s1b1_0_Create) {
    self[menuPos] = 10;
    self[menuType] = 422;
}

KWL_ROOM_CC(kwl_RoomCC_s1b1_1_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Attack"_s, 1, 1, 1, 0.25, 0, "ATTACK"_s, 24);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "ChargeAttack"_s, 1, 1, 1, 0, 0, "ATTACK"_s, 60);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 2.9, 0, "ATTACK"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 2.9, -5.739999999999999, -1, 60);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 2.9, 0, -1, 120);
    self[triggerDistance] = 150;
}
