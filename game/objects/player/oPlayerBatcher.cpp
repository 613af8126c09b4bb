// The player batcher: create, alarm 0, begin step and the frame of its step.
// The step walks the buckets and then every player (object 1224) in one fixed
// order: for each player the loop head, then for the living the capability
// table, the cannon upkeep and one movement model chosen by the minigame mode
// and the mount, for the dead the death fall, and for all the end of the pass.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSoundPartnerLand;
using game::assets::kSoundScreechStartWater;
using game::assets::kSoundShellStop;
using game::assets::kSpriteStickyDraw;
using game::assets::kSpriteStickyEffect;
using game::assets::kSpriteWakeFirstFrame;

namespace {

// Objects by role.
using game::assets::pPlayer;
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZader;
using game::assets::oVaduv;
using game::assets::oSoundManager;
using game::assets::oCheckpoint;
using game::assets::oHeal;
using game::assets::oTorrent;
using game::assets::oSticky_H;
using game::assets::oSticky_V;
using game::assets::oMenu;
using game::assets::pCollision_Solid;
using game::assets::pCollision;
using game::assets::kGlideGround;
using game::assets::oWater;
using game::assets::kDropDepthUp;
using game::assets::kDropDepthDown;
using game::assets::oEffect;

// Counters run down to 0 and never past the top of their range.
constexpr double kCountMax = 9999;

// The state numbers in the order the capability table searches them.
enum : int { kChargedSpin = 3 };

}  // namespace

// Counts a variable down by n, kept within 0 to 9999.
#define COUNT_DOWN(ref, n) ref = Clamp(ref - (n), 0, kCountMax)

// ---- create and alarm 0 ----

KWL_EVENT(kwl_Object_oInstanceBatcher_Player_Create_0) {
    EventInherited();
}

// Soul link: a dead character is healed five steps into the room; a room warp
// is finished and the checkpoint lockout lifted.
KWL_EVENT(kwl_Object_oInstanceBatcher_Player_Alarm_0) {
    if (IsTrue(global[g::isSoulLinked]) && Not(global[g::mothMode][0])) {
        // Each character is visited with itself as self, so player_isDead is read at its own
        // player number, and player_Heal runs on the dead one with its partner's object index as
        // the first argument.
        for (int32_t character : {kPlayerOne, kPlayerTwo}) {
            for (auto each : With(Obj(character))) {
                if (IsTrue(global[g::player_isDead][self[player]])) {
                    Call(player_Heal, Of(self[otherPlayer])[object_index], 0, undefined, 0);
                }
            }
        }
    }
    if (IsTrue(global[g::roomWarp])) {
        global[g::roomWarp] = 0;
        // With the lockout at 0 the begin step stops topping invincibility up to three, so the
        // frames that are left run out in the step's countdown.
        for (auto each : With(Obj(pPlayer))) self[checkpointLockout] = 0;
    }
}

// Room start: alarm 0 runs once, five steps into the room.
KWL_EVENT(kwl_Object_oInstanceBatcher_Player_Other_4) {
    self[alarm][0] = 5;
}

// ---- begin step: roles, links and emitters ----

KWL_EVENT(kwl_Object_oInstanceBatcher_Player_Step_1) {
    EventInherited();
    self[g_Room_WrapH] = global[g::room_Wrap][1];
    self[g_Room_WrapV] = global[g::room_Wrap][2];
    // Both values are read once before the loop, so the two characters are judged by the same room
    // start and pause even if a call below changes the globals.
    Val roomStart = global[g::room_JustStarted];
    Val paused = global[g::pause_All];
    for (int32_t character : {kPlayerOne, kPlayerTwo}) {
        for (auto each : With(Obj(character))) {
            bool moth = IsTrue(global[g::mothMode][0]) || IsTrue(global[g::overworldMode][0]);
            // On a room's first frame mothMode stays false whatever the globals say, so that frame
            // falls through to the ordinary role assignment below.
            self[mothMode] = Not(Call(room_FirstFrame)) && moth;
            // The counter is shared by both characters, so it runs down in the turn of player
            // number 0 alone; without this test it would lose two for each begin step.
            if (Eq(self[player], 0)) {
                global[g::player_DiedTogether] = Clamp(global[g::player_DiedTogether] - 1, 0, kCountMax);
            }
            // The checkpoint's lock-out renews three frames of invincibility
            // while it holds. It only raises the count to three, never lowers
            // it: a respawn at a checkpoint next to an enemy sets the lock-out
            // and the whole grace after a hit in the same call, so setting
            // three on every begin step would cut that grace down on the very
            // next frame, every time, and the player would come back by the
            // enemy with three frames of safety once the lock-out ends.
            if (IsTrue(self[checkpointLockout]) && Lt(self[invincibility], 3)) Call(set_Invincibility, 3, undefined);
            // In moth mode the player is pinned to the oVaduv instance: inside the With, self is
            // that instance and other is the player. The continue at the end skips the roles and
            // the emitter code below, which is why this block places the emitter itself.
            if (IsTrue(self[mothMode]) && IsTrue(self[isPlayer])) {
                for (auto anchor : With(Obj(oVaduv))) {
                    other[x] = self[x];
                    other[y] = self[y];
                }
                self[drawSpotlight] = 0;
                if (IsTrue(global[g::room_JustStarted])) Call(set_LastGroundY, undefined, undefined, undefined);
                Call(set_Invincibility, 3, undefined);
                Call(emitter_Position, Of(Obj(oSoundManager))[listenerX], Of(Obj(oSoundManager))[listenerY]);
                continue;
            }
            // The multiplayer options reach the instance only here, so a change made outside a
            // pause waits for the next pause or room start. With option_Controls_Multiplayer at 1,
            // TagTeam 0 gives free roam and TagTeam 1 gives tag; with any other value all three
            // flags are false. Free roam and tag are therefore never true together.
            if (IsTrue(paused) || IsTrue(roomStart)) {
                self[activePlayers] = global[g::activePlayers];
                self[isMultiplayer] = Eq(global[g::option_Controls_Multiplayer], 1);
                self[isMultiplayer_FreeRoam] = IsTrue(self[isMultiplayer]) && Not(global[g::option_Controls_Multiplayer_TagTeam]);
                self[isMultiplayer_Tag] = IsTrue(self[isMultiplayer]) && IsTrue(global[g::option_Controls_Multiplayer_TagTeam]);
                Call(player_MultiplayerTagCheck);
            }
            // Roles are worked out only for the character whose number matches the wave: player 0
            // when timer_Wave_2 is 1, player 1 when it is 2. On other values nobody passes, so a
            // role change can take some frames to show, and the emitter placement at the end of
            // the loop waits as well.
            if (Ne(self[player] + 1, global[g::timer_Wave_2])) continue;
            if (Eq(global[g::player_isDead][self[player]], 1)) {
                self[isPlayer] = 0;
                self[isCompanion] = 0;
                self[hasCompanion] = 0;
                global[g::player_PauseFrames][self[player]] = 0;
                // A dead character is carried along at its partner's position, since self here is
                // the partner and other the dead one. While the partner is in base state 40 the
                // body keeps its last position.
                for (auto partner : With(self[otherPlayer])) {
                    if (Ne(self[baseState], 40)) {
                        other[x] = self[x];
                        other[y] = self[y];
                    }
                }
                self[object_Sprite] = 0;
                self[object_Hitbox] = 0;
                Call(setSprite, undefined, 1);
            } else {
                if (IsTrue(self[isCompanion])) {
                    self[isPlayer] = 0;
                    if (IsTrue(roomStart)) global[g::player_PauseFrames][self[player]] = 0;
                    // The value -1 parks the waterline timer: the step's countdown leaves exactly
                    // that value untouched. When the character becomes the player again, the
                    // branch below turns -1 back into 0, and any other running value is kept.
                    self[cooldown_Waterline] = -1;
                } else {
                    self[isPlayer] = 1;
                    if (Eq(self[cooldown_Waterline], -1)) self[cooldown_Waterline] = 0;
                }
                if (IsTrue(Call(player_BothAlive))) {
                    if (IsTrue(self[isMultiplayer])) {
                        self[hasCompanion] = 1;
                        if (IsTrue(self[hasControl])) {
                            self[isCompanion] = 0;
                            self[isPlayer] = 1;
                            // The pair holds a mount in its first element, with -4 (noone) for
                            // none, and a flag in the second. At a room start with a mount and the
                            // flag unset, the partner runs tradeControl, and its follow queue is
                            // emptied along with its maximum so that no old entries are left to
                            // follow.
                            Val mount = global[g::player_MountID][self[player]];
                            if (IsTrue(global[g::room_JustStarted]) && Ne(mount[0], -4) && Not(mount[1])) {
                                for (auto partner : With(self[otherPlayer])) {
                                    Call(tradeControl, 0, undefined, undefined);
                                    self[queue_Companion_Max] = 0;
                                    Call(fn::ds_queue_clear, self[queue_Companion]);
                                }
                            }
                        } else {
                            self[isCompanion] = 1;
                            self[isPlayer] = 0;
                        }
                    } else {
                        // Outside multiplayer only one of the two may be the player. If both claim
                        // it, player two gives way here, before the test below derives
                        // hasCompanion and isCompanion from isPlayer.
                        if (Eq(self[object_index], kPlayerTwo) && IsTrue(Of(self[otherPlayer])[isPlayer])) self[isPlayer] = 0;
                        if (IsTrue(self[isPlayer])) {
                            self[hasCompanion] = 1;
                            self[isCompanion] = 0;
                        } else {
                            self[hasCompanion] = 0;
                            self[isCompanion] = 1;
                        }
                    }
                } else {
                    // A survivor ends up as the player whatever it was: a companion is promoted
                    // here, and a character that was no companion already got isPlayer in the
                    // branch above. This has to come before isCompanion is cleared, because that
                    // flag is what tells the two apart.
                    if (IsTrue(self[isCompanion])) self[isPlayer] = 1;
                    self[isCompanion] = 0;
                    self[hasCompanion] = 0;
                }
            }
            // Above the top of the room the emitter stays at the listener's horizontal position
            // but at the fixed height 30, while elsewhere it sits on the listener itself.
            if (Lt(self[y], 0)) {
                Call(emitter_Position, Of(Obj(oSoundManager))[listenerX], 30);
            } else {
                Call(emitter_Position, Of(Obj(oSoundManager))[listenerX], Of(Obj(oSoundManager))[listenerY]);
            }
        }
    }
}

