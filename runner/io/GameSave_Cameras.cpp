// The camera section of saved games. Cameras carry no state worth keeping
// yet: the section is empty, and the camera table stays as it is on load.
#include "runner/io/GameSave.h"

void GameSave_WriteCameras(ValueBuffer*) {}

bool GameSave_ReadCameras(ValueBuffer*) { return true; }
