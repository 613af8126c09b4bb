// Stage 44's blizzard: the higher the middle of the view has climbed in the
// room, the heavier the snow, the stronger the wind the weather eases toward
// (its direction alternating with the height) and the thicker the drifting
// fog layers. Once told to self-destruct it lets the storm die down and
// removes itself after 600 frames.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The storm at the very top of the room: snowfall, wind, fog in hundredths.
constexpr double kTopSnow = 80;
constexpr double kTopWind = 60;
constexpr double kTopFog = 60;
// The floors and ceilings of snow and wind while the storm builds.
constexpr double kSnowMin = 20;
constexpr double kSnowMax = 100;
constexpr double kWindMin = 30;
constexpr double kWindMax = 100;
// How fast the weather's wind eases toward the event's wind.
constexpr double kWindEase = 0.15;
// The wind's direction flips with sin(height * this).
constexpr double kWindFlip = 0.01;
// Dying down: the fog's fade per frame and floor, the wind's and snow's
// steps, the snow's floor and ceiling, and the frames until the event goes.
constexpr double kFogFade = 0.0005;
constexpr double kFogFloor = 0.1;
constexpr double kWindCalm = 0.01;
constexpr double kSnowCalm = 0.1;
constexpr double kSnowCalmMax = 999;
constexpr double kDyingFrames = 600;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s44_Blizzard_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[selfdestruct] = 0;
    self[startY] = self[room_height];
    self[target_Snow] = kTopSnow;
    self[target_Wind] = kTopWind;
    self[wind] = 0;
    self[target_Fog] = kTopFog;
}

KWL_EVENT(kwl_Object_oEvent_s44_Blizzard_Step_1) {
    if (IsTrue(global[g::pause_All]) || IsTrue(global[g::room_JustStarted])) return;
    if (IsTrue(self[selfdestruct])) {
        for (auto layer : With(Obj(game::assets::pParallax))) {
            if (Ne(self[scrollSpeedY], 0)) self[image_alpha] = Clamp(self[image_alpha] - kFogFade, kFogFloor, 1);
        }
        global[g::weather_Wind] -= Sign(global[g::weather_Wind]) * kWindCalm;
        global[g::weather_Snow] = Clamp(global[g::weather_Snow] - Sign(global[g::weather_Snow]) * kSnowCalm,
                                       kSnowMin, kSnowCalmMax);
        self[selfdestruct] += 1;
        if (Ge(self[selfdestruct], kDyingFrames)) Call(fn::instance_destroy);
        return;
    }
    Val viewMiddle = global[g::view_Y1];
    // Only a view higher than ever before in the room (and inside it) builds the storm.
    if (Lt(viewMiddle, self[startY]) && Gt(viewMiddle, 0)) {
        self[startY] = viewMiddle;
        Val direction = Sign(Call(fn::sin, viewMiddle * kWindFlip));
        if (Eq(direction, 0)) direction = 1;
        Val ratio = (self[room_height] - viewMiddle) / self[room_height];
        global[g::weather_Snow] = Clamp(Call(fn::floor, self[target_Snow] * ratio), kSnowMin, kSnowMax);
        self[wind] = Clamp(Call(fn::floor, self[target_Wind] * ratio), kWindMin, kWindMax) * direction;
        Val fog = Clamp(Call(fn::floor, self[target_Fog] * ratio), 0, 100) * 0.01;
        for (auto layer : With(Obj(game::assets::pParallax))) {
            if (Ne(self[scrollSpeedY], 0)) self[image_alpha] = fog;
        }
    }
    if (Gt(global[g::weather_Wind], self[wind])) {
        global[g::weather_Wind] -= kWindEase;
    } else if (Lt(global[g::weather_Wind], self[wind])) {
        global[g::weather_Wind] += kWindEase;
    }
}
