// Stage 28's rising water: once other stage objects have set the water body
// moving, each step gives it a new target speed as its height enters one of
// a list of windows, the last of which stops it near the top of the room.
// One step after the room starts, when the stage's rumbling event has
// already begun, the event puts the water, the buckets, the chase triggers
// and the marked pieces back where they belong for the height at which the
// player came back into the room.
#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

using stage_events::Placed;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The room's placed instances: the water body and the piece kept below its
// top edge; the buckets giving the default and middle levels and the one
// put at the top; the return markers (the bonus warps' return points) for
// the default, top and middle returns; two pieces moved to the level.
constexpr int32_t kWaterBody = 133007;
constexpr int32_t kBelowSurface = 133809;
constexpr int32_t kDefaultBucket = 133326;
constexpr int32_t kMiddleBucket = 133327;
constexpr int32_t kTopBucket = 133323;
constexpr int32_t kDefaultMarker = 133398;
constexpr int32_t kTopMarker = 133396;
constexpr int32_t kMiddleMarker = 133386;
constexpr int32_t kAtLevel = 133175;
constexpr int32_t kAboveLevel = 133110;

// A level is this far above the bucket that gives it; the piece above the
// level this far above it; the follower this far below the water's top.
constexpr double kAboveBucket = 10;
constexpr double kAbovePiece = 5;
constexpr double kFollowerBelow = 40;
// The rising speed a restored water body aims for.
constexpr double kRisingSpeed = -0.5;
// A return above this height is a top return; the top return's level.
constexpr double kTopReturnBelow = 180;
constexpr double kTopLevel = 145;
// A middle return lies at least this far above the default marker.
constexpr double kMiddleAboveMarker = 100;
// Pieces the moving surface touches fade by this much a step, looking this
// far above the water.
constexpr double kFadeStep = 0.05;
constexpr double kFadeReach = 5;
constexpr double kNoEvent = -4;

// The windows of the rising water, met from the first down: the target
// height and the speed from there on.
struct Window {
    double level, speed;
};
constexpr Window kWindows[] = {{2900, -0.45}, {2700, -0.25}, {2650, -0.45}, {2200, -0.3},
                               {1900, -0.6},  {1600, -0.3},  {1420, -0.6},  {950, -0.3},
                               {720, -0.6},   {620, -0.3},   {160, 0}};

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s28_WaterLevel_Create_0) {
    EventInherited();
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s28_WaterLevel_Alarm_0) {
    Call(fn::instance_activate_object, Placed(kDefaultBucket));
    Val level = Of(Placed(kDefaultBucket))[y] - kAboveBucket;
    Val speed = kRisingSpeed;
    Val marker = Placed(kDefaultMarker);
    if (IsTrue(global[g::stageEvent])) {
        bool despawn = true;
        Val returnY = global[g::player_Return_Y];
        if (Lt(returnY, kTopReturnBelow) && Ne(returnY, 0)) {
            level = kTopLevel;
            speed = 0;
            marker = Placed(kTopMarker);
            despawn = false;
            Call(fn::instance_activate_object, Placed(kTopBucket));
            for (auto bucket : With(Placed(kTopBucket))) {
                self[x] = Of(marker)[x];
                self[y] = level + kAboveBucket;
            }
        } else if (Ge(returnY, kTopReturnBelow) && Lt(returnY, Of(Placed(kDefaultMarker))[y] - kMiddleAboveMarker)) {
            Call(fn::instance_activate_object, Placed(kMiddleBucket));
            marker = Placed(kMiddleMarker);
            level = Of(Placed(kMiddleBucket))[y] - kAboveBucket;
        }
        Call(fn::instance_activate_object, Placed(kWaterBody));
        Call(fn::instance_activate_object, Placed(kBelowSurface));
        for (auto water : With(Placed(kWaterBody))) {
            self[y] = level;
            Call(water_Speed, self[y], speed);
        }
        Call(fn::instance_activate_object, Obj(a::kWaterChaseEvent));
        Val markerY = Of(marker)[y];
        for (auto trigger : With(Obj(a::kWaterChaseEvent))) self[y] = markerY;
        Call(fn::instance_activate_object, Placed(kAtLevel));
        for (auto piece : With(Placed(kAtLevel))) self[y] = level;
        Call(fn::instance_activate_object, Placed(kAboveLevel));
        for (auto piece : With(Placed(kAboveLevel))) self[y] = level - kAbovePiece;
        if (despawn) {
            Val zone = Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::oForcedDespawn));
            Of(zone)[visible] = 0;
            Of(zone)[target_Object] = Obj(a::oStageType);
            Of(zone)[target_Destroy] = 1;
            Of(zone)[selfdestruct] = 1;
        }
    }
    global[g::returnEvent] = kNoEvent;
}

KWL_EVENT(kwl_Object_oEvent_s28_WaterLevel_Step_0) {
    for (auto water : With(Placed(kWaterBody))) {
        if (Ne(self[speed_V], 0)) {
            Val body = self[id];
            for (auto piece : With(Obj(a::kMovingWater))) {
                if (IsTrue(Call(fn::place_meeting, self[x], self[y] - kFadeReach, body))) {
                    self[image_alpha] -= Sign(self[image_alpha]) * kFadeStep;
                }
            }
            for (const Window& w : kWindows) {
                if (IsTrue(Call(water_Speed, w.level, w.speed))) break;
            }
        }
        Val top = self[bbox_top];
        for (auto follower : With(Placed(kBelowSurface))) self[y] = top + kFollowerBelow;
    }
}
