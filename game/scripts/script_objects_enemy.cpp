// The script file script_objects, its enemy set-up: enemy defaults and
// vulnerabilities, movement settings with their saved copies, shooting,
// turning and alteration.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSpriteAccessoryJumperAFirst;
using game::assets::kSpriteAccessoryJumperBFirst;
using game::assets::kSpriteAlternatingChargerFirst;
using game::assets::kSpriteAttackJumperFirst;
using game::assets::kSpriteBehindWaterActorFirst;
using game::assets::kSpriteBreakingShotFirst;
using game::assets::kSpriteBumperFirst;
using game::assets::kSpriteCannonRiderFirst;
using game::assets::kSpriteChosenDropperAFirst;
using game::assets::kSpriteChosenDropperBFirst;
using game::assets::kSpriteChosenJumperAFirst;
using game::assets::kSpriteChosenJumperBFirst;
using game::assets::kSpriteCorkedAFirst;
using game::assets::kSpriteCorkedBFirst;
using game::assets::kSpriteDamagingShooterBFirst;
using game::assets::kSpriteDevidozaFirst;
using game::assets::kSpriteDoubleClangFirst;
using game::assets::kSpriteDropperFirst;
using game::assets::kSpriteEnemyNoSplashFirst;
using game::assets::kSpriteFlyerAFirst;
using game::assets::kSpriteFlyerBFirst;
using game::assets::kSpriteHardShellBFirst;
using game::assets::kSpriteHardShellCFirst;
using game::assets::kSpriteHardShellDFirst;
using game::assets::kSpriteHopperFirst;
using game::assets::kSpriteHopperHop;
using game::assets::kSpriteSlowDropperClimbA;
using game::assets::kSpriteSlowDropperClimbB;
using game::assets::kSpriteIceWalkerAFirst;
using game::assets::kSpriteIceWalkerBFirst;
using game::assets::kSpriteKnockableFirst;
using game::assets::kSpriteLoopingWalkerFirst;
using game::assets::kSpriteNoBonusCFirst;
using game::assets::kSpriteNoPacifistAFirst;
using game::assets::kSpriteNoPacifistBFirst;
using game::assets::kSpritePathSwooperFirst;
using game::assets::kSpritePoundAsJump2First;
using game::assets::kSpritePsychicFirst;
using game::assets::kSpritePushedEnemyFirst;
using game::assets::kSpriteRegeneratorBFirst;
using game::assets::kSpriteRegionEnemyAFirst;
using game::assets::kSpriteRegionEnemyABlowing;
using game::assets::kSpriteRegionEnemyBFirst;
using game::assets::kSpriteSelfHurtingFirst;
using game::assets::kSpriteShooterDownFirst;
using game::assets::kSpriteShooterSideFirst;
using game::assets::kSpriteSlowFlyerFirst;
using game::assets::kSpriteStackingJumperFirst;
using game::assets::kSpriteStillEnemyFirst;
using game::assets::kSpriteStillSpriteEnemyFirst;
using game::assets::kSpriteTiltedFirst;
using game::assets::kSpriteTrackReplacementFirst;
using game::assets::noSprite;
using game::assets::kSpriteEdgeChargerFirst;
using game::assets::kSpriteNoBonusAFirst;
using game::assets::kSpriteHardShellAFirst;
using game::assets::kSpriteEnemyHeavyBodyFirst;
using game::assets::kSpriteEnemyHeavyOverlayFirst;
using game::assets::kSpriteEnemyHeavyLastFirst;
using game::assets::kSpriteHookTradeV0Pose0;
using game::assets::kSpriteHookTradeV0Pose1;
using game::assets::kSpriteHookTradeV0Pose2;
using game::assets::kSpriteHookTradeV1Pose0;
using game::assets::kSpriteHookTradeV1Pose1;
using game::assets::kSpriteHookTradeV1Pose2;
using game::assets::kSpriteHookTradeV1Pose3;
using game::assets::kSpriteHookTradeV2Pose0;
using game::assets::kSpriteHookTradeV2Pose1;
using game::assets::kSpriteHookTradeV2Pose2;
using game::assets::kSpriteHookTradeV2Pose3;
using game::assets::kSpriteHookTradeV3Pose0;
using game::assets::kSpriteHookTradeV3Pose1;
using game::assets::kSpriteHookTradeV3Pose2;
using game::assets::kSpriteHookTradeV4Pose0;
using game::assets::kSpriteHookTradeV4Pose1;
using game::assets::kSpriteHookTradeV4Pose2;
using game::assets::kSpriteHookTradeV5Pose0;
using game::assets::kSpriteHookTradeV5Pose1;
using game::assets::kSpriteHookTradeV5Pose2;
using game::assets::kSpriteHandV2A;
using game::assets::kSpriteHandV2B;
using game::assets::kSpriteHandV2D;
using game::assets::kSpriteHandA;
using game::assets::kSpriteHandB;
using game::assets::kSpriteWakeRow0;
using game::assets::kSpriteWakeRow1;
using game::assets::kSpriteWakeRow2;
using game::assets::kSpriteWakeRow3;
using game::assets::kSpriteWakeRow4;
using game::assets::kPlank;
using game::assets::kPlankBroken;

using game::assets::kBreakingShot;
using game::assets::kNoBonusC;
using game::assets::kSoundJumpDuck;
using game::assets::kSoundJumpTurtle;
using game::assets::oCork;
using game::assets::kTriggerParent;

// Enemy kinds, markers and other objects told apart by index.
using game::assets::kAccessoryJumperA;
using game::assets::kAccessoryJumperB;
using game::assets::kAlphaFamily;
using game::assets::kAlphaTarget;
using game::assets::kAlternatingCharger;
using game::assets::kAlwaysActiveA;
using game::assets::kAttackJumper;
using game::assets::kBehindWaterActor;
using game::assets::kBonusWarp;
using game::assets::kBumper;
using game::assets::oThrillNeckCannon;
using game::assets::kChosenDropperA;
using game::assets::kChosenDropperB;
using game::assets::kChosenJumperA;
using game::assets::kChosenJumperB;
using game::assets::oPCorkerDown;
using game::assets::oPCorkerSide;
using game::assets::oPShooterDown;
using game::assets::oPShooterSide;
using game::assets::kDamagingShooterA;
using game::assets::kDamagingShooterB;
using game::assets::kDoubleClang;
using game::assets::kDropper;
using game::assets::kEdgeCharger;
using game::assets::kEnemyHeavy;
using game::assets::kEnemyNoSplash;
using game::assets::kFlyerA;
using game::assets::kFlyerB;
using game::assets::kHardShellA;
using game::assets::kHardShellB;
using game::assets::kHardShellC;
using game::assets::kHardShellD;
using game::assets::kHookTrade;
using game::assets::kHopper;
using game::assets::kIceWalkerA;
using game::assets::kIceWalkerB;
using game::assets::kInteraction;
using game::assets::kKnockable;
using game::assets::kLoopingWalker;
using game::assets::kMarkerAccessoryA;
using game::assets::kMarkerAccessoryB;
using game::assets::kMarkerAccessoryC;
using game::assets::kMarkerAccessoryD;
using game::assets::kMarkerAccessoryE;
using game::assets::kMarkerAngleStart;
using game::assets::kMarkerBeware;
using game::assets::kMarkerDamage;
using game::assets::kMarkerFireRange;
using game::assets::kMarkerFireRangeH;
using game::assets::kMarkerFireRangeV;
using game::assets::kMarkerFreePath;
using game::assets::kMarkerInactive;
using game::assets::kMarkerInvertOnLanding;
using game::assets::kMarkerMultiplayerBuff;
using game::assets::kMarkerOrbitA;
using game::assets::kMarkerOrbitB;
using game::assets::kMarkerPathH;
using game::assets::kMarkerPathHEndless;
using game::assets::kMarkerPathV;
using game::assets::kMarkerPathVEndless;
using game::assets::kMarkerPattern;
using game::assets::kMarkerRegenerate;
using game::assets::kMarkerSizeScale;
using game::assets::kMarkerSpeedScale;
using game::assets::kMarkerSpinContinuous;
using game::assets::kMarkerStop;
using game::assets::kMarkerTrackA;
using game::assets::kMarkerTrackB;
using game::assets::kMarkerTrackC;
using game::assets::kMarkerTrackD;
using game::assets::kMarkerTrackE;
using game::assets::kMovingPlatforms;
using game::assets::kNoBonusA;
using game::assets::kNoPacifistA;
using game::assets::kNoPacifistB;
using game::assets::kObjectFamily;
using game::assets::kPathSwooper;
using game::assets::kPoundAsJump2;
using game::assets::kPsychic;
using game::assets::kPushedEnemy;
using game::assets::kRegenerator;
using game::assets::kRegeneratorB;
using game::assets::kRegionEnemyA;
using game::assets::kRegionEnemyB;
using game::assets::kSelfHurting;
using game::assets::kSlowFlyer;
using game::assets::kSpeedFamily;
using game::assets::kStackingJumper;
using game::assets::kStillEnemy;
using game::assets::kStillSpriteEnemy;
using game::assets::kTrackReplacement;
using game::assets::oDevidoza;
using game::assets::oHeal;
using game::assets::oMovement_Finish;
using game::assets::oMovement_OutputLength;
using game::assets::oRaybow;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
// Whether an object value names the object with this index.
bool IsObj(const Val& object, int32_t index) { return Eq(object, Obj(index)); }
bool IsAnyObj(const Val& object, std::initializer_list<int32_t> indices) {
    for (int32_t index : indices) {
        if (IsObj(object, index)) return true;
    }
    return false;
}

