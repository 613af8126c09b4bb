/*
 * Builds and maintains the ordered layers of a room and the elements on them: instances,
 * backgrounds, sprites, tilemaps, sequences and the rest. Layer and element records come from
 * pools, get an id, are linked into a doubly linked list and are entered in the room's id maps;
 * removal undoes this and returns the record, so a pointer kept past that point may name a reused
 * record. Linking an element and setting it up are separate steps, which lets room data be linked
 * first and bound to instances later by SetupLayerElements. Layers outside room space outlive
 * their room: FreeLayers parks them in a shared list and AdoptCarriedLayers enters them in the
 * next room. Scripts and effects held by layers are marked for the collector through one root
 * object. The id counters, pools and live-layer sets are plain globals shared by all rooms.
 */
#include "runner/room/Room_Layers.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Platform.h"
#include "runner/room/Room.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"

// Bits 0 to 30 set, bit 31 clear. Layer_InitPools stores the same value again on its first run, so
// a value set before the pools exist is lost.
uint32_t g_TilemapGlobalMask = 0x7FFFFFFF;
// A hook left null has a fallback here: Sprite_GetFrameCount answers 0, UpdateLayers assumes 30
// frames per second, and sprites without a sequence of their own and tilemaps stand still.
LayerAssetHooks g_LayerAssetHooks;

namespace {

// ---- pools ----

// A free list of records of one kind. Records are made in blocks that are
// never freed while the program runs, so taking and giving back records
// during play allocates nothing once the pool is large enough.
template <typename T>
class Pool {
public:
    // reset, when given, gives a record coming back its defaults in place of
    // a freshly made one.
    Pool(int32_t firstSize, T (*make)(), void (*reset)(T*) = nullptr)
        : m_step(firstSize), m_make(make), m_reset(reset) {}
    // Hands the record out as it lies: the defaults were put in when it was made or given back, so
    // nothing is reset here. Growing first keeps back() from being called on an empty vector.
    T* Take() {
        if (m_free.empty()) Grow();
        T* record = m_free.back();
        m_free.pop_back();
        return record;
    }
    // The record's fields are overwritten, so whatever it owns must be freed before it comes here;
    // GiveBackElement and Layer_Release do that. The record goes to the back and is the next one
    // Take returns.
    void Give(T* record) {
        if (m_reset != nullptr) {
            m_reset(record);
        } else {
            *record = m_make();
        }
        m_free.push_back(record);
    }

private:
    // Doubles the step after each block: a pool of 32 grows by 32, then 64, then 128, for 224
    // records in all. Records keep their addresses, because a new block is a separate array and
    // m_blocks moves just the owning pointers. The linked lists and maps depend on that.
    void Grow() {
        std::unique_ptr<T[]> block(new T[size_t(m_step)]);
        // Runs backwards so that the first record of the block ends at the back of the free list:
        // the next Take returns block[0], the one after it block[1].
        for (int32_t i = m_step - 1; i >= 0; --i) {
            block[size_t(i)] = m_make();
            m_free.push_back(&block[size_t(i)]);
        }
        m_blocks.push_back(std::move(block));
        m_step *= 2;
    }
    int32_t m_step;
    T (*m_make)();
    void (*m_reset)(T*);
    std::vector<T*> m_free;  // the back is the front of the list
    std::vector<std::unique_ptr<T[]>> m_blocks;
};

CLayer MakeLayer() { return CLayer(); }
// A layer back in the pool: the defaults of the record's own fields, and
// nothing else (the saved viewport and view keep what they held).
void ResetLayer(CLayer* layer) { CLayer_Reset(layer); }

// The kind is a template argument so that a plain function pointer can serve as the pool's maker.
// A record given back is overwritten with this and so keeps the kind of its pool.
template <int32_t Kind>
CLayerElement MakeElement() {
    CLayerElement e;
    e.kind = Kind;
    return e;
}

// Initial pool sizes: a room rarely needs more before play starts.
struct Pools {
    Pool<CLayer> layers{32, MakeLayer, ResetLayer};
    Pool<CLayerElement> background{32, MakeElement<LAYER_ELEMENT_BACKGROUND>};
    Pool<CLayerElement> instance{256, MakeElement<LAYER_ELEMENT_INSTANCE>};
    Pool<CLayerElement> legacy{32, MakeElement<LAYER_ELEMENT_LEGACY_TILES>};
    Pool<CLayerElement> sprite{64, MakeElement<LAYER_ELEMENT_SPRITE>};
    Pool<CLayerElement> tilemap{32, MakeElement<LAYER_ELEMENT_TILEMAP>};
    Pool<CLayerElement> particle{32, MakeElement<LAYER_ELEMENT_PARTICLE>};
    Pool<CLayerElement> tile{1024, MakeElement<LAYER_ELEMENT_TILE>};
    Pool<CLayerElement> sequence{32, MakeElement<LAYER_ELEMENT_SEQUENCE>};
    Pool<CLayerElement> text{32, MakeElement<LAYER_ELEMENT_TEXT>};

    // The kind stored in an element decides which pool it returns to, so it must not change while
    // the element is out. An unknown kind gives null, which Layer_NewElement passes on to its
    // caller.
    Pool<CLayerElement>* ForKind(int32_t kind) {
        switch (kind) {
            case LAYER_ELEMENT_BACKGROUND: return &background;
            case LAYER_ELEMENT_INSTANCE: return &instance;
            case LAYER_ELEMENT_LEGACY_TILES: return &legacy;
            case LAYER_ELEMENT_SPRITE: return &sprite;
            case LAYER_ELEMENT_TILEMAP: return &tilemap;
            case LAYER_ELEMENT_PARTICLE: return &particle;
            case LAYER_ELEMENT_TILE: return &tile;
            case LAYER_ELEMENT_SEQUENCE: return &sequence;
            case LAYER_ELEMENT_TEXT: return &text;
            default: return nullptr;
        }
    }
};

// Null until Layer_InitPools has run; from then on it points at that function's static object.
Pools* g_pools = nullptr;

// The last layer id handed out. Layer_NextId goes one above the larger of this and the floor
// below: with 7 here and a floor of 100 the next id is 101.
int32_t g_lastLayerId = 0;
int32_t g_layerIdFloor = 0;
// The next element id to hand out, counting up from 0; -1 once INT32_MAX was
// handed out, so that the next id begins a new lap from 0.
int32_t g_nextElementId = 0;
// Sorted ids that live elements held when the running lap began (empty in the
// first lap): a later lap skips them, so no two live elements share an id.
std::vector<int32_t> g_heldElementIds;

// The instance that layer scripts given by number run on. Layer_GetScriptInstance makes it on
// demand, and one instance serves every layer in turn, so its layer id is valid just while a
// script runs.
CInstance* g_layerScriptInstance = nullptr;

// Every layer taken from the pool and not yet given back.
std::unordered_set<CLayer*> g_liveLayers;
// The live layers whose begin script, end script or effect holds a value the
// collector traces (a method, a struct, an array): the only ones the layer
// root has anything to mark in. A game keeps every room's layers alive, some
// thousands, and nearly all of them hold script numbers and no effect, so
// walking them all in every collection cost more than the rest of the roots.
// Kept by the three setters, the only writers of those values, and by
// Layer_Release.
std::unordered_set<CLayer*> g_layersHoldingValues;

// Keeps what layers hold reachable for the collector: the begin and end
// scripts (method values among them) and the effect of every live layer.
// Nothing else refers to those values, so this object is the collector's
// layer-scripts root, marked in every collection while a room exists, and
// sits in the object container, which keeps it alive between rooms.
class LayerValueRoot final : public ZBObjectBase {
public:
    LayerValueRoot();
    ~LayerValueRoot() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;
};

LayerValueRoot* g_layerValueRoot = nullptr;

// Registers with the collector as an ordinary object; EnsureLayerValueRoot then names it as an
// engine root and puts it in the object container.
LayerValueRoot::LayerValueRoot() : ZBObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    kind = OBJECT_KIND_CONTAINER;
}

// Clears the global and the collector's root slot if they stand for this object. Without that both
// would point at freed memory, and EnsureLayerValueRoot would not make a new root.
LayerValueRoot::~LayerValueRoot() {
    if (g_layerValueRoot != this) return;
    g_layerValueRoot = nullptr;
    GC_SetEngineRoot(kGCRootLayerScripts, nullptr);
}

