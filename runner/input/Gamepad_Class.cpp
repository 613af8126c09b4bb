// The gamepad slot table, the slots' values, mappings and options, the
// input-code queries and the connection events.
#include <math.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/function/Ds.h"
#include "runner/input/Gamepad.h"
#include "runner/input/GamepadMapping.h"
#include "runner/net/AsyncEvent.h"

// Keeps the gamepads as slots in a table by index, each with current and previous button, axis and
// hat values. An update moves the current values to the previous ones before storing new ones, and
// the pressed and released queries compare the two. Game-code constants have to be translated for
// the slot's index before they reach a query. A slot either borrows its mapping from the database
// list or owns it, and its option values are kept alive by a root object that walks this list.
// Changes of connection are posted as asynchronous events.
std::vector<GamepadSlot*> g_GamepadOptionSlots;

namespace {

std::vector<GamepadSlot*> g_slots;  // by gamepad index; entries may be null

// The XInput slot's code for gp_face1 .. gp_padr.
constexpr int32_t kXInputButtonCodes[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// The XInput slot's code for gp_axislh .. gp_axisrv.
constexpr int32_t kXInputAxisCodes[4] = {0, 0x8001, 2, 0x8003};

int32_t IndexOf(const GamepadSlot* slot) {
    for (size_t i = 0; i < g_slots.size(); ++i) {
        if (g_slots[i] == slot) return int32_t(i);
    }
    // A slot that is not in the table is announced with pad_index -1, so a slot has to be placed
    // before its connection changes.
    return -1;
}

void PostConnection(const GamepadSlot* slot, bool connected) {
    // Each of the two pairs gives a key, a number and a text: event_type carries its text,
    // pad_index its number with a null text.
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0,
                                              connected ? "gamepad discovered" : "gamepad lost", "pad_index",
                                              double(IndexOf(slot)), nullptr);
    AsyncEvent_Post(map, kGamepadSystemEvent);
}

void DetachMapping(GamepadSlot* slot) {
    // A mapping in the list belongs to the database and other slots may point to it, so only one
    // outside the list is deleted with the slot's hold on it.
    if (slot->mapping != nullptr && !slot->mapping->inList) GamepadMapping_Delete(slot->mapping);
    slot->mapping = nullptr;
}

// Half of an axis as a button: never negative.
float HalfAxis(const GamepadSlot* slot, int32_t code, bool current) {
    // The flag bits are stripped to leave the axis number. With a dead zone of 0.2 and an axis at
    // -0.6, the negative half reads 0.6 and the positive half 0. The value is not rescaled after
    // the dead zone, unlike a full axis.
    const int32_t axis = code & ~kPadCodeHalfMask;
    if (axis < 0 || axis >= slot->axisCount) return 0;
    const float v = current ? slot->currentAxes[size_t(axis)] : slot->previousAxes[size_t(axis)];
    const float d = slot->axisDeadzone;
    if (code & kPadCodeNegativeHalf) return v < -d ? fabsf(v) : 0.0f;
    return v > d ? v : 0.0f;
}

// Expects a code of 0 or more. A negative one such as -1 has all its high bits set and would be
// taken for a half axis, so the queries turn it away first.
float ButtonReading(const GamepadSlot* slot, int32_t code, bool current) {
    if (code & kPadCodeHalfAxis) return HalfAxis(slot, code, current);
    if (code >= slot->buttonCount) return 0;
    return current ? slot->currentButtons[size_t(code)] : slot->previousButtons[size_t(code)];
}

// Whether the code names something that exists (a button below the count,
// or any half-axis code).
bool ButtonExists(const GamepadSlot* slot, int32_t code) {
    // Without this test a missing button, which reads 0, would count as down when the threshold is
    // 0. A half axis passes even if its axis is beyond the count, and then reads 0.
    return (code & kPadCodeHalfAxis) != 0 || code < slot->buttonCount;
}

// ---- option values and the collector ----
//
// Option values may hold arrays and structs that no script value refers to
// any more. One root object, kept in the object container, marks the values
// of every slot that offers options, so the collector never frees what an
// option still holds.

class GamepadOptionRoot;
GamepadOptionRoot* g_optionRoot = nullptr;  // null until a value needs it, or after the collector freed it

class GamepadOptionRoot final : public ZBObjectBase {
public:
    GamepadOptionRoot() : ZBObjectBase(0, VALUE_UNSET) {
        GC_RegisterObject(this);
        kind = OBJECT_KIND_CONTAINER;
    }
    // Only the end of the game's objects frees the root; the arrays and
    // structs the options held go with them, so the options let go of them
    // without touching them.
    ~GamepadOptionRoot() override {
        // A root that is no longer the current one must not disturb values the current root keeps.
        if (g_optionRoot != this) return;
        g_optionRoot = nullptr;
        for (GamepadSlot* slot : g_GamepadOptionSlots) {
            for (GamepadOption& option : slot->options) {
                const uint32_t k = Value_Kind(&option.value);
                // Overwritten, not freed, because what they refer to may already be gone. Strings
                // and numbers hold no such reference and stay.
                if (k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR) Value_InitUndefined(&option.value);
            }
        }
    }
    // The option values are walked only when the base class reports true. A slot has to be in
    // g_GamepadOptionSlots for its options to be reached here.
    bool Mark() override {
        if (!ZBObjectBase::Mark()) return false;
        for (GamepadSlot* slot : g_GamepadOptionSlots) {
            for (GamepadOption& option : slot->options) GC_MarkValue(&option.value);
        }
        return true;
    }
    void Free(bool keepSmallMap) override {
        ZBObjectBase::Free(keepSmallMap);
        // The root is made with new and deletes itself, so nothing may use it after this call. The
        // destructor then clears g_optionRoot.
        delete this;
    }
    void FreeToList(bool keepSmallMap, DecrefList* list) override {
        ZBObjectBase::FreeToList(keepSmallMap, list);
        delete this;
    }
};

// The root, made when the collector runs and there is none, and kept in the
// current object container (a new game makes a new container).
GamepadOptionRoot* EnsureOptionRoot() {
    if (!g_GCEnabled || g_ObjectContainer == nullptr) return nullptr;
    if (g_optionRoot == nullptr) g_optionRoot = new GamepadOptionRoot();
    // Done on each call and not only for a new root, since the container may have been replaced in
    // between.
    ObjectContainer_Add(g_optionRoot);
    return g_optionRoot;
}

// Empties the values but keeps the options and their names, so they can be found and set again
// afterwards.
void ClearOptions(GamepadSlot* slot) {
    for (GamepadOption& option : slot->options) {
        Value_Free(&option.value);
        // Leaves a valid value behind, so that clearing again, or setting the option, does not
        // free the old one twice.
        Value_InitUndefined(&option.value);
        option.changed = false;
    }
}

// Sizes the current and previous arrays together, so an index valid in one is valid in the other.
// Values below the new size survive and added ones start at 0.
template <class T>
void ResizeTo(std::vector<T>& a, std::vector<T>& b, int32_t n) {
    a.resize(size_t(n), T(0));
    b.resize(size_t(n), T(0));
}

}  // namespace

