#include "runner/input/IO_Main.h"

#include <string.h>

#include "runner/input/Gamepad.h"
#include "runner/input/IO_Internal.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/input/InputRecorder.h"
#include "runner/object/Instance.h"
#include "runner/run/Window.h"

InputServices g_InputServices = {};
KeyboardState g_IOFrame = {};
MessageState g_IOMessage = {};
int32_t g_IOTypedLength = 0;

void Keyboard_ReleaseSyntheticKeys();
bool Keyboard_SyntheticHeld(int32_t key);

namespace {

// Shift keys that never arrive as messages: the OS is asked for them at each
// poll, and a side the program sent itself (keyboard_key_press), which the OS
// never sees, counts as down until the program lets it go.
constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyLeftShift = 160;
constexpr int32_t kKeyRightShift = 161;
// A press with this many characters typed first cuts the string to its last one.
constexpr int32_t kTypedCutAt = kIOTypedMax - 1;
constexpr int32_t kCharBackspace = 8;
constexpr int32_t kCharFirstPrintable = 32;
// Polls without a mouse delta after the lock is switched on or off, while the
// cursor settles at the centre.
constexpr int32_t kLockWarmUpPolls = 10;

PointerSlot g_pointers[kIOPointerSlotCount];
FILE* g_legacyFile = nullptr;
bool g_legacyPlayback = false;
// Room for 1024 four-byte characters and a terminator.
char g_typedText[kIOTypedMax * 4 + 1];

bool KeyInRange(int32_t key) { return key >= 0 && key < kIOKeyCount; }
bool DeviceInRange(int32_t device) { return device >= 0 && device < kIODeviceCount; }
bool ButtonInRange(int32_t button) { return button >= 1 && button <= kIOButtonCount; }

int32_t MappedKey(int32_t key) { return KeyInRange(key) ? g_IOFrame.keyMap[key] : key; }

void ClearTyped() {
    g_IOTypedLength = 0;
    g_IOFrame.typed[0] = 0;
    g_IOMessage.typed[0] = 0;
}

void ClearKeyTables() {
    memset(g_IOFrame.keyHeld, 0, sizeof g_IOFrame.keyHeld);
    memset(g_IOFrame.keyPressed, 0, sizeof g_IOFrame.keyPressed);
    memset(g_IOFrame.keyReleased, 0, sizeof g_IOFrame.keyReleased);
    memset(g_IOMessage.keyHeld, 0, sizeof g_IOMessage.keyHeld);
    memset(g_IOMessage.keyPressed, 0, sizeof g_IOMessage.keyPressed);
    memset(g_IOMessage.keyReleased, 0, sizeof g_IOMessage.keyReleased);
}

void ClearKeyValues() {
    g_IOFrame.currentKey = g_IOFrame.lastKey = g_IOFrame.lastChar = 0;
    g_IOMessage.currentKey = g_IOMessage.lastKey = g_IOMessage.lastChar = 0;
    g_IOMessage.previousCurrentKey = 0;
    g_IOFrame.anyKeyPressed = g_IOFrame.anyKeyReleased = g_IOFrame.anyKeyHeld = 0;
}

// Device 0's buttons, button bit and wheel flags in both copies.
void ClearDevice0() {
    g_IOFrame.lastButton[0] = g_IOFrame.currentButton[0] = 0;
    g_IOMessage.lastButton = g_IOMessage.currentButton = 0;
    for (int32_t b = 1; b <= kIOButtonCount; ++b) {
        const int32_t i = IO_ButtonIndex(0, b);
        g_IOFrame.buttonHeld[i] = g_IOFrame.buttonPressed[i] = g_IOFrame.buttonReleased[i] = 0;
        g_IOMessage.buttonHeld[b - 1] = g_IOMessage.buttonPressed[b - 1] = g_IOMessage.buttonReleased[b - 1] = 0;
    }
    g_IOMessage.buttonBits[0] = 0;
    g_IOFrame.wheelUp[0] = g_IOFrame.wheelDown[0] = 0;
    g_IOMessage.wheelUp = g_IOMessage.wheelDown = 0;
}

void Resync() {
    g_IOMessage.lastChar = g_IOFrame.lastChar;
    memcpy(g_IOMessage.typed, g_IOFrame.typed, sizeof g_IOMessage.typed);
    g_IOMessage.lastKey = g_IOFrame.lastKey;
    g_IOMessage.currentKey = g_IOFrame.currentKey;
    memcpy(g_IOMessage.keyHeld, g_IOFrame.keyHeld, sizeof g_IOMessage.keyHeld);
    memcpy(g_IOMessage.keyPressed, g_IOFrame.keyPressed, sizeof g_IOMessage.keyPressed);
    memcpy(g_IOMessage.keyReleased, g_IOFrame.keyReleased, sizeof g_IOMessage.keyReleased);
    g_IOMessage.lastButton = g_IOFrame.lastButton[0];
    g_IOMessage.currentButton = g_IOFrame.currentButton[0];
    for (int32_t b = 1; b <= kIOButtonCount; ++b) {
        const int32_t i = IO_ButtonIndex(0, b);
        g_IOMessage.buttonHeld[b - 1] = g_IOFrame.buttonHeld[i];
        g_IOMessage.buttonReleased[b - 1] = g_IOFrame.buttonReleased[i];
        g_IOMessage.buttonPressed[b - 1] = g_IOFrame.buttonPressed[i];
    }
    g_IOMessage.wheelUp = g_IOFrame.wheelUp[0];
    g_IOMessage.wheelDown = g_IOFrame.wheelDown[0];
    g_IOMessage.wheelAmountX = g_IOFrame.wheelAmountX[0];
    g_IOMessage.wheelAmountY = g_IOFrame.wheelAmountY[0];
    g_IOMessage.resync = false;
}

void UpdateShiftKey(int32_t key) {
    const bool down =
        (g_InputServices.osKeyDown != nullptr && g_InputServices.osKeyDown(key)) || Keyboard_SyntheticHeld(key);
    const uint8_t changed = (down ? 1 : 0) != g_IOFrame.keyHeld[key] ? 1 : 0;
    if (down && g_IOMessage.keyHeld[kKeyShift] == 1) {
        g_IOMessage.keyHeld[key] = 1;
        g_IOMessage.keyReleased[key] = 0;
        g_IOMessage.keyPressed[key] = changed;
    } else {
        g_IOMessage.keyHeld[key] = 0;
        g_IOMessage.keyPressed[key] = 0;
        g_IOMessage.keyReleased[key] = changed;
    }
}

void UpdateMouseLock() {
    KeyboardState& f = g_IOFrame;
    if (f.mouseLocked) {
        const int32_t cx = (g_InputServices.clientWidth != nullptr ? g_InputServices.clientWidth() : 0) / 2;
        const int32_t cy = (g_InputServices.clientHeight != nullptr ? g_InputServices.clientHeight() : 0) / 2;
        if (f.lockWarmUp > 0) {
            --f.lockWarmUp;
            f.mouseDeltaX = f.mouseDeltaY = 0;
        } else {
            f.mouseDeltaX = f.mouseX - cx;
            f.mouseDeltaY = f.mouseY - cy;
        }
        if (g_InputServices.setMousePosition != nullptr) g_InputServices.setMousePosition(cx, cy);
    } else {
        f.mouseDeltaX = f.mouseX - f.previousMouseX;
        f.mouseDeltaY = f.mouseY - f.previousMouseY;
    }
    f.previousMouseX = f.mouseX;
    f.previousMouseY = f.mouseY;
}

void CloseLegacyFile() {
    if (g_legacyFile != nullptr) fclose(g_legacyFile);
    g_legacyFile = nullptr;
    g_legacyPlayback = false;
}

// Appends the UTF-8 form of one code point; gives the bytes written.
int32_t EncodeUtf8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | ((c >> 18) & 0x07));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// The next code point of UTF-8 text; a malformed byte is taken as it is.
// The window's point mapping reads the mouse and touch positions from here.
void DeviceWindowPosition(int device, int32_t* x, int32_t* y) {
    *x = Input_GetDeviceWindowX(device);
    *y = Input_GetDeviceWindowY(device);
}

