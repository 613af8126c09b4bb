// Stage 1, s1. The room routine enters the room as an ordinary stage, settles
// the tutorial's outcome without saving and sets the backlight. The instance
// routines make their instances stage-type zones, bonus warps, a room warp,
// numbered comet shards, a day-night start time, a forced despawn zone, a
// platform setting and instances the randomizer leaves alone; one instance
// removes itself once the run's first event has reached 2.
//
// The tutorial ghosts: each ghost routine fills its ghost's
// action queue with the steps of one demonstration and then sets how the
// ghost starts and replays. A step is nine values: the character ("LOOP"
// marks where the demonstration repeats), the pose ("" lets the ghost pose
// itself from its motion), the horizontal scale, the vertical scale and the
// animation speed (1 in every step here), the horizontal speed, the vertical
// speed (0 keeps the current one), the prompt (-1 for none) and the frames
// the step lasts. The four ghosts that play in pairs name their partner.
// Routine 14 sets up the forced despawn zone that removes the ghost of
// routine 13 once a player reaches it.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed ghost of routine 13, and those of routines 26 to 29.
constexpr int32_t kGhost13 = 100582;
constexpr int32_t kGhost26 = 100580;
constexpr int32_t kGhost27 = 100581;
constexpr int32_t kGhost28 = 100583;
constexpr int32_t kGhost29 = 100584;

}  // namespace

// Routine 10: the Duck attacks to the right and back to the left.
KWL_ROOM_CC(kwl_RoomCC_s1_10_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, 0, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, 0, 0, "ATTACK"_s, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0.5, 0, "ATTACK"_s, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Attack"_s, 1, 1, 1, 1.5, 0, "ATTACK"_s, 24);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Attack"_s, 1, 1, 1, 0.5, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, "ATTACK"_s, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Attack"_s, -1, 1, 1, -0.5, 0, "ATTACK"_s, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Attack"_s, -1, 1, 1, -1.5, 0, "ATTACK"_s, 24);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Attack"_s, -1, 1, 1, -0.5, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, -1, 1, 1, 0, 0, -1, 1);
    self[noReset] = 1;
    self[triggerDistance] = 150;
}

// Routine 11: the Duck runs right and jumps, stops, then runs left and jumps lower.
KWL_ROOM_CC(kwl_RoomCC_s1_11_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0.3625, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0.725, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 1.45, 0, "JUMP"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 1.45, -5.739999999999999, "JUMP"_s, 33);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 1.45, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0.725, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0.3625, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -0.3625, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -0.725, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -1.45, 0, "JUMP"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -1.45, -3.78, "JUMP"_s, 33);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -1.45, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -0.725, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -0.3625, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[noReset] = 1;
    self[triggerDistance] = 150;
}

// Routine 12: the Duck falls, then jumps and glides.
KWL_ROOM_CC(kwl_RoomCC_s1_12_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, global[g::gravity] * 3, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Glide"_s, 1, 1, 1, 0, -5.18, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Glide"_s, 1, 1, 1, 0, 0, "GLIDE"_s, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Glide"_s, 1, 1, 1, 0, 0, "GLIDE"_s, 39);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = -20;
    self[noReset] = 1;
    self[triggerDistance] = 150;
}

// Routine 13: the Turtle jumps and ground-pounds; no loop step.
KWL_ROOM_CC(kwl_RoomCC_s1_13_Create) {
    self[y] += 10;
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, 1, 1, 1, 0, -5.04, -1, 21);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "GroundPound"_s, 1, 1, 1, 0, 0, "GROUNDPOUND"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 5, "GROUNDPOUND"_s, 54);
    self[promptDirection] = 1;
    self[promptPosition] = -20;
    self[noReset] = 1;
    self[triggerDistance] = 100;
}

// Routine 26: the Turtle walks right, waits for a piggyback, jumps and somersaults for the throw, and walks back.
KWL_ROOM_CC(kwl_RoomCC_s1_26_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0.58, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, "PIGGYBACK"_s, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Jump"_s, 1, 1, 1, 0, -5.04, -1, 24);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Jump"_s, 1, 1, 1, 0, -5.04, -1, 1);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Somersault"_s, 1, 1, 1, 0, -5.6, "THROW"_s, 21);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Somersault"_s, 1, 1, 1, 0, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, -0.58, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = 20;
    self[noReset] = 1;
    self[triggerDistance] = 150;
    self[linkedWith] = Inst(kGhost29);
}

