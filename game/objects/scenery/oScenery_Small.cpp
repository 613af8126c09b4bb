// Small scenery built on the scenery parent: the cloud cottage, whose
// animation loops over every frame but the first or holds the first; and the
// lamp mechanism, which holds still until other code starts it, plays its
// animation once, then unlocks the lamp doors, switches the bonus on and
// shows its finished sprite. The flowers are plain scenery and add nothing.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// The mechanism's phases: waiting, started by other code, finished.
constexpr double kWaiting = 0;
constexpr double kRunning = 1;
constexpr double kFinished = 2;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_CloudCottage_Create_0) {
    EventInherited();
    self[startFrame] = 1;
}

KWL_EVENT(kwl_Object_oScenery_CloudCottage_Step_0) {
    if (Lt(self[startFrame], 1)) self[image_index] = 0;
}

KWL_EVENT(kwl_Object_oScenery_CloudCottage_Other_7) { self[image_index] = 1; }

KWL_EVENT(kwl_Object_oScenery_LampMechanism_Create_0) {
    EventInherited();
    self[depth] += 50;
}

KWL_EVENT(kwl_Object_oScenery_LampMechanism_Step_0) {
    if (Eq(self[isActive], kWaiting)) self[image_index] = 0;
}

KWL_EVENT(kwl_Object_oScenery_LampMechanism_Other_7) {
    if (!Eq(self[isActive], kRunning)) return;
    self[isActive] = kFinished;
    for (auto zone : With(Obj(a::oStageType))) self[isUnlocked] = 1;
    for (auto bonus : With(Obj(a::kBonusWarp))) Call(bonus_Activate);
    self[sprite_index] = Spr(a::kSpriteLampMechanismDone);
    self[image_index] = 0;
}