// Walks g_layersHoldingValues rather than all live layers, so a layer missing from that set would
// lose its method or effect in a collection. When the base class answers false, the layers are not
// walked.
bool LayerValueRoot::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (CLayer* layer : g_layersHoldingValues) {
        GC_MarkValue(&layer->beginScript);
        GC_MarkValue(&layer->endScript);
        GC_MarkValue(&layer->effect);
    }
    return true;
}

// Deletes the object itself, so it must have been made with new and must not be touched after the
// call. The destructor then clears the root slot.
void LayerValueRoot::Free(bool keepSmallMap) {
    ZBObjectBase::Free(keepSmallMap);
    delete this;
}

void LayerValueRoot::FreeToList(bool keepSmallMap, DecrefList* list) {
    ZBObjectBase::FreeToList(keepSmallMap, list);
    delete this;
}

// Makes the root when the collector runs and there is none, and keeps it in
// the current object container (a new game makes a new container).
void EnsureLayerValueRoot() {
    if (!g_GCEnabled || g_ObjectContainer == nullptr) return;
    if (g_layerValueRoot == nullptr) {
        g_layerValueRoot = new LayerValueRoot();
        GC_SetEngineRoot(kGCRootLayerScripts, g_layerValueRoot);
    }
    // Runs on every call, not just when the root is new, because the container current now may
    // differ from the one the root was first put in.
    ObjectContainer_Add(g_layerValueRoot);
}

// An element whose instance pointer is null is neither active nor deactivated: this test and the
// next both answer false for it. List placement then treats it like an element that is not an
// instance.
bool IsActiveInstanceElement(const CLayerElement* e) {
    return e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance != nullptr &&
           (e->instance.instance->instanceFlags & kInstDeactivated) == 0;
}

bool IsDeactivatedInstanceElement(const CLayerElement* e) {
    return e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance != nullptr &&
           (e->instance.instance->instanceFlags & kInstDeactivated) != 0;
}

// Touches the list and its count, nothing else: e->layer and the room's maps keep their entries.
// Moves within a layer rely on that; a caller that gives the element back must clear the maps and
// the cache itself. The element must be on this layer's list, or a wrong head or tail is stored.
void ElementUnlink(CLayer* layer, CLayerElement* e) {
    if (e->previous != nullptr) {
        e->previous->next = e->next;
    } else {
        layer->elementsHead = e->next;
    }
    if (e->next != nullptr) {
        e->next->previous = e->previous;
    } else {
        layer->elementsTail = e->previous;
    }
    // After this the element no longer leads to its old neighbours, so a loop that unlinks while
    // walking has to save the next or previous pointer beforehand.
    e->next = e->previous = nullptr;
    --layer->elementCount;
}

// Links e into layer's list before `before` (null: at the end).
void ElementInsertBefore(CLayer* layer, CLayerElement* e, CLayerElement* before) {
    e->next = before;
    if (before == nullptr) {
        e->previous = layer->elementsTail;
        if (layer->elementsTail != nullptr) {
            layer->elementsTail->next = e;
        } else {
            layer->elementsHead = e;
        }
        layer->elementsTail = e;
    } else {
        // The old previous pointer is read before it is overwritten below; it is the one way to
        // reach the neighbour in front.
        e->previous = before->previous;
        if (before->previous != nullptr) {
            before->previous->next = e;
        } else {
            layer->elementsHead = e;
        }
        before->previous = e;
    }
    ++layer->elementCount;
}

// Mirrors the layer's space in the instance: room space clears both tree flags, GUI space sets
// both, and another space sets kInstTreeOther alone. Depth is not touched here; AddInstanceToLayer
// sets it separately.
void SetInstanceLayerFlags(CInstance* inst, const CLayer* layer) {
    inst->instanceFlags |= kInstOnLayer;
    inst->layerId = layer->id;
    if (layer->space != LAYER_SPACE_ROOM) {
        inst->instanceFlags |= kInstTreeOther;
    } else {
        inst->instanceFlags &= ~kInstTreeOther;
    }
    if (layer->space == LAYER_SPACE_GUI) {
        inst->instanceFlags |= kInstTreeGui;
    } else {
        inst->instanceFlags &= ~kInstTreeGui;
    }
}

// The inverse of SetInstanceLayerFlags. With kInstOnLayer clear, the removal methods return early
// and AddInstanceToLayer accepts the instance again.
void ClearInstanceLayerFlags(CInstance* inst) {
    inst->instanceFlags &= ~(kInstOnLayer | kInstTreeOther | kInstTreeGui);
    inst->layerId = -1;
}

// Frees what an element owns and gives it back to its pool.
void GiveBackElement(CLayerElement* e) {
    // Owned memory goes first, because giving the record back overwrites the pointers to it. The
    // element must already be off its list and out of the room's maps.
    delete[] e->clip;
    e->clip = nullptr;
    switch (e->kind) {
        case LAYER_ELEMENT_BACKGROUND: delete e->background.settings; break;
        case LAYER_ELEMENT_TILEMAP: Memory_Free(e->tilemap.cells, 0); break;
        case LAYER_ELEMENT_TEXT:
            // Text that the element does not own belongs to someone else and is left alone.
            if (e->text.ownsText) Memory_Free(const_cast<char*>(e->text.text), 0);
            break;
        default: break;
    }
    Layer_InitPools();
    g_pools->ForKind(e->kind)->Give(e);
}

// Layers carried from a room that ended into the next one.
std::vector<CLayer*> g_carriedLayers;

}  // namespace

// A script value of -1 means no script: Layer_IsScriptUsable refuses it and Layer_RunScript
// returns on it. The effect starts undefined.
CLayer::CLayer() {
    Value_InitReal(&beginScript, -1);
    Value_InitReal(&endScript, -1);
    Value_InitUndefined(&effect);
}

// ---- pools and ids ----

void Layer_InitPools() {
    if (g_pools != nullptr) return;
    // Constructed when control first reaches this line. The pools start without records; the first
    // Take from each makes its first block.
    static Pools pools;
    g_pools = &pools;
    g_TilemapGlobalMask = 0x7FFFFFFF;
}

// The layer is live at once but belongs to no room: the caller sets its id, depth and space and
// then calls InsertLayer. Being in the live set lets the id searches and the layer-value root deal
// with it.
CLayer* Layer_New() {
    Layer_InitPools();
    EnsureLayerValueRoot();
    CLayer* layer = g_pools->layers.Take();
    g_liveLayers.insert(layer);
    return layer;
}

// Frees what the layer owns and returns the record. Elements are not looked at, so the list must
// be empty already; the callers here remove or move the elements first. The layer must also be out
// of the room's list and map.
void Layer_Release(CLayer* layer) {
    if (layer == nullptr) return;
    g_liveLayers.erase(layer);
    // Taken out before the values are freed, so that the root does not mark values of a layer that
    // is back in the pool.
    g_layersHoldingValues.erase(layer);
    // A layer of the package's rooms names itself with the package's text,
    // which its background and tilemap elements name themselves with too.
    if (!DataPackage_Contains(layer->name)) Memory_Free(const_cast<char*>(layer->name), 0);
    layer->name = nullptr;
    LayerEffectInfo_Free(layer->effectInfo);
    layer->effectInfo = nullptr;
    Value_Free(&layer->beginScript);
    Value_Free(&layer->endScript);
    Value_Free(&layer->effect);
    g_pools->layers.Give(layer);
}

// The element comes without an id and on no list. AddLayerElement gives it both; a caller that
// links it directly must set the id first, since the room's map is keyed by it.
CLayerElement* Layer_NewElement(int32_t kind) {
    Layer_InitPools();
    Pool<CLayerElement>* pool = g_pools->ForKind(kind);
    return pool != nullptr ? pool->Take() : nullptr;
}

// Accepts null. For an element that was never linked, or was already unlinked and unmapped;
// RemoveLayerElement is the way for one that is on a layer.
void Layer_ReleaseElement(CLayerElement* element) {
    if (element != nullptr) GiveBackElement(element);
}

// Sets the floor outright and can lower it, unlike Layer_NoteId, which can only raise it.
void Layer_SetIdFloor(int32_t floor) { g_layerIdFloor = floor; }

