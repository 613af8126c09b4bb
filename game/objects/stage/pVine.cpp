// Shapes whose presence depends on more than geometry: the psychic one-way
// platforms and vines, which follow the psychic timer every step, the plain
// vines, never drawn and ignored by markers, and the dog blocks, solids the
// dog mount passes through that play to their last frame while active.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The psychic one-ways take the shared defaults and nothing from a parent;
// each step the psychic timer shows or hides them.
void PsychicCreate(kwl::Frame& f) { f.Call(object_Variables); }
void PsychicStep(kwl::Frame& f) { f.Call(psychic); }

}  // namespace

KWL_EVENT(kwl_Object_oOneWay_B_Psychic_Create_0) { PsychicCreate(*this); }
KWL_EVENT(kwl_Object_oOneWay_L_Psychic_Create_0) { PsychicCreate(*this); }
KWL_EVENT(kwl_Object_oOneWay_R_Psychic_Create_0) { PsychicCreate(*this); }
KWL_EVENT(kwl_Object_oOneWay_B_Psychic_Step_0) { PsychicStep(*this); }
KWL_EVENT(kwl_Object_oOneWay_L_Psychic_Step_0) { PsychicStep(*this); }
KWL_EVENT(kwl_Object_oOneWay_R_Psychic_Step_0) { PsychicStep(*this); }

// The horizontal conveyor vine carries actors and remembers its speed.
KWL_EVENT(kwl_Object_pVine_Psychic_Create_0) {
    Call(object_Variables);
    self[isConveyor] = 0;
    if (Eq(self[object_index], AssetRef(REF_OBJECT, a::oVine_H_Conveyor_Psychic))) {
        Call(conveyor_Variables);
        self[savedSpeed] = self[speed_H];
        self[isConveyor] = 1;
    }
}

// A conveyor leaves its step with the speed it entered with, whatever the
// psychic pass did to it.
KWL_EVENT(kwl_Object_pVine_Psychic_Step_0) {
    if (IsTrue(self[isConveyor])) {
        self[savedSpeed] = self[speed_H];
        Call(psychic);
        self[speed_H] = self[savedSpeed];
    } else {
        Call(psychic);
    }
}

KWL_EVENT(kwl_Object_pVine_Create_0) {
    EventInherited();
    self[ignoreTriggers] = 1;
    self[hide] = 1;
    self[visible] = false;
}

// Shown when spawned in; riders of the dog mount pass through.
KWL_EVENT(kwl_Object_pSolid_DogBlock_Create_0) {
    EventInherited();
    self[hide] = 0;
    Call(object_Variables);
    self[ignoreMount] = AssetRef(REF_OBJECT, a::kRivaza);
    self[blockFrames] = self[image_number] - 1;
}

// Plays to its last frame and holds it while active; rests on frame 0 when
// not. Paused, it does not animate.
KWL_EVENT(kwl_Object_pSolid_DogBlock_Step_0) {
    if (IsTrue(global[g::pause_All])) {
        self[image_speed] = Call(imageSpeed_Scale, 0);
    } else {
        self[image_speed] = Call(imageSpeed_Scale);
    }
    if (IsTrue(self[isActive])) {
        if (Ge(self[image_index], self[blockFrames])) self[image_index] = self[blockFrames];
    } else {
        self[image_index] = 0;
    }
}
