// The debugger link: its server (the socket layer's, on the loopback host),
// the link's state between frames, the break loop and every command of the
// debugger.
//
// Invariants:
// - At most one debugger connection exists; further connections are refused
//   as soon as they are accepted.
// - A debugger is connected once it has passed the socket layer's handshake;
//   only then do its packets reach the link.
// - A packet's body is read only after its 16-byte header passed
//   DebugPacket_CheckHeader and all of its bytes (the header's size word)
//   have arrived; every read inside it goes through a bounded DebugReader.
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_LinkState.h"

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/Debug_Evaluate.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/debug/Profiler.h"
#include "runner/font/FlexPanel.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketServer.h"
#include "runner/net/SocketTable.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/Surface.h"

DebugLinkState g_DebugLink;

namespace {

// Inside long-running bytecode the link is ticked when the last tick is older.
constexpr int64_t kCodeTickMicros = 500000;
// The ping that announces the runner to a debugger is sent this often.
constexpr int64_t kPingIntervalMicros = 500000;
// The ping datagram's text (sent without a terminator).
constexpr char kPingText[] = "KLN:Ping";
// How long the start-up wait sleeps on the sockets between two ticks.
constexpr int kStartupWaitPollMs = 16;

DebugHostHooks g_host{};
// Guards the console capture of g_DebugLink: any thread may print.
std::mutex g_captureMutex;

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OutputConsole->VOutput(format, args);
    va_end(args);
}

// Sends a reply on the debugger's connection; a reply that the connection
// cannot take at once is waited for, a second at most per wait.
int32_t DebugLink_Send(zbSocket* connection, const uint8_t* bytes, size_t size) {
    size_t left = size;
    while (left > 0) {
        const int sent = connection->Send(bytes, int(std::min<size_t>(left, 1u << 30)));
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{connection->m_socket, POLLOUT, 0};
                if (poll(&p, 1, 1000) <= 0) return -1;
                continue;
            }
            return -1;
        }
        bytes += sent;
        left -= size_t(sent);
    }
    return int32_t(size);
}

void SendToConnection(void* connection, const uint8_t* bytes, size_t size) {
    DebugLink_Send(static_cast<zbSocket*>(connection), bytes, size);
}

// Connection events of the debugger's server, as the socket layer sends them.
void OnHandshakeDone(zbSocket*) {
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

// A debugger packet arrives whole, header included; a packet that fails the
// link's own header check ends the connection, unread.
void OnPacket(zbSocket* connection, const uint8_t* data, int32_t length) {
    if (length < 8 || Net_ReadU32(data) != kDebugPacketMagic || Net_ReadU32(data + 4) != kDebugPacketHeaderSize) return;
    bool refused = false;
    Debug_ProcessStream(data, size_t(length), &g_DebugLink.reply, SendToConnection, connection, &refused);
    if (refused) connection->m_protocolError = true;
}

// Before the socket layer closes the connection.
void OnClosed(zbSocket*) {
    Debug_ResetBreakpoints();
    VM_CancelStep();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
    Debug_ForgetHandles();
}

const zbServerDebugHooks kServerHooks = {OnHandshakeDone, OnPacket, OnClosed};

// Set while this thread polls the server: a command that runs code which
// ticks the link again (a long watch) must not read the connection whose
// bytes are being handed over.
thread_local bool t_polling = false;

// Accepts the debugger (greeting it with the handshake), reads it and hands
// every debugger packet over.
void PollServer() {
    if (g_DebugLink.server == nullptr || t_polling) return;
    t_polling = true;
    // The connection is read before a new one is accepted: a debugger that
    // closed and connects again is seen gone before its new connection would
    // be refused as a second one.
    zbServer* server = g_DebugLink.server;
    server->m_sockets.Remove(server->m_mainSocket);
    server->m_sockets.Add(server->m_mainSocket);
    server->PollStream();
    t_polling = false;
}

void ClearStep() {
    g_DebugLink.stepLine = -1;
}

// While paused, a press of the left button picks the first instance of the
// room under the mouse (destroyed, deactivated and dying ones skipped); the
// pick stays while the button is held.
void PickInstance() {
    float x = 0, y = 0;
    bool down = false;
    if (g_host.mouse == nullptr || !g_host.mouse(&x, &y, &down)) return;
    if (down == g_DebugLink.lastMouseButton) return;
    g_DebugLink.lastMouseButton = down;
    if (!down) return;
    g_DebugLink.pickedInstance = -1;
    if (CurrentRoom == nullptr) return;
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & (kInstDestroyed | kInstDeactivated | kInstDestroyPending)) != 0) continue;
        if (inst->CollidePoint(x, y, true)) {
            g_DebugLink.pickedInstance = inst->id;
            return;
        }
    }
}

