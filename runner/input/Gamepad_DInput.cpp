// Controllers that are not XInput pads, at gamepad indices 4..11: enumerated,
// given a database GUID and through it a mapping into the standard layout,
// polled once per frame, and rescanned when devices come or go.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/input/Gamepad.h"
#include "runner/input/GamepadMapping.h"
#include "runner/os/Gamepad.h"
#include "runner/run/CommandLine.h"

namespace {

// Room a DirectInput-style slot is made with, before a device sizes it.
constexpr int32_t kSlotButtons = 128;
constexpr int32_t kSlotAxes = 40;
// Devices of this vendor are never taken.
constexpr uint32_t kVendorExcluded = 0x0531;
// Bus byte of database GUIDs for USB devices; 5 when the ids are unknown.
constexpr uint8_t kBusUsb = 3;
constexpr uint8_t kBusUnknownIds = 5;
constexpr uint32_t kVendorNintendo = 0x057E;
constexpr uint32_t kProductSwitchPro = 0x2009;
constexpr uint32_t kProductJoyConGrip = 0x200E;
// Point-of-view value to direction bits, by eighths of a turn from up.
constexpr int32_t kPovDirections[8] = {1, 3, 2, 6, 4, 12, 8, 9};

struct DeviceRecord {
    DeviceRecord* next = nullptr;
    uint8_t instanceGuid[16] = {};
    uint8_t sdlGuid[16] = {};
    os::DInputDevice* device = nullptr;
    os::DInputCaps caps{};
    os::DInputState state{};
    std::string instanceName, productName;
    GamepadSlot* slot = nullptr;  // null: no slot free; never polled
};

bool g_libraryLoaded = false;
DeviceRecord* g_devices = nullptr;        // newest first
GamepadSlot* g_made[kDInputSlotCount];    // creation order: indices 4..11
std::vector<GamepadSlot*> g_free;         // back is the top

void CreateSlots() {
    g_free.clear();
    for (GamepadSlot*& s : g_made) s = GamepadSlot_New(kSlotButtons, kSlotAxes);
    // The first made on top: devices take indices 4, 5, 6, ... in order.
    for (int32_t i = kDInputSlotCount - 1; i >= 0; --i) g_free.push_back(g_made[i]);
}

GamepadSlot* PopSlot() {
    if (g_free.empty()) return nullptr;
    GamepadSlot* s = g_free.back();
    g_free.pop_back();
    return s;
}

void GiveSlot(DeviceRecord* d, GamepadSlot* slot) {
    d->slot = slot;
    if (slot == nullptr) return;
    GamepadSlot_SetGUID(slot, d->sdlGuid);
    GamepadSlot_SetDescription(slot, slot->mapping != nullptr && slot->mapping->name != nullptr
                                         ? slot->mapping->name
                                         : d->productName.c_str());
}

void FreeRecord(DeviceRecord* d) {
    os::DInput_Unacquire(d->device);
    os::DInput_Release(d->device);
    delete d;
}

// The Switch Pro controller and the Joy-Con charging grip, known by the
// vendor and product a database GUID carries (bytes 4-5 and 8-9, with bytes
// 6-7 and 10-11 zero). The bus, version and driver bytes are left out: they
// vary with the system and the connection, not with the device.
bool SwitchControllerGuid(const uint8_t g[16]) {
    const auto word = [g](int at) { return uint32_t(g[at]) | (uint32_t(g[at + 1]) << 8); };
    if (word(4) != kVendorNintendo || word(6) != 0 || word(10) != 0) return false;
    const uint32_t product = word(8);
    return product == kProductSwitchPro || product == kProductJoyConGrip;
}

// The device filter and its record: null when the device is left out or
// cannot be set up.
DeviceRecord* Admit(const os::DInputDeviceInstance& instance) {
    if (!instance.hid) return nullptr;
    os::DInputDevice* device = os::DInput_CreateDevice(instance.instanceGuid);
    if (device == nullptr) return nullptr;
    char path[512] = {};
    uint32_t vidPid = 0;
    const bool idsRead = os::DInput_GetPath(device, path, sizeof path) == os::kDIOk &&
                         os::DInput_GetVidPid(device, &vidPid) == os::kDIOk;
    if (!idsRead) vidPid = 0;
    const uint32_t vendor = vidPid & 0xFFFF, product = vidPid >> 16;
    std::string upper(path);
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    bool drop = false;
    if (idsRead) {
        drop = vendor == kVendorExcluded || upper.find("IG_") != std::string::npos || instance.xinputStyle;
    }
    uint8_t guid[16];
    DInput_SdlGuid(instance.productGuid, vendor, product, guid);
    os::DInputCaps caps{};
    if (drop || SwitchControllerGuid(guid) || os::DInput_GetCapabilities(device, &caps) != os::kDIOk) {
        os::DInput_Release(device);
        return nullptr;
    }
    auto* d = new DeviceRecord;
    memcpy(d->instanceGuid, instance.instanceGuid, 16);
    memcpy(d->sdlGuid, guid, 16);
    d->device = device;
    d->caps = caps;
    d->instanceName = instance.instanceName;
    d->productName = instance.productName;
    return d;
}

bool Enumerate(std::vector<os::DInputDeviceInstance>* out) {
    return os::DInput_EnumDevices(
        [](const os::DInputDeviceInstance* instance, void* user) {
            static_cast<std::vector<os::DInputDeviceInstance>*>(user)->push_back(*instance);
            return true;
        },
        out);
}

bool Listed(const std::vector<os::DInputDeviceInstance>& list, const uint8_t guid[16]) {
    for (const os::DInputDeviceInstance& i : list) {
        if (memcmp(i.instanceGuid, guid, 16) == 0) return true;
    }
    return false;
}

DeviceRecord* FindDevice(const uint8_t guid[16]) {
    for (DeviceRecord* d = g_devices; d != nullptr; d = d->next) {
        if (memcmp(d->instanceGuid, guid, 16) == 0) return d;
    }
    return nullptr;
}

int32_t HatBits(uint32_t pov) {
    if ((pov & 0xFFFF) == 0xFFFF) return 0;
    return kPovDirections[((pov + 2250) % 36000) / 4500];
}

void DecodeMapped(DeviceRecord* d, const float* axes, const float* buttons, const int32_t* hats) {
    const GamepadMapping* m = d->slot->mapping;
    const int32_t na = d->caps.axes, nb = d->caps.buttons, nh = d->caps.povs;
    float outButtons[kMappedButtonCount + os::kDIMaxButtons];
    float outAxes[kMappedAxisCount + os::kDIMaxAxes];
    for (int32_t i = 0; i < kMappedButtonCount; ++i) {
        outButtons[i] = getMappedPadValueForMappingInput(m, kMappedButtonElements[i], axes, na, buttons, nb, hats, nh);
    }
    for (int32_t i = 0; i < kMappedAxisCount; ++i) {
        outAxes[i] = getMappedPadValueForMappingInput(m, kMappedAxisElements[i], axes, na, buttons, nb, hats, nh);
    }
    // Raw inputs the mapping leaves free follow the standard layout, in raw order.
    bool used[os::kDIMaxButtons];
    int32_t buttonCount = kMappedButtonCount;
    GamepadMapping_MarkButtons(m, used, nb);
    for (int32_t i = 0; i < nb; ++i) {
        if (!used[i]) outButtons[buttonCount++] = buttons[i];
    }
    int32_t axisCount = kMappedAxisCount;
    GamepadMapping_MarkAxes(m, used, na);
    for (int32_t i = 0; i < na; ++i) {
        if (!used[i]) outAxes[axisCount++] = axes[i];
    }
    GamepadSlot_Resize(d->slot, buttonCount, axisCount);
    GamepadSlot_Update(d->slot, outButtons, outAxes);
}

void PollDevice(DeviceRecord* d) {
    int32_t result = os::DInput_Poll(d->device);
    if (result == os::kDIErrAccessDenied) return;
    if (result != os::kDIOk) {
        do {
            result = os::DInput_Acquire(d->device);
        } while (result == os::kDIErrInputLost);
        if (result == os::kDIErrAccessDenied) return;
    }
    if (result == os::kDIOk) result = os::DInput_GetDeviceState(d->device, &d->state);
    if (result != os::kDIOk) {
        d->state = os::DInputState{};
        GamepadSlot_SetConnected(d->slot, false);
        OutputConsole->Output("Lost device -> %s - %08x\n", d->instanceName.c_str(), uint32_t(result));
        return;
    }
    float axes[os::kDIMaxAxes], buttons[os::kDIMaxButtons];
    int32_t hats[os::kDIMaxPovs];
    for (int32_t i = 0; i < d->caps.axes; ++i) axes[i] = float(d->state.axes[i]) / 1000.0f;
    for (int32_t i = 0; i < d->caps.povs; ++i) hats[i] = HatBits(d->state.povs[i]);
    for (int32_t i = 0; i < d->caps.buttons; ++i) buttons[i] = d->state.buttons[i] != 0 ? 1.0f : 0.0f;
    if (d->slot->mapping != nullptr) {
        DecodeMapped(d, axes, buttons, hats);
    } else {
        GamepadSlot_ResizeWithHats(d->slot, d->caps.buttons, d->caps.axes, d->caps.povs);
        GamepadSlot_UpdateWithHats(d->slot, buttons, axes, hats);
    }
    GamepadSlot_SetConnected(d->slot, true);
}

}  // namespace

