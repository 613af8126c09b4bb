// One dandelion seed: its drift with the wind (the chaos wind replaces the
// room's), a rising start and a random frame. The object batcher moves it.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oDandelion_Fluff_Create_0) {
    Val wind = global[g::weather_Wind];
    if (Ne(global[g::modifier_Chaos_WIND], 0)) wind = global[g::modifier_Chaos_WIND];
    self[windDir] = (wind + IRandomRange(-5, 5)) * 0.025;
    self[speed_V] = IRandomRange(-5, -1) * 0.1;
    self[image_index] = IRandomRange(0, self[image_number] - 1);
}
