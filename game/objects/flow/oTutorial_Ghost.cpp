// The tutorial ghost, oTutorial_Ghost: a translucent double of a player
// character that replays a recording written by its room's creation code.
// Each record of nine values names a character, a pose, a facing, an
// animation speed, the two speeds, a button prompt and a duration. The ghost
// shows itself when the camera comes close, moves by the actor collision
// rules with the recorded speeds, poses by the player sprite table, posts
// the prompt of its move to the button-prompt object, and loops or fades
// out and restarts. Leaving the activation region hides and resets it,
// together with a linked ghost.
#include <string_view>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oCamera;
using game::assets::oEffect;
using game::assets::oGUI_ButtonPrompt;
using game::assets::pCollision;
using game::assets::pPlayer;
using game::assets::kMarkerSprite;
using game::assets::kGhostMask;
using game::assets::kSpriteWakeFirstFrame;
using game::assets::kSmearSprite;
using game::assets::kSpritePuff;
using game::assets::kSparkSprite;
// Placed ghosts that fade further while a player is thrown; the ghost whose
// prompt stops for good once placed below the reference instance.
constexpr int32_t kThrowGhostA = 100580;
constexpr int32_t kThrowGhostB = 100581;
constexpr int32_t kLowGhost = 100582;
constexpr int32_t kLowReference = 100777;

constexpr int32_t kRecordValues = 9;
constexpr double kHoldV = 9999;       // a vertical speed that holds the ghost for the record
constexpr double kWalkLimit = 1.45;   // faster than this runs
constexpr double kFallLimit = 4;      // gravity adds no more from this speed on
constexpr double kPoundDrop = 5;      // the ground pound's fall once its animation has played
constexpr int32_t kDashState = 17;
constexpr int32_t kIdlePose = 35;
constexpr int32_t kHitPause = 60;
constexpr int32_t kPuffDelay = 2;
constexpr int32_t kWhite = 16777215;

// The pose numbers of the drawn pose names.
struct Pose {
    std::string_view name;
    int32_t number;
};
const Pose kPoses[] = {
    {"Idle", 35},         {"Walk", 72},          {"Run", 51},           {"Jump", 42},
    {"GroundPound", 32},  {"Fall", 23},          {"Glide", 30},         {"DropDash", 22},
    {"ChargeAttack", 1},  {"Attack", 1},         {"Shell", 54},         {"Somersault", 59},
    {"Somersault_Reverse", 60}, {"Idle_Piggyback", 40}, {"Jump_Piggyback", 46},
    {"Throw_Right_Piggyback", 65}, {"Throw_Up_Carried", 66}, {"Idle_Carried", 37},
};

// The button words of the recordings and the binding arrays that replace them.
struct Button {
    std::string_view word;
    kwl::Global* binding;
};
const Button kButtons[] = {
    {"ATTACK", &g::binding_Attack},   {"DROPDASH", &g::binding_Attack},   {"THROW", &g::binding_Attack},
    {"GLIDE", &g::binding_Glide},     {"GROUNDPOUND", &g::binding_GroundPound}, {"JUMP", &g::binding_Jump},
    {"PIGGYBACK", &g::binding_Piggyback}, {"TAGTEAM", &g::binding_TagTeam},
};

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

bool Is(const Val& v, std::string_view text) {
    return IsString(v) && std::string_view(Value_GetText(v.get())) == text;
}
bool IsAny(const Val& v, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) {
        if (Is(v, text)) return true;
    }
    return false;
}

// The pose number of a drawn pose name; a name outside the table poses idle.
int32_t PoseNumber(const Val& pose) {
    for (const Pose& p : kPoses) {
        if (Is(pose, p.name)) return p.number;
    }
    return kIdlePose;
}

}  // namespace

struct GhostStep : kwl::Frame {
    Val drawn;  // the drawn pose name of this step (D)

