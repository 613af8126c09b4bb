// The stage scripts of the script file script_objects that deal with enemies
// and pickups: the HUD's collectible state, enemy damage and death, the
// pacifist and broke challenges, how an enemy looks, effects and hovering,
// and the distance and base-variant queries.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/scripts/EnemySpriteTable.h"

using game::assets::kTrackReplacement;
using game::assets::oCartridge;
using game::assets::oCometShard;
using game::assets::oRecord;
using game::assets::kPopSound;
using game::assets::kSoundClang;
using game::assets::kSoundDeathAttackJumper;
using game::assets::kSoundDeathBreakingShot;
using game::assets::kSoundDeathBubbles;
using game::assets::kSoundDeathDamagingShooter;
using game::assets::kSoundDeathDropper;
using game::assets::kSoundDeathEnemyHeavy;
using game::assets::kSoundDeathFlyerA;
using game::assets::kSoundDeathHopper;
using game::assets::kSoundDeathIceWalker;
using game::assets::kSoundDeathKnockable;
using game::assets::kSoundDeathLoopingWalker;
using game::assets::kSoundDeathNoBonusC;
using game::assets::kSoundDeathNoPacifistA;
using game::assets::kSoundDeathPathSwooper;
using game::assets::kSoundDeathRegenerator;
using game::assets::kSoundDeathRegionEnemyA;
using game::assets::kSoundDeathStackingJumper;
using game::assets::kSoundDeathStackingJumperRegion1;
using game::assets::kSoundDeathStillEnemy;
using game::assets::kSoundLeave;
using game::assets::kSoundLockedHit;
using game::assets::kSoundPickupCartridge;
using game::assets::kSoundPickupCloudCoin;
using game::assets::kSoundPickupMoonCoin;
using game::assets::kSoundPickupRecord;
using game::assets::kSoundPickupSunCoin;
using game::assets::oSunCoin;
using game::assets::oCloudCoin;
using game::assets::oCometCoin;
using game::assets::oMoonCoin;
using game::assets::oPCorkerDown;
using game::assets::oPCorkerSide;
using game::assets::oPShooterDown;
using game::assets::oPShooterSide;
using game::assets::kSoundCartridge1;
using game::assets::kSoundCartridge2;
using game::assets::kSoundCartridge3;
using game::assets::kSoundCartridge4;
using game::assets::kSoundCartridge5;
using game::assets::oBonus_Collectible;
using game::assets::oMinigame_Collectible;

using game::assets::kEnemyHeavy;
using game::assets::kHookTrade;
using game::assets::kNoBonusA;
using game::assets::kNoBonusC;
using game::assets::kRegionEnemyA;
using game::assets::kRegionEnemyB;
using game::assets::kSoundCoinNumberBase;
using game::assets::kSoundFallLand;
using game::assets::kSoundRegionShift;
using game::assets::kSoundRegionShiftAlt;
using game::assets::kSpriteGuiCometFirst;
using game::assets::kSpriteRegionMask;
using game::assets::kSpriteRegionMaskAlt;
using game::assets::kSpriteWakeFirstFrame;
using game::assets::pCollision;
using game::assets::s16;
using game::assets::s38;

// Enemy kinds, markers and other objects told apart by index.
using game::assets::kAccessoryJumperA;
using game::assets::kAccessoryJumperB;
using game::assets::kAlternatingCharger;
using game::assets::kAttackJumper;
using game::assets::kBehindWaterActor;
using game::assets::kBreakingShot;
using game::assets::oThrillNeckCannon;
using game::assets::kChosenDropperA;
using game::assets::kChosenDropperB;
using game::assets::kChosenJumperA;
using game::assets::kChosenJumperB;
using game::assets::kDamagingShooterB;
using game::assets::kDoubleClang;
using game::assets::kDropper;
using game::assets::kEdgeCharger;
using game::assets::kEnemyNoSplash;
using game::assets::kFlyerA;
using game::assets::kFlyerB;
using game::assets::kHardShellA;
using game::assets::kHardShellB;
using game::assets::kHardShellC;
using game::assets::kHardShellD;
using game::assets::kHopper;
using game::assets::kIceWalkerA;
using game::assets::kIceWalkerB;
using game::assets::kKnockable;
using game::assets::kLoopingWalker;
using game::assets::kNoPacifistA;
using game::assets::kNoPacifistB;
using game::assets::kPathSwooper;
using game::assets::kPsychic;
using game::assets::kPushedEnemy;
using game::assets::kRegenerator;
using game::assets::kRegeneratorB;
using game::assets::kSelfHurting;
using game::assets::kSlowFlyer;
using game::assets::kStackingJumper;
using game::assets::kStillEnemy;
using game::assets::kTrackReplacement;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

using game::assets::oStage;  // the stage manager keeps the HUD's collectible state
using game::assets::oGUI_Overworld;  // HUD icons pointing at the collectible on show
using game::assets::oGUI_Collectibles_Animation;  // the flying coin picture of a plain coin
using game::assets::pPlayer;  // every player character
using game::assets::pEnemyDeath;
using game::assets::kDeathMask;  // the collision mask of every death actor
using game::assets::oCoin;  // the plain coin that starts the star timer

// The special collectibles: their pickup sound and gain, and whether the HUD
// shows the collectible bar for them.
struct Special {
    int32_t object;
    int32_t sound;  // -1: by the shard's number
    double gain;
    bool drawHud;
};
constexpr Special kSpecials[] = {
    {oCartridge, kSoundPickupCartridge, 0.8, false},   // minigame cartridge
    {oCloudCoin, kSoundPickupCloudCoin, 0.7, true},    // cloud coin
    {oCometCoin, kSoundCoinNumberBase, 0.7, true},    // comet coin
    {oCometShard, -1, 0.7, true},     // comet shard
    {oMoonCoin, kSoundPickupMoonCoin, 0.7, true},    // moon coin
    {oRecord, kSoundPickupRecord, 0.8, false},   // jukebox record
    {oSunCoin, kSoundPickupSunCoin, 0.5, true},   // sun coin
};
using game::assets::oCartridge;
using game::assets::oCometShard;
constexpr int32_t kPlainCoins[] = {oCoin, oBonus_Collectible, oMinigame_Collectible};

}  // namespace

// ---- the HUD's collectible state ----

