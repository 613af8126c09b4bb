// The script file script_player, its action starters: jumps and the held
// jump, attacks and what follows a hit, bounce, drop-dash and glide, freeing a
// player from overlaps, the tag-team switch, shooting and throwing the
// partner, and swapping the two players' places and states.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kDamagingShooterA;
using game::assets::oVirazStorm;
using game::assets::kDamagingShooterB;

namespace {

// Take-off speed of a jump of strength 1, in pixels per frame (upwards).
constexpr double kJumpSpeed = -2.8;

// The ceiling test of a jump out of a climb halves the take-off speed while
// a ceiling is still in reach. A probe that keeps reporting (the climber
// already overlaps the ceiling, or the speed is 0) would halve for ever;
// after this many halvings the offset is far below a pixel, the probe's
// answer can no longer change, and the jump is stopped instead.
constexpr int kCeilingHalvingsMax = 64;

// Objects.
using game::assets::oCamera;
using game::assets::oEffect;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::pPlayer;
using game::assets::pCannon;
using game::assets::kPlayerBarrier;
using game::assets::kSolidFamily;
// The two objects the impact pause of a hit looks for at the next position.
using game::assets::kInteraction;
using game::assets::oMovement_SpawnLink;
// Shooters whose projectiles take their damage settings and trail.
constexpr int32_t kDamagingShooters[] = {kDamagingShooterA, oVirazStorm, kDamagingShooterB};

// Sprites.
using game::assets::kSplashSprite;
using game::assets::kSpriteTrailDefault;

// Sounds.
using game::assets::kSoundAttack;
using game::assets::kSoundAttackDuck;
using game::assets::kSoundPoundLaunch;
using game::assets::kSoundDropDash;
using game::assets::kSoundDolphin;
using game::assets::kSoundThrowStrike;
using game::assets::kSoundScreech;
using game::assets::kSoundBounce;
using game::assets::kSoundBossHit;
using game::assets::kSoundTagTeam;
using game::assets::kSoundJump;

// The achievement of five uncharged hits in a row.
constexpr int32_t kAchievementDizzy = 11;
// The chaos modifier under which every jump records its ground height.
constexpr int32_t kModifierInfiniteJump = 71;

}  // namespace

// ---- jump actions ----