// The enemy base object whose second sprite is none, and the shared overlay
// sprite every other enemy draws.
using game::assets::kEnemyHeavy;
using game::assets::kSpriteWakeFirstFrame;

// The movement-pattern parents.
using game::assets::pEnemy_3_AttackJump;
using game::assets::pEnemy_3_Dropping;
using game::assets::pEnemy_3_Flying;
using game::assets::pEnemy_3_Jumping;
using game::assets::pEnemy_3_Mimic;
using game::assets::pEnemy_3_Shooting;
using game::assets::pEnemy_3_Swooping;

// Each live setting with the saved copy it is restored from.
struct LiveCopy {
    const kwl::Var* live;
    const kwl::Var* saved;
};
const LiveCopy kLiveCopies[] = {
    {&canAttackJump, &saved_canAttackJump},
    {&canFly, &saved_canFly},
    {&canHover, &saved_canHover},
    {&canJump, &saved_canJump},
    {&canShoot, &saved_canShoot},
    {&canSwoop, &saved_canSwoop},
    {&canCollide, &saved_canCollide},
    {&dealsDamage, &saved_DealsDamage},
    {&move_Accel, &saved_move_Accel},
    {&move_Direction, &saved_move_Direction},
    {&move_Distance, &saved_move_Distance},
    {&move_Pattern, &saved_move_Pattern},
    {&move_Rotation, &saved_move_Rotation},
    {&move_Speed, &saved_move_Speed},
    {&power_Jump, &saved_power_Jump},
    {&onLanding_Invert_H, &saved_onLanding_Invert_H},
    {&shoot_Direction, &saved_shoot_Direction},
    {&shoot_BulletType, &saved_shoot_BulletType},
    {&shoot_OffsetX, &saved_shoot_OffsetX},
    {&shoot_OffsetY, &saved_shoot_OffsetY},
    {&waitUntilInView, &saved_WaitUntilInView},
    {&swoop_DropDistance, &saved_swoop_DropDistance},
    {&pause_Action_Window, &saved_pause_Action_Window},
};

}  // namespace

// ---- enemy defaults and vulnerabilities ----

// function enemy_Variables(resetSurface = 1): the enemy defaults over the
// actor set. The first call on an instance also fixes its base object and
// base sprite; later calls keep them.
KWL_ROUTINE(kwl_Script_enemy_Variables, 1) {
    Val resetSurface = arg(0, 1);
    self[actorType] = 2;
    self[isEnemy] = 1;
    self[canAttackJump] = 0;
    self[canFly] = 0;
    self[canHover] = 0;
    self[canJump] = 0;
    self[canShoot] = 0;
    self[canSwoop] = 0;
    self[canCollide] = 0;
    self[move_Pattern] = 0;
    self[move_Direction] = 0;
    self[move_Distance] = 0;
    self[move_Rotation] = 0;
    self[move_Speed] = 0;
    self[move_Accel] = 0;
    self[swoop_DropDistance] = 0;
    self[InProximity] = 0;
    self[waitUntilInView] = 1;
    self[shoot_BulletType] = 0;
    self[shoot_Direction] = 0;
    self[shoot_OffsetX] = 0;
    self[shoot_OffsetY] = 0;
    self[soundLoops] = 0;
    self[speed_Jump] = -5.6;
    self[pause_Action] = 1;
    self[pause_Action_Window] = 0;
    self[power_Jump] = 0;
    self[onLanding_Invert_H] = 0;
    self[dealsDamage] = 1;
    self[maxSpeed_Fall] = 4;
    self[last_speed_V] = self[maxSpeed_Fall];
    self[buffer_LedgePush] = 3;
    self[spriteControlled] = 0;
    self[isSlowing_Reset] = 0;
    self[isSlowing] = 0;
    self[isTakeOff] = 0;
    self[pause_Action2] = 0;
    self[pause_Action3] = 0;
    self[isJumping] = 0;
    self[isAttacking] = 0;
    self[isDropping] = 0;
    self[isSleeping] = 0;
    self[bowlCount] = -1;
    // The surface itself is freed by its drawer; only the link is forgotten.
    if (IsTrue(resetSurface) || IsTrue(global[g::room_JustStarted])) self[enemySurface] = -1;
    self[drawSetup] = 0;
    if (Not(Call(fn::variable_instance_exists, self[id], "baseObject"_s))) {
        self[baseObject] = Call(object_BaseVariant);
        self[baseSprite] = self[sprite_index];
        self[nerf_Speed_H] = 1;
        self[nerf_Speed_V] = 1;
        self[ledgePush] = 5;
        self[petals] = -1;
        self[head] = -1;
        if (IsObj(self[baseObject], kEnemyHeavy)) {
            self[subSprite1] = 0;
        } else {
            self[subSprite1] = AssetRef(REF_SPRITE, kSpriteWakeFirstFrame);
        }
        self[isMultiplayer] = 0;
        self[multiplayerBuff] = 0;
    }
    Call(enemy_SpriteSize);
}

// function enemy_Vulnerabilities(vulnerability = 0, canDie = 1): which
// attacks hurt the enemy and whether it can die. A vulnerability of -1 or
// less keeps the attack and deflection flags.
KWL_ROUTINE(kwl_Script_enemy_Vulnerabilities, 2) {
    Val vulnerability = arg(0, 0);
    Val mayDie = arg(1, 1);
    self[canDie] = mayDie;
    if (Gt(vulnerability, -1)) {
        self[canBeAttacked_Front] = vulnerability;
        self[canBeAttacked_Back] = vulnerability;
        self[canBeGroundPounded] = vulnerability;
        self[canBeJumped] = vulnerability;
        self[canBeTurtled] = vulnerability;
        self[deflectsAttacks] = 0;
        self[deflectsIdle] = 0;
        self[deflectsJumps] = 0;
        self[deflectsTurtle] = 0;
    }
}

// ---- movement settings and saved attributes ----

// function enemy_Movement(custom, notLoaded, actionWindow, landingInvert,
// canHover, direction, distance, pattern, powerJump, speed, dealsDamage,
// waitUntilInView = 5): the saved settings from the arguments and from the
// movement-pattern parent of the enemy's object, copied into the live ones.
KWL_ROUTINE(kwl_Script_enemy_Movement, 12) {
    Val custom = arg(0, 0);
    Val notLoaded = arg(1, 0);
    Val waitInView = arg(11, 5);
    // An instance whose object names no base kind (the bare enemy parent)
    // has no movement pattern.
    Val variant = Call(object_BaseVariant);
    Val parent = Eq(variant, -1) ? Val(-1) : Call(fn::object_get_parent, variant);
    if (IsTrue(custom)) self[customSettings] = custom;
    if (Eq(notLoaded, 0)) {
        Call(object_GloballyLoad, 1);
    } else {
        Call(object_GloballyLoad, 0, 0);
    }
    if (Ne(arg(2), ""_s)) self[saved_pause_Action_Window] = arg(2);
    self[saved_canAttackJump] = 0;
    self[saved_canFly] = 0;
    self[saved_canHover] = arg(4);
    self[saved_canJump] = 0;
    self[saved_canShoot] = 0;
    self[saved_canSwoop] = 0;
    self[saved_canCollide] = 1;
    self[saved_DealsDamage] = arg(10);
    self[saved_move_Accel] = 0;
    self[saved_move_Direction] = arg(5);
    self[saved_move_Distance] = arg(6);
    self[saved_move_Pattern] = arg(7);
    self[saved_move_Rotation] = 0;
    self[saved_move_Speed] = arg(9);
    self[saved_power_Jump] = 0;
    self[saved_onLanding_Invert_H] = 0;
    self[saved_shoot_Direction] = 0;
    self[saved_shoot_BulletType] = 0;
    self[saved_shoot_OffsetX] = 0;
    self[saved_shoot_OffsetY] = 0;
    self[saved_swoop_DropDistance] = 0;
    self[saved_WaitUntilInView] = waitInView;
    self[pause_Action] = 1;
    self[pause_Action2] = 0;
    self[pause_Action3] = 0;
    self[InProximity] = 0;
    if (IsObj(parent, pEnemy_3_AttackJump)) {
        self[saved_canAttackJump] = 1;
        self[saved_power_Jump] = arg(8);
        self[saved_onLanding_Invert_H] = arg(3);
    } else if (IsObj(parent, pEnemy_3_Dropping)) {
        self[saved_canFly] = 1;
        self[saved_canCollide] = 0;
        self[saved_power_Jump] = arg(8);
    } else if (IsObj(parent, pEnemy_3_Flying)) {
        self[saved_canFly] = 1;
        self[saved_canCollide] = 0;
    } else if (IsObj(parent, pEnemy_3_Jumping)) {
        self[saved_canJump] = 1;
        self[saved_power_Jump] = arg(8);
        self[saved_onLanding_Invert_H] = arg(3);
    } else if (IsObj(parent, pEnemy_3_Mimic)) {
        self[saved_power_Jump] = arg(8);
    } else if (IsObj(parent, pEnemy_3_Shooting)) {
        self[saved_canShoot] = 1;
        self[saved_shoot_Direction] = arg(5);
        Call(enemy_Shooting_Settings);
    } else if (IsObj(parent, pEnemy_3_Swooping)) {
        self[saved_canSwoop] = 1;
        self[saved_swoop_DropDistance] = arg(6) - 10;
        self[saved_canCollide] = 0;
    }
    for (const LiveCopy& c : kLiveCopies) self[*c.live] = self[*c.saved];
    self[sound_Time] = IRandomRange(0, 30);
    self[sound_Timer] = 0;
    Val base = self[baseObject];
    if (IsAnyObj(base, {kIceWalkerA, kIceWalkerB})) {
        self[sound_Timer] = 60;
    } else if (IsObj(base, kDoubleClang)) {
        self[sound_Timer] = 42;
    } else if (IsAnyObj(base, {kTrackReplacement, kAccessoryJumperA, kAccessoryJumperB, kEnemyNoSplash})) {
        self[sound_Timer] = 48;
    } else if (IsObj(base, kRegionEnemyB)) {
        self[sound_Timer] = 90;
    }
}

