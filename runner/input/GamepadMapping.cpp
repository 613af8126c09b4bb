/*
 * Turns controller-database text into mapping records, keeps those records in a list, finds the
 * one for a device's GUID, and reads one standard control from raw pad state through a record.
 * GamepadMappings_Fill feeds text to GamepadMappings_ParseText, which cuts it into lines for
 * GamepadMapping_ParseLine and puts each result at the head of g_GamepadMappings. Lookups walk
 * that shared list from the head, so the record added last wins when GUIDs repeat. A parsed record
 * belongs to its caller until it is added to the list. The order of kElementNames ties the parser,
 * the text form and the control reads together.
 */
#include "runner/input/GamepadMapping.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string_view>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/os/Gamepad.h"

// The position is the standard button, the value the element it reads. Positions 8 and 16 read 28
// (back) and 8 (guide), and positions 17 to 27 read 29 to 39. Elements 16 to 27 are the stick axes
// with their halves, so no button reads them.
const int32_t kMappedButtonElements[kMappedButtonCount] = {0,  1,  2,  3,  4,  5,  6,  7,  28, 9,
                                                           10, 11, 12, 13, 14, 15, 8,  29, 30, 31,
                                                           32, 33, 34, 35, 36, 37, 38, 39};
const int32_t kMappedAxisElements[kMappedAxisCount] = {kPadElementLeftX, kPadElementLeftY, kPadElementRightX,
                                                       kPadElementRightY};

GamepadMapping* g_GamepadMappings = nullptr;

namespace {

// The position of a name is its element id, shared with the kPadElement constants and the two
// tables above. Each full stick axis must be followed by its positive and then its negative half
// (leftx 16, +leftx 17, -leftx 18), because the control read reaches the halves by adding 1 and 2.
const char* const kElementNames[kGamepadBindingCount] = {
    "a",      "b",      "x",        "y",      "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",  "start",  "leftstick", "rightstick", "dpup",     "dpdown",        "dpleft",      "dpright",
    "leftx",  "+leftx", "-leftx",   "lefty",  "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx", "righty", "+righty", "-righty", "back",        "misc1",         "misc2",       "misc3",
    "misc4",  "paddle1", "paddle2", "paddle3", "paddle4",     "touchpad",      "misc5",       "misc6"};

// Raw indices above this are read as this (beyond every device's count).
constexpr int32_t kIndexLimit = 1 << 20;


// The view need not end in a terminator, so the lengths are compared first and the text comparison
// is bounded by that length.
bool EqualNoCase(std::string_view a, const char* b) {
    const size_t n = strlen(b);
    return a.size() == n && strncasecmp(a.data(), b, n) == 0;
}

// Reads decimal digits at text[*at]; false when there are none.
bool ReadNumber(std::string_view text, size_t* at, int32_t* out) {
    size_t i = *at;
    int32_t v = 0;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
        // The limit is tested before multiplying, so v never exceeds 1048575 * 10 + 9 = 10485759
        // and a digit run of any length cannot overflow. The remaining digits are still consumed.
        v = v >= kIndexLimit ? kIndexLimit : v * 10 + (text[i] - '0');
        ++i;
    }
    if (i == *at) return false;
    *at = i;
    *out = v;
    return true;
}

// One value ("a0", "+a2", "a3~", "b11", "h0.4") into the entry; false when
// it cannot be read (the entry is left as it was).
bool ParseValue(std::string_view value, GamepadBinding* entry) {
    // A leading sign selects one half of a raw axis. It is stored for buttons and hats as well,
    // but CandidateReading looks at it only for axes.
    int32_t flags = 0;
    size_t at = 0;
    if (at < value.size() && value[at] == '+') {
        flags |= kGamepadBindPositiveHalf;
        ++at;
    } else if (at < value.size() && value[at] == '-') {
        flags |= kGamepadBindNegativeHalf;
        ++at;
    }
    // A sign alone, or an empty value, has no kind letter to read.
    if (at >= value.size()) return false;
    const char kind = value[at++];
    int32_t index = 0;
    const size_t digitsAt = at;
    if (!ReadNumber(value, &at, &index)) return false;
    if (kind == 'a') {
        // The inversion mark is read only after a one-digit axis number.
        if (at == digitsAt + 1 && at < value.size() && value[at] == '~') flags |= kGamepadBindInverted;
        *entry = GamepadBinding{kGamepadBindAxis, index, -1, flags};
        // Text after the number is not checked here or for buttons: "b11x" gives button 11.
        return true;
    }
    if (kind == 'b') {
        *entry = GamepadBinding{kGamepadBindButton, index, -1, flags};
        return true;
    }
    if (kind == 'h') {
        int32_t mask = 0;
        // A hat needs a one-digit number, a dot and a direction mask: "h0.4" gives hat 0 with mask
        // 4, while "h10.4" and "h0" are refused.
        if (at != digitsAt + 1 || at >= value.size() || value[at] != '.') return false;
        ++at;
        if (!ReadNumber(value, &at, &mask)) return false;
        *entry = GamepadBinding{kGamepadBindHat, index, mask, flags};
        return true;
    }
    return false;
}

