// The scenery parent, pScenery: the stage's decorations. It gives every
// descendant the common object variables, a frame cap for the tornado
// stages' wind pass, a start frame staggered by creation order and taken
// from the position (so neighbouring pieces of one sprite start out of step),
// and a draw at the draw offsets the object batcher writes, so that shakes
// and the chaos jiggle move the picture and not the instance.
//
// Two children only adjust it: pScenery_Static, which does not animate and
// shows frame 1 behind the player layer, and pScenery_Train_Front, which
// records the player overlapping it so that the object batcher can fade it.
#include "game/objects/flow/oStage.h"

namespace {

// The wind pass lets the last three frames of a sprite show only briefly.
constexpr double kFramesPastCap = 3;
constexpr double kMaxFrameCap = 9999;

}  // namespace

KWL_EVENT(kwl_Object_pScenery_Create_0) {
    Call(object_Variables);
    self[alarm][11] = Call(timer_StaggerCreation);
    self[frameCap] = Clamp(self[image_number] - kFramesPastCap, 0, kMaxFrameCap);
}

KWL_EVENT(kwl_Object_pScenery_Alarm_11) { Call(draw_StartFrame); }

KWL_EVENT(kwl_Object_pScenery_Draw_0) { Call(drawEvent_Scenery); }

// Static scenery replaces the parent's create: no staggered start, no frame
// cap, drawn a little further back.
KWL_EVENT(kwl_Object_pScenery_Static_Create_0) {
    Call(object_Variables);
    self[depth] += 10;
    self[alarm][0] = 1;
    self[frameCap] = 0;
}

KWL_EVENT(kwl_Object_pScenery_Static_Alarm_0) {
    self[image_index] = Gt(self[depth], global[g::layer_Player]) ? 1 : 0;
}

KWL_EVENT(kwl_Object_pScenery_Train_Front_Create_0) {
    EventInherited();
    self[player_ID] = noone;
    self[ignorePlayer] = 0;
}

// The first player to overlap the front holds it until the batcher lets go.
KWL_EVENT(kwl_Object_pScenery_Train_Front_Collision_pPlayer) {
    if (!Eq(self[player_ID], noone)) return;
    if (IsTrue(other[isPlayer])) self[player_ID] = other[id];
}
