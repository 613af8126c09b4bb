// Gamepads: one slot per gamepad index game code can address, the backends
// that fill them once per frame, and the queries that read them by input
// code.
//
// Indices 0..3 are XInput-style pads (16 buttons in the button-word layout,
// 4 axes, no hats); indices 4..11 exist when the DirectInput-style backend
// runs: other controllers, each mapped through the mapping database by its
// GUID into the standard layout (28 buttons, 4 axes) or read raw.
//
// Input code (what a query reads): below 0 nothing; bit 12 clear: a button
// index (button queries) or an axis index (axis queries; bit 15 set reads the
// axis negated); bit 12 set: in button queries half of an axis (bit 13 the
// negative half), in axis queries a button read as an axis.
//
// A change of a slot's connection posts the system event (other-event 75)
// with {"event_type": "gamepad discovered" or "gamepad lost", "pad_index"}.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/code/Code_Value.h"

struct GamepadMapping;

constexpr int32_t kXInputSlotCount = 4;
constexpr int32_t kDInputSlotCount = 8;
constexpr int32_t kXInputButtonCount = 16;
constexpr int32_t kXInputAxisCount = 4;
constexpr int32_t kGamepadDescriptionMax = 512;
// The system event subtype of connection changes.
constexpr int32_t kGamepadSystemEvent = 75;

// Input code bits.
constexpr int32_t kPadCodeHalfAxis = 0x1000;     // button queries: half of an axis
constexpr int32_t kPadCodeNegativeHalf = 0x2000;
constexpr int32_t kPadCodeHalfMask = 0x7000;
constexpr int32_t kPadCodeNegateAxis = 0x8000;   // axis queries: the axis negated

// Gamepad constants of game code.
constexpr int32_t gp_face1 = 32769;
constexpr int32_t gp_padr = 32784;
constexpr int32_t gp_axislh = 32785;
constexpr int32_t gp_axisrv = 32788;
constexpr int32_t gp_extra1 = 32799;  // 32799..32810: guide, misc1..4, paddle1..4, touchpad, misc5, misc6
constexpr int32_t gp_extra12 = 32810;

// A named setting a backend offers for its pads; game code writes it with
// gamepad_set_option and reads it with gamepad_get_option.
struct GamepadOption {
    std::string name;      // matched without regard to case
    RValue value;          // undefined until set, and again whenever the pad is not connected
    bool changed = false;  // set by a write; the backend clears it once it applied the value
};

struct GamepadSlot {
    bool connected = false;
    int32_t buttonCount = 0, axisCount = 0, hatCount = 0;
    std::vector<float> previousButtons, currentButtons;  // 0 or 1; analog triggers 0..1
    std::vector<float> currentAxes, previousAxes;        // -1..1
    std::vector<int32_t> currentHats, previousHats;      // 1 up, 2 right, 4 down, 8 left
    // A database mapping is shared; one from gamepad_test_mapping (inList
    // clear) belongs to the slot. May be null.
    GamepadMapping* mapping = nullptr;
    std::string guid;                 // 32 lower-case hexadecimal digits; empty: none
    float buttonThreshold = 0.5f;
    float axisDeadzone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;  // 0..1
    std::string description;          // at most kGamepadDescriptionMax bytes
    std::vector<GamepadOption> options;  // those the slot's backend offers; none by default
};

// ---- the slot table ----

int32_t Gamepad_Count();
// The slot at an index; null outside the table.
GamepadSlot* Gamepad_Slot(int32_t index);
// Prints the attempt, then resizes the table to n entries (new entries empty).
void Gamepad_SetCount(int32_t n);
// Puts a slot at a table position (the backends fill the table at start-up).
void Gamepad_SetSlot(int32_t index, GamepadSlot* slot);
bool Gamepad_IsXInputIndex(int32_t index);

// ---- slots ----