// An unknown platform name counts as Windows, so its line stays visible to lookups. Mac OS X and
// Android lines are kept in the list, but AcceptedPlatform makes lookups pass over them.
int32_t PlatformCode(std::string_view value) {
    if (EqualNoCase(value, "windows")) return kPlatformWindows;
    if (EqualNoCase(value, "mac os x")) return kPlatformMacOs;
    if (EqualNoCase(value, "linux")) return kPlatformLinux;
    if (EqualNoCase(value, "android")) return kPlatformAndroid;
    return kPlatformWindows;
}

int32_t ElementId(std::string_view key) {
    for (int32_t i = 0; i < kGamepadBindingCount; ++i) {
        if (EqualNoCase(key, kElementNames[i])) return i;
    }
    return -1;
}

// The line up to its first CR or LF.
std::string_view FirstLine(const char* text, size_t length) {
    std::string_view line(text, length);
    const size_t end = line.find_first_of("\r\n");
    return end == std::string_view::npos ? line : line.substr(0, end);
}

// Cuts the next field off the front of rest and sets last when no comma follows it. "a:b0,b:b1,"
// yields "a:b0", "b:b1" and then an empty field with last set.
std::string_view NextField(std::string_view* rest, bool* last) {
    const size_t comma = rest->find(',');
    *last = comma == std::string_view::npos;
    std::string_view field = rest->substr(0, *last ? rest->size() : comma);
    *rest = *last ? std::string_view() : rest->substr(comma + 1);
    return field;
}

bool AcceptedPlatform(int32_t platform) { return platform == kPlatformWindows || platform == kPlatformLinux; }

// The value of one candidate entry as a reading d in [0, 1]; false when the
// candidate is passed over.
bool CandidateReading(const GamepadBinding& e, const float* axes, int32_t axisCount, const float* buttons,
                      int32_t buttonCount, const int32_t* hats, int32_t hatCount, float* d) {
    switch (e.type) {
        case kGamepadBindAxis: {
            // The bounds test keeps a mapping that names more axes than this device has from
            // reading past the array.
            if (e.index < 0 || e.index >= axisCount) {
                *d = 0;
                return true;
            }
            // A half axis refuses a value on the other side of zero, which lets the caller try the
            // opposite half. The reading is a position inside the caller's range: for a negative
            // half, -0.25 gives 0.75, and for a whole axis, 0.5 gives 0.75.
            const float v = axes[e.index];
            if (e.flags & kGamepadBindPositiveHalf) {
                if (v < 0) return false;
                *d = v;
            } else if (e.flags & kGamepadBindNegativeHalf) {
                if (v > 0) return false;
                *d = v + 1;
            } else {
                *d = (v + 1) / 2;
            }
            return true;
        }
        case kGamepadBindButton:
            *d = e.index >= 0 && e.index < buttonCount ? buttons[e.index] : 0;
            return true;
        // One shared direction bit is enough: a hat at 3 (up and right) reads 1 through mask 1 and
        // also through mask 2.
        case kGamepadBindHat:
            *d = e.index >= 0 && e.index < hatCount && (hats[e.index] & e.hatMask) != 0 ? 1 : 0;
            return true;
        default:
            Console_Printf("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", e.type);
            return false;
    }
}

// All n flags are cleared first, so a null mapping leaves them false. Raw indices outside 0..n-1
// are ignored, since flags has no room for them.
void Mark(const GamepadMapping* mapping, int32_t type, bool* flags, int32_t n) {
    for (int32_t i = 0; i < n; ++i) flags[i] = false;
    if (mapping == nullptr) return;
    for (const GamepadBinding& e : mapping->bindings) {
        if (e.type == type && e.index >= 0 && e.index < n) flags[e.index] = true;
    }
}

int32_t ParseTextInstalled(const char* text, size_t length) { return GamepadMappings_ParseText(text, length); }

}  // namespace

