// The script file script_player, its hurt-and-return scripts: player damage
// and the death sequence that ends it, healing a knocked-out partner, the
// heal and tag-team animation start, clearing a player's running sounds, the
// checkpoint respawn and clear, the kill plane, doors and interaction, and
// the cutscene skip checks.
//
// A hit is refused, reported, absorbed, turned into a knock-out (a hurt
// actor takes the player's place) or kills; a kill marks the player dead and
// hands the end of the death to the stage object, whose alarm 0 fires after
// the death delay.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSoundFirst;
using game::assets::kSoundCartridge1;
using game::assets::kSoundCartridge2;
using game::assets::kSoundCartridge3;
using game::assets::kSoundCartridge4;
using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;

namespace {

using kwl::Val;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The player parent: a `with` over it visits both player characters.
using game::assets::pPlayer;
// The player objects of player number 0 and 1.
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
// Mounts that take a hit for their rider, who is knocked off instead.
constexpr int32_t kShieldMounts[] = {oVorido, kZiv, kRirar};
// Mounts that leave their rider open to hits, each with its hit sound.
using game::assets::kRivaza;
using game::assets::kZader;
using game::assets::kOpenMountASound;
using game::assets::kOpenMountBSound;
// The bonus-stage countdown display, told of every hit in a bonus stage.
using game::assets::oGUI_Bonus_Countdown;
// The hurt actor that shows a knocked-out player in its place.
using game::assets::oPlayer_Damage;
// Near these, the partner gets a longer grace time after a hit.
using game::assets::kEnemy;
using game::assets::kHazard;
// A partner closer than this to an enemy counts as in danger.
constexpr double kDangerDistance = 20;
// The sticky-floor sprite a knock-out resets to.
using game::assets::kSpriteWakeFirstFrame;
// The stage object, which ends a death when its alarm 0 fires.
using game::assets::oStage;
// The tumbling body a minigame-2 death throws, with its sprite and mask.
using game::assets::pEnemyDeath;
using game::assets::kTumblingSprite;
using game::assets::kDeathMask;
// Boss-stage objects that keep the boss music playing through a death.
using game::assets::oCutscene_Boss2;
using game::assets::oCutscene_Boss6;
// The minigame object whose alarm 1 ends the last minigame life.
using game::assets::pMinigame_Goal;
// Death sounds of minigames 1, 3 and 4, and the tumble of minigame 2.
constexpr int32_t kMinigameDeathSound[] = {kSoundFirst, kSoundCartridge1, kSoundCartridge2, kSoundCartridge3,
                                           kSoundCartridge4};
// The soul-link heart shown when a player dies.
using game::assets::kSpriteSoulLinkHeart;
// The collectible drop's two sounds.
using game::assets::kSoundRelease;
using game::assets::kSoundDropAlt;
// Healing: the caller for which no heal sound plays, the heal sound and the
// partner's action sounds (turtle, other character).
using game::assets::kSilentHealer;
using game::assets::kPopSound;
using game::assets::kTurtleActionSound;
using game::assets::kActionSound;
// The checkpoint object and the object that follows the players' height.
using game::assets::oCheckpoint;
using game::assets::oPlayer_Multi;
// A checkpoint object within this distance of a respawned player is moved
// onto it rather than a new one made.
constexpr double kCheckpointReach = 20;
// The door-entry state and the door transition sprite and direction.
constexpr int32_t kDoorState = 25;
using game::assets::kDoorTransitionSprite;
constexpr int32_t kDoorTransitionDirection = 6;
// Doors made within this many frames of the room's start are set up.
constexpr double kDoorSetupFrames = 15;

bool IsObject(const kwl::In& mount, int32_t object) { return Eq(mount, Obj(object)); }

}  // namespace

// ---- damage and death ----

namespace {
struct DamageFrame : kwl::Frame {
    Val damageKind, target, minigame, deathDelay, togetherWindow, freeRoamKill, hitLands, mountKind, wasHurt;
    Val savedFire, savedY, partner, graceTime, hurtActor;
    void Run();
    void Hit();
    void KnockOut();
    void Absorbed();
    void Death();
    void DeathOnTarget();
    void TumblingBody();
    void HandOverDeath();
    bool PartnerInDanger();
};
}  // namespace

// function player_Damage(damageKind, target = object_index): a hit on the
// target: refused, reported in bonus stages, absorbed, a knock-out or a kill.
KWL_ROUTINE_FRAME(kwl_Script_player_Damage, DamageFrame, 2);

