// What the six containers share: the comparison tolerance, the one store into
// a container slot, the collector's proxy and the destruction of nested lists
// and maps named by marked values.
#include <math.h>

#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/function/DsTables.h"

double g_DsCompareEpsilon = 1e-08;
bool g_DsChecked = true;

void DsCompareEpsilon_Set(double epsilon) { g_DsCompareEpsilon = fabs(epsilon); }

int32_t Ds_Compare(const RValue* a, const RValue* b) { return Value_Compare(a, b, g_DsCompareEpsilon, false); }

// ---- the proxy ----

DS_GCProxy::DS_GCProxy(int32_t kind_, void* container_)
    : ZBObjectBase(0, VALUE_UNSET), containerKind(kind_), container(container_) {
    GC_RegisterObject(this);
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

namespace {
DS_GCProxy** ProxyFieldOf(int32_t kind, void* container) {
    switch (kind) {
    case DS_KIND_MAP: return &static_cast<CDS_Map*>(container)->proxy;
    case DS_KIND_LIST: return &static_cast<CDS_List*>(container)->proxy;
    case DS_KIND_STACK: return &static_cast<CDS_Stack*>(container)->proxy;
    case DS_KIND_QUEUE: return &static_cast<CDS_Queue*>(container)->proxy;
    case DS_KIND_GRID: return &static_cast<CDS_Grid*>(container)->proxy;
    case DS_KIND_PRIORITY: return &static_cast<CDS_Priority*>(container)->proxy;
    default: return nullptr;
    }
}
}  // namespace

DS_GCProxy::~DS_GCProxy() {
    // A proxy freed while still attached (the collector's tables torn down at
    // shutdown) must not stay behind in its container.
    DS_GCProxy** field = ProxyFieldOf(containerKind, container);
    if (field != nullptr && *field == this) *field = nullptr;
}

bool DS_GCProxy::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    switch (containerKind) {
    case DS_KIND_MAP: {
        CDS_Map* map = static_cast<CDS_Map*>(container);
        for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
            GC_MarkValue(&n->entry->key);
            GC_MarkValue(&n->entry->value);
        }
        break;
    }
    case DS_KIND_LIST: {
        CDS_List* list = static_cast<CDS_List*>(container);
        for (int32_t i = 0; i < list->count; ++i) GC_MarkValue(&list->items[i]);
        break;
    }
    case DS_KIND_STACK: {
        CDS_Stack* stack = static_cast<CDS_Stack*>(container);
        for (int32_t i = 0; i < stack->count; ++i) GC_MarkValue(&stack->items[i]);
        break;
    }
    case DS_KIND_QUEUE: {
        CDS_Queue* queue = static_cast<CDS_Queue*>(container);
        for (int32_t i = queue->head; i < queue->end; ++i) GC_MarkValue(&queue->items[i]);
        break;
    }
    case DS_KIND_GRID: {
        CDS_Grid* grid = static_cast<CDS_Grid*>(container);
        if (grid->cells == nullptr) break;
        for (int32_t y = 0; y < grid->height; ++y) {
            for (int32_t x = 0; x < grid->width; ++x) GC_MarkValue(grid->Cell(x, y));
        }
        break;
    }
    case DS_KIND_PRIORITY: {
        CDS_Priority* pq = static_cast<CDS_Priority*>(container);
        for (int32_t i = 0; i < pq->count; ++i) GC_MarkValue(&pq->values[i]);
        for (int32_t i = 0; i < pq->count; ++i) GC_MarkValue(&pq->priorities[i]);
        break;
    }
    default: break;  // detached
    }
    return true;
}

void DS_GCProxy::Free(bool keepSmallMap) {
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void DS_GCProxy::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

DS_GCProxy* Ds_EnsureProxy(DS_GCProxy** proxy, int32_t kind, void* container) {
    if (*proxy == nullptr) *proxy = new DS_GCProxy(kind, container);
    return *proxy;
}

void Ds_DetachProxy(DS_GCProxy** proxy) {
    DS_GCProxy* p = *proxy;
    if (p == nullptr) return;
    p->containerKind = DS_KIND_DETACHED;
    p->container = nullptr;
    ObjectContainer_Remove(p);
    *proxy = nullptr;
}

DsRootHold::DsRootHold(ZBObjectBase* proxy) : m_proxy(proxy) {
    if (m_proxy != nullptr) RootStack_Push(m_proxy);
}

DsRootHold::~DsRootHold() {
    if (m_proxy != nullptr) RootStack_Pop(1);
}

void Ds_StoreHeld(RValue* slot, const RValue* value) { Value_Replace(slot, value); }

void Ds_StoreValue(DS_GCProxy** proxy, int32_t kind, void* container, RValue* slot, const RValue* value) {
    if (*proxy == nullptr && Ds_IsCollectable(value)) Ds_EnsureProxy(proxy, kind, container);
    DsRootHold hold(*proxy);
    Value_Replace(slot, value);
}

// ---- nested destruction ----
//
// One destruction is the outermost clear of a list or map and everything it
// destroys on the way. It takes a new stamp from a process-wide counter; every
// list and map it clears or destroys is stamped with it first, so a mark that
// leads back to a container already in this destruction (itself, or a cycle)
// is ignored, and nothing is destroyed twice.

namespace {
uint32_t g_stampCounter = 1;  // the last stamp handed out
uint32_t g_stamp = 0;         // the stamp of the destruction running, 0 when none
int32_t g_clearDepth = 0;     // clears of lists and maps in progress
}  // namespace

void Ds_BeginClear(uint32_t* visitStamp) {
    if (g_clearDepth++ == 0) {
        if (++g_stampCounter == 0) g_stampCounter = 1;
        g_stamp = g_stampCounter;
    }
    *visitStamp = g_stamp;
}

void Ds_EndClear() {
    if (--g_clearDepth == 0) g_stamp = 0;
}

void Ds_DestroyNested(const RValue* value) {
    uint32_t marks = value->kind & kDsMarkBits;
    if (marks == 0) return;
    int32_t kind = (marks & kDsMarkMap) != 0 ? DS_KIND_MAP : DS_KIND_LIST;
    int32_t slot = Ds_SlotOfValue(kind, value);
    if (slot < 0) return;
    if (kind == DS_KIND_MAP) {
        CDS_Map* map = Ds_At<CDS_Map>(kind, slot);
        if (map->visitStamp == g_stamp) return;
        map->visitStamp = g_stamp;
        DsTable_Release(kind, slot);
        delete map;
    } else {
        CDS_List* list = Ds_At<CDS_List>(kind, slot);
        if (list->visitStamp == g_stamp) return;
        list->visitStamp = g_stamp;
        DsTable_Release(kind, slot);
        delete list;
    }
}
