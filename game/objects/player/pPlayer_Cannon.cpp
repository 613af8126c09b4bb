// The player parent's contact with a cannon: the whole player side of
// cannons. A cannon that is not firing pulls every player into its seat and
// holds them there; a manual cannon fires on a fresh press of jump at an
// allowed aim, an automatic one counts down once its aim reaches the end of
// its swing; the shot launches the players and locks the cannon for a while.
// The flight itself belongs to the player update.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

using game::assets::pPlayer;
using game::assets::pCannon;
using game::assets::oEffect;
// The holder of the file-select room's erase flag, whose alarm the shot sets
// in rooms of the front end.
using game::assets::oCutscene_Title;
using game::assets::kSoundCannonEnter;
using game::assets::kSoundShot;

// Player states: held in a cannon, launched, and two a cannon ignores.
constexpr int32_t kStateHeld = 7;
constexpr int32_t kStateLaunched = 8;
constexpr int32_t kStateLanding = 9;
constexpr int32_t kStateNoCannon = 40;

// The muzzle flash: the first layer and the second (diagonal and straight aim).
struct Flash {
    int32_t first, diagonal, straight;
};
constexpr Flash kFlashAuto{game::assets::kSpriteFlashAuto, game::assets::kSpriteFlashAutoDiagonal,
                           game::assets::kSpriteFlashAutoStraight};
constexpr Flash kFlashManual{game::assets::kSpriteFlashManual, game::assets::kSpriteFlashManualDiagonal,
                             game::assets::kSpriteFlashManualStraight};

// Frames of contact before an early stage prompts for the jump button.
constexpr int32_t kPromptDelay = 120;
constexpr int32_t kPromptButton = 157;
// Stages up to this number prompt.
constexpr int32_t kLastPromptStage = 5;

// One contact: self the player, other the cannon.
struct PlayerInCannon : kwl::Frame {
    void Run();
    void Countdown();
    void Shot();
    void MuzzleFlash();
    void Enter();
    void Hold();

    Val cannon;    // the touched cannon
    Val touching;  // the touching player's id
    bool entered = false;  // an instance came into the cannon this frame
};

void PlayerInCannon::Run() {
    cannon = other[id];
    if (IsTrue(global[g::mothMode][0])) return;
    entered = false;
    if (IsTrue(global[g::pause_Player]) || IsTrue(other[ignorePlayer]) || IsTrue(other[reFireDelay])) return;
    if (IsTrue(self[isPlayer]) && Not(self[isDead])) Countdown();
    // A player neither launched nor landing ends the cannon's shot window.
    if (IsTrue(self[isPlayer]) && Ne(self[baseState], kStateLaunched) && Ne(self[state], kStateLanding)) {
        other[isFiring] = 0;
    }
    // The player in control may use it, and the turtle its partner throws in.
    bool mayUse = IsTrue(self[isPlayer]) || (IsTrue(self[isCompanion]) && IsTrue(self[isTurtle]) &&
                                             IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]));
    if (Eq(self[baseState], kStateNoCannon) || !mayUse) return;
    // Only one cannon holds the players at a time.
    for (auto each : With(Obj(pCannon))) {
        if (Ne(self[id], cannon) && IsTrue(self[isActive])) return;
    }
    touching = self[id];
    if (Not(other[isFiring]) && Ne(self[baseState], kStateLaunched)) {
        other[isActive] = 1;
        for (auto held : With(cannon)) {
            for (auto each : With(Obj(pPlayer))) Enter();
        }
        if (entered) {
            if (Eq(other[mute], 0) && Gt(global[g::stageType], 1)) {
                Call(sfx_Play, Snd(kSoundCannonEnter), 90, 0, undefined, undefined, undefined, undefined, undefined, undefined);
            }
            Call(player_ClearSounds);
            self[substate_ATTACK] = 0;
            self[state_BUCKET_ID] = -4;
            global[g::activeBucket] = 0;
            self[depth] = global[g::layer_Player] + self[isCompanion];
            Call(gamepad_Vibrate, 0.3, 0.3, 0.2);
            other[angle_MoveDelay] = 2;
            for (auto held : With(cannon)) Call(squish_Set, 1.25, 1.25);
        }
    }
    if (IsTrue(self[isDead])) return;
    Hold();
}