// function gui_ResetCollectible(resetMode = 0): mode 0 puts the HUD holder's
// collectible animation at rest; modes 0 and 1 give it five fresh comet slots.
KWL_ROUTINE(kwl_Script_gui_ResetCollectible, 1) {
    Val mode = arg(0, 0);
    if (Eq(mode, 0)) {
        self[guiCollectible_Animation] = 0;
        self[guiCollectible_FPS] = 0;
        self[guiCollectible_Type] = noone;
        self[guiCollectible_Sprite] = 0;
        self[guiCollectible_X] = 0;
        self[guiCollectible_Y] = 0;
        self[guiCollectible_Frame] = 0;
        self[guiCollectible_Frames] = 0;
        self[guiCollectible_Width] = 0;
        self[guiCollectible_Height] = 0;
        self[guiCollectible_Number] = 0;
        self[guiSpeed_H] = 0;
        self[guiSpeed_V] = 0;
        self[guiDirection_H] = 0;
        self[guiCollectible_FlashAlpha] = 0;
        self[guiCollectible_Timer] = 0;
        self[guiCollectible_End] = 0;
        self[lastCollectible_X] = -9999;
        self[lastCollectible_Y] = -9999;
        self[lastCollectible_Type] = noone;
        self[lastCollectible_Sprite] = 0;
        self[lastCollectible_Frame] = 0;
        self[lastCollectible_Frames] = 0;
        self[lastCollectible_Number] = 0;
        self[lastCollectible_CometX] = -1;
        self[lastCollectible_CometY] = -1;
        self[guiIconsY] = 50;
        self[guiIconsBlink] = 0;
        self[drawHUD] = 0;
    } else if (Ne(mode, 1)) {
        return;
    }
    // Dropping the old arrays first: the slots handed to lastCollectible_
    // keep what they showed.
    self[guiComet_X] = -1;
    self[guiComet_Y] = -1;
    self[guiComet_Alpha] = -1;
    self[guiComet_Sprite] = -1;
    self[guiComet_Sum] = 0;
    for (int n = 0; n < 5; ++n) {
        self[guiComet_X][n] = -9999;
        self[guiComet_Y][n] = -9999;
        self[guiComet_Alpha][n] = 0;
    }
    for (int n = 0; n < 5; ++n) self[guiComet_Sprite][n] = Spr(kSpriteGuiCometFirst + 2 * n);
}

// function cartridge_SFX(cartridgeNumber): the HUD holder plays that
// cartridge's jingle (1 to 5; another number keeps the last one) a moment
// later, through its alarm 10.
KWL_ROUTINE(kwl_Script_cartridge_SFX, 1) {
    const int32_t sounds[] = {kSoundCartridge1, kSoundCartridge2, kSoundCartridge3, kSoundCartridge4, kSoundCartridge5};
    Val number = arg(0);
    for (auto holder : With(Obj(oStage))) {
        for (int n = 1; n <= 5; ++n) {
            if (Eq(number, n)) self[cartridgeSound] = Snd(sounds[n - 1]);
        }
        self[alarm][10] = Call(fn::ceil, 12 * global[g::ImageGameSpeedMultiplier]);
    }
}

// function setGUI(playAnimation = 0): the calling collectible is taken. A
// special one starts the HUD animation (committing one still on show), a
// plain coin flies to the HUD as an effect; the touching players rumble and
// the collectible goes.
KWL_ROUTINE(kwl_Script_setGUI, 1) {
    Val playAnimation = arg(0, 0);
    double rumble = 0.3;
    bool destroyIt = false;
    if (IsTrue(playAnimation)) {
        destroyIt = true;
        for (auto holder : With(Obj(oStage))) {
            Val holderId = self[id];
            bool setAside = false;
            if (IsTrue(self[guiCollectible_Animation])) {
                Call(collectible_Save);
                self[lastCollectible_X] = self[guiCollectible_X];
                self[lastCollectible_Y] = self[guiCollectible_Y];
                self[lastCollectible_Type] = self[guiCollectible_Type];
                self[lastCollectible_Sprite] = self[guiCollectible_Sprite];
                self[lastCollectible_Frame] = self[guiCollectible_Frame];
                self[lastCollectible_Frames] = self[guiCollectible_Frames];
                self[lastCollectible_Number] = self[guiCollectible_Number];
                self[lastCollectible_CometX] = self[guiComet_X];
                self[lastCollectible_CometY] = self[guiComet_Y];
                self[lastCollectible_CometSprite] = self[guiComet_Sprite];
                for (auto icon : With(Obj(oGUI_Overworld))) {
                    self[gui_Icon_Type] = other[lastCollectible_Type];
                    self[gui_Icon_Number] = other[lastCollectible_Number];
                }
                setAside = true;
            } else {
                self[lastCollectible_Type] = noone;
                self[guiIconsY] = 50;
                self[drawHUD] = 0;
            }
            Call(gui_ResetCollectible, 1);
            self[guiCollectible_Animation] = 1;
            self[guiDirection_H] = 0;
            self[guiCollectible_FlashAlpha] = 0;
            self[guiCollectible_Timer] = 0;
            self[guiCollectible_FPS] = 60;
            self[guiCollectible_Type] = other[object_index];
            self[guiCollectible_Sprite] = other[startSprite];
            self[guiCollectible_X] = other[x] - global[g::view_X];
            self[guiCollectible_Y] = other[y] - global[g::view_Y];
            self[guiCollectible_Frame] = other[image_index];
            self[guiCollectible_Frames] = Call(fn::sprite_get_number, self[guiCollectible_Sprite]);
            self[guiCollectible_Width] = Call(fn::sprite_get_width, self[guiCollectible_Sprite]) - 10;
            self[guiCollectible_Height] = Call(fn::sprite_get_height, self[guiCollectible_Sprite]);
            self[guiCollectible_Number] = other[coinNumber];
            self[guiIconsBlink] = 0;
            if (!setAside) {
                for (auto icon : With(Obj(oGUI_Overworld))) {
                    self[gui_Icon_Type] = other[guiCollectible_Type];
                    self[gui_Icon_Number] = other[guiCollectible_Number];
                }
            }
            for (auto item : With(other)) {
                for (const Special& special : kSpecials) {
                    if (!Eq(self[object_index], Obj(special.object))) continue;
                    if (special.object == oCometShard) {
                        Of(holderId)[drawHUD] = 1;
                        Call(clear_Broke);
                        for (int n = 1; n <= 5; ++n) {
                            if (Eq(self[coinNumber], n)) Call(sfx_Play, Snd(kSoundCoinNumberBase + n), 90, 0, special.gain);
                        }
                        break;
                    }
                    Call(sfx_Play, Snd(special.sound), 90, 0, special.gain);
                    if (special.drawHud) Of(holderId)[drawHUD] = 1;
                    if (special.object == oCartridge) Call(cartridge_SFX, self[coinNumber]);
                    Call(clear_Broke);
                    break;
                }
            }
        }
    } else {
        for (int32_t coin : kPlainCoins) {
            if (Eq(self[object_index], Obj(coin))) destroyIt = true;
        }
        if (destroyIt) {
            if (Eq(self[object_index], Obj(oCoin))) {
                for (auto holder : With(Obj(oStage))) self[coin_Star_Timer] = 90;
            }
            rumble = 0.1;
            Val effect = Call(fn::instance_create_depth, -9999, -9999, global[g::layer_Screen] + 10, Obj(oGUI_Collectibles_Animation));
            Of(effect)[posX] = self[x] - global[g::view_X];
            Of(effect)[posY] = self[y] - global[g::view_Y];
            Of(effect)[image_index] = self[image_number];
            Of(effect)[collectible] = self[object_index];
            Of(effect)[sprite_index] = self[sprite_index];
            for (auto made : With(effect)) {
                self[isActive] = 1;
                Call(sound_Coin);
            }
            Call(clear_Broke);
        }
    }
    Val item = self[id];
    for (auto player : With(Obj(pPlayer))) {
        if (IsTrue(self[isPlayer]) && IsTrue(Call(fn::place_meeting, self[x], self[y], item))) {
            Call(gamepad_Vibrate, rumble, rumble, rumble);
        }
    }
    if (destroyIt) Call(object_Destroy);
}

// ---- pacifist and broke ----