void DInput_SdlGuid(const uint8_t productGuid[16], uint32_t vendor, uint32_t product, uint8_t out[16]) {
    if (memcmp(productGuid + 10, "PIDVID", 6) == 0) {
        memset(out, 0, 16);
        out[0] = kBusUsb;
        out[4] = productGuid[0];  // vendor: the low half of the first word
        out[5] = productGuid[1];
        out[6] = productGuid[6];
        out[7] = productGuid[7];
        out[8] = productGuid[2];  // product: the high half
        out[9] = productGuid[3];
    } else {
        memcpy(out, productGuid, 16);
    }
    if (vendor == 0 || product == 0) out[0] = kBusUnknownIds;
}

int32_t DInput_Init() {
    if (g_CommandLine.noDirectInput) {
        Gamepad_InitSlots(0);
        return -1;
    }
    CreateSlots();
    // The joystick layer is linked in, so it cannot be missing; a layer that
    // does not start is the missing-library case (the XInput side reports its
    // library as not found then too): the eight slots exist and stay
    // disconnected. Once started, listing the devices cannot fail.
    g_libraryLoaded = os::Joysticks_Start();
    int32_t count = 0;
    if (g_libraryLoaded) {
        std::vector<os::DInputDeviceInstance> instances;
        Enumerate(&instances);
        for (const os::DInputDeviceInstance& instance : instances) {
            DeviceRecord* d = Admit(instance);
            if (d == nullptr) continue;
            d->next = g_devices;
            g_devices = d;
            ++count;
        }
    }
    Gamepad_InitSlots(kDInputSlotCount);
    return g_libraryLoaded ? count : -1;
}

