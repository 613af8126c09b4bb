// Starting games inside a test program: what the runner's program does
// between its start-up steps, gathered so a test can load a package it built,
// start it, and load another one after it in the same process.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Runner_LoadCode, Runner_LoadGameData and Runner_PrepareGame in turn, as the
// program's start-up runs them (the particle textures made between the first
// two when a device is up), without Game_Prepare.
bool Runner_LoadPackage(uint8_t* data, size_t size);

// The object lists and effects of a game start (the first steps of
// Game_Start), for tests that start no room.
void Runner_StartGame();

// The frame's clock and pacing wait, such as a fake clock that moves only when
// the test moves it; null puts the runner's clock or its precise wait back.
typedef int64_t (*MainLoopClock)();
typedef void (*MainLoopSleep)(int64_t micros);
void MainLoop_SetClock(MainLoopClock clock, MainLoopSleep sleep);

// Lets a pause request and the pause flag run out as two frame starts do
// (OsPause_Update), so that the next game starts unpaused.
void OsPause_RunOut();

// Frees what a load and a run made (rooms, instances, objects, code table),
// so that another package can be loaded in the same process.
void Runner_Reset();
