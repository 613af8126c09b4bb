// Cameras: the smallest camera model the room draw needs. A camera looks at
// a rectangle of the room (turned by an angle) through an orthographic
// projection; applying it sets the device's view and projection and the
// visible region the layer draw culls against. One default camera is made
// at start-up; views name cameras by id.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct CCamera {
    int32_t id = -1;
    float viewX = 0, viewY = 0;       // top-left of the rectangle seen
    float viewWidth = 0, viewHeight = 0;
    float angle = 0;                  // degrees

    // Begin and end scripts: cameras carry none yet, so these do nothing.
    void RunBeginScript() {}
    void RunEndScript() {}
    // Sets the device's view and projection for the rectangle and makes it
    // the visible region.
    void ApplyMatrices() const;
};

// A new camera; gives its id.
int32_t Camera_Create();
// The camera with that id, or null.
CCamera* Camera_Get(int32_t id);
CCamera* Camera_GetActive();
void Camera_SetActive(CCamera* camera);
// Points the camera at the rectangle and applies it; nothing without one.
// A rectangle seen recently (16 kept) is taken from the cache.
void Camera_SetView(float x, float y, float w, float h, float angle, CCamera* camera);
// Points the default camera (or a spare one when it does not exist) at the
// rectangle and makes it active; gives the camera active before.
CCamera* Camera_SetDefaultView(float x, float y, float w, float h, float angle);
// Makes the default camera once and remembers its id.
void Camera_CreateDefault();
int32_t Camera_GetDefaultId();
// Rebuilds of the camera's matrices so far (the cache skips them).
int64_t Camera_BuildCount();
// Forgets every camera (shutdown and tests).
void Camera_FreeAll();
