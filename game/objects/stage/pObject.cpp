// The base parents of stage objects, moving actors and collision shapes:
// their create events give an instance the shared variables, the scratch
// lists the collision scripts fill and its load flags; their destroy and
// room-end events free what the instance owns. Beside them the small mix-in
// parents: hidden at room start, batchers, bonus-room attributes.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

KWL_EVENT(kwl_Object_pObject_Create_0) {
    Call(object_Variables);
    Call(collision_Lists);
    Call(object_GloballyLoad, false, false, false);
}

KWL_EVENT(kwl_Object_pObject_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_pObject_Other_5) { Call(object_GarbageCollect); }

// An actor's own create runs object_Variables; the parent adds the lists.
KWL_EVENT(kwl_Object_pActor_Create_0) {
    EventInherited();
    Call(collision_Lists);
    self[ignoreScreenWrap] = false;
}

KWL_EVENT(kwl_Object_pActor_Destroy_0) {
    Call(clear_AttributeList);
    Call(object_GarbageCollect);
}

KWL_EVENT(kwl_Object_pActor_Other_5) {
    Call(clear_AttributeList);
    Call(object_GarbageCollect);
}

// A stage object loaded for the whole room: the shared defaults, spawned in
// from the start and never put on the stage manager's despawn list. It keeps
// no collision lists.
KWL_EVENT(kwl_Object_pObject_GloballyLoaded_Create_0) {
    Call(object_Variables);
    Call(object_GloballyLoad, true);
}

// Every collision shape: out of view, unbreakable, at rest, colliding with
// every mount (9999 matches no mount's index), not spawned and without a
// shape to push out along.
KWL_EVENT(kwl_Object_pCollision_Create_0) {
    EventInherited();
    self[isInView] = 0;
    self[isDestructible] = 0;
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[ignoreMount] = 9999;
    self[isSpawned] = 0;
    self[collideIfSpawned] = 0;
    self[collisionParent] = -4;
}

// A shape that sets its first alarm removes itself when it fires.
KWL_EVENT(kwl_Object_pCollision_Alarm_0) { Call(fn::instance_destroy); }

// A solid pushes actors out along the solids' parent itself.
KWL_EVENT(kwl_Object_pCollision_Solid_Create_0) {
    EventInherited();
    self[collisionParent] = AssetRef(REF_OBJECT, a::pCollision_Solid);
}

// Hidden once its room starts.
KWL_EVENT(kwl_Object_pHide_Other_4) { self[visible] = false; }

// A batcher takes the shared defaults and nothing else.
KWL_EVENT(kwl_Object_pInstanceBatcher_Create_0) { Call(object_Variables); }

KWL_EVENT(kwl_Object_pAttribute_Bonus_Create_0) {
    EventInherited();
    self[ignoreEnemies] = true;
}
