// The Ruzova avatar of the storm fight: the players ride it together. Its
// create binds its contact methods and star trail; its end step keeps its
// upkeep, the kill plane under it, the defeat once its hit points run out,
// the set pieces of the states the director switches it to, the players'
// steering, its gravity and its drawing values.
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

// The boss room's floor, and the instance that drops out of view at the defeat.
constexpr int32_t kFloor = 143907;
constexpr int32_t kDropsAtDefeat = 143924;
constexpr double kDefeatDrop = 180;
// The ram's target and the two things the ram switches off or hits when it
// starts on the floor; the targets of the run.
constexpr int32_t kRamTarget = a::oVirazStorm;
constexpr int32_t kRamSwitchedOff = a::oPlayer_CaptPipt;
constexpr int32_t kRamHit = a::kTrackReplacement;
constexpr int32_t kRunTarget = a::kAlwaysActiveE;

constexpr double kFullHealth = 7;
// pause_Action's mark of a finished set piece.
constexpr double kPhaseDone = 9999;
// Riders never sink below this line while the avatar stands on the floor.
constexpr double kRiderFloor = 200;
// The hop of the defeat, shared by the avatar and the riders dropping off it.
constexpr double kDefeatHop = -2.8;
// The jump: its speed, its boost frames and the boost per frame, the frames
// before the next jump.
constexpr double kJumpSpeed = -2.8;
constexpr double kJumpBoostFrames = 15;
constexpr double kJumpBoost = 0.15;
constexpr double kJumpPause = 6;
// Steering: the fastest sideways speed, the push when turning or starting,
// the push when already moving that way, the slow-down without input.
constexpr double kMaxSpeed = 3.63;
constexpr double kTurnPush = 0.3;
constexpr double kPush = 0.1;
constexpr double kFriction = 0.1;
constexpr double kStopBelow = 0.3;
// The fastest rise of any frame.
constexpr double kMaxRise = -5.6;
// The star trail: a star every tenth call, gone after its fifth loop.
constexpr double kStarEvery = 10;
constexpr double kStarLoops = 5;

class RuzovaEndStep : public kwl::Frame {
public:
    void Run();

private:
    void KillPlane();
    void Defeat();
    void StateAction();
    void Flight();
    void Run405();
    void Ram();
    void Steer();
    void Fall();
    bool InState(double s) { return kwl::Eq(self[isActive], s); }
    bool Showing(int32_t sprite) { return kwl::Eq(self[sprite_index], Spr(sprite)); }
    void LayerIfRiding(kwl::Var& layer, int32_t sprite) {
        if (IsTrue(self[layer][0])) self[layer][1] = Spr(sprite);
    }

    Val killPlane;
    Val inputH = 0;
    Val inputV = 0;
    Val jump = 0;
};

void RuzovaEndStep::Run() {
    if (IsTrue(Call(fn::instance_exists, Obj(a::oMenu)))) return;
    if (IsTrue(global[g::pause_All])) {
        if (IsTrue(self[isActive])) Call(pause_ImpactHandler);
        return;
    }
    Call(squish_Return);
    Call(emitter_Position);
    self[drawFlashes] = self[drawFlashes] - Sign(self[drawFlashes]);
    KillPlane();
    inputH = 0;
    inputV = 0;
    jump = 0;
    if (IsTrue(self[isActive])) Call(set_Direction, -1, -1);
    if (Le(self[hp], 0)) {
        Defeat();
    } else {
        StateAction();
    }
    if (Lt(self[isActive], 5)) Fall();
    self[image_xscale] = self[squish_XScale] * self[object_Direction];
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
    self[drawSquish_X] = self[image_xscale];
    self[drawSquish_Y] = self[squish_YScale];
}

// Once the avatar is active and not rising (nor ramming), the floor catches
// it, and the camera and the riders are held to the fight's frame.
void RuzovaEndStep::KillPlane() {
    killPlane = global[g::room_KillPlane];
    if (!Ge(self[speed_V], 0) || InState(0) || InState(2)) return;
    for (auto floor : With(Placed(kFloor))) killPlane = self[bbox_top] + 4;
    if (IsTrue(global[g::cutscene])) return;
    for (auto camera : With(Obj(a::oCamera))) self[y] = 0;
    for (auto rider : With(Obj(a::pPlayer))) {
        if (Gt(self[y], kRiderFloor)) self[y] = kRiderFloor;
    }
}

