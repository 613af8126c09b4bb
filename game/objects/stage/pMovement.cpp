// Movement markers: invisible objects a room places over other instances.
// They hold almost no behaviour: the marker pass recognises each by its
// object, applies it to what overlaps it and destroys it or keeps it by the
// variables set here. The spawn link gathers the actors that despawn and
// respawn together.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

// Never drawn; affecting every object; destroyed at once once applied.
KWL_EVENT(kwl_Object_pMovement_Create_0) {
    self[hide] = true;
    self[visible] = false;
    self[ignore] = -4;
    self[dontDestroy] = false;
    self[destroyDelay] = 0;
}

KWL_EVENT(kwl_Object_pMovement_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_pMovement_Other_5) { Call(object_GarbageCollect); }

// The delayed destruction of an applied marker.
KWL_EVENT(kwl_Object_pMovement_Alarm_0) {
    if (Not(self[dontDestroy])) Call(object_Destroy);
}

// Reaching the finish starts the cutscene unless the room says otherwise.
KWL_EVENT(kwl_Object_oMovement_Finish_Create_0) {
    EventInherited();
    self[cutsceneLink] = -1;
}

KWL_EVENT(kwl_Object_oMovement_OutputLength_Create_0) {
    EventInherited();
    self[destroy] = false;
}

// Gone in the step a rope bridge took its length.
KWL_EVENT(kwl_Object_oMovement_OutputLength_Step_0) {
    if (IsTrue(self[destroy])) Call(object_Destroy);
}

KWL_EVENT(kwl_Object_oMovement_WhenActive_Create_0) {
    EventInherited();
    self[isSecret] = false;
}

// No actors linked yet, never spawned itself, never drawn.
KWL_EVENT(kwl_Object_oMovement_SpawnLink_Create_0) {
    self[list_actors] = Call(fn::ds_list_create);
    self[visible] = false;
    Call(object_Variables);
    self[isSpawned] = false;
    self[totalEnemies] = 0;
    self[noEnemyDespawn] = false;
    self[spawningEffect] = false;
    self[destroyDelay] = 0;
    Call(object_GloballyLoad, 0, 0);
    self[hide] = true;
}

KWL_EVENT(kwl_Object_oMovement_SpawnLink_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_oMovement_SpawnLink_Other_5) { Call(object_GarbageCollect); }