void DamageFrame::Run() {
    damageKind = arg(0);
    target = arg(1, self[object_index]);
    minigame = global[g::mode_Minigame];
    if (Ne(minigame, 0)) damageKind = 3;
    if (IsTrue(global[g::pause_All]) || IsTrue(Of(target)[checkpointLockout])) return;
    deathDelay = IsTrue(global[g::option_Gameplay_Hasty]) ? 45 : 90;
    togetherWindow = deathDelay + 3;
    if (IsTrue(global[g::isBonus]) && (Not(Of(target)[invincibility]) || Eq(damageKind, 2))) {
        for (auto countdown : With(Obj(oGUI_Bonus_Countdown))) self[playerDamage] = 1;
        for (auto t : With(target)) Call(player_ClearSounds);
        return;
    }
    if (IsTrue(Of(target)[isDead])) return;
    freeRoamKill = Eq(damageKind, 2) && IsTrue(Of(target)[isMultiplayer_FreeRoam]);
    if (IsTrue(damageKind) && IsTrue(Of(target)[isMultiplayer_FreeRoam]) && IsTrue(Call(player_BothAlive)) &&
        Eq(minigame, 0) && Not(global[g::isSoulLinked]) && Not(global[g::option_Assist_SoulLink])) {
        damageKind = -1;
        freeRoamKill = -freeRoamKill;
    }
    if (Not(damageKind) && Not(Of(target)[invincibility]) &&
        (IsTrue(Of(target)[isPlayer]) || IsTrue(Of(target)[isExposed]))) {
        Hit();
        if (IsTrue(hitLands)) {
            KnockOut();
        } else {
            Absorbed();
        }
    }
    if (Gt(Abs(freeRoamKill), 0.5)) {
        for (auto t : With(target)) Call(set_Invincibility, 0);
    }
    if (IsTrue(damageKind) || IsTrue(freeRoamKill)) {
        Death();
    } else {
        self[collisionPause] = 0;
    }
}

// The hit reaches the target: the shared health of a mount transformation
// or a shielding mount may take it.
void DamageFrame::Hit() {
    hitLands = true;
    for (auto t : With(target)) {
        for (auto warping : With(self[otherPlayer])) {
            if (Eq(self[state], 40)) {
                self[x] = other[x];
                self[y] = other[y];
            }
        }
        mountKind = self[state_MOUNT_ID];
        Call(player_ClearSounds);
        Call(gamepad_Vibrate, 1, 1, 1);
        if (IsTrue(self[mountTransformation])) {
            global[g::player_HP] = Clamp(global[g::player_HP] - 1, 0, 9999);
            if (IsTrue(global[g::player_HP])) {
                Call(pause_Target, 1, 0, 0, 10);
            } else {
                damageKind = 1;
            }
            hitLands = false;
            Call(sound_Damage, undefined);
            if (Ne(self[tracker_HueTongue], noone)) {
                for (auto tracker : With(self[tracker_HueTongue])) Call(object_Destroy);
                self[substate_ATTACK] = 0;
            }
            self[tracker_HueTongue] = noone;
            continue;
        }
        wasHurt = Eq(self[state], 8);
        if (Not(wasHurt)) Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined,
                               undefined, undefined, undefined, 0);
        bool shielded = false;
        for (int32_t mount : kShieldMounts) shielded = shielded || IsObject(mountKind, mount);
        if (shielded) {
            if (IsTrue(wasHurt)) {
                savedFire = Call(fn::array_create, 4, 0);
                savedFire[0] = self[fire_Distance_Max];
                savedFire[1] = self[fire_Distance];
                savedFire[2] = self[fire_Direction_V];
                savedFire[3] = self[fire_Direction_H];
                Call(set_State, 0);
                savedY = self[y];
                Call(player_Dismount, 1);
                self[y] = savedY;
                Call(set_State, 8);
                self[fire_Distance_Max] = savedFire[0];
                self[fire_Distance] = savedFire[1];
                self[fire_Direction_V] = savedFire[2];
                self[fire_Direction_H] = savedFire[3];
            } else {
                Call(player_Dismount, 1);
            }
            hitLands = false;
        } else if (IsObject(mountKind, kRivaza)) {
            Call(sfx_Play, Snd(kOpenMountASound), 100, 0, 0.4);
            self[object_Sprite] = 14;
        } else if (IsObject(mountKind, kZader)) {
            Call(sfx_Play, Snd(kOpenMountBSound), 100, 0, 0.8);
            self[object_Sprite] = 14;
        }
        Call(set_Rounding);
        for (auto p : With(self[otherPlayer])) Call(set_Rounding);
    }
}