uint32_t DecodeUtf8(const unsigned char** p) {
    const unsigned char* s = *p;
    uint32_t c = s[0];
    int32_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) c &= 0x3F >> extra;
    int32_t i = 1;
    for (; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) break;
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (i <= extra) {  // cut short: the lead byte alone
        c = s[0];
        i = 1;
    }
    *p = s + i;
    return c;
}

}  // namespace

PointerSlot* IO_PointerSlots() { return g_pointers; }
int32_t* IO_DeviceButtonBits() { return g_IOMessage.buttonBits; }

void IO_SetDeviceWindowPosition(int32_t device, int32_t x, int32_t y) {
    if (!DeviceInRange(device)) return;
    g_IOFrame.windowX[device] = x;
    g_IOFrame.windowY[device] = y;
}

// ---- message handlers ----

void IO_OnKeyDown(int32_t key, int32_t /*modifiers*/, bool repeat) {
    const int32_t k = MappedKey(key);
    if (!KeyInRange(k)) return;
    MessageState& m = g_IOMessage;
    m.previousCurrentKey = m.currentKey;
    m.currentKey = k;
    m.lastKey = k;
    if (m.keyHeld[k] != 1 && !repeat) m.keyPressed[k] = 1;
    m.keyHeld[k] = 1;
}

