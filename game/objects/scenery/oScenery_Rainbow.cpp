// Scenery with a few handlers of its own: the rainbow, a soft glow drawn as
// four faint copies of its sprite around where it was created, each a frame
// ahead of the one before; the spire flame, dark until a player touches it,
// then lit for good; and the two axolotl statues, whose frame shows the state
// of the psychic platforms.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// The copies' opacity: three faint ones and a slightly stronger last one.
constexpr double kCopyAlpha = 0.15;
constexpr double kLastCopyAlpha = 0.2;
// How far the copies sit from the creation point.
constexpr double kSpread = 2;
constexpr int kCopies = 4;

// The flame's lighting sound.
constexpr double kFlamePriority = 100;
constexpr double kFlameGain = 0.5;
constexpr double kFlamePitch = 1.5;

// The overgrown statue's frames follow the plain statue's two.
constexpr double kOvergrownFrames = 2;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Rainbow_Create_0) {
    EventInherited();
    self[drawAlpha] = self[image_alpha] * kCopyAlpha;
    self[drawAlpha2] = self[image_alpha] * kLastCopyAlpha;
    self[copyFrame] = -1;
    self[copyX] = -1;
    self[copyY] = -1;
    for (int i = 0; i < 3; ++i) {
        self[copyX][i] = self[x] + (i - 1) * kSpread;
        self[copyY][i] = self[y] + (i - 1) * kSpread;
    }
}

// copyFrame[3] is the current frame, each lower element one frame further on.
KWL_EVENT(kwl_Object_oScenery_Rainbow_Step_2) {
    int i = kCopies - 1;
    self[copyFrame][i] = self[image_index];
    for (int n = 0; n < kCopies - 1; ++n) {
        self[copyFrame][i - 1] = self[copyFrame][i] + 1;
        --i;
    }
}

KWL_EVENT(kwl_Object_oScenery_Rainbow_Draw_0) {
    struct Copy {
        int frame, cx, cy;
        bool last;
    };
    const Copy copies[kCopies] = {{3, 2, 1, false}, {2, 1, 2, false}, {1, 0, 1, false}, {0, 1, 0, true}};
    for (const Copy& c : copies) {
        Call(fn::draw_sprite_ext, self[sprite_index], self[copyFrame][c.frame], self[copyX][c.cx], self[copyY][c.cy],
             self[image_xscale], self[image_yscale], self[image_angle], self[image_blend],
             c.last ? Val(self[drawAlpha2]) : Val(self[drawAlpha]));
    }
}

KWL_EVENT(kwl_Object_oScenery_Spire_Flame_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

// Frame 0 is the dark flame.
KWL_EVENT(kwl_Object_oScenery_Spire_Flame_Step_0) {
    if (Not(self[isActive])) self[image_index] = 0;
}

KWL_EVENT(kwl_Object_oScenery_Spire_Flame_Collision_pPlayer) {
    if (IsTrue(self[isActive]) || Not(other[isPlayer])) return;
    self[isActive] = 1;
    Call(fn::instance_create_layer, self[x], self[y], "Objects"_s, Obj(a::kLitActiveScenery));
    self[image_index] = 1;
    // On the touching player's sound emitters.
    for (auto player : With(other)) {
        Call(sfx_Play, Snd(a::kSoundSpireFlame), kFlamePriority, 0, kFlameGain, undefined, undefined, undefined, 1,
             kFlamePitch);
    }
}

// A lit flame loops over its burning frames and never shows the dark one.
KWL_EVENT(kwl_Object_oScenery_Spire_Flame_Other_7) { self[image_index] = self[isActive]; }

KWL_EVENT(kwl_Object_oScenery_Statue_Axolotl_Step_0) {
    self[image_index] = Sign(global[g::platform_Psychic]);
}

KWL_EVENT(kwl_Object_oScenery_Statue_Axolotl_Overgrown_Step_0) {
    self[image_index] = Sign(Abs(global[g::platform_Psychic])) + kOvergrownFrames;
}
