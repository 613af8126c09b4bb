// The player batcher's on-foot model: the frame of a player who rides no
// mount. The head turns the sprite to the held direction, runs the squish and
// warp counters and the two gates, then reads the buttons of the frame into
// the permissions the later dispatch starts actions from, and finally asks
// the pause gate whether the player moves this frame.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pCollision_Solid;
using game::assets::oWater;
using game::assets::oWaterFountain;
using game::assets::pCollision;
using game::assets::oEffect;
using game::assets::oBucket;
using game::assets::kMovingPlatforms;
using game::assets::kPlayerBarrier;
using game::assets::oPlayer_Damage;

// The paused branch's effects and sounds: the ground pound's dive, the
// throw and the turtle's rise.
using game::assets::kSpriteDiveEffect;
using game::assets::kSpriteThrowEffect;
using game::assets::kSpriteRiseEffect;
using game::assets::kDiveSound;
using game::assets::kDuckThrowSound;
using game::assets::kTurtleThrowSound;

constexpr double kCountMax = 9999;
// The landing of a ground pound marks it recent for 10 frames; the loop head
// has counted one of them down by the on-foot block of the next frame.
constexpr double kPoundLandedLastFrame = 10 - 1;

}  // namespace

void PlayerBatcherStep::OnFoot() {
    OnFootFacing();
    self[image_yscale] = self[direction_V];
    if (IsTrue(pauseAll)) {
        Call(player_SetCharacter);
    } else {
        Call(squish_Return, undefined, undefined, undefined);
        self[wasWarping] = Clamp(self[wasWarping] - 1, 0, kCountMax);
    }
    if (Not(self[isPlayer])) return;
    if (Eq(self[baseState], 1)) {
        // An attacking player falls a little slower than the common cap.
        self[maxSpeed_Fall] = self[maxSpeed_Fall] - 0.35;
    } else {
        self[collisionPause] = 0;
    }
    groundPoundOnDown = 0;
    if (Not(isActivePlayer)) return;
    if (IsTrue(inCinematic) || IsTrue(self[isAnimating])) {
        // No button is read during a cutscene or an animation; only the
        // glide sound stops.
        Call(player_ClearSounds, 0, undefined);
    } else {
        DropDashTint();
        if (IsTrue(self[isMultiplayer])) {
            controlDevice = IsTrue(self[player]) ? global[g::option_Controls_P2Device] : global[g::option_Controls_P1Device];
        } else {
            controlDevice = global[g::controls_LastDevice];
        }
        if (IsTrue(self[isPaused])) PausedLocks();
        InputStage();
    }
    IdleMeasure();
    Call(pause_ImpactHandler);
    if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
        OnFootPaused();
    } else {
        self[isPaused] = 0;
        abs_AccelRun = Abs(self[accel_Run]);
        OnFootMovement();
    }
    // The logical facing takes over the sprite's (the opposite in state 12,
    // where the sprite faces away from the way the player goes).
    self[object_Direction] = Eq(self[state], 12) ? Val(-self[image_xscale]) : Val(self[image_xscale]);
}

// The sprite turns at once towards the direction held on the previous frame.
void PlayerBatcherStep::OnFootFacing() {
    Val held = self[move_Direction_H];
    if (Ne(held, 0)) {
        if (Eq(self[state], 3)) return;
        if (Eq(self[state], 12)) {
            if (Ge(self[hold_Move_Lock], 1)) Call(set_Direction, undefined, -held);
        } else if (Not(self[lock_Pose])) {
            Call(set_Direction, undefined, held);
        }
    } else if (Ne(self[state], 12)) {
        Call(set_Direction, undefined, undefined);
    }
}

// The turtle whose drop-dash is spent is drawn grey, blinking when flashes
// are on; carrying the partner it is drawn untinted.
void PlayerBatcherStep::DropDashTint() {
    if (Not(self[isTurtle]) || Not(self[flag_DropDash])) return;
    if (Eq(self[baseState], 26)) {
        self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255);
        return;
    }
    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 140);
    if (IsTrue(global[g::option_Gameplay_Flashes])) {
        if (IsTrue(Call(isEven, Call(fn::floor, global[g::frameCount_WithoutPauses] * 0.5)))) {
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 225);
        }
    } else {
        self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 175);
    }
}

