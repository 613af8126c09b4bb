// The stand-in package with bare player objects: the player parent's set-up,
// animation end and room end left out, and the input object's reading of the
// keyboard into the players' flags, for tests that run player scripts on
// player instances they give every variable themselves.
#pragma once

#include "game/package/GamePackage.h"

namespace gametest {

inline game::PackageOptions BarePlayers() {
    game::PackageOptions options;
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
