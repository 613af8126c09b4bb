// Bringing a rollback state's instance section back into the room, reading
// it into instances of no room (for the summary and the diff report), and
// the scan for references the state cannot keep.
#include <unordered_map>
#include <unordered_set>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/net/Rollback_State.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"

namespace {

// A new instance of the internal object in the current room, which the
// record it is read from then binds to its own object.
CInstance* NewRoomInstance() {
    // The placeholder enters the room under the next number of the running id counter, so each
    // call raises Instance_LastId by one.
    auto* inst = new CInstance(0, 0, ++Instance_LastId, Object_InternalIndex(), true);
    CurrentRoom->AddInstance(inst);
    return inst;
}

// The layer an overwritten instance's element sits on wins over its layer id.
void FixLayer(CInstance* inst) {
    if (inst->layerId == -1) return;
    CLayer* layer = CurrentRoom->GetLayer(inst->layerId);
    const int32_t holding = CurrentRoom->GetInstanceLayerId(inst->id);
    if (layer == nullptr || holding == inst->layerId) return;
    // layer was found from the id in the record, before this line puts back the id of the layer
    // that holds the element. With a record naming layer 5 and an element on layer 3, layerId
    // becomes 3 and the instance is then added to layer 5.
    inst->layerId = holding;
    CurrentRoom->AddInstanceToLayer(layer, inst, 0);
}

}  // namespace

// With ids, records are read in the order of that list: a managed instance still in the room is
// overwritten in place, a missing one is made anew. Without ids no instance counts as saved, and
// count new ones are made. The removals come before the first read, so a false result can leave
// the room partly changed.
bool RollbackState_Restore(StateBytesIn& in, const std::vector<int32_t>* ids) {
    if (CurrentRoom == nullptr) return false;
    std::vector<int32_t> order = ids != nullptr ? *ids : std::vector<int32_t>();
    std::unordered_set<int32_t> saved(order.begin(), order.end());
    std::unordered_map<int32_t, CInstance*> live;

    // Managed instances the state does not hold go, unless their destroy was
    // asked for at or before the state's frame (it stays pending).
    std::vector<CInstance*> gone;
    // The walk only sorts instances into live and gone; destroying waits until it is over, so it
    // does not depend on what Instance_Destroy does to the list.
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & kInstManaged) == 0) continue;
        if (saved.count(inst->id) != 0) {
            live[inst->id] = inst;
        } else if ((inst->instanceFlags & kInstDestroyed) == 0 &&
                   ((inst->instanceFlags & kInstDestroyPending) == 0 || inst->rollbackDestroyFrame > g_RoomRollbackFrame)) {
            // LoadState sets g_RoomRollbackFrame before calling here. With that frame at 100, a
            // destroy asked for at 98 or 100 stays pending, while one asked for at 103 has not
            // happened yet in the state, so the instance goes now.
            gone.push_back(inst);
        }
    }
    for (CInstance* inst : gone) {
        // The pending request is withdrawn together with its share of the counter, which would
        // otherwise still count an instance that no longer waits.
        if ((inst->instanceFlags & kInstDestroyPending) != 0) {
            inst->instanceFlags &= ~kInstDestroyPending;
            --g_PendingDestroyCount;
        }
        Instance_Destroy(inst, inst, inst->id, false, true);
    }

    RollbackDeserializer reader(order);
    const int32_t count = in.S32();
    if (!in.ok || count < 0) return false;
    // The id list, where given, sets how many records are read. A count of 0 without ids also
    // lands here and loops over an empty list.
    if (ids != nullptr || count == 0) {
        for (int32_t id : order) {
            auto found = live.find(id);
            if (found != live.end()) {
                if (!reader.ReadInstance(in, found->second, false)) return false;
                FixLayer(found->second);
            } else if (!reader.ReadInstance(in, NewRoomInstance(), true)) {
                return false;
            }
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            if (!reader.ReadInstance(in, NewRoomInstance(), true)) return false;
        }
    }
    reader.ResolvePendingInstances();
    return true;
}

// The instances belong to the caller, who frees them with RollbackState_FreeDetached. Each is
// listed before its record is read, so after a false result the half-read one is in the list too
// and still has to be freed.
bool RollbackState_ReadDetached(StateBytesIn& in, std::vector<CInstance*>* out) {
    const int32_t count = in.S32();
    if (!in.ok || count < 0) return false;
    RollbackDeserializer reader({});
    reader.SetDetached();
    for (int32_t i = 0; i < count; ++i) {
        auto* inst = new CInstance(0, 0, 0, Object_InternalIndex(), false);
        out->push_back(inst);
        if (!reader.ReadInstance(in, inst, true)) return false;
    }
    return true;
}

void RollbackState_FreeDetached(std::vector<CInstance*>* instances) {
    for (CInstance* inst : *instances) delete inst;
    instances->clear();
}

// ---- the reference scan ----

DanglingReferenceScan::DanglingReferenceScan(const std::vector<CInstance*>& instances) {
    for (CInstance* inst : instances) m_liveIds[inst->id] = true;
}

void DanglingReferenceScan::ScanInstance(CInstance* inst) {
    if (inst->varMap != nullptr) ScanVariables(inst, inst->varMap);
}

// Walks the slots by capacity because used entries can lie anywhere in the table. The key goes
// along so that a warning can name the variable.
void DanglingReferenceScan::ScanVariables(CInstance* inst, VarHashMap* map) {
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (!map->IsUsed(i)) continue;
        const RValue* cell = map->entries[i].value;
        if (cell == nullptr || Value_Kind(cell) == VALUE_UNSET) continue;
        ScanValue(inst, map->entries[i].key, cell);
    }
}

bool DanglingReferenceScan::IsVisited(CInstance* inst, const void* address) {
    return address == inst || m_visited.count(address) != 0;
}

// Marks an array or struct before going into it, so a struct holding an array that holds the
// struct again ends at the second meeting. Marks last as long as the scan object: a value shared
// by two instances is walked, and warned about, once. Array elements are reported under the
// array's variable, struct members under their own.
void DanglingReferenceScan::ScanValue(CInstance* inst, int32_t variableId, const RValue* value) {
    switch (Value_Kind(value)) {
        case VALUE_ARRAY: {
            if (value->arr == nullptr || IsVisited(inst, value->arr->holder)) return;
            m_visited[value->arr->holder] = true;
            ArrayData* data = value->arr;
            for (int32_t i = 0; i < data->length; ++i) ScanValue(inst, variableId, &data->elements[i]);
            return;
        }
        case VALUE_OBJECT: {
            ZBObjectBase* object = value->obj;
            // A direct pointer to an instance is not followed; the passed instances get their own
            // ScanInstance call.
            if (object == nullptr || object->kind == OBJECT_KIND_INSTANCE || IsVisited(inst, object)) return;
            m_visited[object] = true;
            if (object->varMap != nullptr) ScanVariables(inst, object->varMap);
            return;
        }
        case VALUE_REF:
            if (m_liveIds.count(Value_RefIndex(value)) != 0) return;
            Console_Printf(
                "Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused by "
                "creating the object in a different room. This reference will be replaced with 'undefined' in "
                "Rollback state.\n",
                Variable_GetName(variableId));
            return;
        default:
            return;
    }
}
