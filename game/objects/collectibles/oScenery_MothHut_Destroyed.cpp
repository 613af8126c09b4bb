// The ruin of a moth hut. Once event flag 5 is set (read when the ruin is
// made) it shows a trophy and becomes an exit: a player jumping up into it
// launches every player into the sky, the music fades, and once the players
// are above the view a transition carries the game to the overworld.
//
// isActive: 0 waiting, 1 triggered, 2 players rising, 3 transition started.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

namespace {

// The event flag that turns the ruin into an exit.
constexpr int kExitFlag = 5;
// The trophy's place above the ruin.
constexpr double kTrophyX = -40;
constexpr double kTrophyY = -50;
// A player must rise faster than this to trigger the exit.
constexpr double kTriggerSpeed = -1;
// The launched players' climb: 1 a step faster up to kTopSpeed.
constexpr double kTopSpeed = -5.6;
// The carry of a launched player's sideways speed, kept this much a step.
constexpr double kCarryKept = 0.95;
// A player this far above the view's top adds kFadeStep to fade each step;
// from 1 fade counts whole steps and at kFadeEnd the transition starts.
constexpr double kAboveView = 20;
constexpr double kFadeStep = 0.02;
constexpr double kFadeEnd = 6;
// The launched players' state.
constexpr double kLaunchState = 24;
// The transition: its first phase's time and second phase's direction; the
// overworld marker instance where play resumes.
constexpr double kTransitionTime = 15;
constexpr double kTransitionDirection = 6;
constexpr double kResumeMarker = 139188;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_MothHut_Destroyed_Create_0) {
    EventInherited();
    self[trophyFrame] = 0;
    self[trophyFrames] = Call(fn::sprite_get_number, Spr(kTrophySprite));
    self[trophyFrameRate] = global[g::FPS][10];
    self[drawTrophies] = global[g::array_Events][kExitFlag];
    self[fade] = 0;
}

KWL_EVENT(kwl_Object_oScenery_MothHut_Destroyed_Collision_pPlayer) {
    if (Not(self[drawTrophies]) || IsTrue(global[g::pause_All]) || IsTrue(global[g::cutscene])) return;
    if (IsTrue(self[isActive])) return;
    for (auto player : With(other)) {
        if (IsTrue(self[isPlayer]) && Lt(self[speed_V], kTriggerSpeed) && IsTrue(Call(player_CanCollide, self[id]))) {
            self[inherit_Speed_H] = self[speed_H];
            other[isActive] = 1;
        }
    }
}

KWL_EVENT(kwl_Object_oScenery_MothHut_Destroyed_Step_2) {
    if (Eq(self[isActive], 1)) {
        for (auto player : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Call(reset_PlayerState, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
            Call(set_State, kLaunchState);
        }
        for (auto manager : With(Obj(oStage))) {
            Call(sfx_Play, Snd(kSoundRuinLaunch), 100, 0);
            Call(sfx_Play, Snd(kSoundRuinWhoosh), 100, 0, 0.5);
        }
        Call(music_Fade, 0, 1000, 1);
        self[isActive] = 2;
        Call(cutscene, 0, 1);
    }
    if (Ne(self[isActive], 2)) return;
    if (Ge(self[fade], 1)) {
        self[fade] += 1;
        if (Ge(self[fade], kFadeEnd)) {
            self[transition] = Call(screenTransition, kTransitionTime, undefined, undefined, undefined,
                                    Spr(kSpriteTransition), undefined, undefined, undefined, kTransitionDirection);
            Of(self[transition])[warp] = Rm(w7);
            Of(self[transition])[owMarker] = kResumeMarker;
            self[isActive] = 3;
        }
        return;
    }
    for (auto player : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        if (IsTrue(Call(fn::variable_instance_exists, self[id], "inherit_Speed_H"_s))) {
            self[x] += self[inherit_Speed_H];
            self[inherit_Speed_H] *= kCarryKept;
        }
        self[speed_V] = Clamp(self[speed_V] - 1, kTopSpeed, 9999);
        if (Gt(self[y], global[g::view_Y] - kAboveView)) {
            Call(particles_StarSpeed, 1, 9999);
        } else {
            other[fade] = Clamp(other[fade] + kFadeStep, 0, 1);
        }
    }
}

KWL_EVENT(kwl_Object_oScenery_MothHut_Destroyed_Draw_0) {
    EventInherited();
    if (IsTrue(self[drawTrophies])) {
        Call(fn::draw_sprite, Spr(kTrophySprite), self[trophyFrame], self[x] + kTrophyX, self[y] + kTrophyY);
    }
}
