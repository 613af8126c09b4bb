// The script file script_collision, its contact scripts: what a contact
// between a player-side character and an enemy, a destructible, a ceiling
// hook or a collectible leads to, and how a player's projectile reacts to a
// hit.
//
// collision_Enemy runs with the enemy as self and the touching character as
// its argument. It first decides the contact's outcome (1 the enemy is hit,
// 2 a touch, 3 a deflection, 4 a thrown companion deflected) and, for a hit,
// its kind (1 stomp, 2 attack, 3 throw); then it carries the outcome out. The
// enemy's collisionPause is the contact cool-down: while it runs, the player
// object recorded in collisionSuccess is ignored, so one contact counts once
// per cool-down.
#include "game/names/Names.h"

#include "game/scripts/ContactObjects.h"

namespace {

namespace c = game::contact;

// Whether self would overlap `target` at (px, py).
#define MEETS(px, py, target) IsTrue(Call(fn::place_meeting, px, py, target))

// The actorType values collision_Destructible compares with self; an actor of any other type gets
// no rule there and breaks something only through the caller's flag.
constexpr int kPlayerActor = 5;
constexpr int kEnemyActor = 2;

// Contact outcomes and hit kinds.
constexpr int kNone = -1;
// Outcomes must stay positive. kNone is -1, and GameMaker treats a negative number as false, so
// Not(outcome) reads as undecided and IsTrue(outcome) as decided; an outcome of 0 or less would be
// dropped by Contact.
constexpr int kHit = 1;
constexpr int kTouch = 2;
constexpr int kDeflect = 3;
constexpr int kThrowDeflected = 4;
constexpr int kStomp = 1;
constexpr int kAttack = 2;
constexpr int kThrow = 3;

// A player rising faster than this never stomps.
constexpr double kStompRiseLimit = -2.52;
// The regeneration at which an enemy stops taking contact.
constexpr double kRegenerated = 30;
// The splash blend of a regenerating enemy (0x3A1D1E).
constexpr int kSplashBlend = 3808542;
// A thrown turtle this fast along the ground, or across, strikes.
constexpr double kThrowFastV = 2;
// Compared with the absolute horizontal speed, so -1.5 and 1.5 both count as fast, while 1 does
// not.
constexpr double kThrowFastH = 1.0875;
// The base knock-back speed of a facing of 1.
constexpr double kKnockSpeed = 2.35 * 1.9;
// The push of a harmless touch, and the base push of a deflection.
constexpr int kTouchPush = 4;
// What a deflection pushes with, and lifts by.
constexpr int kDeflectPause = 48;
// Negative because y grows downwards in GameMaker, so a negative vertical speed rises.
constexpr int kDeflectLift = -3;

kwl::Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
kwl::Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
kwl::Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// collision_Enemy: its locals, and the parts of the script.
struct EnemyContact : kwl::Frame {
    Val enemy;        // the enemy's id, to re-enter it
    Val slot;         // the collisionTarget slot of this contact
    Val reaction;     // stomp reactions run only while set
    Val mountBlock;   // the toucher rides a mount that blocks hits
    Val outcome;      // kHit, kTouch, kDeflect, kThrowDeflected; kNone
    Val hitKind;      // kStomp, kAttack, kThrow with kHit
    Val playerObj;    // the player object (or the partner instance)
    Val toucherX;
    // deflect and pacifist use -1 as an off value: DeflectionTail pushes nobody while deflect is
    // -1, and EnemyHit skips enemy_Damage while pacifist is -1. dx runs from the toucher to the
    // enemy, so its sign points away from the toucher; knock is a magnitude without a sign.
    Val deflect, knock, dx, adx, pacifist, bonus, kill;
    bool ended = false;  // the overlap test failed: the contact ends at once

    void Run();
    void Contact();
    void Decide();
    void DecidePlayer();
    void DecideCompanion();
    void Outcome();
    void EnemyHit();
    void KnockAway();
    void Touch();
    void Bump1140();
    void DeflectionTail();
    void BossHit();
    bool Faced();
};

}  // namespace

// function collision_Enemy(toucher)
KWL_ROUTINE_FRAME(kwl_Script_collision_Enemy, EnemyContact, 1);

void EnemyContact::Run() {
    Val toucher = arg(0);
    // Without a toucher there is nothing to enter with With, and an enemy that has not spawned
    // takes no contact at all.
    if (Not(self[isSpawned]) || Not(toucher)) return;
    enemy = self[id];
    slot = 2;
    reaction = 1;
    mountBlock = 0;
    outcome = kNone;
    hitKind = kNone;
    // Clears entries 1 and 0 and leaves slot at 0, so the first accepted toucher writes entry 1
    // and a second one entry 2. During the cool-down the loop is skipped and slot stays 2, so the
    // earlier entries keep their values and the next toucher writes entry 3.
    if (Not(self[collisionPause])) {
        while (IsTrue(slot)) {
            slot -= 1;
            self[collisionTarget][slot] = -1;
        }
    }
    if (Ge(self[regenerating], kRegenerated)) {
        // From 30 on, the enemy takes no contact, and this object merely splashes when the toucher
        // moves vertically. The cool-down is set even if no splash was made, and it keeps the
        // splash from repeating on each call.
        if (Eq(self[baseObject], Obj(c::kRegenerator)) && Not(self[collisionPause])) {
            for (auto t : With(toucher)) {
                if (IsTrue(self[speed_V])) {
                    Val splash = Spr(Ge(self[speed_V], 4) ? c::kSpriteSplashFast : c::kSpriteSplashSlow);
                    Call(effect, Obj(c::oEffect), splash, other[x], other[y] - 15, global[g::layer_Objects], kSplashBlend);
                }
            }
            self[collisionPause] = self[collisionPause_Window] * 2;
        }
        return;
    }
    for (auto t : With(toucher)) {
        Val pauseFrames = 0;
        // The pause table is indexed by player number, so it is read for players alone; a
        // companion keeps 0 here.
        if (IsTrue(self[isPlayer])) pauseFrames = global[g::player_PauseFrames][self[names::player]];
        if (IsTrue(global[g::pause_All]) || IsTrue(self[checkpointLockout])) continue;
        // A global player pause stops this toucher unless it has pause frames of its own or is
        // animating. Skipped touchers leave before slot is raised, so they use up no entry.
        if (Not(pauseFrames) && Not(self[isAnimating]) && IsTrue(global[g::pause_Player])) continue;
        outcome = kNone;
        hitKind = kNone;
        slot += 1;
        if (Eq(self[state_MOUNT_ID], Obj(c::kZader)) || Eq(self[state_MOUNT_ID], Obj(c::kZiv))) {
            mountBlock = 1;
        }
        // Keeps the object, not the instance. With(playerObj) therefore runs on the instances of
        // that object, and collisionSuccess later stores the same kind of value, which lets
        // Contact compare the two directly. DecideCompanion may replace it with the partner.
        playerObj = self[object_index];
        // Enters the enemy again, so that inside Contact self is the enemy and other the toucher.
        // The decision methods all rely on this.
        for (auto e : With(enemy)) Contact();
        if (ended) return;
    }
}

// Run as the enemy: the decision, the outcome and the closing rule.
void EnemyContact::Contact() {
    self[collisionTarget][slot] = playerObj;
    if (Not(outcome)) {
        // The cool-down blocks just the toucher stored in collisionSuccess; a different one can
        // still get an outcome while it runs. Base state 40 and both death marks rule a toucher
        // out before the overlap is even tested.
        if (Ne(Of(playerObj)[baseState], 40) && !(IsTrue(self[collisionPause]) && Eq(self[collisionSuccess], playerObj)) &&
            Not(global[g::player_isDead][Of(playerObj)[names::player]]) && Not(Of(playerObj)[isDead])) {
            toucherX = Of(playerObj)[x];
            // The enemy is tested at its slope-corrected height. A miss sets ended, which makes
            // Run return at once: later touchers are not looked at and the invincibility rule at
            // the end of Contact is skipped.
            if (!MEETS(self[x], self[y] - self[drawSlopeOffset_Y], playerObj)) {
                ended = true;
                return;
            }
            Decide();
        }
    }
    if (IsTrue(outcome)) Outcome();
    // This comes last because it replaces whatever cool-down the outcome chose. If KnockAway set
    // 15 and the toucher's invincibility is above 1, the result is 2. It also applies when no
    // outcome was reached.
    if (Gt(Of(playerObj)[invincibility], 1)) self[collisionPause] = 2;
}

// Whether the enemy faces the toucher; a toucher level with it is not faced.
bool EnemyContact::Faced() {
    // With the enemy at x 100 and direction 1, a toucher at 120 gives 1 and is faced, while one at
    // 80 gives -1 and is behind. toucherX must be set first, which Contact does before it calls
    // Decide.
    return Eq(Sign(toucherX - self[x]), self[object_Direction]);
}

void EnemyContact::Decide() {
    if (IsTrue(Of(playerObj)[isPlayer])) DecidePlayer();
    else DecideCompanion();
}

