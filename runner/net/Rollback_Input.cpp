// Rollback inputs: the local devices are sampled once per frame into a small
// bit-packed record, the backend exchanges the records, and game code reads
// every player's record back as a struct of named values.
//
// Record layout: the definitions, sorted by key, take consecutive bit
// positions from 0, each as wide as its device value needs; bit q is bit
// q mod 8 of byte q div 8, and a multi-bit value is written most significant
// bit first.
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Main.h"
#include "runner/net/Rollback.h"
#include "runner/run/Window.h"

// Turns local device state into a bit-packed record and turns every player's record back into
// named values. All functions share this one layer object. The definition list comes first,
// because its order and widths fix the record size that SetupPlayers uses for its buffers. Each
// frame, Poll packs the local record, the current block receives all players' records, ShiftBlocks
// splits the blocks into per-player slots, and GetForPlayer decodes a slot pair. Poll and
// GetForPlayer walk the definitions in the same order and add up the same widths, so a change to
// one must be made in the other.
RollbackInputLayer& RollbackInput_Layer() {
    static RollbackInputLayer layer;
    return layer;
}

namespace {

// Stored values and their widths: a trigger 0..250 in 8 bits, a stick axis
// 0..500 in 9, a window coordinate in 14 (the bit length of 16000).
constexpr uint32_t kTriggerScale = 250;
// An axis of -1..1 is shifted to 0..500, so the centre is stored as 250.
constexpr uint32_t kAxisScale = 500;
constexpr int32_t kTriggerBits = 8;
constexpr int32_t kAxisBits = 9;
constexpr int32_t kWindowBits = 14;
constexpr int32_t kRoomBits = 32;

enum class Field { Mouse, PadButton, Trigger, Axis, RoomX, RoomY, WindowX, WindowY, WheelUp, WheelDown, Key };

// Codes 1 to 5 are taken as mouse buttons before the keyboard is considered. A code outside all
// the listed ranges falls through to Key, so every integer has a field kind and a width.
Field FieldOf(int32_t key) {
    if (key >= 1 && key <= 5) return Field::Mouse;
    if (key == 0x8007 || key == 0x8008) return Field::Trigger;
    if (key >= 0x8011 && key <= 0x8014) return Field::Axis;
    if ((key >= 0x8001 && key <= 0x8006) || (key >= 0x8009 && key <= 0x8010)) return Field::PadButton;
    switch (key) {
        case 0xA000: return Field::RoomX;
        case 0xA001: return Field::RoomY;
        case 0xA002: return Field::WindowX;
        case 0xA003: return Field::WindowY;
        case 0xA004: return Field::WheelUp;
        case 0xA005: return Field::WheelDown;
        default: return Field::Key;
    }
}

// The single source of field widths: the size computed in Define, the packing in Poll and the
// decoding in GetForPlayer all add up these values. Buttons, wheel steps and keys take the default
// of one bit, and GetForPlayer treats width 1 as meaning a field with pressed and released edges.
int32_t WidthOf(int32_t key) {
    switch (FieldOf(key)) {
        case Field::Trigger: return kTriggerBits;
        case Field::Axis: return kAxisBits;
        case Field::RoomX:
        case Field::RoomY: return kRoomBits;
        case Field::WindowX:
        case Field::WindowY: return kWindowBits;
        default: return 1;
    }
}

// Contents survive when the size already fits; any other size zeroes the whole block, since old
// bytes would not match a new layout.
void Resize(std::vector<uint8_t>* block, size_t size) {
    if (block->size() != size) block->assign(size, 0);
}

// Only sets bits and never clears them, so the target bits must be 0 beforehand. For example, 250
// in 9 bits at position 0 is 011111010 from the top bit down; bits 1 to 5 and 7 of the first byte
// are set, giving 0xBE, and the second byte stays 0.
void WriteField(uint8_t* bytes, int32_t position, int32_t width, uint32_t value) {
    for (int32_t i = 0; i < width; ++i) {
        const int32_t q = position + i;
        if (((value >> (width - 1 - i)) & 1u) != 0) bytes[q / 8] |= uint8_t(1u << (q % 8));
    }
}

// The inverse of WriteField: the first bit read ends up as the most significant. Bits beyond the
// end of the block read as 0, so a short or empty slot decodes to zeros rather than reading out of
// bounds.
uint32_t RollbackInput_ReadField(const uint8_t* bytes, size_t size, int32_t position, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        const int32_t q = position + i;
        const uint32_t bit = size_t(q / 8) < size ? (bytes[q / 8] >> (q % 8)) & 1u : 0u;
        value = (value << 1) | bit;
    }
    return value;
}