// A paused player's released buttons lose their locks, so the press after
// the pause counts as fresh; a running piggyback throw keeps the glide locked.
void PlayerBatcherStep::PausedLocks() {
    if (Ne(self[pause_Piggyback_Throw], 0)) {
        self[hold_Glide_Lock] = 1;
        return;
    }
    // A pound that lands at once on a moving or spawned platform lands inside
    // its own freeze, so the next frame reads the player as paused. Clearing
    // the lock there let the still-held key pound again that frame, and
    // again after each such landing: the turtle hung just over the platform,
    // creeping down between pounds, with a landing's sound and rumble every
    // other frame. A key held through that landing keeps its lock until it is
    // let go, as it does through a landing on the ground.
    const bool heldThroughLanding =
        IsTrue(self[act_GroundPound]) && Eq(self[wasGroundPounding], kPoundLandedLastFrame);
    if (!heldThroughLanding) self[hold_GroundPound_Lock] = 0;
    if (Not(self[act_Jump])) self[hold_Jump_Lock] = 0;
    if (Not(self[act_TagTeam])) self[hold_TagTeam_Lock] = 0;
    if (Not(self[act_Piggyback])) self[hold_Piggyback_Lock] = 0;
}

void PlayerBatcherStep::InputStage() {
    pressValid = 0;
    AttackButton();
    if (Eq(self[state], 3)) {
        // The charged spin holds the player still until the charge is let go.
        if (Ne(self[hold_Attack_Charge], kCountMax)) Call(lock_Movements);
    } else {
        DownButton();
        GlideButton();
        GroundPoundButton();
        JumpButton();
        MovePermission();
        PiggybackButton();
        TagTeamButton();
    }
    MenuAndChaos();
}

void PlayerBatcherStep::AttackButton() {
    if (Not(self[act_Attack])) {
        self[hold_Attack] = 0;
        self[hold_Attack_Lock] = 0;
        allow_Attack = 0;
        allow_PiggybackAttack = 0;
        allow_Attack_GroundPound = 0;
        return;
    }
    // The hold counter stands still while rising, except carrying the partner.
    if ((Ge(self[speed_V], 0) || Eq(self[baseState], 26)) && Lt(self[hold_Attack], self[buffer_Attack_Jump_Window])) {
        self[hold_Attack] = self[hold_Attack] + 1;
    }
    self[hold_Attack_Buffer] =
        (Gt(self[hold_Attack], 0) && Lt(self[hold_Attack], self[buffer_Attack_Jump_Window])) ? 1 : 0;
    if (IsTrue(allow_Attack) || IsTrue(allow_PiggybackAttack) || IsTrue(allow_Attack_GroundPound)) {
        allow_Attack = 0;
        allow_PiggybackAttack = 0;
        allow_Attack_GroundPound = 0;
        pressValid = 1;
        if (Not(self[hold_Attack_Lock]) || Ne(self[hold_Attack_Buffer], 0)) {
            if (Not(inBucket) && Eq(jump_Footing, 1) && Ne(self[baseState], 26) && Ge(self[speed_V], -1)) {
                allow_Attack = 1;
                allow_Duck = 0;
            }
            if (Eq(self[baseState], 21) && Eq(self[hold_Attack_Buffer], 1) && Not(self[isTrapdoor])) {
                Val ground = self[distance_FromGround];
                bool notLanding = IsTrue(self[substate_COYOTETIME]) || Gt(ground, 10) || Eq(ground, 0) ||
                                  IsTrue(Call(fn::place_meeting, self[x], self[y] + 10, Obj(oWater)));
                if (notLanding) {
                    allow_Attack_GroundPound = 1;
                    allow_Attack = 0;
                }
            }
            if (Eq(self[baseState], 26) && Eq(self[buffer_PiggybackAttack], 0) && Not(self[isTrapdoor])) {
                allow_PiggybackAttack = 1;
                allow_Attack = 0;
                allow_TagTeam = 0;
                self[hold_Piggyback_Lock] = 1;
            }
        }
    }
    self[release_Attack_Buffer] = 6;
    if (Not(self[isPaused])) self[hold_Attack_Lock] = 1;
}

