// The eight fixed-function lights, the ambient colour and the lighting
// switch. Each definition is kept twice: the script-side table the light
// built-ins read back and user shaders receive, and the lights block the lit
// built-in shader reads.
#pragma once

#include <stdint.h>

constexpr int kLightCount = 8;

struct ScriptLight {
  float direction[4];  // directional: (-nx, -ny, -nz, 1), n the normalised direction; point: zero
  float position[4];   // point: (x, y, z, range); directional: zero
  float colour[4];     // red, green, blue / 255 and 1
  float enabled;       // 1 or 0
  int32_t kind;        // 0 directional, 1 point
};

// Light i of the script-side table (i is taken modulo 8).
const ScriptLight& Lights_Get(int index);
uint32_t Lights_GetAmbient();
bool Lights_GetLighting();
// Everything off and zero, and the lights block rebuilt (start, tests).
void Lights_Reset();

// The light built-ins.
void Lights_RegisterBuiltins();