    void Run();
    void Reset();       // on self: hidden at the start with an empty queue
    void Clock();
    void TakeRecord();
    void Appear();      // on self: visible and replaying from the first record
    void Act();
    void MovementPoses();
    void Sprite();
    void Motion();
    void PromptBinding();
};

KWL_EVENT(kwl_Object_oTutorial_Ghost_Create_0) {
    EventInherited();
    if (IsTrue(global[g::mode_Randomizer])) Call(object_Destroy, undefined, undefined);
    Call(player_CreateMatrix);
    self[actorType] = 0;
    self[triggerDistance] = 80;
    self[noReset] = 0;
    self[isGhost] = 1;
    self[alphaDrop] = 0;
    self[isActive] = 0;
    self[onGround] = 0;
    self[hasLooped] = 0;
    self[replayDelay] = 1.25;
    self[startX] = self[x];
    self[startY] = self[y];
    self[roundX] = self[x];
    self[roundY] = self[y];
    self[sX] = self[image_xscale];
    self[sY] = self[image_yscale];
    self[offset_X] = 0;
    self[offset_Y] = 0;
    self[buttonX] = -9999;
    self[buttonY] = -9999;
    self[promptDirection] = 2;
    self[promptPosition] = 10;
    self[sprite_Character] = "Duck"_s;
    self[sprite_Pose] = ""_s;
    self[sprite_Smear] = 0;
    self[sprite_Loop] = 1;
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[draw_Button] = -1;
    self[queue_Action] = Call(fn::ds_queue_create);
    self[queue_Saved] = Call(fn::ds_queue_create);
    self[timer] = 0;
    self[timer_Max] = 0;
    self[noPrompt] = 0;
    self[linkedWith] = -4;
    self[spawnTriggered] = 0;
    self[stopV] = 0;
    self[image_alpha] = 0;
    self[sprite_index] = Spr(kMarkerSprite);
    self[mask_index] = Spr(kGhostMask);
}

KWL_EVENT(kwl_Object_oTutorial_Ghost_Alarm_0) {
    Call(effect, Obj(oEffect), Spr(kSpritePuff), self[x], self[y], self[depth] - 10, undefined, 0.5, undefined, undefined);
}

KWL_EVENT_FRAME(kwl_Object_oTutorial_Ghost_Step_1, GhostStep);

void GhostStep::Run() {
    if (IsTrue(global[g::room_JustStarted])) {
        self[spawnTriggered] = 1;
        // Keeps the recording the creation code wrote.
        if (IsTrue(Call(fn::ds_queue_empty, self[queue_Saved]))) Call(fn::ds_queue_copy, self[queue_Saved], self[queue_Action]);
    } else {
        self[spawnTriggered] = 0;
    }
    if (Not(self[isInView]) || IsTrue(global[g::option_Debug_Presentation])) {
        Reset();
        for (auto linked : With(self[linkedWith])) Reset();
        return;
    }
    bool paused = IsTrue(global[g::pause_All]);
    if (!paused) Clock();
    if (Eq(self[isActive], 0)) {
        self[image_alpha] = 0;
        for (auto linked : With(self[linkedWith])) self[image_alpha] = 0;
        Val distance = Call(fn::distance_to_object, Obj(oCamera));
        if (!Le(distance, self[triggerDistance])) {
            self[spawnTriggered] = 0;
        } else if (Not(self[spawnTriggered])) {
            Appear();
            for (auto linked : With(self[linkedWith])) Appear();
        }
    }
    if (!paused && Eq(self[isActive], 1)) Act();
    if (Ne(self[draw_Button], -1) && Not(self[noPrompt])) {
        for (auto prompts : With(Obj(oGUI_ButtonPrompt))) {
            Call(fn::ds_queue_enqueue, self[queue_ButtonPrompts], other[draw_Button], Call(fn::floor, other[buttonX]),
                 Call(fn::floor, other[buttonY]));
        }
    }
    self[roundX] = self[x] + self[offset_X];
    self[roundY] = self[y] + self[offset_Y];
    if (Eq(self[speed_H], 0)) self[roundX] = Call(fn::round, self[roundX]);
    if (IsTrue(self[onGround])) self[roundY] = Call(fn::floor, self[roundY]);
    self[sX] = Call(chaosMode_ScalePlayer, self[image_xscale] * global[g::modifier_Chaos_SIZE_X], undefined);
    self[sY] = Call(chaosMode_ScalePlayer, self[image_yscale] * global[g::modifier_Chaos_SIZE_Y], 0);
}

