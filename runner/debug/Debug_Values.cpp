// Debugger value serialisation: single values, members, instance records,
// variable blocks, data-structure pages and the status bodies.
//
// Handles: every struct and array a reply names is remembered with its slot
// in the collector's table, so that a handle the debugger sends back is only
// followed when that slot still holds the very object it named.
#include <string.h>

#include <unordered_map>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"
#include "runner/base/Console.h"
#include "runner/base/HashMap.h"

int32_t g_DebugVariableIdThreshold = 0;

namespace {

// The largest page of a list-like container, and the largest grid sent whole.
constexpr int32_t kPageValues = 50;
constexpr int32_t kGridWholeCells = 400;
// The whole-value index of a member read.
constexpr int32_t kNoIndex = static_cast<int32_t>(0x80000000u);
// The reference type of layers.
constexpr uint32_t kRefTypeLayer = 0x8000006;

std::unordered_map<uint64_t, int32_t> g_handles;  // handle -> collector slot of its object

uint64_t HandleOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

void Remember(uint64_t handle, const ZBObjectBase* object) {
    if (object != nullptr && object->slotIndex >= 0) g_handles[handle] = object->slotIndex;
}

ZBObjectBase* LiveAt(uint64_t handle) {
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return nullptr;
    ZBObjectBase* object = GC_ObjectAt(it->second);
    if (object == nullptr || GC_IsUnsweptDead(object)) return nullptr;
    return object;
}

template <typename Visit>
void ForEachVar(ZBObjectBase* object, Visit visit) {
    VarHashMap* map = object->varMap;
    if (map == nullptr) return;
    for (int32_t i = 0; i < map->capacity; ++i) {
        const auto& e = map->entries[i];
        if (e.hash != 0 && e.value != nullptr) visit(e.key, e.value);
    }
}

bool IsSet(const RValue* v) { return Value_Kind(v) != VALUE_UNSET; }

}  // namespace

void Debug_ForgetHandles() { g_handles.clear(); }

ZBObjectBase* Debug_ObjectFromHandle(uint64_t handle) {
    ZBObjectBase* object = LiveAt(handle);
    return object != nullptr && HandleOf(object) == handle ? object : nullptr;
}

ArrayData* Debug_ArrayFromHandle(uint64_t handle) {
    ZBObjectBase* holder = LiveAt(handle);
    if (holder == nullptr || holder->kind != OBJECT_KIND_ARRAY_HOLDER) return nullptr;
    ArrayData* data = static_cast<GCArrayThing*>(holder)->data;
    return HandleOf(data) == handle ? data : nullptr;
}

void Debug_WriteValue(const RValue* value, DebugWriter* out) {
    out->U32(value->kind);
    switch (value->kind & 0x0FFFFFFFu) {
    case VALUE_REAL:
    case VALUE_BOOL: out->F64(value->real); break;
    case VALUE_STRING: out->Text(value->str != nullptr ? value->str->text != nullptr ? value->str->text : "" : nullptr); break;
    case VALUE_ARRAY:
        if (value->arr != nullptr) Remember(HandleOf(value->arr), value->arr->holder);
        out->U64(value->bits);
        break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: out->U64(value->bits); break;
    case VALUE_OBJECT:
        Remember(HandleOf(value->obj), value->obj);
        out->U64(HandleOf(value->obj));
        out->S32(value->obj != nullptr ? value->obj->kind : 0);
        break;
    case VALUE_INT32: out->S32(value->i32); break;
    default: break;
    }
}

