// The global built-in variables whose state lives in the run, room and input
// layers: their routines, handed to the built-in variable table.
#pragma once

// Provides the rows (room, room_*, view_*, mouse_x, mouse_y, lives, health,
// game_*, debug_mode, game_save_id, program_directory, fps, fps_real,
// current_*, application_surface) to the table; safe to run more than once.
void RunVariables_Provide();

// The legacy caption values as a game starts them: score 0, lives -1.
void RunVariables_ResetCaptionValues();

// The legacy values at their start: health 100 and the three show flags off
// (the pre-load initialisation of every pass of the process).
void RunVariables_ResetLegacyValues();

// The value of fps_real: once frames are drawn, the debug overlay's measure of
// each frame's drawing; before that, the rate of the last frame's duration.
double RunVariables_FpsReal();