// The first two commas bound the GUID and the name; what follows is read as key:value fields. The
// caller must either add the returned record to the list or delete it.
GamepadMapping* GamepadMapping_ParseLine(const char* text, size_t length) {
    if (text == nullptr) return nullptr;
    std::string_view rest = FirstLine(text, length);
    const size_t first = rest.find(',');
    if (first == std::string_view::npos) return nullptr;
    const size_t second = rest.find(',', first + 1);
    if (second == std::string_view::npos) return nullptr;
    const std::string guid(rest.substr(0, first));
    // Any GUID text is taken: one that is no device's GUID simply never
    // matches a lookup.
    const std::string name(rest.substr(first + 1, second - first - 1));
    auto* mapping = new GamepadMapping;
    GamepadMapping_Init(mapping, guid.c_str(), name.c_str());
    // Set before the fields are read, so a line without a platform field counts as a Windows line.
    mapping->platform = kPlatformWindows;
    rest = rest.substr(second + 1);
    bool last = rest.empty();
    while (!last) {
        const std::string_view field = NextField(&rest, &last);
        const size_t colon = field.find(':');
        // A field without a colon ends the line, normally the empty one after the closing comma.
        // Fields behind it are not read.
        if (colon == std::string_view::npos) break;
        const std::string_view key = field.substr(0, colon);
        const std::string_view value = field.substr(colon + 1);
        if (EqualNoCase(key, "platform")) {
            mapping->platform = PlatformCode(value);
            continue;
        }
        const int32_t element = ElementId(key);
        // Unknown keys and empty values are skipped without a message. When a key repeats, its
        // last readable value stays.
        if (element < 0 || value.empty()) continue;
        if (!ParseValue(value, &mapping->bindings[element])) {
            // The view points into the middle of the line, so "%s" needs a terminated copy.
            const std::string shown(value);
            OutputConsole->Output("Unable to parse gamepad mapping value - %s", shown.c_str());
        }
    }
    return mapping;
}

GamepadMapping* GamepadMapping_Parse(const char* text) {
    return text != nullptr ? GamepadMapping_ParseLine(text, strlen(text)) : nullptr;
}

// The two texts are allocated apart from the record and are released first. Nothing here unlinks
// the record, so deleting a listed one would leave a dangling pointer in the list.
void GamepadMapping_Delete(GamepadMapping* mapping) {
    if (mapping == nullptr) return;
    Memory_Free(mapping->guid);
    Memory_Free(mapping->name);
    delete mapping;
}

// Sets inList to mark the record as shared by the database rather than owned by a single slot.
// Records with the same GUID are not merged; the new one simply comes first.
void GamepadMappings_AddFront(GamepadMapping* mapping) {
    mapping->inList = true;
    mapping->next = g_GamepadMappings;
    g_GamepadMappings = mapping;
}

int32_t GamepadMappings_ParseText(const char* text, size_t length) {
    if (text == nullptr) return 0;
    int32_t added = 0;
    size_t at = 0;
    while (at < length) {
        // Runs of line ends count as one: empty lines vanish.
        while (at < length && (text[at] == '\r' || text[at] == '\n')) ++at;
        size_t end = at;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        // The line is empty only when line ends close the text. A '#' makes a comment only as the
        // very first character, so one after a space is parsed as a mapping.
        if (end > at && text[at] != '#') {
            GamepadMapping* mapping = GamepadMapping_ParseLine(text + at, end - at);
            if (mapping != nullptr) {
                GamepadMappings_AddFront(mapping);
                ++added;
            } else {
                const std::string line(text + at, end - at);
                Console_Printf("Unable to parse mapping string - %s\n", line.c_str());
            }
        }
        // Stops on the line end itself, which the next round skips.
        at = end;
    }
    return added;
}

std::string GamepadGuid_ToText(const uint8_t guid[16]) {
    char text[2 * 16 + 1];
    // Each call writes two digits and a terminator, which the next pair overwrites; the last one
    // fills byte 33. Bytes 0x03, 0x00 become "0300", in stored order.
    for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", guid[i]);
    return text;
}

GamepadMapping* GamepadMappings_FindByGUID(const uint8_t guid[16]) {
    const std::string digits = GamepadGuid_ToText(guid);
    for (GamepadMapping* m = g_GamepadMappings; m != nullptr; m = m->next) {
        // Records keep the GUID as the line spelled it, so letter case is ignored.
        if (AcceptedPlatform(m->platform) && m->guid != nullptr && strcasecmp(m->guid, digits.c_str()) == 0) return m;
    }
    return nullptr;
}

GamepadMapping* GamepadMapping_FromSystem(const uint8_t guid[16]) {
    std::string line;
    if (!os::Joysticks_SystemMapping(guid, &line)) return nullptr;
    // SDL may answer with the line of a near match (another version of the
    // device): the record is filed under the device's own GUID.
    const size_t comma = line.find(',');
    if (comma == std::string::npos) return nullptr;
    // Only the text before the first comma is exchanged; the name and the bindings stay as SDL
    // gave them.
    line.replace(0, comma, GamepadGuid_ToText(guid));
    GamepadMapping* mapping = GamepadMapping_Parse(line.c_str());
    if (mapping != nullptr && !AcceptedPlatform(mapping->platform)) {
        // No list or slot holds the refused record yet, so it has to be freed here.
        GamepadMapping_Delete(mapping);
        return nullptr;
    }
    return mapping;
}

