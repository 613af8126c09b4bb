// Virtual game pads for tests and benchmarks (tests/support/VirtualPads.h).
#include "tests/support/VirtualPads.h"

#include <SDL.h>

#include <vector>

#include "runner/os/Gamepad.h"

namespace padtest {

namespace {

// Keeps test pads in a table of slots, where a pad's handle is its slot number. Attaching starts
// the joystick library, registers a virtual joystick with SDL and opens it so that the setters can
// feed it values; detaching undoes those steps. Motor speeds come the other way, from SDL through
// the rumble callback into the slot, where the test reads them. A slot with used false is free and
// its other fields mean nothing.
struct VirtualPad {
    bool used;
    SDL_Joystick* joystick;  // opened so values can be set
    SDL_JoystickID id;
    uint16_t low, high;  // last motor speeds sent
    int changes;
};
std::vector<VirtualPad> g_virtual;

// The device index of a joystick instance; -1 when it is gone.
int IndexOf(SDL_JoystickID id) {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
}

// Takes the pointer by reference and clears it, so a second call on the same variable closes
// nothing.
void CloseJoystick(SDL_Joystick*& joystick) {
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    joystick = nullptr;
}

// Gives null for a negative handle, one past the table and one whose slot was detached; the
// callers then do nothing or report failure.
VirtualPad* FindVirtual(int pad) {
    if (pad < 0 || pad >= int(g_virtual.size()) || !g_virtual[size_t(pad)].used) return nullptr;
    return &g_virtual[size_t(pad)];
}

// The user value is the slot number and not a pointer, because growing the table can move its
// elements.
int SDLCALL VirtualRumble(void* user, Uint16 low, Uint16 high) {
    VirtualPad* p = FindVirtual(int(reinterpret_cast<intptr_t>(user)));
    if (p == nullptr) return -1;
    p->low = low;
    p->high = high;
    ++p->changes;
    return 0;
}

}  // namespace

int VirtualPad_Attach(const VirtualPadDesc& desc) {
    if (!os::Joysticks_Start()) return -1;
    // The lowest free slot is reused: with pads 0, 1 and 2 attached and 1 detached, the next pad
    // gets handle 1.
    size_t slot = 0;
    while (slot < g_virtual.size() && g_virtual[slot].used) ++slot;
    if (slot == g_virtual.size()) g_virtual.push_back(VirtualPad{});
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = Uint16(desc.gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN);
    d.naxes = Uint16(desc.axes);
    d.nbuttons = Uint16(desc.buttons);
    d.nhats = Uint16(desc.hats);
    d.vendor_id = desc.vendor;
    d.product_id = desc.product;
    d.name = desc.name;
    d.userdata = reinterpret_cast<void*>(intptr_t(slot));
    d.Rumble = VirtualRumble;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (j == nullptr) {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        // A failed attach gives back the start made above, so starts and stops stay paired.
        os::Joysticks_Stop();
        return -1;
    }
    g_virtual[slot] = VirtualPad{true, j, SDL_JoystickInstanceID(j), 0, 0, 0};
    return int(slot);
}

void VirtualPad_SetAxis(int pad, int axis, int16_t value) {
    if (VirtualPad* p = FindVirtual(pad)) SDL_JoystickSetVirtualAxis(p->joystick, axis, value);
}

void VirtualPad_SetButton(int pad, int button, bool down) {
    if (VirtualPad* p = FindVirtual(pad)) SDL_JoystickSetVirtualButton(p->joystick, button, down ? 1 : 0);
}

void VirtualPad_SetHat(int pad, int hat, uint8_t value) {
    if (VirtualPad* p = FindVirtual(pad)) SDL_JoystickSetVirtualHat(p->joystick, hat, value);
}

bool VirtualPad_Rumble(int pad, uint16_t* low, uint16_t* high, int* changes) {
    VirtualPad* p = FindVirtual(pad);
    if (p == nullptr) return false;
    *low = p->low;
    *high = p->high;
    *changes = p->changes;
    return true;
}

bool SystemMapping_Add(const char* line) { return SDL_GameControllerAddMapping(line) >= 0; }

void VirtualPad_Detach(int pad) {
    VirtualPad* p = FindVirtual(pad);
    if (p == nullptr) return;
    CloseJoystick(p->joystick);
    // The device index is looked up now, since indices shift as devices come and go while the
    // instance id stays.
    const int index = IndexOf(p->id);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    *p = VirtualPad{};
    os::Joysticks_Stop();
}

int VirtualPad_Count() {
    int n = 0;
    for (const VirtualPad& p : g_virtual) n += p.used ? 1 : 0;
    return n;
}

bool JoystickLibraryRunning() { return SDL_WasInit(SDL_INIT_JOYSTICK) != 0; }

}  // namespace padtest
