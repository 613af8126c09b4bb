// Names of events and keyboard subtypes, for error reports and the debugger.
#include <stdio.h>

#include "runner/object/Event_Dispatch.h"
#include "runner/object/Object_Class.h"

namespace {

char g_eventName[512];
char g_keyName[64];

const char* MouseName(int32_t s) {
    static const char* const kButtons[] = {"Left Button",    "Right Button",   "Middle Button",  "No Button",
                                           "Left Pressed",   "Right Pressed",  "Middle Pressed", "Left Released",
                                           "Right Released", "Middle Released", "Mouse Enter",    "Mouse Leave"};
    static const char* const kJoystick1[] = {"Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up",
                                             "Joystick 1 Down"};
    static const char* const kJoystick2[] = {"Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up",
                                             "Joystick 2 Down"};
    static const char* const kJoy1Buttons[] = {"Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3",
                                               "Joystick 1 Button 4", "Joystick 1 Button 5", "Joystick 1 Button 6",
                                               "Joystick 1 Button 7", "Joystick 1 Button 8"};
    static const char* const kJoy2Buttons[] = {"Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3",
                                               "Joystick 2 Button 4", "Joystick 2 Button 5", "Joystick 2 Button 6",
                                               "Joystick 2 Button 7", "Joystick 2 Button 8"};
    static const char* const kGlobal[] = {"Glob Left Button",    "Glob Right Button",   "Glob Middle Button",
                                          "Glob Left Pressed",   "Glob Right Pressed",  "Glob Middle Pressed",
                                          "Glob Left Released",  "Glob Right Released", "Glob Middle Released"};
    if (s >= 0 && s <= 11) return kButtons[s];
    if (s >= 16 && s <= 19) return kJoystick1[s - 16];
    if (s >= 21 && s <= 28) return kJoy1Buttons[s - 21];
    if (s >= 31 && s <= 34) return kJoystick2[s - 31];
    if (s >= 36 && s <= 43) return kJoy2Buttons[s - 36];
    if (s >= 50 && s <= 58) return kGlobal[s - 50];
    if (s == 60) return "Mouse Wheel Up";
    if (s == 61) return "Mouse Wheel Down";
    return "<unknown>";
}

const char* OtherName(int32_t s) {
    static const char* const kFirst[] = {"Outside Room", "Intersect Boundary", "Game Start",  "Game End",
                                         "Room Start",   "Room End",           "No More Lives", "Animation End",
                                         "End Of Path",  "No More Health"};
    static const char* const kUser[] = {"User Defined 0",  "User Defined 1",  "User Defined 2",  "User Defined 3",
                                        "User Defined 4",  "User Defined 5",  "User Defined 6",  "User Defined 7",
                                        "User Defined 8",  "User Defined 9",  "User Defined 10", "User Defined 11",
                                        "User Defined 12", "User Defined 13", "User Defined 14", "User Defined 15"};
    static const char* const kOutsideView[] = {"Outside View 0", "Outside View 1", "Outside View 2",
                                               "Outside View 3", "Outside View 4", "Outside View 5",
                                               "Outside View 6", "Outside View 7"};
    static const char* const kBoundaryView[] = {"Boundary View 0", "Boundary View 1", "Boundary View 2",
                                                "Boundary View 3", "Boundary View 4", "Boundary View 5",
                                                "Boundary View 6", "Boundary View 7"};
    if (s >= 0 && s <= 9) return kFirst[s];
    if (s >= 10 && s <= 25) return kUser[s - 10];
    if (s == 30) return "Close Button";
    if (s >= 40 && s <= 47) return kOutsideView[s - 40];
    if (s >= 50 && s <= 57) return kBoundaryView[s - 50];
    if (s == 58) return "Animation Update";
    return "<unknown>";
}

const char* AsyncName(int32_t s) {
    switch (s) {
        case 60: return "Image Loaded";
        case 61: return "Sound Loaded";
        case 62: return "HTTP";
        case 63: return "Dialog";
        case 66: return "IAP";
        case 67: return "Cloud";
        case 68: return "Networking";
        case 69: return "Steam";
        case 70: return "Social";
        case 71: return "Push";
        case 72: return "Save-Load";
        case 73: return "Audio Recording";
        case 74: return "Audio Playback";
        case 75: return "System Event";
        case 80: return "Audio Playback Ended";
        default: return "<unknown>";
    }
}

const char* KeyForm(const char* prefix, int32_t key) {
    snprintf(g_eventName, sizeof g_eventName, "%s%s%s", prefix, Key_GetName(key), " Key");
    return g_eventName;
}

}  // namespace

const char* Event_GetName(int32_t type, int32_t subtype) {
    switch (type) {
        case EVENT_CREATE: return "Create Event";
        case EVENT_DESTROY: return "Destroy Event";
        case EVENT_ALARM:
            snprintf(g_eventName, sizeof g_eventName, "Alarm Event for alarm %d", subtype);
            return g_eventName;
        case EVENT_STEP:
            snprintf(g_eventName, sizeof g_eventName, " Step Event%d", subtype);
            return g_eventName;
        case EVENT_COLLISION:
            snprintf(g_eventName, sizeof g_eventName, " Step Event%s", Object_GetName(subtype));
            return g_eventName;
        case EVENT_KEYBOARD: return KeyForm("Keyboard Event for ", subtype);
        case EVENT_MOUSE:
            snprintf(g_eventName, sizeof g_eventName, "%s%s", "Mouse Event for ", MouseName(subtype));
            return g_eventName;
        case EVENT_OTHER:
            if (subtype >= 60) {
                snprintf(g_eventName, sizeof g_eventName, "Async Event: %s", AsyncName(subtype));
            } else {
                snprintf(g_eventName, sizeof g_eventName, "%s%s", "Other Event: ", OtherName(subtype));
            }
            return g_eventName;
        case EVENT_DRAW: return "Draw Event";
        case EVENT_KEYPRESS: return KeyForm("Key Press Event for ", subtype);
        case EVENT_KEYRELEASE: return KeyForm("Key Release Event for ", subtype);
        case EVENT_PRECREATE: return "PreCreate Event";
        default: return "<Unknown Event>";
    }
}

const char* Key_GetName(int32_t key) {
    switch (key) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 32: return "<Space>";
        case 33: return "<Page Up>";
        case 34: return "<Page Down>";
        case 35: return "<End>";
        case 36: return "<Home>";
        case 37: return "<Left>";
        case 38: return "<Up>";
        case 39: return "<Right>";
        case 40: return "<Down>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        snprintf(g_keyName, sizeof g_keyName, "%c-key", key);
    } else if (key >= 96 && key <= 105) {
        snprintf(g_keyName, sizeof g_keyName, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        snprintf(g_keyName, sizeof g_keyName, "F%d", key - 111);
    } else {
        return "<unknown>";
    }
    return g_keyName;
}