void DebugBuffer_WriteObjectMembers(DebugWriter* out, ZBObjectBase* object, bool include) {
    ErrorSuppressScope silent;
    size_t at = out->Count();
    uint32_t n = 0;
    if (object != nullptr && include) {
        for (ZBObjectBase* o = object; o != nullptr; o = o->prototype) {
            if (o->varMap == nullptr) continue;
            if (o->className != nullptr &&
                (strcmp(o->className, "[[Instance]]") == 0 || strcmp(o->className, "[[Method]]") == 0)) {
                continue;
            }
            ForEachVar(o, [&](int32_t id, RValue* cell) {
                if (!IsSet(cell)) return;
                out->Text(Variable_GetName(id));
                if (Value_Kind(cell) == VALUE_UNDEFINED) {
                    Debug_WriteValue(cell, out);
                } else {
                    RValue read;
                    Value_InitUndefined(&read);
                    Variable_GetFromObject(object, id, kNoIndex, &read, false, false);
                    Debug_WriteValue(&read, out);
                    Value_Free(&read);
                }
                ++n;
            });
        }
    }
    out->Patch(at, n);
}

void DebugBuffer_WriteInstanceVariables(DebugWriter* out, ZBObjectBase* inst, bool include) {
    size_t at = out->Count();
    uint32_t n = 0;
    if (inst != nullptr && include) {
        ForEachVar(inst, [&](int32_t id, RValue* cell) {
            if (!IsSet(cell)) return;
            if (id < g_DebugVariableIdThreshold) {
                out->S32(id);
            } else {
                out->S32(-1);
                out->Text(Variable_GetName(id));
            }
            Debug_WriteValue(cell, out);
            ++n;
        });
    }
    out->Patch(at, n);
}

void DebugBuffer_WriteGlobals(DebugWriter* out, bool include) {
    size_t at = out->Count();
    uint32_t n = 0;
    if (include && g_GlobalObject != nullptr) {
        ForEachVar(g_GlobalObject, [&](int32_t id, RValue* cell) {
            if (!IsSet(cell) || id < 100000) return;
            if (Value_Kind(cell) == VALUE_OBJECT &&
                (cell->obj == nullptr || cell->obj->kind == OBJECT_KIND_METHOD || cell->obj->kind == OBJECT_KIND_CONTAINER)) {
                return;
            }
            int32_t index = id - 100000;
            const char* name = Variable_NameAt(index);
            if (id >= g_DebugVariableIdThreshold && name != nullptr) {
                out->S32(-1);
                out->Text(name);
            } else {
                out->S32(index);
            }
            Debug_WriteValue(cell, out);
            ++n;
        });
    }
    out->Patch(at, n);
}

void DebugBuffer_WriteLocals(DebugWriter* out, ZBObjectBase* locals, bool include) {
    size_t at = out->Count();
    uint32_t n = 0;
    if (locals != nullptr && include) {
        ForEachVar(locals, [&](int32_t id, RValue* cell) {
            out->S32(id);
            Debug_WriteValue(cell, out);
            ++n;
        });
    }
    out->Patch(at, n);
}

namespace {

// The physics block of an instance record: its body's flags and motion in
// room units, read through the phy_* variables; 18 zero words when the
// instance has no body or the current room no world.
void WritePhysicsBlock(DebugWriter* out, CInstance* inst) {
    constexpr int32_t kWords = 18;
    struct Field {
        PhysicsVar var;
        bool flag;  // written as u32 0/1, else as f32
    };
    static const Field kFields[kWords] = {
        {PHY_ACTIVE, true},         {PHY_FIXED_ROTATION, true},     {PHY_ANGULAR_VELOCITY, false},
        {PHY_LINEAR_VELOCITY_X, false}, {PHY_LINEAR_VELOCITY_Y, false}, {PHY_SPEED_X, false},
        {PHY_SPEED_Y, false},       {PHY_POSITION_X, false},        {PHY_POSITION_Y, false},
        {PHY_ROTATION, false},      {PHY_BULLET, true},             {PHY_COM_X, false},
        {PHY_COM_Y, false},         {PHY_DYNAMIC, true},            {PHY_KINEMATIC, true},
        {PHY_INERTIA, false},       {PHY_MASS, false},              {PHY_SLEEPING, true},
    };
    double value = 0;
    if (!Physics_GetVariable(inst, PHY_ACTIVE, 0, &value)) {
        for (int32_t i = 0; i < kWords; ++i) out->U32(0);
        return;
    }
    for (const Field& f : kFields) {
        value = 0;
        Physics_GetVariable(inst, f.var, 0, &value);
        if (f.flag) out->U32(value > 0.5 ? 1 : 0);
        else out->F32(static_cast<float>(value));
    }
}

}  // namespace

