// The five minigame goals. They share the parent's end of a minigame and
// differ in how it is reached and how the goal looks: the chime goal wants
// an attack, three goals float (their drawing only: collisions stay at the
// placed position), and one is the parent as it is.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The floating goals' hover: amplitude factor and phase step per frame.
constexpr double kHoverAmplitude = 0.2;
constexpr double kHoverSpeed = 1;
// Priority and gains of the finish sounds.
constexpr double kFinishPriority = 100;
constexpr double kVoiceGain = 0.8;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The floating goals' Create, begin step and draw.
void FloatCreate(kwl::Frame& f) {
    f.EventInherited();
    f.self[move_Direction] = 0;
    f.Call(hover_Start, kHoverAmplitude, undefined, kHoverSpeed);
}

void FloatBeginStep(kwl::Frame& f) {
    f.EventInherited();
    if (IsTrue(f.global[g::pause_All])) return;
    f.Call(hover_Update, undefined);
    f.self[drawOffset_X] = f.Call(fn::round, f.self[x] + f.self[visualOffset_X]);
    f.self[drawOffset_Y] = f.Call(fn::round, f.self[y] + f.self[visualOffset_Y]);
}

void FloatDraw(kwl::Frame& f, bool withStill) {
    f.Call(fn::draw_sprite, f.self[sprite_index], f.self[image_index], f.self[drawOffset_X], f.self[drawOffset_Y]);
    if (withStill) f.Call(fn::draw_sprite, Spr(a::kSpriteGoalStill), f.self[image_index], f.self[x], f.self[y]);
}

}  // namespace

// The chime goal ends the minigame only when the touching player hits it
// with an attack.
KWL_EVENT(kwl_Object_oMinigame_Goal_CHIME_RUNNERS_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    const Val player = other[id];
    if (Not(Call(object_Attackable, undefined, undefined, player, 0))) return;
    global[g::timer_Stop] = 1;
    self[sprite_index] = Spr(a::kSpriteChimeGoalReached);
    self[isActive] = 1;
    Call(pauseSet, 1, 0);
    Call(sound_Pause, undefined, undefined);
    for (auto music : With(Obj(a::oMusic))) self[alarm][4] = 1;
    for (auto open : With(Obj(a::oMenu))) Call(menu_Close);
    for (auto touching : With(player)) {
        const int32_t voice = IsTrue(self[isDuck]) ? a::kSoundFinishDuck : a::kSoundFinishOther;
        Call(sfx_Play, Snd(voice), kFinishPriority, 0, kVoiceGain);
    }
    Call(sfx_Play, Snd(a::kSoundChimeGoal), kFinishPriority, 0);
}

KWL_EVENT(kwl_Object_oMinigame_Goal_HOP_PRINCE_Create_0) { FloatCreate(*this); }
KWL_EVENT(kwl_Object_oMinigame_Goal_HOP_PRINCE_Step_1) { FloatBeginStep(*this); }
KWL_EVENT(kwl_Object_oMinigame_Goal_HOP_PRINCE_Draw_0) { FloatDraw(*this, true); }

KWL_EVENT(kwl_Object_oMinigame_Goal_QUICK_PIP_RUNNER_Create_0) { FloatCreate(*this); }
KWL_EVENT(kwl_Object_oMinigame_Goal_QUICK_PIP_RUNNER_Step_1) { FloatBeginStep(*this); }
KWL_EVENT(kwl_Object_oMinigame_Goal_QUICK_PIP_RUNNER_Draw_0) { FloatDraw(*this, false); }

KWL_EVENT(kwl_Object_oMinigame_Goal_READY_AIM_FIRANHA_Create_0) { FloatCreate(*this); }
KWL_EVENT(kwl_Object_oMinigame_Goal_READY_AIM_FIRANHA_Step_1) { FloatBeginStep(*this); }
KWL_EVENT(kwl_Object_oMinigame_Goal_READY_AIM_FIRANHA_Draw_0) { FloatDraw(*this, true); }

KWL_EVENT(kwl_Object_oMinigame_Goal_VOZUDI_MY_BELOVED_Create_0) { EventInherited(); }