// The player crouches only standing on the ground without horizontal input.
void PlayerBatcherStep::DownButton() {
    if (Not(self[act_Down])) {
        self[hold_Down_Lock] = 0;
        allow_Duck = 0;
        return;
    }
    if (IsTrue(allow_Duck)) {
        allow_Duck = 0;
        pressValid = 1;
        if (IsTrue(self[onGround]) && Eq(move_H, 0)) allow_Duck = 1;
    }
    if (Not(self[isPaused])) self[hold_Down_Lock] = 1;
}

void PlayerBatcherStep::GlideButton() {
    if (Not(self[act_Glide])) {
        pressValid = 1;
        if (Not(self[onGround]) && Eq(self[baseState], 20) && IsTrue(Call(modifier_Check, 53))) pressValid = 0;
        if (IsTrue(pressValid)) {
            self[hold_Glide_Lock] = 0;
            if (IsTrue(Call(set_State_Conditionally, 0, undefined, 20))) self[wasGliding_Reglide] = 12;
            self[wasGliding] = 0;
            allow_Glide = 0;
        }
        self[glide_BounceFlag] = 0;
        return;
    }
    if (IsTrue(allow_Glide)) {
        allow_Glide = 0;
        Val slotBase = controlDevice * 2;
        if (Ne(self[wasGliding_Reglide], 0)) {
            pressValid = 1;
        } else {
            // A glide press from a button that also jumps counts at once.
            pressValid = 0;
            Val jumpA = self[binding_Jump][slotBase];
            Val jumpB = self[binding_Jump][slotBase + 1];
            for (int i = 1; i >= 0; --i) {
                Val slot = slotBase + i;
                Val bound = self[binding_Glide][slot];
                if (IsTrue(self[act_Glide_Slot][slot]) && (Eq(bound, jumpA) || Eq(bound, jumpB))) {
                    pressValid = 1;
                    self[hold_Glide_Lock] = 0;
                    break;
                }
            }
        }
        Val early = self[hold_Jump_Window] * 0.15;
        if (IsTrue(self[glide_BounceFlag]) ||
            (Not(pressValid) && Not(self[isPaused]) && Gt(self[hold_Jump], 0) && Lt(self[hold_Jump], early))) {
            self[hold_Glide_Lock] = 1;
        }
        Val ground = self[distance_FromGround];
        bool clearOfGround = Gt(ground, 20) || Ne(self[distance_FromHazard], 0) ||
                             IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oWaterFountain)));
        if ((IsTrue(self[isDuck]) || IsTrue(Call(modifier_Check, 53))) && Eq(self[hold_Glide_Lock], 0) &&
            (Eq(self[hold_Jump], 0) || Gt(self[hold_Jump], early)) && Ne(jump_Footing, 1) &&
            Gt(self[speed_V], -2.8) && clearOfGround) {
            allow_Glide = 1;
        }
    }
    if (Eq(jump_Footing, 1) || Eq(self[baseState], 34)) self[hold_Glide_Lock] = 1;
}

// Only the turtle ground-pounds; on device 1 a ground pound bound to down
// buttons is refused while a direction is held, so walking while crouching
// does not dive.
void PlayerBatcherStep::GroundPoundButton() {
    if (Not(self[act_GroundPound])) {
        self[hold_GroundPound_Lock] = 0;
        allow_GroundPound = 0;
        return;
    }
    if (IsTrue(allow_GroundPound)) {
        allow_GroundPound = 0;
        pressValid = 0;
        if (IsTrue(self[isTurtle])) {
            for (int i = 1; i >= 0; --i) {
                Val bound = self[binding_GroundPound][i + 2];
                if (IsTrue(self[act_Down]) && Eq(controlDevice, 1) &&
                    (Eq(bound, self[binding_Down][2]) || Eq(bound, self[binding_Down][3]))) {
                    groundPoundOnDown = 1;
                    if (Eq(move_H, 0)) {
                        pressValid = 1;
                        break;
                    }
                } else {
                    pressValid = 1;
                }
            }
            double below = Eq(self[state], 17) ? 0 : 1;
            if (IsTrue(pressValid) && Not(Call(fn::place_meeting, self[x], self[y] + below, Obj(pCollision_Solid))) &&
                Eq(self[substate_CANNON_POUNDLOCK], 0) && Eq(self[hold_GroundPound_Lock], 0) &&
                Le(self[state_DROPDASH_REMAINING], 18) && IsTrue(self[direction_V]) &&
                Eq(self[buffer_GroundPound], 0) && Not(self[onGround]) && Eq(self[state_SWIM_ID], -4) &&
                Not(Call(player_LockOut))) {
                allow_GroundPound = 1;
            }
        }
    }
    if (Not(self[isPaused])) self[hold_GroundPound_Lock] = 1;
}

