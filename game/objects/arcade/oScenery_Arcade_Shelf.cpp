// The arcade hub's shelf of action figures, oScenery_Arcade_Shelf: its frame
// shows how many moth huts the player has completed (coins paid in at least
// the coins required), chosen once at room start.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace {

constexpr int kHuts = 5;
constexpr double kShelfAlpha = 0.8;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Shelf_Create_0) {
    EventInherited();
    self[image_alpha] = kShelfAlpha;
    int complete = 0;
    for (int hut = kHuts - 1; hut >= 0; --hut) {
        if (Ge(global[g::array_MothHut][hut][0], global[g::array_MothHut][hut][1])) complete += 1;
    }
    self[image_index] = complete > 0 ? complete - 1 : 0;
}