// function enemy_Shooting_Settings(): the saved bullet object and the
// bullet's offset from the enemy, by its kind.
KWL_ROUTINE(kwl_Script_enemy_Shooting_Settings, 0) {
    self[saved_shoot_BulletType] = Obj(kBreakingShot);
    self[saved_shoot_OffsetX] = 0;
    self[saved_shoot_OffsetY] = 0;
    Val base = self[baseObject];
    if (IsAnyObj(base, {kDamagingShooterA, kDamagingShooterB})) {
        self[saved_move_Speed] = 1.2;
        self[saved_shoot_BulletType] = Obj(kNoBonusC);
        self[saved_shoot_OffsetX] += self[object_Direction] * 18;
    } else if (IsObj(base, oPCorkerDown)) {
        self[saved_shoot_BulletType] = Obj(oCork);
        self[saved_shoot_OffsetY] += 10;
        self[saved_power_Jump] = 4;
    } else if (IsObj(base, oPCorkerSide)) {
        self[saved_shoot_BulletType] = Obj(oCork);
        self[saved_shoot_OffsetX] += self[object_Direction] * 20;
        self[saved_shoot_OffsetY] -= 10;
    } else if (IsObj(base, oPShooterDown)) {
        self[saved_shoot_BulletType] = Obj(kBreakingShot);
        self[saved_shoot_OffsetY] += 10;
    } else if (IsObj(base, oPShooterSide)) {
        self[saved_shoot_BulletType] = Obj(kBreakingShot);
        self[saved_shoot_OffsetX] += self[object_Direction] * 20;
        self[saved_shoot_OffsetY] -= 10;
    }
}

struct SpawnEnemyFrame : kwl::Frame {
    using kwl::Frame::Frame;
    void Run();
    void KindAdjustments();
    void SetAccessory(const Val& value) {
        if (!IsTrue(Call(fn::is_array, self[accessoryVariants]))) self[accessoryVariants] = -1;
        self[accessoryVariants][0] = value;
    }
};

// function spawn_EnemyAttributes(): the enemy defaults again, the live
// settings restored from their saved copies and the fixed adjustments of
// particular kinds.
KWL_ROUTINE_FRAME(kwl_Script_spawn_EnemyAttributes, SpawnEnemyFrame, 0);
void SpawnEnemyFrame::Run() {
    Call(enemy_Variables);
    if (Not(self[customSettings])) self[isSetUp] = 0;
    Call(set_Direction, self[origin_Direction]);
    if (Gt(Abs(self[saved_Rotation_Offset]), 0.5)) self[saved_move_Rotation] = self[saved_Rotation_Offset];
    for (const LiveCopy& c : kLiveCopies) self[*c.live] = self[*c.saved];
    self[InProximity] = 0;
    self[shoot_InProximity] = 0;
    self[pause_Action] = 1;
    self[pause_Action2] = 0;
    self[pause_Action3] = 0;
    self[ignoresWater] = self[saved_IgnoresWater];
    if (IsTrue(self[canJump])) self[onGround] = 1;
    if (IsTrue(self[canAttackJump])) Call(set_Direction, -self[object_Direction]);
    if (IsTrue(self[saved_move_Rotation])) Call(enemy_RotationOffset, self[move_Distance], self[move_Rotation]);
    KindAdjustments();
    self[x] += self[saved_offset_X];
    self[y] += self[saved_offset_Y];
    bool slots = Has(self, accessoryVariants) && IsTrue(Call(fn::is_array, self[accessoryVariants]));
    self[accessories] = slots ? Call(fn::array_length, self[accessoryVariants]) : Val(0);
}

void SpawnEnemyFrame::KindAdjustments() {
    Val base = self[baseObject];
    // Rows A to D hand on to one another: 430 runs all four, row B's kinds
    // run B to D, row C's kinds C and D.
    int from = -1;
    if (IsObj(base, kHookTrade)) {
        from = 0;
    } else if (IsAnyObj(base, {kHardShellB, kFlyerA, kRegionEnemyA, kHardShellC, kChosenDropperB})) {
        from = 1;
    } else if (IsAnyObj(base, {kHardShellA, kRegeneratorB, kRegenerator, kHardShellD})) {
        from = 2;
    } else if (IsObj(base, kStillEnemy)) {
        from = 3;
    }
    if (from >= 0) {
        if (from <= 0) {
            self[actorType] = 3;
            self[isEnemy] = 0;
            self[isHelper] = 1;
        }
        if (from <= 1) {
            self[facesPlayer] = IsObj(base, kHookTrade) ? 1 : -1;
            self[visualHover] = -1;
        }
        if (from <= 2) {
            if (Eq(self[visualHover], 0)) self[visualHover] = 1;
        }
        self[soundLoops] = 1;
        self[isTurning_Window] = 8;
        self[isTurning_Window_Half] = 4;
        bool faces = Ge(self[facesPlayer], 0) && Eq(self[move_Pattern], 0) && Ne(self[move_Direction], 1);
        self[facesPlayer] = faces ? 1 : 0;
        if (IsObj(base, kStillEnemy) && Not(self[regionVariant])) self[facesPlayer] = 0;
        return;
    }
    if (IsObj(base, kChosenJumperB)) {
        self[pause_Action] = 9;
        SetAccessory(self[minigame_ChosenOne]);
    } else if (IsObj(base, kFlyerB)) {
        // Row F continues into row G.
        self[facesPlayer] = Eq(self[move_Pattern], 0) && Ne(self[move_Direction], 1) ? 1 : 0;
        self[isTurning_Window] = 8;
        self[isTurning_Window_Half] = 4;
        self[regionVariant] = self[minigame_ChosenOne];
    } else if (IsObj(base, kChosenJumperA)) {
        self[regionVariant] = self[minigame_ChosenOne];
    } else if (IsAnyObj(base, {kEdgeCharger, kAlternatingCharger, kBehindWaterActor})) {
        self[ignoresWater] = 1;
        Call(object_GloballyLoad, 1);
    } else if (IsAnyObj(base, {kNoPacifistB, kPoundAsJump2})) {
        self[dealsDamage] = 0;
        self[saved_DealsDamage] = 0;
    } else if (IsObj(base, kLoopingWalker)) {
        self[soundLoops] = 1;
    } else if (IsObj(base, kTrackReplacement)) {
        SetAccessory(self[minigame_ChosenOne]);
    } else if (IsObj(base, kDropper)) {
        self[facesPlayer] = 1;
        self[isDropping] = -1;
        self[y] += Call(fn::round, self[move_Distance] * self[saved_power_Jump]);
    } else if (IsAnyObj(base, {kAccessoryJumperA, kAccessoryJumperB})) {
        SetAccessory(1);
    } else if (IsObj(base, kRegionEnemyB)) {
        self[visualHover] = 1;
    } else if (IsObj(base, kEnemyNoSplash)) {
        self[soundLoops] = 1;
        self[buffer_LedgePush] = 6;
        self[speed_Jump] = 0;
        self[speed_Swim] = 0.25;
    } else if (IsAnyObj(base, {oPCorkerDown, oPCorkerSide})) {
        self[shoot_InProximity] = 1;
    } else if (IsObj(base, kPsychic)) {
        self[isTurning_Window] = 12;
        self[isTurning_Window_Half] = 6;
        self[dealsDamage] = 0;
        self[facesPlayer] = 1;
        self[move_Speed] = 0;
        self[move_Pattern] = -1;
    } else if (IsObj(base, kChosenDropperA)) {
        self[isDropping] = 1;
        self[regionVariant] = self[minigame_ChosenOne];
        SetAccessory(self[minigame_ChosenOne]);
    } else if (IsObj(base, kPushedEnemy)) {
        self[speed_Jump] = 0;
    } else if (IsObj(base, kKnockable)) {
        self[ledgeChecks] = 1;
        self[speed_Jump] = 0;
        self[speed_Swim] = 0.5;
        SetAccessory(1);
        self[isActive] = 0;
    } else if (IsAnyObj(base, {kNoBonusA, kNoPacifistA})) {
        self[dealsDamage] = 0;
    } else if (IsObj(base, oThrillNeckCannon)) {
        self[pause_Action] = 0;
        self[pause_Action2] = 9999;
        self[state_CANNON_ID] = -4;
        self[ignoreSolids] = 1;
    } else if (IsObj(base, kBumper)) {
        self[soundLoops] = 1;
        self[dealsDamage] = 0;
        self[visualHover] = 1;
    }
}

// ---- turning and alteration ----

// function enemy_Turn(direction, force = 0): a turn starts as a countdown
// and the enemy faces the new way when the countdown reaches its half.
KWL_ROUTINE(kwl_Script_enemy_Turn, 2) {
    Val wanted = arg(0);
    Val force = arg(1, 0);
    if (IsTrue(self[isTurning]) || Ne(self[isTurning], 0)) {
        if (Eq(self[isTurning], self[isTurning_Window_Half])) Call(set_Direction, wanted);
        return;
    }
    if ((IsTrue(force) || Le(self[image_index], 1)) && Ne(self[object_Direction], wanted)) {
        self[isTurning] = self[isTurning_Window] * self[canTurn];
    }
}

