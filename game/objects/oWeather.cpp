// The weather zone, oWeather, in its least form: the create event's
// defaults, which the rooms' instance routines replace or scale. -1 leaves
// the matching weather global as it is.
#include <initializer_list>

#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oWeather_Create_0) {
    for (kwl::Var* v : {&darkness, &fog, &lightning, &rain, &snow, &wind, &backgroundColour, &backlightIntensity,
                        &newTime}) {
        self[*v] = -1;
    }
    self[spotlight] = 0;
    self[speed_Darkness] = 1;
    self[speed_Fog] = 0.1;
    self[speed_Rain] = 1;
    self[speed_Snow] = 1;
    self[speed_Wind] = 0.1;
    self[speed_BackgroundColour] = 0.01;
    self[speed_BacklightIntensity] = 0.005;
}
