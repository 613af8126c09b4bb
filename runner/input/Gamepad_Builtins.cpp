// The gamepad built-ins: connection and identity, threshold and dead zone,
// button, axis and hat reads, vibration and the mapping database. A first
// argument that names no gamepad leaves the result at its default.
#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/input/Gamepad.h"
#include "runner/input/GamepadMapping.h"
#include "runner/object/Platform.h"

namespace {

// Connects game code to the gamepad slots: a table at the end binds script names to small
// functions that share one signature. Those that take a gamepad index first turn it into a slot
// pointer through a common helper, which also presets the result to 0, and then call the slot
// functions. Button and axis constants are translated for that index before a query, because the
// same constant means a different code on an XInput slot. The bodies ignore the argument count, so
// they rely on the counts given in the table.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args)

// Handed back to game code as the text result, not raised as an error. It also stands for an index
// inside the table whose entry is null.
constexpr const char* kIndexOutOfRange = "device index out of range";

// The slot the first argument names, or null (the result then stays 0).
GamepadSlot* SlotArg(RValue* result, RValue* args, int32_t* index = nullptr) {
    // The index is passed out even when no slot is found.
    const int32_t i = Arg_GetInt32(args, 0);
    Value_SetReal(result, 0);
    if (index != nullptr) *index = i;
    return Gamepad_Slot(i);
}

// As SlotArg, for the built-ins that read or drive devices.
GamepadSlot* DeviceSlotArg(RValue* result, RValue* args, int32_t* index) {
    // Runs before the lookup, so it happens for an index without a slot too.
    Gamepad_WarnNoXInput();
    return SlotArg(result, args, index);
}

void SetFlag(RValue* result, bool on) { Value_SetReal(result, on ? 1.0 : 0.0); }

// The shape shared by the down, pressed and released queries, so one helper can serve all three
// built-ins.
typedef bool (*ButtonQuery)(const GamepadSlot*, int32_t);

void ButtonCheck(RValue* result, RValue* args, ButtonQuery query) {
    int32_t index = 0;
    GamepadSlot* slot = DeviceSlotArg(result, args, &index);
    // The index goes into the translation as well as the lookup: gp_face1 becomes code 12 on an
    // XInput index and code 0 on another. The slot is checked first, so argument 1 is read only
    // when there is a slot to ask.
    if (slot != nullptr) SetFlag(result, query(slot, Gamepad_TranslateButton(index, Arg_GetInt32(args, 1))));
}

// Threshold and dead zone: a value outside [0, 1] is reported and not set.
void SetUnitValue(RValue* result, RValue* args, float GamepadSlot::*field, const char* error) {
    GamepadSlot* slot = SlotArg(result, args);
    if (slot == nullptr) return;
    const float value = Arg_GetFloat(args, 1);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected as
    // well. 0 and 1 themselves are accepted; 1.5 is reported and the old value stays.
    if (!(value >= 0.0f && value <= 1.0f)) {
        Error_ReportRuntime("%s", error);
        return;
    }
    slot->*field = value;
}

// Tells only whether XInput is loaded; pads that come in another way do not change the answer.
KW_BUILTIN(F_IsSupported) { (void)args; SetFlag(result, XInput_IsLoaded()); }
// This is the size of the slot table, with empty and disconnected entries counted in, so it serves
// as the upper bound for a loop over indices.
KW_BUILTIN(F_DeviceCount) { (void)args; Value_SetReal(result, Gamepad_Count()); }

KW_BUILTIN(F_IsConnected) {
    if (GamepadSlot* slot = SlotArg(result, args)) SetFlag(result, slot->connected);
}

KW_BUILTIN(F_GetDescription) {
    GamepadSlot* slot = SlotArg(result, args);
    // Replaces the preset 0, so the caller gets text in either case.
    Value_AssignString(result, slot != nullptr ? slot->description.c_str() : "");
}

KW_BUILTIN(F_GetButtonThreshold) {
    if (GamepadSlot* slot = SlotArg(result, args)) Value_SetReal(result, slot->buttonThreshold);
}

KW_BUILTIN(F_SetButtonThreshold) {
    SetUnitValue(result, args, &GamepadSlot::buttonThreshold, "Button threshold is outside the accepted range");
}

KW_BUILTIN(F_GetAxisDeadzone) {
    if (GamepadSlot* slot = SlotArg(result, args)) Value_SetReal(result, slot->axisDeadzone);
}

KW_BUILTIN(F_SetAxisDeadzone) {
    SetUnitValue(result, args, &GamepadSlot::axisDeadzone, "Axis dead zone is outside the accepted range");
}

KW_BUILTIN(F_ButtonCount) {
    if (GamepadSlot* slot = SlotArg(result, args)) Value_SetReal(result, GamepadSlot_ButtonCount(slot));
}
KW_BUILTIN(F_ButtonCheck) { ButtonCheck(result, args, GamepadSlot_ButtonDown); }
KW_BUILTIN(F_ButtonCheckPressed) { ButtonCheck(result, args, GamepadSlot_ButtonPressed); }
KW_BUILTIN(F_ButtonCheckReleased) { ButtonCheck(result, args, GamepadSlot_ButtonReleased); }

// Gives the reading itself, without the button threshold. A half-axis code comes back as the size
// of the deflection beyond the dead zone, or 0.
KW_BUILTIN(F_ButtonValue) {
    int32_t index = 0;
    if (GamepadSlot* slot = DeviceSlotArg(result, args, &index)) {
        Value_SetReal(result, GamepadSlot_ButtonValue(slot, Gamepad_TranslateButton(index, Arg_GetInt32(args, 1))));
    }
}

KW_BUILTIN(F_AxisCount) {
    if (GamepadSlot* slot = SlotArg(result, args)) Value_SetReal(result, GamepadSlot_AxisCount(slot));
}

KW_BUILTIN(F_AxisValue) {
    int32_t index = 0;
    if (GamepadSlot* slot = DeviceSlotArg(result, args, &index)) {
        Value_SetReal(result, GamepadSlot_AxisValue(slot, Gamepad_TranslateAxis(index, Arg_GetInt32(args, 1))));
    }
}

KW_BUILTIN(F_HatValue) {
    int32_t index = 0;
    if (GamepadSlot* slot = DeviceSlotArg(result, args, &index)) {
        // Hat numbers are used as given; only button and axis constants need translating.
        Value_SetReal(result, GamepadSlot_HatValue(slot, Arg_GetInt32(args, 1)));
    }
}

KW_BUILTIN(F_HatCount) {
    if (GamepadSlot* slot = SlotArg(result, args)) Value_SetReal(result, GamepadSlot_HatCount(slot));
}

KW_BUILTIN(F_RemoveMapping) {
    if (GamepadSlot* slot = SlotArg(result, args)) GamepadSlot_RemoveMapping(slot);
}

KW_BUILTIN(F_TestMapping) {
    if (GamepadSlot* slot = SlotArg(result, args)) GamepadSlot_TestMapping(slot, Arg_GetString(args, 1));
}

KW_BUILTIN(F_GetMapping) {
    GamepadSlot* slot = SlotArg(result, args);
    std::string text;
    // Three outcomes, all of them text: no slot, a slot without a mapping, or the mapping written
    // out as a database line.
    if (slot == nullptr) {
        text = kIndexOutOfRange;
    } else if (!GamepadSlot_GetMappingString(slot, &text)) {
        text = "no mapping";
    }
    Value_AssignString(result, text.c_str());
}

KW_BUILTIN(F_GetGuid) {
    GamepadSlot* slot = SlotArg(result, args);
    // The GUID text stays empty until a GUID has been set on the slot, which is told apart here
    // from a missing slot.
    const char* text = slot == nullptr ? kIndexOutOfRange : slot->guid.empty() ? "none" : slot->guid.c_str();
    Value_AssignString(result, text);
}

KW_BUILTIN(F_SetVibration) {
    int32_t index = 0;
    if (GamepadSlot* slot = DeviceSlotArg(result, args, &index)) {
        GamepadSlot_SetVibration(slot, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
    }
}

KW_BUILTIN(F_Enumerate) { (void)result, (void)args; }

KW_BUILTIN(F_AddMappingFromString) {
    (void)result;
    const char* text = Arg_GetString(args, 0);
    GamepadMapping* mapping = GamepadMapping_Parse(text);
    // A line that does not parse is only reported; nothing is added to the list.
    if (mapping == nullptr) {
        OutputConsole->Output("Unable to parse mapping string - %s\n", text);
        return;
    }
    GamepadMappings_AddFront(mapping);
}

KW_BUILTIN(F_AddMappingFromFile) { Value_SetReal(result, GamepadMappings_LoadFile(Arg_GetString(args, 0))); }

KW_BUILTIN(F_GetHardwareMappings) {
    (void)args;
    Value_AssignString(result, GamepadMappings_AllText().c_str());
}

KW_BUILTIN(F_SetColour) {
    int32_t index = 0;
    DeviceSlotArg(result, args, &index);
    (void)Arg_GetInt32(args, 1);
}

// The option name is taken only from a string argument.
const char* OptionName(RValue* args) {
    // A number or undefined gives null, which the option lookup treats as not found.
    return Value_Kind(&args[1]) == VALUE_STRING ? Arg_GetString(args, 1) : nullptr;
}

KW_BUILTIN(F_SetOption) {
    int32_t index = 0;
    GamepadSlot* slot = DeviceSlotArg(result, args, &index);
    if (slot == nullptr) return;
    const char* name = OptionName(args);
    // The name is tested first; a null name, an unknown name and a failed lookup all end as false
    // with the same console message.
    const bool found = name != nullptr && GamepadSlot_SetOption(slot, name, &args[2]);
    Value_SetBool(result, found ? 1 : 0);
    if (!found) OutputConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", index);
}

KW_BUILTIN(F_GetOption) {
    int32_t index = 0;
    GamepadSlot* slot = DeviceSlotArg(result, args, &index);
    // The helper has already stored 0. It is replaced before the slot check, so a bad index gives
    // undefined, which cannot be mistaken for an option whose value is 0.
    Value_Free(result);
    Value_InitUndefined(result);
    if (slot == nullptr) return;
    const char* name = OptionName(args);
    if (const GamepadOption* option = GamepadSlot_FindOption(slot, name)) {
        Value_CopyInto(result, &option->value);
        return;
    }
    // Reached only with a valid slot; a bad index returns undefined without a message.
    OutputConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", index);
}

#undef KW_BUILTIN

}  // namespace

// Each row is a script name, its function and its argument count. The count has to cover the
// highest argument the function reads: F_SetOption uses args[2], hence 3. Both spellings of the
// colour built-in lead to one function.
void Gamepad_RegisterBuiltins() {
    static const BuiltinRowSpec kRows[] = {
        {"gamepad_is_supported", F_IsSupported, 0},
        {"gamepad_get_device_count", F_DeviceCount, 0},
        {"gamepad_is_connected", F_IsConnected, 1},
        {"gamepad_get_description", F_GetDescription, 1},
        {"gamepad_get_button_threshold", F_GetButtonThreshold, 1},
        {"gamepad_set_button_threshold", F_SetButtonThreshold, 2},
        {"gamepad_get_axis_deadzone", F_GetAxisDeadzone, 1},
        {"gamepad_set_axis_deadzone", F_SetAxisDeadzone, 2},
        {"gamepad_button_count", F_ButtonCount, 1},
        {"gamepad_button_check", F_ButtonCheck, 2},
        {"gamepad_button_check_pressed", F_ButtonCheckPressed, 2},
        {"gamepad_button_check_released", F_ButtonCheckReleased, 2},
        {"gamepad_button_value", F_ButtonValue, 2},
        {"gamepad_axis_count", F_AxisCount, 1},
        {"gamepad_axis_value", F_AxisValue, 2},
        {"gamepad_hat_value", F_HatValue, 2},
        {"gamepad_hat_count", F_HatCount, 1},
        {"gamepad_remove_mapping", F_RemoveMapping, 1},
        {"gamepad_test_mapping", F_TestMapping, 2},
        {"gamepad_get_mapping", F_GetMapping, 1},
        {"gamepad_get_guid", F_GetGuid, 1},
        {"gamepad_set_vibration", F_SetVibration, 3},
        {"gamepad_enumerate", F_Enumerate, 0},
        {"gamepad_add_hardware_mapping_from_string", F_AddMappingFromString, 1},
        {"gamepad_add_hardware_mapping_from_file", F_AddMappingFromFile, 1},
        {"gamepad_get_hardware_mappings", F_GetHardwareMappings, 0},
        {"gamepad_set_color", F_SetColour, 2},
        {"gamepad_set_colour", F_SetColour, 2},
        {"gamepad_set_option", F_SetOption, 3},
        {"gamepad_get_option", F_GetOption, 2},
    };
    Builtin_RegisterRows(kRows);
    // The mapping list is filled along with the registration, so a GUID lookup that is to see the
    // filled list has to come after this call.
    GamepadMappings_Fill();
}