void DebugBuffer_WriteInstance(DebugWriter* out, CInstance* inst) {
    if (inst->instanceFlags & kInstBoxDirty) inst->ComputeBoundingBox(false);
    auto flag = [&](uint32_t bit) { out->U32((inst->instanceFlags & bit) != 0 ? 1 : 0); };
    out->U32(static_cast<uint32_t>(inst->id));
    out->U32(static_cast<uint32_t>(inst->objectIndex));
    for (float f : {inst->x, inst->y, inst->direction, inst->friction, inst->gravity, inst->gravityDirection, inst->hSpeed,
                    inst->vSpeed, inst->speed, inst->xPrevious, inst->yPrevious}) {
        out->F32(f);
    }
    out->U32(static_cast<uint32_t>(inst->spriteIndex));
    out->F32(inst->imageAlpha);
    out->F32(inst->imageAngle);
    out->U32(inst->imageBlend);
    out->F32(inst->GetImageIndex());
    out->U32(static_cast<uint32_t>(inst->GetImageNumber()));
    out->F32(inst->imageSpeed);
    out->F32(inst->imageXScale);
    out->F32(inst->imageYScale);
    for (int32_t i = 0; i < 12; ++i) out->U32(static_cast<uint32_t>(inst->GetAlarm(i)));
    const InstancePathState* p = inst->pathState;
    out->U32(static_cast<uint32_t>(p != nullptr ? p->pathIndex : -1));
    out->F32(p != nullptr ? p->pathPosition : 0);
    out->F32(p != nullptr ? p->pathPositionPrevious : 0);
    out->U32(static_cast<uint32_t>(p != nullptr ? p->pathEndAction : 0));
    out->F32(p != nullptr ? p->pathScale : 1);
    out->F32(p != nullptr ? p->pathSpeed : 0);
    out->F32(p != nullptr ? p->pathOrientation : 0);
    out->F32(inst->xStart);
    out->F32(inst->yStart);
    flag(kInstPersistent);
    out->F32(inst->depth);
    flag(kInstVisible);
    out->S32(inst->maskIndex);
    flag(kInstSolid);
    out->F32(inst->bboxTop);
    out->F32(inst->bboxBottom);
    out->F32(inst->bboxLeft);
    out->F32(inst->bboxRight);
    CSprite* sprite = inst->spriteIndex >= 0 ? Sprite_Get(inst->spriteIndex) : nullptr;
    if (sprite != nullptr) {
        out->F32(static_cast<float>(sprite->width) * inst->imageXScale);
        out->F32(static_cast<float>(sprite->height) * inst->imageYScale);
        out->F32(static_cast<float>(sprite->originX) * inst->imageXScale);
        out->F32(static_cast<float>(sprite->originY) * inst->imageYScale);
    } else {
        for (int i = 0; i < 4; ++i) out->U32(0);
    }
    WritePhysicsBlock(out, inst);
    out->U32(static_cast<uint32_t>(p != nullptr ? p->timelineIndex : -1));
    flag(kInstTimelineRunning);
    out->F32(p != nullptr ? p->timelineSpeed : -1);
    out->F32(p != nullptr ? p->timelinePosition : -1);
    flag(kInstTimelineLoop);
    RValue layer;
    layer.flags = 0;
    // A layer of another room (an instance carried over, or one of a room
    // not running) counts as none.
    bool onLayer = inst->layerId >= 0 && CurrentRoom != nullptr && (inst->instanceFlags & kInstOnLayer) != 0 &&
                   CurrentRoom->GetLayer(inst->layerId) != nullptr;
    Value_InitRefTyped(&layer, kRefTypeLayer, onLayer ? inst->layerId : -1);
    Debug_WriteValue(&layer, out);
    RValue sequence;
    Value_InitUndefined(&sequence);
    int32_t sequenceId = Variable_FindIdByName("sequence_instance");
    if (sequenceId >= 0) BuiltinVar_Get(inst, sequenceId, kNoIndex, &sequence);
    Debug_WriteValue(&sequence, out);
    Value_Free(&sequence);
    DebugBuffer_WriteInstanceVariables(out, inst, true);
}

