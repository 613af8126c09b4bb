// What running sequences need of the room: the sequence element that shows
// one, and the asynchronous event being dispatched.
#include "runner/net/AsyncEvent.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/Sequence.h"

// Sequence_Broadcast sets this to its map for the time of a delivery and puts -1 back afterwards.
int32_t g_SequenceEventDataMap = -1;

namespace {

bool Shows(const CLayerElement* e, const CSequenceInstance* instance) {
    return e != nullptr && e->kind == LAYER_ELEMENT_SEQUENCE && e->sequence.sequenceInstance == instance->id;
}

}  // namespace

// Tries the cached elementID first and checks it, because that element may be gone or may show
// another instance by now. A failed check resets the cache to -1, and the layers are then scanned
// in list order and the first hit is stored. Without a room or an instance the cache stays
// untouched.
int32_t SequenceInstance_FindElementId(CSequenceInstance* instance) {
    CRoom* room = CurrentRoom;
    if (room == nullptr || instance == nullptr) return -1;
    if (instance->elementID >= 0 && Shows(room->GetLayerElement(instance->elementID), instance)) return instance->elementID;
    instance->elementID = -1;
    for (CLayer* layer = room->layersHead; layer != nullptr; layer = layer->next) {
        for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
            if (!Shows(e, instance)) continue;
            instance->elementID = e->id;
            return e->id;
        }
    }
    return -1;
}

int32_t SequenceInstance_AsyncLoadMap() { return AsyncLoadMapId; }
