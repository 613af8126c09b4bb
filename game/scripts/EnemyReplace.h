// Swapping an enemy for an instance of another kind in its place: the
// despawn of a pushed enemy and a projectile's hit on a still one both leave
// a fresh enemy that takes over the old one's spawn record.
#pragma once

#include "game/names/Names.h"

namespace game::enemy {

// Creates an instance of object at self's position on the "Enemies" layer,
// runs its room start and gives it self's depth, origin and spawn state;
// returns the new instance. Self is the enemy being replaced.
Val Replace(kwl::Frame& f, int32_t object);

}  // namespace game::enemy
