// Stage 18's small events: one that marks every pip as chosen (at room start,
// or on a touch when its creation code holds it back), a camera sway that
// follows the pause-free frame count, and a zone that toggles the front rain
// (with lightning when the rain comes back).
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

using game::assets::oCamera;
using game::assets::oRain;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The pips of the stage's minigame crowd (the enemy kind the table knows by
// its replacement role).
constexpr int32_t kChosenPip = game::assets::kTrackReplacement;

// The sway: its height in pixels and its pace per counted step (radians).
constexpr double kSwayHeight = -8;
constexpr double kSwayPace = 0.02;

// Every pip, woken first so that those out of view are chosen too; the
// event's work is then done.
void ChooseAllPips(kwl::Frame& f) {
    f.Call(fn::instance_activate_object, Obj(kChosenPip));
    for (auto pip : f.With(Obj(kChosenPip))) {
        f.self[minigame_ChosenOne] = 1;
        f.self[accessoryVariants][0] = f.self[minigame_ChosenOne];
    }
    f.Call(fn::instance_destroy);
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s18_AllPipsAreChosen_Create_0) {
    EventInherited();
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s18_AllPipsAreChosen_Other_4) {
    if (IsTrue(self[isActive])) ChooseAllPips(*this);
}

// Any instance of the player parent sets it off.
KWL_EVENT(kwl_Object_oEvent_s18_AllPipsAreChosen_Collision_pPlayer) {
    if (Not(self[isActive])) ChooseAllPips(*this);
}

KWL_EVENT(kwl_Object_oEvent_s18_CameraSway_Create_0) {
    EventInherited();
    global[g::frameCount_WithoutPauses] = 0;
}

// Runs paused too: the counter stands still then, and so does the sway.
KWL_EVENT(kwl_Object_oEvent_s18_CameraSway_Step_0) {
    for (auto camera : With(Obj(oCamera))) {
        self[sinY] = Call(fn::sin, global[g::frameCount_WithoutPauses] * kSwayPace) * kSwayHeight;
    }
}

// Used up once it has found a front rain to toggle.
KWL_EVENT(kwl_Object_oEvent_s18_NoRain_Collision_pPlayer) {
    bool toggled = false;
    for (auto rain : With(Obj(oRain))) {
        if (Not(self[isFront])) continue;
        self[noRain] = Not(self[noRain]);
        if (Not(self[noRain])) global[g::weather_Lightning] = 1;
        toggled = true;
    }
    if (toggled) Call(fn::instance_destroy);
}
