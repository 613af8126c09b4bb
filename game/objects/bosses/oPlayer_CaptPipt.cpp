// The Capt. Pipt avatar, which the players steer against the storm boss in
// one phase of the storm fight. The boss room places it and the fight's
// director switches it on (isActive) and off. While steered it runs and
// turns on the arena floor within the view, jumps with a boost while the jump
// is held, strikes forward, up and down (a downward strike bounces off the
// floor) and releases mice onto the arena; once its four hit points are gone
// it hops back and slides to a stop. Its contact methods, enemy contact,
// animation end and drawing are shared with the other avatar.
//
// The end step holds all of its behaviour from frame to frame; it ends by
// storing the drawing values, which are all the draw event reads.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/bosses/AvatarShared.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
using stage_events::Placed;

// The storm fight's arena floor, placed in the boss room: its top is the
// avatar's floor line, and the mice appear beside it.
constexpr int32_t kArenaFloor = 143907;
// The mouse enemy the avatar releases.
constexpr int32_t kMouse = a::kTrackReplacement;

constexpr double kHitPoints = 4;
// Frames before the first mouse (the counter starts this far below 0).
constexpr double kFirstMouseDelay = -90;
// The floor line without a floor: practically no floor at all.
constexpr double kNoFloor = 9999;
// The floor line lies this far below the floor's top.
constexpr double kFloorSink = 3;
// Vertical speed limits, and the jump (the double next to -4.2 on the zero
// side, which is what the fight's timing was tuned with).
constexpr double kMaxRise = -5.6;
constexpr double kMaxFall = 4;
constexpr double kJumpSpeed = -4.199999999999999;
// Frames of boost after a jump and after a bounce, and the boost per frame.
constexpr double kJumpBoost = 15;
constexpr double kBounceBoost = 5;
constexpr double kBoostStep = 0.15;
// How high above the view's top the avatar may go.
constexpr double kCeilingMargin = 40;
// How near the floor line a downward strike bounces.
constexpr double kBounceReach = 20;
// A landing faster than this squashes the avatar.
constexpr double kSquashSpeed = 1;
constexpr double kSquashX = 1.2, kSquashY = 0.8;
// The defeat: the hop back, and the slide's friction once on the floor.
constexpr double kDefeatHop = -2.8;
constexpr double kFriction = 0.95;
// Horizontal motion: the top speed, the turn-round and run accelerations,
// the braking, and the margin kept from the view's edges.
constexpr double kTopSpeed = 2.175;
constexpr double kReverseAccel = 0.2;
constexpr double kRunAccel = 0.1;
constexpr double kBraking = 0.1;
// Below this speed a released avatar stops at once.
constexpr double kStopSpeed = 0.2;
constexpr double kEdgeMargin = 10;
// Countdowns are kept within this range.
constexpr double kCountdownMax = 9999;
// A turn: the frames it takes, and the count at which the facing flips.
constexpr double kTurnFrames = 6;
constexpr double kTurnFlip = 3;
// The strike sound starts this far in, in seconds.
constexpr double kStrikeSoundStart = 0.12;
// The mice: at most this many alive, the counter a release needs per mouse
// alive, and how far beyond the floor's side and below its bottom they appear.
constexpr double kMaxMice = 3;
constexpr double kMouseInterval = 45;
constexpr double kMouseOffset = 20;
// The room-start event: event type other, subtype room start.
constexpr double kEventOther = 7;
constexpr double kRoomStart = 4;

struct AvatarEndStep : kwl::Frame {
    // The globals, read once at the start.
    Val pauseAll, viewX, viewX2, viewY, gravityNow;
    Val floorLine;
    Val startSprite;
    // The steering's values of this frame.
    Val canAct, canJump, inputH, inputV, jumpRequest, strikeRequest, rising, falling;

    void Run();
    void Defeat();
    void Play();
    void Steer();
    void Strike();
    void Turn();
    void SpawnMice();
    bool Showing(int32_t sprite) { return Eq(self[sprite_index], Spr(sprite)); }
    Val Countdown(const Val& v) { return Clamp(v - 1, 0, kCountdownMax); }
};

