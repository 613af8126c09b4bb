// The near tornado layer: a preset light level and two wind zones, blowing
// left and right, that the camera sways with the layer.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oWeather;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

constexpr double kTornadoLight = 0.8;
// The wind of the left and right zone.
constexpr double kWindLeft = -50;
constexpr double kWindRight = 50;

}  // namespace

KWL_EVENT(kwl_Object_oBackground_5_Tornado_1_Create_0) {
    EventInherited();
    self[bgBacklight] = kTornadoLight;
    for (double blow : {kWindLeft, kWindRight}) {
        Val zone = Call(fn::instance_create_layer, self[x], self[y], "Collision"_s, Obj(oWeather));
        for (auto each : With(zone)) {
            self[image_xscale] = self[room_width] / 40;
            self[image_yscale] = self[room_height] / 10 + 10;
            self[wind] = blow;
            self[speed_Wind] = 1;
            self[spotlight] = 0;
        }
        if (Eq(blow, kWindLeft)) {
            self[weatherL] = zone;
        } else {
            self[weatherR] = zone;
        }
    }
}