void PlayerBatcherStep::JumpButton() {
    if (Not(self[act_Jump])) {
        self[buffer_Jump] = 0;
        Call(reset_Jump, undefined);
        // Letting go while rising ends the held-jump boost, except for the
        // turtle throwing its partner with attack held.
        bool keepsBoost = IsTrue(self[isTurtle]) && Ne(self[substate_THROW_PLAYER], 0) && IsTrue(self[act_Attack]);
        if (Lt(self[speed_V], 0) && !keepsBoost) Call(cancel_Jump_Add);
        allow_Jump = 0;
        return;
    }
    Call(player_Buffer_Jump);
    if (IsTrue(allow_Jump)) {
        allow_Jump = 0;
        pressValid = 1;
        if (Eq(self[baseState], 34) &&
            Ne(Call(collision_Lister, undefined, undefined, -2 * self[direction_V], 0, 1, 2, 7), -1)) {
            // A blocked surface above a swimmer: the press waits in the buffer.
            self[hold_Jump_Lock] = 1;
            self[buffer_Jump] = self[buffer_Jump_Window];
            pressValid = 0;
        }
        bool fresh = Eq(self[hold_Jump_Lock], 0) || IsTrue(self[hold_Jump_Buffer]);
        bool footing = IsTrue(allow_Attack_GroundPound) ||
                       (IsTrue(jump_Footing) && Eq(self[substate_GROUNDPOUND_LANDING], 0));
        bool breath = IsTrue(notDiving) || Lt(self[buffer_PebbleTime], self[buffer_PebbleTime_Window]);
        if (Eq(pressValid, 1) && fresh && footing && breath) allow_Jump = 1;
    }
    if (Not(self[isPaused])) self[hold_Jump_Lock] = 1;
}

void PlayerBatcherStep::MovePermission() {
    if (Eq(move_H, 0)) {
        allow_Move = 0;
        return;
    }
    if (Not(allow_Move)) return;
    allow_Move = 0;
    pressValid = 1;
    if (Not(self[substate_GROUNDPOUND_LANDING]) && Not(self[substate_CANNON_GROUNDLOCK])) allow_Move = 1;
    // A ground-pounding player turns to the input at once.
    if ((Eq(self[baseState], 21) || IsTrue(self[substate_GROUNDPOUND_LANDING])) && Not(pauseAll)) {
        Call(set_Direction, move_H, move_H);
    }
}

// The partner's state, read by both partner buttons; a player without a
// partner instance has none to carry, call or trade with.
namespace {

bool PartnerFree(kwl::Frame& f, const Val& partner) {
    using namespace kwl;
    if (Not(f.Call(fn::instance_exists, partner))) return false;
    return Ne(f.Of(partner)[baseState], 40);
}

}  // namespace

void PlayerBatcherStep::PiggybackButton() {
    if (Not(self[act_Piggyback])) {
        self[hold_Piggyback_Lock] = 0;
        self[buffer_Piggyback] = 0;
        allow_Piggyback = 0;
        allow_PartnerCall = 0;
        return;
    }
    // A press counts for the window's frames, then locks.
    if (Lt(self[buffer_Piggyback], self[buffer_Piggyback_Window])) {
        self[buffer_Piggyback] = self[buffer_Piggyback] + 1;
    } else {
        self[hold_Piggyback_Lock] = 1;
    }
    if (Not(allow_Piggyback) && Not(allow_PartnerCall)) return;
    allow_Piggyback = 0;
    allow_PartnerCall = 0;
    pressValid = 1;
    Val partner = self[otherPlayer];
    bool ready = false;
    if (IsTrue(self[force_Piggyback])) {
        ready = true;
    } else if (PartnerFree(*this, partner)) {
        Val base = self[baseState];
        ready = Not(allow_Attack) && (IsTrue(jump_Footing) || Eq(base, 5) || Eq(base, 1)) &&
                Eq(self[hold_Piggyback_Lock], 0) && Ge(self[speed_V], 0) &&
                Eq(self[substate_GROUNDPOUND_LANDING], 0) && Eq(Of(partner)[wasWarping], 0) &&
                Eq(Of(partner)[state_MOUNT_ID], -4);
    }
    if (!ready) return;
    if (IsTrue(self[substate_THROW_PLAYER])) {
        Val base = self[baseState];
        allow_PartnerCall = (Ne(base, 6) && Ne(base, 1) && Ne(base, 17)) ? 1 : 0;
    } else {
        allow_Piggyback = 1;
    }
    allow_TagTeam = 0;
}