void AvatarEndStep::Run() {
    if (IsTrue(Call(fn::instance_exists, Obj(a::oMenu)))) return;
    pauseAll = global[g::pause_All];
    viewX = global[g::view_X];
    viewX2 = global[g::view_X2];
    viewY = global[g::view_Y];
    gravityNow = global[g::gravity];
    if (IsTrue(pauseAll)) {
        if (IsTrue(self[isActive])) Call(pause_ImpactHandler);
        return;
    }
    Call(squish_Return);
    Call(emitter_Position);
    self[drawFlashes] = self[drawFlashes] - Sign(self[drawFlashes]);
    floorLine = kNoFloor;
    if (IsTrue(Call(fn::instance_exists, Placed(kArenaFloor)))) {
        floorLine = Of(Placed(kArenaFloor))[bbox_top] + kFloorSink;
    }
    startSprite = self[sprite_index];
    if (Le(self[hp], 0)) {
        Defeat();
    } else if (IsTrue(self[isActive])) {
        Play();
    } else if (IsTrue(self[onGround]) &&
               (Showing(a::kSpritePiptAvatarRise) || Showing(a::kSpritePiptAvatarFall))) {
        self[sprite_index] = Spr(a::kSpritePiptAvatarStand);
    }
    self[speed_V] = Clamp(self[speed_V] + gravityNow, kMaxRise, kMaxFall);
    self[y] = Clamp(self[y] + self[speed_V], viewY - kCeilingMargin, floorLine);
    self[onGround] = Ge(self[y], floorLine) && Ge(self[speed_V], 0);
    if (Ge(self[y], floorLine - kBounceReach)) {
        if (IsTrue(self[onGround])) {
            if (Gt(self[speed_V], kSquashSpeed)) {
                self[squish_XScale] = kSquashX;
                self[squish_YScale] = kSquashY;
            }
            self[speed_V] = 0;
        } else if (Gt(self[speed_V], kSquashSpeed) && Showing(a::kSpritePiptAvatarStrikeDown)) {
            self[speed_V] = kJumpSpeed;
            self[speed_Jump_Add] = kBounceBoost;
        }
    }
    if (!Eq(self[sprite_index], startSprite)) self[image_index] = 0;
    self[image_xscale] = self[squish_XScale] * self[object_Direction];
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
    self[drawSquish_X] = self[image_xscale];
    self[drawSquish_Y] = self[squish_YScale];
}

// The first frame hops back against the facing; later frames slide, slowing
// once on the floor.
void AvatarEndStep::Defeat() {
    if (!Showing(a::kSpritePiptAvatarDefeat)) {
        self[sprite_index] = Spr(a::kSpritePiptAvatarDefeat);
        self[image_index] = 0;
        self[speed_H] = -self[object_Direction];
        self[speed_V] = kDefeatHop;
        return;
    }
    self[x] = Clamp(self[x] + self[speed_H], viewX + kEdgeMargin, viewX2 - kEdgeMargin);
    if (IsTrue(self[onGround])) {
        self[speed_V] = 0;
        self[speed_H] = self[speed_H] * kFriction;
    }
}

void AvatarEndStep::Play() {
    self[pause_Action] = Countdown(self[pause_Action]);
    self[pause_Action2] = Countdown(self[pause_Action2]);
    self[collisionPause] = Countdown(self[collisionPause]);
    // The players lose the avatar once the storm is down to its last phase.
    bool control = true;
    for (auto storm : With(Obj(a::oVirazStorm))) {
        if (Le(self[hp], self[hp2])) control = false;
    }
    if (control) {
        Steer();
    } else {
        self[speed_H] = self[speed_H] * kFriction;
    }
    self[speed_H] = Clamp(self[speed_H], -kTopSpeed, kTopSpeed);
    self[x] = Clamp(self[x] + self[speed_H], viewX + kEdgeMargin, viewX2 - kEdgeMargin);
    SpawnMice();
}

