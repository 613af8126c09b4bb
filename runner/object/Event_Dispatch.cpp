#include "runner/object/Event_Dispatch.h"

#include <algorithm>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/gfx/Camera.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/sprite/SpriteMask.h"
#include "runner/debug/Profiler.h"

int32_t g_EventType = 0;
int32_t g_EventSubtype = 0;
int32_t g_EventObject = -1;
int32_t g_EventDepth = 0;

namespace {

constexpr char kNotInstanceText[] = "Attempt to dispatch event on non-instance object";
constexpr char kRecursionText[] =
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";

// Event types allowed while a room change is pending: create, destroy,
// alarm, other and pre-create.
constexpr uint32_t kPendingRoomChangeTypes = 0x4087;

// One event's hold on the context and the depth: both are put back when the
// event ends, on every way out, a script exception included, so that game
// code catching an exception around an event finds them as they were.
class EventScope {
public:
    EventScope(int32_t object, int32_t type, int32_t subtype)
        : m_object(g_EventObject), m_type(g_EventType), m_subtype(g_EventSubtype) {
        g_EventObject = object;
        g_EventType = type;
        g_EventSubtype = subtype;
    }
    ~EventScope() {
        g_EventObject = m_object;
        g_EventType = m_type;
        g_EventSubtype = m_subtype;
        --g_EventDepth;
    }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    int32_t m_object, m_type, m_subtype;
};

// Looks the event up and runs it under the depth limit and the context.
bool RunEvent(CInstance* inst, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    CObject* object = Object_FindByIndex(objectIndex);
    if (object == nullptr) return true;
    CEvent* event = object->GetEvent(type, subtype);
    if (event == nullptr) return true;
    if (++g_EventDepth > kEventMaxDepth) {
        // The report normally throws; the depth must not stay raised either way.
        struct DepthBack {
            ~DepthBack() { --g_EventDepth; }
        } back;
        Error_ReportRuntime("%s", kRecursionText);
        return true;
    }
    EventScope scope(event->ownerObject, type, subtype);
    event->Execute(inst, other);
    return true;
}

// The pass's shared walk: object list of (type, subtype) in ascending index,
// each object's own instances in creation order, live and older than the pass.
template <class Fn>
void WalkList(int32_t type, int32_t subtype, int64_t start, Fn fn) {
    int32_t count = 0;
    const int32_t* objects = ObjectLists_Get(type, subtype, &count);
    for (int32_t i = 0; i < count; ++i) {
        CObject* object = Object_FindByIndex(objects[i]);
        if (object == nullptr) continue;
        SLinkedListNode* node = object->instances.head;
        while (node != nullptr && node->instance != nullptr) {
            CInstance* inst = node->instance;
            node = node->next;
            // The walk is bound by memory: while this instance's event runs,
            // the next instance and the node after it are fetched (that node
            // was itself fetched one step earlier, so reading it costs nothing).
            if (node != nullptr) {
                __builtin_prefetch(node->instance);
                if (node->next != nullptr) __builtin_prefetch(node->next);
            }
            if (!inst->IsLive() || inst->passStamp > start) continue;
            fn(inst);
        }
    }
}

int64_t NewPass() { return g_EventPassCounter++; }

}  // namespace

void CEvent::Execute(CInstance* inst, CInstance* other) const {
    CCode* code = Code();
    if (code == nullptr) return;
    TempValue result;
    CCode_RunWithArgs(inst, other, code, &result.v, 0);
}

bool CInstance::PerformEvent(CInstance* other, int32_t objectIdx, int32_t type, int32_t subtype, bool force) {
    if (kind != OBJECT_KIND_INSTANCE) Error_ReportRuntime("%s", kNotInstanceText);
    if (CurrentRoom == nullptr) return false;
    if (type == EVENT_CLEANUP) {
        if (g_ErrorPending || (instanceFlags & kInstCleanupAllowed) == 0) return false;
    } else if (!force && RoomChangeCode != kRoomChangeNone) {
        const bool allowedType = type >= 0 && type < kEventTypeCount && ((kPendingRoomChangeTypes >> type) & 1) != 0;
        const bool persists = (instanceFlags & kInstPersistent) != 0 || CurrentRoom->persistent;
        if (!allowedType || !persists) return false;
    }
    return RunEvent(this, other, objectIdx, type, subtype);
}