void DInput_AssignSlots(int32_t firstIndex, int32_t n) {
    int32_t given = 0;
    for (DeviceRecord* d = g_devices; d != nullptr && given < n; d = d->next, ++given) GiveSlot(d, PopSlot());
    for (int32_t i = 0; i < n && i < kDInputSlotCount; ++i) Gamepad_SetSlot(firstIndex + i, g_made[i]);
}

void DInput_Rescan() {
    if (!g_libraryLoaded) return;
    std::vector<os::DInputDeviceInstance> instances;
    if (!Enumerate(&instances)) return;
    // Devices that went give their slots back first, so a pad plugged back
    // in takes its old index.
    for (DeviceRecord** link = &g_devices; *link != nullptr;) {
        DeviceRecord* d = *link;
        if (Listed(instances, d->instanceGuid)) {
            link = &d->next;
            continue;
        }
        *link = d->next;
        if (d->slot != nullptr) {
            GamepadSlot_SetConnected(d->slot, false);
            GamepadSlot_SetDescription(d->slot, "");
            g_free.push_back(d->slot);
        }
        FreeRecord(d);
    }
    for (const os::DInputDeviceInstance& instance : instances) {
        if (FindDevice(instance.instanceGuid) != nullptr) continue;
        DeviceRecord* d = Admit(instance);
        if (d == nullptr) continue;
        GiveSlot(d, PopSlot());
        d->next = g_devices;
        g_devices = d;
    }
}

void DInput_Poll() {
    for (DeviceRecord* d = g_devices; d != nullptr; d = d->next) {
        if (d->slot != nullptr) PollDevice(d);
    }
}

void DInput_Shutdown() {
    while (g_devices != nullptr) {
        DeviceRecord* next = g_devices->next;
        FreeRecord(g_devices);
        g_devices = next;
    }
    // The slots themselves belong to the slot table, which frees them.
    for (GamepadSlot*& s : g_made) s = nullptr;
    g_free.clear();
    if (g_libraryLoaded) os::Joysticks_Stop();
    g_libraryLoaded = false;
}
