// The fifth boss's director: an invisible trigger region placed in the boss
// room. It waits until a player touches it; from then on its step event
// (oCutscene_Boss5_Step.cpp) runs the encounter scene by scene. Its clear
// method removes the encounter's extra objects and leaves the cinematic
// state.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

// function event_Clear(mode = 0): mode true removes the interaction helpers
// and the camera markers only; mode false also removes every hitbox helper
// except the director itself and the spared helper.
KWL_ROUTINE_NAMED(kwl_Script_event_Clear_oCutscene_Boss5,
                  "kwl_Script_event_Clear@kwl_Object_oCutscene_Boss5_Create_0", 1) {
    Val mode = arg(0, 0);
    if (IsTrue(mode)) {
        for (auto helper : With(Obj(a::kInteraction))) Call(fn::instance_destroy);
        for (auto marker : With(Obj(a::kCameraUnlock))) Call(fn::instance_destroy);
    } else {
        for (auto helper : With(Obj(a::kHitboxFamily))) {
            if (Ne(self[object_index], Obj(a::oCutscene_Boss5)) && Ne(self[object_index], Obj(a::kBoss5ClearSpared))) {
                Call(fn::instance_destroy);
            }
        }
        for (auto helper : With(Obj(a::kInteraction))) Call(fn::instance_destroy);
        for (auto marker : With(Obj(a::kCameraUnlock))) Call(fn::instance_destroy);
    }
    if (Not(self[isActive])) self[isActive] = 1;
    Call(cutscene, 1, 0);
}

KWL_EVENT(kwl_Object_oCutscene_Boss5_Create_0) {
    self[isActive] = 0;
    self[visible] = 0;
    self[scene] = 1;
    self[scene_Time] = 0;
    self[cameraStop] = 0;
    self[pause_Action] = 0;
    self[event_Clear] = Method(kwl_Script_event_Clear_oCutscene_Boss5);
}

// A controlled player's first touch starts the encounter; the step notices
// it in the next frame.
KWL_EVENT(kwl_Object_oCutscene_Boss5_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = 1;
}
