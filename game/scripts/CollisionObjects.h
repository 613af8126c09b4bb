// The assets the collision scripts name, by the asset table's
// constants: what each is to these scripts.
#pragma once

#include <stdint.h>

#include "game/assets/Assets.h"

namespace game::collision {

// The four collision families gathered into an actor's list_collisions, in
// the order they are gathered; the first is also the default object of the
// position correction.
using game::assets::kSolidFamily;
using game::assets::kFamilyOneWayTop;
using game::assets::kFamilyOneWayWall;
using game::assets::kOneWaySlope;
constexpr int32_t kFamilies[] = {kSolidFamily, kFamilyOneWayTop, kFamilyOneWayWall, kOneWaySlope};
// One-way slopes (collisionType 4), probed on their own: kOneWaySlope.
// Solids: step probes after a wall hit, ceiling corners, the object moved
// against after a vertical hit.
using game::assets::pCollision_Solid;
// Ground: every collision instance (pCollision).
using game::assets::pCollision;
using game::assets::kMovingPlatforms;
// The attack pillars' platforms, which carry a rider down as well as up.
using game::assets::pPlatform_AttackPillar;
using game::assets::kPlayerBarrier;
// Gravity zones; the solid a flipped player is pushed out of.
using game::assets::oSticky_H;
using game::assets::kFlipSolid;
// The side wall of the landing bump test.
using game::assets::oSticky_V;
// Slope sides, beside which a landing slides off.
using game::assets::kGlideGround;
// What the ground check probes: at the point, first and second; then beside.
using game::assets::kGroundFirst;
using game::assets::kGroundSecond;
using game::assets::kGroundProbe;
// The camera, which holds hardLockX and isMagnetised.
using game::assets::oCamera;
// The mounts compared with state_MOUNT_ID.
using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZader;
// The enemy base object that keeps its first landing among several contacts.
using game::assets::kEnemyHeavy;
// Effect objects: landing and trapdoor dust, enemy landing dust.
using game::assets::oEffect;
using game::assets::kEnemyDust;

// Sprites.
using game::assets::kSpriteDust;
using game::assets::kSpriteDustMount;
using game::assets::kSpriteEnemyDust;
using game::assets::kSpriteTrapdoorDust;
using game::assets::kSpriteTrapdoorOpen;
using game::assets::kSpriteTrapdoorHit;

// Sounds.
using game::assets::kSoundShellStop;
using game::assets::kSoundLanding;
using game::assets::kSoundLandingCompanion;
using game::assets::kSoundLandingTurtle;
using game::assets::kSoundTrapdoorOpen;
using game::assets::kSoundTrapdoorHit;
using game::assets::kSoundLand;

// ---- water, zones, climbing, trapdoors, platforms and rope bridges ----
// Water bodies; a second water object, passed over when its waterType is 2.
using game::assets::oWater;
using game::assets::kMovingWater;
// Zones: ice underfoot, and gusts (which make the ground icy too).
using game::assets::kIceZone;
using game::assets::kGustZone;
// Climbables: any, hanging bars, vertical surfaces.
using game::assets::kClimbable;
using game::assets::kClimbBlocker;
using game::assets::kClimbableVertical;
using game::assets::kHazard;
// What the trapdoor check looks for below an actor.
using game::assets::kTrapdoorBelow;
// The bucket, whose objects splash in front of the water.
using game::assets::oBucket;
// Enemy bases: one that never splashes into water.
using game::assets::kEnemyNoSplash;
// Splash effects: entering water, leaving the special water kind.
using game::assets::kSplash;
using game::assets::kSplashExit;
// Rope-bridge planks (whole and broken) and the child that follows each.
using game::assets::kPlank;
using game::assets::kPlankBroken;
using game::assets::kPlankChild;

using game::assets::kSpriteSplashBig;
using game::assets::kSpriteSplashSpecial;
using game::assets::kSpriteSplashSpecialExit;
using game::assets::kSpriteSplashRunning;
using game::assets::kSpriteSplashGroundPound;
using game::assets::kSpriteSplashStill;

using game::assets::kSoundSplashSpecialExit;
using game::assets::kSoundClimbGrab;
using game::assets::kSoundWaterExit;

}  // namespace game::collision