void GhostStep::Reset() {
    self[visible] = 0;
    self[isActive] = 0;
    self[x] = self[startX];
    self[y] = self[startY];
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[timer] = 0;
    Call(fn::ds_queue_clear, self[queue_Action]);
}

void GhostStep::Appear() {
    self[visible] = 1;
    self[isActive] = 1;
    Call(fn::ds_queue_clear, self[queue_Action]);
    Call(fn::ds_queue_copy, self[queue_Action], self[queue_Saved]);
    self[timer_Max] = 1;
    self[timer] = 0;
    self[alarm][0] = kPuffDelay;
}

// The replay clock: the current record runs for its duration; then the next
// is taken, or the recording starts over (at once with noReset, else after
// an invisible wait at the start).
void GhostStep::Clock() {
    for (auto linked : With(self[linkedWith])) self[isInView] = other[isInView];
    if (IsTrue(self[collisionPause])) self[collisionPause] -= 1;
    if (Not(self[timer_Max])) return;
    self[timer] += 1;
    if (Lt(self[timer], self[timer_Max])) return;
    self[timer] = 0;
    self[timer_Max] = 0;
    if (Not(self[isActive]) || Not(self[queue_Saved])) return;
    if (IsTrue(Call(fn::ds_queue_empty, self[queue_Action]))) {
        Call(fn::ds_queue_copy, self[queue_Action], self[queue_Saved]);
        if (IsTrue(self[noReset])) {
            self[timer_Max] = 1;
        } else {
            self[image_alpha] = 0;
            self[x] = self[startX];
            self[y] = self[startY];
            self[speed_H] = 0;
            self[speed_V] = 0;
            self[timer_Max] = self[replayDelay] * 60;
            self[isActive] = 2;
        }
        return;
    }
    if (Eq(self[isActive], 1)) TakeRecord();
    if (Eq(self[isActive], 2)) {
        self[isActive] = 1;
        self[timer_Max] = 1;
    }
}

void GhostStep::TakeRecord() {
    Val values[kRecordValues];
    for (Val& v : values) v = Call(fn::ds_queue_dequeue, self[queue_Action]);
    self[sprite_Character] = values[0];
    if (Ne(values[1], self[sprite_Pose])) {
        if (Ne(self[offset_X], 0)) self[x] += self[offset_X];
        if (Ne(self[offset_Y], 0)) self[y] += self[offset_Y];
        self[offset_X] = 0;
        self[offset_Y] = 0;
        self[image_index] = 0;
    }
    self[sprite_Pose] = values[1];
    self[image_xscale] = values[2];
    self[image_yscale] = values[3];
    self[image_speed] = Call(imageSpeed_Scale, values[4]);
    self[speed_H] = values[5];
    self[stopV] = Eq(values[6], kHoldV);
    if (Ne(values[6], 0)) self[speed_V] = values[6];
    self[draw_Button] = values[7];
    if (Ne(self[draw_Button], -1)) {
        // The prompt stays where the first record of a prompted run put it.
        if (Lt(self[buttonX] + self[buttonY], 0)) {
            if (Eq(self[promptDirection], 1)) {
                self[buttonX] = self[x] + self[promptPosition];
                self[buttonY] = self[y] - 10;
            } else if (Eq(self[promptDirection], 2)) {
                self[buttonX] = self[x];
                self[buttonY] = self[y] + self[promptPosition];
            }
            if (Eq(self[id], kLowGhost) && IsTrue(Call(fn::instance_exists, kLowReference)) &&
                Gt(self[y], Of(kLowReference)[y])) {
                self[noPrompt] = 1;
            }
        }
    } else {
        self[buttonX] = -9999;
        self[buttonY] = -9999;
    }
    self[timer_Max] = values[8];
}