// The first frame drops the riders off and starts the players' loss; later
// frames let the avatar fall through the floor.
void RuzovaEndStep::Defeat() {
    if (Showing(a::kSpriteRuzovaAvatarDefeat)) {
        killPlane = global[g::room_KillPlane];
        return;
    }
    for (auto rider : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        self[x] = other[x];
        self[y] = other[y] + 5;
        other[depth] = self[depth] + 10;
        self[object_Direction] = other[object_Direction];
        self[speed_V] = kDefeatHop;
        self[x] += 5 * self[object_Direction] * self[isTurtle];
        self[x] -= 5 * self[object_Direction] * self[isDuck];
        self[object_Direction] = self[object_Direction] * (2 * self[isTurtle] - 1);
        self[isDead] = 1;
        self[state_SWIM_ID] = -4;
        Call(set_State, 0);
        for (auto manager : With(Obj(a::oStage))) self[kill_Target] = other[object_index];
    }
    self[duckSprite][1] = Spr(a::kSpriteRuzovaAvatarNoLayer);
    self[turtleSprite][1] = Spr(a::kSpriteRuzovaAvatarNoLayer);
    self[sprite_index] = Spr(a::kSpriteRuzovaAvatarDefeat);
    self[image_index] = 0;
    self[speed_H] = -self[object_Direction];
    self[speed_V] = kDefeatHop;
    for (auto manager : With(Obj(a::oStage))) {
        Call(music_Fade, 0, 500, 1);
        self[names::alarm][0] = 60 * (1.5 - 0.75 * global[g::option_Gameplay_Hasty]);
    }
    for (auto dropped : With(Placed(kDropsAtDefeat))) self[y] += kDefeatDrop;
}

void RuzovaEndStep::StateAction() {
    if (InState(10)) {
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[pause_Action] = 0;
    } else if (InState(5)) {
        self[x] -= 0.5;
        self[y] -= 0.25;
        self[speed_H] = 0;
        self[speed_V] = 0;
    } else if (InState(4)) {
        Flight();
    } else if (InState(2)) {
        Ram();
    } else if (InState(3)) {
        if (Ge(self[y], killPlane)) {
            self[sprite_index] = Spr(a::kSpriteRuzovaAvatarLanded);
        } else {
            self[sprite_index] = Spr(a::kSpriteRuzovaAvatarFall);
            self[x] -= 0.1;
        }
    } else if (InState(1)) {
        Steer();
    }
}

// The scripted flight: the take-off up and to the left, or the run that
// smashes the targets in its way.
void RuzovaEndStep::Flight() {
    if (Showing(a::kSpriteRuzovaAvatarFly)) {
        self[speed_H] = -1.45;
        self[speed_V] = -1.4;
        LayerIfRiding(duckSprite, a::kSpriteRuzovaAvatarDuckTakeOff);
        LayerIfRiding(turtleSprite, a::kSpriteRuzovaAvatarTurtleTakeOff);
    } else if (Showing(a::kSpriteRuzovaAvatarRun)) {
        Run405();
    }
    self[x] += self[speed_H];
}

void RuzovaEndStep::Run405() {
    LayerIfRiding(duckSprite, a::kSpriteRuzovaAvatarDuckRun);
    LayerIfRiding(turtleSprite, a::kSpriteRuzovaAvatarTurtleRun);
    if (Eq(self[pause_Action], kPhaseDone)) {
        // Every target is gone: the avatar climbs away.
        self[speed_H] = Clamp(self[speed_H] + 0.25, -2.175, -1.45);
        self[speed_V] = Clamp(self[speed_V] - 0.5, -1.4, 0);
        if (Gt(self[image_index], 8) && Not(self[pause_Action2])) {
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundRuzovaAvatarRunEnd), 80, 0, 0.8, self[sfx_Action]);
            self[pause_Action2] = 1;
        }
    } else {
        self[speed_H] = Clamp(self[speed_H] - 0.25, -2.175, 0);
        if (Gt(self[image_index], 4) && Not(self[pause_Action2])) {
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundRuzovaAvatarRun), 80, 1, 0.8, self[sfx_Action]);
            self[pause_Action2] = 1;
        }
        // The run repeats its frames 5 to 8 until the targets are gone.
        if (Gt(self[image_index], 8)) self[image_index] = 5;
        if (Not(Call(fn::instance_exists, Obj(kRunTarget)))) {
            self[pause_Action] = kPhaseDone;
            self[pause_Action2] = 0;
        }
    }
    for (auto target : With(Obj(kRunTarget))) {
        if (!Lt(self[bbox_left], other[x]) || !Lt(other[x], self[bbox_right])) continue;
        for (auto avatar : With(other)) {
            Call(pause_Target, 1, 0, 0, 3);
            Call(sfx_Play, Snd(a::kSoundRuzovaAvatarSmash), 90, 0, 0.7);
        }
        Call(effect, Obj(a::oEffect), Spr(a::kSpriteRuzovaAvatarBurst), self[x], self[bbox_bottom], self[depth] + 11,
             undefined, 0.66, 0, 0);
        Call(effect_Crate_Explode);
        Call(fn::instance_destroy);
    }
}