void IO_OnKeyUp(int32_t key, int32_t /*modifiers*/) {
    const int32_t k = MappedKey(key);
    if (!KeyInRange(k)) return;
    MessageState& m = g_IOMessage;
    if (k == m.currentKey) {
        const int32_t previous = m.previousCurrentKey;
        if (KeyInRange(previous) && m.keyHeld[previous] == 1 && previous != k) {
            m.currentKey = previous;
        } else {
            m.currentKey = 0;
        }
    }
    if (m.keyHeld[k] != 0) {
        m.keyHeld[k] = 0;
        m.keyReleased[k] = 1;
    }
}

// The window layer gives each typed character whole, as one code point, also
// outside the Basic Multilingual Plane. It is kept whole: split into UTF-16
// units, keyboard_lastchar would read a lone surrogate (text that is no UTF-8)
// and the cut at 1023 characters could part a pair. Units arriving one by one
// still work: the typed text joins a pair when it is read.
void IO_OnChar(int32_t ch) {
    if (g_InputServices.overlayAddChar != nullptr) g_InputServices.overlayAddChar(ch);
    MessageState& m = g_IOMessage;
    m.lastChar = ch;
    int32_t& length = g_IOTypedLength;
    if (length >= kTypedCutAt) {
        m.typed[0] = m.typed[length - 1];
        length = 1;
    }
    if (ch == kCharBackspace) {
        if (length > 0) --length;
    } else if (ch >= kCharFirstPrintable) {
        m.typed[length++] = ch;
    }
    m.typed[length] = 0;
}

void IO_OnMouseButtonDown(int32_t button, int32_t x, int32_t y) {
    if (!ButtonInRange(button)) return;
    MessageState& m = g_IOMessage;
    m.lastButton = m.currentButton = button;
    if (!m.buttonHeld[button - 1]) m.buttonPressed[button - 1] = 1;
    m.buttonHeld[button - 1] = 1;
    if (button != 1) return;
    for (int32_t i = 0; i < kIODeviceCount; ++i) {
        if (g_pointers[i].state >= 0) {
            g_pointers[i] = PointerSlot{kPointerJustDown, x, y, g_pointers[i].reserved, 0};
            m.buttonBits[i] = 1;
            return;
        }
    }
}