// Routine 27: the Duck tags and somersaults backwards, is carried and thrown up.
KWL_ROOM_CC(kwl_RoomCC_s1_27_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, "TAGTEAM"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Somersault_Reverse"_s, 1, 1, 1, -0.435, -4.199999999999999,
         "TAGTEAM"_s, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Carried"_s, 1, 1, 1, 1.0875, -2.0999999999999996, -1, 15);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Carried"_s, 1, 1, 1, 0, 0, -1, 45);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Carried"_s, 1, 1, 1, 0, -5.04, -1, 24);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Carried"_s, 1, 1, 1, 0, 0, -1, 1);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Throw_Up_Carried"_s, 1, 1, 1, 0.05, -1.4, -1, 21);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 48);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 30);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = 20;
    self[noReset] = 1;
    self[triggerDistance] = 167;
    self[linkedWith] = Inst(kGhost28);
}

// Routine 28: the Turtle somersaults, is carried, slides right in its shell and walks back.
KWL_ROOM_CC(kwl_RoomCC_s1_28_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 36);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Somersault"_s, 1, 1, 1, 0, -3, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Idle_Carried"_s, 1, 1, 1, 0, 0, -1, 120);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 2.35, 0, -1, 33);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 2.35, 0, -1, 15);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 1.45, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 0.725, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, "Shell"_s, 1, 1, 1, 0, 0, -1, 90);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, -1, 1, 1, -1.45, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, -1, 1, 1, -2.35, 0, -1, 48);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, -1, 1, 1, -1.45, 0, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Turtle"_s, ""_s, 1, 1, 1, 0, 0, -1, 60);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = 20;
    self[noReset] = 1;
    self[triggerDistance] = 150;
    self[linkedWith] = Inst(kGhost27);
}

// Routine 29: the Duck rides piggyback and throws, runs right, jumps and runs back.
KWL_ROOM_CC(kwl_RoomCC_s1_29_Create) {
    Val queue = self[queue_Action];
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, "PIGGYBACK"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Piggyback"_s, 1, 1, 1, 0, 0, "PIGGYBACK"_s, 75);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Piggyback"_s, 1, 1, 1, 0, 0, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Idle_Piggyback"_s, 1, 1, 1, 0, 0, "ATTACK"_s, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, "Throw_Right_Piggyback"_s, 1, 1, 1, 0, 0, "ATTACK"_s, 45);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, "ATTACK"_s, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 1.45, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 2.35, 0, -1, 18);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 2.35, -5.04, "JUMP"_s, 30);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 2.35, 0, "JUMP"_s, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, -6.86, "JUMP"_s, 48);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 0, 0, -1, 51);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -1.45, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -2.35, 0, -1, 12);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -2.35, 0, -1, 42);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, -1.45, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, -1, 1, 1, 0, 0, -1, 5);
    Call(fn::ds_queue_enqueue, queue, "Duck"_s, ""_s, 1, 1, 1, 1.45, 0, -1, 6);
    Call(fn::ds_queue_enqueue, queue, "LOOP"_s, ""_s, 1, 1, 1, 0, 0, -1, 1);
    self[promptDirection] = 1;
    self[promptPosition] = 20;
    self[noReset] = 1;
    self[triggerDistance] = 150;
    self[linkedWith] = Inst(kGhost26);
    self[depth] -= 100;
}

// Routine 14: the zone destroys the ghost of routine 13.
KWL_ROOM_CC(kwl_RoomCC_s1_14_Create) {
    self[target_Object] = Inst(kGhost13);
    self[target_Destroy] = 1;
}

// ---- the room and its other placed instances ----

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 101041;
constexpr int32_t kBackFromBonus3 = 100796;
constexpr int32_t kBackFromBonus2 = 100797;
// Where the warp into the secret exit room puts the players.
constexpr double kSecretExitX = 25, kSecretExitY = 135;
// The zones' stage types, and the panel's placements and texts.
constexpr double kHorizontal = 5, kAscending = 7, kDescending = 8;
// A platform setting the moving-platform and hook scripts treat apart.
constexpr double kNoSnapAtAll = 9999;

void Zone(kwl::Frame& f, double kind) { f.self[type] = kind; }

}  // namespace