// The upward ram: on the floor it switches the other avatar off; it hits the
// storm once.
void RuzovaEndStep::Ram() {
    if (Showing(a::kSpriteRuzovaAvatarRam)) {
        if (Lt(self[image_index], 18)) self[image_index] = 18;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Placed(kFloor)))) {
            for (auto other_avatar : With(Obj(kRamSwitchedOff))) {
                if (Not(self[isActive])) continue;
                self[isActive] = 0;
                for (auto hit : With(Obj(kRamHit))) Call(enemy_Damage, undefined, 0, 0);
            }
        }
    }
    self[x] -= 0.15;
    self[speed_V] = kMaxRise;
    if (Eq(self[pause_Action], kPhaseDone) || Not(Call(fn::place_meeting, self[x], self[y], Obj(kRamTarget)))) return;
    self[sprite_index] = Spr(a::kSpriteRuzovaAvatarImpact);
    self[image_index] = 0;
    self[pause_Action] = kPhaseDone;
    for (auto target : With(Obj(kRamTarget))) {
        self[drawFlashes] = 9 * global[g::option_Gameplay_Flashes];
        Call(squish_Set, 1.05, 1.25);
        Call(sfx_Play, Snd(a::kSoundBossHit), 100, 0);
        Call(screenshake_Impact, 3, -2);
    }
}

// The players steer together: on each axis the first living player with an
// input decides, any of them can jump.
void RuzovaEndStep::Steer() {
    CallMethod(self[starParticles]);
    self[pause_Action] = Clamp(self[pause_Action] - 1, 0, kPhaseDone);
    self[pause_Action2] = Clamp(self[pause_Action2] - 1, 0, kPhaseDone);
    self[collisionPause] = Clamp(self[collisionPause] - 1, 0, kPhaseDone);
    bool canJump = Eq(self[pause_Action], 0);
    for (auto rider : With(Obj(a::pPlayer))) {
        if (IsTrue(self[hold_Jump_Lock]) && Not(global[g::player_isDead][self[player]])) canJump = false;
    }
    for (auto rider : With(Obj(a::pPlayer))) {
        if (IsTrue(global[g::player_isDead][self[player]])) continue;
        if (Eq(inputH, 0)) inputH = self[act_Right] - self[act_Left];
        if (Eq(inputV, 0)) inputV = self[act_Down] - self[act_Up];
        if (IsTrue(self[act_Jump])) {
            jump = 1;
            self[hold_Jump_Lock] = 1;
        } else {
            self[hold_Jump_Lock] = 0;
        }
    }
    if (IsTrue(jump) && canJump) {
        self[speed_V] = kJumpSpeed;
        self[speed_Jump_Add] = kJumpBoostFrames;
        self[pause_Action] = kJumpPause;
        self[image_index] = 0;
        self[sprite_index] = Spr(a::kSpriteRuzovaAvatarFly);
        Call(sfx_Play, Snd(a::kSoundRuzovaAvatarJump), 100, 0, 0.7, undefined, undefined, undefined, 1);
    } else if (IsTrue(jump)) {
        // A held jump lifts the avatar a little longer, once per frame.
        for (auto rider : With(Obj(a::pPlayer))) {
            if (Not(self[hold_Jump_Lock])) continue;
            Val boost = Sign(other[speed_Jump_Add]);
            other[speed_V] -= boost * kJumpBoost;
            other[speed_Jump_Add] -= boost;
            break;
        }
    } else {
        self[speed_Jump_Add] = 0;
    }
    if (Eq(inputH, 0)) {
        Val speed = Abs(self[speed_H]);
        self[speed_H] = Gt(speed, kStopBelow) ? Val(Sign(self[speed_H]) * (speed - kFriction)) : Val(0);
    } else if (!Eq(Sign(self[speed_H]), inputH)) {
        self[speed_H] += kTurnPush * inputH;
    } else {
        self[speed_H] += kPush * inputH;
    }
    self[speed_H] = Clamp(self[speed_H], -kMaxSpeed, kMaxSpeed);
    self[x] = Clamp(self[x] + self[speed_H], global[g::view_X] + 10, global[g::view_X2] - 10);
    if (Gt(self[speed_V], 1) && Lt(self[y], killPlane)) {
        if (Showing(a::kSpriteRuzovaAvatarFly)) self[sprite_index] = Spr(a::kSpriteRuzovaAvatarFall);
    } else if (!Showing(a::kSpriteRuzovaAvatarFly)) {
        self[sprite_index] = Spr(a::kSpriteRuzovaAvatarFly);
    }
}

