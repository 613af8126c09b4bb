// The pip ship layer: after each loop of its animation it may show an effect,
// behind the ship (2 in 12) or in front of it (6 in 12), with a sound.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kSoundPipShip;
using game::assets::kSpritePipShipEffect;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The effect's place: none, behind the ship, in front of it.
constexpr double kNoEffect = 0;
constexpr double kBehind = 1;
constexpr double kInFront = 2;
// How far behind the ship the rear effect shows.
constexpr double kBehindOffset = 15;

}  // namespace

KWL_EVENT(kwl_Object_oBackground_4_PipShip_Create_0) {
    EventInherited();
    Call(emitter_Create);
    self[drawEffect] = kNoEffect;
    self[effectOffset_X] = 0;
    self[effectOffset_Y] = 0;
}

KWL_EVENT(kwl_Object_oBackground_4_PipShip_Other_7) {
    self[drawEffect] = IRandomRange(1, 12);
    if (Lt(self[drawEffect], 3)) {
        self[drawEffect] = kBehind;
        self[effectOffset_X] = kBehindOffset;
    } else if (Gt(self[drawEffect], 6)) {
        self[drawEffect] = kInFront;
        self[effectOffset_X] = IRandomRange(-1, 1) * 10;
    } else {
        self[drawEffect] = kNoEffect;
    }
    if (Eq(self[drawEffect], kNoEffect)) return;
    Call(emitter_Position);
    Call(sfx_Play, Snd(kSoundPipShip), 80, 0, 0.1);
    self[effectOffset_X] = self[effectOffset_X] * self[image_xscale];
}

KWL_EVENT(kwl_Object_oBackground_4_PipShip_Draw_0) {
    auto effect = [&] {
        Call(fn::draw_sprite_ext, Spr(kSpritePipShipEffect), self[image_index], self[drawOffset_X] + self[effectOffset_X],
             self[drawOffset_Y] + self[effectOffset_Y], self[image_xscale], self[image_yscale], self[image_angle],
             self[image_blend], self[backlight]);
    };
    if (Eq(self[drawEffect], kBehind)) effect();
    EventInherited();
    if (Eq(self[drawEffect], kInFront)) effect();
}