GamepadSlot* FirstPad() { return Gamepad_Count() > 0 ? Gamepad_Slot(0) : nullptr; }

// A coordinate that is not kept goes into the conversion as 0.
void RoomMouse(bool keepX, bool keepY, int32_t* rx, int32_t* ry) {
    Window_ToRoomCoords(keepX ? IO_GetMouseX() : 0, keepY ? IO_GetMouseY() : 0, rx, ry);
}

// A key of the same name already set to something other than 0 keeps it:
// a label with several keys reads 1 when any of them is down.
void RollbackInput_SetValue(ZBObjectBase* s, const std::string& name, double value) {
    RValue* cell = s->FindVarByName(name.c_str());
    if (cell != nullptr && Value_Kind(cell) != VALUE_UNSET && Value_AsReal(cell) != 0) return;
    s->AddReal(name.c_str(), value, kPropertyPut);
}

// Unlike RollbackInput_SetValue, this replaces what is there, even a value other than 0, which is
// what lets a mock override the decoded record.
void SetEdges(ZBObjectBase* s, const std::string& label, bool held, bool pressed, bool released) {
    s->AddBool(label.c_str(), held, kPropertyPut);
    s->AddBool((label + "_pressed").c_str(), pressed, kPropertyPut);
    s->AddBool((label + "_released").c_str(), released, kPropertyPut);
}

// The mock definition's live device value, overwriting the record's.
void ApplyMock(ZBObjectBase* s, const RollbackInputDefinition& d) {
    // With no gamepad connected, the pad cases below write nothing and the values from the record
    // stay.
    GamepadSlot* pad = FirstPad();
    switch (FieldOf(d.key)) {
        case Field::Mouse:
            SetEdges(s, d.label, IO_MouseButtonDown(d.key, 0), IO_MouseButtonPressed(d.key, 0),
                     IO_MouseButtonReleased(d.key, 0));
            return;
        case Field::PadButton:
            if (pad != nullptr) {
                const int32_t code = Gamepad_TranslateButton(0, d.key);
                SetEdges(s, d.label, GamepadSlot_ButtonDown(pad, code), GamepadSlot_ButtonPressed(pad, code),
                         GamepadSlot_ButtonReleased(pad, code));
            }
            return;
        case Field::Trigger:
            if (pad != nullptr) s->AddReal(d.label.c_str(), GamepadSlot_ButtonValue(pad, Gamepad_TranslateButton(0, d.key)), kPropertyPut);
            return;
        case Field::Axis:
            if (pad != nullptr) s->AddReal(d.label.c_str(), GamepadSlot_AxisValue(pad, Gamepad_TranslateAxis(0, d.key)), kPropertyPut);
            return;
        case Field::RoomX:
        case Field::RoomY: {
            int32_t rx = 0, ry = 0;
            RoomMouse(true, true, &rx, &ry);
            s->AddReal(d.label.c_str(), FieldOf(d.key) == Field::RoomX ? rx : ry, kPropertyPut);
            return;
        }
        case Field::WindowX:
            s->AddReal(d.label.c_str(), IO_GetMouseX(), kPropertyPut);
            return;
        case Field::WindowY:
            s->AddReal(d.label.c_str(), IO_GetMouseY(), kPropertyPut);
            return;
        default: {
            // A code outside 0..255 is not passed to the keyboard calls and reads as neither held,
            // pressed nor released.
            const bool inRange = d.key >= 0 && d.key < 256;
            SetEdges(s, d.label, inRange && IO_KeyDown(d.key), inRange && IO_KeyPressed(d.key),
                     inRange && IO_KeyReleased(d.key));
            return;
        }
    }
}