// Gravity, lighter while up is held and heavier while down is; outside the
// players' hands it falls at 2, in the defeat at 4.
void RuzovaEndStep::Fall() {
    Val limit = 1.325;
    Val pull = global[g::gravity] * 0.66;
    if (Eq(inputV, -1)) {
        limit = 0.8;
        pull = global[g::gravity] * 0.5;
    } else if (Eq(inputV, 1)) {
        limit = 2.65;
        pull = global[g::gravity] * 0.75;
    }
    if (!InState(1)) limit = 2;
    if (Showing(a::kSpriteRuzovaAvatarDefeat)) limit = 4;
    self[speed_V] = Clamp(self[speed_V] + pull, kMaxRise, limit);
    Val top = InState(1) ? Val(global[g::view_Y] + 25) : Val(global[g::view_Y] - 45);
    self[y] = Clamp(self[y] + self[speed_V], top, killPlane);
}

}  // namespace

// Every tenth call drops a star at the avatar, starting at a random frame;
// stars of the trail vanish at the end of their fifth loop.
KWL_ROUTINE_NAMED(avatar_Ruzova_starParticles, "kwl_Script_starParticles@kwl_Object_oPlayer_Ruzova_Create_0", 0) {
    self[starFrames] += 1;
    if (Gt(self[starFrames], kStarEvery - 1)) {
        self[starFrames] = 0;
        const int32_t looks[] = {a::kSpriteStarEffect0, a::kSpriteStarEffect1, a::kSpriteStarEffect2,
                                 a::kSpriteStarEffect3, a::kSpriteStarEffect3};
        Val r = IRandomRange(0, 4);
        Val star = Call(effect, Obj(a::oEffect), Spr(looks[int(ToReal(r))]), self[x], self[y],
                        self[depth] + IRandomRange(-5, 5), undefined, 0.6, 1, undefined);
        for (auto each : With(star)) {
            self[isDestructible] = 0;
            self[isStart] = 1;
            self[loops] = 0;
            self[sprite_Loop] = 1;
            self[image_index] = IRandomRange(0, 6);
        }
    }
    for (auto effect_ : With(Obj(a::oEffect))) {
        if (Not(self[isStart])) continue;
        self[isDestructible] = Gt(self[loops], kStarLoops - 2) ? 2 : 0;
    }
}

// A ram that meets a wall turns into the impact, bares the hidden pieces on
// the wall and, for each bared piece of the second kind, hits the fight's
// enemies.
KWL_EVENT(kwl_Object_oPlayer_Ruzova_Collision_oSolid_Wall) {
    if (!Eq(self[isActive], 2) || !Eq(self[sprite_index], Spr(a::kSpriteRuzovaAvatarRam))) return;
    self[sprite_index] = Spr(a::kSpriteRuzovaAvatarImpact);
    self[image_index] = 0;
    Call(screenshake_Impact, -3, 4);
    Call(sfx_Play, Snd(a::kSoundRuzovaAvatarSmash), 100, 0, undefined, undefined, undefined, 1);
    for (auto wall : With(other)) {
        Val touched = self[id];
        for (auto piece : With(Obj(a::kWallPieceHidden))) {
            if (IsTrue(self[image_alpha]) || Not(Call(fn::place_meeting, self[x], self[y], touched))) continue;
            self[image_alpha] = 1;
            Call(effect_Crate_Explode, undefined, -1.4);
        }
        for (auto piece : With(Obj(a::kWallPieceEnemyHit))) {
            if (IsTrue(self[image_alpha]) || Not(Call(fn::place_meeting, self[x], self[y], touched))) continue;
            self[image_alpha] = 1;
            Call(effect_Crate_Explode, undefined, -1.4);
            for (auto hit : With(Obj(kRamHit))) Call(enemy_Damage, undefined, 0, 0);
            for (auto shot : With(Obj(a::kNoBonusC))) Call(enemy_Damage, undefined, 0, 0);
        }
    }
}

KWL_EVENT(kwl_Object_oPlayer_Ruzova_Create_0) {
    Call(object_Variables);
    Call(hover_Start, 0.1, undefined, 1);
    Call(emitter_Create);
    Call(enemy_Variables, undefined);
    self[pause_Action] = 0;
    self[pause_Action2] = 0;
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[speed_Jump_Add] = 0;
    self[hp] = kFullHealth;
    self[duckSprite] = Call(fn::array_create, 2, 0);
    self[duckSprite][1] = Spr(a::kSpriteRuzovaAvatarNoLayer);
    self[turtleSprite] = Call(fn::array_create, 2, 0);
    self[turtleSprite][1] = Spr(a::kSpriteRuzovaAvatarNoLayer);
    self[attackOutcome] = Method(avatar_Ruzova_attackOutcome);
    self[starFrames] = 0;
    self[starParticles] = Method(avatar_Ruzova_starParticles);
    self[vibrateController] = Method(avatar_Ruzova_vibrateController);
}

KWL_EVENT_FRAME(kwl_Object_oPlayer_Ruzova_Step_2, RuzovaEndStep);
