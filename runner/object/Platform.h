// Small services other areas call: the platform code, the display
// transforms, the defaults of a room layer record, the deep
// copy of a layer's effect description, and the gamepad mapping record with
// the loading of a mapping database file. None keeps state of its own.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct CLayer;
struct LayerEffectInfo;

// Platform codes as the gamepad mapping text names them.
constexpr int32_t kPlatformWindows = 0;   // "windows"
constexpr int32_t kPlatformMacOs = 1;     // "mac os x"
constexpr int32_t kPlatformAndroid = 4;   // "android"
constexpr int32_t kPlatformLinux = 6;     // "linux"

// The platform code of the running system: the desktop answer the game's
// paths depend on, always 0.
double OS_GetType();

// A point through the current view matrix, moved by half the back buffer's
// size (the halves of odd sizes are truncated before they become floats).
float Display_TransformX(float x, float y);
float Display_TransformY(float x, float y);

// Gives every field of a room layer record its default and nothing else: the
// caller has released what the record owned and unlinked it already.
CLayer* CLayer_Reset(CLayer* layer);

// Fills a fresh description with a deep copy of source; nothing destination
// held is released. Values are copied by type: 1 floats and 2 int32s (4 bytes
// each), 3 bools (1 byte each), 4 sprite names (each text copied); any other
// type, or a count of 0, gets no values block.
LayerEffectInfo* CLayerEffectInfo_Copy(LayerEffectInfo* destination, const LayerEffectInfo* source);

// ---- gamepad mappings ----

constexpr int32_t kGamepadBindingCount = 40;

// Binding types.
constexpr int32_t kGamepadBindNone = 0;
constexpr int32_t kGamepadBindAxis = 1;
constexpr int32_t kGamepadBindButton = 2;
constexpr int32_t kGamepadBindHat = 3;

// Binding flags.
constexpr int32_t kGamepadBindPositiveHalf = 0x1;  // "+" before the value
constexpr int32_t kGamepadBindNegativeHalf = 0x2;  // "-" before the value
constexpr int32_t kGamepadBindInverted = 0x4;      // "~" after the axis number

struct GamepadBinding {
    int32_t type;     // kGamepadBind*
    int32_t index;    // axis, button or hat number; -1 none
    int32_t hatMask;  // bits tested against the hat's value; -1 none
    int32_t flags;    // kGamepadBind* flags
};

// One gamepad mapping: a line of a mapping database or one mapping string.
// Slots follow the field names "a", "b", "x", "y", "leftshoulder", ... in
// the parser's name table.
struct GamepadMapping {
    GamepadMapping* next;  // next record of the global mapping list
    char* guid;            // owned
    char* name;            // owned
    int32_t platform;      // platform code
    bool inList;           // linked into the global list: shared, never deleted by a pad
    GamepadBinding bindings[kGamepadBindingCount];
};

// A new record with copies of the texts, the running platform's code and
// no bindings; it is not linked anywhere.
GamepadMapping* GamepadMapping_Init(GamepadMapping* record, const char* guid, const char* name);

// The mapping-database parser the input layer installs: adds the mappings of
// the text to the global list and gives how many it added.
typedef int32_t (*GamepadMappingsParseFn)(const char* text, size_t length);
void GamepadMappings_SetParser(GamepadMappingsParseFn parser);
// Reads a mapping database file (a copy in the save area wins over one beside
// the game) and gives the number of mappings added; 0 when neither place has
// it or nothing parses it.
int32_t GamepadMappings_LoadFile(const char* name);