int32_t DebugBuffer_WritePageWindow(DebugWriter* out, int32_t size, int32_t* start) {
    out->U32(static_cast<uint32_t>(size));
    int32_t count;
    if (*start < 0) {
        *start = 0;
        count = size <= kPageValues ? size : 0;
    } else {
        count = size - *start;
        if (count > kPageValues) count = kPageValues;
    }
    out->U32(static_cast<uint32_t>(count));
    return count;
}

namespace {

template <typename T>
T* Container(void** (*table)(int32_t*), int32_t id) {
    int32_t count = 0;
    void** slots = table(&count);
    if (id < 0 || id >= count || slots == nullptr) return nullptr;
    return static_cast<T*>(slots[id]);
}

}  // namespace

void DebugBuffer_WriteList(DebugWriter* out, int32_t id, int32_t start) {
    CDS_List* list = Container<CDS_List>(DsList_GetTable, id);
    if (list == nullptr) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    int32_t n = DebugBuffer_WritePageWindow(out, list->Size(), &start);
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(&list->items[start + i], out);
}

void DebugBuffer_WriteMap(DebugWriter* out, int32_t id, int32_t start) {
    DsMutexHold hold;
    CDS_Map* map = Container<CDS_Map>(DsMap_GetTable, id);
    if (map == nullptr) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    int32_t size = map->Size();
    int32_t n = DebugBuffer_WritePageWindow(out, size, &start);
    const DsHashNode* node = map->FirstNode();
    for (int32_t i = 0; i < start && node != nullptr; ++i) node = map->NextNode(node);
    for (int32_t i = 0; i < n; ++i) {
        if (node == nullptr) {
            Console_Printf("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, n);
            continue;
        }
        Debug_WriteValue(&node->entry->key, out);
        Debug_WriteValue(&node->entry->value, out);
        node = map->NextNode(node);
    }
}

void DebugBuffer_WriteStack(DebugWriter* out, int32_t id, int32_t start) {
    CDS_Stack* stack = Container<CDS_Stack>(DsStack_GetTable, id);
    if (stack == nullptr) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    int32_t n = DebugBuffer_WritePageWindow(out, stack->Size(), &start);
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(&stack->items[stack->count - 1 - start - i], out);
}

void DebugBuffer_WriteQueue(DebugWriter* out, int32_t id, int32_t start) {
    CDS_Queue* queue = Container<CDS_Queue>(DsQueue_GetTable, id);
    if (queue == nullptr) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    int32_t n = DebugBuffer_WritePageWindow(out, queue->Size(), &start);
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(&queue->items[queue->head + start + i], out);
}

void DebugBuffer_WritePriority(DebugWriter* out, int32_t id, int32_t start) {
    CDS_Priority* priority = Container<CDS_Priority>(DsPriority_GetTable, id);
    if (priority == nullptr) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    int32_t n = DebugBuffer_WritePageWindow(out, priority->Size(), &start);
    for (int32_t i = 0; i < n; ++i) {
        Debug_WriteValue(&priority->values[start + i], out);
        out->F64(priority->priorities[start + i].real);
    }
}

void DebugBuffer_WriteGrid(DebugWriter* out, int32_t id, int32_t start) {
    CDS_Grid* grid = Container<CDS_Grid>(DsGrid_GetTable, id);
    if (grid == nullptr) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    out->U32(static_cast<uint32_t>(grid->width));
    out->U32(static_cast<uint32_t>(grid->height));
    int32_t columns = 1;
    if (start < 0) {
        start = 0;
        columns = grid->width * grid->height <= kGridWholeCells ? grid->width : 0;
    }
    // Columns outside the grid are never read: the page then holds none.
    if (start >= grid->width) columns = 0;
    if (start + columns > grid->width) columns = grid->width - start;
    out->U32(static_cast<uint32_t>(columns));
    for (int32_t x = start; x < start + columns; ++x) {
        for (int32_t y = 0; y < grid->height; ++y) Debug_WriteValue(grid->Cell(x, y), out);
    }
}

void DebugBuffer_WriteContainer(DebugWriter* out, int32_t kind, int32_t id, int32_t start) {
    switch (kind) {
    case 0: DebugBuffer_WriteList(out, id, start); return;
    case 1: DebugBuffer_WriteMap(out, id, start); return;
    case 2: DebugBuffer_WriteStack(out, id, start); return;
    case 3: DebugBuffer_WriteQueue(out, id, start); return;
    case 4: DebugBuffer_WritePriority(out, id, start); return;
    case 5: DebugBuffer_WriteGrid(out, id, start); return;
    default: return;  // another kind adds nothing
    }
}

bool Debug_SetListElement(int32_t id, int32_t position, const RValue* value) {
    CDS_List* list = Container<CDS_List>(DsList_GetTable, id);
    if (list == nullptr || position < 0 || position >= list->Size()) return false;
    list->Replace(position, value);
    return true;
}

bool Debug_SetMapValue(int32_t id, int32_t position, const RValue* value) {
    DsMutexHold hold;
    CDS_Map* map = Container<CDS_Map>(DsMap_GetTable, id);
    if (map == nullptr || position < 0 || position >= map->Size()) return false;
    DsHashNode* node = map->FirstNode();
    for (int32_t i = 0; i < position && node != nullptr; ++i) node = map->NextNode(node);
    if (node == nullptr) return false;
    Ds_StoreValue(&map->proxy, DS_KIND_MAP, map, &node->entry->value, value);
    return true;
}

bool Debug_SetStackElement(int32_t id, int32_t position, const RValue* value) {
    CDS_Stack* stack = Container<CDS_Stack>(DsStack_GetTable, id);
    if (stack == nullptr || position < 0 || position >= stack->Size()) return false;
    Ds_StoreValue(&stack->proxy, DS_KIND_STACK, stack, &stack->items[stack->count - 1 - position], value);
    return true;
}

bool Debug_SetQueueElement(int32_t id, int32_t position, const RValue* value) {
    CDS_Queue* queue = Container<CDS_Queue>(DsQueue_GetTable, id);
    if (queue == nullptr || position < 0 || position >= queue->Size()) return false;
    Ds_StoreValue(&queue->proxy, DS_KIND_QUEUE, queue, &queue->items[queue->head + position], value);
    return true;
}

bool Debug_SetPriorityValue(int32_t id, int32_t position, const RValue* value) {
    CDS_Priority* priority = Container<CDS_Priority>(DsPriority_GetTable, id);
    if (priority == nullptr || position < 0 || position >= priority->Size()) return false;
    Ds_StoreValue(&priority->proxy, DS_KIND_PRIORITY, priority, &priority->values[position], value);
    return true;
}

bool Debug_SetGridCell(int32_t id, int32_t column, int32_t row, const RValue* value) {
    CDS_Grid* grid = Container<CDS_Grid>(DsGrid_GetTable, id);
    if (grid == nullptr || column < 0 || !grid->Inside(column, row)) return false;
    Ds_StoreValue(&grid->proxy, DS_KIND_GRID, grid, grid->Cell(column, row), value);
    return true;
}

bool Debug_SetContainerElement(int32_t kind, int32_t id, int32_t position, int32_t row, const RValue* value) {
    switch (kind) {
    case 0: return Debug_SetListElement(id, position, value);
    case 1: return Debug_SetMapValue(id, position, value);
    case 2: return Debug_SetStackElement(id, position, value);
    case 3: return Debug_SetQueueElement(id, position, value);
    case 4: return Debug_SetPriorityValue(id, position, value);
    case 5: return Debug_SetGridCell(id, position, row, value);
    default: return false;
    }
}

void DebugBuffer_WriteContainerCounts(DebugWriter* out) {
    for (void** (*table)(int32_t*) :
         {DsList_GetTable, DsStack_GetTable, DsMap_GetTable, DsQueue_GetTable, DsPriority_GetTable, DsGrid_GetTable}) {
        int32_t count = 0;
        table(&count);
        out->U32(static_cast<uint32_t>(count));
    }
}

void DebugBuffer_WriteRoomInstances(DebugWriter* out, bool include) {
    size_t at = out->Count();
    uint32_t n = 0;
    if (include && CurrentRoom != nullptr) {
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
            out->U32(static_cast<uint32_t>(inst->id));
            out->U32(static_cast<uint32_t>(inst->objectIndex));
            ++n;
        }
    }
    out->Patch(at, n);
}