namespace {

// The stages whose challenge record is intact and that have at least one clear.
double CountIntact(kwl::Frame& frame, const kwl::GlobalAt& record) {
    kwl::GlobalScope global;
    double count = 0;
    for (int stage = 60; stage >= 1; --stage) {
        Val clear = frame.Call(convert_ToStageClearIndex, stage);
        if (IsTrue(global[record][stage - 1]) &&
            (IsTrue(global[g::array_StageClears][clear]) || IsTrue(global[g::array_StageClears][clear + 1]))) {
            count += 1;
        }
    }
    return count;
}

}  // namespace

// function count_Pacifist(): how many stages were cleared without hurting an enemy.
KWL_ROUTINE(kwl_Script_count_Pacifist, 0) { Return(CountIntact(*this, g::array_StageClears_Pacifist)); }

// function count_Broke(): how many stages were cleared without collecting anything.
KWL_ROUTINE(kwl_Script_count_Broke, 0) { Return(CountIntact(*this, g::array_StageClears_Broke)); }

// function reset_Pacifist(): the attempt's pacifist run starts intact.
KWL_ROUTINE(kwl_Script_reset_Pacifist, 0) { global[g::isPacifist] = 2; }

// function reset_Broke(): the attempt's broke run starts intact.
KWL_ROUTINE(kwl_Script_reset_Broke, 0) { global[g::isBroke] = 2; }

// function clear_Pacifist(force = 0): an enemy was hurt; the enemy assist
// option keeps the run intact unless forced.
KWL_ROUTINE(kwl_Script_clear_Pacifist, 1) {
    Val force = arg(0, 0);
    if (Not(global[g::option_Assist_Death_Enemy]) || IsTrue(force)) global[g::isPacifist] = 0;
}

// function clear_Broke(force = 0): something was collected; the collectible
// assist option keeps the run intact unless forced.
KWL_ROUTINE(kwl_Script_clear_Broke, 1) {
    Val force = arg(0, 0);
    if (Not(global[g::option_Assist_Death_Collectible]) || IsTrue(force)) global[g::isBroke] = 0;
}

// ---- enemy damage ----

namespace {

using game::assets::kRegenerator;  // refuses hits while it regrows
constexpr int32_t kPassOnKill[] = {kNoBonusA, kRegenerator};  // their kills are never credited to the players
constexpr int32_t kCorked[] = {oPCorkerDown, oPCorkerSide};           // a plugged cork takes a hit when they die
using game::assets::kDropper;
using game::assets::oDevidoza;
using game::assets::oVorido;  // the mount whose attacks count on attackable objects
using game::assets::kSoundThrowStrike;
constexpr double kChaosImmune = 81;  // every enemy that is not a projectile is immune
constexpr double kChaosKillHurts = 75;  // every kill hurts the players

bool IsOneOf(const In& object, std::initializer_list<int32_t> list) {
    for (int32_t index : list) {
        if (Eq(object, Obj(index))) return true;
    }
    return false;
}

}  // namespace

// function enemy_Damage(attacker = id, byPlayer = 1, countsForBonus = 1,
// facing = 0, silent = 0, noDeathActor = 0): the calling enemy takes one hit.
// A kill goes to enemy_Death (a boss's to its alarm 11); the result is the
// death actor, or -4.
KWL_ROUTINE(kwl_Script_enemy_Damage, 6) {
    Val attacker = arg(0, self[id]);
    Val byPlayer = arg(1, 1);
    Val countsForBonus = arg(2, 1);
    Val facing = arg(3, 0);
    Val silent = arg(4, 0);
    Val noDeathActor = arg(5, 0);
    if (IsTrue(self[destroy])) return Return(noone);
    Val buff = self[multiplayerBuff] * self[isMultiplayer];
    Val death = noone;
    self[collisionPause] = self[collisionPause_Window] * (2 + buff * 2);
    self[collisionSuccess] = attacker;
    bool lands = IsTrue(self[canDie]) && Not(self[regenerating]) &&
                 (IsTrue(self[isProjectile]) || Not(Call(modifier_Check, kChaosImmune)));
    if (!lands) {
        if (Eq(self[baseObject], Obj(kDropper))) {
            if (Not(buff)) self[isDropping] = 0;
        } else if (Eq(self[baseObject], Obj(oDevidoza))) {
            self[collisionSuccess] = -1;
        }
        return Return(death);
    }
    if (IsTrue(self[isBoss])) {
        byPlayer = 0;
        self[hp] = Clamp(self[hp] - 1, 0, 9999);
        self[squish_XScale] = 1.2;
        self[squish_YScale] = 0.9;
    } else {
        self[hp] = Clamp(self[hp] - 1 / (1 + buff), 0, 9999);
    }
    if (IsTrue(self[isProjectile])) byPlayer = 0;
    if (IsOneOf(self[baseObject], {kPassOnKill[0], kPassOnKill[1]})) byPlayer = 0;
    if (IsTrue(byPlayer) && Not(global[g::mothMode][0]) && IsTrue(Call(inView, undefined, undefined, 10))) {
        Call(clear_Pacifist);
    } else {
        byPlayer = 0;
    }
    if (IsTrue(countsForBonus)) global[g::Bonus_Enemies] -= 1;
    if (IsNumber(self[hp]) && Le(self[hp], 0)) {
        if (IsOneOf(self[baseObject], {kCorked[0], kCorked[1]}) && IsTrue(self[cork])) {
            for (auto cork : With(self[cork])) {
                self[canDie] = 1;
                Call(enemy_Damage, undefined, 0, 0, Sign(self[speed_H]));
            }
        }
        if (IsTrue(self[isBoss])) {
            self[isActive] = 0;
            self[isDiving] = 0;
            self[last_hp] = self[hp];
            self[alarm][11] = 1;
        } else {
            self[isTurning] = 0;
            if (Not(noDeathActor)) {
                death = Call(enemy_Death, attacker, undefined, undefined, undefined, undefined, undefined, undefined,
                             facing, silent);
            }
            if (Not(global[g::mothMode][0]) &&
                ((IsTrue(byPlayer) && IsTrue(global[g::option_Assist_Death_Enemy])) ||
                 IsTrue(Call(modifier_Check, kChaosKillHurts)))) {
                Call(pause_Target, 0, 0, 0);
                bool anyDying = false;
                for (auto player : With(Obj(pPlayer))) {
                    if (Not(self[isPlayer])) continue;
                    self[isSmearing] = 0;
                    Call(reset_PlayerState);
                    Call(player_Damage, 1);
                    if (IsTrue(self[isDying])) anyDying = true;
                }
                // Starting the pause again in the same frame is a no-op by
                // pause_Target's own rule; kept so a player left standing
                // still sees the hit-stop when that rule allows it.
                if (!anyDying) Call(pause_Target, 1, 0, 0);
            }
            if (IsTrue(self[isSpawnLinked])) {
                for (auto link : With(self[isSpawnLinked])) self[totalEnemies] -= 1;
            }
            if (IsTrue(self[regenerates])) {
                self[hp] = 1;
                if (Eq(self[baseObject], Obj(kRegenerator))) self[regenerating] = 180;
            } else {
                self[destroy] = 9999;
            }
        }
    }
    if (IsTrue(buff)) {
        self[speed_H] = 0;
        self[speed_V] = 0;
    }
    Return(death);
}