// function enemy_Alter(): the alter object (other) moves the enemy and sets,
// scales or reverses its speed, then goes unless it is kept.
KWL_ROUTINE(kwl_Script_enemy_Alter, 0) {
    Val action_ = other[action];
    Val toX = other[xx];
    Val toY = other[yy];
    Val alterSpeed = other[move_Speed];
    Val snap = other[noSnap];
    if (Not(Call(fn::is_undefined, toX))) {
        self[x] = toX;
        self[origin_X] = toX;
    }
    if (Not(Call(fn::is_undefined, toY))) {
        self[y] = toY;
        self[origin_Y] = toY;
    }
    if (Not(Call(fn::is_undefined, snap))) self[noSnap] = snap;
    if (Eq(action_, "DIRECTION"_s)) {
        if (Ne(alterSpeed, 0)) self[move_Speed] = Abs(self[move_Speed]) * alterSpeed;
    } else if (Eq(action_, "SET"_s)) {
        self[move_Speed] = alterSpeed;
    } else if (Eq(action_, "INVERT"_s)) {
        if (IsTrue(alterSpeed)) self[move_Speed] = -self[move_Speed];
    }
    for (auto alter : With(other)) {
        if (Not(self[dontDestroy])) Call(object_Destroy);
    }
}

// ---- movement objects (markers) ----

namespace {

// The registry's two kinds: markers under the movement parent, spawn links.
using game::assets::kInteraction;
using game::assets::oMovement_SpawnLink;
// The target families, in the order they are tried.
using game::assets::pPlayer;
using game::assets::pActor;
using game::assets::kObjectFamily;
using game::assets::kMovingPlatforms;
using game::assets::kSpeedFamily;
using game::assets::kAlphaFamily;
constexpr int32_t kRopeBridges[] = {kPlank, kPlankBroken};
// The track-target object, which markers never configure.
using game::assets::kNoBonusA;
// A marker waiting on its destroy alarm.
constexpr double kWaiting = 9999;
constexpr int kWaves = 5;

}  // namespace

// One call of object_Attributes: the registry walk and, per marker, the
// working values its handlers share.
struct MarkerFrame : kwl::Frame {
    using kwl::Frame::Frame;
    void Run();
    void Rebuild(bool justStarted, bool& nothing);
    // One marker's pass (self is the marker); false ends the whole call.
    bool Pass(int kind, const Val& wave, const Val& slot);
    void SpawnLink();
    void Players();
    void Actors();
    bool ActorEffects();
    void Objects();
    void Platforms();
    void SpeedTargets();
    void RopeBridges();
    void AlphaTargets();
    bool Meets() { return Not(self[ignoreTriggers]) && IsTrue(Call(fn::place_meeting, self[x], self[y], mTrigger)); }
    bool Marker(std::initializer_list<int32_t> indices) { return IsAnyObj(mTriggerObject, indices); }

    Val mTrigger, mTriggerObject, mScaleX, mScaleY, mSizeX, mSizeY, mSizeMean, mDirX, mDirY, mTurnedAngle;
    bool mFlipped = false;
    bool mApplied = false;
    bool mActivateWindow = false;
    // The pending movement settings of one enemy's visit.
    Val pLandingInvert, pCanHover, pMoveDirection, pMoveDistance, pMovePattern, pPowerJump, pMoveSpeed,
        pDealsDamage, pWaitUntilInView;
};

// function object_Attributes(wave = timer_Wave_5 - 1): every registered
// marker of the wave acts, once, on the first thing it lies on. At room start
// the markers are dealt into five waves so that each frame handles a fifth.
KWL_ROUTINE_FRAME(kwl_Script_object_Attributes, MarkerFrame, 1);
void MarkerFrame::Run() {
    Val wave = arg(0);
    if (IsTrue(Call(fn::is_undefined, wave))) wave = global[g::timer_Wave_5] - 1;
    if (IsTrue(global[g::isSoulLinked]) && Not(global[g::SoulLinkTransition]) && Not(global[g::mothMode][0])) return;
    Val roomFrame = global[g::frameCount_Room];
    mActivateWindow = Ge(roomFrame, 5) && Lt(roomFrame, 15);
    bool justStarted = IsTrue(global[g::room_JustStarted]);
    if (IsTrue(Call(room_FirstFrame)) || !justStarted) {
        bool nothing = false;
        Rebuild(justStarted, nothing);
        if (nothing) return;
        if (!justStarted) wave = 0;
    } else if (mActivateWindow) {
        Call(fn::instance_activate_object, Obj(pActor));
        Call(fn::instance_activate_object, Obj(kObjectFamily));
    }
    if (Lt(roomFrame, 0)) return;
    for (int kind : {1, 0}) {
        if (Ge(wave, Call(fn::array_length, self[movementObjects][kind]))) continue;
        Val count = Call(fn::array_length, self[movementObjects][kind][wave]);
        for (Val slot = count - 1; Ge(slot, 0); slot = slot - 1) {
            Val marker = self[movementObjects][kind][wave][slot];
            if (Eq(marker, -1)) continue;
            bool goOn = true;
            for (auto each : With(marker)) goOn = Pass(kind, wave, slot);
            if (!goOn) return;
        }
    }
}

void MarkerFrame::Rebuild(bool justStarted, bool& nothing) {
    self[movementObjects] = -1;
    self[movementObjects][1][0][0] = -1;
    self[movementObjects][0][0][0] = -1;
    int kinds = 0;
    int missing = 0;
    for (int kind : {1, 0}) {
        if (kind == 1 && !justStarted) continue;
        ++kinds;
        Val object = Obj(kind == 1 ? oMovement_SpawnLink : kInteraction);
        if (Not(Call(fn::instance_exists, object))) {
            ++missing;
            continue;
        }
        int counters[kWaves] = {0, 0, 0, 0, 0};
        int cursor = 0;
        for (auto marker : With(object)) {
            other[movementObjects][kind][cursor][counters[cursor]] = self[id];
            ++counters[cursor];
            if (justStarted) cursor = (cursor + 1) % kWaves;
        }
    }
    nothing = missing == kinds;
}

bool MarkerFrame::Pass(int kind, const Val& wave, const Val& slot) {
    if (Eq(self[destroyDelay], kWaiting)) return false;
    mTrigger = self[id];
    mTriggerObject = self[object_index];
    mScaleX = self[image_xscale];
    mScaleY = self[image_yscale];
    mSizeX = Abs(mScaleX);
    mSizeY = Abs(mScaleY);
    mSizeMean = (mSizeX + mSizeY) * 0.5;
    mDirX = Sign(mScaleX);
    mDirY = Sign(mScaleY);
    mFlipped = false;
    mApplied = false;
    mTurnedAngle = Call(angle_Correction, self[image_angle]);
    Val turned = Abs(mTurnedAngle);
    if (Ge(turned, 180) && Lt(turned, 360)) {
        if (Marker({kMarkerPathH, kMarkerPathHEndless})) self[image_xscale] = -self[image_xscale];
        if (Marker({kMarkerPathV, kMarkerPathVEndless})) self[image_yscale] = -self[image_yscale];
        mFlipped = true;
    }
    if (IsObj(mTriggerObject, oMovement_SpawnLink)) {
        SpawnLink();
        other[movementObjects][kind][wave][slot] = -1;
        return true;
    }
    if (Not(global[g::mothMode][0])) Players();
    if (!mApplied) Actors();
    if (!mApplied) Objects();
    if (!mApplied) Platforms();
    if (!mApplied) SpeedTargets();
    if (!mApplied) RopeBridges();
    if (!mApplied) AlphaTargets();
    if (!mApplied) return true;
    if (IsTrue(self[destroyDelay])) {
        self[alarm][0] = self[destroyDelay];
        self[destroyDelay] = kWaiting;
    } else if (Not(self[dontDestroy])) {
        Call(object_Destroy);
        other[movementObjects][kind][wave][slot] = -1;
    }
    return true;
}

void MarkerFrame::SpawnLink() {
    if (Gt(Call(fn::ds_list_size, self[list_actors]), 0)) return;
    for (int32_t family : {pActor, kObjectFamily, kMovingPlatforms}) {
        Call(fn::instance_activate_object, Obj(family));
        for (auto actor : With(Obj(family))) {
            if (Eq(self[actorType], 5)) continue;
            if (Ne(self[isSpawnLinked], -4) || Not(Call(fn::place_meeting, self[x], self[y], mTrigger))) continue;
            if (IsTrue(self[globallyLoaded]) || IsTrue(self[ignoreTriggers])) continue;
            self[isSpawnLinked] = mTrigger;
            if (IsTrue(self[isEnemy])) {
                other[noEnemyDespawn] = 1;
                other[totalEnemies] += 1;
            }
            Call(fn::ds_list_add, other[list_actors], self[id]);
        }
    }
}

// function clear_AttributeList(): frees the record of the markers applied to
// the caller.
KWL_ROUTINE(kwl_Script_clear_AttributeList, 0) {
    if (!Has(self, list_attributes) || Eq(self[list_attributes], -1)) return;
    Call(fn::ds_list_destroy, self[list_attributes]);
    self[list_attributes] = -1;
}

// ---- markers on enemies and mounts ----

