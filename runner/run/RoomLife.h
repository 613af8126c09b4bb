// The life of the game and its rooms: game start, room start and room end,
// the room change after each frame, restart, game end and the shutdown of
// the run.
//
// Rooms of the package are templates and never run: entering a room runs a
// copy kept in the running-room table. A persistent room keeps its copy when
// it is left and finds it again on the next visit; any other room's copy is
// deleted at room end and built anew from the template next time. Instances
// that leave a room for the next one (persistent instances) travel in the
// transition list, each with the name of its layer.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CInstance;
class CRoom;
struct DataPackage_Chunk;

// ---- game start ----

// Frame rate from the header, caption values and the drawn-frame count.
void Game_Prepare();
// Sets the running flag and starts the game when it is not running yet, then
// readies the frame clock.
void Run_Start();
// Object lists, then the first room (or the carried instances of a restart
// into it). False when the game could not start.
bool Game_Start(bool restarting);
// Game start's entry of the first room (or of the room change asked for);
// run later by the main loop when the start waited for the debugger.
void Game_EnterFirstRoom();
// Whether frames run (the running flag).
bool Run_IsRunning();
void Run_SetRunning(bool on);

// ---- rooms ----

// Starts room index: its running copy (kept or new), the carried instances,
// the creation events in creation order, the game-start event when starting
// the game, and the room-start event.
void Room_Start(int32_t index, bool gameStart);
// Ends the current room: room-end (and game-end) events, the instances that
// travel on, and keeps or deletes the running copy.
void Room_End(bool gameEnding);
// Room_End, then Room_Start of index.
void Room_Switch(int32_t index);
// Puts an instance on the transition list with its layer's name (when the
// layer exists and is not dynamic).
void Room_CarryInstance(CInstance* inst);
// Slots of the running-room table that hold a room.
int32_t Room_CountExisting();
// Set at the end of every room start.
extern bool g_RoomJustStarted;

// ---- the room change after a frame, game end ----

// Acts on the pending room change code; true when the game ends (also when
// a game change is pending).
bool MainLoop_HandleRoomChange();
// Ends the game: room end with game-end events, every running room deleted,
// the run's state reset and a collection step.
void Game_End();

// ---- shutdown of the run ----

// Deletes the running rooms and lets the carried instances go (shutdown,
// and between games run in one process).
void RoomLife_Shutdown();
// Releases everything the run made: rooms, carried instances, objects,
// buffers, data structures, the file layer's open files and folders, and a
// final collection.
void Runner_Finalise();

// The "KWEN" chunk: the code ids run on the global object when the game ends.
bool GameEnd_ReadChunk(const DataPackage_Chunk& chunk);