// function action_Jump(strength = 1, fixedHeight = 0): launches self upwards
// with -2.8 x strength, ends what a jump ends, carries momentum over from a
// hook, a moving platform or a conveyor and asks for the jumping state.
KWL_ROUTINE(kwl_Script_action_Jump, 2) {
    Val strength = arg(0, 1);
    Val fixedHeight = arg(1, 0);
    bool jumped = false;
    self[buffer_Jump] = self[buffer_Jump_Window];
    if (Ne(self[state_MOUNT_ID], -4)) {
        self[hold_Jump] = 0;
        self[speed_Jump_Add] = Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, kRivaza)) ? 0.5 : 0.45;
        self[speed_V] = strength * kJumpSpeed;
        self[substate_COYOTETIME] = 0;
        self[flag_Style] = Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, kRirar)) && Eq(self[baseState], 34);
        jumped = true;
    } else {
        if (IsTrue(self[isPlayer])) {
            Call(player_AddSmear, 1);
            self[substate_CANNON_POUNDLOCK] = 0;
            self[substate_GROUNDPOUND_LANDING] = 0;
            self[substate_STICKY_FLOOR] = 0;
            self[buffer_DropDash] = self[buffer_DropDash] * 0.5;
            jumped = true;
        }
        if (Ne(self[baseState], 21)) {
            self[onMovingPlatform_TimeOut] = 0;
            self[substate_COYOTETIME] = 0;
            self[speed_V] = strength * kJumpSpeed;
            Call(reset_Jump, 0);
            Call(reset_Glide);
            if (Eq(self[state], 12)) {
                for (auto camera : With(AssetRef(REF_OBJECT, oCamera))) self[snapX] = 0;
                for (int halvings = 0; Ne(Call(collision_Lister, undefined, undefined, self[speed_V], 0, 1, 2), -1);) {
                    self[speed_V] = self[speed_V] * 0.5;
                    if (Le(self[speed_V], -1) || ++halvings == kCeilingHalvingsMax) {
                        self[speed_V] = 0;
                        break;
                    }
                }
            }
            int style = 0;
            if (Gt(self[state_DROPDASH_REMAINING], 12)) {
                self[accel_Move] = self[object_Direction] * 1.45;
                self[accel_Run] = self[object_Direction] * 0.9;
                self[accel_Attack] = self[accel_Attack_Max] * self[object_Direction] * 5;
                self[substate_GROUNDPOUND_LANDING] = 0;
                self[speed_V] += self[gravity_Strength];
                ++style;
            }
            if (Eq(self[baseState], 1) &&
                Gt(Abs(self[accel_Attack]) - self[accel_Attack_Max] * 3, 0.00001)) {
                ++style;
            }
            self[flag_Style] = style > 0 ? 1 : 0;
            self[cannon_Inertia_H] = 0;
            Call(reset_Climb);
            self[accel_DropDash] = self[accel_DropDash] * 0.5;
            self[buffer_GroundPound] = 4;
            self[buffer_PiggybackAttack] = 0;
            self[hold_Attack_Lock] = 1;
            self[wasGliding] = 0;
            self[wasAttacking] = 0;
            self[hold_Jump_Lock] = 1;
            if (Eq(self[baseState], 19) && Ne(self[state_GRABBED_ID], -4)) {
                Val hook = self[state_GRABBED_ID];
                if (Eq(Of(hook)[move_Pattern], 0) && Ge(Abs(Of(hook)[speed_H]), 0.5)) {
                    // A hook swaying along a horizontal path carries the way
                    // it travels in the sign of its speed and its facing both,
                    // so its speed_H keeps one sign whichever way it sways and
                    // would push every jump out of its hold the same way. The
                    // push takes the hook's speed the way it steps now (its
                    // move_Accel, what its x moves by). A hook bobbing along
                    // a vertical path keeps its x: its speed_H (the same
                    // product, flipping as it turns up and down) is no
                    // sideways motion, and the jump takes no push from it.
                    Val push = Of(hook)[speed_H];
                    const bool pathed = Has(hook, move_Direction) && Has(hook, move_Accel);
                    if (pathed && Eq(Of(hook)[move_Direction], 1) && Ne(Of(hook)[move_Accel], 0)) {
                        push = Abs(push) * Sign(Of(hook)[move_Accel]);
                    }
                    if (pathed && Eq(Of(hook)[move_Direction], 2)) push = 0;
                    self[accel_Move] = push * 0.5;
                }
            }
            self[speed_Jump_Add] = (Eq(self[baseState], 4) || Eq(self[state], 28)) ? 0.4 : 0.5;
            if (IsTrue(self[onGround])) {
                if (Not(self[lock_Pose])) Call(squish_Set, 0.7, 1.2);
                Val platform = self[onMovingPlatform];
                if (Ne(platform, -4) && IsTrue(Call(fn::instance_exists, platform))) {
                    if (Lt(Of(platform)[speed_V], 0)) self[speed_V] += Of(platform)[speed_V] * 0.33;
                    if (Eq(Sign(self[speed_H]), Sign(Of(platform)[speed_H]))) {
                        self[accel_Attack] += Of(platform)[speed_H] * 0.33;
                    }
                }
                if (Ne(self[isConveyor], 0)) {
                    self[accel_Attack] += self[isConveyor] * 0.5;
                    self[isConveyor] = 0;
                }
            }
            if (Ne(self[baseState], 34)) Call(set_State, 24);
        }
    }
    if (jumped && ((Not(self[hold_Jump_Lock]) && IsTrue(global[g::option_Assist_Infinite_Jump])) ||
                   IsTrue(Call(modifier_Check, kModifierInfiniteJump)))) {
        Call(set_LastGroundY);
    }
    if (IsTrue(fixedHeight)) {
        self[hold_Jump] = self[hold_Jump_Window];
        self[speed_Jump_Add] = 0;
    }
    self[onGround] = 0;
}