// A null struct or one without a map gives an empty list, which callers report as an empty
// definition. The order is that of the hash map's slots, not of declaration, and the value
// pointers are the map's own, so the struct must stay unchanged while the list is in use.
std::vector<std::pair<int32_t, RValue*>> Members(ZBObjectBase* s) {
    std::vector<std::pair<int32_t, RValue*>> members;
    VarHashMap* map = s != nullptr ? s->varMap : nullptr;
    if (map == nullptr) return members;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i) && Value_Kind(map->entries[i].value) != VALUE_UNSET) {
            members.emplace_back(map->entries[i].key, map->entries[i].value);
        }
    }
    return members;
}

}  // namespace

// An empty definition is reported before anything is cleared, so the previous layout stays in
// force.
void RollbackInput_Define(ZBObjectBase* definition) {
    const auto members = Members(definition);
    if (members.empty()) {
        Error_ReportRuntime("Empty input definition.");
        return;
    }
    RollbackInputLayer& l = RollbackInput_Layer();
    l.definitions.clear();
    std::set<int32_t> used;
    int32_t total = 0;
    auto add = [&](const std::string& label, int32_t key) {
        if (!used.insert(key).second) {
            Error_ReportRuntime("Input definition contains constant %d twice which is not allowed.", key);
        }
        total += WidthOf(key);
        Console_Printf("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label.c_str(), key,
                       total);
        l.definitions.push_back({label, key});
    };
    for (const auto& [id, value] : members) {
        const std::string label = Variable_GetName(id);
        if (Value_Kind(value) == VALUE_REAL) {
            add(label, Value_AsInt32(value));
        } else if (Value_Kind(value) == VALUE_ARRAY) {
            const ArrayData* data = value->arr;
            // Every array element becomes a definition of its own with its own bits under the
            // shared label; the values are merged again only when GetForPlayer reads them. A null
            // array adds nothing.
            for (int32_t i = 0; data != nullptr && i < data->length; ++i) {
                if (Value_Kind(&data->elements[i]) == VALUE_REAL) {
                    add(label, Value_AsInt32(&data->elements[i]));
                } else {
                    Error_ReportRuntime("Input definition with label %s is not a real value or array of reals.",
                                        label.c_str());
                }
            }
        } else {
            Error_ReportRuntime("Input definition with label %s is not a real value or array of reals.", label.c_str());
        }
    }
    // Sorting by key makes bit positions depend only on the set of keys. The hash map's slot order
    // must not leak into the layout, because records from one machine are decoded with the
    // definitions of another.
    std::sort(l.definitions.begin(), l.definitions.end(),
              [](const RollbackInputDefinition& a, const RollbackInputDefinition& b) { return a.key < b.key; });
    // Rounds up to whole bytes: one key, one trigger and one axis need 1 + 8 + 9 = 18 bits, so (18
    // + 7) / 8 = 3 bytes.
    l.inputSize = (total + 7) / 8;
    // The backends carry 30 bytes a player: the fields past them would read as 0.
    if (l.inputSize > kRollbackInputBytes) {
        Error_ReportRuntime("Input definition needs %d bits but at most %d are carried.", total,
                            kRollbackInputBytes * 8);
    }
}

// Mock definitions are read live and never packed, so they need no sorting and do not change the
// record size. A new list replaces the player's earlier one.
void RollbackInput_DefineMock(int32_t player, ZBObjectBase* definition) {
    const auto members = Members(definition);
    if (members.empty()) {
        Error_ReportRuntime("Empty mock input definition for player_id %d.", player);
        return;
    }
    std::vector<RollbackInputDefinition> list;
    for (const auto& [id, value] : members) {
        const std::string label = Variable_GetName(id);
        if (Value_Kind(value) != VALUE_REAL) Error_ReportRuntime("Mock definition contains non-real value.");
        const int32_t key = int32_t(Value_ToReal(value));
        Console_Printf("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label.c_str(),
                       key, player);
        list.push_back({label, key});
    }
    RollbackInput_Layer().mocks[player] = std::move(list);
}

