// The player stop, oStopPlayer: a still solid collider that blocks players
// on foot and riders of every mount alike.
#include "game/names/Names.h"

namespace {

// No mount has this id, so the stop counts for every rider.
constexpr double kNoMount = 9999;

}  // namespace

KWL_EVENT(kwl_Object_oStopPlayer_Create_0) {
    self[isInView] = 0;
    self[isDestructible] = 0;
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[ignoreMount] = kNoMount;
    self[collisionType] = 0;
}
