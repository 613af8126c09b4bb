// Room layers and layer elements: the records, their pools, ids and the
// operations that link, set up, move and remove them.
//
// Invariants:
// - A room's layer list holds every layer whose space is not room space
//   first, by depth ascending, then the room-space layers by depth ascending;
//   among equal depths the newer layer comes later.
// - On a room-space layer the elements of active instances lead the element
//   list and those of deactivated instances end it; the per-frame upkeep
//   stops at the first deactivated instance element.
// - Every linked element is in its room's element map under its id, and an
//   instance element also in the instance-element map under its instance id.
// - Layer ids and element ids come from process-wide counters and are never
//   handed out twice; records come from per-kind pools that only grow.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Value.h"

class CInstance;
class CRoom;
class ZBObjectBase;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_LEGACY_TILES = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
    LAYER_ELEMENT_TEXT = 9,
};
constexpr int32_t kLayerElementKindCount = 10;  // kinds 1..9; slot 0 unused

enum LayerSpace : int32_t {
    LAYER_SPACE_ROOM = 1,
    LAYER_SPACE_VIEWPORT = 2,
    LAYER_SPACE_GUI = 4,
};

// The cells of a tilemap read as cell & tilemap mask & this mask.
extern uint32_t g_TilemapGlobalMask;

// Background settings of a background element.
struct CBackgroundSettings {
    uint8_t visible = 1;
    uint8_t foreground = 0;       // stored with the element; nothing reads it
    int32_t sprite = -1;
    uint8_t tileHorizontal = 0;
    uint8_t tileVertical = 0;
    float xScale = 1;
    float yScale = 1;
    uint8_t stretch = 0;
    int32_t blendColour = -1;     // low 24 bits used
    float alpha = 1;
    float imageIndex = 0;
    float imageSpeed = 1;
    int32_t imageSpeedType = 0;   // 1: frames per game frame, else per second
};

// One effect parameter built from room data.
struct LayerEffectParam {
    char* name;           // owned
    int32_t kind;         // 1 floats, 4 texts
    int32_t count;        // values held
    void* values;         // owned: float[count] or char*[count] (each owned)
};

struct LayerEffectInfo {
    char* name = nullptr;            // owned effect type name
    int32_t paramCount = 0;
    LayerEffectParam* params = nullptr;  // owned
    bool singleLayerOnly = true;
};

struct CLayer;

struct CLayerElement {
    // ---- header ----
    int32_t kind;                 // LayerElementKind; fixed for the record's life
    int32_t id = -1;
    uint8_t setUp = 0;            // 1 once its run-time part exists
    int32_t order = 0;            // sort key on viewport and GUI layers (larger first)
    const char* name = nullptr;   // in the data package, or null
    CLayer* layer = nullptr;      // owning layer; null while pooled
    float* clip = nullptr;        // owned {x0, y0, x1, y1}, or null
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;

    // ---- bodies by kind ----
    struct {
        CBackgroundSettings* settings = nullptr;  // owned
    } background;
    struct {
        int32_t instanceId = -1;
        CInstance* instance = nullptr;
    } instance;
    struct {
        int32_t sprite = -1;
        float headPosition = 0;
        float headDirection = 1;
        float imageIndex = 0;
        float imageSpeed = 1;
        int32_t speedType = 0;
        float xScale = 1, yScale = 1;
        float angle = 0;
        int32_t blendColour = -1;
        float alpha = 1;
        float x = 0, y = 0;
        uint8_t tileHorizontal = 0, tileVertical = 0;
        float regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
    } sprite;
    struct {
        int32_t tileset = -1;
        float x = 0, y = 0;
        int32_t width = 0, height = 0;
        float animationFrame = 0;
        uint32_t* cells = nullptr;       // owned, unless it lies in the data package
        const uint8_t* encoded = nullptr;  // run-length cells in the package (template rooms)
        const uint8_t* encodedEnd = nullptr;  // end of the package: decoding stops there
        int32_t mask = 0x7FFFFFFF;
    } tilemap;
    struct {
        int32_t systemInstance = -1;
        int32_t asset = -1;
        float xScale = 1, yScale = 1;
        float angle = 0;
        int32_t blendColour = 0xFFFFFF;
        float alpha = 1;
        float x = 0, y = 0;
    } particle;
    struct {
        uint8_t visible = 0;
        int32_t sprite = -1;
        float x = 0, y = 0;
        int32_t width = 0, height = 0;
        float xScale = 1, yScale = 1;
        float angle = 0;
        int32_t blendColour = -1;
        float alpha = 1;
        int32_t left = 0, top = 0;
    } tile;
    struct {
        int32_t sequence = -1;
        int32_t sequenceInstance = -1;
        float speedScale = 1;
        int32_t speedType = 0;  // the package record's speed type (1 frames per game frame)
        float xScale = 1, yScale = 1;
        float angle = 0;
        int32_t blendColour = -1;
        float alpha = 1;
        float x = 0, y = 0;
        float headPosition = 0;
        uint64_t overrides = 0;
    } sequence;
    struct {
        float x = 0, y = 0;
        int32_t font = -1;
        float xScale = 1, yScale = 1;
        float angle = 0;
        int32_t blendColour = 0xFFFFFF;
        float alpha = 1;
        float xOrigin = 0, yOrigin = 0;
        const char* text = nullptr;   // in the data package, or owned when ownsText
        uint8_t hAlign = 0, vAlign = 0;
        float charSpacing = 0, lineSpacing = 0;
        float frameWidth = -1, frameHeight = -1;
        uint8_t wrap = 0;
        uint8_t ownsText = 0;         // text is an engine-allocator block of this element
    } text;
    struct {
        int32_t tileCount = 0;   // legacy tile blocks are not built by this runner
    } legacy;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float xOffset = 0, yOffset = 0;
    float hSpeed = 0, vSpeed = 0;     // added to the offsets every frame
    uint8_t visible = 1;
    uint8_t destroyGuard = 0;         // set while DestroyLayer empties it
    uint8_t autoCreated = 0;          // made for a depth; destroyed when it empties
    int32_t space = LAYER_SPACE_ROOM;
    const char* name = nullptr;       // owned copy, or text in the data package
    RValue beginScript;               // script id (number, -1 none) or method
    RValue endScript;
    uint8_t effectEnabled = 1;
    uint8_t effectToBeEnabled = 1;
    RValue effect;                    // effect object or undefined
    LayerEffectInfo* effectInfo = nullptr;  // owned
    int32_t shader = -1;
    int32_t effectSystem = -1;        // the particle system of effects made on this layer, -1 until one is
    CLayerElement* elementsHead = nullptr;
    CLayerElement* elementsTail = nullptr;
    int32_t elementCount = 0;
    int32_t savedViewport[4] = {0, 0, 0, 0};  // viewport kept while a viewport-space layer draws
    float savedView[4] = {0, 0, 0, 0};        // the camera's view rectangle kept likewise
    CLayer* next = nullptr;           // room layer list
    CLayer* previous = nullptr;