// Tries the cases in order and returns at the first that applies: an angry enemy, a player in base
// state 16, an attack, and last the stomp. Some paths leave outcome at kNone on purpose of the
// tests below, and Contact then skips Outcome.
void EnemyContact::DecidePlayer() {
    if (Eq(self[isAngry], 1)) {
        outcome = kTouch;
        return;
    }
    // A player in base state 16, the state collision_Collectible gives a dying player who bounces,
    // is handled here while rising or falling slower than 1. At a speed of 1 or more it goes on to
    // the attack and stomp tests like any other player.
    if (Eq(Of(playerObj)[baseState], 16) && Lt(Of(playerObj)[speed_V], 1)) {
        if (IsTrue(self[isBoss]) || IsTrue(self[deflectsJumps])) outcome = kDeflect;
        else if (Not(self[state_DEFLECT_REMAINING])) outcome = kTouch;
        return;
    }
    bool attackable = IsTrue(self[canBeAttacked_Back] + self[canBeAttacked_Front]);
    bool attacking = Eq(Of(playerObj)[baseState], 1) || IsTrue(Of(playerObj)[substate_ATTACK]) ||
                     IsTrue(Of(playerObj)[wasAttacking]);
    // A player still in an impact pause is not counted as attacking again. If the enemy can be
    // attacked from neither side, the player's bottom must also be more than 3.2 below the enemy's
    // top: for a top at 100, a bottom at 103 goes on to the stomp test and one at 104 stays here.
    if (attacking && Not(Of(playerObj)[pause_Impact]) &&
        (attackable || Gt(Of(playerObj)[bbox_bottom], self[bbox_top] + 3.2))) {
        if (Eq(Of(playerObj)[state_MOUNT_ID], Obj(c::oVorido)) && attackable) {
            Val facing = Of(playerObj)[object_Direction];
            // The mounted attack asks whether the enemy is ahead of a point 2 in front of the
            // rider. Facing 1 at x 50, the point is 52: an enemy at 60 gives 1 and is hit, one at
            // 40 gives -1 and is a touch. An enemy exactly at 52 gives 0 and is taken as ahead.
            Val ahead = Sign(self[x] - (toucherX + facing * 2));
            if (Eq(ahead, 0)) ahead = facing;
            if (Eq(ahead, facing)) {
                outcome = kHit;
                hitKind = kAttack;
                for (auto p : With(playerObj)) {
                    Call(action_Attack_Success, 1);
                    Call(effect_Impact_Attack);
                }
            } else {
                outcome = kTouch;
            }
        } else if (Eq(Of(playerObj)[state], 17) ||
                   Gt(Of(playerObj)[bbox_bottom], self[bbox_top] + (self[bbox_bottom] - self[bbox_top]) * 0.2)) {
            // Reached in state 17, or when the player's bottom lies below the upper fifth of the
            // enemy, which for a box from 100 to 120 means below 104. The side that counts is the
            // one the player stands on, so an enemy open only at the back is hit only when it does
            // not face the player.
            bool faced = Faced();
            bool side = (IsTrue(self[canBeAttacked_Front]) && faced) || (IsTrue(self[canBeAttacked_Back]) && !faced);
            if (Eq(mountBlock, 0) && side) {
                // An untouchable enemy still records the hit and its score; what it withholds is
                // the player's own success reaction and effect.
                if (Not(self[isUntouchable])) {
                    for (auto p : With(playerObj)) {
                        Call(action_Attack_Success, 1);
                        Call(effect_Impact_Attack);
                    }
                }
                hitKind = kAttack;
                outcome = kHit;
                if (Not(self[pointsAwarded])) Call(minigame_UpdateScore, 100, 1);
            } else {
                outcome = IsTrue(self[deflectsAttacks]) ? kDeflect : kTouch;
            }
        } else if (Not(self[canBeJumped])) {
            // An attacker above the upper fifth touches an enemy that cannot be jumped on. If it
            // can be, outcome stays kNone, and the return below means the stomp test is not tried
            // in this call either.
            outcome = kTouch;
        }
        return;
    }
    // The stomp margin: a wider window for a fast fall onto the enemy.
    Val fall = Of(playerObj)[speed_V];
    // edge is false only when the player moves at most 0.5 vertically and overlaps the enemy by at
    // least 5 from both ends. Before the adjustments below, a fall of 4 gives margin 3, a fall of
    // 1 gives 1, and a fall of 0 over the middle gives 2.
    bool edge = true;
    if (Ge(fall, -0.5) && Le(fall, 0.5)) {
        edge = Lt(Of(playerObj)[bbox_right], self[bbox_left] + 5) || Gt(Of(playerObj)[bbox_left], self[bbox_right] - 5);
    }
    Val margin = 1;
    if (edge) {
        if (Ge(fall, 3)) margin = 3;
    } else {
        margin = 2;
    }
    // Replaces the margin instead of adding to it, so a grounded player has a narrow window
    // whatever was found above. It must precede the additions for a rising enemy, which are meant
    // to count on top.
    if (IsTrue(Of(playerObj)[onGround])) margin = 0.5;
    if (Lt(self[speed_V], 0)) margin += 1;
    if (Eq(self[baseObject], Obj(c::oCork)) && IsTrue(self[image_angle])) {
        // With y growing downwards, a tilted oCork gains 1.5 while rising, 0.5 at rest, and loses
        // 0.5 while falling. The rising case also has the 1 added just before.
        margin += 0.5 - Sign(self[speed_V]);
    }
    // The margin is applied on both sides, so the player's bottom may reach six margins below the
    // enemy's top, plus the slope offset. For a top at 100 and no slope, margin 1 accepts a bottom
    // above 106 and margin 3 one above 118.
    bool stomp = Lt(Of(playerObj)[bbox_bottom] - margin * 3, self[bbox_top] + margin * 3 + self[drawSlopeOffset_Y]);
    // Invincibility near its full window means the player was hurt just now. With a window of 120,
    // values above 118 rule the stomp out, so a contact that has just hurt the player does not
    // turn into a hit.
    if (Gt(Of(playerObj)[invincibility], Of(playerObj)[invincibility_Window] - 2)) stomp = false;
    bool mountSwim = Eq(Of(playerObj)[state_MOUNT_ID], Obj(c::kRirar));
    bool calm = Not(self[isAngry]);
    bool attackingNow = Eq(Of(playerObj)[baseState], 1) || IsTrue(Of(playerObj)[wasAttacking]);
    bool swimming = Eq(Of(playerObj)[baseState], 34) && Lt(Of(playerObj)[state_SWIM_DIVING], 6) && !mountSwim;
    // A stomp needs a calm enemy, a player who is not attacking something open to attack, no
    // swimming of the kind above, a bottom inside the margin, and a rise no faster than the limit:
    // -2.5 still passes, -2.6 does not.
    bool counts = calm && !(attackable && attackingNow) && !swimming && stomp && Ge(fall, kStompRiseLimit);
    if (!counts) {
        outcome = (IsTrue(self[deflectsIdle]) && Faced()) ? kDeflect : kTouch;
        return;
    }
    if (Eq(mountBlock, 0) && (IsTrue(self[canBeGroundPounded]) || IsTrue(self[canBeJumped]))) {
        if (Eq(self[baseObject], Obj(c::kKnockable)) && Not(Of(playerObj)[isGroundPounding]) &&
            Gt(self[isActive], 30) && Lt(self[isActive], 9999)) {
            // The knockable enemy between 30 and 9999 is still hit, but the player neither bounces
            // nor shows an impact. KnockAway then decides what becomes of the enemy. A ground
            // pound keeps the full reaction.
            reaction = 0;
        }
        if (IsTrue(reaction) && Not(self[isUntouchable])) {
            for (auto p : With(playerObj)) {
                Call(pause_Target, 1, 0, 0, 3);
                if (IsTrue(self[isPlayer]) && (Eq(self[baseState], 8) || Ne(self[cannon_Inertia_H], 0))) {
                    // Players in base state 8 or with cannon inertia lose attack speed on a stomp:
                    // 4 becomes 2 while a direction is held in move_Direction_H and 1 when it is
                    // 0.
                    self[accel_Attack] *= Ne(self[move_Direction_H], 0) ? 0.5 : 0.25;
                }
                bool groundPound = Eq(self[baseState], 21);
                if (groundPound) {
                    // Inside this loop self is the player and other the enemy. The first two
                    // bosses have hp set to 1 before EnemyHit calls enemy_Damage; the next four
                    // treat a ground pound as an ordinary jump, so the player bounces off them
                    // instead of pounding through.
                    Val kind = other[baseObject];
                    if (Eq(kind, Obj(c::oCaptPipt)) || Eq(kind, Obj(c::oRuzova))) {
                        other[hp] = 1;
                    } else if (Eq(kind, Obj(c::kBossLocked)) || Eq(kind, Obj(c::oDevidoza)) ||
                               Eq(kind, Obj(c::kPoundAsJump2)) || Eq(kind, Obj(c::kPsychic))) {
                        groundPound = false;
                    }
                }
                if (groundPound) {
                    self[sfx_Action] = Call(sfx_Play, Snd(c::kSoundGroundPound), 75, 0, 0.7, self[sfx_Action]);
                    Call(effect_Impact_Groundpound);
                } else {
                    Call(action_Bounce, other[isBoss], mountSwim && Eq(self[baseState], 34));
                    Call(effect_Impact_Jump);
                }
            }
        }
        outcome = kHit;
        hitKind = kStomp;
        if (Not(self[pointsAwarded])) Call(minigame_UpdateScore, 100, 1);
        return;
    }
    // A jumpable enemy gets this far only with mountBlock set, since the branch above has taken
    // the others. The second test therefore matters just for riders of the blocking mounts, who
    // are deflected when faced and touched otherwise.
    if (IsTrue(self[deflectsJumps]) || (IsTrue(self[canBeJumped]) && IsTrue(self[deflectsIdle]) && Faced())) {
        outcome = kDeflect;
    } else {
        outcome = kTouch;
    }
}