// Sends the ping when it is due; the "PingIP" line is printed even when the
// socket entry is gone.
void SendPing() {
    const int64_t now = Timing_Time();
    if (!g_DebugLink.pingEnabled || now - g_DebugLink.lastPingTime <= kPingIntervalMicros) return;
    SocketTableHold hold;
    g_DebugLink.lastPingTime = now;
    Print("PingIP %s Port:%d\n", g_DebugLink.pingAddress.c_str(), g_DebugLink.pingPort);
    if (g_DebugLink.pingSocket < 0 || g_DebugLink.pingSocket >= kSocketTableSize ||
        SocketTable_SocketOf(g_DebugLink.pingSocket) != g_DebugLink.pingSocketObject) {
        return;
    }
    const int32_t sent = Network_SendUDP(g_DebugLink.pingSocket, g_DebugLink.pingAddress.c_str(), g_DebugLink.pingPort,
                                         reinterpret_cast<const uint8_t*>(kPingText), sizeof kPingText - 1, true);
    Console_Printf("---sent= %d\n", sent);
}

// Sleeps until the debugger's connection or the server has bytes, at most ms.
// Only the thread that serves the link touches its server, so the wait holds
// no lock that other threads' sockets need.
void WaitForSockets(int ms) {
    if (g_DebugLink.server == nullptr) return;
    g_DebugLink.server->m_sockets.Select(ms);
}

// Long-running bytecode lets the debugger be served when the last tick is
// more than half a second ago.
void PollFromCode() {
    if (g_DebugLink.server != nullptr && Timing_Time() - g_DebugLink.lastTickTime > kCodeTickMicros) Debug_Tick();
}

}  // namespace

void Debug_SetHostHooks(const DebugHostHooks* hooks) { g_host = hooks != nullptr ? *hooks : DebugHostHooks{}; }

namespace {

// A port argument of the command line; 0 (and a line on the console) when it
// is none.
uint16_t PortArgument(const char* option, const std::string& text) {
    int32_t port = CommandLine_Number(text.c_str());
    if (port > 0 && port <= 65535) return static_cast<uint16_t>(port);
    Print("Debugger: %s: \"%s\" is no port\n", option, text.c_str());
    return 0;
}

}  // namespace

// "-debugger <port>" listens for the debugger; with it, "-debuggerwait" holds
// the game before its first code runs until a debugger has sent its
// breakpoints, and "-debuggerping <address> <port>" announces the runner to a
// debugger there until one connects.
void Debug_InitRemoteInterface() {
    const std::vector<std::string>& tokens = g_CommandLine.tokens;
    uint16_t port = 0;
    bool wait = false;
    std::string pingAddress;
    uint16_t pingPort = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "-debugger" && i + 1 < tokens.size()) {
            port = PortArgument("-debugger", tokens[++i]);
            if (port == 0) return;
        } else if (tokens[i] == "-debuggerwait") {
            wait = true;
        } else if (tokens[i] == "-debuggerping" && i + 2 < tokens.size()) {
            pingAddress = tokens[i + 1];
            pingPort = PortArgument("-debuggerping", tokens[i + 2]);
            i += 2;
        }
    }
    if (port == 0) return;
    if (!Debug_Listen(port)) {
        Print("Debugger: cannot listen on 127.0.0.1:%d (%s)\n", port, strerror(errno));
        return;
    }
    Print("Debugger listening on 127.0.0.1:%d\n", port);
    if (!pingAddress.empty() && pingPort != 0) Debug_StartPing(pingAddress.c_str(), pingPort);
    if (wait) Debug_SetWaitForDebugger(true);
}

bool Debug_StartPing(const char* address, int32_t port) {
    if (g_DebugLink.server == nullptr || address == nullptr || port <= 0 || port > 65535) return false;
    DebuggerDestroyIPSocket();
    SocketTableHold hold;
    const int32_t index = SocketTable_Allocate();
    if (index < 0) return false;
    auto* socket = new zbSocket(eSocketType_udp);
    SocketTable_Get(index)->socket = socket;
    socket->m_id = static_cast<uint32_t>(index);
    if (socket->Create() < 0) {
        FreeSocket(index);
        return false;
    }
    g_DebugLink.pingSocket = index;
    g_DebugLink.pingSocketObject = socket;
    g_DebugLink.pingAddress = address;
    g_DebugLink.pingPort = port;
    g_DebugLink.pingEnabled = true;
    // The first ping is due at once, however soon after the start of the run.
    g_DebugLink.lastPingTime = Timing_Time() - kPingIntervalMicros - 1;
    return true;
}

