/*
 * Rejects a line first by its bounding box, then by its heights at the rectangle's columns.
 */
#include "runner/run/InstanceQuery.h"

bool Rect_IntersectsLine(const QueryLine& line, const QueryRect& rect) {
    const float x2 = line.x + line.w;
    const float y2 = line.y + line.h;
    const float top = line.y < y2 ? line.y : y2;
    const float bottom = line.y < y2 ? y2 : line.y;
    // Relies on w >= 0, since only the y ends were put in order.
    if (line.x >= rect.x2 + 1.0f || x2 < rect.x1) return false;
    if (top >= rect.y2 + 1.0f || bottom < rect.y1) return false;
    // The line's y where it enters and where it leaves the rectangle's columns.
    const float slope = line.w != 0.0f ? line.h / line.w : 0.0f;
    const float enterX = line.x < rect.x1 ? rect.x1 : line.x;
    const float enterY = line.x < rect.x1 ? line.y + (rect.x1 - line.x) * slope : line.y;
    const float leaveY = x2 > rect.x2 && line.w != 0.0f ? enterY + (rect.x2 - enterX) * slope : y2;
    // From (0, 0) to (10, 10), columns 4 to 5 give heights 4 and 5, so a top of 6 is missed.
    if (enterY < rect.y1 && leaveY < rect.y1) return false;
    if (enterY >= rect.y2 + 1.0f && leaveY >= rect.y2 + 1.0f) return false;
    return true;
}
