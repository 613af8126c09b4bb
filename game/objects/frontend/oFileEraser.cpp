// The file eraser, oFileEraser: a wheel in the title room. Every hit on it
// flips the title scene's erase mode; a player's attack also bounces the
// attacker off. The wheel turns and settles as its parent and the object
// batcher make it; the eraser picks the overlay and handle sprites by the
// turning speed, ticks as it passes even frames and clunks when it comes to
// rest, and offsets its overlay by half its frames while erase mode is on.
#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

using kwl::Val;
using frontend::Inst;
using frontend::Obj;
using frontend::Snd;
using frontend::Spr;


using game::assets::oCutscene_Title;
using game::assets::kSpriteEraserOverlayFast;
using game::assets::kSpriteEraserOverlay;
using game::assets::kSpriteEraserHandleFast;
using game::assets::kSpriteEraserHandle;
using game::assets::kSoundEraserHit;
using game::assets::kSoundEraserRest;
using game::assets::kSoundEraserTick;

constexpr double kWheelDuration = 72;
// A player's attack (1) bounces the attacker; other hits only flip the mode.
constexpr double kAttackHit = 1;
constexpr double kBounceFrames = 60;
constexpr double kBounceX = -4;
constexpr double kBounceY = -3;
constexpr double kNoAttacker = -1;
constexpr double kPauseTop = 9999;
// The eraser runs its spin down by 2 a frame, beside the batcher's 1.
constexpr double kSpinRunDown = 2;
constexpr double kTopSpeed = 2;

}  // namespace

KWL_EVENT(kwl_Object_oFileEraser_Create_0) {
    EventInherited();
    self[wheelDuration] = kWheelDuration;
    // The shown frame and the overlay offset that only the eraser's end step
    // keeps, and no turning sound yet.
    self[roundedFrame] = -1;
    self[lastFrame] = 0;
    self[toggleUpdate] = 1;
    self[toggleFrame] = 0;
    self[sfx_Action] = -1;
}

KWL_EVENT(kwl_Object_oFileEraser_Step_0) {
    self[image_speed] = Call(imageSpeed_Scale, 0);
    if (Not(global[g::pause_All])) {
        if (IsTrue(self[isAttacked])) {
            for (auto scene : With(Obj(oCutscene_Title))) self[erase] = Not(self[erase]) ? 1 : 0;
            Val attacker = self[collisionSuccess];
            if (Eq(self[isAttacked], kAttackHit) && IsTrue(attacker)) {
                for (auto hit : With(attacker)) {
                    Call(set_State, 0);
                    if (Not(self[isPlayer])) {
                        self[speed_H] = -self[speed_H];
                        self[throw_Timer] = 0;
                    }
                }
                Call(object_Deflected, attacker, kBounceFrames, kBounceX, kBounceY);
            }
            Call(sfx_Play, Snd(kSoundEraserHit), 100, 0);
            self[isAttacked] = 0;
            self[collisionSuccess] = kNoAttacker;
        }
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, kPauseTop);
    }
    if (IsTrue(self[isSpinning])) self[isSpinning] -= kSpinRunDown;
}

KWL_EVENT(kwl_Object_oFileEraser_Step_2) {
    EventInherited();
    if (IsTrue(self[toggleUpdate])) {
        self[toggleUpdate] = 0;
        self[toggleFrame] = 0;
        if (IsTrue(Call(fn::instance_exists, Obj(oCutscene_Title)))) {
            Val half = Call(fn::sprite_get_number, self[sprite_index]) * 0.5;
            for (auto scene : With(Obj(oCutscene_Title))) {
                if (IsTrue(self[erase])) other[toggleFrame] = half;
            }
        }
    }
    self[roundedFrame] = Call(fn::floor, self[frame]);
    self[image_index] = self[roundedFrame];
    self[roundedToggle] = self[roundedFrame] + self[toggleFrame];
    const bool fast = Gt(self[wheelSpeed], kTopSpeed);
    self[eraseSprite] = Spr(fast ? kSpriteEraserOverlayFast : kSpriteEraserOverlay);
    self[handleSprite] = Spr(fast ? kSpriteEraserHandleFast : kSpriteEraserHandle);
    if (Ne(self[lastFrame], self[roundedFrame])) {
        if (Eq(self[roundedFrame], 0) && Not(self[isSpinning])) {
            self[sfx_Action] = Call(sfx_Play, Snd(kSoundEraserRest), 90, 0, 0.7, self[sfx_Action]);
        } else if (IsTrue(Call(isEven, self[roundedFrame]))) {
            self[sfx_Action] = Call(sfx_Play, Snd(kSoundEraserTick), 90, 0, 0.35, self[sfx_Action]);
        }
        self[toggleUpdate] = 1;
        self[lastFrame] = self[roundedFrame];
    }
}

// Back to front: the overlay, the wheel, the handle.
KWL_EVENT(kwl_Object_oFileEraser_Draw_0) {
    Call(fn::draw_sprite, self[eraseSprite], self[roundedToggle], self[x], self[y]);
    Call(fn::draw_sprite, self[sprite_index], self[roundedFrame], self[x], self[y]);
    Call(fn::draw_sprite, self[handleSprite], self[roundedFrame], self[x], self[y]);
}
