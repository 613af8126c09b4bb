// Small effects of the stage: the effect parent pEffect, the pooled
// decorative bubble oParticle_Bubble, the lava bulge oLavaDisruption that a
// sinking block raises, and the drifting smoke layer oSmoke_Upward.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

// A bubble's tint: the water's splash colour a fifth of the way to white.
constexpr double kWhite = 16777215;
constexpr double kTintToWhite = 0.2;
constexpr double kBubbleAlpha = 0.6;
// Size rolls: 0-5 the small bubble, 6-7 the middle one, 8-19 the large one.
constexpr int kRollMax = 19;
constexpr int kSmallUpTo = 5;
constexpr int kMiddleUpTo = 7;

// A bulge in front of the objects layer rises 8 pixels when switched on and
// sinks at twice its speed; one at or behind it rises 10 pixels at creation.
constexpr double kBulgeSpeed = 0.25;
constexpr double kBulgeFrames = 32;
constexpr double kBackBulgeSpeed = 1;
constexpr double kBackBulgeFrames = 10;
constexpr double kBackBulgeImageSpeed = 0.66;
constexpr double kBulgeRest = 2;

// The smoke layer: about eight rooms each way, drifting up and sideways.
constexpr double kSmokeRooms = 8;
constexpr double kSmokeDriftX = 0.319;
constexpr double kSmokeDriftY = -0.616;
// The vertical wrap stops this short of the sprite's height.
constexpr double kSmokeWrapMargin = 60;
// Behind the player's layer: fainter and faster.
constexpr double kBackFade = 0.05;
constexpr double kBackSpeedUp = 1.05;

}  // namespace

KWL_EVENT(kwl_Object_pEffect_Create_0) { Call(effect_Variables); }

// function setBubble(): the bubble restarted on its appearing sprite.
KWL_ROUTINE_NAMED(kwl_Script_setBubble_oParticle_Bubble, "kwl_Script_setBubble@kwl_Object_oParticle_Bubble_Create_0",
                  0) {
    int32_t sprite = a::kSpriteBubbleSmall;
    if (Gt(self[rng], kSmallUpTo)) {
        sprite = Le(self[rng], kMiddleUpTo) ? a::kSpriteBubbleMiddleAppear : a::kSpriteBubbleLargeAppear;
    }
    self[sprite_index] = Spr(sprite);
    self[image_alpha] = kBubbleAlpha;
    self[isLooping] = 0;
}

KWL_EVENT(kwl_Object_oParticle_Bubble_Create_0) {
    EventInherited();
    self[rng] = IRandomRange(0, kRollMax);
    self[image_blend] = Call(fn::merge_color, global[g::water_Colour_Splash], kWhite, kTintToWhite);
    self[setBubble] = Method(kwl_Script_setBubble_oParticle_Bubble);
    CallMethod(Val(self[setBubble]));
}

// Once per restart: from the appearing sprite to the looping one.
KWL_EVENT(kwl_Object_oParticle_Bubble_Other_7) {
    if (IsTrue(self[isLooping])) return;
    int32_t sprite = a::kSpriteBubbleSmall;
    if (Gt(self[rng], kSmallUpTo)) {
        sprite = Le(self[rng], kMiddleUpTo) ? a::kSpriteBubbleMiddle : a::kSpriteBubbleLarge;
    }
    self[isLooping] = 1;
    self[sprite_index] = Spr(sprite);
}

KWL_EVENT(kwl_Object_oLavaDisruption_Create_0) {
    self[isActive] = 0;
    self[speed_V] = kBulgeSpeed;
    self[startY] = self[y] + kBulgeRest;
    self[startYOffset] = kBulgeFrames;
    self[yOffset] = self[startYOffset];
    self[image_alpha] = 0;
    if (Ge(self[depth], global[g::layer_Objects])) {
        self[isActive] = 1;
        self[startYOffset] = kBackBulgeFrames;
        self[yOffset] = self[startYOffset];
        self[speed_V] = kBackBulgeSpeed;
        self[image_speed] = Call(imageSpeed_Scale, kBackBulgeImageSpeed);
    }
}

KWL_EVENT(kwl_Object_oLavaDisruption_Step_0) {
    if (IsTrue(self[isActive])) {
        self[image_alpha] = 1;
        if (IsTrue(self[yOffset])) {
            self[y] -= self[speed_V];
            self[yOffset] -= 1;
        }
    } else if (Lt(self[y], self[startY])) {
        self[y] += self[speed_V] * 2;
    }
}

KWL_EVENT(kwl_Object_oSmoke_Upward_Create_0) {
    Val w = Call(fn::sprite_get_width, self[sprite_index]);
    Val h = Call(fn::sprite_get_height, self[sprite_index]);
    self[x] = Call(fn::round, self[x]);
    self[y] = Call(fn::round, self[y]);
    self[image_xscale] = Call(fn::round, self[room_width] / w * kSmokeRooms * Sign(self[image_xscale]));
    self[image_yscale] = Call(fn::round, self[room_height] / h * kSmokeRooms * Sign(self[image_yscale]));
    self[ixScale] = Sign(self[image_xscale]);
    self[x] -= self[room_width] * 2 * self[ixScale];
    self[y] += h * self[image_yscale] * 0.5;
    self[startX] = self[x];
    self[startY] = self[y];
    self[distanceX] = 0;
    self[distanceX_Max] = w;
    self[distanceY] = 0;
    self[distanceY_Max] = h - kSmokeWrapMargin;
}

KWL_EVENT(kwl_Object_oSmoke_Upward_Step_0) {
    if (Lt(self[image_index], 1)) self[image_index] = 1;  // frame 0 is never shown
    if (IsTrue(global[g::pause_All])) return;
    double k = 1;
    self[image_alpha] = global[g::weather_Fog] * 0.01;
    if (Ge(self[depth], global[g::layer_Player])) {
        self[image_alpha] -= kBackFade;
        k *= kBackSpeedUp;
    }
    Val hs = self[ixScale] * kSmokeDriftX;
    double vs = kSmokeDriftY * k;
    self[x] += hs;
    self[y] += vs;
    self[distanceX] += Abs(hs);
    self[distanceY] += std::abs(vs);
    if (Ge(self[distanceX], self[distanceX_Max])) {
        self[x] = self[startX];
        self[distanceX] = 0;
    }
    if (Ge(self[distanceY], self[distanceY_Max])) {
        self[y] = self[startY];
        self[distanceY] = 0;
    }
}
