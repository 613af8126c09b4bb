// The bridge wheel: an attack wheel whose first hit lays out a bridge. The
// pieces slide out sideways to their places and take their arrival pose;
// when all have stopped the wheel is done. Like every attack wheel it spins
// when hit (the object batcher turns the spin into a frame) and clicks as it
// turns.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The wheel's spin level at which the handle blurs.
constexpr double kFastestSpin = 2;
// Counters that only count down are kept in this range.
constexpr double kCounterMax = 9999;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_EVENT(kwl_Object_oBridgeWheel_Step_0) {
    self[image_speed] = Call(imageSpeed_Scale, 0);
    bool paused = IsTrue(global[g::pause_All]);
    if (!paused) {
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, kCounterMax);
        if (IsTrue(self[isAttacked])) {
            if (Not(self[isActive])) {
                // Building one bridge cuts short the spin of every other
                // bridge wheel.
                Val me = self[id];
                for (auto wheel : With(self[object_index])) {
                    if (!Eq(self[id], me) && IsTrue(self[isSpinning])) self[isSpinning] = 1;
                }
                Call(bridgeWheel_Create);
            }
            self[isAttacked] = 0;
        }
    }
    self[isSpinning] = Clamp(self[isSpinning] - 1, 0, kCounterMax);
    if (!Eq(self[isActive], 1)) return;
    double stopped = 0;
    Val len = self[bridge_Length];
    Val half = len * 0.5;
    Val dir = self[bridge_Direction];
    for (int i = 1; Le(i, self[bridge_Length]); ++i) {
        for (auto piece : With(self[bridge_Unit][i])) {
            if (paused) {
                self[speed] = 0;
                continue;
            }
            if (IsTrue(self[isMoving])) {
                self[speed] = other[bSpeed];
            } else {
                stopped += 1;
            }
            if (Le(Call(fn::distance_to_point, self[target_X], self[y]), other[bSpeed]) && Eq(self[speed], other[bSpeed])) {
                self[x] = self[target_X];
                if (Eq(self[isMoving], 2)) {
                    self[image_index] = 1;
                    if (IsTrue(Call(isEven, len))) {
                        if (Eq(i, half) || Eq(i, half + 1)) self[image_index] = 2;
                    } else if (Eq(i, Call(fn::floor, half) + 1)) {
                        self[image_index] = 3;
                    }
                    self[image_xscale] = Le(i, half) ? dir : -dir;
                }
                self[isMoving] = 0;
                self[speed] = 0;
                Call(effect, AssetRef(REF_OBJECT, a::oEffect), Spr(a::kSpriteBridgeDust), self[x], self[y] + 5,
                     global[g::layer_Objects_Front]);
                Call(effect, AssetRef(REF_OBJECT, a::oEffect), Spr(a::kSpriteBridgeDust), self[x] - 3 * dir, self[y],
                     global[g::layer_Objects] + other[bridge_Length]);
            }
        }
    }
    if (Eq(stopped, self[bridge_Length])) self[isActive] = 2;
}

// The frame drawn follows the spin; a click at rest on frame 0, a tick on
// every even frame while it turns.
KWL_EVENT(kwl_Object_oBridgeWheel_Step_2) {
    EventInherited();
    self[roundedFrame] = Call(fn::floor, self[frame]);
    self[image_index] = self[roundedFrame];
    self[handleSprite] = Spr(Gt(self[wheelSpeed], kFastestSpin) ? a::kSpriteWheelHandleFast : a::kSpriteWheelHandle);
    if (!Eq(self[lastFrame], self[roundedFrame])) {
        if (Eq(self[roundedFrame], 0) && Not(self[isSpinning])) {
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundWheelRest), 90, 0, 0.7, self[sfx_Action]);
        } else if (IsTrue(Call(isEven, self[roundedFrame]))) {
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundWheelTick), 90, 0, 0.35, self[sfx_Action]);
        }
    }
    self[lastFrame] = self[roundedFrame];
}

KWL_EVENT(kwl_Object_oBridgeWheel_Draw_0) {
    Call(fn::draw_sprite, self[sprite_index], self[roundedFrame], self[x], self[y]);
    Call(fn::draw_sprite, self[handleSprite], self[roundedFrame], self[x], self[y]);
}
