// Stage 55, s55. The room routine enters the room as stage type 4, which the
// room entry settles from the room, with no countdown. The instance routines
// number its comet shards, set a stage-type zone, three water bodies, a bonus
// warp, two hidden instances, the depth of two background layers and the
// day-night start time; the last two program its tutorial ghosts, partners
// that show the Turtle carried and thrown in its shell and the Duck's
// piggyback throw (each queue entry as in s1.cpp).
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed ghosts of routines 15 and 16.
constexpr int32_t kGhost15 = 118930;
constexpr int32_t kGhost16 = 118931;
// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 119025;

// Hidden for good: spawning in keeps it invisible.
void Hidden(kwl::Frame& f) {
    f.self[hide] = 1;
    f.self[visible] = 0;
}

}  // namespace

KWL_ROOM(kwl_Room_s55_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s55_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s55_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s55_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s55_3_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s55_4_Create) { self[waterType] = 2; }

KWL_ROOM_CC(kwl_RoomCC_s55_5_Create) {
    self[target_Room] = Rm(a::s55b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}

KWL_ROOM_CC(kwl_RoomCC_s55_6_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s55_7_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s55_8_Create) { Hidden(*this); }
KWL_ROOM_CC(kwl_RoomCC_s55_9_Create) { Hidden(*this); }
KWL_ROOM_CC(kwl_RoomCC_s55_10_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s55_11_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s55_12_Create) { self[bgParallaxDepth] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s55_13_Create) { self[bgParallaxDepth] = 6; }

// Routine 14: the day-night cycle starts at 9/17 of the day.
KWL_ROOM_CC(kwl_RoomCC_s55_14_Create) { self[timeOfDay] = 9.0 / 17; }

KWL_ROOM_CC(kwl_RoomCC_s55_15_Create) {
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

KWL_ROOM_CC(kwl_RoomCC_s55_16_Create) {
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
