// The first stage, s1: entered as an ordinary stage (its layout decides
// whether it runs across or up), with the tutorial's outcome settled and the
// weather's backlight set for the stage.
#include "game/names/Names.h"

KWL_EVENT(kwl_Room_s1_Create) {
    Call(room_Enter, 4, 0);
    // Never saves here: the argument 0 leaves the save to the tutorial's end.
    Call(tutorial_Outcome, 0);
    global[g::weather_BacklightIntensity] = 0.9;
}