// Counts up from the larger of the last id and the floor, so ids brought in by room data are
// passed over without a search. The search below runs once INT32_MAX has been reached.
int32_t Layer_NextId() {
    const int32_t above = g_lastLayerId > g_layerIdFloor ? g_lastLayerId : g_layerIdFloor;
    if (above < INT32_MAX) {
        g_lastLayerId = above + 1;
        return g_lastLayerId;
    }
    // Room data or a save took the largest id, so none is above it: the next
    // is the lowest positive id that no live layer holds.
    std::vector<int32_t> taken;
    taken.reserve(g_liveLayers.size());
    for (const CLayer* l : g_liveLayers) {
        if (l->id > 0) taken.push_back(l->id);
    }
    // Sorted so that one pass finds the first gap. With ids 1, 2 and 4 taken, id moves to 2, then
    // 3; the 4 is larger and stops the loop, and 3 is returned.
    std::sort(taken.begin(), taken.end());
    int32_t id = 1;
    for (int32_t t : taken) {
        if (t > id) break;
        if (t == id) ++id;
    }
    // While the floor stays at INT32_MAX, the next call takes this slow path again, whatever is
    // stored here.
    g_lastLayerId = id;
    return id;
}

// Called for ids that did not come from Layer_NextId. Noting id 50 makes the next generated id at
// least 51.
void Layer_NoteId(int32_t id) {
    if (id > g_layerIdFloor) g_layerIdFloor = id;
}

namespace {

// A new lap of element ids: from 0 again, past the ids live elements hold.
void BeginElementIdLap() {
    // Collects ids from the elements linked on live layers. Layers waiting between two rooms count
    // too, because they are not released and stay in the live set.
    g_heldElementIds.clear();
    for (const CLayer* l : g_liveLayers) {
        for (const CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
            if (e->id >= 0) g_heldElementIds.push_back(e->id);
        }
    }
    std::sort(g_heldElementIds.begin(), g_heldElementIds.end());
    g_nextElementId = 0;
}

}  // namespace

// In the first lap the held list is empty and the first candidate is returned. In a later lap with
// ids 0, 1 and 5 held, 0 and 1 are skipped and 2 is returned.
int32_t Layer_NextElementId() {
    // Ends once an id is free: fewer elements live than there are ids.
    for (;;) {
        if (g_nextElementId < 0) BeginElementIdLap();
        const int32_t id = g_nextElementId;
        // Tests before adding, because INT32_MAX + 1 would overflow a signed integer. The -1
        // stored instead makes the next call start a new lap.
        g_nextElementId = id < INT32_MAX ? id + 1 : -1;
        if (!std::binary_search(g_heldElementIds.begin(), g_heldElementIds.end(), id)) return id;
    }
}

LayerIdCounters Layer_GetIdCounters() { return {g_lastLayerId, g_layerIdFloor, g_nextElementId}; }

// A nextElement of -1 is a valid saved state: the next call to Layer_NextElementId then starts a
// new lap and collects the held ids afresh.
void Layer_SetIdCounters(const LayerIdCounters& counters) {
    g_lastLayerId = counters.lastLayer;
    g_layerIdFloor = counters.layerFloor;
    g_nextElementId = counters.nextElement;
}

// Frees from the inside out, since each outer block holds the pointers to the inner ones. The
// record itself must come from new, as in LayerEffectInfo_Copy. Null is accepted.
void LayerEffectInfo_Free(LayerEffectInfo* info) {
    if (info == nullptr) return;
    for (int32_t i = 0; i < info->paramCount; ++i) {
        LayerEffectParam& p = info->params[i];
        // For kind 4 the values are an array of separately allocated strings, so each string goes
        // before the array. Other kinds hold one flat block.
        if (p.kind == 4) {
            for (int32_t v = 0; v < p.count; ++v) Memory_Free(static_cast<char**>(p.values)[v], 0);
        }
        Memory_Free(p.values, 0);
        Memory_Free(p.name, 0);
    }
    Memory_Free(info->params, 0);
    Memory_Free(info->name, 0);
    delete info;
}

namespace {
// The copy comes from Memory_Alloc because Layer_Release hands names to Memory_Free. Null stays
// null, which is how layers made by depth remain nameless. The length includes the terminating
// zero, so "abc" takes 4 bytes.
char* Dup(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    auto* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}
}  // namespace

LayerEffectInfo* LayerEffectInfo_Copy(const LayerEffectInfo* info) {
    if (info == nullptr) return nullptr;
    return CLayerEffectInfo_Copy(new LayerEffectInfo(), info);
}

// ---- layer scripts ----

CInstance* Layer_GetScriptInstance(bool make) {
    // With make false this is just a look at the pointer and may return null. Even with make true
    // the result can be null, which Layer_RunScript tests for.
    if (g_layerScriptInstance == nullptr && make) g_layerScriptInstance = Instance_MakeInternal();
    return g_layerScriptInstance;
}

void Layer_ForgetScriptInstance() { Instance_ForgetInternal(&g_layerScriptInstance); }

// Accepts a method object, or a number that comes out as 0 or more: 3 is usable, -1 is not. An
// object that is not a method is refused, as is a null object pointer.
bool Layer_IsScriptUsable(const RValue* value) {
    switch (Value_Kind(value)) {
        case VALUE_OBJECT: return value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF: {
            // Works on a copy because the value is const here and Arg_GetInt32 takes a pointer it
            // could write through.
            RValue copy = *value;
            return Arg_GetInt32(&copy, 0) >= 0;
        }
        // Text, arrays and undefined name nothing to run: read as a number,
        // each would come out as 0 and run the first script of the game on
        // every draw of the layer.
        default: return false;
    }
}

namespace {
// Stores without a container when there is no root, which is the case when the collector is off or
// no object container exists yet.
void StoreLayerValue(RValue* slot, const RValue* value) {
    EnsureLayerValueRoot();
    if (g_layerValueRoot == nullptr) {
        Value_Assign(slot, value);
        return;
    }
    // The root marks what layers hold: the write barrier must see it as the
    // container, or a young collection frees a new value an old root holds.
    RootHold container(g_layerValueRoot);
    Value_Assign(slot, value);
}

// The kinds GC_MarkValue traces.
bool IsTracedValue(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_ACCESSOR;
}

// Stores value in one of layer's three held values and keeps the layer's
// place among those the root marks.
void StoreHeldValue(CLayer* layer, RValue* slot, const RValue* value) {
    // All three values are tested again after the store, since the other two may still need the
    // root. If the begin script is a method and the end script becomes -1, the layer stays in the
    // set; it leaves once the begin script is replaced by a number too.
    StoreLayerValue(slot, value);
    if (IsTracedValue(&layer->beginScript) || IsTracedValue(&layer->endScript) || IsTracedValue(&layer->effect)) {
        g_layersHoldingValues.insert(layer);
    } else {
        g_layersHoldingValues.erase(layer);
    }
}

}  // namespace

void Layer_SetBeginScript(CLayer* layer, const RValue* value) {
    if (layer == nullptr || value == nullptr) return;
    if (!Value_IsScriptKind(value)) Error_ReportRuntime("%s :: invalid script reference", "layer_script_begin");
    StoreHeldValue(layer, &layer->beginScript, value);
    // Makes the shared instance when a usable script is set rather than at its first run. Setting
    // -1 to remove a script makes none.
    if (Layer_IsScriptUsable(value)) Layer_GetScriptInstance(true);
}

void Layer_SetEndScript(CLayer* layer, const RValue* value) {
    if (layer == nullptr || value == nullptr) return;
    if (!Value_IsScriptKind(value)) Error_ReportRuntime("%s :: invalid script reference", "layer_script_end");
    StoreHeldValue(layer, &layer->endScript, value);
    if (Layer_IsScriptUsable(value)) Layer_GetScriptInstance(true);
}

// No kind is checked here, so a value that is not an effect can be held. Layer_CallEffectMethod
// tests the kind each time before it uses the value.
void Layer_SetEffect(CLayer* layer, const RValue* value) {
    if (layer == nullptr || value == nullptr) return;
    StoreHeldValue(layer, &layer->effect, value);
}