// Whether an instance of the target's partner stands within reach of an
// enemy or of the danger object.
bool DamageFrame::PartnerInDanger() {
    for (auto p : With(Of(target)[otherPlayer])) {
        if (Lt(Call(fn::distance_to_object, Obj(kEnemy)), kDangerDistance) ||
            Lt(Call(fn::distance_to_object, Obj(kHazard)), kDangerDistance)) {
            return true;
        }
    }
    return false;
}

// A hit that lands: a player with someone to fall back on is knocked out and
// a hurt actor stands in for it; a lone controlled player dies.
void DamageFrame::KnockOut() {
    partner = Of(target)[otherPlayer];
    Val freeRoam = Of(target)[isMultiplayer_FreeRoam];
    bool hasFallback = IsTrue(Of(target)[isExposed]) ||
                       (IsTrue(Of(target)[hasCompanion]) && Gt(global[g::activePlayers], IsTrue(freeRoam) ? 1 : 0));
    if (!hasFallback) {
        if (IsTrue(Of(target)[isPlayer])) damageKind = 1;
        return;
    }
    if (Not(Of(target)[image_alpha])) return;
    graceTime = 1;
    if (IsTrue(freeRoam) && Not(Of(target)[mountTransformation]) && PartnerInDanger()) {
        graceTime = Of(target)[invincibility_Window] * 2;
    }
    for (auto p : With(Obj(pPlayer))) {
        if (Ne(self[baseState], 8)) {
            Call(clear_State_BUCKET);
            Call(set_State, 0);
        }
        Call(set_Invincibility, graceTime);
    }
    for (auto t : With(target)) {
        self[lock_Pose] = 0;
        self[isPlayer] = 0;
        if (Not(self[direction_V])) {
            self[substate_STICKY_FLOOR] = 0;
            self[drawStickySprite] = Spr(kSpriteWakeFirstFrame);
        }
    }
    hurtActor = Call(fn::instance_create_layer, -50, -50, "Objects_Front"_s, Obj(oPlayer_Damage));
    for (auto actor : With(hurtActor)) {
        self[collisionTarget] = target;
        self[otherPlayer] = partner;
        self[startX] = Of(target)[x];
        self[startY] = Of(target)[y] - (Of(partner)[object_Height] * 0.5 - Of(target)[speed_V]) * Of(target)[direction_V];
        if (IsObject(mountKind, kRivaza) || IsObject(mountKind, kZader)) {
            if (IsObject(mountKind, kRivaza)) {
                self[startY] -= 8;
            } else {
                self[startY] += 30;
            }
            for (auto t : With(target)) {
                if (IsTrue(self[isMultiplayer_FreeRoam])) Call(set_Mount, noone);
            }
        }
        if (Not(Of(target)[direction_V])) {
            // An actor that has not yet been told its form stands as not ducking.
            Val duck = Has(self, isDuck) ? Val(self[isDuck]) : Val(0);
            self[startY] += 20 + duck * 3;
            self[substate_STICKY_FLOOR] = 0;
            self[drawStickySprite] = Spr(kSpriteWakeFirstFrame);
        }
    }
    bool ownSlot = IsTrue(Of(target)[isExposed]) ||
                   (IsTrue(Of(target)[hasCompanion]) && Gt(global[g::activePlayers], 1));
    Val slot = ownSlot ? Val(Of(target)[player]) : Val(Of(partner)[player]);
    global[g::player_isDead][slot] = 1;
    if (IsTrue(Call(player_BothDead))) {
        damageKind = 1;
    } else {
        global[g::player_DiedTogether] = togetherWindow;
        global[g::player_LastDamaged][0] = target;
        global[g::player_LastDamaged][1] = Of(target)[player];
    }
}

// A hit taken by a mount or by the shared health: everyone gets the grace
// time and stands neutral.
void DamageFrame::Absorbed() {
    graceTime = Of(target)[invincibility_Window];
    if (Eq(global[g::option_Controls_Multiplayer], 1) && Not(global[g::player_MountTransformation])) {
        Val window = Of(target)[invincibility_Window];
        for (auto p : With(Of(target)[otherPlayer])) {
            bool danger = Lt(Call(fn::distance_to_object, Obj(kEnemy)), kDangerDistance) ||
                          Lt(Call(fn::distance_to_object, Obj(kHazard)), kDangerDistance);
            graceTime = danger ? window * 2 : Val(1);
        }
    }
    for (auto p : With(Obj(pPlayer))) {
        Call(clear_State_BUCKET);
        Call(set_State, 0);
        Call(set_Invincibility, graceTime);
    }
}