void IO_OnMouseButtonUp(int32_t button, int32_t x, int32_t y) {
    if (!ButtonInRange(button)) return;
    MessageState& m = g_IOMessage;
    m.currentButton = 0;
    m.buttonHeld[button - 1] = 0;
    m.buttonPressed[button - 1] = 0;
    m.buttonReleased[button - 1] = 1;
    if (button != 1) return;
    for (int32_t i = 0; i < kIODeviceCount; ++i) {
        if (g_pointers[i].pointerId == 0 && g_pointers[i].state < 0) {
            g_pointers[i].x = x;
            g_pointers[i].y = y;
            g_pointers[i].state = 0;
            m.buttonBits[i] &= ~1;
            return;
        }
    }
}

void IO_OnWheelUp() { g_IOMessage.wheelUp = 1; }
void IO_OnWheelDown() { g_IOMessage.wheelDown = 1; }

void IO_OnMouseMove(int32_t x, int32_t y) {
    g_IOMessage.mouseX = x;
    g_IOMessage.mouseY = y;
}

void IO_OnWheelAmount(float horizontal, float vertical) {
    g_IOMessage.wheelAmountX = horizontal;
    g_IOMessage.wheelAmountY = vertical;
}

// ---- frame operations ----

void IO_Init(const char* legacyFile, bool record, bool playback) {
    g_IOFrame = KeyboardState{};
    g_IOMessage = MessageState{};
    IO_VirtualKeyClearTouchCopy();
    ClearTyped();
    ClearKeyValues();
    ClearKeyTables();
    ClearDevice0();
    for (int32_t k = 0; k < kIOKeyCount; ++k) g_IOFrame.keyMap[k] = k;
    g_IOMessage.resync = true;
    for (PointerSlot& p : g_pointers) p = PointerSlot{0, 0, 0, 0, -1};

    CloseLegacyFile();
    if (legacyFile != nullptr && legacyFile[0] != '\0' && (record || playback)) {
        // Unbuffered: a recording stays complete up to the last frame if the game stops.
        g_legacyPlayback = playback;
        g_legacyFile = fopen(legacyFile, playback ? "rb" : "w+b");
        if (g_legacyFile != nullptr) setvbuf(g_legacyFile, nullptr, _IONBF, 0);
    }
    IO_VirtualKeysCreate();
    Joystick_Reset();
    Window_SetDevicePositionSource(DeviceWindowPosition);
}

void IO_Shutdown() {
    Gamepad_Shutdown();
    CloseLegacyFile();
    IO_VirtualKeysFree();
    Keyboard_ReleaseSyntheticKeys();
}

