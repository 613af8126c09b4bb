// Saved games: game_save and game_save_buffer write the game state into a
// buffer in five sections, one after the other; game_load and
// game_load_buffer only queue a buffer holding such a save, and the frame's
// update applies it at its start, before the input poll.
//
// Sections, each read by the reader that matches its writer, from where the
// one before stopped:
//   1. the header: the format number 854, then the run state (room, pending
//      room change, score, lives, health and their captions, frame counter, ...);
//   2. the global variables (GlobalVars_Save / GlobalVars_Load);
//   3. the cameras;
//   4. the rooms with their views, layers and instances;
//   5. the virtual keys, led by 854 again.
//
// The queue holds one load. A load queued by game_load owns the buffer it read
// the file into, and while that buffer is recorded new requests are refused.
//
// Main thread only.
#pragma once

#include <stdint.h>

class ValueBuffer;

constexpr int32_t kGameSaveFormat = 854;

// ---- writing ----

// Writes the five sections at the buffer's position. False when a section
// could not be written (reported); the buffer then holds a partial save.
bool GameSave_Write(ValueBuffer* buffer);
// Writes a save into a new grow buffer and stores its bytes in the named file
// of the save area. False when the save or the file could not be written.
bool GameSave_ToFile(const char* fileName);
// Writes a save into the buffer with that index, from its position on. False,
// with nothing written, when no buffer has the index.
bool GameSave_ToBuffer(int32_t index);

// ---- the queued load ----

// Reads the named file (save area, else the game's folder) into a new buffer
// and queues it. Refused while a file load is queued.
void GameSave_QueueLoad(const char* fileName);
// Queues the game's own buffer. False when refused (a file load is queued)
// or when no buffer has the index.
bool GameSave_QueueLoadBuffer(int32_t index);
// Applies the pending load, if any, from the start of its buffer; then
// releases the buffer game_load made. The save is checked whole first: a
// damaged or cut save changes nothing. True when all five sections were read.
bool GameSave_ApplyQueued();
// Reads a whole save from the position on, changing nothing: true when every
// section is whole and the rooms hold the room the header names.
bool GameSave_Check(ValueBuffer* buffer);
// Whether a load waits for the next frame.
bool GameSave_LoadPending();
// Forgets the queued load (the game is reset or shut down; its buffers go
// with the buffer table).
void GameSave_Reset();

// ---- the sections ----

void GameSave_WriteHeader(ValueBuffer* buffer);
// Applies the run state of a header. False, nothing changed, when the format
// number is not 854 or the section is cut short. The saved room index is
// kept for GameSave_ReadRooms, which makes that room current.
bool GameSave_ReadHeader(ValueBuffer* buffer);
void GameSave_WriteCameras(ValueBuffer* buffer);
bool GameSave_ReadCameras(ValueBuffer* buffer);
void GameSave_WriteRooms(ValueBuffer* buffer);
// Replaces the running rooms and their instances. Every room is read before
// anything is replaced: a section that is cut short, holds a bad value or
// does not hold the room the header named leaves the rooms as they were
// (false).
bool GameSave_ReadRooms(ValueBuffer* buffer);

// Registers game_load, game_save, game_save_buffer and game_load_buffer.
void GameSave_RegisterBuiltins();
