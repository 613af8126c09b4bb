// The minigame's animated figure: its phase drives two animations, the
// first ending held on frame 0, the second ending on its last sprite.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The figure's phases: first animation, held on frame 0, second animation,
// done.
constexpr double kFirstAnimation = 1;
constexpr double kHeld = 2;
constexpr double kSecondAnimation = 3;
constexpr double kDone = 4;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

}  // namespace

KWL_EVENT(kwl_Object_oMinigame_Vozudi_Create_0) {
    EventInherited();
    Call(object_GloballyLoad, 1, undefined, undefined);
}

KWL_EVENT(kwl_Object_oMinigame_Vozudi_Step_0) {
    if (Eq(self[isActive], kHeld)) self[image_index] = 0;
}

KWL_EVENT(kwl_Object_oMinigame_Vozudi_Other_7) {
    const Val phase = self[isActive];
    if (Eq(phase, kFirstAnimation)) {
        self[isActive] = kHeld;
    } else if (Eq(phase, kSecondAnimation)) {
        self[sprite_index] = Spr(a::kSpriteVozudiSecond);
        self[isActive] = kDone;
    }
}
