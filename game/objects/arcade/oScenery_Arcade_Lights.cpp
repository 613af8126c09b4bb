// The arcade hub's lights, switched by the lamp creature (oVaduv) as it
// flies by: the two ceiling lights run a lit cycle, the seer figure at the
// counter plays its animation once per touch, the fairy lights and lamps
// switch on for good. The bulb holds its frame while inactive and loops from
// its second frame when something else sets it going.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace a = game::assets;
using arcade::Spr;

namespace {

// A ceiling light: idle (0) its idle sprite plays only while flashing is
// allowed; touched (1) it starts its lit sprite from frame 0 (2, running).
void CeilingLightStep(kwl::Frame& f, int32_t litSprite) {
    Val flashes = f.global[g::option_Gameplay_Flashes];
    if (Eq(f.self[isActive], 0)) {
        if (Not(flashes)) f.self[image_index] = 0;
    } else if (Eq(f.self[isActive], 1)) {
        f.self[sprite_index] = Spr(litSprite);
        f.self[image_index] = 0;
        f.self[isActive] = 2;
    }
}

void CeilingLightEnd(kwl::Frame& f, int32_t idleSprite) {
    if (Not(f.self[isActive])) return;
    f.self[isActive] = 0;
    f.self[sprite_index] = Spr(idleSprite);
}

// A touch switches a dark light on; a running one is left to finish.
void SwitchOn(kwl::Frame& f) {
    if (Not(f.self[isActive])) f.self[isActive] = 1;
}

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Bulb_Create_0) {
    EventInherited();
    self[hide] = 0;
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Bulb_Step_0) {
    if (Eq(self[isActive], 0)) self[image_speed] = Call(imageSpeed_Scale, 0);
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Bulb_Other_7) { self[image_index] = 1; }

KWL_EVENT(kwl_Object_oScenery_Arcade_CeilingLight_1_Step_0) { CeilingLightStep(*this, a::sArcade_CeilingLight_1_Lit); }
KWL_EVENT(kwl_Object_oScenery_Arcade_CeilingLight_1_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_CeilingLight_1_Other_7) { CeilingLightEnd(*this, a::sArcade_CeilingLight_1_Idle); }

KWL_EVENT(kwl_Object_oScenery_Arcade_CeilingLight_2_Step_0) { CeilingLightStep(*this, a::sArcade_CeilingLight_2_Lit); }
KWL_EVENT(kwl_Object_oScenery_Arcade_CeilingLight_2_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_CeilingLight_2_Other_7) { CeilingLightEnd(*this, a::sArcade_CeilingLight_2_Idle); }

// The seer rests on its first frame; every touch (re)starts its animation.
KWL_EVENT(kwl_Object_oScenery_Arcade_Counter_Seer_Step_0) {
    if (Not(self[isActive])) self[image_index] = 0;
}
KWL_EVENT(kwl_Object_oScenery_Arcade_Counter_Seer_Collision_oVaduv) { self[isActive] = 1; }
KWL_EVENT(kwl_Object_oScenery_Arcade_Counter_Seer_Other_7) { self[isActive] = 0; }

KWL_EVENT(kwl_Object_oScenery_Arcade_FairyLight_1_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_FairyLight_2_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_Lamp_1_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_Lamp_2_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_Lamp_3_Collision_oVaduv) { SwitchOn(*this); }
KWL_EVENT(kwl_Object_oScenery_Arcade_Lamp_4_Collision_oVaduv) { SwitchOn(*this); }