// Decides for a toucher that is not a player. Most of it concerns a turtle thrown by its partner;
// a companion that is neither exposed, nor with its partner in state 26 on the ground, nor thrown
// as a turtle leaves with no outcome.
void EnemyContact::DecideCompanion() {
    Val partner = Of(playerObj)[otherPlayer];
    if (IsTrue(Of(playerObj)[isExposed]) || (Eq(Of(partner)[baseState], 26) && IsTrue(Of(playerObj)[onGround]))) {
        if (Eq(Of(partner)[baseState], 26)) {
            // The touch is passed on to the partner. Both the recorded entry and playerObj change
            // together, because EnemyHit and DeflectionTail reach the target through the entry
            // while Touch goes through playerObj.
            self[collisionTarget][slot] = partner;
            playerObj = partner;
        }
        outcome = kTouch;
        return;
    }
    if (Eq(Of(playerObj)[baseState], 16)) return;
    if (!(IsTrue(Of(playerObj)[isTurtle]) && IsTrue(Of(partner)[substate_THROW_PLAYER]) && Eq(mountBlock, 0))) return;
    // Either test is enough: on the ground with a vertical speed of at least 2, or a horizontal
    // speed of at least 1.0875 in either direction.
    bool fast = (IsTrue(Of(playerObj)[onGround]) && Ge(Of(playerObj)[speed_V], kThrowFastV)) ||
                Ge(Abs(Of(playerObj)[speed_H]), kThrowFastH);
    if (!fast) {
        // A slow turtle matters only to an enemy that deflects turtles. The others get no outcome
        // and let it pass.
        if (IsTrue(self[deflectsTurtle])) outcome = IsTrue(self[dealsDamage]) ? kThrowDeflected : kTouch;
        return;
    }
    bool faced = Faced();
    // An enemy that does not deflect turtles can be struck from any side. One that does can still
    // be struck on a side open to attack, with the same front and back test that player attacks
    // use.
    bool strikes = Not(self[deflectsTurtle]) || (IsTrue(self[canBeAttacked_Front]) && faced) ||
                   (IsTrue(self[canBeAttacked_Back]) && !faced);
    if (!strikes) {
        outcome = IsTrue(self[dealsDamage]) ? kThrowDeflected : kTouch;
        return;
    }
    if (Not(self[isUntouchable])) {
        for (auto p : With(playerObj)) {
            self[throwTrail] = -10;
            // Reverses the turtle and moves it one step at once, so it starts to leave the enemy
            // in this call: at x 50 with speed 3 it gets speed -3 and x 47. KnockAway later allows
            // for the changed sign.
            self[speed_H] = -self[speed_H];
            self[speed_V] = -self[speed_V];
            self[x] += self[speed_H];
            self[y] += self[speed_V];
            if (Not(other[isAngry]) && Eq(other[deflectsTurtle], 0)) {
                Call(effect_Impact_Attack);
                Call(sfx_Play, Snd(c::kSoundThrowStrike), 75, 0, 0.8);
            }
        }
    }
    // 1 allows a hit from anywhere unless the enemy is angry, and -1 only from above. With any
    // other value no outcome follows, although the turtle has already rebounded.
    Val turtled = self[canBeTurtled];
    if (Eq(turtled, 1)) {
        if (IsTrue(self[isAngry])) {
            outcome = kThrowDeflected;
        } else {
            outcome = kHit;
            hitKind = kThrow;
            if (Not(self[pointsAwarded])) Call(minigame_UpdateScore, 100, 1);
        }
    } else if (Eq(turtled, -1)) {
        // From above means the turtle's top is less than 5 below the enemy's top, with some
        // horizontal overlap. For an enemy whose top is at 100, a turtle top at 104 is a hit and
        // one at 105 is deflected.
        if (Lt(Of(playerObj)[bbox_top] - 5, self[bbox_top]) && Gt(Of(playerObj)[bbox_right], self[bbox_left]) &&
            Lt(Of(playerObj)[bbox_left], self[bbox_right])) {
            outcome = kHit;
            hitKind = kThrow;
            Call(effect_Impact_Attack);
            Call(sfx_Play, Snd(c::kSoundThrowStrike), 75, 0, 0.8);
        } else {
            outcome = kThrowDeflected;
        }
    }
}

// ---- the outcomes ----

void EnemyContact::Outcome() {
    // Reset for each toucher, so that a push chosen for one is not applied to the next. Branches
    // that want no push simply leave it alone.
    deflect = -1;
    if (Eq(self[baseObject], Obj(c::kPsychic))) {
        self[isTurning] = 0;
        // The platforms take the negation of the old global value, so this loop has to run before
        // the next line overwrites it.
        for (auto platform : With(Obj(c::oInstanceBatcher_Objects))) self[pStart] = Not(global[g::platform_Psychic]);
        global[g::platform_Psychic] = -self[psychicTimer];
        self[isActive_Timer] = self[psychicTimer];
        // Every outcome restarts the timer above, but the sounds start just on the change from
        // inactive to active. Otherwise each contact would start the loop again.
        if (Not(self[isActive])) {
            for (auto stage : With(Obj(c::oStage))) {
                self[sfx_Salamancer] = Call(sfx_Play, Snd(c::kSoundPsychicLoop), 100, 1, 0.75, self[sfx_Salamancer]);
            }
            self[sfx_Action] = Call(sfx_Play, Snd(c::kSoundPsychicToggle), 100, 0, undefined, self[sfx_Action]);
            self[isActive] = 1;
        }
    }
    // With a window of 10 this gives 20, or 40 in multiplayer. It is set before the branches
    // because several replace it with a count of their own, and turtle_Deflect doubles the value
    // it finds.
    self[collisionPause] = self[collisionPause_Window] * (self[isMultiplayer] * 2 + 2);
    // Abs drops the facing: a facing of -1 or 1 gives 4.465. The code that uses knock supplies the
    // direction.
    knock = Abs(Of(playerObj)[object_Direction] * kKnockSpeed);
    dx = self[x] - Of(playerObj)[x];
    adx = Abs(dx);
    if (Eq(outcome, kHit)) {
        EnemyHit();
    } else if (Eq(outcome, kTouch)) {
        Touch();
    } else if (Eq(outcome, kDeflect)) {
        Call(turtle_Deflect, playerObj);
        // The faster the enemy moves, the harder the push: a horizontal speed of 1.5 gives 5.5.
        // The thrown case below uses the returned 2 instead, for a fixed push of 4.
        deflect = Abs(self[speed_H]) + kTouchPush;
    } else if (Eq(outcome, kThrowDeflected)) {
        deflect = Call(turtle_Deflect, playerObj) * 2;
    }
    DeflectionTail();
}

void EnemyContact::EnemyHit() {
    Val target = self[collisionTarget][slot];
    for (auto t : With(target)) Call(gamepad_Vibrate, 0.7, 0.7, 0.2);
    if (IsTrue(self[isEnemy])) {
        // Default arguments for enemy_Damage, adjusted by kind below. KnockAway may set pacifist
        // to -1, which turns this hit into a push without damage.
        pacifist = 1;
        bonus = 1;
        Val kind = self[baseObject];
        if (Eq(kind, Obj(c::kKnockable))) {
            // A ground pound, base state 21, skips the knock-back, so pacifist stays 1 and the
            // knockable enemy goes on to enemy_Damage.
            if (Ne(Of(playerObj)[baseState], 21)) KnockAway();
        } else if (Eq(kind, Obj(c::kNoBonusA)) || Eq(kind, Obj(c::kBreakingShot)) || Eq(kind, Obj(c::kNoBonusC)) ||
                   Eq(kind, Obj(c::kSelfHurting))) {
            bonus = 0;
            pacifist = 0;
        } else if (Eq(kind, Obj(c::kNoPacifistA)) || Eq(kind, Obj(c::kNoPacifistB))) {
            pacifist = 0;
        }
        if (Eq(hitKind, kThrow)) {
            for (auto p : With(playerObj)) {
                // Hits count upwards from 0, and DeflectionTail counts downwards to negative
                // values, so a change of kind first lands on 0. From -2, three throws give 0, 1
                // and 2, and the third one reports achievement 12.
                self[consecutiveHits] = Clamp(self[consecutiveHits] + 1, 0, 999);
                if (Eq(self[consecutiveHits], 2)) Call(achievement_Update, 12);
                else if (Eq(self[consecutiveHits], 3)) Call(achievement_Update, 17);
            }
        }
        // Overrides the -1 from KnockAway too, so in this mode a knocked enemy is also passed to
        // enemy_Damage.
        if (IsTrue(global[g::mothMode][0])) pacifist = 1;
        if (Gt(pacifist, -1)) Call(enemy_Damage, playerObj, pacifist, bonus);
    }
    // Runs after enemy_Damage, because the boss reactions choose their stage from hp and must see
    // the value that call leaves.
    if (IsTrue(self[isBoss])) BossHit();
}