// function action_Jump_Add(): one held frame of the jump button during the
// rise: the run boost, then the variable part while it lasts.
KWL_ROUTINE(kwl_Script_action_Jump_Add, 0) {
    bool swimmingOnFoot = Eq(self[baseState], 34) && Eq(self[state_MOUNT_ID], -4);
    if (Not(global[g::cutscene]) && Ne(self[state], 9) && !swimmingOnFoot) {
        self[speed_V] -= self[speed_Jump_Add_Run];
    } else {
        self[hold_Jump] = self[hold_Jump_Window];
    }
    if (Lt(self[hold_Jump], self[hold_Jump_Window])) {
        self[hold_Jump] += 1;
        if (Gt(self[speed_Jump_Add], 0)) {
            self[speed_V] -= self[speed_Jump_Add];
            self[speed_Jump_Add] -= 0.05;
            if (Eq(self[baseState], 4) || Eq(self[state], 28)) self[speed_Jump_Add] -= 0.1;
        } else {
            self[speed_Jump_Add] = 0;
        }
    }
}

// function cancel_Jump_Add(): the held part of the jump ends.
KWL_ROUTINE(kwl_Script_cancel_Jump_Add, 0) { self[hold_Jump] = self[hold_Jump_Window]; }

// ---- attack actions ----

// function action_Attack(dropDashExtension = 0): the attack dash along the
// facing, or a buffered drop-dash, or the launch out of a ground pound.
KWL_ROUTINE(kwl_Script_action_Attack, 1) {
    Val extension = arg(0, 0);
    Call(reset_Attack);
    Call(reset_Glide, 0);
    self[lock_Pose] = 0;
    if (Le(self[state_ATTACK_SPIN_REMAINING], 3)) self[state_ATTACK_SPIN_REMAINING] = 1;
    self[hold_Attack_Charge] = 0;
    if (Ne(self[state], 3) && Ne(self[move_Direction_H], 0)) Call(set_Direction, self[move_Direction_H]);
    self[substate_GROUNDPOUND_LANDING] = 0;
    if (Not(self[flag_DropDash]) && IsTrue(self[buffer_DropDash])) {
        if (IsTrue(Call(collision_GroundCheck, self[x], self[y] + 5))) {
            self[flag_DropDash] = 0;
            self[buffer_DropDash] = extension + 20;
            self[onGround] = 1;
        } else {
            self[flag_DropDash] = 1;
        }
        Call(set_LastGroundY);
        Call(action_DropDash);
        self[gravity_Strength] = 0;
        self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, kSoundDropDash), 100, 0, 0.8, self[sfx_Action]);
    } else {
        if (IsTrue(self[onGround])) {
            Val m = Abs(self[accel_Attack]);
            Val cap = self[accel_Attack_Max];
            if (Gt(m, cap * 1.25) && Le(m, cap * 4)) {
                int times = Gt(m, cap * 3) ? 4 : 3;
                self[accel_Attack] = cap * self[object_Direction] * times;
            }
        }
        if (Eq(self[baseState], 21)) {
            Call(set_State, 4);
            Call(action_Jump, 2.5);
            self[accel_Move] = self[object_Direction] * 1.45;
            self[accel_Run] = self[object_Direction] * 0.9;
            Call(set_State, 4);
            self[substate_CANNON_POUNDLOCK] = 18;
            self[buffer_DropDash] = 0;
            self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, kSoundPoundLaunch), 100, 0, 0.5, self[sfx_Action]);
            Call(collision_PositionCorrection);
        } else if (Ne(self[baseState], 1)) {
            int sound = IsTrue(self[isDuck]) ? kSoundAttackDuck : kSoundAttack;
            self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, sound), 100, 0, 0.7, self[sfx_Action]);
        }
    }
    if (Ne(self[state], 3) && Ne(self[state], 17) && Ne(self[baseState], 4)) {
        self[image_index] = 0;
        Call(set_State, 1);
    }
    Call(canNoLonger, undefined, 0);
}