KWL_ROOM(kwl_Room_s1_Create) {
    Call(room_Enter, 4, 0);
    // The tutorial's outcome is settled without saving the game.
    Call(tutorial_Outcome, 0);
    global[g::weather_BacklightIntensity] = 0.9;
}

// Routine 0: the day-night cycle starts at 9/34.
KWL_ROOM_CC(kwl_RoomCC_s1_0_Create) { self[timeOfDay] = 9.0 / 34; }

// Routine 1: gone once the first event has reached 2 (never while it is unset).
KWL_ROOM_CC(kwl_RoomCC_s1_1_Create) {
    if (Ge(global[g::array_Events][0], 2)) Call(object_Destroy);
}

KWL_ROOM_CC(kwl_RoomCC_s1_2_Create) { Zone(*this, kAscending); }
KWL_ROOM_CC(kwl_RoomCC_s1_3_Create) { Zone(*this, kHorizontal); }
KWL_ROOM_CC(kwl_RoomCC_s1_4_Create) { Zone(*this, kHorizontal); }
KWL_ROOM_CC(kwl_RoomCC_s1_5_Create) { Zone(*this, kAscending); }
KWL_ROOM_CC(kwl_RoomCC_s1_6_Create) { Zone(*this, kAscending); }
KWL_ROOM_CC(kwl_RoomCC_s1_7_Create) { Zone(*this, kHorizontal); }
KWL_ROOM_CC(kwl_RoomCC_s1_8_Create) { Zone(*this, kAscending); }
KWL_ROOM_CC(kwl_RoomCC_s1_9_Create) { Zone(*this, kHorizontal); }

KWL_ROOM_CC(kwl_RoomCC_s1_15_Create) { self[noSnap] = kNoSnapAtAll; }

KWL_ROOM_CC(kwl_RoomCC_s1_16_Create) {
    self[target_Room] = Rm(a::s1b1);
    self[target_WarpBack] = Inst(kBackFromBonus1);
}

KWL_ROOM_CC(kwl_RoomCC_s1_17_Create) { self[canRandomize] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s1_18_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s1_19_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s1_20_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s1_21_Create) { self[coinNumber] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s1_22_Create) {
    self[target_Room] = Rm(a::s1b3);
    self[target_WarpBack] = Inst(kBackFromBonus3);
}

KWL_ROOM_CC(kwl_RoomCC_s1_23_Create) { self[canRandomize] = 0; }

// Routine 24: the warp into the secret exit room, which leaves the stage
// timer running on.
KWL_ROOM_CC(kwl_RoomCC_s1_24_Create) {
    self[target_Room] = Rm(a::s1x);
    self[target_X] = kSecretExitX;
    self[target_Y] = kSecretExitY;
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s1_25_Create) {
    self[target_Room] = Rm(a::s1b2);
    self[target_WarpBack] = Inst(kBackFromBonus2);
}

// Routines 30 to 41: zones that also set the stage panel's text and placement.
KWL_ROOM_CC(kwl_RoomCC_s1_30_Create) {
    self[menuPos] = 9;
    self[menuType] = 420;
}
KWL_ROOM_CC(kwl_RoomCC_s1_31_Create) {
    self[menuPos] = 10;
    self[menuType] = 423;
}
KWL_ROOM_CC(kwl_RoomCC_s1_32_Create) {
    self[menuPos] = 10;
    self[menuType] = 424;
}
KWL_ROOM_CC(kwl_RoomCC_s1_33_Create) {
    Zone(*this, kAscending);
    self[menuPos] = 10;
    self[menuType] = 426;
}
KWL_ROOM_CC(kwl_RoomCC_s1_34_Create) { Zone(*this, kAscending); }
KWL_ROOM_CC(kwl_RoomCC_s1_35_Create) { Zone(*this, kAscending); }
KWL_ROOM_CC(kwl_RoomCC_s1_36_Create) { Zone(*this, kHorizontal); }
KWL_ROOM_CC(kwl_RoomCC_s1_37_Create) {
    Zone(*this, kAscending);
    self[menuType] = 421;
}
KWL_ROOM_CC(kwl_RoomCC_s1_38_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s1_39_Create) { Zone(*this, kDescending); }
KWL_ROOM_CC(kwl_RoomCC_s1_40_Create) { self[menuPos] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s1_41_Create) {
    Zone(*this, kAscending);
    self[menuPos] = 9;
    self[menuType] = 425;
}