// Runs a begin or end script with the event globals describing the layer; g_EventObject holds the
// layer id for that time, not an object index. A method and a script number take different paths
// and run on different instances.
void Layer_RunScript(int32_t layerId, const RValue* value, int32_t eventType, int32_t eventSubtype) {
    if (value == nullptr) return;
    const int32_t savedObject = g_EventObject;
    const int32_t savedType = g_EventType;
    const int32_t savedSubtype = g_EventSubtype;
    g_EventObject = layerId;
    g_EventType = eventType;
    g_EventSubtype = eventSubtype;
    // Restores the globals in a destructor, so that every return below puts them back, and so does
    // an exception that unwinds through here. A script that triggers another layer script nests
    // correctly, as each call restores what it found.
    struct Restore {
        int32_t o, t, s;
        ~Restore() {
            g_EventObject = o;
            g_EventType = t;
            g_EventSubtype = s;
        }
    } restore{savedObject, savedType, savedSubtype};
    TempValue result;
    if (Value_Kind(value) == VALUE_OBJECT) {
        // Method values run on the shared script-callback instance, as the
        // camera scripts do.
        RValue method = *value;
        Method_Invoke(g_CameraManager.ScriptInstance(true), &result.v, &method, 0, nullptr);
        return;
    }
    RValue copy = *value;
    int32_t id = Arg_GetInt32(&copy, 0);
    if (id == -1) return;
    // Ids below 100000 are shifted up by that amount and larger ones pass unchanged: 5 and 100005
    // run the same script.
    if (id < 100000) id += 100000;
    CInstance* runner = Layer_GetScriptInstance(true);
    if (runner == nullptr) return;  // no package loaded: no internal object
    // Puts the shared instance on the layer for the length of the call, so that the script finds
    // the layer through its own instance. No element is made for it, and Detach takes the mark off
    // again on every way out.
    runner->instanceFlags |= kInstOnLayer;
    runner->layerId = layerId;
    struct Detach {
        CInstance* inst;
        ~Detach() {
            inst->instanceFlags &= ~kInstOnLayer;
            inst->layerId = -1;
        }
    } detach{runner};
    Script_Perform(id, runner, runner, 0, &result.v, nullptr);
}

// Calls the named method of the layer's effect with the layer id as its one argument. It returns
// silently if there is no effect, no host or no such method, so a caller may ask for a method an
// effect does not define.
void Layer_CallEffectMethod(const CLayer* layer, const char* name, int32_t eventType, int32_t eventSubtype) {
    if (layer == nullptr || name == nullptr || !Value_IsEffectStruct(&layer->effect)) return;
    EffectInstance* fx = static_cast<EffectInstance*>(layer->effect.obj);
    // An effect's methods live on its host: the struct a constructor script
    // made, or a filter's host.
    ZBObjectBase* host = fx->host;
    if (host == nullptr) return;
    const RValue* member = host->FindVarByName(name);
    // A member of the right name may hold any value; just a method object is callable, so anything
    // else counts as absent.
    if (member == nullptr || Value_Kind(member) != VALUE_OBJECT || member->obj == nullptr ||
        member->obj->kind != OBJECT_KIND_METHOD) {
        return;
    }
    const int32_t savedObject = g_EventObject;
    const int32_t savedType = g_EventType;
    const int32_t savedSubtype = g_EventSubtype;
    g_EventObject = layer->id;
    g_EventType = eventType;
    g_EventSubtype = eventSubtype;
    struct Restore {
        int32_t o, t, s;
        ~Restore() {
            g_EventObject = o;
            g_EventType = t;
            g_EventSubtype = s;
        }
    } restore{savedObject, savedType, savedSubtype};
    // The method may take the effect off its last layer or change the
    // host's members: both stay rooted and the call runs on a copy.
    RootHold keepEffect(fx);
    RootHold keepHost(host);
    TempValue method;
    Value_Copy(&method.v, member);
    RValue layerId;
    layerId.kind = VALUE_INT32;
    layerId.flags = 0;
    // The 64-bit field is cleared before the 32-bit id is stored, so no stray bits are left beside
    // it.
    layerId.i64 = 0;
    layerId.i32 = layer->id;
    TempValue result;
    Method_Invoke(host, &result.v, &method.v, 1, &layerId);
}

// ---- tilemaps ----

int32_t Tilemap_DecodeCells(const uint8_t* in, const uint8_t* end, uint32_t* out, int32_t n) {
    // Expands run-length packed cells. A header byte with the top bit set means one 4-byte value
    // repeated (low 7 bits + 1) times; otherwise that many separate values follow. 0x82 and a
    // value give 3 equal cells, and 0x02 is followed by 8 bytes for 2 cells. Returns the cells
    // written, never more than n; the rest of out is left as it was.
    int32_t written = 0;
    int32_t remaining = n;
    while (remaining > 0 && in < end) {
        const uint8_t h = *in++;
        const int32_t runLength = h & 0x7F;
        if ((h & 0x80) != 0) {
            // A repeat header without four bytes after it ends decoding. The check is needed
            // because the outer loop tests for just one remaining byte.
            if (end - in < 4) break;
            uint32_t value;
            memcpy(&value, in, 4);
            in += 4;
            const int32_t count = runLength + 1;
            // Writing stops at n, but the whole run is subtracted from remaining. With n = 4 and a
            // run of 5, four cells are written, remaining becomes -1 and the message below reports
            // 5.
            for (int32_t i = 0; i < count && written < n; ++i) out[written++] = value;
            remaining -= count;
        } else {
            int32_t i = 0;
            for (; i < runLength && end - in >= 4; ++i) {
                uint32_t value;
                memcpy(&value, in, 4);
                in += 4;
                // Surplus values are still consumed from the input and counted, so that the size
                // message shows how much the data held.
                if (written < n) out[written++] = value;
            }
            remaining -= i;
            if (i < runLength) break;  // the data ends inside the run
        }
    }
    const int32_t produced = n - remaining;
    if (produced != n) {
        Console_Printf("size mismatch got %d expected %d - sz=%d\n", produced, n, remaining);
    }
    return written;
}

// Replaces the cell array and keeps the top-left part common to both sizes. The old array is freed
// after the copy, and pointers into it become stale.
void Layer_ResizeTilemap(CLayerElement* e, int32_t width, int32_t height) {
    if (e == nullptr || e->kind != LAYER_ELEMENT_TILEMAP) return;
    if (width == e->tilemap.width && height == e->tilemap.height) return;
    // A size below 1 becomes 1, so a tilemap has at least one cell after a resize.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    auto* cells = static_cast<uint32_t*>(
        Memory_Alloc(sizeof(uint32_t) * size_t(width) * size_t(height), __FILE__, __LINE__, true));
    const int32_t rows = height < e->tilemap.height ? height : e->tilemap.height;
    const int32_t cols = width < e->tilemap.width ? width : e->tilemap.width;
    if (e->tilemap.cells != nullptr) {
        // Copies row by row because the row length differs between the arrays. Going from 4 x 3 to
        // 6 x 2 copies 2 rows of 4 cells; row 1 is read at index 4 and written at index 6.
        for (int32_t r = 0; r < rows; ++r) {
            memcpy(cells + size_t(r) * size_t(width), e->tilemap.cells + size_t(r) * size_t(e->tilemap.width),
                   sizeof(uint32_t) * size_t(cols));
        }
    }
    Memory_Free(e->tilemap.cells, 0);
    e->tilemap.cells = cells;
    e->tilemap.encoded = nullptr;
    e->tilemap.width = width;
    e->tilemap.height = height;
}

// ---- sprites ----

int32_t Sprite_GetFrameCount(int32_t sprite) {
    // Answers 0 without a hook. The wrapping in UpdateLayers then adds or subtracts 0 and leaves
    // the image index alone.
    return g_LayerAssetHooks.spriteFrameCount != nullptr ? g_LayerAssetHooks.spriteFrameCount(sprite) : 0;
}

// ---- CRoom: layers ----

void CRoom::InsertLayer(CLayer* layer) {
    // Finds the layer the new one goes in front of. Layers outside room space are placed ahead of
    // the room layers, and within each group a layer goes after those of lower or equal depth.
    // With room layers at 0 and 100, a new one at 50 goes between them and a new one at 100 goes
    // last. Id, depth and space must be set before the call.
    CLayer* at = layersHead;
    if (layer->space == LAYER_SPACE_ROOM) {
        while (at != nullptr && (at->space != LAYER_SPACE_ROOM || at->depth <= layer->depth)) at = at->next;
    } else {
        while (at != nullptr && at->space != LAYER_SPACE_ROOM && at->depth <= layer->depth) at = at->next;
    }
    layer->next = at;
    if (at == nullptr) {
        layer->previous = layersTail;
        if (layersTail != nullptr) {
            layersTail->next = layer;
        } else {
            layersHead = layer;
        }
        layersTail = layer;
    } else {
        layer->previous = at->previous;
        if (at->previous != nullptr) {
            at->previous->next = layer;
        } else {
            layersHead = layer;
        }
        at->previous = layer;
    }
    ++layerCount;
    layerMap.Insert(layer->id, layer);
}

