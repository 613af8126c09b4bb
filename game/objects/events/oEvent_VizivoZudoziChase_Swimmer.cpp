// The chase's surface swimmer, in its least form: it shows and spawns the
// swimmer as every chaser is, and moves nothing yet.
#include "game/objects/events/oEvent_VizivoZudoziChase.h"

void ChaseStep::SurfaceSwimmer() {
    for (auto chaser : With(Of(I)[target_Object])) {
        if (!CommonStart()) return;
    }
}