void IO_ApplyWindowInput() {
    KeyboardState& f = g_IOFrame;
    MessageState& m = g_IOMessage;
    if (m.resync) Resync();

    UpdateShiftKey(kKeyLeftShift);
    UpdateShiftKey(kKeyRightShift);

    f.lastChar = m.lastChar;
    memcpy(f.typed, m.typed, sizeof f.typed);
    f.lastKey = m.lastKey;
    f.currentKey = m.currentKey;
    memcpy(f.keyHeld, m.keyHeld, sizeof f.keyHeld);
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        if (m.keyPressed[k]) f.keyPressed[k] = 1;
        if (m.keyReleased[k]) f.keyReleased[k] = 1;
    }

    f.lastButton[0] = m.lastButton;
    f.currentButton[0] = m.currentButton;
    for (int32_t b = 1; b <= kIOButtonCount; ++b) f.buttonHeld[IO_ButtonIndex(0, b)] = m.buttonHeld[b - 1];
    f.wheelUp[0] = m.wheelUp;
    f.wheelDown[0] = m.wheelDown;
    f.wheelAmountX[0] = m.wheelAmountX;
    f.wheelAmountY[0] = m.wheelAmountY;

    if (g_InputServices.cursorScreenPos != nullptr) {
        g_InputServices.cursorScreenPos(&f.cursorScreenX, &f.cursorScreenY);
    }
    f.mouseX = m.mouseX;
    f.mouseY = m.mouseY;

    // The mouse's device: the slot its pointer holds, else 0, unless a touch
    // holds slot 0 (then the mouse has no device this poll).
    int32_t mouseDevice = -1;
    bool mouseHasSlot = false;
    for (int32_t i = 0; i < kIODeviceCount; ++i) {
        if (g_pointers[i].pointerId == 0 && g_pointers[i].state < 0) {
            g_pointers[i].x = f.mouseX;
            g_pointers[i].y = f.mouseY;
            g_pointers[i].state = kPointerMoved;
            mouseDevice = i;
            mouseHasSlot = true;
            break;
        }
    }
    if (!mouseHasSlot) {
        const bool touchHoldsSlot0 = g_pointers[0].state < 0 && g_pointers[0].pointerId != 0;
        mouseDevice = touchHoldsSlot0 ? -1 : 0;
    }
    if (mouseDevice >= 0) {
        f.windowX[mouseDevice] = f.mouseX;
        f.windowY[mouseDevice] = f.mouseY;
        for (int32_t b = 1; b <= kIOButtonCount; ++b) {
            if (m.buttonPressed[b - 1]) f.buttonPressed[IO_ButtonIndex(mouseDevice, b)] = 1;
            if (m.buttonReleased[b - 1]) f.buttonReleased[IO_ButtonIndex(mouseDevice, b)] = 1;
        }
    }

    // Pointer button bits drive the left button of the devices; device 0 is
    // left to the mouse messages while the mouse holds no slot.
    const int32_t firstDevice = (mouseDevice == 0 && !mouseHasSlot) ? 1 : 0;
    for (int32_t d = firstDevice; d < kIODeviceCount; ++d) {
        const int32_t bit = m.buttonBits[d] & 1;
        const int32_t changed = (m.buttonBits[d] ^ m.previousButtonBits[d]) & 1;
        const int32_t i = IO_ButtonIndex(d, 1);
        if (bit) {
            f.buttonHeld[i] = 1;
            if (changed) f.buttonPressed[i] = 1;
        } else {
            f.buttonHeld[i] = 0;
            if (changed) f.buttonReleased[i] = 1;
        }
    }
    memcpy(m.previousButtonBits, m.buttonBits, sizeof m.previousButtonBits);

    memset(m.keyPressed, 0, sizeof m.keyPressed);
    memset(m.keyReleased, 0, sizeof m.keyReleased);
    memset(m.buttonPressed, 0, sizeof m.buttonPressed);
    memset(m.buttonReleased, 0, sizeof m.buttonReleased);
    m.wheelUp = m.wheelDown = 0;
    m.wheelAmountX = m.wheelAmountY = 0;
}

void IO_Poll() {
    KeyboardState& f = g_IOFrame;
    ++f.pollCount;
    memset(f.keyPressed, 0, sizeof f.keyPressed);
    memset(f.keyReleased, 0, sizeof f.keyReleased);
    memset(f.buttonPressed, 0, sizeof f.buttonPressed);
    memset(f.buttonReleased, 0, sizeof f.buttonReleased);
    memset(f.wheelUp, 0, sizeof f.wheelUp);
    memset(f.wheelDown, 0, sizeof f.wheelDown);

    if (g_legacyFile != nullptr && g_legacyPlayback) {
        uint8_t block[kLegacyBlockSize];
        // A block cut short is the end of the file: nothing of it is applied.
        if (fread(block, 1, sizeof block, g_legacyFile) == sizeof block) Legacy_ReadBlock(block);
        return;
    }

    IO_ApplyWindowInput();
    UpdateMouseLock();
    Gamepad_Poll();
    IO_UpdateVirtualKeys();
    if (InputRecorder_IsRecording()) {
        InputRecorder_RecordFrame();
    } else if (InputRecorder_IsPlaying()) {
        InputRecorder_PlayFrame();
    }

    if (g_legacyFile != nullptr) {
        uint8_t block[kLegacyBlockSize];
        Legacy_WriteBlock(block);
        fwrite(block, 1, sizeof block, g_legacyFile);
        fflush(g_legacyFile);
    }
}

// ---- queries and setters ----