void PlayerBatcherStep::TagTeamButton() {
    if (Not(self[act_TagTeam])) {
        self[hold_TagTeam_Lock] = 0;
        self[buffer_TagTeam] = 0;
        allow_TagTeam = 0;
        allow_WarpToPartner = 0;
        return;
    }
    if (Lt(self[buffer_TagTeam], self[buffer_TagTeam_Window])) {
        self[buffer_TagTeam] = self[buffer_TagTeam] + 1;
    } else {
        self[hold_TagTeam_Lock] = 1;
    }
    Val partner = self[otherPlayer];
    bool partnerFree = PartnerFree(*this, partner);
    Val base = self[baseState];
    if (IsTrue(allow_TagTeam)) {
        allow_TagTeam = 0;
        pressValid = 1;
        if (Eq(self[hold_TagTeam_Lock], 0) && Not(allow_PiggybackAttack) &&
            Eq(self[substate_GROUNDPOUND_LANDING], 0) && partnerFree) {
            if (Le(self[activePlayers], 1)) {
                // A carrying free-roam player, or one whose partner steers
                // itself outside tag mode, cannot trade.
                if ((IsTrue(self[isMultiplayer_FreeRoam]) && Eq(base, 26)) ||
                    (Not(self[isMultiplayer_Tag]) && IsTrue(global[g::controls_Active][Of(partner)[player]]))) {
                    pressValid = 0;
                }
                if (Eq(pressValid, 1) && Eq(self[substate_THROW_PLAYER], 0) &&
                    (IsTrue(jump_Footing) || Eq(base, 1) || Eq(base, 26) || Eq(base, 34))) {
                    allow_TagTeam = 1;
                }
            } else if (IsTrue(Of(partner)[isCompanion])) {
                if (Eq(base, 26)) {
                    allow_TagTeam = 1;
                } else if (Eq(base, 1) || Eq(self[state], 7)) {
                    allow_TagTeam = 2;
                }
                allow_Piggyback = 0;
                allow_PiggybackAttack = 0;
            }
        }
    }
    if (IsTrue(allow_WarpToPartner)) {
        allow_WarpToPartner = 0;
        pressValid = 1;
        if (IsTrue(self[isMultiplayer_FreeRoam]) &&
            (!partnerFree || Not(Of(partner)[hasControl]) || IsTrue(global[g::player_isDead][Of(partner)[player]]))) {
            pressValid = 0;
        }
        if (Eq(pressValid, 1) && Eq(self[hold_TagTeam_Lock], 0) && Eq(allow_TagTeam, 0) &&
            Not(allow_PiggybackAttack) && Eq(self[substate_GROUNDPOUND_LANDING], 0) && partnerFree &&
            Gt(self[activePlayers], 1) && IsTrue(self[isMultiplayer_FreeRoam]) &&
            (IsTrue(jump_Footing) || Eq(base, 34))) {
            allow_WarpToPartner = 1;
            allow_Piggyback = 0;
            allow_PiggybackAttack = 0;
        }
    }
}