namespace {

void WriteSelfOrOther(DebugWriter* out, ZBObjectBase* object) {
    if (object != nullptr && object->kind == OBJECT_KIND_INSTANCE) {
        out->U32(static_cast<uint32_t>(static_cast<CInstance*>(object)->id));
        return;
    }
    out->U32(0xFFFFFFFFu);
    RValue v;
    if (object != nullptr) {
        v.flags = 0;
        Value_InitObject(&v, object);
    } else {
        Value_InitUnset(&v);
    }
    Debug_WriteValue(&v, out);
}

}  // namespace

// A frame's nested records are written at most this many.
constexpr int32_t kMaxNestedRecords = 100;

namespace {

// The compiled routines running inside an interpreter frame, newest first:
// code handle 0 and position 0 (compiled code has no bytecode), their self,
// other and arguments, and an empty locals block. Gives the records written.
uint32_t WriteNestedCalls(DebugWriter* out, int32_t depth) {
    const VMCallRecord* records[kMaxNestedRecords];
    const int32_t n = VM_NestedCallsAt(depth, records, kMaxNestedRecords);
    uint32_t written = 0;
    for (int32_t i = 0; i < n; ++i) {
        const VMCallRecord* r = records[i];
        if (r->marker != kVMCallRecordMarker) {
            // The interpreter's records are damaged: the reply stays
            // well-formed with what was written so far.
            Console_Printf("Debug call stack: call record without its marker\n");
            break;
        }
        if (r->name == nullptr) break;  // a record without code ends the frame's walk
        out->U64(0);
        out->U32(0);
        WriteSelfOrOther(out, r->self);
        WriteSelfOrOther(out, r->other);
        const int32_t argc = r->args != nullptr ? r->argc : 0;
        out->U32(static_cast<uint32_t>(argc));
        for (int32_t a = 0; a < argc; ++a) Debug_WriteValue(r->args[a], out);
        DebugBuffer_WriteLocals(out, nullptr, true);
        ++written;
    }
    return written;
}

}  // namespace

