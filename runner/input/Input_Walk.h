// The walk the input event passes share: the objects listed for an event in
// list order, each object's own instances in creation order, skipping
// instances that are not live or were made after the pass started.
#pragma once

#include <stdint.h>

#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"

// Takes a new pass number: instances made from now on are newer than it.
inline int64_t Input_NewPass() { return g_EventPassCounter++; }

inline bool Input_OlderLiveInstance(const CInstance* inst, int64_t pass) {
    return inst->IsLive() && inst->passStamp <= pass;
}

template <class Fn>
void Input_WalkList(int32_t type, int32_t subtype, int64_t pass, Fn fn) {
    int32_t count = 0;
    const int32_t* objects = ObjectLists_Get(type, subtype, &count);
    for (int32_t i = 0; i < count; ++i) {
        CObject* object = Object_FindByIndex(objects[i]);
        if (object == nullptr) continue;
        SLinkedListNode* node = object->instances.head;
        while (node != nullptr) {
            CInstance* inst = node->instance;
            node = node->next;  // read first: the event may unlink this instance
            if (inst != nullptr && Input_OlderLiveInstance(inst, pass)) fn(inst);
        }
    }
}