void RollbackInput_SetDefaults() {
    RollbackInputLayer& l = RollbackInput_Layer();
    // A definition already set by the game wins over the defaults.
    if (!l.definitions.empty()) return;
    l.definitions = {{"w", 87},    {"a", 65},     {"s", 83},    {"d", 68},   {"z", 90},     {"x", 88},
                     {"c", 67},    {"space", 32}, {"up", 38},   {"left", 37}, {"down", 40}, {"right", 39}};
    std::sort(l.definitions.begin(), l.definitions.end(),
              [](const RollbackInputDefinition& a, const RollbackInputDefinition& b) { return a.key < b.key; });
    // Twelve one-bit keys fit in 2 bytes; this must be updated together with the list above.
    l.inputSize = 2;
}

// Needs the final input size, so a definition has to be in place first. The two blocks hold the
// players' records back to back, with player i starting at byte i * size.
void RollbackInput_SetupPlayers(int32_t players) {
    RollbackInputLayer& l = RollbackInput_Layer();
    l.players = players;
    const size_t size = size_t(l.inputSize);
    Resize(&l.local, size);
    l.currentSlots.resize(size_t(players));
    l.previousSlots.resize(size_t(players));
    for (auto& slot : l.currentSlots) Resize(&slot, size);
    for (auto& slot : l.previousSlots) Resize(&slot, size);
    Resize(&l.previous, size * size_t(players));
    Resize(&l.current, size * size_t(players));
}

// Returns the layer's own buffer, which the next call overwrites; a caller that needs the record
// for longer must copy it.
const std::vector<uint8_t>& RollbackInput_Poll() {
    RollbackInputLayer& l = RollbackInput_Layer();
    Resize(&l.local, size_t(l.inputSize));
    // WriteField only sets bits, so without this a key once held would stay held.
    std::fill(l.local.begin(), l.local.end(), 0);
    GamepadSlot* pad = FirstPad();
    int32_t position = 0;
    for (const RollbackInputDefinition& d : l.definitions) {
        const int32_t width = WidthOf(d.key);
        uint32_t value = 0;
        switch (FieldOf(d.key)) {
            case Field::Mouse: value = IO_MouseButtonDown(d.key, 0) ? 1 : 0; break;
            case Field::PadButton:
                if (pad != nullptr) value = GamepadSlot_ButtonDown(pad, Gamepad_TranslateButton(0, d.key)) ? 1 : 0;
                break;
            case Field::Trigger:
                if (pad != nullptr) {
                    // The fraction is cut off: a trigger at 0.5 is stored as 125 and decodes to
                    // exactly 0.5.
                    value = uint32_t(GamepadSlot_ButtonValue(pad, Gamepad_TranslateButton(0, d.key)) * float(kTriggerScale));
                }
                break;
            case Field::Axis:
                if (pad != nullptr) {
                    const float axis = GamepadSlot_AxisValue(pad, Gamepad_TranslateAxis(0, d.key));
                    // Maps -1 to 0, 0 to 250 and 1 to 500; GetForPlayer undoes it as 250 / 500 * 2
                    // - 1 = 0.
                    value = uint32_t((axis + 1.0f) * float(kAxisScale) * 0.5f);
                }
                break;
            case Field::RoomX: {
                int32_t rx = 0, ry = 0;
                RoomMouse(true, false, &rx, &ry);
                // A negative room coordinate keeps its two's complement pattern in the full 32
                // bits, and the cast to int32_t on decoding restores the sign.
                value = uint32_t(rx);
                break;
            }
            case Field::RoomY: {
                int32_t rx = 0, ry = 0;
                RoomMouse(false, true, &rx, &ry);
                value = uint32_t(ry);
                break;
            }
            // The mask keeps the low 14 bits, so coordinates from 0 to 16383 pass unchanged.
            case Field::WindowX: value = uint32_t(IO_GetMouseX()) & 0x3FFF; break;
            case Field::WindowY: value = uint32_t(IO_GetMouseY()) & 0x3FFF; break;
            case Field::WheelUp: value = IO_MouseWheelUp(0) ? 1 : 0; break;
            case Field::WheelDown: value = IO_MouseWheelDown(0) ? 1 : 0; break;
            case Field::Key: value = d.key >= 0 && d.key < 256 && IO_KeyDown(d.key) ? 1 : 0; break;
        }
        // A record longer than a backend carries is cut at its end.
        if (position + width <= int32_t(l.local.size()) * 8) WriteField(l.local.data(), position, width, value);
        // Advances even when the field was left out, so that positions stay equal to those
        // GetForPlayer computes.
        position += width;
    }
    return l.local;
}

