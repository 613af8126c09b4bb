// The assets the collision scripts name, by their index in the game's
// package (the asset table lists each): what each is to these scripts.
#pragma once

#include <stdint.h>

namespace game::collision {

// The four collision families gathered into an actor's list_collisions, in
// the order they are gathered; the first is also the default object of the
// position correction.
constexpr int32_t kSolidFamily = 1241;
constexpr int32_t kFamilies[] = {1241, 1216, 1240, 564};
// One-way slopes (collisionType 4), probed on their own.
constexpr int32_t kOneWaySlope = 564;
// Solids: step probes after a wall hit, ceiling corners, the object moved
// against after a vertical hit.
constexpr int32_t kSolids = 1180;
// Ground: every collision instance (pCollision).
constexpr int32_t kGround = 1181;
constexpr int32_t kMovingPlatforms = 1211;
constexpr int32_t kPlayerBarrier = 1133;
// Gravity zones; the solid a flipped player is pushed out of.
constexpr int32_t kGravityZone = 1127;
constexpr int32_t kFlipSolid = 554;
// The side wall of the landing bump test.
constexpr int32_t kBumpSide = 1128;
// Slope sides, beside which a landing slides off.
constexpr int32_t kSlopeSide = 1105;
// What the ground check probes: at the point, first and second; then beside.
constexpr int32_t kGroundFirst = 1212;
constexpr int32_t kGroundSecond = 1115;
constexpr int32_t kGroundSide = 1215;
// The camera, which holds hardLockX and isMagnetised.
constexpr int32_t kCamera = 227;
// The mounts compared with state_MOUNT_ID.
constexpr int32_t kMount199 = 199;
constexpr int32_t kMount476 = 476;
constexpr int32_t kMount547 = 547;
constexpr int32_t kMount549 = 549;
constexpr int32_t kMount1099 = 1099;
// The enemy base object that keeps its first landing among several contacts.
constexpr int32_t kEnemyHeavy = 315;
// Effect objects: landing and trapdoor dust, enemy landing dust.
constexpr int32_t kEffect = 304;
constexpr int32_t kEnemyDust = 229;

// Sprites.
constexpr int32_t kSpriteDust = 2088;
constexpr int32_t kSpriteDustMount = 2087;
constexpr int32_t kSpriteEnemyDust = 1832;
constexpr int32_t kSpriteTrapdoorDust = 936;
constexpr int32_t kSpriteTrapdoorOpen = 2049;
constexpr int32_t kSpriteTrapdoorHit = 2050;

// Sounds.
constexpr int32_t kSoundBump = 307;
constexpr int32_t kSoundLanding = 186;
constexpr int32_t kSoundLandingCompanion = 327;
constexpr int32_t kSoundLandingTurtle = 353;
constexpr int32_t kSoundTrapdoorOpen = 337;
constexpr int32_t kSoundTrapdoorHit = 338;
constexpr int32_t kSoundTrapdoorStep = 339;

// ---- water, zones, climbing, trapdoors, platforms and rope bridges ----
// Water bodies; a second water object, passed over when its waterType is 2.
constexpr int32_t kWater = 1156;
constexpr int32_t kWaterSecond = 1161;
// Zones: ice underfoot, and gusts (which make the ground icy too).
constexpr int32_t kIceZone = 479;
constexpr int32_t kGustZone = 449;
// Climbables: any, hanging bars, vertical surfaces.
constexpr int32_t kClimbable = 1248;
constexpr int32_t kHangingBar = 1149;
constexpr int32_t kClimbableVertical = 1151;
constexpr int32_t kHazard = 1201;
// What the trapdoor check looks for below an actor.
constexpr int32_t kTrapdoorBelow = 1144;
// The bucket, whose objects splash in front of the water.
constexpr int32_t kBucket = 220;
// Enemy bases: one that never splashes into water.
constexpr int32_t kEnemyNoSplash = 680;
// Splash effects: entering water, leaving the special water kind.
constexpr int32_t kSplash = 349;
constexpr int32_t kSplashExit = 286;
// Rope-bridge planks (whole and broken) and the child that follows each.
constexpr int32_t kPlank = 562;
constexpr int32_t kPlankBroken = 560;
constexpr int32_t kPlankChild = 561;

constexpr int32_t kSpriteSplashBig = 1831;
constexpr int32_t kSpriteSplashSmall = 1832;
constexpr int32_t kSpriteSplashSpecial = 1111;
constexpr int32_t kSpriteSplashSpecialExit = 1112;
constexpr int32_t kSpriteSplashRunning = 1050;
constexpr int32_t kSpriteSplashGroundPound = 1051;
constexpr int32_t kSpriteSplashStill = 1052;

constexpr int32_t kSoundSplashSpecialExit = 309;
constexpr int32_t kSoundClimbGrab = 394;
constexpr int32_t kSoundWaterExit = 401;

}  // namespace game::collision