void MarkerFrame::Actors() {
    for (auto actor : With(Obj(pActor))) {
        if (!Meets()) continue;
        if (!Has(self, list_attributes) || Eq(self[list_attributes], -1)) {
            self[list_attributes] = Call(fn::ds_list_create);
        }
        Val list = self[list_attributes];
        Val size = Call(fn::ds_list_size, list);
        bool known = false;
        for (Val i = 0; Lt(i, size) && !known; i = i + 1) {
            known = Eq(Call(fn::ds_list_find_value, list, i), mTriggerObject);
        }
        if (known) continue;
        if (Eq(other[ignore], self[object_index])) continue;
        if (!Eq(self[actorType], 2) && !Eq(self[actorType], 3)) continue;
        if (IsObj(self[baseObject], kNoBonusA)) continue;
        if (!ActorEffects()) continue;
        Call(fn::ds_list_add, list, mTriggerObject);
        Call(enemy_Movement, 1, ""_s, ""_s, pLandingInvert, pCanHover, pMoveDirection, pMoveDistance, pMovePattern,
             pPowerJump, pMoveSpeed, pDealsDamage, pWaitUntilInView);
        break;
    }
}

// The marker's effects on one enemy or mount (self); true when it acted.
bool MarkerFrame::ActorEffects() {
    pLandingInvert = self[saved_onLanding_Invert_H];
    pCanHover = self[saved_canHover];
    pMoveDirection = self[saved_move_Direction];
    pMoveDistance = self[saved_move_Distance];
    pMovePattern = self[saved_move_Pattern];
    pPowerJump = self[saved_power_Jump];
    pMoveSpeed = self[saved_move_Speed];
    pDealsDamage = self[saved_DealsDamage];
    pWaitUntilInView = self[saved_WaitUntilInView];
    Val base = self[baseObject];
    Val parent = Call(fn::object_get_parent, base);

    // By the marker's kind.
    if (Marker({kMarkerInvertOnLanding})) {
        mApplied = true;
        pLandingInvert = 1;
        if (IsObj(base, kChosenJumperB)) self[regionVariant] = 2;
    } else if (Marker({kMarkerDamage})) {
        mApplied = true;
        pDealsDamage = IsObj(base, kDamagingShooterB) ? 2 : 1;
    } else if (Marker({kMarkerMultiplayerBuff})) {
        mApplied = true;
        self[multiplayerBuff] = 1;
    } else if (Marker({kMarkerRegenerate})) {
        mApplied = true;
        self[regenerates] = 1;
    } else if (Marker({kMarkerSizeScale})) {
        if (mActivateWindow && !Has(self, speedMultiplied) && !IsObj(parent, pEnemy_3_Shooting)) {
            mApplied = true;
            pMoveSpeed = pMoveSpeed * mSizeMean;
            if (Ne(pMoveSpeed, 0)) self[speedMultiplied] = 1;
        }
    } else if (Marker({kMarkerPattern})) {
        mApplied = true;
        pMovePattern = 5;
    }

    // By the base object.
    if (IsObj(base, kHardShellA)) {
        struct Accessory {
            int32_t marker;
            int slot;
            int layer;
        };
        const Accessory accessoriesByMarker[] = {
            {kMarkerAccessoryA, 4, 1}, {kMarkerAccessoryB, 3, 2}, {kMarkerAccessoryC, 0, 3},
            {kMarkerAccessoryD, 2, 4}, {kMarkerAccessoryE, 1, 5},
        };
        for (const Accessory& a : accessoriesByMarker) {
            if (!IsObj(mTriggerObject, a.marker) || IsTrue(self[accessoryVariants][a.slot])) continue;
            mApplied = true;
            self[accessoryVariants][a.slot] = a.layer;
            if (a.marker == kMarkerAccessoryC) {
                self[canBeGroundPounded] = 0;
                self[canBeJumped] = 0;
            } else if (a.marker == kMarkerAccessoryD || a.marker == kMarkerAccessoryE) {
                self[canBeAttacked_Front] = 0;
                self[canBeAttacked_Back] = 1;
            }
            if (a.marker == kMarkerAccessoryE) {
                self[deflectsIdle] = 1;
                self[deflectsAttacks] = 1;
                self[deflectsTurtle] = 1;
            }
        }
    } else if (IsObj(base, kHookTrade)) {
        if (Marker({kMarkerAngleStart})) {
            mApplied = true;
            Val sy = mFlipped ? Val(-mScaleY) : mScaleY;
            if (IsTrue(sy)) {
                self[isThrow] = 1;
                self[regionVariant] = 2;
            } else {
                self[isFall] = 1;
                self[regionVariant] = 3;
            }
        } else if (Marker({kMarkerInvertOnLanding})) {
            mApplied = true;
            self[isDrop] = 1;
            self[regionVariant] = 1;
        } else if (Marker({kMarkerRegenerate})) {
            mApplied = true;
            self[regionVariant] = 4;
        }
    } else if (IsObj(base, kRegionEnemyB)) {
        if (Marker({kMarkerPathH, kMarkerPathHEndless})) {
            mApplied = true;
            pMoveSpeed = pMoveSpeed * 0.1;
        } else if (Marker({kMarkerBeware})) {
            if (Not(self[beware])) {
                self[beware] = 1;
                mApplied = true;
            }
        } else if (Marker({kMarkerTrackA, kMarkerTrackB, kMarkerTrackC, kMarkerTrackD, kMarkerTrackE})) {
            if (Eq(self[trackTarget], -4)) {
                mApplied = true;
                Val tracker = Call(fn::instance_create_depth, self[x], self[y], self[depth] - 10, Obj(kNoBonusA));
                self[trackTarget] = tracker;
                Val marker = other[id];
                Val enemy = self[id];
                for (auto t : With(tracker)) {
                    self[regionVariant] = Of(marker)[regionVariant];
                    self[trackTarget] = enemy;
                }
            }
        }
    } else if (IsObj(base, kEnemyNoSplash)) {
        if (Marker({kMarkerDamage})) {
            mApplied = true;
            Call(enemy_Vulnerabilities, undefined, 0);
            self[deflectsTurtle] = 1;
        } else if (Marker({kMarkerPattern})) {
            mApplied = true;
            pMoveSpeed = 3.5;
        }
    }

    // By the behaviour parent.
    if (IsObj(parent, pEnemy_3_AttackJump)) {
        if (Marker({kMarkerFreePath})) {
            mApplied = true;
            pPowerJump = -mScaleY;
            pMoveSpeed = Abs(mScaleX) / 5.75;
            pMoveDirection = Sign(pMoveSpeed);
        }
    } else if (IsObj(parent, pEnemy_3_Dropping)) {
        if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
            mApplied = true;
            pMoveDistance = mSizeY * 10;
        } else if (Marker({kMarkerSizeScale}) && mActivateWindow) {
            mApplied = true;
            pPowerJump = mSizeMean;
        }
    } else if (IsObj(parent, pEnemy_3_Jumping)) {
        if (Marker({kMarkerFreePath})) {
            mApplied = true;
            pPowerJump = -mScaleY * 0.9;
            pMoveDirection = mDirX;
            pMoveSpeed = mSizeX;
            if (IsObj(base, kChosenJumperB) && Not(self[regionVariant])) self[regionVariant] = 1;
        } else if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
            mApplied = true;
            pPowerJump = -mScaleY * 0.9;
        }
    } else if (IsObj(parent, pEnemy_3_Flying)) {
        struct Flight {
            int32_t marker;
            bool horizontal;
            double distanceFactor;
            double speed406, speed402, speed507, speed1140;  // 0: that kind takes the default
        };
        const Flight flights[] = {
            {kMarkerPathH, true, 10, 1.25, 1, 0.7, 0},
            {kMarkerPathV, false, 10, 1.25, 1, 0.4, 0.75},
            {kMarkerPathHEndless, true, 9999, 1.1, 0.8, 0.7, 0},
            {kMarkerPathVEndless, false, 9999, 1.1, 0.8, 0, 0.75},
        };
        for (const Flight& f : flights) {
            if (!IsObj(mTriggerObject, f.marker)) continue;
            mApplied = true;
            pMoveDirection = f.horizontal ? 1 : 2;
            pMoveDistance = (f.horizontal ? mSizeX : mSizeY) * f.distanceFactor;
            pMovePattern = 0;
            double speed = 0.9;
            if (IsObj(base, kFlyerB)) {
                speed = f.speed406;
            } else if (IsObj(base, kFlyerA)) {
                speed = f.speed402;
                if (f.marker == kMarkerPathH) self[regionVariant] = 1;
            } else if (IsObj(base, kRegionEnemyA) && f.speed507 > 0) {
                speed = f.speed507;
            } else if (IsObj(base, kStillEnemy)) {
                speed = 0.6;
                self[regionVariant] = 1;
            } else if (IsObj(base, kSlowFlyer) && f.marker == kMarkerPathH) {
                speed = 0.4;
            } else if (IsObj(base, kBumper) && f.speed1140 > 0) {
                speed = f.speed1140;
            }
            pMoveSpeed = Val(speed) * (f.horizontal ? mDirX : Val(-mDirY));
            if (f.horizontal) {
                self[origin_Direction] = mDirX;
                self[hover_Timer] = Abs(self[x]);
            } else {
                self[hover_Timer] = Abs(self[y]);
            }
        }
        if (Marker({kMarkerOrbitA, kMarkerOrbitB})) {
            mApplied = true;
            pMovePattern = Marker({kMarkerOrbitA}) ? 1 : 2;
            pMoveDirection = mDirX;
            pMoveSpeed = Val(-50) / (mSizeX + mSizeY);
            if (IsObj(base, kStillEnemy)) {
                pMoveSpeed = pMoveSpeed * 0.5;
                self[regionVariant] = 1;
            } else if (IsObj(base, kBumper)) {
                pMoveSpeed = pMoveSpeed * 0.75;
            }
            pMoveDistance = mSizeX * mDirY * 0.5;
            self[saved_Rotation_Offset] = mTurnedAngle;
        }
    } else if (IsObj(parent, pEnemy_3_Mimic)) {
        if (Marker({kMarkerPathH, kMarkerPathHEndless})) {
            mApplied = true;
            pMoveSpeed = mSizeX;
            self[origin_Direction] = mDirX;
        }
    } else if (IsObj(parent, pEnemy_3_Shooting)) {
        if (IsObj(base, oPCorkerDown) || IsObj(base, oPCorkerSide)) {
            bool vertical = IsObj(base, oPCorkerDown);
            if (Marker(vertical ? std::initializer_list<int32_t>{kMarkerPathV, kMarkerPathVEndless}
                                : std::initializer_list<int32_t>{kMarkerPathH, kMarkerPathHEndless})) {
                mApplied = true;
                pMoveDirection = vertical ? 2 : 1;
                Val scale = vertical ? mScaleY : mScaleX;
                Val dir = vertical ? mDirY : mDirX;
                self[cork_DistanceThreshold] = Abs(scale * 9 - dir * 10);
                if (!vertical) self[origin_Direction] = mDirX;
            } else if (Marker({kMarkerSizeScale})) {
                mApplied = true;
                pMoveDirection = 1;
                self[cork_ShootSpeed] = mSizeMean;
            }
        } else if (Marker({kMarkerPathH, kMarkerPathHEndless})) {
            mApplied = true;
            pMoveDirection = 1;
            pMoveSpeed = mSizeX;
            self[origin_Direction] = mDirX;
        } else if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
            mApplied = true;
            pMoveDirection = 2;
            pMoveSpeed = -mScaleY;
        } else if (Marker({kMarkerSizeScale})) {
            mApplied = true;
            self[fireDelay] = self[fireDelay] / mSizeMean;
            self[speedMultiplied] = 1;
        } else if (Marker({kMarkerStop}) && mActivateWindow) {
            mApplied = true;
            pWaitUntilInView = self[fireDelay] * mSizeMean;
        }
    } else if (IsObj(parent, pEnemy_3_Swooping)) {
        if (IsObj(base, kPathSwooper)) {
            if (Marker({kMarkerPathH, kMarkerPathHEndless})) {
                mApplied = true;
                pMoveDirection = 1;
                pMoveDistance = mDirX;
                self[origin_Direction] = mDirX;
            } else if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
                mApplied = true;
                pMoveDirection = 2;
                pMoveDistance = -mDirY;
                self[regionVariant] = Gt(pMoveDistance, 0) ? 2 : 1;
            }
        } else if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
            mApplied = true;
            pMoveDistance = mSizeY * 10 - 5;
        }
    }
    return mApplied;
}