void DebuggerDestroyIPSocket() {
    if (g_DebugLink.pingSocket >= 0) {
        Print("DebuggerDestroyIPSocket %d\n", g_DebugLink.pingSocket);
        // The network's shutdown may have freed the entry and game code may
        // hold it again: only the link's own socket is freed.
        SocketTableHold hold;
        if (SocketTable_SocketOf(g_DebugLink.pingSocket) == g_DebugLink.pingSocketObject) FreeSocket(g_DebugLink.pingSocket);
        g_DebugLink.pingSocket = -1;
        g_DebugLink.pingSocketObject = nullptr;
    }
    g_DebugLink.pingEnabled = false;
}

void Debug_SetWaitForDebugger(bool on) {
    // Without a server nothing could ever end the wait.
    g_DebugLink.waitingForDebugger = on && g_DebugLink.server != nullptr;
}

bool Debug_IsWaitingForDebugger() { return g_DebugLink.waitingForDebugger; }

void Debug_WaitForDebuggerAtStart() {
    if (!g_DebugLink.waitingForDebugger) return;
    Print("Waiting for debugger to connect...\n");
    while (g_DebugLink.waitingForDebugger || !g_DebugLink.breakpointsReceived) {
        Debug_Tick();
        if (g_DebugLink.server == nullptr || (g_host.programEnding != nullptr && g_host.programEnding())) {
            // The server went (a quit) or the program ends: nobody is left to
            // release the game.
            g_DebugLink.waitingForDebugger = false;
            return;
        }
        if (!g_DebugLink.waitingForDebugger && g_DebugLink.breakpointsReceived) return;
        WaitForSockets(kStartupWaitPollMs);
    }
}

void Debug_HoldForDebugger() {
    if (!g_DebugLink.waitingForDebugger) return;
    g_DebugLink.paused = true;
    Print("...Waiting for debugger to connect...\n");
}

