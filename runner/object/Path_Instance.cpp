// Instances on paths: starting a path and the per-step move along it.
//
// An instance on a path is placed on the path point of its position every
// step, relative to its path start, turned by its orientation and scaled by
// its path scale. Its speed stays 0 and its direction follows the path.
#include <math.h>

#include <algorithm>

#include "runner/object/Instance.h"
#include "runner/object/Path.h"

namespace {

constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

// These are the end actions that AdvancePath tells apart; another value ends the path through its
// default case.
constexpr int32_t kEndStop = 0;
constexpr int32_t kEndRestart = 1;
constexpr int32_t kEndContinue = 2;
constexpr int32_t kEndReverse = 3;

// The path offset (dx, dy) turned by theta and scaled: the move from the
// path start it stands for.
void Transform(float theta, float scale, float dx, float dy, float* ox, float* oy) {
    // The same turn as CPath::Rotate, then the scale: (10, 0) at 90 degrees and scale 2 becomes
    // (0, -20).
    const float c = cosf(theta);
    const float s = sinf(theta);
    *ox = (c * dx + s * dy) * scale;
    *oy = (c * dy - s * dx) * scale;
}

}  // namespace

// A negative index takes the instance off its path and leaves the rest of the state as it was. A
// path that is missing or has no length does the same.
void CInstance::StartPath(int32_t p, float pathSpeed, float scale, float orientation, bool relative,
                          int32_t endAction) {
    InstancePathState* state = Path();
    state->pathIndex = p;
    if (p < 0) return;
    CPath* path = Path_Get(p);
    if (path == nullptr || path->GetLength() <= 0) {
        state->pathIndex = -1;
        return;
    }
    state->pathSpeed = pathSpeed;
    // A negative speed runs the path backwards, so it starts at the far end.
    state->pathPosition = pathSpeed >= 0 ? 0.0f : 1.0f;
    state->pathPositionPrevious = state->pathPosition;
    state->pathScale = scale;
    // AdvancePath then finds no path and does nothing.
    if (scale < 0) state->pathIndex = -1;
    state->pathOrientation = orientation;
    state->pathEndAction = endAction;
    // A relative start leaves the instance where it is and lays the path's first point there. An
    // absolute one moves the instance to the end it starts from.
    if (relative) {
        state->pathStartX = x;
        state->pathStartY = y;
    } else {
        const float at = pathSpeed < 0 ? 1.0f : 0.0f;
        SetPosition(path->GetX(at), path->GetY(at));
        // The start is the point at position 0 even when running backwards, because AdvancePath
        // measures its offsets from there.
        state->pathStartX = path->GetX(0);
        state->pathStartY = path->GetY(0);
    }
}

// Moves one step and tells whether an end was reached. The order matters: the factor is read at
// the old position, the end action may then change position, start or speed, and the instance is
// placed last.
bool CInstance::AdvancePath() {
    InstancePathState* state = pathState;
    if (state == nullptr) return false;
    CPath* path = Path_Get(state->pathIndex);
    if (path == nullptr || path->GetLength() <= 0) return false;

    const float theta = state->pathOrientation * kRadiansPerDegree;
    float px, py, factor;
    path->GetPosition(state->pathPosition, &px, &py, &factor);
    // The step in pixels becomes a share of the length. Speed 4 with factor 50 (percent), scale 1
    // and length 200 adds 4 * 50 / 100 / 200 = 0.01; scale 2 halves that, as the path is then
    // twice as long.
    float position = state->pathPosition + state->pathSpeed * factor / (state->pathScale * 100) / path->GetLength();
    position = std::clamp(position, 0.0f, 1.0f);
    state->pathPosition = position;

    bool reached = false;
    if (position == 1 || position == 0) {
        reached = state->pathSpeed != 0;
        // The direction is tested as well, so an instance that has only just started at 0 going
        // forwards does not count as having arrived there.
        const bool atStart = position == 0 && state->pathSpeed < 0;
        const bool atEnd = position == 1 && state->pathSpeed > 0;
        switch (state->pathEndAction) {
            case kEndStop:
                // Only the index is cleared. The local path pointer stays good, so the code below
                // still places the instance exactly on the end.
                if (atStart || atEnd) state->pathIndex = -1;
                break;
            case kEndRestart:
                if (atStart) state->pathPosition += 1;
                if (atEnd) state->pathPosition -= 1;
                break;
            case kEndContinue: {
                float ox, oy;
                // The start moves by the offset between the path's ends, so the next round begins
                // where this one ended: a path 100 wide started at x 50 goes on from 150. On a
                // closed straight path the offset is 0 and this acts like a restart.
                Transform(theta, state->pathScale, path->GetX(1) - path->GetX(0), path->GetY(1) - path->GetY(0), &ox,
                          &oy);
                if (atStart) {
                    state->pathStartX -= ox;
                    state->pathStartY -= oy;
                    state->pathPosition += 1;
                }
                if (atEnd) {
                    state->pathStartX += ox;
                    state->pathStartY += oy;
                    state->pathPosition -= 1;
                }
                break;
            }
            case kEndReverse:
                if (atStart) {
                    // The position was clamped to exactly 0 or 1, so it stays at that end; the
                    // sign of the speed is what turns the instance round.
                    state->pathPosition = -state->pathPosition;
                    state->pathSpeed = fabsf(state->pathSpeed);
                }
                if (atEnd) {
                    state->pathPosition = 2 - state->pathPosition;
                    state->pathSpeed = -fabsf(state->pathSpeed);
                }
                break;
            default:
                state->pathPosition = 1;
                state->pathIndex = -1;
                break;
        }
    }

    float ox, oy;
    Transform(theta, state->pathScale, path->GetX(state->pathPosition) - path->GetX(0),
              path->GetY(state->pathPosition) - path->GetY(0), &ox, &oy);
    const float tx = state->pathStartX + ox;
    const float ty = state->pathStartY + oy;
    // The speeds are taken from the move about to be made, so they must be set before SetPosition
    // changes x and y. They give the direction; the speed is then zeroed, or the step would remain
    // as the instance's own motion.
    SetHSpeed(tx - x);
    SetVSpeed(ty - y);
    if (speed != 0) SetSpeed(0);
    SetPosition(tx, ty);
    return reached;
}