// The knockable enemy, hit: knocked away, turned, or made to hop.
void EnemyContact::KnockAway() {
    if (IsTrue(self[isActive])) {
        pacifist = -1;
        if (Eq(hitKind, kStomp)) {
            // A stomp within this range sends the enemy off at 0.7 of the knock speed; outside it,
            // the enemy gets 302 and keeps its own speed in the direction it faces.
            if (Gt(self[isActive], 30) && Le(self[isActive], 300)) {
                Val toward = dx;
                // Almost centred contacts give no clear side, so within 2 the player's motion
                // picks the direction.
                if (Le(adx, 2) && Ne(Of(playerObj)[speed_H], 0)) toward = Of(playerObj)[speed_H];
                self[move_Speed] = knock * Sign(toward) * 0.7;
                Call(effect_Impact_Attack);
                self[pause_Impact] = 10;
                self[isActive] = 9999;
                Call(sfx_Play, Snd(c::kSoundKnocked), 100, 0);
            } else {
                self[isActive] = 302;
                self[move_Speed] *= self[object_Direction];
            }
        } else if (Eq(hitKind, kAttack) || Eq(hitKind, kThrow)) {
            Val s = Sign(Of(playerObj)[speed_H]);
            // DecideCompanion has reversed the turtle's speed by now, so the sign is turned back
            // to get the direction it was flying in. A target without horizontal speed uses its
            // facing instead.
            if (Eq(hitKind, kThrow)) s = -s;
            if (Eq(s, 0)) s = Of(playerObj)[object_Direction];
            self[move_Speed] = knock * s;
            self[isActive] = 9999;
        }
        // move_Speed is signed up to here. The speed and facing are taken from it first and the
        // sign is dropped last: at a knock of 4.465 and an enemy on the player's left, speed_H is
        // about -3.13, the direction -1 and move_Speed 3.13.
        self[speed_H] = self[move_Speed];
        Call(set_Direction, Sign(self[move_Speed]));
        self[move_Speed] = Abs(self[move_Speed]);
    } else if (Le(hitKind, kStomp)) {
        // An inactive enemy that is stomped hops and starts at 300, inside the range in which
        // another stomp knocks it away. Attacks and throws on an inactive enemy skip this branch,
        // leave pacifist at 1 and so lead to damage.
        self[isActive] = 300;
        pacifist = -1;
        self[speed_V] = -2.4;
        if (IsTrue(self[accessoryVariants][0])) {
            Call(enemy_Death, self[id], undefined, undefined, undefined, undefined, undefined, 0);
            self[accessoryVariants][0] = 0;
        }
        Call(sfx_Play, Snd(c::kSoundHop), 100, 0);
    }
    // Replaces the longer cool-down from Outcome and names the toucher it applies to.
    self[collisionSuccess] = playerObj;
    self[collisionPause] = 15;
}

void EnemyContact::Touch() {
    if (IsTrue(self[dealsDamage])) {
        // Invincibility silences the hurt sounds here, but player_Damage is called either way.
        if (Not(Of(playerObj)[invincibility])) {
            Val kind = self[baseObject];
            if (Eq(kind, Obj(c::kHardShellC)) || Eq(kind, Obj(c::kHardShellB))) {
                Call(sfx_Play, Snd(c::kSoundHurtA), 100, 0, 0.5);
            } else if (Eq(kind, Obj(c::kEnemyNoSplash))) {
                Call(sfx_Play, Snd(c::kSoundHurtB), 100, 0);
            }
        }
        kill = 0;
        // The value is worked out as the player, while player_Damage is then called as the enemy.
        // The return leaves deflect at -1, so a damaging touch brings no push from DeflectionTail.
        for (auto p : With(playerObj)) kill = Call(player_DamageToKill);
        Call(player_Damage, kill, playerObj);
        return;
    }
    // The harmless reactions match on object_index, while the damaging ones above and EnemyHit
    // match on baseObject.
    Val me = self[object_index];
    if (Eq(me, Obj(c::kKnockable))) {
        Val toward = dx;
        // As in KnockAway, but the centre zone in which the player's motion decides is 5 wide
        // instead of 2.
        if (Le(adx, 5) && Ne(Of(playerObj)[speed_H], 0)) toward = Of(playerObj)[speed_H];
        self[move_Speed] = knock * Sign(toward) * 0.7;
        self[speed_H] = self[move_Speed];
        Call(set_Direction, Sign(self[move_Speed]));
        self[move_Speed] = Abs(self[move_Speed]);
        self[isActive] = 9999;
        Call(sfx_Play, Snd(c::kSoundKnocked), 100, 0);
        Call(effect_Impact_Attack);
        self[pause_Impact] = 10;
        self[collisionSuccess] = playerObj;
        self[collisionPause] = 30;
    } else if (Eq(me, Obj(c::kNoBonusA))) {
        self[collisionSuccess] = playerObj;
        self[collisionPause] = 6;
    } else if (Eq(me, Obj(c::kPsychic))) {
        deflect = kTouchPush;
    } else if (Eq(me, Obj(c::kNoPacifistA))) {
        self[collisionSuccess] = playerObj;
        self[collisionPause] = 1;
    } else if (Eq(me, Obj(c::kBumper))) {
        Bump1140();
    } else {
        deflect = Call(turtle_Deflect, playerObj) * 2;
    }
}

// The bumper enemy's harmless bump: a player recoils and turns away.
void EnemyContact::Bump1140() {
    Val effectDirection = 1;
    for (auto p : With(playerObj)) {
        if (IsTrue(self[isPlayer])) {
            Call(reset_Actions);
            self[speed_H] = 0;
            self[speed_V] = 0;
            Call(reset_Walk);
            Call(reset_Piggyback, undefined, 0);
            if (IsTrue(self[isTurtle])) {
                self[substate_THROW_PLAYER] = 0;
                self[pause_Piggyback_Throw] = 0;
            }
            // Turns the player away from the enemy before the push below, which takes its
            // direction from the new facing. A player on the left gets -1 and is driven left.
            if (Lt(self[x], other[x])) Call(set_Direction, -1, -1);
            else Call(set_Direction, 1, 1);
            effectDirection = -self[object_Direction];
            Call(set_State, 3);
            Call(action_Attack_Success, 1, 1, 0);
            self[accel_Attack] = self[accel_Attack_Max] * 3 * self[object_Direction];
            self[sfx_Action] = Call(sfx_Play, Snd(c::kSoundBumpPlayer), 100, 0, 1, self[sfx_Action]);
            for (auto e : With(other)) {
                self[sfx_Action] = Call(sfx_Play, Snd(c::kSoundBumpEnemy), 100, 0, 0.6, self[sfx_Action]);
            }
        } else {
            // A companion goes through the ordinary deflection, so deflect is set and
            // DeflectionTail will push it. For a player deflect stays -1, because the recoil above
            // has already been applied.
            Call(turtle_Deflect, playerObj);
            deflect = kTouchPush;
        }
    }
    Call(squish_Set, 1.5, 1.25);
    // The effect appears on the player's side: a player turned to -1 makes effectDirection 1, so
    // for an enemy at x 100 the effect is at 85.
    Val made = Call(effect, Obj(c::oEffect), Spr(c::kSplashSprite), self[x] - effectDirection * 15,
                    self[y] + self[object_Height], global[g::layer_Objects_Front] - 50);
    Of(made)[image_xscale] = effectDirection;
    self[collisionSuccess] = playerObj;
    self[collisionPause] = 30;
}