// ---- step: the frame ----

KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Player_Step_0, PlayerBatcherStep);

// Reads the values shared by the whole frame once, then runs the bucket passes around the player
// loop. When a player's pass returns true the event stops there, so the players still to come and
// the final bucket pass are skipped. A pause skips only the bucket pre-pass; the float pass and
// the players' passes still run and test pauseAll themselves.
void PlayerBatcherStep::Run() {
    EventInherited();
    allPaused = global[g::pause_All];
    playerDepth = global[g::layer_Player];
    bucketActive = global[g::activeBucket];
    groundPoundSeen = 0;
    riddenBucket = -4;
    bucketRider = -4;
    minigameMode = global[g::mode_Minigame];
    waterDriftH = global[g::water_Speed_H];
    // A drift of exactly 0.01 counts as still water, so it is zeroed before anything adds it to a
    // position.
    if (Eq(waterDriftH, 0.01)) waterDriftH = 0;
    if (Not(allPaused)) BucketPrePass();
    BucketFloatPass();
    for (auto each : With(Obj(pPlayer))) {
        if (PlayerPass()) return;
    }
    FinalBucketPass();
}

// One player's pass; true when the whole event ends here.
bool PlayerBatcherStep::PlayerPass() {
    if (LoopHead()) return true;
    // Both the global entry and the instance's own flag must be clear for the living branch. If
    // only the global one is set, DeathFall returns at once and the body does not move in this
    // pass.
    if (Not(global[g::player_isDead][self[player]]) && Not(self[isDead])) {
        LivingHead();
        // Mode 5 shares the normal movement model with mode 0, although DeathFall gives it the
        // minigame death. Modes 1 to 4 have their own model, and any other value runs no model at
        // all but still reaches the end of the pass.
        if (Eq(minigameMode, 0) || Eq(minigameMode, 5)) {
            if (NormalPlay()) return true;
        } else {
            for (int mode = 1; mode <= 4; ++mode) {
                if (Eq(minigameMode, mode)) {
                    if (Minigame(mode)) return true;
                    break;
                }
            }
        }
    } else {
        DeathFall();
    }
    EndOfUpdate();
    return false;
}

// ---- the loop head ----

bool PlayerBatcherStep::LoopHead() {
    // Rumble is stopped at the top of every pass, paused or not, and CommonSteps starts it again
    // on the frames that call for it. A rumble therefore ends by itself as soon as its cause does.
    Call(gamepad_Vibrate_Stop, undefined);
    // This ends the whole event and not just this player's pass: Run returns as soon as it sees
    // true. Only the impact pause is still handled.
    if (IsTrue(self[mothMode]) || IsTrue(global[g::room_JustStarted])) {
        Call(pause_ImpactHandler);
        return true;
    }
    // pauseAll copies the value taken when the event began, so a pause raised by one player's pass
    // does not turn it on for the next player in the same frame. The values below are read afresh
    // for each player.
    pauseAll = allPaused;
    pausePlayer = global[g::pause_Player];
    inCutscene = global[g::cutscene];
    inCinematic = global[g::cutscene_Cinematic];
    isActivePlayer = global[g::player_Active][self[player]];
    if (IsTrue(pauseAll)) {
        // An impact pause on a companion is moved to its partner and zeroed here, so it is held by
        // one of them and not by both. Returning false lets the rest of the pass run even in a
        // pause; only the countdowns are left out.
        if (IsTrue(self[isCompanion]) && IsTrue(self[pause_Impact])) {
            Of(self[otherPlayer])[pause_Impact] = self[pause_Impact];
            self[pause_Impact] = 0;
        }
        return false;
    }
    Countdowns();
    return false;
}