// Takes the layer off the list and lowers the count but leaves it in layerMap. Callers that drop
// the layer remove the key themselves; SetLayerDepth links it again and keeps the key.
void CRoom::UnlinkLayer(CLayer* layer) {
    if (layer->previous != nullptr) {
        layer->previous->next = layer->next;
    } else {
        layersHead = layer->next;
    }
    if (layer->next != nullptr) {
        layer->next->previous = layer->previous;
    } else {
        layersTail = layer->previous;
    }
    layer->next = layer->previous = nullptr;
    --layerCount;
}

// Makes a layer with a generated id. The name is copied and may be null. Id, depth and space are
// filled in before InsertLayer, which sorts by the last two and uses the id as the map key.
CLayer* CRoom::CreateLayer(int32_t depth, const char* layerName, int32_t space) {
    CLayer* layer = Layer_New();
    layer->id = Layer_NextId();
    layer->depth = depth;
    layer->space = space;
    layer->name = Dup(layerName);
    layer->autoCreated = 0;
    InsertLayer(layer);
    return layer;
}

CLayer* CRoom::CreateDepthLayer(int32_t depth) {
    CLayer* layer = CreateLayer(depth, nullptr, LAYER_SPACE_ROOM);
    // The mark gives the layer a lifetime tied to its content: when RemoveInstanceElement or
    // RemoveLayerElementById leaves it empty, it is destroyed. It also lets SetLayerDepth merge it
    // with another layer of this sort.
    layer->autoCreated = 1;
    return layer;
}

// Adds a layer under an id the caller already has, and returns null if the room holds that id.
// Space is not set, so the default of the pooled record applies. Noting the id keeps Layer_NextId
// from handing it out later.
CLayer* CRoom::AddLayer(int32_t id, int32_t depth, const char* layerName) {
    if (GetLayer(id) != nullptr) return nullptr;
    CLayer* layer = Layer_New();
    layer->id = id;
    layer->depth = depth;
    layer->name = Dup(layerName);
    Layer_NoteId(id);
    InsertLayer(layer);
    return layer;
}

CLayer* CRoom::GetLayer(int32_t id) const {
    CLayer* const* found = layerMap.FindValue(id);
    return found != nullptr ? *found : nullptr;
}

// Ignores case, and the first match in list order wins when names repeat. Layers made by depth
// have no name and are passed over.
CLayer* CRoom::FindLayerByName(const char* text) const {
    if (text == nullptr) return nullptr;
    for (CLayer* l = layersHead; l != nullptr; l = l->next) {
        if (l->name != nullptr && strcasecmp(l->name, text) == 0) return l;
    }
    return nullptr;
}

// With onlyAutoCreated a layer that was made explicitly is passed over even at the right depth, so
// content placed by depth alone does not end up on it.
CLayer* CRoom::FindLayerAtDepth(int32_t depth, bool onlyAutoCreated) const {
    for (CLayer* l = layersHead; l != nullptr; l = l->next) {
        if (l->depth == depth && (!onlyAutoCreated || l->autoCreated)) return l;
        if (l->depth > depth) break;
    }
    return nullptr;
}

// Remembers the last element found, since the same id is often asked for repeatedly. Code that
// gives an element back must clear elementCache if it points there, or a later lookup could return
// a recycled record. A miss sets layerOut to null and leaves the cache as it is.
CLayerElement* CRoom::GetLayerElement(int32_t elementId, CLayer** layerOut) {
    CLayerElement* e = nullptr;
    if (elementCache != nullptr && elementCache->id == elementId) {
        e = elementCache;
    } else {
        CLayerElement** found = elementMap.FindValue(elementId);
        if (found != nullptr) {
            e = *found;
            elementCache = e;
        }
    }
    if (layerOut != nullptr) *layerOut = e != nullptr ? e->layer : nullptr;
    return e;
}

int32_t CRoom::GetInstanceLayerId(int32_t instanceId) const {
    CLayerElement* const* found = instanceElementMap.FindValue(instanceId);
    if (found == nullptr || (*found)->layer == nullptr) return -1;
    return (*found)->layer->id;
}

// The id is assigned before linking, because linking enters the element in the map under it. With
// setUp false the element is just linked and waits for SetupLayerElements. On -1 nothing was taken
// over and the caller still holds the element.
int32_t CRoom::AddLayerElement(CLayer* layer, CLayerElement* element, bool setUp) {
    if (layer == nullptr || element == nullptr) return -1;
    element->id = Layer_NextElementId();
    LinkLayerElement(layer, element, false);
    if (setUp) SetupLayerElement(layer, element);
    return element->id;
}

// With autoLayer it looks among the automatically made layers and creates one if needed. Without
// it, any layer at the depth will do, and if there is none the answer is -1.
int32_t CRoom::AddLayerElementAtDepth(int32_t depth, CLayerElement* element, bool setUp, bool autoLayer) {
    if (element == nullptr) return -1;
    CLayer* layer = FindLayerAtDepth(depth, autoLayer);
    if (layer == nullptr) {
        if (!autoLayer) return -1;
        layer = CreateDepthLayer(depth);
    }
    return AddLayerElement(layer, element, setUp);
}

// Chooses the place in the list, then enters the element in the maps. In a room layer a new
// instance goes to the front and anything else goes behind the leading active instances: adding
// sprite S2 to I2, I1, S1 gives I2, I1, S2, S1. The append flag puts a deactivated instance's
// element at the end.
void CRoom::LinkLayerElement(CLayer* layer, CLayerElement* e, bool append) {
    if (layer == nullptr || e == nullptr) return;
    if (append) {
        ElementInsertBefore(layer, e, nullptr);
    } else if (layer->space == LAYER_SPACE_ROOM) {
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            ElementInsertBefore(layer, e, layer->elementsHead);
        } else {
            CLayerElement* at = layer->elementsHead;
            while (at != nullptr && IsActiveInstanceElement(at)) at = at->next;
            ElementInsertBefore(layer, e, at);
        }
    } else {
        // Outside room space the list runs from high order to low, with equals in order of
        // arrival: into 5, 3, 3 a new 4 goes second and a new 3 goes last.
        CLayerElement* at = layer->elementsHead;
        while (at != nullptr && at->order >= e->order) at = at->next;
        ElementInsertBefore(layer, e, at);
    }
    e->layer = layer;
    elementMap.Insert(e->id, e);
    if (e->kind == LAYER_ELEMENT_INSTANCE) instanceElementMap.Insert(e->instance.instanceId, e);
}

// Puts an instance on a layer in one of two ways. If an element already names its id but has no
// instance yet, as one from room data may, that element is filled in and keeps its id and order;
// otherwise a new one is made and linked. The order argument counts just for a new element. An
// instance already on a layer is ignored.
void CRoom::AddInstanceToLayer(CLayer* layer, CInstance* inst, int32_t order) {
    if (layer == nullptr || inst == nullptr || (inst->instanceFlags & kInstOnLayer) != 0) return;
    CLayerElement* e = nullptr;
    bool reused = false;
    if (CLayerElement** found = instanceElementMap.FindValue(inst->id)) {
        e = *found;
        if (e->instance.instance != nullptr) {
            Console_Printf("Attempting to add instance %d multiple times to a layer\n", inst->id);
            return;
        }
        reused = true;
    } else {
        e = Layer_NewElement(LAYER_ELEMENT_INSTANCE);
        e->id = Layer_NextElementId();
        e->instance.instanceId = inst->id;
        e->order = order;
    }
    e->instance.instance = inst;
    SetInstanceLayerFlags(inst, layer);
    // The instance takes the depth of the layer, so one placed by depth loses its fraction: 12.7
    // on the layer at 12 becomes 12.
    inst->depth = static_cast<float>(layer->depth);
    // Binding is complete at this point, so the element is marked as set up and SetupLayerElement
    // will skip it.
    e->setUp = 1;
    if (!reused) {
        LinkLayerElement(layer, e, (inst->instanceFlags & kInstInDeactivatedList) != 0);
    } else if ((inst->instanceFlags & kInstDeactivated) != 0 && e->layer != nullptr &&
               e->layer->space == LAYER_SPACE_ROOM) {
        CLayer* owner = e->layer;
        // A reused element keeps its place unless its instance is deactivated; then it moves to
        // the end, because walks over a room layer take the first deactivated instance as the end
        // of what is active.
        ElementUnlink(owner, e);
        ElementInsertBefore(owner, e, nullptr);
    }
}