// ---- the slot table ----

int32_t Gamepad_Count() { return int32_t(g_slots.size()); }

// Null means either an index outside the table or an entry not filled yet; callers cannot tell the
// two apart.
GamepadSlot* Gamepad_Slot(int32_t index) {
    return index >= 0 && index < Gamepad_Count() ? g_slots[size_t(index)] : nullptr;
}

void Gamepad_SetCount(int32_t n) {
    OutputConsole->Output("Attempting to set gamepadcount to %d\n", n);
    if (n < 0) n = 0;
    // Slots below the new count keep their index, and added entries stay null until a slot is set
    // there.
    if (n != Gamepad_Count()) g_slots.resize(size_t(n), nullptr);
}

void Gamepad_SetSlot(int32_t index, GamepadSlot* slot) {
    if (index >= 0 && index < Gamepad_Count()) g_slots[size_t(index)] = slot;
}

// Goes by the index alone, whether or not a slot or a pad is there.
bool Gamepad_IsXInputIndex(int32_t index) { return index >= 0 && index < kXInputSlotCount; }

// ---- slots ----

GamepadSlot* GamepadSlot_New(int32_t buttons, int32_t axes) {
    auto* slot = new GamepadSlot;
    GamepadSlot_ResizeWithHats(slot, buttons, axes, 0);
    return slot;
}