bool Debug_Listen(uint16_t port) {
    Debug_StopServer();
    // The debugger may change the game's state and run its code: it is served
    // on the loopback host only, one connection at a time.
    auto* server = new zbServer(false);
    if (server->Start(eSocketType_tcp, port, 1, true) != 0) {
        const int saved = errno;
        delete server;
        errno = saved;
        return false;
    }
    server->m_debugger = &kServerHooks;
    sockaddr_in6 address{};
    socklen_t length = sizeof address;
    getsockname(server->m_mainSocket->m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    g_DebugLink.server = server;
    g_DebugLink.port = ntohs(address.sin6_port);
    static const VMDebugHooks kHooks = {Debug_ConditionHolds, Debug_BreakLoop, PollFromCode};
    VM_SetDebugHooks(&kHooks);
    return true;
}

void Debug_StopServer() {
    if (Debug_DebuggerThread() != nullptr) Debug_StopDebuggerThread();
    DebuggerDestroyIPSocket();
    if (g_DebugLink.connected) OnClosed(nullptr);
    // The frame's poll arms the breakpoints while a server exists, with or
    // without a debugger: with the server gone none stays armed or set.
    Debug_ResetBreakpoints();
    if (zbServer* server = g_DebugLink.server) {
        SocketTableHold hold;
        for (int32_t i = 0; i < kSocketTableSize; ++i) {
            const SocketSlot* slot = SocketTable_Get(i);
            if (slot != nullptr && slot->owner == server) FreeSocket(i);
        }
        delete server;
        VM_SetDebugHooks(nullptr);
    }
    VM_CancelStep();
    VM_BreakRequest = false;
    g_DebugLink = DebugLinkState{};
}

void Debug_Tick() {
    if (g_DebugLink.server == nullptr) return;
    g_DebugLink.lastTickTime = Timing_Time();
    Debug_DisarmBreakpoints();
    PollServer();
    if (!g_DebugLink.breakpointsSuspended) Debug_ArmBreakpoints();
    if (g_DebugLink.waitingForDebugger && !g_DebugLink.paused) g_DebugLink.waitingForDebugger = false;
    SendPing();
    if (g_DebugLink.paused) {
        PickInstance();
        if (g_DebugLink.paused) return;
    }
    if (static_cast<int32_t>(g_DebugLink.fpsSamples.size()) < kDebugMaxSamples) {
        g_DebugLink.fpsSamples.push_back(static_cast<float>(g_host.fpsReal != nullptr ? g_host.fpsReal() : 0.0));
    }
    if (!g_DebugLink.connected && g_DebugLink.quitReceived) {
        Print("Killing debug server\n");
        Debug_StopServer();
    }
}

bool Debug_IsConnected() { return g_DebugLink.connected; }

void Debug_SetConnected(bool on) {
    g_DebugLink.connected = on;
    Print(on ? "Debugger connected\n" : "Debugger disconnected\n");
    // A connected debugger receives the console's lines with its status replies.
    Debug_SetConsoleCapture(on);
    if (!on) {
        if (g_host.setFramePacing != nullptr) g_host.setFramePacing(true);
        Profiler::SetEnabled(false);
    }
}

void Debug_SetPaused(bool on) {
    Profiler::SetPaused(on);
    g_DebugLink.paused = on;
    ClearStep();
    if (!on && g_host.bringToFront != nullptr) g_host.bringToFront();
}

int32_t Debug_PendingStepMode() { return g_DebugLink.stepMode; }
void Debug_SetPendingStepMode(int32_t mode) { g_DebugLink.stepMode = mode; }

namespace {
// Set while Debug_BreakLoop runs: a step command then ends the loop.
bool g_inBreakLoop = false;
}  // namespace

bool Debug_BreakLoop() {
    VM_BreakRequest = false;
    g_DebugLink.paused = true;
    struct InLoop {
        bool saved = g_inBreakLoop;
        InLoop() { g_inBreakLoop = true; }
        ~InLoop() { g_inBreakLoop = saved; }
    } inLoop;
    for (;;) {
        PickInstance();
        g_DebugLink.lastTickTime = Timing_Time();
        if (g_host.pumpMessages != nullptr) g_host.pumpMessages();
        PollServer();
        if (g_DebugLink.stepMode >= 0) {
            // The interpreter runs on to the next line of the step and comes
            // back here.
            VM_StartStep(g_DebugLink.stepMode);
            g_DebugLink.stepMode = -1;
            return true;
        }
        if (!g_DebugLink.paused || g_DebugLink.server == nullptr) return false;
        if (g_host.programEnding != nullptr && g_host.programEnding()) return false;
        // Waits for the debugger's next bytes, 16 ms at most, rather than
        // spinning: a game held in the debugger would otherwise keep a whole
        // core busy for as long as it stays paused. Window messages are still
        // pumped every 16 ms, and a command is acted on as soon as it arrives.
        WaitForSockets(16);
    }
}

// ---- the debugger thread ----

namespace {

// How often the debugger thread polls while a dialog holds the main thread.
constexpr int64_t kDialogPollMicros = 16000;

// The thread record and its stop lock, "TermMutex", which guards the stop
// request only; both exist while a dialog runs with a debugger connected.
Thread* g_debuggerThread = nullptr;

int64_t DebuggerThreadMain(void* argument) {
    Thread* self = static_cast<Thread*>(argument);
    PollServer();
    while (!self->StopRequested()) {
        // A stop request wakes the sleep at once.
        self->Wait(kDialogPollMicros);
        PollServer();
    }
    return 0;
}

}  // namespace

void Debug_StartDebuggerThread() {
    Profiler::SetPaused(true);
    if (g_debuggerThread != nullptr) return;
    VM_BreakRequest = false;
    Thread* thread = new Thread();
    thread->stopLock = new Mutex("TermMutex");
    thread->passSelf = 1;
    if (!thread->Start(DebuggerThreadMain, nullptr, "Debugger Thread", kThreadPriorityNormal)) {
        Console_Printf("Debugger thread could not start (%u)\n", thread->lastError);
        Mutex* stopLock = thread->stopLock;
        delete thread;
        delete stopLock;
        return;
    }
    g_debuggerThread = thread;
}

void Debug_StopDebuggerThread() {
    Profiler::SetPaused(false);
    Thread* thread = g_debuggerThread;
    if (thread == nullptr) return;
    // The stop request under "TermMutex", then the wake of its sleep.
    thread->Stop();
    thread->Join();
    thread->Close();
    Mutex* stopLock = thread->stopLock;
    delete thread;
    delete stopLock;
    g_debuggerThread = nullptr;
}

Thread* Debug_DebuggerThread() { return g_debuggerThread; }

void Debug_ShowErrorInDebugger(const char* text) {
    g_DebugLink.pendingError = text != nullptr ? text : "";
    g_DebugLink.stepMode = -1;
    Debug_QueueMessage(kDebugMessageOutput, "%s", "Show error");
    while (Debug_BreakLoop()) {
    }
    VM_CancelStep();
    g_DebugLink.pendingError.clear();
}

void Debug_OnRoomChange() {
    if (g_DebugLink.server != nullptr && g_DebugLink.breakpointsSuspended) {
        g_DebugLink.breakpointsSuspended = false;
        Debug_ArmBreakpoints();
    }
}

bool Debug_RestartPending() { return g_DebugLink.server != nullptr && g_DebugLink.breakpointsSuspended; }

void Debug_QueueMessage(int32_t kind, const char* format, ...) {
    // Without a server nothing would ever read them.
    if (g_DebugLink.server == nullptr) return;
    if (static_cast<int32_t>(g_DebugLink.messages.size()) >= kDebugMaxMessages) {
        g_DebugLink.messagesDropped = true;
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_DebugLink.messages.push_back({kind, text});
}

bool Debug_LinkDisabled() { return g_GameHeader.debugDisabled != 0; }

void Debug_SetConsoleCapture(bool on) {
    std::lock_guard<std::mutex> hold(g_captureMutex);
    g_DebugLink.captureConsole = on;
    g_DebugLink.capture.clear();
    Console_SetCaptureHook(on ? Debug_CaptureConsoleText : nullptr);
}

void Debug_CaptureConsoleText(const char* text) {
    // Any thread may print: the capture is shared with the replies under its lock.
    std::lock_guard<std::mutex> hold(g_captureMutex);
    if (!g_DebugLink.captureConsole || text == nullptr) return;
    if (!g_DebugLink.captureStarted) g_DebugLink.capture.reserve(kDebugCaptureBytes);
    g_DebugLink.captureStarted = true;
    size_t length = strlen(text);
    if (g_DebugLink.capture.size() + length < kDebugCaptureBytes - 1) g_DebugLink.capture.append(text, length);
}

void Debug_GetMemoryUsage(uint64_t* heap, uint64_t* pooled, uint64_t* peak) {
    // The allocator's own figures: heap bytes in use less what its pools and
    // the value-cell list hold free, and those pooled bytes.
    int64_t inUse = 0, freeBytes = 0, allocatorPeak = 0;
    Memory_GetUsage(&inUse, &freeBytes, &allocatorPeak);
    uint64_t figure = inUse > 0 ? static_cast<uint64_t>(inUse) : 0;
    if (figure > g_DebugLink.peakMemory) g_DebugLink.peakMemory = figure;
    *heap = figure;
    *pooled = freeBytes > 0 ? static_cast<uint64_t>(freeBytes) : 0;
    *peak = g_DebugLink.peakMemory;
}

void Debug_WriteConsoleText(DebugWriter* out) {
    std::lock_guard<std::mutex> hold(g_captureMutex);
    out->Text(g_DebugLink.capture.c_str());
    g_DebugLink.capture.clear();
}

void Debug_WritePendingError(DebugWriter* out) {
    out->Text(g_DebugLink.pendingError.c_str());
    g_DebugLink.pendingError.clear();
}

// ---- commands ----

namespace {

void WriteHeapFigures(DebugWriter* out) {
    uint64_t heap = 0, pooled = 0, peak = 0;
    Debug_GetMemoryUsage(&heap, &pooled, &peak);
    uint64_t own = g_DebugLink.reply.Size() + (g_DebugLink.captureStarted ? kDebugCaptureBytes : 0);
    out->U32(static_cast<uint32_t>(heap > own ? heap - own : 0));
    out->U64(pooled);
}

void FrameStatus(DebugReader* in, DebugWriter* out) {
    uint32_t echo = in->U32();
    int32_t flags = in->S32();
    out->U32(g_DebugLink.paused ? 1 : 0);
    out->U32(echo);
    out->U32(static_cast<uint32_t>(g_DebugLink.fpsSamples.size()));
    for (float f : g_DebugLink.fpsSamples) out->F32(f);
    g_DebugLink.fpsSamples.clear();
    out->S32(g_host.fps != nullptr ? g_host.fps() : 0);
    WriteHeapFigures(out);
    out->U16(static_cast<uint16_t>(g_DebugLink.messages.size()));
    for (const DebugLinkMessage& m : g_DebugLink.messages) {
        out->U16(static_cast<uint16_t>(m.kind));
        out->Text(m.text.c_str());
    }
    g_DebugLink.messages.clear();
    g_DebugLink.messagesDropped = false;
    Debug_WriteConsoleText(out);
    Profiler::SetEnabled((flags & 1) != 0);
    if (g_host.setFramePacing != nullptr) g_host.setFramePacing((flags & 2) == 0);
    Profiler::WriteDebugData(out);
}

void GetInstances(DebugReader* in, DebugWriter* out) {
    uint32_t count = in->U32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && !in->Failed(); ++i) {
        int32_t id = in->S32();
        if (in->Failed()) break;
        out->U32(static_cast<uint32_t>(id));
        CInstance* inst = id >= 0 ? Instance_FindById(id) : nullptr;
        if (inst == nullptr) {
            out->U32(0);
        } else {
            out->U32(1);
            DebugBuffer_WriteInstance(out, inst);
        }
        ++n;
    }
    out->Patch(at, n);
}

void GetStructs(DebugReader* in, DebugWriter* out) {
    uint32_t count = in->U32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t handle = in->U64();
        if (in->Failed()) break;
        out->U64(handle);
        ZBObjectBase* object = Debug_ObjectFromHandle(handle);
        if (object != nullptr && object->kind <= 29) {
            out->U32(1);
            DebugBuffer_WriteObjectMembers(out, object, true);
        } else {
            out->U32(0);
        }
        ++n;
    }
    out->Patch(at, n);
}

void GetArrays(DebugReader* in, DebugWriter* out) {
    uint32_t count = in->U32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t handle = in->U64();
        in->S32();
        if (in->Failed()) break;
        out->U64(handle);
        ArrayData* array = Debug_ArrayFromHandle(handle);
        uint32_t length = array != nullptr && array->elements != nullptr ? static_cast<uint32_t>(array->length) : 0;
        out->U32(length);
        out->U32(0);
        out->U32(length);
        for (uint32_t k = 0; k < length; ++k) Debug_WriteValue(&array->elements[k], out);
        ++n;
    }
    out->Patch(at, n);
}

