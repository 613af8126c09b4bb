// The instance routines several rooms share.
#include "game/rooms/RoomCode.h"

#include "game/assets/Assets.h"

namespace roomcode {

// Only stores settings on the calling frame's instance; nothing is released here.
void Spawner(kwl::Frame& f, const Release& r, const Val& spawnAt) {
    constexpr double kReleases = 6;
    f.self[target_Object] = Obj(game::assets::oRaybow);
    f.self[spawn_LinkID] = r.linkId;
    f.self[spawnX] = spawnAt;
    f.self[spawn_Count] = kReleases;
    f.self[spawn_TimeOut] = r.timeOut;
    f.self[spawnDirection_H] = r.directionH;
    f.self[spawnDistance_H] = r.distanceH;
    f.self[spawnDirection_V] = r.directionV;
    f.self[spawnDistance_V] = r.distanceV;
}

void SwayingLayer::Run() {
    Lines();
    // The random draws run in this order, so swapping them changes what a given generator state
    // yields.
    self[sinOffset] = self[x] + IRandomRange(1, 600);
    self[sinHeight] = IRandomRange(25, 32);
    // A whole number is drawn, then scaled: 4 gives about 0.4.
    self[speed_H] = IRandomRange(3, 5) * 0.1;
    self[customScroll] = 1;
}

}  // namespace roomcode
