// The debugger link's state between frames, one for the process: the
// server and its connection, the pause and step state, the ping, the queued
// messages and the console capture. Changed by the link's own code
// (Debug_NetworkInterface.cpp) alone.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/debug/Debug_Packet.h"

class zbServer;
class zbSocket;

struct DebugLinkMessage {
    int32_t kind;
    std::string text;
};

struct DebugLinkState {
    zbServer* server = nullptr;  // the socket layer's server the debugger connects to; owned
    uint16_t port = 0;
    DebugWriter reply;
    bool connected = false;
    bool paused = false;
    bool waitingForDebugger = false;
    bool breakpointsReceived = false;
    bool breakpointsSuspended = false;
    bool quitReceived = false;
    bool pingEnabled = false;
    std::string pingAddress;
    int32_t pingPort = 0;
    int32_t pingSocket = -1;  // an entry of the socket table, -1 none
    zbSocket* pingSocketObject = nullptr;  // its socket: the entry is ours only while it holds this
    int64_t lastPingTime = 0;
    int32_t stepMode = -1;
    int32_t stepLine = -1;
    int64_t lastTickTime = 0;
    int32_t pickedInstance = -1;
    bool lastMouseButton = false;
    std::vector<float> fpsSamples;
    std::vector<DebugLinkMessage> messages;
    bool messagesDropped = false;
    bool captureConsole = false;
    bool captureStarted = false;
    std::string capture;
    std::string pendingError;
    uint64_t peakMemory = 0;
};

extern DebugLinkState g_DebugLink;