// The death sequence: the target is marked dead and reset, its death sound
// plays and the stage object is handed the death with its delay.
void DamageFrame::Death() {
    self[timer_PLAYER] = 1;
    self[state_BUCKET_ID] = noone;
    global[g::timer_Reset] = Not(global[g::isBonus]) && Not(global[g::player_Checkpoint]);
    for (auto stage : With(Obj(oStage))) {
        Val frames = self[soulLink_Frames];
        bool facing = Gt(self[soulLink_Frame], frames * 0.25) && Lt(self[soulLink_Frame], frames * 0.75);
        self[soulLink_XScale] = facing ? 1 : -1;
        self[soulLink_Frame] = 0;
        self[soulLink_OffsetSpeed] = 0;
        self[soulLink_HeartSprite] = Spr(kSpriteSoulLinkHeart);
        self[soulLink_Clamp][0] = Gt(self[soulLink_XScale], 0) ? -3 : -4;
        for (auto t : With(target)) DeathOnTarget();
        if (Eq(minigame, 0)) {
            HandOverDeath();
        } else if (Not(self[kill_Target])) {
            self[kill_Target] = target;
            if (Eq(global[g::lives_Minigame], 1)) {
                for (auto director : With(Obj(pMinigame_Goal))) {
                    self[isActive] = -1;
                    self[alarm][1] = deathDelay;
                }
            } else {
                self[alarm][0] = deathDelay;
            }
        }
    }
}

// The dying player itself, visited inside the stage object's `with`.
void DamageFrame::DeathOnTarget() {
    self[isDead] = 1;
    if (Not(self[mountTransformation])) {
        if (Ne(self[state_MOUNT_ID], noone)) Call(player_Dismount, 1);
        Call(reset_PlayerState, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 0);
        Call(reset_Piggyback, undefined, 0);
        Call(player_ClearSounds);
    }
    if (Eq(minigame, 0) || Eq(minigame, 5)) {
        Call(sound_Damage, undefined);
    } else if (Eq(minigame, 2)) {
        TumblingBody();
    } else if (Eq(minigame, 1) || Eq(minigame, 3) || Eq(minigame, 4)) {
        Call(sfx_Play, Snd(kMinigameDeathSound[ToInt(minigame)]), 101, 0);
    }
    if (IsTrue(global[g::option_Gameplay_Hasty])) deathDelay = deathDelay * 0.75;
    if (Eq(damageKind, 3)) {
        deathDelay = 24;
    } else if (Eq(damageKind, 2)) {
        deathDelay = deathDelay * 0.75;
    } else {
        Call(pause_Target, 1, 0, 0, 10);
    }
    self[image_index] = 0;
    if (IsTrue(self[mountTransformation])) {
        self[object_Sprite] = 14;
        self[speed_V] = -2.8;
    } else {
        self[object_Sprite] = 20;
    }
    Call(setSprite);
}

// Minigame 2: the player's body tumbles away with a random spread.
void DamageFrame::TumblingBody() {
    self[sfx_Action2] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2]);
    Call(sfx_Play, Snd(kMinigameDeathSound[2]), 101, 0);
    const int spreadSteps = 10;
    const double launchScale = 1;
    Val body = Call(fn::instance_create_depth, self[x], self[y], self[depth] - 50, Obj(pEnemyDeath));
    for (auto b : With(body)) {
        self[isActive] = 1;
        self[accessories] = 0;
        self[baseObject] = Obj(pEnemyDeath);
        self[inheritedObject] = self[baseObject];
        self[speed_H] = other[speed_H];
        int tries = 0;
        while (Eq(self[speed_H], 0)) {
            self[speed_H] = IRandomRange(-2, 2) * 0.85;
            if (tries > 10) break;
            ++tries;
        }
        self[speed_H] *= (IRandomRange(1, spreadSteps) * 0.1 + 1.1) * launchScale;
        self[speed_V] = (-3.78 - IRandomRange(1, spreadSteps) * 0.05 * 2.8) * launchScale;
        self[image_yscale] = other[image_yscale];
        self[sprite_index] = Spr(kTumblingSprite);
        self[mask_index] = Spr(kDeathMask);
        Call(set_Direction, other[object_Direction], other[image_xscale]);
    }
}