void EnemyContact::DeflectionTail() {
    // A target in base state 40, or landing a ground pound on this mount, cancels any push,
    // whatever the outcome set.
    if (Eq(Of(playerObj)[baseState], 40) ||
        (Eq(Of(playerObj)[state_MOUNT_ID], Obj(c::kZiv)) && IsTrue(Of(playerObj)[substate_GROUNDPOUND_LANDING]))) {
        deflect = -1;
    }
    if (!Gt(deflect, -1)) return;
    Call(squish_Set, 1, 1.25);
    self[collisionSuccess] = playerObj;
    Val target = self[collisionTarget][slot];
    for (auto t : With(target)) {
        Call(canNoLonger);
        self[accel_DropDash] = 0;
        Call(reset_Walk);
        Call(gamepad_Vibrate, 0.5, 0.5, 0.1);
    }
    for (auto p : With(playerObj)) {
        if (Not(self[isCompanion])) continue;
        // Counts deflections of a companion downwards and throws away a run of hits: from 2, the
        // clamp gives 0, then -1, then -2, which reports achievement 12.
        self[consecutiveHits] = Clamp(self[consecutiveHits] - 1, -9999, 0);
        if (Eq(self[consecutiveHits], -2)) Call(achievement_Update, 12);
    }
    Call(object_Deflected, target, kDeflectPause, deflect, kDeflectLift);
    Val variant = Call(object_BaseVariant);
    if (Eq(variant, Obj(c::kHardShellA)) || Eq(variant, Obj(c::kBossLocked)) || Eq(variant, Obj(c::kHardShellB)) ||
        Eq(variant, Obj(c::kHardShellC)) || Eq(variant, Obj(c::kHardShellD))) {
        Call(sfx_Play, Snd(c::kSoundShell), 100, 0, 0.9);
    } else if (Eq(variant, Obj(c::kSelfHurting))) {
        Call(enemy_Damage, undefined, 0, 0);
    } else if (Eq(variant, Obj(c::kDoubleClang))) {
        Call(sfx_Play, Snd(c::kSoundDeflect), 100, 0, 0.3, self[sfx_Action]);
        Call(sfx_Play, Snd(c::kSoundClang), 100, 0, 0.7);
    } else if (Eq(variant, Obj(c::kEnemyNoSplash))) {
        Val s = Sign(self[speed_H]);
        // This enemy recoils as well. The push is reversed when it is already moving away from the
        // player: at x 120 with the player at 100 and a speed of 2, a push of 6 becomes -6.
        if ((Ge(self[x], Of(playerObj)[x]) && Eq(s, 1)) || (Le(self[x], Of(playerObj)[x]) && Eq(s, -1))) deflect = -deflect;
        Call(object_Deflected, self[id], kDeflectPause, deflect, kDeflectLift);
        Call(sfx_Play, Snd(c::kSoundDeflect), 100, 0, 0.3, self[sfx_Action]);
    } else if (Eq(variant, Obj(c::kPsychic))) {
        Call(sfx_Play, Snd(c::kSoundDeflect), 100, 0, 0.3);
    } else {
        Call(sfx_Play, Snd(c::kSoundDeflect), 100, 0, 0.3, self[sfx_Action]);
    }
}

// ---- boss hit reactions ----

void EnemyContact::BossHit() {
    self[collisionPause] = 60;
    Val kind = self[baseObject];
    if (Eq(kind, Obj(c::oDevidoza))) {
        self[collisionPause] = 48;
        for (auto p : With(playerObj)) Call(sfx_Play, Snd(c::kSoundBossHit), 100, 0);
    } else if (Eq(kind, Obj(c::oCaptPipt))) {
        for (auto p : With(playerObj)) Call(sfx_Play, Snd(c::kSoundBossHit), 100, 0);
        Call(sfxAction_Stop);
        // isAngry makes DecidePlayer answer later player contacts with a touch while it is set, so
        // the boss cannot be hit again in that time. It turns away from the player as it leaps.
        if (Eq(self[hp], 2) || Eq(self[hp], 1)) {
            self[sprite_index] = Spr(c::kSpriteCaptAngry);
            self[speed_V] = -3.5;
            self[isAngry] = 1;
            self[isTurning] = 0;
            Call(set_Direction, Lt(Of(playerObj)[x], self[x]) ? 1 : -1);
        }
        for (auto director : With(Obj(c::oCutscene_Boss2))) {
            // other is the boss here, so the stage follows from its hp: 2 gives stage 1, 1 gives
            // stage 2 and 0 gives stage 3.
            self[travelProgress] = 3 - other[hp];
            Val progress = self[travelProgress];
            if (Eq(progress, 1)) {
                self[targetAlpha_Mountain] = 0.33;
            } else if (Eq(progress, 2)) {
                self[targetAlpha_Mountain] = 0.66;
                // Each prop is checked first, since it may not exist. At stage 2 the first prop
                // moves to the director's position; at stage 3 it is destroyed and the second
                // takes that place.
                if (IsTrue(Call(fn::instance_exists, c::kCaptPropFirst))) {
                    Of(c::kCaptPropFirst)[x] = self[x];
                    Of(c::kCaptPropFirst)[y] = self[y];
                }
            } else if (Eq(progress, 3)) {
                self[targetAlpha_Mountain] = 1;
                if (IsTrue(Call(fn::instance_exists, c::kCaptPropFirst))) Call(fn::instance_destroy, c::kCaptPropFirst);
                if (IsTrue(Call(fn::instance_exists, c::kCaptPropSecond))) {
                    Of(c::kCaptPropSecond)[x] = self[x];
                    Of(c::kCaptPropSecond)[y] = self[y];
                }
            }
        }
    } else if (Eq(kind, Obj(c::oRuzova))) {
        for (auto director : With(Obj(c::oCutscene_Boss3))) {
            // An untouchable boss warps and the fight goes on; otherwise the hit clears the event
            // and moves the director to scene 4.
            if (IsTrue(other[isUntouchable])) {
                Of(self).Call(event_WarpBoss);
                if (IsTrue(global[g::mothMode][0])) Call(achievement_Update, 35);
            } else {
                for (auto p : With(playerObj)) Call(sfx_Play, Snd(c::kSoundBossHit), 100, 0);
                self[cameraStop] = 1;
                self[isActive] = 2;
                Of(self).Call(event_Clear);
                self[scene] = 4;
                Call(achievement_Update, 16);
            }
        }
    } else if (Eq(kind, Obj(c::kBossLocked))) {
        for (auto p : With(playerObj)) Call(sfx_Play, Snd(c::kSoundBossHit), 100, 0);
        self[sprite_index] = Spr(c::kSpriteLockedAngry);
        self[image_index] = 0;
        self[isAngry] = 1;
        self[phasedOut] = 1;
        Call(set_Direction, 1, 1);
        // A GameMaker path sets the position of the instance that follows it, so the path has to
        // end before the shift of y at the end of this branch can hold.
        Call(fn::path_end);
        self[path_position] = 0;
        for (auto director : With(Obj(c::oCutscene_Boss4))) {
            // Stores the boss's height before the 15 is added below.
            self[last_Y] = other[y];
            self[isTurning] = 0;
            self[action] = 1;
            for (auto stage : With(Obj(c::oStage))) {
                Call(sfx_Play, Snd(c::kSoundLockedHit), 100, 0, undefined, undefined, undefined, undefined, undefined, 0.7);
            }
            if (Le(other[hp], 0)) {
                Of(self).Call(event_Clear);
                Call(music_Stop);
                Call(sfx_Play, Snd(c::kSoundLockedDefeat), 100, 0, 0.6, undefined, undefined, undefined, undefined, 0.5);
                for (auto shell : With(Obj(c::kHardShellA))) {
                    // At the defeat, shells in view are left alone and the rest are removed.
                    if (IsTrue(self[isInView])) continue;
                    Call(enemy_Damage, undefined, 0, 0);
                    Call(object_Destroy);
                }
            } else {
                // Inside the next loop self is the boss, so the director's id is kept here to
                // reach its smokeFrames, which fall from 60 to 30 to 15 as hp goes from 3 to 1.
                Val director = self[id];
                for (auto boss : With(other)) {
                    Val hpLeft = self[hp];
                    if (Eq(hpLeft, 3)) {
                        Call(sfx_Play, Snd(c::kSoundLockedHp3), 100, 0, 1, undefined, undefined, undefined, undefined, 0.5);
                        Of(director)[smokeFrames] = 60;
                    } else if (Eq(hpLeft, 2)) {
                        Call(sfx_Play, Snd(c::kSoundLockedHp2), 100, 0, 1, undefined, undefined, undefined, undefined, 0.5);
                        Of(director)[smokeFrames] = 30;
                    } else if (Eq(hpLeft, 1)) {
                        Call(sfx_Play, Snd(c::kSoundLockedHp1), 100, 0, 1, undefined, undefined, undefined, undefined, 0.5);
                        Of(director)[smokeFrames] = 15;
                    }
                }
            }
        }
        self[y] += 15;
    }
}

// function turtle_Deflect(target): a thrown turtle bounces back off self and
// can be hurt again; always 2.
KWL_ROUTINE(kwl_Script_turtle_Deflect, 1) {
    Val target = arg(0);
    if (IsTrue(Of(target)[isTurtle]) && IsTrue(Of(Of(target)[otherPlayer])[substate_THROW_PLAYER])) {
        Of(target)[isExposed] = 0;
        Of(target)[throw_Timer] = 0;
        Of(target)[speed_H] = Ge(self[x], Of(target)[x]) ? 3 : -3;
        // Called as the enemy from Outcome or Touch, this doubles the cool-down Outcome has just
        // set: with a window of 10 in single play, 20 becomes 40.
        self[collisionPause] *= 2;
    }
    Return(2);
}

// ---- destructibles ----

