// Instance bounding boxes and the shape tests every collision question ends
// in: instance against instance, point, line, rectangle and ellipse. Each test
// rejects on the bounding box first and refines by the collision kind of the
// instance's mask sprite (rotated rectangle or per-pixel mask).
//
// In the legacy collision mode (option flag bit 27) boxes are whole numbers
// and inclusive, and overlaps are tested with a margin of 1; otherwise boxes
// are exact with an open right and bottom edge.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CInstance;
struct SpriteMaskInfo;

// The four corners of a rotated local box: top-left, top-right, bottom-right,
// bottom-left.
struct RotatedBox {
    float x[4];
    float y[4];

    // Separating axes on the two edge normals of each box; touching overlaps.
    bool Overlaps(const RotatedBox& other) const;
    bool OverlapsLine(float x1, float y1, float x2, float y2) const;
    bool ContainsPoint(float px, float py) const;  // edges included
    bool OverlapsEllipse(float cx, float cy, float rx, float ry) const;
};

// True in the legacy collision mode of the loaded package.
bool Collision_LegacyMode();
// The instance's collision sprite (mask, else sprite) when it exists and has
// frames; false otherwise.
bool Instance_CollisionSprite(const CInstance* inst, SpriteMaskInfo* out);