void GetContainers(DebugReader* in, DebugWriter* out) {
    uint32_t count = in->U32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = in->U32();
        int32_t id = in->S32();
        int32_t start = in->S32();
        if (in->Failed()) break;
        out->U32(kind);
        out->U32(static_cast<uint32_t>(id));
        out->U32(static_cast<uint32_t>(start < 0 ? 0 : start));
        DebugBuffer_WriteContainer(out, static_cast<int32_t>(kind), id, start);
        ++n;
    }
    out->Patch(at, n);
}

void GetStatus(DebugReader* in, DebugWriter* out) {
    int32_t flags = in->S32();
    out->U32(g_DebugLink.paused ? 1 : 0);
    if (!g_DebugLink.paused) {
        Debug_WriteRunningStatus(out, flags);
        return;
    }
    WriteHeapFigures(out);
    Debug_WritePausedStatus(out, flags);
}

// A buffer page: at most this many bytes from page x this offset.
constexpr int32_t kBufferPage = 1024;

void GetBuffers(DebugReader* in, DebugWriter* out) {
    int32_t count = in->S32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = in->S32();
        uint32_t page = in->U32();
        if (in->Failed()) break;
        out->U32(static_cast<uint32_t>(index));
        ++n;
        // The request is read from the packet itself, never from a buffer slot.
        IBuffer* buffer = Buffer_GetByIndex(index);
        if (buffer == nullptr) {
            out->U32(0xFFFFFFFFu);
            continue;
        }
        int32_t size = buffer->size;
        int64_t offset = static_cast<int64_t>(page) * kBufferPage;
        if (offset >= size) offset = size > 0 ? (static_cast<int64_t>(size) - 1) / kBufferPage * kBufferPage : 0;
        int64_t length = std::min<int64_t>(std::max<int64_t>(size - offset, 0), kBufferPage);
        out->U32(static_cast<uint32_t>(size));
        out->U32(static_cast<uint32_t>(buffer->type));
        out->U32(static_cast<uint32_t>(buffer->alignment));
        out->U32(static_cast<uint32_t>(buffer->position));
        out->U32(static_cast<uint32_t>(offset));
        out->U32(static_cast<uint32_t>(length));
        if (length > 0 && buffer->data != nullptr) out->Raw(buffer->data + offset, static_cast<size_t>(length));
    }
    out->Patch(at, n);
}