// function object_Attackable(offsetX = 0, offsetY = 0, attacker = -4,
// countAttack = 1): whether the touching player's attack (or a thrown
// partner) lands on the calling object; 1 when it does.
KWL_ROUTINE(kwl_Script_object_Attackable, 4) {
    Val offsetX = arg(0, 0);
    Val offsetY = arg(1, 0);
    Val attacker = arg(2, noone);
    Val countAttack = arg(3, 1);
    int success = 0;
    bool mountAttack = Not(self[collisionPause]) && Eq(other[state_MOUNT_ID], Obj(oVorido)) &&
                       (Eq(other[substate_ATTACK], 35) || Eq(other[substate_ATTACK], 36));
    bool mayCount = Not(self[collisionPause]) || (Le(self[collisionPause], 18) && Gt(self[collisionSuccess], -1) &&
                                                 Ne(self[collisionSuccess], attacker));
    if (mayCount) {
        if (IsTrue(other[isPlayer])) {
            if (mountAttack || Eq(other[baseState], 1)) {
                success = 1;
                if (mountAttack) {
                    self[collisionPause] = 90;
                    for (auto player : With(other)) {
                        Call(effect_Impact_Attack, offsetX + self[object_Direction] * 10, offsetY);
                        if (IsTrue(countAttack)) Call(pause_Target, 1, 0, 0, 5);
                    }
                } else {
                    self[collisionPause] = 36;
                    for (auto player : With(other)) {
                        Call(effect_Impact_Attack, offsetX + self[object_Direction] * 5, offsetY);
                        Call(action_Attack_Success, countAttack);
                        self[challenge_Dizzy] -= 1;
                    }
                }
            }
        } else if (IsTrue(other[isTurtle]) && Ne(other[baseState], 40) && IsTrue(other[isCompanion]) &&
                   IsTrue(Of(other[otherPlayer])[substate_THROW_PLAYER]) && Gt(Abs(other[speed_H]), 0.5)) {
            self[collisionPause] = 36;
            success = 1;
            for (auto partner : With(other)) {
                self[speed_H] = -self[speed_H];
                self[throwTrail] = -10;
                Call(effect_Impact_Attack, offsetX, offsetY);
                Call(sfx_Play, Snd(kSoundThrowStrike), 75, 0, 0.8);
            }
        }
    }
    if (success == 1) self[collisionSuccess] = attacker;
    Return(success);
}

// ---- enemy death ----

namespace {

// A death sound by the enemy's kind.
struct DeathSound {
    std::initializer_list<int32_t> kinds;
    int32_t sound;
    double factor;
    bool notInCinematic;  // stays silent during a cinematic
    bool smallSpread;     // the accessories fly less far
};
const DeathSound kDeathSounds[] = {
    {{kNoBonusA, kSelfHurting}, kPopSound, 1, true, false},
    {{kBreakingShot}, kSoundDeathBreakingShot, 0.6, true, false},
    {{kNoBonusC}, kSoundDeathNoBonusC, 0.8, true, false},
    {{kHardShellA}, kSoundLockedHit, 1, false, false},
    {{kHopper}, kSoundDeathHopper, 1, false, false},
    {{kRegeneratorB, kRegenerator}, kSoundDeathRegenerator, 1, false, false},
    {{kEnemyHeavy}, kSoundDeathEnemyHeavy, 0.9, false, false},
    {{kNoPacifistB}, kSoundLeave, 0.9, false, false},
    {{kFlyerA}, kSoundDeathFlyerA, 0.9, false, false},
    {{kChosenJumperA, kFlyerB}, kSoundCartridge4, 0.9, false, false},
    {{kDamagingShooterB}, kSoundDeathDamagingShooter, 1, false, true},
    {{kChosenJumperB}, kSoundCartridge1, 1, false, false},
    {{kRegionEnemyA}, kSoundDeathRegionEnemyA, 1, false, false},  // 248 when it burst into bubbles
    {{kIceWalkerA}, kSoundDeathIceWalker, 0.9, false, false},
    {{kIceWalkerB}, kSoundDeathIceWalker, 0.9, false, false},
    {{kDoubleClang}, kSoundClang, 0.9, false, false},
    {{kStackingJumper, kSlowFlyer}, kSoundDeathStackingJumper, 1, false, false},  // 245 in region 1
    {{kTrackReplacement, kRegionEnemyB, kAccessoryJumperA, kAccessoryJumperB, kEnemyNoSplash, oPCorkerDown, oPCorkerSide,
      oPShooterDown, oPShooterSide},
     kSoundCartridge2, 0.9, false, true},
    {{kDropper}, kSoundDeathDropper, 0.9, false, false},
    {{kLoopingWalker}, kSoundDeathLoopingWalker, 1, false, false},
    {{kChosenDropperA, kChosenDropperB}, kSoundCartridge3, 0.9, false, false},
    {{kPushedEnemy, kStillEnemy}, kSoundDeathStillEnemy, 0.8, false, false},
    {{kNoPacifistA}, kSoundDeathNoPacifistA, 1, false, false},
    {{kKnockable}, kSoundDeathKnockable, 1, false, false},
    {{kAttackJumper, oThrillNeckCannon}, kSoundDeathAttackJumper, 1, false, false},
    {{kPathSwooper}, kSoundDeathPathSwooper, 1, false, false},
};

using game::assets::kTrackReplacement;  // replaces the instance linked to kind 187
constexpr int kSpeedDraws = 12;

}  // namespace

// A death actor's horizontal speed: the enemy's, or, for an enemy standing
// still, a random one (up to twelve draws).
static Val DeathSpeed(kwl::Frame& frame, Val speed) {
    for (int n = 0; n < kSpeedDraws && Eq(speed, 0); ++n) speed = IRandomRange(-2, 2) * 0.85;
    return speed;
}

