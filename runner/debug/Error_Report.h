// Runtime error reports: what the player and the developer see when game code
// or the runner meets an error the game cannot go on from.
//
// Error_ReportRuntime (the code runtime's formatting entry) hands its text to
// Error_Raise once this reporter is installed. Error_Raise puts the context in
// front of the text (the running object event, room creation code, shader or
// timeline moment) and either throws the report as a script exception, so a
// script `try` can catch it, or, before exceptions can be thrown, shows it.
// Error_Show shows a report: OutputConsole's "ERROR!!! :: " line first, then
// the "Code Error" dialog, the built-in variables error_last and
// error_occurred, and the end of the game for a fatal report.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Event type of room creation code, shader compilation and timeline moments.
constexpr int32_t kErrorEventRoomCreation = -2;
constexpr int32_t kErrorEventShader = -1;
constexpr int32_t kErrorEventTimeline = 100000;

// Where the reporter reads the context of a report. The instance, room, shader
// and timeline layers fill in the routines they own; any may be null, which
// reads as "nothing known" ("<undefined>" for a name). The object's name
// comes from the instance directory (g_Instances.objectName).
struct ErrorContextSource {
    // The running event: event_type, event_number (subtype, or time step of a
    // timeline moment) and event_object (object index, or timeline index).
    void (*currentEvent)(int32_t* type, int32_t* number, int32_t* object);
    // The display name of an event ("Create Event", "Alarm Event for alarm 3", ...).
    const char* (*eventName)(int32_t type, int32_t number);
    // The current room's name.
    const char* (*roomName)();
    // A timeline's name.
    const char* (*timelineName)(int32_t index);
    // The failing shader's name and whether its fragment stage failed.
    const char* (*failingShader)(bool* fragment);
};
// Copies the source (null: nothing known).
void Error_SetContextSource(const ErrorContextSource* source);
// While a shader location is set, reports are located at that shader (event
// type kErrorEventShader) in place of the running event; a null name clears it.
void Error_SetShaderLocation(const char* name, bool fragment);

// What showing a report does to the rest of the runner; any may be null.
struct ErrorShowHooks {
    void (*beforeModalDialog)();  // the graphics back end's hook before a modal dialog
    void (*clearInput)();         // clears the keyboard and mouse state
    void (*endGame)();            // room change -400 and the quit message to the main loop
};
void Error_SetShowHooks(const ErrorShowHooks* hooks);

// Settings from the command line and the data package: error dialogs on (off
// with "-noerrors"), headless ("-headless": no dialog at all), and the option
// flags word whose bit 21 makes every report end the game (read when a report
// is shown; null: the bit is clear).
void Error_Configure(bool dialogsEnabled, bool headless, const uint64_t* optionFlags);

// Makes this reporter the one behind Error_ReportRuntime, the report headings
// of thrown errors and the report of an uncaught exception.
void Error_InstallReporter();

// Composes the report for text (null counts as "") and throws it as a script
// exception, or (with noThrow, or before exceptions can be thrown) shows it
// with Error_Show.
void Error_Raise(const char* text, bool fatal, bool noThrow);
// Shows a report; a fatal one (or any, with option bit 21) ends the game.
// Once a report has ended the game, later reports are dropped.
void Error_Show(const char* text, bool fatal);
// Lays the text out and shows the "Code Error" dialog; true when the user
// chose "Abort". While Debug_BreakOnError is set it first stops in an
// attached native debugger (nothing happens without one).
bool Error_ShowDialog(const char* text, bool ignoreAllowed);
// Set by debug_event("BreakOnError"), never cleared; off at start.
extern bool Debug_BreakOnError;

// Writes the heading of text's report into buffer (at most size - 1
// characters), chosen by the running event's type.
void Error_ComposeHeading(char* buffer, size_t size, const char* text);
// Lays text out for the dialog: a rule of 43 '_' framed by "\r\n", then the
// lines joined by "\r\n" (one break for each "\r\n", "\n\r", "\r\r" or "\n\n"
// pair), tabs as 7 spaces, cut to 2 * strlen(text) + 255 characters. The
// caller frees the text with Memory_Free.
char* Error_LayoutDialogText(const char* text);

// True once a report has ended the game.
extern bool g_ErrorAborting;