// The head's work of an unpaused frame: the partner's mount, invincibility,
// the timers and buffers, and the player's size.
void PlayerBatcherStep::Countdowns() {
    // In free roam a falling player without a mount can land on the partner's mount. The test
    // looks ahead by this frame's speed_V, so a player falling at 4 already counts as landing when
    // 4 pixels above. The partner must be mounted and either on the ground or in base state 34,
    // and it is the partner that runs tradeControl.
    if (IsTrue(self[isMultiplayer_FreeRoam]) && IsTrue(self[isPlayer]) && Eq(self[state_MOUNT_ID], -4) && Not(self[onGround]) &&
        Gt(self[speed_V], 0) && IsTrue(Call(fn::place_meeting, self[x], self[y] + self[speed_V], self[otherPlayer]))) {
        for (auto partner : With(self[otherPlayer])) {
            if (Ne(self[state_MOUNT_ID], -4) && (IsTrue(self[onGround]) || Eq(self[baseState], 34))) {
                Call(sfx_Play, Snd(kSoundPartnerLand), 100, 0);
                Call(tradeControl, 0, undefined, undefined);
                self[queue_Companion_Max] = 0;
                Call(fn::ds_queue_clear, self[queue_Companion]);
            }
        }
    }
    // The assist and modifier 72 write three again on every unpaused frame, so the count never
    // runs out while one of them is on. Otherwise it falls by one a frame. EndOfUpdate turns the
    // count into blinking or a faint picture.
    if (IsTrue(global[g::option_Assist_Invincibility_Player]) || IsTrue(Call(modifier_Check, 72))) {
        Call(set_Invincibility, 3, undefined);
    } else {
        COUNT_DOWN(self[invincibility], 1);
    }
    COUNT_DOWN(self[silhouetteAlpha], 0.1);
    COUNT_DOWN(self[effect_Cooldown], 1);
    COUNT_DOWN(self[buffer_GroundPound], 1);
    if (Eq(global[g::timer_Wave_2], 1)) Call(activate_ActorRegion);
    // The timer has three special values: 0 is idle, -1 is a companion's parked timer and is
    // skipped, and -2 is turned into 0. Other values run down in the steps below.
    if (Ne(self[cooldown_Waterline], 0)) {
        if (Eq(self[cooldown_Waterline], -2)) self[cooldown_Waterline] = 0;
        if (Ne(self[cooldown_Waterline], -1)) {
            if (IsTrue(self[cooldown_Waterline]) && Gt(self[speed_V], 0) && Ne(minigameMode, 4) && Eq(self[state_MOUNT_ID], -4)) {
                // While the timer runs, a falling player without a mount is pushed up with 0.6 of
                // its gravity instead of sinking. Once it no longer touches water, the timer and
                // the swim link are dropped, and base state 34 gives way to state 0.
                self[speed_V] = 0 - self[gravity_Strength] * 0.6;
                if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) {
                    self[cooldown_Waterline] = 0;
                    self[state_SWIM_ID] = -4;
                    if (Eq(self[baseState], 34)) Call(set_State, 0);
                }
            }
            // Two steps act in one frame. From 5, the first gives 4, and then a held jump keeps 4
            // while a released one makes it 3, so the timer runs twice as fast without jump. From
            // -5 the first gives -4; a held jump turns that into 4, and a released one is clamped
            // to 0.
            self[cooldown_Waterline] -= Sign(self[cooldown_Waterline]);
            if (IsTrue(self[act_Jump])) {
                self[cooldown_Waterline] = Abs(self[cooldown_Waterline]);
            } else {
                COUNT_DOWN(self[cooldown_Waterline], 1);
            }
        }
    }
    if (IsTrue(self[state_ATTACK_SPIN_REMAINING])) {
        COUNT_DOWN(self[state_ATTACK_SPIN_REMAINING], 1);
        // The outer test skips a counter that is already 0, so the state change is asked for on
        // the one frame in which the count arrives there. The next counter works the same way.
        if (Eq(self[state_ATTACK_SPIN_REMAINING], 0)) Call(set_State_Conditionally, 1, 0, 3);
    }
    if (IsTrue(self[state_CALLBACK_REMAINING])) {
        COUNT_DOWN(self[state_CALLBACK_REMAINING], 1);
        if (Eq(self[state_CALLBACK_REMAINING], 0)) Call(set_State_Conditionally, 0, undefined, 6);
    }
    if (IsTrue(self[throwTrail])) {
        // The trail fades more slowly at low speed: at 1 it loses 0.5 a frame, at 2 it loses 0.75.
        // From speed 3 upwards, and at a standstill, it loses a full 1.
        Val s = Abs(self[speed_H]);
        if (Gt(s, 0) && Lt(s, 3)) {
            COUNT_DOWN(self[throwTrail], 0.25 * (s + 1));
        } else {
            COUNT_DOWN(self[throwTrail], 1);
        }
    }
    // These timers are listed as variable references so that one loop serves them all. Like
    // everything in this method they stand still during a pause, because LoopHead returns before
    // calling it.
    for (kwl::Var* timer : {&state_SWIM_DIVING, &substate_PUSHING, &substate_CANNON_POUNDLOCK, &camera_Centering,
                            &wasGliding, &wasGliding_Reglide, &buffer_PiggybackAttack, &buffer_Rebound, &isTrapdoor,
                            &wasAttacking, &wasGroundPounding, &wasHook, &wasImpacting}) {
        COUNT_DOWN(self[*timer], 1);
    }
    self[object_Height] = Abs(self[bbox_bottom] - self[bbox_top]);
    self[object_Width] = Abs(self[bbox_right] - self[bbox_left]);
}