void SetContainerElement(DebugReader* in, DebugWriter* out) {
    int32_t kind = in->S32();
    int32_t id = in->S32();
    int32_t position = in->S32();
    int32_t row = in->S32();
    uint32_t isText = in->U32();
    RValue value;
    value.flags = 0;
    if (isText == 1) Value_InitString(&value, in->Text().c_str());
    else Value_InitReal(&value, in->F64());
    bool done = !in->Failed() && Debug_SetContainerElement(kind, id, position, row, &value);
    Value_Free(&value);
    out->U32(done ? 1 : 0);
}

// The pixels of a texture (or a surface's colour texture) as the debugger
// asks for them; false, and nothing written, when they cannot be sent.
bool WriteTexturePixels(DebugWriter* out, int32_t id, bool isTexture) {
    int32_t textureId = isTexture ? id : (Surface_Exists(id) ? Surface_GetTexture(id) : -1);
    if (textureId < 0 || !GR_DeviceValid()) return false;
    TextureSlot* slot = GR_Texture_Lookup(textureId);
    if (slot == nullptr || slot->valid == 0 || slot->texture == nullptr) return false;
    GpuTexture* texture = slot->texture;
    if (GpuTexture_Format(texture) != TEXFMT_RGBA8) return false;
    const int w = static_cast<int>(texture->width);
    const int h = static_cast<int>(texture->height);
    if (!GR_Texture_ReadBackAllowed(w, h, 4)) return false;
    VertexBuilder_Flush();
    uint8_t* pixels = GR_Texture_ReadPixels(texture, 0, 0, w, h);
    if (pixels == nullptr) return false;
    out->S32(textureId);
    out->S32(isTexture ? -1 : id);
    out->U32(static_cast<uint32_t>(w));
    out->U32(static_cast<uint32_t>(h));
    out->U32(static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4u);
    out->Raw(pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    delete[] pixels;
    return true;
}

void GetTexturePixels(DebugReader* in, DebugWriter* out) {
    int32_t count = in->S32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = in->S32();
        uint32_t isTexture = in->U32();
        if (in->Failed()) break;
        if (!WriteTexturePixels(out, id, isTexture != 0)) out->S32(-1);
        ++n;
    }
    out->Patch(at, n);
}

