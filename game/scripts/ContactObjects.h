// The assets the contact scripts of script_collision name, by their index in
// the game's package (the asset table lists each): what each is to them.
#pragma once

#include <stdint.h>

namespace game::contact {

// ---- enemy contact ----

// An enemy kind that splashes while it regenerates.
constexpr int32_t kRegenerator = 299;
// The effect object every contact effect is made of.
constexpr int32_t kEffect = 304;
// Mounts: two that block attack and stomp hits, one whose attack hits only
// ahead, one on which a swimming rider still stomps.
constexpr int32_t kMountBlockA = 1099;
constexpr int32_t kMountBlockB = 476;
constexpr int32_t kMountAhead = 199;
constexpr int32_t kMountSwim = 547;
// An enemy kind whose tilted pose widens the stomp margin.
constexpr int32_t kTilted = 269;
// The enemy kind knocked away by hits and bumps, which counts its phases in
// isActive (300 hopping, 302 turning, 9999 knocked away).
constexpr int32_t kKnockable = 1136;
// Bosses; the enemy kinds on which a ground pound is a plain jump.
constexpr int32_t kBossCapt = 241;
constexpr int32_t kBossRuzova = 509;
constexpr int32_t kBossLocked = 223;
constexpr int32_t kBossDevidoza = 551;
constexpr int32_t kPoundAsJump2 = 552;
constexpr int32_t kPsychic = 709;
// The psychic platforms and the stage controller.
constexpr int32_t kPsychicPlatform = 483;
constexpr int32_t kStage = 1123;
// Enemy kinds with their own harmless bumps and damage arguments.
constexpr int32_t kNoBonusA = 187;
constexpr int32_t kNoBonusB = 233;
constexpr int32_t kNoBonusC = 297;
constexpr int32_t kSelfHurting = 480;
constexpr int32_t kNoPacifistA = 1137;
constexpr int32_t kNoPacifistB = 400;
constexpr int32_t kBumper = 1140;
// Deflection sounds by base variant.
constexpr int32_t kHardShellA = 193;
constexpr int32_t kHardShellB = 198;
constexpr int32_t kHardShellC = 504;
constexpr int32_t kHardShellD = 296;
constexpr int32_t kDoubleClang = 524;
constexpr int32_t kRunner = 680;
// The boss encounter directors.
constexpr int32_t kDirectorCapt = 275;
constexpr int32_t kDirectorRuzova = 276;
constexpr int32_t kDirectorLocked = 277;
// The two instances of the boss-241 room that the fight moves on.
constexpr int32_t kCaptPropFirst = 122810;
constexpr int32_t kCaptPropSecond = 122809;

// ---- destructibles ----

constexpr int32_t kBreakingEnemy = 1125;
constexpr int32_t kTongue = 478;
constexpr int32_t kBouncingShot = 243;
constexpr int32_t kOwnedShot = 550;
constexpr int32_t kFallingShot = 1157;

// ---- ceiling hooks ----

constexpr int32_t kCeiling = 1241;
constexpr int32_t kCannon = 1177;
constexpr int32_t kWater = 1156;

// ---- collectibles ----

constexpr int32_t kPlayerOne = 697;
constexpr int32_t kPlayerTwo = 698;
constexpr int32_t kCheckpoint = 247;
constexpr int32_t kHeal = 464;
constexpr int32_t kCollectible = 1179;
constexpr int32_t kMoonCoin = 525;
constexpr int32_t kCoinCluster = 259;

// ---- sprites ----

constexpr int32_t kSpriteSplashFast = 2075;
constexpr int32_t kSpriteSplashSlow = 2076;
constexpr int32_t kSpriteBump = 2078;
constexpr int32_t kSpriteCaptAngry = 230;
constexpr int32_t kSpriteLockedAngry = 372;
constexpr int32_t kSpriteDebris = 1233;
constexpr int32_t kSpriteImpact = 1236;
constexpr int32_t kSpriteHealUsed = 1171;

// ---- sounds ----

constexpr int32_t kSoundGroundPound = 168;
constexpr int32_t kSoundThrowStrike = 341;
constexpr int32_t kSoundPsychicLoop = 297;
constexpr int32_t kSoundPsychicToggle = 295;
constexpr int32_t kSoundKnocked = 233;
constexpr int32_t kSoundHop = 258;
constexpr int32_t kSoundHurtA = 173;
constexpr int32_t kSoundHurtB = 174;
constexpr int32_t kSoundBumpPlayer = 235;
constexpr int32_t kSoundBumpEnemy = 236;
constexpr int32_t kSoundShell = 175;
constexpr int32_t kSoundDeflect = 137;
constexpr int32_t kSoundClang = 251;
constexpr int32_t kSoundBossHit = 169;
constexpr int32_t kSoundLockedHit = 239;
constexpr int32_t kSoundLockedDefeat = 370;
constexpr int32_t kSoundLockedHp3 = 371;
constexpr int32_t kSoundLockedHp2 = 373;
constexpr int32_t kSoundLockedHp1 = 376;
constexpr int32_t kSoundBreak = 167;
constexpr int32_t kSoundGrab = 266;
constexpr int32_t kSoundRelease = 177;
constexpr int32_t kSoundHookThrow = 334;
constexpr int32_t kSoundShotBounce = 298;
constexpr int32_t kSoundShotQuiet = 290;
constexpr int32_t kSoundShotHit = 178;

}  // namespace game::contact
