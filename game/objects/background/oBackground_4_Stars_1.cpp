// The star layers of classes 4, 5 and 6: always fully lit.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oBackground_4_Stars_1_Create_0) {
    EventInherited();
    self[bgBacklight] = 1;
}

KWL_EVENT(kwl_Object_oBackground_5_Stars_1_Create_0) {
    EventInherited();
    self[bgBacklight] = 1;
}

KWL_EVENT(kwl_Object_oBackground_6_Stars_1_Create_0) {
    EventInherited();
    self[bgBacklight] = 1;
}
