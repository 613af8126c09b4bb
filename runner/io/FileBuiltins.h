// The file module's built-ins: numbered text and binary files, the
// file-system built-ins (whole files, folders, searches, file-name texts),
// the command line and the environment, and the ini built-ins.
#pragma once

#include <string>
#include <vector>

// Registers the file module's rows in their order ("File.." group) and
// empties both handle tables.
void File_RegisterBuiltins();
// Once the game is loaded: makes the temporary folder, named after the game.
void File_InitSubsystems();
// The end of a game: saves the high-score table when it changed, deletes the
// temporary folder, closes the binary files (as BinaryFiles_CloseAll), drops
// the text files, the directory search and the ini document unwritten, and
// forgets the game's save-area folders (SaveArea_ForgetGame).
void File_Shutdown();
// What of File_Shutdown keeps the game's data: saves the high-score table
// when it changed and closes the binary files, writing out the writable ones.
void File_SaveAndClose();
// Shutdown: closes every open binary file, writing out the writable ones.
// Text files still open are dropped unwritten.
void BinaryFiles_CloseAll();
// The command-line parameters `parameter_count` and `parameter_string` read
// (start-up's list, the executable first).
void File_SetParameters(const std::vector<std::string>& parameters);
// The program arguments game code sees (parameter_string).
const std::vector<std::string>& File_GetParameters();
