// A barrel of the storm fight. The director makes one per living player and
// sets the flight of that player's figure: once activated (after its own
// wait) the figure flies in a straight line into the barrel, then vanishes,
// the screen shakes, two sounds play and the barrel plays its animation once.
// The barrel never destroys itself: the Ruzova avatar smashes it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Phases in isActive: the figure's flight, then landed.
constexpr double kFlight = 1;
constexpr double kLanded = 2;
// The figure animates at 30 frames per second (an index of FPS).
constexpr int kFigureFps = 30;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_BossBarrel_Create_0) {
    EventInherited();
    self[image_index] = 0;
    self[sprite_Loop] = 0;
    self[drawPlayer] = 1;
    self[playerX] = -1;
    self[playerY] = -1;
    self[speed_H] = -1;
    self[speed_V] = -1;
    self[travelDistance] = -1;
    self[player] = 0;
    self[playerSprite] = Spr(a::kSpriteBarrelFigure);
    self[playerFrame] = 0;
    self[pause_Action] = 0;
}

KWL_EVENT(kwl_Object_oScenery_BossBarrel_Step_2) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], kFlight)) {
        self[image_index] = 0;
        self[pause_Action] = Clamp(self[pause_Action] - 1, 0, 9999);
        if (IsTrue(self[pause_Action])) return;
        self[playerX] -= self[speed_H];
        self[playerY] += self[speed_V];
        self[playerFrame] += global[g::FPS][kFigureFps];
        if (IsTrue(self[travelDistance])) {
            self[travelDistance] -= 1;
        } else {
            self[isActive] = kLanded;
            self[drawPlayer] = 0;
        }
    } else if (Eq(self[isActive], kLanded)) {
        // The impact, once; the barrel's own animation runs from here.
        if (IsTrue(self[pause_Action])) return;
        for (auto manager : With(Obj(a::oStage))) {
            Call(screenshake_Impact, 3, -2);
            Call(sfx_Play, Snd(a::kSoundBarrelImpact), 90, 0, 0.7);
            Call(sfx_Play, Snd(a::kSoundBarrelLand), 100, 0, 0.7);
        }
        self[pause_Action] += 1;
    } else {
        self[image_index] = 0;
    }
}

KWL_EVENT(kwl_Object_oScenery_BossBarrel_Other_7) {
    if (IsTrue(self[sprite_Loop])) return;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[image_index] = self[image_number] - 1;
}

KWL_EVENT(kwl_Object_oScenery_BossBarrel_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[image_xscale],
         self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
    if (Not(self[drawPlayer])) return;
    Call(fn::draw_sprite_ext, self[playerSprite], self[playerFrame], self[playerX], self[playerY], self[image_xscale],
         self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}