void FlexPanelNodes(DebugReader* in, DebugWriter* out) {
    uint32_t count = in->U32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t ref = in->U64();
        if (in->Failed()) break;
        out->U64(ref);
        ++n;
        // The reference's low 32 bits are the node's index in the node table.
        RValue node;
        Value_InitUndefined(&node);
        FlexPanel_StructByIndex(static_cast<int32_t>(ref & 0xFFFFFFFFu), &node);
        if (Value_Kind(&node) == VALUE_OBJECT && node.obj != nullptr) {
            out->U32(1);
            DebugBuffer_WriteObjectMembers(out, node.obj, true);
        } else {
            out->U32(0);
        }
        Value_Free(&node);
    }
    out->Patch(at, n);
}

void EvaluateWatches(DebugReader* in, DebugWriter* out) {
    uint32_t count = in->U32();
    size_t at = out->Count();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t watch = in->U32();
        DebugExpression expression;
        if (!Debug_ReadExpression(in, false, &expression)) break;
        out->U32(watch);
        RValue result;
        Value_InitUndefined(&result);
        if (!expression.resolved || !Debug_EvaluateCode(expression, &result)) {
            Value_Free(&result);
            result.flags = 0;
            Value_InitString(&result, "Unable to evaluate");
        }
        Debug_WriteValue(&result, out);
        Value_Free(&result);
        ++n;
    }
    out->Patch(at, n);
}

void SetBreakpoints(DebugReader* in) {
    g_DebugLink.breakpointsReceived = true;
    uint32_t count = in->U32();
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t address = in->U64();
        uint32_t set = in->U32();
        uint32_t size = in->U32();
        std::vector<uint8_t> condition;
        if (!in->Bytes(size, &condition)) break;
        if (set != 0) {
            if (!Debug_SetBreakpoint(address, static_cast<int32_t>(condition.size()), condition.data())) {
                Console_Printf("Debugger: breakpoint at %#llx refused\n", static_cast<unsigned long long>(address));
            }
        } else {
            Debug_RemoveBreakpoint(address);
        }
    }
}

// Writes one request-path command's body, also for each entry of a batch;
// false for a command it does not know.
bool Debug_ReadCommand(uint32_t command, DebugWriter* out, DebugReader* in) {
    switch (command) {
    case kDebugFrameStatus: FrameStatus(in, out); return true;
    case kDebugGetInstances: GetInstances(in, out); return true;
    case kDebugGetStructs: GetStructs(in, out); return true;
    case kDebugEvaluateWatches: EvaluateWatches(in, out); return true;
    case kDebugGetStatus: GetStatus(in, out); return true;
    case kDebugGetArrays: GetArrays(in, out); return true;
    case kDebugGetContainers: GetContainers(in, out); return true;
    case kDebugGetPickedInstance: out->U32(static_cast<uint32_t>(g_DebugLink.pickedInstance)); return true;
    case kDebugGetBuffers: GetBuffers(in, out); return true;
    case kDebugSetContainerElement: SetContainerElement(in, out); return true;
    case kDebugGetTexturePixels: GetTexturePixels(in, out); return true;
    case kDebugGetFlexPanelNodes: FlexPanelNodes(in, out); return true;
    default: Console_Printf("Debug_ReadCommand: unknown command %d\n", static_cast<int32_t>(command)); return false;
    }
}