// function enemy_Death(attacker, kind = baseObject, spriteTable = spriteArray,
// region = regionVariant, accessoryList = accessoryVariants, pose = deathPose,
// mainActor = 1, facing = 0, silent = 0): the dying enemy's death actor, which
// copies its look and motion and plays its death sound, and one actor per
// accessory it wears. The result is the main actor, or -4.
KWL_ROUTINE(kwl_Script_enemy_Death, 9) {
    Val kind = arg(1, self[baseObject]);
    Val spriteTable = arg(2, self[spriteArray]);
    Val region = arg(3, self[regionVariant]);
    Val accessoryList = arg(4, self[accessoryVariants]);
    Val pose = arg(5, self[deathPose]);
    Val mainActor = arg(6, 1);
    Val facing = arg(7, 0);
    Val silent = arg(8, 0);
    Val spread = 15;
    Val speedScale = 1;
    bool bubbled = false;
    Val death = noone;
    if (IsTrue(mainActor)) {
        death = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Water_Front] + 10, Obj(pEnemyDeath));
        for (auto actor : With(death)) {
            self[accessories] = other[accessories];
            if (Eq(kind, Obj(kRegionEnemyA))) {
                for (auto enemy : With(other)) {
                    if (Eq(self[regionVariant], 1)) {
                        bubbled = true;
                        Val bubbles = IRandomRange(10, 15);
                        for (int n = 0; Lt(n, bubbles); ++n) {
                            Call(effect_Bubble, self[x], self[y] - 8, IRandomRange(-20, 20),
                                 IRandomRange(-10, 30), undefined, IRandomRange(-1, 1));
                        }
                    }
                }
            } else if (IsOneOf(kind, {kDamagingShooterB, oPCorkerDown, oPCorkerSide, oPShooterDown, oPShooterSide})) {
                other[speed_H] = 0;
                self[subSprite1] = other[subSprite1];
            } else if (Eq(kind, Obj(kRegionEnemyB))) {
                Val linked = other[trackTarget];
                if (Ne(linked, noone)) {
                    Val enemySpeed = other[speed_H];
                    for (auto tracked : With(linked)) {
                        self[speed_H] = enemySpeed * 0.5;
                        self[trackTarget] = noone;
                    }
                }
                other[trackTarget] = noone;
            } else if (Eq(kind, Obj(kNoBonusA))) {
                Val linked = other[trackTarget];
                if (Ne(linked, noone)) {
                    for (auto tracked : With(linked)) {
                        Val replacement = Call(fn::instance_create_depth, self[x], self[y], self[depth] - 1,
                                               Obj(kTrackReplacement));
                        global[g::Bonus_Enemies] -= 1;
                        for (auto made : With(replacement)) {
                            EventPerform(7, 4);
                            Call(set_Direction, other[object_Direction], other[image_xscale]);
                            self[speed_V] = -0.5;
                            self[origin_Direction] = other[origin_Direction];
                            self[x] = other[x];
                            self[y] = other[y];
                            self[origin_X] = other[origin_X];
                            self[origin_Y] = other[origin_Y];
                            self[isSpawned] = other[isSpawned];
                            self[destroyOnDespawn] = 1;
                        }
                        Call(object_Destroy);
                        self[trackTarget] = noone;
                    }
                }
                other[trackTarget] = noone;
            } else if (Eq(kind, Obj(kNoBonusC))) {
                pose = (other[dealsDamage] - 1) * 2 + 1;
                self[destroy] = Eq(region, 3) ? 1 : 0;
            } else if (Eq(kind, Obj(kEnemyHeavy))) {
                self[petals] = other[petals];
                self[subSprite1] = other[subSprite1];
            }
            self[baseObject] = kind;
            self[spriteArray] = spriteTable;
            self[regionVariant] = region;
            self[accessoryVariants] = accessoryList;
            self[poseVariant] = pose;
            self[target_Object] = kind;
            self[speed_H] = DeathSpeed(*this, other[speed_H]);
            self[speed_V] = other[speed_V];
            self[image_yscale] = other[image_yscale];
            // The body's cell of the table. A kind without a table, or one
            // whose table does not reach the cell (a region or pose past its
            // rows), dies showing the sprite it was shown with; a cell the
            // table leaves empty (-1) gives a body with no sprite.
            self[sprite_index] = game::enemy::SpriteCell(*this, spriteTable, region, 0, pose, other[sprite_index]);
            self[mask_index] = Spr(kDeathMask);
            if (Eq(facing, 0)) {
                Call(set_Direction, other[object_Direction], other[image_xscale]);
            } else {
                self[speed_H] = Abs(self[speed_H]) * facing;
                Call(set_Direction, facing, facing);
            }
            bool cinematic = IsTrue(global[g::cutscene_Cinematic]);
            double volume = IsTrue(silent) ? 0 : 1;
            for (const DeathSound& row : kDeathSounds) {
                bool match = false;
                for (int32_t k : row.kinds) match = match || Eq(kind, Obj(k));
                if (!match) continue;
                int32_t sound = row.sound;
                double pitch = 1;
                if (row.sound == kPopSound) self[ignoresWater] = 1;
                if (row.sound == kSoundDeathBreakingShot) {
                    Call(set_Direction, 1, 1);
                    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 140);
                }
                if (row.sound == kSoundLeave) self[destroyDelay] = 180;
                if (row.sound == kSoundDeathRegionEnemyA && bubbled) sound = kSoundDeathBubbles;
                if (row.sound == kSoundDeathStackingJumper && Eq(region, 1)) sound = kSoundDeathStackingJumperRegion1;
                if (IsOneOf(kind, {kIceWalkerA})) pitch = 0.6;
                if (row.smallSpread) {
                    spread = 3;
                    speedScale = 0.85;
                }
                if (!(row.notInCinematic && cinematic)) {
                    Call(sfx_Play, Snd(sound), 100, 0, row.factor * volume, -1, 0, 0, 0, pitch);
                }
                break;
            }
            self[inheritedObject] = kind;
            self[baseObject] = Obj(pEnemyDeath);
        }
    }
    if (IsTrue(self[accessories])) {
        int made = 0;
        for (int i = 0; Lt(i, self[accessories]); ++i) {
            if (Not(self[accessoryVariants][i])) continue;
            Val acc = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Water_Front] + 5, Obj(pEnemyDeath));
            for (auto actor : With(acc)) {
                self[isActive] = 1;
                self[accessories] = 0;
                self[baseObject] = Obj(pEnemyDeath);
                self[inheritedObject] = self[baseObject];
                self[speed_H] = DeathSpeed(*this, other[speed_H]);
                self[speed_H] *= (IRandomRange(1, spread) * 0.1 + 1.1) * speedScale;
                self[speed_H] = Clamp(self[speed_H], -2.9, 2.9);
                self[speed_V] = (-3.78 - IRandomRange(1, spread) * 0.05 * 2.8) * speedScale;
                self[image_xscale] = other[image_xscale];
                self[image_yscale] = other[image_yscale];
                self[sprite_index] = game::enemy::SpriteCell(*this, spriteTable, region, accessoryList[i], pose);
                self[mask_index] = Spr(kDeathMask);
                Call(set_Direction, other[object_Direction]);
            }
            made += 1;
        }
        if (made == 0) self[accessories] = 0;
    }
    Return(death);
}

// function clear_Enemy(): frees what the calling enemy holds: its drawing
// surface, its looping action sound and its audio emitters.
KWL_ROUTINE(kwl_Script_clear_Enemy, 0) {
    if (Has(self[id], enemySurface) && IsTrue(Call(fn::surface_exists, self[enemySurface]))) {
        Call(fn::surface_free, self[enemySurface]);
    }
    if (Has(self[id], sfx_Action) && IsTrue(Call(fn::audio_is_playing, self[sfx_Action]))) Call(sfxAction_Stop);
    Call(emitter_Clear);
}

// ---- hovering ----

// function hover_Start(amplitude = 0, speed = 1, unused = 0): the caller bobs
// slowly with that amplitude and phase speed; speed -1 stops it. An enemy
// has its movement set up again with hovering on.
KWL_ROUTINE(kwl_Script_hover_Start, 3) {
    Val amplitude = arg(0, 0);
    Val speed = arg(1, 1);
    if (Eq(speed, -1)) {
        self[hover_Timer_Max] = 0;
        self[hover_Timer_Speed] = 0;
        return;
    }
    self[hover_Timer_Max] = amplitude;
    self[hover_Timer_Speed] = speed;
    if (IsTrue(self[isEnemy])) {
        Call(enemy_Movement, self[customSettings], Not(self[globallyLoaded]), self[saved_pause_Action_Window],
             self[saved_onLanding_Invert_H], 1, self[saved_move_Direction], self[saved_move_Distance],
             self[saved_move_Pattern], self[saved_power_Jump], self[saved_move_Speed], self[saved_DealsDamage], undefined);
    }
}

