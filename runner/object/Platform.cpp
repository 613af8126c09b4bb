/*
 * Reports the platform as Windows, maps points to display coordinates, resets and copies layer
 * records, and creates and loads gamepad mappings. These are separate helpers that work on what
 * the caller passes in. The one piece of state kept here is the mappings parser, which has to be
 * installed before a mappings file is loaded, or the load yields 0. The record functions fill
 * memory the caller provides and overwrite its old pointers without freeing them.
 */
#include "runner/object/Platform.h"

#include <stdint.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/io/FilePath.h"
#include "runner/room/Room_Layers.h"

namespace {

// Null until GamepadMappings_SetParser is called.
GamepadMappingsParseFn g_parse = nullptr;

// Half a back-buffer size as the transforms add it: the integer half, then a float.
float Half(int32_t size) { return static_cast<float>(size / 2); }

}  // namespace

double OS_GetType() { return kPlatformWindows; }

// Multiplies (x, y) as a row vector by matrix 0, with z taken as 0 and no perspective division,
// then moves the origin by half the display width. With an identity matrix and a width of 1281,
// the half is 640 and x = 10 gives 650.
float Display_TransformX(float x, float y) {
    const float* v = GR_GetMatrixRef(0);
    int width = 0, height = 0;
    GR_GetDisplaySize(&width, &height);
    float s = x * v[0] + y * v[4];
    s = s + v[12];
    return s + Half(width);
}

// The same mapping with the matrix's second column (1, 5, 13) and half the display height.
float Display_TransformY(float x, float y) {
    const float* v = GR_GetMatrixRef(0);
    int width = 0, height = 0;
    GR_GetDisplaySize(&width, &height);
    float s = x * v[1] + y * v[5];
    s = s + v[13];
    return s + Half(height);
}

// Writes the starting values over whatever the layer holds. Name, effect and elements are dropped
// rather than released, so a layer that has been in use must be released first.
CLayer* CLayer_Reset(CLayer* layer) {
    layer->id = -1;
    layer->depth = 0;
    layer->xOffset = 0;
    layer->yOffset = 0;
    layer->hSpeed = 0;
    layer->vSpeed = 0;
    layer->visible = 1;
    layer->destroyGuard = 0;
    layer->autoCreated = 0;
    layer->space = LAYER_SPACE_ROOM;
    layer->name = nullptr;
    // Only the kind words and the script payloads are written.
    layer->beginScript.kind = VALUE_REAL;
    layer->beginScript.real = -1;
    layer->endScript.kind = VALUE_REAL;
    layer->endScript.real = -1;
    layer->effectEnabled = 1;
    layer->effectToBeEnabled = 1;
    layer->effect.kind = VALUE_UNDEFINED;
    layer->effectInfo = nullptr;
    layer->shader = -1;
    layer->effectSystem = -1;
    // Head, tail and count have to agree; together they make an empty element list.
    layer->elementsHead = nullptr;
    layer->elementsTail = nullptr;
    layer->elementCount = 0;
    layer->next = nullptr;
    layer->previous = nullptr;
    return layer;
}

// A deep copy: the names, the parameter array and the values all get their own storage, so source
// and copy can be released independently.
LayerEffectInfo* CLayerEffectInfo_Copy(LayerEffectInfo* destination, const LayerEffectInfo* source) {
    destination->name = String_Duplicate(source->name);
    destination->paramCount = source->paramCount;
    const int32_t count = source->paramCount;
    // The parameter array comes from the engine allocator, cleared, like the
    // one the room loader builds: the layer's release frees both alike. With
    // no parameters the array is empty, which the allocator gives as null (as
    // the room loader's is for an effect without parameters); every reader
    // goes by the count.
    destination->params =
        count > 0 ? static_cast<LayerEffectParam*>(
                        Memory_Alloc(sizeof(LayerEffectParam) * size_t(count), __FILE__, __LINE__, true))
                  : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const LayerEffectParam& from = source->params[i];
        LayerEffectParam& to = destination->params[i];
        to.name = String_Duplicate(from.name);
        to.kind = from.kind;
        to.count = from.count;
        // Null first, so that a parameter without values, or of a kind the switch doesn't know,
        // never shares the source's array.
        to.values = nullptr;
        if (from.count <= 0 || from.values == nullptr) continue;
        const size_t n = size_t(from.count);
        switch (from.kind) {
        // Kinds 1 and 2 both have 4-byte values, so 3 values take 12 bytes; kind 3 has one byte
        // per value.
        case 1:
        case 2:
            to.values = Memory_Alloc(n * 4, __FILE__, __LINE__, true);
            memcpy(to.values, from.values, n * 4);
            break;
        case 3:
            to.values = Memory_Alloc(n, __FILE__, __LINE__, true);
            memcpy(to.values, from.values, n);
            break;
        case 4: {
            // Here the values are pointers to strings. Each string is duplicated, because copying
            // the pointers alone would leave both records owning the same texts.
            auto* texts = static_cast<char**>(Memory_Alloc(n * sizeof(char*), __FILE__, __LINE__, true));
            for (size_t j = 0; j < n; ++j) texts[j] = String_Duplicate(static_cast<char* const*>(from.values)[j]);
            to.values = texts;
            break;
        }
        default:
            break;
        }
    }
    destination->singleLayerOnly = source->singleLayerOnly;
    return destination;
}

// Fills a record that stands in no list yet, with every binding unset. Both strings are
// duplicated, so the caller may release its own afterwards.
GamepadMapping* GamepadMapping_Init(GamepadMapping* record, const char* guid, const char* name) {
    record->next = nullptr;
    record->guid = String_Duplicate(guid);
    record->name = String_Duplicate(name);
    record->platform = static_cast<int32_t>(OS_GetType());
    record->inList = false;
    for (GamepadBinding& b : record->bindings) b = GamepadBinding{kGamepadBindNone, -1, -1, 0};
    return record;
}

void GamepadMappings_SetParser(GamepadMappingsParseFn parser) { g_parse = parser; }

// The save area is tried first, so a file there takes precedence over one of the same name in the
// bundle. The result is what the parser returns, or 0 when no text was loaded or no parser is set.
int32_t GamepadMappings_LoadFile(const char* name) {
    uint32_t length = 0;
    uint8_t* text = nullptr;
    if (File_ExistsInSave(name)) {
        text = File_LoadFromSave(name, &length);
    } else if (File_Exists(name)) {
        text = File_LoadFromBundle(name, &length);
    }
    const int32_t count =
        text != nullptr && g_parse != nullptr ? g_parse(reinterpret_cast<const char*>(text), length) : 0;
    // The text is released as soon as the parser returns, so the parser must copy whatever it
    // wants to keep.
    Memory_Free(text, 0);
    return count;
}
