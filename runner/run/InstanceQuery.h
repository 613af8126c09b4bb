// Support of the instance queries (collision_line and friends): whether a
// line may touch a rectangle of the spatial trees.
#pragma once

// A line as its start and its extent: it ends at (x + w, y + h). Queries
// store lines with their start leftmost (w >= 0).
struct QueryLine {
    float x, y, w, h;
};

// A tree rectangle: x1, y1 top left, x2, y2 bottom right.
struct QueryRect {
    float x1, y1, x2, y2;
};

// True when the line may touch the rectangle. The rectangle's right and
// bottom edges count as reaching one unit further (pixel rows and columns).
bool Rect_IntersectsLine(const QueryLine& line, const QueryRect& rect);