// ---- markers on players ----

void MarkerFrame::Players() {
    for (auto player : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val st = self[state];
        bool may = !(Eq(st, 7) || Eq(st, 8) || Eq(st, 37) || Eq(st, 40)) && !Eq(other[ignore], self[object_index]);
        if (!may || IsTrue(self[isDead]) || IsTrue(self[checkpointLockout]) || IsTrue(self[ignoreTriggers])) continue;
        if (IsTrue(global[g::room_JustStarted]) || !Meets()) continue;
        mApplied = true;
        if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
            Call(action_Jump, mSizeY * 0.6);
            if (Ne(self[state], 34)) {
                Val sound = AssetRef(REF_SOUND, IsTrue(self[isDuck]) ? kSoundJumpDuck : kSoundJumpTurtle);
                self[sfx_Action] = Call(sfx_Play, sound, 100, 0, undefined, self[sfx_Action], undefined, undefined,
                                        undefined, undefined);
            }
            break;
        }
        Call(reset_Walk);
        if (Marker({oMovement_Finish})) {
            if (IsTrue(self[isMultiplayer_FreeRoam])) Call(tradeControl, 1, undefined, undefined);
            Val playerDepth = self[depth];
            for (auto marker : With(other)) {
                if (IsTrue(self[cutsceneLink])) {
                    Call(fn::instance_create_depth, self[x], self[y], playerDepth, self[cutsceneLink]);
                } else if (Ne(self[cutsceneLink], -2)) {
                    Call(cutscene, 1, 0);
                }
            }
            self[accel_Move] = self[speed_H];
            self[accel_Run] = self[speed_H];
            self[speed_H] = 0;
            break;
        }
        if (IsTrue(self[isDying])) break;
        Call(inputs_Clear);
        Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
             undefined, 0);
        Call(player_ClearSounds, undefined, undefined);
        if (IsTrue(self[isMultiplayer_FreeRoam])) {
            if (IsTrue(Call(outOfBounds, 1, undefined))) {
                Call(tradeControl, 0, undefined, undefined);
            } else {
                for (auto partner : With(self[otherPlayer])) Call(player_WarpToOtherPlayer, 15, undefined);
            }
        }
        Call(cutscene, 1, 1);
        self[accel_Run] = 0;
        self[move_Direction_H] = 0;
        self[hold_Attack_Charge] = 0;
        self[state_DROPDASH_REMAINING] = 0;
        self[state_ATTACK_SPIN_REMAINING] = 0;
        Call(set_State_Conditionally, 1, 0, 17);
        Call(set_State_Conditionally, 1, 0, 3);
        if (Marker({kMarkerPathHEndless})) {
            self[speed_H] = 2.35;
            self[accel_Run] = 0.9;
            Call(set_Direction, mDirX, mDirX);
        } else if (Marker({kMarkerPathH})) {
            self[speed_H] = 1.45;
            self[accel_Run] = 0;
            Call(set_Direction, mDirX, mDirX);
        } else if (Marker({kMarkerStop})) {
            Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
                 undefined, undefined, undefined);
            Call(reset_Walk);
            self[speed_H] = 0;
            self[speed_V] = 0;
        }
        self[speed_H] = self[speed_H] * mDirX;
        // The swimmer's halving: reset_PlayerState above ends a swim (base
        // state 34 becomes 0) and nothing after it starts one again, so a
        // swimmer meeting a marker is carried at the full speed.
        if (Eq(self[baseState], 34)) {
            self[speed_H] = self[speed_H] * 0.5;
            self[accel_Run] = 0;
        }
        break;
    }
}

// ---- markers on cannons, stage objects, platforms, bridges and scenery ----

void MarkerFrame::Objects() {
    for (auto object : With(Obj(kObjectFamily))) {
        if (!Meets()) continue;
        if (Eq(self[actorType], 1)) {
            mApplied = true;
            if (Marker({kMarkerAngleStart})) {
                self[angle_Start] = mTurnedAngle;
                self[angle_Start] = Call(angle_Correction, self[angle_Start]);
                bool below = Lt(self[angle_Start], self[angle_Finish]);
                if (Ge(Abs(self[angle_Start] - self[angle_Finish]), 180)) {
                    self[angle_Direction] = below ? 1 : -1;
                } else {
                    self[angle_Direction] = below ? -1 : 1;
                }
            } else if (Marker({kMarkerInvertOnLanding})) {
                self[angle_Delay_Node] = 1;
                self[angle_Alternates] = 1;
                self[angle_Delay_Node_Amount] = Val(10) - (mSizeX - 1) * 3;
            } else if (Marker({kMarkerSpinContinuous})) {
                self[angle_Continuous] = 1;
                self[angle_Delay_Node] = 1;
                self[angle_Direction] = mDirX;
                self[angle_Speed] = mSizeX * 1.2;
                self[angle_Delay_Amount] = self[angle_Delay_Node_Amount] * 0.2;
                self[angle_Delay_Node_Amount] = self[angle_Delay_Node_Amount] * 0.2;
            } else if (Marker({kMarkerInactive})) {
                self[move_WhenActive] = 1;
            } else if (Marker({kMarkerFireRangeH})) {
                self[fire_Distance] = Call(tiles, mSizeX) + 10;
            } else if (Marker({kMarkerFireRangeV})) {
                self[fire_Distance] = Call(tiles, mSizeY) + 10;
            } else if (Marker({kMarkerFireRange})) {
                self[fire_Distance] = (Call(tiles, mSizeX) + Call(tiles, mSizeY)) * 0.5 + 10;
            } else if (Marker({kMarkerSpeedScale})) {
                if (mActivateWindow) {
                    self[move_Speed_H] = self[move_Speed_H] * mSizeX;
                    self[move_Speed_V] = self[move_Speed_V] * mSizeY;
                    self[move_Speed_Multiplier] = mSizeMean;
                } else {
                    mApplied = false;
                }
            } else if (Marker({kMarkerPathH})) {
                self[move_Direction_H] = 1;
                self[move_Distance_H] = mSizeX * 10;
                self[move_Speed_H] = mDirX * 1.45;
                self[origin_X] += self[move_Distance_H] * mDirX;
            } else if (Marker({kMarkerPathV})) {
                self[move_Direction_V] = 1;
                self[move_Distance_V] = mSizeY * 10;
                self[move_Speed_V] = -mDirY * 1.45;
                self[origin_Y] -= self[move_Distance_V] * mDirY;
            } else {
                mApplied = false;
            }
        } else if (IsObj(self[object_index], kBonusWarp)) {
            if (IsTrue(Call(fn::object_is_ancestor, mTriggerObject, Obj(kTriggerParent)))) {
                mApplied = true;
                bool ordered = IsTrue(global[g::option_Randomizer_Explorer]) ||
                               IsTrue(global[g::option_Randomizer_Order_Bonuses]);
                if (!(IsTrue(self[canRandomize]) && IsTrue(global[g::mode_Randomizer]) && ordered)) {
                    self[nonBonus] = -1;
                    self[condition] = mTriggerObject;
                }
            }
        } else if (IsObj(self[object_index], kAlwaysActiveA)) {
            if (Marker({oMovement_OutputLength})) {
                mApplied = true;
                self[bridge_Length] = mSizeX;
                self[bridge_OffsetY] += (mSizeY - 1) * 10 * mDirY;
            } else if (Marker({kMarkerInactive})) {
                mApplied = true;
                self[bridge_Self] = 1;
            }
        } else if (IsObj(self[object_index], oHeal)) {
            if (Marker({kMarkerRegenerate})) {
                mApplied = true;
                self[regenerates] = 1;
            }
        }
        if (mApplied) break;
    }
}

