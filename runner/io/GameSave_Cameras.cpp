// The camera section of saved games: the camera manager's table.
#include "runner/gfx/Camera.h"
#include "runner/io/GameSave.h"

void GameSave_WriteCameras(ValueBuffer* buffer) { g_CameraManager.WriteState(buffer); }

bool GameSave_ReadCameras(ValueBuffer* buffer) { return g_CameraManager.ReadState(buffer); }