void AvatarEndStep::Steer() {
    // A held strike or jump of a living player blocks a new one: each needs
    // a fresh press. The locks are still those of the previous frame here.
    canAct = Not(self[pause_Action]);
    if (IsTrue(canAct)) {
        for (auto p : With(Obj(a::pPlayer))) {
            if (IsTrue(self[hold_Attack_Lock]) && !IsTrue(global[g::player_isDead][self[player]])) canAct = false;
        }
    }
    canJump = self[onGround];
    for (auto p : With(Obj(a::pPlayer))) {
        if (IsTrue(self[hold_Jump_Lock]) && !IsTrue(global[g::player_isDead][self[player]])) canJump = false;
    }
    inputH = 0;
    inputV = 0;
    jumpRequest = 0;
    strikeRequest = 0;
    // On each axis the first living player with an input decides; any living
    // player may jump or strike.
    for (auto p : With(Obj(a::pPlayer))) {
        if (IsTrue(global[g::player_isDead][self[player]])) continue;
        if (Eq(inputH, 0)) inputH = self[act_Right] - self[act_Left];
        if (Eq(inputV, 0)) inputV = self[act_Down] - self[act_Up];
        if (IsTrue(self[act_Jump])) {
            jumpRequest = 1;
            self[hold_Jump_Lock] = 1;
        } else {
            self[hold_Jump_Lock] = 0;
        }
        if (IsTrue(self[act_Attack])) {
            strikeRequest = 1;
            self[hold_Attack_Lock] = 1;
        } else {
            self[hold_Attack_Lock] = 0;
        }
    }
    if (IsTrue(jumpRequest) && IsTrue(canJump)) {
        self[speed_V] = kJumpSpeed;
        self[speed_Jump_Add] = kJumpBoost;
        Call(sfx_Play, Snd(a::kSoundPiptAvatarJump), 100, 0, 0.6, undefined, undefined, undefined, undefined,
             undefined);
    } else if (IsTrue(jumpRequest)) {
        // The jump held on from the press: one boost step while any lasts.
        for (auto p : With(Obj(a::pPlayer))) {
            if (!IsTrue(self[hold_Jump_Lock])) continue;
            Val boost = Sign(other[speed_Jump_Add]);
            other[speed_V] = other[speed_V] - boost * kBoostStep;
            other[speed_Jump_Add] = other[speed_Jump_Add] - boost;
            break;
        }
    } else {
        self[speed_Jump_Add] = 0;
    }
    self[mask_index] = Spr(a::kSpritePiptAvatarStand);
    rising = Lt(self[speed_V], 0);
    falling = !IsTrue(rising) && !IsTrue(self[onGround]);
    if (Eq(strikeRequest, 1) && IsTrue(canAct)) Strike();
    if (!Eq(inputH, 0)) {
        if (!Eq(Sign(self[speed_H]), inputH)) {
            self[speed_H] = self[speed_H] + kReverseAccel * inputH;
        } else {
            self[speed_H] = self[speed_H] + kRunAccel * inputH;
        }
    } else if (Gt(Abs(self[speed_H]), kStopSpeed)) {
        self[speed_H] = Sign(self[speed_H]) * (Abs(self[speed_H]) - kBraking);
    } else {
        self[speed_H] = 0;
    }
    if (!IsTrue(self[pause_Action])) Turn();
    if (IsTrue(self[isTurning]) || !IsTrue(canAct)) return;
    if (IsTrue(falling)) {
        self[sprite_index] = Spr(a::kSpritePiptAvatarFall);
    } else if (IsTrue(rising)) {
        self[sprite_index] = Spr(a::kSpritePiptAvatarRise);
    } else if (!Eq(inputH, 0)) {
        self[sprite_index] = Spr(a::kSpritePiptAvatarRun);
    } else {
        self[sprite_index] = Spr(a::kSpritePiptAvatarStand);
    }
}

