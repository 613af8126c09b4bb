// Cloud scenery: the round puff that breathes between 98 % and 102 % of its
// placed scale (growing from nothing first), drawn as a white circle; and the
// horizontal cloud and mist strips, stretched to eight room widths, drifting
// with the wind, snapping back each sprite width, faded by the fog.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr double kWhite = 16777215;
constexpr double kGrowFast = 0.02, kBreath = 0.005;
constexpr double kBreathHigh = 1.02, kBreathLow = 0.98;
// The puff's radius per unit of scale.
constexpr double kRadius = 10 * 0.5;
// The strip spans this many room widths.
constexpr double kRoomWidths = 8;
// Stage types above this one stop the strips while paused.
constexpr double kDriftsWhilePaused = 3;
// Strips at or in front of the player layer drift faster; those behind are
// a little fainter.
constexpr double kFrontFactor = 1.75, kBehindFade = 0.05;

}  // namespace

KWL_EVENT(kwl_Object_oCloud_Create_0) {
    self[cloud_Direction] = IsTrue(Call(isEven, self[image_xscale])) ? 1 : -1;
    self[cloud_Scale] = 0;
    self[cloud_Scale_Target] = self[image_xscale];
    self[sprite_index] = Spr(a::kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
}

KWL_EVENT(kwl_Object_oCloud_Step_2) {
    self[cloud_Scale_Max] = self[cloud_Scale_Target] * kBreathHigh;
    self[cloud_Scale_Min] = self[cloud_Scale_Target] * kBreathLow;
    if (IsTrue(global[g::pause_All])) return;
    if (IsTrue(self[cloud_Direction])) {
        if (Lt(self[cloud_Scale], self[cloud_Scale_Min])) self[cloud_Scale] += kGrowFast;
        if (Lt(self[cloud_Scale], self[cloud_Scale_Max])) {
            self[cloud_Scale] += kBreath;
        } else {
            self[cloud_Direction] = -self[cloud_Direction];
        }
    } else if (Gt(self[cloud_Scale], self[cloud_Scale_Min])) {
        self[cloud_Scale] -= kBreath;
    } else {
        self[cloud_Direction] = -self[cloud_Direction];
    }
    self[image_xscale] = self[cloud_Scale];
    self[image_yscale] = self[cloud_Scale];
}

KWL_EVENT(kwl_Object_oCloud_Draw_0) {
    Call(fn::draw_circle_color, self[x], self[y], self[image_xscale] * kRadius, kWhite, kWhite, 0);
}

KWL_EVENT(kwl_Object_pCloud_Horizontal_Create_0) {
    self[distanceX] = 0;
    self[distanceX_Max] = Call(fn::sprite_get_width, self[sprite_index]);
    self[x] = Call(fn::round, self[x]);
    self[y] = Call(fn::round, self[y]);
    Val width = self[room_width];
    self[image_xscale] =
        Call(fn::round, width / self[distanceX_Max] * kRoomWidths * Sign(self[image_xscale]));
    self[image_yscale] = Call(fn::round, self[image_yscale]);
    self[x] -= width * (kRoomWidths / 2) * Sign(self[image_xscale]);
    self[startX] = self[x];
    self[startY] = self[y];
    self[style] = 0;
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_pCloud_Horizontal_Step_0) {
    if (Lt(self[image_index], 1)) self[image_index] = 1;
    if (Not(self[isActive])) {
        // Strips behind the objects layer show the following frame.
        if (Gt(self[depth], global[g::layer_Objects])) self[image_index] += self[style] * 2 + 1;
        self[isActive] = 1;
        return;
    }
    if (IsTrue(global[g::pause_All]) && Gt(global[g::stageType], kDriftsWhilePaused)) return;
    double factor = 1;
    self[image_alpha] = global[g::weather_Fog] * 0.01;
    if (Le(self[depth], global[g::layer_Player])) {
        factor = kFrontFactor;
    } else {
        self[image_alpha] -= kBehindFade;
    }
    Val wind = Ne(global[g::modifier_Chaos_WIND], 0) ? global[g::modifier_Chaos_WIND] : global[g::weather_Wind];
    wind = wind * 0.01 * factor;
    if (Ge(self[distanceX], self[distanceX_Max])) {
        self[x] -= self[distanceX] * Sign(wind);
        self[distanceX] = 0;
    } else {
        self[x] += wind;
        self[distanceX] += Abs(wind);
    }
}