bool IO_KeyDown(int32_t key) { return KeyInRange(key) && g_IOFrame.keyHeld[key] != 0; }
bool IO_KeyPressed(int32_t key) { return KeyInRange(key) && g_IOFrame.keyPressed[key] != 0; }
bool IO_KeyReleased(int32_t key) { return KeyInRange(key) && g_IOFrame.keyReleased[key] != 0; }

bool IO_MouseButtonDown(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_IOFrame.buttonHeld[IO_ButtonIndex(device, button)];
}
bool IO_MouseButtonPressed(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_IOFrame.buttonPressed[IO_ButtonIndex(device, button)];
}
bool IO_MouseButtonReleased(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) &&
           g_IOFrame.buttonReleased[IO_ButtonIndex(device, button)];
}
bool IO_MouseWheelUp(int32_t device) { return DeviceInRange(device) && g_IOFrame.wheelUp[device]; }
bool IO_MouseWheelDown(int32_t device) { return DeviceInRange(device) && g_IOFrame.wheelDown[device]; }
float IO_GetWheelAmountX(int32_t device) { return DeviceInRange(device) ? g_IOFrame.wheelAmountX[device] : 0.0f; }
float IO_GetWheelAmountY(int32_t device) { return DeviceInRange(device) ? g_IOFrame.wheelAmountY[device] : 0.0f; }

int32_t IO_GetKey() { return g_IOFrame.currentKey; }
void IO_SetKey(int32_t key) {
    if (KeyInRange(key)) g_IOFrame.currentKey = key;
}

int32_t IO_GetLastKey() { return g_IOFrame.lastKey; }
void IO_SetLastKey(int32_t key) {
    g_IOFrame.lastKey = key;
    g_IOMessage.lastKey = key;
    g_IOMessage.currentKey = 0;
}

int32_t IO_GetLastChar() { return g_IOFrame.lastChar; }
void IO_SetLastChar(int32_t ch) {
    const int32_t value = int8_t(ch & 0xFF);
    g_IOFrame.lastChar = value;
    g_IOMessage.lastChar = value;
}

const char* IO_GetKeyboardString() {
    char* out = g_typedText;
    for (int32_t i = 0; i < kIOTypedMax && g_IOFrame.typed[i] != 0; ++i) {
        uint32_t c = uint32_t(g_IOFrame.typed[i]);
        // A surrogate pair typed as two units becomes one character.
        const uint32_t next = i + 1 < kIOTypedMax ? uint32_t(g_IOFrame.typed[i + 1]) : 0;
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        }
        out += EncodeUtf8(c, out);
    }
    *out = '\0';
    return g_typedText;
}

void IO_SetKeyboardString(const char* text) {
    int32_t length = 0;
    if (text != nullptr) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        while (*p != 0 && length < kIOTypedMax) g_IOFrame.typed[length++] = int32_t(DecodeUtf8(&p));
    }
    g_IOFrame.typed[length] = 0;
    g_IOTypedLength = length;
    memcpy(g_IOMessage.typed, g_IOFrame.typed, sizeof g_IOMessage.typed);
}


int32_t IO_GetMouseButton(int32_t device) { return DeviceInRange(device) ? g_IOFrame.currentButton[device] : 0; }
void IO_SetMouseButton(int32_t device, int32_t button) {
    if (DeviceInRange(device) && ButtonInRange(button)) g_IOFrame.currentButton[device] = button;
}
int32_t IO_GetMouseLastButton(int32_t device) { return DeviceInRange(device) ? g_IOFrame.lastButton[device] : 0; }
void IO_SetMouseLastButton(int32_t device, int32_t button) {
    if (DeviceInRange(device) && ButtonInRange(button)) g_IOFrame.lastButton[device] = button;
}

int32_t IO_GetKeyMap(int32_t key) { return MappedKey(key); }
void IO_SetKeyMap(int32_t key, int32_t value) {
    if (KeyInRange(key)) g_IOFrame.keyMap[key] = value;
}
void IO_ResetKeyMap() {
    for (int32_t k = 0; k < kIOKeyCount; ++k) g_IOFrame.keyMap[k] = k;
}

