// Start-up of the runner up to a loaded game: the pre-load initialisation,
// then the load of a data package from memory (first pass, chunk readers,
// name resolution) and the game-start steps of the object layer. The program
// entry runs them on the game file; tests run them on packages they build,
// several in one process, with Runner_Reset between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class JobManager;

// Finds the game file named by the command line and reads it whole. The
// game's folder becomes the bundle folder (the first game of the process also
// fixes the launch folder, printing it in the "pwd" banner); a file that is
// not there is looked for in the save area ("not in bundle"), and the name
// found becomes the game path. False, having said why, when there is no game
// file or it cannot be read.
bool RunnerLoadGame(std::vector<uint8_t>* package);

// Installs the instance layer's hooks and builds the built-in variable table.
// Run once before the first load.
void Runner_InitSubsystems();

// Loads the package: first pass, globals, chunk readers, name resolution,
// then the preparation steps of the loaded game. The package must stay
// alive (and writable: fix-ups patch it) for as long as the game runs. False,
// with the reason on the debug console, when the load cannot go on.
bool Runner_LoadPackage(uint8_t* data, size_t size);

// Game start: the per-event object lists and the collision pairs.
void Runner_StartGame();

// Frees what a load and a run made (rooms, instances, objects, code table),
// so that another package can be loaded in the same process.
void Runner_Reset();

// The job manager of the run, made and started on first use; its
// main-thread queue runs inside the frame's timing wait.
JobManager* Runner_Jobs();

// The end of a run: rooms, instances, objects, the file layer's open files
// and folders, buffers, data structures and the code table are released and
// a full collection runs.
void Runner_Finalise();

// What the process runs next once a run has ended: a game change's program
// and parameters (in its working folder), or, with "-exit", the exit game.
// False when the process ends.
bool Runner_PrepareNextPass(std::string* commandLine, std::string* workingFolder);