// function hover_Update(toOffset = 1): one step of the bobbing, added to the
// drawing offsets or to the position. move_Direction 1 keeps it vertical, 2
// horizontal.
KWL_ROUTINE(kwl_Script_hover_Update, 1) {
    Val toOffset = arg(0, 1);
    self[hover_Timer] += self[hover_Timer_Speed];
    if (Ne(self[move_Direction], 1)) {
        Val d = Call(fn::sin, self[hover_Timer] * 0.14) * self[hover_Timer_Max];
        if (IsTrue(toOffset)) {
            self[visualOffset_X] += d;
        } else {
            self[x] += d;
        }
    }
    if (Ne(self[move_Direction], 2)) {
        Val d = Call(fn::sin, self[hover_Timer] * 0.15) * self[hover_Timer_Max];
        if (IsTrue(toOffset)) {
            self[visualOffset_Y] += d;
        } else {
            self[y] += d;
        }
    }
}

// ---- distances and base variants ----

// function distance_ToPlayer(): the distance from the nearest player's box to
// the caller, or -9999 with no player. A player touching the caller (distance
// 0) stays the nearest whatever order the players are visited in: replacing
// the best whenever it is not above one half, as a bare truth test of it
// would, reports a touching player as the farther one when the other is
// visited after it, a plainly wrong distance that hangs on visiting order.
KWL_ROUTINE(kwl_Script_distance_ToPlayer, 0) {
    Val me = self[id];
    Val best = -9999;
    bool found = false;
    for (auto player : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val d = Call(fn::distance_to_point, Of(me)[x], Of(me)[y]);
        if (!found || Lt(d, best)) best = d;
        found = true;
    }
    Return(best);
}

// function distanceFrom(target, useX = 1, useY = 1, offX = 0, offY = 0,
// nearest = 1): the nearest (or farthest) distance from the caller, moved by
// the offset, to the target's instances; an axis left out keeps the caller's
// coordinate. -1 when the target has no instance.
KWL_ROUTINE(kwl_Script_distanceFrom, 6) {
    Val target = arg(0);
    Val useX = arg(1, 1);
    Val useY = arg(2, 1);
    Val offX = arg(3, 0);
    Val offY = arg(4, 0);
    Val nearest = arg(5, 1);
    Val myX = self[x];
    Val myY = self[y];
    Val px = myX;
    Val py = myY;
    Val best = -1;
    for (auto inst : With(target)) {
        if (IsTrue(useX)) px = self[x];
        if (IsTrue(useY)) py = self[y];
        Val d = Call(fn::point_distance, myX + offX, myY + offY, px, py);
        if (Eq(best, -1)) best = d;
        if (IsTrue(nearest) ? Lt(d, best) : Gt(d, best)) best = d;
    }
    Return(best);
}

// function object_BaseVariant(object = object_index): for an object named
// "base_suffix", the asset named "base" (-1 when none is); otherwise the
// object itself.
KWL_ROUTINE(kwl_Script_object_BaseVariant, 1) {
    Val object = arg(0, self[object_index]);
    Val name = Call(fn::object_get_name, object);
    Val parts = Call(fn::string_split, name, "_"_s);
    if (Ne(name, parts[0])) return Return(Call(fn::asset_get_index, parts[0]));
    Return(object);
}

// ---- how an enemy looks ----

// function enemy_SpriteSize(): the drawing box from the current sprite.
// Without a sprite (a death actor whose table leaves the death pose empty)
// both sides read -1, as the getters give for no sprite, but the height is
// not asked of the strict getter: it would report an invalid reference at
// every such actor's launch.
KWL_ROUTINE(kwl_Script_enemy_SpriteSize, 0) {
    Val sprite = self[sprite_index];
    self[w] = Call(fn::sprite_get_width, sprite) * 2;
    self[h] = (IsTrue(Call(fn::sprite_exists, sprite)) ? Call(fn::sprite_get_height, sprite) : Val(-1)) * 2;
    self[drawOffset_Y3] = Eq(self[baseObject], Obj(kDropper)) ? Val(self[h] * 0.5) : Val(0);
    self[hh] = self[h] - self[drawOffset_Y3];
    self[w_025] = self[w] * 0.25;
}

// function enemy_FlyingDepth(): a flying enemy is drawn no farther back than
// 10 behind the front objects; two kinds fly 50 behind the players instead.
KWL_ROUTINE(kwl_Script_enemy_FlyingDepth, 0) {
    if (IsOneOf(self[baseObject], {kHardShellB, kHardShellC})) {
        self[depth] = global[g::layer_Player] + 50;
        return;
    }
    if (Eq(self[room], kwl::Frame::AssetRef(REF_ROOM, s16)) || Eq(self[room], kwl::Frame::AssetRef(REF_ROOM, s38))) return;
    if (Eq(self[baseObject], Obj(kHookTrade))) return;
    Val limit = global[g::layer_Objects_Front] + 10;
    if (Gt(self[depth], limit)) self[depth] = limit;
}

// function enemy_RotationOffset(distance, direction): the caller sits that far
// from its origin in that direction (degrees).
KWL_ROUTINE(kwl_Script_enemy_RotationOffset, 2) {
    self[x] = self[origin_X] + LengthDirX(arg(0), arg(1));
    self[y] = self[origin_Y] + LengthDirY(arg(0), arg(1));
}

// function enemy_Sprite(): the enemy's animation for this frame, chosen from
// its state flags and its sprite table [variant][part][pose]. Two passes: the
// pose overrides run in both, the state and air rules in the first only, so
// the second pass sees what they decided. Returns the sprite now shown.
namespace {

struct EnemySprite : kwl::Frame {
    Val pose = 0;
    Val variant;
    bool falling = false;
    bool fallPose = false;
    Val fallSpeed = 0.3;
    bool jumpPose = false;
    bool noRiseJump = false;
    bool iceSpeed = false;
    bool maskFollows = false;
    Val maskSprite = -1;
    bool frameSet = false;
    int pass = 2;

    void Run();
    bool Is(std::initializer_list<int32_t> kinds) { return IsOneOf(self[baseObject], kinds); }
    // The flag picks the pose when it is true.
    void PoseIf(const In& flag, double to) {
        if (IsTrue(flag)) pose = to;
    }
    void PoseOverrides();
    void StateRules();
    void AirRules();
    void Plant315();
    void Landing315();
    void Variant507();
    void Regrowth299();
    void Dropping430();
    void Activation709();
    void Timer1136();
};

}  // namespace

KWL_ROUTINE_FRAME(kwl_Script_enemy_Sprite, EnemySprite, 0);