GamepadSlot* GamepadSlot_New(int32_t buttons, int32_t axes);
void GamepadSlot_Free(GamepadSlot* slot);
void GamepadSlot_SetConnected(GamepadSlot* slot, bool connected);
void GamepadSlot_SetDescription(GamepadSlot* slot, const char* text);
void GamepadSlot_SetGUID(GamepadSlot* slot, const uint8_t guid[16]);
void GamepadSlot_TestMapping(GamepadSlot* slot, const char* text);
void GamepadSlot_RemoveMapping(GamepadSlot* slot);
// The mapping's text form; false when the slot has none.
bool GamepadSlot_GetMappingString(const GamepadSlot* slot, std::string* out);
void GamepadSlot_Update(GamepadSlot* slot, const float* buttons, const float* axes);
void GamepadSlot_UpdateWithHats(GamepadSlot* slot, const float* buttons, const float* axes, const int32_t* hats);
void GamepadSlot_Resize(GamepadSlot* slot, int32_t buttons, int32_t axes);
void GamepadSlot_ResizeWithHats(GamepadSlot* slot, int32_t buttons, int32_t axes, int32_t hats);
void GamepadSlot_SetVibration(GamepadSlot* slot, float left, float right);
// The slots that offer options (a backend adds an option to the slot's list
// and the slot here); the collector marks their values. No backend of this
// program offers any.
extern std::vector<GamepadSlot*> g_GamepadOptionSlots;
// The option of that name (any case), or null when the slot offers none.
GamepadOption* GamepadSlot_FindOption(GamepadSlot* slot, const char* name);
// Stores a copy of the value in the option (strings counted, arrays and
// structs shared) and marks it changed; false when there is no such option.
bool GamepadSlot_SetOption(GamepadSlot* slot, const char* name, const RValue* value);

bool GamepadSlot_ButtonDown(const GamepadSlot* slot, int32_t code);
bool GamepadSlot_ButtonPressed(const GamepadSlot* slot, int32_t code);
bool GamepadSlot_ButtonReleased(const GamepadSlot* slot, int32_t code);
float GamepadSlot_ButtonValue(const GamepadSlot* slot, int32_t code);
float GamepadSlot_AxisValue(const GamepadSlot* slot, int32_t code);
int32_t GamepadSlot_HatValue(const GamepadSlot* slot, int32_t hat);
int32_t GamepadSlot_ButtonCount(const GamepadSlot* slot);
int32_t GamepadSlot_AxisCount(const GamepadSlot* slot);
int32_t GamepadSlot_HatCount(const GamepadSlot* slot);

// Game-code constants to input codes for the slot at an index.
int32_t Gamepad_TranslateButton(int32_t index, int32_t code);
int32_t Gamepad_TranslateAxis(int32_t index, int32_t code);

// Posts "gamepad discovered" for every connected slot, in index order (after
// a game restart).
void Gamepad_PostDiscoveredAll();

// ---- start-up, polling and shutdown ----

// Start-up of both backends and the slot table (game preparation).
void XInput_Init();
// The slot table: the four XInput slots, then the DirectInput-style backend's
// dinputCount slots (8, or 0 when it is switched off); then the XInput scan.
void Gamepad_InitSlots(int32_t dinputCount);
bool XInput_IsLoaded();
// The once-per-run warning of the device built-ins when XInput is missing.
void Gamepad_WarnNoXInput();
// Once per frame, from the input poll: devices that came or went are scanned
// first, then the DirectInput-style devices and the XInput pads are read.
void Gamepad_Poll();
// Devices came or went: both backends scan, and the legacy joysticks refresh.
void Gamepad_OnDevicesChanged();
void Gamepad_Shutdown();
// The XInput connection scan of user indices 0..3.
void XInput_ScanConnections();

// ---- the DirectInput-style backend ----

int32_t DInput_Init();
void DInput_AssignSlots(int32_t firstIndex, int32_t n);
void DInput_Rescan();
void DInput_Poll();
void DInput_Shutdown();
// The database GUID of a device from its product GUID and ids (exposed for tests).
void DInput_SdlGuid(const uint8_t productGuid[16], uint32_t vendor, uint32_t product, uint8_t out[16]);

// ---- legacy joystick events ----

// The step's joystick pass: joystick events (mouse-event subtypes 16..19,
// 21..28 for joystick 1; 31..34, 36..43 for joystick 2).
void Joystick_EventPass();
void Joystick_Refresh();
// A new run: presence unknown (checked at the first pass), listening unknown.
void Joystick_Reset();

// ---- built-ins ----

// Registers the gamepad built-ins, then fills the mapping database.
void Gamepad_RegisterBuiltins();
