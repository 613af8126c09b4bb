// The debugger link: a TCP server on the loopback host that one debugger at a
// time connects to, the commands it sends, and the records the replies carry.
//
// The link is idle unless "-debugger <port>" is on the command line (or a
// test calls Debug_Listen). With a server, "-debuggerwait" holds the game at
// start-up until a debugger has sent its breakpoints and
// "-debuggerping <address> <port>" announces the runner with a UDP ping until
// a debugger connects. The server is the socket layer's: a debugger first
// passes its handshake (greeting, reply, confirmation) and counts as connected
// from then on. The socket layer cuts the stream into debugger packets (at
// least 44 bytes each); every packet is checked (magic, header word, size,
// command) before its body is read, a packet that fails the check closes the
// connection, and an unknown command is reported and skipped whole.
// Main thread only (the break loop and the tick poll the server).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

class DebugWriter;
class DebugReader;
class ZBObjectBase;
class CInstance;
class Thread;
struct RValue;

// Message kinds of Debug_QueueMessage.
constexpr int32_t kDebugMessageOutput = 1;
constexpr int32_t kDebugMessageGameFlow = 2;
constexpr int32_t kDebugMessageGraphics = 4;
// Limits of the data gathered between two frame-status requests.
constexpr int32_t kDebugMaxMessages = 4096;
constexpr int32_t kDebugMaxSamples = 128;
constexpr size_t kDebugCaptureBytes = 32768;

// What the link needs of the rest of the runner; any may be null.
struct DebugHostHooks {
    void (*pumpMessages)();          // one pass of the window's messages
    bool (*programEnding)();         // the runner is ending
    double (*fpsReal)();             // the built-in fps_real
    int32_t (*fps)();                // the built-in fps
    void (*setFramePacing)(bool on); // frame pacing on or off
    void (*bringToFront)();          // the game window to the front (not fullscreen)
    void (*restartGame)();           // room change -200
    const uint8_t* (*symbols)(size_t* size);  // the debug-symbol file as read, or null
    // The mouse in room coordinates and its left button; false without a mouse.
    bool (*mouse)(float* x, float* y, bool* leftDown);
};
void Debug_SetHostHooks(const DebugHostHooks* hooks);

// Start-up: listens when the command line asks for it.
void Debug_InitRemoteInterface();
// Listens on 127.0.0.1:port (0: a free port); false when it cannot.
bool Debug_Listen(uint16_t port);
// Closes the connection and the server.
void Debug_StopServer();

// The ping: a framed "KLN:Ping" datagram to address:port every half second
// from a UDP entry of the socket table, until a debugger connects. False
// without a server or when no socket can be made.
bool Debug_StartPing(const char* address, int32_t port);
// Ends the ping and frees its socket entry.
void DebuggerDestroyIPSocket();

// The start-up wait (only with a server). Debug_WaitForDebuggerAtStart runs
// before the game's first code: it ticks the link until a debugger has sent
// its breakpoints and the game is not paused (it returns early when the
// server goes or the program ends). Debug_HoldForDebugger, at the main loop's
// start, pauses the link while the wait is still on; the caller then holds
// the first room until Debug_IsWaitingForDebugger turns false.
void Debug_SetWaitForDebugger(bool on);
bool Debug_IsWaitingForDebugger();
void Debug_WaitForDebuggerAtStart();
void Debug_HoldForDebugger();