// The rest of the head for a living player: the cinematic hold, the inputs
// and the defaults of the capability flags, then the table and the upkeep
// unless a cutscene, a menu or a pair animation holds the player.
void PlayerBatcherStep::LivingHead() {
    // The inputs are cleared before move_H and move_V are formed further down, so a cinematic
    // cannot be steered. The dance and the moonwalk are left out of the hold.
    if (IsTrue(inCinematic) && Not(self[animation_Dance]) && Not(self[animation_Moonwalk])) {
        Call(inputs_Clear);
        Call(camera_BringOnScreen);
        self[x] += waterDriftH * Sign(global[g::activeBucket]);
        Call(player_Bucket);
    }
    // The flags are members of the frame and shared by every player in the loop. Without this
    // reset, what one player was granted would still be set for the next, since the table below
    // sets most flags but rarely clears them.
    for (Val* flag : {&allow_Attack, &allow_Duck, &allow_Attack_GroundPound, &allow_Glide, &allow_GroundPound,
                      &allow_Jump, &allow_Move, &allow_Piggyback, &allow_PartnerCall, &allow_TagTeam,
                      &allow_PiggybackAttack, &allow_WarpToPartner}) {
        *flag = 0;
    }
    controls_Mirror = IsTrue(Call(modifier_Check, 76)) ? -1 : 1;
    // Modifier 78 keeps the player in state 34, except in base states 5, 7 and 8, which are left
    // to finish. CannonUpkeep applies the modifier again in the air with its own list of
    // exceptions.
    if (IsTrue(Call(modifier_Check, 78))) {
        Val base = self[baseState];
        if (Ne(base, 34) && Ne(base, 5) && Ne(base, 7) && Ne(base, 8)) Call(set_State, 34);
    }
    // Opposite buttons cancel out: right and left held together give 1 - 1 = 0. The mirror factor
    // turns the horizontal axis only.
    move_H = (self[act_Right] - self[act_Left]) * controls_Mirror;
    move_V = self[act_Down] - self[act_Up];
    Val mount = self[state_MOUNT_ID];
    // Input that breaks off petting depends on the mount: down counts only on oVorido and kZader,
    // and jump counts except on oVorido. While such input lasts, isPetting stays at -1; the first
    // frame without it brings the value back to 0.
    bool busy = (IsTrue(self[act_Down]) && (Eq(mount, oVorido) || Eq(mount, kZader))) || Ne(move_H, 0) ||
                (IsTrue(self[hold_Attack_Lock]) && Le(self[hold_Attack_Lock], 2)) ||
                (IsTrue(self[act_Jump]) && Ne(mount, oVorido)) || IsTrue(self[act_TagTeam]);
    if (busy) {
        self[isPetting] = -1;
        self[idleTimer] = 0;
    } else if (Eq(self[isPetting], -1)) {
        self[isPetting] = 0;
    }
    // These are defaults which the table may overrule. Gravity is on unless a state takes it away,
    // so a player who skips the table still falls. On oVorido notDiving is true even while the
    // dive timer runs.
    allow_Gravity = 1;
    allow_SpeedParticles = self[direction_V];
    inBucket = Call(check_State_BUCKET, undefined);
    jump_Footing = IsTrue(self[onGround]) || IsTrue(self[substate_COYOTETIME]);
    notDiving = Not(self[state_SWIM_DIVING]) || Eq(mount, oVorido);
    self[speed_Jump_Add_Run] = 0;
    if (IsTrue(self[isPlayer])) {
        // The result is 1 when only the first kind is touched, -1 when only the second is, and 0
        // when neither or both are.
        self[isDropDepth] = Call(fn::place_meeting, self[x], self[y], Obj(kDropDepthUp)) -
                            Call(fn::place_meeting, self[x], self[y], Obj(kDropDepthDown));
        self[consecutiveHits] = 0;
        if (IsTrue(isActivePlayer)) {
            // Any nonzero sum means a pair animation is running. It is refreshed only for an
            // active player, so an inactive one keeps its last value.
            self[isAnimating] = self[animation_Dance] + self[animation_Heal] + self[animation_Piggyback] + self[animation_TagTeam];
            if (IsTrue(self[menu_Cooldown])) {
                Call(canNoLonger, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
                COUNT_DOWN(self[menu_Cooldown], 1);
            }
        }
    }
    if (Eq(self[state], 25)) {
        move_H = 0;
        move_V = 0;
        Call(reset_Walk);
        Call(reset_Attack);
        self[speed_H] = 0;
    }
    // Returning here leaves every allow flag at the 0 set above, except gravity and speed
    // particles. That is how a cinematic, a menu cooldown or a pair animation denies all actions
    // without each model having to test for it.
    if (IsTrue(inCinematic) || IsTrue(self[menu_Cooldown]) || IsTrue(self[isAnimating])) {
        if (IsTrue(self[isAnimating])) {
            self[hold_Attack_Charge] = 0;
            self[isSmearing] = 0;
            Call(pause_LiftActions, undefined);
        }
        return;
    }
    Capabilities();
    CannonUpkeep();
}

// ---- the capability table ----

void PlayerBatcherStep::Capabilities() {
    // Grants come first because the withdrawals only touch flags that are already set.
    CapabilityGrants();
    ChaosWithdrawals();
}

// Picks one group by the state the player had on entry, and the first match wins. A state in no
// group keeps the zeroed flags and the defaults for gravity, particles and footing. Because the
// state is copied, a set_State inside a branch changes the instance but not the flags chosen for
// this frame.
void PlayerBatcherStep::CapabilityGrants() {
    Val s = self[state];
    auto is = [&](std::initializer_list<int> states) {
        for (int n : states) {
            if (Eq(s, n)) return true;
        }
        return false;
    };
    // The assist needs jump to have been released since the last lock, while modifier 71 gives the
    // infinite jump regardless. Only the airborne groups below make use of it.
    bool infiniteJump = (Not(self[hold_Jump_Lock]) && IsTrue(global[g::option_Assist_Infinite_Jump])) ||
                        IsTrue(Call(modifier_Check, 71));
    Val mount = self[state_MOUNT_ID];
    if (is({0, 14, 15})) {
        allow_Attack = 1;
        allow_Duck = 1;
        allow_Glide = 1;
        allow_GroundPound = 1;
        // With no mount or on kZader, jump is granted in the air as well; the other mounts have to
        // stand on the ground. Whether there is footing is kept separately in jump_Footing.
        allow_Jump = Eq(mount, -4) || IsTrue(self[onGround]) || Eq(mount, kZader);
        allow_Move = 1;
        allow_Piggyback = 1;
        allow_PartnerCall = 1;
        allow_TagTeam = 1;
        allow_PiggybackAttack = 1;
        allow_WarpToPartner = 1;
    } else if (is({1, 2})) {
        allow_GroundPound = allow_Jump = allow_Move = allow_Piggyback = allow_TagTeam = allow_WarpToPartner = 1;
        jump_Footing = 1;
    } else if (is({kChargedSpin})) {
        // The flags are left to a method of their own because this state grants an action only for
        // a button held in this very frame.
        ChargedSpinGrants();
        jump_Footing = 1;
    } else if (is({5})) {
        allow_Duck = allow_Jump = allow_Move = allow_Piggyback = allow_PartnerCall = 1;
        allow_TagTeam = allow_PiggybackAttack = allow_WarpToPartner = 1;
    } else if (is({7})) {
        allow_TagTeam = 1;
        allow_Gravity = 0;
        allow_SpeedParticles = 0;
    } else if (is({8, 37})) {
        // Only state 8 may break out with a ground pound; 37 may not. Gravity is off because
        // CannonUpkeep writes speed_V from the firing direction on each frame of the flight.
        if (Eq(s, 8)) allow_GroundPound = 1;
        allow_Gravity = 0;
        allow_SpeedParticles = 0;
    } else if (is({9, 4})) {
        if (Eq(s, 9)) allow_SpeedParticles = 0;
        // A glide can start only on the way down and while the ground lock is clear. CannonUpkeep
        // clears that lock on landing or in base state 34.
        allow_Glide = Not(self[substate_CANNON_GROUNDLOCK]) && Gt(self[speed_V], 0);
        allow_GroundPound = 1;
        if (infiniteJump) {
            allow_Jump = 1;
            // The value 2 marks footing that comes from the infinite jump, where the other
            // branches write 1 for footing that the state itself gives.
            jump_Footing = 2;
        }
        allow_Move = 1;
    } else if (is({11})) {
        allow_Jump = allow_Move = allow_WarpToPartner = 1;
        allow_Gravity = 0;
        jump_Footing = 1;
    } else if (is({12})) {
        allow_Jump = allow_Move = allow_WarpToPartner = 1;
        allow_Gravity = 0;
        allow_SpeedParticles = 0;
        jump_Footing = 1;
        self[hold_GroundPound_Lock] = 1;
    } else if (is({17})) {
        allow_GroundPound = allow_Jump = allow_Piggyback = allow_TagTeam = allow_WarpToPartner = 1;
        allow_Gravity = 0;
        allow_SpeedParticles = 0;
        jump_Footing = 1;
    } else if (is({18, 24, 20})) {
        allow_Glide = 1;
        allow_GroundPound = 1;
        if (infiniteJump) {
            allow_Jump = 1;
            jump_Footing = 2;
        }
        // This must follow the line that grants the glide, because a landing takes allow_Glide
        // away again.
        GlideLanding();
        allow_Move = 1;
        allow_PiggybackAttack = 1;
        allow_WarpToPartner = 1;
    } else if (is({19})) {
        allow_Jump = allow_WarpToPartner = 1;
        allow_Gravity = 0;
        allow_SpeedParticles = 0;
        jump_Footing = 1;
        // With nothing holding the player any more, the state falls back to 0. The flags of state
        // 19 still apply for the rest of this frame.
        if (Eq(self[state_GRABBED_ID], -4)) Call(set_State, 0);
    } else if (is({21})) {
        allow_Attack_GroundPound = allow_Jump = allow_Move = 1;
        allow_SpeedParticles = 0;
    } else if (is({26})) {
        allow_Jump = allow_Move = allow_Piggyback = allow_TagTeam = allow_PiggybackAttack = 1;
    } else if (is({28, 31, 30})) {
        if (infiniteJump) allow_Jump = 1;
        allow_Move = allow_TagTeam = allow_PiggybackAttack = 1;
    } else if (is({27, 29})) {
        allow_Jump = allow_Move = allow_Piggyback = allow_TagTeam = allow_PiggybackAttack = 1;
        jump_Footing = 1;
    } else if (is({33})) {
        allow_Jump = allow_WarpToPartner = 1;
        allow_SpeedParticles = 0;
        jump_Footing = 1;
        self[hold_GroundPound_Lock] = 1;
    } else if (is({34})) {
        allow_Move = 1;
        // During a dive only movement is granted. Otherwise attack needs a mount, and jump needs a
        // released button and either no mount or the ground. Footing is given in both cases.
        if (IsTrue(notDiving)) {
            allow_Attack = Ne(mount, -4);
            allow_Jump = Not(self[hold_Jump_Lock]) && (Eq(mount, -4) || IsTrue(self[onGround]));
            allow_TagTeam = allow_WarpToPartner = 1;
            jump_Footing = 1;
        }
    } else if (is({6, 16, 40})) {
        allow_SpeedParticles = 0;
    }
}

// The charged spin follows the buttons held this frame; a paused player's
// locks are released for the buttons let go.
void PlayerBatcherStep::ChargedSpinGrants() {
    // The grants are made only at a charge of exactly 9999; at any other value the flags stay 0.
    // Each button leads to one action at most: piggyback splits on whether the partner is thrown,
    // tag team on free roam, and the warp is refused while the partner is in state 40.
    if (Eq(self[hold_Attack_Charge], 9999)) {
        allow_Jump = IsTrue(self[act_Jump]) && Not(self[hold_Jump_Lock]);
        allow_Piggyback = IsTrue(self[act_Piggyback]) && Not(self[substate_THROW_PLAYER]);
        allow_PartnerCall = IsTrue(self[act_Piggyback]) && IsTrue(self[substate_THROW_PLAYER]);
        allow_TagTeam = IsTrue(self[act_TagTeam]) && Not(self[isMultiplayer_FreeRoam]);
        allow_WarpToPartner = IsTrue(self[act_TagTeam]) && IsTrue(self[isMultiplayer_FreeRoam]) &&
                              Ne(Of(self[otherPlayer])[state], 40);
    }
    if (IsTrue(self[isPaused])) {
        // The buffer goes together with the lock, so a press from before the pause is not carried
        // out after its button has been let go.
        if (Not(self[act_Jump])) {
            self[hold_Jump_Lock] = 0;
            self[buffer_Jump] = 0;
        }
        if (Not(self[act_TagTeam])) {
            self[hold_TagTeam_Lock] = 0;
            self[buffer_TagTeam] = 0;
        }
        if (Not(self[act_Piggyback])) {
            self[hold_Piggyback_Lock] = 0;
            self[buffer_Piggyback] = 0;
        }
    }
}

// A glider coming down onto the top of a platform lands on it.
void PlayerBatcherStep::GlideLanding() {
    // Collision one pixel below but none at the present position means the player is arriving on
    // top of something and not already inside it. kGlideGround is excepted, so gliding continues
    // over it. Clearing allow_Glide keeps the glide from starting again in the same frame.
    if (Eq(self[state], 20) && Ge(self[speed_V], 0) &&
        IsTrue(Call(fn::place_meeting, self[x], self[y] + 1, Obj(pCollision))) &&
        Not(Call(fn::place_meeting, self[x], self[y], Obj(pCollision))) &&
        Not(Call(fn::place_meeting, self[x], self[y] + 1, Obj(kGlideGround)))) {
        Call(set_State, 18);
        allow_Glide = 0;
    }
}

// Chaos modifiers that forbid an action take its flag away.
void PlayerBatcherStep::ChaosWithdrawals() {
    // A rule pairs a flag, as a pointer to member, with the modifier that forbids it, so a new ban
    // takes only a new row. One modifier may cover several flags, as 11 does for the three kinds
    // of attack. Duck, move and the warp to the partner have no row and cannot be withdrawn here.
    struct Rule {
        Val PlayerBatcherStep::*flag;
        int modifier;
    };
    static const Rule rules[] = {
        {&PlayerBatcherStep::allow_Attack, 11},        {&PlayerBatcherStep::allow_Attack_GroundPound, 11},
        {&PlayerBatcherStep::allow_Glide, 13},         {&PlayerBatcherStep::allow_GroundPound, 14},
        {&PlayerBatcherStep::allow_Jump, 12},          {&PlayerBatcherStep::allow_Piggyback, 15},
        {&PlayerBatcherStep::allow_PartnerCall, 15},   {&PlayerBatcherStep::allow_TagTeam, 16},
        {&PlayerBatcherStep::allow_PiggybackAttack, 11},
    };
    for (const Rule& rule : rules) {
        Val& flag = this->*rule.flag;
        // A flag that is not set skips the modifier lookup. Multiplying by 1 keeps the granted
        // value as it was, and multiplying by 0 removes it.
        if (IsTrue(flag)) flag = flag * (Not(Call(modifier_Check, rule.modifier)) ? 1 : 0);
    }
}

// ---- cannon flight and state upkeep ----

void PlayerBatcherStep::CannonUpkeep() {
    if (Not(self[isPlayer])) return;
    Val mount = self[state_MOUNT_ID];
    if ((Eq(self[state], 8) || Eq(self[state], 9)) && IsTrue(global[g::option_Gameplay_Particles]) &&
        IsTrue(self[cannon_TrailTimer])) {
        // The timer puffs when it reaches 0 and is set back to 4, so an effect appears every
        // fourth frame. A timer already at 0 is not entered, so the trail rests until something
        // sets it again; landing sets it to 0.
        self[cannon_TrailTimer] -= 1;
        if (Eq(self[cannon_TrailTimer], 0)) {
            // The offset lowers the effect to suit the mount. On kZader it lands at y minus height
            // plus 14, from -3 + 17. The turtle value applies only without one of these mounts,
            // since a mount overwrites it.
            double offset = IsTrue(self[isTurtle]) ? -3 : 0;
            if (Eq(mount, kZader)) {
                offset = 17;
            } else if (Eq(mount, kZiv)) {
                offset = 9;
            } else if (Eq(mount, kRirar)) {
                offset = 12;
            } else if (Eq(mount, kRivaza)) {
                offset = 7;
            } else if (Eq(mount, oVorido)) {
                offset = 13;
            }
            Call(effect, Obj(oEffect), Spr(kSpriteStickyEffect), self[x], self[y] - self[object_Height] - 3 + offset, playerDepth + 10,
                 undefined, undefined, undefined, undefined);
            self[cannon_TrailTimer] = 4;
        }
    }
    Val base = self[baseState];
    if (Eq(base, 7)) {
        Call(lock_Actions, undefined, undefined, undefined);
    } else if (Eq(base, 8)) {
        Call(lock_Actions, 1, 0, 1);
        Call(lock_Movements);
        // In flight both speeds come straight from the firing direction, 4.5 along each axis, and
        // half of that, 2.25, in state 37. They are rewritten each frame, so nothing can slow the
        // flight before its distance is used up.
        self[accel_Attack] = 4.5 * self[fire_Direction_H];
        self[speed_V] = 4.5 * self[fire_Direction_V];
        if (Eq(self[state], 37)) {
            self[accel_Attack] *= 0.5;
            self[speed_V] *= 0.5;
        }
        Call(set_LastGroundY, undefined, undefined, undefined);
        // Once the distance is covered the locks are lifted and state 9 takes over. The horizontal
        // speed is saved as inertia unless it is 0, which leaves the earlier inertia alone. Until
        // then move_H is zeroed, so the stick cannot bend the flight; on this last frame it
        // already counts.
        if (Ge(self[fire_Distance], self[fire_Distance_Max])) {
            Call(unlock_Actions, undefined, undefined, undefined, undefined);
            Call(unlock_Movements);
            if (Ne(self[speed_H], 0)) self[cannon_Inertia_H] = self[speed_H];
            Call(set_State, 9);
            if (Eq(self[state_MOUNT_ID], oVorido)) self[accel_Attack] *= 0.75;
        } else {
            move_H = 0;
        }
        speedFactor_H = 1;
        jumpFactor = 1;
    } else if (Eq(base, 16)) {
        if (Eq(self[speed_H], 0) || (IsTrue(self[onGround]) && Lt(Abs(self[accel_Deflect]), 2))) {
            // Setting the counter to 1 lets the countdown just below reach 0 in the same frame, so
            // a deflection that has stalled, or is slow on the ground, ends at once instead of
            // running its time.
            self[state_DEFLECT_REMAINING] = 1;
        }
        COUNT_DOWN(self[state_DEFLECT_REMAINING], 1);
        if (Eq(self[state_DEFLECT_REMAINING], 0)) Call(set_State_Conditionally, 0, undefined, 16);
    }
    // The mount is read again because the state changes above may have altered it.
    mount = self[state_MOUNT_ID];
    // A player can cling when falling or rising slower than 1, provided coyote time is over and
    // the player is not gliding in base state 20. In states 8 and 9 speed does not matter.
    bool clings = (Gt(self[speed_V], -1) && Not(self[substate_COYOTETIME]) && Ne(self[baseState], 20)) ||
                  Eq(self[state], 8) || Eq(self[state], 9);
    if (Eq(mount, -4) && clings) {
        if (Eq(self[baseState], 33)) {
            Val scale = Abs(self[image_xscale]);
            // The probe 5 pixels to the left decides the facing: something solid there gives -1
            // with a negative scale, and otherwise the facing is 1. The scale keeps its size and
            // only changes sign.
            if (IsTrue(Call(fn::place_meeting, self[x] - 5, self[y], Obj(pCollision_Solid)))) {
                Call(set_Direction, -1, 0 - scale);
            } else {
                Call(set_Direction, 1, scale);
            }
        } else if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oSticky_V)))) {
            Call(set_State, 33);
            Call(sfx_Play, Snd(kSoundShellStop), 100, 0, 0.8, undefined, undefined, undefined, undefined, undefined);
            // A jump that is already buffered is kept for the moment of contact, even if the
            // earlier state had not granted one.
            allow_Jump = IsTrue(allow_Jump) || IsTrue(self[hold_Jump_Buffer]);
        }
    }
    // Touching the ground or being in base state 34 ends every leftover of a cannon shot. Only a
    // player still in the air goes on to modifier 78, which spares the states listed there.
    if (IsTrue(self[onGround]) || Eq(self[baseState], 34)) {
        self[cannon_Inertia_H] = 0;
        self[cannon_TrailTimer] = 0;
        self[substate_CANNON_GROUNDLOCK] = 0;
        Call(reset_Fired);
    } else if (IsTrue(Call(modifier_Check, 78))) {
        Val s = self[state];
        if (Ne(s, 8) && Ne(s, 37) && Ne(s, 5) && Ne(s, 16) && Ne(s, 40)) Call(set_State, 34);
    }
}

