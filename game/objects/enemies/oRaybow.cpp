// The raybow: a flying body drawn with three part instances (back wing, ear,
// front wing) that it makes one step after its creation, each on a depth of
// its own. Its ghost form takes ghost sprites for the body and every part.
// The object batcher moves the body and its parts from the values set here.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// How far in front of the objects' layer the body draws.
constexpr double kBodyDepthOffset = 90;

}  // namespace

KWL_EVENT(kwl_Object_oRaybow_Create_0) {
    EventInherited();
    self[noSnap] = 0;
    self[depth] = global[g::layer_Objects];
    self[wing_back] = -4;
    self[ear] = -4;
    self[wing_front] = -4;
    self[names::alarm][0] = 1;
    self[image_Reset] = 0;
    self[direction_H] = -1;
    self[distance_H] = 1;
    self[direction_V] = -1;
    self[distance_V] = 4;
    self[isGhost] = 0;
    self[isGhost_Fade] = 0;
    self[depthOffset] = kBodyDepthOffset;
    self[depth] = self[depth] - self[depthOffset];
    Call(object_GloballyLoad, 1, undefined, undefined);
    self[isSpawned] = 1;
    self[selfdestruct] = 0;
    self[waitingRoom] = 0;
    self[lastY] = -9999;
    self[lastSpeed_V] = 0;
    Call(emitter_Create);
    self[pEmitter] = 1;
}

// The parts, behind the objects' and the enemies' layers; a ghost's take
// ghost sprites.
KWL_EVENT(kwl_Object_oRaybow_Alarm_0) {
    self[wing_back] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Objects] + 10,
                           Obj(a::oRaybow_Wing_Back));
    self[ear] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Enemies] + 11, Obj(a::oRaybow_Ear));
    self[wing_front] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Enemies] + 10,
                            Obj(a::oRaybow_Wing_Front));
    if (IsTrue(self[isGhost])) {
        self[sprite_index] = Spr(a::kSpriteRaybowGhostBody);
        for (auto part : With(self[wing_back])) self[sprite_index] = Spr(a::kSpriteRaybowGhostWingBack);
        for (auto part : With(self[ear])) self[sprite_index] = Spr(a::kSpriteRaybowGhostEar);
        for (auto part : With(self[wing_front])) self[sprite_index] = Spr(a::kSpriteRaybowGhostWingFront);
    }
    for (auto part : With(self[wing_back])) Call(draw_Variables);
    for (auto part : With(self[ear])) Call(draw_Variables);
    for (auto part : With(self[wing_front])) Call(draw_Variables);
}

// The ghost form: the raybow's create, then ghost sprites for the body and
// its parts, held through pauses and never despawned.
KWL_EVENT(kwl_Object_oRaybow_Dead_Create_0) {
    EventInherited();
    Call(object_GloballyLoad, 1, 0, 0);
    self[isGhost] = 1;
    self[pause_Action] = 1;
    self[names::alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oRaybow_Destroy_0) { Call(emitter_Clear); }
KWL_EVENT(kwl_Object_oRaybow_Other_5) { Call(emitter_Clear); }
KWL_EVENT(kwl_Object_oRaybow_Draw_0) { Call(draw_Raybow, 0); }
KWL_EVENT(kwl_Object_oRaybow_Ear_Draw_0) { Call(draw_Raybow); }
KWL_EVENT(kwl_Object_oRaybow_Wing_Back_Draw_0) { Call(draw_Raybow); }
KWL_EVENT(kwl_Object_oRaybow_Wing_Front_Draw_0) { Call(draw_Raybow); }
