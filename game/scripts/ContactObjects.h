// The assets the contact scripts of script_collision name, by the asset
// table's constants: what each is to them.
#pragma once

#include <stdint.h>

#include "game/assets/Assets.h"

namespace game::contact {

// ---- enemy contact ----

// An enemy kind that splashes while it regenerates.
using game::assets::kRegenerator;
// The effect object every contact effect is made of.
using game::assets::oEffect;
// Mounts: two that block attack and stomp hits, one whose attack hits only
// ahead, one on which a swimming rider still stomps.
using game::assets::kZader;
using game::assets::kZiv;
using game::assets::oVorido;
using game::assets::kRirar;
// An enemy kind whose tilted pose widens the stomp margin.
using game::assets::oCork;
// The enemy kind knocked away by hits and bumps, which counts its phases in
// isActive (300 hopping, 302 turning, 9999 knocked away).
using game::assets::kKnockable;
// Bosses; the enemy kinds on which a ground pound is a plain jump.
using game::assets::oCaptPipt;
using game::assets::oRuzova;
using game::assets::kBossLocked;
using game::assets::oDevidoza;
using game::assets::kPoundAsJump2;
using game::assets::kPsychic;
// The psychic platforms and the stage controller.
using game::assets::oInstanceBatcher_Objects;
using game::assets::oStage;
// Enemy kinds with their own harmless bumps and damage arguments.
using game::assets::kNoBonusA;
using game::assets::kBreakingShot;
using game::assets::kNoBonusC;
using game::assets::kSelfHurting;
using game::assets::kNoPacifistA;
using game::assets::kNoPacifistB;
using game::assets::kBumper;
// Deflection sounds by base variant.
using game::assets::kHardShellA;
using game::assets::kHardShellB;
using game::assets::kHardShellC;
using game::assets::kHardShellD;
using game::assets::kDoubleClang;
using game::assets::kEnemyNoSplash;
// The boss encounter directors.
using game::assets::oCutscene_Boss2;
using game::assets::oCutscene_Boss3;
using game::assets::oCutscene_Boss4;
// The two instances of the boss-241 room that the fight moves on.
constexpr int32_t kCaptPropFirst = 122810;
constexpr int32_t kCaptPropSecond = 122809;

// ---- destructibles ----

using game::assets::kPushedEnemy;
using game::assets::oHueTongue;
using game::assets::kBouncingShot;
using game::assets::kOwnedShot;
using game::assets::kFallingShot;

// ---- ceiling hooks ----

using game::assets::kSolidFamily;
using game::assets::pCannon;
using game::assets::oWater;

// ---- collectibles ----

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::oCheckpoint;
using game::assets::oHeal;
using game::assets::pCollectible;
using game::assets::oMoonCoin;
using game::assets::oCoin_Cluster;

// ---- sprites ----

using game::assets::kSpriteSplashFast;
using game::assets::kSpriteSplashSlow;
using game::assets::kSplashSprite;
using game::assets::kSpriteCaptAngry;
using game::assets::kSpriteLockedAngry;
using game::assets::kSpriteDebris;
using game::assets::kSpriteImpact;
using game::assets::kSpriteHealUsed;

// ---- sounds ----

using game::assets::kSoundGroundPound;
using game::assets::kSoundThrowStrike;
using game::assets::kSoundPsychicLoop;
using game::assets::kSoundPsychicToggle;
using game::assets::kSoundKnocked;
using game::assets::kSoundHop;
using game::assets::kSoundHurtA;
using game::assets::kSoundHurtB;
using game::assets::kSoundBumpPlayer;
using game::assets::kSoundBumpEnemy;
using game::assets::kSoundShell;
using game::assets::kSoundDeflect;
using game::assets::kSoundClang;
using game::assets::kSoundBossHit;
using game::assets::kSoundLockedHit;
using game::assets::kSoundLockedDefeat;
using game::assets::kSoundLockedHp3;
using game::assets::kSoundLockedHp2;
using game::assets::kSoundLockedHp1;
using game::assets::kSoundBreak;
using game::assets::kSoundGrab;
using game::assets::kSoundRelease;
using game::assets::kTurtleThrowSound;
using game::assets::kSoundShotBounce;
using game::assets::kSoundShotQuiet;
using game::assets::kSoundScreech;

}  // namespace game::contact