void GamepadSlot_Free(GamepadSlot* slot) {
    if (slot == nullptr) return;
    DetachMapping(slot);
    ClearOptions(slot);
    // The option root walks this list when marking, so a freed slot must not stay in it. The slot
    // table is left alone here, and the caller has to see to its entry.
    std::erase(g_GamepadOptionSlots, slot);
    delete slot;
}

void GamepadSlot_SetConnected(GamepadSlot* slot, bool connected) {
    if (slot == nullptr) return;
    // Polling may call this every frame with the same state; only a change posts an event.
    if (slot->connected != connected) {
        slot->connected = connected;
        PostConnection(slot, connected);
    }
    if (connected) return;
    // Previous values are zeroed with the current ones, so a button held when the pad was lost
    // does not show up as released at a normal threshold. This runs on each call with false, also
    // when the slot was disconnected already.
    std::fill(slot->currentButtons.begin(), slot->currentButtons.end(), 0.0f);
    std::fill(slot->previousButtons.begin(), slot->previousButtons.end(), 0.0f);
    std::fill(slot->currentAxes.begin(), slot->currentAxes.end(), 0.0f);
    std::fill(slot->previousAxes.begin(), slot->previousAxes.end(), 0.0f);
    std::fill(slot->currentHats.begin(), slot->currentHats.end(), 0);
    std::fill(slot->previousHats.begin(), slot->previousHats.end(), 0);
    ClearOptions(slot);
}

void GamepadSlot_SetDescription(GamepadSlot* slot, const char* text) {
    if (slot == nullptr || text == nullptr) return;
    // Text longer than the limit is cut, and the comparison uses the cut length, so the same long
    // name does not cause a new assignment.
    const size_t n = strnlen(text, kGamepadDescriptionMax);
    if (slot->description.compare(0, std::string::npos, text, n) != 0) slot->description.assign(text, n);
}

void GamepadSlot_SetGUID(GamepadSlot* slot, const uint8_t guid[16]) {
    // The old mapping is let go before the lookup, so a GUID that matches nothing leaves the slot
    // without one and not with that of the previous device.
    DetachMapping(slot);
    slot->guid = GamepadGuid_ToText(guid);
    slot->mapping = GamepadMappings_FindByGUID(guid);
    // Where the database has no line, SDL's own table may know the device;
    // that mapping is the slot's own.
    if (slot->mapping == nullptr) slot->mapping = GamepadMapping_FromSystem(guid);
    if (slot->mapping == nullptr) Console_Printf("No gamepad mapping found for GUID %s\n", slot->guid.c_str());
}

// Text that does not parse leaves the slot with no mapping, as the former one has been dropped by
// then. The GUID is unchanged.
void GamepadSlot_TestMapping(GamepadSlot* slot, const char* text) {
    DetachMapping(slot);
    slot->mapping = GamepadMapping_Parse(text);
}

// The database keeps its entry. A polled device without a mapping delivers its buttons, axes and
// hats in raw order.
void GamepadSlot_RemoveMapping(GamepadSlot* slot) { DetachMapping(slot); }

bool GamepadSlot_GetMappingString(const GamepadSlot* slot, std::string* out) {
    if (slot->mapping == nullptr) return false;
    *out = GamepadMapping_ToString(slot->mapping);
    return true;
}

void GamepadSlot_Update(GamepadSlot* slot, const float* buttons, const float* axes) {
    // Has to come before the new values are stored, or a press could not be told from a held
    // button. A null array leaves its current values, so previous equals current and no edge is
    // seen. The arrays must hold at least buttonCount and axisCount values, so a slot is resized
    // before it is updated.
    slot->previousButtons = slot->currentButtons;
    slot->previousAxes = slot->currentAxes;
    if (buttons != nullptr) std::copy(buttons, buttons + slot->buttonCount, slot->currentButtons.begin());
    if (axes != nullptr) std::copy(axes, axes + slot->axisCount, slot->currentAxes.begin());
}