// The menu buttons' hold counters, the attack-jump count-down and the chaos
// rules, which hold whatever the buttons did this frame.
void PlayerBatcherStep::MenuAndChaos() {
    self[hold_Cancel_Lock] = IsTrue(self[act_Cancel]) ? Val(self[hold_Cancel_Lock] + 1) : Val(0);
    self[hold_Confirm_Lock] = IsTrue(self[act_Confirm]) ? Val(self[hold_Confirm_Lock] + 1) : Val(0);
    if (Not(global[g::mode_Chaos])) {
        self[flag_AttackJump] = Clamp(self[flag_AttackJump] - 1, 0, kCountMax);
        return;
    }
    Val base = self[baseState];
    if (IsTrue(Call(modifier_Check, 51))) {
        if (Ne(base, 1)) {
            Val s = self[state];
            if (Eq(s, 0) || Eq(s, 14) || Eq(s, 15)) Call(set_State, 1);
        } else {
            self[buffer_Attack] = 6;
        }
        return;
    }
    self[flag_AttackJump] = Clamp(self[flag_AttackJump] - 1, 0, kCountMax);
    if (Eq(base, 7)) return;
    if (IsTrue(Call(modifier_Check, 52))) {
        if (IsTrue(self[onGround])) allow_Jump = 1;
    } else if (IsTrue(Call(modifier_Check, 53))) {
        if (Eq(base, 18) && Not(Call(fn::place_meeting, self[x], self[y] + 1, Obj(pCollision)))) allow_Glide = 1;
    } else if (IsTrue(Call(modifier_Check, 54))) {
        if (Eq(base, 18) || Eq(base, 4) || Eq(base, 8) || Eq(base, 9)) allow_GroundPound = 1;
    }
}

void PlayerBatcherStep::IdleMeasure() {
    bool idle = Eq(self[baseState], 1) ||
                (Eq(self[speed_V], 0) && (Eq(move_H, 0) || Le(Abs(self[speed_H]), 0.75)));
    self[isNotIdle] = idle ? Val(0) : Val(Abs(self[speed_H]) + Abs(self[speed_V]));
}

// A held player's frame: the glide sound stops, a ground pound frozen at its
// top lands at once on a spawned or moving platform or dives on the freeze's
// last frame, an animating player's buffers are kept in order, and a running
// piggyback throw plays out.
void PlayerBatcherStep::OnFootPaused() {
    Call(player_ClearSounds, 0, undefined);
    if (Eq(self[baseState], 21)) PausedGroundPound();
    if (IsTrue(self[isAnimating])) {
        if (Not(self[onGround]) && Ne(self[baseState], 1) && Ne(self[state], 27)) {
            Call(lock_Actions, undefined, undefined, undefined);
        }
        if (Not(self[act_Piggyback])) self[buffer_Piggyback] = 0;
        if (Not(self[act_TagTeam])) self[buffer_TagTeam] = 0;
    }
    if (Ne(self[pause_Piggyback_Throw], 0)) PiggybackThrow();
}

void PlayerBatcherStep::PausedGroundPound() {
    halfHeight = self[object_Height] * 0.5;
    pressValid = 0;
    // Standing on top of a spawned platform: it meets the player when raised
    // by half the player's height, not when lowered by as much.
    for (auto platform : With(Obj(kMovingPlatforms))) {
        if (Not(self[isSpawned])) continue;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y] - halfHeight, other)) &&
            Not(Call(fn::place_meeting, self[x], self[y] + halfHeight, other))) {
            pressValid = 1;
            break;
        }
    }
    if (Eq(self[onMovingPlatform_TimeOut], 0) && (Eq(pressValid, 1) || IsTrue(self[onMovingPlatform]))) {
        global[g::player_PauseFrames][self[player]] = 1;
        Call(player_GroundPoundLanding);
        self[speed_V] = 0;
    }
    if (Eq(global[g::player_PauseFrames][self[player]], 1)) {
        // The freeze's last frame releases the dive.
        Call(effect, Obj(oEffect), Spr(kSpriteDiveEffect), self[x], self[y] + self[object_Height] + 6, playerDepth - 1,
             undefined, undefined, 0, undefined);
        self[sfx_Action] = Call(sfx_Play, Snd(kDiveSound), 100, 0, 0.8, self[sfx_Action]);
        global[g::player_PauseFrames][self[player]] = 0;
        self[challenge_StarSpeed] = 0;
    }
}

