// What the room life cycle asks of the room model: making and deleting the
// running copy of a room, linking instances in and out of it, and placing
// instances on layers. Kept in one place so that the life cycle reads the
// same whatever the room model grows into.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;
class CRoom;
struct CLayer;

// Instances that leave a room for the next one, each with the name of the
// layer it stood on (owned copy; null when none); an entry whose instance
// went has a null instance.
struct CarriedInstance {
    CInstance* inst;
    char* layerName;
};
extern std::vector<CarriedInstance> g_CarriedInstances;

// A new running copy of room index made from its template (size, caption,
// persistence, layers, placed instances); null when there is no such room.
// The ids of the instances it made, in the order their creation events run,
// go to *creationOrder.
CRoom* RoomModel_MakeRunningCopy(int32_t index, std::vector<int32_t>* creationOrder);
// Runs the room's creation code, when it has any.
void RoomModel_RunCreationCode(CRoom* room);
// Deletes a running room: its remaining instances get their clean-up event
// and are let go, then the room is freed.
void RoomModel_DeleteRunningRoom(CRoom* room);
// Links an instance at the end of the room's active list and enters it in
// the instance-id map.
void RoomModel_Attach(CRoom* room, CInstance* inst);
// Takes an instance out of the room's list and the id map without letting it
// go (it travels to the next room or waits in a kept room).
void RoomModel_Detach(CRoom* room, CInstance* inst);
// The layer of that name in the room, else a new layer at depth with that
// name; null for no name (the instance goes by its depth).
CLayer* RoomModel_LayerForCarried(CRoom* room, const char* name, float depth);
// The name of the layer the instance stands on, or null when none or when
// the layer is dynamic (made at run time).
const char* RoomModel_CarriedLayerName(CRoom* room, CInstance* inst);
// Aims a carried instance, before it is attached to the room, at the layer
// its element goes on (null: a layer of its depth).
void RoomModel_PlaceOnLayer(CRoom* room, CInstance* inst, CLayer* layer);
// Re-places an instance whose depth changed on the layer of its new depth.
void RoomModel_UpdateInstanceDepth(CRoom* room, CInstance* inst);