// Normal play, on the stage object: boss music fades, the death is handed
// over once, and the collectible the HUD shows is dropped.
void DamageFrame::HandOverDeath() {
    if (Not(self[kill_Target])) {
        if (IsTrue(Call(isBossStage, undefined, undefined, global[g::stageNumber]))) {
            bool fadeBossMusic = true;
            for (auto boss : With(Obj(oCutscene_Boss2))) {
                if (Not(self[isActive])) fadeBossMusic = false;
            }
            for (auto boss : With(Obj(oCutscene_Boss6))) {
                if (Lt(self[scene], 4)) fadeBossMusic = false;
            }
            if (fadeBossMusic) {
                Call(music_Fade, 0, 500, 1);
                Call(music_setJukebox, undefined, 0);
            }
        }
        if (IsTrue(Call(player_BothAlive)) || IsTrue(global[g::player_DiedTogether])) {
            global[g::player_DiedTogether] = togetherWindow;
        }
        self[kill_Target] = target;
        self[alarm][0] = deathDelay;
        if (IsTrue(global[g::player_DiedTogether])) global[g::player_DiedTogether] = deathDelay + 3;
    }
    if (IsTrue(self[guiCollectible_Animation]) && Le(self[guiCollectible_Animation], 2)) {
        self[drawFlashes] = 1;
        self[guiCollectible_FlashAlpha] = 2;
        self[guiCollectible_Animation] = 2;
        self[guiCollectible_Timer] = 0;
        Call(sfx_Play, Snd(kSoundRelease), 80, 0, 0.5);
        self[guiCollectible_FPS] = 60;
        self[guiSpeed_V] = -2;
        self[guiSpeed_H] = IRandomRange(1, 10) * 0.1 * self[guiDirection_H];
        Call(sfx_Play, Snd(kSoundDropAlt), 100, 0);
    }
}

// function player_DamageToKill(): whether a hit must kill: soul-linked, not
// invincible, and on foot or on a mount that does not shield.
KWL_ROUTINE(kwl_Script_player_DamageToKill, 0) {
    if (IsTrue(self[invincibility])) return Return(false);
    if (Not(global[g::isSoulLinked]) && Not(global[g::option_Assist_SoulLink])) return Return(false);
    Val mount = self[state_MOUNT_ID];
    Return(Eq(mount, noone) || IsObject(mount, kRivaza) || IsObject(mount, kZader));
}

// ---- healing ----

// function player_Heal(target, animate = 1, quiet = 0, save = 1): the
// target's knocked-out partner comes back beside the caller as its
// companion; 1 when a player was healed.
KWL_ROUTINE(kwl_Script_player_Heal, 4) {
    Val target = arg(0);
    Val animate = arg(1, 1);
    Val quiet = arg(2, 0);
    Val save = arg(3, 1);
    Val healed = 0;
    if (Lt(global[g::array_Events][0], 2) && Eq(global[g::stageNumber], 1)) {
        global[g::array_Events][0] = 1;
        save = 0;
    }
    for (auto actor : With(Obj(oPlayer_Damage))) Call(fn::instance_destroy);
    Val healer = self[id];
    Val healerObject = self[object_index];
    for (auto t : With(target)) {
        if (IsTrue(self[hasCompanion]) || IsTrue(self[isCompanion])) continue;
        Val source = healer;
        if (IsTrue(animate)) {
            Call(pause_Target, 1, 0, 0);
            Call(player_Animation, "HEAL"_s);
            self[animation_Counter_1] = 0;
            self[animation_Counter_2] = 0;
        }
        self[hasControl] = 1;
        if (IsTrue(self[isMultiplayer_Tag])) global[g::option_Controls_Multiplayer_TagTeam] = self[player] + 1;
        for (auto p : With(self[otherPlayer])) {
            self[image_alpha] = 1;
            self[x] = Of(source)[x];
            self[y] = Of(source)[y];
            self[isCompanion] = 1;
            Call(set_Mount, other[state_MOUNT_ID]);
            if (IsTrue(self[isMultiplayer])) {
                Call(reset_PlayerState);
                Call(player_InheritStats);
                global[g::player_PauseFrames][self[player]] = 0;
                self[hasControl] = 0;
                Call(set_LastGroundY);
            }
            self[isDead] = 0;
            self[isDying] = 0;
            global[g::player_isDead][self[player]] = 0;
        }
        Call(player_TeamOrder);
        if (!IsObject(healerObject, kSilentHealer)) Call(sfx_Play, Snd(kPopSound), 95, 0);
        Call(player_ClearSounds);
        if (Not(quiet)) {
            Val sound = IsTrue(Of(self[otherPlayer])[isTurtle]) ? Snd(kTurtleActionSound) : Snd(kActionSound);
            self[sfx_Action] = Call(sfx_Play, sound, 100, 0, undefined, self[sfx_Action]);
        }
        if (IsTrue(animate)) Call(animation_PlayerCoordinates);
        if (IsTrue(save)) Call(game_Save, undefined, undefined, 1);
        healed = 1;
        global[g::player_HP] = 2;
        Call(gamepad_Vibrate, 0.5, 0.5, 0.2);
    }
    Return(healed);
}

// ---- animation start and sound clearing ----