void DebugBuffer_WriteCallStack(DebugWriter* out, bool include) {
    VMFrameView frame;
    if (!include || !VM_CurrentFrameView(&frame)) {
        out->U32(0xFFFFFFFFu);
        return;
    }
    out->U32(static_cast<uint32_t>(frame.argc));
    for (int32_t i = 0; i < frame.argc; ++i) Debug_WriteValue(&frame.args[i], out);
    // From the current frame out to the outermost caller. The current frame
    // is described by the status body itself: only the compiled routines it
    // has called and that still run are written for it. Then per caller
    // frame: the frame's own record, then the compiled routines running
    // inside it (each called by it or by the one before, newest first).
    size_t at = out->Count();
    uint32_t n = WriteNestedCalls(out, 0);
    VMFrameView caller;
    for (int32_t depth = 1; VM_FrameViewAt(depth, &caller); ++depth) {
        out->U64(HandleOf(caller.bytecode));
        out->U32(static_cast<uint32_t>(caller.offset));
        WriteSelfOrOther(out, caller.self);
        WriteSelfOrOther(out, caller.other);
        out->U32(static_cast<uint32_t>(caller.argc));
        for (int32_t i = 0; i < caller.argc; ++i) Debug_WriteValue(&caller.args[i], out);
        DebugBuffer_WriteLocals(out, caller.locals, true);
        ++n;
        n += WriteNestedCalls(out, depth);
    }
    out->Patch(at, n);
}