// function action_Attack_Dolphin(strong = 0): the attack of a mounted player
// in the water: a burst along the facing with a splash and bubbles.
KWL_ROUTINE(kwl_Script_action_Attack_Dolphin, 1) {
    Val strong = arg(0, 0);
    self[hold_Attack_Lock] = 1;
    self[hold_TagTeam_Lock] = 1;
    self[wasAttacking] = 0;
    self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, kSoundDolphin), 100, 0, 0.8, self[sfx_Action]);
    self[substate_ATTACK] = 35;
    if (Lt(Abs(self[accel_Move]), 1.325)) self[accel_Move] = self[object_Direction] * 1.325;
    self[accel_Run] = self[accel_Attack_Max] * (strong * 4 + 2.5) * self[object_Direction];
    Call(effect_Dropdash, "Player"_s, 1, Call(fn::merge_colour, global[g::water_Colour_Splash], 16777215, 0.35));
    Val bx = self[x] + self[object_Direction] * 10;
    for (int i = 0; i < 2; ++i) {
        Call(effect_Bubble, bx, self[y]);
        if (IsTrue(strong)) Call(effect_Bubble, bx, self[y]);
    }
    Return(1);
}

// function action_Attack_Success(impactPause, silent = 0, steer = 1): an
// attack has struck something: the hit is counted, the game may freeze for a
// moment, and the player chains into a fresh attack at full speed (or into
// the dolphin attack on a mount).
KWL_ROUTINE(kwl_Script_action_Attack_Success, 3) {
    Val impactPause = arg(0);
    Val silent = arg(1, 0);
    Val steer = arg(2, 1);
    bool charged = Eq(self[hold_Attack_Charge], 9999);
    if (!charged) self[challenge_Dizzy] += 1;
    self[hold_Attack_Charge] = 0;
    if (Eq(self[challenge_Dizzy], 5)) Call(achievement_Update, kAchievementDizzy);
    self[sfx_Action2] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2]);
    if (IsTrue(impactPause)) {
        Val nx = self[x] + self[speed_H];
        Val ny = self[y] + self[speed_V];
        if (Not(Call(fn::place_meeting, nx, ny, AssetRef(REF_OBJECT, kInteraction))) ||
            IsTrue(Call(fn::place_meeting, nx, ny, AssetRef(REF_OBJECT, oMovement_SpawnLink)))) {
            Call(pause_Target, 1, 0, 0, 5);
        }
    }
    if (IsTrue(self[state_MOUNT_ID])) {
        if (Not(silent)) Call(sfx_Play, AssetRef(REF_SOUND, kSoundThrowStrike), 75, 0, 0.8);
        if (Eq(self[substate_ATTACK], 35)) Call(action_Attack_Dolphin, 1);
        return;
    }
    if (IsTrue(self[wasAttacking])) Call(set_State, 1);
    if (Not(silent)) {
        int sound = IsTrue(self[isDuck]) ? kSoundScreech : kSoundThrowStrike;
        self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, sound), 100, 0, 0.8, self[sfx_Action]);
    }
    Call(gamepad_Vibrate, 1, 1, 0.2);
    bool dashing = Eq(self[state], 17);
    if (dashing) {
        self[state_DROPDASH_REMAINING] = 1;
        self[buffer_DropDash] = 0;
    }
    Call(reset_DropDash);
    self[buffer_Attack] = 0;
    self[speed_V] = 0;
    Call(action_Attack);
    Call(reset_DropDash);
    self[hold_Attack_Buffer] = 1;
    if (!dashing && IsTrue(steer)) {
        Val d = self[act_Right] - self[act_Left];
        if (Ne(d, 0)) {
            Call(set_Direction, d, d);
            self[move_Direction_H] = d;
            self[speed_H] = 0;
        }
    }
    self[accel_Move] = self[object_Direction] * 1.45;
    self[accel_Run] = self[object_Direction] * 0.9;
    self[accel_Attack] = self[accel_Attack_Max] * 4 * self[object_Direction];
    if (IsTrue(self[state_DROPDASH_REMAINING])) {
        Call(action_DropDash);
    } else {
        self[isSmearing] = Not(self[isDying]);
    }
    if (Eq(self[baseState], 19) || IsTrue(self[wasHook]) || Eq(Of(self[otherPlayer])[baseState], 19) ||
        IsTrue(Of(self[otherPlayer])[wasHook])) {
        self[wasImpacting] = 15;
    }
    if (IsTrue(self[act_Jump]) && !charged) {
        self[buffer_Jump] = self[buffer_Jump_Window];
        self[hold_Jump_Lock] = 1;
    }
}

