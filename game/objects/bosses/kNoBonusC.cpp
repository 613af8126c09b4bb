// The bouncing shot that the storm and the fifth boss fire: an enemy
// projectile, which the enemy batcher moves by its shot speed and bounces
// along the floor, leaving a trail. The bounce counts its trail down from
// the shot's creation, after what the projectile parent gives it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

// Frames to the first puff of the trail; the bounce spaces the later ones.
constexpr double kFirstTrail = 1;

}  // namespace

KWL_EVENT(kwl_Object_kNoBonusC_Create_0) {
    EventInherited();
    self[trailTimer] = kFirstTrail;
}