void IO_ClearKey(int32_t key) {
    if (!KeyInRange(key)) return;
    g_IOFrame.keyHeld[key] = g_IOFrame.keyPressed[key] = g_IOFrame.keyReleased[key] = 0;
    g_IOMessage.keyHeld[key] = g_IOMessage.keyPressed[key] = g_IOMessage.keyReleased[key] = 0;
}

void IO_ClearMouseButton(int32_t button, int32_t device) {
    if (!ButtonInRange(button) || !DeviceInRange(device)) return;
    const int32_t i = IO_ButtonIndex(device, button);
    g_IOFrame.buttonHeld[i] = g_IOFrame.buttonPressed[i] = g_IOFrame.buttonReleased[i] = 0;
    if (device == 0) {
        g_IOMessage.buttonHeld[button - 1] = g_IOMessage.buttonPressed[button - 1] = 0;
        g_IOMessage.buttonReleased[button - 1] = 0;
    }
    g_IOMessage.buttonBits[device] &= ~(1 << (button - 1));
}

void IO_ClearMouseDevice(int32_t device) {
    if (!DeviceInRange(device)) return;
    for (int32_t b = 1; b <= kIOButtonCount; ++b) {
        const int32_t i = IO_ButtonIndex(device, b);
        g_IOFrame.buttonHeld[i] = g_IOFrame.buttonPressed[i] = g_IOFrame.buttonReleased[i] = 0;
    }
    g_IOFrame.currentButton[device] = g_IOFrame.lastButton[device] = 0;
    g_IOFrame.wheelUp[device] = g_IOFrame.wheelDown[device] = 0;
    g_IOMessage.buttonBits[device] = 0;
    if (device == 0) ClearDevice0();
}

void IO_ClearKeyboard() {
    ClearKeyTables();
    ClearKeyValues();
}

void IO_Clear() {
    ClearTyped();
    ClearKeyValues();
    ClearKeyTables();
    ClearDevice0();
}

void IO_SetMouseLocked(bool locked) {
    if (g_IOFrame.mouseLocked != locked) g_IOFrame.lockWarmUp = kLockWarmUpPolls;
    g_IOFrame.mouseLocked = locked;
}
int32_t IO_GetMouseDeltaX() { return g_IOFrame.mouseDeltaX; }
int32_t IO_GetMouseDeltaY() { return g_IOFrame.mouseDeltaY; }
int32_t IO_GetMouseX() { return g_IOFrame.mouseX; }
int32_t IO_GetMouseY() { return g_IOFrame.mouseY; }

// ---- device positions and the services' fallbacks ----

int32_t Input_GetDeviceWindowX(int32_t device) { return DeviceInRange(device) ? g_IOFrame.windowX[device] : 0; }
int32_t Input_GetDeviceWindowY(int32_t device) { return DeviceInRange(device) ? g_IOFrame.windowY[device] : 0; }
int32_t Input_GetMouseWindowX() { return g_IOFrame.windowX[0]; }
int32_t Input_GetMouseWindowY() { return g_IOFrame.windowY[0]; }

float Input_GetDeviceRoomX(int32_t device) {
    if (!DeviceInRange(device)) return 0.0f;
    float rx, ry;
    Input_WindowToRoom(float(g_IOFrame.windowX[device]), float(g_IOFrame.windowY[device]), &rx, &ry);
    return rx;
}

float Input_GetDeviceRoomY(int32_t device) {
    if (!DeviceInRange(device)) return 0.0f;
    float rx, ry;
    Input_WindowToRoom(float(g_IOFrame.windowX[device]), float(g_IOFrame.windowY[device]), &rx, &ry);
    return ry;
}

void Input_WindowToRoom(float wx, float wy, float* rx, float* ry) {
    *rx = wx;
    *ry = wy;
    if (g_InputServices.windowToRoom != nullptr) g_InputServices.windowToRoom(wx, wy, rx, ry);
}

void Input_WindowToView(int32_t view, float wx, float wy, float* rx, float* ry) {
    *rx = wx;
    *ry = wy;
    if (g_InputServices.windowToView != nullptr) g_InputServices.windowToView(view, wx, wy, rx, ry);
}