// ---- bounce, drop-dash and glide ----

// function action_Bounce(soundChoice = 0, heightReduction = 0): thrown upwards
// off something springy, ending in the attack-launch state.
KWL_ROUTINE(kwl_Script_action_Bounce, 2) {
    Val soundChoice = arg(0, 0);
    Val reduction = arg(1, 0);
    if (Eq(soundChoice, 0)) {
        Call(sfx_Play, AssetRef(REF_SOUND, kSoundBounce), 100, 0);
    } else if (Eq(soundChoice, -1)) {
        Call(sfx_Play, AssetRef(REF_SOUND, kSoundBossHit), 100, 0);
    }
    Call(reset_Jump, 0);
    self[substate_CANNON_GROUNDLOCK] = 0;
    self[flag_Glide] = 1;
    Call(reset_DropDash);
    Call(set_State, 4);
    bool mini = Eq(global[g::mode_Minigame], 4);
    Call(action_Jump, Val(1.5) - reduction - (mini ? 0.25 : 0.0));
    self[wasClimbing_H] = 0;
    self[wasHook] = 0;
    if (mini) self[substate_COYOTETIME] = 12;
    Call(reset_GroundPound);
    Call(set_State, 4);
}

// function action_DropDash(): the fast dash along the facing, with dust
// behind the player.
KWL_ROUTINE(kwl_Script_action_DropDash, 0) {
    self[image_index] = 0;
    self[substate_GROUNDPOUND_LANDING] = 0;
    self[buffer_DropDash] = 0;
    self[wasHook] = 0;
    self[accel_Attack] = self[accel_Attack_Max] * 3.5 * self[object_Direction];
    self[accel_DropDash] = self[maxSpeed_H] * self[object_Direction] * 1.25;
    Val dust = Call(effect, AssetRef(REF_OBJECT, oEffect), AssetRef(REF_SPRITE, kSplashSprite), self[x],
                    self[y] + self[object_Height] * 2 + 16, global[g::layer_Player] - 1, undefined, undefined, 0,
                    undefined);
    for (auto effectInstance : With(dust)) Call(set_Direction, other[object_Direction], other[object_Direction]);
    Call(set_State, 17);
}

// function action_Glide(): a glide, or state 0 while a bounce bars gliding.
KWL_ROUTINE(kwl_Script_action_Glide, 0) {
    if (IsTrue(self[flag_Glide])) {
        Call(set_State, 0);
        return;
    }
    Call(canNoLonger, 0, 0);
    self[flag_Glide] = 0;
    Call(set_State, 20);
}

// ---- uncollide ----

