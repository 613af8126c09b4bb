// Stage 40's tide: the room's water bodies rise and fall as a sine of the
// pause-free frame count, 40 px either side of their starting height, and
// the event carries the floating platforms, buckets, splashes, bubbles and
// swimming enemies with the water. The tide holds still while a player
// riding a floating platform is animating or in a hit pause.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The tide: its height either side of the base and its pace per counted
// frame (radians), and where the counter starts.
constexpr double kTideHeight = 40;
constexpr double kTidePace = 0.011;
constexpr double kStartCount = 360;
// A floating platform's origin sits half its sprite plus this above the
// water's top edge.
constexpr double kFloatAbove = 3;
// Bubbles burst this far below the surface.
constexpr double kBubbleEdge = 10;
// Swimming enemies sink this fast besides moving with the water.
constexpr double kSwimState = 34;
constexpr double kSwimSink = 1.08;
// The first begin step sets up; the later ones run the tide.
constexpr double kSettingUp = 0;
constexpr double kRunning = 1;
constexpr double kNoPlatform = -4;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s40_WaterLevel_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[startY] = 0;
    self[last_OffsetY] = 0;
    self[bb_Top] = 0;
    global[g::frameCount_WithoutPauses] = kStartCount;
    // The stage manager keeps the floating platforms active out of view.
    global[g::keepActive] = Obj(a::oLocodile);
    self[locodileHeight] = Call(fn::sprite_get_height, Spr(a::kSpriteLocodile)) * 0.5 + kFloatAbove;
    self[speedMultiplied] = 1;
    self[alarm][0] = 5;
}

KWL_EVENT(kwl_Object_oEvent_s40_WaterLevel_Alarm_0) { global[g::water_LevelChanges] = 1; }

KWL_EVENT(kwl_Object_oEvent_s40_WaterLevel_Step_1) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], kSettingUp)) {
        self[isActive] = kRunning;
        Val base = self[startY];
        for (auto water : With(Obj(a::oWater))) base = self[y];
        self[startY] = base;
        Call(fn::instance_activate_object, Obj(a::oLocodile));
        for (auto platform : With(Obj(a::oLocodile))) {
            self[globallyLoaded] = 1;
            self[isUnlocked] = 0;
        }
        return;
    }
    if (!Eq(self[isActive], kRunning)) return;

    // The first player riding a platform decides: on a floating platform
    // while animating or paused, it holds the tide and takes back this
    // frame's count; on any other platform it lets the tide run.
    bool moving = true;
    for (auto character : With(Obj(a::pPlayer))) {
        Val platform = self[onMovingPlatform];
        if (Eq(platform, kNoPlatform)) continue;
        if (!IsTrue(self[isAnimating]) && !IsTrue(global[g::player_PauseFrames][self[player]])) continue;
        if (Eq(Of(platform)[object_index], Obj(a::oLocodile))) {
            global[g::frameCount_WithoutPauses] -= 1;
            moving = false;
        }
        break;
    }

    Val event = self[id];
    Val level;
    if (moving) {
        Val wave = Call(fn::sin, global[g::frameCount_WithoutPauses] * kTidePace * self[speedMultiplied]) * kTideHeight;
        level = self[startY] + wave;
        Val edge = 0;
        for (auto water : With(Obj(a::kWaterBodies))) self[y] = level;
        for (auto water : With(Obj(a::oWater))) {
            Of(event)[bb_Top] = self[bbox_top] - Of(event)[locodileHeight];
            edge = self[bbox_top] + kBubbleEdge;
        }
        for (auto bubble : With(Obj(a::oBubble))) self[waterEdge] = edge;
    } else {
        level = self[last_OffsetY];
    }
    self[travelDistance] = self[last_OffsetY] - level;
    Val travel = self[travelDistance];
    Val top = self[bb_Top] + self[locodileHeight];
    Val floatY = self[bb_Top];
    for (auto bucket : With(Obj(a::oBucket))) {
        if (Gt(self[speed_V], 0)) self[y] -= travel;
        self[waterLevel_Y] = top;
    }
    for (auto effect : With(Obj(a::oEffect))) {
        if (IsTrue(self[splash])) self[speed_V] = -travel;
    }
    for (auto platform : With(Obj(a::oLocodile))) {
        self[y] = floatY;
        self[speed_V] = -travel;
    }
    for (auto enemy : With(Obj(a::pEnemyDeath))) {
        if (Eq(self[state], kSwimState)) self[speed_V] = kSwimSink - travel;
    }
    self[last_OffsetY] = level;
}