int32_t Input_ViewAtPoint(float wx, float wy) {
    return g_InputServices.viewAtPoint != nullptr ? g_InputServices.viewAtPoint(wx, wy) : -1;
}

void Input_WindowToGui(float wx, float wy, float* gx, float* gy) {
    *gx = wx;
    *gy = wy;
    if (g_InputServices.windowToGui != nullptr) g_InputServices.windowToGui(wx, wy, gx, gy);
}

bool Input_CollidePoint(CInstance* inst, float x, float y) {
    if (g_InputServices.collidePoint != nullptr) return g_InputServices.collidePoint(inst, x, y);
    return x >= inst->bboxLeft && x <= inst->bboxRight && y >= inst->bboxTop && y <= inst->bboxBottom;
}

// ---- legacy input file ----

namespace {

struct BlockWriter {
    uint8_t* at;
    void Put(const void* bytes, size_t size) {
        memcpy(at, bytes, size);
        at += size;
    }
};

struct BlockReader {
    const uint8_t* at;
    void Get(void* bytes, size_t size) {
        memcpy(bytes, at, size);
        at += size;
    }
};

}  // namespace

void Legacy_WriteBlock(uint8_t* out) {
    const KeyboardState& f = g_IOFrame;
    BlockWriter w{out};
    w.Put(&f.lastChar, 4);
    w.Put(f.typed, sizeof f.typed);
    w.Put(&f.lastKey, 4);
    w.Put(&f.currentKey, 4);
    w.Put(f.keyHeld, sizeof f.keyHeld);
    w.Put(f.keyReleased, sizeof f.keyReleased);
    w.Put(f.keyPressed, sizeof f.keyPressed);
    w.Put(f.lastButton, sizeof f.lastButton);
    w.Put(f.currentButton, sizeof f.currentButton);
    w.Put(f.buttonHeld, sizeof f.buttonHeld);
    w.Put(f.buttonReleased, sizeof f.buttonReleased);
    w.Put(f.buttonPressed, sizeof f.buttonPressed);
    w.Put(f.wheelUp, sizeof f.wheelUp);
    w.Put(f.wheelDown, sizeof f.wheelDown);
    w.Put(&f.cursorScreenX, 4);
    w.Put(&f.cursorScreenY, 4);
    w.Put(&f.mouseX, 4);
    w.Put(&f.mouseY, 4);
}

void Legacy_ReadBlock(const uint8_t* in) {
    KeyboardState& f = g_IOFrame;
    BlockReader r{in};
    r.Get(&f.lastChar, 4);
    r.Get(f.typed, sizeof f.typed);
    f.typed[kIOTypedMax] = 0;
    r.Get(&f.lastKey, 4);
    r.Get(&f.currentKey, 4);
    r.Get(f.keyHeld, sizeof f.keyHeld);
    r.Get(f.keyReleased, sizeof f.keyReleased);
    r.Get(f.keyPressed, sizeof f.keyPressed);
    r.Get(f.lastButton, sizeof f.lastButton);
    r.Get(f.currentButton, sizeof f.currentButton);
    r.Get(f.buttonHeld, sizeof f.buttonHeld);
    r.Get(f.buttonReleased, sizeof f.buttonReleased);
    r.Get(f.buttonPressed, sizeof f.buttonPressed);
    r.Get(f.wheelUp, sizeof f.wheelUp);
    r.Get(f.wheelDown, sizeof f.wheelDown);
    r.Get(&f.cursorScreenX, 4);
    r.Get(&f.cursorScreenY, 4);
    r.Get(&f.mouseX, 4);
    r.Get(&f.mouseY, 4);
}

static_assert(4 + 4 * (kIOTypedMax + 1) + 8 + 3 * kIOKeyCount + 8 * kIODeviceCount +
                      3 * kIODeviceCount * kIOButtonCount + 2 * kIODeviceCount + 16 ==
                  kLegacyBlockSize,
              "the legacy block layout");
