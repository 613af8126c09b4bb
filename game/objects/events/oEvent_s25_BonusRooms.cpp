// Stage 25's bonus-room events. Each gives out the room's moon coin, moved to
// the event, once the room's enemies are dealt with: any enemy in the first
// room, one kind in the second. The fifth room is an enemy rush: its enemies
// are held back and drawn in black, then brought in one kind at a time, each
// with a sound and a spawn effect, every 240 steps.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The rush: the first wave's wait, the wait between waves, and the room's
// first steps in which every enemy is held back.
constexpr double kFirstWait = 120;
constexpr double kWaveWait = 240;
constexpr double kHoldingSteps = 31;
// A held enemy's spawn-in wait, far beyond any wave; a brought-in enemy's,
// which the stage manager counts down to its spawn 13 steps later.
constexpr double kHeld = 9999;
constexpr double kBroughtIn = 13.5;
constexpr double kSpawnPriority = 100;
constexpr double kEffectInFront = 10;

// The rush's waves in order: the enemy kind and its sound's gain.
struct Wave {
    int32_t object;
    double gain;
};
constexpr Wave kWaves[] = {{a::kIceWalkerB, 0.5},   {a::kChosenJumperB, 0.5}, {a::oBeevy, 0.5},
                           {a::kHopper, 0.25},      {a::kDoubleClang, 0.5},   {a::kRegeneratorB, 0.5},
                           {a::kPushedEnemy, 0.5}};

// Every moon coin is woken and moved to the event, once.
void RevealCoin(kwl::Frame& f) {
    f.Call(fn::instance_activate_object, Obj(a::oMoonCoin));
    Val atX = f.self[x];
    Val atY = f.self[y];
    for (auto coin : f.With(Obj(a::oMoonCoin))) {
        f.self[x] = atX;
        f.self[y] = atY;
    }
    f.self[isActive] = 0;
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s25b1_Create_0) {
    EventInherited();
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s25b1_Step_2) {
    if (IsTrue(self[isActive]) && Not(global[g::pause_All]) && Not(Call(fn::instance_exists, Obj(a::pEnemy_1_Collision)))) {
        RevealCoin(*this);
    }
}

KWL_EVENT(kwl_Object_oEvent_s25b2_Create_0) {
    EventInherited();
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s25b2_Step_1) {
    if (IsTrue(self[isActive]) && Not(global[g::pause_All]) && Not(Call(fn::instance_exists, Obj(a::kIceWalkerA)))) {
        RevealCoin(*this);
    }
}

// spawnIn(target, gain = 1): every instance of the target comes in with its
// sound and a spawn effect in front of it.
KWL_ROUTINE_NAMED(oEvent_s25b5_spawnIn, "kwl_Script_spawnIn@kwl_Object_oEvent_s25b5_Create_0", 2) {
    Val target = arg(0);
    Val gain = arg(1, 1);
    for (auto enemy : With(target)) {
        Call(sfx_Play, Snd(a::kSoundWaveSpawn), kSpawnPriority, 0, gain);
        Call(effect, Obj(a::oEffect), Spr(a::kSpriteWaveSpawn), self[x], self[y] - self[object_Height] * 0.5,
             self[depth] - kEffectInFront, undefined, undefined, undefined, 0);
        self[spawningEffect] = kBroughtIn;
    }
}

KWL_EVENT(kwl_Object_oEvent_s25b5_Create_0) {
    EventInherited();
    self[despawnTimer] = kFirstWait;
    self[despawnTimer_Max] = kWaveWait;
    self[spawnCounter] = 0;
    self[isActive] = 1;
    self[spawnIn] = Method(oEvent_s25b5_spawnIn);
}

// The shadow look stays on for the whole room, paused or not.
KWL_EVENT(kwl_Object_oEvent_s25b5_Step_2) {
    global[g::enemy_ShadowTeam] = 1;
    if (Not(self[isActive]) || IsTrue(global[g::pause_All])) return;
    if (Le(global[g::frameCount_Room], kHoldingSteps)) {
        for (auto enemy : With(Obj(a::pEnemy_1_Collision))) {
            Call(spawn_out, 1);
            self[spawningEffect] = kHeld;
            self[ignoreOutView] = 1;
        }
    } else {
        self[despawnTimer] -= 1;
        if (Eq(self[despawnTimer], 0)) {
            self[despawnTimer] = self[despawnTimer_Max];
            self[spawnCounter] += 1;
            double number = 0;
            for (const Wave& wave : kWaves) {
                number += 1;
                if (Eq(self[spawnCounter], number)) CallMethod(Val(self[spawnIn]), Obj(wave.object), wave.gain);
            }
        }
    }
    if (Not(Call(fn::instance_exists, Obj(a::pEnemy_1_Collision)))) RevealCoin(*this);
}