// ---- normal play ----

bool PlayerBatcherStep::NormalPlay() {
    CommonSteps();
    // The mount is read after the common steps, since those can damage the player. Each mount has
    // its own model, and -4 or any unlisted mount goes on foot. A mount's model may end the whole
    // event, in which case the pair animations, the end of the pass and the remaining players are
    // skipped; walking cannot do so.
    Val mount = self[state_MOUNT_ID];
    bool ended = false;
    if (Eq(mount, kZiv)) {
        ended = MountZiv();
    } else if (Eq(mount, kRivaza)) {
        ended = MountRivaza();
    } else if (Eq(mount, kRirar)) {
        ended = MountRirar();
    } else if (Eq(mount, oVorido)) {
        ended = MountVorido();
    } else if (Eq(mount, kZader)) {
        ended = MountZader();
    } else {
        OnFoot();
    }
    if (ended) return true;
    PairAnimations();
    return false;
}

// The steps every living player in normal play runs before its model: the
// fall cap, the frame, the landing rumble, the inactive free-roam player, the
// assists and the conveyor.
void PlayerBatcherStep::CommonSteps() {
    // Holding jump lowers the fall cap from 4.1 to 3.65, but not in base state 8 or state 9, which
    // keep the full cap.
    bool slowFall = IsTrue(self[act_Jump]) && Ne(self[baseState], 8) && Ne(self[state], 9);
    self[maxSpeed_Fall] = slowFall ? 3.65 : 4.1;
    roundedImageIndex = Call(fn::round, self[image_index]);
    // A pad index of -1 means no pad, so nothing is sent. The rumble is renewed on every frame
    // that qualifies, because the loop head has just stopped it.
    if (Not(pauseAll) && Not(pausePlayer) && Gt(global[g::controls_Gamepad][self[player]], -1)) {
        if ((Eq(self[baseState], 1) && IsTrue(self[onGround])) || Eq(self[state], 17)) {
            Call(gamepad_Vibrate, 0.1, 0.1, 0.1, undefined);
        }
    }
    if (IsTrue(self[isPlayer])) {
        if (IsTrue(isActivePlayer)) {
            if (IsTrue(self[isAnimating])) {
                if (Not(self[animation_Dance]) && IsTrue(self[pause_Impact])) self[pause_Impact] += 1;
            } else if (Not(pauseAll)) {
                Call(player_Bucket);
            }
        } else if (IsTrue(self[isMultiplayer_FreeRoam])) {
            // An inactive free-roam player waits out inactiveCooldown and is then placed on the
            // partner in every frame. The partner's object is picked from the player number, 0
            // leading to player two and any other to player one.
            global[g::player_DeathTimer][self[player]] += 1;
            if (IsTrue(self[inactiveCooldown])) {
                self[inactiveCooldown] -= 1;
            } else {
                int32_t partner = Eq(self[player], 0) ? kPlayerTwo : kPlayerOne;
                self[x] = Of(Obj(partner))[x];
                self[y] = Of(Obj(partner))[y];
            }
        }
        if (Not(self[isPaused])) Assists();
    }
    // The sign of isConveyor is the direction, and a size of at least 9999 means the player is on
    // it now: -9999 gives on and direction -1, while 3 gives direction 1 but not on. If no
    // oTorrent is touched, a conveyor that counted as on is cleared completely.
    onConveyor = Ge(Abs(self[isConveyor]), 9999);
    conveyorDirection = Sign(self[isConveyor]);
    if (IsTrue(onConveyor) && Not(Call(fn::place_meeting, self[x], self[y], Obj(oTorrent)))) {
        onConveyor = 0;
        conveyorDirection = 0;
        self[isConveyor] = 0;
    }
}

