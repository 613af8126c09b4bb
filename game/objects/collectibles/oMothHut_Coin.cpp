// The coin a moth-hut deposit makes: it pops up out of the hut, hangs while
// its sprite turns, hops once more, falls back to where it started,
// darkening as it falls, lands with a squash and goes at the end of its
// animation. It only has to be gone before the hut opens.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

namespace {

constexpr double kPopSpeed = -3.5;
constexpr double kHopSpeed = -3;
constexpr double kMaxFall = 4;
// The frames: held at kRiseFrame while rising, the second hop at kHopFrame,
// held at kFallFrame while falling.
constexpr double kRiseFrame = 2;
constexpr double kHopFrame = 8;
constexpr double kFallFrame = 9;
// The grey of the falling coin: from white down by kDarken a step, no
// darker than kDarkest.
constexpr double kWhite = 255;
constexpr double kDarken = 10;
constexpr double kDarkestBefore = 100;
// Every depth the coin takes: a base + kDepthOffset - coinDepth, so that a
// later coin draws in front of the earlier ones.
constexpr double kDepthOffset = 50;

}  // namespace

KWL_EVENT(kwl_Object_oMothHut_Coin_Create_0) {
    EventInherited();
    self[speed_V] = kPopSpeed;
    self[origin_Y] = self[y];
    self[tint] = kWhite;
    self[coinDepth] = 0;
    self[lObjects] = global[g::layer_Objects];
    self[lEnemies] = global[g::layer_Enemies];
}

KWL_EVENT(kwl_Object_oMothHut_Coin_Step_0) {
    Call(squish_Return);
    if (IsTrue(self[isActive])) return;
    self[speed_V] += self[gravity_Strength];
    if (Lt(self[speed_V], 0)) {
        if (Ge(self[image_index], kRiseFrame) && Lt(self[image_index], kHopFrame)) self[image_index] = kRiseFrame;
    } else if (Lt(self[speed_V], 1)) {
        if (Lt(self[image_index], kHopFrame)) {
            self[speed_V] = 0;
        } else if (Eq(self[image_index], kHopFrame)) {
            self[depth] = self[lEnemies] + kDepthOffset - self[coinDepth];
            self[speed_V] = kHopSpeed;
        }
    }
    if (Gt(self[speed_V], kMaxFall)) {
        self[speed_V] = kMaxFall;
    } else if (Gt(self[speed_V], 2) && Lt(self[depth], self[lObjects])) {
        self[depth] = self[lObjects] + kDepthOffset - self[coinDepth];
    } else if (Ge(self[image_index], kFallFrame)) {
        self[image_index] = kFallFrame;
    }
    if (Gt(self[image_index], kHopFrame) && Gt(self[speed_V], 0) && Gt(self[tint], kDarkestBefore)) {
        self[tint] -= kDarken;
    }
    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, self[tint]);
    self[y] += self[speed_V];
    if (Gt(self[y], self[origin_Y])) {
        self[y] = self[origin_Y];
        self[isActive] = 1;
        self[squish_XScale] = 1.4;
        self[squish_YScale] = 0.8;
    }
}

KWL_EVENT(kwl_Object_oMothHut_Coin_Other_7) { Call(object_Destroy); }

KWL_EVENT(kwl_Object_oMothHut_Coin_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[squish_XScale],
         self[squish_YScale], self[image_angle], self[image_blend], self[image_alpha]);
}