// The mapping must not be null. Button 0 bound to "a" on a pad named Pad gives
// "<GUID>,Pad,platform:Windows,a:b0,", with a comma after the last element too.
std::string GamepadMapping_ToString(const GamepadMapping* mapping) {
    std::string out = mapping->guid != nullptr ? mapping->guid : "";
    out += ',';
    out += mapping->name != nullptr ? mapping->name : "";
    out += ",platform:";
    switch (mapping->platform) {
        case kPlatformMacOs: out += "Mac OS X"; break;
        case kPlatformAndroid: out += "android"; break;
        case kPlatformLinux: out += "linux"; break;
        default: out += "Windows"; break;
    }
    out += ',';
    char value[48];
    for (int32_t i = 0; i < kGamepadBindingCount; ++i) {
        const GamepadBinding& e = mapping->bindings[i];
        if (e.type == kGamepadBindNone) continue;
        switch (e.type) {
            case kGamepadBindAxis: {
                const char* sign = (e.flags & kGamepadBindPositiveHalf)   ? "+"
                                   : (e.flags & kGamepadBindNegativeHalf) ? "-"
                                   : (e.flags & kGamepadBindInverted)     ? "~"
                                                                          : "";
                snprintf(value, sizeof value, "%sa%d", sign, e.index);
                break;
            }
            case kGamepadBindButton: snprintf(value, sizeof value, "b%d", e.index); break;
            // Unbound entries were skipped above, which leaves the hats for this case.
            default: snprintf(value, sizeof value, "h%d.%d", e.index, e.hatMask); break;
        }
        out += kElementNames[i];
        out += ':';
        out += value;
        out += ',';
    }
    return out;
}

std::string GamepadMappings_AllText() {
    std::string out;
    for (const GamepadMapping* m = g_GamepadMappings; m != nullptr; m = m->next) {
        out += GamepadMapping_ToString(m);
        out += '\n';
    }
    return out;
}

void GamepadMapping_MarkButtons(const GamepadMapping* mapping, bool* flags, int32_t n) {
    Mark(mapping, kGamepadBindButton, flags, n);
}

void GamepadMapping_MarkAxes(const GamepadMapping* mapping, bool* flags, int32_t n) {
    Mark(mapping, kGamepadBindAxis, flags, n);
}

// Takes the first bound candidate that gives a reading and stretches that reading from 0..1 to the
// candidate's range. The result is 0 for a null mapping, an element id out of range, or when no
// candidate answers.
float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int32_t element, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount) {
    if (mapping == nullptr || element < 0 || element >= kGamepadBindingCount) return 0;
    // A full stick axis is also read through its two halves, in that order.
    const bool fullAxis = element == kPadElementLeftX || element == kPadElementLeftY ||
                          element == kPadElementRightX || element == kPadElementRightY;
    const int32_t candidates = fullAxis ? 3 : 1;
    for (int32_t c = 0; c < candidates; ++c) {
        const int32_t id = element + c;
        const GamepadBinding& e = mapping->bindings[id];
        if (e.type == kGamepadBindNone) continue;
        // The range is 0..1 for a plain control or a positive half, -1..1 for a full axis and
        // -1..0 for a negative half. With "+leftx:+a0,-leftx:-a0" and axis 0 at -0.25, the
        // positive half is passed over, the negative half reads 0.75, and the result is -1 + 1 *
        // 0.75 = -0.25.
        float lo = 0, hi = 1;
        if (fullAxis && c == 0) lo = -1;
        if (fullAxis && c == 2) {
            lo = -1;
            hi = 0;
        }
        float d = 0;
        if (!CandidateReading(e, axes, axisCount, buttons, buttonCount, hats, hatCount, &d)) continue;
        return lo + (hi - lo) * d;
    }
    return 0;
}

// The order of the sources sets precedence: the variable's mapping is added last, so for the same
// GUID it is found before a built-in one.
void GamepadMappings_Fill() {
    GamepadMappings_SetParser(ParseTextInstalled);
    GamepadMappings_ParseText(kGamepadEmbeddedMappings, strlen(kGamepadEmbeddedMappings));
    GamepadMappings_LoadFile("gamecontrollerdb.txt");
    const char* variable = getenv("SDL_GAMECONTROLLERCONFIG");
    if (variable != nullptr) {
        // GamepadMapping_Parse stops at the first line end, so the variable supplies at most one
        // mapping.
        GamepadMapping* mapping = GamepadMapping_Parse(variable);
        if (mapping != nullptr) GamepadMappings_AddFront(mapping);
    }
}