// The reset button and the assists that place a checkpoint or a healing item.
void PlayerBatcherStep::Assists() {
    // Reset works only above the bottom edge of the room, so a player who has already dropped out
    // is not damaged again by it. The flags go first so that no action starts in the same frame.
    if (IsTrue(self[act_Reset]) && Lt(self[y], self[room_height])) {
        allow_Attack = allow_TagTeam = allow_Piggyback = allow_PartnerCall = allow_GroundPound = allow_Jump = 0;
        Call(player_Damage, 2, undefined);
    }
    if (IsTrue(self[act_Checkpoint]) && IsTrue(global[g::option_Assist_Checkpoint_Create])) CheckpointAssist();
    if (IsTrue(self[act_Heal]) && IsTrue(global[g::option_Assist_Heal_Create])) HealAssist();
}

void PlayerBatcherStep::CheckpointAssist() {
    bool fits = Not(global[g::option_Assist_Checkpoint_Remove]) && Not(global[g::mode_Solo]) && IsTrue(self[onGround]) &&
                Gt(global[g::stageType], 3) && Not(global[g::isBonus]) &&
                Not(Call(isBossStage, global[g::stageNumber], undefined, undefined));
    // Six probes step the third argument from 0 to -50 in tens, and anything other than -1 coming
    // back means the place is taken. The loop stops at the first hit, and it is not entered if the
    // conditions above have already failed.
    for (int i = 0; fits && i <= 5; ++i) {
        Val found = Call(collision_Lister, undefined, undefined, -10 * i, 0, 1, 2, 7, undefined, undefined, undefined,
                         undefined, undefined, undefined, undefined, undefined);
        if (Ne(found, -1)) fits = false;
    }
    if (!fits) {
        self[sfx_Action] = Call(sfx_Play, Snd(kSoundScreechStartWater), 100, 0, undefined, self[sfx_Action], undefined, undefined, undefined, undefined);
        return;
    }
    // Checkpoints within 180 pixels of the player run their alarm events 2 and 10 at once. This
    // happens before the new one is created, because otherwise the loop would find that one as
    // well.
    for (auto checkpoint : With(Obj(oCheckpoint))) {
        if (Lt(Call(fn::distance_to_object, other[id]), 180)) {
            EventPerform(2, 2);
            self[alarm][10] = 0;
            EventPerform(2, 10);
        }
    }
    Call(fn::instance_create_layer, self[roundX], self[roundY] - 55, "Objects_Front"_s, Obj(oCheckpoint));
}