// function player_Animation(animation, active = 1): one of the two-player
// animations starts (or stops with active 0); the players show, the partner
// takes the player's gravity and held actions are lifted.
KWL_ROUTINE(kwl_Script_player_Animation, 2) {
    Val animation = arg(0);
    Val active = arg(1, 1);
    self[animation_Counter_1] = 0;
    self[animation_Counter_2] = 0;
    self[animation_Heal] = 0;
    self[animation_Piggyback] = 0;
    self[animation_TagTeam] = 0;
    if (Eq(animation, "HEAL"_s)) {
        self[animation_Heal] = active;
    } else if (Eq(animation, "PIGGYBACK"_s)) {
        self[animation_Piggyback] = active;
        Call(sfxAction_Stop);
        Call(sfxAction2_Stop);
        for (auto partner : With(self[otherPlayer])) {
            Call(sfxAction_Stop);
            Call(sfxAction2_Stop);
        }
    } else if (Eq(animation, "TAGTEAM"_s)) {
        self[animation_TagTeam] = active;
    }
    for (auto player : With(Obj(pPlayer))) self[visible] = 1;
    self[isAnimating] = active;
    for (auto partner : With(self[otherPlayer])) self[direction_V] = other[direction_V];
    Call(pause_LiftActions, 1);
    Call(collision_PositionCorrection, undefined, undefined, undefined, undefined, undefined);
}

// function player_ClearSounds(clearActions = 1, clearGlide = 1): the action
// sounds and the glide sound stop.
KWL_ROUTINE(kwl_Script_player_ClearSounds, 2) {
    if (IsTrue(arg(0, 1))) {
        Call(sfxAction_Stop);
        Call(sfxAction2_Stop);
    }
    if (IsTrue(arg(1, 1))) self[sfx_Glide] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Glide]);
}

// ---- checkpoints ----

namespace {
struct RespawnFrame : kwl::Frame {
    Val slot;
    bool defaultPlacement = false;
    void Run();
    void Revive();
    bool Place();
    void AtCheckpoint();
    void MoveCheckpointMarker();
    void Finish();
};

// The checkpoint record's fields in the order of the per-stage copy's
// elements 1 to 16.
kwl::Global* const kCheckpointFields[] = {
    &g::player_Checkpoint_X,         &g::player_Checkpoint_Y,         &g::player_Checkpoint_BackgroundColour,
    &g::player_Checkpoint_BacklightIntensity, &g::player_Checkpoint_Darkness, &g::player_Checkpoint_Fog,
    &g::player_Checkpoint_Lightning, &g::player_Checkpoint_Rain,      &g::player_Checkpoint_Snow,
    &g::player_Checkpoint_Spotlight, &g::player_Checkpoint_Wind,      &g::player_Checkpoint_WaterLevel_Y,
    &g::player_Checkpoint_Time,      &g::player_Checkpoint_Pacifist,  &g::player_Checkpoint_Broke,
    &g::player_Checkpoint_Direction,
};
}  // namespace

// function player_Checkpoint_Respawn(): a returning player appears at a
// pending door, at the last checkpoint (with the stage's weather, time and
// flags as they were there) or where it stands.
KWL_ROUTINE_FRAME(kwl_Script_player_Checkpoint_Respawn, RespawnFrame, 0);

void RespawnFrame::Run() {
    slot = self[player];
    if (IsTrue(global[g::isBonus]) || IsTrue(global[g::isBonus_Countdown]) || IsTrue(global[g::roomWarp])) {
        defaultPlacement = true;
    } else {
        Revive();
        if (Place()) AtCheckpoint();
    }
    Finish();
}

// A player that died together with its partner, or whose partner is still
// down, is alive again.
void RespawnFrame::Revive() {
    if (IsTrue(global[g::player_DiedTogether])) {
        global[g::player_isDead][slot] = false;
        global[g::player_DiedTogether] = 2;
    } else if (Eq(global[g::player_LastDamaged][0], self[object_index]) &&
               IsTrue(global[g::player_isDead][Abs(slot - 1)])) {
        global[g::player_isDead][slot] = false;
    }
}

// The placement source; true when the checkpoint places the player.
bool RespawnFrame::Place() {
    if (Gt(global[g::player_Door][0], -1)) {
        self[x] = global[g::player_Door][1];
        self[y] = global[g::player_Door][2];
        defaultPlacement = true;
        return false;
    }
    if (Eq(global[g::player_Checkpoint_Stage][0], self[room])) {
        global[g::player_Checkpoint] = 1;
        for (int i = 0; i < 16; ++i) global[*kCheckpointFields[i]] = global[g::player_Checkpoint_Stage][i + 1];
    }
    if (IsTrue(global[g::player_Checkpoint])) return true;
    if (Eq(global[g::player_Checkpoint], 0) && IsTrue(global[g::timer_Reset])) {
        global[g::timer_Part] = 0;
        global[g::timer_Reset] = 0;
        Call(reset_Broke);
        Call(reset_Pacifist);
    }
    defaultPlacement = true;
    return false;
}

