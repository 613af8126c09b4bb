// The Devidoza avatar that the players steer in the storm fight: its state at
// creation, the rumble of every living player's pad, and its end step, in
// which the controls of all living players act on the one avatar (slide left
// and right around its start, dive to the bottom of its range and rise back,
// fire at the storm) and which sinks it once it is defeated.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Hit points at the start; a dirt ball takes one.
constexpr double kHitPoints = 4;
// Cooldown after a shot; a larger attack timer is the wind-up.
constexpr double kAttackDelay = 36;
// Steps of locked input after reaching a dive target.
constexpr double kDiveDelay = 3;
// The timer value that requests a shot or a dive; timers never count past it.
constexpr double kRequest = 9999;
// How far the avatar slides either side of its start.
constexpr double kSlideRange = 30;
// Pixels per step on the way down and on the way up.
constexpr double kDiveSpeed = 3;
constexpr double kRiseSpeed = 2;
// How far below the room a defeated avatar sinks.
constexpr double kSinkDepth = 60;
// Where the shot leaves, from the avatar's origin, and its speed.
constexpr double kShotX = 12;
constexpr double kShotY = -12;
constexpr double kShotSpeed = 2.9;
// The frame of the attack pose at which the shot leaves.
constexpr double kShotFrame = 2;
// Tentacle animation speed, as an index of FPS (frames per second).
constexpr int kTentacleFps = 12;
// Tentacles, from the body's draw position.
constexpr double kBackTentacleX = 25;
constexpr double kBackTentacleY = -5;
constexpr double kFrontTentacleX = -25;
constexpr double kFrontTentacleY = -2;

// The hat drawn over each pose.
struct PoseHat {
    int32_t pose;
    int32_t hat;
};
constexpr PoseHat kHats[] = {
    {a::kSpriteDevidozaAvatarBase, a::kSpriteDevidozaHatBase},
    {a::kSpriteDevidozaAvatarHurt, a::kSpriteDevidozaHatHurt},
    {a::kSpriteDevidozaAvatarEnter1, a::kSpriteDevidozaHatEnter1},
    {a::kSpriteDevidozaAvatarEnter2, a::kSpriteDevidozaHatEnter2},
    {a::kSpriteDevidozaAvatarAttack, a::kSpriteDevidozaHatAttack},
};

class AvatarEndStep : public kwl::Frame {
public:
    void Run();

private:
    void Controls();
    void ReadPlayers();
    void Shoot();
    void Travel();
    void Finish();
    Val Countdown(const Val& timer) { return Clamp(timer - 1, 0, kRequest); }

    bool canAttack = false;
    bool canMove = false;
    Val inputH = 0;
    Val inputV = 0;
};

void AvatarEndStep::Run() {
    if (IsTrue(Call(fn::instance_exists, Obj(a::oMenu)))) return;
    if (IsTrue(global[g::pause_All])) {
        if (IsTrue(self[isActive])) Call(pause_ImpactHandler);
        return;
    }
    Call(squish_Return);
    Call(hover_Update);
    Call(emitter_Position);
    self[drawFlashes] = self[drawFlashes] - Sign(self[drawFlashes]);
    if (Le(self[hp], 0) || Ge(self[twister], 2)) {
        // Defeated: the hurt pose loops and the avatar sinks out of the room.
        self[collisionPause2] = 0;
        self[y] = Clamp(self[y] + 1, 0, self[room_height] + kSinkDepth);
    } else {
        if (Le(self[hp], 1)) self[twister] = 1;
        if (IsTrue(self[isActive])) Controls();
    }
    Finish();
}

void AvatarEndStep::Controls() {
    self[pause_Action] = Countdown(self[pause_Action]);
    self[pause_Action2] = Countdown(self[pause_Action2]);
    self[collisionPause] = Countdown(self[collisionPause]);
    canAttack = Eq(self[pause_Action], 0);
    canMove = Eq(self[pause_Action2], 0);
    ReadPlayers();
    self[x] = Clamp(self[x] + inputH, self[origin_X] - kSlideRange, self[origin_X] + kSlideRange);
    if (Eq(self[pause_Action], kRequest)) {
        self[sprite_index] = Spr(a::kSpriteDevidozaAvatarAttack);
        self[image_index] = 0;
        self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundDevidozaAttack), 100, 0, 0.4, self[sfx_Action]);
    }
    if (Eq(self[pause_Action2], kRequest)) Call(sfx_Play, Snd(a::kSoundDevidozaDive), 100, 0, 1.25);
    if (Gt(self[pause_Action], self[attackDelay]) && Eq(self[sprite_index], Spr(a::kSpriteDevidozaAvatarAttack)) &&
        Ge(self[image_index], kShotFrame)) {
        Shoot();
    }
    Travel();
}