// function player_Uncollide(): frees self from solids, one-way walls, the
// view's edge and player barriers a pixel per pass: 14 horizontal passes,
// the first 10 also vertical. 0 in the cannon entry, where nothing moves.
KWL_ROUTINE(kwl_Script_player_Uncollide, 0) {
    Val dir = self[object_Direction];
    if (Eq(self[baseState], 7)) return Return(0);
    if (Eq(self[baseState], 26)) {
        dir = -dir;
    } else if (Lt(Call(fn::distance_to_object, AssetRef(REF_OBJECT, pCannon)), 5) && IsTrue(Call(collision_View))) {
        return;
    }
    Val barrier = AssetRef(REF_OBJECT, kPlayerBarrier);
    for (int pass = 1; pass < 15; ++pass) {
        bool ahead = Ne(Call(collision_Lister, undefined, dir, 0, 0, 1, 2, 8), -1) ||
                     IsTrue(Call(collision_View, dir)) ||
                     IsTrue(Call(fn::place_meeting, self[x] + dir, self[y], barrier));
        if (ahead) {
            self[x] -= dir;
        } else {
            bool behind = Ne(Call(collision_Lister, undefined, -dir, 0, 0, 1, 2, 9), -1) ||
                          IsTrue(Call(collision_View, -dir)) ||
                          IsTrue(Call(fn::place_meeting, self[x] - dir, self[y], barrier));
            if (behind) self[x] += dir;
        }
        if (pass <= 10) {
            Val before = self[y];
            bool ceiling = Ne(Call(collision_Lister, undefined, 0, -self[direction_V], 0, 1, 2), -1);
            self[y] = before + self[direction_V] * (ceiling ? 1 : 0);
        }
    }
}

// ---- tag team ----

// function action_TagTeam(trade = 0): the two characters swap to the
// animation's anchor points, with a pause, the "TAGTEAM" animation and a
// sound; with trade, the partner takes control in the caller's state.
KWL_ROUTINE(kwl_Script_action_TagTeam, 1) {
    Val trade = arg(0, 0);
    Call(player_Uncollide);
    if (IsTrue(self[substate_THROW_PLAYER])) return;
    Call(player_AddSmear, 1);
    Call(pause_Target, 1, 0, 0, undefined);
    Call(player_Animation, "TAGTEAM"_s, undefined);
    Call(player_ClearSounds, undefined, undefined);
    self[animation_Counter_1] = 0;
    self[animation_Counter_2] = 0;
    int sound = IsTrue(self[isDuck]) ? kSoundJump : kSoundTagTeam;
    self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, sound), 100, 0, undefined, self[sfx_Action], undefined,
                            undefined, undefined, undefined);
    if (IsTrue(trade)) {
        Call(tradeControl, 1, 1, 1);
        for (auto partner : With(self[otherPlayer])) {
            self[state] = Of(self[otherPlayer])[state];
            self[baseState] = Of(self[otherPlayer])[state];
        }
    }
    Call(animation_PlayerCoordinates);
    if (Ne(self[baseState], 26) && Ne(self[baseState], 34) && Not(self[isHasty])) self[image_alpha] = 0;
    Val partner = self[otherPlayer];
    if (Ne(partner, -4)) {
        Of(partner)[x] = self[animation_Player_X];
        Of(partner)[y] = self[animation_Player_Y];
    }
    self[x] = self[animation_Companion_X];
    self[y] = self[animation_Companion_Y];
    self[isTurning] = 0;
    Call(reset_GroundPound, undefined);
}

// ---- shoot and throw ----

// function action_Shoot(object, direction, speed, x, y, depth, scale = 0,
// variant = regionVariant): a projectile of the shooter's, with its damage
// settings, sprite table, direction and speed; gives the projectile.
KWL_ROUTINE(kwl_Script_action_Shoot, 8) {
    Val object = arg(0);
    Val direction = arg(1);
    Val speed = arg(2);
    Val scale = arg(6, 0);
    Val variant = arg(7);
    if (IsUndefined(variant)) variant = self[regionVariant];
    Val shot = Call(fn::instance_create_depth, arg(3), arg(4), arg(5), object);
    for (auto projectile : With(shot)) {
        self[tracker] = other[id];
        self[isProjectile] = 1;
        self[multiplayerBuff] = other[multiplayerBuff];
        Call(enemy_SpriteMatrix, variant);
        Val base = other[baseObject];
        bool damaging = false;
        for (int32_t shooter : kDamagingShooters) damaging = damaging || Eq(base, AssetRef(REF_OBJECT, shooter));
        if (damaging) {
            self[dealsDamage] = other[dealsDamage];
            self[saved_DealsDamage] = other[saved_DealsDamage];
            self[regionVariant] = variant;
            if (Eq(self[saved_DealsDamage], 2)) {
                self[canBeJumped] = 0;
                self[canBeGroundPounded] = 0;
            }
            int trail = kSpriteTrailDefault;
            for (int v = 1; v <= 3; ++v) {
                if (Eq(self[regionVariant], v)) trail = kSpriteTrailDefault + v;
            }
            self[trailSprite] = AssetRef(REF_SPRITE, trail);
            // One unit in the last place above -1.96, as the shots were tuned.
            self[speed_V] = -1.9599999999999997;
        }
        self[image_xscale] = Ne(scale, 0) ? scale : Val(1);
        self[shoot_Direction] = direction;
        self[shoot_Speed] = speed;
        self[respawnTimer] = 0;
        self[isInView] = 1;
    }
    Return(shot);
}

