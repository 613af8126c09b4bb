// Stage 5's psychic timer: in the second frame after its creation it turns
// the room's parallax layers into flat dark silhouettes; every end step it
// keeps the stage's weather settings in step with the psychic platforms,
// darker while they are off, with the spotlight on either way.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The stage's weather settings holder, as the room places it.
constexpr int32_t kWeatherHolder = 102817;
// The silhouettes' colour.
constexpr double kSilhouetteColour = 0x150E20;
// Weather darkness while the psychic platforms are on, and while they are off.
constexpr double kDarknessPsychic = 19;
constexpr double kDarknessPlain = 50;
// The alarm runs in the second frame after creation.
constexpr double kSilhouetteDelay = 2;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s5_PsychicTimer_Create_0) {
    EventInherited();
    self[alarm][0] = kSilhouetteDelay;
}

// Layers put to sleep out of view take the silhouette as well.
KWL_EVENT(kwl_Object_oEvent_s5_PsychicTimer_Alarm_0) {
    Call(fn::instance_activate_object, Obj(a::kFogFamily));
    for (auto layer : With(Obj(a::kFogFamily))) {
        self[bgColour] = kSilhouetteColour;
        self[silhouette] = 1;
    }
}

KWL_EVENT(kwl_Object_oEvent_s5_PsychicTimer_Step_2) {
    for (auto settings : With(stage_events::Placed(kWeatherHolder))) {
        self[darkness] = IsTrue(global[g::platform_Psychic]) ? kDarknessPsychic : kDarknessPlain;
        self[spotlight] = 1;
        for (auto lighting : With(Obj(a::oDayNight))) self[enableSpotlight] = 1;
    }
}