// The countdown of a live player's cannon: an automatic cannon counts only
// while its aim is at the end of its swing.
void PlayerInCannon::Countdown() {
    bool ready = Not(other[fire_Auto]) || Eq(other[angle_Current], other[angle_Finish]);
    if (Eq(other[fire_Countdown], 0) || !ready) return;
    other[fire_Countdown] -= 1;
    if (Eq(other[fire_Countdown], 0)) Shot();
}

// The shot: every player launched, the touching one given the direction and
// distance of the launch; flash, sound and shake; the cannon locked.
void PlayerInCannon::Shot() {
    for (auto each : With(Obj(pPlayer))) Call(set_State, kStateLaunched);
    if (Ge(global[g::stageType_OnEntry], 4)) Call(camera_SnapToPlayer, 1, 1, undefined, undefined, 1, undefined);
    Call(reset_Walk);
    Call(reset_Actions);
    other[isFiring] = other[isFiring_Window];
    self[substate_CANNON_POUNDLOCK] = 9;
    self[onGround] = 0;
    self[substate_CANNON_GROUNDLOCK] = other[groundLock];
    self[fire_Distance] = 0;
    self[fire_Distance_Max] = other[fire_Distance];
    self[fire_Direction_H] = other[fire_Direction_H];
    self[fire_Direction_V] = other[fire_Direction_V];
    if (Ne(other[fire_Direction_H], 0)) Call(set_Direction, self[fire_Direction_H], self[fire_Direction_H]);
    if (Ne(other[forceDirection], 0)) Call(set_Direction, other[forceDirection], other[forceDirection]);
    self[state_CANNON_ID] = -4;
    self[cannon_Inertia_H] = 0;
    self[cannon_TrailTimer] = 4;
    // The screen kicks against the launch.
    if (Lt(other[mute], 2)) Call(screenshake_Impact, self[fire_Direction_H] * -4.5, self[fire_Direction_V] * -4.5);
    Call(gamepad_Vibrate, 1, 1, 0.2);
    MuzzleFlash();
    if (Lt(other[mute], 2)) {
        Call(sfx_Play, Snd(kSoundShot), 90, 0, 0.7, undefined, undefined, undefined, undefined, undefined);
    }
    other[directionSet] = 0;
    other[afterFire] = 1;
    other[reFireDelay] = 30;
    other[isAutofiring] = 0;
    other[isActive] = 0;
    other[angle_ReturnPause] = 20;
    for (auto held : With(cannon)) Call(squish_Set, 1.35, 1.35);
    if (Le(global[g::stageType], 1)) {
        for (auto holder : With(Obj(oCutscene_Title))) self[alarm][0] = 6;
    }
}

// Two flash layers at the muzzle, turned a quarter turn for each quarter
// turn of aim; the aim in sixteenths of a turn picks diagonal or straight.
void PlayerInCannon::MuzzleFlash() {
    Val q = other[angle_Current] / 22.5;
    bool diagonal = Eq(q, 2) || Eq(q, 6) || Eq(q, 10) || Eq(q, 14);
    const Flash& flash = IsTrue(other[fire_Auto]) ? kFlashAuto : kFlashManual;
    Val depthBelow = global[g::layer_Player] - 1;
    Val first = Call(effect, Obj(oEffect), Spr(flash.first), other[x], other[y] + 1, depthBelow, undefined, undefined,
                     undefined, undefined);
    Val second = Call(effect, Obj(oEffect), Spr(diagonal ? flash.diagonal : flash.straight), other[x], other[y] + 1,
                      depthBelow, undefined, undefined, undefined, undefined);
    for (Val turn = q; Gt(turn, 3); turn = turn - 4) {
        Of(first)[image_angle] += 90;
        Of(second)[image_angle] += 90;
    }
}

