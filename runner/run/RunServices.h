// Small services of the runner that several areas lean on: the drawing depth
// and its clamp, a 2D camera over a rectangle, the switch between checked and
// unchecked built-in routines, and the pointer to the running room.
//
// The program carries no table of built-in images: the particle shapes that
// such a table would hold are drawn by code when their textures are made
// (runner/sequence, the particle shape textures), so nothing here registers,
// sizes or looks up embedded images.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CRoom;

// Drawing depths lie in -16000 .. 16000.
constexpr float kDepthMin = -16000.0f;
constexpr float kDepthMax = 16000.0f;

float Depth_Clamp(float depth);
// The depth the next drawn primitives take, clamped.
void Graphics_SetDrawDepth(float depth);

// What kind of projection is in force.
struct ProjectionState {
    bool orthographic = true;
    float zNear = 1.0f;
    float zFar = 32000.0f;
    bool ortho2D = false;  // set by Graphics_SetOrtho2D
};
extern ProjectionState g_ProjectionState;

// A view and an orthographic projection that show the rectangle (x, y, w, h)
// turned by angle degrees.
void Graphics_SetOrtho2D(float x, float y, float w, float h, float angle);

// The core of kwl_release_mode: checked selects the built-in routines that
// validate their arguments.
void Run_SetReleaseMode(bool checked);

// Stores the running room (room start).
void Run_SetCurrentRoom(CRoom* room);