void GhostStep::Act() {
    if (Gt(self[alphaDrop], 0) && Not(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) {
        self[alphaDrop] = 0;
    }
    if ((Eq(self[id], kThrowGhostA) || Eq(self[id], kThrowGhostB)) &&
        IsTrue(Of(Obj(pPlayer))[substate_THROW_PLAYER])) {
        self[alphaDrop] = 0.5;
    }
    Val character = self[sprite_Character];
    if (Is(character, "LOOP")) {
        if (Not(self[hasLooped])) {
            self[hasLooped] = 1;
            self[startX] = self[x];
            self[startY] = self[y];
        } else {
            self[x] = self[startX];
            self[y] = self[startY];
        }
        self[image_alpha] = 0.5 - self[alphaDrop];
        return;
    }
    // The ghost flickers between two opacities on alternate frames.
    if (IsTrue(Call(isEven, global[g::frameCount_Room]))) {
        self[image_alpha] = 0.75 - self[alphaDrop];
    } else {
        self[image_alpha] = 0.25 - self[alphaDrop];
    }
    if (Is(self[sprite_Pose], "")) self[sprite_Pose] = "Idle"_s;
    drawn = self[sprite_Pose];
    self[sprite_Loop] = 1;
    MovementPoses();
    Val pose = self[sprite_Pose];
    if (Is(pose, "DropDash")) {
        Call(set_State, kDashState);
        drawn = pose;
        self[sprite_Loop] = 1;
        self[image_speed] = Call(imageSpeed_Scale, 2);
    } else {
        Call(set_State_Conditionally, 0, 0, kDashState);
    }
    if (Is(pose, "Attack")) {
        // The attack animation slows to the normal speed.
        drawn = pose;
        self[sprite_Loop] = 1;
        self[image_speed] = Clamp(self[image_speed] - 0.01, Call(imageSpeed_Scale), 9999);
    }
    if (IsAny(pose, {"Shell", "Somersault", "Somersault_Reverse"})) {
        drawn = pose;
        self[sprite_Loop] = 1;
    }
    if (IsAny(pose, {"Idle_Piggyback", "Jump_Piggyback", "Throw_Right_Piggyback", "Throw_Up_Carried", "Idle_Carried"})) {
        drawn = pose;
        self[sprite_Loop] = 0;
    }
    if (Is(pose, "Idle_Carried")) {
        self[offset_X] = -5;
        self[offset_Y] = -5;
    }
    if (IsTrue(self[sprite_Loop]) && Eq(self[image_speed], 0)) self[image_speed] = Call(imageSpeed_Scale);
    Sprite();
    Motion();
    PromptBinding();
}

void GhostStep::MovementPoses() {
    Val gravity = global[g::gravity];
    if (IsTrue(self[onGround]) || Eq(self[speed_V], 0)) {
        if (IsTrue(self[onGround]) && Gt(self[speed_V], 0)) self[speed_V] = 0;
        // A recorded speed of exactly 1.45 walks.
        if (Ne(self[speed_H], 0)) drawn = Gt(Abs(self[speed_H]), kWalkLimit) ? "Run"_s : "Walk"_s;
        return;
    }
    if (Lt(self[speed_V], -gravity)) {
        drawn = "Jump"_s;
        self[sprite_Loop] = 0;
    }
    Val pose = self[sprite_Pose];
    if (Is(pose, "GroundPound")) {
        if (Ge(self[speed_V], 0)) {
            drawn = pose;
            self[sprite_Loop] = 0;
            // The ghost hangs until the pound animation reaches its last frame.
            if (Lt(self[speed_V], gravity * 2)) {
                self[speed_V] = Ge(self[image_index], self[image_number] - 1) ? Val(kPoundDrop) : Val(-gravity);
            }
        }
    } else if (Gt(self[speed_V], gravity)) {
        drawn = "Fall"_s;
        self[sprite_Loop] = 0;
    }
    if (Is(pose, "Glide")) {
        if (Gt(self[speed_V], 0)) {
            drawn = pose;
            self[sprite_Loop] = 1;
        }
        if (Gt(self[speed_V], self[speed_Glide])) self[speed_V] = self[speed_Glide];
    }
}

void GhostStep::Sprite() {
    Val character = self[sprite_Character];
    if (Is(character, "")) {
        self[sprite_index] = Spr(kSpriteWakeFirstFrame);
        return;
    }
    self[isTurtle] = Is(character, "Duck") ? 0 : 1;
    self[sprite_Smear] = 0;
    if (Is(drawn, "ChargeAttack")) {
        self[sprite_Smear] = 1;
        self[image_speed] = Call(imageSpeed_Scale, 2);
    }
    const int32_t pose = PoseNumber(drawn);
    Val s = self[spriteArray][0][self[isTurtle]][pose];
    if (Ne(self[sprite_index], s)) self[image_index] = 0;
    self[sprite_index] = s;
    self[mask_index] = self[spriteArray][0][self[isTurtle]][kIdlePose];
}

// The recorded horizontal speed survives any wall; gravity pulls unless the
// record holds the ghost, and the dash keeps it level.
void GhostStep::Motion() {
    Val h = self[speed_H];
    Call(collision_Actor, 1);
    self[speed_H] = h;
    if (IsTrue(self[stopV])) {
        self[speed_V] = 0;
        return;
    }
    if (Lt(self[speed_V], kFallLimit)) self[speed_V] += global[g::gravity];
    if (Eq(self[state], kDashState)) {
        self[speed_V] = 0;
        return;
    }
    if (Gt(self[speed_V], 0) && IsTrue(Call(fn::place_meeting, self[x], self[y] + self[speed_V], Obj(pCollision)))) {
        self[speed_V] = 0;
        self[onGround] = 1;
    }
    Call(collision_Actor, 0);
}

void GhostStep::PromptBinding() {
    Val button = self[draw_Button];
    if (Eq(button, -1)) return;
    for (const Button& b : kButtons) {
        if (!Is(button, b.word)) continue;
        self[draw_Button] = global[*b.binding][global[g::controls_LastDevice] * 2];
        return;
    }
}

KWL_EVENT(kwl_Object_oTutorial_Ghost_Collision_pEnemy_1_Collision) {
    if (Ne(self[collisionPause], 0)) return;
    if (!Is(self[sprite_Pose], "Attack")) return;
    self[image_speed] = Call(imageSpeed_Scale, 2);
    Val spark = Call(effect, Obj(oEffect), Spr(kSparkSprite), self[x], self[y], self[depth], undefined, undefined, undefined, 0);
    for (auto each : With(spark)) self[image_alpha] = 0.5;
    self[collisionPause] = kHitPause;
}

KWL_EVENT(kwl_Object_oTutorial_Ghost_Collision_pPlayer) {
    for (auto player : With(other)) {
        if (Not(self[isDead])) other[alphaDrop] = 0.4;
    }
}

// A pose that does not loop holds its last frame.
KWL_EVENT(kwl_Object_oTutorial_Ghost_Other_7) {
    if (IsTrue(self[sprite_Loop])) return;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[image_index] = self[image_number] - 1;
}

KWL_EVENT(kwl_Object_oTutorial_Ghost_Draw_0) {
    Val sprite = IsTrue(self[sprite_Smear]) ? Spr(kSmearSprite) : Val(self[sprite_index]);
    Call(fn::draw_sprite_ext, sprite, self[image_index], self[roundX], self[roundY], self[sX], self[sY], self[image_angle],
         kWhite, self[image_alpha]);
}
