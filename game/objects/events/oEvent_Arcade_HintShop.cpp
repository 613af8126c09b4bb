// The hint shop door of the arcade hub: a player who stands on it and
// presses up puts every player in the door state; the shop's figures rise,
// then fly off to the right while a screen transition returns to the
// overworld room the run came from, and 43 steps into it the run switches to
// moth-hut mode.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The door state of the players.
constexpr double kDoorState = 25;
// The scene's phases.
constexpr double kRising = 1;
constexpr double kFlyingOff = 2;
// What the figures are told when the scene starts.
constexpr double kFiguresCalled = 9999;
// The figures rise this much per step, then fly right this fast (the double
// one unit in the last place above the nearest to 3.525).
constexpr double kRise = 0.1;
constexpr double kFlySpeed = 3.5250000000000004;
constexpr double kRiseAnimation = 1.5;
constexpr double kFlyAnimation = 2;
// The steps from entering to the transition, and from it to moth-hut mode.
constexpr int kRiseSteps = 90;
constexpr int kMothDelay = 43;
// The transition: first phase time, second phase frame, directions and
// alpha fade.
constexpr double kTransitionTime = 45;
constexpr double kTransitionFrame = 1;
constexpr double kTransitionInDirection = 7;
constexpr double kTransitionOutDirection = 0;
constexpr double kTransitionAlphaFade = 2;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_Arcade_HintShop_Create_0) {
    EventInherited();
    self[sprite_index] = Spr(a::kSpriteArcadeSpot);
    self[mask_index] = Spr(a::kSpriteArcadeSpotMask);
    Call(player_Door_Enter);
    self[isUnlocked] = 1;
    self[promptID] = Obj(a::oButtonPrompt);
}

KWL_EVENT(kwl_Object_oEvent_Arcade_HintShop_Collision_pPlayer) {
    Val shop = self[id];
    if (Not(self[isUnlocked])) return;
    for (auto player : With(other)) {
        if (Not(Call(player_Door_Enter, shop, 1, 0))) return;
        for (auto each : With(Obj(a::pPlayer))) Call(set_State, kDoorState);
        for (auto zoom : With(Obj(a::kTransitionZoomPoint))) {
            self[isActive] = 1;
            self[image_speed] = Call(imageSpeed_Scale);
        }
        for (auto figure : With(Obj(a::oVaduv))) self[isActive] = kFiguresCalled;
        for (auto door : With(shop)) {
            Call(cutscene, 1, 1);
            self[alarm][0] = kRiseSteps;
            self[isActive] = kRising;
        }
        Call(sfx_Play, Snd(a::kSoundShopEnter), 100, 0);
    }
}

// The step does not wait on a pause: the scene runs to its end.
KWL_EVENT(kwl_Object_oEvent_Arcade_HintShop_Step_0) {
    if (Eq(self[isActive], kRising)) {
        for (auto figure : With(Obj(a::oVaduv))) {
            self[y] -= kRise;
            self[image_speed] = Call(imageSpeed_Scale, kRiseAnimation);
            self[image_xscale] = 1;
        }
    } else if (Eq(self[isActive], kFlyingOff)) {
        for (auto figure : With(Obj(a::oVaduv))) {
            self[x] += kFlySpeed;
            self[image_speed] = Call(imageSpeed_Scale, kFlyAnimation);
        }
    }
}

// Holding the transition's id closes the door for the rest of the visit.
KWL_EVENT(kwl_Object_oEvent_Arcade_HintShop_Alarm_0) {
    self[isActive] = kFlyingOff;
    self[transition] = Call(screenTransition, kTransitionTime, undefined, undefined, Spr(a::kSpriteShopTransitionIn),
                            Spr(a::kSpriteShopTransitionOut), undefined, kTransitionFrame, kTransitionInDirection,
                            kTransitionOutDirection, undefined, undefined, undefined, kTransitionAlphaFade, undefined,
                            undefined, undefined);
    self[alarm][1] = kMothDelay;
    Of(self[transition])[warp] = global[g::overworldMode][1];
    for (auto manager : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundShopLeave), 100, 0);
}

KWL_EVENT(kwl_Object_oEvent_Arcade_HintShop_Alarm_1) { global[g::mothMode][0] = 1; }
