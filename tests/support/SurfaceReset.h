// Forgets every surface between test cases the way a run's end does: the
// surface stack is popped back to the device's own targets, the surfaces'
// textures and records go, depth buffers are on again and a pending resize
// of the application surface is dropped.
#pragma once

#include "runner/sprite/Surface.h"

namespace surfacetest {

inline void ResetSurfaces() {
  while (SurfaceStack_Count() > 0 && Surface_ResetTarget()) {
  }
  Surface_ReleaseAllTextures();
  Surface_SetDepthBuffers(true);
  int width = 0, height = 0;
  Surface_TakeApplicationResize(&width, &height);
}

}  // namespace surfacetest