// An instance that names an existing layer goes there. Otherwise its depth, cut to a whole number,
// picks an automatically made layer, and one is created if none is found. Clearing layerId
// beforehand therefore forces placement by depth, as UpdateInstanceDepth does.
void CRoom::AddInstanceToLayerByDepth(CInstance* inst) {
    if (inst == nullptr || (inst->instanceFlags & kInstOnLayer) != 0) return;
    CLayer* layer = inst->layerId != -1 ? GetLayer(inst->layerId) : nullptr;
    if (layer == nullptr) {
        const int32_t depth = Real_TruncateInt32(inst->depth);
        for (CLayer* l = layersHead; l != nullptr; l = l->next) {
            if (l->depth == depth && l->autoCreated) {
                layer = l;
                break;
            }
            if (l->depth > depth) break;
        }
        if (layer == nullptr) layer = CreateDepthLayer(depth);
    }
    AddInstanceToLayer(layer, inst, 0);
}

// Moves the instance's element to the end of its layer if it is deactivated and to the front if it
// is active, keeping the list in the order that LinkLayerElement sets up. The element stays on the
// same layer, so maps and ids do not change. Layers outside room space are left alone, since their
// lists are sorted by order.
void CRoom::RepositionInstanceElement(CInstance* inst) {
    if (inst == nullptr || (inst->instanceFlags & kInstOnLayer) == 0) return;
    CLayer* layer = GetLayer(inst->layerId);
    if (layer == nullptr || layer->space != LAYER_SPACE_ROOM) return;
    CLayerElement** found = instanceElementMap.FindValue(inst->id);
    if (found == nullptr || (*found)->layer != layer) return;
    CLayerElement* e = *found;
    ElementUnlink(layer, e);
    if ((inst->instanceFlags & kInstDeactivated) != 0) {
        ElementInsertBefore(layer, e, nullptr);
    } else {
        ElementInsertBefore(layer, e, layer->elementsHead);
    }
}

// Binds a linked element to what it stands for: an instance, a running sequence or a particle
// system. The setUp flag makes a second call do nothing until LayerElement_Reset clears it.
void CRoom::SetupLayerElement(CLayer* layer, CLayerElement* e) {
    if (layer == nullptr || e == nullptr || e->setUp || e->kind < 1 || e->kind > 9) return;
    if (e->kind == LAYER_ELEMENT_INSTANCE) {
        CInstance* inst = e->instance.instanceId >= 0 ? Instance_FindById(e->instance.instanceId) : nullptr;
        if (inst != nullptr) {
            // The instance may already stand on a layer through another element. That one is
            // removed from the list, the maps and the cache before its record is given back, so
            // that one element remains for the instance.
            if ((inst->instanceFlags & kInstOnLayer) != 0 && inst->layerId != -1) {
                // The instance stands on another layer: its element there goes.
                for (CLayer* other = layersHead; other != nullptr; other = other->next) {
                    if (other->id != inst->layerId) continue;
                    for (CLayerElement* old = other->elementsHead; old != nullptr; old = old->next) {
                        if (old != e && old->kind == LAYER_ELEMENT_INSTANCE && old->instance.instance == inst) {
                            ElementUnlink(other, old);
                            elementMap.Remove(old->id);
                            instanceElementMap.Remove(inst->id);
                            if (elementCache == old) elementCache = nullptr;
                            GiveBackElement(old);
                            break;
                        }
                    }
                    break;
                }
                // The element of this layer stays the instance's element.
                instanceElementMap.Insert(inst->id, e);
            }
            e->instance.instance = inst;
            SetInstanceLayerFlags(inst, layer);
        }
    } else if (e->kind == LAYER_ELEMENT_SEQUENCE) {
        // The running sequence starts from the element's sequence, starting
        // head position and, when that sequence exists, speed scale.
        if (CSequenceInstance* running = SequenceManager::CreateInstance()) {
            running->sequence = e->sequence.sequence;
            running->headPosition = running->lastHeadPosition = e->sequence.headPosition;
            if (SequenceManager::GetSequence(e->sequence.sequence) != nullptr) running->speedScale = e->sequence.speedScale;
            // The running id is stored before the create event is called, so code run by that
            // event can find the sequence through the element.
            e->sequence.sequenceInstance = running->id;
            SequenceManager::CallInstanceEvent(running, kSequenceEventCreate, 0);
        }
        AddSequenceElementId(e->id);
    } else if (e->kind == LAYER_ELEMENT_PARTICLE) {
        Particles_SetupElement(e);
    }
    e->setUp = 1;
}

void CRoom::SetupLayerElements() {
    // Works in passes whose order matters. Elements are bound to their instances first; then
    // instances still on no layer are placed by depth; last, elements without an instance are
    // removed. Placing by depth first would act on instances whose own elements had not yet
    // claimed them.
    for (CLayer* l = layersHead; l != nullptr; l = l->next) {
        for (CLayerElement* e = l->elementsHead; e != nullptr;) {
            CLayerElement* next = e->next;
            SetupLayerElement(l, e);
            e = next;
        }
    }
    for (CInstance* inst = activeHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & kInstOnLayer) == 0) AddInstanceToLayerByDepth(inst);
    }
    for (CInstance* inst = deactivatedHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & kInstOnLayer) == 0) AddInstanceToLayerByDepth(inst);
    }
    for (CLayer* l = layersHead; l != nullptr;) {
        // Saved because removing the last orphan can destroy an automatically made layer, and l
        // would then be back in the pool.
        CLayer* nextLayer = l->next;
        // Elements naming instances that are not in the room go.
        std::vector<int32_t> orphans;
        // Gathers ids first and removes afterwards, since removal unlinks elements and would break
        // this walk.
        for (CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance == nullptr) orphans.push_back(e->id);
        }
        const int32_t layerId = l->id;
        for (int32_t id : orphans) RemoveLayerElementById(id, true, false);
        // Looked up again by id because the removals above may have destroyed the layer.
        CLayer* still = GetLayer(layerId);
        if (still != nullptr && still->space == LAYER_SPACE_ROOM) {
            // From the last element to the first, each deactivated instance's
            // element goes to the end; the ones moved lie behind the walk.
            for (CLayerElement* e = still->elementsTail; e != nullptr;) {
                // Read before the move, which changes the links. A1, D1, S1, D2, with D for
                // deactivated, becomes A1, S1, D2, D1: the deactivated ones end up together at the
                // tail, in reverse order.
                CLayerElement* previous = e->previous;
                if (IsDeactivatedInstanceElement(e)) {
                    ElementUnlink(still, e);
                    ElementInsertBefore(still, e, nullptr);
                }
                e = previous;
            }
        }
        l = nextLayer;
    }
}

void CRoom::AdoptCarriedLayers() {
    // Swapping empties the shared list before the layers are inserted, so no layer is adopted
    // twice. The elements are still set up from the previous room; just the maps and the sequence
    // list belong to a room and must be filled again here.
    std::vector<CLayer*> carried;
    carried.swap(g_carriedLayers);
    for (CLayer* layer : carried) {
        InsertLayer(layer);
        for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
            elementMap.Insert(e->id, e);
            if (e->kind == LAYER_ELEMENT_INSTANCE) instanceElementMap.Insert(e->instance.instanceId, e);
            if (e->kind == LAYER_ELEMENT_SEQUENCE) AddSequenceElementId(e->id);
        }
    }
}

// For carried layers that no room will take over. They are in no room's maps, so elements are
// unlinked and given back directly instead of through RemoveLayerElement.
void Layer_FreeCarried() {
    for (CLayer* layer : g_carriedLayers) {
        while (layer->elementsHead != nullptr) {
            CLayerElement* e = layer->elementsHead;
            ElementUnlink(layer, e);
            GiveBackElement(e);
        }
        Layer_Release(layer);
    }
    g_carriedLayers.clear();
}

// ---- removal ----