// Every living player's controls, in the runner's order; the first player
// with input on an axis sets that axis for the step.
void AvatarEndStep::ReadPlayers() {
    for (auto rider : With(Obj(a::pPlayer))) {
        if (IsTrue(global[g::player_isDead][self[player]])) continue;
        if (!canMove) {
            self[hold_Down_Lock] = 0;
            self[hold_Up_Lock] = 0;
            continue;
        }
        if (Eq(inputH, 0)) inputH = self[act_Right] - self[act_Left];
        if (Eq(inputV, 0)) inputV = self[act_Down] - self[act_Up];
        if (!canAttack) continue;
        if (IsTrue(self[act_Attack]) && Ne(other[diveYTarget], other[diveYBottom]) &&
            !Eq(other[sprite_index], Spr(a::kSpriteDevidozaAvatarHurt))) {
            if (Not(self[hold_Attack_Lock])) {
                other[pause_Action] = kRequest;
                self[hold_Attack_Lock] = 1;
            }
            continue;
        }
        self[hold_Attack_Lock] = 0;
        const bool down = IsTrue(self[act_Down]);
        if (!((down && Not(self[hold_Down_Lock])) || (IsTrue(self[act_Up]) && Not(self[hold_Up_Lock])))) continue;
        if (down) {
            if (Ne(other[diveYTarget], other[diveYBottom])) {
                other[diveYTarget] = other[diveYBottom];
                other[pause_Action2] = kRequest;
                self[hold_Down_Lock] = 1;
            }
        } else if (Ne(other[diveYTarget], other[diveYTop])) {
            other[diveYTarget] = other[diveYTop];
            other[pause_Action2] = kRequest;
            self[hold_Up_Lock] = 1;
        }
    }
}

// The shot leaves toward the storm; with up held it takes the rising bob.
void AvatarEndStep::Shoot() {
    Val shot = Call(action_Shoot, Obj(a::kAvatarShot), 1, kShotSpeed, self[x] + kShotX, self[y] + kShotY,
                    self[depth] - 10, undefined, 0);
    if (Eq(inputV, -1)) {
        for (auto bullet : With(shot)) {
            self[move_Direction] = 1;
            self[hover_Timer_Max] = -1;
            self[hover_Timer_Speed] = -0.8;
            self[alarm][0] = 12;
        }
    }
    self[pause_Action] = self[attackDelay];
    CallMethod(self[vibrateController]);
}

// Toward the dive target, faster down than up; arriving locks input briefly.
void AvatarEndStep::Travel() {
    const double speed = Eq(self[diveYTarget], self[diveYBottom]) ? kDiveSpeed : kRiseSpeed;
    self[y] = Clamp(self[y] + Sign(self[diveYTarget] - self[y]) * speed, self[diveYTop],
                   self[diveYBottom]);
    if (Eq(self[y], self[diveYTarget]) && Gt(self[pause_Action2], self[diveDelay])) {
        if (Eq(self[diveYTarget], self[diveYTop])) Call(sfx_Play, Snd(a::kSoundDevidozaTop), 100, 0, 1);
        self[pause_Action2] = self[diveDelay];
    }
}

// Hat, tentacle animation and the draw values, in every running step.
void AvatarEndStep::Finish() {
    for (const PoseHat& h : kHats) {
        if (Eq(self[sprite_index], Spr(h.pose))) {
            self[hatSprite] = Spr(h.hat);
            break;
        }
    }
    self[tentacleFrame] += global[g::FPS][kTentacleFps];
    if (Ge(self[tentacleFrame], self[tentacleFrames])) self[tentacleFrame] = 0;
    self[drawOffset_X] = self[x] + self[visualOffset_X];
    self[drawOffset_Y] = self[y] + self[visualOffset_Y];
    self[drawSquish_X] = self[squish_XScale];
    self[drawSquish_Y] = self[squish_YScale];
    self[tBX] = self[drawOffset_X] + kBackTentacleX;
    self[tBY] = self[drawOffset_Y] + kBackTentacleY;
    self[tFX] = self[drawOffset_X] + kFrontTentacleX;
    self[tFY] = self[drawOffset_Y] + kFrontTentacleY;
}

}  // namespace

// Every living player's pad rumbles.
KWL_ROUTINE_NAMED(devidozaAvatar_Vibrate, "kwl_Script_vibrateController@kwl_Object_oPlayer_Devidoza_Create_0", 0) {
    for (auto rider : With(Obj(a::pPlayer))) {
        if (IsTrue(global[g::player_isDead][self[player]])) continue;
        Call(gamepad_Vibrate, 0.5, 0.5, 0.3);
    }
}

KWL_EVENT(kwl_Object_oPlayer_Devidoza_Create_0) {
    Call(object_Variables);
    self[move_Direction] = 0;
    Call(hover_Start, 0.1, undefined, 1);
    Call(emitter_Create);
    Call(enemy_Variables, undefined);
    self[hatSprite] = Spr(a::kSpriteDevidozaHatBase);
    self[tentacleSprite_Back] = Spr(a::kSpriteTentacleEmpty);
    self[tentacleSprite_Front] = Spr(a::kSpriteTentacleEmpty);
    self[tentacleFrame] = 0;
    self[tentacleFrames] = Call(fn::sprite_get_number, Spr(a::kSpriteTentacleEmpty));
    self[pause_Action] = 0;
    self[pause_Action2] = 0;
    self[attackDelay] = kAttackDelay;
    self[diveDelay] = kDiveDelay;
    self[diveYTop] = self[y];
    self[diveYBottom] = self[y];
    self[diveYTarget] = self[y];
    self[hp] = kHitPoints;
    self[twister] = 0;
    self[vibrateController] = Method(devidozaAvatar_Vibrate);
}

KWL_EVENT_FRAME(kwl_Object_oPlayer_Devidoza_Step_2, AvatarEndStep);
