// The propeller platform, pPlatform_Propeller: a falling platform drawn as
// its body and a propeller. Landing on it sounds its start-up once; while its
// delay runs down the two parts shake against each other, and while it falls
// the propeller trails a little lower each step. The fall itself is the
// falling platform's.
#include <cmath>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The propeller that goes with each platform body.
struct Propeller {
    int32_t body, propeller;
};
constexpr Propeller kPropellers[] = {{a::kSpritePropellerBodyA, a::kSpritePropellerA},
                                     {a::kSpritePropellerBodyB, a::kSpritePropellerB},
                                     {a::kSpritePropellerBodyC, a::kSpritePropellerC},
                                     {a::kSpritePropellerBodyD, a::kSpritePropellerD}};
// The propeller trails this far per step of the fall.
constexpr double kTrailPerStep = 0.1;
// The activation states: just landed on, and started.
constexpr int kLanded = 1;
constexpr int kStarted = 2;

}  // namespace

KWL_EVENT(kwl_Object_pPlatform_Propeller_Create_0) {
    EventInherited();
    self[platformSprite] = self[sprite_index];
    for (const Propeller& each : kPropellers) {
        if (Eq(self[sprite_index], Spr(each.body))) self[propellerSprite] = Spr(each.propeller);
    }
}

// Alarm 11, run at once by the landing player's contact: the start-up sound,
// once per activation.
KWL_EVENT(kwl_Object_pPlatform_Propeller_Alarm_11) {
    if (!Eq(self[isActive], kLanded)) return;
    self[isActive] = kStarted;
    Call(sfx_Play, Snd(a::kSoundPropellerStart), 80, 0, 0.4);
}

// End step: drawn once the room has started; frozen on the frame it was landed
// on, body and propeller shaking against each other while the delay runs, the
// propeller trailing as it falls.
KWL_EVENT(kwl_Object_pPlatform_Propeller_Step_2) {
    self[draw] = IsTrue(self[isSpawned]) && Not(global[g::room_JustStarted]);
    self[visible] = self[draw];
    if (Not(self[draw])) return;
    Val wobble = Call(fn::sin, self[isDelayed]);
    self[drawOffset_X] = self[x];
    self[drawOffset_X2] = self[drawOffset_X];
    self[drawOffset_Y] = self[y] + self[speed_V];
    self[drawOffset_Y2] = self[drawOffset_Y];
    if (Gt(self[isActiveFrame], -1)) {
        self[image_index] = self[isActiveFrame];
        self[drawOffset_X] = self[x] + wobble;
        self[drawOffset_X2] = self[x] - wobble;
        self[drawOffset_Y2] = self[y] + wobble;
    }
    self[drawOffset_Y2] += (self[fallDuration] - self[pausePlatforms]) * kTrailPerStep;
}

KWL_EVENT(kwl_Object_pPlatform_Propeller_Draw_0) {
    Call(drawEvent_PropellerPlatform, undefined, undefined, undefined, undefined);
}