void GamepadSlot_UpdateWithHats(GamepadSlot* slot, const float* buttons, const float* axes, const int32_t* hats) {
    GamepadSlot_Update(slot, buttons, axes);
    slot->previousHats = slot->currentHats;
    if (hats != nullptr) std::copy(hats, hats + slot->hatCount, slot->currentHats.begin());
}

void GamepadSlot_Resize(GamepadSlot* slot, int32_t buttons, int32_t axes) {
    // An unchanged count leaves the arrays alone, which makes it cheap to call before every
    // update. Counts must not be negative, since they are converted to size_t.
    if (buttons != slot->buttonCount) {
        ResizeTo(slot->currentButtons, slot->previousButtons, buttons);
        slot->buttonCount = buttons;
    }
    if (axes != slot->axisCount) {
        ResizeTo(slot->currentAxes, slot->previousAxes, axes);
        slot->axisCount = axes;
    }
}

void GamepadSlot_ResizeWithHats(GamepadSlot* slot, int32_t buttons, int32_t axes, int32_t hats) {
    GamepadSlot_Resize(slot, buttons, axes);
    if (hats != slot->hatCount) {
        ResizeTo(slot->currentHats, slot->previousHats, hats);
        slot->hatCount = hats;
    }
}

void GamepadSlot_SetVibration(GamepadSlot* slot, float left, float right) {
    // Only stores the strengths: 1.5 becomes 1 and -0.2 becomes 0.
    slot->vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    slot->vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

// Names match without regard to case. The pointer leads into the slot's own vector and holds only
// while no options are added or removed.
GamepadOption* GamepadSlot_FindOption(GamepadSlot* slot, const char* name) {
    if (slot == nullptr || name == nullptr) return nullptr;
    for (GamepadOption& option : slot->options) {
        if (strcasecmp(option.name.c_str(), name) == 0) return &option;
    }
    return nullptr;
}

bool GamepadSlot_SetOption(GamepadSlot* slot, const char* name, const RValue* value) {
    GamepadOption* option = GamepadSlot_FindOption(slot, name);
    // Only options the slot already offers can be set; an unknown name does not create one.
    if (option == nullptr) return false;
    // The copy's write barrier goes to the root that marks the options.
    GamepadOptionRoot* root = EnsureOptionRoot();
    // Without a collector or an object container there is no root, and the copy is made without
    // one. The push and the pop depend on the same test, which keeps the stack balanced.
    if (root != nullptr) RootStack_Push(root);
    RValue copy;
    Value_CopyInto(&copy, value);
    if (root != nullptr) RootStack_Pop(1);
    // Freed only after the copy is made, because the new value may refer to the same array or
    // struct as the old one.
    Value_Free(&option->value);
    option->value = copy;
    option->changed = true;
    return true;
}

// ---- queries ----

bool GamepadSlot_ButtonDown(const GamepadSlot* slot, int32_t code) {
    if (code < 0 || !ButtonExists(slot, code)) return false;
    // A reading equal to the threshold counts as down.
    return ButtonReading(slot, code, true) >= slot->buttonThreshold;
}

bool GamepadSlot_ButtonPressed(const GamepadSlot* slot, int32_t code) {
    if (code < 0 || !ButtonExists(slot, code)) return false;
    const float t = slot->buttonThreshold;
    // True only for the update that crosses the threshold: at 0.5, going from 0.2 to 0.7 is a
    // press, while 0.7 to 0.8 is not.
    return ButtonReading(slot, code, true) >= t && ButtonReading(slot, code, false) < t;
}

bool GamepadSlot_ButtonReleased(const GamepadSlot* slot, int32_t code) {
    if (code < 0 || !ButtonExists(slot, code)) return false;
    const float t = slot->buttonThreshold;
    // The reverse crossing, such as 0.7 to 0.2 at a threshold of 0.5. One button cannot be pressed
    // and released in the same update.
    return ButtonReading(slot, code, true) < t && ButtonReading(slot, code, false) >= t;
}

float GamepadSlot_ButtonValue(const GamepadSlot* slot, int32_t code) {
    return code < 0 ? 0.0f : ButtonReading(slot, code, true);
}

float GamepadSlot_AxisValue(const GamepadSlot* slot, int32_t code) {
    if (code < 0) return 0;
    // Here the half-axis flag marks a button read as an axis; its value is returned without dead
    // zone or negation.
    if (code & kPadCodeHalfAxis) {
        const int32_t button = code & ~kPadCodeHalfAxis;
        return button < slot->buttonCount ? slot->currentButtons[size_t(button)] : 0.0f;
    }
    const int32_t axis = code & ~kPadCodeNegateAxis;
    if (axis >= slot->axisCount) return 0;
    const float v = slot->currentAxes[size_t(axis)];
    const float d = slot->axisDeadzone;
    float out = v;
    // With a dead zone of 0 the raw value goes through unchanged.
    if (d > 0) {
        const float magnitude = fabsf(v);
        if (magnitude < d) {
            out = 0;
        } else if (d >= 1) {
            // Handled apart because the formula below would divide by zero at a dead zone of 1.
            out = v < 0 ? -1.0f : 1.0f;
        } else {
            // Stretches what lies beyond the dead zone back to the full range, so the value starts
            // from 0 at the edge without a jump. With a dead zone of 0.2, -0.6 gives (0.6 - 0.2) /
            // 0.8 = 0.5, and so -0.5; a full 1 stays 1.
            out = copysignf((magnitude - d) / (1 - d), v);
        }
    }
    return (code & kPadCodeNegateAxis) ? -out : out;
}

int32_t GamepadSlot_HatValue(const GamepadSlot* slot, int32_t hat) {
    return hat >= 0 && hat < slot->hatCount ? slot->currentHats[size_t(hat)] : 0;
}

// The arrays keep their size while a pad is away, so the three counts are masked by the connected
// flag.
int32_t GamepadSlot_ButtonCount(const GamepadSlot* slot) { return slot->connected ? slot->buttonCount : 0; }
int32_t GamepadSlot_AxisCount(const GamepadSlot* slot) { return slot->connected ? slot->axisCount : 0; }
int32_t GamepadSlot_HatCount(const GamepadSlot* slot) { return slot->connected ? slot->hatCount : 0; }

// ---- translation of game-code constants ----

int32_t Gamepad_TranslateButton(int32_t index, int32_t code) {
    // Small numbers are raw codes already and pass unchanged, negative ones included; the queries
    // reject those later.
    if (code <= 0x7FFF) return code;
    const bool xinput = Gamepad_IsXInputIndex(index);
    if (code >= gp_face1 && code <= gp_padr) {
        // The table lookup relies on the sixteen constants being consecutive. gp_face1 gives 12 on
        // an XInput index and 0 on any other.
        return xinput ? kXInputButtonCodes[code - gp_face1] : code - gp_face1;
    }
    // The extra buttons follow the sixteen standard ones, so gp_extra1 becomes 16. An XInput slot
    // has none, and -1 makes each query answer false or 0.
    if (code >= gp_extra1 && code <= gp_extra12) return xinput ? -1 : 16 + (code - gp_extra1);
    return xinput ? -1 : code;
}

int32_t Gamepad_TranslateAxis(int32_t index, int32_t code) {
    if (code <= 0x7FFF) return code;
    const bool xinput = Gamepad_IsXInputIndex(index);
    if (code >= gp_axislh && code <= gp_axisrv) {
        return xinput ? kXInputAxisCodes[code - gp_axislh] : code - gp_axislh;
    }
    return xinput ? 0 : code;
}

// Announces pads that are connected already without changing their state, which a repeated call to
// set them connected would not do.
void Gamepad_PostDiscoveredAll() {
    for (GamepadSlot* slot : g_slots) {
        if (slot != nullptr && slot->connected) PostConnection(slot, true);
    }
}
