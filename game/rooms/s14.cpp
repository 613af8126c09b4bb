// Stage 14, s14. The room routine enters the room as an ordinary stage and
// then sets the fog and a strong wind to the left. The instance routines make
// their instances numbered comet shards, spawners that release stingrays in
// two linked groups, two forced despawn zones that mark every stingray to
// destroy itself, bonus warps (the one to s14b3 names the shard that room
// holds), stage-type zones, background layers drifting left at their own
// speeds and a day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 103055;
constexpr int32_t kBackFromBonus3 = 103056;
constexpr int32_t kBackFromBonus2 = 103057;
// The shard that lies in s14b3.
constexpr double kShardInBonus3 = 4;

void StingrayZone(kwl::Frame& f) {
    f.self[target_Object] = Obj(a::oRaybow);
    f.self[target_Selfdestruct] = 1;
    f.self[selfdestruct] = 1;
}

void Zone(kwl::Frame& f, double kind) {
    f.self[dontDestroy] = 1;
    f.self[type] = kind;
}

}  // namespace

KWL_ROOM(kwl_Room_s14_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Fog] = 80;
    global[g::weather_Wind] = -50;
    // The raybow flock and the ship's family read their distance class from
    // their parent's name, so the camera places them and their events' drift
    // shows.
    for (int32_t family : {a::kRaybowFamily, a::kShipFamily}) {
        for (auto layer : With(Obj(family))) self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::oBackground_4_Raybow));
    }
}

KWL_ROOM_CC(kwl_RoomCC_s14_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s14_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s14_2_Create) { Spawner(*this, kGroup1, Val(100)); }
KWL_ROOM_CC(kwl_RoomCC_s14_3_Create) { self[coinNumber] = 3; }
// Routines 4 and 11 release 200 to the right of where their spawner stands,
// routine 7 right where it stands.
KWL_ROOM_CC(kwl_RoomCC_s14_4_Create) { Spawner(*this, kGroup1, self[x] + 200); }
KWL_ROOM_CC(kwl_RoomCC_s14_5_Create) { StingrayZone(*this); }
KWL_ROOM_CC(kwl_RoomCC_s14_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s14_7_Create) { Spawner(*this, kGroup2, self[x]); }
KWL_ROOM_CC(kwl_RoomCC_s14_8_Create) { StingrayZone(*this); }
KWL_ROOM_CC(kwl_RoomCC_s14_9_Create) {
    Warp(*this, a::s14b3, kBackFromBonus3);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = kShardInBonus3;
}
KWL_ROOM_CC(kwl_RoomCC_s14_10_Create) { Warp(*this, a::s14b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s14_11_Create) { Spawner(*this, kGroup1, self[x] + 200); }
KWL_ROOM_CC(kwl_RoomCC_s14_12_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s14_13_Create) { Zone(*this, 8); }
KWL_ROOM_CC(kwl_RoomCC_s14_14_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s14_15_Create) { Zone(*this, 8); }
KWL_ROOM_CC(kwl_RoomCC_s14_16_Create) { Zone(*this, 6); }
KWL_ROOM_CC(kwl_RoomCC_s14_17_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s14_18_Create) { Zone(*this, 6); }
KWL_ROOM_CC(kwl_RoomCC_s14_19_Create) { Zone(*this, 8); }
KWL_ROOM_CC(kwl_RoomCC_s14_20_Create) { Warp(*this, a::s14b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s14_21_Create) { self[scrollSpeedX] = -0.7; }
KWL_ROOM_CC(kwl_RoomCC_s14_22_Create) { self[scrollSpeedX] = -0.6; }
KWL_ROOM_CC(kwl_RoomCC_s14_23_Create) { self[scrollSpeedX] = -0.5; }
KWL_ROOM_CC(kwl_RoomCC_s14_24_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_s14_25_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s14_26_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s14_27_Create) { self[scrollSpeedX] = -0.075; }
KWL_ROOM_CC(kwl_RoomCC_s14_28_Create) { self[scrollSpeedX] = -0.25; }
// Routine 29: the day-night cycle starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_s14_29_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s14_30_Create) { self[scrollSpeedX] = -0.75; }
KWL_ROOM_CC(kwl_RoomCC_s14_31_Create) { self[scrollSpeedX] = -0.8; }