namespace {

// An effect at (x, y) turned the way the player faces and stands.
void PlayerFacingEffect(kwl::Frame& f, int32_t sprite, const Val& x, const Val& y, const Val& depth) {
    using namespace kwl;
    Val facing = f.self[object_Direction];
    Val upright = f.self[direction_V];
    Val made = f.Call(effect, Obj(oEffect), Spr(sprite), x, y, depth, undefined, undefined, 0, undefined);
    for (auto each : f.With(made)) {
        f.Call(set_Direction, facing, facing);
        f.self[image_yscale] = upright;
    }
}

}  // namespace

// The throw over the 15 frozen frames the dispatch opens: the sound, the
// targets' pause lifted, then the pair lifted out of a bucket and the turtle
// rising, and on the last frame the partner thrown or the turtle launched.
void PlayerBatcherStep::PiggybackThrow() {
    self[pause_Piggyback_Throw] -= 1;
    Val t = self[pause_Piggyback_Throw];
    Val partner = self[otherPlayer];
    if (IsTrue(self[isDuck]) && Not(self[act_Jump])) self[hold_Jump_Lock] = 0;
    if (Eq(t, 14)) {
        Val sound = IsTrue(self[isDuck]) ? Snd(kDuckThrowSound) : Snd(kTurtleThrowSound);
        self[sfx_Action] = Call(sfx_Play, sound, 100, 0, 0.8, self[sfx_Action]);
        return;
    }
    if (Eq(t, 10)) {
        Call(pause_Target, 0, 1, 0, undefined);
        Of(partner)[throw_Duration] = 0;
        return;
    }
    if (Eq(self[invincibility], 1) && Not(Call(fn::instance_exists, Obj(oPlayer_Damage)))) {
        Call(set_Invincibility, 0, undefined);
    }
    if (Not(Lt(t, 7))) return;
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oBucket)))) {
        // Lifted out of the bucket, more slowly while the ridden bucket sinks;
        // a bucket the player only touches counts as still.
        Val ridden = self[state_BUCKET_ID];
        bool sinking = IsTrue(Call(fn::instance_exists, ridden)) && Gt(Of(ridden)[speed_V], 0);
        liftStep = sinking ? 0.5 : 1;
        self[y] -= liftStep;
        Of(partner)[y] -= liftStep;
    }
    if (IsTrue(self[isTurtle])) {
        bool clear = Eq(Call(collision_Lister, undefined, undefined, -5, 0, 1, 2, 7), -1) &&
                     Not(Call(fn::place_meeting, self[x], self[y] - 5, Obj(kPlayerBarrier)));
        if (clear) {
            self[y] -= (5 + (t - 2) * 0.3) * self[direction_V];
        } else {
            self[y] += 0.25;
        }
        if (Eq(self[effect_Cooldown], 0)) {
            PlayerFacingEffect(*this, kSpriteRiseEffect, self[x], self[y] + 2, playerDepth - 1);
            self[effect_Cooldown] = 10;
        }
    }
    if (Ne(t, 0)) return;
    if (IsTrue(self[isDuck])) {
        if (Eq(self[effect_Cooldown], 0)) {
            self[flag_Glide] = 0;
            PlayerFacingEffect(*this, kSpriteThrowEffect, self[x] + 10 * self[object_Direction] + self[speed_H],
                               self[y] + (6 + self[speed_V]) * self[direction_V], playerDepth - 1);
            for (auto each : With(partner)) {
                self[image_yscale] = 1;
                self[direction_V] = 1;
                Call(clear_State_BUCKET, undefined);
            }
            self[effect_Cooldown] = 10;
        }
        Call(action_Throw);
    } else if (IsTrue(self[isTurtle])) {
        // The turtle launches itself: a full jump in its vertical direction,
        // upright and out of the water afterwards.
        Call(set_State, 0);
        Call(action_Jump, 1 * self[direction_V], undefined);
        Call(set_LastGroundY, -self[object_Height], undefined, undefined);
        self[onGround] = 0;
        self[direction_V] = 1;
        Call(set_State, 4);
        self[state_SWIM_ID] = -4;
    }
    Call(reset_Attack);
    Call(reset_Piggyback, undefined, 0, 0);
    self[substate_THROW_PLAYER] = 10;
    Call(gamepad_Vibrate, 0.3, 0.3, 0.2, undefined);
}
