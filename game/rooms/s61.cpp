// Stage 61, s61, the first stage of a new game. The room routine reports the
// achievement of the game mode once the run's event 8 has reached 2. The
// instance routines give the egg props their event numbers, set the room's
// day-night time, and set up two weather zones and a prop by the state of
// events 8 and 4: with both under way the weather zones keep their defaults,
// and once event 8 is under way the prop removes itself.
//
// The routines stand line for line as their source numbers its statements:
// their records report those lines.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The achievements of the game modes: the solo modes 1 and 2, and every
// other mode.
constexpr double kAchievementSolo1 = 32;
constexpr double kAchievementSolo2 = 33;
constexpr double kAchievementOther = 1;

}  // namespace

// Each case of the mode stands on a line of its own, as the source has it.
KWL_ROOM(kwl_Room_s61_Create) {
    Call(room_Enter, 4, 0);
    if (!Ge(global[g::array_Events][8], 2)) return;
    const Val mode = global[g::mode_Solo];
    if (Eq(mode, 1)) { Call(achievement_Update, kAchievementSolo1, undefined); return; }
    if (Eq(mode, 2)) { Call(achievement_Update, kAchievementSolo2, undefined); return; }
    Call(achievement_Update, kAchievementOther, undefined);
}

KWL_ROOM_CC(kwl_RoomCC_s61_0_Create) { self[timeOfDay] = 4.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s61_1_Create) { self[event] = 14; }
KWL_ROOM_CC(kwl_RoomCC_s61_2_Create) { self[event] = 13; }
KWL_ROOM_CC(kwl_RoomCC_s61_3_Create) { self[event] = 12; }
KWL_ROOM_CC(kwl_RoomCC_s61_4_Create) { self[event] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s61_5_Create) { self[event] = 15; }
KWL_ROOM_CC(kwl_RoomCC_s61_6_Create) { self[event] = 16; }
KWL_ROOM_CC(kwl_RoomCC_s61_7_Create) { self[event] = 17; }
KWL_ROOM_CC(kwl_RoomCC_s61_8_Create) { self[event] = 18; }
KWL_ROOM_CC(kwl_RoomCC_s61_9_Create) { self[event] = 19; }

// A dark, stormy weather zone, unless events 8 and 4 are both under way
// (event 4 is looked at only once event 8 is).
KWL_ROOM_CC(kwl_RoomCC_s61_10_Create) {
    if (IsTrue(global[g::array_Events][8]) && IsTrue(global[g::array_Events][4])) return;
    self[newTime] = 1.0 / 17;
    self[darkness] = 40;
    self[spotlight] = 0;
    self[lightning] = 2;
    self[wind] = -50;
    self[rain] = 80;
}

// The prop takes its sprite, and goes once event 8 is under way.
KWL_ROOM_CC(kwl_RoomCC_s61_11_Create) {
    self[sprite_index] = Spr(a::kSpriteS61Prop);
    if (IsTrue(global[g::array_Events][8])) Call(fn::instance_destroy);
}

// A windy zone whose wind eases in ten times faster, on the same condition
// as routine 10.
KWL_ROOM_CC(kwl_RoomCC_s61_12_Create) {
    if (IsTrue(global[g::array_Events][8]) && IsTrue(global[g::array_Events][4])) return;
    self[wind] = 50;
    self[speed_Wind] *= 10;
}

KWL_ROOM_CC(kwl_RoomCC_s61_13_Create) { self[event] = 11; }
