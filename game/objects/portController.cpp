// The platform port controller, portController. Least form: its creation
// names the platform kind this build runs on; the console save and load
// services come with the platform services.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_portController_Create_0) {
    global[g::_platform] = "PC"_s;
}
