// The keyboard and mouse tables themselves, shared by the input module's files
// (poll, recorder, virtual keys, legacy file). Other areas use IO_Main.h.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "runner/input/IO_Main.h"

// The frame copy: what game code reads during a frame.
struct KeyboardState {
    uint8_t keyHeld[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    int32_t currentKey;
    int32_t lastKey;
    int32_t lastChar;
    int32_t typed[kIOTypedMax + 1];  // characters up to a 0
    // Force the any-key subtypes of the keyboard pass; written only by
    // IO_Clear, focus changes and recording playback.
    uint8_t anyKeyPressed;
    uint8_t anyKeyReleased;
    uint8_t anyKeyHeld;
    int32_t keyMap[kIOKeyCount];
    int32_t lastButton[kIODeviceCount];
    int32_t currentButton[kIODeviceCount];
    int32_t windowX[kIODeviceCount];
    int32_t windowY[kIODeviceCount];
    uint8_t buttonHeld[kIODeviceCount * kIOButtonCount];  // index device * 5 + button - 1
    uint8_t buttonPressed[kIODeviceCount * kIOButtonCount];
    uint8_t buttonReleased[kIODeviceCount * kIOButtonCount];
    uint8_t wheelUp[kIODeviceCount];
    uint8_t wheelDown[kIODeviceCount];
    float wheelAmountX[kIODeviceCount];
    float wheelAmountY[kIODeviceCount];
    int32_t mouseX, mouseY;              // client pixels
    int32_t cursorScreenX, cursorScreenY;  // kept for the legacy input file only
    bool mouseLocked;
    int32_t lockWarmUp;
    int32_t mouseDeltaX, mouseDeltaY;
    int32_t previousMouseX, previousMouseY;
    int32_t pollCount;
};

// The message-side copy: written by the window messages as they arrive.
struct MessageState {
    uint8_t keyHeld[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    int32_t lastChar;
    int32_t typed[kIOTypedMax + 1];
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousCurrentKey;
    // Device 0 only.
    int32_t lastButton;
    int32_t currentButton;
    uint8_t buttonHeld[kIOButtonCount];
    uint8_t buttonPressed[kIOButtonCount];
    uint8_t buttonReleased[kIOButtonCount];
    uint8_t wheelUp;
    uint8_t wheelDown;
    float wheelAmountX;
    float wheelAmountY;
    int32_t mouseX, mouseY;
    int32_t buttonBits[kIODeviceCount];          // bit 0: pointer down
    int32_t previousButtonBits[kIODeviceCount];  // at the previous poll
    bool resync;                                 // set at start: the first poll aligns this copy
};

extern KeyboardState g_IOFrame;
extern MessageState g_IOMessage;
// The typed string's length, shared by both copies.
extern int32_t g_IOTypedLength;

// Legacy input file (command line): the whole frame copy, one block per frame.
constexpr int32_t kLegacyBlockSize = 5146;
void Legacy_WriteBlock(uint8_t* out);
void Legacy_ReadBlock(const uint8_t* in);

inline int32_t IO_ButtonIndex(int32_t device, int32_t button) { return device * kIOButtonCount + button - 1; }