void EnemySprite::Run() {
    variant = self[regionVariant];
    self[sprite_Loop] = 1;
    while (pass > 0) {
        --pass;
        PoseOverrides();
        if (pass == 1) {
            StateRules();
            AirRules();
        }
    }
    if (IsTrue(self[sprite_Loop]) && (falling || IsTrue(self[isJumping]) || IsTrue(self[isTurning]) ||
                                      IsTrue(self[isSleeping]) || IsTrue(self[isTakeOff]))) {
        self[sprite_Loop] = 0;
    }
    if (Not(self[sprite_Loop])) self[sprite_Loop] = Abs(self[sprite_Loop]);
    Val sprite = game::enemy::SpriteCell(*this, self[spriteArray], Call(fn::floor, variant), 0, Call(fn::floor, pose));
    if (Gt(sprite, -1)) {
        if (Ne(sprite, self[sprite_index])) {
            if (!frameSet) {
                self[image_index] = 0;
                if (Is({kChosenJumperA}) && falling) Call(sfx_Play, Snd(kSoundFallLand), 100, 0, 0.4);
            }
            self[image_speed] = Call(imageSpeed_Scale);
            self[mask_index] = maskFollows ? sprite : Val(self[baseSprite]);
            if (Gt(maskSprite, -1)) self[mask_index] = maskSprite;
        }
        self[poseVariant] = pose;
        self[sprite_index] = sprite;
        if (iceSpeed && IsTrue(self[onIce]) && Ne(self[image_speed], 0)) self[image_speed] = Call(imageSpeed_Scale, 1.5);
        return Return(sprite);
    }
    Return(self[sprite_index]);
}

void EnemySprite::PoseOverrides() {
    if (Is({kHopper})) {
        PoseIf(self[isJumping], 3);
        if (falling) pose = 2;
    } else if (Is({kEnemyHeavy})) {
        PoseIf(self[isJumping], 4);
        if (falling) pose = 3;
        Plant315();
    } else if (Is({kChosenJumperA, kChosenJumperB, kStackingJumper})) {
        PoseIf(self[isJumping], 3);
        if (falling) pose = 2;
        PoseIf(self[isTethered], 0);
    } else if (Is({kTrackReplacement, kAccessoryJumperA, kAccessoryJumperB})) {
        PoseIf(self[isJumping], 3);
        if (falling) {
            pose = 2;
            // A falling animation that loops all the same.
            if (pass == 0) self[sprite_Loop] = -1;
        }
    } else if (Is({kDropper})) {
        if (falling) pose = 1;
    } else if (Is({kAttackJumper})) {
        PoseIf(self[isJumping], 4);
        if (falling) pose = 3;
        PoseIf(self[isAttacking], 2);
        PoseIf(self[isTakeOff], 5);
    }
}

void EnemySprite::Plant315() {
    if (Not(self[petals])) self[isSleeping] = 0;
    if (IsTrue(self[isSleeping])) {
        pose = 5;
        self[image_index] = Abs(Call(fn::ceil, self[isSleeping] * 0.25) - 4);
        frameSet = true;
    } else if (IsTrue(self[isAttacking]) && Le(self[isAttacking], 12)) {
        self[image_index] = Call(fn::ceil, self[isAttacking] * 0.25);
        frameSet = true;
    }
    if (Eq(pose, 0)) {
        if (Gt(self[speed_V], 0.5) && IsTrue(Call(fn::place_meeting, self[x], self[y] - 1, Obj(pCollision)))) {
            pose = 3;
        } else if (Gt(self[pause_Action3], 10)) {
            pose = 6;
        }
    }
}

void EnemySprite::StateRules() {
    if (Is({kRegionEnemyA})) {
        Variant507();
        PoseIf(self[isTurning], 2);
    } else if (Is({kHardShellA, kRegeneratorB, kFlyerA, kFlyerB, kSlowFlyer, kChosenDropperB})) {
        PoseIf(self[isTurning], 2);
    } else if (Is({kIceWalkerA})) {
        iceSpeed = true;
        PoseIf(self[isTurning], 2);
    } else if (Is({kHardShellB, kHardShellC, kHardShellD})) {
        self[canTurn] = 0;
        self[isTurning] = 0;
    } else if (Is({kHopper})) {
        fallPose = true;
        fallSpeed = -1;
        if (Gt(self[pause_Action], 1)) {
            if (Eq(self[pause_Action], 9999)) {
                if (Le(self[speed_V], -0.3)) fallPose = false;
            } else if (Eq(self[speed_V], 0)) {
                fallPose = false;
                jumpPose = true;
                self[isJumping] = 1;
            }
        }
        if (Le(self[pause_Action], 1) && Eq(self[speed_V], 0)) fallPose = false;
        PoseIf(self[isTurning], 4);
    } else if (Is({kNoBonusC})) {
        pose = (self[dealsDamage] - 1) * 2;
    } else if (Is({kRegenerator})) {
        PoseIf(self[isTurning], 4);
        Regrowth299();
    } else if (Is({kEnemyHeavy})) {
        Landing315();
    } else if (Is({kChosenJumperA, kChosenJumperB, kStackingJumper})) {
        if (Is({kChosenJumperA})) fallSpeed = -2;
        fallPose = true;
        jumpPose = true;
        PoseIf(self[isTurning], 4);
    } else if (Is({kHookTrade})) {
        Dropping430();
    } else if (Is({kDamagingShooterB})) {
        PoseIf(self[pause_Action3], 2);
    } else if (Is({kBehindWaterActor, kEdgeCharger})) {
        if (Is({kBehindWaterActor})) maskFollows = true;
        pose = self[isAttacking];
    } else if (Is({kAlternatingCharger})) {
        Call(msgbox, "DREADMAW"_s, self[isAttacking]);
        PoseIf(self[isAttacking], 1);
    } else if (Is({kIceWalkerB})) {
        iceSpeed = true;
        PoseIf(self[isTurning], 2);
    } else if (Is({kDoubleClang})) {
        iceSpeed = true;
        self[isAttacking] = IsTrue(self[pause_Frames]) ? 1 : 0;
        if (IsTrue(self[isAttacking])) {
            pose = 1;
            self[sprite_Loop] = 0;
        }
        PoseIf(self[isTurning], 3);
    } else if (Is({kLoopingWalker})) {
        PoseIf(self[isTurning], 2);
    } else if (Is({kTrackReplacement, kAccessoryJumperA, kAccessoryJumperB})) {
        jumpPose = true;
        fallPose = true;
        PoseIf(self[isTurning], 4);
    } else if (Is({kDropper})) {
        fallPose = true;
        if (Ge(self[isDropping], 0)) {
            falling = true;
            self[isTurning] = 0;
        }
        PoseIf(self[isTurning], 2);
    } else if (Is({oPCorkerDown, oPCorkerSide})) {
        if (IsTrue(self[pause_Action3])) {
            pose = 2;
        } else if (IsTrue(self[cork]) && IsTrue(self[pause_Action2])) {
            pose = 3;
        }
    } else if (Is({oPShooterDown, oPShooterSide})) {
        PoseIf(self[pause_Action3], 2);
    } else if (Is({kEnemyNoSplash})) {
        pose = 0;
        PoseIf(self[isTurning], 1);
        pose = pose + self[dealsDamage] * 2;
    } else if (Is({kPsychic})) {
        Activation709();
    } else if (Is({kChosenDropperA})) {
        if (Gt(self[speed_V], fallSpeed) || Eq(self[isDropping], 0)) {
            pose = 2;
            self[sprite_Loop] = 0;
        } else {
            if (Eq(self[isDropping], -1)) pose = 3;
            self[sprite_Loop] = 1;
        }
    } else if (Is({kPushedEnemy, kStillEnemy})) {
        PoseIf(self[isTurning], 1);
    } else if (Is({kKnockable})) {
        Timer1136();
    } else if (Is({kAttackJumper})) {
        jumpPose = true;
        fallPose = true;
        fallSpeed = -1.5;
    } else if (Is({oThrillNeckCannon})) {
        if (Ne(self[speed_V], 0) || Ne(self[speed_H], 0)) {
            if (Eq(self[speed_H], 0)) {
                if (Lt(self[speed_V], -0.5)) {
                    pose = 3;
                } else {
                    pose = 2;
                    maskFollows = true;
                }
            } else {
                pose = 5;
                maskFollows = true;
            }
        } else {
            for (auto cannon : With(self[state_CANNON_ID])) {
                if (Ne(self[fire_Direction_H], 0)) {
                    pose = 4;
                    maskFollows = true;
                }
            }
        }
    } else if (Is({kPathSwooper})) {
        if (Ne(self[speed_H], 0) || Ne(self[speed_V], 0)) {
            pose = 3;
            maskFollows = true;
        } else if (IsTrue(self[InProximity]) && Le(self[pause_Action], 24)) {
            pose = 2;
        }
    } else if (Is({pEnemyDeath})) {
        maskSprite = Spr(kDeathMask);
    }
}