// One player instance comes into the cannon (self the instance, other the
// cannon): its actions cleared, its speed stopped and a seventh of the way
// to the seat closed, snapping onto it within 20 pixels; held in state 7.
void PlayerInCannon::Enter() {
    bool thrown = false;
    if (IsTrue(self[substate_THROW_PLAYER])) {
        if (Ne(self[state_MOUNT_ID], -4)) Call(player_Dismount);
        thrown = true;
    }
    Call(reset_PlayerState, 0, undefined, undefined, undefined, undefined, undefined, undefined, 0, undefined, undefined);
    Call(reset_Piggyback, 1, 1, 0);
    Call(reset_MountState);
    if (IsTrue(self[isPlayer]) && Eq(self[id], touching) && IsTrue(self[isMultiplayer_FreeRoam]) &&
        Not(Of(self[otherPlayer])[isDead])) {
        Call(tradeControl, 0);
    }
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[substate_THROW_PLAYER] = thrown ? 1 : 0;
    self[direction_V] = Sign(other[image_yscale]);
    Call(reset_Walk);
    Val dx = other[x] - self[x];
    Val dy = other[y] + 14 - self[y];
    self[x] += dx / 7;
    self[y] += dy / 7;
    if (Lt(Abs(dx), 20)) self[x] = other[x] + 1;
    if (Lt(Abs(dy), 20)) self[y] = other[y] + 12;
    if (Eq(self[state_MOUNT_ID], -4)) {
        // Partners apart: a moment of invincibility while the other is pulled in.
        Val partner = self[otherPlayer];
        if (Gt(Call(fn::point_distance, self[x], self[y], Of(partner)[x], Of(partner)[y]), 10) &&
            Lt(self[invincibility], 3)) {
            Call(set_Invincibility, 3);
            self[buffer_TagTeam] = 9999;
            self[hold_TagTeam_Lock] = 0;
        } else {
            if (Ge(self[buffer_TagTeam], 9999)) self[hold_TagTeam_Lock] = 0;
            self[buffer_TagTeam] = 0;
        }
    }
    if (Ne(self[baseState], kStateHeld)) {
        entered = true;
        other[lock_Cannon] = 1;
        other[fire_Lock] = 4.5;
        if (IsTrue(other[angle_Alternates])) other[angle_Delay] = other[angle_Speed] * 10;
    }
    self[onGround] = 1;
    Call(set_State, kStateHeld);
    self[fire_Distance] = 0;
    self[fire_Distance_Max] = 0;
    self[fire_Direction_H] = 0;
    self[fire_Direction_V] = 0;
    self[state_CANNON_ID] = other[id];
    if (Ge(global[g::stageType_OnEntry], 4)) Call(camera_SnapToPlayer, 1, 1, undefined, undefined, undefined, 1);
    Call(set_LastGroundY);
}

// The touching player sits in the cannon: jump hurries an automatic cannon
// and fires a manual one; an automatic cannon starts its countdown.
void PlayerInCannon::Hold() {
    if (IsTrue(other[fire_Auto]) && IsTrue(self[isPlayer]) && IsTrue(self[act_Jump]) && Not(other[removeHold])) {
        bool atEnd = Eq(other[angle_Current], other[angle_Start]) || Eq(other[angle_Current], other[angle_Finish]);
        const int32_t cut = atEnd ? 8 : 2;
        if (Gt(other[fire_Countdown], cut)) other[fire_Countdown] = cut;
    }
    if (Ne(self[baseState], kStateHeld)) return;
    if (Ne(other[fire_Lock], 0)) return;
    if (IsTrue(other[fire_Auto]) && Not(other[isAutofiring])) {
        other[isAutofiring] = 1;
        other[fire_Countdown] = other[fire_Countdown_Window];
        return;
    }
    if (Le(global[g::stageNumber], kLastPromptStage) && Not(other[fire_Auto])) {
        if (Lt(other[timeCollided], kPromptDelay)) {
            other[timeCollided] += 1;
        } else {
            Call(player_ButtonPrompt, kPromptButton, undefined, -40);
        }
    }
    if (IsTrue(other[fire_Auto])) return;
    if (IsTrue(self[act_Jump])) {
        // The jump that ended in the cannon must be let go first, and the
        // aim must be on a whole degree.
        if (IsTrue(other[lock_Cannon])) return;
        if (Ne(Call(fn::frac, other[angle_Current]), 0)) return;
        if (IsTrue(other[angle_Alternates]) || IsTrue(other[angle_Continuous]) ||
            Eq(other[angle_Current], other[angle_Start]) || Eq(other[angle_Current], other[angle_Finish])) {
            other[fire_Countdown] = 1;
        }
    } else {
        other[lock_Cannon] = 0;
    }
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_pPlayer_Collision_pCannon, PlayerInCannon);