// function action_Throw(): the player throws its partner from its own
// position, first freeing the partner from walls and slopes.
KWL_ROUTINE(kwl_Script_action_Throw, 0) {
    Val lift = self[speed_V];
    if (IsTrue(self[onGround])) lift = 0;
    for (auto partner : With(self[otherPlayer])) {
        self[x] = other[x];
        if (Not(other[direction_V])) self[y] = self[y] + other[object_Height];
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, kSolidFamily)))) {
            for (int side = -1; side <= 1; side += 2) {
                if (Eq(Call(collision_Lister, undefined, 5 * side, 0, 0, 1, 2), -1)) self[x] += 5 * side;
            }
        }
        while (Ne(Call(collision_Lister, undefined, 0, 0, 0, 1), -1)) self[y] += 1;
        while (Ne(Call(collision_Lister, undefined, 0, 0, 2), -1)) self[y] -= 1;
        self[speed_H] = other[object_Direction] * 4.3;
        self[speed_V] = lift;
        self[object_Sprite] = 54;
        self[sprite_Loop] = 1;
        self[throw_Timer] = 0;
    }
}

// ---- changing places and states ----

// function player_ChangePlaces(swapFacing = 1): self and its partner swap
// positions and, by default, facings.
KWL_ROUTINE(kwl_Script_player_ChangePlaces, 1) {
    Val swapFacing = arg(0, 1);
    Val keptX = self[x];
    Val keptY = self[y];
    Val keptDirection = self[object_Direction];
    self[x] = Of(self[otherPlayer])[x];
    self[y] = Of(self[otherPlayer])[y];
    if (IsTrue(swapFacing)) Call(set_Direction, Of(self[otherPlayer])[object_Direction], undefined);
    Of(self[otherPlayer])[x] = keptX;
    Of(self[otherPlayer])[y] = keptY;
    if (IsTrue(swapFacing)) Of(self[otherPlayer])[object_Direction] = keptDirection;
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) self[substate_THROW_PLAYER] = 0;
}

// function player_ChangeStates(): two players swap their state-machine
// values; every player is posed again and its action sounds stop.
KWL_ROUTINE(kwl_Script_player_ChangeStates, 0) {
    if (Not(self[isPlayer]) || Not(Of(self[otherPlayer])[isPlayer])) return;
    Val keptState = self[state];
    Val keptBase = self[baseState];
    Val keptCharge = self[hold_Attack_Charge];
    Val keptSmearing = self[isSmearing];
    Val keptGround = self[onGround];
    Call(reset_PlayerState);
    self[state] = Of(self[otherPlayer])[state];
    self[baseState] = Of(self[otherPlayer])[baseState];
    self[hold_Attack_Charge] = Of(self[otherPlayer])[hold_Attack_Charge];
    self[isSmearing] = Of(self[otherPlayer])[isSmearing];
    self[onGround] = Of(self[otherPlayer])[onGround];
    Of(self[otherPlayer])[state] = keptState;
    Of(self[otherPlayer])[baseState] = keptBase;
    Of(self[otherPlayer])[hold_Attack_Charge] = keptCharge;
    Of(self[otherPlayer])[isSmearing] = keptSmearing;
    Of(self[otherPlayer])[onGround] = keptGround;
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) {
        Call(player_Pose);
        Call(sfxAction_Stop);
        Call(sfxAction2_Stop);
    }
}