void LayerElement_Reset(CRoom* room, CLayerElement* e) {
    // Undoes SetupLayerElement and leaves the element linked with its id, so it can be set up
    // again later. An element that is not set up is left alone. The room may be null; then no
    // sequence list is updated.
    if (e == nullptr || !e->setUp) return;
    switch (e->kind) {
        case LAYER_ELEMENT_INSTANCE:
            if (e->instance.instanceId >= 0) {
                if (CInstance* inst = Instance_FindById(e->instance.instanceId)) ClearInstanceLayerFlags(inst);
            }
            e->instance.instance = nullptr;
            break;
        case LAYER_ELEMENT_SEQUENCE:
            if (room != nullptr) room->RemoveSequenceElementId(e->id);
            // The clean-up event runs while the running sequence still exists; destroying it first
            // would leave the event nothing to run on.
            SequenceManager::CallInstanceEvent(SequenceManager::GetInstance(e->sequence.sequenceInstance),
                                               kSequenceEventCleanUp, 0);
            SequenceManager::DestroyInstance(e->sequence.sequenceInstance);
            e->sequence.sequenceInstance = -1;
            break;
        default: break;
    }
    e->setUp = 0;
}

// Takes an element out for good: maps and cache first, then the binding, then the list, then the
// pool. The element is invalid afterwards. With destroyInstance its instance is destroyed as the
// last step.
void CRoom::RemoveLayerElement(CLayer* layer, CLayerElement* e, bool destroyInstance) {
    if (layer == nullptr || e == nullptr) return;
    elementMap.Remove(e->id);
    if (elementCache == e) elementCache = nullptr;
    LayerElement_Reset(this, e);
    if (e->kind < 1 || e->kind > 9) {
        Error_ReportRuntime("Trying to remove layer element of unknown type: %d\n", e->kind);
        return;
    }
    int32_t destroyId = -1;
    if (e->kind == LAYER_ELEMENT_INSTANCE) {
        CLayerElement** mapped = instanceElementMap.FindValue(e->instance.instanceId);
        // The map may already name a different element for this instance, so the key is removed
        // just when it still points here.
        if (mapped != nullptr && *mapped == e) instanceElementMap.Remove(e->instance.instanceId);
        // For an element that was set up, the reset above has already cleared this pointer. What
        // is left is an element that holds an instance without being set up.
        if (e->instance.instance != nullptr) {
            e->instance.instance->instanceFlags &= ~(kInstOnLayer | kInstTreeOther);
            e->instance.instance->layerId = -1;
        }
        if (destroyInstance && e->instance.instanceId != -14) destroyId = e->instance.instanceId;
    }
    ElementUnlink(layer, e);
    GiveBackElement(e);
    // The id was copied because the element's record is already back in the pool. Destroying the
    // instance after the element is gone means that code run by the destruction finds the instance
    // off its layer.
    if (destroyId >= 0) {
        CInstance* inst = Instance_FindById(destroyId);
        if (inst != nullptr) Instance_Destroy(inst, inst, destroyId, true, false);
    }
}

// May destroy the layer too, if it was made automatically and is now empty. A caller must look the
// layer up again by id afterwards, as SetupLayerElements does.
void CRoom::RemoveLayerElementById(int32_t elementId, bool destroyEmptyAutoLayer, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* e = GetLayerElement(elementId, &layer);
    if (e == nullptr || layer == nullptr) return;
    RemoveLayerElement(layer, e, destroyInstance);
    if (destroyEmptyAutoLayer && layer->autoCreated && layer->elementCount == 0) DestroyLayer(layer->id);
}

// If the layer id in the instance leads nowhere, there is no element to unlink, and clearing the
// marks is enough to let the instance be placed again.
void CRoom::RemoveInstanceFromLayer(CInstance* inst) {
    if (inst == nullptr || (inst->instanceFlags & kInstOnLayer) == 0) return;
    CLayer* layer = GetLayer(inst->layerId);
    if (layer != nullptr) {
        RemoveInstanceElement(layer, inst);
    } else {
        ClearInstanceLayerFlags(inst);
    }
}

// Takes the instance off the layer but keeps the instance alive. If that empties an automatically
// made layer, the layer is destroyed as well, so the layer pointer must not be used after this
// call.
void CRoom::RemoveInstanceElement(CLayer* layer, CInstance* inst) {
    if (layer == nullptr || inst == nullptr || (inst->instanceFlags & kInstOnLayer) == 0) return;
    CLayerElement** found = instanceElementMap.FindValue(inst->id);
    if (found == nullptr || (*found)->layer == nullptr) return;
    CLayerElement* e = *found;
    if (e->layer != layer) {
        Console_Printf("Layer system integrity compromised, instance %d not on layer %d\n", inst->id, layer->id);
        return;
    }
    elementMap.Remove(e->id);
    instanceElementMap.Remove(inst->id);
    ElementUnlink(layer, e);
    if (elementCache == e) elementCache = nullptr;
    GiveBackElement(e);
    ClearInstanceLayerFlags(inst);
    if (layer->autoCreated && layer->elementCount == 0) DestroyLayer(layer->id);
}

// Removes the elements, destroying their instances, and then the layer itself. The list is emptied
// before the layer is unlinked and released, because removal works through the layer's own list.
void CRoom::DestroyLayer(int32_t layerId) {
    CLayer* layer = GetLayer(layerId);
    if (layer == nullptr || layer->destroyGuard) return;
    // Destroying an instance can run code that asks to destroy this same layer, or removes its
    // last instance and ends up here again. The guard makes such an inner call return, so the
    // layer is released once.
    layer->destroyGuard = 1;
    while (layer->elementsHead != nullptr) RemoveLayerElement(layer, layer->elementsHead, true);
    UnlinkLayer(layer);
    layerMap.Remove(layerId);
    RemoveEffectLayer(layerId);
    Layer_Release(layer);
}

// ---- upkeep ----

void CRoom::UpdateLayers() {
    // Moves each layer by its speed and steps the animation of its backgrounds, sprites and
    // tilemaps by one frame of the game.
    for (CLayer* l = layersHead; l != nullptr; l = l->next) {
        const double fps = g_LayerAssetHooks.framesPerSecond != nullptr ? g_LayerAssetHooks.framesPerSecond() : 30.0;
        l->xOffset += l->hSpeed;
        l->yOffset += l->vSpeed;
        for (CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_BACKGROUND && e->background.settings != nullptr) {
                CBackgroundSettings* s = e->background.settings;
                // Type 1 counts image frames per game frame, and other types count per second: a
                // speed of 15 at 30 frames per second adds 0.5 each time.
                if (s->imageSpeedType == 1) {
                    s->imageIndex += s->imageSpeed;
                } else if (fps != 0) {
                    s->imageIndex = static_cast<float>(s->imageIndex + s->imageSpeed / fps);
                }
                const int32_t n = Sprite_GetFrameCount(s->sprite);
                // Wraps by one length in either direction, which keeps the fraction: with 4
                // frames, 4.3 becomes 0.3 and -0.5 becomes 3.5.
                if (s->imageIndex >= static_cast<float>(n)) {
                    s->imageIndex -= static_cast<float>(n);
                } else if (s->imageIndex < 0) {
                    s->imageIndex += static_cast<float>(n);
                }
            } else if (e->kind == LAYER_ELEMENT_SPRITE && Sequence_AdvanceSpriteElement(e, fps)) {
                // Its sprite's own sequence animates it.
            } else if (e->kind == LAYER_ELEMENT_SPRITE) {
                float speed = 0;
                bool perSecond = false;
                if (fps != 0 && g_LayerAssetHooks.spriteSpeed != nullptr &&
                    g_LayerAssetHooks.spriteSpeed(e->sprite.sprite, &speed, &perSecond)) {
                    // The sprite's own speed is divided by the frame rate if it is per second,
                    // then scaled by the element's speed: 15 per second at 30 frames per second
                    // and a scale of 2 gives 1 image per frame.
                    const double f = perSecond ? fps : 1.0;
                    e->sprite.imageIndex = static_cast<float>(e->sprite.imageIndex + speed / f * e->sprite.imageSpeed);
                    const int32_t n = Sprite_GetFrameCount(e->sprite.sprite);
                    if (e->sprite.imageIndex >= static_cast<float>(n)) {
                        e->sprite.imageIndex -= static_cast<float>(n);
                    } else if (e->sprite.imageIndex < 0) {
                        e->sprite.imageIndex += static_cast<float>(n);
                    }
                }
            } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
                int32_t frames = 0;
                int64_t frameTime = 0;
                // A tileset without frames or without a frame time does not
                // animate: stepping by 1000000 / 0 or wrapping at 0 frames
                // would leave the position infinite or not a number.
                if (fps != 0 && g_LayerAssetHooks.tilesetAnimation != nullptr &&
                    g_LayerAssetHooks.tilesetAnimation(e->tilemap.tileset, &frames, &frameTime) && frameTime > 0 &&
                    frames > 0) {
                    // The frame time is in millionths of a second: 100000 means 10 tile frames per
                    // second, or about 0.333 per game frame at 30. With 4 frames fmodf then brings
                    // 4.2 back to 0.2.
                    const float step = static_cast<float>(1000000.0 / static_cast<double>(frameTime) / fps);
                    e->tilemap.animationFrame = fmodf(e->tilemap.animationFrame + step, static_cast<float>(frames));
                }
            } else if (e->kind == LAYER_ELEMENT_INSTANCE) {
                CInstance* inst = e->instance.instanceId >= 0 ? Instance_FindById(e->instance.instanceId) : nullptr;
                // Deactivated instances' elements end the list: nothing after them needs upkeep.
                if (inst != nullptr && (inst->instanceFlags & kInstDeactivated) != 0) break;
            }
        }
    }
}