void PlayerBatcherStep::HealAssist() {
    Val solo = global[g::mode_Solo];
    // Healing is offered only when one of the two is dead. Solo mode must be off or at least 3, so
    // values 1 and 2 are refused along with the removed assist and an event value below 2.
    bool allowed = Not(global[g::option_Assist_Heal_Remove]) && Ge(global[g::array_Events][0], 2) &&
                   Not(Call(player_BothAlive)) && (Not(solo) || Ge(solo, 3));
    if (!allowed) {
        self[sfx_Action] = Call(sfx_Play, Snd(kSoundScreechStartWater), 100, 0, undefined, self[sfx_Action], undefined, undefined, undefined, undefined);
        return;
    }
    // A smaller depth is drawn nearer the viewer, so one less than the object layer puts the item
    // in front of the objects.
    Val item = Call(fn::instance_create_depth, self[roundX], self[roundY] - 10, global[g::layer_Objects] - 1, Obj(oHeal));
    Of(item)[visible] = 1;
    Of(item)[save] = 0;
    // The charge moves 5 towards zero from either side: 20 becomes 15, -20 becomes -15, and 0
    // stays 0.
    self[hold_Attack_Charge] -= Sign(self[hold_Attack_Charge]) * 5;
}

// ---- the death fall ----

void PlayerBatcherStep::DeathFall() {
    if (Not(self[isDead])) return;
    self[visible] = 1;
    Call(set_Invincibility, 0, undefined);
    if (Eq(minigameMode, 0)) {
        StageDeath();
    } else {
        // All five minigame modes share one death, mode 5 included, although it plays with the
        // normal model. Any other value leaves the body where it is.
        for (int mode = 1; mode <= 5; ++mode) {
            if (Eq(minigameMode, mode)) {
                MinigameDeath();
                break;
            }
        }
    }
}

// The fall caps of a dead body: 4 in the air, 1 in water.
#define CAP_FALL()                                                          \
    do {                                                                    \
        if (Ge(self[speed_V], 4)) self[speed_V] = 4;                        \
        if (Eq(self[baseState], 34) && Ge(self[speed_V], 1)) self[speed_V] = 1; \
    } while (0)

