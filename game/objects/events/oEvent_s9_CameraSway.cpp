// Stage 9's camera sway: the view rises and falls gently, driven by the
// pause-free frame count, which the event restarts when it is created; the
// sway therefore stands still while the game is paused.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The sway's height in pixels (it first moves up) and its pace per counted
// frame, in radians.
constexpr double kSwayHeight = -4;
constexpr double kSwayPace = 0.02;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s9_CameraSway_Create_0) {
    EventInherited();
    global[g::frameCount_WithoutPauses] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s9_CameraSway_Step_0) {
    for (auto camera : With(Obj(game::assets::oCamera))) {
        self[sinY] = Call(fn::sin, global[g::frameCount_WithoutPauses] * kSwayPace) * kSwayHeight;
    }
}