// Brings layer placement in line after an instance's depth has changed. Whole-number depths are
// compared, so going from 100 to 100.6 moves nothing.
void CRoom::UpdateInstanceDepth(CInstance* inst) {
    if (inst == nullptr || (inst->instanceFlags & kInstOnLayer) == 0) return;
    CLayer* layer = GetLayer(inst->layerId);
    if (layer == nullptr) return;
    const int32_t d = Real_TruncateInt32(inst->depth);
    if (layer->depth == d) return;
    // An instance alone on an automatically made layer takes the layer along for a change of less
    // than 20: from 100 to 110 the layer itself moves. This saves destroying one layer and making
    // another. A change to 130 goes the long way below.
    if (fabsf(inst->depth - static_cast<float>(layer->depth)) < 20.0f && layer->autoCreated &&
        layer->elementCount == 1) {
        CLayerElement* only = layer->elementsHead;
        if (only->kind == LAYER_ELEMENT_INSTANCE && only->instance.instance == inst) {
            SetLayerDepth(layer, d, true);
        }
        return;
    }
    // The instance keeps its new depth; taking it off the layer must not
    // give it the depth of the layer it lands on before it is placed.
    const float depth = inst->depth;
    // This can destroy the layer, so the layer pointer is not used from here on.
    RemoveInstanceElement(layer, inst);
    // AddInstanceToLayerByDepth prefers the layer named here; -1 makes it choose by depth instead.
    inst->layerId = -1;
    inst->depth = depth;
    AddInstanceToLayerByDepth(inst);
}

namespace {

// Moves every element of `from` into `to`: active instances' elements to the
// front of `to`, everything else before its deactivated instances' elements.
void MergeElements(CRoom* room, CLayer* from, CLayer* to) {
    // Takes elements from the front until none is left. Active instances are put at the front of
    // the target one by one and so come out reversed: A1, A2 merged into B1 gives A2, A1, B1. The
    // maps hold element pointers and need no change; the element's layer and the instance's layer
    // id do.
    while (from->elementsHead != nullptr) {
        CLayerElement* e = from->elementsHead;
        ElementUnlink(from, e);
        e->layer = to;
        if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance != nullptr) {
            e->instance.instance->layerId = to->id;
        }
        if (IsActiveInstanceElement(e)) {
            ElementInsertBefore(to, e, to->elementsHead);
        } else if (IsDeactivatedInstanceElement(e)) {
            ElementInsertBefore(to, e, nullptr);
        } else {
            CLayerElement* at = to->elementsHead;
            while (at != nullptr && !IsDeactivatedInstanceElement(at)) at = at->next;
            ElementInsertBefore(to, e, at);
        }
    }
}

}  // namespace

// Gives a layer a new depth and moves it to the matching place in the list. With merge, an
// automatically made layer that meets another one at the new depth pours its elements into it and
// is released, so the caller must not use the layer pointer after such a call.
void CRoom::SetLayerDepth(CLayer* layer, int32_t depth, bool merge) {
    if (layer == nullptr || layer->depth == depth) return;
    const bool canMerge = merge && layer->autoCreated;
    const bool decreased = depth < layer->depth;
    layer->depth = depth;
    CLayer* target = nullptr;
    CLayer* anchor = nullptr;  // the layer to place next to
    // The search starts at the layer and goes in the direction of the change. The new place is
    // next to the first layer strictly beyond the new depth, so equal depths are passed: from 100
    // to 50 the layer lands before an existing 50, and from 50 to 100 after an existing 100.
    if (decreased) {
        for (CLayer* l = layer->previous; l != nullptr; l = l->previous) {
            if (canMerge && l->depth == depth && l->autoCreated) {
                target = l;
                break;
            }
            if (l->depth < depth) {
                anchor = l;
                break;
            }
        }
    } else {
        for (CLayer* l = layer->next; l != nullptr; l = l->next) {
            if (canMerge && l->depth == depth && l->autoCreated) {
                target = l;
                break;
            }
            if (l->depth > depth) {
                anchor = l;
                break;
            }
        }
    }
    if (target != nullptr) {
        // Elements move first, because releasing the layer does not deal with any that are still
        // on it.
        MergeElements(this, layer, target);
        UnlinkLayer(layer);
        layerMap.Remove(layer->id);
        RemoveEffectLayer(layer->id);
        Layer_Release(layer);
        return;
    }
    if (decreased) {
        // Already in the right place: the new depth is stored and the list needs no change.
        if (anchor != nullptr && anchor->next == layer) return;
        if (anchor == nullptr && layersHead == layer) return;
        UnlinkLayer(layer);
        // Makes up for UnlinkLayer lowering the count. The layer stays in layerMap throughout, so
        // it is linked by hand here rather than through InsertLayer.
        ++layerCount;
        if (anchor == nullptr) {
            layer->previous = nullptr;
            layer->next = layersHead;
            if (layersHead != nullptr) layersHead->previous = layer;
            layersHead = layer;
            if (layersTail == nullptr) layersTail = layer;
        } else {
            layer->previous = anchor;
            layer->next = anchor->next;
            if (anchor->next != nullptr) {
                anchor->next->previous = layer;
            } else {
                layersTail = layer;
            }
            anchor->next = layer;
        }
    } else {
        if (anchor != nullptr && anchor->previous == layer) return;
        if (anchor == nullptr && layersTail == layer) return;
        UnlinkLayer(layer);
        ++layerCount;
        if (anchor == nullptr) {
            layer->next = nullptr;
            layer->previous = layersTail;
            if (layersTail != nullptr) layersTail->next = layer;
            layersTail = layer;
            if (layersHead == nullptr) layersHead = layer;
        } else {
            layer->next = anchor;
            layer->previous = anchor->previous;
            if (anchor->previous != nullptr) {
                anchor->previous->next = layer;
            } else {
                layersHead = layer;
            }
            anchor->previous = layer;
        }
    }
}

// Unbinds the elements of room layers but keeps them linked, ready to be set up again. Layers in
// other spaces are skipped, because they go on into the next room with their bindings intact.
void CRoom::ResetLayerElements() {
    for (CLayer* l = layersHead; l != nullptr; l = l->next) {
        if (l->space != LAYER_SPACE_ROOM) continue;
        for (CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) LayerElement_Reset(this, e);
    }
    Layer_ForgetScriptInstance();
}

// Empties the room's layer list at the end of a room. Room layers lose their elements without
// destroying the instances; other layers keep theirs and wait in g_carriedLayers for
// AdoptCarriedLayers or Layer_FreeCarried.
void CRoom::FreeLayers() {
    while (layersHead != nullptr) {
        CLayer* layer = layersHead;
        if (layer->space == LAYER_SPACE_ROOM) {
            while (layer->elementsHead != nullptr) RemoveLayerElement(layer, layer->elementsHead, false);
        }
        UnlinkLayer(layer);
        if (layer->space == LAYER_SPACE_ROOM) {
            Layer_Release(layer);
        } else {
            g_carriedLayers.push_back(layer);
        }
    }
    // The maps are made anew because carried layers and their elements are still entered in them,
    // and this room no longer holds those. The cached element is dropped for the same reason.
    layerMap.Create(8);
    elementMap.Create(8);
    instanceElementMap.Create(8);
    elementCache = nullptr;
}