// A strike faces the input at once, drops a turn in progress and lets its
// first contact through the contact guard; the pose keeps its own mask for
// this frame's collisions.
void AvatarEndStep::Strike() {
    canAct = false;
    self[collisionPause] = 0;
    self[isTurning] = 0;
    if (!Eq(inputH, 0)) Call(set_Direction, inputH, inputH);
    Val sound = Call(sfx_Play, Snd(a::kSoundPiptAvatarStrike), 100, 0, undefined, undefined, undefined, undefined, 1,
                     1.25);
    // The sound plays from a little way in. When no voice could be started
    // (the sound play gives -1) there is nothing to move, and moving it would
    // be reported as a runtime error: only a live voice is moved.
    if (IsTrue(Call(fn::audio_exists, sound))) Call(fn::audio_sound_set_track_position, sound, kStrikeSoundStart);
    bool grounded = IsTrue(self[onGround]);
    if (Eq(inputV, -1)) {
        self[sprite_index] = Spr(grounded ? a::kSpritePiptAvatarStrikeUp : a::kSpritePiptAvatarStrikeUpAir);
    } else if (Eq(inputV, 1) && !grounded) {
        self[sprite_index] = Spr(a::kSpritePiptAvatarStrikeDown);
    } else {
        self[sprite_index] = Spr(grounded ? a::kSpritePiptAvatarStrike : a::kSpritePiptAvatarStrikeAir);
    }
    self[mask_index] = self[sprite_index];
}

// A turn counts down from 6; the facing flips at 3 and the turning pose
// shows while the count lasts.
void AvatarEndStep::Turn() {
    if (IsTrue(self[isTurning])) {
        self[isTurning] = self[isTurning] - 1;
        if (Eq(self[isTurning], kTurnFlip)) {
            Val turned = -self[object_Direction];
            Call(set_Direction, turned, turned);
        }
        if (!IsTrue(self[isTurning])) return;
        if (IsTrue(falling)) {
            self[sprite_index] = Spr(a::kSpritePiptAvatarTurnFall);
        } else if (IsTrue(rising)) {
            self[sprite_index] = Spr(a::kSpritePiptAvatarTurnRise);
        } else {
            self[sprite_index] = Spr(a::kSpritePiptAvatarTurn);
        }
    } else if (!Eq(inputH, 0) && !Eq(self[object_Direction], inputH)) {
        self[isTurning] = kTurnFrames;
    }
}

// One mouse at a time, at most three alive, at longer intervals the more are
// about; each appears beyond a random side of the floor, facing the arena.
void AvatarEndStep::SpawnMice() {
    Val alive = 0;
    for (auto mouse : With(Obj(kMouse))) alive = alive + 1;
    if (Ge(alive, kMaxMice)) return;
    Val counter = self[mouseSpawner];
    self[mouseSpawner] = self[mouseSpawner] + 1;
    if (Lt(counter, kMouseInterval * alive)) return;
    Val direction = 1;
    Val side = 1 - 2 * IRandomRange(0, 1);
    Val spawnY = self[room_height];
    for (auto floor : With(Placed(kArenaFloor))) {
        direction = -side;
        if (Eq(side, 1)) {
            side = self[bbox_right] + kMouseOffset;
        } else {
            side = self[bbox_left] - kMouseOffset;
        }
        spawnY = self[bbox_bottom] + kMouseOffset;
    }
    Val mouse = Call(fn::instance_create_layer, side, spawnY, "Enemies"_s, Obj(kMouse));
    for (auto each : With(mouse)) {
        EventPerform(kEventOther, kRoomStart);
        Call(set_Direction, direction, direction);
        self[isSpawned] = 1;
        self[minigame_ChosenOne] = 1;
        self[accessoryVariants][0] = self[minigame_ChosenOne];
        self[destroyOnDespawn] = 1;
    }
    self[mouseSpawner] = 0;
}

}  // namespace

KWL_EVENT(kwl_Object_oPlayer_CaptPipt_Create_0) {
    Call(object_Variables);
    self[move_Direction] = 0;
    Call(hover_Start, 0.1, undefined, 1);
    Call(emitter_Create);
    Call(enemy_Variables, undefined);
    self[pause_Action] = 0;
    self[pause_Action2] = 0;
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[speed_Jump_Add] = 0;
    self[mouseSpawner] = kFirstMouseDelay;
    self[hp] = kHitPoints;
    self[attackOutcome] = Method(avatar_CaptPipt_attackOutcome);
    self[vibrateController] = Method(avatar_CaptPipt_vibrateController);
}

KWL_EVENT_FRAME(kwl_Object_oPlayer_CaptPipt_Step_2, AvatarEndStep);