void MarkerFrame::Platforms() {
    for (auto platform : With(Obj(kMovingPlatforms))) {
        if (!Meets()) continue;
        mApplied = true;
        if (Marker({kMarkerPathH, kMarkerPathHEndless})) {
            self[saved_Direction_H] = -mDirX;
            self[saved_Distance_H] = mSizeX * 10;
        } else if (Marker({kMarkerPathV, kMarkerPathVEndless})) {
            self[saved_Direction_V] = mDirY;
            self[saved_Distance_V] = mSizeY * 10;
        } else if (Marker({kMarkerInactive})) {
            self[isActive] = 0;
        } else if (Marker({kMarkerInvertOnLanding})) {
            self[saved_onLanding_Invert_H] = 1;
        } else if (Marker({kMarkerFreePath})) {
            if (IsObj(self[object_index], oRaybow)) {
                // A stingray's leap is set on its working values, which the
                // copy of the saved settings below would put straight back
                // to the saved ones a stingray never uses (none at all),
                // leaving it still wherever it took the marker. So it takes
                // its leap and skips the copy.
                self[direction_H] = mDirX;
                self[distance_H] = mSizeX;
                self[direction_V] = -1;
                self[distance_V] = mSizeY * 0.36;
                break;
            } else {
                self[saved_Direction_H] = mDirX;
                self[saved_Distance_H] = mSizeX;
                self[saved_Direction_V] = mDirY;
                self[saved_Distance_V] = mSizeY;
            }
        } else {
            mApplied = false;
            continue;
        }
        Call(movingPlatform_ObjectVariables, 1, undefined, undefined);
        break;
    }
}

void MarkerFrame::SpeedTargets() {
    if (!Marker({kMarkerSizeScale})) return;
    for (auto target : With(Obj(kSpeedFamily))) {
        if (!Meets()) continue;
        mApplied = true;
        self[saved_move_Speed] = self[saved_move_Speed] * mSizeMean;
        break;
    }
}

void MarkerFrame::RopeBridges() {
    for (int32_t bridge : kRopeBridges) {
        Call(fn::instance_activate_object, Obj(bridge));
        for (auto each : With(Obj(bridge))) {
            if (!Meets()) continue;
            if (Marker({oMovement_OutputLength})) {
                mApplied = true;
                other[destroy] = 1;
                self[bridge_StartX] = other[x];
                self[bridge_Length] = mSizeX;
            }
            if (Not(self[bridge_Built])) Call(ropeBridge_Build);
        }
    }
}

void MarkerFrame::AlphaTargets() {
    for (auto target : With(Obj(kAlphaFamily))) {
        if (!Meets() || !IsObj(self[object_index], kAlphaTarget)) continue;
        mApplied = true;
        self[image_alpha] = mSizeMean;
        break;
    }
}

// ---- the enemy sprite table ----

namespace {

// One kind's sprite table: the box enemy_CreateMatrix fills with -1, the
// shape its sprite cells fill (variants x layers x poses), its own death pose
// (0 for none) and, for kinds whose cells are not spelled out below, the
// first of the consecutive sprites its cells take in variant, layer, pose
// order (noSprite for the others).
struct SpriteEntry {
    int32_t key;
    int boxVariants, boxLayers, boxPoses;
    int variants, layers, poses;
    int deathPose;
    int32_t firstSprite;
};
const SpriteEntry kSpriteEntries[] = {
    {kEdgeCharger, 1, 1, 4, 1, 1, 4, 0, noSprite},
    {kNoBonusA, 1, 1, 5, 5, 1, 2, 0, noSprite},
    {kHardShellA, 4, 6, 3, 4, 6, 3, 0, noSprite},
    {kIceWalkerA, 1, 1, 3, 1, 1, 3, 0, kSpriteIceWalkerAFirst},
    {kHardShellB, 3, 1, 1, 3, 1, 1, 0, kSpriteHardShellBFirst},
    {kHopper, 1, 1, 5, 1, 1, 5, 0, kSpriteHopperFirst},
    {kBreakingShot, 1, 1, 2, 1, 1, 2, 0, kSpriteBreakingShotFirst},
    {oCork, 1, 1, 2, 1, 1, 2, 0, kSpriteTiltedFirst},
    {kHardShellD, 1, 1, 1, 1, 1, 1, 0, kSpriteHardShellDFirst},
    {kNoBonusC, 4, 1, 4, 4, 1, 4, 0, kSpriteNoBonusCFirst},
    {kRegeneratorB, 1, 1, 3, 1, 1, 3, 0, kSpriteRegeneratorBFirst},
    {kRegenerator, 1, 1, 5, 1, 1, 6, 5, noSprite},
    {kAlternatingCharger, 1, 1, 2, 1, 1, 2, 0, kSpriteAlternatingChargerFirst},
    {kEnemyHeavy, 4, 5, 8, 4, 5, 8, 2, noSprite},
    {kNoPacifistB, 1, 1, 2, 1, 1, 2, 0, kSpriteNoPacifistBFirst},
    {kStillSpriteEnemy, 1, 1, 1, 1, 1, 1, 0, kSpriteStillSpriteEnemyFirst},
    {kFlyerA, 2, 1, 3, 2, 1, 3, 0, kSpriteFlyerAFirst},
    {kChosenJumperA, 2, 1, 5, 2, 1, 5, 0, kSpriteChosenJumperAFirst},
    {kFlyerB, 2, 1, 3, 2, 1, 3, 0, kSpriteFlyerBFirst},
    {kHookTrade, 6, 2, 4, 6, 2, 4, 0, noSprite},
    {kChosenJumperB, 3, 1, 5, 3, 2, 5, 0, kSpriteChosenJumperBFirst},
    {kDamagingShooterB, 4, 2, 3, 4, 2, 3, 0, kSpriteDamagingShooterBFirst},
    {kSelfHurting, 1, 1, 2, 1, 1, 2, 0, kSpriteSelfHurtingFirst},
    {kHardShellC, 3, 1, 1, 3, 1, 1, 0, kSpriteHardShellCFirst},
    {kRegionEnemyA, 2, 1, 5, 2, 1, 5, 0, kSpriteRegionEnemyAFirst},
    {kBehindWaterActor, 1, 1, 3, 1, 1, 3, 0, kSpriteBehindWaterActorFirst},
    {kIceWalkerB, 3, 1, 3, 3, 1, 3, 0, kSpriteIceWalkerBFirst},
    {kDoubleClang, 1, 1, 4, 1, 1, 4, 2, kSpriteDoubleClangFirst},
    {oDevidoza, 1, 1, 14, 1, 1, 14, 0, kSpriteDevidozaFirst},
    {kPoundAsJump2, 1, 1, 5, 1, 1, 5, 0, kSpritePoundAsJump2First},
    {oPCorkerDown, 1, 2, 4, 1, 2, 4, 0, kSpriteCorkedAFirst},
    {oPCorkerSide, 1, 2, 4, 1, 2, 4, 0, kSpriteCorkedBFirst},
    {kStackingJumper, 4, 0, 5, 4, 1, 5, 0, kSpriteStackingJumperFirst},
    {kSlowFlyer, 2, 0, 3, 2, 1, 3, 0, kSpriteSlowFlyerFirst},
    {kLoopingWalker, 1, 1, 3, 1, 1, 3, 0, kSpriteLoopingWalkerFirst},
    {kTrackReplacement, 2, 1, 5, 1, 2, 5, 0, kSpriteTrackReplacementFirst},
    {kDropper, 1, 1, 5, 1, 1, 5, 0, kSpriteDropperFirst},
    {kAccessoryJumperA, 1, 1, 5, 1, 2, 5, 0, kSpriteAccessoryJumperAFirst},
    {kAccessoryJumperB, 1, 1, 5, 1, 2, 5, 0, kSpriteAccessoryJumperBFirst},
    {oPShooterDown, 1, 2, 3, 1, 2, 3, 0, kSpriteShooterDownFirst},
    {oPShooterSide, 1, 2, 3, 1, 2, 3, 0, kSpriteShooterSideFirst},
    {kRegionEnemyB, 1, 1, 2, 1, 1, 2, 0, kSpriteRegionEnemyBFirst},
    {kEnemyNoSplash, 2, 2, 2, 2, 1, 4, 0, kSpriteEnemyNoSplashFirst},
    {kPsychic, 1, 1, 5, 1, 1, 5, 0, kSpritePsychicFirst},
    {kChosenDropperA, 2, 1, 4, 2, 2, 4, 0, kSpriteChosenDropperAFirst},
    {kChosenDropperB, 1, 1, 2, 1, 1, 2, 0, kSpriteChosenDropperBFirst},
    {kPushedEnemy, 1, 1, 2, 1, 1, 2, 0, kSpritePushedEnemyFirst},
    {kStillEnemy, 2, 1, 2, 2, 1, 2, 0, kSpriteStillEnemyFirst},
    {kKnockable, 1, 2, 7, 1, 2, 7, 0, kSpriteKnockableFirst},
    {kNoPacifistA, 1, 1, 2, 1, 1, 2, 0, kSpriteNoPacifistAFirst},
    {kBumper, 1, 1, 1, 1, 1, 1, 0, kSpriteBumperFirst},
    {kAttackJumper, 1, 1, 6, 1, 1, 6, 0, kSpriteAttackJumperFirst},
    {oThrillNeckCannon, 1, 1, 4, 1, 1, 6, 0, kSpriteCannonRiderFirst},
    {kPathSwooper, 3, 1, 4, 3, 1, 4, 0, kSpritePathSwooperFirst},
};
static_assert(sizeof(kSpriteEntries) / sizeof(kSpriteEntries[0]) == 54);

}  // namespace