namespace {

// collision_Destructible: the contact rules and the break.
struct DestructibleContact : kwl::Frame {
    Val d;      // the destructible
    // Starts as the caller's value, but a rule that applies overwrites it, even with false. A
    // caller passing 1 can still see the destructible stand when an attack lands too high.
    Val flag;   // the break flag
    void Run();
    bool HeadHit();
    bool Attack(bool mountedOnly);
    bool ThrownTurtle();
    bool FromInside();
    void Break();
    void PlayerPause() { Call(pause_Target, 1, 0, 0, 3); }
    // Keeps an actor on top from breaking what it stands on: for a top at 100, a bottom at 102
    // does not count and one at 103 does.
    bool Deeper() { return Gt(self[bbox_bottom], Of(d)[bbox_top] + 2); }
};

}  // namespace

// function collision_Destructible(destructible, flag = 0): 0 when it breaks
// now or is already breaking, 1 while it stands.
KWL_ROUTINE_FRAME(kwl_Script_collision_Destructible, DestructibleContact, 2);

void DestructibleContact::Run() {
    d = arg(0);
    flag = arg(1, 0);
    // A collision instance that was never made destructible has no rules.
    Val kind = Has(d, isDestructible) ? Val(Of(d)[isDestructible]) : Val(0);
    Val actor = self[actorType];
    if (Eq(kind, 1)) {
        // Break sets drawFlash, so a second contact answers 0 without repeating the effects and
        // sounds.
        if (IsTrue(Of(d)[drawFlash])) return Return(0);
        if (Eq(actor, kPlayerActor)) {
            // The first rule that applies ends the chain, even if it leaves flag false: an attack
            // that is too high also keeps the thrown turtle and inside rules from being tried.
            if (!HeadHit() && !Attack(false) && !ThrownTurtle()) FromInside();
        } else if (Eq(actor, kEnemyActor)) {
            Val base = self[baseObject];
            // 9999 is the value a knocked-away enemy gets from KnockAway and Touch, so the
            // knockable enemy breaks things while sent off, not while walking.
            if ((Eq(base, Obj(c::kKnockable)) && Eq(self[isActive], 9999)) || Eq(base, Obj(c::kPushedEnemy))) {
                flag = Deeper();
            }
        }
    } else if (Eq(kind, 2)) {
        if (IsTrue(Of(d)[drawFlash])) return Return(0);
        if (Eq(actor, kPlayerActor)) {
            // The second kind resists head hits, ground pounds and ordinary attacks; of the player
            // rules, just the mounted attack 36 and the thrown turtle apply.
            if (!Attack(true)) ThrownTurtle();
        } else if (Eq(actor, kEnemyActor)) {
            Val base = self[baseObject];
            if (Eq(base, Obj(c::kBreakingShot)) || (Eq(base, Obj(c::kKnockable)) && Eq(self[isActive], 9999))) flag = 1;
        }
    }
    if (Not(flag)) return Return(1);
    Break();
    Return(0);
}

// A head hit from below, or a ground pound from any side.
bool DestructibleContact::HeadHit() {
    bool pound = Eq(self[baseState], 21);
    // The player must be rising or still, or the destructible falling, and the player's top must
    // be at most 2 above its bottom edge, not counting the limit itself. The overlap of more than
    // 1 on each side keeps a player sliding along the wall from breaking it.
    bool below = (Le(self[speed_V], 0) || Gt(Of(d)[speed_V], 0)) && Gt(self[bbox_top], Of(d)[bbox_bottom] - 2) &&
                 Gt(self[bbox_right], Of(d)[bbox_left] + 1) && Lt(self[bbox_left], Of(d)[bbox_right] - 1);
    if (!pound && !below) return false;
    flag = 1;
    PlayerPause();
    return true;
}

// An attack; with mountedOnly, only the mounted attack of its second kind.
bool DestructibleContact::Attack(bool mountedOnly) {
    bool mounted = Eq(self[state_MOUNT_ID], Obj(c::oVorido));
    bool passes;
    if (mountedOnly) {
        passes = mounted && Eq(self[substate_ATTACK], 36);
    } else {
        passes = Eq(self[baseState], 1) || Eq(self[baseState], 17) ||
                 (mounted && (Eq(self[substate_ATTACK], 35) || Eq(self[substate_ATTACK], 36)));
    }
    if (!passes) return false;
    flag = Deeper();
    if (IsTrue(flag)) {
        PlayerPause();
        Call(action_Attack_Success, 0);
    }
    // True means the attack rule applied, not that anything broke; flag carries that answer.
    return true;
}

// The turtle companion thrown by its partner: it rebounds, the thrower pauses.
bool DestructibleContact::ThrownTurtle() {
    if (!(IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]) && IsTrue(self[isTurtle]))) {
        return false;
    }
    flag = Deeper();
    if (IsTrue(flag)) {
        // Only the horizontal speed turns round. The pause is taken inside With because
        // PlayerPause acts on self, which would otherwise be the turtle.
        self[speed_H] = -self[speed_H];
        for (auto partner : With(self[otherPlayer])) PlayerPause();
    }
    return true;
}

// A player whose top lies inside a standing destructible.
bool DestructibleContact::FromInside() {
    // The side inset is 5 here against 1 for a head hit, so a player who barely reaches into the
    // block does not break it. A block that moves vertically is left out.
    if (!(Eq(Of(d)[speed_V], 0) && Gt(self[bbox_top], Of(d)[bbox_top]) && Lt(self[bbox_top], Of(d)[bbox_bottom]) &&
          Gt(self[bbox_right], Of(d)[bbox_left] + 5) && Lt(self[bbox_left], Of(d)[bbox_right] - 5))) {
        return false;
    }
    flag = 1;
    PlayerPause();
    return true;
}

void DestructibleContact::Break() {
    for (auto inst : With(d)) {
        self[noFlash] = !IsTrue(global[g::option_Gameplay_Flashes]);
        self[drawFlash] = 1;
        self[drawColour] = 16777215;
        if (IsTrue(self[tracker])) {
            // tracker holds an instance kept hidden until the break. It is activated and shown,
            // and takes its own sprite as mask so that it collides with the shape it is drawn
            // with.
            Call(fn::instance_activate_object, self[tracker]);
            for (auto hidden : With(self[tracker])) {
                self[visible] = 1;
                self[hide] = 0;
                self[mask_index] = self[sprite_index];
            }
        }
        Call(effect, Obj(c::oEffect), Spr(c::kSpriteDebris), self[x], self[bbox_bottom],
             global[g::layer_Water_Front] + 11, undefined, 0.66, 0, undefined);
    }
    // A direction of -1 tests false, so the effect goes to the left edge: for a box from 40 to 56,
    // it is at 66 when facing right and 30 when facing left.
    Val sideX = IsTrue(self[object_Direction]) ? Val(self[bbox_right] + 10) : Val(self[bbox_left] - 10);
    Val me = self[object_index];
    if (Ne(me, Obj(c::oHueTongue))) {
        Val lower = Ne(self[state_MOUNT_ID], noone) ? 5 : 0;
        Call(effect, Obj(c::oEffect), Spr(c::kSpriteImpact), sideX, self[y] + 7 + lower,
             global[g::layer_Water_Front] + 10, undefined, undefined, 0, undefined);
    }
    if (Eq(me, Obj(c::kBreakingShot)) || Eq(me, Obj(c::kBouncingShot)) || Eq(me, Obj(c::oHueTongue)) ||
        Eq(me, Obj(c::kOwnedShot)) || Eq(me, Obj(c::kFallingShot))) {
        // For projectiles the sound is played as the stage; any other breaker plays it as itself.
        for (auto stage : With(Obj(c::oStage))) Call(sfx_Play, Snd(c::kSoundBreak), 90, 0, 0.7);
    } else {
        Call(sfx_Play, Snd(c::kSoundBreak), 90, 0, 0.7);
    }
}

// ---- ceiling hooks ----

namespace {

// collision_Hook: run as the player, with the hook's id kept.
struct HookContact : kwl::Frame {
    // Needed because Run switches self to the player for the rest of the work, so the hook is
    // reached through this id.
    Val hook;
    void Run();
    void Grab();
    void Hold();
    void Release();
    bool ReleaseTest();
};

}  // namespace

// function collision_Hook(): self is the hook, other the player it touches.
KWL_ROUTINE_FRAME(kwl_Script_collision_Hook, HookContact, 0);

void HookContact::Run() {
    hook = self[id];
    for (auto p : With(other)) {
        if (Ne(self[state_MOUNT_ID], noone)) return;
        if (MEETS(self[x], self[y] - 6, Obj(c::kSolidFamily))) {
            // Solid ground 6 above the player blocks the hook for a while. Sign makes the count
            // step to 0 and stay there, so after 10 it takes ten calls with a clear ceiling before
            // Grab can go on.
            Of(hook)[ceilingGrab] = 10;
        } else {
            Of(hook)[ceilingGrab] -= Sign(Of(hook)[ceilingGrab]);
            Grab();
        }
        // Tested after Grab, so a catch made in this call can go straight on to Hold. A player who
        // touches the hook without hanging puts it back to state 0 with facesPlayer positive.
        if (Eq(self[baseState], 19)) {
            Hold();
        } else if (IsTrue(self[isPlayer])) {
            for (auto h : With(hook)) {
                Call(set_State, 0);
                self[facesPlayer] = Abs(self[facesPlayer]);
            }
            if (Not(self[isMultiplayer])) Call(camera_SnapToPlayer, 1, 1, undefined, undefined, 1);
        }
    }
}