// Moves a dead body in a stage. A pause or the kill plane ends the method before any motion, a
// mount transformation falls without collision, and the ordinary body first hangs, then falls and
// collides. The last two differ in their pose: the transformation keeps sprite 14 and the other
// ends in DeathPose.
void PlayerBatcherStep::StageDeath() {
    self[isDying] = 1;
    if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
        Call(pause_ImpactHandler);
        return;
    }
    if (Ge(self[y], global[g::room_KillPlane])) return;
    Call(squish_Return, undefined, undefined, undefined);
    if (IsTrue(self[mountTransformation])) {
        self[object_Sprite] = 14;
        self[speed_V] += global[g::gravity] * 0.5;
        CAP_FALL();
        self[x] -= self[object_Direction];
        self[y] += self[speed_V];
        return;
    }
    // Up to image 1.5 the upward speed is written afresh on every frame, while motion starts at
    // image 1. Before that the body hangs in place, and between the two it rises at a nearly
    // steady speed; after 1.5 gravity takes over.
    if (Lt(self[image_index], 1.5)) self[speed_V] = -2.8;
    if (Ge(self[image_index], 1)) {
        if (IsTrue(self[onGround])) {
            self[speed_H] *= 0.9;
        } else {
            self[speed_H] = 0 - self[object_Direction];
            if (Ge(self[image_index], self[image_number] - 1)) {
                // The animation is held at its end by stepping back a little. With 8 images and a
                // rate of 0.2, reaching 7 sets the index to 6.8, so it plays into the last image
                // again instead of wrapping to the first.
                self[image_index] = self[image_number] - (1 + global[g::FPS][10]);
            }
        }
        self[substate_STICKY_FLOOR] = Call(fn::place_meeting, self[x], self[y] + self[direction_V], Obj(oSticky_H));
        // A vertical direction that counts as false is turned to 1, unless a sticky floor holds
        // the body. It is shifted down by 25 at the same time, or by 28 when isDuck is 1.
        if (Not(self[substate_STICKY_FLOOR]) && Not(self[direction_V])) {
            self[direction_V] = 1;
            self[y] += 25 + self[isDuck] * 3;
        }
        if (IsTrue(global[g::player_Warping])) {
            Call(reset_Walk);
            self[speed_H] = 0;
            self[speed_V] = 0;
        } else {
            self[speed_V] += global[g::gravity] * 0.5;
            CAP_FALL();
            if (IsTrue(self[substate_THROW_PLAYER]) && Not(self[onGround]) &&
                IsTrue(Call(fn::place_meeting, self[x], self[y], self[otherPlayer]))) {
                Call(player_ShellJump, undefined);
            }
        }
        if (Eq(self[drawStickySprite], Spr(kSpriteStickyDraw))) self[drawStickySprite] = Spr(kSpriteWakeFirstFrame);
        // This branch does not add the speeds to x and y itself, unlike the transformation above,
        // so both must be final before this call. The bucket is handled after it, from the body's
        // new position.
        Call(collision_Actor, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
        Call(player_Bucket);
    }
    DeathPose();
}

// Moves a dead body in a minigame without asking for any collision, so it falls through the ground
// until the kill plane stops it. It leaps at -2.8 during the first image and then gains 0.75 of
// gravity a frame, against 0.5 in a stage.
void PlayerBatcherStep::MinigameDeath() {
    self[isDying] = 1;
    if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
        Call(pause_ImpactHandler);
        return;
    }
    if (Ge(self[y], global[g::room_KillPlane])) return;
    if (Lt(self[image_index], 1)) {
        self[speed_V] = -2.8;
    } else {
        self[speed_V] += global[g::gravity] * 0.75;
        CAP_FALL();
        Call(squish_Return, undefined, undefined, undefined);
    }
    self[speed_H] = 0 - self[object_Direction];
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    DeathPose();
}

// The death pose, with every pair animation let go.
void PlayerBatcherStep::DeathPose() {
    self[object_Sprite] = 20;
    self[sprite_Loop] = 0;
    self[isTurning] = 0;
    // Four of these flags are the ones summed into isAnimating. Left set, they would hold the
    // player in a pair animation once it lives again.
    for (kwl::Var* v : {&animation_Dance, &animation_Heal, &animation_Piggyback, &animation_TagTeam, &pause_Piggyback_Throw}) {
        self[*v] = 0;
    }
}

// ---- the end of every player's pass ----

void PlayerBatcherStep::EndOfUpdate() {
    // Companions skip all of this, so blinking, camera travel and challenge counters belong to the
    // player alone.
    if (Not(self[isPlayer])) return;
    Call(set_Direction, Sign(self[object_Direction]), undefined);
    self[image_alpha] = 1;
    self[visible] = 1;
    if (Not(pauseAll) && IsTrue(self[invincibility])) {
        // Even counts hide the player and odd ones show it, which makes a falling count flicker.
        // The assist and modifier 72 hold the count at 3, an odd number, so the player stays in
        // view at 0.66 opacity. In a pause the test is skipped and the player stays visible.
        if (IsTrue(Call(isEven, self[invincibility]))) {
            self[visible] = 0;
        } else if (IsTrue(global[g::option_Assist_Invincibility_Player]) || IsTrue(Call(modifier_Check, 72))) {
            self[image_alpha] = 0.66;
        }
    }
    if (Ne(self[image_yscale], self[direction_V])) self[image_yscale] = self[direction_V];
    if (Ne(self[last_PosX], self[x])) {
        self[camera_TravelDistance] = self[x] - self[last_PosX];
        self[last_PosX] = self[x];
        // A move of more than 30 pixels in one frame counts as a jump in position and not as
        // travel. Going from 100 to 140 gives 0, but last_PosX is already 140, so a step to 143 in
        // the next frame gives 3 as usual.
        if (Gt(Abs(self[camera_TravelDistance]), 30)) self[camera_TravelDistance] = 0;
    } else {
        self[camera_TravelDistance] = 0;
    }
    // While a menu exists the challenge counters below neither advance nor reset.
    if (IsTrue(Call(fn::instance_exists, Obj(oMenu)))) return;
    if (Ne(self[baseState], 1) && Ne(self[baseState], 17)) self[challenge_Dizzy] = 0;
    bool still = (IsTrue(pauseAll) || IsTrue(pausePlayer)) && Not(self[isAnimating]);
    if (Eq(self[challenge_StarSpeed], 1800)) {
        Call(achievement_Update, 23, undefined);
    } else {
        self[challenge_StarSpeed] += Sign(self[challenge_StarSpeed]) * (still ? 1 : 0);
    }
    if (Eq(self[baseState], 20)) {
        if (IsTrue(self[isGusting])) self[speed_V] = -1.5;
        self[flag_Style] = 0;
        // The counter measures one unbroken stay in base state 20, as any other base state sets it
        // back to 0. It goes on past 2700, so the equality holds on a single frame of each stay.
        self[challenge_Glide] += 1;
        if (Eq(self[challenge_Glide], 2700)) Call(achievement_Update, 5, undefined);
    } else {
        self[challenge_Glide] = 0;
    }
}
