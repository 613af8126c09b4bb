// The stand-in package with bare player objects: the player parent's set-up,
// animation end and room end left out, and the input object's reading of the
// keyboard into the players' flags, for tests that run player scripts on
// player instances they give every variable themselves.
#pragma once

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"

namespace gametest {

// Leaves out the set-up stages 1 and 14 place for themselves (their day-night
// controllers, stage types, collectibles and warps, and the return points of
// their bonus warps): the stage tests play in those rooms as plain stages and
// place what they look at themselves. The tutorial ghosts, the despawn zones
// and the stage events stay. No room holds the players, controllers and
// ground its kind gives it: the tests make the ones they look at.
// The first player the first map's rows place.
constexpr int32_t kFirstMapPlayer = 132536;
// The first player and the ground the first boss room's rows place.
constexpr int32_t kBossRoomPlayer = 104095;
constexpr int32_t kBossRoomGround[] = {104096, 104097, 104098, 104099, 104100};

inline void PlainStageRooms(game::PackageOptions& options) {
    options.bareRooms = true;
    for (int32_t code = 0; code <= 41; ++code) {
        if ((code >= 10 && code <= 14) || (code >= 26 && code <= 29)) continue;
        options.leftOutCode.insert({game::assets::s1, code});
    }
    for (int32_t code = 0; code <= 31; ++code) {
        if (code == 5 || code == 8) continue;
        options.leftOutCode.insert({game::assets::s14, code});
    }
    for (int32_t id : {101041, 100796, 100797, 101087, 103055, 103056, 103057}) options.leftOutIds.insert(id);
    // The first map's own first player, which brings the map's stage
    // manager: the tests on the map make the players they look at.
    options.leftOutIds.insert(kFirstMapPlayer);
    // The first boss room lays its own first player and ground: left out
    // too, the tests there make the players they look at, on no ground.
    options.leftOutIds.insert(kBossRoomPlayer);
    for (int32_t id : kBossRoomGround) options.leftOutIds.insert(id);
}

inline game::PackageOptions BarePlayers() {
    game::PackageOptions options;
    PlainStageRooms(options);
    // A stand-in that names no linked routine leaves the event without action.
    for (const char* routine :
         {"kwl_Object_pPlayer_Create_0", "kwl_Object_pPlayer_Other_5", "kwl_Object_pPlayer_Other_7",
          "kwl_Object_oInputs_Step_1"}) {
        options.standIns[routine] = "";
    }
    // The camera is a plain holder of the variables the scripts read and
    // write: it neither frames nor moves the view unless a test keeps it.
    for (const char* routine : {"kwl_Object_oCamera_Create_0", "kwl_Object_oCamera_Step_0",
                                "kwl_Object_oCamera_Step_2", "kwl_Object_oCamera_Draw_73"}) {
        options.standIns[routine] = "";
    }
    // Effect instances are bare too: tests that record calls see only those
    // of the code they run.
    for (const char* routine : {"kwl_Object_oEffect_Create_0", "kwl_Object_oEffect_Alarm_0", "kwl_Object_oEffect_Step_1",
                                "kwl_Object_oEffect_Other_7", "kwl_Object_oEffect_Draw_75"}) {
        options.standIns[routine] = "";
    }
    return options;
}

}  // namespace gametest
