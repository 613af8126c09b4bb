// Start-up of the runner up to a loaded game: the pre-load initialisation,
// then the load of a data package from memory (first pass, chunk readers,
// name resolution) and the game-start steps of the object layer. The program
// entry runs them on the game file; tests run them on packages they build,
// several in one process (tests/support/InProcessRunner.h).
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

// Installs the instance layer's hooks and the error reporter's view of what
// is running (event, object, room and timeline names), and builds the
// built-in variable table. Run once before the first load. Returns true when
// it completed.
bool Runner_InitSubsystems();

// Installs what handle_parse and the JSON reference markers ask of the areas
// that own each kind of handle: asset names, data structures, instance ids,
// table sizes and time sources.
void Run_InstallHandleServices();

// The load of a package in the order start-up runs it: the first pass (the
// header, whose window size the window is made with, built-ins, strings,
// variable fix-ups) and the globals; later the chunk readers and the name
// resolution; then the preparation of the loaded game, printing the label of
// each step (with gamePrepare set it runs Game_Prepare among them). The
// package must stay alive (and writable: fix-ups patch it) for as long as
// the game runs. Each gives false, with the reason on the debug console,
// when the load cannot go on.
bool Runner_LoadCode(uint8_t* data, size_t size);
bool Runner_LoadGameData(uint8_t* data, size_t size);
bool Runner_PrepareGame(bool gamePrepare);

// After the load (whether or not it succeeded): the skeleton sprites of the
// package that did not load, with the last error, through the runtime error
// report.
void Runner_ReportLoadErrors();

// A check of the loaded package that the game's code installs before main
// (its assets must be the ones its code names). Runner_PrepareGame runs it
// last and refuses the game when it answers false; the check prints why.
using Runner_PackageCheck = bool (*)();
// Installs the check (null for none) and gives the one it replaces, so that
// a test on a fixture package can set it aside and put it back.
Runner_PackageCheck Runner_SetPackageCheck(Runner_PackageCheck check);

// The timer period the frame pacing runs with: sets it (after undoing an
// earlier one), printing "Setting scheduler resolution to %d", and lowers the
// sleep margin to at most the period; the restore prints "Unsetting previous
// scheduler resolution of %d" and gives the sleep margin back. Periods are
// milliseconds, clamped to what the timer takes; 0 or less sets none.
// byGame: the game's own period (scheduler_resolution_set), which the getter
// reports; the start-up's is not.
void Timer_SetSchedulerResolution(int period, bool byGame = false);
void Timer_RestoreSchedulerResolution();
// The period the game set that is in force, -1 when none (the start-up's
// own period reads as none).
int Timer_GetSchedulerResolution();
// The finest period the timer takes.
int Timer_MinimumPeriod();

// The job manager of the run, made and started by the start-up sequence
// (or by the first use, for a caller that comes before it); its main-thread
// queue runs inside the frame's timing wait.
JobManager* Runner_Jobs();
// Stops and joins the job workers and deletes the manager (jobs still queued
// are dropped): the end of a run, before anything a job may touch is freed.
// A next start in the process makes a new manager.
void Runner_StopJobs();

// The first step of the end of a run: what works beside the main thread or
// outside the process stops: the debugger link, the job workers, the input
// recording or playback, the sockets and servers, and the wallpaper link.
void Runner_StopBackgroundWork();

// The end of a run's script objects: the caches and roots that hold them let
// go, the data structures and the code table are released and a full
// collection frees what the run made (Runner_Finalise, once rooms, instances
// and the package's assets are gone).
void Runner_ReleaseScriptObjects();

// The end of a run: rooms, instances, objects, the file layer's open files
// and folders, buffers, data structures and the code table are released and
// a full collection runs.
void Runner_Finalise();

// The end of the process, after its last run: the built-in variable table
// and the global-variable flags are released.
void Runner_Shutdown();

// The last step of a run: the debug overlay, the graphics device (its GL
// context with it) and then the window go, in that order, so that no context
// is left for the window system connection's close to tear down. A driver
// that hangs there for over 3 s ends the process with exitCode.
void Runner_ReleaseGraphics(int exitCode);

// Ends the process with exitCode once its last run is over, or from inside a
// frame: the frame's lock is let go, the collector's thread stops before the
// program's statics are torn down, the process-wide tables go
// (Runner_Shutdown), the scheduler resolution is given back and what was
// printed is flushed.
[[noreturn]] void Runner_ExitProcess(int exitCode);

// What the process runs next once a run has ended: with "-exit", the exit
// game's command line. False when the process ends.
bool Runner_PrepareNextPass(std::string* commandLine);