    CLayer();
};

// ---- pools and ids ----

void Layer_InitPools();
CLayer* Layer_New();                           // a pooled layer with every default
void Layer_Release(CLayer* layer);             // frees its parts, back to the pool
CLayerElement* Layer_NewElement(int32_t kind); // null for a kind outside 1..9
// Gives an unlinked element back to its pool, freeing what it owns.
void Layer_ReleaseElement(CLayerElement* element);
// Sets the floor of run-time layer ids: the next is above max(last, floor),
// or, once that is the largest id, the lowest positive id no live layer holds.
void Layer_SetIdFloor(int32_t floor);
int32_t Layer_NextId();
// Element ids count up from 0; past INT32_MAX they begin again from 0,
// skipping every id a live element holds.
int32_t Layer_NextElementId();
// The record of a layer made from room data keeps the id it carries.
void Layer_NoteId(int32_t id);
// The layer and element id counters as a whole, so that a pass that reads
// layers only to check them can put the counters back afterwards.
struct LayerIdCounters {
    int32_t lastLayer;    // the last run-time layer id handed out
    int32_t layerFloor;   // the largest id of a layer made from room data
    int32_t nextElement;  // the next element id; -1 once INT32_MAX was handed out
};
LayerIdCounters Layer_GetIdCounters();
void Layer_SetIdCounters(const LayerIdCounters& counters);
// Shutdown: the layers set aside for the next room go back to the pool.
void Layer_FreeCarried();
// Frees a layer's owned effect description.
void LayerEffectInfo_Free(LayerEffectInfo* info);
LayerEffectInfo* LayerEffectInfo_Copy(const LayerEffectInfo* info);

// ---- layer scripts ----

// The shared instance layer scripts given by id run on (made on demand).
CInstance* Layer_GetScriptInstance(bool make);
void Layer_ForgetScriptInstance();
// Whether a begin or end script value names something to run.
bool Layer_IsScriptUsable(const RValue* value);
void Layer_SetBeginScript(CLayer* layer, const RValue* value);
void Layer_SetEndScript(CLayer* layer, const RValue* value);
void Layer_SetEffect(CLayer* layer, const RValue* value);
// Runs a layer's script value with the event context of the layer.
void Layer_RunScript(int32_t layerId, const RValue* value, int32_t eventType, int32_t eventSubtype);
// Calls the method of that name of the layer's script effect, when it has
// one, with the layer id as its one argument and the event context of the
// layer; nothing for a layer without an effect.
void Layer_CallEffectMethod(const CLayer* layer, const char* name, int32_t eventType, int32_t eventSubtype);

// ---- tilemaps ----

// Expands run-length cells into out until n cells are written; never reads
// past `end` nor writes past cell n. Gives the number of cells the runs made.
int32_t Tilemap_DecodeCells(const uint8_t* in, const uint8_t* end, uint32_t* out, int32_t n);
void Layer_ResizeTilemap(CLayerElement* element, int32_t width, int32_t height);

// ---- per-element upkeep ----

// Undoes the run-time part of an element (attached instance, sequence).
void LayerElement_Reset(CRoom* room, CLayerElement* element);

// Sources of asset facts the layer upkeep reads; unset ones answer "none".
struct LayerAssetHooks {
    int32_t (*spriteFrameCount)(int32_t sprite) = nullptr;
    // Slots in the font table (fonts 0 .. count - 1); unset: not checked.
    int32_t (*fontCount)() = nullptr;
    // Playback speed of a sprite and whether it is per second.
    bool (*spriteSpeed)(int32_t sprite, float* speed, bool* perSecond) = nullptr;
    // A tileset's animation: frame count and microseconds per frame.
    bool (*tilesetAnimation)(int32_t tileset, int32_t* frames, int64_t* frameTime) = nullptr;
    // The game's frame rate; 0 when not running at a fixed rate.
    double (*framesPerSecond)() = nullptr;
};
extern LayerAssetHooks g_LayerAssetHooks;
int32_t Sprite_GetFrameCount(int32_t sprite);