struct SpriteMatrixFrame : kwl::Frame {
    using kwl::Frame::Frame;
    void Run();
    void Store(int v, int l, int p, int32_t sprite) {
        self[spriteArray][v][l][p] = AssetRef(REF_SPRITE, sprite);
    }
    // A row whose first pose shows the row's last sprite: last, first, ...
    void Wrapped(int v, int l, int32_t first, int count) {
        Store(v, l, 0, first + count - 1);
        for (int p = 1; p < count; ++p) Store(v, l, p, first + p - 1);
    }
    void Cells(const SpriteEntry& e);
};

// function enemy_CreateMatrix(variants = 4, layers = 6, poses = 10): the box
// of the caller's sprite table set to -1 (no sprite), highest indices first;
// cells outside the box keep their values, an empty box writes nothing.
KWL_ROUTINE(kwl_Script_enemy_CreateMatrix, 3) {
    auto count = [&](int i, double fallback) {
        Val n = arg(i);
        double value = IsTrue(Call(fn::is_undefined, n)) ? fallback : ToReal(n);
        return value >= 1 ? static_cast<int64_t>(value) : 0;
    };
    int64_t variants = count(0, 4);
    int64_t layers = count(1, 6);
    int64_t poses = count(2, 10);
    if (variants <= 0 || layers <= 0 || poses <= 0) return;
    for (int64_t v = variants - 1; v >= 0; --v) {
        for (int64_t l = layers - 1; l >= 0; --l) {
            for (int64_t p = poses - 1; p >= 0; --p) self[spriteArray][static_cast<double>(v)][static_cast<double>(l)][static_cast<double>(p)] = -1;
        }
    }
}

// function enemy_SpriteMatrix(region = 0): the caller's sprite table for its
// base object, and the region variant its readers use. The first call also
// makes the accessory slots.
KWL_ROUTINE_FRAME(kwl_Script_enemy_SpriteMatrix, SpriteMatrixFrame, 1);
void SpriteMatrixFrame::Run() {
    Val region = arg(0, 0);
    self[minigame_ChosenOne] = 0;
    self[deathPose] = 1;
    self[spriteArray] = -1;
    self[spriteArray_Max] = 0;
    Val base = self[baseObject];
    for (const SpriteEntry& e : kSpriteEntries) {
        if (!IsObj(base, e.key)) continue;
        Call(enemy_CreateMatrix, e.boxVariants, e.boxLayers, e.boxPoses);
        if (e.deathPose != 0) self[deathPose] = e.deathPose;
        Cells(e);
        break;
    }
    self[regionVariant] = region;
    if (IsTrue(Call(fn::is_array, self[spriteArray]))) {
        bool row = IsTrue(Call(fn::is_array, self[spriteArray][0][0]));
        self[spriteArray_Max] = row ? Call(fn::array_length, self[spriteArray][0][0]) : Val(0);
    }
    if (Not(Call(fn::variable_instance_exists, self[id], "accessoryVariants"_s))) {
        self[accessoryVariants] = -1;
        for (int slot = 5; slot >= 0; --slot) self[accessoryVariants][slot] = 0;
        self[accessories] = Call(fn::array_length, self[accessoryVariants]);
        self[poseVariant] = 0;
        self[deathPose] = 0;
    }
}

void SpriteMatrixFrame::Cells(const SpriteEntry& e) {
    switch (e.key) {
    case kEdgeCharger:
        // Its run of four, last first.
        for (int p = 0; p < 4; ++p) Store(0, 0, p, kSpriteEdgeChargerFirst + 3 - p);
        return;
    case kNoBonusA:
        for (int v = 0; v < 5; ++v) {
            Store(v, 0, 0, kSpriteNoBonusAFirst + 2 * v + 1);
            Store(v, 0, 1, kSpriteNoBonusAFirst + 2 * v);
        }
        return;
    case kHardShellA: {
        // Offsets of each layer's three poses from the variant's first sprite.
        const int offsets[6][3] = {{17, 3, 16}, {2, 0, 1}, {6, 4, 5}, {9, 7, 8}, {12, 10, 11}, {15, 13, 14}};
        for (int v = 0; v < 3; ++v) {
            for (int l = 0; l < 6; ++l) {
                for (int p = 0; p < 3; ++p) Store(v, l, p, kSpriteHardShellAFirst + 18 * v + offsets[l][p]);
            }
        }
        // The last variant takes the twelve sprites after the first three
        // variants' for its layers 0, 2, 3 and 4, and shares layers 1 and 5
        // with the first variant.
        const int lastOffsets[6][3] = {{11, 0, 10}, {}, {3, 1, 2}, {6, 4, 5}, {9, 7, 8}, {}};
        const int32_t lastFirst = kSpriteHardShellAFirst + 18 * 3;
        for (int l = 0; l < 6; ++l) {
            const bool shared = l == 1 || l == 5;
            for (int p = 0; p < 3; ++p) {
                Store(3, l, p, shared ? kSpriteHardShellAFirst + offsets[l][p] : lastFirst + lastOffsets[l][p]);
            }
        }
        return;
    }
    case kRegenerator: {
        const int32_t row[] = {kSpriteWakeRow0, kSpriteWakeRow1, kSpriteWakeRow2, kSpriteWakeRow3, kSpriteWakeRow4,
                               kSpriteWakeFirstFrame};
        for (int p = 0; p < 6; ++p) Store(0, 0, p, row[p]);
        return;
    }
    case kEnemyHeavy:
        for (int v = 0; v < 3; ++v) {
            Wrapped(v, 0, kSpriteEnemyHeavyBodyFirst + 8 * v, 8);
            Wrapped(v, 1, kSpriteEnemyHeavyOverlayFirst + 8 * v, 8);
        }
        for (int l = 0; l < 5; ++l) Wrapped(3, l, kSpriteEnemyHeavyLastFirst + 8 * l, 8);
        return;
    case kHookTrade: {
        const int32_t blank = kSpriteWakeFirstFrame;
        const int32_t body[6][4] = {
            {kSpriteHookTradeV0Pose0, kSpriteHookTradeV0Pose1, kSpriteHookTradeV0Pose2, blank},
            {kSpriteHookTradeV1Pose0, kSpriteHookTradeV1Pose1, kSpriteHookTradeV1Pose2, kSpriteHookTradeV1Pose3},
            {kSpriteHookTradeV2Pose0, kSpriteHookTradeV2Pose1, kSpriteHookTradeV2Pose2, kSpriteHookTradeV2Pose3},
            {kSpriteHookTradeV3Pose0, kSpriteHookTradeV3Pose1, kSpriteHookTradeV3Pose2, blank},
            {kSpriteHookTradeV4Pose0, kSpriteHookTradeV4Pose1, kSpriteHookTradeV4Pose2, blank},
            {kSpriteHookTradeV5Pose0, kSpriteHookTradeV5Pose1, kSpriteHookTradeV5Pose2, blank}};
        for (int v = 0; v < 6; ++v) {
            for (int p = 0; p < 4; ++p) Store(v, 0, p, body[v][p]);
            const int32_t hands[4] = {kSpriteHandA, kSpriteHandB, kSpriteWakeFirstFrame, kSpriteWakeFirstFrame};
            const int32_t handsV2[4] = {kSpriteHandV2A, kSpriteHandV2B, kSpriteWakeFirstFrame, kSpriteHandV2D};
            for (int p = 0; p < 4; ++p) Store(v, 1, p, v == 2 ? handsV2[p] : hands[p]);
        }
        return;
    }
    default:
        break;
    }
    int32_t sprite = e.firstSprite;
    for (int v = 0; v < e.variants; ++v) {
        for (int l = 0; l < e.layers; ++l) {
            for (int p = 0; p < e.poses; ++p) Store(v, l, p, sprite++);
        }
    }
    // The first variant of this dropper carries nothing in its overlay
    // layer: every pose shows the blank sprite. Its climb back up its thread
    // (pose 3) is the climb its frame sounds follow, in both variants.
    if (e.key == kChosenDropperA) {
        for (int p = 0; p < e.poses; ++p) Store(0, 1, p, kSpriteWakeFirstFrame);
        Store(0, 0, 3, kSpriteSlowDropperClimbA);
        Store(1, 0, 3, kSpriteSlowDropperClimbB);
    }
    // The hopper stands hopping: its standing pose is the hop its frame
    // sound follows.
    if (e.key == kHopper) Store(0, 0, 0, kSpriteHopperHop);
    // The bubble blower hovering or rising (its second variant) shows its
    // blowing pose, the one its bubbles come out of.
    if (e.key == kRegionEnemyA) Store(1, 0, 0, kSpriteRegionEnemyABlowing);
}
