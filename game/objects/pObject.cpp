// The base parents of stage objects and moving actors, pObject and pActor:
// their create events give an instance the shared variables and the scratch
// lists the collision scripts fill; their destroy and room-end events free
// what the instance owns.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_pObject_Create_0) {
    Call(object_Variables);
    Call(collision_Lists);
    Call(object_GloballyLoad, false, false, false);
}

KWL_EVENT(kwl_Object_pObject_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_pObject_Other_5) { Call(object_GarbageCollect); }

// An actor's own create runs object_Variables; the parent adds the lists.
KWL_EVENT(kwl_Object_pActor_Create_0) {
    Call(fn::event_inherited);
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