void EnemySprite::AirRules() {
    if (IsTrue(self[canCollide])) {
        if (fallPose && Not(self[onGround]) && Gt(self[speed_V], fallSpeed)) {
            falling = true;
            self[isJumping] = 0;
        }
        if (!noRiseJump && jumpPose && Lt(self[speed_V], 0)) {
            self[isJumping] = 1;
            falling = false;
        }
    } else {
        if (fallPose && Gt(self[speed_V], fallSpeed)) {
            falling = true;
            self[isJumping] = 0;
        }
        if (jumpPose && (Eq(self[speed_V], 0) || Eq(self[speed_V], self[gravity_Strength]))) {
            self[isJumping] = 1;
            falling = false;
        }
    }
    if (!fallPose) falling = false;
    if (!jumpPose) self[isJumping] = 0;
}

void EnemySprite::Landing315() {
    maskFollows = true;
    noRiseJump = true;
    jumpPose = true;
    fallPose = true;
    Val speedV = self[speed_V];
    Val gravity = self[gravity_Strength];
    falling = Not(self[onGround]) || IsTrue(self[check_LANDING]) ||
              (Gt(Abs(speedV) - gravity, 1e-05) && (Lt(speedV, 3) || Gt(speedV, 3 + gravity)));
    if (falling || IsTrue(self[isJumping]) || Not(self[isAttacking])) {
        self[isAttacking] = 0;
    } else {
        pose = 1;
    }
    if (falling || IsTrue(self[isAttacking])) self[sprite_Loop] = 1;
    PoseIf(self[isTurning], 7);
}

void EnemySprite::Variant507() {
    variant = self[regionVariant];
    self[regionVariant] = Le(self[move_Speed], 0) && Ne(self[move_Direction], 1);
    if (Ne(variant, self[regionVariant])) {
        self[regionTransition] = 1;
        if (Eq(self[sfx_Action], -1)) {
            Val sound = Eq(variant, 1) ? Snd(kSoundRegionShiftAlt) : Snd(kSoundRegionShift);
            self[sfx_Action] = Call(sfx_Play, sound, 90, 0, 0.3, self[sfx_Action]);
        }
    }
    PoseIf(self[regionTransition], 3);
    variant = self[regionVariant];
    if (Not(self[regionTransition])) {
        if (Eq(variant, 1)) {
            maskSprite = Spr(kSpriteRegionMask);
        } else {
            pose = Eq(self[move_Direction], 1) ? 0 : 4;
            maskSprite = Spr(kSpriteRegionMaskAlt);
        }
    }
}

void EnemySprite::Regrowth299() {
    constexpr double window = 36;
    if (IsTrue(self[regenerating])) {
        self[depth] = global[g::layer_Objects_Front];
        self[sprite_Loop] = 0;
        if (Gt(self[regenerating], 180 - window)) {
            pose = 3;
        } else if (Le(self[regenerating], window)) {
            pose = 2;
        } else {
            pose = 1;
            self[sprite_Loop] = 1;
        }
        if (Eq(self[regenerating], window) || Eq(self[regenerating], 180 - window)) self[image_index] = 0;
    } else {
        self[depth] = global[g::layer_Enemies];
    }
}

void EnemySprite::Dropping430() {
    if (IsTrue(self[isFall]) && Lt(self[y], self[origin_Y])) {
        self[y] = self[origin_Y];
        self[move_Speed] = 0;
        self[move_Direction] = self[saved_move_Direction];
    }
    PoseIf(self[isTurning], 2);
    Val handPose;
    if (Eq(self[baseState], 19)) {
        if (Not(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) Call(set_State, 0);
        pose = 1;
        handPose = 1;
        if (IsTrue(self[isDrop_Timer]) && Lt(self[isDrop_Timer], self[dropTimer] * 0.75)) pose = 3;
    } else {
        if (IsTrue(self[isDrop])) self[isDrop_Timer] = self[dropTimer];
        if (IsTrue(self[isFall]) && Gt(self[y], self[origin_Y])) {
            self[move_Speed] = Clamp(self[move_Speed] - 0.1, -1.5, 1);
        }
        if (IsTrue(self[isThrow]) && IsTrue(self[isThrowing])) pose = 3;
        handPose = pose;
    }
    if (IsTrue(self[frontHand])) {
        Val handSprite = self[spriteArray][Call(fn::floor, variant)][1][Call(fn::floor, handPose)];
        for (auto hand : With(self[frontHand])) {
            if (Gt(handSprite, -1)) self[sprite_index] = handSprite;
            if (Eq(pose, 2)) self[sprite_index] = Spr(kSpriteWakeFirstFrame);
        }
    }
    // The flashing variants follow the player's flashing-effects option.
    if (Ge(variant, 4)) variant = IsTrue(global[g::option_Gameplay_Flashes]) ? 4 : 5;
}

void EnemySprite::Activation709() {
    self[sprite_Loop] = 0;
    if (Eq(self[isActive], 1)) {
        pose = 1;
        Call(object_GloballyLoad, 1);
    } else if (Eq(self[isActive], 2)) {
        if (IsTrue(self[isActive_Timer])) {
            pose = 2;
            self[sprite_Loop] = 1;
        } else {
            self[isActive] = 3;
            self[isTurning] = 0;
        }
    } else if (Eq(self[isActive], 3)) {
        pose = 3;
        Call(object_GloballyLoad, 0, 0);
        if (IsTrue(self[isInView])) {
            self[isSpawned] = 1;
        } else {
            Call(spawn_out, 1);
            self[isActive] = 0;
        }
    }
    PoseIf(self[isTurning], 4);
}

void EnemySprite::Timer1136() {
    if (Not(self[isActive])) {
        iceSpeed = true;
        PoseIf(self[isTurning], 6);
        return;
    }
    iceSpeed = false;
    if (Eq(self[isActive], 9999)) {
        pose = 2;
        return;
    }
    self[sprite_Loop] = 0;
    if (Le(self[isActive], 180)) {
        pose = 3;
        if (Le(self[isActive], 30)) {
            pose = 5;
        } else {
            self[sprite_Loop] = 1;
        }
    } else {
        pose = 4;
    }
    bool quick = Gt(self[isActive], 30) && Le(self[isActive], 90);
    self[image_speed] = Call(imageSpeed_Scale, quick ? 2 : 1);
    if (Gt(self[isActive], 300)) {
        self[image_index] = self[image_number] - 1;
        frameSet = true;
    }
}