namespace {

// PerformEvent for any managed object: a non-instance is reported (which
// throws once the game runs) and refused.
bool PerformOn(ZBObjectBase* target, ZBObjectBase* other, int32_t objectIndex, bool ownObject, int32_t type,
               int32_t subtype, bool force) {
    CInstance* inst = Instance_From(target);
    if (inst == nullptr) {
        Error_ReportRuntime("%s", kNotInstanceText);
        return false;
    }
    return inst->PerformEvent(Instance_From(other), ownObject ? inst->objectIndex : objectIndex, type, subtype,
                              force);
}

}  // namespace

bool Event_PerformOnInstance(ZBObjectBase* inst, ZBObjectBase* other, int32_t type, int32_t subtype) {
    if (inst == nullptr) return false;
    try {
        return PerformOn(inst, other, 0, true, type, subtype, false);
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
}

void Event_PerformAll(int32_t type, int32_t subtype) {
    if (RoomChangeCode != kRoomChangeNone || CurrentRoom == nullptr) return;
    CInstance* inst = CurrentRoom->activeHead;
    while (inst != nullptr) {
        CInstance* next = inst->roomNext;
        if (inst->IsLive()) inst->PerformEvent(inst, inst->objectIndex, type, subtype, false);
        inst = next;
    }
}

bool Event_PerformForObject(ZBObjectBase* target, ZBObjectBase* other, int32_t objectIndex, int32_t type,
                            int32_t subtype) {
    CInstance* inst = Instance_From(target);
    if (inst == nullptr) {
        Error_ReportRuntime("%s", kNotInstanceText);
        return false;
    }
    return RunEvent(inst, Instance_From(other), objectIndex, type, subtype);
}

bool Event_CallInherited(ZBObjectBase* target, ZBObjectBase* other) {
    CObject* current = Object_FindByIndex(g_EventObject);
    if (current == nullptr) {
        Error_ReportRuntime("%s", kNotInstanceText);
        return false;
    }
    // A root object has no parent: the dispatch still goes through its
    // refusals (a non-instance self, no room, a pending room change) and then
    // finds no record to run.
    const int32_t parent = current->parent != nullptr ? current->parent->index : -1;
    return PerformOn(target, other, parent, false, g_EventType, g_EventSubtype, false);
}

// ---- the passes ----

void Events_Step(int32_t subtype) {
    const Profiler_EndMarker section(kProfileInternal, kProfileHandleStep);
    const int64_t start = NewPass();
    WalkList(EVENT_STEP, subtype, start,
             [&](CInstance* inst) { Event_PerformOnInstance(inst, inst, EVENT_STEP, subtype); });
}

void Events_Alarms() {
    const Profiler_EndMarker section(kProfileInternal, kProfileHandleAlarm);
    const int64_t start = NewPass();
    for (int32_t a = 0; a < kAlarmCount; ++a) {
        WalkList(EVENT_ALARM, a, start, [&](CInstance* inst) {
            if (inst->alarm[a] >= 0) --inst->alarm[a];
            if (inst->alarm[a] == 0) Event_PerformOnInstance(inst, inst, EVENT_ALARM, a);
        });
    }
}

namespace {

// An instance whose sprite or mask index names an existing sprite is tested
// by its box (recomputed first when stale); any other by its position.
bool HasSpriteOrMask(CInstance* inst) {
    SpriteMaskInfo info;
    if (!SpriteMask_Get(inst->spriteIndex, &info) && !SpriteMask_Get(inst->maskIndex, &info)) return false;
    if ((inst->instanceFlags & kInstBoxDirty) != 0) inst->ComputeBoundingBox(true);
    return true;
}

bool OutsideRoom(CInstance* inst, float width, float height) {
    if (HasSpriteOrMask(inst)) {
        return inst->bboxRight < 0 || inst->bboxLeft > width || inst->bboxBottom < 0 || inst->bboxTop > height;
    }
    return inst->x < 0 || inst->x > width || inst->y < 0 || inst->y > height;
}

bool CrossesBoundary(CInstance* inst, float width, float height) {
    if (HasSpriteOrMask(inst)) {
        return inst->bboxLeft < 0 || inst->bboxRight > width || inst->bboxTop < 0 || inst->bboxBottom > height;
    }
    return inst->x < 0 || inst->x > width || inst->y < 0 || inst->y > height;
}

// Other events 40 to 47: outside view 0 to 7; 50 to 57: boundary view 0 to 7.
constexpr int32_t kOtherOutsideView0 = 40;
constexpr int32_t kOtherBoundaryView0 = 50;

// What a view sees: the corners of its camera's rectangle in the room (the
// window's corners through the inverse view-projection), the edges between
// them and their bounding rectangle. A view without a camera sees the empty
// rectangle and has no edges.
struct ViewBounds {
    bool hasCamera = false;
    float px[4] = {}, py[4] = {};  // corners, going round the window
    float ex[4] = {}, ey[4] = {};  // edge i runs from corner i to corner i + 1
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

void ViewGeometry(const CRoomView* view, ViewBounds* b) {
    *b = ViewBounds();
    CCamera* camera = Camera_Get(view->cameraId);
    if (camera == nullptr) return;
    // A camera moved or resized since its last update rebuilds first. Its
    // update script may destroy it: it is looked up again, and a camera gone
    // leaves the view seeing nothing (its freed record is never read).
    if (camera->dirty) {
        camera->Update();
        camera = Camera_Get(view->cameraId);
        if (camera == nullptr) return;
    }
    const float* m = camera->invViewProjection;
    static const float kWindowCorners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        const float a = kWindowCorners[i][0], c = kWindowCorners[i][1];
        b->px[i] = a * m[0] + c * m[4] + m[12];
        b->py[i] = a * m[1] + c * m[5] + m[13];
    }
    float minX = b->px[0], minY = b->py[0], maxX = b->px[0], maxY = b->py[0];
    for (int i = 0; i < 4; ++i) {
        b->ex[i] = b->px[(i + 1) % 4] - b->px[i];
        b->ey[i] = b->py[(i + 1) % 4] - b->py[i];
        minX = std::min(minX, b->px[i]);
        minY = std::min(minY, b->py[i]);
        maxX = std::max(maxX, b->px[i]);
        maxY = std::max(maxY, b->py[i]);
    }
    b->minX = float(int32_t(minX));
    b->minY = float(int32_t(minY));
    b->maxX = float(int32_t(maxX));
    b->maxY = float(int32_t(maxY));
    b->hasCamera = true;
}

// 0 or more: the point lies on the outer side of edge i.
float EdgeSide(const ViewBounds& b, int i, float x, float y) {
    return (y - b.py[i]) * b.ex[i] - (x - b.px[i]) * b.ey[i];
}

bool OutsideView(CInstance* inst, const ViewBounds& b) {
    if (HasSpriteOrMask(inst)) {
        if (b.minX > inst->bboxRight || inst->bboxLeft > b.maxX || b.minY > inst->bboxBottom || inst->bboxTop > b.maxY) {
            return true;
        }
        if (!b.hasCamera) return false;
        const float cx[4] = {inst->bboxLeft, inst->bboxRight, inst->bboxRight, inst->bboxLeft};
        const float cy[4] = {inst->bboxTop, inst->bboxTop, inst->bboxBottom, inst->bboxBottom};
        for (int i = 0; i < 4; ++i) {
            bool allOuter = true;
            for (int k = 0; k < 4 && allOuter; ++k) allOuter = EdgeSide(b, i, cx[k], cy[k]) >= 0;
            if (allOuter) return true;
        }
        return false;
    }
    if (inst->x < b.minX || inst->x > b.maxX || inst->y < b.minY || inst->y > b.maxY) return true;
    if (!b.hasCamera) return false;
    for (int i = 0; i < 4; ++i) {
        if (EdgeSide(b, i, inst->x, inst->y) >= 0) return true;
    }
    return false;
}

// The box of an instance with a sprite or mask touches or crosses an edge of
// the view while still overlapping it.
bool OnViewBoundary(CInstance* inst, const ViewBounds& b) {
    if (!HasSpriteOrMask(inst)) return false;
    const float left = inst->bboxLeft, top = inst->bboxTop, right = inst->bboxRight, bottom = inst->bboxBottom;
    if (b.minX > right || left > b.maxX || b.minY > bottom || top > b.maxY) return false;
    if (!b.hasCamera) return right >= b.maxX || left <= b.minX || bottom >= b.maxY || top <= b.minY;
    const float cx[4] = {left, right, right, left};
    const float cy[4] = {top, top, bottom, bottom};
    bool anyOuter = false;
    for (int i = 0; i < 4; ++i) {
        bool allOuter = true;
        for (int k = 0; k < 4; ++k) {
            const float side = EdgeSide(b, i, cx[k], cy[k]);
            if (side < 0) allOuter = false;
            if (side > 0) anyOuter = true;
        }
        if (allOuter) return false;  // wholly outside the view
    }
    return anyOuter;  // no corner beyond any edge: wholly inside
}

}  // namespace

void Events_OutsideAndBoundary() {
    const Profiler_EndMarker section(kProfileInternal, kProfileHandleOther);
    if (CurrentRoom == nullptr) return;
    const float width = static_cast<float>(CurrentRoom->width);
    const float height = static_cast<float>(CurrentRoom->height);
    int64_t start = NewPass();
    WalkList(EVENT_OTHER, kOtherOutsideRoom, start, [&](CInstance* inst) {
        const bool outside = OutsideRoom(inst, width, height);
        if (outside && (inst->instanceFlags & kInstOutsideRoom) == 0) {
            Event_PerformOnInstance(inst, inst, EVENT_OTHER, kOtherOutsideRoom);
        }
        if (outside) {
            inst->instanceFlags |= kInstOutsideRoom;
        } else {
            inst->instanceFlags &= ~kInstOutsideRoom;
        }
    });
    start = NewPass();
    WalkList(EVENT_OTHER, kOtherBoundary, start, [&](CInstance* inst) {
        if ((inst->instanceFlags & kInstTreeOther) != 0) return;
        if (CrossesBoundary(inst, width, height)) Event_PerformOnInstance(inst, inst, EVENT_OTHER, kOtherBoundary);
    });

    // The outside-view events, every step while an instance is outside the view.
    const CRoom* room = CurrentRoom;
    ViewBounds bounds[8];
    bool enabled[8] = {};
    for (int v = 0; v < 8; ++v) {
        enabled[v] = room->viewsEnabled && room->views[v]->visible;
        if (enabled[v]) ViewGeometry(room->views[v], &bounds[v]);
    }
    start = NewPass();
    for (int v = 0; v < 8; ++v) {
        if (!enabled[v]) continue;
        const int32_t subtype = kOtherOutsideView0 + v;
        WalkList(EVENT_OTHER, subtype, start, [&](CInstance* inst) {
            if ((inst->instanceFlags & kInstTreeOther) != 0) return;
            if (OutsideView(inst, bounds[v])) Event_PerformOnInstance(inst, inst, EVENT_OTHER, subtype);
        });
    }

    // The boundary-view events, every step while a box lies across a view's edge.
    start = NewPass();
    for (int v = 0; v < 8; ++v) {
        if (!enabled[v]) continue;
        const int32_t subtype = kOtherBoundaryView0 + v;
        WalkList(EVENT_OTHER, subtype, start, [&](CInstance* inst) {
            if ((inst->instanceFlags & kInstTreeOther) != 0) return;
            if (OnViewBoundary(inst, bounds[v])) Event_PerformOnInstance(inst, inst, EVENT_OTHER, subtype);
        });
    }
}

void Events_OtherForAll(int32_t subtype) {
    const bool accepted = (subtype >= 60 && subtype <= 64) || (subtype >= 66 && subtype <= 75) || subtype == 80;
    if (!accepted) return;
    const int64_t start = NewPass();
    WalkList(EVENT_OTHER, subtype, start, [&](CInstance* inst) {
        Event_PerformForObject(inst, inst, inst->objectIndex, EVENT_OTHER, subtype);
    });
}
