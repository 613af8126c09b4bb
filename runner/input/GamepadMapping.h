// The gamepad mapping database: mapping lines in the SDL controller-database
// text format ("GUID,name,key:value,...,platform:Windows,"), a process-wide
// list of them (newest first) filled at start-up from the text built into
// the program, "gamecontrollerdb.txt" and the environment variable
// "SDL_GAMECONTROLLERCONFIG", the lookup by device GUID, the text form given
// back to game code, and the read of one standard control through a mapping.
//
// The record itself (GamepadMapping) lives in runner/object/Platform.h.
// Lookups take Windows lines and Linux lines alike: the devices are read
// through SDL on Linux, whose GUIDs the Linux lines name.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "runner/object/Platform.h"

// Element ids of a mapping (the index into GamepadMapping::bindings).
constexpr int32_t kPadElementA = 0;
constexpr int32_t kPadElementGuide = 8;
constexpr int32_t kPadElementLeftX = 16;
constexpr int32_t kPadElementLeftY = 19;
constexpr int32_t kPadElementRightX = 22;
constexpr int32_t kPadElementRightY = 25;
constexpr int32_t kPadElementBack = 28;

// The standard layout a mapped pad is read into: 28 buttons and 4 axes.
constexpr int32_t kMappedButtonCount = 28;
constexpr int32_t kMappedAxisCount = 4;
// The element each mapped button and axis reads.
extern const int32_t kMappedButtonElements[kMappedButtonCount];
extern const int32_t kMappedAxisElements[kMappedAxisCount];

// Parses one mapping line (up to the first CR, LF or the end of the text) into
// a new record, not in the database; null when the line is no mapping (fewer
// than two commas, or a GUID that is neither 32 hexadecimal digits nor
// "xinput"). Values that cannot be read are reported and leave their entry.
GamepadMapping* GamepadMapping_Parse(const char* text);
GamepadMapping* GamepadMapping_ParseLine(const char* text, size_t length);
// Frees a record that is not in the database.
void GamepadMapping_Delete(GamepadMapping* mapping);

// Parses a database text: lines end at CR or LF, lines starting with '#' are
// comments, a line that is no mapping is reported and skipped. Every mapping
// goes to the front of the database; gives how many were added.
int32_t GamepadMappings_ParseText(const char* text, size_t length);
// Puts a parsed record at the front of the database.
void GamepadMappings_AddFront(GamepadMapping* mapping);
// The newest mapping for the 16 GUID bytes (Windows or Linux lines); null.
GamepadMapping* GamepadMappings_FindByGUID(const uint8_t guid[16]);
// For a device the database has no line for: SDL's own line for its GUID,
// read as a database line is and named by the device's GUID. A new record,
// not in the database, that the caller owns; null when SDL knows none or
// its line is no mapping the lookup would take.
GamepadMapping* GamepadMapping_FromSystem(const uint8_t guid[16]);
// The 16 bytes as 32 lower-case hexadecimal digits.
std::string GamepadGuid_ToText(const uint8_t guid[16]);

// The text form: GUID, name, platform, then every mapped element in id order.
std::string GamepadMapping_ToString(const GamepadMapping* mapping);
// Every database mapping's text form followed by "\n", newest first.
std::string GamepadMappings_AllText();

// flags[0..n-1]: whether a button (axis) entry of the mapping uses that raw index.
void GamepadMapping_MarkButtons(const GamepadMapping* mapping, bool* flags, int32_t n);
void GamepadMapping_MarkAxes(const GamepadMapping* mapping, bool* flags, int32_t n);

// The value of one standard control read from raw axes (-1..1), buttons
// (0..1) and hats (direction bits) through the mapping.
float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int32_t element, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount);

// Start-up fill: the built-in text, then "gamecontrollerdb.txt", then the
// environment variable's mapping.
void GamepadMappings_Fill();
// The database, newest first, linked through GamepadMapping::next. It lives
// until the process ends.
extern GamepadMapping* g_GamepadMappings;

// The database text built into the program.
extern const char* const kGamepadEmbeddedMappings;