// Pulls the player towards the hook's centre; catches it once level with it.
void HookContact::Grab() {
    bool canGrab = true;
    if (IsTrue(self[isDuck]) && IsTrue(self[substate_THROW_PLAYER]) && Eq(Of(hook)[baseState], 19)) canGrab = false;
    // wasHook is set on every throw and release, which keeps the player from catching the same
    // hook again while it is still in reach.
    if (!canGrab || IsTrue(self[wasHook]) || IsTrue(self[wasImpacting]) || IsTrue(self[pause_Piggyback_Throw]) ||
        Eq(Of(hook)[image_alpha], 0) || Eq(Of(hook)[state_GRABBED_ID], self[id]) || IsTrue(Of(hook)[ceilingGrab])) {
        return;
    }
    if (Not(self[isPlayer])) {
        Val partner = self[otherPlayer];
        if (!(IsTrue(Of(partner)[isDuck]) && IsTrue(Of(partner)[substate_THROW_PLAYER]))) return;
    }
    if (IsTrue(self[isPlayer]) && Eq(self[baseState], 1) && Le(self[speed_V], self[gravity_Strength])) canGrab = false;
    // An attacking player is refused unless an attack charge is held.
    if (!canGrab && Not(self[hold_Attack_Charge])) return;
    if (Lt(self[speed_V], -1.5)) return;
    Val pcx = self[bbox_left] + (self[bbox_right] - self[bbox_left]) * 0.5;
    Val pcy = self[bbox_top] + (self[bbox_bottom] - self[bbox_top]) * 0.5;
    Val hcx = Of(hook)[bbox_left] + (Of(hook)[bbox_right] - Of(hook)[bbox_left]) * 0.5;
    Val hcy = Of(hook)[bbox_top] + (Of(hook)[bbox_bottom] - Of(hook)[bbox_top]) * 0.5;
    // Resets the player's actions and speed just while the hook is free. If someone already hangs
    // on it, a second player keeps its motion while being pulled in.
    if (Ne(Of(hook)[baseState], 19)) {
        Call(reset_Walk);
        Call(reset_Piggyback, undefined, 0);
        Call(reset_Glide);
        Call(reset_Attack);
        Call(reset_DropDash);
        Call(reset_GroundPound);
        self[speed_H] = 0;
        self[speed_V] = 0;
    }
    if (Eq(self[baseState], 19) || IsTrue(self[wasImpacting])) return;
    // The pull is at most 2 per call sideways but the full distance vertically. dy keeps the
    // distance from before the move: a player 10 below is brought level without a catch, and a
    // later call with dy at 4 or less catches it.
    Val dx = Clamp(Abs(hcx - pcx), 0, 2);
    Val dy = Abs(hcy - pcy);
    self[x] += Sign(hcx - pcx) * dx;
    self[y] += Sign(hcy - pcy) * dy;
    if (Gt(dy, 4)) return;
    Call(sfx_Play, Snd(c::kSoundGrab), 80, 0, 0.3);
    self[state_GRABBED_ID] = hook;
    Call(set_State, 19);
    self[hold_Attack_Charge] = 0;
    Call(reset_Walk);
    Val facing = self[object_Direction];
    for (auto h : With(hook)) {
        Call(set_Direction, facing, facing);
        self[isThrow_Timer] = 15;
        // The sign of facesPlayer marks the hook as held: negative from here on, and positive
        // again in Run once the player no longer hangs.
        self[facesPlayer] = -Abs(self[facesPlayer]);
    }
    Call(set_LastGroundY, undefined, Of(hook)[origin_Y]);
}

// Keeps the hanging player at the hook; the hook drops, falls or throws it.
void HookContact::Hold() {
    self[x] = Of(hook)[x];
    self[y] = Of(hook)[y] - self[isDead] * 4;
    if (IsTrue(self[isPlayer]) && Not(self[isMultiplayer])) {
        Val snap = Of(hook)[noSnap];
        if (Eq(snap, 9999)) {
            Call(camera_SnapToPlayer, 1, 1);
            Call(set_LastGroundY);
        } else if (Eq(snap, 1)) {
            Call(camera_SnapToPlayer, 1, 1, undefined, undefined, 1);
        } else if (Eq(snap, 2) || IsTrue(Of(hook)[isFall])) {
            Call(camera_SnapToPlayer, 1, 1);
        } else {
            Call(camera_SnapToPlayer, 1, 1, Of(hook)[origin_X], Of(hook)[origin_Y]);
        }
    }
    // Taken before With(hook) changes self; inside that loop the player is other.
    Val pid = self[id];
    for (auto h : With(hook)) {
        // Runs once per hold, as the hook enters state 19: it records who holds it and starts the
        // drop timer.
        if (Ne(self[baseState], 19)) {
            Call(set_State, 19);
            Call(reset_Walk);
            self[state_GRABBED_ID] = pid;
            self[isTurning] = 0;
            self[isDrop_Timer] = self[dropTimer];
        }
        if (Eq(self[noSnap], 9999) || Eq(self[move_Pattern], 1) || Eq(self[move_Direction], 1)) {
            Val facing = self[object_Direction];
            for (auto p : With(other)) Call(set_Direction, facing, facing);
        }
        // Only the recorded holder drives the timers and the throw. With two players hanging, the
        // second would otherwise count them down again.
        if (Ne(self[state_GRABBED_ID], pid)) continue;
        if (IsTrue(self[isDrop])) {
            if (IsTrue(self[isDrop_Timer])) {
                self[isDrop_Timer] -= 1;
            } else {
                for (auto p : With(other)) {
                    Call(set_State, 0);
                    Call(set_LastGroundY, undefined, self[y] + 30);
                }
                Call(set_State, 0);
                self[sfx_Action] = Call(sfx_Play, Snd(c::kSoundRelease), 80, 0, 0.3, self[sfx_Action]);
            }
        }
        if (IsTrue(self[isFall])) {
            self[move_Direction] = 2;
            // From rest the fall gains 0.1 per call and reaches its limit of 1 after ten calls.
            self[move_Speed] = Clamp(self[move_Speed] + 0.1, -1.5, 1);
        }
        if (IsTrue(self[isThrow])) {
            // Grab sets this timer to 15, so the throw comes on the sixteenth call that gets here.
            if (IsTrue(self[isThrow_Timer])) {
                self[isThrow_Timer] -= 1;
            } else {
                self[sfx_Action] = Call(sfx_Play, Snd(c::kTurtleThrowSound), 80, 0, 0.8, self[sfx_Action]);
                self[isThrowing] = 1;
                self[image_index] = 0;
                Call(set_State, 0);
                for (auto p : With(other)) {
                    self[wasHook] = self[wasClimbing_H_Window];
                    Call(set_LastGroundY, 50);
                    self[onGround] = 0;
                    // State 4 is also the mark by which Release knows the player was thrown, and
                    // so leaves the launch speed below alone.
                    Call(set_State, 4);
                    self[hold_Jump] = self[hold_Jump_Window];
                    if (IsTrue(self[isPlayer])) {
                        self[speed_V] = -7.4;
                        if (Not(self[isMultiplayer])) Call(camera_SnapToPlayer, 1, 1, undefined, self[y] - 50);
                    } else {
                        self[speed_V] = -7;
                    }
                }
            }
        }
    }
    if (ReleaseTest()) {
        Call(set_State, 0);
        for (auto h : With(hook)) {
            Call(set_State, 0);
            self[sfx_Action] = Call(sfx_Play, Snd(c::kSoundRelease), 80, 0, 0.3, self[sfx_Action]);
        }
    }
    Release();
}

// Ground or a ceiling at the hanging player lets it go; while the hook rises
// only what is above counts.
bool HookContact::ReleaseTest() {
    // y grows downwards, so this holds while the hook is still or sinking. A rising hook skips the
    // three tests below it, or it could drop the player on the very ground it is lifting it from.
    if (Le(Of(hook)[last_Y], Of(hook)[y])) {
        if (MEETS(self[x], self[y] + 10, Obj(c::pCannon))) return true;
        if (MEETS(self[x], self[y], Obj(c::oWater))) return true;
        if (MEETS(self[x], self[y] + 20, Obj(c::kSolidFamily)) && !MEETS(self[x], self[y] + 15, Obj(c::oWater))) return true;
    }
    return MEETS(self[x], self[y] - 6, Obj(c::kSolidFamily)) || MEETS(self[x], self[y] - 5, Obj(c::pCannon));
}