// The per-frame poll.
void Debug_Tick();
bool Debug_IsConnected();
void Debug_SetConnected(bool on);
void Debug_SetPaused(bool on);
// Waits while paused: true when a step was asked for.
bool Debug_BreakLoop();
// The step mode the debugger asked for that the break loop has not started
// yet (-1: none).
int32_t Debug_PendingStepMode();
void Debug_SetPendingStepMode(int32_t mode);
// The error dialog's path while a debugger is connected: the report becomes
// the pending error the paused status sends, and the game waits in the break
// loop until the debugger resumes it.
void Debug_ShowErrorInDebugger(const char* text);
void Debug_OnRoomChange();
// A restart the debugger asked for is under way: from its request until the
// breakpoints hold again (Debug_OnRoomChange).
bool Debug_RestartPending();
// Around a blocking dialog while a debugger is connected: the "Debugger
// Thread" serves the debugger every 16 ms while the dialog holds the main
// thread. A second start while the thread runs starts nothing.
void Debug_StartDebuggerThread();
void Debug_StopDebuggerThread();
// The running "Debugger Thread"'s record (its stop lock is "TermMutex"), or null.
Thread* Debug_DebuggerThread();
// Queues a message for the next frame-status reply (nothing without a server).
void Debug_QueueMessage(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The game file's first general-information byte: while it is set the
// built-ins that notify a debugger (debug output, debug_event, the blocking
// dialogs) queue nothing.
bool Debug_LinkDisabled();
// The console's capture hook while a debugger is connected: each printed
// line is kept (up to 32767 characters, a line that would not fit is dropped
// whole) for the next frame-status or status reply.
void Debug_CaptureConsoleText(const char* text);
void Debug_SetConsoleCapture(bool on);
void Debug_GetMemoryUsage(uint64_t* heap, uint64_t* pooled, uint64_t* peak);

// Acts on one packet that passed the header check; the reply (if any) is
// written into reply and handed to send.
typedef void (*DebugSend)(void* user, const uint8_t* bytes, size_t size);
void ProcessDebugPacket(DebugWriter* reply, const uint8_t* packet, size_t size, DebugSend send, void* user);
// Splits received bytes into packets and acts on each whole one: gives the
// bytes used (an incomplete packet waits for more). *refused is set when a
// header fails the check; nothing after it is read.
size_t Debug_ProcessStream(const uint8_t* data, size_t size, DebugWriter* reply, DebugSend send, void* user,
                           bool* refused);

// ---- value serialisation ----

// One value: its kind word, then a payload by kind.
void Debug_WriteValue(const RValue* value, DebugWriter* out);
void DebugBuffer_WriteObjectMembers(DebugWriter* out, ZBObjectBase* object, bool include);
void DebugBuffer_WriteInstance(DebugWriter* out, CInstance* inst);
void DebugBuffer_WriteInstanceVariables(DebugWriter* out, ZBObjectBase* inst, bool include);
void DebugBuffer_WriteGlobals(DebugWriter* out, bool include);
void DebugBuffer_WriteLocals(DebugWriter* out, ZBObjectBase* locals, bool include);
// The running frame's arguments and the call records, innermost first: the
// compiled routines running inside each interpreter frame, and a record per
// interpreted caller (u32 0xFFFFFFFF without include or without a running
// frame).
void DebugBuffer_WriteCallStack(DebugWriter* out, bool include);
// Writes size and the page's count; start is moved to 0 when negative.
int32_t DebugBuffer_WritePageWindow(DebugWriter* out, int32_t size, int32_t* start);
// Pages of the data structures: u32 0xFFFFFFFF alone when the id names none.
// A list, map (in its iteration order), stack (from the top) or queue (from
// the head) page holds at most 50 values from start; a priority page each
// value with its priority; a grid page whole columns from start (all of a
// grid of at most 400 cells for a negative start).
void DebugBuffer_WriteList(DebugWriter* out, int32_t id, int32_t start);
void DebugBuffer_WriteMap(DebugWriter* out, int32_t id, int32_t start);
void DebugBuffer_WriteStack(DebugWriter* out, int32_t id, int32_t start);
void DebugBuffer_WriteQueue(DebugWriter* out, int32_t id, int32_t start);
void DebugBuffer_WritePriority(DebugWriter* out, int32_t id, int32_t start);
void DebugBuffer_WriteGrid(DebugWriter* out, int32_t id, int32_t start);
// The page of a data structure of kind 0 list ... 5 grid; another kind adds nothing.
void DebugBuffer_WriteContainer(DebugWriter* out, int32_t kind, int32_t id, int32_t start);
void DebugBuffer_WriteContainerCounts(DebugWriter* out);
void DebugBuffer_WriteRoomInstances(DebugWriter* out, bool include);
// The status bodies: paused, the frame that stopped (its place, self, other,
// locals, self's record and the call stack by flag), the globals, the
// console text, the container counts, the room's instances, the render
// state, the graphics resources and the pending error; running, the globals,
// the container counts and the room's instances.
void Debug_WritePausedStatus(DebugWriter* out, int32_t flags);
void Debug_WriteRunningStatus(DebugWriter* out, int32_t flags);
// Parts of the paused status: the console text captured since the last
// reply (then emptied; "" before any capture), the texture slots in use and
// the surfaces with their colour textures (two zero counts without include),
// the runtime error waiting for the debugger (then cleared; "" when none).
void Debug_WriteConsoleText(DebugWriter* out);
void Debug_WriteGraphicsResources(DebugWriter* out, bool include);
void Debug_WritePendingError(DebugWriter* out);
// Replace one element of a data structure; false, and nothing changed, when
// the id names none or the position lies outside it. A map's position counts
// in its iteration order (the key stays), a stack's from the top, a queue's
// from the head, a priority queue's in storage order (the priority stays).
bool Debug_SetListElement(int32_t id, int32_t position, const RValue* value);
bool Debug_SetMapValue(int32_t id, int32_t position, const RValue* value);
bool Debug_SetStackElement(int32_t id, int32_t position, const RValue* value);
bool Debug_SetQueueElement(int32_t id, int32_t position, const RValue* value);
bool Debug_SetPriorityValue(int32_t id, int32_t position, const RValue* value);
bool Debug_SetGridCell(int32_t id, int32_t column, int32_t row, const RValue* value);
// The setter of kind 0 list ... 5 grid (row is the grid's); another kind refuses.
bool Debug_SetContainerElement(int32_t kind, int32_t id, int32_t position, int32_t row, const RValue* value);
// The managed object or array a handle sent earlier denotes, or null when the
// handle was never sent or its object is gone.
ZBObjectBase* Debug_ObjectFromHandle(uint64_t handle);
struct ArrayData;
ArrayData* Debug_ArrayFromHandle(uint64_t handle);
void Debug_ForgetHandles();

// ---- game data ----

// 100000 + the variable-name table's length at the last game-data reply.
// A variable id at or above it is sent by name: the debugger has not had it.
extern int32_t g_DebugVariableIdThreshold;
// The game-data reply (command 2): written whole into reply, its size
// patched, then handed to send.
void Debug_SendGameData(DebugWriter* reply, DebugSend send, void* user);
// Its sections: objects, script slots, built-in and variable names, and the
// rooms' creation code (giving the number of placed-instance entries, from
// which the UI layers' entries go on naming).
void DebugGameData_WriteObjects(DebugWriter* out);
void DebugGameData_WriteScripts(DebugWriter* out);
void DebugGameData_WriteNames(DebugWriter* out);
uint32_t DebugGameData_WriteRoomCode(DebugWriter* out);