namespace {

// Words of the render-state block: the count word, the states, colour, alpha
// and a closing zero.
constexpr uint32_t kRenderStateWords = 40;

// The render states the game asked for, the draw colour and its alpha (0-255).
void WriteRenderState(DebugWriter* out, bool include) {
    if (!include) {
        out->U32(0);
        return;
    }
    uint32_t states[kRenderStateWords] = {};
    int n = RenderStateManager::WriteStates(states);
    out->U32(kRenderStateWords);
    for (int i = 0; i < n; ++i) out->U32(states[i]);
    // The draw colour keeps its alpha byte in bits 24-31.
    const uint32_t colour = Draw_GetColour();
    out->U32(colour & 0xFFFFFFu);
    out->U32(colour >> 24);
    out->U32(0);
}

}  // namespace

void Debug_WriteGraphicsResources(DebugWriter* out, bool include) {
    size_t textures = out->Count();
    size_t surfaces = out->Count();
    if (!include) return;
    uint32_t textureCount = 0;
    for (int32_t id = 0; id < GR_Texture_Count(); ++id) {
        const TextureSlot* slot = GR_Texture_Lookup(id);
        if (slot == nullptr || slot->valid == 0) continue;
        out->S32(id);
        ++textureCount;
    }
    uint32_t surfaceCount = 0;
    struct Visit {
        DebugWriter* out;
        uint32_t* count;
    } visit{out, &surfaceCount};
    Surface_ForEach(
        [](const SurfaceRecord* record, void* user) {
            auto* v = static_cast<Visit*>(user);
            v->out->S32(record->id);
            v->out->S32(record->colourTexture);
            ++*v->count;
        },
        &visit);
    out->Patch(textures, textureCount);
    out->Patch(surfaces, surfaceCount);
}

void Debug_WritePausedStatus(DebugWriter* out, int32_t flags) {
    // A failing getter read for the reply only marks the error.
    ErrorSuppressScope silent;
    VMFrameView frame;
    if (VM_CurrentFrameView(&frame)) {
        out->U64(HandleOf(frame.bytecode));
        out->U32(static_cast<uint32_t>(frame.offset));
        WriteSelfOrOther(out, frame.self);
        WriteSelfOrOther(out, frame.other);
        DebugBuffer_WriteLocals(out, frame.locals, (flags & 0x10) != 0);
        if ((flags & 0x20) != 0 && frame.self != nullptr && frame.self->kind == OBJECT_KIND_INSTANCE) {
            out->U32(1);
            DebugBuffer_WriteInstance(out, static_cast<CInstance*>(frame.self));
        } else {
            out->U32(0);
        }
        DebugBuffer_WriteCallStack(out, (flags & 0x40) != 0);
    } else {
        out->U64(0xFFFFFFFFFFFFFFFFull);
    }
    DebugBuffer_WriteGlobals(out, (flags & 0x8) != 0);
    Debug_WriteConsoleText(out);
    DebugBuffer_WriteContainerCounts(out);
    DebugBuffer_WriteRoomInstances(out, (flags & 0x1) != 0);
    WriteRenderState(out, (flags & 0x2) != 0);
    Debug_WriteGraphicsResources(out, (flags & 0x4) != 0);
    Debug_WritePendingError(out);
}

void Debug_WriteRunningStatus(DebugWriter* out, int32_t flags) {
    DebugBuffer_WriteGlobals(out, (flags & 0x8) != 0);
    DebugBuffer_WriteContainerCounts(out);
    DebugBuffer_WriteRoomInstances(out, (flags & 0x1) != 0);
}