// Meant to run once for each new current block. A second run without new input would make both
// slots equal, and the pressed and released edges would vanish.
void RollbackInput_ShiftBlocks() {
    RollbackInputLayer& l = RollbackInput_Layer();
    const size_t size = size_t(l.inputSize);
    for (int32_t i = 0; i < l.players; ++i) {
        const size_t at = size_t(i) * size;
        // Stops at the first player whose record does not lie wholly inside both blocks; the slots
        // from there on keep their earlier contents.
        if (at + size > l.current.size() || at + size > l.previous.size()) break;
        memcpy(l.previousSlots[size_t(i)].data(), l.previous.data() + at, size);
        memcpy(l.currentSlots[size_t(i)].data(), l.current.data() + at, size);
    }
    // Must come after the loop, which still needs the older block for the previous slots.
    l.previous = l.current;
}

// Every call builds a new struct; a player out of range gets an error and an empty one.
ZBObjectBase* RollbackInput_GetForPlayer(int32_t player, bool applyMock) {
    ZBObjectBase* s = Rollback_NewStruct();
    RollbackInputLayer& l = RollbackInput_Layer();
    if (player < 0 || player >= l.players) {
        Error_ReportRuntime("Input player_id %d is out of range.", player);
        return s;
    }
    const std::vector<uint8_t>& now = l.currentSlots[size_t(player)];
    const std::vector<uint8_t>& before = l.previousSlots[size_t(player)];
    int32_t position = 0;
    for (const RollbackInputDefinition& d : l.definitions) {
        const int32_t width = WidthOf(d.key);
        const uint32_t value = RollbackInput_ReadField(now.data(), now.size(), position, width);
        if (width == 1) {
            // Edges come from comparing the same bit in two successive records: now 1 and before 0
            // gives pressed 1 and released 0. They are therefore the same on every machine holding
            // the same records.
            const uint32_t was = RollbackInput_ReadField(before.data(), before.size(), position, 1);
            RollbackInput_SetValue(s, d.label, value);
            RollbackInput_SetValue(s, d.label + "_pressed", value == 1 && was == 0 ? 1 : 0);
            RollbackInput_SetValue(s, d.label + "_released", value == 0 && was == 1 ? 1 : 0);
        } else {
            float read = 0;
            switch (FieldOf(d.key)) {
                case Field::Trigger: read = float(value) / float(kTriggerScale); break;
                case Field::Axis: read = float(value) / float(kAxisScale) * 2.0f - 1.0f; break;
                case Field::RoomX:
                case Field::RoomY: read = float(int32_t(value)); break;
                default: read = float(value); break;
            }
            RollbackInput_SetValue(s, d.label, read);
        }
        position += width;
    }
    // Applied last, so live device values replace the decoded ones under the same label.
    auto mock = l.mocks.find(player);
    if (applyMock && mock != l.mocks.end()) {
        for (const RollbackInputDefinition& d : mock->second) ApplyMock(s, d);
    }
    return s;
}

// Definitions and input size survive, so the layout is still there for another SetupPlayers call.
// With the player count at 0, GetForPlayer rejects every id and never indexes the emptied slots.
void RollbackInput_Clear() {
    RollbackInputLayer& l = RollbackInput_Layer();
    l.mocks.clear();
    l.currentSlots.clear();
    l.previousSlots.clear();
    l.players = 0;
}


// Gives write access to the buffer that ShiftBlocks reads, so a caller fills it in place.
std::vector<uint8_t>& RollbackInput_CurrentBlock() { return RollbackInput_Layer().current; }
std::vector<uint8_t>& RollbackInput_PreviousBlock() { return RollbackInput_Layer().previous; }
int32_t RollbackInput_BytesPerPlayer() { return RollbackInput_Layer().inputSize; }
