// The factory prototype layer: frame 1 once the stage it stands for has been
// cleared, frame 0 before (read once, at creation).
#include "game/names/Names.h"

namespace {
// The stage whose clear the factory shows.
constexpr double kFactoryStage = 34;
}  // namespace

KWL_EVENT(kwl_Object_oBackground_4_Factory_Prototype_Create_0) {
    EventInherited();
    Val entry = Call(convert_ToStageClearIndex, kFactoryStage);
    self[stageCleared] = Sign(global[g::array_StageClears][entry]);
}

KWL_EVENT(kwl_Object_oBackground_4_Factory_Prototype_Step_2) { self[image_index] = self[stageCleared]; }