void RespawnFrame::AtCheckpoint() {
    if (Not(Call(check_SecretRoom, undefined, undefined))) {
        global[g::player_PauseFrames][slot] = 1;
        self[checkpointLockout] = 1;
        self[substate_GROUNDPOUND_LANDING] = 0;
        return;
    }
    global[g::player_PauseFrames][slot] = IsTrue(global[g::mode_Randomizer]) ? 60 : 45;
    self[checkpointLockout] = 1;
    self[canRandomize] = 0;
    Call(reset_Jump, undefined);
    Call(reset_Walk);
    self[onGround] = 0;
    self[x] = global[g::player_Checkpoint_X];
    self[y] = global[g::player_Checkpoint_Y] - 10;
    Call(player_SpawnDirection, global[g::player_Checkpoint_Direction]);
    Call(reset_Weather, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
         undefined);
    global[g::dayNight_Time] = global[g::player_Checkpoint_Time];
    global[g::isPacifist] = global[g::player_Checkpoint_Pacifist];
    global[g::isBroke] = global[g::player_Checkpoint_Broke];
    self[substate_GROUNDPOUND_LANDING] = 0;
    if (Eq(self[object_index], Obj(kPlayerOne))) MoveCheckpointMarker();
    if (Lt(Call(fn::distance_to_object, Obj(kEnemy)), kDangerDistance)) {
        Call(set_Invincibility, self[invincibility_Window]);
    }
}

// Player one's checkpoint marker follows it: a near one is moved onto it;
// a far one, or none, makes a new one there.
void RespawnFrame::MoveCheckpointMarker() {
    bool needsMarker = true;
    for (auto marker : With(Obj(oCheckpoint))) {
        needsMarker = false;
        if (Lt(Call(fn::point_distance, self[x], self[y], other[x], other[y]), kCheckpointReach)) {
            self[x] = other[x];
            self[y] = other[y] - 4;
        } else {
            needsMarker = true;
            break;
        }
    }
    if (!needsMarker) return;
    Val marker = Call(fn::instance_create_layer, -9999, -9999, "Objects_Front"_s, Obj(oCheckpoint));
    for (auto m : With(marker)) {
        self[depth] -= 1;
        self[canRandomize] = 0;
        self[x] = other[x];
        self[y] = other[y] - 4;
        self[startX] = self[x];
        self[startY] = self[y];
    }
}

void RespawnFrame::Finish() {
    if (defaultPlacement && Eq(global[g::mode_Minigame], 0)) {
        Call(reset_Weather, false, false, false, false, false, false, false, false, false);
        global[g::player_PauseFrames][slot] = 1;
    }
    global[g::waterLevel_Y] = global[g::player_Checkpoint_WaterLevel_Y];
    if (IsTrue(Call(fn::instance_exists, Obj(oPlayer_Multi)))) {
        for (auto p : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Val followY = self[y];
            for (auto follower : With(Obj(oPlayer_Multi))) {
                self[y] = followY;
                self[lastY] = followY;
            }
            break;
        }
    }
}

// function player_Checkpoint_Clear(clearStageCopy = false): no active
// checkpoint, full shared health; with clearStageCopy the saved per-stage
// copy is wiped too.
KWL_ROUTINE(kwl_Script_player_Checkpoint_Clear, 1) {
    Val clearStageCopy = arg(0, false);
    global[g::player_Checkpoint] = 0;
    global[g::player_HP] = 2;
    if (Not(clearStageCopy)) return;
    global[g::player_Checkpoint_Stage][0] = noone;
    for (int i = 1; i <= 16; ++i) global[g::player_Checkpoint_Stage][i] = 0;
}

// ---- kill plane ----

// function player_KillPlane(killHeight = room_KillPlane, kill = 1): the
// height below which a player dies; below it (and with kill) the player is
// hit as by a kill zone. During a cutscene nothing dies and 9999 comes back.
KWL_ROUTINE(kwl_Script_player_KillPlane, 2) {
    Val killHeight = arg(0);
    if (IsUndefined(killHeight)) killHeight = global[g::room_KillPlane];
    Val kill = arg(1, 1);
    if (IsTrue(global[g::cutscene])) return Return(9999);
    if (IsTrue(kill) && Gt(self[y], killHeight)) {
        Call(set_Invincibility, 0);
        Call(player_Damage, 2);
    }
    Return(killHeight);
}