void Send(DebugWriter* out, DebugSend send, void* user) {
    out->FinishReply();
    if (send != nullptr) send(user, out->Data(), out->Size());
}

// The reply to the debugger's symbols request: magic and size, then the
// debug-symbol file as read at start-up (u32 0 without one); no command word.
void Debug_SendZBDebug(DebugWriter* reply, DebugSend send, void* user) {
    size_t length = 0;
    const uint8_t* symbols = g_host.symbols != nullptr ? g_host.symbols(&length) : nullptr;
    reply->BeginReply(0, false);
    if (symbols != nullptr && length > 0) reply->Raw(symbols, length);
    else reply->U32(0);
    Console_Printf("Debug_SendZBDebug: packet size %d\n", static_cast<int32_t>(reply->Size()));
    Send(reply, send, user);
}

// The request path: the reply header, then the body of the command (per entry
// for a batch) read from in, which stands after the request header; then the
// size is patched and the reply sent.
void Debug_ProcessRequest(uint32_t command, DebugWriter* reply, DebugReader* in, DebugSend send, void* user) {
    reply->BeginReply(command);
    if (command == kDebugBatch) {
        int32_t count = in->S32();
        size_t at = reply->Count();
        uint32_t n = 0;
        for (int32_t i = 0; i < count; ++i) {
            uint32_t entry = in->U32();
            if (in->Failed()) break;
            reply->U32(entry);
            Debug_ReadCommand(entry, reply, in);
            ++n;
            if (in->Failed()) break;
        }
        // A request cut short answers for the entries it held.
        reply->Patch(at, n);
    } else {
        Debug_ReadCommand(command, reply, in);
    }
    Send(reply, send, user);
}

}  // namespace

size_t Debug_ProcessStream(const uint8_t* data, size_t size, DebugWriter* reply, DebugSend send, void* user,
                           bool* refused) {
    size_t at = 0;
    *refused = false;
    while (size - at >= kDebugRequestHeader) {
        DebugPacketHeader header{};
        DebugPacketCheck check = DebugPacket_CheckHeader(data + at, size - at, &header);
        if (check != DebugPacketCheck::Ok && check != DebugPacketCheck::UnknownCommand) {
            Console_Printf("Debugger packet refused (%s): connection closed\n", DebugPacket_CheckName(check));
            *refused = true;
            break;
        }
        if (size - at < header.size) break;
        if (check == DebugPacketCheck::UnknownCommand) {
            Print("ProcessDebugPacket called with unknown command %d\n", static_cast<int32_t>(header.command));
        } else {
            ProcessDebugPacket(reply, data + at, header.size, send, user);
        }
        at += header.size;
    }
    return at;
}

void ProcessDebugPacket(DebugWriter* reply, const uint8_t* packet, size_t size, DebugSend send, void* user) {
    DebugPacketHeader header{};
    if (DebugPacket_CheckHeader(packet, size, &header) != DebugPacketCheck::Ok || header.size > size) return;
    DebugReader in(packet, header.size);
    in.Seek(kDebugRequestHeader);
    const uint32_t command = header.command;
    switch (command) {
    case kDebugGameData: Debug_SendGameData(reply, send, user); return;
    case kDebugPause: Debug_SetPaused(true); return;
    case kDebugResume: Debug_SetPaused(false); return;
    case kDebugStep: {
        int32_t mode = in.S32();
        ClearStep();
        g_DebugLink.paused = false;
        VM_BreakRequest = false;  // the step decides where the code stops next
        if (g_inBreakLoop || !Thread_IsMainThread()) {
            // The break loop takes the step's origin from the paused frame
            // and ends; the debugger thread (a dialog holds the main thread)
            // leaves the interpreter's state to that loop too.
            g_DebugLink.stepMode = mode;
        } else {
            // Running: the step starts from where the code is now, and no
            // later break loop takes it for a step of its own.
            VM_StartStep(mode);
        }
        return;
    }
    case kDebugSetBreakpoints: SetBreakpoints(&in); return;
    case kDebugRestart:
        g_DebugLink.breakpointsSuspended = true;
        Debug_DisarmBreakpoints();
        if (g_host.restartGame != nullptr) g_host.restartGame();
        Debug_QueueMessage(kDebugMessageGameFlow, "Game restarted");
        if (g_DebugLink.paused) Debug_SetPaused(false);
        return;
    case kDebugQuit:
        Print("Got Debugger quit command\n");
        g_DebugLink.quitReceived = true;
        return;
    case kDebugSendSymbols: Debug_SendZBDebug(reply, send, user); return;
    default: break;
    }
    Debug_ProcessRequest(command, reply, &in, send, user);
}
