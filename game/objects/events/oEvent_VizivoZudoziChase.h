// The chase event's end step, told in parts: the waiting phase, the running
// phase and one routine per chaser kind. Shared by the event's file and the
// surface swimmer's.
#pragma once

#include "game/names/Names.h"

struct ChaseStep : kwl::Frame {
    Val d;         // the chase direction this frame
    Val E;         // the start line: 40 px inside the view edge the chaser starts from
    Val P;         // the tracked character
    Val I;         // the event
    Val viewX, viewX1, viewX2, viewY, frameCount, paused;

    void Run();
    void Waiting();
    void Running();
    // The part every chaser routine starts with; false when the pause ends
    // the end step at once.
    bool CommonStart();
    void EdgeCharger();
    void AlternatingCharger();
    void SurfaceSwimmer();
    // The y of the first player, or undefined with none.
    Val FirstPlayerY();
};