// ---- doors and interaction ----

// function player_CanInteract(): whether this player may use a door or an
// interactive object now.
KWL_ROUTINE(kwl_Script_player_CanInteract, 0) {
    if (Not(self[isPlayer])) return Return(false);
    if (IsTrue(self[isDying]) || IsTrue(self[isDead]) || IsTrue(self[isAnimating])) return Return(false);
    Return(Ne(self[state], kDoorState));
}

// function player_ProximityFlag(): whether the enemies react to this player:
// the player in control, or a companion its partner is throwing.
KWL_ROUTINE(kwl_Script_player_ProximityFlag, 0) {
    if (IsTrue(self[isPlayer])) return Return(true);
    Return(IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]));
}

// function player_Door_Enter(door = id, fromPlayer = 0, useTransition = 1,
// entryTarget = id): a door's set-up and a player's entry through it; 1 when
// the player enters a door that runs no transition of its own.
KWL_ROUTINE(kwl_Script_player_Door_Enter, 4) {
    Val door = arg(0, self[id]);
    Val fromPlayer = arg(1, 0);
    Val useTransition = arg(2, 1);
    Val entryTarget = arg(3, self[id]);
    Val paused = global[g::pause_All];
    Return(0);
    if (Le(global[g::frameCount_Room], kDoorSetupFrames) && Not(fromPlayer)) {
        for (auto d : With(door)) {
            self[isActive] = 0;
            self[transition] = noone;
            self[holdLock] = 1;
        }
        return;
    }
    if (IsTrue(paused) || Not(Call(player_CanInteract)) || Not(self[onGround])) return;
    if (Ne(Of(door)[transition], noone)) return;
    if (Not(self[act_Up])) {
        Of(door)[holdLock] = 0;
        return;
    }
    if (IsTrue(Of(door)[holdLock])) return;
    if (Not(useTransition)) return Return(1);
    for (auto p : With(Obj(pPlayer))) Call(set_State, kDoorState);
    for (auto d : With(door)) {
        self[isActive] += 1;
        self[transition] = Call(screenTransition, undefined, undefined, undefined, Spr(kDoorTransitionSprite),
                                Spr(kDoorTransitionSprite), undefined, undefined, kDoorTransitionDirection,
                                kDoorTransitionDirection, undefined, undefined, undefined, undefined, entryTarget,
                                undefined, undefined);
    }
}

// function player_Door_Coordinates(targetRoom, targetX = x, targetY = y): the
// door record: the room a door leads to and where the players appear there.
KWL_ROUTINE(kwl_Script_player_Door_Coordinates, 3) {
    Val targetRoom = arg(0);
    Val targetX = arg(1, self[x]);
    Val targetY = arg(2, self[y]);
    global[g::player_Door][0] = targetRoom;
    global[g::player_Door][1] = targetX;
    global[g::player_Door][2] = targetY;
    Return(targetRoom);
}

// ---- cutscene skip ----

// function cutscene_HoldToSkip(skip = 0, allowPause = 0): whether either
// player asks to skip the scene (jump, or confirm held); with allowPause, 2
// when a player presses pause or cancel.
KWL_ROUTINE(kwl_Script_cutscene_HoldToSkip, 2) {
    Val skip = arg(0, 0);
    Val allowPause = arg(1, 0);
    for (int32_t playerObject : {kPlayerOne, kPlayerTwo}) {
        for (auto p : With(Obj(playerObject))) {
            Call(inputs_Player, undefined, undefined, 1);
            if (Not(skip)) skip = IsTrue(self[act_Jump]) || IsTrue(self[act_Confirm_Hold]);
            if (IsTrue(allowPause) && (IsTrue(self[act_Pause]) || IsTrue(self[act_Cancel]))) return Return(2);
        }
    }
    Return(skip);
}

// function cutscene_SkipCheck(clearIndex = (stageNumber - 1) * 2, recheck =
// 0): whether the boss cutscene of this room is skipped because the stage is
// already cleared; the answer holds for the rest of the room.
KWL_ROUTINE(kwl_Script_cutscene_SkipCheck, 2) {
    Val clearIndex = arg(0);
    if (IsUndefined(clearIndex)) clearIndex = (global[g::stageNumber] - 1) * 2;
    Val recheck = arg(1, 0);
    if (IsTrue(recheck) || Not(global[g::cutscene_Skipped])) {
        global[g::cutscene_Skipped] = Gt(global[g::array_StageClears][ToInt(clearIndex)], 0);
    }
    Return(global[g::cutscene_Skipped]);
}
