// Stage 7, s7. The room routine enters the room with the camera holding the
// players at the bottom of the view and then sets a strong wind to the right.
// The instance routines make their instances numbered comet shards, bonus
// warps, a bucket mover and a forced despawn zone that both act on the placed
// instance marking the bucket's destination, a day-night start time, stage-
// type zones, weather zones that change the sky, a background layer and a
// cloud coin holder; one instance is there only while a player's pause frames
// are pending (the players came back through a warp).
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance that marks where the bucket mover puts the bucket.
constexpr int32_t kBucketDestination = 103358;
// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 103610;
constexpr int32_t kBackFromBonus2 = 103611;
// The sky colours the weather zones ease towards (red in the low byte) and
// the day-night times they hand on.
constexpr double kDuskSky = 10509228, kSunsetSky = 7763681, kNightSky = 6372918;
constexpr double kDusk = 5.0 / 34, kSunset = 2.0 / 17;

void Sky(kwl::Frame& f, double colour, double time) {
    f.self[backgroundColour] = colour;
    f.self[newTime] = time;
}

}  // namespace

KWL_ROOM(kwl_Room_s7_Create) {
    Call(room_Enter, 10, 0);
    global[g::weather_Wind] = 50;
}

KWL_ROOM_CC(kwl_RoomCC_s7_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s7_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s7_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s7_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s7_4_Create) { Warp(*this, a::s7b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s7_5_Create) { Warp(*this, a::s7b1, kBackFromBonus1); }

// Routine 6: the bucket goes where the marker stands.
KWL_ROOM_CC(kwl_RoomCC_s7_6_Create) {
    self[moveTo_X] = Of(Inst(kBucketDestination))[x];
    self[moveTo_Y] = Of(Inst(kBucketDestination))[y];
}

// Routine 7: the zone sends the marker away, then removes itself.
KWL_ROOM_CC(kwl_RoomCC_s7_7_Create) {
    self[target_Object] = Inst(kBucketDestination);
    self[selfdestruct] = 1;
}

// Routine 8: the day-night cycle starts at 2/17.
KWL_ROOM_CC(kwl_RoomCC_s7_8_Create) { self[timeOfDay] = kSunset; }
KWL_ROOM_CC(kwl_RoomCC_s7_9_Create) { self[coinNumber] = 1; }

// Routine 10: kept only while player 0's or player 1's pause frames are
// pending, as they are when the players return through a warp.
KWL_ROOM_CC(kwl_RoomCC_s7_10_Create) {
    if (!IsTrue(global[g::player_PauseFrames][0]) && !IsTrue(global[g::player_PauseFrames][1])) {
        Call(object_Destroy);
    }
}

KWL_ROOM_CC(kwl_RoomCC_s7_11_Create) { self[coinType] = Obj(a::oCloudCoin); }
KWL_ROOM_CC(kwl_RoomCC_s7_12_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s7_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s7_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s7_17_Create) { Sky(*this, kDuskSky, kDusk); }
KWL_ROOM_CC(kwl_RoomCC_s7_18_Create) { Sky(*this, kSunsetSky, kSunset); }

// Routine 19: night falls, easing ten times slower than the zone's own speeds.
KWL_ROOM_CC(kwl_RoomCC_s7_19_Create) {
    self[backgroundColour] = kNightSky;
    self[backlightIntensity] = 1.25;
    self[speed_BacklightIntensity] *= 0.1;
    self[darkness] = 15;
    self[speed_Darkness] *= 0.1;
    self[spotlight] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s7_20_Create) {
    self[image_alpha] = 0.02;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = 1.5;
    self[scrollSpeedY] = 0.1;
}

KWL_ROOM_CC(kwl_RoomCC_s7_21_Create) { Sky(*this, kDuskSky, kDusk); }
KWL_ROOM_CC(kwl_RoomCC_s7_22_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s7_23_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s7_24_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s7_25_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s7_26_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s7_27_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s7_28_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s7_29_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s7_30_Create) { self[type] = 7; }