// The hop of a player let go in this call (a throw launches it instead).
void HookContact::Release() {
    // Base state 19 means the player still hangs and state 4 that it was thrown. Anyone else was
    // let go and gets twice the hook lock-out of a throw, with a small hop of -2, or -1 for a
    // companion.
    if (Eq(self[state], 4) || Eq(self[baseState], 19)) return;
    self[wasHook] = self[wasClimbing_H_Window] * 2;
    if (IsTrue(self[isPlayer])) {
        self[speed_V] = -2;
        self[hold_Jump] = self[hold_Jump_Window];
        Call(set_State, 4);
    } else {
        self[speed_V] = -1;
    }
}

// ---- collectibles ----

// function collision_Collectible(collector, source = -4): self is the
// collectible; the collector an instance, or an object whose every instance
// collects.
KWL_ROUTINE(kwl_Script_collision_Collectible, 2) {
    Val collector = arg(0);
    Val source = arg(1, noone);
    if (Eq(collector, Obj(c::oHueTongue))) {
        // The tongue collects for the player in its tracker, and the knockable enemy for the one
        // named in collisionSuccess. Without such a name the first player collects, or the second
        // if the first is dead.
        collector = Of(Obj(c::oHueTongue))[tracker];
    } else if (Eq(collector, Obj(c::kKnockable))) {
        if (IsTrue(self[collisionSuccess])) collector = self[collisionSuccess];
        else if (IsTrue(Of(Obj(c::kPlayerOne))[isDead])) collector = Obj(c::kPlayerTwo);
        else collector = Obj(c::kPlayerOne);
    }
    if (Not(Call(fn::instance_exists, collector))) return;
    // Copied because self is the collector inside the loop.
    Val collectibleY = self[y];
    for (auto who : With(collector)) {
        Val kind = other[object_index];
        if (IsTrue(global[g::pause_All]) || IsTrue(global[g::pause_Player])) continue;
        if (IsTrue(self[checkpointLockout]) && Ne(kind, Obj(c::oCheckpoint))) continue;
        Val collectorObject = self[object_index];
        // A companion collects just while its partner is throwing it.
        if (Not(self[isPlayer]) &&
            !(IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]))) {
            continue;
        }
        bool bounces = Eq(kind, Obj(c::oCheckpoint)) || Eq(kind, Obj(c::oHeal));
        if (IsTrue(self[isPlayer]) && IsTrue(self[isDying]) && bounces) {
            // Once in base state 16 the player is not turned again, or it would flip on each call
            // while touching. Above the item, at y 80 against 100, the vertical speed becomes -1
            // and carries it up and away.
            if (Ne(self[baseState], 16)) {
                Call(set_Direction, -self[object_Direction]);
                self[speed_H] = -self[speed_H];
                self[speed_V] = Sign(self[y] - collectibleY);
                Call(set_State, 16);
                self[state_DEFLECT_REMAINING] = 9999;
                Call(sfx_Play, Snd(c::kSoundDeflect), 100, 0, 0.4);
            }
            continue;
        }
        if (IsTrue(self[isDying]) || IsTrue(self[isDead])) continue;
        bool assist = IsTrue(global[g::option_Assist_Death_Collectible]);
        // The assist and modifier 74 hurt even an invincible collector, while modifier 80 spares
        // one. The item is not collected in this case, because the branch below ends in continue.
        bool hurts = assist || IsTrue(Call(modifier_Check, 74)) ||
                     (IsTrue(Call(modifier_Check, 80)) && Not(self[invincibility]));
        if (hurts && !bounces && Not(other[intangible])) {
            self[isExposed] = self[isCompanion];
            bool severe = (Eq(self[state_MOUNT_ID], noone) &&
                           (IsTrue(global[g::isSoulLinked]) || IsTrue(global[g::option_Assist_SoulLink]))) ||
                          IsTrue(global[g::option_Assist_Death_Collectible]) || IsTrue(Call(modifier_Check, 74));
            Call(player_Damage, severe);
            continue;
        }
        for (auto item : With(other)) {
            // Set before the event is performed, since the event takes no argument; the moon coin
            // code below also finds the collector through it.
            self[collisionTarget] = collectorObject;
            if (Not(Call(player_CanCollide, collectorObject))) continue;
            Call(clear_Broke);
            if (IsTrue(Call(fn::object_is_ancestor, kind, Obj(c::pCollectible)))) {
                EventPerform(2, 0);
                if (IsTrue(global[g::isBonus]) && Eq(kind, Obj(c::oMoonCoin)) && IsTrue(self[bonus_ObjectiveMet])) {
                    for (auto target : With(self[collisionTarget])) {
                        if (IsTrue(global[g::gameplay_Player_Multi])) {
                            for (auto partner : With(self[otherPlayer])) {
                                if (IsTrue(self[isPlayer])) Call(player_WarpToOtherPlayer);
                            }
                            if (IsTrue(self[isPlayer])) Call(tradeControl, 0);
                        }
                        Call(reset_Walk);
                        self[speed_H] = 0;
                        Call(cutscene, 1, 1);
                    }
                }
            }
            if (Eq(kind, Obj(c::oCoin_Cluster))) {
                for (auto stage : With(Obj(c::oStage))) {
                    if (Eq(source, noone)) self[coinPlayer] = collectorObject;
                    else self[coinPlayer] = source;
                    // Adds to what is still waiting, so two clusters taken together give 10 coins.
                    self[coinSpawn] += 5;
                    self[coinCountdown] = 1;
                    for (auto cluster : With(other)) Call(object_Destroy);
                }
            }
            // A soul link lets the heal work even where the assist option or modifier 3 would
            // remove it.
            if (Eq(kind, Obj(c::oHeal)) && Not(self[isActive]) &&
                (IsTrue(global[g::isSoulLinked]) ||
                 (Not(global[g::option_Assist_Heal_Remove]) && Not(Call(modifier_Check, 3))))) {
                if (IsTrue(self[regenerates]) && Not(Call(player_BothAlive))) self[regenerating] = 1;
                // The result of player_Heal becomes isActive, so a heal that did nothing stays
                // unused and can be tried again.
                self[isActive] = Call(player_Heal, collectorObject, undefined, undefined, self[save]);
                if (IsTrue(self[isActive])) {
                    self[sprite_index] = Spr(c::kSpriteHealUsed);
                    self[image_index] = 0;
                }
            }
        }
    }
}

// ---- player projectiles ----

// function collision_Projectile_Player(impact = 1, second = 0, showImpact = 1, quiet = 0):
// a player projectile's reaction to a hit, by its object.
KWL_ROUTINE(kwl_Script_collision_Projectile_Player, 4) {
    Val impact = arg(0, 1);
    Val second = arg(1, 0);
    Val showImpact = arg(2, 1);
    Val quiet = arg(3, 0);
    // Half the usual cool-down. This and the screen shake apply to every projectile, including
    // those with no branch below.
    self[collisionPause] = self[collisionPause_Window] * 0.5;
    Call(screenshake_Impact);
    Val me = self[object_index];
    Val gain = IsTrue(quiet) ? 0 : 1;
    if (Eq(me, Obj(c::kBouncingShot))) {
        Call(effect_Impact_Attack, undefined, 15);
        // Bounces back at about two thirds of its speed: 5 becomes -3.3.
        self[speed_H] *= -0.66;
        self[speed_V] = -0.5;
        Call(sfx_Play, Snd(c::kSoundShotBounce), 100, 0, gain);
        return;
    }
    if (Eq(me, Obj(c::kOwnedShot))) {
        // The pause and sprite changes go to the owner in tracker, not to the shot. An impact of 0
        // skips the pause; 0.25 gives ceil(2.5), which is 3 frames.
        for (auto owner : With(self[tracker])) {
            if (IsTrue(quiet)) {
                Call(sfx_Play, Snd(c::kSoundShotQuiet), 100, 0, 0.2, undefined, undefined, undefined, 1);
            } else {
                Call(sfx_Play, Snd(c::kSoundThrowStrike), 100, 0, 0.8);
            }
            if (Ne(impact, 0)) {
                Call(pause_Target, 1, second, 0);
                self[pause_Impact] = Call(fn::ceil, impact * 10);
                Call(camera_UndoMovement);
            }
            self[object_Sprite] = 1;
            self[wasGliding] = 18;
        }
        return;
    }
    if (Eq(me, Obj(c::oHueTongue))) {
        // Turns an extending tongue back. A returning tongue has a negative direction, which tests
        // false, so a second hit does not send it out again.
        if (IsTrue(self[tongueDirection])) {
            self[tongueDirection] = -self[tongueDirection];
            self[tonguePause] = 0;
        }
        if (IsTrue(showImpact)) Call(effect_Impact_Attack, self[object_Direction] * 5, 15);
        if (Ne(impact, 0)) {
            for (auto owner : With(self[tracker])) {
                Call(pause_Target, 1, second, 0);
                self[pause_Impact] = Call(fn::ceil, impact * 10);
                Call(camera_UndoMovement);
            }
        }
    }
    // Shared by the tongue, which falls through from the branch above, and the falling shot.
    if (Eq(me, Obj(c::oHueTongue)) || Eq(me, Obj(c::kFallingShot))) {
        self[direction_V] = 0;
        Call(sfx_Play, Snd(c::kSoundScreech), 100, 0, IsTrue(quiet) ? 0 : 0.8);
    }
}
