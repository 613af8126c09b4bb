// The trophy, pBackground_3_Helper: drawn above its position, it turns a
// player's jump into it into the exit scene. Every player is reset and
// driven upward out of the room with a star trail, the music fades, the
// screen whitens and a screen transition takes the game to target_Room.
// isActive holds the scene's state: 0 waiting, 1 started by a touch,
// 2 players rising and the screen fading, 3 finished.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSoundBackgroundHelper;
using game::assets::kSoundWarpOpen;

namespace {

using game::assets::pPlayer;
using game::assets::oStage;
using game::assets::kTrophySprite;
using game::assets::kOverlaySprite;
using game::assets::kSpriteTransition;
// The player state of the rise.
constexpr double kRiseState = 24;
// The fastest rise, and how fast the drift of the touching player decays.
constexpr double kRiseMax = -5.6;
constexpr double kDriftDecay = 0.95;
// The stage manager's begin step holds every player at most this far above
// the view's top edge.
constexpr double kHeldAboveView = 90;
// A player this far above the room's top whitens the screen by kFadeStep a frame.
constexpr double kAboveTop = -20;
constexpr double kFadeStep = 0.02;
// Once white, the fade counts on to this before the transition starts.
constexpr double kFadeHold = 6;

}  // namespace

KWL_EVENT(kwl_Object_pBackground_3_Helper_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[trophyFrame] = 0;
    // The parallax batcher steps trophyFrame by trophyFrameRate and wraps it
    // past trophyFrames every frame; left unset, every frame of a room
    // holding the trophy raised errors. They animate the trophy sprite as
    // the destroyed moth hut's trophies are.
    self[trophyFrames] = Call(fn::sprite_get_number, Spr(kTrophySprite));
    self[trophyFrameRate] = global[g::FPS][10];
    self[trophyOffset_Y] = 90;
    self[fade] = 0;
    self[target_Room] = -4;
}

KWL_EVENT(kwl_Object_pBackground_3_Helper_Collision_pPlayer) {
    if (IsTrue(global[g::pause_All]) || Eq(self[target_Room], -4) || IsTrue(global[g::cutscene])) return;
    if (IsTrue(self[isActive])) return;
    if (Not(other[isPlayer]) || Ge(other[speed_V], -1) || Not(Call(player_CanCollide, other[id]))) return;
    other[inherit_Speed_H] = other[speed_H];
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_pBackground_3_Helper_Step_2) {
    if (Eq(self[isActive], 1)) {
        for (auto each : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Call(reset_PlayerState);
            Call(set_State, kRiseState);
        }
        for (auto manager : With(Obj(oStage))) {
            Call(sfx_Play, Snd(kSoundBackgroundHelper), 100, 0);
            Call(sfx_Play, Snd(kSoundWarpOpen), 100, 0, 0.5);
        }
        Call(music_Fade, 0, 1000, 1);
        self[isActive] = 2;
        Call(cutscene, 0, 1);
    }
    if (!Eq(self[isActive], 2)) return;
    if (Ge(self[fade], 1)) {
        self[fade] += 1;
        if (Ge(self[fade], kFadeHold)) {
            self[transition] = Call(screenTransition, 15, undefined, undefined, undefined, Spr(kSpriteTransition),
                                    undefined, undefined, undefined, 6);
            Val room = self[target_Room];
            for (auto cover : With(self[transition])) self[warp] = room;
            self[isActive] = 3;
        }
        return;
    }
    Val trophy = self[id];
    for (auto each : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        if (IsTrue(Call(fn::variable_instance_exists, self[id], "inherit_Speed_H"_s))) {
            self[x] += self[inherit_Speed_H];
            self[inherit_Speed_H] *= kDriftDecay;
        }
        self[speed_V] = Clamp(self[speed_V] - 1, kRiseMax, 9999);
        // Out of the room is 20 px above its top. With the view's top edge
        // lower than 70 px into the room (as the camera of some stage types
        // frames the trophy's floor), the hold above the view stops the
        // rising player short of that for good and the scene would never
        // end; a player held there, out of sight above the view, counts as
        // out as well.
        bool out = Le(self[y], kAboveTop) || Le(self[y], global[g::view_Y] - kHeldAboveView);
        if (out) {
            Of(trophy)[fade] = Clamp(Of(trophy)[fade] + kFadeStep, 0, 1);
        } else {
            Call(particles_StarSpeed, 1, 9999);
        }
    }
}

KWL_EVENT(kwl_Object_pBackground_3_Helper_Draw_0) {
    EventInherited();
    Call(fn::draw_sprite, Spr(kTrophySprite), self[trophyFrame], self[drawOffset_X], self[drawOffset_Y] - self[trophyOffset_Y]);
}

KWL_EVENT(kwl_Object_pBackground_3_Helper_Draw_73) {
    Call(fn::draw_sprite_ext, Spr(kOverlaySprite), 0, global[g::view_X] - 2, global[g::view_Y] - 2, 640, 360, 0, 16777215,
         self[fade]);
}
